#include "TeclasTrasLectura.h"

#include "OrigenTeclas.h"
#include "Reloj.h"
#include "TeclaTomada.h"
#include "Teclas.h"
#include "TeclasSostenidas.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QScopedValueRollback>

#include <utility>

namespace {

/// The box a widget that takes text belongs to (a date's or a code's line
/// edit is the date's, the code's); null when it takes none.
QWidget* cajaDeTexto(QWidget* w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return nullptr;
    for (QWidget* padre = w->parentWidget(); padre; padre = padre->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(padre) || qobject_cast<QComboBox*>(padre)) {
            w = padre;
            break;
        }
    if (auto* linea = qobject_cast<QLineEdit*>(w))
        return linea->isReadOnly() ? nullptr : w;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? w : nullptr;
    if (auto* giro = qobject_cast<QAbstractSpinBox*>(w))
        return giro->isReadOnly() ? nullptr : w;
    return nullptr;
}

} // namespace

TeclasTrasLectura::TeclasTrasLectura(QWidget* ventana, std::function<void(const QString& teclas)> avisar)
    : QObject(ventana), m_ventana(ventana), m_avisar(std::move(avisar))
{
    qApp->installEventFilter(this);
}

void TeclasTrasLectura::leyendo()
{
    m_antes = cajaDeTexto(m_ventana->focusWidget());
    // What he did in an earlier read's moment says nothing of this one.
    m_antesTrasSuTecla = false;
}

void TeclasTrasLectura::leida(const QSet<QWidget*>& escritas)
{
    m_leidaEn = Reloj::msTranscurridos();
    m_puesta = cajaDeTexto(m_ventana->focusWidget());
    m_escritas.clear();
    for (QWidget* w : escritas)
        m_escritas.append(w);
}

void TeclasTrasLectura::olvidar()
{
    m_leidaEn = -1;
    m_escritas.clear();
    m_antes = nullptr;
    m_puesta = nullptr;
    m_antesTrasSuTecla = false;
}

bool TeclasTrasLectura::escrita(const QWidget* w) const
{
    for (const QPointer<QWidget>& caja : m_escritas)
        if (caja && (caja == w || caja->isAncestorOf(w)))
            return true;
    return false;
}

void TeclasTrasLectura::vigilarCaja(QObject* objeto, QEvent::Type tipo)
{
    if (!objeto->isWidgetType())
        return;
    auto* caja = static_cast<QWidget*>(objeto);
    if (tipo == QEvent::Show) {
        // A box of the window's raised in the moment after the read: he
        // has seen neither yet.
        if (m_leidaEn >= 0 && !m_caja && caja->isWindow() && caja->isModal() && caja->parentWidget()
            && caja->parentWidget()->window() == m_ventana && Reloj::msTranscurridos() - m_leidaEn <= kSinVerMs)
            m_caja = caja;
        return;
    }
    if (caja != m_caja)
        return;
    m_caja = nullptr;
    // Once it is gone, the keys typed before it act, in order.
    if (!m_trasCaja.empty())
        QMetaObject::invokeMethod(this, [this] { entregarTrasCaja(); }, Qt::QueuedConnection);
}

void TeclasTrasLectura::entregarTrasCaja()
{
    const QScopedValueRollback entregando(m_entregando, true);
    for (const TeclaTrasCaja& t : std::exchange(m_trasCaja, {})) {
        if (!t.caja)
            continue;
        if (t.ocupar)
            ocupar(t.caja);
        reenviar(t.tecla.get(), t.caja);
    }
}

void TeclasTrasLectura::ocupar(QWidget* caja)
{
    // What the read left there is a default: his key takes its place, as
    // in the empty box he saw.
    caja->setFocus(Qt::OtherFocusReason);
    if (auto* linea = qobject_cast<QLineEdit*>(caja))
        linea->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(caja); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* giro = qobject_cast<QAbstractSpinBox*>(caja))
        giro->selectAll();
}

