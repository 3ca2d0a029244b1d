#include "Ventanas.h"

#include "MsgBox.h"
#include "Ocupacion.h"

#include <QDialog>
#include <QList>
#include <QPointer>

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
} // namespace

int aperturas()
{
    return s_aperturas;
}

int modal(QDialog& dialogo)
{
    ++s_aperturas;
    const Ocupacion::Dialogo abierto(&dialogo);
    if (MsgBox::scripted())
        return guionizado(dialogo);
    return dialogo.exec();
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
