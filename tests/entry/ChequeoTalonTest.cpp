/*
 * Checks the rules a document must pass to be stored, first by calling `ChequeoTalon::chequear` on
 * plain values and then by typing into the window and accepting. The direct tests start from
 * `valido()`, which passes, and change only what the case needs; `fila` in the result then says
 * which check stopped it, with 0 for none. Checks run in order and the first failure wins, so a
 * case must satisfy the rows before the one it aims at. The settings are globals shared by the
 * tests, so a test that depends on one sets it first.
 */
#include "EntradaFixture.h"

#include "ChequeoTalon.h"

#include <QDateEdit>

#include <functional>

namespace {

using Foco = ChequeoTalon::Foco;

class ChequeoTalonTest : public EntradaFixture {
protected:
    /// A document of an "OEN" remittance that passes every check.
    ChequeoTalon::Valores valido() const
    {
        ChequeoTalon::Valores v;
        v.tipoRemesa = QStringLiteral("OEN");
        v.idRemesa = kOEN;
        v.fechaProceso = QDate(2026, 3, 20); // a Friday
        // The first two digits of a document code must be one of these families: 4200 passes
        // through 42, while 5500 has no 55 here and stops at row 16.
        v.tiposDoc = QStringLiteral("42~82~83~90~91~77~43~");
        const QString c = cuentaUno();
        v.entidad = c.mid(0, 4);
        v.oficina = c.mid(4, 4);
        // The account is cut 4, 4, 2 and the rest. A case that swaps the account must replace the
        // check digits too, or row 8 stops it.
        v.dc = c.mid(8, 2);
        v.numCuenta = c.mid(10);
        // An OEN remittance needs more than 30.000. A case that moves this document to OET has to
        // lower the amount, or row 11 refuses it unless an earlier row already did.
        v.importe = QStringLiteral("40.000,00");
        ponerCodigo(v, QStringLiteral("4200"));
        v.fechaVto = QDate(2026, 3, 20);
        v.claveCli = QStringLiteral("UNO");
        v.emailCli = QStringLiteral("uno@example.es");
        return v;
    }
    // Sets a code and number together with both check digits, so the document stays consistent.
    // The first digit comes from the code alone, the second from code and number joined,
    // "42000000999" for the defaults, so a new code changes the input of both. Cases that assign
    // `codDoc` directly expect to stop before row 19, where the code's digit is checked.
    static void ponerCodigo(ChequeoTalon::Valores& v, const QString& codigo, const QString& numero = QStringLiteral("0000999"))
    {
        v.codDoc = codigo;
        v.chkCodDoc = Globals::strDigitoControlEntidad(codigo);
        v.numDoc = numero;
        v.chkDocumento = Globals::strDigitoControlDocumento(codigo + numero);
    }
};

TEST_F(ChequeoTalonTest, EachCheckWithItsMessageFocusAndEffects)
{
    gstrImporteValidacion = QStringLiteral("3000");
    gstrGenericoError = QStringLiteral("N");
    // One way of spoiling the valid document: `cambio` edits it in place, and the rest is the
    // expected result. Row 0 goes with an empty message and no focus.
    struct Caso {
        const char* nombre;
        std::function<void(ChequeoTalon::Valores&)> cambio;
        int fila;
        QString mensaje;
        Foco foco;
    };
    // Rows 1, 5, 6, 7 and 8 share this text and focus, so only the row number tells these failures
    // apart.
    const QString cuentaMal = QStringLiteral("La Cuenta Bancaria introducida no es una Cuenta válida.");
    // Turns the valid document into one drawn on an own-bank account in a ZVN remittance. Type and
    // account must change together: ZVN with the other bank's account is refused at row 2.
    const auto zv = [](ChequeoTalon::Valores& v) {
        v.tipoRemesa = QStringLiteral("ZVN");
        v.idRemesa = kZVN;
        const QString c = cuentaZV1();
        v.entidad = c.mid(0, 4);
        v.oficina = c.mid(4, 4);
        v.dc = c.mid(8, 2);
        v.numCuenta = c.mid(10);
    };
    // The amounts and dates sit on the edges of the rules, so a check that turned from "greater"
    // to "greater or equal" would show up here. Where two rules could refuse the same document,
    // the expected row also fixes which one comes first.
    const Caso casos[] = {
        {"valid", [](auto&) {}, 0, QString(), Foco::Ninguno},
        {"short entity", [](auto& v) { v.entidad = QStringLiteral("004"); }, 1, cuentaMal, Foco::txtEntidad},
        {"other bank in ZVN", [](auto& v) { v.tipoRemesa = QStringLiteral("ZVN"); }, 2,
         QStringLiteral("La Cuenta Bancaria introducida no puede pertenecer a una remesa de tipo Zelvarone."),
         Foco::txtEntidad},
        {"own bank in OET",
         [zv](auto& v) {
             zv(v);
             // Overrides the ZVN that `zv` has just set, leaving an own-bank account in an OET
             // remittance, which is the clash row 3 looks for.
             v.tipoRemesa = QStringLiteral("OET");
         },
         3, QStringLiteral("La Cuenta Bancaria introducida no puede pertenecer a una remesa de tipo 'Otras Entidades'."),
         Foco::txtEntidad},
        {"short office", [](auto& v) { v.oficina = QStringLiteral("15"); }, 4, QStringLiteral("La Cuenta no es válida."),
         Foco::txtEntidad},
        {"short number", [](auto& v) { v.numCuenta.chop(1); }, 5, cuentaMal, Foco::txtEntidad},
        {"no check digits", [](auto& v) { v.dc = QStringLiteral("  "); }, 6, cuentaMal, Foco::txtEntidad},
        {"one check digit", [](auto& v) { v.dc = QStringLiteral("1"); }, 7, cuentaMal, Foco::txtEntidad},
        {"wrong check digits", [](auto& v) { v.dc = v.dc == QLatin1String("99") ? QStringLiteral("98") : QStringLiteral("99"); },
         8, cuentaMal, Foco::txtEntidad},
        {"no amount", [](auto& v) { v.importe = QStringLiteral(" "); }, 9, QStringLiteral("El Importe del Talón no es válido."),
         Foco::txtNumImporte},
        {"zero amount", [](auto& v) { v.importe = QStringLiteral("0,00"); }, 10,
         QStringLiteral("El Importe del Talón no puede ser 0."), Foco::txtNumImporte},
        {"separator alone", [](auto& v) { v.importe = QStringLiteral(","); }, 10,
         QStringLiteral("El Importe del Talón no puede ser 0."), Foco::txtNumImporte},
        {"threshold in OEN", [](auto& v) { v.importe = QStringLiteral("30000"); }, 12,
         QStringLiteral("El Importe del Talón no es válido, tiene que ser mayor que 30.000 €"), Foco::txtNumImporte},
        {"above threshold in OET",
         [](auto& v) {
             v.tipoRemesa = QStringLiteral("OET");
             // One cent over: OET takes 30.000 itself and refuses 30.000,01, while OEN refuses
             // 30.000 and needs more.
             v.importe = QStringLiteral("30000,01");
         },
         11, QStringLiteral("El Importe del Talón no es válido, tiene que ser menor o igual que 30.000 €"),
         Foco::txtNumImporte},
        {"validation limit for 43",
         [](auto& v) {
             // SR has no threshold, so the amount gets as far as the validation limit. An amount
             // equal to the limit of 3000 is already refused.
             v.tipoRemesa = QStringLiteral("SR");
             v.importe = QStringLiteral("3000");
             ponerCodigo(v, QStringLiteral("4301"));
         },
         13, QStringLiteral("El Importe del Talón es incorrecto, tiene que ser menor que 3.000,00 € para este código de Documento"),
         Foco::txtNumImporte},
        {"no code", [](auto& v) { v.codDoc.clear(); }, 14, QStringLiteral("El Código de Documento del Talón no es válido."),
         Foco::cboCodDoc},
        {"short code", [](auto& v) { v.codDoc = QStringLiteral("420"); }, 15,
         QStringLiteral("El Código de Documento del Talón no es válido."), Foco::cboCodDoc},
        {"family not valid", [](auto& v) { ponerCodigo(v, QStringLiteral("5500")); }, 16,
         QStringLiteral("El Código de Documento del Talón no es válido."), Foco::cboCodDoc},
        {"77 in ZVN",
         [zv](auto& v) {
             // Family 77 is subject to the validation limit as well, and 40.000 would stop at row
             // 13. The limit is raised inside the change because the loop sets it back to 3000
             // before each case.
             zv(v);
             ponerCodigo(v, QStringLiteral("7701"));
             gstrImporteValidacion = QStringLiteral("100000"); // row 13 lets it through
         },
         18, QStringLiteral("El código de Documento del Talón es incorrecto si la remesa es Zelvarone"), Foco::cboCodDoc},
        {"code check digit", [](auto& v) { v.chkCodDoc = v.chkCodDoc == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"); },
         19, QStringLiteral("El dígito de control del Código de Documento no es válido."), Foco::txtChkCodDoc},
        {"no number", [](auto& v) { v.numDoc.clear(); }, 20, QStringLiteral("El Número de Documento del Talón no es válido."),
         Foco::txtNumDoc},
        {"short number", [](auto& v) { v.numDoc = QStringLiteral("999"); }, 21,
         QStringLiteral("El Número de Documento del Talón no es válido."), Foco::txtNumDoc},
        {"number not digits", [](auto& v) { v.numDoc = QStringLiteral("00009A9"); }, 22,
         QStringLiteral("El Número de Documento del Talón no es válido."), Foco::txtNumDoc},
        {"no number check digit", [](auto& v) { v.chkDocumento.clear(); }, 23,
         QStringLiteral("Debe rellenar el dígito de control del Número de Documento."), Foco::txtChkDocumento},
        {"8299 needs none",
         [](auto& v) {
             ponerCodigo(v, QStringLiteral("8299"));
             v.chkDocumento.clear();
             // With the bearer already chosen, row 29 has nothing to ask, so the case depends on
             // the empty check digit being accepted for this code.
             v.alPortador = true;
         },
         0, QString(), Foco::Ninguno},
        {"wrong number check digit",
         [](auto& v) { v.chkDocumento = v.chkDocumento == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"); },
         24, QStringLiteral("El dígito de control del Número de Documento no es válido."), Foco::txtChkDocumento},
        {"date covered", [](auto& v) { v.fechaCubierta = true; }, 25,
         QStringLiteral("Falta especificar la Fecha de Vencimiento."), Foco::dtpFecha},
        {"ZVN after the process date",
         [zv](auto& v) {
             zv(v);
             // A Saturday, one day after the process date. ZVN allows no day beyond it, whereas
             // OEN reaches the next working day, Monday 23.
             v.fechaVto = QDate(2026, 3, 21);
         },
         26,
         QStringLiteral("La Fecha de Vencimiento del Talón es incorrecta, no puede ser superior\ra la fecha de proceso de la remesa."),
         Foco::dtpFecha},
        {"OEN on the next Monday", [](auto& v) { v.fechaVto = QDate(2026, 3, 23); }, 0, QString(), Foco::Ninguno},
        {"OEN on the Tuesday", [](auto& v) { v.fechaVto = QDate(2026, 3, 24); }, 27,
         QStringLiteral("La Fecha de Vencimiento del Talón es incorrecta, no puede ser superior\ral siguiente día habil de "
                        "la fecha de proceso de la remesa."),
         Foco::dtpFecha},
        {"77 too old",
         [](auto& v) {
             // In OEN a 77 cannot satisfy both amount rules: above 30.000 for row 12 and below
             // 3.000 for row 13. The amount is therefore refused before the old date is looked at.
             ponerCodigo(v, QStringLiteral("7701"));
             v.importe = QStringLiteral("31000");
             v.fechaVto = QDate(2026, 2, 1);
         },
         13, QStringLiteral("El Importe del Talón es incorrecto, tiene que ser menor que 3.000,00 € para este código de Documento"),
         Foco::txtNumImporte},
        {"77 beyond 45 days",
         [](auto& v) {
             // OET with a small amount gets past the amount rules. From 1 February to 20 March
             // there are 47 days; less one makes 46, which is over 45.
             v.tipoRemesa = QStringLiteral("OET");
             v.importe = QStringLiteral("100");
             ponerCodigo(v, QStringLiteral("7701"));
             v.fechaVto = QDate(2026, 2, 1);
         },
         28,
         QStringLiteral("Fecha de vencimiento del talón es incorrecta.\r\nLa fecha de proceso menos la fecha de vencimiento "
                        "menos uno no puede ser mayor a 45 dias"),
         Foco::dtpFecha},
        {"77 in the bag has no 45-day rule",
         [](auto& v) {
             v.tipoRemesa = QStringLiteral("SR");
             v.importe = QStringLiteral("100");
             ponerCodigo(v, QStringLiteral("7701"));
             // More than a year before the process date, far beyond the 45 days that stop the same
             // code in OET.
             v.fechaVto = QDate(2025, 1, 1);
         },
         0, QString(), Foco::Ninguno},
        {"promissory note without bearer", [](auto& v) { ponerCodigo(v, QStringLiteral("9001")); }, 29,
         QStringLiteral("Debe seleccionar el Tipo de Pagaré (Al portador u Otros)."), Foco::Ninguno},
        {"reference without amount", [](auto& v) { v.lineasReferencia = 1; }, 30,
         QStringLiteral("Debe especificar el Importe de la Factura."), Foco::txtImporteFactura},
        {"details without a key", [](auto& v) { v.claveCli.clear(); v.emailCli.clear(); v.nombreCli = QStringLiteral("X"); },
         32, QStringLiteral("Debe especificar un Cliente."), Foco::txtClaveCli},
        {"bad e-mail", [](auto& v) { v.emailCli = QStringLiteral("no es correo"); }, 33,
         QStringLiteral("La dirección de correo electrónico no es válida."), Foco::txtEmailCli},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Set again for each case because the "77 in ZVN" change raises it; otherwise the cases
        // after it would run with a limit of 100000.
        gstrImporteValidacion = QStringLiteral("3000");
        ChequeoTalon::Valores v = valido();
        c.cambio(v);
        // The question about references that don't add up is answered with yes, so row 31 cannot
        // stop a case of this table.
        const ChequeoTalon::Resultado r = ChequeoTalon::chequear(v, [] { return true; });
        EXPECT_EQ(r.fila, c.fila);
        EXPECT_EQ(r.valido, c.fila == 0);
        EXPECT_EQ(r.mensaje, c.mensaje);
        EXPECT_EQ(r.foco, c.foco);
        // Only the failures about threshold and limit ask for the amount to be written again; an
        // empty or zero amount, rows 9 and 10, does not.
        EXPECT_EQ(r.reescribirImporte, c.fila >= 11 && c.fila <= 13);
        // Rows 1 to 8 all send the focus to the entity, but just the two clashes between bank and
        // remittance type also unlock it.
        EXPECT_EQ(r.desbloquearEntidad, c.fila == 2 || c.fila == 3);
    }
}

TEST_F(ChequeoTalonTest, TheBagHasNoThresholdAndAnExactThresholdFitsTheUpToRemittances)
{
    ChequeoTalon::Valores v = valido();
    v.tipoRemesa = QStringLiteral("SR");
    v.importe = QStringLiteral("1");
    // An empty function will do as the question: `valido()` sets no reference lines, so there is
    // no total to ask about.
    EXPECT_TRUE(ChequeoTalon::chequear(v, {}).valido);
    v.tipoRemesa = QStringLiteral("OET");
    v.importe = QStringLiteral("30.000");
    EXPECT_TRUE(ChequeoTalon::chequear(v, {}).valido) << "up to and including the threshold";
    // Also far below the threshold: OET has an upper bound but no lower one apart from zero.
    v.importe = QStringLiteral("0,50");
    EXPECT_TRUE(ChequeoTalon::chequear(v, {}).valido);
}

TEST_F(ChequeoTalonTest, TheReferenceQuestionComparesCents)
{
    ChequeoTalon::Valores v = valido();
    v.tipoRemesa = QStringLiteral("SR");
    v.importe = QStringLiteral("0,30");
    v.lineasReferencia = 2;
    v.importeFactura = QStringLiteral("0,10");
    // The total is a whole number of cents and must meet the typed amount exactly, 0,30 being 30.
    // In binary floating point 0.1 + 0.2 is not equal to 0.3, and the clerk would be asked about a
    // difference that isn't there.
    v.totalReferencias = 30; // 0,10 + 0,20
    int preguntas = 0;
    EXPECT_TRUE(ChequeoTalon::chequear(v, [&] { ++preguntas; return false; }).valido);
    EXPECT_EQ(preguntas, 0) << "0,10 + 0,20 equals 0,30";
    // One cent short, 29 against 30, so the question comes once. Its false answer makes row 31 a
    // cancellation with the focus on the invoice amount; true lets the same document through.
    v.totalReferencias = 29;
    const ChequeoTalon::Resultado r = ChequeoTalon::chequear(v, [&] { ++preguntas; return false; });
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(r.fila, 31);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(r.foco, Foco::txtImporteFactura);
    EXPECT_TRUE(ChequeoTalon::chequear(v, [] { return true; }).valido) << "OK goes on";
}

TEST_F(ChequeoTalonTest, TheGenericCustomer)
{
    ChequeoTalon::Valores v = valido();
    // Key and e-mail are emptied together because customer details without a key are refused at
    // row 32. With nothing filled in, the generic customer is taken instead.
    v.claveCli.clear();
    v.emailCli.clear();
    gstrGenericoError = QStringLiteral("N");
    ChequeoTalon::Resultado r = ChequeoTalon::chequear(v, {});
    EXPECT_TRUE(r.valido);
    EXPECT_TRUE(r.ponerGenerico);
    // A lower-case letter switches the prohibition on just as "S" does. The result still asks for
    // the generic key to be put in, although the document is refused.
    gstrGenericoError = QStringLiteral("s");
    r = ChequeoTalon::chequear(v, {});
    EXPECT_EQ(r.fila, 34);
    EXPECT_EQ(r.mensaje, QStringLiteral("El Cliente asignado a la Cuenta no puede ser el GENERICO."));
    EXPECT_TRUE(r.ponerGenerico) << "the key stays GENERICO";
    // Now the key is typed and the e-mail is bad, so two rows could refuse it. Row 33 comes before
    // the generic customer's row 34.
    v.claveCli = QStringLiteral("GENÉRICO");
    v.emailCli = QStringLiteral("no es correo");
    EXPECT_EQ(ChequeoTalon::chequear(v, {}).fila, 33) << "a typed key checks the e-mail first";
}

TEST_F(ChequeoTalonTest, DuplicatesInEveryCompanyButNeverItself)
{
    gstrGenericoError = QStringLiteral("N");
    ChequeoTalon::Valores v = valido();
    // The number and account of a document the fixture already holds, with id 100. `idRemesa` is
    // still `kOEN` while the match lies in REMESA OET, so the search is not confined to the
    // document's own remittance.
    ponerCodigo(v, QStringLiteral("4200"), QStringLiteral("0000123"));
    v.tipoRemesa = QStringLiteral("OET");
    v.importe = QStringLiteral("100");
    ChequeoTalon::Resultado r = ChequeoTalon::chequear(v, {});
    EXPECT_EQ(r.fila, 35);
    EXPECT_EQ(r.foco, Foco::txtNumDoc);
    // The account as the grids show it, not its 20 digits run together.
    const QString c = cuentaUno();
    const QChar punto(0x00B7);
    EXPECT_EQ(r.mensaje, QStringLiteral("El Número de Documento 0000123 ya existe para la Cuenta ") + c.left(4) + punto
                             + c.mid(4, 4) + punto + c.mid(8, 2) + punto + c.mid(10)
                             + QStringLiteral(", en la remesa REMESA OET.\r\nDebe borrarlo de dicha remesa si quiere volver a "
                                              "presentarlo."));
    // With its own id the stored document is being edited, and finding itself must not count as a
    // duplicate; otherwise no stored document could be accepted again.
    v.codTalon = QStringLiteral("100");
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Estado = 2 WHERE IdTalon IN (101, 102)"));
    EXPECT_TRUE(ChequeoTalon::chequear(v, {}).valido) << "the stored document itself does not count";

    // Another company's remittance is named by the company only.
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA EMPRESA')"));
    gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, IdTipo) VALUES (90, 'B99', 'SECRETA', 'OET')"));
    // Moves the same stored document under the other company, so the number and account still
    // match and only the wording of the message can change.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET IdRemesa = 90 WHERE IdTalon = 100"));
    // The id no longer excludes document 100, so it is a duplicate again.
    v.codTalon = QStringLiteral("0");
    r = ChequeoTalon::chequear(v, {});
    EXPECT_EQ(r.fila, 35);
    EXPECT_TRUE(r.mensaje.contains(QLatin1String("en una remesa de la empresa OTRA EMPRESA.")));
    EXPECT_FALSE(r.mensaje.contains(QLatin1String("SECRETA")));
}

TEST_F(ChequeoTalonTest, TheMismatchComparesExactly)
{
    const auto q = [](const char* t) { return QString::fromLatin1(t); };
    // The function takes two groups of the same five fields: entity, office, check digits, number
    // and document number. Only the first group's entity and account number vary here; the rest is
    // equal on both sides, so a true result comes from those two.
    const auto disc = [&](const char* e, const char* n) {
        return ChequeoTalon::blnDiscordancia(q(e), q("1500"), q("06"), q(n), q("0000123"), q("0049"), q("1500"), q("06"),
                                             q("1234567890"), q("0000123"));
    };
    EXPECT_FALSE(disc("0049", "1234567890"));
    EXPECT_TRUE(disc("0049", "1234567891"));
    // The texts are compared as they come, so padding alone makes a mismatch; a caller with padded
    // fields has to trim them first.
    EXPECT_TRUE(disc("0049 ", "1234567890")) << "untrimmed";
}

TEST_F(ChequeoTalonTest, TheSavedDueDateMeetsTheRemittancesProcessDate)
{
    // Every remittance of the fixture is processed on Friday 20/03/2026;
    // typing the code 4200 shows today, Monday 16/03/2026.
    const QString tarde = QStringLiteral("La Fecha de Vencimiento del Talón es incorrecta, no puede ser superior\r");
    // The start both refusals share, up to the carriage return; the cases add the ending for the
    // process date or for the next working day.
    struct Caso {
        const char* nombre;
        double remesa;
        QString cuenta;
        // Days added to Monday 16: 4 is Friday 20, 5 Saturday 21, 7 Monday 23, 8 Tuesday 24 and 14
        // Monday 30. An empty `mensaje` means that the document must be stored.
        int dias;
        QString mensaje;
    };
    const Caso casos[] = {
        {"own bank on the process date", kZVT, cuentaZV1(), 4, QString()},
        {"own bank a day after it", kZVT, cuentaZV1(), 5, tarde + QStringLiteral("a la fecha de proceso de la remesa.")},
        {"own bank above the threshold, after it", kZVN, cuentaZV1(), 5,
         tarde + QStringLiteral("a la fecha de proceso de la remesa.")},
        {"other bank on the next working day", kOET, cuentaUno(), 7, QString()},
        {"other bank after the next working day", kOET, cuentaUno(), 8,
         tarde + QStringLiteral("al siguiente día habil de la fecha de proceso de la remesa.")},
        {"other bank above the threshold, after it", kOEN, cuentaUno(), 8,
         tarde + QStringLiteral("al siguiente día habil de la fecha de proceso de la remesa.")},
        {"the bag has no window", kSR, cuentaUno(), 14, QString()},
    };
    // Gives the numbers 0000501, 0000502 and so on, seven digits as the check requires. A stored
    // case would make a later one with the same number and account a duplicate, refused at row 35
    // instead of for its date.
    int n = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString numero = QStringLiteral("0000") + QString::number(++n);
        // The amount has to suit the type of remittance, or an amount rule would refuse the
        // document before its date is checked.
        const bool alto = c.remesa == kZVN || c.remesa == kOEN;
        abrir(c.remesa);
        teclearDocumento(c.cuenta, alto ? QStringLiteral("40000") : QStringLiteral("100"), QStringLiteral("4200"), numero);
        subirVencimiento(c.dias);
        EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 16).addDays(c.dias));
        // The expected box is announced before the click because the click is what brings it up.
        if (!c.mensaje.isEmpty())
            espera(c.mensaje);
        QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
        // Counts what reached the database, so a refusal must leave nothing stored as well as show
        // its message.
        EXPECT_EQ(guardados(numero), c.mensaje.isEmpty() ? 1 : 0);
        if (!c.mensaje.isEmpty()) {
            EXPECT_EQ(foco(), w->findChild<QWidget*>(QStringLiteral("dtpFecha")));
        }
        // The window is destroyed before the next case opens its own, so no typed value or focus
        // carries over.
        w.reset();
    }
}

