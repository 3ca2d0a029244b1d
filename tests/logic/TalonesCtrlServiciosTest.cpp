/*
 * Tests the services of CTalonesCtrl that look up, save, move and delete documents, together with
 * their reference lines. Each test writes rows through the fixture, calls a service and reads the
 * tables back, because the return value alone does not show whether a multi-table write was
 * completed or undone. Amounts enter and leave as text or as euros but are stored in cents.
 * Failures reach the caller in two ways, as a returned number or as a raised Failure with a source
 * text, and the tests fix which service uses which. Tables are dropped or triggers added last in a
 * test, since the calls after that are meant to fail.
 */
#include "CTalonesCtrl.h"
#include "DocumentosRemesasFixture.h"
#include "ReintentoClave.h"
#include "fpSpread.h"

namespace {

const QString kCuenta = QStringLiteral("21000418450200051332");

// Common ground for the two fixtures below. Remittance 1 doubles as the bag remittance, and the
// date format is fixed so that texts such as 01/04/2026 are read with the day first.
class ServiciosBase : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        DocumentosRemesasFixture::SetUp();
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        remesa(1);
        gstrIdRemesaSR = QStringLiteral("1");
    }
    static QVariant columna(const QString& col, qint64 idTalon)
    {
        return valor(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM Talones WHERE IdTalon = ?"), {idTalon});
    }

    /// A bulk-capture record as the bulk window builds it.
    static Coleccion registroMasivo(const QString& cliente, double idTalon = 0)
    {
        Coleccion c;
        // An id of 0 stands for a document not stored yet; the save then inserts and returns the
        // new id. Any other id asks for an update of that document, and it must exist.
        c.Add(idTalon, QStringLiteral("IdTalon"));
        c.Add(1.0, QStringLiteral("IdRemesa"));
        c.Add(kCuenta, QStringLiteral("CCC"));
        c.Add(QStringLiteral("4200"), QStringLiteral("CodDoc"));
        c.Add(QStringLiteral("0"), QStringLiteral("ChkCodDoc"));
        c.Add(QStringLiteral("01/04/2026"), QStringLiteral("FechaVto"));
        c.Add(QString(), QStringLiteral("CobroTimbre"));
        c.Add(QStringLiteral("12,50"), QStringLiteral("Importe"));
        c.Add(QString(), QStringLiteral("RefTal"));
        c.Add(QStringLiteral("1234567"), QStringLiteral("NumDoc"));
        c.Add(QStringLiteral("3"), QStringLiteral("ChkNumDoc"));
        // Blanks only, so that a customer created from this record has no usable name and must be
        // given its code instead.
        c.Add(QStringLiteral("  "), QStringLiteral("NombreCliente"));
        c.Add(QStringLiteral("ES79"), QStringLiteral("IBAN"));
        c.Add(cliente, QStringLiteral("Cliente"));
        c.Add(3, QStringLiteral("Estado"));
        return c;
    }

    /// "position:invoice:cents" of every stored line, in position order.
    static QStringList posiciones()
    {
        QStringList r;
        // In SQL, joining with NULL gives NULL, so a line without invoice or amount would appear
        // as an empty entry. The tests that use this list store both. A line F2 of 2,00 at
        // position 1 reads 1:F2:200.
        for (Recordset rs = gdbDatos->consulta(QStringLiteral(
                 "SELECT Posicion || ':' || NumFact || ':' || Importe FROM Multireferencia ORDER BY Posicion"));
             !rs.Eof(); rs.MoveNext())
            r << rs.value(0).toString();
        return r;
    }

    CTalonesCtrl ctrl;
};

} // namespace

class TalonesCtrlDuplicadosTest : public ServiciosBase {};

