#include "EntradaFixture.h"

#include "CajaEnSuMomento.h"
#include "TeclasX.h"
#include "CapaAccesible.h"
#include "DialogosQt.h"
#include "EntradaX.h"
#include "EventosCaja.h"
#include "LectoraPrueba.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TeclasTrasLectura.h"

#include <QDateEdit>
#include <QDialog>
#include <QMap>
#include <QMessageBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>
#include <utility>

// The cheque-entry window with the desktop's accessibility on: each key X
// sends is taken by Qt's accessibility layer and comes as its copy once the
// listener answers.
namespace {

class TeclasConLaCapa : public EntradaFixture {
protected:
    TeclasConLaCapa() { m_comoElPrograma = true; }
    void SetUp() override
    {
        EntradaFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
    }
    static QString nombre(const QWidget* c) { return c ? c->objectName() : QStringLiteral("(none)"); }
    void entrarEn(QWidget* caja)
    {
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, caja->height() / 2));
        entregarPendientes();
    }
    /// A new document, its window with the keyboard, he in its amount; with
    /// `principal`, opened over it as the program opens it.
    bool enElImporte(QWidget* principal = nullptr)
    {
        abrir(kOEN, 0, principal);
        if (!QTest::qWaitForWindowActive(w.get()))
            return false;
        entrarEn(w->txtNumImporte);
        return nombre(foco()) == QStringLiteral("txtNumImporte");
    }
    /// Another window, shown, with a box of its own.
    static QLineEdit* otraVentana(QWidget& ventana)
    {
        auto* caja = new QLineEdit(&ventana);
        (new QVBoxLayout(&ventana))->addWidget(caja);
        ventana.show();
        return caja;
    }
    /// `ventana` shown and given the keyboard, the focus in `caja`.
    static bool conTeclado(QWidget& ventana, QWidget* caja)
    {
        ventana.show();
        ventana.activateWindow();
        if (!QTest::qWaitForWindowActive(&ventana))
            return false;
        caja->setFocus();
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == caja;
    }
};

// A new document, the caret where the window put it. He types a digit and a
// read arrives before the layer hands the digit on: the read waits, counted,
// while his key is on its way; the digit lands where he typed it, which makes
// the box his, so the read waits on. A listener that never answers holds the
// read no longer than the layer's own time-out allows.
TEST_F(TeclasConLaCapa, AReadWaitsForTheKeyOnItsWay)
{
    for (const bool responde : {true, false}) {
        SCOPED_TRACE(responde ? "the listener answers late" : "the listener keeps the key");
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        const QString primera = nombre(foco());
        ASSERT_TRUE(primera == QStringLiteral("txtEntidad") || primera == QStringLiteral("txtOficina"))
            << primera.toStdString();
        auto* caja = static_cast<QLineEdit*>(foco());
        ASSERT_FALSE(EventosCaja::de(caja)->propia());
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("2"));
        lectora()->documento(
            lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"), QStringLiteral("4200"),
                            QStringLiteral("25/03/2026")));
        entregarPendientes();
        EXPECT_EQ(lectora()->pendientes(), 1) << "the read waits for his key";
        EXPECT_EQ(lectora()->lecturasEnEspera(), 1) << "counted as a read that waits";
        EXPECT_EQ(w->txtNumDoc->text(), QString());
        if (responde) {
            capa.responder();
            entregarPendientes();
            EXPECT_EQ(caja->text(), QStringLiteral("2"));
            EXPECT_EQ(nombre(foco()), primera);
            EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 16)) << "the due date untouched";
            EXPECT_EQ(lectora()->pendientes(), 1) << "his box: the read waits on";
            EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblEspera"))->text(), LoadResString(11581).arg(1));
            // He leaves the document: its read is told as the window closes.
        } else {
            capa.olvidar();
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
            EXPECT_EQ(lectora()->pendientes(), 0) << "the read comes once the bound passed";
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
            EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 25));
        }
        cerrarVentana();
    }
}

// A read that waited only for a key of his on its way came as it would have
// come had the key reached the window before it: it is no read that waited
// unseen, so the next read replaces it, its refusal told, as with the
// accessibility off.
TEST_F(TeclasConLaCapa, AReadThatWaitedOnlyForHisKeyIsReplacedByTheNext)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    CapaAccesible capa;
    TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"));
    TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"));
    lectora()->documento(lecturaDeCuenta(QStringLiteral("0000778")));
    entregarPendientes();
    ASSERT_EQ(lectora()->pendientes(), 1) << "the read waits for his key";
    capa.responder();
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
    espera(QStringLiteral("El talón número 0000778 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva a "
                          "pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    lectora()->documento(lecturaDeCuenta(QStringLiteral("0000779")));
    entregarPendientes();
    EXPECT_EQ(lectora()->pendientes(), 0) << "the next read is not held for the document";
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000779"));
    EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "the replaced read is told";
    cerrarVentana();
}

// He types a digit and at once clicks Lectura, which takes the focus, before
// the layer hands the digit on; the read comes before the copy or after it.
// His click waits for his key; a listener so slow that the click goes
// first still has the digit land where he typed it. That box stays his: the
// read waits for him, the due date untouched.
TEST_F(TeclasConLaCapa, ADigitTypedJustBeforeHisClickOnLecturaStaysHis)
{
    for (const bool lento : {false, true})
    for (const bool lecturaAntes : {true, false}) {
        SCOPED_TRACE(lecturaAntes ? "the read before the copy" : "the copy before the read");
        SCOPED_TRACE(lento ? "the listener slower than the bound" : "the listener late");
        // Past the bound a read no longer waits for the key.
        if (lento && lecturaAntes)
            continue;
        abrir(kOEN);
        // As an auxiliary reader's window has it.
        w->CmdIniciar->show();
        w->CmdIniciar->setEnabled(true);
        auto* caja = qobject_cast<QLineEdit*>(foco());
        ASSERT_NE(caja, nullptr);
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("5"));
        EntradaX::clic(w->CmdIniciar);
        ASSERT_EQ(foco(), caja) << "his click waits for his key";
        if (lento) {
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
            ASSERT_EQ(nombre(foco()), QStringLiteral("CmdIniciar"));
        }
        const auto leida = [&] {
            lectora()->documento(lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"),
                                                 QStringLiteral("4200"), QStringLiteral("25/03/2026")));
            entregarPendientes();
        };
        if (lecturaAntes)
            leida();
        capa.responder();
        entregarPendientes();
        if (!lecturaAntes)
            leida();
        EXPECT_EQ(caja->text(), QStringLiteral("5"));
        EXPECT_EQ(w->txtNumDoc->text(), QString());
        EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 16)) << "the due date untouched";
        EXPECT_EQ(lectora()->pendientes(), 1) << "his box: the read waits";
        EXPECT_EQ(nombre(foco()), QStringLiteral("CmdIniciar"));
        cerrarVentana();
    }
}

// He types an amount and at once clicks into the document number, while
// the layer still holds his digits (all of them, or all but the first).
// His click comes after his keys, as X gave them: the digits land in the
// amount before he leaves it, so that leaving it formats the whole amount,
// and none is refused for a format given in between.
TEST_F(TeclasConLaCapa, DigitsTypedJustBeforeAClickLandBeforeTheirBoxIsLeft)
{
    for (const int antes : {0, 2}) {
        SCOPED_TRACE(std::to_string(antes) + " key events answered before his click");
        abrir(kOEN);
        entrarEn(w->txtNumImporte);
        ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("1234"));
        for (int i = 0; i < antes; ++i)
            capa.responderUna();
        EntradaX::clic(w->txtNumDoc);
        capa.responder();
        entregarPendientes();
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("1.234,00"));
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumDoc"));
        EXPECT_EQ(w->txtNumDoc->text(), QString());
        cerrarVentana();
    }
}

// He types "1234" into the amount and at once another window takes the
// keyboard (one of the program's, or another program's), while the layer
// still holds his digits (all of them, or some: those of "1", or of "12").
// The change waits for them, as X gave them: the amount he leaves is the
// one he typed, whole, and no digit reaches the other window.
TEST_F(TeclasConLaCapa, AnotherWindowTakingTheKeyboardWaitsForHisDigits)
{
    for (const bool otroPrograma : {false, true})
    for (const int antes : {0, 2, 4}) {
        SCOPED_TRACE(otroPrograma ? "another program takes it" : "another window of the program takes it");
        SCOPED_TRACE(std::to_string(antes) + " key events answered before the change");
        QWidget otra;
        const QLineEdit* suyo = otraVentana(otra);
        ASSERT_TRUE(enElImporte());
        // His window is modal, as the program opens it: a window of the
        // program's that may take the keyboard stands over it.
        otra.windowHandle()->setTransientParent(w->windowHandle());
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("1234"));
        for (int i = 0; i < antes; ++i)
            capa.responderUna();
        // As the platform hands it over: queued, then taken from the queue.
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            otroPrograma ? nullptr : otra.windowHandle(), Qt::ActiveWindowFocusReason);
        QWindowSystemInterface::flushWindowSystemEvents();
        capa.responder();
        entregarPendientes();
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("1.234,00"));
        EXPECT_EQ(suyo->text(), QString());
        EXPECT_EQ(QGuiApplication::focusWindow(), otroPrograma ? nullptr : otra.windowHandle())
            << "the change came after his digits";
        cerrarVentana();
    }
}

