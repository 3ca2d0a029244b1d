#pragma once

#include "ColaRetenidos.h"
#include "RegistroX.h"
#include "RutaCopias.h"

#include <QObject>

namespace OrigenTeclas {

/// Follows the clerk's keys for the program: wires X's keys, the window
/// system's hooks and the reads' clock to its parts, and delivers, in
/// order, the keys the program delivers itself and what waits before them.
class SeguidorTeclas : public QObject {
public:
    explicit SeguidorTeclas(QObject* padre);
    ~SeguidorTeclas() override;

    /// The one of the application; made with `crear` once there is one.
    static SeguidorTeclas* instancia(bool crear);

    RegistroX& registro() { return m_registro; }
    const RegistroX& registro() const { return m_registro; }
    RutaCopias& ruta() { return m_ruta; }
    const RutaCopias& ruta() const { return m_ruta; }
    ColaRetenidos& cola() { return m_cola; }

    /// What waits goes once the event loop comes back.
    void programarPropias();

private:
    void entregarPropias();
    void avisarNoEscritas();

    RegistroX m_registro;
    RutaCopias m_ruta;
    ColaRetenidos m_cola;
    bool m_propiasProgramadas = false;
};

} // namespace OrigenTeclas
