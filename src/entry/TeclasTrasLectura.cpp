#include "TeclasTrasLectura.h"

#include "OrigenTeclas.h"
#include "Reloj.h"
#include "Teclas.h"
#include "TeclasSostenidas.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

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
}

bool TeclasTrasLectura::escrita(const QWidget* w) const
{
    for (const QPointer<QWidget>& caja : m_escritas)
        if (caja && (caja == w || caja->isAncestorOf(w)))
            return true;
    return false;
}

bool TeclasTrasLectura::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress || (m_leidaEn < 0 && m_retenidas.isEmpty()) || !objeto->isWidgetType())
        return false;
    auto* destino = static_cast<QWidget*>(objeto);
    if (destino->window() != m_ventana)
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
    // His characters, and the keys that would erase what the read brought,
    // which had nothing to erase in the empty document he saw; a command
    // (Tab, Esc, a shortcut) acts as it comes.
    const QString texto = tecla->text();
    const bool borra = tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete;
    if ((!borra && (texto.isEmpty() || !texto.front().isPrint()))
        || (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A key that went down before the read is of the document before it; one
    // after the moment answers what he saw.
    const qint64 bajada = OrigenTeclas::pulsadaEn(tecla);
    if (bajada < m_leidaEn || bajada - m_leidaEn > kSinVerMs) {
        if (bajada - m_leidaEn > kSinVerMs)
            olvidar();
        return false;
    }
    // A box the read left alone is his if he was in it or went into it
    // since; the one the read moved the keyboard into holds what the read
    // put there (a due date's default), which he has not seen either.
    QWidget* caja = cajaDeTexto(destino);
    if (caja && !escrita(caja) && (caja == cajaDeTexto(m_antes) || caja != m_puesta))
        return false;
    // Outside the boxes (a grid of his own) it is his, unless the read took
    // the keyboard there from the box he was in.
    if (!caja && !escrita(destino) && (!m_antes || m_antes == destino || m_antes->isAncestorOf(destino)))
        return false;
    // An erasing key is not written where the read filled, and not told:
    // in the document he saw it erased nothing.
    if (borra) {
        m_retenidas.insert(tecla->key(), nullptr);
        return true;
    }
    // The box he was in, while it stands and the read left it alone.
    QWidget* antes = cajaDeTexto(m_antes);
    if (antes && !escrita(antes)) {
        // What the read left there is a default: his key takes its place,
        // as in the empty box he saw.
        antes->setFocus(Qt::OtherFocusReason);
        if (auto* linea = qobject_cast<QLineEdit*>(antes))
            linea->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(antes); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        else if (auto* giro = qobject_cast<QAbstractSpinBox*>(antes))
            giro->selectAll();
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
    QKeyEvent copia(tecla->type(), tecla->key(), tecla->modifiers(), tecla->nativeScanCode(),
                    tecla->nativeVirtualKey(), tecla->nativeModifiers(), tecla->text(), tecla->isAutoRepeat(),
                    ushort(tecla->count()));
    copia.setTimestamp(tecla->timestamp());
    const QEvent* anterior = Teclas::copiaEnEntrega(&copia);
    QCoreApplication::sendEvent(caja, &copia);
    Teclas::copiaEnEntrega(anterior);
}