// He types "1234" into the amount and another program takes the keyboard
// after the layer handed on any number of his key events (none, "1"'s
// press, "12", all but "4"'s release, all), Qt reading X's events as they
// come or only those the layer handed on, the rest with the change. The
// change waits behind every key still on its way, whatever copies came:
// the amount stays as they left it, unformatted, until the rest land, and
// ends whole.
TEST_F(TeclasConLaCapa, AnotherProgramTakingTheKeyboardWaitsWhateverCopiesCame)
{
    const QString digitos = QStringLiteral("1234");
    for (const bool tarde : {false, true})
    for (int antes = 0; antes <= 8; ++antes) {
        SCOPED_TRACE(tarde ? "Qt reads the rest with the change" : "Qt reads his keys as they come");
        SCOPED_TRACE(std::to_string(antes) + " key events handed on before the change");
        ASSERT_TRUE(enElImporte());
        CapaAccesible capa;
        for (int k = 0; k < 2 * digitos.size(); ++k) {
            const char c = char(digitos.at(k / 2).unicode());
            const QString texto{QLatin1Char(c)};
            if (tarde && k >= antes)
                TeclasX::encolar(k % 2 == 0, QTest::asciiToKey(c), texto, w->windowHandle());
            else
                TeclasX::tecla(k % 2 == 0, QTest::asciiToKey(c), texto);
        }
        for (int i = 0; i < antes; ++i)
            capa.responderUna();
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
            nullptr, Qt::ActiveWindowFocusReason);
        QWindowSystemInterface::flushWindowSystemEvents();
        if (antes < 2 * digitos.size()) {
            EXPECT_EQ(QGuiApplication::focusWindow(), w->windowHandle()) << "the change waits";
            EXPECT_EQ(w->txtNumImporte->text(), digitos.left((antes + 1) / 2)) << "left unformatted";
        }
        capa.responder();
        entregarPendientes();
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("1.234,00"));
        EXPECT_EQ(QGuiApplication::focusWindow(), nullptr) << "the change came after his digits";
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        cerrarVentana();
    }
}

// He types "1234" into the amount; the keyboard goes to another program and
// comes straight back, while the layer still holds his digits (all, or
// those of "34"). X's order stands: the change away and the change back
// both wait behind his digits, and his window has the keyboard once they
// landed (the amount he left formatted whole), so that his Alt+A presses
// Aceptar, never types an "a".
TEST_F(TeclasConLaCapa, TheKeyboardThatLeftAndCameBackStaysWithHisWindow)
{
    for (const int antes : {0, 4}) {
        SCOPED_TRACE(std::to_string(antes) + " key events answered before the changes");
        ASSERT_TRUE(enElImporte());
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("1234"));
        for (int i = 0; i < antes; ++i)
            capa.responderUna();
        for (QWindow* toma : {static_cast<QWindow*>(nullptr), w->windowHandle()}) {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                toma, Qt::ActiveWindowFocusReason);
            QWindowSystemInterface::flushWindowSystemEvents();
        }
        capa.responder();
        entregarPendientes();
        EXPECT_EQ(QGuiApplication::focusWindow(), w->windowHandle()) << "the stale change away came last";
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
        EXPECT_EQ(w->txtNumImporte->text().remove(QLatin1Char('.')), QStringLiteral("1234,00"));
        EXPECT_EQ(QApplication::activeWindow(), w.get()) << "his Alt+A would type an \"a\"";
        cerrarVentana();
    }
}

// He types "12" into the amount, closes the window with the title bar's X
// and at once types "3", the layer holding his keys. The close waits for
// his digits and asks whether to leave the document; the copy of his "3",
// typed after his close, comes while the question is up. He answers Sí:
// the "3" can no longer act where he typed it; it reaches no other window
// (never the one the window manager gives the keyboard to) and one box
// names it to him.
TEST_F(TeclasConLaCapa, AKeyTypedAfterHisCloseReachesNoOtherWindowAndIsNamed)
{
    QWidget debajo;
    const QLineEdit* suyo = otraVentana(debajo);
    ASSERT_TRUE(enElImporte());
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("12"));
    EntradaX::cerrar(w.get());
    TeclasX::escribir(QStringLiteral("3"));
    bool pregunta = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
        pregunta = true;
        // The box for real, the copy of his "3" coming while it is up.
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
            capa.responder();
            ASSERT_TRUE(cuadro && cuadro->isVisible()) << "his \"3\" answered the question";
            for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                if (b->text() == MsgBox::textoBoton(vb::vbYes))
                    b->click();
        });
        DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        return vb::vbYes;
    });
    espera(LoadResString(11546).arg(QStringLiteral("3")), vb::vbOK);
    // His "1" and "2" land: the close goes, and asks.
    for (int i = 0; i < 4; ++i)
        capa.responderUna();
    EXPECT_TRUE(pregunta);
    EXPECT_TRUE(w->isHidden());
    debajo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
    entregarPendientes();
    // The box that names it waits until he can no longer be typing for the
    // window he closed.
    dejarPasar(int(OrigenTeclas::kSinVerMs) + 1);
    EXPECT_EQ(suyo->text(), QString()) << "his key reached the window under it";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his key was not named";
    MsgBox::reset();
    cerrarVentana();
}

// The window runs as the main window runs it (its own loop, gone as soon as
// the loop ends). He types "12", closes it with the title bar's X, and types
// "3" as the question to leave shows, before he can have seen it; the layer
// has not handed the "3" on when he answers Si. The window is gone before
// the program delivers what waited: the "3" reaches no other window and one
// box names it.
TEST_F(TeclasConLaCapa, AKeyTypedAsTheQuestionToLeaveShowedIsNamedWhenItsWindowIsGoneAtOnce)
{
    for (const bool copiaAntes : {false, true}) {
        SCOPED_TRACE(copiaAntes ? "its copy came before his answer" : "its copy never came");
    QWidget debajo;
    const QLineEdit* suyo = otraVentana(debajo);
    ASSERT_TRUE(enElImporte());
    CapaAccesible capa;
    bool pregunta = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
        pregunta = true;
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
            ASSERT_TRUE(cuadro);
            TeclasX::escribir(QStringLiteral("3"), {}, cuadro->windowHandle());
            if (copiaAntes)
                capa.responder();
            ASSERT_TRUE(cuadro && cuadro->isVisible()) << "his \"3\" answered the question";
            for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                if (b->text() == MsgBox::textoBoton(vb::vbYes))
                    b->click();
        });
        return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
    });
    espera(LoadResString(11546).arg(QStringLiteral("3")), vb::vbOK);
    QTimer::singleShot(0, qApp, [&] {
        TeclasX::escribir(QStringLiteral("12"));
        EntradaX::cerrar(w.get());
        for (int i = 0; i < 4 && w->isVisible(); ++i)
            capa.responderUna();
    });
    w->exec();
    w.reset();
    capa.responder();
    entregarPendientes();
    if (!debajo.isActiveWindow()) {
        debajo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
    }
    dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
    EXPECT_TRUE(pregunta);
    EXPECT_EQ(suyo->text(), QString()) << "his key reached the window under it";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his key was not named";
    MsgBox::reset();
    Reloj::avanzar(OrigenTeclas::kEnCaminoMs);
  }
}

// He types "12", Alt+A and Esc before Aceptar clicks; its box shows, and he
// answers it with Return and at once types Return again, the layer holding
// both. The box goes with his answer's copy, and his Esc asks whether to
// leave; the copy of his second Return, typed into the box over his window,
// has not come. He answers Sí, and his window is gone before the window
// under it has the keyboard: neither his Return nor his answer's release,
// typed into the box over his window, reaches another window.
TEST_F(TeclasConLaCapa, AReturnTypedIntoABoxOverHisWindowReachesNoOtherWindowOnceHeLeaves)
{
    QWidget debajo;
    debajo.setAttribute(Qt::WA_ShowWithoutActivating);
    QLineEdit* suyo = otraVentana(debajo);
    // The key events the window under it gets: his press or its release.
    struct Llegadas : QObject {
        int teclas = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
                ++teclas;
            return false;
        }
    } llegadas;
    suyo->installEventFilter(&llegadas);
    ASSERT_TRUE(enElImporte());
    CapaAccesible capa;
    QStringList cajas;
    // Each box for real, read before he answers it.
    const auto responder = [&](const MsgBox::Shown& s, const std::function<void(QWidget*)>& respuesta) {
        cajas << s.text;
        QTimer::singleShot(0, qApp, [&, respuesta] {
            const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
            ASSERT_TRUE(cuadro);
            Reloj::avanzar(OrigenTeclas::kSinVerMs);
            cuadro->activateWindow();
            QCoreApplication::processEvents();
            respuesta(cuadro);
        });
        return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
    };
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        return responder(s, [&](QWidget* cuadro) {
            for (int i = 0; i < 2; ++i) {
                TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
            }
            // His answer's press and release.
            capa.responderUna();
            capa.responderUna();
        });
    });
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        return responder(s, [](QWidget* cuadro) {
            for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                if (b->text() == MsgBox::textoBoton(vb::vbYes)) {
                    EntradaX::clic(b);
                    break;
                }
        });
    });
    TeclasX::escribir(QStringLiteral("12"));
    capa.responder();
    TeclasX::conAlt('a');
    capa.responder();
    TeclasX::tecla(true, Qt::Key_Escape, QStringLiteral("\x1b"));
    TeclasX::tecla(false, Qt::Key_Escape, QStringLiteral("\x1b"));
    capa.responder();
    // The button's press shows before it clicks; its box comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 2000));
    // The keyboard back once its box went, his Esc asks.
    if (w->isVisible() && !w->isActiveWindow())
        w->activateWindow();
    entregarPendientes();
    ASSERT_EQ(cajas.size(), 2);
    EXPECT_EQ(cajas.at(1), QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
    EXPECT_TRUE(w->isHidden()) << "answered Sí, his window goes";
    // Gone, as the program's windows go once closed.
    w.reset();
    capa.responder();
    debajo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
    entregarPendientes();
    dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
    EXPECT_EQ(llegadas.teclas, 0) << "a key he typed into the box reached the window under it";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    MsgBox::reset();
}

