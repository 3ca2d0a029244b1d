// The documents of an import: their checks and their save.

#include "CExportImport.h"

#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CamposEnvio.h"
#include "DigitosControl.h"
#include "Fechas.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "VariablesGlobales.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "cConexion.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// Checks the document held in tTalon and saves it under the remittance in dblIdRemesaActual.
// GrabarTalon leads: ComprobarTypeTalon logs what is wrong and marks the document with Estado 3,
// it is saved all the same, and then its amount and its reference follow. The save goes through
// held statements when m_sentencias and m_busquedas are both there, and through a Coleccion
// otherwise; talonImportado and ConstruirColTalon build the same data for the two ways and have to
// stay in step. The customer's entity is read from tBenef, which must belong to the same document.
const QString kCrLf = QStringLiteral("\r\n");

// The first two characters of a document code are one of `codigos`, each
// of two characters; compared in place, as every document is.
bool entre(QStringView tipoDoc, std::initializer_list<const char*> codigos)
{
    // A code shorter than two characters matches none of the list, so an empty code counts as not
    // dated.
    const QStringView dos = tipoDoc.left(2);
    return dos.size() == 2 && std::any_of(codigos.begin(), codigos.end(), [&](const char* c) {
               return dos[0] == QLatin1Char(c[0]) && dos[1] == QLatin1Char(c[1]);
           });
}

// The codes whose due date is checked and kept; for the others both builders store today.
bool esFechado(QStringView tipoDoc) { return entre(tipoDoc, {"82", "90", "91", "83", "77"}); }

bool esNumero(const QString& texto) { return TextoNumerico::valorRegional(texto).has_value(); }

// A document number is its digits alone: a sign or a separator is no
// document number.
bool sonDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // An empty text is refused too, so a caller that reports a missing number separately has to
    // test for it first.
    return !texto.isEmpty();
}

// A run's documents mostly share their due dates: the last one's text is
// kept.
QString textoIso(const QDate& fecha)
{
    // One copy for each thread, so no lock is needed around it.
    thread_local QDate ultima;
    thread_local QString texto;
    // The null test covers the first call, when ultima is still an invalid date and would equal an
    // invalid fecha.
    if (fecha != ultima || texto.isNull()) {
        texto = fecha.toString(Qt::ISODate);
        ultima = fecha;
    }
    return texto;
}

} // namespace

using CamposEnvio::enBlanco;

bool CExportImport::TypeTalonRelleno() const
{
    // Referencia12 is not looked at: VaciaTypeTalon keeps it, and a document just emptied would
    // otherwise count as filled.
    const tTalonEnvio& t = tTalon;
    return t.IdTalon != 0 || !t.IdCuenta.isEmpty() || !t.TipoDoc.isEmpty() || !t.CheckTipoDoc.isEmpty()
           || t.FecVto.isValid() || t.Importe.centimos() != 0 || !t.NumDoc.isEmpty() || !t.CheckNumDoc.isEmpty()
           || !t.IndCobroTimbre.isEmpty();
}

void CExportImport::VaciaTypeTalon()
{
    const QString referencia = tTalon.Referencia12; // kept for the first record 30
    // IdRemesa is emptied as well; the builders take the remittance from dblIdRemesaActual, so the
    // save does not depend on it.
    tTalon = tTalonEnvio();
    tTalon.Referencia12 = referencia;
}

QString CExportImport::existeDocumentoEntidad(const QString& strEntidad, const QString& strNumDoc)
{
    // An active document of any company with this number, on an account of
    // the same bank: the entity compared as a value.
    Recordset rs;
    // Estado = 1 leaves out documents saved with errors, which carry 3, and the inner join on the
    // accounts leaves out those saved without one. One match is enough, the one with the lowest
    // IdTalon.
    gobjConexion->openrecordset(rs,
                                QStringLiteral("SELECT R.Descripcion AS Descripcion FROM Talones T "
                                               "INNER JOIN Cuentas_Cliente CC ON CC.IdCuentaCliente = T.IdCuentaCliente "
                                               "INNER JOIN Remesas R ON R.IdRemesa = T.IdRemesa "
                                               "WHERE T.Estado = 1 AND T.NumDoc = ? AND substr(CC.Cuenta, 1, 4) = ? "
                                               "ORDER BY T.IdTalon LIMIT 1"),
                                {strNumDoc, strEntidad});
    if (rs.isNull() || rs.Eof())
        return QString();
    const QString descripcion = Valor::Texto(rs.value(QStringLiteral("Descripcion")));
    // An empty answer means not found, so a match whose remittance has no description is given
    // back as one space.
    return descripcion.isEmpty() ? QStringLiteral(" ") : descripcion;
}

