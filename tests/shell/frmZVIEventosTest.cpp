#include "frmZVIFixture.h"

#include "CTalonesDB.h"
#include "MsgBox.h"
#include "TablaTextos.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

/// The mouse and keys of the main window's grids, driven as a user drives
/// them, on the demo company.
class frmZVIEventosTest : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        todosLosComandos();
        frmZVI::fijarComando(QStringLiteral("HISTORICOS"), [this](frmZVI& v) { historicos << v.BuscaPrimerSeleccionado(); });
        frmZVI::fijarVentanaRemesas([this](frmZVI&, const frmZVI::PeticionRemesa& p) { remesasAbiertas << p.PIdRemesa; });
        frmZVI::fijarVentanaTalones([this](frmZVI&, double, double t) { talonesAbiertos << t; });
    }

    frmZVI& mostrar()
    {
        frmZVI& v = cargar();
        v.resize(1100, 800);
        v.show();
        QApplication::processEvents();
        return v;
    }
    static QPoint centro(fpSpread& g, int col, int row)
    {
        return g.visualRect(g.model()->index(row - 1, col - 1)).center();
    }
    static void clic(fpSpread& g, int col, int row)
    {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centro(g, col, row));
        QApplication::processEvents();
    }
    static void dobleClic(fpSpread& g, int col, int row)
    {
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centro(g, col, row));
        QApplication::processEvents();
    }
    static QLineEdit* editor(fpSpread& g) { return g.findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor")); }
    static qint64 guardado(double idTalon)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {idTalon});
        return rs.value(0).toLongLong();
    }
    static QString descripcion(double idRemesa)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"), {idRemesa});
        return rs.value(0).toString();
    }
    /// A second remittance in the branch, listed before the demo's.
    void segundaRemesa(frmZVI& v)
    {
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                          "VALUES (9001, ?, 'AAA SEGUNDA', '2026-12-01', 'ZVT')"),
                           {gstrIdOrdenante});
        v.tvwDatos_KeyDown(116);
        pulsar(rama(gstrZelvMenor));
    }

    /// Stores a picture of that shape as both sides of the row's document.
    static void forma(fpSpread& g, int fila, int ancho, int alto)
    {
        const QByteArray datos = imagen(ancho, alto, "png", Qt::darkBlue);
        ASSERT_TRUE(CTalonesDB().GuardarImagenesTalon(g.GetText(6, fila).toDouble(), datos, datos,
                                                      QStringLiteral("9163%1.TIF").arg(fila)));
    }
    /// Width over height of the front on show.
    double proporcion() const
    {
        const QPixmap p = w->findChild<QLabel*>(QStringLiteral("Painting1"))->pixmap();
        return p.isNull() ? 0 : double(p.width()) / p.height();
    }

    QStringList historicos;
    QList<double> remesasAbiertas;
    QList<double> talonesAbiertos;
};

} // namespace

