#pragma once

#include <QString>
#include <QtGlobal>

// The shared state of the run. Read and written on the user-interface thread
// only. The connection (gobjConexion) and the document-query criteria live
// with their own classes.

// Identity of the run.
extern qint32 glngIdUsuario;
extern QString gstrIdOrdenante;
extern QString gstrIdRemesaSR;
extern qint16 gintIdioma;
extern bool gblnSalir;
extern QString gstrPasswordBD;

// Settings.
extern QString gstrRutaBD;
extern QString gstrRutaBDTemp;
extern QString gstrDirExportacion;
extern QString gstrDirHistorico;
extern QString gstrURL;
extern QString gstrRutaCopiaBD;
extern qint32 glngImporteTruncable;
extern QString gstrImporteTruncable;
extern QString gstrFicheroEmpresa;
extern QString gstrFicheroFiltro;
extern QString gstrFicheroCuentasValidas;
extern QString gstrFicheroTiposDoc;
extern QString gstrCRCEmpresa;
extern QString gstrImporteValidacion;
extern QString gstrURLEnvio;
extern QString gstrRutaImagenes;
extern QString gstrGenericoError;
extern qint32 glngMinutosInactividad;
extern QString gstrLectora;
extern QString gstrFormatoFecha;
extern QString gstrSeparadorFecha;

// Labels of the remittance tree and the report groups.
extern QString gstrZelvMenor;
extern QString gstrZelvMayor;
extern QString gstrOtrasEntMenor;
extern QString gstrOtrasEntMayor;
extern QString gstrAltaDocumentos;
extern QString gstrHistorico;

// Inactivity.
extern qint32 glngContadorInactividad;
extern bool gblnActividad;

// Coordination between windows.
extern bool gblnModificandoTalon;
extern bool gblnTalonGrabado;
extern bool gblnBusquedaRemesa;
extern bool gblnContinuarExportacion;
extern QString gstrCriterioFiltro;

namespace Globals {
/// Puts every shared variable back to the default of its type (tests, new run).
void ReiniciarVariablesGlobales();
} // namespace Globals
