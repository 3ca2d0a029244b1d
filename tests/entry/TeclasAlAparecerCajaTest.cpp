#include "EntradaFixture.h"

#include "CajaEnSuMomento.h"
#include "CapaAccesible.h"
#include "DialogosQt.h"
#include "EntradaX.h"
#include "LectoraPrueba.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TeclasTrasLectura.h"
#include "TeclasX.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <optional>

// The cheque-entry window, keys as X sends them, with the accessibility off
// and on: the keys he types as a box of the program's appears. A box takes
// its place in X's order when it shows; what he typed before it, and what
// reaches the program in the moment after it (before he can have seen it),
// acts once the box is gone, where it would have acted had the box come
// after it. None answers the box.
namespace {

static_assert(OrigenTeclas::kSinVerMs == TeclasTrasLectura::kSinVerMs,
              "one moment after what the program shows, for its boxes and its reads");

class TeclasAlAparecerCaja : public EntradaFixture {
protected:
    TeclasAlAparecerCaja() { m_comoElPrograma = true; }
    void SetUp() override
    {
        EntradaFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
    }
    static QString nombre(const QWidget* c) { return c ? c->objectName() : QStringLiteral("(none)"); }
    /// A new document, its window with the keyboard, he in its amount.
    bool enElImporte()
    {
        abrir(kOEN);
        if (!QTest::qWaitForWindowActive(w.get()))
            return false;
        QTest::mouseClick(w->txtNumImporte, Qt::LeftButton, {}, QPoint(4, w->txtNumImporte->height() / 2));
        entregarPendientes();
        return nombre(foco()) == QStringLiteral("txtNumImporte");
    }
    /// A new document, its window with the keyboard, he in the day of its
    /// due date, which a code he typed showed; `responder` hands on the
    /// layer's copies.
    bool enElDia(const std::function<void()>& responder)
    {
        abrir(kOEN);
        if (!QTest::qWaitForWindowActive(w.get()))
            return false;
        EntradaX::clic(w->cboCodDoc);
        entregarPendientes();
        TeclasX::escribir(QStringLiteral("4200"), responder);
        entregarPendientes();
        auto* linea = w->dtpFecha->findChild<QLineEdit*>();
        if (w->picTapaFecha->isVisible() || !linea)
            return false;
        EntradaX::pausa();
        EntradaX::clic(linea, QPoint(5, linea->height() / 2));
        entregarPendientes();
        return nombre(foco()) == QStringLiteral("dtpFecha");
    }
    /// His window has the keyboard back once the box is gone.
    void deVuelta()
    {
        if (!w->isActiveWindow()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        entregarPendientes();
    }
    static void tecla(Qt::Key tecla, const QString& texto, QWindow* ventana = nullptr)
    {
        TeclasX::tecla(true, tecla, texto, ventana);
        TeclasX::tecla(false, tecla, texto, ventana);
    }
};

// He types "25" into the amount and goes on with "0" as a reader's error
// comes up; or "1", Tab and "7". His last key reaches the program after the
// box showed: X gave it to his window before the box took the keyboard, or
// to the box itself, sooner after it than he can have seen it. It does not
// answer the box (his Return after the moment does), nor does a Return
// typed then; it lands where he was typing: after his "25" (the amount left
// whole, formatted as the box takes the keyboard), or in the box his Tab
// took him to.
TEST_F(TeclasAlAparecerCaja, AKeyTypedAsAReadersBoxAppearsLandsWhereHeWasTypingOnceHeAnswersIt)
{
    enum class Via { SuVentana, LaCaja };
    const struct {
        const char* que;
        QString antes;
        char ultima;
        Via via;
        int trasCaja; // ms after the box showed
        QString importe;
        QString siguiente; // what the box his Tab took him to holds (the number, padded); null: no Tab
        const char* desde = nullptr; // the box he clicks into first; null: the amount
    } casos[] = {
        {"25, then 0 as the box shows", QStringLiteral("25"), '0', Via::LaCaja, 0, QStringLiteral("250,00"), {}},
        {"25, then 0 just after the box", QStringLiteral("25"), '0', Via::LaCaja, 120, QStringLiteral("250,00"), {}},
        {"25, then 0 at the end of the moment", QStringLiteral("25"), '0', Via::LaCaja,
         int(OrigenTeclas::kSinVerMs) - 10, QStringLiteral("250,00"), {}},
        {"25, then 0 read once the box is up", QStringLiteral("25"), '0', Via::SuVentana, 0, QStringLiteral("250,00"),
         {}},
        {"25, then Return just after the box", QStringLiteral("25"), '\r', Via::LaCaja, 50,
         QStringLiteral("25,00"), {}},
        {"1, Tab, then 7 just after the box", QStringLiteral("1\t"), '7', Via::LaCaja, 40, QStringLiteral("1,00"),
         QStringLiteral("0000007")},
        {"1, Tab, then 7 read once the box is up", QStringLiteral("1\t"), '7', Via::SuVentana, 0,
         QStringLiteral("1,00"), QStringLiteral("0000007")},
        // The number padded as he leaves it takes him back, and the window
        // moves him on once his Tab is done: there he types.
        {"in the number, 0, Tab, then 1 just after the box", QStringLiteral("0\t"), '1', Via::LaCaja, 40, QString(),
         QStringLiteral("1"), "txtNumDoc"},
    };
    for (const auto& c : casos)
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        ASSERT_TRUE(enElImporte());
        if (c.desde) {
            auto* caja = w->findChild<QWidget*>(QLatin1String(c.desde));
            ASSERT_NE(caja, nullptr);
            QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, caja->height() / 2));
            entregarPendientes();
            ASSERT_EQ(nombre(foco()), QLatin1String(c.desde));
        }
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(c.antes, responder);
        entregarPendientes();
        QWidget* siguiente = foco();
        const QString ultima{QLatin1Char(c.ultima)};
        bool vista = false;
        bool respondida = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("Error: 12 Atasco de papel"));
            vista = true;
            // X gave it to his window before the box took the keyboard.
            if (c.via == Via::SuVentana) {
                TeclasX::encolar(true, QTest::asciiToKey(c.ultima), ultima, w->windowHandle());
                TeclasX::encolar(false, QTest::asciiToKey(c.ultima), ultima, w->windowHandle());
            }
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                caja->activateWindow();
                QCoreApplication::processEvents();
                if (c.via == Via::LaCaja) {
                    Reloj::avanzar(c.trasCaja);
                    // The layer hears his key (a listener may keep it).
                    qsizetype oidas = 0;
                    TeclasX::escribir(
                        ultima,
                        [&] {
                            if (capa)
                                oidas += capa->esperando();
                            responder();
                        },
                        caja->windowHandle());
                    if (capa) {
                        EXPECT_EQ(oidas, 2) << "the layer did not hear his key";
                    }
                }
                responder();
                EXPECT_TRUE(caja && caja->isVisible()) << "his key answered the box";
                // He reads the box and answers it.
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                if (caja && caja->isVisible()) {
                    tecla(Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                    responder();
                }
                respondida = !caja || !caja->isVisible();
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible())
                    d->reject();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        entregarPendientes();
        ASSERT_TRUE(vista) << "the box came";
        EXPECT_TRUE(respondida) << "his Return after the moment answered the box";
        deVuelta();
        responder();
        entregarPendientes();
        EXPECT_EQ(w->txtNumImporte->text(), c.importe);
        if (!c.siguiente.isNull()) {
            ASSERT_NE(siguiente, nullptr);
            ASSERT_NE(siguiente, w->txtNumImporte) << "his Tab moved him on";
            const auto* caja = qobject_cast<const QLineEdit*>(siguiente);
            ASSERT_NE(caja, nullptr) << nombre(siguiente).toStdString();
            EXPECT_EQ(caja->text(), c.siguiente) << nombre(siguiente).toStdString();
        }
        cerrarVentana();
    }
}

