/*
 * Checks how the inactivity control counts idle time and ends the run. A tick adds one to
 * glngContadorInactividad, or sets it to 0 when gblnActividad is set; at the limit the countdown
 * window opens, and if that runs out the count becomes -1 and the shutdown callback is called. The
 * tests call TmrInactividad_Timer and TmrFin_Timer themselves in place of waiting 50 seconds or 1
 * second for each tick. Limit, count and flag are globals, so tests that depend on them set them
 * by hand. The last test runs the real closing of the database, which the others replace with a
 * counter.
 */
#include "CierreAplicacion.h"
#include "ControlInactividad.h"
#include "FrmCerrarApp.h"
#include "BaseDatos.h"
#include "MantenimientoBD.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "modCapturar.h"

#include "VentanaTest.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// One of the long-lived windows with its inactivity control; the countdown
// is the real one, the shutdown is counted.
class Inactividad : public VentanaTest {
protected:
    // Several tests call activar without desactivar, and the watch is shared by the whole process,
    // so it is ended here.
    void TearDown() override
    {
        const qint32 uno = 1;
        modCapturar::FinalizarCaptura(nullptr, uno);
        VentanaTest::TearDown();
    }

    // The first callback runs when the limit is reached and opens the real countdown over ventana.
    // The second, which would end the program, only adds to cierres.
    ControlInactividad* control(ControlInactividad::Ventana tipo)
    {
        ventana.show();
        return new ControlInactividad(&ventana, tipo, [this] { FrmCerrarApp::Mostrar(&ventana); },
                                      [this] { ++cierres; });
    }

    // The next countdown runs its 30 ticks to the end; the texts shown are kept.
    void agotarCuenta()
    {
        Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [this](QDialog& d) {
            auto& cuenta = static_cast<FrmCerrarApp&>(d);
            // The text is read once before the first tick and once after each tick, so a full run
            // leaves 31 entries.
            textos << cuenta.TxtTiempo->text();
            // The visibility check ends the loop when the window closes early, and the bound of 30
            // ends it if the window never closes.
            for (int i = 0; i < 30 && d.isVisible(); ++i) {
                cuenta.TmrFin_Timer();
                textos << cuenta.TxtTiempo->text();
            }
            return d.result();
        });
    }

    QWidget ventana;
    int cierres = 0;
    QStringList textos;
};

} // namespace

TEST_F(Inactividad, WithTheControlOffNothingRunsAndTheRunNeverClosesItself)
{
    // A limit of 0 and a negative one both mean that the control is off.
    for (const qint32 limite : {0, -3}) {
        SCOPED_TRACE(limite);
        glngMinutosInactividad = limite;
        ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
        c->activar();
        EXPECT_FALSE(c->TmrInactividad()->isActive());
        EXPECT_FALSE(modCapturar::CapturaActiva());
        // Five counted ticks would be past both limits, so the check for a control that is off has
        // to come before the comparison with the limit.
        for (int i = 0; i < 5; ++i)
            c->TmrInactividad_Timer();
        EXPECT_EQ(cierres, 0);
        delete c;
    }
}

