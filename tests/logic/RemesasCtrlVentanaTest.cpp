/*
 * Checks how remittance and document data are shown in the tree and the spread grids. A test
 * inserts rows, calls a load method of CRemesasCtrl or CTalonesCtrl, and reads back keys, texts,
 * images, colours, locks and selection. The grid keeps an active column and row that its property
 * getters refer to, so reading a property means moving that position first. The query tests also
 * depend on a global list of search criteria, which TearDown empties. Dropped tables provoke
 * failures, to show what is left on screen afterwards.
 */
#include "CRemesasCtrl.h"
#include "CriteriosConsulta.h"
#include "CTalonesCtrl.h"
#include "RemesasCtrlFixture.h"
#include "TransaccionBD.h"
#include "TreeView.h"
#include "fpSpread.h"

#include <QApplication>

namespace {

// A main window as the remittance logic sees it: the tree, the two grids,
// the five totals labels and the pending check box; and the lists of the
// import, export and query windows.
class RemesasCtrlVentanaTest : public RemesasCtrlFixture {
protected:
    void SetUp() override
    {
        RemesasCtrlFixture::SetUp();
        // The tree and grids below are created as children of this window, so the logic can reach
        // the check box and labels from a grid alone.
        frmZVI = ventanaTotales();
        frmZVI->setObjectName(QStringLiteral("frmZVI"));
        tvwDatos = new TreeView(frmZVI.get());
        tvwDatos->setObjectName(QStringLiteral("tvwDatos"));
        for (int i = 0; i < 2; ++i) {
            auto* g = new fpSpread(frmZVI.get());
            g->setObjectName(QStringLiteral("sprGrid_%1").arg(i));
            // Six columns match the remittance list, whose rows are compared cell by cell further
            // down.
            g->setMaxCols(i == 0 ? 6 : 10);
            // Row -1 addresses the whole column and not a single row, so column 1 holds pictures
            // whatever rows are loaded later.
            g->setRow(-1);
            g->setCol(1);
            g->setCellType(CellType::Picture);
            sprGrid[i] = g;
        }
    }
    void TearDown() override
    {
        // Destroys the tree and both grids with it, while the base fixture is still up; the raw
        // pointers must not be used after this.
        frmZVI.reset();
        // The criteria are global and would otherwise filter the searches of the next test.
        gCriteriosConsulta.clear();
        RemesasCtrlFixture::TearDown();
    }
    QCheckBox* pendientes() const { return hijo<QCheckBox>(frmZVI.get(), QStringLiteral("chkRemPendEnviar")); }
    static QStringList fila(fpSpread* g, int r)
    {
        QStringList out;
        for (int c = 1; c <= g->MaxCols(); ++c)
            out << g->GetText(c, r);
        return out;
    }
    // Moves the active cell of the grid and leaves it there, so a caller that goes on reading
    // properties must set column and row again.
    static int imagen(fpSpread* g, int col, int r)
    {
        g->setCol(col);
        g->setRow(r);
        return g->TypePictPicture();
    }
    // An empty grid counts as locked, which is why callers check the number of rows first. It
    // stops at the first unlocked cell.
    static bool todoBloqueado(fpSpread* g)
    {
        for (int r = 1; r <= g->MaxRows(); ++r)
            for (int c = 1; c <= g->MaxCols(); ++c) {
                g->setCol(c);
                g->setRow(r);
                if (!g->Lock())
                    return false;
            }
        return true;
    }

