#include "OrigenTeclas.h"

#include "Reloj.h"
#include "SeguidorTeclas.h"
#include "Teclas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qwindow_p.h>

namespace OrigenTeclas {

namespace {
constexpr char kCajaDelPrograma[] = "zviCajaDelPrograma";
constexpr char kFormularioModal[] = "zviFormularioModal";
} // namespace

void seguir()
{
    SeguidorTeclas::instancia(true);
    Teclas::fijarPulsadaEn([](const QEvent* e) {
        const bool tecla = e && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease);
        return tecla ? pulsadaEn(static_cast<const QKeyEvent*>(e)) : Reloj::msTranscurridos();
    });
}

void cajaDelPrograma(QWidget& caja)
{
    caja.setProperty(kCajaDelPrograma, true);
}

void formularioModal(QWidget& ventana)
{
    ventana.setProperty(kFormularioModal, true);
}

QWidget* cajaArriba()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && !modal->property(kFormularioModal).toBool() ? modal : nullptr;
}

bool esFormularioModal(const QWindow* ventana)
{
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == ventana)
            return w->property(kFormularioModal).toBool();
    return false;
}

Entrega::Entrega(QObject*& receptor, QEvent* evento)
{
    SeguidorTeclas* s = SeguidorTeclas::instancia(false);
    if (!s || !receptor)
        return;
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (Teclas::delSistema(evento)) {
            m_suya = true;
            s->ruta().suyaEnCurso(1);
        }
        break;
    default:
        break;
    }
    // The click his shortcut made comes after the keys he typed before it.
    if (evento->type() == QEvent::Timer && s->ruta().clicEspera(receptor)) {
        m_atendida = true;
        return;
    }
    if (evento->type() == QEvent::Shortcut) {
        s->ruta().atajo();
        m_atajo = receptor;
        return;
    }
    if (s->cola().soltando(evento)) {
        if (evento->type() == QEvent::MouseButtonPress && receptor->isWindowType())
            m_escribe = static_cast<QWindow*>(receptor);
        return;
    }
    if (delSistema(*s, receptor, evento) || deCaja(*s, receptor, evento) || deAtajo(*s, receptor, evento))
        return;
    deTecla(*s, receptor, evento);
}

/// His pointer, his wheel and the window manager's close.
bool Entrega::delSistema(SeguidorTeclas& s, QObject* receptor, QEvent* evento)
{
    const auto tipo = evento->type();
    switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    if (!evento->spontaneous() || !receptor->isWindowType())
        return true;
    auto* ventana = static_cast<QWindow*>(receptor);
    // A close the program itself asks for (a dialog's done) comes through
    // the window system too, in its own step.
    if (tipo == QEvent::Close && QWindowPrivate::get(ventana)->inClose)
        return true;
    if (s.cola().retenerDelSistema(ventana, evento)) {
        m_atendida = true;
        return true;
    }
    if (tipo == QEvent::MouseButtonPress) {
        s.ruta().clic();
        m_escribe = ventana;
    }
    if (tipo == QEvent::Close) {
        m_cierre = ventana;
        m_cerrando = receptor;
        s.ruta().cierra(receptor);
    }
    return true;
}

/// A box shown or hidden.
bool Entrega::deCaja(SeguidorTeclas& s, QObject* receptor, const QEvent* evento)
{
    if (!receptor->isWidgetType() || !static_cast<QWidget*>(receptor)->isModal())
        return false;
    auto* caja = static_cast<QWidget*>(receptor);
    // A box closed: what waited for it may go.
    if (evento->type() == QEvent::Hide) {
        s.cajaIda(caja);
        s.ruta().cajaIda(caja);
        s.programarPropias();
        return true;
    }
    if (evento->type() == QEvent::Show) {
        s.cajaVista(caja);
        if (caja->property(kCajaDelPrograma).toBool())
            s.ruta().cajaVista(caja);
        s.cola().cajaVista(caja);
        return true;
    }
    return false;
}

