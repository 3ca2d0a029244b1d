#include "EntradaFixture.h"

#include "Coleccion.h"
#include "DigitosControl.h"
#include "EntradaX.h"
#include "LectoraPrueba.h"
#include "Reloj.h"
#include "TeclaSostenida.h"
#include "TeclasTrasLectura.h"
#include "fpSpread.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QToolButton>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// Typing as a clerk types: keys go to the box that has the focus, the next
// key is often pressed before the last one is released, and keys can arrive
// in a burst before the window has run anything it queued. No key may be
// dropped or land two boxes on; a box the window sends the clerk to has its
// text selected, and the first key replaces it.
namespace {

class TecleoTalon : public EntradaFixture {
protected:
    TecleoTalon() { m_comoElPrograma = true; }
    static inline const QString kPregunta = QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?");
    static QWidget* destino()
    {
        QWidget* f = QApplication::focusWidget();
        EXPECT_NE(f, nullptr) << "no box has the focus";
        return f;
    }
    static void pulsar(QChar c) { QTest::keyPress(destino(), char(c.unicode())); }
    static void soltar(QChar c) { QTest::keyRelease(destino(), char(c.unicode())); }

    /// Typing at a person's pace, the window running what it queued between
    /// any two events; the key after each of `llenan` (the keys that fill a
    /// box) is pressed before that key is released.
    void solapado(const QString& texto, std::initializer_list<qsizetype> llenan)
    {
        const auto llena = [&](qsizetype i) { return std::find(llenan.begin(), llenan.end(), i) != llenan.end(); };
        bool pulsada = false; // pressed with the key before it
        for (qsizetype i = 0; i < texto.size(); ++i) {
            if (!pulsada) {
                pulsar(texto.at(i));
                entregarPendientes();
            }
            pulsada = llena(i) && i + 1 < texto.size();
            if (pulsada) {
                pulsar(texto.at(i + 1));
                entregarPendientes();
            }
            soltar(texto.at(i));
            entregarPendientes();
        }
    }
    /// Every key pressed and released before the window runs what it queued.
    static void rafaga(const QString& texto)
    {
        for (const QChar c : texto) {
            pulsar(c);
            soltar(c);
        }
    }
    /// Every key pressed, then every key released, all in one burst.
    static void pulsacionesYSueltas(const QString& texto)
    {
        for (const QChar c : texto)
            pulsar(c);
        for (const QChar c : texto)
            soltar(c);
    }
    /// Types `texto` key by key into the box that has the focus, letting the
    /// window run what it queued after each key.
    void escribir(const QString& texto)
    {
        for (const QChar c : texto) {
            pulsar(c);
            soltar(c);
            entregarPendientes();
        }
    }

    /// The next message box as a real one: while it is up the window loses
    /// the focus, and gets it back when the box closes.
    void esperaComoCaja(const QString& texto, int boton = vb::vbOK)
    {
        MsgBox::nextAnswer([this, texto, boton](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, texto);
            QWidget caja;
            caja.setObjectName(QStringLiteral("cajaMensaje"));
            caja.resize(200, 80);
            caja.show();
            caja.activateWindow();
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activeWindow(), &caja);
            caja.hide();
            w->activateWindow();
            QCoreApplication::processEvents();
            return boton;
        });
    }

    /// A delivery of the reader: a cheque drawn on the first account, with
    /// or without its due date.
    static Coleccion lecturaCheque(const QString& fechaVto, const QString& numDoc = QStringLiteral("0000777"),
                                   const QString& c = cuentaUno())
    {
        return lecturaDeCuenta(numDoc, QStringLiteral("40.000,00"), QStringLiteral("4200"), fechaVto, c);
    }
    QString cuentaEnCajas() const
    {
        return w->txtEntidad->text() + w->txtOficina->text() + w->txtDC->text() + w->txtNumCuenta->text();
    }
    static QString nombre(const QWidget* c) { return c ? c->objectName() : QStringLiteral("(none)"); }

    /// Keys the clerk has typed that wait in the window's queue, as the
    /// display server's do until the program reads them.
    void enCola(const QString& texto)
    {
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        for (const QChar c : texto) {
            const char letra = char(c.unicode());
            const int tecla = QTest::asciiToKey(letra);
            QCoreApplication::postEvent(ventana, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(ventana, new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c)));
        }
    }
    /// The next message box, whose text begins with `comienzo`, as a real
    /// modal one: while it is up, input to the window under it is refused,
    /// and the window is active again when it closes.
    void esperaComoCajaModal(const QString& comienzo)
    {
        MsgBox::nextAnswer([this, comienzo](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.startsWith(comienzo)) << s.text.toStdString();
            QWidget caja;
            caja.setObjectName(QStringLiteral("cajaMensaje"));
            caja.setWindowModality(Qt::ApplicationModal);
            caja.resize(200, 80);
            caja.show();
            caja.activateWindow();
            QCoreApplication::processEvents();
            caja.hide();
            w->activateWindow();
            QCoreApplication::processEvents();
            return vb::vbOK;
        });
    }

    /// A key held down as X delivers it: its press, then a release and a
    /// press marked as repeats, then its release. `aSuPaso`: the window runs
    /// what it queued between any two events, as it does while a clerk holds
    /// a key; otherwise they come in one burst.
    void mantener(char c, int pulsaciones, bool aSuPaso)
    {
        const auto tecla = [&](bool pulsa, bool repite) {
            teclaSostenida(c, pulsa, repite);
            if (aSuPaso)
                entregarPendientes();
        };
        tecla(true, false);
        for (int i = 1; i < pulsaciones; ++i) {
            tecla(false, true);
            tecla(true, true);
        }
        tecla(false, false);
        entregarPendientes();
    }
    /// One event of a key held as the window system sends it, in X's
    /// rhythm: the first repeat the repeat delay after the press, the next
    /// ones an interval apart, each as a release and a press of one stamp.
    static void teclaSostenida(char c, bool pulsa, bool repite)
    {
        ulong& instante = EntradaX::reloj();
        if (!repite)
            instante += pulsa ? 100 : 7;
        else if (!pulsa)
            instante += ultimaFueLaPulsacion() ? EntradaX::kRetardoRepeticionMs : EntradaX::kIntervaloRepeticionMs;
        ultimaFueLaPulsacion() = pulsa && !repite;
        EntradaX::tecla(pulsa ? QEvent::KeyPress : QEvent::KeyRelease, QTest::asciiToKey(c), Qt::NoModifier,
                        QString(QLatin1Char(c)), repite, instante);
    }
    static bool& ultimaFueLaPulsacion()
    {
        static bool p = false;
        return p;
    }
};