// A number counts as taken when an active document of the same account has it, in whichever
// company's remittance it lies. Document 21 is in state 2 and so does not count. Passing a
// document's own id leaves it out of the search, which lets an edited document be checked without
// finding itself.
TEST_F(TalonesCtrlDuplicadosTest, DuplicateLookUpAcrossCompaniesOfActiveDocuments)
{
    remesa(2, QStringLiteral("B02"), QStringLiteral("OET"), QStringLiteral("DE OTRA"));
    remesa(3, QStringLiteral("B02"), QStringLiteral("OET"), QString(""));
    remesa(4, QStringLiteral("B02"));
    // Remittance 3 was given an empty description and this one gets NULL. Both must come back as
    // an empty text, and the join must not lose the document.
    sql(QStringLiteral("UPDATE Remesas SET Descripcion = NULL WHERE IdRemesa = 4"));
    // A remittance whose company row is gone still holds its documents.
    remesa(5, QStringLiteral("Z99"), QStringLiteral("OET"), QStringLiteral("HUERFANA"));
    cuenta(5, kCuenta);
    talon(20, 2, 5, 1000, 1, QStringLiteral("1234567"));
    talon(21, 1, 5, 1000, 2, QStringLiteral("7777777"));
    talon(22, 3, 5, 1000, 1, QStringLiteral("2222222"));
    talon(23, 4, 5, 1000, 1, QStringLiteral("3333333"));
    talon(24, 5, 5, 1000, 1, QStringLiteral("4444444"));
    const struct {
        const char* nombre;
        QString numDoc;
        QString propio;
        bool existe;
        QString descripcion;
    } casos[] = {
        {"another company's remittance", QStringLiteral("1234567"), QString(), true, QStringLiteral("DE OTRA")},
        {"the document itself", QStringLiteral("1234567"), QStringLiteral("20"), false, QString("")},
        {"deactivated", QStringLiteral("7777777"), QString(), false, QString("")},
        {"remittance with an empty description", QStringLiteral("2222222"), QString(), true, QString("")},
        {"remittance without description", QStringLiteral("3333333"), QString(), true, QString("")},
        {"remittance of a company that is gone", QStringLiteral("4444444"), QString(), true,
         QStringLiteral("HUERFANA")},
        {"none", QStringLiteral("5555555"), QString(), false, QString("")},
    };
    for (const auto& c : casos) {
        const DocumentoExistente d = ctrl.ExisteDocumento(kCuenta, c.numDoc, c.propio);
        // Whether the document exists and the description are separate answers: documents 22 and
        // 23 exist although their description is empty. An empty description must not be read as
        // no duplicate.
        EXPECT_EQ(d.existe, c.existe) << c.nombre;
        EXPECT_EQ(d.descripcion, c.descripcion) << c.nombre;
    }
}

TEST_F(TalonesCtrlDuplicadosTest, SmallLookUps)
{
    cuenta(5, kCuenta);
    talon(20, 1, 5);
    talon(21, 1);
    EXPECT_EQ(ctrl.GetIBANCuenta(5), QStringLiteral("ES12"));
    EXPECT_EQ(ctrl.GetIBANCuenta(99), QString(""));

    QString entidad = QStringLiteral("x");
    QString numero = QStringLiteral("y");
    EXPECT_TRUE(ctrl.GetDatosUnicosTalon(20, entidad, numero));
    EXPECT_EQ(entidad, kCuenta);
    EXPECT_EQ(numero, QStringLiteral("1234567"));
    // Document 21 was given no account and 99 is not stored. Both return false and leave the two
    // output arguments untouched, which the x and y placed in them before the call make visible.
    for (double id : {21.0, 99.0}) {
        entidad = QStringLiteral("x");
        numero = QStringLiteral("y");
        EXPECT_FALSE(ctrl.GetDatosUnicosTalon(id, entidad, numero));
        EXPECT_EQ(entidad, QStringLiteral("x"));
        EXPECT_EQ(numero, QStringLiteral("y"));
    }
}

