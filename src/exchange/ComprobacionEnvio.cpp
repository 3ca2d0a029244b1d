/*
 * Decides whether the remittances picked for a send may be exported, and gathers the ids and
 * document count of those that pass. comprobar tests the dates and the selection first, then takes
 * the rows one by one; each row's label becomes a type code, and that code settles which date its
 * documents are checked against and whether the minimum amount applies. The first refusal returns
 * at once with the totals of the earlier rows still in the result, so the caller has to look at
 * rechazo before using them.
 */
#include "ComprobacionEnvio.h"

#include "CExportImport.h"
#include "CRemesasCtrl.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "Fechas.h"
#include "Importe.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString tituloVentana()
{
    return LoadResString(11265);
}

QString tituloError()
{
    return QStringLiteral("Error en la Exportación");
}

ComprobacionEnvio::Rechazo rechazo(const QString& texto, const QString& titulo, int icono)
{
    return ComprobacionEnvio::Rechazo{texto, titulo, icono};
}

// Matches both own-bank codes, ZVT and ZVN; the empty code of an unknown label counts as another
// bank.
bool propioBanco(const QString& codigo)
{
    return codigo.startsWith(QLatin1String("ZV"));
}

} // namespace

// Compares the whole label, case included, with the four global texts, so the grid has to show
// exactly those texts for a code to be found.
QString ComprobacionEnvio::codigoTipo(const QString& etiqueta)
{
    if (etiqueta == gstrZelvMenor)
        return QStringLiteral("ZVT");
    if (etiqueta == gstrZelvMayor)
        return QStringLiteral("ZVN");
    if (etiqueta == gstrOtrasEntMenor)
        return QStringLiteral("OET");
    if (etiqueta == gstrOtrasEntMayor)
        return QStringLiteral("OEN");
    return QString();
}

QDate ComprobacionEnvio::fechaComprobacion(const QString& codigo, const QDate& fechaProceso)
{
    return propioBanco(codigo) ? fechaProceso : Globals::dtmSiguienteDiaHabil(fechaProceso);
}

// Both amounts of the balance take the same path through here, so that they can be compared as
// plain texts.
QString ComprobacionEnvio::textoCuadre(const QString& importe)
{
    return Importe::leerSuma(importe).formato(QStringLiteral("#.00"));
}

