#include "CHistoricosCtrl.h"

#include "BaseDatos.h"
#include "CHistoricosDB.h"
#include "CRemesasDB.h"
#include "EnviosEnCurso.h"
#include "cConexion.h"
#include "Failure.h"
#include "TextoFecha.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <utility>

namespace {

QDate leerFecha(const QString& texto, const char* fuente)
{
    return ValoresDatos::fechaDeBD(ValoresDatos::fecha(texto, fuente));
}

/// The sends of a remittance of the run's company; none for another
/// company's remittance.
Recordset enviosDeEmpresa(double dblidremesa)
{
    Recordset remesa = CRemesasDB().GetRemesa(dblidremesa);
    if (remesa.isNull() || remesa.Eof() || gstrIdOrdenante.isEmpty()
        || remesa.value(QStringLiteral("Idordenante")).toString().compare(gstrIdOrdenante, Qt::CaseInsensitive) != 0)
        return Recordset();
    return CHistoricosDB().GetHistoricosRemesa(dblidremesa);
}

/// Where `ruta`, a path a row stored, is now: there while its folder is;
/// else, the installation moved since, the file of that name in the history
/// folder, when it is there.
QString enEstaInstalacion(const QString& ruta)
{
    const QFileInfo info(ruta);
    if (ruta.isEmpty() || QFileInfo(info.absolutePath()).isDir() || gstrDirHistorico.trimmed().isEmpty())
        return ruta;
    const QString aqui = QDir(gstrDirHistorico).filePath(info.fileName());
    return QFileInfo(aqui).isFile() ? aqui : ruta;
}

/// Whether the journal's `copia` is the copy a history row stores as
/// `guardada` (trimmed), stored either way the old quoting left it.
bool mismaCopia(const QString& copia, const QString& guardada)
{
    return !copia.isEmpty() && (copia == guardada || ValoresDatos::texto(copia) == guardada);
}

/// The history copies of the sends marked as having no send file that are
/// not where their row names them: kept where the clerk was told they are
/// (a copy of the database finds its own installation's), or left under
/// their temporary name, their own one missing. The row's name and where the
/// copy is; none when the journal cannot be read now.
QList<std::pair<QString, QString>> copiasTemporalesMarcadas()
{
    QList<std::pair<QString, QString>> copias;
    if (!gdbDatos)
        return copias;
    try {
        for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos)) {
            if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado))
                continue;
            const QString dicha = f.copiaEn.isEmpty() ? QString() : enEstaInstalacion(f.copiaEn);
            if (!dicha.isEmpty() && dicha != f.copia.trimmed() && QFileInfo(dicha).isFile()) {
                copias.append({f.copia.trimmed(), dicha});
                continue;
            }
            if (f.temporalCopia.isEmpty() || QFileInfo(enEstaInstalacion(f.copia.trimmed())).isFile())
                continue;
            const QString temporal = enEstaInstalacion(f.temporalCopia);
            if (QFileInfo(temporal).isFile())
                copias.append({f.copia.trimmed(), temporal});
        }
    } catch (const Failure&) {
        // Unread now: the row's own name is all the list has.
    }
    return copias;
}

/// Where the copy a history row stores as `guardada` is kept under its
/// temporary name, its send marked, among `temporales`
/// (copiasTemporalesMarcadas); "" for none.
QString copiaTemporalDe(const QString& guardada, const QList<std::pair<QString, QString>>& temporales)
{
    for (const auto& [copia, temporal] : temporales)
        if (mismaCopia(copia, guardada))
            return temporal;
    return QString();
}

} // namespace

QString CHistoricosCtrl::marcaSinEnvio(const QString& copia)
{
    const QFileInfo info(copia.trimmed());
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".sinenvio"));
}

bool CHistoricosCtrl::sinFicheroEnvio(const QString& copia)
{
    if (copia.trimmed().isEmpty())
        return false;
    if (QFileInfo::exists(marcaSinEnvio(copia)))
        return true;
    // The database keeps the mark too: a history folder put back from a
    // backup loses the file beside the copy, never the mark.
    if (!gdbDatos)
        return false;
    try {
        for (const QString& marcada : EnviosEnCurso::copiasMarcadas(*gdbDatos))
            if (mismaCopia(marcada, copia.trimmed()))
                return true;
    } catch (const Failure&) {
        // Unread now: the file beside the copy says it alone.
    }
    // A marked send's copy kept under its temporary name, as the list shows it.
    for (const auto& par : copiasTemporalesMarcadas())
        if (par.second == copia.trimmed())
            return true;
    return false;
}

QString CHistoricosCtrl::rutaActual(const QString& guardada)
{
    const QString ruta = guardada.trimmed();
    const QString temporal = copiaTemporalDe(ruta, copiasTemporalesMarcadas());
    return temporal.isEmpty() ? enEstaInstalacion(ruta) : temporal;
}

std::vector<CHistoricosCtrl::Fila> CHistoricosCtrl::historicos(double dblidremesa, const QString& strFechaDesde,
                                                               const QString& strFechaHasta)
{
    constexpr const char* f = "CHistoricosCtrl.LoadSpreadHistorico";
    return withSource(f, [&] {
        const bool ventana = !strFechaDesde.isEmpty() && !strFechaHasta.isEmpty();
        const QDate desde = ventana ? leerFecha(strFechaDesde, f) : QDate();
        const QDate hasta = ventana ? leerFecha(strFechaHasta, f) : QDate();
        std::vector<Fila> filas;
        const QList<std::pair<QString, QString>> temporales = copiasTemporalesMarcadas();
        Recordset rs = enviosDeEmpresa(dblidremesa);
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext()) {
            const QVariant generado = rs.value(QStringLiteral("strFechaGeneracion"));
            if (ventana) {
                // A send without a readable day falls outside any window.
                const QDate dia = ValoresDatos::fechaDeBD(generado);
                if (!dia.isValid() || dia < desde || dia > hasta)
                    continue;
            }
            // A marked send's copy left under its temporary name is shown
            // where it is; the row keeps the name it stores.
            const QString archivo = ValoresDatos::texto(rs.value(QStringLiteral("strDescripcion")));
            const QString temporal = copiaTemporalDe(archivo.trimmed(), temporales);
            filas.push_back({temporal.isEmpty() ? archivo : temporal, TextoFecha::corta(generado)});
        }
        return filas;
    });
}

qint16 CHistoricosCtrl::LoadSpreadHistorico(fpSpread* sprHistorico, double dblidremesa, const QString& strFechaDesde,
                                            const QString& strFechaHasta)
{
    const std::vector<Fila> filas = historicos(dblidremesa, strFechaDesde, strFechaHasta);
    sprHistorico->setReDraw(false);
    sprHistorico->setMaxRows(0);
    sprHistorico->setMaxRows(int(filas.size()));
    int r = 0;
    for (const Fila& fila : filas) {
        ++r;
        sprHistorico->SetText(1, r, fila.archivo);
        sprHistorico->SetText(2, r, fila.fecha);
    }
    sprHistorico->setReDraw(true);
    return 0;
}

bool CHistoricosCtrl::TieneHistoricos(double dblidremesa)
{
    return withSource("CHistoricosCtrl.TieneHistoricos", [&] {
        Recordset rs = enviosDeEmpresa(dblidremesa);
        return !rs.isNull() && !rs.Eof();
    });
}
