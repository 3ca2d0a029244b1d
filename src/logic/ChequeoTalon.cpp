/*
 * Checks the values of the talon form one by one and reports the first that fails, with a rule
 * number, a message and the control that should get the focus. chequear drives it all: account,
 * amount, document code, number, due date, references, customer and finally the search for a
 * duplicate in the database. The order matters, because later rules use lengths, digits and cents
 * that earlier ones have established. Amounts are compared as whole cents.
 */
#include "ChequeoTalon.h"

#include "CRemesasCtrl.h"
#include "CTalonesDB.h"
#include "Failure.h"
#include "DigitosControl.h"
#include "Fechas.h"
#include "Importe.h"
#include "ReglasFichaTalon.h"
#include "Regional.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "TextoNumerico.h"
#include "VariablesGlobales.h"

#include <QRegularExpression>

#include <optional>

namespace {

// Accepts plain digits 0 to 9 only; an empty text fails.
bool numerico(const QString& t)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    return digitos.match(t).hasMatch();
}

/// The amount in cents as the checks read it; nothing when it is no amount.
std::optional<qint64> centimos(const QString& texto)
{
    const QString t = texto.trimmed();
    // Blank reads as zero while unreadable text gives no value, so callers can tell the two apart.
    if (t.isEmpty())
        return qint64(0);
    if (const std::optional<Importe> i = Importe::parse(t))
        return i->centimos();
    return std::nullopt;
}

// A code of fewer than two characters matches no prefix.
bool empiezaPor(const QString& codigo, std::initializer_list<const char*> prefijos)
{
    if (codigo.size() < 2)
        return false;
    for (const char* p : prefijos)
        if (codigo.startsWith(QLatin1String(p)))
            return true;
    return false;
}

} // namespace

// Spaces alone count as empty. chequear relies on this to tell a customer left out on purpose from
// one that lacks only its key.
bool ChequeoTalon::blnDatosClienteVacios(const Valores& v)
{
    for (const QString* t : {&v.claveCli, &v.nombreCli, &v.referenciaCli, &v.movilCli, &v.emailCli, &v.telefonoCli})
        if (!t->trimmed().isEmpty())
            return false;
    return true;
}

// One differing part is enough. The texts are compared exactly, with no trimming, so stray spaces
// count as a difference.
bool ChequeoTalon::blnDiscordancia(const QString& entidad, const QString& oficina, const QString& dc,
                                   const QString& numCuenta, const QString& numDoc, const QString& entidadImagen,
                                   const QString& oficinaImagen, const QString& dcImagen, const QString& cuentaImagen,
                                   const QString& numDocImagen)
{
    return numDoc != numDocImagen || numCuenta != cuentaImagen || dc != dcImagen || oficina != oficinaImagen
           || entidad != entidadImagen;
}

// Names the remittance when the duplicate belongs to the current company, and only the other
// company's name when it does not. The caller chooses the line break through salto.
QString ChequeoTalon::mensajeDuplicado(const QString& numDoc, const QString& cuenta, const DocumentoExistente& dup,
                                       const QString& salto)
{
    const bool propia = dup.idOrdenante.compare(gstrIdOrdenante, Qt::CaseInsensitive) == 0;
    const QString donde = propia ? QStringLiteral(" en la remesa ") + dup.descripcion
                                 : QStringLiteral(" en una remesa de la empresa ") + dup.nombreEmpresa;
    // The account as the grids show it: 20 digits run together cannot be read.
    const QString c = cuenta.trimmed();
    // Only a full 20-digit account gets the dots; another length is shown as it is.
    const QString mostrada = c.size() == 20 ? TextoCuenta::conPuntos(c) : c;
    return LoadResString(11356) + numDoc.trimmed() + LoadResString(11357) + mostrada + QStringLiteral(",")
           + donde + QStringLiteral(".") + salto + QStringLiteral("Debe borrarlo de dicha remesa si quiere volver a presentarlo.");
}

DocumentoExistente ChequeoTalon::buscarDuplicado(const QString& cuenta, const QString& numDoc, const QString& codTalon)
{
    // A code of "0" is turned into an empty one, so both forms reach the query as no talon code.
    const QString propio = codTalon.trimmed() == QLatin1String("0") ? QString() : codTalon.trimmed();
    return withSource("CTalonesCtrl.ExisteDocumento",
                      [&] { return CTalonesDB().GetDocumentoExistente(cuenta, numDoc, propio); });
}

