#pragma once

#include "EntregasPropias.h"
#include "TeclaTomada.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QWidget;
class QWindow;

namespace OrigenTeclas {

struct CopiaEnCurso;

/// The keys the layer took and whose copies are still on their way, and
/// where each copy goes when it comes: to the window it was meant for while
/// it stands, to the widget it went down in, after a box that came since,
/// or nowhere (he closed its window). Keys whose copy the
/// layer never sends, or that a box keeps, go to its EntregasPropias. A
/// copy is told by the X key it matches and counts as the window system's
/// (Teclas::delSistema); from its take to its copy a key is on its way
/// (Ocupacion::teclasEnCamino). Qt judges each key for the shortcuts as the
/// window system gives it, before the layer takes it: a copy is not judged
/// again, and one the layer held while a later key's shortcut opened a menu
/// goes to its own window's widget, not to the menu. A key typed while keys
/// before it are on their way to its window is not judged then: it goes as
/// a key, and its copy is judged in its turn. A box of the program's takes
/// its place in X's order when it shows: a key Qt reads only after it, for
/// the window it blocks, and one X gives the box itself in the moment after
/// it showed (kSinVerMs), were typed before it. Each acts where he was
/// typing (where his last key or click left the focus), in order: a
/// character that nothing waits for at once, the rest once the box is gone
/// (all of them, under the question his close raised: his answer may close
/// the window); none answers it. A button his shortcut pressed clicks after
/// the keys on their way to its window; what he types until it clicks goes
/// before it if a character, after it and its box if a command (Esc, Alt+C).
class RutaCopias : public QObject {
public:
    /// `programar` asks for the keys the program delivers itself to go once
    /// they may.
    explicit RutaCopias(std::function<void()> programar);

    /// The layer took the key `e`, X's `x`, from `ventana`.
    void tomada(const TeclaX& x, const QKeyEvent* e, QObject* ventana);
    /// The layer's copies come in the order it took the keys: a copy is
    /// the copy of the first key it took of its kind and code.
    std::optional<TeclaTomada> copia(const QKeyEvent* e) { return tomarPrimera(m_tomadas, e); }
    /// The last key taken so far, by its place.
    quint64 orden() const { return m_orden; }

    bool retenerAtajo(const QWindow* ventana, const QKeyEvent* e);
    /// The press Qt judged for the shortcuts reached a widget: the next the
    /// layer takes was judged.
    void atajoJuzgado() { m_atajoPorJuzgar = 0; }
    void atajo();

    void clic(quint64 tras);
    void clic() { clic(m_orden); }

    /// `dadoEn`: when the window system gave the close (Reloj), when it
    /// waited behind his keys since; -1: now.
    void cierra(QObject* ventana, qint64 dadoEn = -1);
    /// The close held was delivered: the window went with it, or stays.
    void olvidarCierreDado() { m_cierreDado = {}; }
    /// His key or click (the window system's, or its copy) is delivered
    /// now (+1) or no longer (-1): a window of his it hides he closed.
    void suyaEnCurso(int paso) { m_suyasEnCurso += paso; }
    /// He closed `ventana` (the window manager's close, or his key), and
    /// it is hidden: a key of its acts nowhere.
    bool cerradaPorEl(const QObject* ventana) const;
    /// He asked the window manager to close `ventana`, which stands still.
    bool cierraEnCurso(const QObject* ventana) const;
    /// A key taken may still come: its copy is on its way.
    bool hayEnCamino() const;
    /// He closed a window a moment ago, before he can have seen it go: he
    /// may still be typing for it.
    bool enMomentoDeSuCierre() const;
    /// `ventana` is one his closed window left shown, and it went a moment
    /// ago: a character X gives it was typed for the window he closed.
    bool trasSuCierre(const QWindow* ventana) const;
    /// The window refused its close: it stays, and takes its keys.
    void noCerro(const QObject* ventana) { m_cerradas.remove(ventana); }

    /// `capaOye`: the accessibility layer takes the keys Qt hands over, as
    /// the last key showed; a key left to it that reaches a widget is judged
    /// again without it.
    bool tomarAntesDeCaja(QWindow* ventana, const QKeyEvent& e, bool capaOye);

