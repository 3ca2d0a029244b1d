/*
 * Runs CTalonesDB against a database and checks its inserts, updates, deletes, queries and failure
 * reports. A test first puts in the remittances, accounts and documents it needs through the
 * fixture's helpers, then calls the class, and then reads the tables with plain SQL or looks at
 * the returned Recordset. The rules that recur are amounts stored as whole hundredths, due dates
 * stored as year-month-day text, and access kept to the current company, here A01, with B02 as the
 * other one. Some queries also depend on the globals gstrIdRemesaSR and gCriteriosConsulta, which
 * must be set before the call. Refusals show up either as a fixed return value or as a Failure
 * whose number and source are compared.
 */
#include "CTalonesDB.h"
#include "CriteriosConsulta.h"
#include "DocumentosRemesasFixture.h"

#include <functional>

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name and lets their bodies
// call the inherited helpers directly.
class TalonesTest : public DocumentosRemesasFixture {};

// Empty items are not treated alike on insert: an empty account or date becomes Null, but an empty
// amount becomes 0. UpdateTalon differs and stores Null for an empty amount.
TEST_F(TalonesTest, InsertTalonTakesMaxPlusOneAndStoresEmptyItemsAsTheInsertDoes)
{
    remesa(5);
    CTalonesDB db;
    // With no rows the maximum reads as 0, so the first document gets id 0 + 1 = 1.
    EXPECT_EQ(db.GetMaxIdTalon(), 0.0);
    Coleccion c = colTalon(5, QStringLiteral(""), QStringLiteral(""), QVariant());
    // The apostrophe must survive as data, while the vertical bar is replaced by a slash before
    // storing: O'Brien|x is kept as O'Brien/x.
    c.set(QStringLiteral("RefTal"), QStringLiteral("O'Brien|x"));
    EXPECT_EQ(db.InsertTalon(c), 1.0);
    EXPECT_TRUE(valor(QStringLiteral("SELECT IdCuentaCliente FROM Talones WHERE IdTalon = 1")).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT FecVto FROM Talones WHERE IdTalon = 1")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = 1")).toLongLong(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT RefTal FROM Talones WHERE IdTalon = 1")).toString(), "O'Brien/x");

    cuenta(9, QStringLiteral("91630001001234567890"));
    // Amount and date arrive as Spanish text. The dot groups thousands and the comma marks
    // decimals, so 1.234,56 is stored as 123456 hundredths, and 05/03/2026 is read day first,
    // giving 2026-03-05.
    EXPECT_EQ(db.InsertTalon(colTalon(5, 9, QStringLiteral("1.234,56"), QStringLiteral("05/03/2026"))), 2.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = 2")).toLongLong(), 123456);
    EXPECT_EQ(valor(QStringLiteral("SELECT FecVto FROM Talones WHERE IdTalon = 2")).toString(), "2026-03-05");
    EXPECT_EQ(valor(QStringLiteral("SELECT IdCuentaCliente FROM Talones WHERE IdTalon = 2")).toLongLong(), 9);
    // The import's "Null" text stores Null too.
    EXPECT_EQ(db.InsertTalon(colTalon(5, QStringLiteral("Null"))), 3.0);
    EXPECT_TRUE(valor(QStringLiteral("SELECT IdCuentaCliente FROM Talones WHERE IdTalon = 3")).isNull());
}

// Bad input must raise a Failure that carries InsertTalon's own name as source, and must leave no
// row behind.
TEST_F(TalonesTest, InsertTalonRefusesBadItemsWithItsSource)
{
    remesa(5);
    CTalonesDB db;
    // Each case replaces a single item, named by clave, in an otherwise good collection, so the
    // failure can only come from that item.
    struct Caso {
        const char* nombre;
        const char* clave;
        QVariant valor;
    } casos[] = {
        {"impossible date", "FechaVto", QStringLiteral("31/02/2026")},
        {"amount that is no number", "Importe", QStringLiteral("doce")},
        {"account id that is no number", "IdCtaCliente", QStringLiteral("1 OR 1=1")},
    };
    for (const Caso& caso : casos) {
        Coleccion c = colTalon(5);
        c.set(QString::fromLatin1(caso.clave), caso.valor);
        // fallaCon runs the lambda and hands back the Failure it raised, which lets number and
        // source be compared as ordinary values.
        const Failure f = fallaCon([&] { db.InsertTalon(c); });
        EXPECT_EQ(f.number(), ErrNum::TypeMismatch) << caso.nombre;
        EXPECT_EQ(f.source(), "CTalonesDB.InsertTalon") << caso.nombre;
    }
    // A missing key is a different fault from a bad value; here only the source is checked, not
    // the number.
    Coleccion sinClave = colTalon(5);
    sinClave.Remove(QStringLiteral("NumDoc"));
    EXPECT_EQ(fallaCon([&] { db.InsertTalon(sinClave); }).source(), "CTalonesDB.InsertTalon");
    // Covers the four refused inserts at once: a row written before its check failed would be
    // counted here.
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 0);
}

// A clash on the new id is retried without telling the user. Only when the sixth attempt clashes
// too does the method show its message and return 0 in place of an id.
TEST_F(TalonesTest, InsertTalonRetriesAClashAndGivesUpAfterSixAttempts)
{
    remesa(5);
    CTalonesDB db;
    // One forced clash uses up the first attempt; the second succeeds with id 1, and no message
    // may appear.
    ReintentoClave::forzarChoques(QStringLiteral("CTalonesDB.InsertTalon"), 1);
    EXPECT_EQ(db.InsertTalon(colTalon(5)), 1.0);
    EXPECT_TRUE(shown().isEmpty());

    ReintentoClave::forzarChoques(QStringLiteral("CTalonesDB.InsertTalon"), 6);
    // The answer has to be queued before the call, because the message box opens inside
    // InsertTalon.
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(db.InsertTalon(colTalon(5)), 0.0);
    // ASSERT stops the test here if no message was shown, since the next lines read element 0 of
    // the list.
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QString::fromUtf8(AvisosChoque::InsertTalon.mensaje));
    EXPECT_EQ(shown()[0].title, "Grabar Talones");
    // Only the row from the earlier successful call exists; the six failed attempts stored
    // nothing.
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    // The next call starts again at the first attempt.
    EXPECT_EQ(db.InsertTalon(colTalon(5)), 2.0);
}

