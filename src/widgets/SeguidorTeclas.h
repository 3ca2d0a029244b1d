#pragma once

#include "ColaRetenidos.h"
#include "RegistroX.h"
#include "RutaCopias.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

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
    /// The box `caja` shows, or is gone: once gone, what waited for it goes
    /// after the code that raised it ran on, not within its loop.
    void cajaVista(const QWidget* caja);
    void cajaIda(const QWidget* caja);

private:
    void entregarPropias();
    void avisarNoEscritas();
    bool cajaVolviendo();

    RegistroX m_registro;
    RutaCopias m_ruta;
    ColaRetenidos m_cola;
    bool m_propiasProgramadas = false;
    /// The boxes up, and the event loop's depth as each showed.
    QHash<const QWidget*, int> m_nivelCaja;
    /// Boxes gone whose loop may still run: the code that raised them has
    /// not gone on yet.
    struct Volviendo {
        QPointer<const QWidget> caja;
        int nivel = 0;
    };
    QList<Volviendo> m_volviendo;
};

} // namespace OrigenTeclas
