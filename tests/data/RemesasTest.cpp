/*
 * Runs CRemesasDB against the test database: saving, finding, listing, totalling and deleting
 * remittances, and the errors it raises. Each test lays its own rows with the fixture's helpers,
 * calls members, and reads the result back through them or with plain SQL. The current company is
 * A01, so rows of B02 are there to prove that a member does or does not look beyond it. Amounts
 * are stored as whole cents but passed as text with a decimal comma, and dates are stored as
 * yyyy-MM-dd but passed as dd/MM/yyyy, so many expectations check a conversion too.
 */
#include "CLogDb.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "DocumentosRemesasFixture.h"
#include "Reloj.h"

#include <functional>

namespace {

class RemesasTest : public DocumentosRemesasFixture {
protected:
    // Builds the collection that the save members take. An id of 0 asks UpdateRemesa for a new
    // row. The values mix types on purpose-relevant points: one date is text and the other a
    // QDate, one reference is null and the other text, and the amount defaults to empty text, so a
    // single save covers each kind of conversion.
    static Coleccion colRemesa(const QVariant& id, const QString& descripcion = QStringLiteral("ENERO"),
                               const QVariant& importe = QStringLiteral(""))
    {
        return Coleccion{{QStringLiteral("IdRemesa"), id},
                         {QStringLiteral("IdOrdenante"), QStringLiteral("A01")},
                         {QStringLiteral("Descripcion"), descripcion},
                         {QStringLiteral("FAlta"), QStringLiteral("16/03/2026")},
                         {QStringLiteral("FEmision"), QDate(2026, 3, 20)},
                         {QStringLiteral("IdTipo"), QStringLiteral("ZVT")},
                         {QStringLiteral("Referencia12"), QVariant()},
                         {QStringLiteral("Referencia16"), QStringLiteral("R16")},
                         {QStringLiteral("Importe"), importe}};
    }
};

TEST_F(RemesasTest, SavesInsertThenUpdateAHeader)
{
    CRemesasDB db;
    // On the empty table the new key is 1, which is also the return value. The apostrophe must
    // survive, while the vertical bar is stored as a slash.
    EXPECT_EQ(db.UpdateRemesa(colRemesa(0, QStringLiteral("O'Neil | cía"))), 1.0);
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Descripcion, FAlta, FEmision, Referencia12, Importe, "
                                                     "IdOrdenante FROM Remesas WHERE IdRemesa = 1"));
    EXPECT_EQ(rs.value(0).toString(), "O'Neil / cía");
    EXPECT_EQ(rs.value(1).toString(), "2026-03-16");
    EXPECT_EQ(rs.value(2).toString(), "2026-03-20");
    // A null reference in the collection is stored as empty text, not as NULL; the two checks are
    // needed because toString() gives an empty string for both.
    EXPECT_EQ(rs.value(3).toString(), "");
    EXPECT_FALSE(rs.value(3).isNull());
    EXPECT_EQ(rs.value(4).toLongLong(), 0);

    // The dot groups thousands and the comma starts the decimals, so "1.500,25" becomes 150025
    // cents.
    EXPECT_EQ(db.UpdateRemesaAUTO(colRemesa(1, QStringLiteral("FEBRERO"), QStringLiteral("1.500,25"))), 1.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1")).toLongLong(), 150025);
    EXPECT_EQ(db.InsertRemesaImportacion(colRemesa(1)), 2.0); // the import always inserts
    // With id 0 the import's update returns 0 and creates nothing, unlike UpdateRemesa, which
    // inserts.
    EXPECT_EQ(db.UpdateRemesaImportacion(colRemesa(0)), 0.0);
    // The collection carries amount 0, yet the 150025 already stored must remain while the
    // description changes to MARZO.
    Coleccion imp = colRemesa(1, QStringLiteral("MARZO"), QVariant(0));
    EXPECT_EQ(db.UpdateRemesaImportacion(imp), 1.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1")).toLongLong(), 150025);
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 1")).toString(), "MARZO");
}

// An update that finds no row of the company counts as a clash. Id 9 does not exist and id 3
// belongs to B02, so both runs end with 0, exactly one message, and the foreign row unchanged.
TEST_F(RemesasTest, UpdateOfAVanishedOrForeignRemittanceGivesUpAfterSixAttempts)
{
    remesa(3, QStringLiteral("B02"));
    CRemesasDB db;
    for (int id : {9, 3}) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        EXPECT_EQ(db.UpdateRemesa(colRemesa(id)), 0.0);
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown()[0].text,
                  "La Remesa no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción ");
        EXPECT_EQ(shown()[0].title, "Grabar Remesa");
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 3")).toString(), "REMESA 3");

    MsgBox::reset();
    // Five forced clashes leave the sixth and last attempt to succeed. It takes key 4, one above
    // the row laid as 3, and since it did not give up there is no message.
    ReintentoClave::forzarChoques(QStringLiteral("CRemesasDB.InsertRemesaImportacion"), 5);
    EXPECT_EQ(db.InsertRemesaImportacion(colRemesa(0)), 4.0);
    EXPECT_TRUE(shown().isEmpty());
}