bool CExportImport::documentoRepetido(const QString& strEntidad, const QString& strNumDoc)
{
    // The run's own lookups are asked first; when they give no value they cannot tell, and the
    // query decides.
    if (m_busquedas)
        if (const std::optional<bool> existe = m_busquedas->existeDocumento(strEntidad, strNumDoc))
            return *existe;
    return !existeDocumentoEntidad(strEntidad, strNumDoc).isEmpty();
}

// Goes on after an error instead of stopping at the first, so one document may log several
// messages, and intError ends with the code of the last. The answer is true even then; false comes
// only from a Failure.
bool CExportImport::ComprobarTypeTalon(const QString& strTipoProducto)
{
    // Filled by steps 16 to 18 only; the catch below adds it to its log line.
    QString ultimoCuenta;
    // Made only for a document that has something to report.
    const auto prefijo = [this] {
        // The number is that of the documents saved so far plus one: after 4 saved, this one
        // reports as 5.
        return QStringLiteral("Error en el documento nº ") + QString::number(lngTalonesImp + 1) + QStringLiteral(" - ");
    };
    // Nothing below sets Estado back to 1, so a single report is enough to mark the document.
    const auto informar = [&](qint16 codigo, const QString& mensaje) {
        anotar(prefijo() + mensaje + kCrLf);
        tTalon.Estado = 3;
        intError = codigo;
        Rellena_strErrores(intError);
    };
    try {
        tTalon.Estado = 1;
        // Kept in the member once set, so the documents that follow are measured against the same
        // day.
        if (!dtmFechaProceso.isValid())
            dtmFechaProceso = Reloj::hoy();
        // tipo2 is a view into this copy, which therefore has to live as long as the checks do.
        const QString tipo = tTalon.TipoDoc;
        const QStringView tipo2 = QStringView(tipo).left(2);
        // The prefix takes in both ZVT and ZVN, which share the stricter limit on the due date.
        const bool propio = QStringView(strTipoProducto).left(2) == QLatin1String("ZV");
        const bool zvt = strTipoProducto == QLatin1String("ZVT");
        const bool zvn = strTipoProducto == QLatin1String("ZVN");
        const bool oet = strTipoProducto == QLatin1String("OET");
        const bool oen = strTipoProducto == QLatin1String("OEN");
        // With this code neither a missing nor a wrong check digit of the document number is
        // reported.
        const bool sinCheckNumDoc = QStringView(tipo).trimmed() == QLatin1String("8299");

        // 1. Dated codes: due date, and the bearer indicator.
        if (esFechado(tipo)) {
            // A missing date is replaced by today and reported; the comparisons with the process
            // date are then skipped.
            if (!tTalon.FecVto.isValid()) {
                tTalon.FecVto = Reloj::hoy();
                informar(1, QStringLiteral("La fecha Vto. es incorrecta, actualizada con la del día"));
            } else {
                if (propio) {
                    // With the 10th as process date and the 13th as next working day, a due date
                    // on the 12th is error 2 for a ZV type but passes for the others, whose limit
                    // includes the 13th.
                    if (tTalon.FecVto > dtmFechaProceso)
                        informar(2, QStringLiteral("La fecha Vto. es mayor que la fecha de proceso de la remesa "));
                } else if (tTalon.FecVto > Globals::dtmSiguienteDiaHabil(dtmFechaProceso)) {
                    informar(3, QStringLiteral("La fecha Vto. es mayor que el siguiente día habil de la fecha de proceso "
                                               "de la remesa "));
                }
                if (tipo2 == QLatin1String("77") && !Globals::blnFechaVtoEnPlazo(dtmFechaProceso, tTalon.FecVto))
                    informar(33, QStringLiteral("La fecha de proceso menos la fecha de vencimiento menos uno no puede "
                                                "ser mayor a 45 dias"));
            }
            // Codes 82, 83, 90 and 91 need exactly S or N, and 90 takes only N. For 77 and for
            // codes without a due date the indicator is emptied, so that a value read from the
            // file does not reach the save.
            if (tipo2 != QLatin1String("77")) {
                const QString ind = tTalon.IndCobroTimbre;
                if (enBlanco(ind) || (ind != QLatin1String("S") && ind != QLatin1String("N")))
                    informar(5, QStringLiteral("El Indicador A la Orden es incorrecto"));
                else if (ind == QLatin1String("S") && tipo2 == QLatin1String("90"))
                    informar(31, QStringLiteral("El Indicador A la Orden es incorrecto para el Código de Documento"));
            } else {
                tTalon.IndCobroTimbre.clear();
            }
        } else {
            tTalon.IndCobroTimbre.clear();
        }
        // 2-5.
        if (enBlanco(tTalon.IdCuenta) && !m_motivoSinCuenta.isEmpty()) {
            // Sound data whose account went to another customer: the box
            // already says so, and the log says the same.
            tTalon.Estado = 3;
            // Set here and not through informar, which would write a second log line. The exchange
            // empties the reason as it is read, so the next document without an account does not
            // inherit it.
            intError = 6;
            strErrores += QLatin1Char('~') + std::exchange(m_motivoSinCuenta, QString());
        } else if (enBlanco(tTalon.IdCuenta)) {
            informar(6, QStringLiteral("Datos de Cliente erroneos, no se asociará el documento a ningún cliente"));
        }
        if (tTalon.Importe.centimos() <= 0)
            informar(7, QStringLiteral("El importe es incorrecto"));
        if (enBlanco(tTalon.NumDoc))
            informar(8, QStringLiteral("Falta el Numero de Talon"));
        if (!sinCheckNumDoc && enBlanco(tTalon.CheckNumDoc))
            informar(9, QStringLiteral("Falta el Check del Numero de Talon"));
        // 6-8.
        if (enBlanco(tipo)) {
            informar(10, QStringLiteral("Falta el código de documento"));
        } else {
            if (!strTiposDocumento.contains(tipo2))
                informar(24, QStringLiteral("El código de documento es incorrecto"));
            if (tipo2 == QLatin1String("77") && (zvt || zvn))
                informar(32, QStringLiteral("El código de Documento es incorrecto si la remesa es Zelvarone"));
        }
        // 9-13.
        if (enBlanco(tTalon.CheckTipoDoc))
            informar(11, QStringLiteral("Falta el Check del código de documento"));
        // An empty number is left to error 8: sonDigitos refuses it, but the test for empty below
        // keeps it from giving error 27 as well.
        const bool numDocNumero = sonDigitos(tTalon.NumDoc);
        if (!tTalon.NumDoc.isEmpty() && !numDocNumero)
            informar(27, QStringLiteral("El número de documento debe ser numerico."));
        if (!tipo.isEmpty() && !esNumero(tipo)) {
            informar(28, QStringLiteral("El código de documento debe ser numerico."));
        } else {
            // The control digits are compared only when the code has not been refused as
            // non-numeric. A check digit that is missing, already reported as 11 or 9, is not
            // reported again as a wrong one.
            if (!tipo.isEmpty() && !enBlanco(tTalon.CheckTipoDoc)
                && !Globals::blnDigitoControlEntidadIgual(tTalon.CheckTipoDoc, tipo))
                informar(18, QStringLiteral("El dígito de control del Código de documento es incorrecto."));
            if (!tTalon.NumDoc.isEmpty() && numDocNumero && !sinCheckNumDoc && !enBlanco(tTalon.CheckNumDoc)
                && !Globals::blnDigitoControlDocumentoIgual(tTalon.CheckNumDoc, tipo, tTalon.NumDoc))
                informar(17, QStringLiteral("El dígito de control del Número de documento es incorrecto."));
        }
        // 14. The threshold as the tree labels have it: up to and including
        // it is "<=", above it ">"; compared in cents.
        const qint64 umbral = qint64(glngImporteTruncable) * 100;
        const qint64 centimos = tTalon.Importe.centimos();
        if ((oen || zvn) && centimos <= umbral)
            informar(20, QStringLiteral("El importe del talon debe ser mayor que ") + gstrImporteTruncable
                             + QStringLiteral(" para el tipo de remesa elegido"));
        else if ((oet || zvt) && centimos > umbral)
            informar(21, QStringLiteral("El importe del talon debe ser menor o igual que ") + gstrImporteTruncable
                             + QStringLiteral(" para el tipo de remesa elegido"));
        // 15.
        if (entre(tipo, {"43", "76", "83", "91", "77"})) {
            // The limit itself is already too much: with 5000, an amount of 4999.99 passes and
            // 5000.00 is error 30. A setting that cannot be read as a number gives a limit of 0,
            // which refuses 0.00 and above.
            const Importe limite = Importe::deEuros(TextoNumerico::valorRegional(gstrImporteValidacion).value_or(0));
            if (tTalon.Importe >= limite)
                informar(30, QStringLiteral("El Importe del Talón es incorrecto, tiene que ser menor que ")
                                 + limite.formato(QStringLiteral("#,###.00"))
                                 + QStringLiteral(" € para su código de Documento"));
        }
        // 16-17.
        const QString entidad = tBenef.strEntidad.trimmed();
        // ZVT and ZVN go only with entity 9163, and OET and OEN with the other entities. A blank
        // entity is reported by neither test and also skips the search for a repeated number.
        if ((zvt || zvn) && !entidad.isEmpty()
            && entidad != QLatin1String("9163")) {
            ultimoCuenta = QStringLiteral("Cuenta de Cliente erronea, el tipo de remesa es Zelvarone y la cuenta no es "
                                          "Zelvarone")
                           + kCrLf;
            informar(22, ultimoCuenta);
        }
        if ((oet || oen) && entidad == QLatin1String("9163")) {
            ultimoCuenta = QStringLiteral("Cuenta de Cliente erronea, el tipo de remesa es 'Otras Entidades' y la cuenta "
                                          "es Zelvarone")
                           + kCrLf;
            informar(23, ultimoCuenta);
        }
        // 18.
        if (!entidad.isEmpty() && documentoRepetido(entidad, tTalon.NumDoc)) {
            ultimoCuenta = QStringLiteral("El Número de Documento ya existe para la Entidad.");
            informar(26, ultimoCuenta);
        }
        // True whatever was reported: the errors travel in Estado, and GrabarTalon saves the
        // document with it.
        return true;
    } catch (const Failure&) {
        // The checks were cut short here, so the answer is false and GrabarTalon counts the
        // document as wrong without saving it.
        tTalon.Estado = 3;
        anotar(prefijo() + ultimoCuenta + kCrLf);
        return false;
    }
}

