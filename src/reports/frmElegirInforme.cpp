/*
 * Offers two reports as buttons and opens the option window of the one clicked, modally and as a
 * child of this dialog. The constructor wires the clicks to the two handlers, which leave the
 * chooser itself untouched; the cancel button rejects it. Mouse movement over the report buttons
 * passes through eventFilter before the buttons see it.
 */
#include "frmElegirInforme.h"

#include "AyudasVentana.h"
#include "FrmInfClientes.h"
#include "FrmInfTalones.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "Ventanas.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

frmElegirInforme::frmElegirInforme(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmElegirInforme"));
    setWindowTitle(LoadResString(10581));
    cmdInformeTalones = new QPushButton(LoadResString(10599), this);
    cmdInformeTalones->setObjectName(QStringLiteral("cmdInformeTalones"));
    cmdInformeBene = new QPushButton(LoadResString(10598), this);
    cmdInformeBene->setObjectName(QStringLiteral("cmdInformeBene"));
    CmdCancelar = new QPushButton(LoadResString(10002), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    for (QPushButton* b : {cmdInformeTalones, cmdInformeBene}) {
        b->setFlat(true);
        b->setMinimumWidth(260);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        b->installEventFilter(this);
    }
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one that does not have the focus.
    for (QPushButton* b : {cmdInformeTalones, cmdInformeBene, CmdCancelar}) {
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(cmdInformeTalones);
    todo->addWidget(cmdInformeBene);
    todo->addSpacing(8);
    todo->addLayout(botones);
    // Ties the dialog to the layout's size hint, so the texts loaded above decide its size and the
    // user cannot change it.
    todo->setSizeConstraint(QLayout::SetFixedSize);

    Ventanas::conectar(cmdInformeTalones, &QPushButton::clicked, this, &frmElegirInforme::cmdInformeTalones_Click);
    Ventanas::conectar(cmdInformeBene, &QPushButton::clicked, this, &frmElegirInforme::cmdInformeBene_Click);
    Ventanas::conectar(CmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // The final size has to be settled before the window is positioned on the next line.
    adjustSize();
    Globals::CentrarFormulario(this);
}

void frmElegirInforme::cmdInformeTalones_Click()
{
    // Lives on the stack: it is destroyed when the handler returns, and its destructor takes it
    // off this dialog's list of children, so it is not deleted twice.
    FrmInfTalones opciones(this);
    Ventanas::modal(opciones);
}

void frmElegirInforme::cmdInformeBene_Click()
{
    FrmInfClientes opciones(this);
    Ventanas::modal(opciones);
}

bool frmElegirInforme::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* b = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::Enter)
            b->setFlat(false);
        else if (event->type() == QEvent::Leave)
            b->setFlat(true);
    }
    // Passed on rather than consumed: returning true here would keep the button from handling its
    // own enter and leave events.
    return QDialog::eventFilter(watched, event);
}

void frmElegirInforme::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}