// UpdateTalon answers true only when it changed a document of the current company. Empty items are
// written as Null, so an update can clear values that were there before.
TEST_F(TalonesTest, UpdateTalonWritesNullForEmptyItemsAndOnlyTheCompanysDocument)
{
    remesa(5);
    remesa(6, QStringLiteral("B02"));
    // Starts with an amount of 500 hundredths, so the Null read back later proves that the update
    // cleared it.
    talon(1, 5, QVariant(), 500);
    talon(2, 6, QVariant(), 700);
    CTalonesDB db;
    Coleccion c = colTalon(5, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""));
    c.set(QStringLiteral("IdTalon"), 1);
    c.set(QStringLiteral("CodDoc"), QVariant());
    EXPECT_TRUE(db.UpdateTalon(c));
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Importe, FecVto, RefTal, CodDoc, Estado FROM Talones "
                                                     "WHERE IdTalon = 1"));
    EXPECT_TRUE(rs.value(0).isNull());
    EXPECT_TRUE(rs.value(1).isNull());
    EXPECT_TRUE(rs.value(2).isNull());
    EXPECT_TRUE(rs.value(3).isNull());
    EXPECT_EQ(rs.value(4).toInt(), 1);

    c.set(QStringLiteral("IdTalon"), 2); // another company's document
    EXPECT_FALSE(db.UpdateTalon(c));
    // The false result alone would not prove that the row was left alone; the unchanged 700 does.
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = 2")).toLongLong(), 700);
    // The document id goes back to one the company owns, so only the target remittance can cause
    // the refusal.
    c.set(QStringLiteral("IdTalon"), 1); // nor moved into another company's remittance
    c.set(QStringLiteral("IdRemesa"), 6);
    EXPECT_FALSE(db.UpdateTalon(c));
    c.set(QStringLiteral("IdTalon"), 99);
    // The remittance is valid again, which leaves the unknown id 99 as the only reason for false.
    c.set(QStringLiteral("IdRemesa"), 5);
    EXPECT_FALSE(db.UpdateTalon(c));
}

// These setters take the new value first and the document id last, unlike UpdateNameImgTalon,
// where the id comes first. Swapped numeric arguments would still compile.
TEST_F(TalonesTest, SingleColumnUpdates)
{
    remesa(5);
    talon(1, 5);
    CTalonesDB db;
    // A zero amount is refused with false even though document 1 exists.
    EXPECT_FALSE(db.SaveImporteTalones(0, 1));
    EXPECT_TRUE(db.SaveImporteTalones(1234.5, 1));
    // The amount passed in is in whole units and is stored times 100: 1234.5 becomes 123450.
    // GetImporteTalones divides again and returns 1234.5.
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = 1")).toLongLong(), 123450);
    EXPECT_FALSE(db.SaveImporteTalones(3, 77));
    EXPECT_EQ(db.GetImporteTalones(1).toDouble(), 1234.5);
    // An unknown document gives an invalid QVariant, so a caller can tell it from an amount of 0.
    // GetEstadoTalon makes no such difference and returns 0.
    EXPECT_FALSE(db.GetImporteTalones(77).isValid());

    // The 0 is a fixed result, not a row count; the same value comes back when no row matches.
    EXPECT_EQ(db.UpdateEstadoTalon(3, 1), 0);
    EXPECT_EQ(db.GetEstadoTalon(1), 3);
    EXPECT_EQ(db.GetEstadoTalon(77), 0);

    EXPECT_EQ(db.UpdateFechaTalon(QStringLiteral("05/03/2009"), 1), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT FecVto FROM Talones WHERE IdTalon = 1")).toString(), "2009-03-05");
    // An impossible date raises instead of returning a value, and the date stored just before must
    // still be there afterwards.
    const Failure f = fallaCon([&] { db.UpdateFechaTalon(QStringLiteral("31/02/2009"), 1); });
    EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(f.source(), "CTalonesDB.UpdateFechaTalon");
    EXPECT_EQ(valor(QStringLiteral("SELECT FecVto FROM Talones WHERE IdTalon = 1")).toString(), "2009-03-05");
    // Text made only of blanks counts as no date and clears the column to Null.
    EXPECT_EQ(db.UpdateFechaTalon(QStringLiteral("   "), 1), 0);
    EXPECT_TRUE(valor(QStringLiteral("SELECT FecVto FROM Talones WHERE IdTalon = 1")).isNull());
}

// Reference lines are stored by two routes. The entry window supplies its own position, while the
// import gets the next free one from GetMaxPosicion.
TEST_F(TalonesTest, ReferenceLinesFromTheEntryWindowAndTheImport)
{
    remesa(5);
    talon(1, 5);
    CTalonesDB db;
    EXPECT_EQ(db.GetMaxPosicion(1), 0.0);
    // Empty number and amount are sent on purpose: this route turns both into Null, and it changes
    // the bar in the concept to a slash.
    Coleccion r{{QStringLiteral("Posicion"), 1}, {QStringLiteral("NumFact"), QStringLiteral("")},
                {QStringLiteral("Concepto"), QStringLiteral("a|b")}, {QStringLiteral("Importe"), QStringLiteral("")}};
    EXPECT_TRUE(db.UpdateReferenciasTalon(1, r));
    r.set(QStringLiteral("Posicion"), 2);
    // A third decimal is refused, as every amount entry refuses it, and
    // nothing is stored.
    r.set(QStringLiteral("Importe"), QStringLiteral("-10,256"));
    const Failure tercero = fallaCon([&] { db.UpdateReferenciasTalon(1, r); });
    EXPECT_EQ(tercero.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(tercero.source(), QStringLiteral("CTalonesDB.UpdateReferenciasTalon"));
    // Still one line, so the refused amount left nothing half stored.
    EXPECT_EQ(db.TieneReferencias(1), 1);
    r.set(QStringLiteral("Importe"), QStringLiteral("-10,26"));
    EXPECT_TRUE(db.UpdateReferenciasTalon(1, r));
    // A repeated position is answered with false rather than a Failure, and without a retry,
    // because the caller chose the position.
    EXPECT_FALSE(db.UpdateReferenciasTalon(1, r)); // the same line twice is refused
    Recordset rs = db.GetMultireferenciasTalon(1);
    EXPECT_EQ(columna(rs, QStringLiteral("Posicion")), QStringList({"1", "2"}));
    // The second argument narrows the result to the line at that position; without it the
    // document's lines are all returned.
    rs = db.GetMultireferenciasTalon(1, 2);
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("Importe")).toDouble(), -10.26);
    rs = db.GetMultireferenciasTalon(1, 1);
    EXPECT_TRUE(rs.value(QStringLiteral("NumFact")).isNull());
    EXPECT_TRUE(rs.value(QStringLiteral("Importe")).isNull());
    EXPECT_EQ(rs.value(QStringLiteral("Concepto")).toString(), "a/b");
    EXPECT_EQ(db.TieneReferencias(1), 2);

    // The import's collection differs from the entry window's: it has CodTalon but no Posicion,
    // its amount key is written importe, and the amount is a number, not Spanish text. 25.5 is
    // stored as 2550.
    Coleccion imp{{QStringLiteral("CodTalon"), 1}, {QStringLiteral("NumFact"), QStringLiteral("F9")},
                  {QStringLiteral("Concepto"), QVariant()}, {QStringLiteral("importe"), 25.5}};
    EXPECT_TRUE(db.UpdateReferenciasTalonImport(1, imp));
    EXPECT_EQ(db.GetMaxPosicion(1), 3.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Multireferencia WHERE Posicion = 3")).toLongLong(), 2550);

    // Six forced clashes use up the attempts of the import as they do for InsertTalon, but here
    // the failure is reported as false.
    ReintentoClave::forzarChoques(QStringLiteral("CTalonesDB.UpdateReferenciasTalonImport"), 6);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(db.UpdateReferenciasTalonImport(1, imp));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].title, "Grabar Referencias de Talones");
    // The count includes the line imported before the forced clashes; the failed call added none.
    EXPECT_EQ(db.TieneReferencias(1), 3);

    EXPECT_EQ(db.DeleteMultireferenciasTalon(1), 0);
    EXPECT_EQ(db.TieneReferencias(1), 0);
}

