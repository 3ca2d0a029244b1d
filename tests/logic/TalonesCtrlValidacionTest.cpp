/*
 * Runs one document through both validations of CTalonesCtrl: ValidarTalon works on a grid row and
 * writes its incidences into column 16, while ValidarTalonSinIncidencias takes a keyed record and
 * only returns a bool. Doc holds the document; completar fills in the check digits left null, and
 * enFila and registro give it the two input shapes. A table of CasoValidacion rows drives the
 * parameterised test, and a second group of tests covers date reading, the generic customer, the
 * active cell, the optional arguments, failures and a real fpSpread. Results depend on global
 * settings, which ValidacionBase sets anew before each test.
 */
#include "CTalonesCtrl.h"
#include "DigitosControl.h"
#include "DocumentosRemesasFixture.h"
#include "FilaValidacion.h"
#include "FilaValidacionSpread.h"
#include "ReglasTalon.h"
#include "fpSpread.h"

#include <QMap>

#include <functional>

namespace {

/// A capture-grid row held in memory.
class FilaMemoria : public FilaValidacion {
public:
    explicit FilaMemoria(QString nombre) : m_nombre(std::move(nombre)) {}
    QString nombreGrid() const override { return m_nombre; }
    // value() returns a null string for a column that was never filled and adds nothing to the
    // map, so the map keeps holding just the columns somebody wrote.
    QString texto(int columna) const override { return celdas.value(columna); }
    void fijarTexto(int columna, const QString& texto) override { celdas[columna] = texto; }
    void activarCelda(int columna) override { activa = columna; }

    QMap<int, QString> celdas;
    // Zero means that no cell was activated. enFila fills columns from 2 upwards, so a validation
    // that moves the active cell leaves a different number here, such as 5 for the document code.
    int activa = 0;

private:
    QString m_nombre;
};

/// A document in neutral form; each front end gets it in its own shape.
struct Doc {
    // These defaults form a valid document for sprOrdenes: the case "valido" changes nothing and
    // expects no incidence and a true answer from both checks.
    QString ent = QStringLiteral("2100");
    QString ofi = QStringLiteral("0418");
    QString dc; // computed when empty
    QString num = QStringLiteral("0200051332");
    // Row and record have separate overrides because they carry the account differently, with
    // middle dots in the row and as twenty bare digits in the record. A case can spoil one and
    // leave the other right.
    QString cuentaFila;     // when set, the row's account text as is
    QString cuentaRegistro; // when set, the record's account text as is
    QString numDoc = QStringLiteral("1234567");
    QString dcNum; // computed when Null
    QString cod = QStringLiteral("4200");
    QString dcCod; // computed when Null
    QString importe = QStringLiteral("12,50");
    QString fecha = QStringLiteral("01/04/2026");
    QString timbre;
    QString cliente = QStringLiteral("C01");
    QString id;

    // Tests for null, not for empty. A case that needs a really empty cell writes QString(""),
    // which survives this call, while QString() would be replaced by the right digit. Values
    // already set are kept, so a case may call this early and then alter one result.
    void completar()
    {
        // Uses the entity, office and number as the case left them, so changing only the entity
        // still gives matching digits. For the default account the result is 45.
        if (dc.isNull())
            dc = Globals::strDigitosControl(ent + ofi, num);
        // The code and the number go in together, "42001234567" by default, so a changed code
        // affects this digit as well as the code's own.
        if (dcNum.isNull())
            dcNum = Globals::strDigitoControlDocumento(cod + numDoc);
        if (dcCod.isNull())
            dcCod = Globals::strDigitoControlEntidad(cod);
    }
    QString ccc() const { return ent + ofi + dc + num; }
    QString cuentaConPuntos() const
    {
        const QChar p(0x00B7);
        return ent + p + ofi + p + dc + p + num;
    }

