#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

class QEvent;

namespace OrigenTeclas {

class RutaCopias;

/// The window system's events that wait behind the keys he gave before
/// them, in X's order: his pointer and wheel, the window manager's close,
/// another window taking the keyboard. Each goes, as the window system gave
/// it, once the copies of the keys before it landed (or their bound
/// passed), and the box that came after it went.
class ColaRetenidos : public QObject {
public:
    explicit ColaRetenidos(RutaCopias& ruta) : m_ruta(ruta) {}

    bool retenerDelSistema(QWindow* ventana, const QEvent* e);
    bool retenerActivacion(QWindow* ventana, Qt::FocusReason razon);
    void soltar();
    void cajaVista(QWidget* caja);

    bool vacia() const { return m_retenidos.isEmpty(); }
    /// `e` is a held event being given back now.
    bool soltando(const QEvent* e) const { return e == m_soltado; }
    void reiniciar() { m_retenidos.clear(); }

private:
    /// Another window taking the keyboard from the one his keys went to.
    struct Activacion {
        /// The window that takes it, while it stands; null with
        /// `aOtroPrograma`.
        QPointer<QWindow> ventana;
        bool aOtroPrograma = false;
        Qt::FocusReason razon = Qt::ActiveWindowFocusReason;
    };

    /// An event of the window system that waits for the copies of the keys
    /// he gave before it.
    struct Retenido {
        QPointer<QWindow> ventana;
        /// Null for an activation.
        std::shared_ptr<QEvent> evento;
        std::optional<Activacion> activacion;
        /// The last key taken before it.
        quint64 tras = 0;
        /// The boxes up when it came: one that came since came after it.
        QList<QPointer<QWidget>> cajas;
        /// A box came after it: it waits for the box to go and the keyboard
        /// to come back to its window.
        bool trasCaja = false;
        /// When that box was seen gone (Reloj, ms); -1 before.
        qint64 cajaIda = -1;
        /// When the window system gave it (Reloj, ms): its place in X's order.
        qint64 dado = 0;
    };

    /// What a box does to a held event now.
    enum class Caja {
        /// Nothing: no box came after it, or its window has the keyboard.
        Ninguna,
        /// One that came after it is up.
        Nueva,
        /// The one that came after it went; its window has not the keyboard
        /// back yet.
        Ida,
    };
    Caja anteCaja(const Retenido& r, const QWidget* modal) const;
    static bool esperaCaja(const Retenido& r, Caja caja, qint64 ahora);
    void notarCaja(const Retenido& r, Caja caja, QWidget* modal, qint64 ahora);
    /// The first held event no box holds back, and what a box does to each
    /// held event judged up to it, in order.
    struct Juicio {
        qsizetype primero = 0;
        QList<Caja> cajas;
    };
    Juicio juzgarCajas(bool sinVentanaVa) const;
    void notarCajas(const Juicio& juicio);

    void devolver(const Retenido& retenido);
    bool activar(const Activacion& a);
    void comoDelSistema(QObject* receptor, QEvent* e);

    RutaCopias& m_ruta;
    QList<Retenido> m_retenidos;
    /// The held event being given back now.
    const QEvent* m_soltado = nullptr;
    /// An activation held is being acted on.
    bool m_activando = false;
};

} // namespace OrigenTeclas