// The first failing rule ends the check, so at most one message comes back. Flags set on the way
// stay in the result even when a later rule fails.
ChequeoTalon::Resultado ChequeoTalon::chequear(const Valores& v, const PreguntaReferencias& pregunta)
{
    Resultado r;
    // Fills the shared result and returns a copy of it. Flags such as reescribirImporte must
    // therefore be set before the call, or the copy lacks them.
    const auto falla = [&r](int fila, const QString& mensaje, Foco foco) {
        r.valido = false;
        r.fila = fila;
        r.mensaje = mensaje;
        r.foco = foco;
        return r;
    };
    const QString cuenta10 = LoadResString(10108);
    const QString entidad = v.entidad.trimmed();
    const QString oficina = v.oficina.trimmed();
    const QString dc = v.dc.trimmed();
    const QString tipo = v.tipoRemesa;
    const bool zv = ReglasFichaTalon::esZelvarone(tipo);
    const bool oe = ReglasFichaTalon::esOtrasEntidades(tipo);
    // An "SR" remittance is exempt from the threshold rules and from the comparisons of the due
    // date with the process date.
    const bool bolsa = tipo == QLatin1String("SR");

    // The account.
    if (entidad.size() != 4)
        return falla(1, cuenta10, Foco::txtEntidad);
    if (zv && entidad != ReglasFichaTalon::kEntidadPropia) {
        r.desbloquearEntidad = true;
        return falla(2, LoadResString(11338), Foco::txtEntidad);
    }
    if (oe && entidad == ReglasFichaTalon::kEntidadPropia) {
        r.desbloquearEntidad = true;
        return falla(3, LoadResString(11339), Foco::txtEntidad);
    }
    if (oficina.size() != 4)
        return falla(4, QStringLiteral("La Cuenta no es válida."), Foco::txtEntidad);
    if (v.numCuenta.isEmpty() || v.numCuenta.size() != 10)
        return falla(5, cuenta10, Foco::txtEntidad);
    if (dc.isEmpty())
        return falla(6, cuenta10, Foco::txtEntidad);
    if (dc.size() != 2)
        return falla(7, cuenta10, Foco::txtEntidad);
    // The digit test stands first in the condition, so the control digits are computed only from
    // numeric text.
    if (!numerico(entidad + oficina + v.numCuenta.trimmed())
        || dc != Globals::strDigitosControl(entidad + oficina, v.numCuenta.trimmed()))
        return falla(8, cuenta10, Foco::txtEntidad);

    // The amount, compared in cents.
    const QString importe = v.importe.trimmed();
    if (importe.isEmpty())
        return falla(9, LoadResString(11340), Foco::txtNumImporte);
    const std::optional<qint64> cents = centimos(importe);
    // Unreadable text and zero share one message. Past this point cents holds a value and can be
    // read without another test.
    if (!cents || *cents == 0)
        return falla(10, LoadResString(11341), Foco::txtNumImporte);
    // The threshold is held in whole euros and widened before the multiplication: 1000 becomes
    // 100000 cents. An amount of exactly 100000 cents then passes for OET and ZVT and is refused
    // for OEN and ZVN; 100001 does the opposite.
    const qint64 umbral = qint64(glngImporteTruncable) * 100;
    const QString euros = QStringLiteral(" ") + gstrImporteTruncable + QStringLiteral(" €");
    if (!bolsa && (tipo == QLatin1String("OET") || tipo == QLatin1String("ZVT")) && *cents > umbral) {
        r.reescribirImporte = true;
        return falla(11, LoadResString(11342) + euros, Foco::txtNumImporte);
    }
    if (!bolsa && (tipo == QLatin1String("OEN") || tipo == QLatin1String("ZVN")) && *cents <= umbral) {
        r.reescribirImporte = true;
        return falla(12, LoadResString(11343) + euros, Foco::txtNumImporte);
    }
    if (empiezaPor(v.codDoc, {"43", "76", "83", "91", "77"})) {
        const std::optional<qint64> limite = centimos(gstrImporteValidacion);
        // The limit itself is refused: with a limit of 50000 cents, 49999 is the highest amount
        // that passes. If the configured limit cannot be read as an amount, the rule is left out.
        if (limite && *cents >= *limite) {
            r.reescribirImporte = true;
            return falla(13,
                         QStringLiteral("El Importe del Talón es incorrecto, tiene que ser menor que ")
                             + Regional::actual().formatearCentimos(*limite, QStringLiteral("#,###.00"))
                             + QStringLiteral(" € para este código de Documento"),
                         Foco::txtNumImporte);
        }
    }

    // The code.
    const QString codigo = v.codDoc.trimmed();
    const QString noValido = LoadResString(11345);
    if (codigo.isEmpty())
        return falla(14, noValido, Foco::cboCodDoc);
    if (codigo.size() != 4)
        return falla(15, noValido, Foco::cboCodDoc);
    // The accepted types come joined by "~" and are matched on the first two characters of the
    // code. With "43~76", code 4312 passes and 8212 fails.
    if (!v.tiposDoc.split(QLatin1Char('~'), Qt::SkipEmptyParts).contains(codigo.left(2)))
        return falla(16, noValido, Foco::cboCodDoc);
    if (!numerico(codigo))
        return falla(17, noValido, Foco::cboCodDoc);
    if (codigo.startsWith(QLatin1String("77")) && zv)
        return falla(18, QStringLiteral("El código de Documento del Talón es incorrecto si la remesa es Zelvarone"),
                     Foco::cboCodDoc);
    if (v.chkCodDoc.trimmed() != Globals::strDigitoControlEntidad(codigo))
        return falla(19, LoadResString(11352), Foco::txtChkCodDoc);

    // The number.
    const QString numero = v.numDoc.trimmed();
    if (numero.isEmpty())
        return falla(20, LoadResString(11344), Foco::txtNumDoc);
    if (numero.size() != 7)
        return falla(21, LoadResString(11344), Foco::txtNumDoc);
    if (!numerico(numero))
        return falla(22, LoadResString(11344), Foco::txtNumDoc);
    // Code 8299 is the one that needs no check digit for the number. For the rest the digit is
    // computed over code and number together, 4 + 7 = 11 digits.
    if (v.codDoc != QLatin1String("8299")) {
        if (v.chkDocumento.trimmed().isEmpty())
            return falla(23, QStringLiteral("Debe rellenar el dígito de control del Número de Documento."),
                         Foco::txtChkDocumento);
        if (v.chkDocumento.trimmed() != Globals::strDigitoControlDocumento(codigo + numero))
            return falla(24, LoadResString(11351), Foco::txtChkDocumento);
    }

    // The due date.
    if (v.fechaCubierta || !v.fechaVto.isValid())
        return falla(25, QStringLiteral("Falta especificar la Fecha de Vencimiento."), Foco::dtpFecha);
    if (!bolsa) {
        // The two kinds of remittance have different last days: the process date itself here, the
        // next working day after it in the following rule. Without a valid process date neither
        // comparison is made.
        if (zv && v.fechaProceso.isValid() && v.fechaVto > v.fechaProceso)
            return falla(26, LoadResString(11347) + QChar(13) + LoadResString(11348), Foco::dtpFecha);
        if (oe && v.fechaProceso.isValid() && v.fechaVto > Globals::dtmSiguienteDiaHabil(v.fechaProceso))
            return falla(27, LoadResString(11347) + QChar(13) + LoadResString(11349), Foco::dtpFecha);
        if (v.codDoc.startsWith(QLatin1String("77"))) {
            // The process date is read from the stored remittance, not taken from v.fechaProceso
            // as in the two rules above.
            const QDate proceso = CRemesasCtrl().GetFProcesoRemesa(v.idRemesa);
            if (!Globals::blnFechaVtoEnPlazo(proceso, v.fechaVto))
                return falla(28,
                             QStringLiteral("Fecha de vencimiento del talón es incorrecta.\r\nLa fecha de proceso "
                                            "menos la fecha de vencimiento menos uno no puede ser mayor a 45 dias"),
                             Foco::dtpFecha);
        }
    }
    // For these prefixes one of the two marks, alPortador or otros, must be set. No single control
    // is at fault, hence Foco::Ninguno.
    if (!codigo.startsWith(QLatin1String("77")) && empiezaPor(codigo, {"82", "90", "91", "83"}) && !v.alPortador
        && !v.otros)
        return falla(29, LoadResString(11350), Foco::Ninguno);

    // The references, in cents.
    if (v.lineasReferencia > 0) {
        if (v.importeFactura.trimmed().isEmpty())
            return falla(30, LoadResString(11354), Foco::txtImporteFactura);
        // The question is put only when the sum of the references differs from the amount. A "no"
        // ends the check as cancelled, with an empty message; without a callback the difference is
        // accepted.
        if (v.totalReferencias != *cents && pregunta && !pregunta()) {
            r.cancelado = true;
            return falla(31, QString(), Foco::txtImporteFactura);
        }
    }

    // The customer.
    QString clave = v.claveCli.trimmed();
    const bool claveTecleada = !clave.isEmpty();
    if (clave.isEmpty()) {
        // A blank key is accepted only if the other customer fields are blank too; the generic
        // customer then takes its place. Any other data without a key is refused, so it does not
        // get lost under GENERICO.
        if (!blnDatosClienteVacios(v))
            return falla(32, LoadResString(11353), Foco::txtClaveCli);
        r.ponerGenerico = true;
        clave = QStringLiteral("GENERICO");
    }
    // The e-mail is checked only for a typed key, because the generic customer comes with no data.
    if (claveTecleada && !Globals::blnValidarEmail(v.emailCli.trimmed()))
        return falla(33, LoadResString(11231), Foco::txtEmailCli);
    // The key is stored upper-cased: "generico" is the generic customer too.
    const QString guardada = clave.toUpper();
    // Applies to a typed generic key and to the one filled in above, so with this setting on, a
    // blank customer is refused as well.
    if (gstrGenericoError.toUpper() == QLatin1String("S")
        && (guardada == QLatin1String("GENERICO") || guardada == QStringLiteral("GENÉRICO")))
        return falla(34, QStringLiteral("El Cliente asignado a la Cuenta no puede ser el GENERICO."), Foco::txtClaveCli);

    // The duplicate, in every company.
    const QString cuenta = entidad + oficina + dc + v.numCuenta.trimmed();
    // Comes last because it queries the database and needs an account and a number that have
    // already passed their own rules.
    const DocumentoExistente dup = buscarDuplicado(cuenta, numero, v.codTalon);
    if (dup.existe)
        return falla(35, mensajeDuplicado(numero, cuenta, dup, QStringLiteral("\r\n")), Foco::txtNumDoc);
    return r;
}
