#include "EntradaFixture.h"

#include "CapaAccesible.h"
#include "DialogosQt.h"
#include "LectoraPrueba.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TeclasX.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <optional>

// The cheque-entry window, keys as X sends them, while the desktop's
// accessibility changes under the clerk: the screen reader stops (or comes
// back) between two of his keys. Nothing tells the program but the keys
// themselves, so the first key after the change is the one that shows
// whether the layer still takes them.
namespace {

class TeclasAlIrseLaCapa : public EntradaFixture {
protected:
    TeclasAlIrseLaCapa() { m_comoElPrograma = true; }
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
};

// He types "12" into the amount with the screen reader on (its copies
// coming) or off; then it stops, or starts, and his next key is one of: a
// digit into the amount, Alt+A, or digits, Return or Esc that X gives a
// reader's box in the moment after it showed, before he can have seen it.
// Each acts as it acts with the accessibility off all along: the box stays
// up through his keys and is answered by his Return after the moment, and
// his keys act after it in the amount, in order (Esc asks whether to leave
// unsaved, answered No).
TEST_F(TeclasAlIrseLaCapa, HisFirstKeyAfterTheLayerStopsOrStartsActsAsTyped)
{
    const QString error = QStringLiteral("Error: 12 Atasco de papel");
    const QString invalida = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    const QString salir = LoadResString(11142);
    enum class Capa { Apagada, SeVa, Vuelve };
    const struct {
        const char* que;
        /// His keys, one after another (Return "\r", Esc "\x1b").
        QString teclas;
        bool conAlt;
        /// X gives it to a reader's box in its moment; else to his window.
        bool aLaCaja;
        QString importe;
        QStringList cajas;
    } casos[] = {
        {"a digit into the amount", QStringLiteral("3"), false, false, QStringLiteral("123"), {}},
        {"Alt+A in the amount", QStringLiteral("a"), true, false, QStringLiteral("12,00"), {invalida}},
        {"a digit the box takes in its moment", QStringLiteral("3"), false, true, QStringLiteral("123,00"), {error}},
        {"two digits the box takes in its moment", QStringLiteral("34"), false, true, QStringLiteral("1234,00"),
         {error}},
        {"Return the box takes in its moment", QStringLiteral("\r"), false, true, QStringLiteral("12,00"), {error}},
        {"Esc the box takes in its moment", QStringLiteral("\x1b"), false, true, QStringLiteral("12,00"),
         {error, salir}},
    };
    for (const auto& c : casos)
    for (const Capa cambio : {Capa::Apagada, Capa::SeVa, Capa::Vuelve}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE(cambio == Capa::Apagada ? "the accessibility off all along"
                     : cambio == Capa::SeVa  ? "the screen reader stops after his 12"
                                             : "the screen reader starts after his 12");
        ASSERT_TRUE(enElImporte());
        std::optional<CapaAccesible> capa;
        if (cambio == Capa::SeVa)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("12"), responder);
        entregarPendientes();
        ASSERT_EQ(w->txtNumImporte->text(), QStringLiteral("12"));
        if (cambio == Capa::SeVa)
            capa.reset();
        else if (cambio == Capa::Vuelve)
            capa.emplace();
        // X gives his keys to `ventana` (the one with the keyboard when null).
        const auto susTeclas = [&](QWindow* ventana) {
            if (c.conAlt) {
                TeclasX::tecla(true, Qt::Key_Alt, {}, ventana);
                responder();
            }
            const Qt::KeyboardModifiers mods = c.conAlt ? Qt::AltModifier : Qt::NoModifier;
            for (const QChar t : c.teclas) {
                const int tecla = t == QLatin1Char('\r')     ? Qt::Key_Return
                                  : t == QLatin1Char('\x1b') ? Qt::Key_Escape
                                                             : QTest::asciiToKey(char(t.unicode()));
                for (const bool pulsa : {true, false}) {
                    TeclasX::tecla(pulsa, tecla, QString(t), ventana, mods);
                    responder();
                }
            }
            if (c.conAlt) {
                TeclasX::tecla(false, Qt::Key_Alt, {}, ventana, Qt::AltModifier);
                responder();
            }
        };
        QStringList vistas;
        bool sobreOtra = false;
        bool respondida = true;
        for (const QString& texto : c.cajas)
            MsgBox::nextAnswer([&, texto](const MsgBox::Shown& s) {
                vistas << s.text;
                // His window is modal, as the program opens it: no box.
                const QWidget* arriba = QApplication::activeModalWidget();
                sobreOtra = sobreOtra || (arriba && arriba != w.get());
                if (s.text != error)
                    return texto == salir ? vb::vbNo : vb::vbOK;
                respondida = false;
                // The box for real: his key comes in its moment.
                QTimer::singleShot(0, qApp, [&] {
                    const QPointer<QWidget> caja = QApplication::activeModalWidget();
                    if (!qobject_cast<QMessageBox*>(caja.data())) {
                        ADD_FAILURE() << "no box up";
                        return;
                    }
                    caja->activateWindow();
                    QCoreApplication::processEvents();
                    Reloj::avanzar(40);
                    susTeclas(caja->windowHandle());
                    EXPECT_TRUE(caja && caja->isVisible()) << "his keys answered the box";
                    // He reads the box and answers it.
                    Reloj::avanzar(OrigenTeclas::kSinVerMs);
                    if (caja && caja->isVisible())
                        for (const bool pulsa : {true, false}) {
                            TeclasX::tecla(pulsa, Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                            responder();
                        }
                    respondida = !caja || !caja->isVisible();
                    if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible())
                        d->reject();
                });
                DialogosQt().mensaje(s.text, s.style, s.title, w.get());
                return vb::vbOK;
            });
        if (c.aLaCaja)
            lectora()->error(12, QStringLiteral("Atasco de papel"));
        else
            susTeclas(nullptr);
        entregarPendientes();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->CmdxAceptar->isDown(); }, 1000));
        entregarPendientes();
        EXPECT_TRUE(respondida) << "his Return after the moment answered the box";
        if (w->isVisible() && !w->isActiveWindow()) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        responder();
        entregarPendientes();
        // Nothing of his waits for a copy still.
        dejarPasar(int(OrigenTeclas::kEnCaminoMs));
        entregarPendientes();
        EXPECT_EQ(vistas, c.cajas);
        EXPECT_FALSE(sobreOtra) << "a box came over another";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->txtNumImporte->text(), c.importe);
        if (MsgBox::pendingAnswers() > 0)
            MsgBox::reset();
        cerrarVentana();
    }
}

