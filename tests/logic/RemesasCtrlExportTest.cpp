/*
 * Covers the steps around an export: the lists to choose remittances from, the checks that let one
 * through or stop it, the look-ups of a single remittance and the writes of an automatic one. Rows
 * go into the tables through the fixture and are read back through CRemesasCtrl. Two outcomes are
 * kept apart: a missing or foreign remittance gets a refusing or empty answer, while a database
 * that cannot be read raises a Failure whose source is compared letter for letter. Amounts are
 * stored in cents, and only documents in state 1 count as active.
 */
#include "CRemesasCtrl.h"
#include "RemesasCtrlFixture.h"

#include <functional>

namespace {

using Fila = CRemesasCtrl::FilaLista;

class RemesasCtrlExportTest : public RemesasCtrlFixture {};

TEST_F(RemesasCtrlExportTest, TheImportListShowsTheCompanysRemittancesOfOneType)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("O'Brien"), QStringLiteral("2026-03-01"),
           250000);
    remesa(2, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Abril"));
    sql(QStringLiteral("UPDATE Remesas SET Importe = NULL WHERE IdRemesa = 2"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Otro tipo"));
    remesa(4, QStringLiteral("B02"), QStringLiteral("OET"), QStringLiteral("Ajena"));
    // Only document 10 enters the active amount, 123456 cents shown as 1.234,56; the 99 cents in
    // state 2 are left out. The remittance's own 250000 cents fill a separate column and need not
    // agree with it.
    talon(10, 1, QVariant(), 123456, 1);
    talon(11, 1, QVariant(), 99, 2);

    // Abril comes first by description, though its id is higher. The sixth field, which the export
    // list fills with the number of active documents, stays empty here.
    const std::vector<Fila> esperado{
        {gstrOtrasEntMenor, QStringLiteral("Abril"), QStringLiteral("0,00"), QStringLiteral("2"), QStringLiteral("0,00"),
         QString(), false},
        {gstrOtrasEntMenor, QStringLiteral("O'Brien"), QStringLiteral("2.500,00"), QStringLiteral("1"),
         QStringLiteral("1.234,56"), QString(), false},
    };
    EXPECT_EQ(CRemesasCtrl().LoadSpreadRemesasTalones(QStringLiteral("OET")), esperado);
    EXPECT_TRUE(CRemesasCtrl().LoadSpreadRemesasTalones(QStringLiteral("OEN")).empty());
    // Another code lists its remittances with an empty label.
    const std::vector<Fila> bolsa = CRemesasCtrl().LoadSpreadRemesasTalones(QStringLiteral("SR"));
    EXPECT_TRUE(bolsa.empty());

    sql(QStringLiteral("DROP TABLE Talones"));
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().LoadSpreadRemesasTalones(QStringLiteral("OET")); }).source(),
              " CRemesasCtrl.LoadSpreadRemesasTalones ");
}