// "12" in the amount, Alt+A (Aceptar, whose click raises the box of an
// invalid account) and, before that box shows, Esc or Alt+C (Cancelar);
// then the keyboard may go to another program and straight back, still
// before the box. They come after Aceptar in X's order: they act once its
// box is answered, as typed (the question whether to leave unsaved,
// answered No), never under it, and never answer it; and his window has the
// keyboard at the end, as X left it.
TEST_F(TeclasAlAparecerCaja, EscOrCancelTypedRightAfterAceptarActsOnceItsBoxIsAnswered)
{
    const QString invalida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    for (const bool esc : {true, false})
    for (const bool conCapa : {false, true})
    for (const bool vaYVuelve : {false, true})
    for (const bool juntas : {false, true}) {
        if (juntas && !conCapa)
            continue;
        SCOPED_TRACE(esc ? "Esc" : "Alt+C");
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        SCOPED_TRACE(vaYVuelve ? "the keyboard left and came back before the box" : "the keyboard stayed");
        SCOPED_TRACE(juntas ? "the copies of Alt+A come after his key" : "the copies of Alt+A come before his key");
        ASSERT_TRUE(enElImporte());
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("12"), responder);
        entregarPendientes();
        QStringList orden;
        bool sobreLaCaja = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            EXPECT_EQ(s.text, invalida);
            // The box for real: what waits for it does not act under it.
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                EXPECT_TRUE(QTest::qWaitFor([&] { return !w->cmdxCancelar->isDown(); }, 1000));
                entregarPendientes();
                EXPECT_TRUE(caja && caja->isVisible()) << "his key answered the box";
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible())
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            sobreLaCaja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
            return vb::vbNo;
        });
        TeclasX::conAlt('a');
        if (!juntas)
            responder();
        if (esc)
            tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
        else
            TeclasX::conAlt('c');
        if (vaYVuelve)
            for (QWindow* toma : {static_cast<QWindow*>(nullptr), w->windowHandle()}) {
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                    toma, Qt::ActiveWindowFocusReason);
                QWindowSystemInterface::flushWindowSystemEvents();
            }
        responder();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        deVuelta();
        responder();
        entregarPendientes();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->cmdxCancelar->isDown(); }, 1000));
        entregarPendientes();
        EXPECT_EQ(orden, QStringList({invalida, LoadResString(11142)}));
        EXPECT_FALSE(sobreLaCaja) << "the question came under the box of Aceptar";
        EXPECT_TRUE(w->isVisible()) << "answered No, the window stays";
        EXPECT_EQ(QGuiApplication::focusWindow(), w->windowHandle()) << "a stale change of the keyboard came last";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        while (MsgBox::pendingAnswers() > 0)
            MsgBox::Show(QString());
        cerrarVentana();
    }
}

