#include "Ventanas.h"

#include "MsgBox.h"
#include "Ocupacion.h"
#include "OrigenTeclas.h"
#include "TeclasSostenidas.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QList>
#include <QPointer>
#include <QSpacerItem>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

struct Abrir {
    QString nombre;
    Ventanas::Manejador manejador;
};

QList<Abrir>& cola()
{
    static QList<Abrir> c;
    return c;
}

int guionizado(QDialog& dialogo)
{
    const QString nombre = dialogo.objectName();
    QList<Abrir>& c = cola();
    qsizetype i = 0;
    while (i < c.size() && c.at(i).nombre != nombre)
        ++i;
    MsgBox::Shown registro;
    registro.kind = MsgBox::Kind::Window;
    registro.text = nombre;
    registro.title = dialogo.windowTitle();
    registro.answer = QDialog::Rejected;
    if (i == c.size()) {
        if (MsgBox::strict())
            MsgBox::infraccion(QStringLiteral("no handler queued for the window ") + nombre);
        MsgBox::registrar(registro);
        return QDialog::Rejected;
    }
    const Ventanas::Manejador manejador = c.takeAt(i).manejador;
    QPointer<QDialog> vivo(&dialogo);
    dialogo.show();
    registro.answer = manejador(dialogo);
    if (vivo)
        dialogo.hide();
    MsgBox::registrar(registro);
    return registro.answer;
}

} // namespace

namespace Ventanas {

QWidget* detalle::ventanaDe(const QObject* contexto)
{
    for (const QObject* o = contexto; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

bool ejecutar(QWidget* ventana, const std::function<void()>& fn)
{
    return ManejoFallos::ejecutar(fn, ventana);
}

namespace {
int s_aperturas = 0;
// The window's invisible line that holds its width for the title.
constexpr char kLineaTitulo[] = "_zvi_lineaTitulo";
} // namespace

int aperturas()
{
    return s_aperturas;
}

int anchoTitulo(const QWidget& ventana)
{
    const QString titulo = ventana.windowTitle();
    if (titulo.isEmpty())
        return 0;
    // Window managers draw the title larger and bolder than the window's own
    // type, beside the icon and up to three buttons.
    QFont letra = ventana.font();
    letra.setBold(true);
    letra.setPointSizeF(letra.pointSizeF() * 1.1);
    const QFontMetrics medidas(letra);
    return medidas.horizontalAdvance(titulo) + 8 * medidas.height();
}

void ajustarAlTitulo(QWidget& ventana)
{
    const int ancho = anchoTitulo(ventana);
    if (ancho <= 0)
        return;
    ventana.ensurePolished();
    const int antes = ventana.testAttribute(Qt::WA_Resized) ? ventana.width() : ventana.sizeHint().width();
    const bool fijo = ventana.minimumWidth() == ventana.maximumWidth();
    QSpacerItem* linea = nullptr;
    if (QLayout* disposicion = ventana.layout()) {
        // Through the layout, whose rule gives the window its width (a
        // fixed-size layout, a message box); one invisible line, kept for
        // the next opening.
        const QMargins m = disposicion->contentsMargins();
        const int dentro = std::max(0, ancho - m.left() - m.right());
        linea = reinterpret_cast<QSpacerItem*>(ventana.property(kLineaTitulo).value<quintptr>());
        if (linea && disposicion->indexOf(linea) < 0)
            linea = nullptr; // a layout made again since
        if (linea) {
            linea->changeSize(dentro, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        } else if (auto* columna = qobject_cast<QBoxLayout*>(disposicion);
                   columna && (columna->direction() == QBoxLayout::TopToBottom
                               || columna->direction() == QBoxLayout::BottomToTop)) {
            linea = new QSpacerItem(dentro, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            columna->addSpacerItem(linea);
        } else if (auto* rejilla = qobject_cast<QGridLayout*>(disposicion)) {
            linea = new QSpacerItem(dentro, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            rejilla->addItem(linea, rejilla->rowCount(), 0, 1, std::max(1, rejilla->columnCount()));
        }
        if (linea) {
            ventana.setProperty(kLineaTitulo, QVariant::fromValue(reinterpret_cast<quintptr>(linea)));
            disposicion->invalidate();
            disposicion->activate();
        }
    }
    // A size fixed by the window itself, or one no layout line can widen.
    if (ventana.maximumWidth() < ancho)
        ventana.setMaximumWidth(ancho);
    if (ventana.minimumWidth() < ancho && (fijo || !linea))
        ventana.setMinimumWidth(ancho);
    if (ventana.testAttribute(Qt::WA_Resized) && ventana.width() < ancho)
        ventana.resize(ancho, ventana.height());
    const int despues = ventana.testAttribute(Qt::WA_Resized) ? ventana.width() : ventana.sizeHint().width();
    if (ventana.testAttribute(Qt::WA_Moved) && despues > antes)
        ventana.move(ventana.x() - (despues - antes) / 2, ventana.y());
}

int modal(QDialog& dialogo)
{
    ++s_aperturas;
    ajustarAlTitulo(dialogo);
    // The key that opened it, held, is no key of its own.
    TeclasSostenidas::soloSusTeclas(dialogo);
    OrigenTeclas::formularioModal(dialogo);
    QPointer<QWidget> anterior = QApplication::activeWindow();
    if (!anterior && dialogo.parentWidget())
        anterior = dialogo.parentWidget()->window();
    int resultado = QDialog::Rejected;
    {
        const Ocupacion::Dialogo abierto(&dialogo);
        resultado = MsgBox::scripted() ? guionizado(dialogo) : dialogo.exec();
    }
    // A window manager need not give the focus back to the window under a
    // closed one: without it that window's keys (Alt and a menu's letter)
    // wait for a click.
    QWidget* activa = QApplication::activeWindow();
    if (anterior && anterior != &dialogo && anterior->isVisible()
        && (!activa || activa == &dialogo || !activa->isVisible()))
        anterior->activateWindow();
    return resultado;
}

void alAbrir(const QString& objectName, Manejador manejador)
{
    cola().append({objectName, std::move(manejador)});
}

int pendientes()
{
    return int(cola().size());
}

void olvidar()
{
    cola().clear();
}

} // namespace Ventanas