ComprobacionEnvio::Resultado ComprobacionEnvio::comprobar(const QDate& hoy, const QDate& fecha,
                                                          const QList<Fila>& seleccion,
                                                          const PreguntaCuadre& cuadre) const
{
    Resultado r;
    // The day itself passes: only a process date before `hoy` is refused.
    if (hoy > fecha) {
        r.rechazo = rechazo(QStringLiteral("La Fecha de Proceso debe de ser mayor o igual a la del día."),
                            tituloVentana(), vb::vbExclamation);
        return r;
    }
    if (seleccion.isEmpty()) {
        r.rechazo = rechazo(QStringLiteral("Seleccione al menos una remesa"), tituloVentana(), vb::vbExclamation);
        return r;
    }

    const QString textoElegida = CExportImport::textoFecha(fecha);
    CRemesasCtrl remesas;
    QString codigoAnterior;
    for (const Fila& f : seleccion) {
        const double id = f.IdRemesa.trimmed().toDouble();

        // An active document due after the chosen date keeps the
        // remittance's own process date.
        QDate fechaProceso = fecha;
        QString textoProceso = textoElegida;
        if (remesas.CountTalonesFechaMayor(id, textoElegida)) {
            textoProceso = remesas.GetFechaProcesoRemesa(id).trimmed();
            // A remittance with no stored process date yields a null date, which the next test
            // refuses before any date is worked out from it.
            fechaProceso = textoProceso.isEmpty() ? QDate() : remesas.GetFProcesoRemesa(id);
            if (!fechaProceso.isValid()) {
                r.rechazo = rechazo(LoadResString(11480).arg(f.Descripcion) + kCrLf
                                        + QStringLiteral("El fichero de exportación no se generará."),
                                    tituloError(), vb::vbInformation);
                return r;
            }
        }

        const QString codigo = codigoTipo(f.Tipo);
        // For OET and OEN the queries below get the next working day after the process date, for
        // ZVT and ZVN the process date itself.
        const QString textoComprobacion = CExportImport::textoFecha(fechaComprobacion(codigo, fechaProceso));
        // Worked out before codigoAnterior is overwritten; the first row has no predecessor and
        // passes. ZVN after ZVT makes it false, but a row without active documents is reported for
        // that first.
        const bool mismoTipo = codigoAnterior.isEmpty() || codigo == codigoAnterior;
        codigoAnterior = codigo;

        if (remesas.GetNumActivosExport(id, textoComprobacion) < 1) {
            r.rechazo = rechazo(QStringLiteral("La remesa '") + f.Descripcion
                                    + QStringLiteral("' no tiene talones activos para la exportación ") + kCrLf
                                    + QStringLiteral("Se interrumpirá el proceso."),
                                tituloVentana(), vb::vbExclamation);
            return r;
        }
        if (!mismoTipo) {
            r.rechazo = rechazo(LoadResString(10731), tituloVentana(), vb::vbExclamation);
            return r;
        }
        if (!remesas.ComprobarFecVto_Export(id, textoComprobacion)) {
            const QString inicio =
                propioBanco(codigo)
                    ? QStringLiteral("Existen talones cuya fecha de vencimiento es mayor a la fecha de proceso: ")
                    : QStringLiteral("Existen talones cuya fecha de vencimiento es mayor al siquiente día habil a "
                                     "fecha de proceso: ");
            r.rechazo = rechazo(inicio + textoProceso + QStringLiteral(", en la remesa: ") + f.Descripcion + kCrLf
                                    + kCrLf + QStringLiteral("El fichero de exportación no se generará."),
                                tituloError(), vb::vbInformation);
            return r;
        }
        // This check takes the date chosen in the window even when the remittance's own process
        // date replaced it above.
        if (!remesas.Comp_Fec_Proc_Emi_export(textoElegida, id)) {
            r.rechazo = rechazo(QStringLiteral("Existen Talones de Cheques-Nomina en los cuales la fecha de proceso "
                                               "menos la fecha de vencimiento menos uno es mayor de 45 en la remesa :")
                                    + f.Descripcion + kCrLf + QStringLiteral("El fichero de exportación no se generará"),
                                tituloError(), vb::vbInformation);
            return r;
        }
        if ((codigo == QLatin1String("ZVN") || codigo == QLatin1String("OEN"))
            && !remesas.Comprobar_Importes_Doc_Remesa(id)) {
            r.rechazo = rechazo(QStringLiteral("La remesa '") + f.Descripcion
                                    + QStringLiteral("' tiene documentos cuyo importe debe ser superior a ")
                                    + gstrImporteTruncable + QStringLiteral(" euros.") + kCrLf
                                    + QStringLiteral("El fichero de exportación no se generará"),
                                tituloError(), vb::vbInformation);
            return r;
        }

        // Last of the row's checks because its answer can write to the database: a row refused by
        // a check above is left unchanged.
        const QString declarado = textoCuadre(f.Importe);
        const QString documentos = textoCuadre(f.SumaActivos);
        if (declarado != documentos) {
            switch (cuadre(f, declarado, documentos)) {
            case Cuadre::Automatico:
                CRemesasDB().UpdateImporteRemesa(documentos, id);
                break;
            case Cuadre::Revisar:
                // A rejection with no text still fills the optional, so the caller sees a stop but
                // has no message to show.
                r.rechazo = Rechazo{};
                return r;
            case Cuadre::NoCuadrar:
                break;
            }
        }

        // Ids 12 and 15 give "12~15~": the mark also follows the last one.
        r.strRemesas += f.IdRemesa.trimmed() + QLatin1Char('~');
        r.lngContSumaTalones += CTalonesDB().CountTalones_remesa(f.IdRemesa.trimmed(), true);
    }
    return r;
}