// "6" in the entity, Alt+A (the box of an invalid account) and Esc before
// that box shows: once it is answered, his Esc asks whether to leave
// unsaved. That question has no window of its own to stand over, and none
// has the keyboard yet, the box before it just gone; in its moment, before
// he can have seen it, X gives it his "3" and another Esc. They were typed
// before it: neither answers it; answered No, the "3" takes the place of
// the entity the box of the invalid account left selected, and the Esc
// asks again.
TEST_F(TeclasAlAparecerCaja, KeysInTheMomentOfAQuestionRaisedAsTheBoxBeforeItWentWaitForIt)
{
    const QString invalida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(w->txtEntidad, Qt::LeftButton, {}, QPoint(4, w->txtEntidad->height() / 2));
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtEntidad);
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("6"), responder);
        entregarPendientes();
        QStringList orden;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no question up";
                    return;
                }
                tecla(Qt::Key_3, QStringLiteral("3"), caja->windowHandle());
                if (caja)
                    tecla(Qt::Key_Escape, QStringLiteral("\x1b"), caja->windowHandle());
                responder();
                entregarPendientes();
                EXPECT_TRUE(caja && caja->isVisible()) << "a key of his moment answered the question";
                if (caja)
                    for (QPushButton* b : caja->findChildren<QPushButton*>())
                        if (b->text() == MsgBox::textoBoton(vb::vbNo)) {
                            b->click();
                            break;
                        }
            });
            // Raised with no window to stand over, as when the keyboard is
            // between windows.
            return DialogosQt().mensaje(s.text, s.style, s.title, nullptr);
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            return vb::vbNo;
        });
        TeclasX::conAlt('a');
        responder();
        tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
        responder();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        for (int i = 0; i < 3; ++i) {
            deVuelta();
            responder();
            entregarPendientes();
        }
        EXPECT_EQ(orden, QStringList({invalida, LoadResString(11142), LoadResString(11142)}));
        EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("3"));
        EXPECT_TRUE(w->isVisible()) << "answered No, the window stays";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        while (MsgBox::pendingAnswers() > 0)
            MsgBox::Show(QString());
        cerrarVentana();
    }
}

// "6" in the entity, Alt+A (the box of an invalid account) and Esc before
// that box shows; once it is answered, his Esc asks whether to leave
// unsaved, and in the moment after that question shows X gives it his next
// Alt+A. Typed before it, that shortcut does not answer it: answered No, it
// presses Aceptar in his window, as it would have there, and the box of the
// invalid account comes again.
TEST_F(TeclasAlAparecerCaja, AShortcutInTheMomentOfAQuestionActsInHisWindowOnceItIsAnswered)
{
    const QString invalida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(w->txtEntidad, Qt::LeftButton, {}, QPoint(4, w->txtEntidad->height() / 2));
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtEntidad);
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("6"), responder);
        entregarPendientes();
        QStringList orden;
        const auto aceptar = [&](const MsgBox::Shown& s) {
            orden.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        };
        MsgBox::nextAnswer(aceptar);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no question up";
                    return;
                }
                QWindow* v = caja->windowHandle();
                TeclasX::tecla(true, Qt::Key_Alt, {}, v);
                TeclasX::tecla(true, Qt::Key_A, QStringLiteral("a"), v, Qt::AltModifier);
                TeclasX::tecla(false, Qt::Key_A, QStringLiteral("a"), v, Qt::AltModifier);
                TeclasX::tecla(false, Qt::Key_Alt, {}, v, Qt::AltModifier);
                responder();
                entregarPendientes();
                EXPECT_TRUE(caja && caja->isVisible()) << "his shortcut answered the question";
                if (caja)
                    for (QPushButton* b : caja->findChildren<QPushButton*>())
                        if (b->text() == MsgBox::textoBoton(vb::vbNo)) {
                            b->click();
                            break;
                        }
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, nullptr);
        });
        MsgBox::nextAnswer(aceptar);
        TeclasX::conAlt('a');
        responder();
        tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
        responder();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        for (int i = 0; i < 3; ++i) {
            deVuelta();
            responder();
            entregarPendientes();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
            entregarPendientes();
        }
        EXPECT_EQ(orden, QStringList({invalida, LoadResString(11142), invalida}));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        while (MsgBox::pendingAnswers() > 0)
            MsgBox::Show(QString());
        cerrarVentana();
    }
}