    // Owns the controls that the pointers below refer to.
    std::unique_ptr<QWidget> frmZVI;
    TreeView* tvwDatos = nullptr;
    fpSpread* sprGrid[2] = {nullptr, nullptr};
};

TEST_F(RemesasCtrlVentanaTest, TheTreeIsRebuiltWithItsKeysOrderAndImages)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OEN"), QStringLiteral("O'Brien"));
    // Its description is the label of another branch, which would confuse the tree if nodes were
    // told apart by text. The key ends in the id, so the two stay distinct.
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), gstrZelvMayor);
    remesa(3, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    CRemesasCtrl ctrl;
    // The second pass shows that loading starts from an empty tree: nodes kept from the first
    // would double the list or clash on their keys.
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(ctrl.LoadArbolRemesas(tvwDatos), 0);
        QStringList claves;
        QList<int> imagenes;
        for (int i = 1; i <= tvwDatos->Count(); ++i) {
            claves << tvwDatos->Key(tvwDatos->NodeAt(i));
            imagenes << tvwDatos->Image(tvwDatos->NodeAt(i));
        }
        // A branch key is its label between backslashes, and a remittance key is the branch key
        // followed by the id. OEN hangs under the branch above the threshold and ZVT under the one
        // below it.
        const QString oen = QStringLiteral("\\") + gstrOtrasEntMayor + QStringLiteral("\\");
        const QString zvt = QStringLiteral("\\") + gstrZelvMenor + QStringLiteral("\\");
        // Remittance 3, of type SR, does not appear, and branches without remittances are still
        // shown.
        EXPECT_EQ(claves, QStringList({"\\ALTA DOCUMENTOS\\", "\\HISTORICO\\", "\\" + gstrOtrasEntMenor + "\\", oen,
                                       oen + "1", zvt, zvt + "2", "\\" + gstrZelvMayor + "\\"}))
            << vez;
        // Image 11 marks the branches and 10 the remittances, in the same order as the keys.
        EXPECT_EQ(imagenes, QList<int>({11, 11, 11, 11, 10, 11, 10, 11})) << vez;
    }
    QTreeWidgetItem* obrien = tvwDatos->Node(QStringLiteral("\\") + gstrOtrasEntMayor + QStringLiteral("\\1"));
    ASSERT_NE(obrien, nullptr);
    EXPECT_EQ(obrien->text(0), "O'Brien");
    EXPECT_EQ(tvwDatos->Key(obrien->parent()), QStringLiteral("\\") + gstrOtrasEntMayor + QStringLiteral("\\"));
    EXPECT_EQ(tvwDatos->Key(obrien->parent()->parent()), "\\HISTORICO\\");
    // The remittance named like a branch is a remittance node.
    QTreeWidgetItem* comoRama = tvwDatos->Node(QStringLiteral("\\") + gstrZelvMenor + QStringLiteral("\\2"));
    ASSERT_NE(comoRama, nullptr);
    EXPECT_EQ(tvwDatos->Image(comoRama), 10);
    EXPECT_EQ(CRemesasCtrl::TipoDeNodo(tvwDatos->Key(comoRama)), CRemesasCtrl::TipoNodo::Remesa);

    // A failure keeps the nodes added so far.
    sql(QStringLiteral("DROP TABLE Remesas"));
    EXPECT_EQ(fallaCon([&] { ctrl.LoadArbolRemesas(tvwDatos); }).source(), " CRemesasCtrl.LoadArbolRemesas ");
    // Down from eight nodes to two: the old tree was cleared before the table was read.
    EXPECT_EQ(tvwDatos->Count(), 2);
}