// He types "12", presses Esc and types "3" at once; the question to leave
// shows once his Esc's copy comes, the copy of his "3" coming while it is up.
// He answers Sí: his Esc closed the window as the window manager's close
// would, so the "3" reaches no other window and is named.
TEST_F(TeclasConLaCapa, AKeyTypedAfterHisEscClosedTheWindowReachesNoOtherWindowAndIsNamed)
{
    QWidget debajo;
    const QLineEdit* suyo = otraVentana(debajo);
    ASSERT_TRUE(enElImporte());
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("12"));
    TeclasX::tecla(true, Qt::Key_Escape, QStringLiteral("\x1b"));
    TeclasX::tecla(false, Qt::Key_Escape, QStringLiteral("\x1b"));
    TeclasX::escribir(QStringLiteral("3"));
    bool pregunta = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
        pregunta = true;
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
            capa.responder();
            ASSERT_TRUE(cuadro && cuadro->isVisible()) << "his \"3\" answered the question";
            for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                if (b->text() == MsgBox::textoBoton(vb::vbYes))
                    b->click();
        });
        DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        return vb::vbYes;
    });
    espera(LoadResString(11546).arg(QStringLiteral("3")), vb::vbOK);
    // His "1", "2" and Esc land: the Esc asks.
    for (int i = 0; i < 5 && !pregunta; ++i)
        capa.responderUna();
    EXPECT_TRUE(pregunta);
    EXPECT_TRUE(w->isHidden());
    debajo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
    entregarPendientes();
    // The box that names it waits until he can no longer be typing for the
    // window he closed.
    dejarPasar(int(OrigenTeclas::kSinVerMs) + 1);
    EXPECT_EQ(suyo->text(), QString()) << "his key reached the window under it";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his key was not named";
    MsgBox::reset();
    cerrarVentana();
}

// He types "12", presses Esc, reads the question to leave and answers Sí with
// Return; his window goes with it, and the window manager gives the keyboard
// to the one under it. His hand goes on with a "3", with the accessibility
// on or off: typed in the moment after his window went, before he can have
// seen it go, it was typed for that window; it reaches no other window and
// is named to him. Typed once he can have seen it go, it is the other
// window's. So too with his window modal over the other, as the program
// opens it: modal, it is his window, no box.
TEST_F(TeclasConLaCapa, AKeyTypedAsHisAnswerClosesHisWindowReachesNoOtherWindowAndIsNamed)
{
    const struct {
        bool conCapa;
        qint64 trasMs;
        bool nombrada;
        /// Opened as the program opens it, modal over the window under it.
        bool modal;
    } casos[] = {
        {false, 24, true, false},
        {true, 24, true, false},
        {false, OrigenTeclas::kSinVerMs + 1, false, false},
        {true, OrigenTeclas::kSinVerMs + 1, false, false},
        {false, 24, true, true},
        {true, 24, true, true},
        {false, OrigenTeclas::kSinVerMs + 1, false, true},
        {true, OrigenTeclas::kSinVerMs + 1, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conCapa ? "the accessibility on" : "the accessibility off");
        SCOPED_TRACE("his \"3\" " + std::to_string(c.trasMs) + " ms after his window went");
        SCOPED_TRACE(c.modal ? "opened modal over the window under it" : "opened on its own");
        QWidget debajo;
        const QLineEdit* suyo = otraVentana(debajo);
        ASSERT_TRUE(enElImporte(c.modal ? &debajo : nullptr));
        std::optional<CapaAccesible> capa;
        if (c.conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        bool pregunta = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
            pregunta = true;
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                ASSERT_TRUE(cuadro);
                // He reads it, and answers with Return.
                dejarPasar(600);
                responder();
                ASSERT_TRUE(QTest::qWaitForWindowActive(cuadro->windowHandle()));
                TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                responder();
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        TeclasX::escribir(QStringLiteral("12"));
        TeclasX::tecla(true, Qt::Key_Escape, QStringLiteral("\x1b"));
        TeclasX::tecla(false, Qt::Key_Escape, QStringLiteral("\x1b"));
        responder();
        entregarPendientes();
        ASSERT_TRUE(pregunta);
        ASSERT_TRUE(w->isHidden());
        debajo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
        Reloj::avanzar(c.trasMs);
        if (c.nombrada)
            espera(LoadResString(11546).arg(QStringLiteral("3")), vb::vbOK);
        TeclasX::escribir(QStringLiteral("3"), {}, debajo.windowHandle());
        responder();
        dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
        EXPECT_EQ(suyo->text(), c.nombrada ? QString() : QStringLiteral("3"));
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his key was not named";
        MsgBox::reset();
        cerrarVentana();
        Reloj::avanzar(OrigenTeclas::kEnCaminoMs);
    }
}

// He types "12" and closes his window with the title bar's X; the question
// to leave shows and he types "6" before he can have seen it: it waits for
// his answer, which may close the window. He answers Sí with
// Return and his hand goes on with a "2" 60 ms later, before he can have
// seen his window go: with the accessibility on, X gives it to the question
// still, its copy and his Return's on their way; off, to the window under
// it. Both were typed for the window he closed: they reach no other window
// and one box names them, in order.
TEST_F(TeclasConLaCapa, KeysTypedUnderTheQuestionAndAfterHisAnswerClosedHisWindowAreNamedInOneBox)
{
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        QWidget debajo;
        debajo.setAttribute(Qt::WA_ShowWithoutActivating);
        const QLineEdit* suyo = otraVentana(debajo);
        ASSERT_TRUE(enElImporte());
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        qint64 retornoEn = -1;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"));
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                ASSERT_TRUE(cuadro);
                // Raised as the keyboard is between windows, it stands over
                // none for the window system.
                cuadro->windowHandle()->setTransientParent(nullptr);
                Reloj::avanzar(50);
                TeclasX::escribir(QStringLiteral("6"), {}, cuadro->windowHandle());
                responder();
                dejarPasar(600);
                cuadro->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(cuadro->windowHandle()));
                TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), cuadro->windowHandle());
                retornoEn = Reloj::msTranscurridos();
                if (capa) {
                    Reloj::avanzar(60);
                    TeclasX::escribir(QStringLiteral("2"), {}, cuadro->windowHandle());
                    // His Return's copy comes; the "2"'s once his window went.
                    capa->responderUna();
                    capa->responderUna();
                }
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, nullptr);
        });
        QStringList nombradas;
        for (int i = 0; i < 3; ++i)
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                nombradas << s.text;
                return int(vb::vbOK);
            });
        TeclasX::escribir(QStringLiteral("12"));
        responder();
        dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
        EntradaX::cerrar(w.get());
        entregarPendientes();
        ASSERT_GE(retornoEn, 0) << "the question to leave did not show";
        ASSERT_TRUE(w->isHidden()) << "answered Sí, his window goes";
        debajo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
        if (!capa) {
            Reloj::avanzar(60 - (Reloj::msTranscurridos() - retornoEn));
            TeclasX::escribir(QStringLiteral("2"), {}, debajo.windowHandle());
        }
        responder();
        for (int i = 0; i < 3; ++i)
            dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
        EXPECT_EQ(suyo->text(), QString()) << "his keys reached the window under his";
        EXPECT_EQ(nombradas, QStringList{LoadResString(11547).arg(QStringLiteral("62"))});
        MsgBox::reset();
        cerrarVentana();
        Reloj::avanzar(OrigenTeclas::kEnCaminoMs);
    }
}

// He closes an untouched document with the title bar's X, with the
// accessibility on or off; his window goes at once and the window manager
// gives the keyboard to the one under it. His hand goes on with a "3",
// named as typed for the window he closed, and a "4" that X gives the box
// naming the "3" as it shows. Typed in the moment after his window went,
// before he can have seen it go, the "4" was typed for that window too: it
// reaches no other window and is named. Typed once he can have seen it go,
// it is the other window's, typed before he saw the box. So it is when the
// "4" comes in the box's own moment, before the box took the keyboard: the
// window under it has it still, and its copy comes then.
TEST_F(TeclasConLaCapa, AKeyTypedIntoABoxShownAsHisClosedWindowWentIsNamed)
{
    const struct {
        bool conCapa;
        qint64 trasMs;
        bool nombrada;
        bool enSuMomento = false;
    } casos[] = {
        {false, 60, true},
        {true, 60, true},
        {false, OrigenTeclas::kSinVerMs + 1, false},
        {true, OrigenTeclas::kSinVerMs + 1, false},
        {false, 60, true, true},
        {true, 60, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conCapa ? "the accessibility on" : "the accessibility off");
        SCOPED_TRACE("his \"4\" " + std::to_string(c.trasMs) + " ms after his window went"
                     + (c.enSuMomento ? ", the box without the keyboard yet" : ""));
        QWidget debajo;
        const QLineEdit* suyo = otraVentana(debajo);
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        std::optional<CapaAccesible> capa;
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        // The layer heard his last key: a Tab in his window.
        if (c.conCapa && c.enSuMomento) {
            capa.emplace();
            TeclasX::tecla(true, Qt::Key_Tab, QStringLiteral("\t"));
            TeclasX::tecla(false, Qt::Key_Tab, QStringLiteral("\t"));
            responder();
            dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
        }
        EntradaX::cerrar(w.get());
        entregarPendientes();
        ASSERT_TRUE(w->isHidden());
        debajo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
        const qint64 ida = Reloj::msTranscurridos();
        if (c.conCapa && !capa)
            capa.emplace();
        bool caja = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, LoadResString(11546).arg(QStringLiteral("3")));
            caja = true;
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                ASSERT_TRUE(cuadro);
                if (!c.enSuMomento) {
                    cuadro->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(cuadro->windowHandle()));
                }
                Reloj::avanzar(c.trasMs - (Reloj::msTranscurridos() - ida));
                TeclasX::escribir(QStringLiteral("4"), {}, cuadro->windowHandle());
                // Its copy comes once the box's moment is over, or in it.
                if (!c.enSuMomento)
                    Reloj::avanzar(OrigenTeclas::kSinVerMs);
                responder();
                entregarPendientes();
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                entregarPendientes();
                ASSERT_TRUE(cuadro && cuadro->isVisible()) << "his \"4\" answered the box";
                for (QPushButton* b : cuadro->findChildren<QPushButton*>())
                    if (b->text() == MsgBox::textoBoton(vb::vbOK))
                        b->click();
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, nullptr);
        });
        if (c.nombrada)
            espera(LoadResString(11546).arg(QStringLiteral("4")), vb::vbOK);
        Reloj::avanzar(20);
        TeclasX::escribir(QStringLiteral("3"), {}, debajo.windowHandle());
        responder();
        dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
        EXPECT_TRUE(caja) << "his \"3\" was not named";
        EXPECT_EQ(suyo->text(), c.nombrada ? QString() : QStringLiteral("4"));
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his \"4\" was not named";
        MsgBox::reset();
        cerrarVentana();
        Reloj::avanzar(OrigenTeclas::kEnCaminoMs);
    }
}

