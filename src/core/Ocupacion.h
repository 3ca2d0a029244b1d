#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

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
    /// The window of the topmost modal dialog when it is one of the
    /// program's own windows; null for a message box or when none is open.
    static const QObject* ventanaSuperior();
    /// The program's own modal windows open now, outermost first.
    static QList<const QObject*> ventanasAbiertas();

    /// A modal dialog opens; `ventana` is the program's window, null for boxes.
    static void entrarDialogo(const QObject* ventana = nullptr);
    static void salirDialogo(const QObject* ventana = nullptr);
    static void entrarTransaccion();
    static void salirTransaccion();

    /// True while a key of the window system is on its way to a window:
    /// the desktop's accessibility layer holds it until its listeners
    /// answer. Reads, and the boxes they raise, wait for it.
    static bool teclasEnCamino();
    /// Keys are on their way until `hasta` (Reloj::msTranscurridos()), a
    /// bound no listener that never answers can stretch; 0: none is.
    static void fijarTeclasEnCamino(qint64 hasta);
    /// Looks at that bound now, as its timer does when it passes (a test
    /// that moves the clock on).
    static void revisarTeclasEnCamino();

    /// Runs `fn` once no write transaction is open: at once when none is,
    /// otherwise right after the outermost one has ended (committed or not).
    static void trasTransaccion(std::function<void()> fn);

    /// Counts one modal dialog for its lifetime.
    class Dialogo {
    public:
        explicit Dialogo(const QObject* ventana = nullptr) : m_ventana(ventana) { entrarDialogo(ventana); }
        ~Dialogo() { salirDialogo(m_ventana); }
        Dialogo(const Dialogo&) = delete;
        Dialogo& operator=(const Dialogo&) = delete;

    private:
        const QObject* m_ventana;
    };

    /// Counts back to zero and forgets waiting work (test tear-down).
    static void reiniciar();

signals:
    /// The bound of the keys on their way passed: what the window system
    /// gave after them and waits (his pointer held) goes now, before
    /// `cambio` lets the reads go. One clock gives both their turn.
    void teclasLlegadas();
    /// A dialog closed, a transaction ended or the keys on their way
    /// arrived: waiting work may look again.
    void cambio();
    /// A box closed: a message box, an input box or a file dialog, not one
    /// of the program's own windows (just before `cambio`).
    void cuadroCerrado();
    /// Everything was forgotten (test tear-down): so is what followed a box.
    void reiniciada();

private:
    Ocupacion();
    void revisarTeclas();

    QList<const QObject*> m_dialogos; // innermost last
    int m_transacciones = 0;
    qint64 m_teclasHasta = 0;
    QTimer m_teclas;
    QList<std::function<void()>> m_trasTransaccion;
};
