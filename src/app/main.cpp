#include "AplicacionZvi.h"
#include "Configuracion.h"
#include "DialogosQt.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Recursos.h"
#include "SalidaPrograma.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "cConexion.h"

#include <QDir>
#include <QFileInfo>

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

// Until the logon window exists the program checks its installation (the
// registry key, the INI file and the files it names) and says what it found.
int arrancar()
{
    QString usuario;
    QString empresa;
    if (!Tools::blnLeerConfiguracion(usuario, empresa, &Globals::blnCarpetaImagenesLectora))
        return 1;

    const bool databaseFound = QFileInfo::exists(gstrRutaBD)
        || QFileInfo::exists(QFileInfo(gstrRutaBD).dir().filePath(QStringLiteral("inicio.mcr")));
    MsgBox::Show(QStringLiteral("Instalación comprobada.\n\nBase de datos: %1%2\nUmbral de remesas: %3 €\n\n"
                                "La ventana de acceso aún no está disponible en esta versión.")
                     .arg(QDir::toNativeSeparators(gstrRutaBD),
                          databaseFound ? QString() : QStringLiteral(" (no encontrada)"), gstrImporteTruncable),
                 vb::vbInformation);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    AplicacionZvi app(argc, argv);
    QApplication::setApplicationName(MsgBox::tituloAplicacion());
    Recursos::iniciar();
    DialogosQt::instalar();
    Globals::fijarAbridorModal(&Ventanas::modal);

    int codigo = 0;
    try {
        codigo = arrancar();
    } catch (const SalidaPrograma& s) {
        codigo = s.codigo();
    }
    // A request made inside the event loop stopped the loop; its code wins.
    return terminar(SalidaPrograma::pedida().value_or(codigo));
}