    /// The program's box `caja` (a message or input box) shows now: it takes
    /// its place in X's order, after what he typed until its moment ends.
    void cajaVista(QWidget* caja);
    /// The box `caja` is gone.
    void cajaIda(const QWidget* caja);
    /// Holds the window system's activation of a box of the program's
    /// during its moment: his box keeps the keyboard for the keys typed
    /// before he saw it. True when it waits.
    bool retenerActivacionDeCaja(QWindow* ventana, Qt::FocusReason razon);
    /// The moment of the box whose activation waits is over: it goes.
    void soltarActivacionDeCaja();

    /// His shortcut pressed `boton`, which clicks once its press has shown:
    /// what he types meanwhile comes after that click.
    void clicPendiente(QAbstractButton* boton);
    /// The button whose click his shortcut made is to click now: true while
    /// keys he typed in its window before it are on their way, and it waits.
    bool clicEspera(const QObject* boton) const;

    /// `t`, pressed for `ventana`, is a command (Return, Esc, Tab, a shortcut)
    /// typed while his shortcut's click there is still to come, or a
    /// character typed once that button's press had shown: it acts after
    /// that click and the box it raises.
    bool trasClic(const QWindow* ventana, const TeclaTomada& t) const;

    void avisarEnCamino();
    bool esperaTeclas(const QObject* ventana, quint64 tras) const;

    /// Where a copy goes, judged before anything moves it.
    struct Ruta {
        enum class Via {
            /// To its own window.
            Suya,
            /// Nowhere: he closed its window, or a release
            /// with nothing left to do has no window to go to.
            Ninguna,
            /// To the widget `a` (its window's, past a menu opened since).
            Widget,
            /// To `a`, the widget it went down in before his click moved
            /// the focus.
            DondeBajo,
            /// After the box that came since it went down, in order.
            TrasCaja,
            /// A command typed while his shortcut's click is still to come:
            /// after that click and the box it raises, in order.
            TrasClic,
            /// Its window is hidden: to `a`, the window with the focus.
            AlFoco,
            /// Its window is hidden and none has the focus: to the next.
            AlSiguiente,
        };
        Via via = Via::Suya;
        QObject* a = nullptr;
        /// Its release is to follow it to `a`.
        bool anotar = false;
    };
    Ruta ruta(const TeclaTomada& t, QWindow* ventana, QEvent::Type tipo) const;
    /// The copy of `t` goes to `receptor` by `r`: its release follows its
    /// press when that went elsewhere than the focus.
    void anotarPulsada(const TeclaTomada& t, const Ruta& r, const QObject* receptor, bool pulsada);

    /// Names `w` as the widget a copy goes to in place of the focus; returns
    /// the one named before.
    QWidget* caeEn(QWidget* w);
    QWidget* cae() const { return m_cae.data(); }

    /// The copy `e` is delivered now; returns what was before, to be put
    /// back with `entregada`.
    CopiaEnCurso entregando(const QKeyEvent* e, bool porJuzgar, qint64 desde);
    /// When the key of the copy's press `e`, being delivered now, went down;
    /// none when `e` is none.
    std::optional<qint64> desdeCopia(const QKeyEvent* e) const;
    void entregada(const CopiaEnCurso& antes);
    /// Qt asks again whether the copy being delivered is a shortcut, and it
    /// judged its key as the window system gave it already.
    bool yaJuzgada(const QKeyEvent* e) const;

    /// His key or click in `ventana` was acted on: where its focus is now
    /// is where he is typing.
    void escribe(const QWindow* ventana);
    /// Where he is typing in `ventana`: where his last key or click there
    /// left the focus, while it stands, unless a box of the program's he
    /// saw went from over it since; else its focus.
    QWidget* dondeEscribe(const QWindow* ventana) const;
    /// Where his keys under a box left the focus becomes where he types, as
    /// the next box shows or that one goes.
    void escribeDondeDejaron();