/// The three ways the keys of one typing arrive: at a person's pace with
/// the next key pressed before the one that fills a box is released, a
/// burst of presses and releases, a burst of presses and then their
/// releases.
class TecleoTalonFormas : public TecleoTalon, public ::testing::WithParamInterface<int> {
protected:
    /// Types `texto`; `llenan` are the positions of the keys that fill a box.
    void teclear(const QString& texto, std::initializer_list<qsizetype> llenan)
    {
        switch (GetParam()) {
        case 0: solapado(texto, llenan); break;
        case 1: rafaga(texto); break;
        default: pulsacionesYSueltas(texto); break;
        }
        entregarPendientes();
    }
};

TEST_P(TecleoTalonFormas, TheOfficeKeepsItsFirstDigit)
{
    abrir(kOEN);
    ASSERT_EQ(foco(), w->txtEntidad);
    teclear(QStringLiteral("00491500"), {3, 7});
    EXPECT_EQ(w->txtEntidad->text(), QStringLiteral("0049"));
    EXPECT_EQ(w->txtOficina->text(), QStringLiteral("1500"));
    EXPECT_EQ(w->txtDC->text(), QString());
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtDC")) << "one move for each full box";
}

TEST_P(TecleoTalonFormas, TheAccountNumberAndTheAmountKeepEveryKey)
{
    abrir(kOEN);
    const QString c = cuentaUno();
    teclear(c + QStringLiteral("150,00"), {3, 7, 9, 19});
    EXPECT_EQ(cuentaEnCajas(), c);
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("UNO")) << "the account was looked up";
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("150,00")) << "the amount's first digit is not lost";
    EXPECT_EQ(w->txtImporteBis->text(), QStringLiteral("150,00"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_P(TecleoTalonFormas, TheNumberCodeAndCheckDigitsKeepEveryKey)
{
    abrir(kOEN);
    const QString numero = QStringLiteral("1234567");
    const QString codigo = QStringLiteral("4200");
    const QString dNumero = Globals::strDigitoControlDocumento(codigo + numero);
    const QString dCodigo = Globals::strDigitoControlEntidad(codigo);
    w->txtNumDoc->setFocus();
    entregarPendientes();
    teclear(numero + dNumero + codigo + dCodigo, {6, 7, 11, 12});
    EXPECT_EQ(w->txtNumDoc->text(), numero);
    EXPECT_EQ(w->txtChkDocumento->text(), dNumero);
    EXPECT_EQ(w->cboCodDoc->currentText(), codigo);
    EXPECT_EQ(w->txtChkCodDoc->text(), dCodigo);
    EXPECT_EQ(nombre(foco()), QStringLiteral("dtpFecha")) << "the code's check digit moves on once";
}

TEST_P(TecleoTalonFormas, TheCustomerAndReferenceBoxesKeepEveryKey)
{
    abrir(kOEN);
    w->txtNumFactura->setFocus();
    entregarPendientes();
    // Twelve characters fill the invoice number; the rest is the concept.
    teclear(QStringLiteral("FACTURA00001CONCEPTO"), {11});
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("FACTURA00001"));
    EXPECT_EQ(w->txtConceptoFactura->text(), QStringLiteral("CONCEPTO"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtConceptoFactura"));

    w->txtTelefonoCli->setFocus();
    entregarPendientes();
    // Nine digits fill the telephone; the rest is the mobile.
    teclear(QStringLiteral("912345678612"), {8});
    EXPECT_EQ(w->txtTelefonoCli->text(), QStringLiteral("912345678"));
    EXPECT_EQ(w->txtMovilCli->text(), QStringLiteral("612"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtMovilCli"));
}

TEST_P(TecleoTalonFormas, AKeyTheAmountRefusesStaysInTheNumber)
{
    // An eleventh integer digit and a third decimal go on into the number,
    // and the keys after them follow them there.
    struct Caso {
        const char* nombre;
        QString importe;
        QString mostrado;
    };
    const Caso casos[] = {
        {"an eleventh integer digit", QStringLiteral("1234567890"), QStringLiteral("1.234.567.890,00")},
        {"a third decimal", QStringLiteral("150,00"), QStringLiteral("150,00")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir(kOEN);
        w->txtNumImporte->setFocus();
        entregarPendientes();
        const qsizetype llevada = c.importe.size();
        teclear(c.importe + QStringLiteral("1234567"), {llevada, llevada + 6});
        EXPECT_EQ(w->txtNumImporte->text(), c.mostrado);
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("1234567")) << "the carried key is not replaced";
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtChkDocumento")) << "the full number moves on";
        w.reset();
    }
}

TEST_P(TecleoTalonFormas, AKeyTheReferenceAmountRefusesStaysInTheCustomerKey)
{
    abrir(kOEN);
    EntradaFixture::teclear(w->txtNombreCli, QStringLiteral("X"));
    w->txtImporteFactura->setFocus();
    entregarPendientes();
    teclear(QStringLiteral("12,34KZ"), {5});
    EXPECT_EQ(w->txtImporteFactura->text(), QStringLiteral("12,34"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtClaveCli"));
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("KZ"));
}

INSTANTIATE_TEST_SUITE_P(Formas, TecleoTalonFormas, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0   ? "Solapado"
                                                : i.param == 1 ? "Rafaga"
                                                               : "PulsacionesYSueltas");
                         });

TEST_F(TecleoTalon, AKeyInAFullBoxMovesOnFirstAndGoesToTheNextBox)
{
    abrir(kOEN);
    escribir(QStringLiteral("0049"));
    // The office full, its move not run yet: the next key goes on with it.
    w->txtOficina->setFocus();
    entregarPendientes();
    rafaga(QStringLiteral("15002"));
    entregarPendientes();
    EXPECT_EQ(w->txtOficina->text(), QStringLiteral("1500"));
    EXPECT_EQ(w->txtDC->text(), QStringLiteral("2"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtDC"));
}

TEST_F(TecleoTalon, ATabIntoAFullBoxMovesOneBoxOn)
{
    abrir(kOET, kTalonOET);
    w->txtOficina->setFocus();
    w->txtOficina->selectAll();
    entregarPendientes();
    // The stored office typed again: the first change, and the move on.
    escribir(cuentaUno().mid(4, 4));
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtDC"));
    EXPECT_EQ(w->txtDC->selectedText(), w->txtDC->text());
    // The Tab's release lands in the full box it moved to.
    QTest::keyPress(destino(), Qt::Key_Tab);
    entregarPendientes();
    QTest::keyRelease(destino(), Qt::Key_Tab);
    entregarPendientes();
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumCuenta")) << "the box is not skipped";
    EXPECT_EQ(w->txtNumCuenta->selectedText(), w->txtNumCuenta->text());
    escribir(QStringLiteral("1234567890"));
    EXPECT_EQ(w->txtNumCuenta->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
}

TEST_F(TecleoTalon, AfterTheAdvanceADigitReplacesTheSelectedCheckDigit)
{
    abrir(kOEN);
    const QString codigo = QStringLiteral("4200");
    const QString dCodigo = Globals::strDigitoControlEntidad(codigo);
    const QString malo = QString::number((dCodigo.toInt() + 1) % 10);
    w->cboCodDoc->setFocus();
    entregarPendientes();
    escribir(codigo + malo);
    ASSERT_EQ(w->txtChkCodDoc->text(), malo);
    ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));

    // Back to the code: the clerk types it again over its selected text,
    // and the advance takes him to the check digit with its digit selected.
    QTest::keyClick(destino(), Qt::Key_Backtab);
    QTest::keyClick(destino(), Qt::Key_Backtab);
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("cboCodDoc"));
    escribir(codigo);
    EXPECT_EQ(w->cboCodDoc->currentText(), codigo) << "the typed code replaces the selected one";
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtChkCodDoc"));
    EXPECT_EQ(w->txtChkCodDoc->selectedText(), malo);
    escribir(dCodigo);
    EXPECT_EQ(w->txtChkCodDoc->text(), dCodigo) << "the digit replaces the selected one";
    EXPECT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));

    // The same over the number's check digit after the number's advance.
    const QString numero = QStringLiteral("1234567");
    const QString dNumero = Globals::strDigitoControlDocumento(codigo + numero);
    w->txtNumDoc->setFocus();
    entregarPendientes();
    escribir(numero + QString::number((dNumero.toInt() + 1) % 10));
    QTest::keyClick(destino(), Qt::Key_Backtab);
    QTest::keyClick(destino(), Qt::Key_Backtab);
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumDoc"));
    escribir(numero);
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtChkDocumento"));
    escribir(dNumero);
    EXPECT_EQ(w->txtChkDocumento->text(), dNumero);
    EXPECT_EQ(nombre(foco()), QStringLiteral("cboCodDoc"));
}

TEST_F(TecleoTalon, ACheckDigitErrorSendsTheClerkToTheSelectedDigit)
{
    abrir(kOET);
    const QString numero = QStringLiteral("0000901");
    const QString codigo = QStringLiteral("4200");
    const QString dCodigo = Globals::strDigitoControlEntidad(codigo);
    teclearDocumento(cuentaUno(), QStringLiteral("100"), codigo, numero);
    // A wrong code check digit, typed over the right one.
    w->txtChkCodDoc->setFocus();
    w->txtChkCodDoc->selectAll();
    QTest::keyClick(w->txtChkCodDoc, Qt::Key_Backspace);
    QTest::keyClick(w->txtChkCodDoc, char('0' + (dCodigo.toInt() + 1) % 10));
    entregarPendientes();
    esperaComoCaja(QStringLiteral("El dígito de control del Código de Documento no es válido."));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(guardados(numero), 0);
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtChkCodDoc"));
    EXPECT_TRUE(w->txtChkCodDoc->hasSelectedText()) << "the box the window sends the clerk to is selected";
    escribir(dCodigo);
    EXPECT_EQ(w->txtChkCodDoc->text(), dCodigo);
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(guardados(numero), 1);
}

TEST_F(TecleoTalon, AfterADueDateErrorTheTypedDateReplacesTheSelectedOne)
{
    abrir(kOET);
    const QString numero = QStringLiteral("0000902");
    teclearDocumento(cuentaUno(), QStringLiteral("100"), QStringLiteral("4200"), numero);
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
    // A day too late, typed; then the save by its key, the focus still in the date.
    escribir(QStringLiteral("24032026"));
    ASSERT_EQ(w->dtpFecha->date(), QDate(2026, 3, 24));
    esperaComoCaja(QStringLiteral("La Fecha de Vencimiento del Talón es incorrecta, no puede ser superior\r"
                                  "al siguiente día habil de la fecha de proceso de la remesa."));
    QTest::keyClick(destino(), Qt::Key_A, Qt::AltModifier);
    // The button's key presses it once its press has been shown.
    ASSERT_TRUE(QTest::qWaitFor([] { return !shown().isEmpty(); }, 5000));
    EXPECT_EQ(guardados(numero), 0);
    ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
    escribir(QStringLiteral("20032026"));
    EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 20)) << "the typed digits replace the date";
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(guardados(numero), 1);
}

