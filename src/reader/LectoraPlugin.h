#pragma once

#include "Coleccion.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QDialog;
class QObject;
class QWidget;

// The contract between the program and a reader model's plugin (the file
// "Ravolect.so" in the model's folder under "Lectoras"). A model sees only
// plain interfaces here: the program wraps it into a Comunica, which owns the
// signals and their one-at-a-time delivery.

/// Where a model sends what happens; called on the user-interface thread.
class EventosLectora {
public:
    virtual void datos(const Coleccion& dato) = 0;
    virtual void error(qint32 numero, const QString& descripcion) = 0;
    virtual void activa(bool onOff) = 0;

protected:
    ~EventosLectora() = default;
};

/// One reader of a model, as the plugin makes it.
class ModeloLectora {
public:
    virtual ~ModeloLectora() = default;
    /// Starts one reading and returns at once.
    virtual void Leer() = 0;
    /// Opens the model's own set-up dialog over `ventana` (may be null).
    virtual void Configurar(QWidget* ventana) = 0;
    virtual bool blnLectoraActiva() = 0;
};

/// What a model is made with.
struct ContextoLectora {
    /// The model's folder, holding its "Config.ini".
    QString carpetaModelo;
    /// The image folder to use when the model's configuration names none
    /// (the INI key "Ruta Imagenes").
    QString rutaImagenes;
    /// Receives the events; outlives the model.
    EventosLectora* eventos = nullptr;
    /// A QObject the model may parent its own objects to (the Comunica);
    /// the model itself is deleted through its ModeloLectora pointer first.
    QObject* propietario = nullptr;
    /// Opens one of the model's dialogs modally and returns its result, as
    /// the program opens its own windows (so that tests can drive it and
    /// events wait meanwhile). Always set by the program.
    std::function<int(QDialog&)> abrirModal;
};

/// The root object of a model's plugin.
class LectoraPlugin {
public:
    virtual ~LectoraPlugin() = default;
    /// A new reader of this model; raises nothing, reports its problems as
    /// error events once it runs.
    virtual std::unique_ptr<ModeloLectora> crearModelo(const ContextoLectora& contexto) = 0;
};

#define LectoraPlugin_iid "es.zelvarone.talvenor.LectoraPlugin/1.1"
Q_DECLARE_INTERFACE(LectoraPlugin, LectoraPlugin_iid)