/// Qt asks whether a key is a shortcut.
bool Entrega::deAtajo(SeguidorTeclas& s, QObject* receptor, QEvent* evento)
{
    if (evento->type() != QEvent::ShortcutOverride)
        return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    // The window system's, while keys before it are on their way: taken as a
    // key, no shortcut now. A copy's press: Qt judged its key as it came
    // (unless it waited), and a modifier's copy taken for a new press of it
    // would undo what that press did (Alt alone).
    const bool comoTecla = evento->spontaneous()
        ? receptor->isWindowType() && s.ruta().retenerAtajo(static_cast<QWindow*>(receptor), tecla)
        : s.ruta().yaJuzgada(tecla);
    if (comoTecla) {
        evento->accept();
        m_atendida = true;
    }
    return true;
}

/// A key: the window system's reaching its window first, then a widget,
/// or the layer's copy of it.
void Entrega::deTecla(SeguidorTeclas& s, QObject*& receptor, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease)
        return;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->nativeScanCode() == 0)
        return;
    if (!receptor->isWindowType())
        alcanzada(s, receptor, tecla);
    else if (evento->spontaneous())
        original(s, receptor, tecla);
    else if (tecla->timestamp() == 0)
        copia(s, receptor, tecla);
}

/// A widget got the key: the layer let it go on.
void Entrega::alcanzada(SeguidorTeclas& s, QObject* receptor, const QKeyEvent* tecla)
{
    s.registro().alcanza(tecla);
    // Taken for the layer's as it reached its window, it is the window
    // system's key after all: what follows his keys sees it as his.
    if (Teclas::tomadaPorLaCapa(tecla)) {
        m_tomada = true;
        m_anteriorTomada = Teclas::tomadaEnEntrega(nullptr);
    }
    auto* w = qobject_cast<QWidget*>(receptor);
    QWindow* ventana = w ? w->window()->windowHandle() : nullptr;
    if (!ventana)
        return;
    // The program left his key to the layer, which the last key showed
    // listening: it listens no longer (the screen reader stopped), and the
    // key is taken as without it, before the widget acts on it (one typed
    // into a box in its moment would answer it).
    if (tecla->spontaneous() && s.registro().capaActiva() && s.ruta().tomarAntesDeCaja(ventana, *tecla, false)) {
        m_atendida = true;
        return;
    }
    // Where it leaves the focus (a full box moves on at its release) is
    // where he is typing.
    m_escribe = ventana;
}

/// Each key of the window system reaches its window first.
void Entrega::original(SeguidorTeclas& s, QObject* receptor, QKeyEvent* tecla)
{
    const auto x = s.registro().vista(tecla);
    if (!x)
        return;
    s.registro().entra(tecla, *x, receptor);
    m_original = true;
    // Whoever follows the keys before the layer takes this one waits for
    // its copy.
    if (s.registro().capaActiva()) {
        m_tomada = true;
        m_anteriorTomada = Teclas::tomadaEnEntrega(tecla);
    }
}

