/*
 * Exercises the cheque-entry window as a whole: opening it for new and stored documents, typing
 * one by hand, refusing entities, working without a reader, closing and surviving a failure. Tests
 * open it through abrir, send keys to its boxes, deliver the pending work and then read its
 * widgets and state members directly. Focus moves are part of what is checked, so
 * entregarPendientes has to run before foco() is compared. The reference abrir returns is valid
 * only until w is reset, and expected message boxes are queued before the step that raises them.
 */
#include "EntradaFixture.h"

#include "ClassRegistry.h"
#include "InstalarEntry.h"
#include "Lectora.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QDateEdit>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class VentanaTalones : public EntradaFixture {};

TEST_F(VentanaTalones, NewDocumentByRemittanceType)
{
    struct Caso {
        const char* nombre;
        double remesa;
        QString entidad;
        bool bloqueada;
        QString banco;
    };
    // One row per remittance type. Only ZVT and ZVN preset and lock the entity, and with it the
    // bank's name; the other three start blank and editable.
    const Caso casos[] = {
        {"ZVT", kZVT, QStringLiteral("9163"), true, QStringLiteral("ZELVARONE")},
        {"ZVN", kZVN, QStringLiteral("9163"), true, QStringLiteral("ZELVARONE")},
        {"OET", kOET, QString(), false, QString()},
        {"OEN", kOEN, QString(), false, QString()},
        {"SR", kSR, QString(), false, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FrmMantenimientoTalones& v = abrir(c.remesa);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Mantenimiento de Talones"));
        EXPECT_EQ(v.lblCodTalon->text(), QStringLiteral("0"));
        // The cast keeps the comparison in whole numbers: QString::number on a double uses six
        // significant digits, so an id such as 1234567 would read 1.23457e+06.
        EXPECT_EQ(v.lblRemesa->text(), QString::number(qint64(c.remesa)));
        EXPECT_EQ(v.mstrTipoRemesa, QString::fromLatin1(c.nombre));
        EXPECT_EQ(v.txtEntidad->text(), c.entidad);
        EXPECT_EQ(v.txtEntidad->isReadOnly(), c.bloqueada);
        EXPECT_EQ(v.lblDescBanco->text(), c.banco);
        EXPECT_EQ(v.lblPagueseA->text(), kNombreOrdenante);
        EXPECT_EQ(foco(), c.bloqueada ? v.txtOficina : v.txtEntidad) << "the focus is past a preset entity";
        EXPECT_FALSE(v.CmdxAceptar->isEnabled());
        EXPECT_FALSE(v.mblnModificado);
        EXPECT_FALSE(v.mblnCuentaTecleada);
        EXPECT_TRUE(v.fraTalon->isVisible());
        EXPECT_FALSE(v.fraMultiReferencia->isVisible());
        EXPECT_FALSE(v.fraListaCliente->isVisible());
        EXPECT_TRUE(v.picTapaFecha->isVisible()) << "the due date starts covered";
        EXPECT_EQ(v.cboCodDoc->count(), 8) << "the visible codes of the types file";
        // Two-digit prefixes of the codes, each closed by a ~. 77 is not among them, which is why
        // later tests type it or add it to the list themselves.
        EXPECT_EQ(v.mstrTiposDoc, QStringLiteral("42~82~83~90~91~"));
        EXPECT_EQ(v.CmdxAceptar->text(), QStringLiteral("&Aceptar"));
        EXPECT_EQ(v.cmdxAceptarCliente->text(), QStringLiteral("Aceptar"));
        EXPECT_EQ(v.lblLector->text(), QStringLiteral("Lector de Cheques"));
        EXPECT_TRUE(v.CmdIniciar->isEnabled());
        EXPECT_FALSE(gblnTalonGrabado);
        // Ends this window before the next row opens its own; v must not be used after this.
        w.reset();
    }
    EXPECT_TRUE(shown().isEmpty());
}

// The window appears at the whole size its layouts ask for once they have
// all settled, fixed: nothing resizes it afterwards (the window system,
// asked for a new size while it is still placing the window, can take it
// to the screen's corner).
TEST_F(VentanaTalones, TheWindowAppearsAtItsWholeSize)
{
    // Sizes are compared as text so that a failure prints something like 640x480 for both sides.
    const auto texto = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    for (const double talon : {0.0, kTalonOET}) {
        SCOPED_TRACE(talon == 0 ? "a new document" : "a stored document");
        // Repeats the steps of abrir by hand, because abrir delivers events before returning and
        // the size has to be read right after show(), before any of them.
        Reloj::avanzar(Comunica::kMomentoMs);
        w = std::make_unique<FrmMantenimientoTalones>();
        w->IdRemesa = kOET;
        w->IdTalon = talon;
        w->show();
        const QString alAparecer = texto(w->size());
        QApplication::processEvents();
        entregarPendientes();
        EXPECT_EQ(texto(w->size()), alAparecer);
        EXPECT_EQ(texto(w->layout()->totalSizeHint()), alAparecer) << "what its settled layouts ask for";
        // Equal minimum and maximum sizes are what make the window fixed.
        EXPECT_EQ(texto(w->minimumSize()), alAparecer);
        EXPECT_EQ(texto(w->maximumSize()), alAparecer);
        // Goes through the fixture's closing, which also checks that no queued answer is left over
        // before the second pass.
        cerrarVentana();
    }
}

TEST_F(VentanaTalones, EditLoadsTheStoredDocument)
{
    FrmMantenimientoTalones& v = abrir(kOET, kTalonOET);
    EXPECT_EQ(v.lblCodTalon->text(), QStringLiteral("100"));
    EXPECT_EQ(v.txtEntidad->text() + v.txtOficina->text() + v.txtDC->text() + v.txtNumCuenta->text(), cuentaUno());
    EXPECT_EQ(v.lblDescBanco->text(), QStringLiteral("BANCO SANTANDER, S.A."));
    // Amounts are stored in cents: 123450 is shown as 1.234,50.
    EXPECT_EQ(v.txtNumImporte->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(v.lblLetImporte->text(), QStringLiteral("MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA CÉNTIMOS"));
    EXPECT_EQ(v.txtNumDoc->text(), QStringLiteral("0000123"));
    EXPECT_EQ(v.cboCodDoc->currentText(), QStringLiteral("4200"));
    EXPECT_EQ(v.txtClaveCli->text(), QStringLiteral("UNO"));
    EXPECT_EQ(v.txtNombreCli->text(), QStringLiteral("CLIENTE UNO"));
    EXPECT_EQ(v.txtNumFactura->text(), QStringLiteral("F-1"));
    EXPECT_EQ(v.sprMultiReferencias->MaxRows(), 2) << "every stored line, not only the first";
    // Sum of the two stored lines in cents, 100000 + 23450, which matches the document's amount.
    EXPECT_EQ(v.mcurTotalReferencias, 123450);
    // A loaded account counts as typed, so a later change of customer does not silently replace
    // it.
    EXPECT_TRUE(v.mblnCuentaTecleada);
    EXPECT_FALSE(v.mblnModificado);
    EXPECT_FALSE(v.CmdxAceptar->isEnabled()) << "no change yet";
    EXPECT_EQ(v.mstrNumDocImagen, QStringLiteral("0000123"));
    // Positions 8 and 9 of the account are its check digits, after the entity and the office.
    EXPECT_EQ(v.mstrDCImagen, cuentaUno().mid(8, 2));
    EXPECT_EQ(v.txtNumDocBis->text(), QStringLiteral("0000123"));
    EXPECT_EQ(v.txtEntidadBis->text(), QStringLiteral("0049"));
    EXPECT_EQ(v.txtImporteBis->text(), QStringLiteral("1.234,50"));
    EXPECT_TRUE(shown().isEmpty());

    // A document in state 4 can be saved without a change.
    w.reset();
    EXPECT_TRUE(abrir(kOET, kTalonEstado4).CmdxAceptar->isEnabled());

    // An own-bank remittance's document of another bank: unlocked, out of the tab order.
    w.reset();
    // Document 101 belongs to the ZVN remittance but is drawn on cuentaUno(), of entity 0049, so
    // the preset 9163 cannot be applied to it.
    FrmMantenimientoTalones& z = abrir(kZVN, kTalonZVNAjeno);
    EXPECT_EQ(z.txtEntidad->text(), QStringLiteral("0049"));
    EXPECT_FALSE(z.txtEntidad->isReadOnly());
    // Tests only the Tab bit of the policy, so the result does not depend on whether the box also
    // takes the focus from a click.
    EXPECT_FALSE(z.txtEntidad->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(foco(), z.txtOficina);
}

TEST_F(VentanaTalones, OpensFromTheMainWindowsNewAndModify)
{
    VentanasEntry::instalar();
    // Replaces the remittance window with one that does nothing, leaving the entry window as the
    // only one this test has to deal with.
    frmZVI::fijarVentanaRemesas([](frmZVI&, const frmZVI::PeticionRemesa&) {});
    EXPECT_TRUE(frmZVI::hayVentanasMantenimiento());
    frmZVI principal;
    principal.IdRemesa = kOET;
    // The function runs in place of the user once the dialog is open, and its return value serves
    // as the dialog's result. It has to be registered before ModificaTalon opens the window.
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [](QDialog& d) {
        auto& v = static_cast<FrmMantenimientoTalones&>(d);
        EXPECT_TRUE(gblnModificandoTalon);
        EXPECT_EQ(v.IdTalon, kTalonOET);
        EXPECT_EQ(v.IdRemesa, kOET);
        EXPECT_EQ(v.txtClaveCli->text(), QStringLiteral("UNO"));
        // Raised even though the dialog is rejected, so that finding it down afterwards shows that
        // the main window lowered it.
        gblnTalonGrabado = true;
        return int(QDialog::Rejected);
    });
    principal.ModificaTalon(kTalonOET);
    EXPECT_FALSE(gblnModificandoTalon);
    EXPECT_FALSE(gblnTalonGrabado) << "the main window reloads whatever happened";
    ASSERT_EQ(shown().size(), 1);
    // The opened window itself is recorded among the shown boxes, so a size of 1 means that no
    // message came with it.
    EXPECT_EQ(shown().first().kind, MsgBox::Kind::Window);
}

TEST_F(VentanaTalones, WithoutAReaderTheWindowWorksByHand)
{
    // A null reader means that none is installed: the window opens without a message and only
    // turns off what needs the reader. The factory is set before abrir because the window asks for
    // its reader while opening.
    Globals::fijarFabricaLectora([](const QString&, QObject*) -> Comunica* { return nullptr; });
    FrmMantenimientoTalones& v = abrir(kOEN);
    EXPECT_EQ(v.lblLector->text(), QStringLiteral("Sin Lector"));
    EXPECT_FALSE(v.CmdIniciar->isEnabled());
    EXPECT_EQ(v.imagenLed(), 2);
    EXPECT_TRUE(v.objLectora.isNull());
    EXPECT_TRUE(shown().isEmpty()) << "no message";
    EXPECT_EQ(ClassRegistry().QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Lectora")).toString(),
              QString())
        << "not installed is no broken model";

    // Any other failure is reported and leaves the chosen model alone.
    w.reset();
    // Stores a model first, so that there is a value that the failure could wrongly clear.
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                   QStringLiteral("Lectora"), QStringLiteral("Prueba"));
    Globals::fijarFabricaLectora([](const QString&, QObject*) -> Comunica* {
        throw Failure(ErrNum::FileIo, QStringLiteral("Lectora"), QStringLiteral("puerto ocupado"));
    });
    // The text of the failure reaches the user as it was thrown. It is queued before abrir, since
    // the box appears during the opening.
    espera(QStringLiteral("puerto ocupado"));
    FrmMantenimientoTalones& o = abrir(kOEN);
    EXPECT_EQ(o.lblLector->text(), QStringLiteral("Sin Lector"));
    EXPECT_EQ(ClassRegistry().QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                       QStringLiteral("Lectora")).toString(),
              QStringLiteral("Prueba"));
}

