/*
 * Tests what happens when a handler raises. Ventanas::conectar and Ventanas::ejecutar run code
 * behind a guard that turns an exception into an error box, except for an exit request, which is
 * recorded without one. AplicacionZvi does the same for exceptions that leave an event outside the
 * guard. Where a box is expected, the test queues its answer through MsgBox::nextAnswer first and
 * reads shown() afterwards.
 */
#include "AplicacionZvi.h"
#include "Failure.h"
#include "MsgBox.h"
#include "SalidaPrograma.h"
#include "Ventanas.h"

#include "VentanaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

// A window whose handlers are connected through the guard.
class VentanaConFallos : public QWidget {
public:
    VentanaConFallos()
    {
        setObjectName(QStringLiteral("frmFallos"));
        cmdGrabar->setObjectName(QStringLiteral("cmdGrabar"));
        chkMarca->setObjectName(QStringLiteral("chkMarca"));
        Ventanas::conectar(cmdGrabar, &QPushButton::clicked, this, &VentanaConFallos::cmdGrabar_Click);
        Ventanas::conectar(chkMarca, &QCheckBox::toggled, this, [this](bool marcado) {
            // Recorded before accion runs, so the value is kept even if accion throws.
            marcas << marcado;
            accion();
        });
    }
    void cmdGrabar_Click()
    {
        // Counted before accion may throw, so failing clicks count too.
        ++pulsaciones;
        accion();
    }

    // The window owns both controls as their parent. They are created before the constructor's
    // body runs, which is why it can name and connect them.
    QPushButton* cmdGrabar = new QPushButton(this);
    QCheckBox* chkMarca = new QCheckBox(this);
    // Starts as a function that does nothing, because calling an empty std::function would itself
    // throw.
    std::function<void()> accion = [] {};
    int pulsaciones = 0;
    QList<bool> marcas;
};

// An object whose events raise, as a handler not connected through the guard would.
class EventoQueFalla : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Raises for QEvent::User alone. Other events go to QObject, including the one that
        // carries a queued call, which the application test relies on.
        if (e->type() == QEvent::User)
            throw Failure(3260, QStringLiteral("CTalonesDB.UpdateTalon"), QStringLiteral("Registro bloqueado"));
        return QObject::event(e);
    }
};

} // namespace

class Manejadores : public VentanaTest {};

// Each kind of failure leaving a handler becomes the error box, and the
// window goes on taking clicks.
TEST_F(Manejadores, AHandlerThatRaisesShowsTheErrorBoxAndTheProgramGoesOn)
{
    // The four kinds the guard must tell apart. std::bad_alloc is also a std::exception, yet it
    // has a text of its own, so it has to be recognised before the general case.
    const struct {
        const char* caso;
        std::function<void()> fallo;
        const char* texto;
    } rows[] = {
        {"failure",
         [] { throw Failure(3022, QStringLiteral("CTalonesDB.InsertTalon"), QStringLiteral("Clave duplicada")); },
         "Clave duplicada"},
        {"standard exception", [] { throw std::runtime_error("disco lleno"); }, "disco lleno"},
        {"out of memory", [] { throw std::bad_alloc(); }, "Memoria insuficiente"},
        {"anything else", [] { throw 7; }, "Error inesperado"},
    };
    VentanaConFallos ventana;
    ventana.show();
    for (const auto& row : rows) {
        // Clears the boxes of the previous row, so that the count of 1 below belongs to this one.
        MsgBox::reset();
        // The answer is a function so that it runs while the box is up, the moment at which the
        // cursor has to be normal already.
        MsgBox::nextAnswer([](const MsgBox::Shown&) {
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone before the box";
            return vb::vbOK;
        });
        ventana.accion = [&row] {
            // A long operation that fails half-way.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Override cursors stack: after two calls, restoring once would still leave the
            // hourglass, so the guard has to undo them all.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            row.fallo();
        };
        QTest::mouseClick(ventana.cmdGrabar, Qt::LeftButton);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << row.caso;
        ASSERT_EQ(shown().size(), 1) << row.caso;
        const MsgBox::Shown& caja = shown().first();
        EXPECT_EQ(caja.text, QString::fromUtf8(row.texto)) << row.caso;
        EXPECT_EQ(caja.title, QStringLiteral("Talvenor")) << row.caso;
        EXPECT_EQ(caja.buttons, QList<int>{vb::vbOK}) << row.caso;
        EXPECT_EQ(caja.icon, 0) << row.caso;
    }
    MsgBox::reset();
    ventana.accion = [] {};
    QTest::mouseClick(ventana.cmdGrabar, Qt::LeftButton);
    // Four failing clicks and this last one: the window still takes clicks after each error.
    EXPECT_EQ(ventana.pulsaciones, 5);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Manejadores, AHandlerTakesAsManyOfTheSignalsArgumentsAsItWants)
{
    VentanaConFallos ventana;
    // The box starts unchecked, and toggled is emitted on a change, so the two calls give exactly
    // true and false.
    ventana.chkMarca->setChecked(true);
    ventana.chkMarca->setChecked(false);
    EXPECT_EQ(ventana.marcas, (QList<bool>{true, false}));
    emit ventana.cmdGrabar->clicked(true); // clicked(bool) into a member that takes nothing
    EXPECT_EQ(ventana.pulsaciones, 1);
}