    // The column numbers are the contract with ValidarTalon. Two of these cells can come back
    // rewritten: 11, when an empty customer becomes GENERICO, and 16, which receives the
    // incidences.
    void enFila(FilaMemoria& f) const
    {
        f.celdas[2] = cuentaFila.isNull() ? cuentaConPuntos() : cuentaFila;
        f.celdas[3] = numDoc;
        f.celdas[4] = dcNum;
        f.celdas[5] = cod;
        f.celdas[6] = dcCod;
        f.celdas[7] = importe;
        f.celdas[8] = fecha;
        f.celdas[9] = timbre;
        f.celdas[11] = cliente;
        // Old text that has to disappear: a valid row expects an empty cell here, so a validation
        // that appended to the cell or left it alone would fail the test.
        f.celdas[16] = QStringLiteral("antes");
        f.celdas[17] = id;
    }
    // The keys are the names by which the silent check finds its values, and dropping CobroTimbre
    // is enough to make it fail, even for code 4200, which is valid without a value there.
    Coleccion registro() const
    {
        Coleccion c;
        c.Add(cuentaRegistro.isNull() ? ccc() : cuentaRegistro, QStringLiteral("CCC"));
        c.Add(cliente, QStringLiteral("Cliente"));
        c.Add(importe, QStringLiteral("Importe"));
        c.Add(fecha, QStringLiteral("FechaVto"));
        c.Add(id, QStringLiteral("IdTalon"));
        c.Add(numDoc, QStringLiteral("NumDoc"));
        c.Add(cod, QStringLiteral("CodDoc"));
        c.Add(dcNum, QStringLiteral("DCNumDoc"));
        c.Add(dcCod, QStringLiteral("DCCodDoc"));
        c.Add(timbre, QStringLiteral("CobroTimbre"));
        return c;
    }
};


void ejecutarSql(const QString& texto, const QVariantList& valores = {})
{
    gdbDatos->ejecutar(texto, valores);
}

void crearRemesa(qint64 id, const QString& ordenante)
{
    // The description is built from the id, so remesa 5 becomes 'REMESA 5', the text the duplicate
    // message has to quote. The company in that message follows from the ordenante: A01 gives
    // EMPRESA UNO and B02 gives EMPRESA DOS.
    ejecutarSql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo) "
                               "VALUES (?, ?, ?, '2026-03-01', '2026-03-01', 'OET')"),
                {id, ordenante, QStringLiteral("REMESA %1").arg(id)});
}

/// A stored document with the same account and number as `d`.
void crearTalon(const Doc& d, qint64 id, qint64 remesa, int estado)
{
    // The stored documents share the holder C09, and OR IGNORE lets a test store a second one
    // without stumbling over a customer who is already there.
    ejecutarSql(QStringLiteral("INSERT OR IGNORE INTO Clientes (IdCliente, Nombre) VALUES ('C09', 'OTRO')"));
    // One id serves as the key of both the account and the document, so it must be new in both
    // tables. otroTitular takes 900, clear of the 50, 60 and 70 used by the cases.
    ejecutarSql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, 'C09')"),
                {id, d.ccc()});
    // The state decides whether the document counts as a duplicate: the cases expect a message
    // with 1 and none with 2.
    ejecutarSql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, NumDoc, Estado) "
                               "VALUES (?, ?, ?, '4200', ?, ?)"),
                {id, remesa, id, d.numDoc, estado});
}

/// The typed customer exists and another one holds the account.
void otroTitular(const Doc& d)
{
    // C01 is the default customer of Doc, so without further changes the row names C01 while the
    // account belongs to C02, which is what mVarios reports.
    ejecutarSql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES ('C01', 'UNO'), ('C02', 'DOS')"));
    ejecutarSql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (900, ?, 'C02')"),
                {d.ccc()});
}

// Families are the first two digits of the document code, each closed by a tilde. Code 4200 falls
// under 42 and passes; 5500 has no entry and brings up mTipo.
const QString kTipos = QStringLiteral("42~43~77~82~83~90~91~");
// The grid name selects rules. For entity 9163, code 7700 with a due date in 2099 passes in
// sprOrdenes, while sprGrid refuses the 77 family and compares the date with the process date.
const QString kBolsa = QStringLiteral("sprOrdenes");
const QString kOtroGrid = QStringLiteral("sprGrid");

// The texts are compared whole with column 16, accents and final stops included, so a change of
// wording in the validation has to be repeated here.
const QString mCuenta = QStringLiteral("La Cuenta no es correcta.");
const QString mDCCuenta = QStringLiteral("El DC de la Cuenta no es correcto.");
const QString mFaltaNum = QStringLiteral("Falta especificar el Número de Documento.");
const QString mNum = QStringLiteral("El Número de Documento no es correcto.");
const QString mDCNum = QStringLiteral("El dígito de control del Número de Documento no es válido.");
const QString mFaltaCod = QStringLiteral("Falta especificar el Código de Documento.");
const QString mCod = QStringLiteral("El Código de Documento no es correcto.");
const QString mTipo = QStringLiteral("El Código de Documento del Talón no es válido.");
const QString mZelv = QStringLiteral("El Código de Documento del Talón es incorrecto si la remesa es Zelvarone");
const QString mDCCod = QStringLiteral("El DC del Código de Documento no es correcto.");
const QString mImporte = QStringLiteral("Falta especificar el Importe.");
const QString mLimite = QStringLiteral(
    "El Importe del Talón es incorrecto, tiene que ser menor que 3.000,00 € para este Código de Documento");