Coleccion CExportImport::ConstruirColTalon()
{
    try {
        // An empty text becomes a null value, while one made of blanks is trimmed, filtered and
        // stays a text.
        const auto limpio = [&](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(filtrado(t.trimmed())); };
        Coleccion c;
        c.Add(QStringLiteral("0"), QStringLiteral("CodTalon"));
        c.Add(dblIdRemesaActual, QStringLiteral("IdRemesa"));
        // No account is a bound Null, never a text.
        c.Add(tTalon.IdCuenta.trimmed().isEmpty() ? QVariant() : QVariant(tTalon.IdCuenta.trimmed().toLongLong()),
              QStringLiteral("IdCtaCliente"));
        c.Add(limpio(tTalon.TipoDoc), QStringLiteral("CodDoc"));
        c.Add(limpio(tTalon.CheckTipoDoc), QStringLiteral("ChkCodDoc"));
        c.Add(limpio(tTalon.NumDoc), QStringLiteral("NumDoc"));
        c.Add(limpio(tTalon.CheckNumDoc), QStringLiteral("ChkNumDoc"));
        // Even a valid due date is replaced by today when the code is not a dated one.
        c.Add(tTalon.FecVto.isValid() && esFechado(tTalon.TipoDoc) ? tTalon.FecVto : Reloj::hoy(),
              QStringLiteral("FechaVto"));
        // A text with two decimals, which GrabarTalon reads back from the collection to add it to
        // the remittance.
        c.Add(tTalon.Importe.formato(QStringLiteral("0.00")), QStringLiteral("Importe"));
        c.Add(limpio(tTalon.Referencia12), QStringLiteral("RefTal"));
        c.Add(limpio(tTalon.IndCobroTimbre), QStringLiteral("CobroTimbre"));
        c.Add(tTalon.Estado, QStringLiteral("Estado"));
        return c;
    } catch (const Failure& f) {
        throw Failure(f.number(), QStringLiteral(" cImportSecuencial.ConstruirColTalon "), f.description());
    }
}