TEST_F(Manejadores, AnExitRequestFromAHandlerReachesMainWithoutABox)
{
    VentanaConFallos ventana;
    // Thrown like a failure, but its code 3 is kept for pedida().
    ventana.accion = [] { throw SalidaPrograma(3); };
    QTest::mouseClick(ventana.cmdGrabar, Qt::LeftButton);
    EXPECT_EQ(SalidaPrograma::pedida(), 3);
    EXPECT_TRUE(shown().isEmpty());
}

// The application's backstop, for an event no guard wraps.
TEST_F(Manejadores, AFailureEscapingAnEventIsShownByTheApplication)
{
    // The test depends on the program's own application class; a plain QApplication would let the
    // exception through.
    ASSERT_NE(dynamic_cast<AplicacionZvi*>(QCoreApplication::instance()), nullptr);
    EventoQueFalla objeto;
    QEvent evento(QEvent::User);
    MsgBox::nextAnswer(vb::vbOK);
    // False because the event was not handled: the exception cut event() short before it could
    // return a result.
    EXPECT_FALSE(QCoreApplication::sendEvent(&objeto, &evento));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("Registro bloqueado"));

    // A posted one too: the loop goes on to the next event.
    MsgBox::nextAnswer(vb::vbOK);
    // On the heap, unlike the event above, because the queue takes ownership of a posted event.
    QCoreApplication::postEvent(&objeto, new QEvent(QEvent::User));
    bool siguiente = false;
    // Queued behind the failing event for the same object, so it runs in the same delivery only if
    // that goes on after the failure.
    QMetaObject::invokeMethod(&objeto, [&] { siguiente = true; }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(&objeto);
    EXPECT_TRUE(siguiente);
    // The list was not reset, so it holds the box of the sent event and that of the posted one.
    EXPECT_EQ(shown().size(), 2);
}

// For handlers that are not slots (an overridden key or close event).
TEST_F(Manejadores, RunningAHandlerByHandTellsWhetherItFinished)
{
    QWidget ventana;
    EXPECT_TRUE(Ventanas::ejecutar(&ventana, [] {}));
    MsgBox::nextAnswer(vb::vbOK);
    // The exception stops at ejecutar, which shows the box and returns false, so an overridden
    // event can tell that its work was not finished.
    EXPECT_FALSE(Ventanas::ejecutar(&ventana, [] {
        throw Failure(13, QStringLiteral("frmZVI.Form_KeyDown"), QStringLiteral("No coinciden los tipos"));
    }));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("No coinciden los tipos"));
}