// Deleting a document must also remove its reference lines, images and import log rows, and must
// not touch a document of another company, whether it is named directly or through its remittance.
TEST_F(TalonesTest, DeletesTakeEveryDependentRowAndStayInTheCompany)
{
    remesa(5);
    remesa(6, QStringLiteral("B02"));
    cuenta(9, QStringLiteral("91630001001234567890"));
    for (qint64 id : {1, 2, 3})
        dependientes(talon(id, 5, 9), 5);
    // Document 4 belongs to company B02 and has the same dependent rows, so a delete that reached
    // too far would show in every table checked.
    dependientes(talon(4, 6, 9), 6);
    CTalonesDB db;

    // The result is -1 when a document was deleted and 0 when there was nothing to delete, so
    // callers must not read 0 as success here.
    EXPECT_EQ(db.DeleteTalon(1), -1);
    EXPECT_EQ(db.DeleteTalon(1), 0);
    EXPECT_EQ(db.DeleteTalon(4), 0); // another company's
    for (const char* tabla : {"Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones"})
        EXPECT_EQ(cuantas(QString::fromLatin1(tabla), QStringLiteral("IdTalon = 1")), 0) << tabla;

    EXPECT_TRUE(db.DeleteTalonesRemesa(5));
    // True means only that the call finished. It is also returned for another company's remittance
    // and for number 42, which does not exist.
    EXPECT_TRUE(db.DeleteTalonesRemesa(6)); // nothing of another company goes
    EXPECT_TRUE(db.DeleteTalonesRemesa(42));
    for (const char* tabla : {"Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones"}) {
        EXPECT_EQ(cuantas(QString::fromLatin1(tabla), QStringLiteral("IdTalon <> 4")), 0) << tabla;
        // The loop looks from both sides: no row of documents 1 to 3 is left, and the single row
        // of document 4 is still there.
        EXPECT_EQ(cuantas(QString::fromLatin1(tabla), QStringLiteral("IdTalon = 4")), 1) << tabla;
    }
    EXPECT_EQ(cuantas(QStringLiteral("Remesas")), 2); // the remittance rows stay
}