TEST_F(RemesasCtrlExportTest, TheExportListsPendingOrByDate)
{
    // Only 1 and 2 belong in the pending list: 3 and 6 have been sent, 5 is B02's, and 4 is the SR
    // bag, which stays out although it was never sent.
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("A zvt"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("OEN"), QStringLiteral("B oen"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("C enviada"));
    remesa(4, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(5, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("Ajena"));
    remesa(6, QStringLiteral("A01"), QStringLiteral("ZVN"), QStringLiteral("D enviada dos veces"));
    talon(10, 1, QVariant(), 1000, 1);
    talon(11, 1, QVariant(), 2000, 1);
    talon(12, 1, QVariant(), 4000, 3);
    envio(1, {3, 6}, QStringLiteral("2026-03-10"));
    envio(2, {6}, QStringLiteral("2026-03-12"));

    CRemesasCtrl ctrl;
    const std::vector<Fila> pendientes =
        ctrl.LoadSpreadRemesasExportacion(QString::fromUtf8("Pdte. Envío"), QString(), QStringLiteral("-"), true);
    // Remittance 1 shows 1000 + 2000 cents as 30,00 with 2 documents, and the 4000 in state 3
    // enter neither column. Remittance 2 has no documents and still gets a row. All rows come
    // selected because the last argument was true.
    const std::vector<Fila> esperado{
        {gstrZelvMenor, QStringLiteral("A zvt"), QStringLiteral("0,00"), QStringLiteral("1"), QStringLiteral("30,00"),
         QStringLiteral("2"), true},
        {gstrOtrasEntMayor, QStringLiteral("B oen"), QStringLiteral("0,00"), QStringLiteral("2"), QStringLiteral("0,00"),
         QStringLiteral("0"), true},
    };
    EXPECT_EQ(pendientes, esperado);

    const std::vector<Fila> oen =
        ctrl.LoadSpreadRemesasExportacion(QString::fromUtf8("Pdte. Envío"), QString(), QStringLiteral("OEN"));
    ASSERT_EQ(oen.size(), 1u);
    EXPECT_EQ(oen[0].IdRemesa, "2");
    EXPECT_FALSE(oen[0].seleccionada);

    QStringList ids;
    // Remittance 6 went out on 10 and 12 March and must appear once for the day asked. Tipo holds
    // the branch label, not the stored code.
    for (const Fila& f : ctrl.LoadSpreadRemesasExportacion(QStringLiteral("Por fecha"), QStringLiteral("10/03/2026")))
        ids << f.IdRemesa + QLatin1Char(' ') + f.Tipo;
    EXPECT_EQ(ids, QStringList({QStringLiteral("3 ") + gstrOtrasEntMenor, QStringLiteral("6 ") + gstrZelvMayor}));
    // The 11th lies between the two sends of remittance 6, so matching by range would show up
    // here.
    EXPECT_TRUE(ctrl.LoadSpreadRemesasExportacion(QStringLiteral("Por fecha"), QStringLiteral("11/03/2026")).empty());

    // 31 February does not exist. An empty list would look like a day without sends, so the call
    // has to fail.
    EXPECT_EQ(fallaCon([&] { ctrl.LoadSpreadRemesasExportacion(QStringLiteral("Por fecha"), QStringLiteral("31/02/2026")); })
                  .source(),
              " CRemesasCtrl.LoadSpreadRemesasExportacion ");
}

TEST_F(RemesasCtrlExportTest, ExportChecksAtTheirBoundaries)
{
    // One remittance per case, checked with the date 16/03/2026.
    struct Caso {
        const char* nombre;
        QString tipo;
        QVariant vto;
        QString codDoc;
        QVariant importe; // cents, Null for none
        int estado;
        // In these three fields true means that the check lets the remittance through.
        bool fechaVto;   // ComprobarFecVto_Export
        bool dias45;     // Comp_Fec_Proc_Emi_export
        bool importes;   // Comprobar_Importes_Doc_Remesa
    };
    // Rows sit on both sides of each limit. From 31 January to 16 March 2026 is 28 + 16 = 44 days,
    // which passes; from 30 January it is 45, which fails. In the ZVN and OEN rows an active
    // amount has to be above 300000 cents, so exactly 300000 fails. The last two rows break more
    // than one limit but pass, because their documents are not active.
    const Caso casos[] = {
        {"due on the date", QStringLiteral("ZVN"), QStringLiteral("2026-03-16"), QStringLiteral("4200"), 300001, 1,
         true, true, true},
        {"due the day after", QStringLiteral("ZVN"), QStringLiteral("2026-03-17"), QStringLiteral("4200"), 300001, 1,
         false, true, true},
        {"payroll 44 days past due", QStringLiteral("ZVT"), QStringLiteral("2026-01-31"), QStringLiteral("7700"),
         300001, 1, true, true, true},
        {"payroll 45 days past due", QStringLiteral("ZVT"), QStringLiteral("2026-01-30"), QStringLiteral("7700"),
         300001, 1, true, false, true},
        {"payroll without due date", QStringLiteral("ZVT"), QVariant(), QStringLiteral("7712"), 300001, 1, true, false,
         true},
        {"other code without due date", QStringLiteral("ZVT"), QVariant(), QStringLiteral("4200"), 300001, 1, true,
         true, true},
        {"at the threshold", QStringLiteral("ZVN"), QStringLiteral("2026-03-01"), QStringLiteral("4200"), 300000, 1,
         true, true, false},
        {"one cent under the threshold", QStringLiteral("OEN"), QStringLiteral("2026-03-01"), QStringLiteral("4200"),
         299999, 1, true, true, false},
        {"no amount", QStringLiteral("OEN"), QStringLiteral("2026-03-01"), QStringLiteral("4200"), QVariant(), 1, true,
         true, false},
        {"deactivated breaks nothing", QStringLiteral("OEN"), QVariant(), QStringLiteral("7700"), 1, 2, true, true,
         true},
        {"with incidences breaks nothing", QStringLiteral("OEN"), QStringLiteral("2026-12-01"), QStringLiteral("7700"),
         1, 3, true, true, true},
    };
    qint64 id = 0;
    for (const Caso& c : casos) {
        // Ids follow the table from 1, so a remittance can be matched to its row later on.
        remesa(++id, QStringLiteral("A01"), c.tipo);
        talon(id, id, QVariant(), 0, c.estado, QStringLiteral("1234567"), c.vto, c.codDoc);
        // The insert above wrote 0; the bound value replaces it, and a Null QVariant leaves the
        // document without an amount.
        sql(QStringLiteral("UPDATE Talones SET Importe = ? WHERE IdTalon = ?"), {c.importe, id});
        CRemesasCtrl ctrl;
        const QString fecha = QStringLiteral("16/03/2026");
        EXPECT_EQ(ctrl.ComprobarFecVto_Export(double(id), fecha), c.fechaVto) << c.nombre;
        // Asks the opposite question, whether an active document falls due after the date, so it
        // must be the inverse of the check above.
        EXPECT_EQ(ctrl.CountTalonesFechaMayor(double(id), fecha), !c.fechaVto) << c.nombre;
        EXPECT_EQ(ctrl.Comp_Fec_Proc_Emi_export(fecha, double(id)), c.dias45) << c.nombre;
        EXPECT_EQ(ctrl.Comprobar_Importes_Doc_Remesa(double(id)), c.importes) << c.nombre;
    }
    // Without active documents every check passes.
    remesa(50);
    CRemesasCtrl ctrl;
    EXPECT_TRUE(ctrl.ComprobarFecVto_Export(50, QStringLiteral("16/03/2026")));
    EXPECT_TRUE(ctrl.Comp_Fec_Proc_Emi_export(QStringLiteral("16/03/2026"), 50));
    EXPECT_TRUE(ctrl.Comprobar_Importes_Doc_Remesa(50));
    // The threshold is the configured one.
    glngImporteTruncable = 2999;
    // Remittance 8 is the row with 299999 cents, which failed before. The setting is in whole
    // euros: 2999 means 299900 cents, and the same amount now passes.
    EXPECT_TRUE(ctrl.Comprobar_Importes_Doc_Remesa(8));
}

TEST_F(RemesasCtrlExportTest, ExportChecksNeverPassWhatTheyCannotRead)
{
    remesa(1);
    remesa(2, QStringLiteral("B02"));
    talon(20, 2, QVariant(), 100, 1, QStringLiteral("1"), QVariant(), QStringLiteral("7700"));
    CRemesasCtrl ctrl;
    const QString fecha = QStringLiteral("16/03/2026");
    // Another company's remittance, or one that does not exist, is not exported.
    for (double id : {2.0, 99.0}) {
        // Refusing is false for the three checks but true for CountTalonesFechaMayor, where true
        // is the answer that blocks. A remittance of the company without documents passes instead,
        // so the two cases must not be merged.
        EXPECT_FALSE(ctrl.ComprobarFecVto_Export(id, fecha)) << id;
        EXPECT_TRUE(ctrl.CountTalonesFechaMayor(id, fecha)) << id;
        EXPECT_FALSE(ctrl.Comp_Fec_Proc_Emi_export(fecha, id)) << id;
        EXPECT_FALSE(ctrl.Comprobar_Importes_Doc_Remesa(id)) << id;
    }

    const struct {
        const char* fuente;
        std::function<void()> llamada;
    } checks[] = {
        {"ComprobarFecVto_Export", [&] { ctrl.ComprobarFecVto_Export(1, fecha); }},
        {"CRemesasCtrl.CountTalonesFechaMayor", [&] { ctrl.CountTalonesFechaMayor(1, fecha); }},
        {"Comp_Fec_Proc_Emi_export", [&] { ctrl.Comp_Fec_Proc_Emi_export(fecha, 1); }},
        {"Comprobar_Importes_Doc_Remesa", [&] { ctrl.Comprobar_Importes_Doc_Remesa(1); }},
        {"CRemesasCtrl.GetNumActivosExport", [&] { ctrl.GetNumActivosExport(1); }},
    };
    // A count that cannot be read fails the check.
    sql(QStringLiteral("ALTER TABLE Talones RENAME TO Talones2"));
    for (const auto& c : checks)
        EXPECT_EQ(fallaCon(c.llamada).source(), c.fuente);
    // Puts the table back, so that the second round fails because of the closed connection and
    // nothing else.
    sql(QStringLiteral("ALTER TABLE Talones2 RENAME TO Talones"));
    // So does one read with no database open.
    gobjConexion->closeConnection();
    for (const auto& c : checks)
        EXPECT_EQ(fallaCon(c.llamada).source(), c.fuente);
}

TEST_F(RemesasCtrlExportTest, LookUpsOfOneRemittance)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OEN"), QString::fromUtf8("REMESA ÚNICA"), QStringLiteral("2026-03-05"));
    remesa(2, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("AJENA"), QStringLiteral("2026-03-06"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("ZVT"), QString::fromUtf8("  remesa única "));
    CRemesasCtrl ctrl;
    EXPECT_EQ(ctrl.GetTipoRemesa(1), "OEN");
    EXPECT_EQ(ctrl.GetFechaProcesoRemesa(1), "05/03/2026");
    EXPECT_EQ(ctrl.GetFProcesoRemesa(1), QDate(2026, 3, 5));
    // Foreign and missing ids give the same blank answers, with an invalid QDate for the date.
    for (double id : {2.0, 99.0}) {
        EXPECT_EQ(ctrl.GetTipoRemesa(id), "") << id;
        EXPECT_EQ(ctrl.GetFechaProcesoRemesa(id), "") << id;
        EXPECT_FALSE(ctrl.GetFProcesoRemesa(id).isValid()) << id;
    }
    // The control picks up the regional settings without being handed them: month first and a dash
    // turn 5 March into 03-05-2026.
    Regional r = Regional::espana();
    r.diaPrimero = false;
    r.separadorFecha = QStringLiteral("-");
    Regional::fijar(r);
    EXPECT_EQ(ctrl.GetFechaProcesoRemesa(1), "03-05-2026");
    Regional::fijar(Regional::espana());

    // The match ignores case, accented letters included, and the spaces around the stored text.
    // Without a type remittance 1 is found; ZVT passes over it, as it is OEN, and gives 3. Zero
    // means not found, also for a description that only B02 has.
    EXPECT_EQ(ctrl.lngBuscarDescripcion(QString::fromUtf8("Remesa Única")), 1.0);
    EXPECT_EQ(ctrl.lngBuscarDescripcion(QString::fromUtf8("Remesa Única"), QStringLiteral("ZVT")), 3.0);
    EXPECT_EQ(ctrl.lngBuscarDescripcion(QStringLiteral("AJENA")), 0.0);

    sql(QStringLiteral("DROP TABLE Remesas"));
    EXPECT_EQ(fallaCon([&] { ctrl.lngBuscarDescripcion(QStringLiteral("x")); }).source(), "lngBuscarDescripcion");
    EXPECT_EQ(fallaCon([&] { ctrl.GetTipoRemesa(1); }).source(), "CRemesasCtrl.GetTipoRemesa");
    EXPECT_EQ(fallaCon([&] { ctrl.GetFechaProcesoRemesa(1); }).source(), "CRemesasCtrl.GetFechaProcesoRemesa");
    EXPECT_EQ(fallaCon([&] { ctrl.GetFProcesoRemesa(1); }).source(), "GetFProcesoRemesa");
}

TEST_F(RemesasCtrlExportTest, TheAutomaticRemittanceWrites)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("X"), QStringLiteral("2026-03-01"), 1000);
    // IdRemesa 0 goes in for a new remittance and the call returns the id it was given, 2, as 1 is
    // taken.
    Coleccion col{{QStringLiteral("IdRemesa"), 0},
                  {QStringLiteral("IdOrdenante"), QStringLiteral("A01")},
                  {QStringLiteral("Descripcion"), QStringLiteral("Automática")},
                  {QStringLiteral("FAlta"), QDate(2026, 3, 16)},
                  {QStringLiteral("FEmision"), QDate(2026, 3, 16)},
                  {QStringLiteral("IdTipo"), QStringLiteral("OET")},
                  {QStringLiteral("Referencia12"), QString()},
                  {QStringLiteral("Referencia16"), QString()},
                  {QStringLiteral("Importe"), QString()}};
    CRemesasCtrl ctrl;
    EXPECT_EQ(ctrl.UpdateRemesaAUTO(col), 2.0);
    // After six forced key clashes the write gives up with a message box and an id of 0, not with
    // a Failure. The answer to the box is queued first because the box opens during the call.
    ReintentoClave::forzarChoques(QStringLiteral("CRemesasDB.UpdateRemesaAUTO"), 6);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(ctrl.UpdateRemesaAUTO(col), 0.0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].title, "Grabar Remesa");

    // The amount is added, not replaced: 1000 cents plus 12,34 make 2234. Success is an invalid
    // QVariant.
    EXPECT_FALSE(ctrl.UpdateImporteRemesa(QStringLiteral("1"), QStringLiteral("12,34")).isValid());
    EXPECT_EQ(valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 1")).toLongLong(), 2234);
    // Text that is not a number comes back as an error number in the result and is not raised, so
    // callers have to look at the returned value.
    EXPECT_EQ(ctrl.UpdateImporteRemesa(QStringLiteral("1"), QStringLiteral("doce")), QVariant(qint32(ErrNum::TypeMismatch)));
    // A collection that lacks a field does raise, unlike the clashes and the bad amount above.
    col.Remove(QStringLiteral("IdTipo"));
    EXPECT_EQ(fallaCon([&] { ctrl.UpdateRemesaAUTO(col); }).source(), "CRemesasCtrl.UpdateRemesaAUTO");
}

} // namespace
