/*
 * Watches the application's mouse and key events to keep the idle count at 0 while someone is
 * working. IniciarCaptura installs a single Vigia on the application object, its filter hands each
 * relevant event to RatonProc, and FinalizarCaptura takes it off again.
 */
#include "modCapturar.h"

#include "VariablesGlobales.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <memory>

qint32 glngHookRaton = 0;

namespace modCapturar {

namespace {

// An application-wide event filter that sees the events of every window.
class Vigia : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            RatonProc(0, int(event->type()), 0);
            break;
        default:
            break;
        }
        // False lets the event go on to its window; true would swallow it.
        return false;
    }
};

// Owns the filter; being set is what marks the watch as installed.
std::unique_ptr<Vigia> g_vigia;
qint32 g_ultimoHandle = 0;

} // namespace

qint32 RatonProc(qint32 codigo, qint32, qint32)
{
    if (codigo >= 0) {
        glngContadorInactividad = 0;
        gblnActividad = true;
    }
    return 0;
}

void IniciarCaptura(void*, const qint32& minutos)
{
    // Without an application object nothing is installed, so the call must come after its
    // creation.
    if (minutos <= 0 || g_vigia || !QCoreApplication::instance())
        return;
    g_vigia = std::make_unique<Vigia>();
    QCoreApplication::instance()->installEventFilter(g_vigia.get());
    glngHookRaton = ++g_ultimoHandle;
}

void FinalizarCaptura(void*, const qint32& minutos)
{
    if (minutos <= 0 || !g_vigia)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(g_vigia.get());
    g_vigia.reset();
}

bool CapturaActiva()
{
    return bool(g_vigia);
}

} // namespace modCapturar
