#pragma once

/// The hourglass pointer while a long database task runs; the normal pointer
/// again when restored or when the guard goes, whichever comes first. Does
/// nothing in a program without a graphical application (tools).
class PunteroEspera {
public:
    PunteroEspera();
    ~PunteroEspera();
    PunteroEspera(const PunteroEspera&) = delete;
    PunteroEspera& operator=(const PunteroEspera&) = delete;

    /// Shows the hourglass (again).
    void esperar();
    /// Shows the normal pointer.
    void restaurar();

private:
    bool m_activo = false;
};
