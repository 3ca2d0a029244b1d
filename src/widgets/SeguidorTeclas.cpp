#include "SeguidorTeclas.h"

#include "Ocupacion.h"
#include "Pulsaciones.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace OrigenTeclas {

SeguidorTeclas::SeguidorTeclas(QObject* padre)
    : QObject(padre), m_ruta([this] { programarPropias(); }), m_cola(m_ruta)
{
    // X's keys as the program reads them.
    Pulsaciones::seguir();
    Pulsaciones::fijarVerTeclaX(
        [this](bool pulsada, quint32 codigo, quint32 instante) { m_registro.deX({pulsada, codigo, instante}); });
    // A box that closes, a window that takes the keyboard: the keys kept
    // for later may go.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &SeguidorTeclas::programarPropias);
    // What waits behind keys whose bound passed goes on the clock that lets
    // the reads go, just before them.
    connect(&Ocupacion::instancia(), &Ocupacion::teclasLlegadas, &m_cola, &ColaRetenidos::soltar);
    Pulsaciones::fijarRetenerActivacion(
        [this](QWindow* ventana, Qt::FocusReason razon) {
            return m_ruta.retenerActivacionDeCaja(ventana, razon) || m_cola.retenerActivacion(ventana, razon);
        });
    Pulsaciones::fijarTomarTecla(
        [this](QWindow* ventana, const QKeyEvent& e) { return m_ruta.tomarAntesDeCaja(ventana, e); });
    connect(&Ocupacion::instancia(), &Ocupacion::reiniciada, this, [this] {
        m_ruta.reiniciar();
        m_cola.reiniciar();
    });
}

SeguidorTeclas::~SeguidorTeclas()
{
    Pulsaciones::fijarRetenerActivacion({});
    Pulsaciones::fijarTomarTecla({});
    Pulsaciones::fijarVerTeclaX({});
}

SeguidorTeclas* SeguidorTeclas::instancia(bool crear)
{
    static QPointer<SeguidorTeclas> s;
    if (!s && crear && QCoreApplication::instance())
        s = new SeguidorTeclas(QCoreApplication::instance());
    return s;
}

void SeguidorTeclas::programarPropias()
{
    if ((!m_ruta.propias().hayPropias() && m_cola.vacia()) || m_propiasProgramadas)
        return;
    m_propiasProgramadas = true;
    QMetaObject::invokeMethod(this, &SeguidorTeclas::entregarPropias, Qt::QueuedConnection);
}

/// In their order, each once no box that came after its key holds the
/// keyboard and there is somewhere to deliver it (the window under a box
/// that closed takes the focus back).
void SeguidorTeclas::entregarPropias()
{
    m_propiasProgramadas = false;
    const qint64 ahora = m_ruta.ahora();
    EntregasPropias& propias = m_ruta.propias();
    while (propias.hayPropias()) {
        // His pointer before this key goes before it.
        m_cola.soltar();
        if (!propias.hayPropias())
            break;
        if (propias.propiaCaducada(ahora)) {
            propias.descartarPropia();
            continue;
        }
        QObject* receptor = propias.destinoPropia();
        if (!receptor)
            break;
        propias.entregarPropia(receptor, m_ruta);
    }
    m_cola.soltar();
    m_ruta.avisarEnCamino();
}

} // namespace OrigenTeclas