// He types "2" into the day of the due date and saves by Aceptar's key, the
// day still open ("2/03/2026", more digits could follow): the document is
// stored due on the day he sees, as after a Tab closed the day. The same
// when his window lost the keyboard and got it back meanwhile, which leaves
// the day open.
TEST_F(TecleoTalon, TheDueDateStoredIsTheDayHeSeesWhenHeSavesWithTheDayOpen)
{
    const struct {
        const char* caso;
        std::function<void()> antes; // after his "2", before his Alt+A
    } casos[] = {
        {"a Tab closed the day first", [] { QTest::keyClick(destino(), Qt::Key_Tab); }},
        {"Alt+A at once", [] {}},
        {"the keyboard away to another program and back",
         [this] {
             for (QWindow* toma : {static_cast<QWindow*>(nullptr), w->windowHandle()}) {
                 QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(
                     toma, Qt::ActiveWindowFocusReason);
                 QWindowSystemInterface::flushWindowSystemEvents();
             }
             entregarPendientes();
             ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
             ASSERT_EQ(w->dtpFecha->text(), QStringLiteral("2/03/2026")) << "the day is still open";
         }},
    };
    int n = 910;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString numero = QStringLiteral("0000") + QString::number(++n);
        abrir(kOEN);
        teclearDocumento(cuentaUno(), QStringLiteral("40000"), QStringLiteral("4200"), numero);
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
        escribir(QStringLiteral("2"));
        ASSERT_EQ(w->dtpFecha->text(), QStringLiteral("2/03/2026"));
        c.antes();
        QTest::keyClick(destino(), Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return guardados(numero) == 1; }, 5000));
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT FecVto FROM Talones WHERE NumDoc = ?"), {numero});
        EXPECT_EQ(rs.value(0).toString(), QStringLiteral("2026-03-02"));
        w.reset();
    }
}

TEST_F(TecleoTalon, TheAmountTheCustomerChoiceSendsTheClerkToIsSelected)
{
    abrir(kOEN);
    w->txtNumImporte->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("250"));
    // The shared account's two holders: the choice ends in the amount.
    const QString c = cuentaCompartida();
    w->txtEntidad->setFocus();
    entregarPendientes();
    escribir(c);
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    w->sprClientes->SetActiveCell(1, 1);
    emit w->sprClientes->Click(1, 1);
    QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
    EXPECT_EQ(w->txtNumImporte->selectedText(), w->txtNumImporte->text());
    escribir(QStringLiteral("75"));
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("75"));
}