TEST_F(Inactividad, TheWindowsTimerTicksEveryFiftySecondsWithTheWatchInstalled)
{
    glngMinutosInactividad = 3;
    ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
    EXPECT_EQ(c->TmrInactividad()->objectName(), QStringLiteral("TmrInactividad"));
    EXPECT_EQ(c->TmrInactividad()->parent(), &ventana);
    c->activar();
    EXPECT_TRUE(c->TmrInactividad()->isActive());
    EXPECT_EQ(c->TmrInactividad()->interval(), 50000);
    EXPECT_TRUE(modCapturar::CapturaActiva());

    // A mouse move anywhere in the program counts as activity.
    glngContadorInactividad = 2;
    // Count and flag are set to the opposite of what is expected, so only the mouse event can have
    // changed them.
    gblnActividad = false;
    QMouseEvent mover(QEvent::MouseMove, QPointF(3, 3), ventana.mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // Sent through QApplication so that the watch for the whole program gets to see it; calling
    // the widget's own handler would pass it by.
    QApplication::sendEvent(&ventana, &mover);
    EXPECT_EQ(glngContadorInactividad, 0);
    EXPECT_TRUE(gblnActividad);

    c->desactivar();
    EXPECT_FALSE(c->TmrInactividad()->isActive());
    EXPECT_FALSE(modCapturar::CapturaActiva());
}

TEST_F(Inactividad, ActivityAtATickStartsTheCountAgain)
{
    glngMinutosInactividad = 3;
    ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
    c->TmrInactividad_Timer();
    c->TmrInactividad_Timer();
    EXPECT_EQ(glngContadorInactividad, 2);
    // Two idle ticks have brought the count to 2. The next one finds the flag, sets the count to 0
    // and clears the flag, so one activity resets the count once and the following ticks count 1
    // and 2 again.
    gblnActividad = true;
    c->TmrInactividad_Timer();
    EXPECT_EQ(glngContadorInactividad, 0);
    EXPECT_FALSE(gblnActividad);
    c->TmrInactividad_Timer();
    c->TmrInactividad_Timer();
    EXPECT_EQ(glngContadorInactividad, 2);
    EXPECT_TRUE(shown().isEmpty());

    // Activity at the tick that reaches the limit: no countdown either.
    gblnActividad = true;
    // The count is 2 and the limit 3, so this tick would open the countdown if the flag were
    // looked at after counting.
    c->TmrInactividad_Timer();
    EXPECT_EQ(glngContadorInactividad, 0);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(cierres, 0);
}

TEST_F(Inactividad, WithALimitOfOneTheTickAfterActivityOnlyClearsTheFlag)
{
    glngMinutosInactividad = 1;
    ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
    c->activar();
    // With a limit of 1 each idle tick reaches it. The first tick sees the flag and only clears
    // it; the second counts from 0 to 1 and opens the countdown.
    gblnActividad = true;
    c->TmrInactividad_Timer();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(gblnActividad);
    agotarCuenta();
    c->TmrInactividad_Timer();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QStringLiteral("FrmCerrarApp"));
    // The count stays at -1 after a countdown that ran out, and the configuration window relies on
    // that value to close without asking.
    EXPECT_EQ(glngContadorInactividad, -1);
    EXPECT_EQ(cierres, 1);
}

TEST_F(Inactividad, TheCountdownShowsThirtyDownToTwoThenTheRunCloses)
{
    glngMinutosInactividad = 2;
    ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
    c->activar();
    // Brings the count to 1, one short of the limit, so the second tick opens the countdown.
    c->TmrInactividad_Timer();
    EXPECT_EQ(cierres, 0);
    agotarCuenta();
    c->TmrInactividad_Timer();

    // The first 00:30 is read before any tick and the second after tick 1. From there tick n shows
    // 31 minus n: tick 2 gives 00:29 and tick 29 gives 00:02.
    QStringList esperado{QStringLiteral("00:30"), QStringLiteral("00:30")};
    for (int s = 29; s >= 2; --s)
        esperado << QStringLiteral("00:%1").arg(s, 2, 10, QLatin1Char('0'));
    esperado << QStringLiteral("00:02"); // the 30th tick closes the window without a new text
    EXPECT_EQ(textos, esperado);
    EXPECT_EQ(glngContadorInactividad, -1);
    EXPECT_EQ(cierres, 1);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].title, QStringLiteral("Talvenor"));
    EXPECT_EQ(shown()[0].answer, QDialog::Accepted);
}

TEST_F(Inactividad, TheCountdownWindowAsDesigned)
{
    FrmCerrarApp cuenta(&ventana);
    EXPECT_EQ(cuenta.windowTitle(), QStringLiteral("Talvenor"));
    EXPECT_EQ(cuenta.Label1->text(), QStringLiteral("La aplicación se cerrará en "));
    EXPECT_EQ(cuenta.TxtTiempo->text(), QStringLiteral("00:30"));
    EXPECT_EQ(cuenta.Label2->text(), QStringLiteral("segundos."));
    EXPECT_EQ(cuenta.cmdCancelar->text(), QStringLiteral("   &Cancelar cierre aplicación"));
    EXPECT_EQ(cuenta.mintContador, 0);
    EXPECT_TRUE(cuenta.windowFlags() & Qt::WindowStaysOnTopHint);
    cuenta.show();
    EXPECT_TRUE(cuenta.TmrFin->isActive());
    EXPECT_EQ(cuenta.TmrFin->interval(), 1000);

    // The space key never presses the cancel button.
    glngContadorInactividad = 5;
    cuenta.cmdCancelar->setFocus();
    // A focused button normally takes the space as a click, so the focus is put on it first; a
    // window still open with its timer running shows that the key was ignored.
    QTest::keyClick(cuenta.cmdCancelar, Qt::Key_Space);
    EXPECT_TRUE(cuenta.isVisible());
    EXPECT_TRUE(cuenta.TmrFin->isActive());
}