// Account 9 is used by both companies. Only document 1 matches both account and company; document
// 2 differs in the account and document 3 in the company.
TEST_F(TalonesTest, DeleteTalonesCuentaTakesTheCompanysDocumentsOfTheAccount)
{
    remesa(5);
    remesa(6, QStringLiteral("B02"));
    cuenta(9, QStringLiteral("91630001001234567890"));
    cuenta(10, QStringLiteral("00491500051234567892"));
    dependientes(talon(1, 5, 9), 5);
    talon(2, 5, 10);
    talon(3, 6, 9);
    CTalonesDB db;
    EXPECT_EQ(columna(db.GetTalonesCuenta(9), QStringLiteral("CodTalon")), QStringList({"1"}));
    EXPECT_TRUE(db.DeleteTalonesCuenta(9));
    EXPECT_EQ(columna(gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones ORDER BY 1")), QStringLiteral("IdTalon")),
              QStringList({"2", "3"}));
    // Counts cannot be negative, so a sum of 0 proves that each of the three tables is empty.
    EXPECT_EQ(cuantas(QStringLiteral("Imagenes_Talones")) + cuantas(QStringLiteral("Multireferencia"))
                  + cuantas(QStringLiteral("LogImportaciones")),
              0);
}

// Unlike the lists and deletes, this lookup crosses companies. It returns the description of the
// remittance holding the duplicate, or an empty string when there is none.
TEST_F(TalonesTest, DuplicateTestLooksAtActiveDocumentsOfEveryCompanyByExactAccount)
{
    remesa(5, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("PROPIA"));
    remesa(6, QStringLiteral("B02"), QStringLiteral("OET"), QStringLiteral("AJENA"));
    cuenta(9, QStringLiteral("91630001001234567890"));
    // Differs from account 9 only by an underscore in the fifth place. If the account were
    // compared as an SQL pattern, it would match account 9 and report a duplicate wrongly.
    cuenta(10, QStringLiteral("9163_001001234567890"));
    talon(1, 6, 9, 100, 1, QStringLiteral("1111111"));
    CTalonesDB db;
    struct Caso {
        const char* nombre;
        int estado;
        QString cuenta;
        // Id of the document to leave out, so that a document being edited does not count as its
        // own duplicate. Blanks leave nothing out.
        QString excluido;
        QString esperado;
    } casos[] = {
        {"active in another company", 1, QStringLiteral("91630001001234567890"), QString(), QStringLiteral("AJENA")},
        {"deactivated", 2, QStringLiteral("91630001001234567890"), QString(), QString()},
        {"with incidences", 3, QStringLiteral("91630001001234567890"), QString(), QString()},
        {"drawer open", 4, QStringLiteral("91630001001234567890"), QString(), QString()},
        {"itself", 1, QStringLiteral("91630001001234567890"), QStringLiteral("1"), QString()},
        {"another document being edited", 1, QStringLiteral("91630001001234567890"), QStringLiteral("2"),
         QStringLiteral("AJENA")},
        {"blank id leaves nothing out", 1, QStringLiteral("91630001001234567890"), QStringLiteral("  "),
         QStringLiteral("AJENA")},
        {"pattern characters are no pattern", 1, QStringLiteral("9163%"), QString(), QString()},
        {"underscore is no wildcard", 1, QStringLiteral("9163_001001234567890"), QString(), QString()},
    };
    for (const Caso& c : casos) {
        // The state is set anew for each case, so no case depends on the one before it. Only state
        // 1 counts as a duplicate.
        sql(QStringLiteral("UPDATE Talones SET Estado = ? WHERE IdTalon = 1"), {c.estado});
        EXPECT_EQ(db.strExisteDocumento(c.cuenta, QStringLiteral("1111111"), c.excluido), c.esperado) << c.nombre;
    }
}

// Callers read result columns by alias, so renaming one in a query breaks them. The lists are
// compared in order and with exact case: importe and Importe are different names here.
TEST_F(TalonesTest, ResultSetsCarryTheAliasesCallersRead)
{
    remesa(5);
    remesa(7, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    // Must be set before the table of cases is built, because the queries run while the array is
    // being filled. GetTalonesSR reads this global to find its remittance.
    gstrIdRemesaSR = QStringLiteral("7");
    cuenta(9, QStringLiteral("91630001001234567890"));
    dependientes(talon(1, 5, 9), 5);
    // Lies in the other remittance and has another number, so each query below is expected to
    // return exactly one row.
    talon(2, 7, QVariant(), 1000, 1, QStringLiteral("7654321"));
    gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, 8, QStringLiteral("="),
                                           QStringLiteral("1234567")}};
    CTalonesDB db;
    const QStringList remesaDocs{"CodTalon", "Remesa",   "Fecha",          "importe", "NumDoc",    "CodDoc",    "DCCodDoc",
                                 "DCNumDoc", "IndCobroTimbre", "estado", "CuentaCli", "Cliente", "CodCliente"};
    const QStringList referencias{"CodTalon", "Posicion", "NumFact", "Concepto", "Importe"};
    struct Caso {
        const char* miembro;
        Recordset rs;
        QStringList esperado;
    } casos[] = {
        {"GetTalonesRemesa", db.GetTalonesRemesa(5), remesaDocs},
        {"GetTalonesRemesa joined to its remittance", db.GetTalonesRemesa(5, true), remesaDocs},
        {"GetTalon",
         db.GetTalon(1),
         {"CodTalon", "CodRemesa", "CodCtaCliente", "CodDoc", "CCDoc", "FechaVto", "CobroTimbre", "Importe", "Referencia",
          "NumDoc", "ChkDoc", "Estado", "CuentaCli", "CodCliente"}},
        {"GetDatosUnicosTalon", db.GetDatosUnicosTalon(1), {"NumDoc", "Entidad"}},
        {"GetTalonesCuenta", db.GetTalonesCuenta(9), {"CodTalon"}},
        {"GetMultireferenciasTalon", db.GetMultireferenciasTalon(1), referencias},
        {"GetMultireferenciasTalon of one line", db.GetMultireferenciasTalon(1, 1), referencias},
        {"GetDatosClienteTalon",
         db.GetDatosClienteTalon(1),
         {"CodCliente", "NombreCli", "ReferenciaCli", "TlfnoCli", "MovilCli", "EmailCli"}},
        {"GetTalonesBenefRemesaExport",
         db.GetTalonesBenefRemesaExport(5),
         {"RefCli", "NumDoc", "CheckNumDoc", "CuentaAdeudo", "IBAN", "TipoDoc", "CheckTipoDoc", "Importe", "FecVto",
          "Referencia12", "NombreCli", "Telefono", "Movil", "Email", "IdCliente", "IdTalon", "IdRemesa", "IdCuenta",
          "Estado", "IndCobroTimbre"}},
        {"GetTalonesSR",
         db.GetTalonesSR(),
         {"CodTalon", "Documento", "CuentaCli", "TotalDoc", "TotalErr", "ImporteTotal", "Cliente", "Importe", "ChkDoc",
          "CodDoc", "CCDoc", "FecVto", "IndCobroTimbre", "IdRemesa", "Estado", "IdCliente"}},
        {"FiltrarDocumentos", db.FiltrarDocumentos(), {"CodTalon", "TipoRemesa", "Descripcion", "IdCuentaCliente", "NumDoc",
                                                 "CodRemesa"}},
    };
    for (const Caso& c : casos) {
        // A null Recordset means that no result was obtained at all, which is not the same as an
        // empty one; the test stops before reading columns from it.
        ASSERT_FALSE(c.rs.isNull()) << c.miembro;
        EXPECT_EQ(columnas(c.rs), c.esperado) << c.miembro;
        EXPECT_EQ(c.rs.RecordCount(), 1) << c.miembro;
    }
}