const QString mFaltaFecha = QStringLiteral("Falta especificar la Fecha de Vencimiento.");
const QString mFecha = QStringLiteral("La Fecha de Vencimiento del Talón no es válida.");
const QString mFechaZV = QStringLiteral("La Fecha de Vencimiento del Talón es incorrecta, no puede ser superior a la "
                                        "fecha de proceso de la remesa.");
const QString mFechaOE = QStringLiteral("La Fecha de Vencimiento del Talón es incorrecta, no puede ser superior al "
                                        "siguiente día habil de la fecha de proceso de la remesa.");
const QString mTimbre = QStringLiteral("Debe seleccionar el Tipo de Pagaré (Al portador u Otros).");
const QString mGenerico = QStringLiteral("El Cliente asignado a la Cuenta no puede ser el GENERICO.");
const QString mVarios =
    QStringLiteral("La Cuenta del talón pertenece a varios clientes, falta establecer el cliente definitivo.");

// The caller's `donde` brings its own leading blank and final stop, because the comma before it
// and the sentence after it are joined without any further separator.
QString duplicado(const QString& num, const QString& cuenta, const QString& donde)
{
    return QStringLiteral("El Número de Documento ") + num + QStringLiteral(" ya existe para la Cuenta ") + cuenta
           + QStringLiteral(",") + donde + QStringLiteral(" Debe borrarlo de dicha remesa si quiere volver a presentarlo.");
}

class ValidacionBase : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        DocumentosRemesasFixture::SetUp();
        // Assigned after the base fixture's SetUp so that these values are the ones in force, and
        // before each test because some tests change them: the date test switches gstrFormatoFecha
        // and two others switch gstrGenericoError.
        gintIdioma = 1;
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        // The amount must stay below this limit for code 4300: 3.000,00 is refused and 2.999,99
        // passes. Code 4200 is not bound by it and takes 3.000,00.
        gstrImporteValidacion = QStringLiteral("3000");
        // With "N" the generic customer is allowed. The case "generico_prohibido" sets a
        // lower-case "s" and still expects the refusal, for a name typed with an accent and blanks
        // around it.
        gstrGenericoError = QStringLiteral("N");
    }
};

} // namespace

// One table for every rule, message, exemption and kind; each row is checked
// on a capture-grid row and, as a stored document, by the silent check.
struct CasoValidacion {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
    // ASCII letters, digits and underscores.
    const char* nombre;
    QString grid;                                         // grid name of the row
    std::function<void(Doc&)> cambiar;                    // from the valid document
    // Also fixes the expected return value of ValidarTalon: an empty list means true, one message
    // or more means false.
    QStringList mensajes;                                 // incidences of the row, in order
    // Kept apart from the messages because the two checks disagree in places. A date after the
    // process date is an incidence in sprGrid though the record passes, and an account with dashes
    // fails in the record while the dotted row is fine.
    bool validoRegistro;                                  // answer of the silent check
    std::function<void(Doc&)> preparar = nullptr;         // rows the case needs in the database
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoValidacion. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoValidacion& c, std::ostream* os) { *os << c.nombre; }

class TalonesCtrlValidacionTest : public ValidacionBase, public ::testing::WithParamInterface<CasoValidacion> {};

TEST_P(TalonesCtrlValidacionTest, RowAndRecordGiveTheRulesAnswers)
{
    const CasoValidacion& caso = GetParam();
    Doc d;
    if (caso.cambiar)
        caso.cambiar(d);
    // Must come after the case's change, so that the digits fit the changed fields, and before
    // `preparar`, which stores rows under the finished account number.
    d.completar();
    if (caso.preparar)
        caso.preparar(d);

    FilaMemoria fila(caso.grid);
    d.enFila(fila);
    CTalonesCtrl ctrl;
    const bool valido = ctrl.ValidarTalon(fila, kTipos);
    // Two messages give "- first\r\n- second\r\n", so the comparison below checks their order and
    // the closing line break as well as the words.
    QString esperado;
    for (const QString& m : caso.mensajes)
        esperado += QStringLiteral("- ") + m + QStringLiteral("\r\n");
    EXPECT_EQ(fila.celdas[16], esperado);
    EXPECT_EQ(valido, caso.mensajes.isEmpty());
    EXPECT_EQ(fila.activa, 0) << "the active cell moves only when asked";

    // The record is built from `d`, not from the row, so nothing ValidarTalon wrote into the
    // cells, such as the generic customer, reaches this check.
    EXPECT_EQ(ctrl.ValidarTalonSinIncidencias(d.registro(), kTipos), caso.validoRegistro);
    EXPECT_TRUE(shown().isEmpty());
}

namespace {
// Entity 9163 (own bank) with right check digits.
void propio(Doc& d)
{
    d.ent = QStringLiteral("9163");
}
const QString kCuentaCorta = QStringLiteral("2100\u00B70418\u00B745\u00B7020005133");
} // namespace