TEST_F(TalonesCtrlDuplicadosTest, AutomaticSaveOfANewCustomerAndAccount)
{
    Coleccion c = registroMasivo(QStringLiteral("C07"));
    const double id = ctrl.GrabarTalonAUTO(c, true);
    ASSERT_GT(id, 0);
    // A new customer without a name is named by its code.
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'C07'")).toString(), QStringLiteral("C07"));
    // The record had no such key before the call. The save adds the id of the account it used, so
    // the record is an output too and the caller can read the link without another query.
    const QVariant idCuenta = c.Item(QStringLiteral("IdCtaCliente"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IdCliente FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {idCuenta}).toString(),
              QStringLiteral("C07"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {idCuenta}).toString(),
              QStringLiteral("ES79"));
    EXPECT_EQ(columna(QStringLiteral("IdCuentaCliente"), qint64(id)), idCuenta);
    EXPECT_EQ(columna(QStringLiteral("Estado"), qint64(id)).toInt(), 3);

    // Saved again from its row: the same document, updated.
    c.set(QStringLiteral("IdTalon"), id);
    c.set(QStringLiteral("Importe"), QStringLiteral("20,00"));
    EXPECT_EQ(ctrl.GrabarTalonAUTO(c, true), id);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 1);
    EXPECT_EQ(columna(QStringLiteral("Importe"), qint64(id)).toLongLong(), 2000);
    EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente")), 1);
}

// With the flag true, a known customer is used but not rewritten: the name in the record is
// ignored and the telephone stays. With false, neither customer nor account is stored, the
// document keeps a NULL account, and the record's IdCtaCliente is null.
TEST_F(TalonesCtrlDuplicadosTest, AutomaticSaveKeepsAKnownCustomerAndMayStoreNoAccount)
{
    cuenta(5, kCuenta, QStringLiteral("C02"), QStringLiteral("OTRO"));
    sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Telefono) VALUES ('C01', 'CONOCIDO', '911')"));
    Coleccion c = registroMasivo(QStringLiteral("C01"));
    c.set(QStringLiteral("NombreCliente"), QStringLiteral("NUEVO NOMBRE"));
    ASSERT_GT(ctrl.GrabarTalonAUTO(c, true), 0);
    // Name and telephone are joined so that one comparison covers both. If the telephone had been
    // set to NULL, the whole expression would be NULL and the check would fail.
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre || Telefono FROM Clientes WHERE IdCliente = 'C01'")).toString(),
              QStringLiteral("CONOCIDO911"));
    // The account gets a row of this customer beside the other holder's.
    EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("Cuenta = ?"), {kCuenta}), 2);

    Coleccion sin = registroMasivo(QStringLiteral("C09"));
    // Shows that the record may lack the IBAN when no account is to be stored.
    sin.Remove(QStringLiteral("IBAN"));
    const double id = ctrl.GrabarTalonAUTO(sin, false);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(columna(QStringLiteral("IdCuentaCliente"), qint64(id)).isNull());
    EXPECT_TRUE(sin.Item(QStringLiteral("IdCtaCliente")).isNull());
    EXPECT_EQ(cuantas(QStringLiteral("Clientes"), QStringLiteral("IdCliente = 'C09'")), 0);
}