TEST_F(RemesasCtrlVentanaTest, TheGridFollowsThePendingBoxAndSelectsOnlyAnExistingRow)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("A enviada"), QStringLiteral("2026-03-01"),
           123450);
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("B pendiente"));
    talon(10, 1);
    // Sends remittance 1 only, so the two rows differ in image, in last column and in whether the
    // pending box hides them.
    envio(1, {1});
    fpSpread* g = sprGrid[0];
    CRemesasCtrl ctrl;

    // The branch label selects the type, here ZVT. The pending box is not passed; it belongs to
    // the same window as the grid.
    EXPECT_EQ(ctrl.LoadSprRemesas(g, gstrZelvMenor), 0);
    ASSERT_EQ(g->MaxRows(), 2);
    // After the picture come description, amount, id, number of documents and the sent mark, which
    // is 1 for a sent remittance and 2 for one still pending. The image number follows the same
    // values.
    EXPECT_EQ(fila(g, 1), QStringList({"", "A enviada", "1.234,50", "1", "1", "1"}));
    EXPECT_EQ(fila(g, 2), QStringList({"", "B pendiente", "0,00", "2", "0", "2"}));
    EXPECT_EQ(imagen(g, 1, 1), 1);
    EXPECT_EQ(imagen(g, 1, 2), 2);
    EXPECT_EQ(g->SelectedRows(), QList<int>({1}));
    g->setCol(3);
    g->setRow(1);
    EXPECT_EQ(g->cellType(), CellType::Float);
    EXPECT_EQ(g->TypeFloatDecimalPlaces(), 2);
    EXPECT_EQ(g->TypeFloatDecimalChar(), QLatin1Char(','));

    pendientes()->setChecked(true);
    ctrl.LoadSprRemesas(g, gstrZelvMenor);
    ASSERT_EQ(g->MaxRows(), 1);
    // With the box checked the sent mark stays empty, as the list holds nothing but pending
    // remittances.
    EXPECT_EQ(fila(g, 1), QStringList({"", "B pendiente", "0,00", "2", "0", ""}));
    EXPECT_EQ(g->SelectedRows(), QList<int>({1}));

    envio(2, {2});
    ctrl.LoadSprRemesas(g, gstrZelvMenor);
    EXPECT_EQ(g->MaxRows(), 0);
    // With no rows there must be no selection either; selecting row 1 unconditionally would fail
    // here.
    EXPECT_EQ(g->SelModeSelCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A failure restores the pointer, names the member and leaves no stale rows.
    pendientes()->setChecked(false);
    // Fills the grid again first, so that the zero rows after the failure prove that old contents
    // were removed.
    ctrl.LoadSprRemesas(g, gstrZelvMenor);
    ASSERT_EQ(g->MaxRows(), 2);
    // The remittance list needs this table for its document counts, and the two lists tried next
    // fail without it as well.
    sql(QStringLiteral("DROP TABLE Talones"));
    EXPECT_EQ(fallaCon([&] { ctrl.LoadSprRemesas(g, gstrZelvMenor); }).source(), "CRemesasCtrl.LoadSprRemesas");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(g->MaxRows(), 0);
    fpSpread lista;
    // This grid has no parent window, and the first argument of both calls is null, so these loads
    // work on the grid alone.
    lista.setMaxCols(6);
    EXPECT_EQ(fallaCon([&] { ctrl.LoadSpreadRemesasTalones(nullptr, &lista, QStringLiteral("ZVT")); }).source(),
              " CRemesasCtrl.LoadSpreadRemesasTalones ");
    EXPECT_EQ(fallaCon([&] { ctrl.LoadSpreadRemesasExportacion(nullptr, &lista, QStringLiteral("x")); }).source(),
              " CRemesasCtrl.LoadSpreadRemesasExportacion ");
}

