#pragma once

#include "Coleccion.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

/// The cheque-reader component as the capture windows use it: three
/// operations and three events. Events reach the windows on the thread the
/// component lives in (the user-interface thread), in order, one at a time,
/// each through its own queued call and only when the window may take it:
/// while a handler still runs, while a message box or a modal window above
/// the reader's own window is open, or while a write transaction is open, an
/// event waits in the queue. While a key of his is on its way (the desktop's
/// accessibility layer holds it, Ocupacion::teclasEnCamino) a read or an
/// error waits too, counted: his key reaches its box first. A key or a
/// click the user gave before an event's turn came is handled first, by the
/// event loop, where he gave it: the event then takes a second turn behind
/// it. Once a box (a message or input box, a file dialog) closes, the user
/// has a moment of his own: the
/// next read waits for his next key, click or wheel (and comes right after
/// it), or for the moment to pass, so that what he does after answering a
/// box (an Esc, a click on Cancelar) never lands on the box of a read that
/// came meanwhile. The moment is the application's, not one reader's: a
/// reader made just after the box keeps it. A modifier alone, a held key's
/// repeats (marked, or a press with the stamp of the key's last release, as
/// X sends them) and the key that answered the box end none. In a window
/// that holds reads back, reads that waited (for more than a key of his on
/// its way) come one at a time, the next
/// after his moment; while reads are held back the window is told how many
/// (LecturasEnEspera).
/// No delivery runs the event loop.
///
/// A read (LectoraDatos) stays the component's until the window's handler
/// has it, and the handler ends it: taken (into the window's boxes, or
/// stored) or refused with the user told. A window lets its reader go only
/// through `liberar`, which hands every read still waiting to the window (to
/// take, when it stores each read as it comes and may take one now, or to
/// refuse): no read goes with the component untold. A failure leaving one
/// handler is shown (ManejoFallos) without stopping the next event.
class Comunica : public QObject {
    Q_OBJECT
public:
    /// How a window refuses a read it does not take: it tells the user which
    /// read it was and discards the read's scans.
    using Rechazo = std::function<void(const Coleccion& dato)>;

    explicit Comunica(QObject* parent = nullptr);
    ~Comunica() override;

    /// How long the user's moment after a box lasts when he gives nothing.
    static constexpr int kMomentoMs = 1500;

    /// Starts one reading and returns at once; the outcome arrives as one
    /// LectoraDatos or LectoraError.
    virtual void Leer() = 0;
    /// Opens the model's own set-up dialog.
    virtual void Configurar() = 0;
    /// True when a reader is connected and ready.
    virtual bool blnLectoraActiva() = 0;

    /// Whether the window must hold the read `dato` back for now.
    using Espera = std::function<bool(const Coleccion& dato)>;
    /// Asked before each read is delivered: while it answers true the read
    /// stays first in the queue, every event behind it waits too, and the
    /// window gives it its turn again with `reintentar`. Let go, the
    /// component refuses it as every read it holds.
    void fijarEspera(Espera espera) { m_espera = std::move(espera); }
    /// Gives the first event waiting its turn again, and what waits for the
    /// user's moment (trasMomento) a look.
    void reintentar();

    /// True while what the user's answer to a box does still runs: the box
    /// closed on a key or click he gave it and the event loop has not turned
    /// since (a window closing on his Sí).
    static bool enSuRespuesta();
    /// Runs `fn` once no box is up, no write transaction is open and the
    /// user's moment is over: queued right behind his key, click or wheel
    /// that ends it (his input is handled first, where he gave it), or once
    /// it has passed. A box closing while something waits here gives him a
    /// moment too. Nothing runs once `contexto` is gone.
    static void trasMomento(QObject* contexto, std::function<void()> fn);
    /// Looks again whether the user's moment is over (the clock moved on).
    static void revisarMomento();