// Wrong length and wrong characters end differently: number "123456" gives mNum alone, while
// "12A4567" has its seven characters, so its check digit is tested too and mDCNum follows.
// Messages come in column order, which is why code "42A0" yields mDCNum, column 4, before mCod,
// column 5. An empty or short code gives just its own message, with nothing about family or check
// digit.
INSTANTIATE_TEST_SUITE_P(
    Reglas, TalonesCtrlValidacionTest,
    ::testing::Values(
        CasoValidacion{"valido", kBolsa, nullptr, {}, true},
        CasoValidacion{"cuenta_corta", kBolsa,
                       [](Doc& d) {
                           d.cuentaFila = kCuentaCorta;
                           d.cuentaRegistro = QStringLiteral("2100041845020005133");
                       },
                       {mCuenta}, false},
        CasoValidacion{"cuenta_vacia", kBolsa,
                       [](Doc& d) {
                           // Empty but not null, so enFila hands it over as it is; a null string
                           // would bring back the computed account.
                           d.cuentaFila = QString("");
                           d.cuentaRegistro = QString("");
                       },
                       {mCuenta}, false},
        CasoValidacion{"cuenta_con_separadores_en_registro", kBolsa,
                       [](Doc& d) { d.cuentaRegistro = QStringLiteral("2100-0418-45-0200051332"); }, {}, false},
        CasoValidacion{"dc_cuenta", kBolsa, [](Doc& d) { d.dc = QStringLiteral("00"); }, {mDCCuenta}, false},
        CasoValidacion{"numero_vacio", kBolsa, [](Doc& d) { d.numDoc = QString(""); d.dcNum = QStringLiteral("1"); },
                       {mFaltaNum}, false},
        CasoValidacion{"numero_corto", kBolsa, [](Doc& d) { d.numDoc = QStringLiteral("123456"); d.dcNum = QStringLiteral("1"); },
                       {mNum}, false},
        CasoValidacion{"numero_no_numerico", kBolsa,
                       [](Doc& d) { d.numDoc = QStringLiteral("12A4567"); d.dcNum = QStringLiteral("1"); },
                       {mNum, mDCNum}, false},
        CasoValidacion{"dc_numero_vacio", kBolsa, [](Doc& d) { d.dcNum = QString(""); }, {mDCNum}, false},
        CasoValidacion{"dc_numero_vacio_8299", kBolsa,
                       [](Doc& d) {
                           // For this code the record passes although the row reports the missing
                           // digit. In the case before it, code 4200 with the same empty digit
                           // makes the record fail as well.
                           d.cod = QStringLiteral("8299");
                           d.dcNum = QString("");
                           // The 82 family needs a value here; without one mTimbre would join the
                           // expected messages.
                           d.timbre = QStringLiteral("N");
                       },
                       {mDCNum}, true},
        CasoValidacion{"dc_numero_erroneo", kBolsa,
                       [](Doc& d) {
                           // Computes the right digit first, so that the next line can turn it
                           // into a wrong one; the later call in the test body finds it set and
                           // leaves it.
                           d.completar();
                           // Adding one modulo 7 always gives another single digit: 3 becomes 4,
                           // and 6 wraps round to 0.
                           d.dcNum = QString::number((d.dcNum.toInt() + 1) % 7);
                       },
                       {mDCNum}, false},
        CasoValidacion{"codigo_vacio", kBolsa, [](Doc& d) { d.cod = QString(""); d.dcCod = QString(""); }, {mFaltaCod}, false},
        CasoValidacion{"codigo_corto", kBolsa, [](Doc& d) { d.cod = QStringLiteral("420"); d.dcCod = QStringLiteral("0"); },
                       {mCod}, false},
        CasoValidacion{"familia_no_valida", kBolsa, [](Doc& d) { d.cod = QStringLiteral("5500"); }, {mTipo}, false},
        CasoValidacion{"codigo_no_numerico", kBolsa, [](Doc& d) { d.cod = QStringLiteral("42A0"); d.dcNum = QStringLiteral("1"); },
                       {mDCNum, mCod}, false},
        CasoValidacion{"zelvarone_77", kOtroGrid,
                       [](Doc& d) {
                           // mZelv needs entity 9163, the 77 family and a grid other than
                           // sprOrdenes together. The date is the last one accepted for this
                           // entity, so no date message mixes in.
                           propio(d);
                           d.cod = QStringLiteral("7700");
                           d.fecha = QStringLiteral("16/03/2026");
                       },
                       {mZelv}, true},
        CasoValidacion{"bolsa_propio_77_sin_comparar_fecha", kBolsa,
                       [](Doc& d) {
                           propio(d);
                           d.cod = QStringLiteral("7700");
                           d.fecha = QStringLiteral("31/12/2099");
                       },
                       {}, true},
        CasoValidacion{"dc_codigo_vacio", kBolsa, [](Doc& d) { d.dcCod = QString(""); }, {mDCCod}, false},
        CasoValidacion{"dc_codigo_erroneo", kBolsa, [](Doc& d) { d.dcCod = QStringLiteral("6"); }, {mDCCod}, false},
        CasoValidacion{"importe_vacio", kBolsa, [](Doc& d) { d.importe = QString(""); }, {mImporte}, false},
        CasoValidacion{"importe_texto", kBolsa, [](Doc& d) { d.importe = QStringLiteral("abc"); }, {mImporte}, false},
        CasoValidacion{"importe_solo_separador", kBolsa, [](Doc& d) { d.importe = QStringLiteral(","); }, {mImporte}, false},
        CasoValidacion{"importe_cero", kBolsa, [](Doc& d) { d.importe = QStringLiteral("0,00"); }, {mImporte}, false},
        CasoValidacion{"limite_igual", kBolsa,
                       [](Doc& d) {
                           d.cod = QStringLiteral("4300");
                           // Exactly the limit, which is already refused; the next case is one
                           // cent lower and passes.
                           d.importe = QStringLiteral("3.000,00");
                       },
                       {mLimite}, false},
        CasoValidacion{"limite_menos_un_centimo", kBolsa,
                       [](Doc& d) {
                           d.cod = QStringLiteral("4300");
                           d.importe = QStringLiteral("2.999,99");
                       },
                       {}, true},
        CasoValidacion{"limite_otra_familia", kBolsa, [](Doc& d) { d.importe = QStringLiteral("3.000,00"); }, {}, true},
        CasoValidacion{"fecha_vacia", kBolsa, [](Doc& d) { d.fecha = QString(""); }, {mFaltaFecha}, false},
        CasoValidacion{"fecha_corta", kBolsa, [](Doc& d) { d.fecha = QStringLiteral("1/04/2026"); }, {mFecha}, false},
        CasoValidacion{"fecha_imposible_bolsa", kBolsa, [](Doc& d) { d.fecha = QStringLiteral("31/02/2026"); }, {mFecha}, false},
        CasoValidacion{"fecha_imposible_otra_entidad", kOtroGrid, [](Doc& d) { d.fecha = QStringLiteral("30/02/2026"); },
                       {mFecha}, false},
        CasoValidacion{"fecha_imposible_sin_clase", kOtroGrid,
                       [](Doc& d) {
                           // The short account does not stop the calendar check, so the row gets
                           // both messages. cuentaRegistro stays null, which leaves the record
                           // with a good account and a failure caused by the date alone.
                           d.cuentaFila = kCuentaCorta;
                           d.cliente = QStringLiteral("C01");
                           d.fecha = QStringLiteral("00/13/2026");
                       },
                       {mCuenta, mFecha}, false},
        CasoValidacion{"sin_clase_ni_77_ni_fecha_comparada", kOtroGrid,
                       [](Doc& d) {
                           propio(d);
                           // These four digits are the own entity, but the account is incomplete,
                           // so the rules tied to the entity are skipped: neither mZelv nor
                           // mFechaZV appears, though this code and this date would be refused
                           // with a full account.
                           d.cuentaFila = QStringLiteral("9163");
                           d.cuentaRegistro = QStringLiteral("9163");
                           d.cod = QStringLiteral("7700");
                           d.fecha = QStringLiteral("31/12/2099");
                       },
                       {mCuenta}, false},
        CasoValidacion{"zv_fecha_futura", kOtroGrid,
                       [](Doc& d) {
                           propio(d);
                           // One day past 16/03/2026, the last date accepted for entity 9163.
                           // Other entities get one working day more: 17/03 passes and 18/03 gives
                           // mFechaOE.
                           d.fecha = QStringLiteral("17/03/2026");
                       },
                       {mFechaZV}, true},
        CasoValidacion{"zv_fecha_hoy", kOtroGrid,
                       [](Doc& d) {
                           propio(d);
                           d.fecha = QStringLiteral("16/03/2026");
                       },
                       {}, true},
        CasoValidacion{"oe_fecha_tras_dia_habil", kOtroGrid, [](Doc& d) { d.fecha = QStringLiteral("18/03/2026"); },
                       {mFechaOE}, true},
        CasoValidacion{"oe_fecha_dia_habil", kOtroGrid, [](Doc& d) { d.fecha = QStringLiteral("17/03/2026"); }, {}, true},
        CasoValidacion{"pagare_sin_tipo", kBolsa, [](Doc& d) { d.cod = QStringLiteral("8200"); }, {mTimbre}, false},
        CasoValidacion{"pagare_con_tipo", kBolsa,
                       [](Doc& d) {
                           d.cod = QStringLiteral("9000");
                           // Either kind satisfies the rule: "S" here and "N" in the 8299 case
                           // both keep mTimbre away.
                           d.timbre = QStringLiteral("S");
                       },
                       {}, true},
        CasoValidacion{"generico_prohibido", kBolsa,
                       [](Doc& d) { d.cliente = QStringLiteral(" GENÉRICO "); },
                       {mGenerico}, false, [](Doc&) { gstrGenericoError = QStringLiteral("s"); }},
        CasoValidacion{"duplicado_misma_empresa", kBolsa, nullptr,
                       {duplicado(QStringLiteral("1234567"), QStringLiteral("2100\u00B70418\u00B745\u00B70200051332"),
                                  QStringLiteral(" en la remesa 'REMESA 5' de la empresa 'EMPRESA UNO'."))},
                       false,
                       [](Doc& d) {
                           // A duplicate under A01 is reported with its remesa and company; the
                           // next case, under B02, names only the company.
                           crearRemesa(5, QStringLiteral("A01"));
                           crearTalon(d, 50, 5, 1);
                       }},
        CasoValidacion{"duplicado_otra_empresa", kBolsa, nullptr,
                       {duplicado(QStringLiteral("1234567"), QStringLiteral("2100\u00B70418\u00B745\u00B70200051332"),
                                  QStringLiteral(" en una remesa de la empresa 'EMPRESA DOS'."))},
                       false,
                       [](Doc& d) {
                           crearRemesa(6, QStringLiteral("B02"));
                           crearTalon(d, 60, 6, 1);
                       }},
        CasoValidacion{"duplicado_es_el_mismo", kBolsa, [](Doc& d) { d.id = QStringLiteral("50"); }, {}, true,
                       [](Doc& d) {
                           // The stored document has id 50, the same as `d.id`, so the match is
                           // the document being validated and does not count as a duplicate.
                           crearRemesa(5, QStringLiteral("A01"));
                           crearTalon(d, 50, 5, 1);
                       }},
        CasoValidacion{"duplicado_desactivado_no_cuenta", kBolsa, nullptr, {}, true,
                       [](Doc& d) {
                           crearRemesa(5, QStringLiteral("A01"));
                           crearTalon(d, 50, 5, 2);
                       }},
        CasoValidacion{"cuenta_de_otro_cliente", kBolsa, nullptr, {mVarios}, true,
                       [](Doc& d) { otroTitular(d); }},
        CasoValidacion{"cliente_vacio_y_cuenta_con_titular", kBolsa, [](Doc& d) { d.cliente = QString(""); }, {mVarios}, true,
                       [](Doc& d) {
                           otroTitular(d);
                           // An empty customer turns into GENERICO during the check, so that
                           // customer is stored too, just as otroTitular stores C01 for the case
                           // before.
                           ejecutarSql(QStringLiteral("INSERT INTO Clientes (IdCliente) VALUES ('GENERICO')"));
                       }},
        CasoValidacion{"guardado_con_varios_clientes", kBolsa, [](Doc& d) { d.id = QStringLiteral("70"); }, {mVarios},
                       true,
                       [](Doc& d) {
                           otroTitular(d);
                           crearRemesa(7, QStringLiteral("A01"));
                           // Stored under the id the document carries, so it is no duplicate of
                           // itself. Its account now has two holders, C02 from otroTitular and C09
                           // from this call, and the row reports mVarios.
                           crearTalon(d, 70, 7, 4);
                       }}),
    [](const ::testing::TestParamInfo<CasoValidacion>& i) { return std::string(i.param.nombre); });

