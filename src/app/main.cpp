#include "Configuracion.h"
#include "DialogosQt.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Recursos.h"
#include "VariablesGlobales.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

// Until the logon window exists the program checks its installation (the
// registry key, the INI file and the files it names) and says what it found.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(MsgBox::tituloAplicacion());
    Recursos::iniciar();
    DialogosQt::instalar();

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
