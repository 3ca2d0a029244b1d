/*
 * Runs CTalonesCtrl against the fixture's database to pin down how a remittance's documents become
 * grid rows. FilasTalonesRemesa fills a list of FilaTalonRemesa and returns 0 or an error number;
 * LoadSprTalones puts the same columns into an fpSpread. Reading is not passive: documents in
 * state 3 are checked again, and those that now pass are stored as state 1 before they are shown.
 * The outcome depends on globals set in SetUp: the date format, the document types file and the id
 * of the bag remittance. Tests prepare rows through the fixture helpers, call the controller, then
 * compare rows, stored states and message boxes.
 */
#include "CTalonesCtrl.h"
#include "DigitosControl.h"
#include "DocumentosRemesasFixture.h"
#include "fpSpread.h"

namespace {

const QString kCuenta = QStringLiteral("21000418450200051332");

class TalonesCtrlRemesaTest : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        DocumentosRemesasFixture::SetUp();
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        // Promotion from state 3 depends on this file: with the path emptied,
        // MissingTypesFileIsReportedOnceAndPromotesNothing sees a message and no change of state.
        // It lists 42 and 82 as valid, and the documents here use the codes 4200 and 8200.
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.ini"),
                                            "[TIPOS VALIDOS]\r\n1=42\r\n2=82\r\n[TIPOS VISIBLES]\r\n3=55\r\n");
        remesa(1);
        remesa(2, QStringLiteral("A01"), QStringLiteral("SR"));
        // Remittance 2 is the one used when the bag flag is passed, whatever id the caller gives.
        // Remittance 1 stays an ordinary one, so a test can tell the two paths apart.
        gstrIdRemesaSR = QStringLiteral("2");
    }

    /// A document in state `estado` that passes every rule once checked.
    static void talonCorrecto(qint64 id, qint64 idRemesa, int estado, qint64 idCuenta = 5)
    {
        // Each document its own number, so that none is another's duplicate.
        const QString numero = QString::number(1234500 + id);
        talon(id, idRemesa, idCuenta, 1000, estado, numero, QStringLiteral("2026-04-01"), QStringLiteral("4200"));
        // The check digits come from the same Globals functions for the code alone and for code
        // plus number, so id 20 gets number 1234520 and a digit computed over 42001234520. A
        // document written by talon() alone keeps the fixture's digits.
        sql(QStringLiteral("UPDATE Talones SET CCDoc = ?, ChkDoc = ? WHERE IdTalon = ?"),
            {Globals::strDigitoControlEntidad(QStringLiteral("4200")),
             Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero), id});
    }
    static int estado(qint64 id)
    {
        return valor(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {id}).toInt();
    }

    CTalonesCtrl ctrl;
};

} // namespace

TEST_F(TalonesCtrlRemesaTest, EmptyRemittanceGivesNoRows)
{
    // The list starts with one leftover row, so the test also proves that the call empties it
    // instead of appending.
    QList<FilaTalonRemesa> filas{FilaTalonRemesa{}};
    double id = 1;
    EXPECT_EQ(ctrl.FilasTalonesRemesa(filas, id), 0);
    EXPECT_TRUE(filas.isEmpty());
}