// He closes an untouched document with the title bar's X, his window going
// at once, and his hand goes on with "3" and "4" into the window the window
// manager gave the keyboard to, before he can have seen his go. Both were
// typed for the window he closed: one box names them, in order, with the
// accessibility on or off.
TEST_F(TeclasConLaCapa, KeysTypedAsHisClosedWindowWentAreNamedInOneBox)
{
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        QWidget debajo;
        const QLineEdit* suyo = otraVentana(debajo);
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        EntradaX::cerrar(w.get());
        entregarPendientes();
        ASSERT_TRUE(w->isHidden());
        debajo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
        espera(LoadResString(11547).arg(QStringLiteral("34")), vb::vbOK);
        for (const QString& tecla : {QStringLiteral("3"), QStringLiteral("4")}) {
            Reloj::avanzar(40);
            TeclasX::escribir(tecla, {}, debajo.windowHandle());
            entregarPendientes();
        }
        if (capa)
            capa->responder();
        dejarPasar(int(OrigenTeclas::kEnCaminoMs) + 1);
        EXPECT_EQ(suyo->text(), QString());
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his keys were not named together";
        MsgBox::reset();
        cerrarVentana();
        Reloj::avanzar(OrigenTeclas::kEnCaminoMs);
    }
}

// He types "12", Alt+A (Aceptar, whose click raises a box), "3", Return and
// "4" at once, with the accessibility on or off. Qt shows the box before it
// reads the last three: X gave them to his window before the box took the
// keyboard. His keys act where he was typing, in order: none answers the
// box, none is lost; his Return does not act under the box but once it is
// gone, as typed.
TEST_F(TeclasConLaCapa, KeysTypedBeforeTheBoxTheirShortcutRaisedShowsAreKept)
{
    for (const bool conCapa : {true, false}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        QWidget ventana;
        auto* importe = new QLineEdit(&ventana);
        auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), &ventana);
        auto* disposicion = new QVBoxLayout(&ventana);
        disposicion->addWidget(importe);
        disposicion->addWidget(aceptar);
        ASSERT_TRUE(conTeclado(ventana, importe));
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        bool caja = false;
        int retornos = 0;
        int bajoLaCaja = -1;
        QObject::connect(importe, &QLineEdit::returnPressed, &ventana, [&] { ++retornos; });
        QObject::connect(aceptar, &QPushButton::clicked, &ventana, [&] {
            caja = true;
            QWindow* suya = ventana.windowHandle();
            for (const char c : {'3', '\r', '4'}) {
                const QString letra{QLatin1Char(c)};
                const int tecla = c == '\r' ? int(Qt::Key_Return) : QTest::asciiToKey(c);
                TeclasX::encolar(true, tecla, letra, suya);
                TeclasX::encolar(false, tecla, letra, suya);
            }
            // The box for real, Qt reading his keys once it shows.
            QDialog cuadro(&ventana);
            cuadro.setWindowModality(Qt::ApplicationModal);
            (new QVBoxLayout(&cuadro))->addWidget(new QPushButton(QStringLiteral("Aceptar"), &cuadro));
            QTimer::singleShot(0, &cuadro, [&] {
                QWindowSystemInterface::flushWindowSystemEvents();
                responder();
                EXPECT_TRUE(cuadro.isVisible()) << "a key answered the box";
                bajoLaCaja = retornos;
                cuadro.accept();
            });
            cuadro.exec();
        });
        TeclasX::escribir(QStringLiteral("12"));
        TeclasX::conAlt('a');
        responder();
        // The button's press shows before it acts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return caja; }, 2000)) << "the box came";
        responder();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(importe->text(), QStringLiteral("1234"));
        EXPECT_EQ(bajoLaCaja, 0) << "his Return acted under the box";
        EXPECT_EQ(retornos, 1) << "his Return acts once the box is gone";
    }
}

// He types "5", then "7" and "8" as a box of the program's comes: the layer
// holds the copy of "7" while the box shows, and X gives the release of "7"
// and "8" to his window before the box takes the keyboard. Whether the copy
// of "7" comes while the box is up or once it is gone, his digits land in
// his amount in the order he typed them.
TEST_F(TeclasConLaCapa, DigitsHeldAsABoxShowsLandInTheOrderHeTypedThem)
{
    for (const bool conLaCaja : {true, false}) {
        SCOPED_TRACE(conLaCaja ? "the copy of 7 while the box is up" : "the copy of 7 once the box is gone");
        QWidget ventana;
        auto* importe = new QLineEdit(&ventana);
        (new QVBoxLayout(&ventana))->addWidget(importe);
        ASSERT_TRUE(conTeclado(ventana, importe));
        CapaAccesible capa;
        QWindow* suya = ventana.windowHandle();
        TeclasX::escribir(QStringLiteral("5"), {}, suya);
        capa.responder();
        ASSERT_EQ(importe->text(), QStringLiteral("5"));
        TeclasX::pulsar('7', suya);
        QDialog cuadro(&ventana);
        cuadro.setWindowModality(Qt::ApplicationModal);
        (new QVBoxLayout(&cuadro))->addWidget(new QPushButton(QStringLiteral("Aceptar"), &cuadro));
        cuadro.show();
        TeclasX::soltar('7', suya);
        TeclasX::pulsar('8', suya);
        TeclasX::soltar('8', suya);
        if (conLaCaja)
            capa.responder();
        EXPECT_EQ(importe->text(), QStringLiteral("5")) << "a digit landed under the box";
        cuadro.accept();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        capa.responder();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(importe->text(), QStringLiteral("578"));
    }
}

// He types an amount; a reader's error arrives before the layer hands his
// digits on. The error's box waits for them; and should the listener be so
// slow that the box comes first, his digits still reach the amount, once
// the box is gone, and none answers the box.
TEST_F(TeclasConLaCapa, DigitsTypedJustBeforeAReadersBoxReachTheirBox)
{
    for (const bool lento : {false, true}) {
        SCOPED_TRACE(lento ? "the listener slower than the bound" : "the listener late");
        abrir(kOEN);
        entrarEn(w->txtNumImporte);
        ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("1234"));
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        entregarPendientes();
        EXPECT_EQ(lectora()->pendientes(), 1) << "the error waits for his keys";
        bool caja = false;
        QString enLaCaja;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("Error: 12 Atasco de papel"));
            caja = true;
            if (!lento) {
                enLaCaja = w->txtNumImporte->text();
                return vb::vbOK;
            }
            // The box for real, the copies coming while it is up.
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                capa.responder();
                enLaCaja = w->txtNumImporte->text();
                EXPECT_TRUE(cuadro && cuadro->isVisible()) << "no copy answered the box";
                if (auto* d = qobject_cast<QDialog*>(cuadro.data()))
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
        if (lento) {
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        } else {
            capa.responder();
            entregarPendientes();
        }
        EXPECT_TRUE(caja);
        EXPECT_EQ(enLaCaja, lento ? QString() : QStringLiteral("1234"));
        entregarPendientes();
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("1234"));
        cerrarVentana();
    }
}

// A key the listener keeps (a screen reader's own command), a read that
// waits for it, and 80 ms later his click into the document number, held
// behind that key. At the bound both go, on the real timers: his click
// first, as it came before the read was let go; the box he clicked is his,
// and the read waits for him.
TEST_F(TeclasConLaCapa, AtTheBoundHisHeldClickGoesBeforeTheRead)
{
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_NE(nombre(foco()), QStringLiteral("txtNumDoc"));
    // The program's own timers, on the steady clock, decide the order.
    Reloj::liberar();
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("5"));
    capa.olvidar();
    const qint64 tecla = Reloj::msTranscurridos();
    lectora()->documento(lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"),
                                         QStringLiteral("4200"), QStringLiteral("25/03/2026")));
    entregarPendientes();
    ASSERT_EQ(lectora()->pendientes(), 1) << "the read waits for his key";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Reloj::msTranscurridos() - tecla >= 80; }, 1000));
    EntradaX::clic(w->txtNumDoc);
    ASSERT_NE(nombre(foco()), QStringLiteral("txtNumDoc")) << "his click waits for his key";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return nombre(foco()) == QStringLiteral("txtNumDoc") || !w->txtNumDoc->text().isEmpty(); }, 3000));
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QString()) << "the read filled the box he clicked";
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumDoc"));
    EXPECT_EQ(lectora()->pendientes(), 1) << "his box: the read waits";
    cerrarVentana();
}

// He types a digit and at once turns the wheel over a label inside a
// scroll area, while the layer holds his digit. The wheel waits for it and
// then goes as the window system gave it: the label lets it pass to the
// scroll area, which scrolls.
TEST_F(TeclasConLaCapa, HisHeldWheelScrollsOverALabelOnceHisKeyLanded)
{
    QWidget ventana;
    auto* texto = new QLineEdit(&ventana);
    auto* area = new QScrollArea(&ventana);
    auto* etiqueta = new QLabel(QStringLiteral("Texto largo"));
    etiqueta->setMinimumHeight(2000);
    area->setWidgetResizable(true);
    area->setWidget(etiqueta);
    area->setFixedHeight(120);
    auto* disposicion = new QVBoxLayout(&ventana);
    disposicion->addWidget(texto);
    disposicion->addWidget(area);
    ASSERT_TRUE(conTeclado(ventana, texto));
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);

    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("5"));
    // Over the label, in the middle of what the area shows.
    EntradaX::rueda(area->viewport(), false);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "his wheel waits for his key";
    capa.responder();
    entregarPendientes();
    EXPECT_EQ(texto->text(), QStringLiteral("5"));
    EXPECT_GT(area->verticalScrollBar()->value(), 0) << "his wheel scrolled nothing";
}