TEST_F(Inactividad, CancellingStopsTheCountdownAndNothingClosesAfterwards)
{
    glngMinutosInactividad = 1;
    ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
    c->activar();
    // A QPointer becomes null when its object is deleted, so the test can ask about the timer
    // after the window has gone without touching freed memory.
    QPointer<QTimer> tmrFin;
    bool seguia = true;
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [&](QDialog& d) {
        auto& cuenta = static_cast<FrmCerrarApp&>(d);
        tmrFin = cuenta.TmrFin;
        // Ten ticks bring the text to 00:21, so the cancelling comes in the middle of the
        // countdown.
        for (int i = 0; i < 10; ++i)
            cuenta.TmrFin_Timer();
        QTest::mouseClick(cuenta.cmdCancelar, Qt::LeftButton);
        // Read inside the handler, while the timer still exists.
        seguia = cuenta.TmrFin->isActive();
        return d.result();
    });
    c->TmrInactividad_Timer();
    EXPECT_FALSE(seguia);
    EXPECT_TRUE(tmrFin.isNull()); // the countdown is gone with its window
    EXPECT_EQ(glngContadorInactividad, 0);
    EXPECT_FALSE(gblnActividad);
    EXPECT_EQ(cierres, 0);
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_TRUE(c->TmrInactividad()->isActive());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].answer, QDialog::Rejected);

    // Counting starts again from 0: with the limit 1 the next tick shows a fresh countdown.
    agotarCuenta();
    c->TmrInactividad_Timer();
    EXPECT_EQ(textos.first(), QStringLiteral("00:30"));
    EXPECT_EQ(cierres, 1);
}

TEST_F(Inactividad, ACountdownClosedWithoutCancelComesBackAtTheNextTick)
{
    glngMinutosInactividad = 1;
    ControlInactividad* c = control(ControlInactividad::Ventana::Principal);
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& d) {
        // Closing the window by itself does not reset the count as the cancel button does. It
        // stays at 1, the limit, so the next tick opens the countdown again.
        d.close();
        return d.result();
    });
    c->TmrInactividad_Timer();
    EXPECT_EQ(glngContadorInactividad, 1);
    EXPECT_EQ(cierres, 0);
    agotarCuenta();
    c->TmrInactividad_Timer();
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(cierres, 1);
}

TEST_F(Inactividad, TheLogonWindowShortensItsLastStepsBeforeTheCountdown)
{
    // A kind of window and the interval its timer must have once the count is one below the limit.
    struct Caso {
        ControlInactividad::Ventana tipo;
        int intervaloFinal;
    };
    for (const Caso& caso : {Caso{ControlInactividad::Ventana::Acceso, 32700},
                             Caso{ControlInactividad::Ventana::Principal, 50000}}) {
        glngMinutosInactividad = 3;
        // The count is global, so what the previous case left has to be cleared.
        glngContadorInactividad = 0;
        ControlInactividad* c = control(caso.tipo);
        c->activar();
        c->TmrInactividad_Timer();
        EXPECT_EQ(c->TmrInactividad()->interval(), 50000);
        // With a limit of 3 the second tick brings the count to 2. The Acceso timer then drops
        // from 50000 to 32700 milliseconds, while the Principal one keeps 50000.
        c->TmrInactividad_Timer(); // the limit minus 1
        EXPECT_EQ(c->TmrInactividad()->interval(), caso.intervaloFinal);
        // Activity sets the count back but leaves the interval as it is, for both kinds of window.
        gblnActividad = true;
        c->TmrInactividad_Timer();
        EXPECT_EQ(c->TmrInactividad()->interval(), caso.intervaloFinal); // never set back
        delete c;
    }
}

TEST_F(Inactividad, TheOrderlyEndClosesTheDatabaseAndLeavesItCompactedAndEncrypted)
{
    gobjConexion->Execute(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"),
                          {QStringLiteral("CLI1"), QStringLiteral("ANA")});
    // The real closing, called directly. It has to release the connection and gdbDatos, and leave
    // no temporary output beside the database.
    CierreAplicacion::cerrarBaseDatos();
    EXPECT_FALSE(gobjConexion.creada());
    EXPECT_EQ(gdbDatos, nullptr);
    EXPECT_TRUE(shown().isEmpty());
    ASSERT_TRUE(QFile::exists(rutaBD));
    EXPECT_FALSE(QFile::exists(MantenimientoBD::rutaTemporalSalida(rutaBD)));
    auto bd = BaseDatos::abrir(rutaBD, clave());
    Recordset rs = bd->consulta(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'CLI1'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("ANA"));
    // Opening with the right key does not prove that the file is encrypted; a refusal of another
    // key does.
    EXPECT_THROW(BaseDatos::abrir(rutaBD, QStringLiteral("otra clave")), Failure);
}