TEST_F(TalonesTest, ReferenceLinesComeInPositionOrderAndTheFirstImportedLineIsOne)
{
    remesa(5);
    talon(1, 5);
    talon(2, 5);
    CTalonesDB db;
    // Stored out of order on purpose: only a query that sorts by position can return F1, F2, F3.
    for (int posicion : {3, 1, 2}) {
        const Coleccion r{{QStringLiteral("Posicion"), posicion},
                          {QStringLiteral("NumFact"), QStringLiteral("F%1").arg(posicion)},
                          {QStringLiteral("Concepto"), QStringLiteral("")},
                          {QStringLiteral("Importe"), QStringLiteral("1,5")}};
        EXPECT_TRUE(db.UpdateReferenciasTalon(1, r));
    }
    EXPECT_EQ(columna(db.GetMultireferenciasTalon(1), QStringLiteral("NumFact")), QStringList({"F1", "F2", "F3"}));
    EXPECT_EQ(columna(db.GetMultireferenciasTalon(1, 2), QStringLiteral("NumFact")), QStringList({"F2"}));
    // A position that does not exist gives an empty result, not a null Recordset or a failure.
    EXPECT_EQ(db.GetMultireferenciasTalon(1, 9).RecordCount(), 0);

    const Coleccion imp{{QStringLiteral("CodTalon"), 2}, {QStringLiteral("NumFact"), QVariant()},
                        {QStringLiteral("Concepto"), QStringLiteral("")}, {QStringLiteral("importe"), QVariant()}};
    // Document 2 has no lines, so its maximum is 0 and the import starts at position 1.
    EXPECT_TRUE(db.UpdateReferenciasTalonImport(2, imp));
    Recordset rs = db.GetMultireferenciasTalon(2);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("Posicion")).toLongLong(), 1);
    EXPECT_TRUE(rs.value(QStringLiteral("NumFact")).isNull());
    // The import keeps empty text and Null apart, whereas the entry window's route turned an empty
    // number into Null.
    EXPECT_EQ(rs.value(QStringLiteral("Concepto")).toString(), ""); // an empty text stays a text
    EXPECT_FALSE(rs.value(QStringLiteral("Concepto")).isNull());
    EXPECT_TRUE(rs.value(QStringLiteral("Importe")).isNull());
}

// These return values say nothing about whether a row was found: they are the same for the unknown
// id 99 as for a real one. A caller that needs to know must look the row up.
TEST_F(TalonesTest, WritesThatMatchNoRowStillGiveTheirFixedResult)
{
    remesa(5);
    CTalonesDB db;
    EXPECT_EQ(db.UpdateEstadoTalon(2, 99), 0);
    EXPECT_EQ(db.DeleteMultireferenciasTalon(99), 0);
    EXPECT_EQ(db.DeleteLogImportTalon(99), 0);
    EXPECT_EQ(db.UpdateFechaTalon(QStringLiteral("01/01/2026"), 99), 0);
    EXPECT_EQ(db.UpdateNameImgTalon(99, QStringLiteral("9163"), QStringLiteral("1")), -1);
    EXPECT_EQ(db.DeleteImagenesTalon(99), 0);
    EXPECT_TRUE(db.DeleteTalonesCuenta(99));
    EXPECT_TRUE(db.DeleteTalonesRemesa(5));
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 0);
}