// The save writes customer, account and document as one unit. Whatever stops the document, be it
// key collisions, a missing row or a missing field, must not leave a new customer or account
// behind.
TEST_F(TalonesCtrlDuplicadosTest, AutomaticSaveThatWritesNothingLeavesNothing)
{
    Coleccion c = registroMasivo(QStringLiteral("C07"));
    // As many collisions are forced as there are attempts, so no attempt can succeed. The save
    // then gives up, shows the overlap message and returns 0 instead of raising.
    ReintentoClave::forzarChoques(QStringLiteral("CTalonesDB.InsertTalon"), ReintentoClave::MaxIntentos);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(ctrl.GrabarTalonAUTO(c, true), 0.0);
    EXPECT_EQ(cuantas(QStringLiteral("Talones")), 0);
    EXPECT_EQ(cuantas(QStringLiteral("Clientes")), 0);
    EXPECT_EQ(cuantas(QStringLiteral("Cuentas_Cliente")), 0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text,
              QStringLiteral("El Talon no se pudo grabar por solapamiento con otro usuario que está realizando la misma acción"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Grabar Talones"));
    EXPECT_EQ(shown().first().style, vb::vbOKOnly | vb::vbInformation);

    // A row whose document is gone (or another company's) is not reported saved.
    Coleccion viejo = registroMasivo(QStringLiteral("C07"), 55);
    // No document 55 is stored, so the update touches no row. The result must be 0 and not 55, or
    // the caller would take the document as saved.
    EXPECT_EQ(ctrl.GrabarTalonAUTO(viejo, true), 0.0);
    EXPECT_EQ(cuantas(QStringLiteral("Clientes")), 0);

    Coleccion sinNombre = registroMasivo(QStringLiteral("C08"));
    // A missing key is a different case from a blank name: it raises a Failure under the method's
    // own source, whereas the collisions above return 0.
    sinNombre.Remove(QStringLiteral("NombreCliente"));
    EXPECT_EQ(fallaCon([&] { ctrl.GrabarTalonAUTO(sinNombre, true); }).source(),
              QStringLiteral("CTalonesCtrl.GrabarTalonAUTO"));
}

class TalonesCtrlServiciosTest : public ServiciosBase {};

// Document 10 has dependent rows, 11 has none and 999 does not exist; all three calls return 0, so
// 0 does not prove that a row was deleted.
TEST_F(TalonesCtrlServiciosTest, DeleteTakesEveryDependentRowAllOrNone)
{
    talon(10, 1);
    dependientes(10, 1);
    talon(11, 1);
    EXPECT_EQ(ctrl.DeleteTalon(10), 0);
    EXPECT_EQ(ctrl.DeleteTalon(11), 0);
    EXPECT_EQ(ctrl.DeleteTalon(999), 0);
    for (const char* t : {"Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones"})
        EXPECT_EQ(cuantas(QString::fromLatin1(t)), 0) << t;

    talon(12, 1);
    dependientes(12, 1);
    // RAISE(ABORT) makes the delete on Talones fail with an error. The dependent rows must still
    // be there afterwards, one in each table, so a delete that had already reached them has to be
    // undone.
    sql(QStringLiteral("CREATE TRIGGER no_borrar BEFORE DELETE ON Talones BEGIN SELECT RAISE(ABORT, 'no'); END"));
    fallaCon([&] { ctrl.DeleteTalon(12); });
    for (const char* t : {"Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones"})
        EXPECT_EQ(cuantas(QString::fromLatin1(t)), 1) << t;
}

// The new value comes first and the document id second in these setters; both are numbers, so
// swapping them would compile. Reading state or amount of an unknown document gives 0 and raises
// nothing.
TEST_F(TalonesCtrlServiciosTest, StateAmountAndDate)
{
    talon(10, 1, QVariant(), 1000, 3);
    EXPECT_EQ(ctrl.GetEstadoTalon(10), 3);
    EXPECT_EQ(ctrl.UpdateEstadoTalon(1, 10), 0);
    EXPECT_EQ(ctrl.GetEstadoTalon(10), 1);
    EXPECT_EQ(ctrl.GetEstadoTalon(99), 0);

    // An amount of 0 is refused with false and the stored 1000 cents, read back as 10.0, stay as
    // they were.
    EXPECT_FALSE(ctrl.SaveImporteTalones(0, 10));
    EXPECT_EQ(ctrl.GetImporteTalones(10), 10.0);
    EXPECT_TRUE(ctrl.SaveImporteTalones(25.5, 10));
    EXPECT_EQ(ctrl.GetImporteTalones(10), 25.5);
    EXPECT_EQ(ctrl.GetImporteTalones(99), 0.0);

    EXPECT_TRUE(ctrl.UpdateFechaVtoTalon(QStringLiteral("02/05/2026"), 10));
    // Day and month differ and are both below 13, so a reading with the month first would be
    // stored as 2026-02-05 and be noticed here.
    EXPECT_EQ(columna(QStringLiteral("FecVto"), 10).toString(), QStringLiteral("2026-05-02"));
    EXPECT_TRUE(ctrl.UpdateFechaVtoTalon(QString(), 10));
    EXPECT_TRUE(columna(QStringLiteral("FecVto"), 10).isNull());
    EXPECT_FALSE(ctrl.UpdateFechaVtoTalon(QStringLiteral("02/05/2026"), 99));
    // An empty text clears the date, but an impossible one raises TypeMismatch. The column is
    // checked again afterwards, since the thirty-first of February must be neither stored nor
    // moved on to March.
    EXPECT_EQ(fallaCon([&] { ctrl.UpdateFechaVtoTalon(QStringLiteral("31/02/2026"), 10); }).number(),
              ErrNum::TypeMismatch);
    EXPECT_TRUE(columna(QStringLiteral("FecVto"), 10).isNull());
    EXPECT_EQ(ctrl.GetFechaVtoTalonesCtrl(10), QString(""));

    sql(QStringLiteral("DROP TABLE Talones"));
    // This service catches the failure and returns its number, while the three below raise it.
    // Callers therefore have to test the result here and handle a Failure there.
    EXPECT_NE(ctrl.UpdateEstadoTalon(1, 10), 0);
    EXPECT_EQ(fallaCon([&] { ctrl.GetEstadoTalon(10); }).source(), QStringLiteral("CTalonesCtrl.GetEstadoTalon"));
    EXPECT_EQ(fallaCon([&] { ctrl.SaveImporteTalones(1, 10); }).source(), QStringLiteral("SaveImporteTalones"));
    EXPECT_EQ(fallaCon([&] { ctrl.GetImporteTalones(10); }).source(), QStringLiteral("GetImporteTalones"));
}

TEST_F(TalonesCtrlServiciosTest, BankAccountAndImages)
{
    sql(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES ('2100', 'CAIXABANK')"));
    cuenta(5, kCuenta);
    talon(10, 1, 5);
    sql(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, NombreImg) VALUES (10, 'viejo.jpg')"));
    EXPECT_EQ(ctrl.GetNombreBanco(QStringLiteral("2100")), QStringLiteral("CAIXABANK"));
    EXPECT_EQ(ctrl.GetNombreBanco(QStringLiteral("0000")), QString(""));
    EXPECT_TRUE(ctrl.ExisteCuenta(kCuenta));
    EXPECT_FALSE(ctrl.ExisteCuenta(QStringLiteral("00000000000000000000")));
    EXPECT_TRUE(ctrl.blnTieneImagenesTalon(10));
    EXPECT_FALSE(ctrl.blnTieneImagenesTalon(11));
    // Success is -1 here, unlike the services that return 0. The stored name is replaced by bank
    // code, number and extension: 2100 and 1234567 give 21001234567.TIF.
    EXPECT_EQ(ctrl.UpdateNameImgTalon(10, QStringLiteral("2100"), QStringLiteral("1234567")), -1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NombreImg FROM Imagenes_Talones WHERE IdTalon = 10")).toString(),
              QStringLiteral("21001234567.TIF"));
    EXPECT_FALSE(ctrl.GetTalonesRemesaSR(1).Eof());
    EXPECT_FALSE(ctrl.GetTalonRemesaSR(10).Eof());
    remesa(4, QStringLiteral("A01"), QStringLiteral("SR"));
    talon(40, 4);
    // GetTalonesSR takes no argument and reads the remittance from this global, so it has to be
    // changed before the call for document 40 to be the one found.
    gstrIdRemesaSR = QStringLiteral("4");
    EXPECT_FALSE(ctrl.GetTalonesSR().Eof());

    sql(QStringLiteral("DROP TABLE Bancos"));
    EXPECT_EQ(fallaCon([&] { ctrl.GetNombreBanco(QStringLiteral("2100")); }).source(),
              QStringLiteral("CTalonesCtrl.GetNombreBanco"));
    sql(QStringLiteral("DROP TABLE Imagenes_Talones"));
    EXPECT_EQ(fallaCon([&] { ctrl.blnTieneImagenesTalon(10); }).source(), QStringLiteral("blnTieneImagenesTalon"));
    EXPECT_EQ(fallaCon([&] { ctrl.UpdateNameImgTalon(10, QString(), QString()); }).source(),
              QStringLiteral("CTalonesCtrl.UpdateNameTalon"));
}

// Positions are only an order, not lasting keys. Lines stored at 9, 2 and 5 are read as 2, 5, 9
// and written back as 1, 2, 3. Storing replaces the whole set of the document, so a caller has to
// pass all the lines it wants to keep.
TEST_F(TalonesCtrlServiciosTest, ReferenceLinesAreRenumberedAndReplacedAllOrNone)
{
    talon(10, 1);
    sql(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) VALUES "
                       "(10, 9, 'F9', 'C9', 900), (10, 2, 'F2', 'C2', 200), (10, 5, 'F5', NULL, 500)"));
    const QList<LineaReferencia> lineas = ctrl.GetMultiReferencias(10);
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[0], (LineaReferencia{QStringLiteral("F2"), QStringLiteral("C2"), QStringLiteral("2,00")}));
    EXPECT_EQ(lineas[1].numFact, QStringLiteral("F5"));
    EXPECT_EQ(lineas[1].concepto, QString(""));
    EXPECT_EQ(lineas[2].numFact, QStringLiteral("F9"));

    EXPECT_EQ(ctrl.UpdateReferenciasTalon(10, lineas), 0);
    EXPECT_EQ(posiciones(), (QStringList{"1:F2:200", "2:F5:500", "3:F9:900"}));

    // A line that cannot be stored leaves the old lines as they were; a third
    // decimal is refused as every amount box refuses it, never rounded.
    for (const QString& importe : {QStringLiteral("cinco"), QStringLiteral("12,345")}) {
        QList<LineaReferencia> mala = lineas;
        // The middle line is the bad one, so a good line stands before it. The old set must
        // survive even if that first line had already been written.
        mala[1].importe = importe;
        EXPECT_EQ(ctrl.UpdateReferenciasTalon(10, mala), ErrNum::TypeMismatch) << importe.toStdString();
        EXPECT_EQ(posiciones(), (QStringList{"1:F2:200", "2:F5:500", "3:F9:900"})) << importe.toStdString();
    }
    QList<LineaReferencia> exacta = lineas;
    // A third decimal is accepted when it is zero, because no cent is lost: 12,340 is stored as
    // 1234.
    exacta[1].importe = QStringLiteral("12,340");
    EXPECT_EQ(ctrl.UpdateReferenciasTalon(10, exacta), 0);
    EXPECT_EQ(posiciones(), (QStringList{"1:F2:200", "2:F5:1234", "3:F9:900"}));
    EXPECT_EQ(ctrl.UpdateReferenciasTalon(10, lineas), 0);

    // An empty list is a valid set: it removes all lines and returns 0.
    EXPECT_EQ(ctrl.UpdateReferenciasTalon(10, {}), 0);
    EXPECT_EQ(cuantas(QStringLiteral("Multireferencia")), 0);
    EXPECT_TRUE(ctrl.GetMultiReferencias(10).isEmpty());
}