TEST_F(TecleoTalon, ACarriedKeyGoesAfterTheCustomerKeysCharactersWithTheCaretAfterIt)
{
    abrir(kOEN);
    teclear(w->txtClaveCli, QStringLiteral("CL"));
    teclear(w->txtNombreCli, QStringLiteral("X"));
    w->txtImporteFactura->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("15,00I"));
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtClaveCli"));
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("CLI"));
    EXPECT_FALSE(w->txtClaveCli->hasSelectedText());
    EXPECT_EQ(w->txtClaveCli->cursorPosition(), 3);
    escribir(QStringLiteral("1"));
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("CLI1"));
}

TEST_F(TecleoTalon, ADeliveryBetweenTwoKeysWaitsForTheAmountHeTypes)
{
    // The delivery arrives after the press of a key: before its release, or
    // with the next key already down. It would replace the amount he types
    // by hand: it waits in the reader, and every key of his stays in his box.
    for (const bool solapada : {false, true}) {
        SCOPED_TRACE(solapada ? "the next key already down" : "before the key's release");
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        w->txtNumImporte->setFocus();
        entregarPendientes();
        escribir(QStringLiteral("25"));
        pulsar(QLatin1Char('0'));
        entregarPendientes();
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
        entregarPendientes();
        if (solapada) {
            pulsar(QLatin1Char('5'));
            entregarPendientes();
            soltar(QLatin1Char('0'));
            soltar(QLatin1Char('5'));
        } else {
            soltar(QLatin1Char('0'));
            entregarPendientes();
            escribir(QStringLiteral("5"));
        }
        entregarPendientes();
        escribir(QStringLiteral("6"));
        EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("25056")) << "his amount, every key of it";
        EXPECT_EQ(w->txtNumDoc->text(), QString()) << "nothing of the read mixes with his document";
        EXPECT_EQ(cuentaEnCajas(), QString());
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
        EXPECT_EQ(lectora()->pendientes(), 1) << "the read waits in the reader";
        // The window goes without his document saved: the read is refused by name.
        espera(QStringLiteral("El talón número 0000777 de 40.000,00 euros leído por la lectora no se ha grabado. "
                              "Vuelva a pasarlo por la lectora."),
               vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
        w.reset();
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    }
}

TEST_F(TecleoTalon, AfterADeliveryWithoutADueDateTheClerkTypesIt)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->txtNumImporte->setFocus();
    entregarPendientes();
    lectora()->documento(lecturaCheque(QString()));
    entregarPendientes();
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("4200"));
    ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
    // He has seen the read.
    dejarPasar(int(TeclasTrasLectura::kSinVerMs) + 1);
    escribir(QStringLiteral("25032026"));
    EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 25)) << "the date the read left to the clerk takes his keys";
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777"));
}

TEST_F(TecleoTalon, AKeyHeldUntilItFillsABoxMovesOnAtItsRelease)
{
    // As X delivers a held key: its press, then a release and a press for
    // each repeat, then the release when the clerk lets it go.
    const auto mantener = [](char c, int pulsaciones) {
        const auto tecla = [c](bool pulsa, bool repite) { teclaSostenida(c, pulsa, repite); };
        tecla(true, false);
        for (int i = 1; i < pulsaciones; ++i) {
            tecla(false, true);
            tecla(true, true);
        }
        tecla(false, false);
    };
    struct Caso {
        const char* caja;
        char tecla;
        int pulsaciones;
        const char* destino;
        QStringList textos; // the office, the check digits, the number
    };
    const Caso casos[] = {
        {"txtOficina", '1', 4, "txtDC", {QStringLiteral("1111"), QString(), QString()}},
        // The repeats after the office is full are dropped, not carried on.
        {"txtOficina", '1', 6, "txtDC", {QStringLiteral("1111"), QString(), QString()}},
        {"txtNumCuenta", '7', 10, "txtNumImporte", {QString(), QString(), QStringLiteral("7777777777")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caja) + " " + std::to_string(c.pulsaciones));
        abrir(kOEN);
        w->findChild<QLineEdit*>(QLatin1String(c.caja))->setFocus();
        entregarPendientes();
        mantener(c.tecla, c.pulsaciones);
        entregarPendientes();
        EXPECT_EQ(QStringList({w->txtOficina->text(), w->txtDC->text(), w->txtNumCuenta->text()}), c.textos);
        EXPECT_EQ(nombre(foco()), QLatin1String(c.destino)) << "a full box moves on at the key's release";
        w.reset();
    }
    // The customer's telephone the same.
    abrir(kOEN);
    w->txtTelefonoCli->setFocus();
    entregarPendientes();
    mantener('6', 9);
    entregarPendientes();
    EXPECT_EQ(w->txtTelefonoCli->text(), QStringLiteral("666666666"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtMovilCli"));
}

TEST_F(TecleoTalon, ADeliveryWhileTypingAReferenceLeavesTheClerkInHisBox)
{
    // The delivery comes after a key's release, or between its press and
    // its release; the clerk goes on typing in the same box.
    struct Caso {
        const char* caja;
        QString antes, despues, texto;
    };
    const Caso casos[] = {
        {"txtNumFactura", QStringLiteral("FAC"), QStringLiteral("T-1"), QStringLiteral("FACT-1")},
        {"txtConceptoFactura", QStringLiteral("PAG"), QStringLiteral("O MARZO"), QStringLiteral("PAGO MARZO")},
        {"txtImporteFactura", QStringLiteral("15"), QStringLiteral(",50"), QStringLiteral("15,50")},
    };
    for (const bool entreTeclas : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.caja) + (entreTeclas ? " before the key's release" : " after the key"));
            abrir(kOEN);
            ASSERT_NE(lectora(), nullptr);
            auto* caja = w->findChild<QLineEdit*>(QLatin1String(c.caja));
            caja->setFocus();
            entregarPendientes();
            escribir(c.antes.chopped(1));
            pulsar(c.antes.back());
            entregarPendientes();
            if (!entreTeclas) {
                soltar(c.antes.back());
                entregarPendientes();
            }
            lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
            entregarPendientes();
            if (entreTeclas) {
                soltar(c.antes.back());
                entregarPendientes();
            }
            escribir(c.despues);
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
            EXPECT_EQ(cuentaEnCajas(), cuentaUno());
            EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("UNO"));
            EXPECT_EQ(nombre(foco()), QLatin1String(c.caja)) << "the clerk stays in his box";
            EXPECT_EQ(caja->text(), c.texto) << "his next keys follow his first";
            EXPECT_FALSE(caja->hasSelectedText());
            cerrarVentana();
        }
    }
}