// Amounts are stored in cents and shown with Spanish separators, so 123456 becomes 1.234,56. The
// pictures expected are 7 for state 1, 8 for state 2, 12 for state 4 and 9 for state 7. State 7
// shares its picture with state 3 but is not checked again: it must still be 7 in the table
// afterwards.
TEST_F(TalonesCtrlRemesaTest, RowsInColumnOrderWithStatePictures)
{
    cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("O'BRIEN"));
    // The name is NULL on purpose: the row of document 12 must then show GENERICO, which is this
    // customer's code.
    sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('GENERICO', NULL)"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) "
                       "VALUES (6, '91630001000000000001', 'GENERICO')"));
    talon(10, 1, 5, 123456, 1, QStringLiteral("1111111"), QStringLiteral("2026-04-01"), QStringLiteral("4200"));
    talon(11, 1, QVariant(), 1000, 2, QStringLiteral("2222222"), QVariant(), QStringLiteral("8200"));
    talon(12, 1, 6, 1000, 4);
    talon(13, 1, 5, 1000, 7);
    sql(QStringLiteral("UPDATE Talones SET Importe = NULL WHERE IdTalon = 12"));

    QList<FilaTalonRemesa> filas;
    double id = 1;
    ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, id), 0);
    ASSERT_EQ(filas.size(), 4);
    const QChar p(0x00B7);
    EXPECT_EQ(filas[0], (FilaTalonRemesa{7, QStringLiteral("O'BRIEN"),
                                         QStringLiteral("2100") + p + QStringLiteral("0418") + p + QStringLiteral("45") + p
                                             + QStringLiteral("0200051332"),
                                         QStringLiteral("1.234,56"), QStringLiteral("01/04/2026"), QStringLiteral("10"),
                                         QStringLiteral("1111111"), QStringLiteral("4200"), kCuenta, QStringLiteral("1")}));
    // Without account: no account and never the generic customer.
    EXPECT_EQ(filas[1], (FilaTalonRemesa{8, QString(), QString(), QStringLiteral("10,00"), QString(), QStringLiteral("11"),
                                         QStringLiteral("2222222"), QStringLiteral("8200"), QString(), QStringLiteral("2")}));
    EXPECT_EQ(filas[2].imagen, 12);
    EXPECT_EQ(filas[2].cliente, QStringLiteral("GENERICO"));
    // A NULL amount must give an empty text, not 0,00. Qt treats a null and an empty QString as
    // equal here, so either would pass.
    EXPECT_EQ(filas[2].importe, QString());
    EXPECT_EQ(filas[3].imagen, 9);
    EXPECT_EQ(filas[3].estado, QStringLiteral("7"));
    EXPECT_EQ(estado(13), 7);
    EXPECT_TRUE(shown().isEmpty());
}

// One document passes all checks and two fail for different reasons, so the state, the text and
// the picture must follow each document on its own. The stored state is compared as well as the
// row, because a row could show 1 while the table still held 3.
TEST_F(TalonesCtrlRemesaTest, DocumentsWithIncidencesThatNowPassAreStoredValid)
{
    cuenta(5, kCuenta);
    talonCorrecto(20, 2, 3);
    talonCorrecto(21, 1, 3);
    talon(22, 2, 5, 1000, 3, QStringLiteral("3333333"));  // wrong check digits: stays
    talonCorrecto(23, 2, 3, QVariant().toLongLong());     // no account: stays
    // QVariant().toLongLong() is 0, not null, so the helper has just written account 0. This
    // update gives the document a real NULL account.
    sql(QStringLiteral("UPDATE Talones SET IdCuentaCliente = NULL WHERE IdTalon = 23"));

    struct Caso {
        const char* nombre;
        double remesa;
        bool bolsa;
        QList<std::pair<qint64, int>> esperado; // document, state after
    } casos[] = {
        {"bolsa", 0, true, {{20, 1}, {22, 3}, {23, 3}}},
        {"otra_remesa", 1, false, {{21, 1}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QList<FilaTalonRemesa> filas;
        double id = c.remesa;
        ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, id, c.bolsa), 0);
        // Must be an ASSERT: the loop below indexes the expected list by row number and would run
        // past its end if there were more rows than expected.
        ASSERT_EQ(filas.size(), c.esperado.size());
        for (int i = 0; i < filas.size(); ++i) {
            EXPECT_EQ(filas[i].idTalon.toLongLong(), c.esperado[i].first);
            EXPECT_EQ(estado(c.esperado[i].first), c.esperado[i].second);
            EXPECT_EQ(filas[i].estado, QString::number(c.esperado[i].second));
            EXPECT_EQ(filas[i].imagen, c.esperado[i].second == 1 ? 7 : 9);
        }
    }
    EXPECT_TRUE(shown().isEmpty());
}