TEST_F(TalonesCtrlServiciosTest, MovingADocumentAddsItsAmountToTheRemittanceAllOrNone)
{
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QString(), QStringLiteral("2026-03-01"), 1000);
    remesa(3, QStringLiteral("B02"));
    talon(10, 1);
    EXPECT_TRUE(ctrl.UpdateRemesaTalon(QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("12,50")));
    EXPECT_EQ(columna(QStringLiteral("IdRemesa"), 10).toLongLong(), 2);
    // The amount added is the one passed in: 1000 cents already there plus 1250 for 12,50 make
    // 2250.
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 2")).toLongLong(), 2250);

    // Another company's remittance: nothing moves and nothing is added.
    EXPECT_FALSE(ctrl.UpdateRemesaTalon(QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("12,50")));
    EXPECT_EQ(columna(QStringLiteral("IdRemesa"), 10).toLongLong(), 2);

    // A failing amount undoes the move and reaches the caller.
    const Failure f = fallaCon([&] { ctrl.UpdateRemesaTalon(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("x")); });
    EXPECT_EQ(f.source(), QStringLiteral("CTalonesCtrl.UpdateRemesaTalon"));
    EXPECT_EQ(columna(QStringLiteral("IdRemesa"), 10).toLongLong(), 2);
}