TEST_F(TalonesTest, ImageRowIsStoredAndReadBackByteForByte)
{
    remesa(5);
    remesa(6, QStringLiteral("B02"));
    talon(1, 5);
    talon(2, 6);
    CTalonesDB db;
    EXPECT_FALSE(db.GetImagenesTalon(1).existe);
    QByteArray anverso(40000, '\0');
    // Repeating the byte values 0 to 255 puts zero bytes throughout the data, so an image handled
    // as zero-ended text anywhere on the way would come back cut short.
    for (int i = 0; i < anverso.size(); ++i)
        anverso[i] = char(i * 7 % 256);
    const QByteArray reverso(16384, '\xff');
    EXPECT_TRUE(db.GuardarImagenesTalon(1, anverso, reverso, QStringLiteral("91631234567.TIF")));
    ImagenesTalon img = db.GetImagenesTalon(1);
    EXPECT_TRUE(img.tieneImagenes());
    EXPECT_EQ(img.ImgTalonANV, anverso);
    EXPECT_EQ(img.SizeImgANV.toLongLong(), 40000);
    EXPECT_EQ(img.ImgTalonREV, reverso);
    EXPECT_EQ(img.SizeImgREV.toLongLong(), 16384);

    // A second save replaces the row; an empty side is stored as none.
    EXPECT_TRUE(db.GuardarImagenesTalon(1, reverso, QByteArray(), QStringLiteral("B.TIF")));
    img = db.GetImagenesTalon(1);
    EXPECT_EQ(img.ImgTalonANV, reverso);
    EXPECT_TRUE(img.SizeImgREV.isNull());
    // tieneImagenes needs both sides. With the back missing it is false, although a row exists and
    // blnTieneImagenesTalon below still returns true.
    EXPECT_FALSE(img.tieneImagenes());
    EXPECT_EQ(cuantas(QStringLiteral("Imagenes_Talones")), 1);

    EXPECT_EQ(db.UpdateNameImgTalon(1, QStringLiteral("9163"), QStringLiteral("1234567")), -1);
    // The name is joined from the two parts plus the extension: 9163, 1234567 and .TIF.
    EXPECT_EQ(db.GetImagenesTalon(1).NombreImg.toString(), "91631234567.TIF");
    // The result is -1 for a document without an image row as well, and the call must not create
    // one.
    EXPECT_EQ(db.UpdateNameImgTalon(7, QStringLiteral("9163"), QStringLiteral("1")), -1);
    EXPECT_EQ(cuantas(QStringLiteral("Imagenes_Talones")), 1);

    EXPECT_FALSE(db.GuardarImagenesTalon(2, anverso, reverso, QStringLiteral("X.TIF"))); // another company's
    EXPECT_FALSE(db.GuardarImagenesTalon(99, anverso, reverso, QStringLiteral("X.TIF")));
    EXPECT_TRUE(db.blnTieneImagenesTalon(1));
    EXPECT_EQ(db.DeleteImagenesTalon(1), 0);
    // The second delete finds nothing and gives the same 0 as the first.
    EXPECT_EQ(db.DeleteImagenesTalon(1), 0);
    EXPECT_FALSE(db.blnTieneImagenesTalon(1));
}

// Document 2 has no account and separates two kinds of query: the lists and GetTalon keep it with
// Null client columns, while the export and GetDatosUnicosTalon drop it.
TEST_F(TalonesTest, DocumentListsKeepDocumentsWithoutAccountAndStayInTheCompany)
{
    remesa(5);
    remesa(6, QStringLiteral("B02"));
    cuenta(9, QStringLiteral("91630001001234567890"), QStringLiteral("C01"), QStringLiteral("PEREZ"));
    talon(1, 5, 9, 1250);
    talon(2, 5, QVariant(), 300, 2);
    talon(3, 6, 9);
    CTalonesDB db;
    Recordset rs = db.GetTalonesRemesa(5);
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("Cliente")).toString(), "PEREZ");
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("importe")).toDouble(), 12.5);
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("CodTalon")).toLongLong(), 2);
    EXPECT_TRUE(rs.value(QStringLiteral("CuentaCli")).isNull());
    EXPECT_TRUE(rs.value(QStringLiteral("CodCliente")).isNull());
    // Another company's remittance reads as an empty list, not as a failure.
    EXPECT_EQ(db.GetTalonesRemesa(6).RecordCount(), 0);
    EXPECT_EQ(db.GetTalonesRemesa(5, true).RecordCount(), 2);

    EXPECT_TRUE(db.GetTalon(2).value(QStringLiteral("CuentaCli")).isNull());
    EXPECT_EQ(db.GetDatosUnicosTalon(2).RecordCount(), 0);
    EXPECT_EQ(db.GetDatosClienteTalon(1).value(QStringLiteral("NombreCli")).toString(), "PEREZ");

    rs = db.GetTalonesBenefRemesaExport(5);
    ASSERT_EQ(rs.RecordCount(), 1);
    // The export delivers the amount as text with a decimal comma and two places, so 1250 becomes
    // 12,50 and not the number 12.5.
    EXPECT_EQ(rs.value(QStringLiteral("Importe")).toString(), "12,50");
    EXPECT_EQ(db.GetTalonesBenefRemesaExport(6).RecordCount(), 0);

    // (1250 + 300) / 100 = 15.5. With state 1 as second argument only document 1 counts, giving
    // 12.5.
    EXPECT_DOUBLE_EQ(db.GetImporteRemesa(5), 15.5);
    EXPECT_DOUBLE_EQ(db.GetImporteRemesa(5, 1), 12.5);
    EXPECT_EQ(db.GetImporteRemesa(42), 0.0);
    EXPECT_EQ(db.CountTalones_remesa(QStringLiteral("5")), 2);
    EXPECT_EQ(db.CountTalones_remesa(QStringLiteral("5"), true), 1);
    EXPECT_EQ(db.CountTalones_remesa(QStringLiteral("42")), 0);
}

