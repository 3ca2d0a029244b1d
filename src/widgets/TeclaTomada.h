#pragma once

#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace OrigenTeclas {

/// One key as X reported it.
struct TeclaX {
    bool pulsada = false;
    quint32 codigo = 0;
    quint32 instante = 0;
};

/// A key event made anew from `e`, field by field, with its time stamp:
/// the one way the program copies a key it hands on itself. Sent, it is not
/// spontaneous.
class CopiaTecla : public QKeyEvent {
public:
    explicit CopiaTecla(const QKeyEvent& e) : CopiaTecla(e, e.isAutoRepeat()) {}
    /// Marked as a repeat or not by `repeticion`, whatever `e` says.
    CopiaTecla(const QKeyEvent& e, bool repeticion);
};

/// Delivers a copy of `e` to `receptor` as the window system's key, as the
/// accessibility layer's copy of it is; true when it was accepted.
bool entregarCopia(QObject* receptor, const QKeyEvent& e);

/// A key of the window system the layer took from a window, as Qt gave it:
/// its copy is still to come.
struct TeclaTomada {
    TeclaX x;
    /// When it was taken, on the program's steady clock
    /// (Reloj::msTranscurridos).
    qint64 desde = 0;
    const QObject* ventana = nullptr;
    /// Qt's key event, as Qt gave it.
    std::shared_ptr<const QKeyEvent> evento;
    /// The menu open then, which took the keys.
    QPointer<QWidget> menu;
    /// A shortcut of a later key fired before its copy came.
    bool antesDeAtajo = false;
    /// The boxes (modal windows) up when it went down: one that came since
    /// is none of its.
    QList<QPointer<QWidget>> cajas;
    /// Where the focus of its window was when he clicked before its copy
    /// came: where it went down. Null while he has not clicked.
    QPointer<QObject> en;
    /// X gave it to a box of the program's in the moment after it showed:
    /// the window under that box, which it was typed for.
    QPointer<QWindow> debajo;
    /// Its place among the keys taken.
    quint64 orden = 0;
    /// Qt has not judged it for the shortcuts yet: its copy is.
    bool porJuzgar = false;

    int tecla() const { return evento ? evento->key() : 0; }
    QString texto() const { return evento ? evento->text() : QString(); }
};

/// Keys kept for a match that may never come are not kept for ever.
inline constexpr qsizetype kMaximoGuardadas = 256;
/// How long after its key the layer's copy may still come (ms).
inline constexpr qint64 kEsperaCopiaMs = 2000;

inline const TeclaX& teclaX(const TeclaX& x) { return x; }
inline const TeclaX& teclaX(const TeclaTomada& t) { return t.x; }

/// Takes from `lista` the first key of the kind and code of `e`; the ones
/// before it will not come (Qt dropped them, or the layer kept them).
template <typename T>
std::optional<T> tomarPrimera(QList<T>& lista, const QKeyEvent* e)
{
    const bool pulsada = e->type() == QEvent::KeyPress;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const TeclaX& x = teclaX(lista.at(i));
        if (x.pulsada == pulsada && x.codigo == e->nativeScanCode()) {
            const T t = lista.at(i);
            lista.remove(0, i + 1);
            return t;
        }
    }
    return std::nullopt;
}

/// A key that types a character, no command: its press or its release.
bool deCaracter(const QKeyEvent& e);

/// The boxes up now.
QList<QPointer<QWidget>> cajasAbiertas();

/// A box up blocks `ventana`: it is neither the box nor a window of it.
bool bloqueada(const QWindow* ventana);

} // namespace OrigenTeclas