// The id is passed by reference and is also an output. With the bag flag the caller's 1 is
// replaced by gstrIdRemesaSR, here 2, so later calls with the same variable address the bag.
TEST_F(TalonesCtrlRemesaTest, BagIdIsHandedBack)
{
    QList<FilaTalonRemesa> filas;
    double id = 1;
    ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, id, true), 0);
    EXPECT_EQ(id, 2.0);
}

TEST_F(TalonesCtrlRemesaTest, PromotionOnlyWhenTheStateWasStored)
{
    cuenta(5, kCuenta);
    talonCorrecto(20, 1, 3);
    // In SQLite, RAISE(IGNORE) in a BEFORE trigger skips the row without raising an error. The
    // update therefore succeeds but changes nothing, and the row must keep state 3 and picture 9
    // rather than trust the absence of an error.
    sql(QStringLiteral("CREATE TRIGGER sin_estado BEFORE UPDATE OF Estado ON Talones BEGIN SELECT RAISE(IGNORE); END"));
    QList<FilaTalonRemesa> filas;
    double id = 1;
    ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, id), 0);
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas[0].imagen, 9);
    EXPECT_EQ(filas[0].estado, QStringLiteral("3"));
    EXPECT_EQ(estado(20), 3);
}

TEST_F(TalonesCtrlRemesaTest, MissingTypesFileIsReportedOnceAndPromotesNothing)
{
    cuenta(5, kCuenta);
    talonCorrecto(20, 1, 3);
    // A second document in state 3 is needed to show that the message appears once per fill and
    // not once per document.
    talon(21, 1, 5, 1000, 3, QStringLiteral("3333333"));
    gstrFicheroTiposDoc = QString();
    QList<FilaTalonRemesa> filas;
    double id = 1;
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, id), 0);
    EXPECT_EQ(estado(20), 3);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text,
              QStringLiteral("No se ha definido un ini para la comprobación de Tipos de Documento Validos"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Validación de Tipos de Documento"));
    EXPECT_EQ(shown().first().style, vb::vbInformation);

    // Without documents to check the file is not read at all.
    MsgBox::reset();
    sql(QStringLiteral("UPDATE Talones SET Estado = 1"));
    ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, id), 0);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(TalonesCtrlRemesaTest, FailureStopsTheFillAndGivesItsNumber)
{
    // Without this table the read fails. The failure must come back as a nonzero return value, not
    // as an exception, with no partial rows in the list.
    sql(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    QList<FilaTalonRemesa> filas;
    double id = 1;
    EXPECT_NE(ctrl.FilasTalonesRemesa(filas, id), 0);
    EXPECT_TRUE(filas.isEmpty());
}

TEST_F(TalonesCtrlRemesaTest, TheGridIsWrittenWithPicturesTypedCellsAndRowOneSelected)
{
    cuenta(5, kCuenta, QStringLiteral("C01"), QStringLiteral("O'BRIEN"));
    talon(10, 1, 5, 123456, 1, QStringLiteral("1111111"), QStringLiteral("2026-04-01"), QStringLiteral("4200"));
    talon(11, 1, QVariant(), 1000, 2, QStringLiteral("2222222"), QVariant(), QStringLiteral("8200"));
    fpSpread grid;
    grid.setMaxCols(10);
    grid.setMaxRows(7); // the previous remittance's rows go
    double id = 1;
    ASSERT_EQ(ctrl.LoadSprTalones(&grid, id), 0);
    ASSERT_EQ(grid.MaxRows(), 2);
    QStringList textos;
    // Column 1 holds the picture and has no text to compare, so the nine texts start at column 2.
    for (int c = 2; c <= 10; ++c)
        textos << grid.GetText(c, 1);
    const QChar p(0x00B7);
    EXPECT_EQ(textos, (QStringList{QStringLiteral("O'BRIEN"),
                                   QStringLiteral("2100") + p + QStringLiteral("0418") + p + QStringLiteral("45") + p
                                       + QStringLiteral("0200051332"),
                                   QStringLiteral("1.234,56"), QStringLiteral("01/04/2026"), QStringLiteral("10"),
                                   QStringLiteral("1111111"), QStringLiteral("4200"), kCuenta, QStringLiteral("1")}));
    grid.setCol(1);
    // The current row stays 2 for the cell type checks below. That document has no due date, so
    // column 5 must be a date cell even when it is empty.
    grid.setRow(2);
    EXPECT_EQ(grid.TypePictPicture(), 8);
    grid.setCol(4);
    EXPECT_EQ(grid.cellType(), CellType::Float);
    grid.setCol(5);
    EXPECT_EQ(grid.cellType(), CellType::Date);
    EXPECT_EQ(grid.SelectedRows(), (QList<int>{1}));

    // A failed read leaves the grid empty and gives the failure's number.
    sql(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    EXPECT_NE(ctrl.LoadSprTalones(&grid, id), 0);
    EXPECT_EQ(grid.MaxRows(), 0);
    EXPECT_TRUE(grid.SelectedRows().isEmpty());
}

// The account is cut after 4, 8 and 10 digits, and the three dots are written even when the later
// parts are empty: 123 gives 123 and three dots, 1234567 gives 1234, 567 and two trailing dots.
// The order of the cases matters: dates repeat right away, after another date and after an
// impossible one, so a result carried over from an earlier row would show up. The thirtieth of
// February must give an empty text both times.
TEST_F(TalonesCtrlRemesaTest, AccountsOfAnyLengthAndRepeatedDueDatesAreShownRowByRow)
{
    const QChar p(0x00B7);
    const struct {
        const char* nombre;
        QString cuenta;
        QVariant vto;
        QString cuentaVista;
        QString vtoVisto;
    } casos[] = {
        {"full account", kCuenta, QStringLiteral("2026-04-01"),
         QStringLiteral("2100") + p + QStringLiteral("0418") + p + QStringLiteral("45") + p + QStringLiteral("0200051332"),
         QStringLiteral("01/04/2026")},
        {"same date again", QStringLiteral("123"), QStringLiteral("2026-04-01"), QStringLiteral("123") + p + p + p,
         QStringLiteral("01/04/2026")},
        {"another date", QStringLiteral("1234567"), QStringLiteral("2026-12-31"),
         QStringLiteral("1234") + p + QStringLiteral("567") + p + p, QStringLiteral("31/12/2026")},
        {"impossible date", QStringLiteral("1234567890"), QStringLiteral("2026-02-30"),
         QStringLiteral("1234") + p + QStringLiteral("5678") + p + QStringLiteral("90") + p, QString()},
        {"first date once more", QStringLiteral("12345678901"), QStringLiteral("2026-04-01"),
         QStringLiteral("1234") + p + QStringLiteral("5678") + p + QStringLiteral("90") + p + QStringLiteral("1"),
         QStringLiteral("01/04/2026")},
        {"impossible date again", kCuenta, QStringLiteral("2026-02-30"),
         QStringLiteral("2100") + p + QStringLiteral("0418") + p + QStringLiteral("45") + p + QStringLiteral("0200051332"),
         QString()},
    };
    qint64 id = 10;
    for (const auto& c : casos) {
        // Account and document share the id, which rises with each case. The final loop relies on
        // this, since it expects row i to belong to case i.
        cuenta(id, c.cuenta);
        talon(id, 1, id, 1000, 1, QString::number(1000000 + id), c.vto);
        ++id;
    }
    QList<FilaTalonRemesa> filas;
    double remesa = 1;
    ASSERT_EQ(ctrl.FilasTalonesRemesa(filas, remesa), 0);
    ASSERT_EQ(filas.size(), qsizetype(std::size(casos)));
    for (qsizetype i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(filas[i].cuenta, casos[i].cuentaVista) << casos[i].nombre;
        EXPECT_EQ(filas[i].cuentaSinFormato, casos[i].cuenta) << casos[i].nombre;
        EXPECT_EQ(filas[i].fechaVto, casos[i].vtoVisto) << casos[i].nombre;
    }
}
