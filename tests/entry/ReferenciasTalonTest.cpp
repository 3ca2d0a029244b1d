/*
 * Drives the invoice references of a cheque, which the window shows twice: as three boxes on its
 * main frame for the first line, and as a grid of lines in a panel of its own. The tests type in
 * the boxes or open the panel, edit cells through the fixture's helpers, and compare the whole
 * grid as text. An edit on either side has to reach the other, the running total and, in one test,
 * the database. Two more tests follow the key that a full amount box refuses as it moves on to the
 * customer key box.
 */
#include "EntradaFixture.h"

#include "fpSpread.h"

#include <QDateEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class ReferenciasTalon : public EntradaFixture {
protected:
    // Gives one string per grid row, columns 1 to 3 joined by bars, so a line with no concept
    // reads "F-10||0,10". Rows and columns count from 1. Comparing the whole list also catches a
    // row that is missing, doubled or out of order.
    QStringList lineas() const
    {
        QStringList r;
        for (int f = 1; f <= w->sprMultiReferencias->MaxRows(); ++f)
            r << w->sprMultiReferencias->GetText(1, f) + QLatin1Char('|') + w->sprMultiReferencias->GetText(2, f)
                     + QLatin1Char('|') + w->sprMultiReferencias->GetText(3, f);
        return r;
    }
    // The assertion returns from this helper only, so a test carries on even when the panel failed
    // to open.
    void abrirPanel()
    {
        QTest::mouseClick(w->cmdMultiRefer, Qt::LeftButton);
        ASSERT_TRUE(w->fraMultiReferencia->isVisible());
    }
    // The cell is made active before edit mode starts, as the edit text goes to the grid and not
    // to a named cell. Change is emitted last, by hand, so what listens to it runs after the edit
    // has ended.
    void escribirCelda(int col, int fila, const QString& texto)
    {
        fpSpread* g = w->sprMultiReferencias;
        g->setFocus();
        g->SetActiveCell(col, fila);
        g->setEditMode(true);
        g->setEditText(texto);
        g->setEditMode(false);
        emit g->Change(col, fila);
    }
};

TEST_F(ReferenciasTalon, OpeningWithBlankBoxesShowsAnEmptyGrid)
{
    abrir(kOEN);
    abrirPanel();
    EXPECT_EQ(w->sprMultiReferencias->MaxRows(), 0);
    EXPECT_FALSE(w->cmdAceptarMultiRefer->isEnabled());
    EXPECT_FALSE(w->cmdBajaRef->isEnabled());
    EXPECT_EQ(w->cmdAceptarMultiRefer->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(w->cmdCancelarMultiRefer->text(), QStringLiteral("&Cancelar"));
    // Escape pressed inside the grid leaves the panel just as its Cancel button does.
    QTest::keyClick(w->sprMultiReferencias, Qt::Key_Escape);
    EXPECT_TRUE(w->fraTalon->isVisible());
}

TEST_F(ReferenciasTalon, TheFirstLineMirrorsTheBoxesAndTheTotalIsInCents)
{
    abrir(kOEN);
    teclear(w->txtNumFactura, QStringLiteral("F-10"));
    teclear(w->txtImporteFactura, QStringLiteral("0,10"));
    EXPECT_EQ(lineas(), QStringList{QStringLiteral("F-10||0,10")});
    // The total is a whole number of cents: "0,10" counts 10, and adding "0,20" gives exactly 30,
    // where binary fractions would not add up to 0.3.
    EXPECT_EQ(w->mcurTotalReferencias, 10);
    abrirPanel();
    QTest::mouseClick(w->cmdAltaRef, Qt::LeftButton);
    EXPECT_EQ(w->sprMultiReferencias->MaxRows(), 2);
    escribirCelda(1, 2, QStringLiteral("F-20"));
    escribirCelda(3, 2, QStringLiteral("0,20"));
    QTest::mouseClick(w->cmdAceptarMultiRefer, Qt::LeftButton);
    EXPECT_TRUE(w->fraTalon->isVisible());
    EXPECT_EQ(w->mcurTotalReferencias, 30) << "0,10 + 0,20 is 0,30 exactly";
    // The boxes still show row 1 after accepting, not the line just added.
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("F-10"));
    EXPECT_EQ(w->txtImporteFactura->text(), QStringLiteral("0,10"));
}