// The bag is a company's remittance of type SR. Row 4 is the bag of B02, so the first call must
// not return it but create number 5 for A01, and later calls must find that one again. The count
// of two SR rows proves that neither the repeated call nor InsertaRemesaEmpresa added another,
// even with the company written in lower case.
TEST_F(RemesasTest, TheBagIsMadeOnceAndFoundAfterwards)
{
    remesa(4, QStringLiteral("B02"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    CRemesasDB db;
    EXPECT_EQ(db.GetIdRemesaEmpresaSR(), 5.0);
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, "
                                                     "Referencia12, Referencia16, Importe FROM Remesas WHERE IdRemesa = 5"));
    EXPECT_EQ(rs.value(0).toString(), "A01");
    EXPECT_EQ(rs.value(1).toString(), "DOCUMENTOS");
    EXPECT_EQ(rs.value(2).toString(), "2026-03-16");
    EXPECT_EQ(rs.value(3).toString(), "2026-03-16");
    EXPECT_EQ(rs.value(4).toString(), "SR");
    // The bag leaves both references NULL, whereas a null reference saved through UpdateRemesa
    // becomes empty text. SQL that tests these columns meets both forms.
    EXPECT_TRUE(rs.value(5).isNull());
    EXPECT_TRUE(rs.value(6).isNull());
    EXPECT_EQ(rs.value(7).toLongLong(), 0);
    EXPECT_EQ(db.GetIdRemesaEmpresaSR(), 5.0);
    EXPECT_TRUE(db.InsertaRemesaEmpresa(QStringLiteral("a01"))); // already has one: nothing written
    EXPECT_EQ(cuantas(QStringLiteral("Remesas"), QStringLiteral("IdTipo = 'SR'")), 2);

    // Without a company there is nothing to own a bag: the lookup gives 0, a blank code is
    // refused, and the table still has its two rows.
    gstrIdOrdenante.clear();
    EXPECT_EQ(db.GetIdRemesaEmpresaSR(), 0.0);
    EXPECT_FALSE(db.InsertaRemesaEmpresa(QStringLiteral(" ")));
    EXPECT_EQ(cuantas(QStringLiteral("Remesas")), 2);
}