TEST_F(TecleoTalon, AReferenceTypedAcrossADeliveryIsStoredWhole)
{
    // The simulated reader, whose reads leave their scans.
    const QString c = cuentaUno();
    usarSimulador(("DATOS;Entidad=" + c.mid(0, 4) + ";Oficina=" + c.mid(4, 4) + ";Cuenta=" + c.mid(10)
                   + ";Importe=40.000,00;NumDoc=0000779;TipoDoc=4200;FechaVto=20/03/2026\n")
                      .toUtf8());
    abrir(kOEN);
    w->txtNumFactura->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("FAC"));
    w->CmdIniciar->click();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000779"));
    escribir(QStringLiteral("T-1"));
    EntradaFixture::teclear(w->txtImporteFactura, QStringLiteral("40000"));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT M.NumFact FROM Multireferencia M JOIN Talones T "
                                                     "ON T.IdTalon = M.IdTalon WHERE T.NumDoc = '0000779'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("FACT-1"));
}

TEST_F(TecleoTalon, ATwoHolderDeliveryWaitsWhileTheClerkTypesInTheReferencesGrid)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    QTest::mouseClick(w->cmdMultiRefer, Qt::LeftButton);
    QTest::mouseClick(w->cmdAltaRef, Qt::LeftButton);
    fpSpread* g = w->sprMultiReferencias;
    ASSERT_EQ(g->ActiveRow(), 1);
    escribir(QStringLiteral("FA"));
    ASSERT_TRUE(g->EditMode());
    lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000777"), cuentaCompartida()));
    entregarPendientes();
    EXPECT_EQ(cuentaEnCajas(), cuentaCompartida()) << "the read is applied";
    EXPECT_TRUE(w->fraMultiReferencia->isVisible()) << "his panel stays";
    EXPECT_FALSE(w->fraListaCliente->isVisible());
    EXPECT_TRUE(g->EditMode()) << "his editor stays open";
    escribir(QStringLiteral("C-9"));
    QTest::keyClick(destino(), Qt::Key_Tab);
    entregarPendientes();
    EXPECT_EQ(g->GetText(1, 1), QStringLiteral("FAC-9"));
    g->SetActiveCell(3, 1);
    escribir(QStringLiteral("10"));
    QTest::keyClick(destino(), Qt::Key_Return);
    entregarPendientes();
    EXPECT_FALSE(w->fraListaCliente->isVisible()) << "the choice waits while he is in his grid";

    // Back on the document, the look-up's choice of holder opens.
    QTest::mouseClick(w->cmdAceptarMultiRefer, Qt::LeftButton);
    entregarPendientes();
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("FAC-9"));
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    EXPECT_EQ(w->sprClientes->MaxRows(), 2);
}

TEST_F(TecleoTalon, ATwoHolderDeliveryWaitsWhileTheClerkIsInHisBox)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->txtNumFactura->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("FAC"));
    lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000777"), cuentaCompartida()));
    entregarPendientes();
    escribir(QStringLiteral("T-1"));
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("FACT-1"));
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumFactura"));
    EXPECT_FALSE(w->fraListaCliente->isVisible());
    // Leaving his box, he gets the choice of holder.
    QTest::keyClick(destino(), Qt::Key_Tab);
    entregarPendientes();
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    EXPECT_EQ(w->sprClientes->MaxRows(), 2);
}

// Aceptar with a choice of holder waiting: the choice comes first, whatever
// the generic customer's setting, and nothing is checked or stored.
TEST_F(TecleoTalon, AWaitingChoiceOfHolderComesBeforeTheSave)
{
    const struct {
        const char* generico;
        QString numero;
    } casos[] = {{"N", QStringLiteral("0000777")}, {"S", QStringLiteral("0000778")}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("Generico Error ") + c.generico);
        gstrGenericoError = QString::fromLatin1(c.generico);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        // The read's scans, as the reader leaves them.
        for (const char* lado : {"ANV", "REV"}) {
            QFile f(QDir(rutaImagenes).filePath(QLatin1String(lado) + cuentaCompartida().left(4)
                                                + c.numero + QStringLiteral(".TIF")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("escaneo");
        }
        w->txtImporteFactura->setFocus();
        entregarPendientes();
        escribir(QStringLiteral("400"));
        lectora()->documento(
            lecturaCheque(QStringLiteral("20/03/2026"), c.numero, cuentaCompartida()));
        entregarPendientes();
        escribir(QStringLiteral("00"));
        ASSERT_FALSE(w->fraListaCliente->isVisible()) << "the choice waits while he is in his box";
        QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
        entregarPendientes();
        EXPECT_TRUE(shown().isEmpty()) << "no check ran";
        EXPECT_EQ(guardados(c.numero), 0);
        ASSERT_TRUE(w->fraListaCliente->isVisible()) << "the choice of holder comes first";
        EXPECT_EQ(w->sprClientes->MaxRows(), 2);
        // His choice made, the document is stored with it.
        QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
        entregarPendientes();
        ASSERT_FALSE(w->fraListaCliente->isVisible());
        const QString elegido = w->txtClaveCli->text();
        EXPECT_TRUE(elegido == QLatin1String("COMP1") || elegido == QLatin1String("COMP2")) << elegido.toStdString();
        QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
        entregarPendientes();
        EXPECT_TRUE(shown().isEmpty());
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT C.IdCliente FROM Talones T JOIN Cuentas_Cliente C "
                                                         "ON C.IdCuentaCliente = T.IdCuentaCliente "
                                                         "WHERE T.NumDoc = ?"),
                                          {c.numero});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(0).toString(), elegido);
        w.reset();
    }
}