// "12" in the amount and Esc: the question to leave shows, and in its
// moment, before he can have seen it, X gives it his Return. Typed before
// it, the Return does not answer it; he answers Sí and his window goes: the
// Return can no longer act where he typed it, and reaches no other window
// (never the one the window manager gives the keyboard to).
TEST_F(TeclasAlAparecerCaja, AReturnInTheMomentOfTheQuestionToLeaveReachesNoOtherWindowOnceHeLeaves)
{
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        QWidget debajo;
        auto* suyo = new QLineEdit(&debajo);
        int retornos = 0;
        QObject::connect(suyo, &QLineEdit::returnPressed, suyo, [&] { ++retornos; });
        debajo.setAttribute(Qt::WA_ShowWithoutActivating);
        debajo.show();
        ASSERT_TRUE(enElImporte());
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("12"), responder);
        entregarPendientes();
        bool pregunta = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, LoadResString(11142));
            pregunta = true;
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no question up";
                    return;
                }
                caja->activateWindow();
                QCoreApplication::processEvents();
                tecla(Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                responder();
                entregarPendientes();
                EXPECT_TRUE(caja && caja->isVisible()) << "his Return answered the question";
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                if (caja)
                    for (QPushButton* b : caja->findChildren<QPushButton*>())
                        if (b->text() == MsgBox::textoBoton(vb::vbYes)) {
                            EntradaX::clic(b);
                            break;
                        }
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
        responder();
        entregarPendientes();
        EXPECT_TRUE(pregunta);
        EXPECT_TRUE(w->isHidden()) << "answered Sí, his window goes";
        debajo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&debajo));
        responder();
        entregarPendientes();
        EXPECT_EQ(retornos, 0) << "his Return reached the window under it";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        MsgBox::reset();
        cerrarVentana();
    }
}

// "12" in the amount and Alt+A (Aceptar, whose click raises the box of an
// invalid account); a reader's error comes while Aceptar shows its press,
// before it clicks. His Alt+A went down first: its click and its box come
// first, never under the reader's box, and the reader's box after it.
TEST_F(TeclasAlAparecerCaja, AReadersErrorWhileAceptarShowsHisPressComesAfterItsBox)
{
    ASSERT_TRUE(enElImporte());
    TeclasX::escribir(QStringLiteral("12"));
    entregarPendientes();
    QStringList vistas;
    for (int i = 0; i < 2; ++i)
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            vistas.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
    TeclasX::conAlt('a');
    ASSERT_TRUE(w->CmdxAceptar->isDown()) << "his shortcut pressed Aceptar";
    lectora()->error(12, QStringLiteral("Atasco de papel"));
    entregarPendientes();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
    entregarPendientes();
    deVuelta();
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(vistas, QStringList({QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida."),
                                   QStringLiteral("Error: 12 Atasco de papel")}));
    while (MsgBox::pendingAnswers() > 0)
        MsgBox::Show(QString());
    cerrarVentana();
}

// "12" in the amount, Alt+A (Aceptar, whose click raises the box of an
// invalid account) and "34" while its press shows, before it clicks: he is
// still typing in the amount, and "34" lands there, as it would without the
// box; his box answers nothing of it. With the accessibility on, the layer
// hears each of his keys (a listener may keep one) and hands its copy on
// as he types, right after, or once the click's time has come: the click
// waits for it.
TEST_F(TeclasAlAparecerCaja, DigitsTypedAsAceptarShowsItsPressLandInTheAmount)
{
    const QString invalida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    enum class Copias { Ninguna, AlTeclear, TrasTeclear, TrasSuTiempo };
    const struct {
        const char* que;
        Copias copias;
    } casos[] = {
        {"the accessibility off", Copias::Ninguna},
        {"copies as he types", Copias::AlTeclear},
        {"copies once he typed them", Copias::TrasTeclear},
        {"copies once the click's time came", Copias::TrasSuTiempo},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        ASSERT_TRUE(enElImporte());
        std::optional<CapaAccesible> capa;
        if (c.copias != Copias::Ninguna)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("12"), responder);
        entregarPendientes();
        QStringList vistas;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            vistas.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                responder();
                entregarPendientes();
                EXPECT_TRUE(caja && caja->isVisible()) << "his key answered the box";
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible())
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
        TeclasX::conAlt('a');
        responder();
        ASSERT_TRUE(w->CmdxAceptar->isDown()) << "his shortcut pressed Aceptar";
        TeclasX::escribir(QStringLiteral("34"), c.copias == Copias::AlTeclear ? responder : std::function<void()>{});
        if (capa) {
            EXPECT_EQ(capa->esperando(), c.copias == Copias::AlTeclear ? 0 : 4) << "the layer heard every key";
        }
        if (c.copias == Copias::TrasTeclear)
            responder();
        if (c.copias == Copias::TrasSuTiempo) {
            EXPECT_FALSE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 300))
                << "Aceptar clicked before his keys on their way";
            EXPECT_TRUE(vistas.isEmpty());
            responder();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        deVuelta();
        responder();
        entregarPendientes();
        EXPECT_EQ(vistas, QStringList({invalida}));
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("1.234,00"));
        while (MsgBox::pendingAnswers() > 0)
            MsgBox::Show(QString());
        cerrarVentana();
    }
}

