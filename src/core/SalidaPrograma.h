#pragma once

#include <optional>

/// A request to end the run, raised where a library finds that the run
/// cannot go on. Only `main` ends the process: it catches the request (at
/// start-up directly, inside the event loop through the handler guards and
/// the application's backstop, which stop the loops) and then runs the
/// orderly shutdown. Not a std::exception, so that the failure wrappers
/// pass it on untouched.
class SalidaPrograma {
public:
    explicit SalidaPrograma(int codigo = 1) : m_codigo(codigo) {}
    int codigo() const { return m_codigo; }

    /// Remembers the request and stops every running event loop.
    static void pedir(int codigo);
    /// The exit code asked for since the last `olvidar`, if any.
    static std::optional<int> pedida();
    static void olvidar();

private:
    int m_codigo;
};
