#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

/// The inactivity control of one of the two long-lived windows (the logon
/// window and the main window): the window's timer `TmrInactividad`, which
/// counts 50-second ticks without user activity in `glngContadorInactividad`
/// up to the limit `glngMinutosInactividad`, then shows the closing
/// countdown. When the countdown ran out (the counter holds -1) the window's
/// own orderly close runs; after a cancel the counting starts again.
///
///     m_inactividad = new ControlInactividad(this, ControlInactividad::Ventana::Principal,
///                                            [this] { FrmCerrarApp::Mostrar(this); },
///                                            [this] { cierrePorInactividad(); });
///     m_inactividad->activar();      // at load
///     m_inactividad->desactivar();   // at unload
class ControlInactividad : public QObject {
    Q_OBJECT
public:
    enum class Ventana { Acceso, Principal };
    using Accion = std::function<void()>;

    static constexpr int kIntervalo = 50000;
    /// The logon window's last steps before the countdown.
    static constexpr int kIntervaloCorto = 32700;

    /// The timer is made as a child of `ventana` with the objectName
    /// "TmrInactividad", off. `cuentaAtras` shows the countdown modally and
    /// returns when it has closed; `cierre` is the window's shutdown.
    ControlInactividad(QWidget* ventana, Ventana tipo, Accion cuentaAtras, Accion cierre);
    ~ControlInactividad() override;

    QTimer* TmrInactividad() const { return m_timer; }

    /// The window's load: when the limit is above 0 the timer starts and the
    /// activity watch is installed.
    void activar();
    /// The window's unload: the timer stops and the watch is removed unless
    /// another loaded window's control still holds it.
    void desactivar();

    /// A new limit from the configuration window: the idle count starts
    /// again; above 0 the watch and the timer are switched on when the timer
    /// is off, 0 switches both off.
    void cambiarLimite(qint32 limite);

    /// No control holds the watch any more and the watch is removed (tests).
    static void reiniciar();

public slots:
    /// One tick of `TmrInactividad`.
    void TmrInactividad_Timer();

private:
    void tomarVigia(qint32 minutos);
    void soltarVigia();

    QTimer* m_timer;
    Ventana m_tipo;
    Accion m_cuentaAtras;
    Accion m_cierre;
    bool m_enCuenta = false;
};