// "1" in the entity, then Esc: the question whether to leave unsaved shows,
// and in its moment, before he can have seen it, X gives it his Alt+A and
// an "8" typed right after it. Both were typed before it: answered No, the
// Alt+A presses Aceptar in his window and the "8", a character typed before
// the button's press has shown, lands in the entity before Aceptar clicks,
// as it would have had the question come later; then the box of the invalid
// account.
TEST_F(TeclasAlAparecerCaja, ADigitTypedRightAfterAShortcutInTheMomentOfAQuestionLandsBeforeItsClick)
{
    const QString invalida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(w->txtEntidad, Qt::LeftButton, {}, QPoint(4, w->txtEntidad->height() / 2));
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtEntidad);
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("1"), responder);
        entregarPendientes();
        QStringList orden;
        QString alClicar;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no question up";
                    return;
                }
                QWindow* v = caja->windowHandle();
                TeclasX::tecla(true, Qt::Key_Alt, {}, v);
                TeclasX::tecla(true, Qt::Key_A, QStringLiteral("a"), v, Qt::AltModifier);
                TeclasX::tecla(false, Qt::Key_A, QStringLiteral("a"), v, Qt::AltModifier);
                TeclasX::tecla(false, Qt::Key_Alt, {}, v, Qt::AltModifier);
                tecla(Qt::Key_8, QStringLiteral("8"), v);
                responder();
                entregarPendientes();
                EXPECT_TRUE(caja && caja->isVisible()) << "his keys answered the question";
                if (caja)
                    for (QPushButton* b : caja->findChildren<QPushButton*>())
                        if (b->text() == MsgBox::textoBoton(vb::vbNo)) {
                            b->click();
                            break;
                        }
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            orden.append(s.text);
            alClicar = w->txtEntidad->text();
            return vb::vbOK;
        });
        tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
        responder();
        entregarPendientes();
        for (int i = 0; i < 3; ++i) {
            deVuelta();
            responder();
            entregarPendientes();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
            entregarPendientes();
        }
        EXPECT_EQ(orden, QStringList({LoadResString(11142), invalida}));
        EXPECT_EQ(alClicar, QStringLiteral("18")) << "his 8 waited for Aceptar's click";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        while (MsgBox::pendingAnswers() > 0)
            MsgBox::Show(QString());
        cerrarVentana();
    }
}

// A reader's box over a new document: he reads it, answers it with Return
// and types Esc 60 ms later, both while the box has the keyboard; the
// listener hands each on 200 ms late (or at once, the accessibility off).
// Return answers the box; his Esc is for the window he is back in, and
// closes it.
TEST_F(TeclasAlAparecerCaja, EscRightAfterReturnOnAReadersBoxReachesTheEntry)
{
    for (const qint64 oyente : {qint64(0), qint64(10), qint64(50), qint64(200)})
    for (const bool conCapa : {false, true}) {
        if (!conCapa && oyente != 0)
            continue;
        SCOPED_TRACE(conCapa ? "the listener " + std::to_string(oyente) + " ms late" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        entregarPendientes();
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        // The listener answers the keys taken `oyente` ms before now.
        QList<qint64> tomadas;
        const auto pasar = [&](qint64 ms) {
            Reloj::avanzar(ms);
            const qint64 ahora = Reloj::msTranscurridos();
            while (capa && !tomadas.isEmpty() && ahora - tomadas.constFirst() >= oyente) {
                tomadas.removeFirst();
                capa->responderUna();
            }
        };
        const auto teclaEn = [&](Qt::Key t, const QString& texto, QWindow* ventana) {
            for (const bool pulsa : {true, false}) {
                TeclasX::tecla(pulsa, t, texto, ventana);
                if (capa)
                    tomadas.append(Reloj::msTranscurridos());
                pasar(0);
            }
        };
        bool respondida = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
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
                QCoreApplication::processEvents();
                QWindow* suya = caja->windowHandle();
                teclaEn(Qt::Key_Return, QStringLiteral("\r"), suya);
                pasar(60);
                teclaEn(Qt::Key_Escape, QStringLiteral("\x1b"), caja && caja->isVisible() ? suya : nullptr);
                for (int i = 0; i < 4; ++i)
                    pasar(100);
                respondida = !caja || !caja->isVisible();
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible())
                    d->reject();
            });
            DialogosQt().mensaje(QStringLiteral("Error: 12 Atasco de papel"), vb::vbOKOnly, QStringLiteral("Talvenor"),
                                 w.get());
            return vb::vbOK;
        });
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        entregarPendientes();
        EXPECT_TRUE(respondida) << "his Return answered the box";
        if (w->isVisible() && !w->isActiveWindow()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        if (capa)
            capa->responder();
        entregarPendientes();
        EXPECT_FALSE(w->isVisible()) << "his Esc did not reach the entry";
        cerrarVentana();
    }
}