TEST_F(frmZVIEventosTest, DoubleClickTypeEnterAndMoveOnSavesTheAmount)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    const double t = g.GetText(6, 1).toDouble();
    clic(g, 2, 1);
    // Branches refilled after their expansion keep the remembered node.
    EXPECT_EQ(arbol()->NodeAt(v.lngNodeSeleccionado), arbol()->SelectedItem());
    dobleClic(g, 4, 1);
    EXPECT_EQ(g.operationMode(), fpSpread::OperationMode::Normal);
    if (!editor(g) || !editor(g)->isVisible()) {
        QTest::keyClick(&g, Qt::Key_F2);
        QApplication::processEvents();
    }
    QLineEdit* e = editor(g);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // "." is the decimal separator typed from the keypad or the main keys.
    QTest::keyClicks(e, QStringLiteral("1234.5"));
    EXPECT_EQ(e->text(), QStringLiteral("1234,5"));
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(guardado(t), 123450) << "Enter stores what the cell shows";
    QTest::keyClick(&g, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(guardado(t), 123450);
    EXPECT_EQ(g.operationMode(), fpSpread::OperationMode::ExtendedSelect);
    EXPECT_EQ(v.lngFilaSelOrd, 2);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVIEventosTest, TypingAMinusMakesTheAmountNegativeOnceAndARefusedAmountComesBack)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    const double t = g.GetText(6, 1).toDouble();
    const QString antes = g.GetText(4, 1);
    g.SetActiveCell(4, 1);
    v.sprGrid_DblClick(1, 4, 1);
    g.setEditMode(true);
    QLineEdit* e = editor(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("--"));
    EXPECT_EQ(e->text(), QStringLiteral("-") + antes);
    // A negative amount is up to the threshold: it fits a "<=" branch, and
    // Enter stores it.
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(guardado(t), -125000);
    const QString negativo = g.GetText(4, 1);
    EXPECT_EQ(negativo, QStringLiteral("-") + antes);
    // Refused at the second double click: zero; the stored amount comes back.
    g.SetActiveCell(4, 1);
    g.setEditMode(true);
    ASSERT_TRUE(g.EditMode());
    g.setEditText(QStringLiteral("0"));
    MsgBox::nextAnswer(vb::vbOK);
    v.sprGrid_DblClick(1, 4, 1);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QStringLiteral("No está permitido importe cero."));
    EXPECT_EQ(g.GetText(4, 1), negativo);
    EXPECT_EQ(guardado(t), -125000);
    EXPECT_EQ(g.operationMode(), fpSpread::OperationMode::ExtendedSelect);
}

TEST_F(frmZVIEventosTest, LeavingTheCellRunsBeforeTheClickThatFollowsIt)
{
    frmZVI& v = mostrar();
    segundaRemesa(v);
    fpSpread& g = *v.sprGrid(0);
    ASSERT_EQ(g.MaxRows(), 2);
    const double primera = g.GetText(4, 1).toDouble(), segunda = g.GetText(4, 2).toDouble();
    // The description of row 1 is being edited when row 2 is clicked.
    clic(g, 3, 1);
    v.sprGrid_DblClick(0, 2, 1);
    g.SetActiveCell(2, 1);
    g.setEditMode(true);
    ASSERT_NE(editor(g), nullptr);
    editor(g)->setText(QStringLiteral("  NUEVA | DESCRIPCION  "));
    clic(g, 3, 2);
    // The leave-cell saved row 1 (trimmed, "|" as "/"), then the click moved
    // the totals and the commands to row 2.
    EXPECT_EQ(descripcion(primera), QStringLiteral("NUEVA / DESCRIPCION"));
    EXPECT_EQ(v.lngFilaSelRem, 2);
    EXPECT_EQ(v.IdRemesa, segunda);
    EXPECT_EQ(g.operationMode(), fpSpread::OperationMode::ExtendedSelect);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVIEventosTest, DeleteAndEnterRunTheirCommandsAndInsertChangesNothing)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    clic(g, 2, 2);
    const QString importe = g.GetText(4, 2);
    QTest::keyClick(&g, Qt::Key_Insert);
    EXPECT_EQ(g.GetText(4, 2), importe);

    MsgBox::nextAnswer(vb::vbNo);
    QTest::keyClick(&g, Qt::Key_Delete);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QStringLiteral("Se eliminará el Documento seleccionado\r\n¿Desea continuar?"));

    QTest::keyClick(&g, Qt::Key_Return);
    ASSERT_EQ(talonesAbiertos.size(), 1);
    EXPECT_EQ(talonesAbiertos[0], g.GetText(6, g.SelectedRows().first()).toDouble());

    // A letter and a keypad digit are dropped; the grid is unchanged.
    QTest::keyClick(&g, Qt::Key_A);
    QTest::keyClick(&g, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(g.GetText(4, 2), importe);
}

