#pragma once

class QTimer;
class frmZVI;

/// The main window's inactivity count stops while a long task of these
/// windows runs and starts again from nothing afterwards, on every way out,
/// only when a limit is configured. Without a main window it does nothing.
class PausaInactividad {
public:
    explicit PausaInactividad(frmZVI* principal);
    ~PausaInactividad() { reanudar(); }
    PausaInactividad(const PausaInactividad&) = delete;
    PausaInactividad& operator=(const PausaInactividad&) = delete;

    /// The count runs again (once; the guard then does nothing more).
    void reanudar();
    /// Stops it again after a `reanudar`.
    void detener();

private:
    QTimer* m_timer = nullptr;
    bool m_hecho = false;
};