TEST_F(RemesasCtrlVentanaTest, TheImportAndExportListsAreWrittenAndLocked)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("O'Brien"), QStringLiteral("2026-03-01"),
           250000);
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVN"), QStringLiteral("Segunda"));
    talon(10, 1, QVariant(), 123456, 1);
    CRemesasCtrl ctrl;

    fpSpread importacion;
    importacion.setMaxCols(4);
    // Remittance 2 is of type ZVN and is filtered out by the type code. The first cell shows the
    // branch label in place of the code.
    EXPECT_FALSE(ctrl.LoadSpreadRemesasTalones(nullptr, &importacion, QStringLiteral("OET")));
    ASSERT_EQ(importacion.MaxRows(), 1);
    EXPECT_EQ(fila(&importacion, 1), QStringList({gstrOtrasEntMenor, "O'Brien", "2.500,00", "1"}));
    EXPECT_TRUE(todoBloqueado(&importacion));

    fpSpread exportacion;
    exportacion.setMaxCols(6);
    // The remaining arguments are given here and left out in the later calls; both rows come out
    // selected this time and none in the search by date.
    EXPECT_FALSE(ctrl.LoadSpreadRemesasExportacion(nullptr, &exportacion, QString::fromUtf8("Pdte. Envío"), QString(),
                                                   QStringLiteral("-"), true));
    ASSERT_EQ(exportacion.MaxRows(), 2);
    // The third cell is the amount of the remittance, 250000 cents, and the fifth adds up its
    // documents, 123456 cents. The two are independent and need not agree.
    EXPECT_EQ(fila(&exportacion, 1), QStringList({gstrOtrasEntMenor, "O'Brien", "2.500,00", "1", "1.234,56", "1"}));
    EXPECT_EQ(fila(&exportacion, 2), QStringList({gstrZelvMayor, "Segunda", "0,00", "2", "0,00", "0"}));
    EXPECT_EQ(exportacion.SelectedRows(), QList<int>({1, 2}));
    EXPECT_TRUE(todoBloqueado(&exportacion));

    // Once both are in a send dated 10 March they are found by that date and drop out of the
    // pending list.
    envio(1, {1, 2}, QStringLiteral("2026-03-10"));
    ctrl.LoadSpreadRemesasExportacion(nullptr, &exportacion, QStringLiteral("Por fecha"), QStringLiteral("10/03/2026"));
    EXPECT_EQ(exportacion.MaxRows(), 2);
    EXPECT_TRUE(exportacion.SelectedRows().isEmpty());
    ctrl.LoadSpreadRemesasExportacion(nullptr, &exportacion, QString::fromUtf8("Pdte. Envío"));
    EXPECT_EQ(exportacion.MaxRows(), 0);
}

TEST_F(RemesasCtrlVentanaTest, TheQueryGridShowsRowsSubtotalsTotalsAndColours)
{
    gstrIdRemesaSR = QStringLiteral("9");
    // A single condition needs no connector. It keeps the documents with code 4200, which talon
    // gives when no other code is passed.
    gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, 9, QStringLiteral("="),
                                           QStringLiteral("4200")}};
    remesa(1, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Marzo"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Abril"));
    talon(10, 1, QVariant(), 123456, 1);
    talon(20, 2, QVariant(), 44, 2);
    QWidget frmConsultaDoc;
    // The grid belongs to the window declared just before, which deletes it at the end of the
    // test.
    auto& sprConsulta = *new fpSpread(&frmConsultaDoc);
    sprConsulta.setObjectName(QStringLiteral("sprGrid"));
    sprConsulta.setMaxCols(12);
    EXPECT_FALSE(CTalonesCtrl().FiltrarDocumentos(&sprConsulta));
    // Two groups of heading, one document and subtotal make six rows, and the grand total is the
    // seventh.
    ASSERT_EQ(sprConsulta.MaxRows(), 7);
    const struct {
        int fila;
        QColor color;
        // Headings are bold only in the label cell, while subtotals and the total are bold across
        // the row. Locking applies to headings alone, so the two flags are checked apart.
        bool negrita3;  // label cell
        bool negrita9;  // rest of the row
        bool bloqueada;
    } filas[] = {
        {1, QColor(224, 224, 224), true, false, true},   {2, QColor(255, 255, 255), false, false, false},
        {3, QColor(224, 224, 224), true, true, false},   {4, QColor(224, 224, 224), true, false, true},
        {5, QColor(255, 255, 255), false, false, false}, {6, QColor(224, 224, 224), true, true, false},
        {7, QColor(255, 255, 192), true, true, false},
    };
    for (const auto& f : filas) {
        sprConsulta.setRow(f.fila);
        sprConsulta.setCol(3);
        EXPECT_EQ(sprConsulta.BackColor(), f.color) << f.fila;
        EXPECT_EQ(sprConsulta.FontBold(), f.negrita3) << f.fila;
        EXPECT_EQ(sprConsulta.Lock(), f.bloqueada) << f.fila;
        sprConsulta.setCol(9);
        EXPECT_EQ(sprConsulta.BackColor(), f.color) << f.fila;
        EXPECT_EQ(sprConsulta.FontBold(), f.negrita9) << f.fila;
    }
    EXPECT_EQ(sprConsulta.GetText(2, 1), "OET");
    EXPECT_EQ(sprConsulta.GetText(3, 1), gstrOtrasEntMenor);
    EXPECT_EQ(sprConsulta.GetText(11, 2), "10");
    // Documents 10 and 20 were created with states 1 and 2, which show as images 7 and 8.
    EXPECT_EQ(imagen(&sprConsulta, 1, 2), 7);
    EXPECT_EQ(imagen(&sprConsulta, 1, 5), 8);
    EXPECT_EQ(sprConsulta.GetText(9, 3), "Subtotal");
    EXPECT_EQ(sprConsulta.GetText(10, 3), "1.234,56");
    EXPECT_EQ(sprConsulta.GetText(10, 6), "0,44");
    EXPECT_EQ(sprConsulta.GetText(9, 7), "Total");
    // 123456 plus 44 cents is 123500, so the total also exercises the carry into the whole part.
    EXPECT_EQ(sprConsulta.GetText(10, 7), "1.235,00");
    sprConsulta.setRow(2);
    sprConsulta.setCol(8);
    EXPECT_EQ(sprConsulta.cellType(), CellType::Date);
    // The format constant names a two-digit year, yet the text of the cell carries four digits.
    EXPECT_EQ(sprConsulta.TypeDateFormat(), DateFormat::DDMMYY);
    EXPECT_EQ(sprConsulta.GetText(8, 2), "01/04/2026");
    sprConsulta.setCol(10);
    EXPECT_EQ(sprConsulta.cellType(), CellType::Float);

    // Rows are appended after what the grid holds; nothing found adds none.
    gCriteriosConsulta[0].valor = QStringLiteral("9999");
    CTalonesCtrl().FiltrarDocumentos(&sprConsulta);
    EXPECT_EQ(sprConsulta.MaxRows(), 7);
}