TEST_F(VentanaTalones, TypingADocumentByHand)
{
    FrmMantenimientoTalones& v = abrir(kOEN);
    const QString c = cuentaUno();
    // The x is dropped, so five keys leave the four digits 0049, which fill the box, name the bank
    // and send the focus on.
    teclear(v.txtEntidad, QStringLiteral("0x049"));
    EXPECT_EQ(v.txtEntidad->text(), QStringLiteral("0049")) << "digits only";
    EXPECT_EQ(v.lblDescBanco->text(), QStringLiteral("BANCO SANTANDER, S.A."));
    EXPECT_TRUE(v.CmdxAceptar->isEnabled());
    EXPECT_EQ(foco(), v.txtOficina) << "a full box moves on";
    // Plain keyClicks instead of teclear, which would set the focus itself and hide whether the
    // previous box had moved it.
    QTest::keyClicks(v.txtOficina, c.mid(4, 4));
    entregarPendientes();
    EXPECT_EQ(foco(), v.txtDC);
    QTest::keyClicks(v.txtDC, c.mid(8, 2));
    entregarPendientes();
    QTest::keyClicks(v.txtNumCuenta, c.mid(10));
    entregarPendientes();
    EXPECT_EQ(v.lblIBAN->text(), Globals::strDigitosIBAN(c));
    EXPECT_EQ(v.lblDatosIBAN[0]->text(), QStringLiteral("0049"));
    // The account is shown in groups of four, so the third group joins the two check digits to the
    // first two of the number: 1234567890 is split as 12, 3456 and 7890.
    EXPECT_EQ(v.lblDatosIBAN[2]->text(), c.mid(8, 2) + QStringLiteral("12"));
    EXPECT_EQ(v.lblDatosIBAN[3]->text(), QStringLiteral("3456"));
    EXPECT_EQ(v.lblDatosIBAN[4]->text(), QStringLiteral("7890"));
    EXPECT_EQ(v.txtNumCuentaBis->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(v.txtClaveCli->text(), QStringLiteral("UNO")) << "the account's one holder";
    EXPECT_EQ(v.txtNombreCli->text(), QStringLiteral("CLIENTE UNO"));
    EXPECT_EQ(foco(), v.txtNumImporte);

    // The box keeps what is being typed, with the point turned into a comma, while the copy and
    // the amount in words already follow the complete value, 1.234,50.
    QTest::keyClicks(v.txtNumImporte, QStringLiteral("1234.5"));
    EXPECT_EQ(v.txtNumImporte->text(), QStringLiteral("1234,5")) << "the point is the decimal separator";
    EXPECT_EQ(v.txtImporteBis->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(v.lblLetImporte->text(), QStringLiteral("MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA CÉNTIMOS"));
    QTest::keyClick(v.txtNumImporte, Qt::Key_Return);
    entregarPendientes();
    EXPECT_EQ(foco(), v.txtNumDoc) << "Enter moves on";
    EXPECT_EQ(v.txtNumImporte->text(), QStringLiteral("1.234,50"));
    EXPECT_TRUE(v.txtNumDoc->text().isEmpty()) << "Enter carries nothing";
    // Coming back removes the thousands separator but keeps both decimals, so the amount has three
    // forms: as typed, as left and as edited again.
    v.txtNumImporte->setFocus();
    entregarPendientes();
    EXPECT_EQ(v.txtNumImporte->text(), QStringLiteral("1234,50")) << "the editing form";

    // Leaving the box pads the number with zeros to seven digits, and its copy follows.
    teclear(v.txtNumDoc, QStringLiteral("123"));
    salir(v.txtNumDoc);
    EXPECT_EQ(v.txtNumDoc->text(), QStringLiteral("0000123"));
    EXPECT_EQ(v.txtNumDocBis->text(), QStringLiteral("0000123"));

    // The x is dropped here too. Code 9012 forces the bearer option and locks both choices, since
    // the user has nothing to decide for it.
    teclear(v.cboCodDoc, QStringLiteral("9x012"));
    EXPECT_EQ(v.cboCodDoc->currentText(), QStringLiteral("9012"));
    EXPECT_EQ(v.txtCodDocBis->text(), QStringLiteral("9012"));
    EXPECT_TRUE(v.optAlPortador->isChecked());
    EXPECT_FALSE(v.optAlPortador->isEnabled());
    EXPECT_FALSE(v.optOtros->isEnabled());
    EXPECT_TRUE(v.picTapaFecha->isVisible()) << "a promissory note's date stays covered";
    EXPECT_EQ(foco(), v.txtChkCodDoc);

    // teclear does not empty the box, so without this the new code would be typed after the
    // previous one.
    v.cboCodDoc->lineEdit()->clear();
    teclear(v.cboCodDoc, QStringLiteral("8200"));
    // An 82 code gives the choice between bearer and others back to the user.
    EXPECT_TRUE(v.optAlPortador->isEnabled());
    EXPECT_TRUE(v.optOtros->isEnabled());
    v.cboCodDoc->lineEdit()->clear();
    teclear(v.cboCodDoc, QStringLiteral("7701"));
    EXPECT_FALSE(v.optAlPortador->isChecked());
    EXPECT_FALSE(v.picTapaFecha->isVisible()) << "a typed 77 code shows the date";
    EXPECT_EQ(v.dtpFecha->date(), QDate(2026, 3, 16));
    EXPECT_TRUE(v.mblnModificado);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(VentanaTalones, ChoosingA77CodeFromTheListLeavesTheDateCovered)
{
    FrmMantenimientoTalones& v = abrir(kOEN);
    // The types file brings no 77 code, so one is added to have something to choose.
    v.cboCodDoc->addItem(QStringLiteral("7700"));
    v.cboCodDoc->setFocus();
    v.cboCodDoc->setCurrentIndex(v.cboCodDoc->count() - 1);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it to complete the choice.
    emit v.cboCodDoc->activated(v.cboCodDoc->count() - 1);
    entregarPendientes();
    EXPECT_TRUE(v.picTapaFecha->isVisible());
    EXPECT_TRUE(v.mblnModificado);
    EXPECT_FALSE(v.optAlPortador->isEnabled());
}

TEST_F(VentanaTalones, AnEleventhIntegerDigitContinuesInTheNumber)
{
    FrmMantenimientoTalones& v = abrir(kOEN);
    // Ten integer digits fill the amount. The eleventh, the final 1, is not lost: the focus moves
    // on and the digit opens the document number.
    teclear(v.txtNumImporte, QStringLiteral("12345678901"));
    EXPECT_EQ(foco(), v.txtNumDoc);
    EXPECT_EQ(v.txtNumImporte->text(), QStringLiteral("1.234.567.890,00")) << "ten digits, shown as left";
    EXPECT_EQ(v.txtNumDoc->text(), QStringLiteral("1"));
    // The caret stands after the carried digit, so that typing can go on in the right order.
    EXPECT_EQ(v.txtNumDoc->cursorPosition(), 1);
    // Zero means that no key is still waiting to be carried; a leftover one could turn up in the
    // box again.
    EXPECT_EQ(v.mintTeclaPendiente, 0);
}

TEST_F(VentanaTalones, EntityRefusalsByRemittanceType)
{
    FrmMantenimientoTalones& v = abrir(kOET);
    // The entity is judged as soon as its fourth digit is in, so the answer must be queued before
    // typing. A refusal empties the box and keeps the focus there for another try.
    espera(QStringLiteral("La Cuenta Bancaria introducida no puede pertenecer a una remesa de tipo 'Otras Entidades'."));
    teclear(v.txtEntidad, QStringLiteral("9163"));
    EXPECT_EQ(v.txtEntidad->text(), QString());
    EXPECT_EQ(v.lblDescBanco->text(), QString());
    EXPECT_EQ(foco(), v.txtEntidad);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().icon, vb::vbExclamation);

    w.reset();
    FrmMantenimientoTalones& s = abrir(kSR);
    teclear(s.txtEntidad, QStringLiteral("9163"));
    EXPECT_EQ(s.lblDescBanco->text(), QStringLiteral("ZELVARONE")) << "the bag takes any bank";

    w.reset();
    // The stored document of another bank leaves the entity unlocked, which is the way to type one
    // by hand in a ZVN remittance.
    FrmMantenimientoTalones& z = abrir(kZVN, kTalonZVNAjeno);
    z.txtEntidad->setFocus();
    z.txtEntidad->selectAll();
    QTest::keyClick(z.txtEntidad, Qt::Key_Backspace);
    espera(QStringLiteral("La Cuenta Bancaria introducida no puede pertenecer a una remesa de tipo Zelvarone."));
    QTest::keyClicks(z.txtEntidad, QStringLiteral("0081"));
    entregarPendientes();
    EXPECT_EQ(z.txtEntidad->text(), QString());
    // Typed straight into the box that the refusal emptied. The lock is checked right after the
    // last key, without delivering pending work.
    QTest::keyClicks(z.txtEntidad, QStringLiteral("9163"));
    EXPECT_TRUE(z.txtEntidad->isReadOnly()) << "the own bank locks itself";
    EXPECT_EQ(z.lblDescBanco->text(), QStringLiteral("ZELVARONE"));
}

TEST_F(VentanaTalones, AnEditedDocumentDoesNotMoveOnBeforeItsFirstChange)
{
    FrmMantenimientoTalones& v = abrir(kOET, kTalonOET);
    v.txtOficina->setFocus();
    entregarPendientes();
    // The office already holds its four digits and the arrow changes no text, so a key alone must
    // not push the focus on while the user is only looking.
    QTest::keyClick(v.txtOficina, Qt::Key_Right);
    entregarPendientes();
    EXPECT_EQ(foco(), v.txtOficina) << "a full box moves on only once the save button is on";
}

TEST_F(VentanaTalones, EscClosesAtOnceWithoutChangesAndAsksWithThem)
{
    FrmMantenimientoTalones& v = abrir(kOEN);
    // The key goes to a box, not to the window, so Escape has to work from wherever the user is
    // typing.
    QTest::keyClick(v.txtOficina, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(shown().isEmpty());

    w.reset();
    FrmMantenimientoTalones& c = abrir(kOEN);
    teclear(c.txtNumDoc, QStringLiteral("5"));
    // No keeps the window open with its data. The second attempt goes through close(), which asks
    // the same question as Escape.
    espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbNo);
    QTest::keyClick(c.txtNumDoc, Qt::Key_Escape);
    EXPECT_TRUE(c.isVisible());
    espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbYes);
    c.close();
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(shown().last().icon, vb::vbQuestion);

    // The inactivity shutdown never asks.
    w.reset();
    FrmMantenimientoTalones& i = abrir(kOEN);
    teclear(i.txtNumDoc, QStringLiteral("5"));
    // A counter of -1 stands for the inactivity shutdown, when there may be nobody to answer. No
    // answer is queued here, as the changed document must close without a question.
    glngContadorInactividad = -1;
    i.close();
    EXPECT_FALSE(i.isVisible());
    // The counter is global, so it is put back to keep later closings asking as usual.
    glngContadorInactividad = 0;
}

TEST_F(VentanaTalones, CancelAfterSavesLeavesTheFlagDown)
{
    FrmMantenimientoTalones& v = abrir(kOEN);
    // Raised by hand as if documents had been saved in this window; cancelling has to lower it.
    gblnTalonGrabado = true;
    QTest::mouseClick(v.cmdxCancelar, Qt::LeftButton);
    EXPECT_FALSE(gblnTalonGrabado);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(VentanaTalones, AFailureInAHandlerIsShownAndTheWindowGoesOn)
{
    FrmMantenimientoTalones& v = abrir(kOEN);
    // Dropped only after the window is open, so that the failure comes from looking up the holder
    // of the typed account and not from loading.
    gdbDatos->ejecutar(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    const QString c = cuentaUno();
    // Written out instead of using espera because only part of the text is known: the database's
    // message has to name the table.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.title, QStringLiteral("Talvenor"));
        EXPECT_TRUE(s.text.contains(QLatin1String("Cuentas_Cliente"))) << s.text.toStdString();
        return vb::vbOK;
    });
    teclear(v.txtEntidad, c.left(4));
    QTest::keyClicks(v.txtOficina, c.mid(4, 4));
    QTest::keyClicks(v.txtDC, c.mid(8, 2));
    // The pending focus moves have not been delivered since the office was typed, so the test goes
    // to the number box itself.
    v.txtNumCuenta->setFocus();
    QTest::keyClicks(v.txtNumCuenta, c.mid(10));
    entregarPendientes();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.txtNumCuenta->text(), c.mid(10));
    // One failure gives one box, and the digits typed stay in place so the user can go on.
    EXPECT_EQ(shown().size(), 1);
}

} // namespace
