// Bulk capture closed by the window manager with the desktop's accessibility
// on: the keys he typed before the close are still on their way.

#include "AltasMasivasFixture.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "TablaTextos.h"

#include <QLineEdit>
#include <QVBoxLayout>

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

} // namespace
