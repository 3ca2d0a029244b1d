/*
 * Finds the reader models installed on disk, loads a model's plugin and wraps what it makes in a
 * Comunica. CrearLectora asks the factory if one is set; otherwise cargarPlugin goes from model
 * name to folder, to file, to the plugin's root object, and a ComunicaModelo is built on that.
 * Calls pass from the wrapper down to the ModeloLectora, and the model's events come back through
 * the private EventosLectora base into the entregar functions. The factory, the modal opener and
 * the map of loaders are function-local statics shared for the whole run.
 */
#include "Lectora.h"

#include "Comunica.h"
#include "Configuracion.h"
#include "Failure.h"
#include "LectoraPlugin.h"
#include "Ocupacion.h"
#include "Rutas.h"
#include "VariablesGlobales.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QWidget>

#include <map>
#include <memory>

namespace {

const char* const kFuente = "Ravolect.Comunica";

// A reader made by a model's plugin.
class ComunicaModelo final : public Comunica, private EventosLectora {
public:
    // The plugin may return no model, so valido() must be checked before any other call: Leer,
    // Configurar and blnLectoraActiva use m_modelo without a test.
    ComunicaModelo(LectoraPlugin& plugin, const QString& carpeta, QObject* parent)
        : Comunica(parent)
    {
        ContextoLectora contexto;
        contexto.carpetaModelo = carpeta;
        contexto.rutaImagenes = gstrRutaImagenes;
        contexto.eventos = this;
        contexto.propietario = this;
        contexto.abrirModal = [](QDialog& dialogo) { return abrirModal(dialogo); };
        m_modelo = plugin.crearModelo(contexto);
    }
    // The model goes first, while this object can still receive its events and before QObject
    // deletes the children that the model may have parented to it.
    ~ComunicaModelo() override { m_modelo.reset(); }

    bool valido() const { return m_modelo != nullptr; }

    void Leer() override { m_modelo->Leer(); }
    void Configurar() override { m_modelo->Configurar(QApplication::activeWindow()); }
    bool blnLectoraActiva() override { return m_modelo->blnLectoraActiva(); }

private:
    void datos(const Coleccion& dato) override { entregarDatos(dato); }
    void error(qint32 numero, const QString& descripcion) override { entregarError(numero, descripcion); }
    void activa(bool onOff) override { entregarActiva(onOff); }

    static int abrirModal(QDialog& dialogo);

    std::unique_ptr<ModeloLectora> m_modelo;
};

Globals::AbridorModal& abridorModal()
{
    static Globals::AbridorModal a;
    return a;
}

int ComunicaModelo::abrirModal(QDialog& dialogo)
{
    // The opener is looked up at each dialog, so one installed later also serves readers that
    // already exist.
    if (abridorModal())
        return abridorModal()(dialogo);
    // Lives until exec() has returned, so the dialog counts as open for the whole of its own loop.
    const Ocupacion::Dialogo abierto(&dialogo);
    return dialogo.exec();
}

Globals::FabricaLectora& fabrica()
{
    static Globals::FabricaLectora f;
    return f;
}

QString carpetaModelo(const QString& modelo)
{
    return Rutas::dentroDe(Globals::strCarpetaLectoras(), modelo);
}

QString archivoComponente(const QString& carpeta)
{
    return Rutas::primeroSinMayusculas(carpeta, Globals::strArchivoComponente());
}

bool tieneAmbos(const QString& carpeta)
{
    return !archivoComponente(carpeta).isEmpty()
           && !Rutas::primeroSinMayusculas(carpeta, QStringLiteral("Config.ini")).isEmpty();
}

// Plugins stay loaded for the whole run: readers made by them may still live.
LectoraPlugin* cargarPlugin(const QString& modelo, QString& motivo)
{
    // An empty folder means that the name was refused, which is reported apart from a folder
    // without the component. On each failing path `motivo` is filled, and CrearLectora puts it in
    // the Failure's text.
    const QString carpeta = carpetaModelo(modelo);
    if (carpeta.isEmpty()) {
        motivo = QStringLiteral("el nombre del modelo no es válido");
        return nullptr;
    }
    const QString archivo = archivoComponente(carpeta);
    if (archivo.isEmpty()) {
        motivo = QStringLiteral("no se encuentra %1 en %2").arg(Globals::strArchivoComponente(), carpeta);
        return nullptr;
    }
    // One loader per plugin file for the whole run: a model stays loaded.
    static std::map<QString, std::unique_ptr<QPluginLoader>> cargados;
    // The canonical path is the key, so two spellings or links that lead to the same file share
    // one loader.
    const QString clave = QFileInfo(archivo).canonicalFilePath();
    // A new key gets a null entry here, which the next lines fill. The entry stays after a failed
    // load, and a later call uses the same loader again.
    std::unique_ptr<QPluginLoader>& loader = cargados[clave];
    if (!loader)
        loader = std::make_unique<QPluginLoader>(clave);
    QObject* raiz = loader->instance();
    if (!raiz) {
        motivo = loader->errorString();
        return nullptr;
    }
    // A library can load as a Qt plugin and still not offer this interface; the cast then gives
    // null and the file is refused.
    auto* plugin = qobject_cast<LectoraPlugin*>(raiz);
    if (!plugin)
        motivo = QStringLiteral("%1 no es un componente de lectora").arg(archivo);
    return plugin;
}

[[noreturn]] void noHayLectora(const QString& modelo, const QString& motivo)
{
    // Always throws, so callers need no return after it.
    throw Failure(ErrNum::CannotCreateObject, QString::fromLatin1(kFuente),
                  QStringLiteral("El componente ActiveX no puede crear el objeto (lectora \"%1\": %2)")
                      .arg(modelo, motivo));
}

} // namespace