/// The layer's copy: the window system's key again, late.
void Entrega::copia(SeguidorTeclas& s, QObject*& receptor, QKeyEvent* tecla)
{
    RutaCopias& ruta = s.ruta();
    const auto t = ruta.copia(tecla);
    if (!t)
        return;
    tecla->setTimestamp(t->x.instante);
    m_copia = true;
    const RutaCopias::Ruta r = ruta.ruta(*t, static_cast<QWindow*>(receptor), tecla->type());
    using Via = RutaCopias::Ruta::Via;
    switch (r.via) {
    case Via::Ninguna:
        ruta.propias().noActua(*t);
        m_atendida = true;
        return;
    case Via::TrasCaja:
        // Typed for a window whose close he asked for, as its question
        // showed: there, once it has the keyboard back (answered No).
        if (t->debajo && ruta.cierraEnCurso(t->debajo)) {
            ruta.propias().retener(*t, t->debajo, true);
            m_atendida = true;
            return;
        }
        // A shortcut is judged once its window has the keyboard back.
        ruta.propias().retener(*t, receptor,
                               tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        m_atendida = true;
        return;
    case Via::TrasClic: {
        TeclaTomada suya = *t;
        suya.en = r.a;
        ruta.propias().retener(suya, receptor,
                               tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        m_atendida = true;
        return;
    }
    case Via::AlSiguiente:
        ruta.propias().retener(*t, nullptr);
        m_atendida = true;
        return;
    case Via::DondeBajo:
        // What it does there leaves his caret where he put it.
        m_suFoco = QApplication::focusWidget();
        m_desviada = true;
        m_anteriorCae = ruta.caeEn(static_cast<QWidget*>(r.a));
        receptor = r.a;
        break;
    case Via::Widget:
    case Via::AlFoco:
        receptor = r.a;
        break;
    case Via::Suya:
        break;
    }
    const bool pulsada = tecla->type() == QEvent::KeyPress;
    ruta.anotarPulsada(*t, r, receptor, pulsada);
    m_anterior = Teclas::copiaEnEntrega(tecla);
    if (pulsada) {
        m_pulsada = true;
        m_anteriorCopia = ruta.entregando(tecla, t->porJuzgar, t->desde);
    }
}

Entrega::~Entrega()
{
    if (m_suya)
        if (SeguidorTeclas* s = SeguidorTeclas::instancia(false))
            s->ruta().suyaEnCurso(-1);
    if (m_cierre && m_cierre->isVisible())
        if (SeguidorTeclas* s = SeguidorTeclas::instancia(false))
            s->ruta().noCerro(m_cerrando);
    if (m_copia)
        finCopia();
    if (m_tomada)
        Teclas::tomadaEnEntrega(m_anteriorTomada);
    if (m_original)
        finOriginal();
    if (m_escribe || m_atajo)
        if (SeguidorTeclas* s = SeguidorTeclas::instancia(false)) {
            if (m_escribe)
                s->ruta().escribe(m_escribe);
            // A button his shortcut pressed clicks once its press has shown.
            if (auto* boton = qobject_cast<QAbstractButton*>(m_atajo.data()); boton && boton->isDown())
                s->ruta().clicPendiente(boton);
        }
}

void Entrega::finCopia()
{
    SeguidorTeclas* s = SeguidorTeclas::instancia(false);
    if (!m_atendida) {
        Teclas::copiaEnEntrega(m_anterior);
        if (m_pulsada && s)
            s->ruta().entregada(m_anteriorCopia);
    }
    if (s) {
        if (m_desviada)
            s->ruta().caeEn(m_anteriorCae);
        s->ruta().avisarEnCamino();
    }
    // A full box moving on as the key lands there does not take the caret
    // from the box his click put it in.
    if (m_suFoco && m_suFoco->isVisible() && QApplication::focusWidget() != m_suFoco
        && !cajaArriba())
        m_suFoco->setFocus(Qt::MouseFocusReason);
    // His pointer after this key may go now, and a box's keyboard that
    // waited for it.
    if (s) {
        s->ruta().soltarActivacionDeCaja();
        s->cola().soltar();
    }
}

/// No widget had it: the layer took it, and its copy comes later.
void Entrega::finOriginal()
{
    SeguidorTeclas* s = SeguidorTeclas::instancia(false);
    if (!s)
        return;
    const auto o = s->registro().sale();
    if (!o)
        return;
    if (!o->alcanzo)
        s->ruta().tomada(o->x, o->evento, o->ventana);
    else if (o->x.pulsada)
        s->ruta().atajoJuzgado();
}

QWidget* dondeCae()
{
    SeguidorTeclas* s = SeguidorTeclas::instancia(false);
    return s ? s->ruta().cae() : nullptr;
}

void revisar()
{
    if (SeguidorTeclas* s = SeguidorTeclas::instancia(false)) {
        s->ruta().soltarActivacionDeCaja();
        s->cola().soltar();
        // The keys that could no longer act, once his moment is over.
        if (s->ruta().propias().hayNoEscritas())
            s->programarPropias();
    }
}

void movidoPorSuTecla(const QWidget& ventana)
{
    if (SeguidorTeclas* s = SeguidorTeclas::instancia(false))
        if (const QWindow* v = ventana.window()->windowHandle())
            s->ruta().escribe(v);
}

bool clicEspera(const QObject* boton)
{
    const SeguidorTeclas* s = SeguidorTeclas::instancia(false);
    return s && s->ruta().clicEspera(boton);
}

qint64 pulsadaEn(const QKeyEvent* tecla)
{
    if (const SeguidorTeclas* s = SeguidorTeclas::instancia(false))
        if (const auto desde = s->ruta().desdeCopia(tecla))
            return *desde;
    return Reloj::msTranscurridos();
}

bool abajo(quint32 codigo)
{
    const SeguidorTeclas* s = SeguidorTeclas::instancia(false);
    return s && s->registro().abajo(codigo);
}

} // namespace OrigenTeclas
