/*
 * Answers questions about held keys by passing them to Pulsaciones, and keeps from a box the
 * repeats of keys pressed outside it. soloSusTeclas starts the following of keys, then hangs one
 * filter on the application. For a key press bound for the box or a widget inside it, that filter
 * asks repeticionAjena, and a true answer swallows the press.
 */
#include "TeclasSostenidas.h"

#include "Pulsaciones.h"
#include "Teclas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

/// Keeps from one box (the parent) the repeats of keys held down elsewhere.
class SoloSuyas : public QObject {
public:
    // Being a child of the box, the filter goes when the box does, so `m_caja` does not outlast
    // what it refers to.
    explicit SoloSuyas(QWidget& caja) : QObject(&caja), m_caja(caja) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* receptor, QEvent* evento) override
    {
        // Its widget with the focus takes the key from its window.
        if (evento->type() != QEvent::KeyPress || !receptor->isWidgetType() || !dentro(static_cast<QWidget*>(receptor)))
            return false;
        return TeclasSostenidas::repeticionAjena(static_cast<const QKeyEvent*>(evento), m_caja);
    }

private:
    bool dentro(const QWidget* w) const { return w && (w == &m_caja || m_caja.isAncestorOf(w)); }

    QWidget& m_caja;
};

} // namespace

namespace TeclasSostenidas {

void seguir()
{
    Pulsaciones::seguir();
}

bool repeticion(const QKeyEvent* tecla)
{
    return Pulsaciones::repeticion(tecla);
}

QWidget* pulsadaEn(const QKeyEvent* tecla)
{
    const Pulsaciones::Pulsada p = Pulsaciones::de(tecla);
    // Null unless the press has a known origin that still exists and is a widget; repeticionAjena
    // takes that null as foreign.
    return p.origen == Pulsaciones::Origen::En && p.en && p.en->isWidgetType() ? static_cast<QWidget*>(p.en) : nullptr;
}

quint64 pulsacion(const QKeyEvent* tecla)
{
    return Pulsaciones::pulsacion(tecla);
}

bool sigueAbajo(quint64 pulsacion)
{
    return Pulsaciones::sigueAbajo(pulsacion);
}

bool repeticionAjena(const QKeyEvent* tecla, const QWidget& caja)
{
    // A first press is no repeat, so it passes wherever the focus was.
    if (!repeticion(tecla))
        return false;
    const QWidget* origen = pulsadaEn(tecla);
    return !origen || (origen != &caja && !caja.isAncestorOf(origen));
}

void soloSusTeclas(QWidget& caja)
{
    seguir();
    // A window opened again keeps its one filter.
    const QString nombre = QStringLiteral("soloSusTeclas");
    // Only direct children are searched, so a filter on a box nested in this one does not count as
    // its own.
    if (caja.findChild<QObject*>(nombre, Qt::FindDirectChildrenOnly))
        return;
    (new SoloSuyas(caja))->setObjectName(nombre);
}

bool modificador(const QKeyEvent* tecla)
{
    return Teclas::modificador(tecla->key());
}

} // namespace TeclasSostenidas