namespace Globals {

QString strArchivoComponente()
{
    return QStringLiteral("Ravolect.so");
}

QString strCarpetaLectoras()
{
    return QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Lectoras"));
}

QStringList ModelosLectora()
{
    QStringList modelos;
    const QDir dir(strCarpetaLectoras());
    const QStringList carpetas = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& nombre : carpetas) {
        // Looks for the two files only; no plugin is loaded, so a listed model can still fail in
        // CrearLectora.
        if (tieneAmbos(dir.filePath(nombre)))
            modelos.append(nombre);
    }
    return modelos;
}

bool blnHayLectoras()
{
    return !ModelosLectora().isEmpty();
}

QString strConfigLectora(const QString& modelo)
{
    const QString carpeta = carpetaModelo(modelo);
    if (carpeta.isEmpty())
        return QString();
    return Rutas::primeroSinMayusculas(carpeta, QStringLiteral("Config.ini"));
}

bool blnExisteConfigLectora(const QString& modelo)
{
    return !strConfigLectora(modelo).isEmpty();
}

bool blnCarpetaImagenesLectora(const QString& modelo)
{
    if (!blnExisteConfigLectora(modelo))
        return false;
    const QString folder = Rutas::recortar(
        Tools::strLeerIni(strConfigLectora(modelo), QStringLiteral("LectoraUSB"), QStringLiteral("DirectorioImg")));
    // A path that leads to a file, not a folder, gives false as well.
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

// The reason for a failure is dropped. No reader is made, but a plugin that loads stays loaded for
// the later CrearLectora.
bool blnRegistrarLectora(const QString& modelo)
{
    QString motivo;
    return cargarPlugin(modelo, motivo) != nullptr;
}

Comunica* CrearLectora(const QString& modelo, QObject* parent)
{
    // With a factory set, neither the folders nor the plugins are looked at; a null from it raises
    // the same Failure as a missing model.
    if (fabrica()) {
        Comunica* c = fabrica()(modelo, parent);
        if (!c)
            noHayLectora(modelo, QStringLiteral("no instalada"));
        return c;
    }
    QString motivo;
    LectoraPlugin* plugin = cargarPlugin(modelo, motivo);
    if (!plugin)
        noHayLectora(modelo, motivo);
    auto* lectora = new ComunicaModelo(*plugin, carpetaModelo(modelo), parent);
    if (!lectora->valido()) {
        // Must come before the throw: the wrapper is already a child of `parent` and would
        // otherwise stay there without a model.
        delete lectora;
        noHayLectora(modelo, QStringLiteral("el componente no creó la lectora"));
    }
    return lectora;
}

Comunica* CrearLectora(QObject* parent)
{
    return CrearLectora(gstrLectora, parent);
}

void fijarFabricaLectora(FabricaLectora f)
{
    fabrica() = std::move(f);
}

void fijarAbridorModal(AbridorModal abridor)
{
    abridorModal() = std::move(abridor);
}

} // namespace Globals
