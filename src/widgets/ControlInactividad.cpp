#include "ControlInactividad.h"

#include "Ventanas.h"
#include "VariablesGlobales.h"
#include "modCapturar.h"

#include <QTimer>
#include <QWidget>

ControlInactividad::ControlInactividad(QWidget* ventana, Ventana tipo, Accion cuentaAtras, Accion cierre)
    : QObject(ventana), m_timer(new QTimer(ventana)), m_tipo(tipo), m_cuentaAtras(std::move(cuentaAtras)),
      m_cierre(std::move(cierre))
{
    m_timer->setObjectName(QStringLiteral("TmrInactividad"));
    m_timer->setInterval(kIntervalo);
    Ventanas::conectar(m_timer, &QTimer::timeout, this, &ControlInactividad::TmrInactividad_Timer);
}

void ControlInactividad::activar()
{
    if (glngMinutosInactividad <= 0)
        return;
    modCapturar::IniciarCaptura(nullptr, glngMinutosInactividad);
    m_timer->start();
}

void ControlInactividad::desactivar()
{
    modCapturar::FinalizarCaptura(nullptr, glngMinutosInactividad);
    m_timer->stop();
}

void ControlInactividad::cambiarLimite(qint32 limite)
{
    if (limite != 0) {
        glngMinutosInactividad = limite;
        glngContadorInactividad = 0;
        if (!m_timer->isActive() && limite > 0) {
            modCapturar::IniciarCaptura(nullptr, limite);
            m_timer->start();
        }
        return;
    }
    // The watch is removed by the old limit, before it changes.
    modCapturar::FinalizarCaptura(nullptr, glngMinutosInactividad);
    m_timer->stop();
    glngMinutosInactividad = 0;
    glngContadorInactividad = 0;
}

void ControlInactividad::TmrInactividad_Timer()
{
    // A tick that comes while its own countdown is up waits for it.
    if (m_enCuenta)
        return;
    if (glngMinutosInactividad <= 0) {
        m_timer->stop();
        return;
    }
    ++glngContadorInactividad;
    if (m_tipo == Ventana::Acceso && glngMinutosInactividad - glngContadorInactividad == 1)
        m_timer->setInterval(kIntervaloCorto);
    if (gblnActividad) {
        glngContadorInactividad = 0;
        gblnActividad = false;
        return;
    }
    if (glngContadorInactividad < glngMinutosInactividad)
        return;

    m_timer->stop();
    m_enCuenta = true;
    try {
        if (m_cuentaAtras)
            m_cuentaAtras();
    } catch (...) {
        m_enCuenta = false;
        m_timer->start();
        throw;
    }
    m_enCuenta = false;
    if (glngContadorInactividad != -1) {
        m_timer->start();
        return;
    }
    if (m_cierre)
        m_cierre();
}
