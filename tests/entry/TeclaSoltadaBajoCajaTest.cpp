#include "EntradaFixture.h"

#include "CapaAccesible.h"
#include "TecladoX.h"
#include "TeclasX.h"

#include <QDialog>

#include <functional>
#include <optional>

// Keys whose release X sends while a box of the application holds the
// window the key was pressed in.
namespace {

class TeclaSoltadaBajoCaja : public EntradaFixture {
protected:
    TeclaSoltadaBajoCaja() { m_comoElPrograma = true; }
    static QString nombre(const QWidget* c) { return c ? c->objectName() : QStringLiteral("(none)"); }

    void entrarEn(QLineEdit* caja)
    {
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, caja->height() / 2));
        entregarPendientes();
    }

    /// `c` pressed in the box with the focus; a box of the application
    /// opens over the window before its release, which X sends to the
    /// window the box is over; the box closes again.
    void pulsarYSoltarBajoUnaCaja(char c)
    {
        TecladoX::pulsar(c);
        entregarPendientes();
        QDialog caja(w.get());
        caja.setWindowModality(Qt::ApplicationModal);
        caja.show();
        QApplication::processEvents();
        TecladoX::tecla(false, QTest::asciiToKey(c), Qt::NoModifier, QString(QLatin1Char(c)), false,
                        w->windowHandle());
        QApplication::processEvents();
        caja.close();
        QApplication::processEvents();
        w->activateWindow();
        QApplication::processEvents();
        entregarPendientes();
    }
};

// He types a digit in the office; a box opens and closes while it is down.
// The next time he types that digit, in another box, it is a key of his and
// it is written there.
TEST_F(TeclaSoltadaBajoCaja, AKeyReleasedUnderABoxIsNotHeldForever)
{
    abrir(kOEN);
    entrarEn(w->txtOficina);
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtOficina"));
    pulsarYSoltarBajoUnaCaja('1');
    EXPECT_EQ(w->txtOficina->text(), QStringLiteral("1"));

    entrarEn(w->txtNumCuenta);
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumCuenta"));
    TecladoX::escribir(QStringLiteral("1"));
    entregarPendientes();
    EXPECT_EQ(w->txtNumCuenta->text(), QStringLiteral("1")) << "a new press of the key, not a repeat";
    TecladoX::escribir(QStringLiteral("21"));
    entregarPendientes();
    EXPECT_EQ(w->txtNumCuenta->text(), QStringLiteral("121"));
}

// The same, the digit typed again in the box it was first pressed in: each
// press is one character, the box is his.
TEST_F(TeclaSoltadaBajoCaja, AKeyReleasedUnderABoxTypesAgainInItsOwnBox)
{
    abrir(kOEN);
    entrarEn(w->txtNumCuenta);
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumCuenta"));
    pulsarYSoltarBajoUnaCaja('7');
    entrarEn(w->txtNumImporte);
    entrarEn(w->txtNumCuenta);
    w->txtNumCuenta->end(false);
    TecladoX::escribir(QStringLiteral("7"));
    entregarPendientes();
    EXPECT_EQ(w->txtNumCuenta->text(), QStringLiteral("77"));
}

// The box opens and closes while the key is down, and its release comes
// after: the next press of the key in another box is his.
TEST_F(TeclaSoltadaBajoCaja, AKeyReleasedAfterABoxClosedIsNotHeld)
{
    abrir(kOEN);
    entrarEn(w->txtOficina);
    TecladoX::pulsar('1');
    entregarPendientes();
    {
        QDialog caja(w.get());
        caja.setWindowModality(Qt::ApplicationModal);
        caja.show();
        QApplication::processEvents();
        caja.close();
        QApplication::processEvents();
    }
    w->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusWindow(), w->windowHandle());
    TecladoX::tecla(false, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false, w->windowHandle());
    entregarPendientes();
    entrarEn(w->txtNumCuenta);
    TecladoX::escribir(QStringLiteral("121"));
    entregarPendientes();
    EXPECT_EQ(w->txtNumCuenta->text(), QStringLiteral("121"));
}

// He holds Left in the full entity while a box opens and closes (its release
// lost under it), and presses Left again on the next box, which puts him
// back in the entity as it goes; that press's release reaches the entity:
// it is no release of a key pressed there, and the entity does not move on.
TEST_F(TeclaSoltadaBajoCaja, AReleaseMovesAFullBoxOnOnlyForTheKeyPressedInIt)
{
    abrir(kOEN);
    entrarEn(w->txtEntidad);
    TecladoX::escribir(QStringLiteral("2985"));
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtOficina"));
    entrarEn(w->txtEntidad);
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtEntidad"));

    TecladoX::tecla(true, Qt::Key_Left);
    entregarPendientes();
    const auto bajoUnaCaja = [this](const std::function<void(QDialog&)>& mientras) {
        QDialog caja(w.get());
        caja.setWindowModality(Qt::ApplicationModal);
        caja.show();
        QApplication::processEvents();
        mientras(caja);
        caja.close();
        QApplication::processEvents();
        w->activateWindow();
        QApplication::processEvents();
        entregarPendientes();
    };
    bajoUnaCaja([this](QDialog&) {
        TecladoX::tecla(false, Qt::Key_Left, Qt::NoModifier, {}, false, w->windowHandle());
        QApplication::processEvents();
    });
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtEntidad"));
    bajoUnaCaja([](QDialog& caja) {
        TecladoX::tecla(true, Qt::Key_Left, Qt::NoModifier, {}, false, caja.windowHandle());
        QApplication::processEvents();
    });
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtEntidad"));
    TecladoX::tecla(false, Qt::Key_Left);
    entregarPendientes();
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtEntidad"));
    EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("2985"));
}

// The digit that fills the entity is held as a box opens, and let go under
// it; the box closes. He goes back to the end of the entity, rubs out its
// last digit and types another: that one fills the box again, and at its
// release the entity moves on to the office, as any full box does; the
// digit let go under the box holds nothing. With the accessibility on too:
// the layer hands his keys on late, and never sees a release a box blocks.
TEST_F(TeclaSoltadaBajoCaja, TheDigitThatFilledABoxLetGoUnderABoxHoldsNoLaterMoveOn)
{
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
#ifndef ZVI_XCB
        if (conCapa)
            continue;
#endif
        abrir(kOEN);
        entrarEn(w->txtEntidad);
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
            entregarPendientes();
        };
        TeclasX::escribir(QStringLiteral("298"));
        responder();
        TeclasX::pulsar('5');
        responder();
        {
            QDialog caja(w.get());
            caja.setWindowModality(Qt::ApplicationModal);
            caja.show();
            QApplication::processEvents();
            TeclasX::soltar('5', w->windowHandle());
            responder();
            caja.close();
            QApplication::processEvents();
        }
        w->activateWindow();
        QApplication::processEvents();
        responder();
        ASSERT_EQ(w->txtEntidad->text(), QStringLiteral("2985"));
        if (nombre(foco()) != QStringLiteral("txtEntidad"))
            entrarEn(w->txtEntidad);
        w->txtEntidad->end(false);
        TeclasX::tecla(true, Qt::Key_Backspace, {});
        TeclasX::tecla(false, Qt::Key_Backspace, {});
        responder();
        ASSERT_EQ(w->txtEntidad->text(), QStringLiteral("298"));
        TeclasX::escribir(QStringLiteral("4"));
        responder();
        EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("2984"));
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtOficina")) << "the full entity did not move on";
        capa.reset();
        cerrarVentana();
    }
}

} // namespace
