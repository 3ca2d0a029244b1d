#include "ControlInactividad.h"

#include "Ventanas.h"
#include "VariablesGlobales.h"
#include "modCapturar.h"

#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

// The controls of the loaded windows that hold the one shared watch: the
// logon goes after the main window has loaded, so the watch stays until the
// last of them unloads.
QSet<const ControlInactividad*>& titulares()
{
    static QSet<const ControlInactividad*> s;
    return s;
}

} // namespace

ControlInactividad::ControlInactividad(QWidget* ventana, Ventana tipo, Accion cuentaAtras, Accion cierre)
    : QObject(ventana), m_timer(new QTimer(ventana)), m_tipo(tipo), m_cuentaAtras(std::move(cuentaAtras)),
      m_cierre(std::move(cierre))
{
    m_timer->setObjectName(QStringLiteral("TmrInactividad"));
    m_timer->setInterval(kIntervalo);
    Ventanas::conectar(m_timer, &QTimer::timeout, this, &ControlInactividad::TmrInactividad_Timer);
}

ControlInactividad::~ControlInactividad()
{
    soltarVigia();
}

void ControlInactividad::tomarVigia(qint32 minutos)
{
    titulares().insert(this);
    modCapturar::IniciarCaptura(nullptr, minutos);
}

void ControlInactividad::soltarVigia()
{
    if (!titulares().remove(this))
        return;
    if (titulares().isEmpty())
        modCapturar::FinalizarCaptura(nullptr, glngMinutosInactividad);
}

void ControlInactividad::reiniciar()
{
    titulares().clear();
    const qint32 cualquiera = 1;
    modCapturar::FinalizarCaptura(nullptr, cualquiera);
}

void ControlInactividad::activar()
{
    if (glngMinutosInactividad <= 0)
        return;
    tomarVigia(glngMinutosInactividad);
    m_timer->start();
}

void ControlInactividad::desactivar()
{
    soltarVigia();
    m_timer->stop();
}

void ControlInactividad::cambiarLimite(qint32 limite)
{
    if (limite != 0) {
        glngMinutosInactividad = limite;
        glngContadorInactividad = 0;
        if (!m_timer->isActive() && limite > 0) {
            tomarVigia(limite);
            m_timer->start();
        }
        return;
    }
    // The control is off for the whole run: the watch goes, whoever holds it.
    // It is removed by the old limit, before it changes.
    titulares().clear();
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