// What only the capture-grid row does: the customer column, the active cell
// and the options of the two bulk windows.
class TalonesCtrlValidarFilaTest : public ValidacionBase {
protected:
    // The digits are already filled in, so a test that changes the code or the number afterwards
    // must reset dcNum and dcCod to null and complete again.
    Doc valido() const
    {
        Doc d;
        d.completar();
        return d;
    }
    CTalonesCtrl ctrl;
};

TEST_F(TalonesCtrlValidarFilaTest, TheDueDateIsReadInTheSettingsOrderWithAnySeparatorAndDigitsOnly)
{
    // An invalid QDate() stands for a refused text. Length counts as well as content: "1/04/2026 "
    // has ten characters but a blank in the last place, and "01/04/26" is too short. In
    // month-first order "31/12/2025" fails because there is no month 31.
    const struct {
        const char* formato;
        const char* texto;
        QDate esperada;
    } casos[] = {
        {"dd/mm/yyyy", "01/04/2026", QDate(2026, 4, 1)},
        {"dd/mm/yyyy", "01-04-2026", QDate(2026, 4, 1)},
        {"dd/mm/yyyy", "29/02/2028", QDate(2028, 2, 29)},
        {"dd/mm/yyyy", "31/02/2026", QDate()},
        {"dd/mm/yyyy", "00/04/2026", QDate()},
        {"dd/mm/yyyy", "1/04/2026 ", QDate()},
        {"dd/mm/yyyy", "01/04/26", QDate()},
        {"dd/mm/yyyy", "01/04/20a6", QDate()},
        {"dd/mm/yyyy", "+1/04/2026", QDate()},
        {"dd/mm/yyyy", "01/04/ï¼026", QDate()}, // a wide digit
        {"mm/dd/yyyy", "04/01/2026", QDate(2026, 4, 1)},
        {"MM/DD/YYYY", "12/31/2025", QDate(2025, 12, 31)},
        {"mm/dd/yyyy", "31/12/2025", QDate()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.formato) + " " + c.texto);
        // The format is read from the global setting on each call, so it has to be in place before
        // the text is parsed.
        gstrFormatoFecha = QString::fromLatin1(c.formato);
        EXPECT_EQ(ReglasTalon::fechaDeTexto(QString::fromUtf8(c.texto)), c.esperada);
    }
}

