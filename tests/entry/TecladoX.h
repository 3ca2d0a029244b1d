#pragma once

#include "EntradaX.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <functional>

/// Keys as X delivers them: through the window that has the focus, as the
/// window system hands them to Qt (shortcuts first, then the focus widget),
/// spontaneous, stamped with the display server's clock. A held key comes as
/// its press, then a release and a press marked as a repeat for each repeat,
/// then its release.
namespace TecladoX {

/// Between two keys, and between two repeats of a held key (25 a second).
inline constexpr ulong kPasoMs = EntradaX::kIntervaloRepeticionMs;
/// From a key's press to its first repeat.
inline constexpr ulong kRetardoRepeticionMs = EntradaX::kRetardoRepeticionMs;

/// One key event to `ventana` (the window with the focus when none). The
/// server's clock moves on before each, except for the press of a repeat's
/// pair, which X stamps with its release's time: so a press of a key let go
/// never shares its release's stamp.
inline void tecla(bool pulsa, int codigo, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {},
                  bool repite = false, QWindow* ventana = nullptr)
{
    if (!ventana)
        ventana = EntradaX::ventanaConTeclado();
    if (!ventana)
        return;
    const ulong instante = pulsa && repite ? EntradaX::reloj() : (EntradaX::reloj() += kPasoMs);
    EntradaX::teclaA(ventana, pulsa ? QEvent::KeyPress : QEvent::KeyRelease, codigo, mods, texto, repite, instante);
}

inline void pulsar(char c) { tecla(true, QTest::asciiToKey(c), Qt::NoModifier, QString(QLatin1Char(c))); }
inline void soltar(char c) { tecla(false, QTest::asciiToKey(c), Qt::NoModifier, QString(QLatin1Char(c))); }

/// A key that types no character of its own (Return, Tab, an arrow, F2...)
/// pressed and released.
inline void pulsarYSoltar(Qt::Key codigo)
{
    const char ascii = QTest::keyToAscii(codigo);
    const QString texto = ascii ? QString(QLatin1Char(ascii)) : QString();
    tecla(true, codigo, Qt::NoModifier, texto);
    tecla(false, codigo, Qt::NoModifier, texto);
}

/// A key pressed with Control held, as X sends it: Control's own press
/// first and its release last.
inline void conControl(Qt::Key codigo)
{
    tecla(true, Qt::Key_Control, Qt::ControlModifier);
    tecla(true, codigo, Qt::ControlModifier);
    tecla(false, codigo, Qt::ControlModifier);
    tecla(false, Qt::Key_Control, Qt::NoModifier);
}

/// Each character of `texto` pressed and released.
inline void escribir(const QString& texto, const std::function<void()>& entre = {})
{
    for (const QChar c : texto) {
        pulsar(char(c.unicode()));
        soltar(char(c.unicode()));
        if (entre)
            entre();
    }
}

/// A modifier pressed alone and let go.
inline void modificador(Qt::Key codigo)
{
    const Qt::KeyboardModifiers mod = codigo == Qt::Key_Shift     ? Qt::ShiftModifier
                                      : codigo == Qt::Key_Control ? Qt::ControlModifier
                                      : codigo == Qt::Key_Alt     ? Qt::AltModifier
                                      : codigo == Qt::Key_Meta    ? Qt::MetaModifier
                                                                  : Qt::NoModifier;
    tecla(true, codigo, mod);
    tecla(false, codigo, Qt::NoModifier);
}

/// How X delivers a held key's repeats: a release and a press marked as a
/// repeat each, or, for a client that asked for detectable auto-repeat,
/// presses alone.
enum class Repeticion { Pares, Pulsaciones };

/// A key held down: its press (unless `yaPulsada`: pressed elsewhere, on a
/// box that has gone), `repeticiones` repeats, its release. `entre` runs
/// after each repeat's press with its number (1 on).
inline void mantener(int codigo, const QString& texto, int repeticiones, const std::function<void(int)>& entre = {},
                     bool yaPulsada = false, Repeticion forma = Repeticion::Pares)
{
    if (!yaPulsada)
        tecla(true, codigo, Qt::NoModifier, texto);
    EntradaX::reloj() += kRetardoRepeticionMs - kPasoMs;
    for (int i = 1; i <= repeticiones; ++i) {
        if (forma == Repeticion::Pares)
            tecla(false, codigo, Qt::NoModifier, texto, true);
        tecla(true, codigo, Qt::NoModifier, texto, forma == Repeticion::Pares);
        if (entre)
            entre(i);
    }
    tecla(false, codigo, Qt::NoModifier, texto);
}

inline void mantener(char c, int repeticiones, const std::function<void(int)>& entre = {},
                     Repeticion forma = Repeticion::Pares)
{
    mantener(QTest::asciiToKey(c), QString(QLatin1Char(c)), repeticiones, entre, false, forma);
}

} // namespace TecladoX