TEST_F(ChequeoTalonTest, AGenericKeyInAnyLetterCaseIsRefusedWhenTheSettingForbidsIt)
{
    gstrGenericoError = QStringLiteral("S");
    const QString refusal = QStringLiteral("El Cliente asignado a la Cuenta no puede ser el GENERICO.");
    int n = 600;
    for (const QString& clave : {QStringLiteral("generico"), QStringLiteral("Genérico"), QStringLiteral("GENERICO")}) {
        SCOPED_TRACE(clave.toStdString());
        // The number also ends the account: 0000601 gives account number 9999990601, so each
        // spelling has both a document and an account of its own.
        const QString numero = QStringLiteral("0000") + QString::number(++n);
        abrir(kOEN);
        // An account nobody holds: the key stays as typed.
        teclearDocumento(cuenta(QStringLiteral("00491500"), QStringLiteral("999999") + numero.right(4)),
                         QStringLiteral("40000"),
                         QStringLiteral("4200"), numero);
        w->txtClaveCli->setFocus();
        for (const QChar ch : clave) {
            // `QTest::keyClick` works from an ASCII character, so the é of "Genérico", code 233,
            // is sent as a key event that carries its text.
            if (ch.unicode() < 128)
                QTest::keyClick(w->txtClaveCli, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, w->txtClaveCli, Qt::Key_Eacute, QString(ch), Qt::NoModifier);
        }
        // Makes sure the field kept the spelling as typed. Had it been changed on the way in, the
        // refusal below would say nothing about letter case or accent.
        ASSERT_EQ(w->txtClaveCli->text(), clave);
        espera(refusal);
        QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
        EXPECT_EQ(guardados(numero), 0);
        // The clerk is left on the key, the field he must change before the document can be
        // accepted.
        EXPECT_EQ(foco(), w->txtClaveCli);
        w.reset();
    }
}

} // namespace
