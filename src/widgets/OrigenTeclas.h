#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

class QEvent;
class QKeyEvent;
class QObject;

/// Where the key events come from. With the desktop's accessibility on (a
/// screen reader or an on-screen keyboard listening), Qt's accessibility
/// layer takes each key the window system delivers to a window, shows it to
/// its listeners and delivers a copy of it later: not spontaneous, with no
/// time stamp, to the window that had it then. `seguir` starts following
/// the keys; an `Entrega` stands around each event the application
/// delivers and tells what it is (X's key reaching its window or a widget,
/// the layer's copy of it, a box shown or hidden, Qt asking whether a key
/// is a shortcut, his pointer or the window manager's close), hands it to
/// the part of SeguidorTeclas that judges it and, for a copy, takes X's
/// time stamp back and sends it where it goes. The functions below answer
/// what the program asks of the keys (where the key being delivered lands,
/// when it went down, whether a key is down) and let what waits look again.
namespace OrigenTeclas {

/// Qt's accessibility layer waits this long for its listeners' answer, then
/// delivers the key anyway (ms).
inline constexpr qint64 kRespuestaCapaMs = 100;
/// A key the layer took is on its way for at most this long (ms): its copy
/// comes within the layer's time-out, or never (a listener kept the key),
/// with room for an event loop busy as the answer came.
inline constexpr qint64 kEnCaminoMs = 3 * kRespuestaCapaMs;
/// A button a shortcut pressed shows its press this long before it clicks
/// (QAbstractButton::animateClick, ms).
inline constexpr qint64 kPulsacionBotonMs = 100;
/// No clerk answers what the program shows sooner than this (ms): a key
/// that reaches it in that moment was typed before he saw it.
inline constexpr qint64 kSinVerMs = 200;

/// Starts following X's keys; idempotent. Needs the application object.
void seguir();

/// `caja`, a message or input box about to show, is a box of the program's:
/// what reaches the program in the moment after it shows was typed before
/// it (kSinVerMs).
void cajaDelPrograma(QWidget& caja);
/// `ventana`, one of the program's forms, opens modal over the window under
/// it: a window of his all the same (he types in it and closes it himself),
/// no box.
void formularioModal(QWidget& ventana);
/// The window of `ventana` is one of the program's forms opened modal.
bool esFormularioModal(const QWindow* ventana);
/// The box up, holding the keyboard: the active modal window unless it is
/// one of the program's forms; null when none.
QWidget* cajaArriba();

/// The press of the copy being delivered now, and the one Qt judges for the
/// shortcuts (its key waited), as they were before a delivery.
struct CopiaEnCurso {
    const QKeyEvent* pulsada = nullptr;
    const QKeyEvent* porJuzgar = nullptr;
    /// When the key of `pulsada` went down (Reloj).
    qint64 desde = 0;
};

class SeguidorTeclas;

/// Lives while the application delivers one event: tells the layer's copy
/// of a window-system key for as long as it is delivered, and may change
/// `receptor` to the window it goes to.
class Entrega {
public:
    Entrega(QObject*& receptor, QEvent* evento);
    ~Entrega();
    Entrega(const Entrega&) = delete;
    Entrega& operator=(const Entrega&) = delete;

    /// True when the event needs no delivery: it is answered already.
    bool atendida() const { return m_atendida; }

private:
    // One step for each kind of event; true when it was of its kind.
    bool delSistema(SeguidorTeclas& s, QObject* receptor, QEvent* evento);
    bool deCaja(SeguidorTeclas& s, QObject* receptor, const QEvent* evento);
    bool deAtajo(SeguidorTeclas& s, QObject* receptor, QEvent* evento);
    void deTecla(SeguidorTeclas& s, QObject*& receptor, QEvent* evento);
    void alcanzada(SeguidorTeclas& s, QObject* receptor, const QKeyEvent* tecla);
    void original(SeguidorTeclas& s, QObject* receptor, QKeyEvent* tecla);
    void copia(SeguidorTeclas& s, QObject*& receptor, QKeyEvent* tecla);
    void finCopia();
    void finOriginal();

    const QEvent* m_anterior = nullptr;
    CopiaEnCurso m_anteriorCopia;
    bool m_copia = false;
    bool m_pulsada = false;
    bool m_atendida = false;
    bool m_original = false;
    const QEvent* m_anteriorTomada = nullptr;
    bool m_tomada = false;
    /// Where his click put the focus, for a copy that goes where its key
    /// went down instead.
    QPointer<QWidget> m_suFoco;
    QPointer<QWidget> m_anteriorCae;
    bool m_desviada = false;
    /// His key or click was delivered to this window: where it leaves the
    /// focus is where he is typing.
    QPointer<QWindow> m_escribe;
    /// What his shortcut fired.
    QPointer<QObject> m_atajo;
    /// The window the window manager's close is delivered to now, while it
    /// stands, and its address (it may go with the close).
    QPointer<QWindow> m_cierre;
    const QObject* m_cerrando = nullptr;
    /// It is his key or click.
    bool m_suya = false;
};

/// While a copy is delivered to the widget its key went down in, not to the
/// one his click put the focus in since: that widget, the one he typed in.
QWidget* dondeCae();

/// What waited for keys on their way and for a box to go looks again (the
/// program's timers do it).
void revisar();

/// `ventana` moved the focus on for his key once the key was done (a box
/// his key filled or left moves on after it): where it is now is where he
/// types, as if the move had come with the key.
void movidoPorSuTecla(const QWidget& ventana);

/// True while the click a shortcut made on `boton` waits for the keys typed
/// before it that are on their way (Qt's timer clicks it at its next tick
/// after).
bool clicEspera(const QObject* boton);

/// When the key of the press `tecla`, being delivered now, went down
/// (Reloj::msTranscurridos()): a copy's key before its copy came; any
/// other key now.
qint64 pulsadaEn(const QKeyEvent* tecla);

/// True while X reports the key of scan code `codigo` down (pressed and not
/// let go since), whoever got its events.
bool abajo(quint32 codigo);

} // namespace OrigenTeclas
