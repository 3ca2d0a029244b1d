#pragma once

#include "TeclaTomada.h"

#include <QList>
#include <QSet>

#include <optional>

class QKeyEvent;
class QObject;

namespace OrigenTeclas {

/// X's own key events as the program reads them, before Qt and the layer
/// see them: which keys are down, which Qt has yet to deliver, and the
/// window-system keys being delivered now, to learn whether the layer took
/// each one (no widget got it) or let it go on.
class RegistroX {
public:
    void deX(const TeclaX& x);
    bool abajo(quint32 codigo) const { return m_abajo.contains(codigo); }

    /// Qt delivers a key of the window system as it was: the first X key
    /// of its kind and code not delivered yet; the ones before it Qt
    /// dropped.
    std::optional<TeclaX> vista(const QKeyEvent* e) { return tomarPrimera(m_sinVer, e); }

    /// A window-system key being delivered to its window, X's `x`.
    struct Original {
        const QKeyEvent* evento;
        TeclaX x;
        QObject* ventana;
        bool alcanzo = false;
    };
    void entra(const QKeyEvent* e, const TeclaX& x, QObject* ventana) { m_originales.append({e, x, ventana}); }
    /// A widget got `e`: the layer let it go on.
    void alcanza(const QEvent* e);
    /// The last original delivered ends (a box's loop may deliver one inside
    /// another); none when there is none.
    std::optional<Original> sale();
    /// The layer took the last key it could: it takes the next too.
    bool capaActiva() const { return m_capaActiva; }

private:
    QList<TeclaX> m_sinVer;
    QSet<quint32> m_abajo;
    QList<Original> m_originales;
    bool m_capaActiva = false;
};

} // namespace OrigenTeclas