// Gives back the id of the saved document, or 0 when none was saved. The steps depend on each
// other: the check fixes Estado and may correct the due date before the builders read them, and
// the amount and the reference are written only once there is an id.
double CExportImport::GrabarTalon(const QString& strTipoProducto)
{
    tTalon.Estado = 1;
    // Until this document is saved no reference line may go to the last one.
    dblIdTalonGrabado = 0;
    if (!ComprobarTypeTalon(strTipoProducto)) {
        ++lngTalonesErroneas;
        return 0;
    }
    // Both are needed; with either one missing, the document goes through the Coleccion.
    const bool retenido = m_sentencias && m_busquedas;
    double resultado = 0;
    if (retenido) {
        const TalonImportado t = talonImportado();
        resultado = CTalonesDB().InsertTalonImport(t, *m_busquedas, *m_sentencias);
        // Added only for a document that got an id, so the remittance's total does not take in one
        // that was not stored.
        if (resultado != 0)
            CRemesasDB().SumarImporteImport(t.importe, dblIdRemesaActual, *m_sentencias);
    } else {
        const Coleccion colTalon = ConstruirColTalon();
        // The pointer may be null, since this way is also taken when the run has no lookups.
        resultado = CTalonesDB().InsertTalon(colTalon, m_busquedas.get());
        if (resultado != 0)
            CRemesasDB().UpdateImporteRemesaImport(colTalon.text(QStringLiteral("Importe")), dblIdRemesaActual, 0);
    }
    dblIdTalonGrabado = resultado;
    // The reference is stored twice, as a field of the document and as a line of its own with no
    // concept and an amount of 0. The line hangs on the new id, so it comes after the insert.
    if (resultado != 0 && !enBlanco(tTalon.Referencia12)) {
        if (retenido) {
            CTalonesDB().InsertReferenciaImport(dblIdTalonGrabado, ValoresDatos::texto(filtrado(tTalon.Referencia12)),
                                                QString(), 0, *m_busquedas, *m_sentencias);
        } else {
            Coleccion colRef;
            colRef.Add(dblIdTalonGrabado, QStringLiteral("CodTalon"));
            colRef.Add(QString(), QStringLiteral("Posicion"));
            colRef.Add(filtrado(tTalon.Referencia12), QStringLiteral("NumFact"));
            colRef.Add(QString(), QStringLiteral("Concepto"));
            colRef.Add(QStringLiteral("0"), QStringLiteral("importe"));
            CTalonesDB().UpdateReferenciasTalonImport(dblIdTalonGrabado, colRef, m_busquedas.get());
        }
    }
    if (resultado > 0) {
        // Raised after the save because the check numbers its messages from this counter. A
        // document saved with Estado 3 goes into both counters, and one that was not saved only
        // into the wrong ones.
        ++lngTalonesImp;
        if (tTalon.Estado == 3)
            ++lngTalonesErroneas;
    } else {
        ++lngTalonesErroneas;
    }
    return resultado;
}