// Source texts are part of what callers can see, and some carry the class name while others do
// not. GetMultiReferencias lets the failure of the connection through unchanged, so its source is
// CConexion.openrecordset.
TEST_F(TalonesCtrlServiciosTest, EachServiceRaisesWithItsSource)
{
    sql(QStringLiteral("DROP TABLE Talones"));
    sql(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    sql(QStringLiteral("DROP TABLE Multireferencia"));
    QString e, n;
    const struct {
        const char* fuente;
        std::function<void()> llamada;
    } casos[] = {
        {"CTalonesCtrl.ExisteDocumento", [&] { ctrl.ExisteDocumento(kCuenta, QStringLiteral("1")); }},
        {"GetIBANCuenta_TalonesCtrl", [&] { ctrl.GetIBANCuenta(1); }},
        {"CTalonesCtrl.GetDatosUnicosTalon", [&] { ctrl.GetDatosUnicosTalon(1, e, n); }},
        {"ExisteCuenta", [&] { ctrl.ExisteCuenta(kCuenta); }},
        {"CTalonesCtrl.GetTalonesRemesaSR", [&] { ctrl.GetTalonesRemesaSR(1); }},
        {"CTalonesCtrl.GetTalonRemesaSR", [&] { ctrl.GetTalonRemesaSR(1); }},
        {"CTalonesCtrl.GetTalonesSR", [&] { ctrl.GetTalonesSR(); }},
        {"CTalonesCtrl.UpdateRemesaTalon", [&] { ctrl.UpdateRemesaTalon(QStringLiteral("1"), QStringLiteral("1")); }},
        {"CConexion.openrecordset", [&] { ctrl.GetMultiReferencias(1); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fuente);
        EXPECT_EQ(fallaCon(c.llamada).source(), QString::fromLatin1(c.fuente));
    }
}

// Fills the grid from the table, edits it as a user would and stores it back. Text is the only
// carrier in between, so 1.234,56 must turn into 123456 cents again. The F5 line has NULL concept
// and amount, and both must show as empty cells, not as 0,00.
TEST_F(TalonesCtrlServiciosTest, TheReferenceGridShowsTheLinesAndStoresItsRowsInOrder)
{
    talon(10, 1);
    sql(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) VALUES "
                       "(10, 9, 'F9', 'C9', 123456), (10, 2, 'F2', 'C2', 200), (10, 5, 'F5', NULL, NULL)"));
    fpSpread grid;
    grid.setMaxCols(3);
    grid.setMaxRows(7); // what a previous document left
    ctrl.GetMultiReferencias(&grid, 10);
    ASSERT_EQ(grid.MaxRows(), 3);
    const QStringList esperado{"F2|C2|2,00", "F5||", "F9|C9|1.234,56"};
    for (int fila = 1; fila <= 3; ++fila)
        EXPECT_EQ(QStringList({grid.GetText(1, fila), grid.GetText(2, fila), grid.GetText(3, fila)}).join('|'),
                  esperado[fila - 1])
            << "row " << fila;
    grid.setRow(3);
    grid.setCol(3);
    EXPECT_EQ(grid.cellType(), CellType::Float);
    EXPECT_EQ(grid.TypeFloatDecimalPlaces(), 2);
    EXPECT_EQ(grid.TypeFloatDecimalChar(), QLatin1Char(','));

    // The user removes the empty line and changes an amount: rows are stored
    // as positions 1, 2 in grid order.
    grid.DeleteRows(2, 1);
    // Deleting moves the following row up; setting the row count to 2 takes the spare last row out
    // of what is stored.
    grid.setMaxRows(2);
    grid.SetText(3, 1, QStringLiteral("3,50"));
    EXPECT_EQ(ctrl.UpdateReferenciasTalon(&grid, 10), 0);
    EXPECT_EQ(posiciones(), (QStringList{"1:F2:350", "2:F9:123456"}));

    // A row that cannot be stored keeps the stored lines and gives the number.
    grid.SetText(3, 2, QStringLiteral("nada"));
    EXPECT_EQ(ctrl.UpdateReferenciasTalon(&grid, 10), ErrNum::TypeMismatch);
    EXPECT_EQ(posiciones(), (QStringList{"1:F2:350", "2:F9:123456"}));

    // A grid without rows acts like an empty list: the stored lines are removed and the call
    // succeeds.
    grid.setMaxRows(0);
    EXPECT_EQ(ctrl.UpdateReferenciasTalon(&grid, 10), 0);
    EXPECT_TRUE(posiciones().isEmpty());
}
