/*
 * Keeps the chosen reader model in the registry and finds what depends on a model: its
 * configuration and its image folder. modelos, configuracion and registrar pass a name through
 * nombreValido before using it, while leerElegida and escribirElegida handle the value as it
 * stands. registrar writes the choice as its last step, after the plugin has loaded.
 */
#include "SeleccionLectora.h"

#include "ClassRegistry.h"
#include "Configuracion.h"
#include "Failure.h"
#include "Lectora.h"
#include "Rutas.h"

#include <QDir>
#include <QFileInfo>

namespace SeleccionLectora {

namespace {
const QString kValor = QStringLiteral("Lectora");
}

QString leerElegida()
{
    return ClassRegistry()
        .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), kValor)
        .toString();
}

void escribirElegida(const QString& modelo)
{
    ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(), kValor, modelo);
}

bool nombreValido(const QString& modelo)
{
    return Rutas::esComponenteSimple(modelo) && !modelo.contains(QLatin1Char('"'));
}

QStringList modelos()
{
    QStringList validos;
    for (const QString& m : Globals::ModelosLectora())
        if (nombreValido(m))
            validos << m;
    return validos;
}

QString configuracion(const QString& modelo)
{
    return nombreValido(modelo) ? Globals::strConfigLectora(modelo) : QString();
}

QString carpetaImagenes(const QString& configuracion)
{
    if (configuracion.isEmpty())
        return QString();
    return Rutas::recortar(
        Tools::strLeerIni(configuracion, QStringLiteral("LectoraUSB"), QStringLiteral("DirectorioImg")));
}

void crearCarpetaImagenes(const QString& carpeta)
{
    // An existing folder raises the Failure too, because mkdir answers false for it; call this
    // only when the folder is not there.
    const QFileInfo info(carpeta);
    if (carpeta.isEmpty() || !info.dir().exists() || !QDir().mkdir(carpeta))
        throw Failure(ErrNum::PathNotFound, QStringLiteral("frmSelLectora"),
                      QStringLiteral("No se ha encontrado la ruta de acceso"));
}

void registrar(const QString& anterior, const QString& nuevo)
{
    if (anterior.isEmpty() && nuevo.isEmpty())
        return;
    // The name is checked first, so an invalid one never reaches the plugin loading. An empty
    // `nuevo` skips both checks, and the empty choice is then written over the former model.
    if (!nuevo.isEmpty() && (!nombreValido(nuevo) || !Globals::blnRegistrarLectora(nuevo)))
        throw Failure(ErrNum::CannotCreateObject, QStringLiteral("frmSelLectora"),
                      QStringLiteral("El componente ActiveX no puede crear el objeto"));
    escribirElegida(nuevo);
}

} // namespace SeleccionLectora