// He types into the entity, maybe clicks into another box (the entity
// full, its check digit), and closes the window with the title bar's X; the
// question to leave shows, and X gives it one or two digits in its moment,
// before he can have seen it (the layer's copies coming while it is up).
// They were typed after his close: neither answers the question, and both
// wait for it. Answered Sí, they can no longer act where he typed them: they
// reach no other window and one box names them. Answered No, they land
// where he was typing once his window has the keyboard back, a full box
// carrying its digit into the next, and before a digit he types as he
// answers, which X gives his window before Qt knows it has the keyboard.
TEST_F(TeclasAlAparecerCaja, DigitsTypedAsTheQuestionHisCloseRaisedShowsWaitForHisAnswer)
{
    const struct {
        const char* que;
        QString antes;
        const char* en; // the box he clicks into before his close; null: none
        QString teclas;
        QMap<QString, QString> quedan; // what the boxes hold, answered No
        QString alResponder = {};      // typed as he answers No
    } casos[] = {
        {"in the entity", QStringLiteral("6"), nullptr, QStringLiteral("05"),
         {{QStringLiteral("txtEntidad"), QStringLiteral("605")}}},
        {"in the entity, and a digit as he answers", QStringLiteral("6"), nullptr, QStringLiteral("05"),
         {{QStringLiteral("txtEntidad"), QStringLiteral("6059")}}, QStringLiteral("9")},
        {"in the full entity", QStringLiteral("1234"), "txtEntidad", QStringLiteral("5"),
         {{QStringLiteral("txtEntidad"), QStringLiteral("1234")}, {QStringLiteral("txtOficina"), QStringLiteral("5")}}},
        {"in the check digit", QStringLiteral("6"), "txtChkDocumento", QStringLiteral("78"),
         {{QStringLiteral("txtEntidad"), QStringLiteral("6")}, {QStringLiteral("txtChkDocumento"), QStringLiteral("7")},
          {QStringLiteral("cboCodDoc"), QStringLiteral("8")}}},
    };
    for (const auto& c : casos)
    for (const bool sale : {true, false})
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE(sale ? "answered Sí" : "answered No");
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        QWidget debajo;
        auto* suyo = new QLineEdit(&debajo);
        (new QVBoxLayout(&debajo))->addWidget(suyo);
        debajo.setAttribute(Qt::WA_ShowWithoutActivating);
        debajo.show();
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EntradaX::clic(w->txtEntidad);
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtEntidad);
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(c.antes, responder);
        entregarPendientes();
        if (c.en) {
            auto* caja = w->findChild<QWidget*>(QLatin1String(c.en));
            ASSERT_NE(caja, nullptr);
            EntradaX::clic(caja);
            entregarPendientes();
            ASSERT_EQ(nombre(foco()), QLatin1String(c.en));
        }
        bool pregunta = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, LoadResString(11142));
            pregunta = true;
            QTimer::singleShot(0, qApp, [&] {
                teclasEnElMomentoDeLaCaja(c.teclas, responder, sale ? vb::vbYes : vb::vbNo);
                if (!sale && !c.alResponder.isEmpty())
                    TeclasX::escribir(c.alResponder, {}, w->windowHandle());
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        if (sale)
            espera(LoadResString(c.teclas.size() == 1 ? 11546 : 11547).arg(c.teclas));
        EntradaX::cerrar(w.get());
        responder();
        entregarPendientes();
        EXPECT_TRUE(pregunta);
        if (sale) {
            EXPECT_TRUE(w->isHidden());
            debajo.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&debajo));
            responder();
            entregarPendientes();
            dejarPasar(int(OrigenTeclas::kEnCaminoMs));
            entregarPendientes();
            EXPECT_EQ(suyo->text(), QString()) << "his keys reached the window under it";
        } else {
            deVuelta();
            responder();
            entregarPendientes();
            EXPECT_FALSE(w->isHidden());
            const QMap<QString, QString> textos = textosDeLasCajas();
            for (auto q = c.quedan.cbegin(); q != c.quedan.cend(); ++q)
                EXPECT_EQ(textos.value(q.key()), q.value()) << q.key().toStdString();
        }
        EXPECT_EQ(MsgBox::pendingAnswers(), 0) << "his keys were not named";
        MsgBox::reset();
        cerrarVentana();
    }
}

// "4977" fills the entity and moves him on to the office; Alt+A, and the
// box of an invalid account puts him back in the entity. He reads that box
// and answers it: the entity is where he types now. A reader's box comes
// later, and he types "1" in its moment: answered, the "1" lands in the
// entity, not in the office his last key had taken him to.
TEST_F(TeclasAlAparecerCaja, AKeyTypedAsAReadersBoxAppearsLandsWhereTheBoxHeAnsweredBeforeLeftHim)
{
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EntradaX::clic(w->txtEntidad);
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtEntidad);
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("4977"), responder);
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtOficina) << "the full entity moved him on";
        // Each box: he reads it, then answers with Return; `enSuMomento` is
        // what he types before he can have seen it.
        const auto leerYAceptar = [&](const MsgBox::Shown& s, const QString& enSuMomento) {
            QTimer::singleShot(0, qApp, [&, enSuMomento] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                caja->activateWindow();
                QCoreApplication::processEvents();
                if (!enSuMomento.isEmpty()) {
                    Reloj::avanzar(40);
                    TeclasX::escribir(enSuMomento, responder, caja->windowHandle());
                }
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                OrigenTeclas::revisar();
                if (caja && caja->isVisible()) {
                    tecla(Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                    responder();
                }
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible()) {
                    ADD_FAILURE() << "his Return did not answer the box";
                    d->reject();
                }
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        };
        QStringList cajas;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            cajas << s.text;
            return leerYAceptar(s, {});
        });
        TeclasX::conAlt('a');
        responder();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        deVuelta();
        responder();
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 1) << "Aceptar's click raised no box";
        ASSERT_EQ(foco(), w->txtEntidad) << "the box of the invalid account left him in the entity";
        // He works on: the reader's moment after the box is over.
        dejarPasar(Comunica::kMomentoMs);
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            cajas << s.text;
            return leerYAceptar(s, QStringLiteral("1"));
        });
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        dejarPasar(0);
        deVuelta();
        responder();
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 2);
        EXPECT_EQ(cajas.at(1), QStringLiteral("Error: 12 Atasco de papel"));
        EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("1"));
        EXPECT_EQ(w->txtOficina->text(), QString()) << "his key landed where his last key had taken him";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        MsgBox::reset();
        cerrarVentana();
    }
}