TEST_F(TalonesTest, LookUps)
{
    cuenta(9, QStringLiteral("91630001001234567890"));
    // Clears the value so that GetIBANCuenta meets a stored Null, which it must return as an empty
    // string.
    sql(QStringLiteral("UPDATE Cuentas_Cliente SET IBAN = NULL"));
    sql(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES ('9163', 'ZELVARONE')"));
    CTalonesDB db;
    EXPECT_EQ(db.GetCuenta(9), "91630001001234567890");
    EXPECT_EQ(db.GetCuenta(8), "");
    EXPECT_EQ(db.GetIBANCuenta(9), "");
    EXPECT_EQ(db.GetNombreBanco(QStringLiteral("9163")), "ZELVARONE");
    // The quotes belong to the code being looked up; the whole text is compared as one value and
    // matches no bank.
    EXPECT_EQ(db.GetNombreBanco(QStringLiteral("0000' OR '1'='1")), "");
    EXPECT_TRUE(db.blnExisteCuenta(QStringLiteral("91630001001234567890")));
    EXPECT_FALSE(db.blnExisteCuenta(QStringLiteral("9163%")));
    // The id arrives as text and must be a number; anything else is refused as a type mismatch.
    EXPECT_EQ(fallaCon([&] { db.blnExisteTalonParaCuenta(QStringLiteral("9 OR 1=1")); }).number(), ErrNum::TypeMismatch);
}

// The dates, accounts and states are chosen so that the order and the totals can be told apart
// from other possible rules.
TEST_F(TalonesTest, TheBagListsTheCompanysBagInItsOrderWithItsCounts)
{
    remesa(7, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(8, QStringLiteral("B02"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    gstrIdRemesaSR = QStringLiteral("7");
    cuenta(9, QStringLiteral("00491500051234567892"));
    cuenta(10, QStringLiteral("00301500051234567892"));
    talon(1, 7, 9, 300, 1, QStringLiteral("1"), QStringLiteral("2026-03-16"));
    talon(2, 7, QVariant(), 200, 3, QStringLiteral("2"), QVariant());
    talon(3, 7, 10, 100, 4, QStringLiteral("3"), QStringLiteral("2026-03-16"));
    talon(4, 7, 9, 50, 2, QStringLiteral("4"), QStringLiteral("2026-01-01"));
    talon(5, 8, 9);
    CTalonesDB db;
    Recordset rs = db.GetTalonesSR();
    // Document 4 has the earliest date. The other three share 2026-03-16, since the missing date
    // of document 2 is shown as today, and they follow by account: none, then 0030, then 0049.
    EXPECT_EQ(columna(rs, QStringLiteral("CodTalon")), QStringList({"4", "2", "3", "1"}));
    rs = db.GetTalonesSR();
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("FecVto")).toString(), "2026-03-16"); // today
    EXPECT_TRUE(rs.value(QStringLiteral("IdCliente")).isNull());
    // The totals are repeated on the rows and cover the whole bag. The amount includes every
    // state: (300 + 200 + 100 + 50) / 100 = 6.5.
    EXPECT_EQ(rs.value(QStringLiteral("TotalDoc")).toLongLong(), 4);
    EXPECT_EQ(rs.value(QStringLiteral("TotalErr")).toLongLong(), 2);
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("ImporteTotal")).toDouble(), 6.5);
    // This check is not limited to the current bag: it finds document 5 of company B02 while the
    // global points to remittance 7.
    EXPECT_TRUE(db.blnExisteTalonBolsaParaOrdenante(QStringLiteral("B02")));

    gstrIdRemesaSR = QStringLiteral("8"); // another company's bag never shows
    EXPECT_EQ(db.GetTalonesSR().RecordCount(), 0);
}

// Both ends of a move must belong to the company: the document moved and the remittance receiving
// it. Each refused call breaks only one of the two.
TEST_F(TalonesTest, MovingADocumentStaysInTheCompany)
{
    remesa(5);
    remesa(6);
    remesa(7, QStringLiteral("B02"));
    talon(1, 5);
    talon(2, 7);
    CTalonesDB db;
    EXPECT_TRUE(db.UpdateRemesaTalonDB(QStringLiteral("1"), QStringLiteral("6")));
    EXPECT_FALSE(db.UpdateRemesaTalonDB(QStringLiteral("1"), QStringLiteral("7")));
    EXPECT_FALSE(db.UpdateRemesaTalonDB(QStringLiteral("2"), QStringLiteral("6")));
    EXPECT_EQ(valor(QStringLiteral("SELECT IdRemesa FROM Talones WHERE IdTalon = 1")).toLongLong(), 6);
    EXPECT_EQ(valor(QStringLiteral("SELECT IdRemesa FROM Talones WHERE IdTalon = 2")).toLongLong(), 7);
    EXPECT_EQ(fallaCon([&] { db.UpdateRemesaTalonDB(QStringLiteral("1"), QStringLiteral("6 OR 1")); }).source(),
              "CTalonesDB.UpdateRemesaTalonDB");
}

// Without a connection these reads fall back to a default, whereas writes raise. The source is
// normally the engine's, but SaveImporteTalones and InsertTalon put their own name in its place.
TEST_F(TalonesTest, FailuresOfTheEngineKeepTheirSourceExceptTheOwnSourceMembers)
{
    gobjConexion->closeConnection();
    CTalonesDB db;
    // With no database open the reads give their defaults.
    EXPECT_EQ(db.GetEstadoTalon(1), 0);
    EXPECT_TRUE(db.GetTalonesRemesa(1).isNull());
    EXPECT_EQ(fallaCon([&] { db.UpdateEstadoTalon(1, 1); }).source(), "CConexion.Execute");
    EXPECT_EQ(fallaCon([&] { db.SaveImporteTalones(1, 1); }).source(), "CTalonesDB.SaveImporteTalones");
    EXPECT_EQ(fallaCon([&] { db.InsertTalon(colTalon(5)); }).source(), "CTalonesDB.InsertTalon");
}