TEST_F(ReferenciasTalon, AcceptingNeedsEveryAmount)
{
    abrir(kOEN);
    teclear(w->txtNumFactura, QStringLiteral("F-1"));
    abrirPanel();
    // A number alone is enough to make a row, with concept and amount empty. Accept is therefore
    // enabled, and the missing amount is only refused at the click.
    EXPECT_EQ(lineas(), QStringList{QStringLiteral("F-1||")});
    EXPECT_TRUE(w->cmdAceptarMultiRefer->isEnabled());
    // The expected box has to be set up before the click, because it is shown while the click is
    // being handled.
    espera(QStringLiteral("Debe especificar el Importe de la Factura."));
    QTest::mouseClick(w->cmdAceptarMultiRefer, Qt::LeftButton);
    EXPECT_TRUE(w->fraMultiReferencia->isVisible());
    // The refusal leaves the cursor on the cell at fault, the amount column of row 1.
    EXPECT_EQ(w->sprMultiReferencias->ActiveCol(), 3);
    EXPECT_EQ(w->sprMultiReferencias->ActiveRow(), 1);
    EXPECT_EQ(shown().first().icon, vb::vbExclamation);
    escribirCelda(3, 1, QStringLiteral("12,5"));
    QTest::mouseClick(w->cmdAceptarMultiRefer, Qt::LeftButton);
    EXPECT_TRUE(w->fraTalon->isVisible());
    EXPECT_EQ(w->txtImporteFactura->text(), QStringLiteral("12,50"));
}

TEST_F(ReferenciasTalon, CancelBringsBackTheLinesAsTheyWere)
{
    abrir(kOET, kTalonOET);
    abrirPanel();
    const QStringList antes = lineas();
    ASSERT_EQ(antes.size(), 2);
    // Three kinds of change are made so that Cancel has to undo each: a third row is added and
    // given an amount, the first row is removed, and the row that moves up into its place is
    // overwritten.
    QTest::mouseClick(w->cmdAltaRef, Qt::LeftButton);
    escribirCelda(3, 3, QStringLiteral("5"));
    // Writing the amount left row 3 active, so the cursor goes back to row 1 to aim the removal at
    // the line the boxes mirror.
    w->sprMultiReferencias->SetActiveCell(1, 1);
    QTest::mouseClick(w->cmdBajaRef, Qt::LeftButton);
    escribirCelda(2, 1, QStringLiteral("CAMBIADO"));
    EXPECT_NE(lineas(), antes);
    QTest::mouseClick(w->cmdCancelarMultiRefer, Qt::LeftButton);
    EXPECT_TRUE(w->fraTalon->isVisible());
    EXPECT_EQ(lineas(), antes);
    EXPECT_FALSE(w->CmdxAceptar->isEnabled()) << "a cancelled edit marks nothing";
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("F-1"));
}

// The changed cell is in the second row, which the boxes never showed, so the save has to be
// enabled by accepting the panel and not by an edit in a box.
TEST_F(ReferenciasTalon, AcceptedEditsEnableTheSave)
{
    abrir(kOET, kTalonOET);
    abrirPanel();
    escribirCelda(2, 2, QStringLiteral("OTRA"));
    QTest::mouseClick(w->cmdAceptarMultiRefer, Qt::LeftButton);
    EXPECT_TRUE(w->CmdxAceptar->isEnabled());
}

TEST_F(ReferenciasTalon, ClearingTheBoxesRemovesTheFirstLine)
{
    abrir(kOET, kTalonOET);
    // The row may only go once its last field is empty. Were it dropped sooner, the clears still
    // to come would wipe fields of F-2, which has moved up into the same boxes.
    for (QLineEdit* c : {w->txtNumFactura, w->txtConceptoFactura, w->txtImporteFactura})
        c->clear();
    EXPECT_EQ(w->sprMultiReferencias->MaxRows(), 1);
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("F-2")) << "the former second line";
    EXPECT_EQ(w->txtConceptoFactura->text(), QStringLiteral("SEGUNDA"));
    // Only the second line's 234,50 is left in the total.
    EXPECT_EQ(w->mcurTotalReferencias, 23450);
    for (QLineEdit* c : {w->txtNumFactura, w->txtConceptoFactura, w->txtImporteFactura})
        c->clear();
    EXPECT_EQ(w->sprMultiReferencias->MaxRows(), 0);
}

