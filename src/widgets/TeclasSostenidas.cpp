#include "TeclasSostenidas.h"

#include "Teclas.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class Seguimiento : public QObject {
public:
    explicit Seguimiento(QObject* padre) : QObject(padre)
    {
        qApp->installEventFilter(this);
        // A key let go while another program has the keyboard is never
        // told to this one.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
            if (estado != Qt::ApplicationActive)
                m_pulsadas.clear();
        });
        // Nor is a key let go over a window a box blocks: a key that went
        // down in another window counts as held no more once a box takes
        // the keyboard.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* ahora) {
            if (!ahora || ahora->modality() == Qt::NonModal)
                return;
            for (auto p = m_pulsadas.begin(); p != m_pulsadas.end();) {
                if (p->en && p->en->window()->windowHandle() != ahora)
                    p = m_pulsadas.erase(p);
                else
                    ++p;
            }
        });
    }

    struct Pulsada {
        QPointer<QWidget> en;
    };
    /// The press the window system is delivering now, and what it was.
    struct Actual {
        const QKeyEvent* evento = nullptr;
        int tecla = 0;
        quint64 instante = 0;
        bool repeticion = false;
    };

    QHash<int, Pulsada> m_pulsadas;
    /// The last key let go: a press of it with its time stamp is its
    /// repeat, pressed where it was.
    int m_teclaSoltada = 0;
    quint64 m_instanteSoltada = 0;
    Pulsada m_soltada;
    Actual m_actual;

    bool esActual(const QKeyEvent* e) const
    {
        return e == m_actual.evento && e->key() == m_actual.tecla && e->timestamp() == m_actual.instante;
    }

protected:
    bool eventFilter(QObject* receptor, QEvent* evento) override
    {
        // Each key of the window system reaches its window first, once; it
        // goes on from there to the widget with the focus.
        const auto tipo = evento->type();
        if ((tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease) || !receptor->isWindowType())
            return false;
        if (Teclas::tomadaPorLaCapa(evento))
            return false;
        const auto* e = static_cast<const QKeyEvent*>(evento);
        if (tipo == QEvent::KeyRelease) {
            m_actual = {};
            m_soltada = m_pulsadas.value(e->key());
            if (!e->isAutoRepeat())
                m_pulsadas.remove(e->key());
            m_teclaSoltada = e->key();
            m_instanteSoltada = e->timestamp();
            return false;
        }
        const bool deSoltada = e->timestamp() != 0 && e->key() == m_teclaSoltada && e->timestamp() == m_instanteSoltada;
        const bool repetida = e->isAutoRepeat() || m_pulsadas.contains(e->key()) || deSoltada;
        m_actual = {e, e->key(), e->timestamp(), repetida};
        if (!m_pulsadas.contains(e->key()))
            m_pulsadas.insert(e->key(), repetida ? (deSoltada ? m_soltada : Pulsada{}) : Pulsada{QApplication::focusWidget()});
        return false;
    }
};

/// Keeps from one box (the parent) the repeats of keys held down elsewhere.
class SoloSuyas : public QObject {
public:
    explicit SoloSuyas(QWidget& caja) : QObject(&caja), m_caja(caja) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* receptor, QEvent* evento) override
    {
        // Its widget with the focus takes the key from its window, as the
        // held keys were followed there.
        if (evento->type() != QEvent::KeyPress || !receptor->isWidgetType() || !dentro(static_cast<QWidget*>(receptor)))
            return false;
        const auto* e = static_cast<const QKeyEvent*>(evento);
        return TeclasSostenidas::repeticion(e) && !dentro(TeclasSostenidas::pulsadaEn(e));
    }

private:
    bool dentro(const QWidget* w) const { return w && (w == &m_caja || m_caja.isAncestorOf(w)); }

    QWidget& m_caja;
};

Seguimiento* seguimiento()
{
    static QPointer<Seguimiento> s;
    if (!s && qApp)
        s = new Seguimiento(qApp);
    return s;
}

} // namespace

namespace TeclasSostenidas {

void seguir()
{
    seguimiento();
}

bool repeticion(const QKeyEvent* tecla)
{
    if (tecla->isAutoRepeat())
        return true;
    const Seguimiento* s = seguimiento();
    return s && s->esActual(tecla) && s->m_actual.repeticion;
}

QWidget* pulsadaEn(const QKeyEvent* tecla)
{
    const Seguimiento* s = seguimiento();
    if (!s)
        return nullptr;
    const auto p = s->m_pulsadas.constFind(tecla->key());
    return p == s->m_pulsadas.cend() ? nullptr : p->en.data();
}

void soloSusTeclas(QWidget& caja)
{
    seguimiento();
    new SoloSuyas(caja);
}

bool modificador(const QKeyEvent* tecla)
{
    return Teclas::modificador(tecla->key());
}

} // namespace TeclasSostenidas
