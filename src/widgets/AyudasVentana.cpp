/*
 * Builds labels, centres and sizes windows, clears their input controls, matches an image view's
 * zoom to the screen and prints a label's picture. The functions keep no state here; TeclaEscape
 * raises the shared flag gblnActividad, which the inactivity timer reads and lowers. AjustarZoom
 * feeds the text of strResolucionPantalla to dblZoomResolucion, so the format one writes must
 * match the strings the other compares, capital X included.
 */
#include "AyudasVentana.h"

#include "Reloj.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <exception>

namespace Globals {

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& codigo, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    // A label without a code gets no "Tag" property at all, rather than an empty one.
    if (!codigo.isEmpty())
        l->setProperty("Tag", codigo);
    return l;
}

void CentrarFormulario(QWidget* ventana)
{
    if (!ventana)
        return;
    // A window not shown yet takes the size it will show at now, or it would
    // be placed by a default size.
    if (!ventana->isVisible() && !ventana->testAttribute(Qt::WA_Resized))
        ventana->adjustSize();
    // Over the window that opened it; on the screen when none is shown.
    const QWidget* padre = ventana->parentWidget() ? ventana->parentWidget()->window() : nullptr;
    QRect r;
    if (padre && padre->isVisible()) {
        r = padre->frameGeometry();
    } else {
        QScreen* pantalla = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
        if (!pantalla)
            return;
        r = pantalla->geometry();
    }
    // The frame counts the title bar and borders once the window system has added them; before the
    // first show it equals the bare window.
    const QSize tam = ventana->frameGeometry().size();
    // The offset from r's own corner keeps this right on a second monitor: with r starting at 100
    // and 800 wide, a 300 wide window goes to 100 + 500 / 2 = 350.
    ventana->move(r.left() + (r.width() - tam.width()) / 2, r.top() + (r.height() - tam.height()) / 2);
}

void FijarTamano(QWidget* ventana)
{
    if (!ventana || !ventana->layout())
        return;
    // Children come after their parent in the list: read backwards, each
    // layout settles before the one holding it. A hidden part waits until
    // it shows, as it would.
    const QList<QWidget*> hijos = ventana->findChildren<QWidget*>();
    // isVisibleTo asks whether the child would show along with the window, so this works before
    // the window is on screen.
    for (auto h = hijos.crbegin(); h != hijos.crend(); ++h)
        if (QLayout* capa = (*h)->layout(); capa && !(*h)->isWindow() && (*h)->isVisibleTo(ventana))
            capa->activate();
    // Activating a layout that counts as settled does nothing, so it is invalidated first; the
    // size hint read below then includes what the children just settled.
    ventana->layout()->invalidate();
    ventana->layout()->activate();
    ventana->setFixedSize(ventana->sizeHint());
}

void TeclaEscape(int keyCode, QWidget* ventana)
{
    // Any key counts as activity, with or without a window; the inactivity timer sets its counter
    // back to zero at its next tick.
    gblnActividad = true;
    if (keyCode == 27 && ventana)
        ventana->close();
}

void LimpiarControles(QWidget* ventana)
{
    if (!ventana)
        return;
    try {
        for (QWidget* w : ventana->findChildren<QWidget*>()) {
            if (auto* line = qobject_cast<QLineEdit*>(w)) {
                // The line edit inside a combo or a date picker is not a box of its own.
                if (!qobject_cast<QAbstractSpinBox*>(w->parentWidget()) && !w->parentWidget()->inherits("QComboBox"))
                    line->clear();
            } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
                text->clear();
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
                plain->clear();
            } else if (auto* fecha = qobject_cast<QDateTimeEdit*>(w)) {
                fecha->setDateTime(Reloj::ahora());
            } else if (auto* opcion = qobject_cast<QRadioButton*>(w)) {
                // An auto-exclusive group refuses to untick its chosen button, so exclusivity is
                // lifted for the change and then put back as it was, leaving the group with none
                // chosen.
                const bool exclusiva = opcion->autoExclusive();
                opcion->setAutoExclusive(false);
                opcion->setChecked(false);
                opcion->setAutoExclusive(exclusiva);
            } else if (auto* casilla = qobject_cast<QCheckBox*>(w)) {
                casilla->setCheckState(Qt::Unchecked);
            } else if (auto* grid = qobject_cast<fpSpread*>(w)) {
                grid->setMaxRows(0);
            }
        }
    } catch (const std::exception&) {
        // As specified: the first failure ends the clearing without a word.
    }
}

QString strResolucionPantalla()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    // Without a screen the invalid size gives "-1X-1", which matches no known resolution, so
    // AjustarZoom leaves the zoom alone.
    const QSize s = pantalla ? pantalla->geometry().size() : QSize();
    return QString::number(s.width()) + QLatin1Char('X') + QString::number(s.height());
}

// Only exact matches count, and the zoom falls as the screen grows; "1280X800", for one, gives
// back `actual`.
double dblZoomResolucion(const QString& resolucion, double actual)
{
    if (resolucion == QLatin1String("800X600"))
        return 1.4;
    if (resolucion == QLatin1String("1024X768"))
        return 1.1;
    if (resolucion == QLatin1String("1152X864"))
        return 0.99;
    if (resolucion == QLatin1String("1280X1024"))
        return 0.88;
    return actual;
}

void AjustarZoom(QObject* vista)
{
    if (!vista)
        return;
    const double actual = vista->property("Zoom").toDouble();
    const double nuevo = dblZoomResolucion(strResolucionPantalla(), actual);
    // An unlisted resolution returns the very value read above, so the exact comparison holds and
    // the property is not written.
    if (nuevo != actual)
        vista->setProperty("Zoom", nuevo);
}

bool blnAjustarImagen(QPrinter& impresora, const QLabel* imagen)
{
    if (!imagen || imagen->width() <= 0 || imagen->height() <= 0)
        return false;
    const QPixmap dibujo = imagen->pixmap();
    if (dibujo.isNull())
        return false;
    impresora.setCopyCount(1);
    // The shape is the label's, not the picture's, and the cast avoids whole-number division,
    // which would turn 300 / 200 into 1.
    const double r = double(imagen->width()) / imagen->height();
    const QRectF pagina = impresora.pageRect(QPrinter::DevicePixel);
    if (pagina.width() <= 0 || pagina.height() <= 0)
        return false;
    double ancho = pagina.width();
    double alto = pagina.height();
    // The tighter side decides: on a 2000 by 3000 page a label of ratio 2 prints 2000 by 1000, one
    // of ratio 0.5 prints 1500 by 3000.
    if (r >= ancho / alto)
        alto = ancho / r;
    else
        ancho = alto * r;
    QPainter pintor;
    if (!pintor.begin(&impresora))
        return false;
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawPixmap(QRectF(0, 0, ancho, alto), dibujo, QRectF(dibujo.rect()));
    // Ending the painter finishes the print job, so its result is part of the answer.
    return pintor.end();
}

} // namespace Globals