TEST_F(TalonesCtrlValidarFilaTest, EmptyCustomerBecomesGenericUnlessTheAccountFailed)
{
    struct Caso {
        const char* nombre;
        QString cuenta;
        QString esperado;
    } casos[] = {
        {"cuenta_buena", QString(), QStringLiteral("GENERICO")},
        {"cuenta_corta", kCuentaCorta, QString("")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Doc d = valido();
        // Blanks alone count as no customer. With the short account the cell is not made generic
        // but still ends up empty, without these two blanks.
        d.cliente = QStringLiteral("  ");
        d.cuentaFila = c.cuenta;
        FilaMemoria fila(kBolsa);
        d.enFila(fila);
        ctrl.ValidarTalon(fila, kTipos);
        EXPECT_EQ(fila.celdas[11], c.esperado);
    }
}

TEST_F(TalonesCtrlValidarFilaTest, AssignedGenericCustomerIsThenRefusedWhenForbidden)
{
    gstrGenericoError = QStringLiteral("S");
    Doc d = valido();
    d.cliente = QString("");
    FilaMemoria fila(kBolsa);
    d.enFila(fila);
    // One call does both steps: it writes GENERICO into column 11 and then refuses it, so the
    // assignment has to come before the test for the generic customer.
    EXPECT_FALSE(ctrl.ValidarTalon(fila, kTipos));
    EXPECT_EQ(fila.celdas[11], QStringLiteral("GENERICO"));
    EXPECT_EQ(fila.celdas[16], QStringLiteral("- ") + mGenerico + QStringLiteral("\r\n"));
    // The silent check leaves an empty customer alone.
    EXPECT_TRUE(ctrl.ValidarTalonSinIncidencias(d.registro(), kTipos));
}

TEST_F(TalonesCtrlValidarFilaTest, FirstFailingRuleCellBecomesActiveButNotForDuplicatesOrSharedAccounts)
{
    {
        Doc d;
        d.cod = QStringLiteral("5500");
        d.completar();
        // Gives the row a second fault, in column 7, so that the result shows the first failing
        // column, 5, being chosen and not the last.
        d.importe = QString("");
        FilaMemoria fila(kBolsa);
        d.enFila(fila);
        ctrl.ValidarTalon(fila, kTipos, true, true);
        EXPECT_EQ(fila.activa, 5);
    }
    {
        Doc d = valido();
        crearRemesa(5, QStringLiteral("A01"));
        crearTalon(d, 50, 5, 1);
        FilaMemoria fila(kBolsa);
        d.enFila(fila);
        EXPECT_FALSE(ctrl.ValidarTalon(fila, kTipos, true, true));
        // The row is refused, yet the active cell stays put: a duplicate is found by a look-up and
        // points to no single cell.
        EXPECT_EQ(fila.activa, 0);
    }
}

TEST_F(TalonesCtrlValidarFilaTest, OptionsOfTheBulkWindows)
{
    Doc d = valido();
    d.cod = QStringLiteral("5500");
    // `valido` had computed these for code 4200. They go back to null so that completar derives
    // them for 5500; otherwise the check digits would fail and hide what the options do.
    d.dcNum = QString();
    d.dcCod = QString();
    d.completar();
    otroTitular(d);
    d.cliente = QStringLiteral("C01");

    // The row keeps the due date 01/04/2026, which sprGrid would refuse for this entity, so the
    // pass expected below also shows that no date comparison is made here.
    FilaMemoria fila(QStringLiteral("SPRERRONEOS"));
    d.enFila(fila);
    // Without the family test and the shared-account test the row passes.
    EXPECT_TRUE(ctrl.ValidarTalon(fila, QString(), false, false, false));
    EXPECT_EQ(fila.celdas[16], QString(""));
    // An empty family list refuses every code when the test is on.
    EXPECT_FALSE(ctrl.ValidarTalon(fila, QString(), true, false, false));
    EXPECT_EQ(fila.celdas[16], QStringLiteral("- ") + mTipo + QStringLiteral("\r\n"));
    EXPECT_FALSE(ctrl.ValidarTalonSinIncidencias(d.registro(), QString(), true));
    // The silent check has the same switch for the family test, so this code passes once it is
    // off.
    EXPECT_TRUE(ctrl.ValidarTalonSinIncidencias(d.registro(), QString(), false));
    // The bulk window's list and the entry window's text are one set.
    EXPECT_TRUE(ctrl.ValidarTalon(fila, TiposDocumento::desdeLista({QStringLiteral("55")}), true, false, false));
}

TEST_F(TalonesCtrlValidarFilaTest, FailuresOfTheLookUpsPassUnchanged)
{
    Doc d = valido();
    FilaMemoria fila(kBolsa);
    d.enFila(fila);
    // The table goes only after the fixture has built the database, so the look-up of the account
    // is what fails. The error must arrive with the source of the connection class, not renamed by
    // the controller.
    sql(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    const Failure f = fallaCon([&] { ctrl.ValidarTalon(fila, kTipos); });
    EXPECT_EQ(f.source(), QStringLiteral("CConexion.openrecordset"));
    // The cell held "antes", so it is cleared before the look-ups start and a failed validation
    // leaves no old incidences behind.
    EXPECT_EQ(fila.celdas[16], QString(""));
    const Failure g = fallaCon([&] { ctrl.ValidarTalonSinIncidencias(d.registro(), kTipos); });
    EXPECT_EQ(g.source(), QStringLiteral("CConexion.openrecordset"));
}

TEST_F(TalonesCtrlValidarFilaTest, RecordWithoutAKeyIsAFailure)
{
    Doc d = valido();
    Coleccion r = d.registro();
    r.Remove(QStringLiteral("CobroTimbre"));
    const Failure f = fallaCon([&] { ctrl.ValidarTalonSinIncidencias(r, kTipos); });
    EXPECT_NE(f.number(), 0);
}

TEST_F(TalonesCtrlValidarFilaTest, ACaptureGridRowIsCheckedAndMarkedInPlace)
{
    Doc d;
    d.cod = QStringLiteral("5500");
    d.completar();
    d.importe = QString("");
    FilaMemoria memoria(kBolsa);
    d.enFila(memoria);
    // This result is the reference: the real grid must end up with the same texts and the same
    // active column as the row in memory.
    ctrl.ValidarTalon(memoria, kTipos, true, true);

    // The same row, second of three, in a real capture grid.
    fpSpread grid;
    grid.setObjectName(kBolsa);
    // enFila writes up to column 17, so a narrower grid would have no place for the document's id.
    grid.setMaxCols(17);
    grid.setMaxRows(3);
    // A fresh copy is needed because validating `memoria` has already rewritten its incidence
    // cell.
    FilaMemoria original(kBolsa);
    d.enFila(original);
    for (auto it = original.celdas.cbegin(); it != original.celdas.cend(); ++it) {
        grid.SetText(it.key(), 1, QStringLiteral("otra"));
        grid.SetText(it.key(), 2, it.value());
    }
    // Starts away from the expected place, so that finding column 5 of row 2 active proves the
    // adapter moved it.
    grid.SetActiveCell(1, 1);
    FilaValidacionSpread fila(&grid, 2);
    EXPECT_EQ(fila.nombreGrid(), kBolsa);
    EXPECT_FALSE(ctrl.ValidarTalon(fila, kTipos, true, true));

    // Walks the cells as they stand after validation, so the incidences in column 16 are compared
    // along with the untouched input.
    for (auto it = memoria.celdas.cbegin(); it != memoria.celdas.cend(); ++it)
        EXPECT_EQ(grid.GetText(it.key(), 2), it.value()) << "column " << it.key();
    EXPECT_EQ(grid.ActiveCol(), memoria.activa);
    EXPECT_EQ(grid.ActiveRow(), 2);
    EXPECT_EQ(grid.GetText(16, 1), QStringLiteral("otra")) << "other rows stay as they were";
    EXPECT_TRUE(grid.GetText(1, 3).isEmpty());
}
