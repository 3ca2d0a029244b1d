/*
 * Declares the Qt plugin object through which a host program obtains simulated readers.
 */
#pragma once

#include "LectoraPlugin.h"

#include <QObject>

/// The plugin's root object: makes simulated readers.
class SimuladorPlugin final : public QObject, public LectoraPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LectoraPlugin_iid FILE "simulador.json")
    Q_INTERFACES(LectoraPlugin)
public:
    // Null when contexto.eventos is null; otherwise the caller receives ownership.
    std::unique_ptr<ModeloLectora> crearModelo(const ContextoLectora& contexto) override;
};
