#include "SeguidorTeclas.h"

#include "MsgBox.h"
#include "Ocupacion.h"
#include "OrigenTeclas.h"
#include "Pulsaciones.h"
#include "TablaTextos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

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
    connect(&Ocupacion::instancia(), &Ocupacion::teclasLlegadas, this, &SeguidorTeclas::programarPropias);
    Pulsaciones::fijarRetenerActivacion(
        [this](QWindow* ventana, Qt::FocusReason razon) {
            return m_ruta.retenerActivacionDeCaja(ventana, razon) || m_cola.retenerActivacion(ventana, razon);
        });
    Pulsaciones::fijarTomarTecla(
        [this](QWindow* ventana, const QKeyEvent& e) { return m_ruta.tomarAntesDeCaja(ventana, e, m_registro.capaActiva()); });
    connect(&Ocupacion::instancia(), &Ocupacion::reiniciada, this, [this] {
        m_ruta.reiniciar();
        m_cola.reiniciar();
        // Whether the layer listens is learnt again from the next key.
        m_registro = RegistroX();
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

namespace {
/// How deep the event loops run now (a box's exec adds one).
int nivelBucle()
{
    return QThread::currentThread()->loopLevel();
}
} // namespace

void SeguidorTeclas::cajaVista(const QWidget* caja)
{
    // A box shown as deep as one gone, or less, shows after that one's loop
    // ended.
    const int nivel = nivelBucle();
    m_volviendo.removeIf([nivel](const Volviendo& v) { return !v.caja || nivel <= v.nivel; });
    m_nivelCaja.insert(caja, nivel);
}

void SeguidorTeclas::cajaIda(const QWidget* caja)
{
    const auto nivel = m_nivelCaja.constFind(caja);
    if (nivel == m_nivelCaja.cend())
        return;
    m_volviendo.append({caja, *nivel});
    m_nivelCaja.erase(nivel);
}

/// A box gone still runs its loop (what raised it goes on once it ends):
/// the keys that waited for it act after that code, as typed after it.
bool SeguidorTeclas::cajaVolviendo()
{
    const int ahora = nivelBucle();
    m_volviendo.removeIf([ahora](const Volviendo& v) { return !v.caja || ahora <= v.nivel; });
    return !m_volviendo.isEmpty();
}

void SeguidorTeclas::programarPropias()
{
    if ((!m_ruta.propias().hayPropias() && !m_ruta.propias().hayNoEscritas() && m_cola.vacia())
        || m_propiasProgramadas)
        return;
    m_propiasProgramadas = true;
    QMetaObject::invokeMethod(this, &SeguidorTeclas::entregarPropias, Qt::QueuedConnection);
}

namespace {

/// The window widget a key delivered to `receptor` reached.
QWidget* ventanaDe(QObject* receptor)
{
    if (auto* w = qobject_cast<QWidget*>(receptor))
        return w->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() && w->windowHandle() == receptor)
            return w;
    return nullptr;
}

} // namespace

/// In their order, each once no box that came after its key holds the
/// keyboard, the copies of the keys he typed before it there came (or
/// their bound passed), and there is somewhere to deliver it (the window
/// under a box that closed takes the focus back). None expires while it
/// waits: he typed it, however long he reads the box.
void SeguidorTeclas::entregarPropias()
{
    m_propiasProgramadas = false;
    EntregasPropias& propias = m_ruta.propias();
    if (propias.hayPropias() && cajaVolviendo()) {
        QTimer::singleShot(0, this, &SeguidorTeclas::programarPropias);
        return;
    }
    while (propias.hayPropias()) {
        // His pointer before this key goes before it.
        m_cola.soltar();
        if (!propias.hayPropias())
            break;
        if (propias.primeraSinVentana(m_ruta)) {
            propias.primeraNoActua();
            continue;
        }
        if (propias.primeraTrasEnCamino(m_ruta))
            break;
        QObject* receptor = propias.destinoPropia(m_ruta);
        if (!receptor)
            break;
        propias.entregarPropia(receptor, m_ruta);
        // What the window queued on this key (a full box's move at its
        // release) comes before his next key, as in X's order.
        if (QWidget* w = ventanaDe(receptor); w && propias.hayPropias())
            QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
    }
    m_cola.soltar();
    m_ruta.avisarEnCamino();
    avisarNoEscritas();
}

/// What the keys that could no longer act typed, in one box, once none of
/// his keys is on its way, no box is up and he is no longer typing for the
/// window he closed.
void SeguidorTeclas::avisarNoEscritas()
{
    EntregasPropias& propias = m_ruta.propias();
    if (!propias.hayNoEscritas() || QApplication::activeModalWidget())
        return;
    if (m_ruta.hayEnCamino()) {
        QTimer::singleShot(kEnCaminoMs + 1, this, &SeguidorTeclas::programarPropias);
        return;
    }
    if (m_ruta.enMomentoDeSuCierre()) {
        QTimer::singleShot(kSinVerMs + 1, this, &SeguidorTeclas::programarPropias);
        return;
    }
    const QString teclas = propias.tomarNoEscritas();
    MsgBox::Show(LoadResString(teclas.size() == 1 ? 11546 : 11547).arg(teclas), vb::vbExclamation | vb::vbOKOnly,
                 QString(), QApplication::activeWindow());
}

} // namespace OrigenTeclas
