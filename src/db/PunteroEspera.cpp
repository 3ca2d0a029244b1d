/*
 * Pushes the wait cursor onto Qt's application-wide override stack and pops it again, with
 * `m_activo` recording whether this object's push is outstanding.
 */
#include "PunteroEspera.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool hayPantalla()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

PunteroEspera::PunteroEspera()
{
    esperar();
}

PunteroEspera::~PunteroEspera()
{
    restaurar();
}

void PunteroEspera::esperar()
{
    // Qt stacks override cursors, so a second push would outlive the single pop.
    if (m_activo || !hayPantalla())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_activo = true;
}

void PunteroEspera::restaurar()
{
    if (!m_activo)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_activo = false;
}