// A search ignores blanks around the stored text and letter case, accented letters included, but
// not the accents themselves. The text is converted as on saving, so "a|b" finds "a/b". Wildcards
// count as ordinary characters: as a pattern, "a_b" would match "a/b" and "%" would match every
// row, yet both must give 0.
TEST_F(RemesasTest, LookUpByDescriptionIsTrimmedAndInTheCompany)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("  ENERO  "));
    remesa(2, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("ENERO"));
    remesa(3, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("FEBRERO"));
    remesa(4, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("a/b"));
    remesa(5, QStringLiteral("A01"), QStringLiteral("ZVT"), QString::fromUtf8("REMESA ÚNICA"));
    CRemesasDB db;
    struct Caso {
        const char* nombre;
        QString descripcion;
        QString tipo;
        // Rows 1 and 2 both match ENERO once blanks are ignored. False gives the lower key, 1, and
        // true the newest, 2.
        bool ultima;
        qint32 esperado;
    } casos[] = {
        {"stored blanks ignored", QStringLiteral("ENERO"), QString(), false, 1},
        {"newest", QStringLiteral("ENERO"), QString(), true, 2},
        {"with type", QStringLiteral("ENERO"), QStringLiteral("OET"), false, 2},
        {"other company", QStringLiteral("FEBRERO"), QString(), false, 0},
        {"bar stored as slash", QStringLiteral("a|b"), QString(), false, 4},
        {"pattern is no pattern", QStringLiteral("%"), QString(), false, 0},
        {"underscore is no pattern", QStringLiteral("a_b"), QString(), false, 0},
        {"case of plain letters", QStringLiteral("enero"), QStringLiteral("OET"), false, 2},
        {"case of accented letters", QString::fromUtf8("Remesa Única"), QString(), false, 5},
        {"accents still count", QStringLiteral("REMESA UNICA"), QString(), false, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(db.lngBuscarDescripcion(c.descripcion, c.tipo, c.ultima), c.esperado) << c.nombre;
}

TEST_F(RemesasTest, ListsByLabelAndPendingSends)
{
    // The lists are asked for by the label held in these globals, so the test sets them itself.
    // The first label must lead to the two ZVT rows of A01, the second to the SR row.
    gstrZelvMenor = QStringLiteral("ZELVARONE <= 3000 €");
    gstrAltaDocumentos = QStringLiteral("ALTA DOCUMENTOS");
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("B"), QStringLiteral("2026-03-01"), 5000);
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("A"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(4, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("C"));
    talon(1, 1, QVariant(), 1000, 1);
    talon(2, 1, QVariant(), 500, 2);
    talon(3, 3);
    sql(QStringLiteral("INSERT INTO Historicos VALUES (1, '2026-03-10', 'h'), (2, '2026-03-11', 'h2')"));
    sql(QStringLiteral("INSERT INTO Remesas_Historico VALUES (2, 1), (2, 2)"));
    CRemesasDB db;
    // The order is by description, not by key: row 2 is called A and row 1 is called B.
    EXPECT_EQ(columna(db.GetRemesas(gstrZelvMenor), QStringLiteral("IdRemesa")), QStringList({"2", "1"}));
    EXPECT_EQ(columna(db.GetRemesas(QString()), QStringLiteral("IdRemesa")).size(), 3);
    EXPECT_EQ(db.GetRemesas(gstrAltaDocumentos).RecordCount(), 0); // only the grid list knows that label
    Recordset rs = db.GetRemesasSpr(gstrAltaDocumentos);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("NumTalones")).toLongLong(), 1);
    // Documents in any state are counted here, so row 1 shows 2 although only one of its documents
    // has state 1. Row 2 has none and must still be listed, with 0.
    EXPECT_EQ(columna(db.GetRemesasSpr(QStringLiteral("ZVT")), QStringLiteral("NumTalones")), QStringList({"0", "2"}));

    // A dash as type means no filter by type. Of the four rows only row 1 remains: row 2 has
    // already been sent, row 3 is the bag and row 4 belongs to B02.
    rs = db.GetRemesasPendienteEnvio(QStringLiteral(" - "));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("IdRemesa")).toLongLong(), 1);
    // Only the document in state 1 adds to the sum: 1000 cents are 10.0, and the 500 of the one in
    // state 2 are left out. Importe is the remittance's own figure, 5000 cents or 50.0, and need
    // not agree with that sum.
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("SumaDeImporte")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("Importe")).toDouble(), 50.0);
    EXPECT_EQ(rs.value(QStringLiteral("NumDocs")).toLongLong(), 1);
    // The date is that of the send, so row 2 is found through its history entry of 11 March. It
    // has no documents, and the sum is then null rather than 0, which a caller has to allow for.
    rs = db.GetRemesasPorFecha(QStringLiteral("11/03/2026"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_TRUE(rs.value(QStringLiteral("SumaDeImporte")).isNull());
    EXPECT_EQ(db.GetRemesasPorFecha(QStringLiteral("11/03/2026"), QStringLiteral("OET")).RecordCount(), 0);

    rs = db.GetRemesa(2);
    // Row 2 was sent on 10 and 11 March and the later date is given. Row 1 was never sent and
    // gives null.
    EXPECT_EQ(rs.value(QStringLiteral("FUltimoEnvio")).toString(), "2026-03-11");
    EXPECT_TRUE(db.GetRemesa(1).value(QStringLiteral("FUltimoEnvio")).isNull());
    EXPECT_EQ(db.GetRemesaHist(2), 1.0);
    EXPECT_EQ(db.GetRemesasHist(2), 1);
    EXPECT_EQ(db.lngCountActivos(1), 1);
    EXPECT_EQ(db.lngCountActivosExport(1), 1);
    EXPECT_EQ(db.rsGetTotales(1).value(QStringLiteral("NumTalones")).toLongLong(), 2);
    EXPECT_EQ(db.GetRemesaOpcion(QStringLiteral("ZVT")).RecordCount(), 2);
}

// Numbered names (the automatic distribution's) are listed in the order of
// their numbers wherever a clerk picks or reads remittances by name.
TEST_F(RemesasTest, NumberedNamesAreListedInTheOrderOfTheirNumbers)
{
    // The keys follow this list, so ordering by key would give 11, 5, 10, 2. Ordering by plain
    // text would put 10 and 11 before 2, and ordering by case would separate the name with a small
    // r. Only comparing the numbers as numbers, whatever the case, gives the expected order.
    const QStringList nombres{QStringLiteral("Remesa automática 11"), QStringLiteral("Remesa automática 5"),
                              QStringLiteral("remesa automática 10"), QStringLiteral("Remesa automática 2")};
    CLogDb log;
    for (int i = 0; i < nombres.size(); ++i) {
        remesa(i + 1, QStringLiteral("A01"), QStringLiteral("ZVT"), nombres[i]);
        talon(i + 1, i + 1);
        log.InsertLog(Coleccion{{QStringLiteral("idTalon"), double(i + 1)},
                                {QStringLiteral("Orden"), 1},
                                {QStringLiteral("idRemesa"), double(i + 1)},
                                {QStringLiteral("Descripcion"), QStringLiteral("error")}});
    }
    const QStringList esperado{QStringLiteral("Remesa automática 2"), QStringLiteral("Remesa automática 5"),
                               QStringLiteral("remesa automática 10"), QStringLiteral("Remesa automática 11")};
    CRemesasDB db;
    const struct {
        const char* lista;
        std::function<Recordset()> leer;
        const char* columna;
    } casos[] = {
        {"the import's remittances", [&] { return db.GetRemesaOpcion(QStringLiteral("ZVT")); }, "Descripcion"},
        {"the pending sends", [&] { return db.GetRemesasPendienteEnvio(QStringLiteral("ZVT")); }, "Descripcion"},
        {"the import log", [&] { return log.GetLog(Reloj::hoy().toString(QStringLiteral("dd/MM/yyyy")), 1); },
         "strDescRemesa"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(columna(c.leer(), QString::fromLatin1(c.columna)), esperado) << c.lista;
}

// Totals must agree with the fixed figures and with the members that read one figure each. For
// remittance 1 all states give 100000 + 23450 + 1 + 2 + 3 = 123456 cents in six documents, and
// state 1 alone gives 123450 in three. The amounts of 1, 2 and 3 cents make it visible in the last
// digit which state was wrongly added or missed.
TEST_F(RemesasTest, TotalsInOneReadEqualTheFiguresReadOneByOne)
{
    remesa(1);
    remesa(2);
    remesa(3, QStringLiteral("B02"));
    talon(10, 1, QVariant(), 100000, 1);
    talon(11, 1, QVariant(), 23450, 1);
    talon(12, 1, QVariant(), 1, 2);
    talon(13, 1, QVariant(), 2, 3);
    talon(14, 1, QVariant(), 3, 4);
    talon(15, 3, QVariant(), 999, 1);
    talon(16, 3, QVariant(), 7, 2);
    // A document without an amount counts and adds nothing.
    talon(17, 1, QVariant(), 0, 1);
    // The amount is removed afterwards with SQL. Document 17 has state 1, so it is included in
    // both counts, and the sums must not turn null because of it.
    sql(QStringLiteral("UPDATE Talones SET Importe = NULL WHERE IdTalon = 17"));
    CRemesasDB db;
    CTalonesDB talones;
    const struct {
        const char* nombre;
        double remesa;
        qint64 num, centimos, activos, centimosActivos;
    } casos[] = {
        {"every state", 1, 6, 123456, 3, 123450},
        {"no documents", 2, 0, 0, 0, 0},
        {"read by key, whatever the company", 3, 2, 1006, 1, 999},
        {"no such remittance", 99, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        const CRemesasDB::Totales t = db.GetTotalesRemesa(c.remesa);
        EXPECT_EQ(t.NumTalones, c.num) << c.nombre;
        EXPECT_EQ(t.ImporteTotal.centimos(), c.centimos) << c.nombre;
        EXPECT_EQ(t.NumActivos, c.activos) << c.nombre;
        EXPECT_EQ(t.ImporteActivos.centimos(), c.centimosActivos) << c.nombre;
        // The same figures as the members that read one each.
        EXPECT_EQ(t.NumTalones, db.rsGetTotales(c.remesa).value(QStringLiteral("NumTalones")).toLongLong()) << c.nombre;
        // GetImporteRemesa returns euros as a floating-point number, so it is converted to an
        // Importe before comparing. Its second argument is 0 for every state and 1 for the active
        // documents.
        EXPECT_EQ(t.ImporteTotal, Importe::deEuros(talones.GetImporteRemesa(c.remesa, 0))) << c.nombre;
        EXPECT_EQ(t.NumActivos, db.lngCountActivos(c.remesa)) << c.nombre;
        EXPECT_EQ(t.ImporteActivos, Importe::deEuros(talones.GetImporteRemesa(c.remesa, 1))) << c.nombre;
    }
}

// GetIdsPendienteEnvio must select the same remittances as GetRemesasPendienteEnvio for every type
// tried, so a change to the conditions of one has to be made in the other. Row 6 has its company
// and type in lower case to check that neither reading depends on case.
TEST_F(RemesasTest, PendingIdsAreTheKeysOfThePendingList)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("B"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("A"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(4, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("C"));
    remesa(5, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("D"));
    remesa(6, QStringLiteral("a01"), QStringLiteral("zvt"), QStringLiteral("E"));
    talon(1, 1, QVariant(), 1000, 1);
    sql(QStringLiteral("INSERT INTO Historicos VALUES (1, '2026-03-10', 'h')"));
    sql(QStringLiteral("INSERT INTO Remesas_Historico VALUES (2, 1)"));
    CRemesasDB db;
    // Only the set of keys is compared, so both lists are sorted first; the order of the short
    // list is left open.
    const auto ordenadas = [](QStringList l) {
        l.sort();
        return l;
    };
    for (const char* tipo : {"-", " - ", "ZVT", "OET", "SR", "ZVN"}) {
        const QString t = QString::fromLatin1(tipo);
        EXPECT_EQ(ordenadas(columna(db.GetIdsPendienteEnvio(t), QStringLiteral("IdRemesa"))),
                  ordenadas(columna(db.GetRemesasPendienteEnvio(t), QStringLiteral("IdRemesa"))))
            << tipo;
    }
    // Two empty lists would also be equal, so one result is fixed. For ZVT, row 2 is out because
    // it was sent, 3 and 5 by type and 4 by company, which leaves 1 and 6.
    EXPECT_EQ(ordenadas(columna(db.GetIdsPendienteEnvio(QStringLiteral("ZVT")), QStringLiteral("IdRemesa"))),
              QStringList({"1", "6"}));
}

// Row 2 belongs to B02 and is the target of every kind of change. Most of these members return
// nothing when no row matches, so the proof is that its description, date, amount and history line
// are read back as laid.
TEST_F(RemesasTest, ChangesAndDeletesStayInTheCompany)
{
    remesa(1);
    remesa(2, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("AJENA"), QStringLiteral("2026-03-01"), 100);
    sql(QStringLiteral("INSERT INTO Remesas_Historico VALUES (1, 1), (2, 1)"));
    CRemesasDB db;
    EXPECT_TRUE(db.SaveDescRemesa(QStringLiteral("NUEVA"), 1));
    EXPECT_FALSE(db.SaveDescRemesa(QStringLiteral("NUEVA"), 2));
    db.UpdateFechaRemesa(QStringLiteral("20/03/2026"), 2);
    db.UpdateImporteRemesa(QStringLiteral("9"), 2);
    db.UpdateImporteRemesaImport(QStringLiteral("9"), 2);
    // Here the key comes first and the amount second, the reverse of UpdateImporteRemesa and
    // UpdateImporteRemesaImport. Both are text, so the compiler does not notice if they are
    // swapped.
    db.UpdateImporteRemesaDB(QStringLiteral("2"), QStringLiteral("9"));
    // True does not mean that something was deleted: the history line of the foreign remittance is
    // still counted below.
    EXPECT_TRUE(db.DeleteRemesasHist(2));
    db.DeleteRemesa(2);
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Descripcion, FEmision, Importe FROM Remesas WHERE IdRemesa = 2"));
    EXPECT_EQ(rs.value(0).toString(), "AJENA");
    EXPECT_EQ(rs.value(1).toString(), "2026-03-01");
    EXPECT_EQ(rs.value(2).toLongLong(), 100);
    EXPECT_EQ(cuantas(QStringLiteral("Remesas_Historico"), QStringLiteral("IdRemesa = 2")), 1);
    // A remittance of another company gives an invalid date instead of an error.
    EXPECT_FALSE(db.GetFProcesoRemesa(2).isValid());
    EXPECT_EQ(db.GetFProcesoRemesa(1), QDate(2026, 3, 1));

    EXPECT_TRUE(db.DeleteRemesasHist(1));
    EXPECT_TRUE(db.DeleteHist(1));
    db.DeleteRemesa(1);
    EXPECT_EQ(cuantas(QStringLiteral("Remesas"), QStringLiteral("IdRemesa = 1")), 0);
}

TEST_F(RemesasTest, AmountsAddedAndSet)
{
    remesa(1);
    CRemesasDB db;
    struct Caso {
        const char* texto;
        qint64 total;
    } casos[] = {{"", 0}, {"-", 0}, {"12,5", 1250}, {"0,05", 1255}};
    // The cases build on each other, since this member adds to the stored amount. Empty text and a
    // lone dash add nothing, "12,5" brings it to 1250 cents and "0,05" to 1255.
    for (const Caso& c : casos) {
        db.UpdateImporteRemesaDB(QStringLiteral("1"), QString::fromUtf8(c.texto));
        EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1")).toLongLong(), c.total) << c.texto;
    }
    // This member adds as well, 1255 + 110 = 1365, while UpdateImporteRemesa replaces the amount,
    // so "0" clears it. Text that is no number raises an error and is not taken as 0.
    db.UpdateImporteRemesaImport(QStringLiteral("1,10"), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1")).toLongLong(), 1365);
    db.UpdateImporteRemesa(QStringLiteral("0"), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1")).toLongLong(), 0);
    EXPECT_EQ(fallaCon([&] { db.UpdateImporteRemesa(QStringLiteral("doce"), 1); }).source(),
              "CRemesasDB.UpdateImporteRemesa");
}

// The first two checks answer opposite questions in these cases: fecVto is true when no document
// falls due after the date, mayor when one does. With a due date of 10 April, 1 April gives false
// and true, and 20 April gives true and false. A remittance without documents passes as if nothing
// were due later.
TEST_F(RemesasTest, ExportChecks)
{
    remesa(1);
    remesa(2);
    talon(1, 1, QVariant(), 100, 1, QStringLiteral("1"), QStringLiteral("2026-04-10"), QStringLiteral("4200"));
    talon(2, 2, QVariant(), 100, 1, QStringLiteral("2"), QVariant(), QStringLiteral("7700"));
    CRemesasDB db;
    struct Caso {
        const char* nombre;
        double remesa;
        const char* fecha;
        bool fecVto;
        bool mayor;
        // Document 2, with 7700 and no due date, fails this check although it passes the due-date
        // check above.
        bool plazo45;
    } casos[] = {
        {"due after the date", 1, "01/04/2026", false, true, true},
        {"due before the date", 1, "20/04/2026", true, false, true},
        {"77 without due date", 2, "20/04/2026", true, false, false},
        {"no documents", 9, "20/04/2026", true, false, true},
    };
    for (const Caso& c : casos) {
        const QString fecha = QString::fromLatin1(c.fecha);
        EXPECT_EQ(db.ComprobarFecVto_Export(c.remesa, fecha), c.fecVto) << c.nombre;
        EXPECT_EQ(db.CountTalonesFechaMayor(c.remesa, fecha), c.mayor) << c.nombre;
        EXPECT_EQ(db.Comp_Fec_Proc_Emi_export(fecha, c.remesa), c.plazo45) << c.nombre;
    }
    // 45-day rule: 44 days after the due date passes, 45 does not.
    sql(QStringLiteral("UPDATE Talones SET FecVto = '2026-03-01' WHERE IdTalon = 2"));
    // From 1 March, 30 days lead to 31 March and 14 more to 14 April, which makes 44. This member
    // takes the date first and the remittance second, unlike the other two checks.
    EXPECT_TRUE(db.Comp_Fec_Proc_Emi_export(QStringLiteral("14/04/2026"), 2));
    EXPECT_FALSE(db.Comp_Fec_Proc_Emi_export(QStringLiteral("15/04/2026"), 2));
    EXPECT_EQ(db.rs_Comprobar_Importes_Doc_Remesa(1).value(QStringLiteral("ImpTalon")).toDouble(), 1.0);
}

// The limit date itself is included: row 1, dated 5 March, is listed and row 2, one day later, is
// not. Rows 3 and 4 are older than both but stay out, one as the bag and the other because it
// belongs to B02.
TEST_F(RemesasTest, PurgeListIsTheCompanysOldRemittancesWithoutTheBag)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("X"), QStringLiteral("2026-03-05"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Y"), QStringLiteral("2026-03-06"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"), QStringLiteral("2026-01-01"));
    remesa(4, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("Z"), QStringLiteral("2026-01-01"));
    CRemesasDB db;
    EXPECT_EQ(columna(db.GetRemesasMenorFecha(QStringLiteral("05/03/2026")), QStringLiteral("IdRemesa")),
              QStringList({"1"}));
    // A date that is not in the calendar raises an error instead of being moved to a neighbouring
    // day, which would change what is purged.
    EXPECT_EQ(fallaCon([&] { db.GetRemesasMenorFecha(QStringLiteral("31/02/2026")); }).source(),
              "CRemesasDB.GetRemesasMenorFecha");
}

// Names are compared with their exact case and order, so "importe" in GetRemesas and "Importe"
// elsewhere are both fixed here. Renaming or reordering a column in a query fails this test.
TEST_F(RemesasTest, ResultSetsCarryTheAliasesCallersRead)
{
    remesa(1);
    CRemesasDB db;
    const QStringList envio{"IdRemesa", "Descripcion", "Importe", "SumaDeImporte", "IdTipo", "NumDocs"};
    const struct {
        const char* miembro;
        Recordset rs;
        QStringList esperado;
    } casos[] = {
        {"GetRemesa",
         db.GetRemesa(1),
         {"Descripcion", "FAlta", "FEmision", "IdTipo", "Referencia12", "Referencia16", "Importe", "Idordenante",
          "FUltimoEnvio"}},
        {"GetRemesas",
         db.GetRemesas(QString()),
         {"IdRemesa", "Descripcion", "FAlta", "FEmision", "IdTipo", "Referencia12", "Referencia16", "importe"}},
        {"GetRemesasSpr", db.GetRemesasSpr(QString()), {"IdRemesa", "Descripcion", "Importe", "NumTalones"}},
        {"GetRemesasPendienteEnvio", db.GetRemesasPendienteEnvio(), envio},
        {"GetRemesasPorFecha", db.GetRemesasPorFecha(QStringLiteral("01/03/2026")), envio},
        {"GetRemesaOpcion", db.GetRemesaOpcion(QStringLiteral("ZVT")), {"IdRemesa", "Descripcion", "Importe", "SumaDeImporte"}},
        {"rsGetTotales", db.rsGetTotales(1), {"NumTalones"}},
        {"GetIdsPendienteEnvio", db.GetIdsPendienteEnvio(), {"IdRemesa"}},
        {"rs_Comprobar_Importes_Doc_Remesa", db.rs_Comprobar_Importes_Doc_Remesa(1), {"ImpTalon"}},
        {"GetRemesasMenorFecha", db.GetRemesasMenorFecha(QStringLiteral("01/03/2026")), {"IdRemesa"}},
    };
    for (const auto& c : casos) {
        // Checked first because a null set has no columns to compare; the assertion stops the test
        // at the member that returned it.
        ASSERT_FALSE(c.rs.isNull()) << c.miembro;
        EXPECT_EQ(columnas(c.rs), c.esperado) << c.miembro;
    }
}

TEST_F(RemesasTest, FirstKeysOfAnEmptyTableAndEmptyAmountsOnUpdate)
{
    CRemesasDB db;
    // An empty table gives a maximum of 0, so the first key is 1. The bag takes it, and the next
    // remittance saved gets 2.
    EXPECT_EQ(db.GetMaxIdRemesa(), 0.0);
    EXPECT_EQ(db.GetIdRemesaEmpresaSR(), 1.0);
    EXPECT_EQ(db.UpdateRemesa(colRemesa(0, QStringLiteral("ENERO"), QStringLiteral("7,5"))), 2.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 2")).toLongLong(), 750);
    for (const char* miembro : {"UpdateRemesa", "UpdateRemesaAUTO"}) {
        // The amount is put back to 750 in each round. Otherwise the 0 left by the first member
        // would let the second pass without writing anything.
        sql(QStringLiteral("UPDATE Remesas SET Importe = 750 WHERE IdRemesa = 2"));
        const Coleccion c = colRemesa(2, QStringLiteral("ENERO"), QStringLiteral(""));
        const double r = QByteArray(miembro) == "UpdateRemesa" ? db.UpdateRemesa(c) : db.UpdateRemesaAUTO(c);
        EXPECT_EQ(r, 2.0) << miembro;
        EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 2")).toLongLong(), 0) << miembro;
    }
    EXPECT_TRUE(shown().isEmpty());
}

// With the four tables dropped, any statement on them fails, and the error that reaches the caller
// must carry the name of the member called, even if that member uses others inside. The names are
// written out as text, so a member added or renamed needs its line here.
TEST_F(RemesasTest, FailureSourceOfEveryMember)
{
    for (const char* tabla : {"Remesas", "Talones", "Remesas_Historico", "Historicos"})
        sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
    CRemesasDB db;
    // Id 0 leads UpdateRemesa to insert, while id 1 gives the update members a row to look for.
    const Coleccion nueva = colRemesa(0);
    const Coleccion existente = colRemesa(1);
    const QString fecha = QStringLiteral("01/03/2026");
    struct Caso {
        const char* miembro;
        // Kept as a function so that the call runs inside fallaCon, which hands back the error for
        // its source to be read.
        std::function<void()> llamada;
    };
    const Caso casos[] = {
        {"DeleteRemesa", [&] { db.DeleteRemesa(1); }},
        {"GetRemesa", [&] { db.GetRemesa(1); }},
        {"GetRemesas", [&] { db.GetRemesas(QString()); }},
        {"GetRemesasPendienteEnvio", [&] { db.GetRemesasPendienteEnvio(); }},
        {"GetRemesasPorFecha", [&] { db.GetRemesasPorFecha(fecha); }},
        {"GetRemesasSpr", [&] { db.GetRemesasSpr(QString()); }},
        {"lngBuscarDescripcion", [&] { db.lngBuscarDescripcion(QStringLiteral("X")); }},
        {"lngCountActivos", [&] { db.lngCountActivos(1); }},
        {"lngCountActivosExport", [&] { db.lngCountActivosExport(1, fecha); }},
        {"SaveDescRemesa", [&] { db.SaveDescRemesa(QStringLiteral("X"), 1); }},
        {"rsGetTotales", [&] { db.rsGetTotales(1); }},
        {"GetTotalesRemesa", [&] { db.GetTotalesRemesa(1); }},
        {"GetIdsPendienteEnvio", [&] { db.GetIdsPendienteEnvio(); }},
        {"UpdateRemesa", [&] { db.UpdateRemesa(nueva); }},
        {"UpdateFechaRemesa", [&] { db.UpdateFechaRemesa(fecha, 1); }},
        {"UpdateImporteRemesa", [&] { db.UpdateImporteRemesa(QStringLiteral("1"), 1); }},
        {"UpdateImporteRemesaImport", [&] { db.UpdateImporteRemesaImport(QStringLiteral("1"), 1); }},
        {"UpdateRemesaImportacion", [&] { db.UpdateRemesaImportacion(existente); }},
        {"InsertRemesaImportacion", [&] { db.InsertRemesaImportacion(nueva); }},
        {"GetMaxIdRemesa", [&] { db.GetMaxIdRemesa(); }},
        {"GetRemesaHist", [&] { db.GetRemesaHist(1); }},
        {"GetRemesasHist", [&] { db.GetRemesasHist(1); }},
        {"DeleteRemesasHist", [&] { db.DeleteRemesasHist(1); }},
        {"DeleteHist", [&] { db.DeleteHist(1); }},
        {"ComprobarFecVto_Export", [&] { db.ComprobarFecVto_Export(1, fecha); }},
        {"GetRemesaOpcion", [&] { db.GetRemesaOpcion(QStringLiteral("ZVT")); }},
        {"GetFProcesoRemesa", [&] { db.GetFProcesoRemesa(1); }},
        {"Comp_Fec_Proc_Emi_export", [&] { db.Comp_Fec_Proc_Emi_export(fecha, 1); }},
        {"rs_Comprobar_Importes_Doc_Remesa", [&] { db.rs_Comprobar_Importes_Doc_Remesa(1); }},
        {"InsertaRemesaEmpresa", [&] { db.InsertaRemesaEmpresa(QStringLiteral("A01")); }},
        {"UpdateRemesaAUTO", [&] { db.UpdateRemesaAUTO(existente); }},
        {"GetIdRemesaEmpresaSR", [&] { db.GetIdRemesaEmpresaSR(); }},
        {"CountTalonesFechaMayor", [&] { db.CountTalonesFechaMayor(1, fecha); }},
        {"GetRemesasMenorFecha", [&] { db.GetRemesasMenorFecha(fecha); }},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fallaCon(c.llamada).source(), QStringLiteral("CRemesasDB.") + QLatin1String(c.miembro)) << c.miembro;
    // The one member that passes the failure on as it came.
    EXPECT_EQ(fallaCon([&] { db.UpdateImporteRemesaDB(QStringLiteral("1"), QStringLiteral("1")); }).source(),
              "CConexion.Execute");
}

} // namespace
