/*
 * Answers MsgBox's requests with modal Qt dialogs. Each request builds its dialog on the stack,
 * over the window parentOr picks, runs it to the end and turns the outcome into a plain value, so
 * nothing is kept between calls. Message and input boxes are adjusted by Ventanas,
 * TeclasSostenidas and OrigenTeclas before exec(); the three file requests only set options on a
 * DialogoFichero and leave running it to elegir().
 */
#include "DialogosQt.h"

#include "DialogoFichero.h"
#include "OrigenTeclas.h"
#include "TeclasSostenidas.h"
#include "Ventanas.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace {

// A box stands over its window only when that window is on screen: over one
// not shown yet (the logon while it loads) it would open where that window
// happens to lie; without one it opens centred on the screen.
QWidget* parentOr(QWidget* parent)
{
    if (parent && parent->window()->isVisible())
        return parent;
    // With no active window this is null, and the dialog gets no parent.
    return QApplication::activeWindow();
}

// A text taller than the box may be on the screen (a long list: the reads
// refused together) scrolls inside it: the box and its buttons stay on the
// screen, every line in it.
void enrollarSiNoCabe(QMessageBox& box)
{
    // Found by the object name Qt gives the label inside its own box; if the label or the grid is
    // not found, the box stays as Qt lays it out.
    auto* texto = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* rejilla = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* pantalla = box.screen();
    if (!texto || !rejilla || !pantalla)
        return;
    // The style's font must be applied first, or the size hint below would measure another one.
    box.ensurePolished();
    // Half the free height is the limit: with 1000 pixels free, a text of 480 stays a plain label
    // and one of 600 scrolls in an area 500 high.
    const int alto = pantalla->availableGeometry().height() / 2;
    if (texto->sizeHint().height() <= alto)
        return;
    auto* rollo = new QScrollArea(&box);
    rollo->setObjectName(QStringLiteral("rolloTexto"));
    rollo->setFrameShape(QFrame::NoFrame);
    rollo->setWidgetResizable(true);
    rollo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // replaceWidget hands back the label's old layout item, which the caller owns. Deleting it
    // leaves the label alive for setWidget, which makes it the scroll area's child.
    delete rejilla->replaceWidget(texto, rollo);
    rollo->setWidget(texto);
    // There is no horizontal bar, so the width must hold the text and the vertical bar, with one
    // character to spare.
    rollo->setMinimumWidth(texto->sizeHint().width() + rollo->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                           + texto->fontMetrics().averageCharWidth());
    rollo->setFixedHeight(alto);
}

} // namespace

void DialogosQt::instalar()
{
    static DialogosQt presentador;
    // MsgBox is given a bare pointer; the static object lives until the program exits, and a
    // second call hands over the same one.
    MsgBox::fijarPresentador(&presentador);
}

int DialogosQt::mensaje(const QString& text, int style, const QString& caption, QWidget* parent)
{
    QMessageBox box(parentOr(parent));
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon bits are compared as one masked value, not tested bit by bit; the buttons are read
    // from the same `style` by MsgBox.
    switch (style & 0x70) {
    case vb::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vb::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vb::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vb::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const QList<int> all = MsgBox::botones(style);
    QList<std::pair<QPushButton*, int>> buttons;
    for (const int b : all) {
        const auto role = (b == vb::vbCancel || b == vb::vbNo) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(MsgBox::textoBoton(b), role);
        buttons.append({button, b});
        if (b == MsgBox::botonPredeterminado(style))
            box.setDefaultButton(button);
        // Escape means Cancel where there is one, else No: with Yes, No and Cancel it is Cancel,
        // with Yes and No it is No.
        if (b == vb::vbCancel || (b == vb::vbNo && !all.contains(vb::vbCancel)))
            box.setEscapeButton(button);
    }
    // Comes after setText, as it measures the label, and before exec(), as it rebuilds the layout.
    enrollarSiNoCabe(box);
    Ventanas::ajustarAlTitulo(box);
    TeclasSostenidas::soloSusTeclas(box);
    OrigenTeclas::cajaDelPrograma(box);
    box.exec();
    // exec() does not return the vb value for buttons added by text and role, so the answer is
    // looked up by the button clicked.
    for (const auto& [button, value] : buttons)
        if (box.clickedButton() == button)
            return value;
    // Reached when the box ended without a click on one of its buttons, such as when code closed
    // it.
    return all.contains(vb::vbCancel) ? vb::vbCancel : MsgBox::botonPredeterminado(style);
}

QString DialogosQt::entrada(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok,
                            QWidget* parent)
{
    QInputDialog dialogo(parentOr(parent));
    dialogo.setWindowTitle(caption);
    dialogo.setLabelText(prompt);
    dialogo.setTextEchoMode(QLineEdit::Normal);
    dialogo.setTextValue(defaultText);
    Ventanas::ajustarAlTitulo(dialogo);
    TeclasSostenidas::soloSusTeclas(dialogo);
    OrigenTeclas::cajaDelPrograma(dialogo);
    const bool accepted = dialogo.exec() == QDialog::Accepted;
    const QString text = dialogo.textValue();
    if (ok)
        *ok = accepted;
    // A cancel and an accepted empty text both come back empty; only `ok` tells them apart.
    return accepted ? text : QString();
}

QString DialogosQt::abrirFichero(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                                 const QString& filtroElegido)
{
    DialogoFichero dialogo(parentOr(parent), caption, dir, filter);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (!filtroElegido.isEmpty())
        dialogo.selectNameFilter(filtroElegido);
    return dialogo.elegir();
}

QString DialogosQt::guardarFichero(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                                   bool confirmar)
{
    DialogoFichero dialogo(parentOr(parent), caption, dir, filter);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's option is the negative one, hence the inversion: `confirmar` true leaves Qt's overwrite
    // question on.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, !confirmar);
    return dialogo.elegir();
}

QString DialogosQt::carpeta(const QString& caption, const QString& dir, QWidget* parent)
{
    DialogoFichero dialogo(parentOr(parent), caption, dir, QString());
    dialogo.setFileMode(QFileDialog::Directory);
    // Qt heeds this option only in Directory mode, set just above.
    dialogo.setOption(QFileDialog::ShowDirsOnly, true);
    return dialogo.elegir();
}