// He types the document number, whose full box moves on at the key's
// release; he clicks the check digit's box and types it while the layer
// still holds the last digit of the number, its press or only its release.
// His click waits for it; should the listener be so slow that his click
// goes first, what the late copy does, where its key went down, leaves his
// caret where his click put it. His check digit lands in its box.
TEST_F(TeclasConLaCapa, ALateCopyLeavesTheCaretWhereHisClickPutIt)
{
    for (const bool lento : {false, true})
    for (const bool pulsacionTardia : {true, false}) {
        SCOPED_TRACE(pulsacionTardia ? "the digit's press comes after his click" : "its release does");
        SCOPED_TRACE(lento ? "the listener slower than the bound" : "the listener late");
        abrir(kOEN);
        entrarEn(w->txtNumDoc);
        ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumDoc"));
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("123456"), [&] { capa.responder(); });
        entregarPendientes();
        ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("123456"));
        TeclasX::pulsar('7');
        TeclasX::soltar('7');
        if (!pulsacionTardia) {
            capa.responderUna();
            entregarPendientes();
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("1234567"));
        }
        EntradaX::clic(w->txtChkDocumento);
        ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumDoc")) << "his click waits for his key";
        if (lento) {
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
            ASSERT_EQ(nombre(foco()), QStringLiteral("txtChkDocumento"));
        }
        capa.responder();
        entregarPendientes();
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtChkDocumento"));
        TeclasX::escribir(QStringLiteral("3"), [&] { capa.responder(); });
        entregarPendientes();
        EXPECT_EQ(w->txtChkDocumento->text(), QStringLiteral("3"));
        cerrarVentana();
    }
}

// He types "12" into the amount and at once closes the window with the title
// bar's X while the layer still holds his digits. The close waits for them:
// the document is his now, so the window asks whether to leave it unsaved;
// answered No, it stays with his amount. Should the listener be slower than
// the bound, the close finds the document untouched and the digits handed
// on late reach no window: never the one the window manager gave the
// keyboard to; one box names them.
TEST_F(TeclasConLaCapa, HisCloseIsJudgedWithTheDigitsTypedBeforeIt)
{
    for (const bool lento : {false, true}) {
        SCOPED_TRACE(lento ? "the listener slower than the bound" : "the listener late");
        QWidget debajo;
        const QLineEdit* suyo = otraVentana(debajo);
        ASSERT_TRUE(enElImporte());
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("12"));
        if (!lento)
            espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbNo);
        EntradaX::cerrar(w.get());
        if (lento)
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        if (lento)
            espera(LoadResString(11547).arg(QStringLiteral("12")));
        const auto alCerrarse = [&] {
            if (!w->isHidden() || debajo.isActiveWindow())
                return;
            debajo.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&debajo));
        };
        alCerrarse();
        capa.responder();
        entregarPendientes();
        alCerrarse();
        // The box that names them waits until he can no longer be typing
        // for the window he closed.
        dejarPasar(int(OrigenTeclas::kSinVerMs) + 1);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "the question came";
        if (lento) {
            EXPECT_TRUE(w->isHidden());
        } else {
            EXPECT_FALSE(w->isHidden()) << "answered No";
            EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("12"));
        }
        EXPECT_EQ(suyo->text(), QString()) << "nothing in the window under it";
        MsgBox::reset();
        cerrarVentana();
    }
}

// A complete document: he selects the amount, types "250" and at once Alt+A
// (Aceptar) while the layer still holds his digits, the listener slower than
// the button's press. Qt judges the shortcut as the window system gives its
// key: it waits, as that key, until the digits before it have landed. The
// document is stored with the amount he typed, and none of his digits
// reaches the next document.
TEST_F(TeclasConLaCapa, AShortcutActsOnlyOnceTheDigitsTypedBeforeItHaveLanded)
{
    abrir(kOET);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const QString numero = QStringLiteral("0000903");
    teclearDocumento(cuentaUno(), QStringLiteral("100"), QStringLiteral("4200"), numero);
    entregarPendientes();
    entrarEn(w->txtNumImporte);
    w->txtNumImporte->selectAll();
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("250"));
    TeclasX::conAlt('a');
    // Whatever the button's press started ends before the listener answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
    capa.responder();
    entregarPendientes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guardados(numero) == 1; }, 5000));
    entregarPendientes();
    Recordset rs =
        gdbDatos->consulta(QStringLiteral("SELECT Importe FROM Talones WHERE NumDoc = ?"), {numero});
    EXPECT_EQ(rs.value(0).toLongLong(), 25000) << "stored with the amount he typed";
    const auto* siguiente = qobject_cast<const QLineEdit*>(foco());
    ASSERT_NE(siguiente, nullptr);
    EXPECT_FALSE(siguiente->text().contains(QStringLiteral("250")))
        << "his digits in the next document's " << nombre(siguiente).toStdString();
}

// Return twice, 40 ms apart, on a box whose answer raises another: the
// first copy answers the first box; the second, pressed before the second
// box existed, never answers it. It goes, once that box is gone, where X
// sends keys then.
TEST_F(TeclasConLaCapa, ACopyNeverAnswersABoxThatCameAfterItsKey)
{
    QLineEdit documento;
    documento.show();
    documento.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
    int enDocumento = 0;
    QObject::connect(&documento, &QLineEdit::returnPressed, &documento, [&] { ++enDocumento; });
    const auto caja = [&documento](QDialog& d, const QString& texto) {
        d.setParent(&documento, Qt::Dialog);
        d.setWindowModality(Qt::ApplicationModal);
        auto* boton = new QPushButton(texto, &d);
        boton->setDefault(true);
        (new QVBoxLayout(&d))->addWidget(boton);
        QObject::connect(boton, &QPushButton::clicked, &d, &QDialog::accept);
    };
    QDialog primera;
    caja(primera, QStringLiteral("Aceptar"));
    QDialog segunda;
    caja(segunda, QStringLiteral("Sí"));
    QObject::connect(&primera, &QDialog::accepted, &segunda, [&segunda] {
        segunda.show();
        segunda.activateWindow();
    });
    int aPrimera = 0, aSegunda = 0;
    QObject::connect(&primera, &QDialog::accepted, &primera, [&] { ++aPrimera; });
    QObject::connect(&segunda, &QDialog::accepted, &segunda, [&] { ++aSegunda; });
    primera.show();
    primera.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&primera));

    CapaAccesible capa;
    const QString retorno = QStringLiteral("\r");
    // X gives both to the box that has the keyboard then.
    for (int i = 0; i < 2; ++i) {
        TeclasX::tecla(true, Qt::Key_Return, retorno, primera.windowHandle());
        TeclasX::tecla(false, Qt::Key_Return, retorno, primera.windowHandle());
    }
    capa.responder();
    EXPECT_EQ(aPrimera, 1);
    EXPECT_TRUE(segunda.isVisible()) << "the second box stays up";
    EXPECT_EQ(aSegunda, 0);
    EXPECT_EQ(enDocumento, 0);
    segunda.reject();
    documento.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(aSegunda, 0);
    EXPECT_EQ(enDocumento, 1) << "after the box, where X sends keys then";
}

// A box over his window: he answers it with Return and presses Esc right
// after, both while the box has the keyboard and the layer holds them. The
// box goes with Return's copy; his Esc, meant for what lies under it, goes
// to his window, also when its copy comes before the window has the
// keyboard back: it never reaches the box that went. His window may be one
// the program opened on a key whose release the layer handed on only once
// it showed (a menu's letter, the menu gone or not): that release has
// nothing left to do, and does not hold his Esc.
TEST_F(TeclasConLaCapa, EscRightAfterReturnOnABoxReachesTheWindowUnderIt)
{
    enum class Abierta { Sola, PorTecla, PorTeclaDeMenu };
    for (const Abierta abierta : {Abierta::Sola, Abierta::PorTecla, Abierta::PorTeclaDeMenu})
    for (const bool antesDelTeclado : {true, false}) {
        SCOPED_TRACE(abierta == Abierta::Sola       ? "his window alone"
                     : abierta == Abierta::PorTecla ? "his window opened by a key in another"
                                                    : "his window opened by a key in a menu that goes");
        SCOPED_TRACE(antesDelTeclado ? "Esc's copy before his window has the keyboard back"
                                     : "Esc's copy once his window has the keyboard back");
        QWidget principal;
        QDialog documento;
        int salidas = 0;
        QObject::connect(&documento, &QDialog::rejected, &documento, [&] { ++salidas; });
        CapaAccesible capa;
        if (abierta == Abierta::Sola) {
            documento.show();
            documento.activateWindow();
        } else {
            auto* menu = otraVentana(principal);
            ASSERT_TRUE(conTeclado(principal, menu));
            documento.setWindowModality(Qt::ApplicationModal);
            QObject::connect(menu, &QLineEdit::textChanged, &documento, [&] {
                if (abierta == Abierta::PorTeclaDeMenu)
                    principal.hide();
                documento.show();
                documento.activateWindow();
            });
            TeclasX::pulsar('a', principal.windowHandle());
            TeclasX::soltar('a', principal.windowHandle());
            // Its press opens his window; its release comes once it shows.
            capa.responderUna();
            ASSERT_TRUE(documento.isVisible());
            capa.responderUna();
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
        QDialog caja(&documento);
        caja.setWindowModality(Qt::ApplicationModal);
        auto* boton = new QPushButton(QStringLiteral("Aceptar"), &caja);
        boton->setDefault(true);
        (new QVBoxLayout(&caja))->addWidget(boton);
        QObject::connect(boton, &QPushButton::clicked, &caja, &QDialog::accept);
        caja.show();
        caja.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));

        QWindow* enCaja = caja.windowHandle();
        for (const auto& [tecla, texto] : {std::pair{Qt::Key_Return, QStringLiteral("\r")},
                                           std::pair{Qt::Key_Escape, QStringLiteral("\x1b")}}) {
            TeclasX::tecla(true, tecla, texto, enCaja);
            TeclasX::tecla(false, tecla, texto, enCaja);
        }
        // Return's press and release.
        capa.responderUna();
        capa.responderUna();
        if (antesDelTeclado)
            capa.responder();
        EXPECT_EQ(caja.result(), int(QDialog::Accepted)) << "his Esc reached the box that went";
        EXPECT_FALSE(caja.isVisible());
        documento.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
        capa.responder();
        entregarPendientes();
        EXPECT_EQ(salidas, 1) << "his Esc never reached his window";
    }
}

