/*
 * Checks how the lines of the query window become one filter over the current company's documents.
 * A test puts a list of criteria in the global gCriteriosConsulta and calls
 * CTalonesDB::FiltrarDocumentos, which takes no argument, returns the matching rows and leaves a
 * readable form of the condition in gstrCriterioFiltro. Criteria that make no sense raise an error
 * instead, and a closed connection gives a null recordset. The expected ids in the case tables
 * rest on the few rows the fixture writes, so a row added there can change many of them.
 */
#include "CTalonesDB.h"
#include "CriteriosConsulta.h"
#include "DocumentosRemesasFixture.h"

namespace {

using C = CriterioConsulta::Conector;

// Field rows of the query window.
constexpr int kClaveCliente = 0, kNombreCliente = 1, kBanco = 3, kImporte = 5, kFechaEnvio = 7, kNumDoc = 8,
              kTipoRemesa = 10, kEstado = 11;

// Documents 1 to 3 belong to the current company, A01. Documents 4 and 5 are decoys of B02: their
// 9999,99 € and state 1 would satisfy many of the cases if the filter lost its company condition.
class CriteriosTest : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it makes A01 the current company and writes the two companies that
        // the remittances below refer to.
        DocumentosRemesasFixture::SetUp();
        remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("UNO"));
        remesa(7, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
        remesa(8, QStringLiteral("B02"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
        remesa(9, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("AJENA"));
        // Remittances 7 and 8 are both of type SR; this global says which one is the current
        // company's bag, and the filter on type SR adds its id to the condition.
        gstrIdRemesaSR = QStringLiteral("7");
        // The bank is the first four digits of the account and the branch the next four: 9163 and
        // 0001 here, 0049 and 1500 in the second. The underscore and percent sign in the name are
        // there for the "Contenga" cases.
        cuenta(1, QStringLiteral("91630001001234567890"), QStringLiteral("C01"), QStringLiteral("PEREZ_100%"));
        cuenta(2, QStringLiteral("00491500051234567892"), QStringLiteral("C02"), QStringLiteral("GOMEZ"));
        talon(1, 1, 1, 150000, 1, QStringLiteral("0000001")); // 1500 €, PEREZ
        talon(2, 1, QVariant(), 50, 3, QStringLiteral("0000002")); // no account
        talon(3, 7, 2, 2500, 4, QStringLiteral("0000003")); // in the bag, GOMEZ
        talon(4, 8, 1, 999999, 1, QStringLiteral("0000004")); // another company's bag
        talon(5, 9, 1, 999999, 1, QStringLiteral("0000005")); // another company
        // Remittance 1 is sent twice, on 10 and 12 March, so its documents match a date condition
        // when either send does. Remittance 7 is never sent, which leaves document 3 without a
        // history row.
        sql(QStringLiteral("INSERT INTO Historicos VALUES (1, '2026-03-10', 'h'), (2, '2026-03-12', 'h')"));
        sql(QStringLiteral("INSERT INTO Remesas_Historico VALUES (1, 1), (1, 2), (9, 1)"));
    }

    static CriterioConsulta linea(C conector, int campo, const QString& op, const QVariant& valor)
    {
        return CriterioConsulta{conector, campo, op, valor};
    }

    // Returns the ids sorted as text, so that a case compares which documents match and not their
    // order. A test about order has to read the recordset itself.
    static QStringList buscar(const QList<CriterioConsulta>& criterios)
    {
        gCriteriosConsulta = criterios;
        CTalonesDB db;
        QStringList ids = columna(db.FiltrarDocumentos(), QStringLiteral("CodTalon"));
        ids.sort();
        return ids;
    }
};

// Each line applies to the result of all the lines before it. The high amount gives document 1,
// client C02 gives 3 and state 1 keeps only 1 of those two. With the state line moved before the
// OR, the amount and state give 1 and the OR then adds 3.
TEST_F(CriteriosTest, LinesGroupStrictlyLeftToRightWithinTheCompany)
{
    const CriterioConsulta importeAlto = linea(C::Ninguno, kImporte, QStringLiteral(">"), QStringLiteral("1000"));
    const CriterioConsulta clienteGomez = linea(C::O, kClaveCliente, QStringLiteral("="), QStringLiteral("C02"));
    const CriterioConsulta estadoUno = linea(C::Y, kEstado, QStringLiteral("="), 1);
    // The two "OR keeps" cases need outer joins: document 2 has no account or client and document
    // 3 has no send, yet each must survive when the other side of the OR matches it. In the
    // "Contenga" cases a lone % finds only PEREZ_100%, because it is searched for as a character;
    // as a wildcard it would also bring GOMEZ.
    struct Caso {
        const char* nombre;
        QList<CriterioConsulta> criterios;
        QStringList esperado;
    } casos[] = {
        {"one line", {importeAlto}, {"1"}},
        {"(A OR B) AND C", {importeAlto, clienteGomez, estadoUno}, {"1"}},
        {"(A AND C) OR B",
         {importeAlto, linea(C::Y, kEstado, QStringLiteral("="), 1), linea(C::O, kClaveCliente, QStringLiteral("="), QStringLiteral("C02"))},
         {"1", "3"}},
        {"OR keeps a document without account",
         {linea(C::Ninguno, kNumDoc, QStringLiteral("="), QStringLiteral("0000002")), clienteGomez},
         {"2", "3"}},
        {"OR keeps a document never sent",
         {linea(C::Ninguno, kFechaEnvio, QStringLiteral("="), QDate(2026, 3, 12)),
          linea(C::O, kEstado, QStringLiteral("="), QStringLiteral("Incorrecto"))},
         {"1", "2", "3"}},
        {"bag is the company's own",
         {linea(C::Ninguno, kTipoRemesa, QStringLiteral("="), QStringLiteral("SR"))},
         {"3"}},
        {"removed lines are skipped",
         {importeAlto, CriterioConsulta{}, linea(C::O, kBanco, QStringLiteral("="), QStringLiteral("0049"))},
         {"1", "3"}},
        {"contains escapes pattern characters",
         {linea(C::Ninguno, kNombreCliente, QStringLiteral("Contenga"), QStringLiteral("_100%"))},
         {"1"}},
        {"contains is no wildcard",
         {linea(C::Ninguno, kNombreCliente, QStringLiteral("Contenga"), QStringLiteral("%"))},
         {"1"}},
        {"amount contains its digits", {linea(C::Ninguno, kImporte, QStringLiteral("Contenga"), QStringLiteral("25"))}, {"3"}},
        {"quote in a value is just a character",
         {linea(C::Ninguno, kClaveCliente, QStringLiteral("="), QStringLiteral("C01' OR '1'='1"))},
         {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(buscar(c.criterios), c.esperado) << c.nombre;
}

// Amounts are typed in euros and stored in cents, so "0,50" finds the 50 of document 2 and "25"
// the 2500 of document 3. Accounts compare as text: "9163..." is not below "9" but "0049..." is,
// while as numbers both would pass. "<>" on the client leaves document 2 out because it has no
// client to compare. For the send date "<>" asks for some send on another day, so remittance 1
// still matches through 12 March.
TEST_F(CriteriosTest, EveryFieldWithItsOperators)
{
    const QDate vto(2026, 4, 1);
    struct Caso {
        const char* nombre;
        int campo;
        const char* op;
        QVariant valor;
        QStringList esperado;
    } casos[] = {
        {"clave =", 0, "=", QStringLiteral("C01"), {"1"}},
        {"clave <> leaves no account out", 0, "<>", QStringLiteral("C01"), {"3"}},
        {"nombre >", 1, ">", QStringLiteral("H"), {"1"}},
        {"nombre contenga", 1, "Contenga", QStringLiteral("OME"), {"3"}},
        {"cuenta >=", 2, ">=", QStringLiteral("9"), {"1"}},
        {"banco =", 3, "=", QStringLiteral("9163"), {"1"}},
        {"oficina =", 4, "=", QStringLiteral("1500"), {"3"}},
        {"oficina contenga", 4, "Contenga", QStringLiteral("00"), {"1", "3"}},
        {"importe =", 5, "=", QStringLiteral("0,50"), {"2"}},
        {"importe <", 5, "<", QStringLiteral("25"), {"2"}},
        {"importe <=", 5, "<=", QStringLiteral("25"), {"2", "3"}},
        {"importe >=", 5, ">=", QStringLiteral("1500"), {"1"}},
        {"importe <>", 5, "<>", QStringLiteral("25"), {"1", "2"}},
        {"vencimiento =", 6, "=", vto, {"1", "2", "3"}},
        {"vencimiento <", 6, "<", vto, {}},
        {"envío >", 7, ">", QDate(2026, 3, 11), {"1", "2"}},
        {"envío <>", 7, "<>", QDate(2026, 3, 10), {"1", "2"}},
        {"número >", 8, ">", QStringLiteral("0000002"), {"3"}},
        {"número contenga", 8, "Contenga", QStringLiteral("03"), {"3"}},
        {"código =", 9, "=", QStringLiteral("4200"), {"1", "2", "3"}},
        {"código <>", 9, "<>", QStringLiteral("4200"), {}},
        {"tipo", 10, "=", QStringLiteral("ZVT"), {"1", "2"}},
        {"tipo por etiqueta", 10, "=", QStringLiteral("ALTA DOCUMENTOS"), {"3"}},
        {"estado correcto", 11, "=", 1, {"1"}},
        {"estado incorrecto", 11, "=", QStringLiteral("3|4"), {"2", "3"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(buscar({linea(C::Ninguno, c.campo, QString::fromUtf8(c.op), c.valor)}), c.esperado) << c.nombre;
}

// The text is compared character by character, double spaces included. It shows the amount as
// typed, 1000 and not the 100000 cents stored, and its brackets follow the left-to-right grouping.
// Type SR carries the bag's id along, and "Incorrecto" unfolds into states 3 and 4.
TEST_F(CriteriosTest, ReadableConditionIsKeptForDisplay)
{
    gCriteriosConsulta = {linea(C::Ninguno, kImporte, QStringLiteral(">"), QStringLiteral("1000")),
                          linea(C::O, kClaveCliente, QStringLiteral("="), QStringLiteral("C01")),
                          linea(C::Y, kTipoRemesa, QStringLiteral("="), QStringLiteral("SR"))};
    CTalonesDB db;
    db.FiltrarDocumentos();
    EXPECT_EQ(gstrCriterioFiltro, "(( Talones.Importe > 1000 OR Clientes.IdCliente = 'C01'  ) AND (Remesas.IdTipo = "
                                  "'SR'  and Remesas.IdRemesa=7) )");
    gCriteriosConsulta = {linea(C::Ninguno, kEstado, QStringLiteral("="), QStringLiteral("Incorrecto"))};
    db.FiltrarDocumentos();
    EXPECT_EQ(gstrCriterioFiltro, "(( (Talones.Estado = 3  or Talones.Estado = 4 ) ) )");
}

// Two kinds of refusal are told apart: InvalidCall when the line itself cannot be built (field,
// operator or connector), TypeMismatch when the line is well formed but its value does not fit the
// field. Field 12 is one past the last row, 11. Only the first line may go without a connector.
TEST_F(CriteriosTest, MalformedCriteriaAreRefused)
{
    struct Caso {
        const char* nombre;
        QList<CriterioConsulta> criterios;
        long numero;
    } casos[] = {
        {"no line", {}, ErrNum::InvalidCall},
        {"only removed lines", {CriterioConsulta{}}, ErrNum::InvalidCall},
        {"unknown field", {linea(C::Ninguno, 12, QStringLiteral("="), 1)}, ErrNum::InvalidCall},
        {"unknown operator", {linea(C::Ninguno, kNumDoc, QStringLiteral("; DROP"), 1)}, ErrNum::InvalidCall},
        {"contains on a date", {linea(C::Ninguno, kFechaEnvio, QStringLiteral("Contenga"), QDate(2026, 1, 1))}, ErrNum::InvalidCall},
        {"less than on a list field", {linea(C::Ninguno, kEstado, QStringLiteral("<"), 1)}, ErrNum::InvalidCall},
        {"later line without connector",
         {linea(C::Ninguno, kNumDoc, QStringLiteral("="), 1), linea(C::Ninguno, kNumDoc, QStringLiteral("="), 2)},
         ErrNum::InvalidCall},
        {"amount that is no number", {linea(C::Ninguno, kImporte, QStringLiteral("="), QStringLiteral("x"))}, ErrNum::TypeMismatch},
        {"impossible date", {linea(C::Ninguno, kFechaEnvio, QStringLiteral("="), QStringLiteral("31/02/2026"))}, ErrNum::TypeMismatch},
        {"unknown type", {linea(C::Ninguno, kTipoRemesa, QStringLiteral("="), QStringLiteral("XX"))}, ErrNum::TypeMismatch},
        {"empty value", {linea(C::Ninguno, kNumDoc, QStringLiteral("="), QString())}, ErrNum::TypeMismatch},
    };
    CTalonesDB db;
    for (const Caso& c : casos) {
        gCriteriosConsulta = c.criterios;
        // Both the number and the source are checked, so the error has to come out under the name
        // of the public method, whichever step refused the line.
        const Failure f = fallaCon([&] { db.FiltrarDocumentos(); });
        EXPECT_EQ(f.number(), c.numero) << c.nombre;
        EXPECT_EQ(f.source(), "CTalonesDB.FiltrarDocumentos") << c.nombre;
    }
}

TEST_F(CriteriosTest, WithoutADatabaseTheConditionIsStillKeptAndNothingIsRaised)
{
    gobjConexion->closeConnection();
    // A leftover text, to show that the call replaces it even though no query can run.
    gstrCriterioFiltro = QStringLiteral("anterior");
    gCriteriosConsulta = {linea(C::Ninguno, kNumDoc, QStringLiteral("="), QStringLiteral("0000001"))};
    CTalonesDB db;
    EXPECT_TRUE(db.FiltrarDocumentos().isNull());
    EXPECT_EQ(gstrCriterioFiltro, "( Talones.NumDoc = '0000001' )");
}

// Reads the recordset directly because buscar would sort the order away. Document 9 was never sent
// and comes in through its type alone; document 3, unsent and of type SR, stays out. Within
// remittance 1, document 2 goes before 1 because a missing account sorts first.
TEST_F(CriteriosTest, RowsAreDistinctAndOrderedByTypeDescriptionAccountAndNumber)
{
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("ábaco"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("ZETA"));
    talon(6, 2, 2, 100, 1, QStringLiteral("0000009"));
    talon(7, 2, 1, 100, 1, QStringLiteral("0000008"));
    talon(8, 2, 1, 100, 1, QStringLiteral("0000006"));
    talon(9, 3, 1, 100, 1, QStringLiteral("0000007"));
    sql(QStringLiteral("INSERT INTO Remesas_Historico VALUES (2, 1), (2, 2)")); // sent twice: still one row each
    gCriteriosConsulta = {linea(C::Ninguno, kFechaEnvio, QStringLiteral(">"), QDate(2026, 1, 1)),
                          linea(C::O, kTipoRemesa, QStringLiteral("="), QStringLiteral("OET"))};
    CTalonesDB db;
    // OET first; then ábaco (Spanish order puts it before UNO) by account id, then number.
    EXPECT_EQ(columna(db.FiltrarDocumentos(), QStringLiteral("CodTalon")), QStringList({"9", "8", "7", "6", "2", "1"}));
}

// A criterion names its field by position in this table, so the constants at the top and the
// numbers in the case tables hold only while the rows keep their order. The two decimals of row 5
// match amounts stored in cents.
TEST(CriteriosCamposTest, TheFieldTableHasTheWindowsTwelveRows)
{
    const QList<CampoConsulta>& campos = CamposConsulta();
    ASSERT_EQ(campos.size(), 12);
    EXPECT_EQ(campos[7].Descripcion, QStringLiteral("Fecha Envío"));
    EXPECT_EQ(campos[7].Tabla, "Historicos");
    EXPECT_EQ(campos[11].Descripcion, QStringLiteral("Estado Talón"));
    EXPECT_EQ(campos[5].Decimales, 2);
}

} // namespace
