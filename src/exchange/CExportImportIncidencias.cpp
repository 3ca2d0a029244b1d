// Incidence codes of the import, the import log and the error file.

#include "CExportImport.h"

#include "CLogDb.h"
#include "CodePage.h"
#include "Importe.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "VariablesGlobales.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

// Turns an incidence code into its Spanish text for the log. Codes 1 to 33 have a text and
// anything else gives an empty string. The texts of 20, 21 and 30 include a limit read from the
// globals at the moment of the call, so the same code can read differently after those change.
QString CExportImport::textoIncidencia(qint16 codigo)
{
    switch (codigo) {
    case 1: return QStringLiteral("La fecha Vto. es incorrecta, actualizada con la del día");
    case 2: return QStringLiteral("La fecha Vto. es mayor que la fecha de proceso de la remesa ");
    case 3: return QStringLiteral("La fecha Vto. es mayor que el siguiente día habil de la fecha de proceso de la remesa ");
    case 4: return QStringLiteral("Imposible comprobar la fecha Vto., la fecha de proceso de la remesa es invalida");
    case 5: return QStringLiteral("El Indicador A la Orden es incorrecto");
    case 6: return QStringLiteral("Cuenta de Cliente erronea, no se asociará el documento a ninguna cuenta");
    // The language picks a block of ten thousand in the text table: with gintIdioma at 2 this asks
    // for text 20103. Code 13 is built the same way.
    case 7: return LoadResString(gintIdioma * 10000 + 103);
    case 8: return QStringLiteral("Falta el Numero de Talon");
    case 9: return QStringLiteral("Falta el Check del Numero de Talon");
    case 10: return QStringLiteral("Falta el código de documento");
    case 11: return QStringLiteral("Falta el Check del código de documento");
    case 12: return QStringLiteral(" Clave de Cliente incorrecta ");
    case 13: return LoadResString(gintIdioma * 10000 + 826);
    case 14: return QStringLiteral(" Datos de Talon erronea, no se puede asociar la referencia a ningún documento");
    case 15: return QStringLiteral("El importe de la referencia es incorrecto");
    case 16: return QStringLiteral("El Numero de factura de la referencia es incorrecto");
    case 17: return QStringLiteral("El dígito de control del Número de documento es incorrecto.");
    case 18: return QStringLiteral("El dígito de control del Código de documento es incorrecto.");
    case 19: return QStringLiteral("Cuenta de Cliente erronea, no se asociará el documento a ninguna cuenta");
    case 20:
        return QStringLiteral("El importe del talon debe ser mayor que ") + gstrImporteTruncable
               + QStringLiteral(" para el tipo de remesa elegido");
    case 21:
        return QStringLiteral("El importe del talon debe ser menor o igual que ") + gstrImporteTruncable
               + QStringLiteral(" para el tipo de remesa elegido");
    case 22: return QStringLiteral("Cuenta de Cliente erronea, el tipo de remesa es Zelvarone y la cuenta no es Zelvarone");
    case 23:
        return QStringLiteral("Cuenta de Cliente erronea, el tipo de remesa es 'Otras Entidades' y la cuenta es Zelvarone");
    case 24: return QStringLiteral("El código de documento es incorrecto");
    case 25:
        return QStringLiteral("Codigó IBAN de Cuenta de Cliente erroneo, no se asociará el documento a ninguna cuenta");
    case 26: return QStringLiteral("El Número de Documento ya existe para la Entidad.");
    case 27: return QStringLiteral("El número de documento debe ser numerico.");
    case 28: return QStringLiteral("El código de documento debe ser numerico.");
    case 29: return QStringLiteral("El signo del importe no es valido, se tomará el importe como positivo");
    case 30: {
        // The limit is held as text. If it cannot be read as a number, the message is still built
        // and shows a limit of zero.
        const auto limite = TextoNumerico::valorRegional(gstrImporteValidacion);
        return QStringLiteral("El Importe del Talón es incorrecto, tiene que ser menor que ")
               + Importe::deEuros(limite.value_or(0)).formato(QStringLiteral("#,###.00"))
               + QStringLiteral(" € para su código de Talon");
    }
    case 31: return QStringLiteral("El Indicador A la Orden es incorrecto para el Código de Documento");
    case 32: return QStringLiteral("El código de Documento es incorrecto si la remesa es Zelvarone");
    case 33: return QStringLiteral("La fecha de proceso menos la fecha de vencimiento menos uno no puede ser mayor a 45 dias");
    default: return QString();
    }
}