    /// The keys the program delivers itself, the first first.
    EntregasPropias& propias() { return m_propias; }
    const EntregasPropias& propias() const { return m_propias; }
    void reiniciar();

private:
    QWindow* debajoDeCajaEnSuMomento(const QWindow* ventana);
    bool esperaClic(const QWindow* ventana) const;
    static TeclaTomada deX(const QKeyEvent& e, const QWindow* ventana);
    void noActuaPorSuCierre(const QKeyEvent& e, const QWindow* ventana, quint64 codigo);
    void retenerAntesDeCaja(const QKeyEvent& e, QWindow* ventana, QWidget* foco, bool conSuTeclado = false);
    void vigilar(QObject* ventana);
    static bool ventanaSuya(const QWindow* v);
    void perdidas(const QObject* ventana);

    std::function<void()> m_programar;
    QList<TeclaTomada> m_tomadas;
    EntregasPropias m_propias;
    quint64 m_orden = 0;
    /// The press the layer is to take next was not judged for the shortcuts.
    quint32 m_atajoPorJuzgar = 0;
    qint64 m_enCaminoHasta = 0;
    QSet<const QObject*> m_ventanas;
    /// Windows the window manager closed, or his that hid as he acted,
    /// while they are.
    QSet<const QObject*> m_cerradas;
    /// The last window he closed, when it went (Reloj) and the windows it
    /// left shown: a character X gives one of them in the moment after,
    /// before his next click, was typed for it.
    struct SuCierre {
        qint64 en = 0;
        QList<QPointer<QWindow>> debajo;
        /// He closed one since his last click.
        bool cerro = false;
    };
    SuCierre m_suCierre;
    /// The window manager's close being delivered late, and when the window
    /// system gave it: the window that goes with it counts as gone then, at
    /// his close's place in X's order, unless a box came between (the
    /// question to leave: it goes as he answers).
    struct CierreDado {
        QPointer<QObject> ventana;
        qint64 en = 0;
    };
    CierreDado m_cierreDado;
    /// The window under each box whose keys are followed.
    QHash<const QObject*, QPointer<QWindow>> m_bajoCaja;
    /// How many of his keys or clicks are being delivered now.
    int m_suyasEnCurso = 0;
    /// The press of a copy being delivered now, and when its key went down.
    const QKeyEvent* m_copiaPulsada = nullptr;
    qint64 m_desdeCopia = 0;
    /// The press of a copy Qt judges for the shortcuts, as its key was not.
    const QKeyEvent* m_copiaPorJuzgar = nullptr;
    /// Where the copies of the keys still down went, when not to the focus.
    QHash<quint32, QPointer<QObject>> m_pulsadaEn;
    /// The widget a copy is delivered to now in place of the focus.
    QPointer<QWidget> m_cae;
    /// Where he is typing in each window (dondeEscribe).
    QHash<const QWindow*, QPointer<QWidget>> m_escribeEn;
    /// Windows where a key of his landed under a box in its moment: he
    /// types where it left the focus.
    QList<QPointer<QWindow>> m_escribeAlFoco;
    void escribeAlFoco(QWindow* ventana);
    /// A box of the program's shown: when (Reloj), and the window that had
    /// the keyboard then.
    struct CajaVista {
        QPointer<QWidget> caja;
        qint64 desde = 0;
        QPointer<QWindow> debajo;
    };
    QList<CajaVista> m_cajasVistas;
    /// The window the last box gone stood over, and when it went (Reloj).
    QPointer<QWindow> m_debajoDeLaIda;
    qint64 m_idaEn = 0;
    /// The activation of a box in its moment, held.
    QPointer<QWindow> m_activacionCaja;
    Qt::FocusReason m_razonCaja = Qt::ActiveWindowFocusReason;
    /// The button his shortcut pressed, until it clicks.
    QPointer<QAbstractButton> m_clicPendiente;
    /// When the key of his last shortcut went down (Reloj), and when the
    /// key of the one whose click is to come did.
    qint64 m_atajoDesde = 0;
    qint64 m_clicDesde = 0;
    /// Keys taken before a box, by the key X reports: where their release
    /// goes (the widget their press landed in, or the window it waits for).
    QHash<quint64, QPointer<QObject>> m_sueltaEn;
};

} // namespace OrigenTeclas
