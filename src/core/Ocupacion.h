#pragma once

#include <QObject>

#include <functional>

/// What the user-interface thread is in the middle of: modal dialogs open
/// (message boxes, input boxes, file dialogs and the program's own modal
/// windows) and write transactions open on the database. Work that must not
/// run inside either (a reader delivery, which would otherwise land inside a
/// save that is not committed yet) waits for `liberada`.
class Ocupacion : public QObject {
    Q_OBJECT
public:
    static Ocupacion& instancia();

    static int dialogos();
    static int transacciones();
    /// No modal dialog and no write transaction open.
    static bool libre();

    static void entrarDialogo();
    static void salirDialogo();
    static void entrarTransaccion();
    static void salirTransaccion();

    /// Runs `fn` once no write transaction is open: at once when none is,
    /// otherwise right after the outermost one has ended (committed or not).
    static void trasTransaccion(std::function<void()> fn);

    /// Counts one modal dialog for its lifetime.
    class Dialogo {
    public:
        Dialogo() { entrarDialogo(); }
        ~Dialogo() { salirDialogo(); }
        Dialogo(const Dialogo&) = delete;
        Dialogo& operator=(const Dialogo&) = delete;
    };

    /// Counts back to zero and forgets waiting work (test tear-down).
    static void reiniciar();

signals:
    /// Both counts came back to zero.
    void liberada();

private:
    Ocupacion() = default;
    void avisarSiLibre();

    int m_dialogos = 0;
    int m_transacciones = 0;
    QList<std::function<void()>> m_trasTransaccion;
};
