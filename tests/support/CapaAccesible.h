#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>

#include <utility>

/// Qt's accessibility layer as a listening screen reader has it on: it takes
/// each key the window system delivers to a window and, once the listener
/// answers, delivers a copy of it, made as the layer makes it (no time
/// stamp, not spontaneous), to the window that had it. Made after the
/// program's filters, it filters the application's events before them, as
/// the layer does; given an object, it filters that object's events, after
/// all of the program's.
class CapaAccesible : public QObject {
public:
    explicit CapaAccesible(QObject* filtrado = nullptr)
    {
        (filtrado ? filtrado : static_cast<QObject*>(qApp))->installEventFilter(this);
    }
    ~CapaAccesible() override { olvidar(); }

    /// Keys whose answer has not come.
    qsizetype esperando() const { return m_copias.size(); }

    /// The listener answers the first key it has: its copy goes, and the
    /// event loop turns, as between two answers of the bus.
    void responderUna()
    {
        if (m_copias.isEmpty())
            return;
        auto [ventana, copia] = m_copias.takeFirst();
        if (ventana)
            QCoreApplication::postEvent(ventana, copia);
        else
            delete copia;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    /// The listener answers every key it has, one after another.
    void responder()
    {
        while (!m_copias.isEmpty())
            responderUna();
    }
    /// The bus answers every key at once: the copies go together.
    void responderDeGolpe()
    {
        for (auto& [ventana, copia] : std::exchange(m_copias, {}))
            if (ventana)
                QCoreApplication::postEvent(ventana, copia);
            else
                delete copia;
        QCoreApplication::sendPostedEvents();
    }
    /// The listener keeps every key it has: no copy comes.
    void olvidar()
    {
        for (auto& [ventana, copia] : std::exchange(m_copias, {}))
            delete copia;
    }

protected:
    bool eventFilter(QObject* receptor, QEvent* evento) override
    {
        if (!evento->spontaneous() || !receptor->isWindowType()
            || (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease))
            return false;
        const auto* e = static_cast<const QKeyEvent*>(evento);
        m_copias.append({QPointer<QObject>(receptor),
                         new QKeyEvent(e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                                       e->nativeVirtualKey(), e->nativeModifiers(), e->text(), e->isAutoRepeat(),
                                       ushort(e->count()))});
        return true;
    }

private:
    QList<std::pair<QPointer<QObject>, QKeyEvent*>> m_copias;
};
