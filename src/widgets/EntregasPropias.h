#pragma once

#include "TeclaTomada.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

namespace OrigenTeclas {

class RutaCopias;

/// The keys the program delivers itself, in order, each as the copy it
/// stands for: a copy that waits behind a box that came after its key, a key
/// of the window system a box blocked, and the keys of a window gone, whose
/// copies the layer never sends.
class EntregasPropias {
public:
    /// `programar` asks for them to go once they may.
    explicit EntregasPropias(std::function<void()> programar);

    /// `t`, meant for `ventana`, came and waits: a box came since its key
    /// went down, or keys before it wait already. `conSuTeclado`: it goes
    /// once its window has the keyboard (a shortcut is judged there).
    void retener(const TeclaTomada& t, QObject* ventana, bool conSuTeclado = false);
    /// `espera` says whether a window's keys wait for something still to
    /// come there (his shortcut's click).
    void fijarEspera(std::function<bool(const QObject* ventana)> espera) { m_espera = std::move(espera); }
    /// The keys the layer took from a window gone, whose copies never come;
    /// `bajo`: the window under it, when it was a box.
    void deVentanaIda(const QList<TeclaTomada>& suyas, QObject* bajo = nullptr);

    bool hayPropias() const { return !m_propias.isEmpty(); }
    /// One known for his key (its copy came, or a box blocked it) waits.
    bool hayRetenidas() const;
    bool esperaPropias(const QObject* ventana, quint64 tras) const;
    /// Of those, one still has something to do there: the window system's
    /// events he gave after it wait for it (ColaRetenidos).
    bool porActuar(const QObject* ventana, quint64 tras) const;
    /// When the last of their keys went down (Reloj); -1 with none.
    qint64 ultimaDesde() const;

    /// Keys he typed before the first one into its window are on their way
    /// still: it goes after their copies.
    bool primeraTrasEnCamino(const RutaCopias& ruta) const;
    /// The first one can no longer act: the window it waits for is one he
    /// closed.
    bool primeraSinVentana(const RutaCopias& ruta) const;
    /// The first one is not delivered: it is named to him.
    void primeraNoActua() { noActua(m_propias.takeFirst().t); }
    /// The window `ventana` he closed is gone: what waits for it can no
    /// longer act.
    void cerrada(const QObject* ventana);
    /// The box `caja` is gone: the keys whose copies came for it were typed
    /// for `bajo`, the window under it, as those whose copies never come.
    void retenidasDeCajaIda(const QObject* caja, QObject* bajo);
    /// `t` can no longer act where he typed it and reaches no other window:
    /// what it types is named to him (tomarNoEscritas).
    void noActua(const TeclaTomada& t);
    bool hayNoEscritas() const { return !m_noEscritas.isEmpty(); }
    QString tomarNoEscritas();

    /// Where the first one goes now; null while a box that came after it
    /// holds the keyboard, it waits there for his shortcut's click (as
    /// `ruta` judges it), or there is nowhere to go.
    QObject* destinoPropia(const RutaCopias& ruta) const;
    /// The first one goes to `receptor`; `ruta` knows it for the copy being
    /// delivered meanwhile.
    void entregarPropia(QObject* receptor, RutaCopias& ruta);

    void reiniciar()
    {
        m_propias.clear();
        m_noEscritas.clear();
    }

private:
    /// A key whose copy the program delivers itself, once it may.
    struct Propia {
        TeclaTomada t;
        /// The window it went down in, while it is there.
        QPointer<QObject> ventana;
        /// Its copy came, or a box blocked it: it was his key.
        bool llegada = false;
        /// The window it went down in, which he closed, is gone.
        bool sinVentana = false;
        /// It goes once its window has the keyboard.
        bool conSuTeclado = false;
        /// It went to a box gone: the window under that box.
        QPointer<QObject> bajo;
        /// The windows it waits for (`ventana`, `bajo`, the one under the
        /// box it went to in its moment), by address: one he closed is told
        /// once it is gone too.
        QList<const QObject*> tecleadaPara;
    };

    QObject* destinoSinEspera() const;
    bool pulsadaEspera(qsizetype i) const;

    std::function<void()> m_programar;
    std::function<bool(const QObject*)> m_espera;
    QList<Propia> m_propias;
    /// What the keys that could no longer act typed, in order.
    QString m_noEscritas;
};

} // namespace OrigenTeclas
