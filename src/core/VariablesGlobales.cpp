/*
 * Defines the shared variables and gives them one common starting state, at program start and
 * again on request. Both lists have to cover the same variables: one defined here but left out of
 * `ReiniciarVariablesGlobales` would carry its value from one run into the next.
 */
#include "VariablesGlobales.h"

// Empty braces give the zero of the type: 0 for numbers, false for flags.
qint32 glngIdUsuario{};
// A QString starts null, which also counts as empty; `isNull()` can tell it from a text set to "".
QString gstrIdOrdenante{};
QString gstrIdRemesaSR{};
qint16 gintIdioma{};
bool gblnSalir{};
QString gstrPasswordBD{};
QString gstrRutaBD{};
QString gstrRutaBDTemp{};
QString gstrDirExportacion{};
QString gstrDirHistorico{};
QString gstrURL{};
QString gstrRutaCopiaBD{};
qint32 glngImporteTruncable{};
QString gstrImporteTruncable{};
QString gstrFicheroEmpresa{};
QString gstrFicheroFiltro{};
QString gstrFicheroCuentasValidas{};
QString gstrFicheroTiposDoc{};
QString gstrCRCEmpresa{};
QString gstrImporteValidacion{};
QString gstrURLEnvio{};
QString gstrRutaImagenes{};
QString gstrGenericoError{};
qint32 glngMinutosInactividad{};
QString gstrLectora{};
QString gstrFormatoFecha{};
QString gstrSeparadorFecha{};
QString gstrZelvMenor{};
QString gstrZelvMayor{};
QString gstrOtrasEntMenor{};
QString gstrOtrasEntMayor{};
QString gstrAltaDocumentos{};
QString gstrHistorico{};
qint32 glngContadorInactividad{};
bool gblnActividad{};
bool gblnModificandoTalon{};
bool gblnTalonGrabado{};
bool gblnBusquedaRemesa{};
bool gblnContinuarExportacion{};
QString gstrCriterioFiltro{};

namespace Globals {
// Assigns to the existing objects, so references and pointers to them stay valid and see the
// defaults. Strings become null again, not merely empty. The settings are cleared along with the
// run's state, so they have to be loaded again before use. The connection and the query criteria
// are not touched.
void ReiniciarVariablesGlobales()
{
    glngIdUsuario = qint32{};
    gstrIdOrdenante = QString{};
    gstrIdRemesaSR = QString{};
    gintIdioma = qint16{};
    gblnSalir = bool{};
    gstrPasswordBD = QString{};
    gstrRutaBD = QString{};
    gstrRutaBDTemp = QString{};
    gstrDirExportacion = QString{};
    gstrDirHistorico = QString{};
    gstrURL = QString{};
    gstrRutaCopiaBD = QString{};
    glngImporteTruncable = qint32{};
    gstrImporteTruncable = QString{};
    gstrFicheroEmpresa = QString{};
    gstrFicheroFiltro = QString{};
    gstrFicheroCuentasValidas = QString{};
    gstrFicheroTiposDoc = QString{};
    gstrCRCEmpresa = QString{};
    gstrImporteValidacion = QString{};
    gstrURLEnvio = QString{};
    gstrRutaImagenes = QString{};
    gstrGenericoError = QString{};
    glngMinutosInactividad = qint32{};
    gstrLectora = QString{};
    gstrFormatoFecha = QString{};
    gstrSeparadorFecha = QString{};
    gstrZelvMenor = QString{};
    gstrZelvMayor = QString{};
    gstrOtrasEntMenor = QString{};
    gstrOtrasEntMayor = QString{};
    gstrAltaDocumentos = QString{};
    gstrHistorico = QString{};
    glngContadorInactividad = qint32{};
    gblnActividad = bool{};
    gblnModificandoTalon = bool{};
    gblnTalonGrabado = bool{};
    gblnBusquedaRemesa = bool{};
    gblnContinuarExportacion = bool{};
    gstrCriterioFiltro = QString{};
}
} // namespace Globals