// He types "2" into the day of the due date and "5" after it; between
// them his window loses the keyboard and gets it back: he goes to another
// program and comes back, or the "2" reaches the program as the question
// his Esc raised shows (before he can have seen it), or it waits behind his
// Esc, typed as a reader's box showed, under the question that Esc raises.
// Answered No, his window has the keyboard back, and the day is 25: the "2"
// was typed before the "5", whenever the window lost the keyboard.
TEST_F(TeclasAlAparecerCaja, TheDayHeTypesGoesOnAcrossHisWindowLosingTheKeyboard)
{
    using Responder = std::function<void()>;
    // Answers the question to leave No, the keys of `teclas` typed in its
    // moment.
    const auto preguntaConTeclas = [this](QString teclas, const Responder& responder, bool* vista) {
        MsgBox::nextAnswer([this, teclas, responder, vista](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, LoadResString(11142));
            *vista = true;
            QTimer::singleShot(0, qApp, [teclas, responder] {
                teclasEnElMomentoDeLaCaja(teclas, responder, vb::vbNo);
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
    };
    const struct {
        const char* que;
        std::function<void(const Responder&)> hasta5; // from his "2" on, up to his "5"
    } casos[] = {
        {"the keyboard away to another program and back",
         [this](const Responder& responder) {
             TeclasX::escribir(QStringLiteral("2"), responder);
             entregarPendientes();
             for (QWindow* toma : {static_cast<QWindow*>(nullptr), w->windowHandle()}) {
                 QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                     toma, Qt::ActiveWindowFocusReason);
                 QWindowSystemInterface::flushWindowSystemEvents();
             }
             responder();
             entregarPendientes();
         }},
        {"the 2 typed as the question his Esc raised shows",
         [this, preguntaConTeclas](const Responder& responder) {
             bool vista = false;
             preguntaConTeclas(QStringLiteral("2"), responder, &vista);
             tecla(Qt::Key_Escape, QStringLiteral("\x1b"));
             responder();
             entregarPendientes();
             EXPECT_TRUE(vista) << "the question came";
         }},
        {"Esc typed as a reader's box shows, the 2 as the question it raises shows",
         [this, preguntaConTeclas](const Responder& responder) {
             MsgBox::nextAnswer([this, responder](const MsgBox::Shown& s) {
                 EXPECT_EQ(s.text, QStringLiteral("Error: 12 Atasco de papel"));
                 QTimer::singleShot(0, qApp, [responder] {
                     const QPointer<QWidget> caja = QApplication::activeModalWidget();
                     if (!qobject_cast<QMessageBox*>(caja.data())) {
                         ADD_FAILURE() << "no box up";
                         return;
                     }
                     caja->activateWindow();
                     QCoreApplication::processEvents();
                     Reloj::avanzar(40);
                     tecla(Qt::Key_Escape, QStringLiteral("\x1b"), caja->windowHandle());
                     responder();
                     EXPECT_TRUE(caja && caja->isVisible()) << "his Esc answered the box";
                     // He reads it and answers it.
                     Reloj::avanzar(OrigenTeclas::kSinVerMs);
                     OrigenTeclas::revisar();
                     if (caja && caja->isVisible()) {
                         tecla(Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                         responder();
                     }
                     if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible()) {
                         ADD_FAILURE() << "the box stayed up";
                         d->reject();
                     }
                 });
                 DialogosQt().mensaje(s.text, s.style, s.title, w.get());
                 return vb::vbOK;
             });
             bool vista = false;
             preguntaConTeclas(QStringLiteral("2"), responder, &vista);
             lectora()->error(12, QStringLiteral("Atasco de papel"));
             entregarPendientes();
             for (int i = 0; i < 3; ++i) {
                 deVuelta();
                 responder();
                 entregarPendientes();
             }
             EXPECT_TRUE(vista) << "the question came";
         }},
    };
    for (const auto& c : casos)
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const Responder responder = [&] {
            if (capa)
                capa->responder();
        };
        ASSERT_TRUE(enElDia(responder));
        c.hasta5(responder);
        deVuelta();
        responder();
        entregarPendientes();
        ASSERT_TRUE(w->isVisible()) << "answered No, the window stays";
        TeclasX::escribir(QStringLiteral("5"), responder);
        entregarPendientes();
        EXPECT_EQ(w->dtpFecha->text(), QStringLiteral("25/03/2026"));
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        MsgBox::reset();
        cerrarVentana();
    }
}

// He types "2" into the day of the due date and goes to another program;
// meanwhile the window puts the focus in the entity. When he comes back the
// date was left as any box is: its part closed, the day 2.
TEST_F(TeclasAlAparecerCaja, TheDateTheWindowLeftWhileHeWasAwayClosesThePartHeTyped)
{
    ASSERT_TRUE(enElDia({}));
    TeclasX::escribir(QStringLiteral("2"));
    entregarPendientes();
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
        nullptr, Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
    w->txtEntidad->setFocus();
    deVuelta();
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtEntidad"));
    EXPECT_EQ(w->dtpFecha->text(), QStringLiteral("02/03/2026"));
    EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 2));
    cerrarVentana();
}