TEST_F(TecleoTalon, ATwoHolderDeliveryLeavesTheCustomerListTheClerkOpened)
{
    // He then leaves his list without a choice, or with his own.
    for (const bool elige : {false, true}) {
        SCOPED_TRACE(elige ? "his own choice" : "no choice");
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
        ASSERT_TRUE(w->fraListaCliente->isVisible());
        fpSpread* g = w->sprClientes;
        const int filas = g->MaxRows();
        ASSERT_GT(filas, 4);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(destino(), Qt::Key_Down);
        entregarPendientes();
        ASSERT_EQ(g->ActiveRow(), 4);
        const QString elegido = g->GetText(1, 4);
        ASSERT_EQ(w->lblCodCli->text(), elegido);
        lectora()->documento(
            lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000777"), cuentaCompartida()));
        entregarPendientes();
        EXPECT_EQ(cuentaEnCajas(), cuentaCompartida()) << "the read is applied";
        EXPECT_EQ(g->MaxRows(), filas) << "his list stays";
        EXPECT_EQ(g->ActiveRow(), 4) << "his row stays";
        EXPECT_EQ(w->lblCodCli->text(), elegido) << "his choice stays";
        EXPECT_EQ(foco(), g);

        if (elige) {
            // His customer, keeping the read account: the look-up's choice is answered.
            espera(QStringLiteral("¿Desea sustituir la cuenta actual del documento por la elegida en la selección "
                                  "de cliente?"),
                   vb::vbNo, QStringLiteral("Eleccion de cliente"));
            QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
            entregarPendientes();
            EXPECT_FALSE(w->fraListaCliente->isVisible());
            EXPECT_EQ(w->txtClaveCli->text(), elegido);
            EXPECT_EQ(cuentaEnCajas(), cuentaCompartida());
        } else {
            // Leaving his list without a choice, he gets the look-up's.
            QTest::keyClick(destino(), Qt::Key_Escape);
            entregarPendientes();
            ASSERT_TRUE(w->fraListaCliente->isVisible());
            EXPECT_EQ(g->MaxRows(), 2);
        }
        cerrarVentana();
    }
}

TEST_F(TecleoTalon, AHeldKeysRepeatsIntoAFullBoxAreDropped)
{
    struct Caso {
        const char* caja;
        char tecla;
        const char* destino;
        QStringList textos; // the box, the next one
        const char* siguiente;
    };
    const Caso casos[] = {
        {"txtOficina", '5', "txtDC", {QStringLiteral("5555"), QString()}, "txtDC"},
        {"txtNumCuenta", '5', "txtNumImporte", {QStringLiteral("5555555555"), QString()}, "txtNumImporte"},
        {"txtNumDoc", '5', "txtChkDocumento", {QStringLiteral("5555555"), QString()}, "txtChkDocumento"},
        // The amount is not full without its decimals: the clerk stays to type them.
        {"txtNumImporte", '5', "txtNumImporte", {QStringLiteral("5555555555"), QString()}, "txtNumDoc"},
        {"txtNumFactura", 'A', "txtConceptoFactura", {QStringLiteral("AAAAAAAAAAAA"), QString()},
         "txtConceptoFactura"},
        {"txtTelefonoCli", '6', "txtMovilCli", {QStringLiteral("666666666"), QString()}, "txtMovilCli"},
    };
    for (const bool aSuPaso : {true, false}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.caja) + (aSuPaso ? " at X's pace" : " in a burst"));
            abrir(kOEN);
            auto* caja = w->findChild<QLineEdit*>(QLatin1String(c.caja));
            caja->setFocus();
            entregarPendientes();
            mantener(c.tecla, 40, aSuPaso);
            EXPECT_EQ(QStringList({caja->text(), w->findChild<QLineEdit*>(QLatin1String(c.siguiente))->text()}),
                      c.textos);
            EXPECT_EQ(nombre(foco()), QLatin1String(c.destino)) << "a full box moves on at the key's release";
            w.reset();
        }
    }
}

// A key held down as X delivers it, most repeats unmarked: it types in the
// box it was pressed in and nowhere else, and a full box moves on only once
// it is let go, whether the window runs what it queued between two events or
// not.
TEST_F(TecleoTalon, AKeyHeldUnderXTypesOnlyInTheBoxItWasPressedIn)
{
    struct Caso {
        const char* caja;
        char tecla;
        const char* destino;
        QStringList textos; // office, check digits, account, amount, number
    };
    const Caso casos[] = {
        {"txtOficina", '1', "txtDC", {QStringLiteral("1111"), QString(), QString(), QString(), QString()}},
        {"txtNumImporte", '5', "txtNumImporte",
         {QString(), QString(), QString(), QStringLiteral("5555555555"), QString()}},
    };
    for (const bool aSuPaso : {true, false}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.caja) + (aSuPaso ? " at X's pace" : " in a burst"));
            abrir(kOEN);
            w->findChild<QLineEdit*>(QLatin1String(c.caja))->setFocus();
            entregarPendientes();
            mantenerTeclaComoX(c.tecla, 24, [&](int) {
                if (aSuPaso)
                    entregarPendientes();
            });
            entregarPendientes();
            EXPECT_EQ(QStringList({w->txtOficina->text(), w->txtDC->text(), w->txtNumCuenta->text(),
                                   w->txtNumImporte->text(), w->txtNumDoc->text()}),
                      c.textos);
            EXPECT_EQ(nombre(foco()), QLatin1String(c.destino));
            w.reset();
        }
    }
}

// A read without a due date moves the clerk on to the date while he holds
// a key in the office: the key's repeats do not follow him there.
TEST_F(TecleoTalon, AReadWhileHeHoldsAKeyInHisAccountWaitsAndTheKeyStaysInItsBox)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->txtOficina->setFocus();
    entregarPendientes();
    mantenerTeclaComoX('5', 24, [&](int i) {
        if (i == 2)
            lectora()->documento(lecturaCheque(QString()));
        entregarPendientes();
    });
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QString()) << "the read does not replace the account he types";
    EXPECT_EQ(cuentaEnCajas(), QStringLiteral("5555")) << "his office, full; no repeat went on";
    EXPECT_EQ(nombre(foco()), QStringLiteral("txtDC")) << "the full box moved on at the key's release";
    EXPECT_EQ(lectora()->pendientes(), 1) << "the read waits in the reader";
    espera(QStringLiteral("El talón número 0000777 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva a "
                          "pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    w.reset();
}

TEST_F(TecleoTalon, KeysTypedBeforeADeliverysBoxAppearsGoWhereTheyWereTyped)
{
    // Each box a delivery raises: over a stored document, for another
    // bank, for a document stored already.
    struct Caso {
        const char* nombre;
        double remesa, talon;
        QString numDoc;
        QString caja;
    };
    const Caso casos[] = {
        {"a stored document", kOET, kTalonOET, QStringLiteral("0000777"),
         QStringLiteral("Se está editando un talón ya existente, no se puede sobreescribir sus datos por medio de la "
                        "lectora.")},
        {"another bank", kZVT, 0, QStringLiteral("0000777"),
         QStringLiteral("El talón que se quiere procesar no pertenece a Zelvarone.")},
        {"a duplicate", kOET, 0, QStringLiteral("0000123"), QStringLiteral("El Número de Documento 0000123 ya existe")},
    };
    // The keys come before the delivery is handled, or as its box opens.
    for (const bool tratada : {false, true})
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        SCOPED_TRACE(tratada ? "the delivery handled, its box opening" : "before the delivery's turn");
        abrir(c.remesa, c.talon);
        ASSERT_NE(lectora(), nullptr);
        const QString antes = w->txtNumDoc->text();
        const qsizetype cajas = shown().size();
        w->txtConceptoFactura->setFocus();
        entregarPendientes();
        QTest::keyClick(w->txtConceptoFactura, Qt::Key_End);
        escribir(QStringLiteral("AB"));
        const QString texto = w->txtConceptoFactura->text();
        // The delivery, then keys the clerk typed before its box came up.
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), c.numDoc));
        if (tratada)
            lectora()->entregarTodo();
        enCola(QStringLiteral("CD"));
        esperaComoCajaModal(c.caja);
        entregarPendientes();
        ASSERT_EQ(shown().size(), cajas + 1);
        EXPECT_EQ(w->txtConceptoFactura->text(), texto + QStringLiteral("CD")) << "no key is lost";
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtConceptoFactura"));
        // Once the box is gone the clerk goes on in his box.
        escribir(QStringLiteral("E"));
        EXPECT_EQ(w->txtConceptoFactura->text(), texto + QStringLiteral("CDE"));
        EXPECT_EQ(w->txtNumDoc->text(), antes) << "the refused read writes nothing";
        w.reset();
    }
}