    /// Events waiting for their turn.
    int pendientes() const { return int(m_pendientes.size()); }
    /// Reads held back (by the window, a box, a transaction or the user's
    /// moment) and not delivered yet; 0 while none was held.
    int lecturasEnEspera() const;
    /// True while reads are queued and one of them was held back by the
    /// window, a box, a transaction or the user's moment, not only by a key
    /// of his on its way: in a window that holds reads back the next comes
    /// after the document the one before filled.
    bool lecturasRetenidas() const { return m_esperaron; }
    /// True when an event could be delivered now.
    bool puedeEntregar() const;
    /// Delivers now, in order, the events waiting (also those raised from
    /// another thread) while the window may take them; an event raised
    /// meanwhile waits for its own turn.
    void entregarTodo();
    /// Lets a window's reader go and empties `lectora` at once: the
    /// component is deleted (it reads nothing more), then every read it
    /// still held (waiting its turn, or raised from another thread and not
    /// queued yet) is handed over in the order read: to `tomar`, when given
    /// and the window could take a delivery as the reader went (a window
    /// that stores each read as it comes), else to `rechazar`; none is
    /// delivered. Errors still waiting go to `avisar`, when given, in the
    /// order raised (a window that closes tells them); without it they go
    /// with the component, as changes of availability do. The one way a
    /// window releases its reader.
    using Aviso = std::function<void(qint32 error, const QString& descripcion)>;
    static void liberar(QPointer<Comunica>& lectora, const Rechazo& rechazar, const Rechazo& tomar = {},
                        const Aviso& avisar = {});

signals:
    /// One document read; its image files exist already. A failed read is a
    /// record of exactly two items, one keyed "IDERR".
    void LectoraDatos(const Coleccion& Dato);
    /// A reader failure; no record follows for it.
    void LectoraError(qint32 Error, const QString& Descripcion);
    /// The reader became available (true) or not.
    void LectoraActiva(bool OnOff);
    /// The number of reads held back changed (`lecturasEnEspera`): reads
    /// never wait unseen, the window says so.
    void LecturasEnEspera(int lecturas);

protected:
    // Models raise their events through these, from any thread.
    void entregarDatos(const Coleccion& dato);
    void entregarError(qint32 error, const QString& descripcion);
    void entregarActiva(bool onOff);

private:
    struct Evento {
        enum class Tipo { Datos, Error, Activa };
        Tipo tipo = Tipo::Datos;
        Coleccion dato;
        qint32 error = 0;
        QString descripcion;
        bool onOff = false;
    };

    void entregar(const Evento& evento);
    void emitir(const Evento& evento);
    /// Hands the next waiting event to the window: the one delivery step.
    /// False when its handler deleted this object.
    bool entregarSiguiente();
    /// Whether the window this reader serves may take an event now: no
    /// transaction open, no box or other window above it.
    bool ventanaLibre() const;
    /// True while a box closed and the user has not given his next key,
    /// click or wheel, the moment not passed yet (a button he holds keeps
    /// it), and the next event is a read or an error.
    bool momentoDelUsuario() const;
    /// True while a key of the window system is on its way and the next
    /// event is a read or an error.
    bool teclaEnCamino() const;
    /// Gives the next event its turn again once the moment has passed.
    void esperarMomento();
    /// Asks for one queued call that gives the next event its turn.
    void programar();
    void repartir();
    /// Reads waiting in the queue.
    int lecturasEnCola() const;
    /// Held back by nothing but a key of his on its way.
    bool soloPorTecla() const;
    /// Tells the window when the number of reads held back changed.
    void avisarEspera();

    QQueue<Evento> m_pendientes;
    bool m_entregando = false;
    bool m_programada = false;
    /// The next event has had its first turn: input given before it has
    /// been queued ahead of it, and its second turn delivers it.
    bool m_segundoTurno = false;
    /// Being let go: nothing more is delivered.
    bool m_liberando = false;
    /// A read was held back and reads are still queued: the window shows
    /// how many.
    bool m_retenidas = false;
    /// As m_retenidas, held by more than a key on its way: in a window that
    /// holds reads back they come one at a time, the next after the user's
    /// moment.
    bool m_esperaron = false;
    int m_avisadas = 0;
    QTimer m_momento;
    Espera m_espera;
};
