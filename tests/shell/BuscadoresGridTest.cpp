/*
 * Checks the two search dialogs, one over a grid of remittances and one over a grid of documents,
 * and the search-next that repeats their last search. The dialogs are given a grid and estado; a
 * hit shows up as the selected row in the grid and as row, text and column in estado, from which
 * BuscarSiguiente goes on. Tests that expect a message box queue its answer before the action that
 * raises it, and shown() then tells which boxes came up.
 */
#include "BusquedaSpread.h"
#include "FrmBusquedaRemesas.h"
#include "FrmBusquedadeTalones.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include "VentanaTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The main window's two grids, filled as it fills them: remittances with the
// description in column 2, the amount in 3 and the id in 4; documents with
// the customer in 2, the formatted account in 3, the amount in 4, the due
// date in 5, the id in 6, the 20 digits of the account in 9 and the state in 10.
class BuscadoresGrid : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        // llenar sets only the number of rows, so the columns are set here, before the cells are
        // written.
        remesas.setMaxCols(4);
        // Row 3's amount contains row 1's as text, so a match on part of the text hits both rows,
        // while a match on the value would hit row 1 alone.
        const QList<QStringList> filasRemesas{
            {QString(), QStringLiteral("Remesa enero"), QStringLiteral("1.234,50"), QStringLiteral("10")},
            {QString(), QStringLiteral("Remesa febrero"), QStringLiteral("99,00"), QStringLiteral("11")},
            {QString(), QStringLiteral("Cobros marzo"), QStringLiteral("11.234,50"), QStringLiteral("12")},
        };
        llenar(remesas, filasRemesas);
        documentos.setMaxCols(10);
        // "ana" lies inside Mariana in row 2 and begins the name in row 3, so one text has two
        // hits. 5555 is only in column 10, which no field of the dialog searches.
        const QList<QStringList> filasDocumentos{
            {QString(), QStringLiteral("PEDRO GIL"), QStringLiteral("9163-0001-11-0000000001"),
             QStringLiteral("50,00"), QStringLiteral("20/03/2026"), QStringLiteral("101"), QString(), QString(),
             QStringLiteral("91630001110000000001"), QStringLiteral("5555")},
            {QString(), QStringLiteral("Mariana Ruiz"), QStringLiteral("0049-0001-11-0001112223"),
             QStringLiteral("1.234,50"), QStringLiteral("21/03/2026"), QStringLiteral("102"), QString(), QString(),
             QStringLiteral("00490001110001112223"), QStringLiteral("Válido")},
            {QString(), QStringLiteral("ana lópez"), QStringLiteral("2100-0002-22-0000000003"),
             QStringLiteral("7,25"), QStringLiteral("22/03/2026"), QStringLiteral("103"), QString(), QString(),
             QStringLiteral("21000002220000000003"), QStringLiteral("Válido")},
        };
        llenar(documentos, filasDocumentos);
    }

    // Grid cells count from 1 and SetText takes the column first: filas[2][1] goes to SetText(2,
    // 3). The empty string that opens each row fills column 1, so the description or customer
    // lands in column 2.
    static void llenar(fpSpread& grid, const QList<QStringList>& filas)
    {
        grid.setMaxRows(int(filas.size()));
        for (int f = 0; f < filas.size(); ++f)
            for (int c = 0; c < filas[f].size(); ++c)
                grid.SetText(c + 1, f + 1, filas[f][c]);
    }

    // Chooses a field as a user picks it from the list, then types the text and presses Buscar.
    static void buscar(DialogoBusqueda& dlg, const QString& campo, const QString& texto)
    {
        // findText wants the whole label with its case and gives -1 when there is none, which
        // would leave no field chosen; campo must be spelt as in the list.
        dlg.CboCampos->setCurrentIndex(dlg.CboCampos->findText(campo));
        dlg.txtBuscar->setText(texto);
        QTest::mouseClick(dlg.CmdBuscar, Qt::LeftButton);
    }

    // The expectations run inside the callback, when the box opens, so this must be called before
    // the action that opens it. The text number is captured by value because the callback outlives
    // this call.
    static void noEncontrado(int texto)
    {
        MsgBox::nextAnswer([texto](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, LoadResString(texto));
            EXPECT_EQ(s.title, QStringLiteral("Buscador"));
            EXPECT_EQ(s.icon, vb::vbInformation);
            return vb::vbOK;
        });
    }

    // Members, so that the grids and estado outlive the dialogs, which are locals of the tests and
    // work on them by address and by reference.
    fpSpread remesas;
    fpSpread documentos;
    // The row of the last hit is kept apart for each grid, lngRowSelRem for remesas and
    // lngRowSelOrd for documentos, while strBusqueda and ColElegida are common to both.
    EstadoBusqueda estado;
};

} // namespace

