/*
 * Keeps the inactivity timer stopped from construction or detener until reanudar; m_hecho lets
 * only the first reanudar after each stop act.
 */
#include "PausaInactividad.h"

#include "ControlInactividad.h"
#include "VariablesGlobales.h"
#include "frmZVI.h"

#include <QTimer>

PausaInactividad::PausaInactividad(frmZVI* principal)
    : m_timer(principal && principal->inactividad() ? principal->inactividad()->TmrInactividad() : nullptr)
{
    detener();
}

void PausaInactividad::detener()
{
    if (m_timer)
        m_timer->stop();
    glngContadorInactividad = 0;
    m_hecho = false;
}

void PausaInactividad::reanudar()
{
    if (m_hecho)
        return;
    // Set even when no limit is configured, so later calls return early too.
    m_hecho = true;
    if (glngMinutosInactividad > 0) {
        if (m_timer)
            m_timer->start();
        glngContadorInactividad = 0;
    }
}