// An empty document and a box over it: he answers it with Return and at
// once types Esc and "8", both while the box has the keyboard. The box goes
// with Return's copy, his Esc closes his window, and the window manager
// gives the keyboard to the one under it before the "8"'s copy comes: typed
// for his window, it reaches no other window and is named to him, as when
// his Esc reached the program at once.
TEST_F(TeclasConLaCapa, AKeyTypedIntoABoxHeAnsweredAfterHisEscClosedTheWindowIsNamed)
{
    QWidget debajo;
    const QLineEdit* suyo = otraVentana(debajo);
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    CapaAccesible capa;
    // The window owns it.
    auto* caja = new QDialog(w.get());
    caja->setWindowModality(Qt::ApplicationModal);
    auto* boton = new QPushButton(QStringLiteral("Aceptar"), caja);
    boton->setDefault(true);
    (new QVBoxLayout(caja))->addWidget(boton);
    QObject::connect(boton, &QPushButton::clicked, caja, &QDialog::accept);
    caja->show();
    caja->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(caja));

    QWindow* enCaja = caja->windowHandle();
    for (const auto& [tecla, texto] : {std::pair{Qt::Key_Return, QStringLiteral("\r")},
                                       std::pair{Qt::Key_Escape, QStringLiteral("\x1b")},
                                       std::pair{Qt::Key_8, QStringLiteral("8")}}) {
        TeclasX::tecla(true, tecla, texto, enCaja);
        TeclasX::tecla(false, tecla, texto, enCaja);
    }
    // Return's press and release: the box goes.
    capa.responderUna();
    capa.responderUna();
    ASSERT_FALSE(caja->isVisible());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Esc's press: his window goes.
    capa.responderUna();
    ASSERT_TRUE(w->isHidden());
    debajo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
    espera(LoadResString(11546).arg(QStringLiteral("8")), vb::vbOK);
    capa.responder();
    entregarPendientes();
    // The box naming it waits out the moment after his close.
    dejarPasar(int(OrigenTeclas::kSinVerMs) + 1);
    EXPECT_EQ(suyo->text(), QString()) << "his key reached the window under it";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his key was not named";
    MsgBox::reset();
    cerrarVentana();
}

// "1" in the entity, then a reader's box: he answers it with Return and at
// once types "1", Esc and "8", all while the box has the keyboard; it goes
// with Return's copy, before the others' come. His "1" lands and his Esc
// asks whether to leave unsaved; in that question's moment, before he can
// have seen it, X gives it his "5". The "8" and the "5" were both typed
// before it: answered No, they land in the order he typed them.
TEST_F(TeclasConLaCapa, KeysOfABoxGoneAndOfTheQuestionsMomentLandInTheOrderHeTypedThem)
{
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    entrarEn(w->txtEntidad);
    ASSERT_EQ(foco(), w->txtEntidad);
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("1"), [&] { capa.responder(); });
    entregarPendientes();
    ASSERT_EQ(w->txtEntidad->text(), QStringLiteral("1"));
    QStringList vistas;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        vistas.append(s.text);
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> caja = QApplication::activeModalWidget();
            if (!qobject_cast<QMessageBox*>(caja.data())) {
                ADD_FAILURE() << "no box up";
                return;
            }
            caja->activateWindow();
            QCoreApplication::processEvents();
            // He reads it.
            Reloj::avanzar(1000);
            OrigenTeclas::revisar();
            QWindow* suya = caja->windowHandle();
            TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), suya);
            TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), suya);
            TeclasX::escribir(QStringLiteral("1"), {}, suya);
            TeclasX::tecla(true, Qt::Key_Escape, QStringLiteral("\x1b"), suya);
            TeclasX::tecla(false, Qt::Key_Escape, QStringLiteral("\x1b"), suya);
            TeclasX::escribir(QStringLiteral("8"), {}, suya);
            // Return's press and release.
            capa.responderUna();
            capa.responderUna();
            EXPECT_FALSE(caja && caja->isVisible()) << "his Return did not answer the box";
        });
        DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        return vb::vbOK;
    });
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        vistas.append(s.text);
        QTimer::singleShot(0, qApp, [&] {
            teclasEnElMomentoDeLaCaja(QStringLiteral("5"), [&capa] { capa.responder(); }, vb::vbNo);
        });
        return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
    });
    lectora()->error(12, QStringLiteral("Atasco de papel"));
    entregarPendientes();
    for (int i = 0; i < 3; ++i) {
        if (w->isVisible() && !w->isActiveWindow()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        capa.responder();
        entregarPendientes();
    }
    EXPECT_EQ(vistas, QStringList({QStringLiteral("Error: 12 Atasco de papel"), LoadResString(11142)}));
    EXPECT_TRUE(w->isVisible()) << "answered No, the window stays";
    EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("1185"));
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    MsgBox::reset();
    cerrarVentana();
}

// "7" in the amount, then the title bar's X while the layer still holds
// his digit, and "6" before the question to leave takes the keyboard; in
// that question's moment, before he can have seen it, X gives it his "9".
// Both were typed before it: answered No, the "6" lands in the amount,
// whose full cents move him on to the number, and the "9" follows it
// there, as typed.
TEST_F(TeclasConLaCapa, KeysHeldUnderTheQuestionToLeaveFollowWhereTheFirstMovedHim)
{
    ASSERT_TRUE(enElImporte());
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("7"));
    EntradaX::cerrar(w.get());
    TeclasX::escribir(QStringLiteral("6"), {}, w->windowHandle());
    bool vista = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, LoadResString(11142));
        vista = true;
        QTimer::singleShot(0, qApp, [&] {
            teclasEnElMomentoDeLaCaja(QStringLiteral("9"), [&capa] { capa.responder(); }, vb::vbNo);
        });
        return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
    });
    for (int i = 0; i < 3; ++i) {
        capa.responder();
        entregarPendientes();
        if (w->isVisible() && !w->isActiveWindow()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
    }
    EXPECT_TRUE(vista) << "the question came";
    EXPECT_TRUE(w->isVisible()) << "answered No, the window stays";
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("7,00"));
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("69"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumDoc"));
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    MsgBox::reset();
    cerrarVentana();
}

// "1" in the entity, then a reader's box: he answers it with Return and at
// once types Alt+A and Esc, all while the box has the keyboard; it goes with
// Return's copy, and the others' never come. Alt+A presses Aceptar, whose
// click and the box it raises come before his Esc asks whether to leave, as
// they would had the box gone at once.
TEST_F(TeclasConLaCapa, EscTypedAfterAltAUnderABoxGoneAsksOnlyAfterAceptarsClick)
{
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    entrarEn(w->txtEntidad);
    ASSERT_EQ(foco(), w->txtEntidad);
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("1"), [&] { capa.responder(); });
    entregarPendientes();
    ASSERT_EQ(w->txtEntidad->text(), QStringLiteral("1"));
    QStringList vistas;
    QStringList conAceptarPulsado;
    const auto anotar = [&](const MsgBox::Shown& s) {
        vistas.append(s.text);
        if (w && w->CmdxAceptar->isDown())
            conAceptarPulsado.append(s.text);
    };
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        anotar(s);
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> caja = QApplication::activeModalWidget();
            if (!qobject_cast<QMessageBox*>(caja.data())) {
                ADD_FAILURE() << "no box up";
                return;
            }
            caja->activateWindow();
            QCoreApplication::processEvents();
            Reloj::avanzar(1000);
            OrigenTeclas::revisar();
            QWindow* suya = caja->windowHandle();
            TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"), suya);
            TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r"), suya);
            TeclasX::tecla(true, Qt::Key_Alt, {}, suya);
            TeclasX::tecla(true, Qt::Key_A, QStringLiteral("a"), suya, Qt::AltModifier);
            TeclasX::tecla(false, Qt::Key_A, QStringLiteral("a"), suya, Qt::AltModifier);
            TeclasX::tecla(false, Qt::Key_Alt, {}, suya, Qt::AltModifier);
            TeclasX::tecla(true, Qt::Key_Escape, QStringLiteral("\x1b"), suya);
            TeclasX::tecla(false, Qt::Key_Escape, QStringLiteral("\x1b"), suya);
            // Return's press and release.
            capa.responderUna();
            capa.responderUna();
            EXPECT_FALSE(caja && caja->isVisible()) << "his Return did not answer the box";
        });
        DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        return vb::vbOK;
    });
    for (int i = 0; i < 2; ++i)
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            anotar(s);
            return s.text == LoadResString(11142) ? int(vb::vbNo) : MsgBox::botonPredeterminado(s.style);
        });
    lectora()->error(12, QStringLiteral("Atasco de papel"));
    entregarPendientes();
    for (int i = 0; i < 3 && vistas.size() < 3; ++i) {
        // No box up: his window is modal itself.
        if (w->isVisible() && !w->isActiveWindow() && QApplication::activeModalWidget() == w.get()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        capa.responder();
        entregarPendientes();
    }
    ASSERT_EQ(vistas.size(), 3) << vistas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(vistas.constFirst(), QStringLiteral("Error: 12 Atasco de papel"));
    EXPECT_NE(vistas.at(1), LoadResString(11142)) << "his Esc asked before Aceptar's click";
    EXPECT_EQ(vistas.constLast(), LoadResString(11142));
    EXPECT_TRUE(conAceptarPulsado.isEmpty()) << conAceptarPulsado.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    MsgBox::reset();
    cerrarVentana();
}