TEST_F(BuscadoresGrid, TheDialogsAsDesigned)
{
    FrmBusquedaRemesas r(&remesas, estado);
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Buscador de Remesas"));
    EXPECT_EQ(r.lblCampo->text(), QStringLiteral("Buscar en campo:"));
    EXPECT_EQ(r.lblTexto->text(), QStringLiteral("Texto a buscar:"));
    EXPECT_EQ(r.CmdBuscar->text(), QStringLiteral("&Buscar"));
    EXPECT_EQ(r.CmdCancelar->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(r.txtBuscar->maxLength(), 50);
    EXPECT_EQ(r.CboCampos->count(), 2);
    EXPECT_EQ(r.CboCampos->itemText(0), QStringLiteral("Descripción"));
    EXPECT_EQ(r.CboCampos->itemText(1), QStringLiteral("Importe"));
    // Column 0 means that no field is chosen; the grid's own columns start at 1.
    EXPECT_EQ(r.COL_ELEGIDA, 0);
    EXPECT_TRUE(r.CboCampos->currentText().isEmpty());

    FrmBusquedadeTalones t(&documentos, estado);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Buscador de Talones"));
    EXPECT_EQ(t.txtBuscar->maxLength(), 36);
    const QStringList campos{QStringLiteral("Cliente"), QStringLiteral("Fecha Vto."), QStringLiteral("Importe"),
                             QStringLiteral("Cuenta")};
    // The list does not follow the order of the columns: entry 1, the due date, is column 5 and
    // entry 2, the amount, is column 4. The column therefore cannot be worked out from the index.
    const QList<int> columnas{2, 5, 4, 9};
    ASSERT_EQ(t.CboCampos->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(campos[i].toStdString());
        EXPECT_EQ(t.CboCampos->itemText(i), campos[i]);
        t.CboCampos->setEditText(campos[i]);
        EXPECT_EQ(t.COL_ELEGIDA, columnas[i]);
    }
    // A text typed that is no field chooses none.
    t.CboCampos->setEditText(QStringLiteral("Client"));
    EXPECT_EQ(t.COL_ELEGIDA, 0);
}

TEST_F(BuscadoresGrid, EachFieldFindsItsRowAndTheMainWindowKeepsTheSearch)
{
    struct Caso {
        const char* campo;
        const char* texto;
        int fila;
        // What estado must hold after the hit. It differs from the typed text only for amounts,
        // which are kept in the grid's format: "7,250" becomes "7,25".
        const char* guardado;
        int columna;
    };
    const Caso casos[]{
        {"Cliente", "ana", 2, "ana", 2},             // MARIANA, without regard to case
        {"Cliente", "ANA L", 3, "ANA L", 2},
        {"Fecha Vto.", "22/03", 3, "22/03", 5},
        {"Importe", "1234,5", 2, "1.234,50", 4},    // to the cent, however typed
        {"Importe", " 1.234,50 ", 2, "1.234,50", 4},
        {"Importe", "7,250", 3, "7,25", 4},
        {"Cuenta", "0001112223", 2, "0001112223", 9}, // the 20 digits
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        // Cases 4 and 5 expect the same row, text and column, so without this reset the state
        // checks of the second would pass on the values left by the first.
        estado = EstadoBusqueda{};
        FrmBusquedadeTalones dlg(&documentos, estado);
        dlg.show();
        buscar(dlg, QString::fromUtf8(c.campo), QString::fromUtf8(c.texto));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(estado.lngRowSelOrd, c.fila);
        EXPECT_EQ(estado.strBusqueda, QString::fromUtf8(c.guardado));
        EXPECT_EQ(estado.ColElegida, c.columna);
        // The grid is not reset between cases: the first leaves row 2 selected, so finding exactly
        // row 3 in the second shows that a hit drops the former selection.
        EXPECT_EQ(documentos.SelectedRows(), QList<int>{c.fila});
        EXPECT_EQ(documentos.ActiveRow(), c.fila);
        EXPECT_EQ(documentos.ActiveCol(), 1);
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(BuscadoresGrid, TheAccountFieldTakesOnlyDigitsAndSaysSo)
{
    FrmBusquedadeTalones dlg(&documentos, estado);
    dlg.show();
    dlg.CboCampos->setCurrentIndex(3);
    EXPECT_EQ(dlg.lblTexto->text(), QStringLiteral("Texto a buscar (solo números)"));
    // Sent as key presses, since the filter works on typing. Of the nine characters the letter,
    // the dash and the space are dropped, leaving 004901.
    QTest::keyClicks(dlg.txtBuscar, QStringLiteral("00a49-0 1"));
    EXPECT_EQ(dlg.txtBuscar->text(), QStringLiteral("004901"));
    QTest::keyClick(dlg.txtBuscar, Qt::Key_Backspace);
    EXPECT_EQ(dlg.txtBuscar->text(), QStringLiteral("00490"));
    // Changing the field from code keeps the text, unlike a choice made with the keys, so the
    // letter typed next is added to 00490.
    dlg.CboCampos->setCurrentIndex(0);
    EXPECT_EQ(dlg.lblTexto->text(), QStringLiteral("Texto a buscar"));
    QTest::keyClicks(dlg.txtBuscar, QStringLiteral("a"));
    EXPECT_EQ(dlg.txtBuscar->text(), QStringLiteral("00490a"));

    // Enter in the text box searches.
    dlg.CboCampos->setCurrentIndex(3);
    dlg.txtBuscar->setText(QStringLiteral("5555"));
    noEncontrado(10751); // only the state column of row 1 holds it
    QTest::keyClick(dlg.txtBuscar, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(estado.ColElegida, 0);
}

TEST_F(BuscadoresGrid, PickingAFieldFromTheListEmptiesTheText)
{
    FrmBusquedadeTalones dlg(&documentos, estado);
    dlg.show();
    dlg.txtBuscar->setText(QStringLiteral("algo"));
    dlg.CboCampos->setFocus();
    // Qt counts a key press in the combo box as the user's choice and sends activated, which
    // setCurrentIndex does not. From no entry the down key goes to the first.
    QTest::keyClick(dlg.CboCampos, Qt::Key_Down);
    EXPECT_EQ(dlg.CboCampos->currentText(), QStringLiteral("Cliente"));
    EXPECT_EQ(dlg.COL_ELEGIDA, 2);
    EXPECT_TRUE(dlg.txtBuscar->text().isEmpty());
}

TEST_F(BuscadoresGrid, RefusalsKeepTheDialogOpenAndTheSearchUnchanged)
{
    // An earlier search that each refusal has to leave alone. "previa" is typed nowhere below, so
    // an overwritten text would show.
    estado.strBusqueda = QStringLiteral("previa");
    estado.ColElegida = 2;
    FrmBusquedadeTalones dlg(&documentos, estado);
    dlg.show();

    // No field chosen: nothing at all.
    dlg.txtBuscar->setText(QStringLiteral("ana"));
    QTest::mouseClick(dlg.CmdBuscar, Qt::LeftButton);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(dlg.isVisible());

    // No text.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, QStringLiteral("Indique texto a buscar."));
        EXPECT_EQ(s.title, QStringLiteral("Buscador de Talones"));
        EXPECT_EQ(s.icon, vb::vbInformation);
        return vb::vbOK;
    });
    // Spaces alone count as no text.
    buscar(dlg, QStringLiteral("Cliente"), QStringLiteral("   "));
    EXPECT_TRUE(dlg.isVisible());

    // Nothing found; words typed for an amount search for 0.
    noEncontrado(10751);
    buscar(dlg, QStringLiteral("Cliente"), QStringLiteral("ZAPATA"));
    noEncontrado(10751);
    // No document has an amount of 0, so this search misses as well.
    buscar(dlg, QStringLiteral("Importe"), QStringLiteral("cien"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(estado.strBusqueda, QStringLiteral("previa"));
    EXPECT_EQ(estado.ColElegida, 2);
    // One box for the missing text and two for the misses; the click with no field chosen added
    // none.
    EXPECT_EQ(shown().size(), 3);

    // Cancelar changes nothing.
    QTest::mouseClick(dlg.CmdCancelar, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(estado.strBusqueda, QStringLiteral("previa"));
}

TEST_F(BuscadoresGrid, TheRemittanceDialogMatchesTheAmountAsTextAndRaisesItsFlag)
{
    // Raised beforehand so that the constructor can be seen to clear it and the hit to raise it
    // again.
    gblnBusquedaRemesa = true;
    FrmBusquedaRemesas dlg(&remesas, estado);
    EXPECT_FALSE(gblnBusquedaRemesa); // cleared at load
    dlg.show();
    // The amount is first put in the grid's format, "1.234,50", and then looked for as part of the
    // cell's text.
    buscar(dlg, QStringLiteral("Importe"), QStringLiteral("1234,5"));
    // "1.234,50" occurs in row 1's text first (row 3 holds "11.234,50").
    EXPECT_EQ(estado.lngRowSelRem, 1);
    EXPECT_EQ(estado.strBusqueda, QStringLiteral("1.234,50"));
    EXPECT_EQ(estado.ColElegida, 3);
    EXPECT_TRUE(gblnBusquedaRemesa);

    // F3 goes on from the row after: the text occurs in row 3 too.
    BusquedaSpread::BuscarSiguiente(estado, LoadResString(10116), &remesas, &documentos);
    EXPECT_EQ(estado.lngRowSelRem, 3);
}

TEST_F(BuscadoresGrid, SearchNextRunsToTheEndThenStartsAgain)
{
    FrmBusquedadeTalones dlg(&documentos, estado);
    dlg.show();
    buscar(dlg, QStringLiteral("Cliente"), QStringLiteral("ana"));
    ASSERT_EQ(estado.lngRowSelOrd, 2);
    const QString docs = LoadResString(10117);

    BusquedaSpread::BuscarSiguiente(estado, docs, &remesas, &documentos);
    EXPECT_EQ(estado.lngRowSelOrd, 3);
    noEncontrado(10836);
    BusquedaSpread::BuscarSiguiente(estado, docs, &remesas, &documentos);
    // Running off the end sets the row back to 0, so the next call starts at row 1 and finds row 2
    // again.
    EXPECT_EQ(estado.lngRowSelOrd, 0);
    EXPECT_EQ(documentos.SelectedRows(), QList<int>{3}) << "the last hit stays selected";
    BusquedaSpread::BuscarSiguiente(estado, docs, &remesas, &documentos);
    EXPECT_EQ(estado.lngRowSelOrd, 2);

    // Another list, or no search yet: nothing.
    BusquedaSpread::BuscarSiguiente(estado, QStringLiteral("Otra"), &remesas, &documentos);
    // With no column chosen and no text there is nothing to repeat, so not even the not-found box
    // appears.
    EstadoBusqueda nada;
    BusquedaSpread::BuscarSiguiente(nada, docs, &remesas, &documentos);
    EXPECT_EQ(nada.lngRowSelOrd, 0);
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(BuscadoresGrid, SearchNextAppliesTheLastSearchToTheGridOnShow)
{
    FrmBusquedaRemesas dlg(&remesas, estado);
    dlg.show();
    buscar(dlg, QStringLiteral("Descripción"), QStringLiteral("REMESA"));
    ASSERT_EQ(estado.lngRowSelRem, 1);
    // The document list is on show now: the same column (2, the customer) and text.
    documentos.SetText(2, 3, QStringLiteral("Remesas Díaz"));
    BusquedaSpread::BuscarSiguiente(estado, LoadResString(10117), &remesas, &documentos);
    // The documents' counter was still 0, so the search began at row 1 of that grid; the
    // remittances keep their own hit.
    EXPECT_EQ(estado.lngRowSelOrd, 3);
    EXPECT_EQ(estado.lngRowSelRem, 1);
}

TEST_F(BuscadoresGrid, EscClosesOnlyWhenNoControlHasTheFocus)
{
    FrmBusquedadeTalones dlg(&documentos, estado);
    dlg.show();
    dlg.txtBuscar->setFocus();
    QTest::keyClick(dlg.txtBuscar, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    // The space never presses a button.
    dlg.CboCampos->setCurrentIndex(0);
    dlg.txtBuscar->setText(QStringLiteral("ana"));
    QTest::keyClick(dlg.CmdBuscar, Qt::Key_Space);
    // Had the space pressed Buscar, "ana" would have been found and the column would now be 2.
    EXPECT_EQ(estado.ColElegida, 0);
    dlg.setFocus();
    // focusWidget() may be null, hence the test. Clearing the control it names leaves none with
    // the focus, the one case in which Esc closes.
    if (QWidget* f = dlg.focusWidget())
        f->clearFocus();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}