TEST_F(frmZVIEventosTest, TheBagsListTakesNoDeleteFromTheKeyboard)
{
    frmZVI& v = mostrar();
    // The bag's node lists documents; its remittance grid row is the bag.
    pulsar(arbol()->NodeAt(1));
    fpSpread& g = *v.sprGrid(0);
    g.setMaxRows(0);
    v.Carga_Spr_remesas(gstrAltaDocumentos);
    ASSERT_EQ(g.MaxRows(), 1);
    v.sprGrid_Click(0, 3, 1);
    EXPECT_FALSE(v.Menu(QStringLiteral("mnuEdicion_Baja"))->isEnabled());
    int tecla = 46;
    v.sprGrid_KeyDown(0, tecla, 0);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVIEventosTest, ArrowKeysAndClicksMoveTotalsAndCommandsInTheRemittanceList)
{
    frmZVI& v = mostrar();
    segundaRemesa(v);
    fpSpread& g = *v.sprGrid(0);
    clic(g, 3, 1);
    const double primera = g.GetText(4, 1).toDouble(), segunda = g.GetText(4, 2).toDouble();
    EXPECT_EQ(v.IdRemesa, primera);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(v.IdRemesa, segunda);
    EXPECT_EQ(v.lngFilaSelRem, 2);
    EXPECT_TRUE(v.Boton(QStringLiteral("BORRAR"))->isEnabled());
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(v.IdRemesa, primera);
}

TEST_F(frmZVIEventosTest, DoubleClicksOpenTheHistoryOfASentRemittanceOrModifyTheRow)
{
    frmZVI& v = mostrar();
    // The sent remittance's picture opens its send history.
    pulsar(rama(gstrHistorico)->child(0));
    fpSpread& enviadas = *v.sprGrid(0);
    ASSERT_GE(enviadas.MaxRows(), 1);
    clic(enviadas, 3, 1);
    dobleClic(enviadas, 1, 1);
    EXPECT_EQ(historicos, QStringList{enviadas.GetText(4, 1)});

    // Another column modifies the first selected remittance.
    dobleClic(enviadas, 3, 1);
    EXPECT_EQ(remesasAbiertas, QList<double>{enviadas.GetText(4, 1).toDouble()});

    // In a pending branch the picture opens nothing.
    pulsar(rama(gstrZelvMenor));
    fpSpread& pendientes = *v.sprGrid(0);
    clic(pendientes, 3, 1);
    dobleClic(pendientes, 1, 1);
    EXPECT_EQ(historicos.size(), 1);
}

TEST_F(frmZVIEventosTest, AHeaderClickSortsAndTheSecondReversesIt)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    v.sprGrid_Click(1, 4, 0);
    const QString asc = g.GetText(4, 0);
    EXPECT_TRUE(asc.endsWith(QStringLiteral(" - ASC"))) << asc.toStdString();
    QStringList importes;
    for (int f = 1; f <= g.MaxRows(); ++f)
        importes << g.GetText(4, f);
    v.sprGrid_Click(1, 4, 0);
    EXPECT_TRUE(g.GetText(4, 0).endsWith(QStringLiteral(" - DESC")));
    EXPECT_EQ(g.GetText(4, 1), importes.last());
}

TEST_F(frmZVIEventosTest, TheImageFollowsTheRowReachedAndAnEdgeShowsItsOwnRowAgain)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    ASSERT_EQ(g.MaxRows(), 3);
    forma(g, 1, 300, 300);
    forma(g, 2, 100, 300);
    forma(g, 3, 600, 100);
    // A click shows the row it moves to; Down shows the row reached, not
    // the one after it.
    clic(g, 2, 2);
    EXPECT_NEAR(proporcion(), 1.0 / 3, 0.02);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_NEAR(proporcion(), 6.0, 0.1);
    // Down on the last row shows that row again, as it is stored now.
    forma(g, 3, 200, 100);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_NEAR(proporcion(), 2.0, 0.05);
    // Up on row 1 likewise.
    clic(g, 2, 1);
    EXPECT_DOUBLE_EQ(proporcion(), 1.0);
    forma(g, 1, 400, 100);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.ActiveRow(), 1);
    EXPECT_NEAR(proporcion(), 4.0, 0.1);
    EXPECT_TRUE(shown().isEmpty());
}