// "1" in the entity, Alt+A and Esc before Aceptar clicks: Esc waits for the
// click and the box it raises, and once he answers it, asks whether to leave.
// The keyboard went to another program and came back as he answered, before
// the question showed, Qt reading both changes once it was up: his click on
// Sí closes the window, whatever Esc's release still waits for.
TEST_F(TeclasConLaCapa, HisSiClosesTheWindowWhenTheKeyboardLeftAndCameBackAsHisEscAsked)
{
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    entrarEn(w->txtEntidad);
    ASSERT_EQ(foco(), w->txtEntidad);
    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("1"), [&] { capa.responder(); });
    entregarPendientes();
    ASSERT_EQ(w->txtEntidad->text(), QStringLiteral("1"));
    QStringList vistas;
    bool quedo = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        vistas.append(s.text);
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> caja = QApplication::activeModalWidget();
            if (!caja) {
                ADD_FAILURE() << "no box up";
                return;
            }
            caja->activateWindow();
            QCoreApplication::processEvents();
            Reloj::avanzar(600);
            OrigenTeclas::revisar();
            if (auto* b = caja->findChild<QPushButton*>())
                EntradaX::clic(b);
            // The window manager gives his window the keyboard back, then
            // the changes away and back, queued before the question shows.
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                w->windowHandle(), Qt::ActiveWindowFocusReason);
            QWindowSystemInterface::flushWindowSystemEvents();
            for (QWindow* toma : {static_cast<QWindow*>(nullptr), w->windowHandle()})
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    toma, Qt::ActiveWindowFocusReason);
        });
        DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        return vb::vbOK;
    });
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        vistas.append(s.text);
        QTimer::singleShot(0, qApp, [&] {
            const QPointer<QWidget> caja = QApplication::activeModalWidget();
            if (!caja) {
                ADD_FAILURE() << "no question up";
                return;
            }
            caja->activateWindow();
            QCoreApplication::processEvents();
            Reloj::avanzar(1000);
            OrigenTeclas::revisar();
            for (QPushButton* b : caja->findChildren<QPushButton*>())
                if (b->text() == MsgBox::textoBoton(vb::vbYes)) {
                    EntradaX::clic(b);
                    break;
                }
            QCoreApplication::processEvents();
            if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible()) {
                quedo = true;
                d->reject();
            }
        });
        return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
    });
    TeclasX::conAlt('a');
    TeclasX::tecla(true, Qt::Key_Escape, QStringLiteral("\x1b"));
    TeclasX::tecla(false, Qt::Key_Escape, QStringLiteral("\x1b"));
    capa.responder();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
    capa.responder();
    entregarPendientes();
    ASSERT_EQ(vistas.size(), 2) << vistas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(vistas.constLast(), LoadResString(11142));
    EXPECT_FALSE(quedo) << "his click on Sí left the question up";
    EXPECT_FALSE(w->isVisible()) << "answered Sí, the window stays";
    MsgBox::reset();
    cerrarVentana();
}

// He types an amount and at once clicks into the document number while the
// layer still holds his digits; before their copies come, a box comes up
// (it came after his click, as X gave them). His digits land in the amount,
// and once the box is gone (his click on its button, or the program's) the
// caret is where his click put it: what he types next lands in the document
// number, not after his amount.
TEST_F(TeclasConLaCapa, HisClickBeforeABoxStillMovesTheCaretOnceTheBoxGoes)
{
    for (const auto& [lento, suClic] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(lento ? "the listener slower than the bound" : "the listener late");
        SCOPED_TRACE(suClic ? "he closes the box with a click" : "the box closes");
        abrir(kOEN);
        entrarEn(w->txtNumImporte);
        ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("12"));
        EntradaX::clic(w->txtNumDoc);
        // A box comes up after his click, before the copies of his digits.
        QDialog caja;
        caja.setWindowModality(Qt::ApplicationModal);
        auto* boton = new QPushButton(QStringLiteral("Aceptar"), &caja);
        (new QVBoxLayout(&caja))->addWidget(boton);
        caja.show();
        caja.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
        if (lento)
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        capa.responder();
        entregarPendientes();
        if (suClic) {
            QObject::connect(boton, &QPushButton::clicked, &caja, &QDialog::reject);
            EntradaX::clic(boton);
            entregarPendientes();
            ASSERT_FALSE(caja.isVisible()) << "his click on the box waited behind the one before it";
        } else {
            caja.reject();
        }
        caja.hide();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        entregarPendientes();
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumDoc")) << "his click came before the box";
        TeclasX::escribir(QStringLiteral("777"), [&] { capa.responder(); });
        entregarPendientes();
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("12,00"));
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("777"));
        cerrarVentana();
    }
}

// He types a digit and at once clicks a button that opens a window, moving
// the pointer on, while the layer holds his digit: his click waits for it,
// and when it goes the window opens. There he clicks the second box and
// types a digit: it lands in the box he clicked, not in the one the window
// gave the caret first.
TEST_F(TeclasConLaCapa, AKeyTypedAfterHisClickInAWindowHisHeldClickOpenedLandsWhereHeClicked)
{
    QWidget ventana;
    auto* texto = new QLineEdit(&ventana);
    auto* boton = new QPushButton(QStringLiteral("Abrir"), &ventana);
    auto* disposicion = new QVBoxLayout(&ventana);
    disposicion->addWidget(texto);
    disposicion->addWidget(boton);
    ventana.show();
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    texto->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), texto);

    QDialog dialogo(&ventana);
    auto* primera = new QLineEdit(&dialogo);
    primera->setObjectName(QStringLiteral("primera"));
    auto* segunda = new QLineEdit(&dialogo);
    segunda->setObjectName(QStringLiteral("segunda"));
    auto* enDialogo = new QVBoxLayout(&dialogo);
    enDialogo->addWidget(primera);
    enDialogo->addWidget(segunda);

    CapaAccesible capa;
    bool abierto = false;
    QString focoTrasClic;
    QObject::connect(boton, &QPushButton::clicked, &dialogo, [&] {
        QTimer::singleShot(0, &dialogo, [&] {
            abierto = true;
            if (!QTest::qWaitForWindowActive(&dialogo)) {
                ADD_FAILURE() << "the window did not take the keyboard";
                dialogo.reject();
                return;
            }
            EntradaX::clic(segunda);
            focoTrasClic = nombre(QApplication::focusWidget());
            TeclasX::escribir(QStringLiteral("9"), [&] { capa.responder(); });
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            dialogo.accept();
        });
        dialogo.exec();
    });

    TeclasX::escribir(QStringLiteral("5"));
    EntradaX::clic(boton);
    // The hand moves on as the click goes.
    EntradaX::mover(boton, QPoint(3, 3));
    capa.responder();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(abierto);
    EXPECT_EQ(texto->text(), QStringLiteral("5"));
    EXPECT_EQ(segunda->text(), QStringLiteral("9")) << "focus right after his click: " << focoTrasClic.toStdString();
    EXPECT_EQ(primera->text(), QString());
}

// He types a digit and at once clicks a window's Grabar while the layer
// holds his digit; before its copy comes a box comes up, and his answer to
// it closes that window. Once the box is gone his click, held, does not
// reach the window he no longer sees: the window system drops a click for a
// window that is gone, and Grabar does not act on a document he left.
TEST_F(TeclasConLaCapa, HisHeldClickDoesNotReachAWindowTheBoxClosed)
{
    for (const bool lento : {false, true}) {
        SCOPED_TRACE(lento ? "the listener slower than the bound" : "the listener late");
        // The program's main window, which takes the keyboard back.
        QWidget principal;
        principal.show();
        QWidget ventana;
        auto* texto = new QLineEdit(&ventana);
        auto* grabar = new QPushButton(QStringLiteral("Grabar"), &ventana);
        grabar->setObjectName(QStringLiteral("cmdGrabar"));
        auto* disposicion = new QVBoxLayout(&ventana);
        disposicion->addWidget(texto);
        disposicion->addWidget(grabar);
        int grabados = 0;
        QObject::connect(grabar, &QPushButton::clicked, &ventana, [&] { ++grabados; });
        ventana.show();
        ventana.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        texto->setFocus();
        QCoreApplication::processEvents();

        CapaAccesible capa;
        TeclasX::escribir(QStringLiteral("5"));
        EntradaX::clic(grabar);
        ASSERT_EQ(grabados, 0) << "his click waits for his key";
        // A box comes up after his click, before the copy of his digit.
        QDialog caja;
        caja.setWindowModality(Qt::ApplicationModal);
        auto* boton = new QPushButton(QStringLiteral("Cancelar"), &caja);
        (new QVBoxLayout(&caja))->addWidget(boton);
        caja.show();
        caja.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
        if (lento)
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        capa.responder();
        entregarPendientes();
        // His answer closes the window he clicked in.
        ventana.hide();
        caja.reject();
        caja.hide();
        principal.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
        entregarPendientes();
        dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        entregarPendientes();
        EXPECT_EQ(grabados, 0) << "a click for a window gone does nothing";
    }
}