TEST_F(ReferenciasTalon, AFullAmountCarriesTheRefusedKeyToTheCustomerKey)
{
    abrir(kOEN);
    teclear(w->txtNombreCli, QStringLiteral("X"));
    w->txtImporteFactura->setFocus();
    entregarPendientes();
    QTest::keyClicks(w->txtImporteFactura, QStringLiteral("12,345"));
    entregarPendientes();
    // Two decimals fill the amount, so the 5 is refused here and turns up in the customer key.
    // Only the first five characters are compared, whatever the box adds after them.
    EXPECT_EQ(w->txtImporteFactura->text().left(5), QStringLiteral("12,34"));
    EXPECT_EQ(foco(), w->txtClaveCli) << (foco() ? foco()->objectName().toStdString() : "none");
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("5"));
}

TEST_F(ReferenciasTalon, ClearingTheFirstLineThenOpeningThePanelKeepsEachLineOnce)
{
    abrir(kOET, kTalonOET);
    for (QLineEdit* c : {w->txtNumFactura, w->txtConceptoFactura, w->txtImporteFactura})
        vaciar(c);
    EXPECT_EQ(w->txtNumFactura->text(), QStringLiteral("F-2")) << "the former second line";
    abrirPanel();
    EXPECT_EQ(lineas(), QStringList{QStringLiteral("F-2|SEGUNDA|234,50")});
    QTest::mouseClick(w->cmdAceptarMultiRefer, Qt::LeftButton);
    ASSERT_TRUE(w->fraTalon->isVisible());
    teclear(w->dtpFecha, QString()); // the stored cheque has no due date yet
    // Saving goes ahead once this notice is answered; it does not block the cheque.
    espera(QStringLiteral("AVISO: El importe total de las Referencias no coincide con el importe del Talón."), vb::vbOK);
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    // Reads back the stored lines in order as "position:number". The remaining line must be stored
    // at position 1; had it been kept twice, the text would hold a second entry.
    Recordset rs = gdbDatos->consulta(
        QStringLiteral("SELECT group_concat(Posicion || ':' || NumFact, ' ') FROM "
                       "(SELECT Posicion, NumFact FROM Multireferencia WHERE IdTalon = 100 ORDER BY Posicion)"));
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("1:F-2"));
}

TEST_F(ReferenciasTalon, AFullAmountCarriesOnlyACharacterToTheCustomerKey)
{
    // Each case gives the key pressed on a full amount and the text the customer key must hold
    // afterwards.
    struct Caso {
        const char* nombre;
        std::function<void(QWidget*)> pulsar;
        QString clave;
    };
    const Caso casos[] = {
        {"a digit", [](QWidget* c) { QTest::keyClick(c, '5'); }, QStringLiteral("5")},
        {"a letter", [](QWidget* c) { QTest::keyClick(c, 'K'); }, QStringLiteral("K")},
        {"Enter", [](QWidget* c) { QTest::keyClick(c, Qt::Key_Return); }, QString()},
        {"the keypad's Enter", [](QWidget* c) { QTest::keyClick(c, Qt::Key_Enter, Qt::KeypadModifier); }, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir(kOEN);
        teclear(w->txtNombreCli, QStringLiteral("X"));
        teclear(w->txtImporteFactura, QStringLiteral("1234567890"));
        // Ten digits fill the box without moving the keyboard; it takes one more key to do that.
        ASSERT_EQ(foco(), w->txtImporteFactura);
        c.pulsar(w->txtImporteFactura);
        entregarPendientes();
        EXPECT_EQ(w->txtImporteFactura->text(), QStringLiteral("1.234.567.890,00")) << "nothing was added";
        EXPECT_EQ(foco(), w->txtClaveCli) << (foco() ? foco()->objectName().toStdString() : "none");
        // Compared as hex so that an invisible character shows up: a carriage return carried over
        // by Enter would read "0d" in the failure instead of looking empty.
        EXPECT_EQ(w->txtClaveCli->text().toUtf8().toHex().toStdString(), c.clave.toUtf8().toHex().toStdString());
        EXPECT_EQ(w->mintTeclaPendiente, 0);
        EXPECT_TRUE(w->isVisible()) << "Enter is no click of the default button";
        w.reset();
    }
}

} // namespace
