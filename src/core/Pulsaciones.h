#pragma once

#include <Qt>
#include <QtGlobal>

#include <functional>

class QKeyEvent;
class QObject;
class QWindow;

/// The keys as the window system reports them, over every window of the
/// program. A key is held from its press to its release as the window
/// system hands them to the program, whichever window they go to (one a box
/// blocks included, where no widget gets them). One rule says which press
/// is a repeat of a held key:
/// - a press of a key held, in the rhythm of the keyboard's auto-repeat (the
///   first one the repeat delay after the press, the next ones an interval
///   apart); a press after a longer pause, or sooner than the delay, is a
///   new press whose release was lost;
/// - X's repeat pair, a release and a press of one time stamp (or the pair
///   Qt marks as a repeat), once the key has been down for the repeat delay:
///   a keyboard wedge lets a key go and presses it again within a moment;
/// - a press marked as a repeat of a key the program never saw go down.
/// A key is no longer held once the window system reports it up. A key is
/// the one X reports (its code): Shift let go before a digit changes the
/// digit's symbol, not the key that goes up, and X's own release ends it
/// even when Qt hands it to no window (one destroyed meanwhile). A box
/// taking the keyboard makes the keys held then keys of no widget: their
/// repeats belong to none.
namespace Pulsaciones {

/// Starts following the window system's keys; idempotent. Needs the
/// application object.
void seguir();

/// Where the key of a press went down.
enum class Origen {
    Propia,      ///< a press of its own, no repeat
    En,          ///< a repeat of a key pressed with the focus in `en`
    SinFoco,     ///< a repeat of a key pressed with the focus nowhere
    Ido,         ///< a repeat of a key pressed in an object gone since
    AntesDeCaja, ///< a repeat of a key held as a box took the keyboard
    Desconocido, ///< a repeat whose press the program never saw
};

struct Pulsada {
    Origen origen = Origen::Propia;
    /// With Origen::En, the object that had the focus at its press.
    QObject* en = nullptr;
    bool repeticion() const { return origen != Origen::Propia; }
};

/// What the press `tecla` is. A press the window system is delivering now
/// is judged by the rule; one that did not come from it (sent by the
/// program) only by its own mark, as a repeat of unknown origin.
Pulsada de(const QKeyEvent* tecla);

/// True when `tecla` (a press) is a repeat of a key held down.
inline bool repeticion(const QKeyEvent* tecla) { return de(tecla).repeticion(); }

/// Which press of its key `tecla` belongs to: the stamp of the window
/// system's press its key is held since (for a repeat, the first press; for
/// a release, the press it lets go). A press and the release that ends it
/// answer the same; 0 when the event is none of the window system's or its
/// press was not seen.
quint64 pulsacion(const QKeyEvent* tecla);

/// True while the press stamped `desde` (as pulsacion() answers it) is held
/// still, as the window system reports the keys: its release, wherever it
/// went (a box blocking its window), ends it. True for 0 (a press not seen).
bool sigueAbajo(quint64 desde);

/// The keyboard's auto-repeat as the platform sets it: the delay before the
/// first repeat and the interval between repeats, in ms.
int retardoRepeticion();
int intervaloRepeticion();

/// Shown each change of the window that has the keyboard (`ventana`, null:
/// another program) as the window system hands it over, before Qt acts on
/// it: true when it keeps it, to hand it on later itself.
using RetenerActivacion = std::function<bool(QWindow* ventana, Qt::FocusReason razon)>;
void fijarRetenerActivacion(RetenerActivacion retener);

/// Shown each key the window system hands over to `ventana`, before Qt
/// drops one a box blocks: true when it takes the key.
using TomarTecla = std::function<bool(QWindow* ventana, const QKeyEvent& tecla)>;
void fijarTomarTecla(TomarTecla tomar);

/// Shown each key X reports (its press or release, key code and time
/// stamp) as the program reads it, before Qt hands it over.
using VerTeclaX = std::function<void(bool pulsada, quint32 codigo, quint32 instante)>;
void fijarVerTeclaX(VerTeclaX ver);

} // namespace Pulsaciones