// Here the connection stays open but the tables are gone, so reads raise as well. The table of
// cases fixes which source callers see for each member.
TEST_F(TalonesTest, FailureSourceOfEveryMember)
{
    for (const char* tabla : {"Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones", "Cuentas_Cliente",
                              "Bancos", "Remesas"})
        sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
    gstrIdRemesaSR = QStringLiteral("7");
    gCriteriosConsulta = {CriterioConsulta{CriterioConsulta::Conector::Ninguno, 8, QStringLiteral("="),
                                           QStringLiteral("1234567")}};
    CTalonesDB db;
    // Hides the fixture's helper of the same name for the rest of this test, so talon here is the
    // collection and cannot be called to insert a document.
    const Coleccion talon = colTalon(5);
    const Coleccion ref{{QStringLiteral("Posicion"), 1}, {QStringLiteral("NumFact"), QStringLiteral("F")},
                        {QStringLiteral("Concepto"), QStringLiteral("C")}, {QStringLiteral("Importe"), QStringLiteral("1")}};
    const QString select = QStringLiteral("CConexion.openrecordset");
    const QString execute = QStringLiteral("CConexion.Execute");
    struct Caso {
        const char* miembro;
        // Held as a function so that the call runs, and fails, inside fallaCon and not while the
        // array is being built. The lambdas refer to db, talon and ref, which outlive the loop.
        std::function<void()> llamada;
        QString fuente;
    };
    const Caso casos[] = {
        {"GetTalonesRemesa", [&] { db.GetTalonesRemesa(5); }, select},
        {"UpdateTalon", [&] { db.UpdateTalon(talon); }, execute},
        {"DeleteTalon", [&] { db.DeleteTalon(1); }, execute},
        {"UpdateEstadoTalon", [&] { db.UpdateEstadoTalon(2, 1); }, execute},
        {"GetTalon", [&] { db.GetTalon(1); }, select},
        {"GetDatosUnicosTalon", [&] { db.GetDatosUnicosTalon(1); }, select},
        {"blnExisteTalonParaCuenta", [&] { db.blnExisteTalonParaCuenta(QStringLiteral("1")); }, select},
        {"blnExisteTalonBolsaParaOrdenante", [&] { db.blnExisteTalonBolsaParaOrdenante(QStringLiteral("A01")); }, select},
        {"UpdateFechaTalon", [&] { db.UpdateFechaTalon(QStringLiteral("01/01/2026"), 1); }, execute},
        {"SaveImporteTalones", [&] { db.SaveImporteTalones(5, 1); }, QStringLiteral("CTalonesDB.SaveImporteTalones")},
        {"GetImporteTalones", [&] { db.GetImporteTalones(1); }, select},
        {"GetImporteRemesa", [&] { db.GetImporteRemesa(5, 1); }, QStringLiteral("CTalonesDB.GetImporteRemesa")},
        {"TieneReferencias", [&] { db.TieneReferencias(1); }, select},
        {"GetTalonesCuenta", [&] { db.GetTalonesCuenta(1); }, select},
        {"TieneLogImport", [&] { db.TieneLogImport(1); }, select},
        {"DeleteMultireferenciasTalon", [&] { db.DeleteMultireferenciasTalon(1); }, execute},
        {"DeleteLogImportTalon", [&] { db.DeleteLogImportTalon(1); }, execute},
        {"DeleteTalonesCuenta", [&] { db.DeleteTalonesCuenta(1); }, execute},
        {"GetCuenta", [&] { db.GetCuenta(1); }, select},
        {"GetNombreBanco", [&] { db.GetNombreBanco(QStringLiteral("9163")); }, select},
        {"GetMultireferenciasTalon", [&] { db.GetMultireferenciasTalon(1); }, select},
        {"GetDatosClienteTalon", [&] { db.GetDatosClienteTalon(1); }, select},
        {"blnExisteCuenta", [&] { db.blnExisteCuenta(QStringLiteral("91630001001234567890")); }, select},
        {"UpdateReferenciasTalon", [&] { db.UpdateReferenciasTalon(1, ref); }, execute},
        {"InsertTalon", [&] { db.InsertTalon(talon); }, QStringLiteral("CTalonesDB.InsertTalon")},
        {"GetMaxIdTalon", [&] { db.GetMaxIdTalon(); }, QStringLiteral("CTalonesDB.GetMaxIdTalon")},
        {"GetTalonesBenefRemesaExport", [&] { db.GetTalonesBenefRemesaExport(5); }, select},
        // The maximum's failure arrives with its own source and passes on unchanged.
        {"UpdateReferenciasTalonImport", [&] { db.UpdateReferenciasTalonImport(1, ref); },
         QStringLiteral("CTalonesDB.GetMaxPosicion")},
        {"GetMaxPosicion", [&] { db.GetMaxPosicion(1); }, QStringLiteral("CTalonesDB.GetMaxPosicion")},
        {"DeleteTalonesRemesa", [&] { db.DeleteTalonesRemesa(5); }, execute},
        {"strExisteDocumento", [&] { db.strExisteDocumento(QStringLiteral("9163"), QStringLiteral("1")); }, select},
        {"GetIBANCuenta", [&] { db.GetIBANCuenta(1); }, select},
        {"FiltrarDocumentos", [&] { db.FiltrarDocumentos(); }, select},
        {"GetImagenesTalon", [&] { db.GetImagenesTalon(1); }, select},
        {"DeleteImagenesTalon", [&] { db.DeleteImagenesTalon(1); }, execute},
        {"GetTalonesSR", [&] { db.GetTalonesSR(); }, select},
        {"blnTieneImagenesTalon", [&] { db.blnTieneImagenesTalon(1); }, select},
        {"UpdateRemesaTalonDB", [&] { db.UpdateRemesaTalonDB(QStringLiteral("1"), QStringLiteral("5")); }, execute},
        {"CountTalones_remesa", [&] { db.CountTalones_remesa(QStringLiteral("5")); }, select},
        {"GetEstadoTalon", [&] { db.GetEstadoTalon(1); }, select},
        {"UpdateNameImgTalon", [&] { db.UpdateNameImgTalon(1, QStringLiteral("9163"), QStringLiteral("1")); }, execute},
        {"GuardarImagenesTalon", [&] { db.GuardarImagenesTalon(1, QByteArray("a"), QByteArray("b"), QStringLiteral("X.TIF")); }, execute},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fallaCon(c.llamada).source(), c.fuente) << c.miembro;
}

} // namespace