TEST_F(RemesasCtrlVentanaTest, ALongQueryResultFillsTheGridWithTheSearchsRows)
{
    // More rows than the grid takes at a time, groups long and short, with
    // due dates, codes, accounts, states and amounts that repeat and vary.
    gstrIdRemesaSR = QStringLiteral("9");
    // The same condition as in the previous test; document 701 below is there to be left out by
    // it.
    gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, 9, QStringLiteral("="),
                                           QStringLiteral("4200")}};
    remesa(1, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Marzo"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Abril"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("ZVN"), QStringLiteral("Mayo"));
    envio(1, {2}, QStringLiteral("2026-03-12"));
    cuenta(1, QStringLiteral("00491234561234567890"), QStringLiteral("C01"), QStringLiteral("CLIENTE UNO"));
    cuenta(2, QStringLiteral("21001111220123456789"), QStringLiteral("C02"), QStringLiteral("CLIENTE DOS"));
    TransaccionBD t;
    for (int i = 1; i <= 700; ++i) {
        // The first three documents go to remittance 3, and from then on even ids go to 1 and odd
        // ids to 2. That gives groups of 349, 348 and 3 documents.
        const qint64 r = i <= 3 ? 3 : 1 + i % 2;
        // Every third document has no account; among the others, even ids use account 1 and odd
        // ids account 2.
        const QVariant cuentaDoc = i % 3 == 0 ? QVariant() : QVariant(1 + i % 2);
        const QString vto = QDate(2026, 4, 1).addDays(i % 40).toString(Qt::ISODate);
        // The remainders by 7, 4 and 40 vary amount, state and due date at different rhythms.
        // Document 6, for example, has 606 cents, state 3 and falls due on 7 April.
        talon(i, r, cuentaDoc, 100 * i + i % 7, 1 + i % 4, QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')), vto);
    }
    talon(701, 1, QVariant(), 5, 1, QStringLiteral("0000701"), QStringLiteral("2026-04-01"), QStringLiteral("4201"));
    t.commit();
    std::vector<CTalonesCtrl::FilaConsulta> esperadas;
    CTalonesCtrl().FiltrarDocumentos(esperadas);
    // Seven hundred documents, a heading and a subtotal for each of the three groups, and one
    // grand total: 707 rows. Document 701 would make it 708.
    ASSERT_EQ(esperadas.size(), 700u + 3 * 2 + 1);

    QWidget frmConsultaDoc;
    auto& spr = *new fpSpread(&frmConsultaDoc);
    spr.setObjectName(QStringLiteral("sprGrid"));
    spr.setMaxCols(12);
    // Same search, other overload: the rows just collected in the vector are the reference for
    // what the grid must show.
    CTalonesCtrl().FiltrarDocumentos(&spr);
    // Stops the test on a mismatch, since the loop uses the row number to index the vector.
    ASSERT_EQ(spr.MaxRows(), int(esperadas.size()));
    for (int r = 1; r <= spr.MaxRows(); ++r) {
        // Grid rows start at 1 and vector positions at 0.
        const CTalonesCtrl::FilaConsulta& f = esperadas[std::size_t(r - 1)];
        ASSERT_EQ(fila(&spr, r), f.celdas) << r;
        EXPECT_EQ(imagen(&spr, 1, r), f.imagen) << r;
        spr.setCol(3);
        EXPECT_EQ(spr.BackColor(), f.fondo) << r;
        // Column 3 is the label cell, bold either through its own flag or through that of the
        // whole row; column 9 below follows only the latter.
        EXPECT_EQ(spr.FontBold(), f.negrita || f.etiquetaNegrita) << r;
        EXPECT_EQ(spr.Lock(), f.bloqueada) << r;
        spr.setCol(9);
        EXPECT_EQ(spr.FontBold(), f.negrita) << r;
        const bool documento = f.clase == CTalonesCtrl::ClaseFila::Documento;
        if (documento) {
            // The due date is worked out again from the id in column 11, so this check does not
            // lean on the search's own result.
            const int id = f.celda(11).toInt();
            EXPECT_EQ(f.celda(8), QDate(2026, 4, 1).addDays(id % 40).toString(QStringLiteral("dd/MM/yyyy"))) << r;
            EXPECT_EQ(f.celda(7), "4200") << r;
        }
        for (int c : {8, 9}) {
            spr.setCol(c);
            // Column 9 holds a date in document rows but the words "Subtotal" or "Total" in
            // summary rows, so the cell type depends on the kind of row as well as on there being
            // text.
            EXPECT_EQ(spr.cellType(), documento && !f.celda(c).isEmpty() ? CellType::Date : CellType::Edit) << r;
        }
        spr.setCol(10);
        // Headings have no amount and keep a plain cell; documents, subtotals and the total get a
        // number cell.
        EXPECT_EQ(spr.cellType(), f.celda(10).isEmpty() ? CellType::Edit : CellType::Float) << r;
        if (!f.celda(10).isEmpty()) {
            EXPECT_EQ(spr.TypeFloatDecimalChar(), QLatin1Char(',')) << r;
            EXPECT_EQ(spr.TypeFloatSepChar(), QLatin1Char('.')) << r;
            EXPECT_EQ(spr.TypeFloatDecimalPlaces(), 2) << r;
        }
    }
    // Spot checks of what the search itself made.
    EXPECT_EQ(spr.GetText(8, 2), "07/04/2026");
    // The last two rows are a subtotal and the total, so this is the last document. Remittance 2
    // was the only one sent, on 12 March, and column 9 shows that date.
    EXPECT_EQ(spr.GetText(9, spr.MaxRows() - 2), "12/03/2026");
    EXPECT_EQ(spr.GetText(9, spr.MaxRows()), "Total");
}

} // namespace