// A box up over the document: the screen reader stops while he reads it
// (or stays on, or was never on) and his Return answers it. His answer is
// his whether the layer heard it or not: while what it does runs (a window
// closing on his Sí), the program knows the box closed on his key, and
// what would come inside his answer (a read's refusal) waits for his
// moment.
TEST_F(TeclasAlIrseLaCapa, HisAnswerToABoxIsHisOnceTheLayerStopped)
{
    enum class Capa { Apagada, Encendida, SeVa };
    for (const Capa cambio : {Capa::Apagada, Capa::Encendida, Capa::SeVa}) {
        SCOPED_TRACE(cambio == Capa::Apagada     ? "the accessibility off all along"
                     : cambio == Capa::Encendida ? "the screen reader on all along"
                                                 : "the screen reader stops as he reads the box");
        ASSERT_TRUE(enElImporte());
        std::optional<CapaAccesible> capa;
        if (cambio != Capa::Apagada)
            capa.emplace();
        const auto responder = [&] {
            if (capa)
                capa->responder();
        };
        TeclasX::escribir(QStringLiteral("12"), responder);
        entregarPendientes();
        bool respondida = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> caja = QApplication::activeModalWidget();
                if (!qobject_cast<QMessageBox*>(caja.data())) {
                    ADD_FAILURE() << "no box up";
                    return;
                }
                caja->activateWindow();
                QCoreApplication::processEvents();
                // He reads it; the screen reader may stop meanwhile.
                Reloj::avanzar(1000);
                OrigenTeclas::revisar();
                QCoreApplication::processEvents();
                if (cambio == Capa::SeVa)
                    capa.reset();
                for (const bool pulsa : {true, false}) {
                    TeclasX::tecla(pulsa, Qt::Key_Return, QStringLiteral("\r"), caja->windowHandle());
                    responder();
                }
                respondida = !caja || !caja->isVisible();
                if (auto* d = qobject_cast<QDialog*>(caja.data()); d && d->isVisible())
                    d->reject();
            });
            return DialogosQt().mensaje(s.text, s.style, s.title, w.get());
        });
        MsgBox::Show(QStringLiteral("Error: 12 Atasco de papel"), vb::vbOKOnly, QStringLiteral("Talvenor"), w.get());
        EXPECT_TRUE(respondida) << "his Return answered the box";
        EXPECT_TRUE(Comunica::enSuRespuesta()) << "the box is not known to have closed on his key";
        entregarPendientes();
        if (MsgBox::pendingAnswers() > 0)
            MsgBox::reset();
        cerrarVentana();
    }
}

} // namespace
