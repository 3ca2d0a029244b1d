#pragma once

#include "Coleccion.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

/// The cheque-reader component as the capture windows use it: three
/// operations and three events. Events reach the windows on the thread the
/// component lives in (the user-interface thread), in order, one at a time,
/// each through its own queued call and only when the window may take it:
/// while a handler still runs, while a message box or a modal window above
/// the reader's own window is open, or while a write transaction is open, an
/// event waits in the queue. What the user typed or clicked before an
/// event's turn came is handled before the event, where he did it. Nothing
/// in the queue is ever dropped, and a failure leaving one handler is shown
/// (ManejoFallos) without stopping the next event.
class Comunica : public QObject {
    Q_OBJECT
public:
    explicit Comunica(QObject* parent = nullptr);
    ~Comunica() override;

    /// Starts one reading and returns at once; the outcome arrives as one
    /// LectoraDatos or LectoraError.
    virtual void Leer() = 0;
    /// Opens the model's own set-up dialog.
    virtual void Configurar() = 0;
    /// True when a reader is connected and ready.
    virtual bool blnLectoraActiva() = 0;

    /// Events waiting for their turn.
    int pendientes() const { return int(m_pendientes.size()); }
    /// True when an event could be delivered now.
    bool puedeEntregar() const;
    /// Delivers now, in order, every event waiting that the window may take
    /// (also those raised from another thread): a window about to release
    /// its reader calls it so that no delivery goes with the component.
    void entregarTodo();
    /// Lets a window's reader go and empties `lectora`: every event waiting
    /// that the window may take is delivered first, so that none goes with
    /// the component. The one way a window releases its reader.
    static void liberar(QPointer<Comunica>& lectora);

signals:
    /// One document read; its image files exist already. A failed read is a
    /// record of exactly two items, one keyed "IDERR".
    void LectoraDatos(const Coleccion& Dato);
    /// A reader failure; no record follows for it.
    void LectoraError(qint32 Error, const QString& Descripcion);
    /// The reader became available (true) or not.
    void LectoraActiva(bool OnOff);

protected:
    // Models raise their events through these, from any thread.
    void entregarDatos(const Coleccion& dato);
    void entregarError(qint32 error, const QString& descripcion);
    void entregarActiva(bool onOff);

private:
    void entregar(std::function<void()> evento);
    /// Asks for one queued call that delivers the next event.
    void programar();
    void repartir();

    QQueue<std::function<void()>> m_pendientes;
    bool m_entregando = false;
    bool m_programada = false;
    /// Pending user input is being handled before the next event goes.
    bool m_vaciando = false;
};