// A whole document but for one value Aceptar refuses. He presses Alt+A,
// reads the refusal and answers it with Return (the references' total that
// is not the amount: its warning with Esc): the window puts him back in the
// box it refused, its value selected, and his first digit replaces that
// value, with the accessibility off and on.
TEST_F(TeclasAlAparecerCaja, AfterAceptarsRefusalHisFirstDigitReplacesTheValueOfTheBoxItLeftHimIn)
{
    const QString chk = Globals::strDigitoControlEntidad(QStringLiteral("4200"));
    const QString otroChk = QString::number((chk.toInt() + 1) % 10);
    const struct {
        const char* que;
        QString importe;
        QString codigo;
        QString chkCodigo; // null: the code's own
        QString refusal;
        QString caja;
        QString factura = {}; // the first reference's amount
        bool esc = false;     // he answers with Esc
        QString numero = QStringLiteral("0000904");
        QString chkNumero = {}; // null: the number's own
        int dias = 0;           // the due date moved on from today
        QString esperado = QStringLiteral("6");
    } casos[] = {
        {"the code", QStringLiteral("100"), QStringLiteral("1"), {}, LoadResString(11345), QStringLiteral("cboCodDoc")},
        {"the code's check digit", QStringLiteral("100"), QStringLiteral("4200"), otroChk, LoadResString(11352),
         QStringLiteral("txtChkCodDoc")},
        {"the amount", QStringLiteral("0"), QStringLiteral("4200"), {}, LoadResString(11341),
         QStringLiteral("txtNumImporte")},
        {"the references' amount", QStringLiteral("100"), QStringLiteral("4200"), {}, LoadResString(11355),
         QStringLiteral("txtImporteFactura"), QStringLiteral("50"), true},
        {"the number's check digit", QStringLiteral("100"), QStringLiteral("4200"), {}, LoadResString(11351),
         QStringLiteral("txtChkDocumento"), {}, false, QStringLiteral("0000904"),
         QString::number((Globals::strDigitoControlDocumento(QStringLiteral("42000000904")).toInt() + 1) % 10)},
        {"a number stored already", QStringLiteral("100"), QStringLiteral("4200"), {}, {}, QStringLiteral("txtNumDoc"),
         {}, false, QStringLiteral("0000123"), {}, 0, QStringLiteral("6")},
        {"the due date", QStringLiteral("100"), QStringLiteral("4200"), {}, LoadResString(11347),
         QStringLiteral("dtpFecha"), {}, false, QStringLiteral("0000904"), {}, 10, QStringLiteral("06/03/2026")},
    };
    for (const auto& c : casos)
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOET);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        const QString numero = c.numero;
        if (!w->txtEntidad->isReadOnly())
            teclear(w->txtEntidad, cuentaUno().mid(0, 4));
        teclear(w->txtOficina, cuentaUno().mid(4, 4));
        teclear(w->txtDC, cuentaUno().mid(8, 2));
        teclear(w->txtNumCuenta, cuentaUno().mid(10));
        teclear(w->txtNumImporte, c.importe);
        teclear(w->txtNumDoc, numero);
        teclear(w->txtChkDocumento, c.chkNumero.isNull()
                                        ? Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero)
                                        : c.chkNumero);
        teclear(w->cboCodDoc, c.codigo);
        teclear(w->txtChkCodDoc, c.chkCodigo.isNull() ? Globals::strDigitoControlEntidad(c.codigo) : c.chkCodigo);
        if (c.dias > 0)
            subirVencimiento(c.dias);
        if (!c.factura.isEmpty())
            teclear(w->txtImporteFactura, c.factura);
        entregarPendientes();
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        QStringList cajas;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            cajas << s.text;
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                caja->activateWindow();
                QCoreApplication::processEvents();
                // He reads the box and answers it.
                Reloj::avanzar(OrigenTeclas::kSinVerMs);
                OrigenTeclas::revisar();
                if (caja && caja->isVisible()) {
                    if (c.esc)
                        tecla(Qt::Key_Escape, QStringLiteral("\x1b"), caja->windowHandle());
                    else
                        tecla(Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                    responder();
                }
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible()) {
                    ADD_FAILURE() << "his key did not answer the box";
                    d->reject();
                }
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        TeclasX::conAlt('a');
        responder();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        deVuelta();
        responder();
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 1) << "Aceptar's click raised no box";
        EXPECT_TRUE(cajas.at(0).startsWith(c.refusal)) << cajas.at(0).toStdString();
        ASSERT_EQ(nombre(foco()), c.caja);
        dejarPasar(Comunica::kMomentoMs);
        TeclasX::escribir(QStringLiteral("6"), responder);
        entregarPendientes();
        const QMap<QString, QString> textos = textosDeLasCajas();
        EXPECT_EQ(textos.value(c.caja), c.esperado);
        EXPECT_EQ(guardados(numero), c.numero == QLatin1String("0000123") ? 1 : 0);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        MsgBox::reset();
        cerrarVentana();
    }
}

} // namespace