// Adds the text of a code to the pending incidences, which stay in strErrores until
// GrabarLogImportacion writes them out.
void CExportImport::Rellena_strErrores(qint16 codigo)
{
    // Mirrors the range of the switch in textoIncidencia: a new code needs both places changed, or
    // it is dropped here without a trace.
    if (codigo < 1 || codigo > 33)
        return;
    // The separator goes in front, so codes 5 and 8 give "~text5~text8". A text must not contain
    // '~' itself, or the log would split it into two rows.
    strErrores += QLatin1Char('~') + textoIncidencia(codigo);
}

// Writes one log row for each pending text, tied to the remesa and document given, then empties
// the list.
void CExportImport::GrabarLogImportacion(double dblIdRemesa, double dblIdTalon)
{
    // Leaves before the order number is drawn, so a run without incidences does not take one.
    if (strErrores.isEmpty())
        return;
    // The leading separator makes the first piece empty; the loop below passes over it.
    const QStringList textos = strErrores.split(QLatin1Char('~'));
    CLogDb log;
    // Taken inside the run's transaction: two workstations cannot draw the
    // same number.
    if (lngOrden == 0)
        lngOrden = log.GetUltimoOrden(textoFecha(Reloj::hoy()));
    for (const QString& texto : textos) {
        if (texto.isEmpty())
            continue;
        // A new collection for each row, since the four keys are the same from one row to the
        // next.
        Coleccion colImporLog;
        colImporLog.Add(dblIdTalon, QStringLiteral("idTalon"));
        colImporLog.Add(lngOrden, QStringLiteral("Orden"));
        colImporLog.Add(dblIdRemesa, QStringLiteral("idRemesa"));
        colImporLog.Add(texto, QStringLiteral("Descripcion"));
        log.InsertLog(colImporLog);
    }
    // Without this the next document would log these texts again as its own.
    strErrores.clear();
}

// Writes a date month first or day first, following the start of gstrFormatoFecha in either case.
// 3 April 2024 gives 04/03/2024 when it starts with "mm", and 03/04/2024 for any other setting. An
// invalid date gives an empty string.
QString CExportImport::textoFecha(const QDate& fecha)
{
    return fecha.toString(gstrFormatoFecha.startsWith(QLatin1String("mm"), Qt::CaseInsensitive)
                              ? QStringLiteral("MM/dd/yyyy")
                              : QStringLiteral("dd/MM/yyyy"));
}

// Names the error file beside the imported one, with its last suffix replaced: "envio.txt" gives
// "envio.err". For a file already called "envio.err" the suffix is added instead, giving
// "envio.err.err".
QString CExportImport::nombreFicheroLog(const QString& strFichero)
{
    const QFileInfo info(strFichero);
    // The extra 1 removes the dot: "envio.txt" has 9 characters, less 3 of suffix and 1 of dot
    // leaves the 5 of "envio".
    const QString nombre = info.suffix().isEmpty() ? info.fileName()
                                                   : info.fileName().left(info.fileName().size() - info.suffix().size() - 1);
    const QString log = info.dir().filePath(nombre + QStringLiteral(".err"));
    // The error file never replaces the file it tells about.
    if (QDir::cleanPath(log) == QDir::cleanPath(info.filePath()))
        return info.dir().filePath(info.fileName() + QStringLiteral(".err"));
    return log;
}

// Writes the collected incidences to the error file and tells whether they got there complete.
// With no import object the file holds just a line end.
bool CExportImport::RellenaFicheroLog(const QString& strFicheroLog)
{
    if (!Abrir_Fichero_log(strFicheroLog))
        return false;
    const QString texto = m_importacion ? m_importacion->incidencias() : QString();
    // Encoded before writing, so that the count returned by write can be compared with the exact
    // number of bytes.
    const QByteArray bytes = CodePage::aWindows1252(texto + QStringLiteral("\r\n"));
    // A full disk shows only when what is held is written out.
    const bool escrito = m_fichero->write(bytes) == bytes.size() && m_fichero->flush();
    // Closed on success and on failure alike, and before the removal below.
    Cerrar_Fichero();
    // An error file cut short, or empty, would say the file had no errors.
    if (!escrito)
        ::unlink(QFile::encodeName(strFicheroLog).constData());
    return escrito;
}

// A failure to write the error file does not stop the import; it becomes one more incidence, kept
// in memory.
void CExportImport::escribirFicheroLog(const QString& strFichero)
{
    const QString log = nombreFicheroLog(strFichero);
    if (!RellenaFicheroLog(log))
        anotar(QStringLiteral("No se ha podido escribir el fichero de errores ") + QDir::toNativeSeparators(log)
               + QStringLiteral("\r\n"));
}
