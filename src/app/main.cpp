#include "AplicacionZvi.h"
#include "Arranque.h"
#include "ComandosPrincipal.h"
#include "DialogosQt.h"
#include "InstalarBulk.h"
#include "InstalarEntry.h"
#include "InstalarExchange.h"
#include "InstalarMasterdata.h"
#include "InstalarReports.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Recursos.h"
#include "SalidaPrograma.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "frmLogon.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <QWindow>

namespace {

// The one way the run ends: whatever asked for it, what is open is closed.
int terminar(int codigo)
{
    try {
        if (gdbDatos)
            gobjConexion->closeConnection();
    } catch (...) {
        // Ending anyway; the engine has rolled back what was not committed.
    }
    return codigo;
}

// With ZVI_FIN_TRAS_LOGON set, the run ends as soon as the logon window has
// been shown (exposed, hence painted) once: start-up is timed as a whole
// process this way. Nothing of the run before that point changes.
void terminarAlMostrarLogon()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (dynamic_cast<frmLogon*>(w) && w->isVisible()) {
            if (w->windowHandle() && w->windowHandle()->isExposed())
                QCoreApplication::exit(0);
            else
                QTimer::singleShot(0, w, &terminarAlMostrarLogon);
            return;
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // ZVI_LOCALE names the workstation's regional settings when the system
    // cannot (a machine without that locale installed).
    if (const QString local = qEnvironmentVariable("ZVI_LOCALE"); !local.isEmpty())
        QLocale::setDefault(QLocale(local));
    AplicacionZvi app(argc, argv);
    QApplication::setApplicationName(MsgBox::tituloAplicacion());
    // The run ends through its exits (the exit question, a failed start),
    // not because the logon window closed before the main window opened.
    QApplication::setQuitOnLastWindowClosed(false);
    Recursos::iniciar();
    Arranque::cargarTraduccionesQt();
    DialogosQt::instalar();
    Globals::fijarAbridorModal(&Ventanas::modal);
    frmLogon::fijarCarpetaLectora(&Globals::blnCarpetaImagenesLectora);
    ComandosPrincipal::instalar();
    VentanasReports::instalar();
    VentanasEntry::instalar();
    VentanasExchange::instalar();
    VentanasBulk::instalar();
    VentanasMasterdata::instalar();

    int codigo = 0;
    try {
        Globals::Main();
        if (gblnSalir)
            return terminar(1);
        if (qEnvironmentVariableIsSet("ZVI_FIN_TRAS_LOGON"))
            QTimer::singleShot(0, &app, &terminarAlMostrarLogon);
        codigo = app.exec();
    } catch (const SalidaPrograma& s) {
        codigo = s.codigo();
    }
    // A request made inside the event loop stopped the loop; its code wins.
    return terminar(SalidaPrograma::pedida().value_or(codigo));
}