TEST_F(TecleoTalon, TheBoxOfADeliveryHandledAsTheWindowClosesIsShownOnceAsItCloses)
{
    abrir(kOET, kTalonOET);
    ASSERT_NE(lectora(), nullptr);
    lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
    // The delivery is handled, then the clerk's Esc closes the window
    // before its box came up: the refusal is still told, once, while the
    // window is on screen.
    lectora()->entregarTodo();
    ASSERT_EQ(lectora()->pendientes(), 0);
    bool visibleAlMostrar = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        visibleAlMostrar = w->isVisible();
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("Se está editando un talón ya existente")))
            << s.text.toStdString();
        return vb::vbOK;
    });
    QTest::keyClick(w->txtNumImporte, Qt::Key_Escape);
    ASSERT_FALSE(w->isVisible());
    entregarPendientes();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(visibleAlMostrar);
}

// The reader feeds while the clerk wants to close: a box a read raised
// comes after the keys and clicks already on their way, so his Esc closes
// the window instead of landing on the box; the reads then end refused by
// name as the window goes, none of them in front of his close.
TEST_F(TecleoTalon, HisEscClosesTheWindowBeforeTheBoxOfAReadAndTheNextRead)
{
    const struct {
        const char* caso;
        double remesa, talon;
        QString primera; // how the first read's box begins
    } casos[] = {
        {"a stored document refuses each read", kOET, kTalonOET,
         QStringLiteral("Se está editando un talón ya existente")},
        {"each read replaces the one before it", kOEN, 0, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(c.remesa, c.talon);
        ASSERT_NE(lectora(), nullptr);
        if (c.primera.isEmpty()) {
            lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000776")));
            entregarPendientes();
            ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000776"));
        }
        // A read handled, then his Esc before its box came up, and another
        // read behind it.
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
        lectora()->entregarTodo();
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000778")));
        for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(w->windowHandle(), new QKeyEvent(tipo, Qt::Key_Escape, Qt::NoModifier));
        const qsizetype antes = shown().size();
        bool cerrada = false;
        const auto caja = [&](const QString& comienzo) {
            MsgBox::nextAnswer([&, comienzo](const MsgBox::Shown& s) {
                EXPECT_TRUE(s.text.startsWith(comienzo)) << s.text.toStdString();
                // As a real modal box: the keys on their way would land on it.
                QWidget modal;
                modal.setWindowModality(Qt::ApplicationModal);
                modal.show();
                QCoreApplication::processEvents();
                modal.hide();
                if (s.text == kPregunta) {
                    cerrada = true;
                    return vb::vbYes;
                }
                return vb::vbOK;
            });
        };
        // The read the window took and the one behind it go together.
        if (c.primera.isEmpty()) {
            caja(kPregunta);
            caja(QStringLiteral("El talón número 0000776 "));
            caja(QStringLiteral("Estos 2 talones leídos por la lectora no se han grabado:\r- el número 0000777 de "));
        } else {
            caja(c.primera);
            caja(QStringLiteral("El talón número 0000778 "));
        }
        entregarPendientes();
        EXPECT_FALSE(w->isVisible()) << "his Esc closed the window";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        EXPECT_EQ(shown().size() - antes, c.primera.isEmpty() ? 3 : 2) << "every read named once";
        if (c.primera.isEmpty()) {
            EXPECT_TRUE(cerrada);
        }
        w.reset();
        MsgBox::reset();
    }
}

// Under X the clerk's answer to a box and his next key or click are a
// moment apart, and the event loop runs in between (here: entregarPendientes
// between them). A read that came while the box was up must not use that
// moment to put its own box in front of his Esc or his click on Cancelar:
// his close comes first and the read is refused by name as the window goes.
// Any other key of his lets the read come right after it, and so does the
// moment passing without one.
TEST_F(TecleoTalon, TheReadThatCameUnderABoxWaitsForWhatHeDoesOnceHeAnsweredIt)
{
    enum class Accion { Esc, ClicCancelar, Tab, Nada };
    const struct {
        const char* caso;
        double remesa, talon;
        Accion accion;
        bool cierra;
    } casos[] = {
        {"a stored document, then his Esc", kOET, kTalonOET, Accion::Esc, true},
        {"a stored document, then his click on Cancelar", kOET, kTalonOET, Accion::ClicCancelar, true},
        {"a stored document, then his Tab", kOET, kTalonOET, Accion::Tab, false},
        {"a stored document, and nothing for a moment", kOET, kTalonOET, Accion::Nada, false},
        {"each read replaces the one before it, then his Esc", kOEN, 0, Accion::Esc, true},
        {"each read replaces the one before it, then his click on Cancelar", kOEN, 0, Accion::ClicCancelar, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(c.remesa, c.talon);
        ASSERT_NE(lectora(), nullptr);
        const bool nuevo = c.talon == 0;
        if (nuevo) {
            lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000776")));
            entregarPendientes();
            ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000776"));
        }
        QStringList cajas;
        const auto caja = [&](bool traeOtra) {
            MsgBox::nextAnswer([&, traeOtra](const MsgBox::Shown& s) {
                cajas << s.text;
                if (traeOtra)
                    lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000778")));
                return s.text == kPregunta ? vb::vbYes : vb::vbOK;
            });
        };
        // The box of the first read; the second read comes under it.
        caja(true);
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 1);
        // As under X: the window runs what it queued before his next event.
        const qsizetype vistas = shown().size();
        entregarPendientes();
        ASSERT_EQ(shown().size(), vistas) << "a box came up in the moment after he answered";
        if (c.cierra) {
            if (nuevo)
                caja(false); // the close question
            caja(false);     // the read that came under the box, with the one he had, never stored
        } else {
            caja(false);
        }
        QWidget* enfocada = QApplication::focusWidget();
        switch (c.accion) {
        case Accion::Esc:
            QTest::keyClick(w->txtNumImporte, Qt::Key_Escape);
            break;
        case Accion::ClicCancelar:
            QTest::mouseMove(w->cmdxCancelar);
            entregarPendientes();
            QTest::mousePress(w->cmdxCancelar, Qt::LeftButton);
            entregarPendientes();
            QTest::mouseRelease(w->cmdxCancelar, Qt::LeftButton);
            break;
        case Accion::Tab:
            ASSERT_NE(enfocada, nullptr);
            QTest::keyClick(enfocada, Qt::Key_Tab);
            break;
        case Accion::Nada:
            dejarPasar(2000);
            break;
        }
        entregarPendientes();
        EXPECT_EQ(w->isVisible(), !c.cierra);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        ASSERT_FALSE(cajas.isEmpty());
        EXPECT_TRUE(cajas.last().contains(QStringLiteral("0000778"))) << cajas.last().toStdString();
        if (c.cierra && nuevo) {
            EXPECT_EQ(cajas.value(1), kPregunta);
        }
        if (c.accion == Accion::Tab) {
            EXPECT_NE(QApplication::focusWidget(), enfocada) << "his Tab was handled";
        }
        w.reset();
        MsgBox::reset();
    }
}

// The system's clock is stepped while his moment after a box runs (a time
// server's correction) and the reader sends another read: the moment is
// his time, not the clock's; neither read puts its box in front of his Esc,
// which closes the window and refuses both by name, together.
TEST_F(TecleoTalon, AClockSteppedInHisMomentAfterABoxLeavesHisEscFirst)
{
    for (const qint64 salto : {-3600, 3600}) {
        SCOPED_TRACE(salto);
        abrir(kOET, kTalonOET);
        ASSERT_NE(lectora(), nullptr);
        QStringList cajas;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            cajas << s.text;
            lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000778")));
            return vb::vbOK;
        });
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
        entregarPendientes();
        ASSERT_EQ(cajas.size(), 1);
        entregarPendientes();
        const qsizetype vistas = shown().size();
        Reloj::fijar(Reloj::ahora().addSecs(salto));
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000779")));
        entregarPendientes();
        EXPECT_EQ(shown().size(), vistas) << "a box came up in his moment";
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            cajas << s.text;
            return vb::vbOK;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        entregarPendientes();
        EXPECT_FALSE(w->isVisible()) << "his Esc closed the window";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        EXPECT_EQ(cajas.size(), 2);
        EXPECT_EQ(cajas.filter(QStringLiteral("0000778")).size(), 1) << cajas.join(u'|').toStdString();
        EXPECT_EQ(cajas.filter(QStringLiteral("0000779")).size(), 1) << cajas.join(u'|').toStdString();
        w.reset();
        MsgBox::reset();
    }
}

