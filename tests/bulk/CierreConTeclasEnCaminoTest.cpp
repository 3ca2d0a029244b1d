// Bulk capture closed by the window manager with the desktop's accessibility
// on: the keys he typed before the close are still on their way.

#include "AltasMasivasFixture.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TablaTextos.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "../entry/TeclasX.h"

namespace {

class CierreConTeclasEnCamino : public AltasMasivasFixture {
protected:
    CierreConTeclasEnCamino() { m_comoElPrograma = true; }
    void SetUp() override
    {
        AltasMasivasFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
    }
    static qint64 importeGuardado(double id)
    {
        return consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {qint64(id)})
            .value(0)
            .toLongLong();
    }
};

// He types "62" into a stored row's amount and at once closes the window
// (Alt+F4, the title bar's X) while the layer still holds his digits. The
// close waits for them: the row is stored with his amount. Should the
// listener be slower than the bound, the digits it hands on late reach no
// window, whether the closed window is still there or gone: never the one
// the window manager gave the keyboard to; one box names them.
TEST_F(CierreConTeclasEnCamino, TheRowIsStoredWithTheDigitsTypedBeforeTheClose)
{
    const struct {
        const char* caso;
        bool lento;
        bool destruida;
    } casos[] = {
        {"the listener late", false, false},
        {"the listener slower than the bound", true, false},
        {"the listener slower than the bound, the window gone before it answers", true, true},
    };
    for (const auto& [caso, lento, destruida] : casos) {
        SCOPED_TRACE(caso);
        QWidget debajo;
        auto* suyo = new QLineEdit(&debajo);
        suyo->setObjectName(QStringLiteral("debajo"));
        (new QVBoxLayout(&debajo))->addWidget(suyo);
        debajo.show();
        abrir();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        const double fila1 = id(1);
        ASSERT_NE(fila1, 0);
        QLineEdit* editor = empezarATeclear(grid(), AltaMasiva::ColImporte, 1, QString());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);

        CapaAccesible capa;
        int avisos = 0;
        if (lento)
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                ++avisos;
                EXPECT_EQ(s.text, LoadResString(11547).arg(QStringLiteral("62")));
                return vb::vbOK;
            });
        TeclasX::escribir(QStringLiteral("62"));
        EntradaX::cerrar(w.get());
        if (lento)
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        // Once the window is gone the window manager gives the keyboard to
        // the one under it.
        const auto alCerrarse = [&] {
            if ((w && !w->isHidden()) || debajo.isActiveWindow())
                return;
            debajo.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&debajo));
        };
        alCerrarse();
        if (destruida) {
            ASSERT_TRUE(w->isHidden()) << "the close went at the bound";
            w.reset();
            alCerrarse();
        }
        capa.responder();
        entregarPendientes();
        alCerrarse();
        // The box that names them waits until he can no longer be typing for
        // the window he closed.
        dejarPasar(int(OrigenTeclas::kSinVerMs) + 1);
        if (w) {
            EXPECT_TRUE(w->isHidden()) << "the close went";
        }
        if (!lento) {
            EXPECT_EQ(importeGuardado(fila1), 6200);
        }
        EXPECT_EQ(suyo->text(), QString()) << "nothing in the window under it";
        EXPECT_EQ(avisos, lento ? 1 : 0) << "the digits that reached no window named once";
        w.reset();
        entregarPendientes();
    }
}

// He types "8" into a row's amount and closes the window with the title
// bar's X at once, then types "1" into the window the keyboard went to.
// With the layer on, the close waits for the "8"'s copy and the window goes
// that much later; his moment after the close starts at his close all the
// same: a key typed within it is named as the closed window's, one typed
// after it is the other window's, as with the accessibility off.
TEST_F(CierreConTeclasEnCamino, TheMomentAfterHisCloseStartsAtHisCloseHoweverLateItWent)
{
    constexpr int kCopiaMs = 70;
    const struct {
        const char* caso;
        int trasCierreMs;
        bool nombrada;
    } casos[] = {
        {"typed before he can have seen his close", 150, true},
        {"typed once he can have seen his close", 220, false},
    };
    for (const bool conCapa : {false, true})
        for (const auto& [caso, trasCierreMs, nombrada] : casos) {
            SCOPED_TRACE(std::string(caso) + (conCapa ? ", the accessibility on" : ", the accessibility off"));
            QWidget debajo;
            auto* suyo = new QLineEdit(&debajo);
            (new QVBoxLayout(&debajo))->addWidget(suyo);
            debajo.show();
            abrir();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            ASSERT_NE(empezarATeclear(grid(), AltaMasiva::ColImporte, 1, QString()), nullptr);
            std::optional<CapaAccesible> capa;
            if (conCapa)
                capa.emplace();
            int avisos = 0;
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                ++avisos;
                EXPECT_EQ(s.text, LoadResString(11546).arg(QStringLiteral("1")));
                return vb::vbOK;
            });
            TeclasX::escribir(QStringLiteral("8"));
            Reloj::avanzar(100);
            EntradaX::cerrar(w.get());
            Reloj::avanzar(kCopiaMs);
            if (capa)
                capa->responder();
            entregarPendientes();
            ASSERT_TRUE(w->isHidden()) << "the close went with his 8";
            debajo.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
            Reloj::avanzar(trasCierreMs - kCopiaMs);
            TeclasX::escribir(QStringLiteral("1"), {}, debajo.windowHandle());
            entregarPendientes();
            if (capa)
                capa->responder();
            dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
            EXPECT_EQ(suyo->text(), nombrada ? QString() : QStringLiteral("1"));
            EXPECT_EQ(avisos, nombrada ? 1 : 0) << "his 1 named as the closed window's";
            capa.reset();
            MsgBox::reset();
            w.reset();
            entregarPendientes();
            Reloj::avanzar(OrigenTeclas::kEnCaminoMs);
        }
}

} // namespace