// Fills the typed record for the held statements with the fields that ConstruirColTalon puts in
// its Coleccion, so a rule changed in one has to change in the other. The amount stays in cents
// here: 12.34 goes as 1234.
TalonImportado CExportImport::talonImportado()
{
    TalonImportado t;
    try {
        const auto limpio = [&](const QString& s) {
            return s.isEmpty() ? QString() : ValoresDatos::texto(filtrado(s.trimmed()));
        };
        t.idRemesa = ValoresDatos::clave(dblIdRemesaActual, "CTalonesDB.InsertTalon");
        // No account is no value, never a text.
        if (const QString cuenta = tTalon.IdCuenta.trimmed(); !cuenta.isEmpty())
            t.idCuenta = cuenta.toLongLong();
        t.codDoc = limpio(tTalon.TipoDoc);
        t.chkCodDoc = limpio(tTalon.CheckTipoDoc);
        t.numDoc = limpio(tTalon.NumDoc);
        t.chkNumDoc = limpio(tTalon.CheckNumDoc);
        // The same choice of date as in ConstruirColTalon, through textoIso so that a date shared
        // with the previous document is not formatted again.
        t.fecVto = textoIso(tTalon.FecVto.isValid() && esFechado(tTalon.TipoDoc) ? tTalon.FecVto : Reloj::hoy());
        t.importe = tTalon.Importe.centimos();
        t.refTal = limpio(tTalon.Referencia12);
        t.cobroTimbre = limpio(tTalon.IndCobroTimbre);
        t.estado = tTalon.Estado;
    } catch (const Failure& f) {
        // A Failure that already carries the source handed to clave goes on unchanged; others get
        // the builder's name as their source.
        if (f.source() == QLatin1String("CTalonesDB.InsertTalon"))
            throw;
        throw Failure(f.number(), QStringLiteral(" cImportSecuencial.ConstruirColTalon "), f.description());
    }
    return t;
}