bool TeclasTrasLectura::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Show || evento->type() == QEvent::Hide) {
        vigilarCaja(objeto, evento->type());
        return false;
    }
    if (m_entregando || evento->type() != QEvent::KeyPress || (m_leidaEn < 0 && m_retenidas.isEmpty())
        || !objeto->isWidgetType())
        return false;
    auto* destino = static_cast<QWidget*>(objeto);
    // A key of the moment that reaches a box raised after the read went
    // down before he can have seen it: it is no answer to the box, and acts
    // once the box is gone where it would have gone.
    const bool aLaCaja = m_caja && destino->window() == m_caja;
    if (destino->window() != m_ventana && !aLaCaja)
        return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    // What the program sends itself (a key carried on) was judged as his.
    const bool suya = tecla->spontaneous() || Teclas::delSistema(tecla);
    if (!suya)
        return false;
    // A held key's repeats go where its press went.
    if (TeclasSostenidas::repeticion(tecla)) {
        const auto retenida = m_retenidas.constFind(tecla->key());
        if (retenida == m_retenidas.cend())
            return false;
        if (*retenida)
            reenviar(tecla, *retenida);
        return true;
    }
    m_retenidas.remove(tecla->key());
    // A key that went down before the read is of the document before it; one
    // after the moment answers what he saw.
    const qint64 bajada = OrigenTeclas::pulsadaEn(tecla);
    const bool enElMomento = bajada >= m_leidaEn && bajada - m_leidaEn <= kSinVerMs;
    if (!enElMomento && bajada - m_leidaEn > kSinVerMs)
        olvidar();
    // His characters, and the keys that would erase what the read brought,
    // which had nothing to erase in the empty document he saw; a command
    // (Tab, Esc, a shortcut) acts as it comes. From the box he was in, the
    // read leaving it to him, it takes him where he went himself.
    const QString texto = tecla->text();
    const bool borra = tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete;
    if ((!borra && (texto.isEmpty() || !texto.front().isPrint()))
        || (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // A modifier pressed alone takes him nowhere.
        if (enElMomento && !aLaCaja && !Teclas::modificador(tecla->key()) && m_antes
            && (m_antes == destino || m_antes->isAncestorOf(destino)))
            m_antesTrasSuTecla = true;
        return false;
    }
    if (!enElMomento)
        return false;
    // Where his own key of the moment left him is where he is.
    if (m_antesTrasSuTecla) {
        m_antesTrasSuTecla = false;
        m_antes = m_ventana->focusWidget();
    }
    if (aLaCaja) {
        destino = m_ventana->focusWidget();
        if (!destino)
            destino = m_ventana;
    }
    const auto aplazar = [this, tecla](QWidget* caja, bool ocupa) {
        m_trasCaja.push_back({QPointer<QWidget>(caja), std::unique_ptr<QKeyEvent>(tecla->clone()), ocupa});
        m_retenidas.insert(tecla->key(), nullptr);
        return true;
    };
    // A box the read left alone is his if he was in it or went into it
    // since; the one the read moved the keyboard into holds what the read
    // put there (a due date's default), which he has not seen either.
    QWidget* caja = cajaDeTexto(destino);
    if (caja && !escrita(caja) && (caja == cajaDeTexto(m_antes) || caja != m_puesta))
        return aLaCaja ? aplazar(destino, false) : false;
    // Outside the boxes (a grid of his own, a button his Tab took him to) it
    // is his, unless the read took the keyboard there from the box he was
    // in; so is what the widget he is in lets pass on to the ones around it.
    const bool pasada = m_antes && destino->isAncestorOf(m_antes) && m_ventana->focusWidget() == m_antes;
    if (!caja && !escrita(destino) && (!m_antes || m_antes == destino || m_antes->isAncestorOf(destino) || pasada))
        return aLaCaja ? aplazar(destino, false) : false;
    // An erasing key is not written where the read filled, and not told:
    // in the document he saw it erased nothing.
    if (borra) {
        m_retenidas.insert(tecla->key(), nullptr);
        return true;
    }
    // The box he was in, while it stands and the read left it alone.
    QWidget* antes = cajaDeTexto(m_antes);
    if (antes && !escrita(antes)) {
        if (aLaCaja)
            return aplazar(antes, true);
        ocupar(antes);
        reenviar(tecla, antes);
        m_retenidas.insert(tecla->key(), antes);
        return true;
    }
    m_retenidas.insert(tecla->key(), nullptr);
    m_avisar(texto);
    return true;
}

void TeclasTrasLectura::reenviar(const QKeyEvent* tecla, QWidget* caja)
{
    OrigenTeclas::entregarCopia(caja, *tecla);
}