// He types a digit and at once clicks another box while the layer holds his
// digit; a box asking for a key comes up before the copy. In it he types
// the key and at once clicks Aceptar, the layer holding that key too. The
// key lands in the box's field and his click on Aceptar answers the box: it
// waits for his key, not for the box to go.
TEST_F(TeclasConLaCapa, HisClickOnABoxWaitsForHisKeyNotForTheBox)
{
    QWidget ventana;
    auto* texto = new QLineEdit(&ventana);
    auto* otro = new QLineEdit(&ventana);
    auto* disposicion = new QVBoxLayout(&ventana);
    disposicion->addWidget(texto);
    disposicion->addWidget(otro);
    ventana.show();
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    texto->setFocus();
    QCoreApplication::processEvents();

    CapaAccesible capa;
    TeclasX::escribir(QStringLiteral("12"));
    EntradaX::clic(otro);
    // A box comes up after his click, before the copies of his digits.
    QDialog caja(&ventana);
    caja.setWindowModality(Qt::ApplicationModal);
    auto* clave = new QLineEdit(&caja);
    clave->setObjectName(QStringLiteral("clave"));
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), &caja);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    auto* enCaja = new QVBoxLayout(&caja);
    enCaja->addWidget(clave);
    enCaja->addWidget(aceptar);
    QObject::connect(aceptar, &QPushButton::clicked, &caja, &QDialog::accept);
    caja.show();
    caja.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
    clave->setFocus();
    QCoreApplication::processEvents();
    capa.responder();
    entregarPendientes();

    TeclasX::escribir(QStringLiteral("7"));
    EntradaX::clic(aceptar);
    capa.responder();
    entregarPendientes();
    EXPECT_EQ(clave->text(), QStringLiteral("7"));
    EXPECT_EQ(caja.result(), int(QDialog::Accepted));
    EXPECT_FALSE(caja.isVisible()) << "his click on Aceptar came after his key, on the box";

    caja.reject();
    caja.hide();
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    entregarPendientes();
    EXPECT_EQ(texto->text(), QStringLiteral("12"));
}

// A new document, the caret where the window put it. A read arrives and
// fills the document, and a moment later, sooner than he can have seen it,
// he types a digit (as X gave them, the read first), which the layer hands
// on late; with the accessibility off it comes at once. The read keeps its
// place and its values: where the read left the keyboard in a box it
// filled, or in its customer choice, the digit is not written and a box
// tells him so (one box for the keys of one moment); it goes back to the
// box he was in when the read only gave that box its default (an amount it
// lacks). A box the read moved the keyboard into with its default (the
// due date it lacks, today's) is not his: it keeps that default. The box he
// is in once the moment is over takes it (he answers what he saw).
TEST_F(TeclasConLaCapa, ADigitTypedAsAReadFillsTheDocumentIsNeverLostUnseen)
{
    const auto cajas = [this] { return textosDeLasCajas(); };
    const QString sinCliente = cuenta(QStringLiteral("20389999"), QStringLiteral("6000123456"));
    const QString enLaFecha = QStringLiteral("dtpFecha=2/03/2026, qt_spinbox_lineedit=2/03/2026");
    struct Caso {
        const char* que;
        Coleccion lectura;
        QList<int> trasLectura;
        /// The boxes his digit changes; none: it is not written, and told.
        QString cambio;
        /// The box he went into before the read; none: he is where the
        /// window put him, in the account.
        const char* en = nullptr;
        /// What he types, at once.
        QString teclas = QStringLiteral("2");
        /// The box the read put the keyboard in, when the case is about it.
        const char* llevado = nullptr;
    };
    Coleccion sinImporte = lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"),
                                           QStringLiteral("4200"), QStringLiteral("25/03/2026"));
    sinImporte.Remove(QStringLiteral("Importe"));
    sinImporte.Add(QString(), QStringLiteral("Importe"));
    const Caso casos[] = {
        {"a cheque with its due date: the keyboard in that date",
         lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"), QStringLiteral("4200"),
                         QStringLiteral("25/03/2026")),
         {2, 50, 120, 190}, QString()},
        {"a note of an account with no customer: the keyboard in its office",
         lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("321,00"), QStringLiteral("4200"),
                         QStringLiteral("14/03/2027"), sinCliente),
         {2, 50, 120, 190}, QString()},
        {"a cheque of a shared account: the keyboard in the customer choice",
         lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("321,00"), QStringLiteral("4200"),
                         QStringLiteral("14/03/2027"), cuentaCompartida()),
         {2, 50, 120, 190}, QString()},
        {"a cheque without a due date for a customer's account: the keyboard in its due date, today's its default",
         lecturaDeCuenta(QStringLiteral("0000778")), {2, 36, 120, 190}, QString(), nullptr, QStringLiteral("2"),
         "dtpFecha"},
        {"a cheque with its due date, the moment over",
         lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"), QStringLiteral("4200"),
                         QStringLiteral("25/03/2026")),
         {int(TeclasTrasLectura::kSinVerMs) + 1, 400}, enLaFecha},
        {"a cheque without an amount, he in the amount: the keyboard in its due date", sinImporte, {2, 190},
         QStringLiteral("txtNumImporte=2"), "txtNumImporte"},
        {"a cheque without a due date, he in the due date: the date stays his",
         lecturaDeCuenta(QStringLiteral("0000778")), {2, 36, 190}, enLaFecha, "dtpFecha"},
        {"two digits, a cheque with its due date: one box names both",
         lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"), QStringLiteral("4200"),
                         QStringLiteral("25/03/2026")),
         {50}, QString(), nullptr, QStringLiteral("25")},
    };
    for (const Caso& c : casos)
    for (const int trasLectura : c.trasLectura)
    for (const bool conCapa : {true, false}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE("his key " + std::to_string(trasLectura) + " ms after the read");
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        entregarPendientes();
        QWidget* en = c.en ? w->findChild<QWidget*>(QLatin1String(c.en)) : nullptr;
        if (en) {
            en->setFocus();
            entregarPendientes();
        }
        const QString primera = nombre(foco());
        ASSERT_TRUE(en ? foco() && (foco() == en || en->isAncestorOf(foco()))
                       : primera == QStringLiteral("txtEntidad") || primera == QStringLiteral("txtOficina"))
            << primera.toStdString();
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        lectora()->documento(c.lectura);
        entregarPendientes();
        ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778")) << "the read came first";
        Reloj::avanzar(trasLectura);
        EntradaX::reloj() += ulong(trasLectura);
        const QMap<QString, QString> leidas = cajas();
        if (c.llevado) {
            const auto* llevado = w->findChild<QWidget*>(QLatin1String(c.llevado));
            ASSERT_TRUE(llevado && foco() && (foco() == llevado || llevado->isAncestorOf(foco())))
                << nombre(foco()).toStdString();
        }
        int avisos = 0;
        if (c.cambio.isEmpty())
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                ++avisos;
                EXPECT_EQ(s.text, LoadResString(c.teclas.size() == 1 ? 11525 : 11526).arg(c.teclas));
                EXPECT_EQ(s.title, QStringLiteral("Mantenimiento de Talones"));
                return vb::vbOK;
            });
        TeclasX::escribir(c.teclas);
        if (capa)
            capa->responder();
        entregarPendientes();
        EXPECT_EQ(cambiadas(leidas, cajas()), c.cambio);
        EXPECT_EQ(avisos, c.cambio.isEmpty() ? 1 : 0) << "his digit not written, and he is told";
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
        if (en) {
            EXPECT_TRUE(foco() && (foco() == en || en->isAncestorOf(foco()))) << "the caret with his digit";
        }
        // He leaves the document: the read it holds is told as the window closes.
        cerrarVentana();
    }
}

// He has the account number typed whole and types "23" into the check
// digits; another window of the program's takes the keyboard right after
// the "3", before the full box has moved him on (with the accessibility on,
// as the layer hands his keys on). The window moves him into the account
// number all the same, with its text selected as his Tab leaves it: once
// the keyboard is back, the "5" he types replaces it, never goes on into the
// amount, as when the keyboard stayed.
TEST_F(TeclasConLaCapa, TheBoxAFullBoxMovesHimIntoWithoutTheKeyboardIsSelectedAsEver)
{
    for (const bool conCapa : {false, true})
    for (const bool seVa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        SCOPED_TRACE(seVa ? "another window takes the keyboard after the 3" : "the keyboard stays");
        QWidget otra;
        otraVentana(otra);
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // His window is modal, as the program opens it: the window that
        // takes the keyboard stands over it.
        otra.windowHandle()->setTransientParent(w->windowHandle());
        entrarEn(w->txtNumCuenta);
        TeclasX::escribir(QStringLiteral("1234567890"));
        entrarEn(w->txtDC);
        TeclasX::escribir(QStringLiteral("2"));
        entregarPendientes();
        ASSERT_EQ(w->txtNumCuenta->text(), QStringLiteral("1234567890"));
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        TeclasX::encolar(true, Qt::Key_3, QStringLiteral("3"), w->windowHandle());
        TeclasX::encolar(false, Qt::Key_3, QStringLiteral("3"), w->windowHandle());
        if (seVa)
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                otra.windowHandle(), Qt::ActiveWindowFocusReason);
        QWindowSystemInterface::flushWindowSystemEvents();
        if (capa)
            capa->responder();
        entregarPendientes();
        if (seVa) {
            ASSERT_EQ(QGuiApplication::focusWindow(), otra.windowHandle());
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                w->windowHandle(), Qt::ActiveWindowFocusReason);
            QWindowSystemInterface::flushWindowSystemEvents();
            entregarPendientes();
        }
        EXPECT_EQ(w->txtDC->text(), QStringLiteral("23"));
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumCuenta"));
        TeclasX::escribir(QStringLiteral("5"));
        if (capa)
            capa->responder();
        entregarPendientes();
        EXPECT_EQ(w->txtNumCuenta->text(), QStringLiteral("5"));
        EXPECT_EQ(w->txtNumImporte->text(), QString());
        capa.reset();
        cerrarVentana();
    }
}

} // namespace