// The due date takes the digits typed into it however the clerk entered
// it: a click on it, Home, an arrow, or the Tab that selects its first part.
TEST_F(TecleoTalon, TheDueDateTakesTheDigitsTypedHoweverHeEnteredIt)
{
    const struct {
        const char* caso;
        std::function<void(QWidget* fecha)> entrar;
    } casos[] = {
        {"a click on its day",
         [](QWidget* fecha) {
             QWidget* linea = fecha->findChild<QLineEdit*>();
             QTest::mouseMove(linea, QPoint(3, linea->height() / 2));
             QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(3, linea->height() / 2));
         }},
        {"Home after the window put him there",
         [](QWidget* fecha) {
             fecha->setFocus();
             QTest::keyClick(fecha, Qt::Key_Home);
         }},
        {"the Left arrow after the Tab into it",
         [this](QWidget* fecha) {
             w->txtChkCodDoc->setFocus();
             QTest::keyClick(w->txtChkCodDoc, Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), fecha);
             QTest::keyClick(fecha, Qt::Key_Right);
             QTest::keyClick(fecha, Qt::Key_Left);
             QTest::keyClick(fecha, Qt::Key_Left);
         }},
        {"the Tab into it", [this](QWidget*) {
             w->txtChkCodDoc->setFocus();
             QTest::keyClick(w->txtChkCodDoc, Qt::Key_Tab);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        w->cboCodDoc->setFocus();
        entregarPendientes();
        escribir(QStringLiteral("4200"));
        ASSERT_FALSE(w->picTapaFecha->isVisible());
        w->txtNumFactura->setFocus();
        entregarPendientes();
        c.entrar(w->dtpFecha);
        entregarPendientes();
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
        escribir(QStringLiteral("25032026"));
        EXPECT_EQ(w->dtpFecha->date().toString(Qt::ISODate), QStringLiteral("2026-03-25"));
        w.reset();
    }
}

} // namespace

// After answering a box he closes the window by Cancelar's letter: Alt goes
// down, the window runs what it queued, then his C. Alt alone is no key of
// his yet: the read that came under the box must not put its box between
// his Alt and his C, where the C would answer it; his close comes first and
// the read is refused by name as the window goes.
TEST_F(TecleoTalon, HisAltForCancelarsLetterAfterABoxIsNotHisNextKeyYet)
{
    abrir(kOET, kTalonOET);
    ASSERT_NE(lectora(), nullptr);
    QStringList cajas;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        cajas << s.text;
        lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026"), QStringLiteral("0000778")));
        return vb::vbOK;
    });
    lectora()->documento(lecturaCheque(QStringLiteral("20/03/2026")));
    entregarPendientes();
    ASSERT_EQ(cajas.size(), 1);
    entregarPendientes();
    const qsizetype vistas = shown().size();
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        cajas << s.text;
        return vb::vbOK;
    });
    QWidget* enfocada = QApplication::focusWidget();
    ASSERT_NE(enfocada, nullptr);
    QTest::keyPress(enfocada, Qt::Key_Alt, Qt::AltModifier);
    entregarPendientes();
    EXPECT_EQ(shown().size(), vistas) << "a box came up between his Alt and his C";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    // The button's key presses it once its press has been shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000)) << "his Alt+C closed the window";
    entregarPendientes();
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    ASSERT_EQ(cajas.size(), 2);
    EXPECT_TRUE(cajas.last().contains(QStringLiteral("0000778"))) << cajas.last().toStdString();
}
