// The checks of an imported document, step by step, and its save.

#include "DigitosControl.h"
#include "ImportacionFixture.h"

#include <functional>

namespace {

// Saves one hand-built document at a time through GrabarTalon and compares the finding codes, the
// stored state and the stored columns with what is expected. SetUp prepares a remittance, a
// customer, an account and an engine; valido() fills the engine's current document with values
// that pass, a case then spoils some of them, and codigos() turns the collected texts back into
// numbers. No send file is read, so the fields a reading would fill are set by hand. Engine,
// window and database are shared within a test, so leftovers have to be cleared or rolled back
// between saves.
class ImportacionDocumentos : public ImportacionTest {
protected:
    void SetUp() override
    {
        ImportacionTest::SetUp();
        remesa(10, QStringLiteral("IMPORTADA"), QStringLiteral("ZVT"));
        cliente(QStringLiteral("CLI"));
        // The twenty digits are bank 9163, branch 0001, control digits 05 and number 1230000001.
        // The account names CLI, so the customer is inserted before it.
        cuenta(1, QStringLiteral("91630001051230000001"), QStringLiteral("CLI"));
        // The engine is given a pointer to the fixture's window; the window is declared before the
        // engine there, so it is destroyed after it.
        motor = std::make_unique<CExportImport>(&ventana);
        // The two-digit code families, each ended by "~". Family 12 is not among them, which the
        // case with code 1234 relies on.
        motor->strTiposDocumento = kTipos;
        // No header is read here, so the remittance that receives the documents and their amounts
        // is named by hand.
        motor->dblIdRemesaActual = 10;
    }
    /// A document that passes every check of an own-bank remittance.
    void valido(const QString& codigo = QStringLiteral("9012"), const QString& numero = QStringLiteral("0001234"))
    {
        tTalonEnvio& t = motor->tTalon;
        // The whole record is reset first, so that a field spoiled by an earlier case cannot reach
        // the next one.
        t = tTalonEnvio();
        t.TipoDoc = codigo;
        t.CheckTipoDoc = Globals::strDigitoControlEntidad(codigo);
        t.NumDoc = numero;
        // This digit covers the code followed by the number, here 90120001234. A case that changes
        // the code must therefore work out both check digits again, or it would raise 17 and 18
        // besides its own finding.
        t.CheckNumDoc = Globals::strDigitoControlDocumento(codigo + numero);
        t.FecVto = QDate(2026, 3, 16);
        t.IndCobroTimbre = QStringLiteral("N");
        t.Importe = Importe::deCentimos(10000);
        t.IdCuenta = QStringLiteral("1");
        // The checks take the account's bank from this field: the cases that change it get
        // findings 22 or 23 although account 1 keeps its 9163 in the database.
        motor->tBenef.strEntidad = QStringLiteral("9163");
        motor->dtmFechaProceso = QDate(2026, 3, 16);
    }
    /// The codes whose texts the save collected, in order.
    QList<int> codigos() const
    {
        QList<int> r;
        // The texts are joined with "~"; skipping empty parts keeps a separator at the end from
        // counting as one more finding.
        for (const QString& t : motor->strErrores.split(QLatin1Char('~'), Qt::SkipEmptyParts))
            for (int c = 1; c <= 33; ++c)
                if (CExportImport::textoIncidencia(qint16(c)) == t && c != 19) {
                    // The lowest code with the same text wins, and 19 is passed over. A text that
                    // matches no other code adds nothing, so it shows up as a list that is too
                    // short.
                    r << c;
                    break;
                }
        return r;
    }
};

// Each row starts from the same valid document and changes only what its finding needs. Limits are
// tried on both sides: 3000000 cents (30000.00) is refused for ZVN and accepted for ZVT, and one
// cent more turns both results round. Wrong check digits are made with (digit + 1) % 7, so 5
// becomes 6 and 6 becomes 0, which always differs from the right one.
TEST_F(ImportacionDocumentos, EachStepReportsItsCodeAndTheDocumentIsSavedWithItsState)
{
    struct Caso {
        const char* nombre;
        const char* tipo;
        // Runs after valido(), on the engine itself, so it can change the process date and the
        // account's bank as well as the document.
        std::function<void(CExportImport&)> cambiar;
        // Expected codes in the order of the checks; an empty list means the document is stored as
        // correct.
        QList<int> codigos;
    };
    const auto dia = [](int d) { return QDate(2026, 3, d); };
    const QList<Caso> casos = {
        {"a valid document", "ZVT", [](CExportImport&) {}, {}},
        {"a dated code without due date", "ZVT", [](CExportImport& m) { m.tTalon.FecVto = QDate(); }, {1}},
        {"own bank, due a day after the process date", "ZVT", [&](CExportImport& m) { m.tTalon.FecVto = dia(17); }, {2}},
        {"other bank, processed Friday, due Monday", "OET",
         [&](CExportImport& m) {
             m.tBenef.strEntidad = QStringLiteral("2095");
             // 13 March 2026 is a Friday. Monday the 16th is three calendar days later but the
             // next working day, so it passes; Tuesday the 17th in the next row is one working day
             // too many.
             m.dtmFechaProceso = dia(13);
             m.tTalon.FecVto = dia(16);
         },
         {}},
        {"other bank, processed Friday, due Tuesday", "OET",
         [&](CExportImport& m) {
             m.tBenef.strEntidad = QStringLiteral("2095");
             m.dtmFechaProceso = dia(13);
             m.tTalon.FecVto = dia(17);
         },
         {3}},
        {"code 77 due 44 days before", "OET",
         [&](CExportImport& m) {
             m.tBenef.strEntidad = QStringLiteral("2095");
             m.tTalon.TipoDoc = QStringLiteral("7701");
             m.tTalon.CheckTipoDoc = Globals::strDigitoControlEntidad(QStringLiteral("7701"));
             m.tTalon.CheckNumDoc = Globals::strDigitoControlDocumento(QStringLiteral("77010001234"));
             // 44 days before 16 March is 31 January, the last date accepted; the next row goes to
             // 30 January, 45 days before, and gets 33.
             m.tTalon.FecVto = QDate(2026, 3, 16).addDays(-44);
             m.tTalon.IndCobroTimbre = QStringLiteral("X"); // cleared for 77, no finding
         },
         {}},
        {"code 77 due 45 days before", "OET",
         [&](CExportImport& m) {
             m.tBenef.strEntidad = QStringLiteral("2095");
             m.tTalon.TipoDoc = QStringLiteral("7701");
             m.tTalon.CheckTipoDoc = Globals::strDigitoControlEntidad(QStringLiteral("7701"));
             m.tTalon.CheckNumDoc = Globals::strDigitoControlDocumento(QStringLiteral("77010001234"));
             m.tTalon.FecVto = QDate(2026, 3, 16).addDays(-45);
         },
         {33}},
        {"blank bearer indicator", "ZVT", [](CExportImport& m) { m.tTalon.IndCobroTimbre.clear(); }, {5}},
        {"lower-case bearer indicator", "ZVT", [](CExportImport& m) { m.tTalon.IndCobroTimbre = QStringLiteral("s"); }, {5}},
        {"S on a code 90", "ZVT", [](CExportImport& m) { m.tTalon.IndCobroTimbre = QStringLiteral("S"); }, {31}},
        {"no account", "ZVT", [](CExportImport& m) { m.tTalon.IdCuenta.clear(); }, {6}},
        {"no amount", "ZVT", [](CExportImport& m) { m.tTalon.Importe = Importe(); }, {7}},
        {"no number", "ZVT", [](CExportImport& m) { m.tTalon.NumDoc.clear(); }, {8}},
        {"no number check", "ZVT", [](CExportImport& m) { m.tTalon.CheckNumDoc.clear(); }, {9}},
        {"8299 needs no number check", "ZVT",
         [](CExportImport& m) {
             m.tTalon.TipoDoc = QStringLiteral("8299");
             m.tTalon.CheckTipoDoc = Globals::strDigitoControlEntidad(QStringLiteral("8299"));
             // The same blank gives finding 9 for code 9012 in the row above; 8299 is exempt from
             // it, though its own code check is still filled in.
             m.tTalon.CheckNumDoc.clear();
         },
         {}},
        {"no code", "ZVT",
         [](CExportImport& m) {
             m.tTalon.TipoDoc.clear();
             // With no code the number check covers the number alone. Keeping the digit of
             // 90120001234 could add a 17 to the expected 10.
             m.tTalon.CheckNumDoc = Globals::strDigitoControlDocumento(QStringLiteral("0001234"));
         },
         {10}},
        {"a code of no listed family", "ZVT",
         [](CExportImport& m) {
             m.tTalon.TipoDoc = QStringLiteral("1234");
             m.tTalon.CheckTipoDoc = Globals::strDigitoControlEntidad(QStringLiteral("1234"));
             m.tTalon.CheckNumDoc = Globals::strDigitoControlDocumento(QStringLiteral("12340001234"));
         },
         {24}},
        {"code 77 in an own-bank remittance", "ZVT",
         [](CExportImport& m) {
             m.tTalon.TipoDoc = QStringLiteral("7701");
             m.tTalon.CheckTipoDoc = Globals::strDigitoControlEntidad(QStringLiteral("7701"));
             m.tTalon.CheckNumDoc = Globals::strDigitoControlDocumento(QStringLiteral("77010001234"));
             // Six days before the process date is well inside the 45-day limit of code 77, so the
             // only finding left is the remittance type.
             m.tTalon.FecVto = QDate(2026, 3, 10);
         },
         {32}},
        {"no code check", "ZVT", [](CExportImport& m) { m.tTalon.CheckTipoDoc.clear(); }, {11}},
        {"a number that is not a number", "ZVT", [](CExportImport& m) { m.tTalon.NumDoc = QStringLiteral("12A4567"); }, {27}},
        {"a code that is not a number", "ZVT", [](CExportImport& m) { m.tTalon.TipoDoc = QStringLiteral("90A1"); }, {28}},
        {"a wrong code check", "ZVT",
         [](CExportImport& m) { m.tTalon.CheckTipoDoc = QString::number((m.tTalon.CheckTipoDoc.toInt() + 1) % 7); }, {18}},
        {"a wrong number check", "ZVT",
         [](CExportImport& m) { m.tTalon.CheckNumDoc = QString::number((m.tTalon.CheckNumDoc.toInt() + 1) % 7); }, {17}},
        {"above-threshold type at the threshold", "ZVN",
         [](CExportImport& m) { m.tTalon.Importe = Importe::deCentimos(3000000); }, {20}},
        {"above-threshold type a cent above it", "ZVN",
         [](CExportImport& m) { m.tTalon.Importe = Importe::deCentimos(3000001); }, {}},
        {"up-to-threshold type at the threshold", "ZVT",
         [](CExportImport& m) { m.tTalon.Importe = Importe::deCentimos(3000000); }, {}},
        {"up-to-threshold type a cent above it", "ZVT",
         [](CExportImport& m) { m.tTalon.Importe = Importe::deCentimos(3000001); }, {21}},
        {"code 91 at the validation limit", "ZVT",
         [](CExportImport& m) {
             m.tTalon.TipoDoc = QStringLiteral("9101");
             m.tTalon.CheckTipoDoc = Globals::strDigitoControlEntidad(QStringLiteral("9101"));
             m.tTalon.CheckNumDoc = Globals::strDigitoControlDocumento(QStringLiteral("91010001234"));
             // 3000.00 exactly is already refused for code 91, whereas the 30000.00 limit of ZVT
             // still accepts its own value.
             m.tTalon.Importe = Importe::deCentimos(300000);
         },
         {30}},
        {"own-bank remittance, other bank's account", "ZVT",
         [](CExportImport& m) { m.tBenef.strEntidad = QStringLiteral("2095"); }, {22}},
        {"own-bank remittance, account without entity", "ZVT", [](CExportImport& m) { m.tBenef.strEntidad.clear(); }, {}},
        {"other-bank remittance, own-bank account", "OET", [](CExportImport&) {}, {23}},
        {"several findings in step order", "ZVT",
         [](CExportImport& m) {
             m.tTalon.IdCuenta.clear();
             m.tTalon.Importe = Importe();
         },
         {6, 7}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every row saves the same number on the same account. Without the rollback below, the
        // second row would find the first one's document and report a duplicate, 26.
        TransaccionBD caso;
        valido();
        ventana.texto.clear();
        motor->strErrores.clear();
        // The change comes after valido(), which would otherwise overwrite it.
        c.cambiar(*motor);
        const double id = motor->GrabarTalon(QString::fromLatin1(c.tipo));
        // A document with findings is saved too; only its state tells it apart.
        EXPECT_GT(id, 0);
        EXPECT_EQ(codigos(), c.codigos) << motor->strErrores.toStdString();
        // State 1 is a document without findings, 3 one with at least one.
        EXPECT_EQ(uno("SELECT Estado FROM Talones WHERE IdTalon = ?", {id}), c.codigos.isEmpty() ? 1 : 3);
        // The box text ends in CR LF, so splitting it leaves one empty element, taken off here.
        // Findings 22 and 23 write two lines: for {22} the split gives three elements, and 3 - 1
        // equals 1 + 1.
        EXPECT_EQ(lineas().size() - 1, c.codigos.size() + (c.codigos.contains(22) || c.codigos.contains(23) ? 1 : 0))
            << ventana.texto.toStdString();
        caso.rollback();
    }
}

TEST_F(ImportacionDocumentos, ADuplicateIsTheSameNumberOnAnAccountOfTheSameBank)
{
    // Another company's active document with that number, on another
    // account of the same bank.
    sql("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('OTRA', 'Otra')");
    // The company OTRA has to exist first. Neither a different company nor a different remittance
    // keeps the number from being a duplicate.
    remesa(20, QStringLiteral("De otra"), QStringLiteral("ZVT"), nulo(), QString(), QString(), QStringLiteral("OTRA"));
    cuenta(2, QStringLiteral("91630099001111111111"), QStringLiteral("CLI"));
    talon({.id = 500, .remesa = 20, .cuenta = 2, .numDoc = QStringLiteral("0001234")});
    valido();
    motor->GrabarTalon(QStringLiteral("ZVT"));
    EXPECT_EQ(codigos(), QList<int>({26}));

    // Another bank, or an inactive document, is no duplicate.
    for (const char* cambio : {"UPDATE Cuentas_Cliente SET Cuenta = '20950099001111111111' WHERE IdCuentaCliente = 2",
                               "UPDATE Talones SET Estado = 2 WHERE IdTalon = 500"}) {
        TransaccionBD caso;
        // Each statement breaks one condition only, the shared bank or the active state, so each
        // is shown to be needed.
        gdbDatos->ejecutar(QString::fromUtf8(cambio));
        // The first import's own document is active too: leave it out.
        sql("UPDATE Talones SET Estado = 2 WHERE IdTalon <> 500");
        motor->strErrores.clear();
        valido();
        motor->GrabarTalon(QStringLiteral("ZVT"));
        EXPECT_EQ(codigos(), QList<int>()) << cambio;
        // Puts back the bank of account 2 and the states, so the second change is tried on the
        // original rows and not on top of the first.
        caso.rollback();
    }
}

TEST_F(ImportacionDocumentos, TheSaveStoresTheRecordAddsTheAmountAndMakesTheReferenceALine)
{
    valido();
    motor->tTalon.Referencia12 = QStringLiteral("FAC7");
    const double id = motor->GrabarTalon(QStringLiteral("ZVT"));
    ASSERT_GT(id, 0);
    // In SQLite joining with a null gives null, so a single column left null would empty the whole
    // text and fail the comparison.
    EXPECT_EQ(texto("SELECT NumDoc || '|' || CodDoc || '|' || Importe || '|' || FecVto || '|' || IndCobroTimbre || '|' || "
                    "RefTal || '|' || IdCuentaCliente FROM Talones WHERE IdTalon = ?",
                    {id}),
              QStringLiteral("0001234|9012|10000|2026-03-16|N|FAC7|1"));
    EXPECT_EQ(uno("SELECT Importe FROM Remesas WHERE IdRemesa = 10"), 10000);
    EXPECT_EQ(texto("SELECT Posicion || '|' || NumFact || '|' || Importe FROM Multireferencia WHERE IdTalon = ?", {id}),
              QStringLiteral("1|FAC7|0"));
    EXPECT_EQ(motor->lngTalonesImp, 1);
    EXPECT_EQ(motor->dblIdTalonGrabado, id);

    // No account: a bound Null, never a text. A code that carries no due
    // date is stored with today's.
    motor->tTalon = tTalonEnvio();
    motor->tTalon.TipoDoc = QStringLiteral("0101");
    // A date years back, so that finding today's date in the row proves it was replaced and not
    // copied.
    motor->tTalon.FecVto = QDate(2020, 1, 1);
    const double sinCuenta = motor->GrabarTalon(QStringLiteral("ZVT"));
    // typeof tells a stored null from an empty text, which reading the column as a string would
    // not.
    EXPECT_EQ(texto("SELECT typeof(IdCuentaCliente) || '|' || FecVto FROM Talones WHERE IdTalon = ?", {sinCuenta}),
              QStringLiteral("null|2026-03-16"));
    EXPECT_EQ(motor->lngTalonesImp, 2);
    // The faulty document is counted both as imported and as faulty, so the two counters are not
    // to be added together.
    EXPECT_EQ(motor->lngTalonesErroneas, 1);
}

} // namespace
