// Bulk capture, keys as X sends them, with the accessibility off and on: a
// character he types as a box the grid raised appears, before he can have
// seen it, was typed before that box. The grid starts an edit on it: that
// waits for the box to go, where his key before it left him, and what
// raised the box is not done twice.

#include "AltasMasivasFixture.h"

#include "../entry/TeclasX.h"
#include "CapaAccesible.h"
#include "DialogosQt.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

class TeclasAlAparecerCajaMasiva : public AltasMasivasFixture {
protected:
    TeclasAlAparecerCajaMasiva() { m_comoElPrograma = true; }
    void SetUp() override
    {
        AltasMasivasFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
    }
};

// A read without an account is the last row. He types "1" in its code's
// check digit and Tab: the row is stored again and warns that it has no
// account. "7" reaches
// the program as that box shows, or just after: it does not answer the box;
// once he answers it, it lands in the cell his Tab took him to, as it would
// have had the box come after it, and the row warns once.
TEST_F(TeclasAlAparecerCajaMasiva, ACharacterTypedAsTheGridsBoxAppearsActsOnceItIsAnswered)
{
    const QString aviso =
        QStringLiteral("La Cuenta no es correcta, el documento ha sido grabado sin ninguna cuenta asociada.");
    for (const int trasCaja : {0, 120})
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        SCOPED_TRACE(trasCaja);
        abrir();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        contestarTodo();
        escaneosLectura(rutaImagenes, QStringLiteral("0000780"), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
        lectora()->documento(sinCuenta(lecturaCLI004(QStringLiteral("0000780"))));
        entregarPendientes();
        ASSERT_EQ(veces(aviso), 1);
        dejarDeContestar();
        const int fila = grid()->MaxRows();
        grid()->SetActiveCell(AltaMasiva::ColDCCodDoc, fila);
        grid()->setFocus();
        pasadoElMomento();
        entregarPendientes();
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("1"), responder);
        entregarPendientes();
        int avisos = 0;
        bool respondida = false;
        const auto caja = [&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, aviso);
            ++avisos;
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(cuadro.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                cuadro->activateWindow();
                QCoreApplication::processEvents();
                if (avisos == 1) {
                    Reloj::avanzar(trasCaja);
                    TeclasX::escribir(QStringLiteral("7"), responder, cuadro->windowHandle());
                    responder();
                    EXPECT_TRUE(cuadro && cuadro->isVisible()) << "his key answered the box";
                }
                // He reads the box and answers it.
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                if (cuadro && cuadro->isVisible()) {
                    TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                    TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                    responder();
                }
                respondida = !cuadro || !cuadro->isVisible();
                if (auto* d = qobject_cast<QDialog*>(cuadro.data()); d && d->isVisible())
                    d->reject();
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        };
        for (int i = 0; i < 3; ++i)
            MsgBox::nextAnswer(caja);
        TeclasX::escribir(QStringLiteral("\t"), responder);
        entregarPendientes();
        responder();
        entregarPendientes();
        EXPECT_TRUE(respondida) << "his Return after the moment answered the box";
        // His window has the keyboard back once the box is gone.
        if (!w->isActiveWindow()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        responder();
        entregarPendientes();
        EXPECT_EQ(avisos, 1) << "the row warned again";
        EXPECT_EQ(celda(AltaMasiva::ColDCCodDoc, fila), QStringLiteral("1"));
        EXPECT_EQ(grid()->ActiveCol(), AltaMasiva::ColImporte);
        EXPECT_EQ(grid()->ActiveRow(), fila);
        const QLineEdit* e = editor();
        ASSERT_NE(e, nullptr) << "his 7 started an edit";
        EXPECT_EQ(e->text(), QStringLiteral("7"));
        capa.reset();
        w.reset();
        MsgBox::reset();
    }
}

// Two reader's errors; he answers the first box with Return, whose copy the
// layer hands on 250 ms after it went down. The second box waits for his
// moment after that answer, which starts as he answered: once it has passed,
// measured from his Return, the box shows without a key of his, as it does
// with the accessibility off.
TEST_F(TeclasAlAparecerCajaMasiva, HisMomentAfterABoxStartsWhenTheKeyThatAnsweredItWentDown)
{
    constexpr int kCopiaMs = 250;
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        int cajas = 0;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            ++cajas;
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(cuadro.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                cuadro->activateWindow();
                QCoreApplication::processEvents();
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                if (capa) {
                    Reloj::avanzar(kCopiaMs);
                    capa->responder();
                }
                EXPECT_TRUE(!cuadro || !cuadro->isVisible()) << "his Return answered the box";
                if (auto* d = qobject_cast<QDialog*>(cuadro.data()); d && d->isVisible())
                    d->reject();
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            ++cajas;
            return vb::vbOK;
        });
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        entregarPendientes();
        ASSERT_EQ(cajas, 1);
        // A little past his moment after his Return went down.
        dejarPasar(Comunica::kMomentoMs - (capa ? kCopiaMs : 0) + 10);
        EXPECT_EQ(cajas, 2) << "the second box waited past his moment";
        capa.reset();
        w.reset();
        MsgBox::reset();
    }
}

} // namespace
