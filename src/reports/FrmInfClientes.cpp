/*
 * Asks for the order of the customers report and prints it. The index of the checked option, 0 to
 * 2, is the only state, and it goes to CInformes as it is. A failure ends in a message box, and
 * the window stays open after a report.
 */
#include "FrmInfClientes.h"

#include "CInformes.h"
#include "Failure.h"
#include "MsgBox.h"
#include "OpcionesInforme.h"
#include "PunteroEspera.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "Ventanas.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmInfClientes::FrmInfClientes(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmInfClientes"));
    setWindowTitle(LoadResString(10634));
    LblClientes = new QLabel(LoadResString(10635), this);
    LblClientes->setObjectName(QStringLiteral("LblClientes"));
    QFont negrita = LblClientes->font();
    negrita.setBold(true);
    LblClientes->setFont(negrita);
    LblDesc = new QLabel(LoadResString(10636), this);
    LblDesc->setObjectName(QStringLiteral("LblDesc"));

    auto* fra = new QGroupBox(LoadResString(10637), this);
    fra->setObjectName(QStringLiteral("fraParametros"));
    auto* opciones = new QVBoxLayout(fra);
    // The position here is the order number the report receives, so moving a text changes what its
    // option prints: the third one, index 2, prints with order 2.
    const int textos[3] = {10638, 10639, 11312};
    for (int i = 0; i < 3; ++i) {
        OptOrdenacion[i] = new QRadioButton(LoadResString(textos[i]), fra);
        OptOrdenacion[i]->setObjectName(QStringLiteral("OptOrdenacion(%1)").arg(i));
        opciones->addWidget(OptOrdenacion[i]);
    }
    OptOrdenacion[0]->setChecked(true);

    CmdAceptar = new QPushButton(LoadResString(10001), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(LoadResString(10002), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    for (QPushButton* b : {CmdAceptar, CmdCancelar}) {
        // Without auto-default, moving the focus to Cancel does not make it the default button,
        // and the one set below keeps that role.
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }
    // Enter on an option prints in that order.
    CmdAceptar->setDefault(true);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(LblClientes);
    todo->addWidget(LblDesc);
    todo->addWidget(fra);
    todo->addLayout(botones);
    // The window always takes the size its layout asks for, so longer texts widen it and the user
    // cannot resize it.
    todo->setSizeConstraint(QLayout::SetFixedSize);

    Ventanas::conectar(CmdAceptar, &QPushButton::clicked, this, &FrmInfClientes::CmdAceptar_Click);
    Ventanas::conectar(CmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void FrmInfClientes::CmdAceptar_Click()
{
    // Stays at 0, the option checked by the constructor, if none is found checked.
    int orden = 0;
    for (int i = 0; i < 3; ++i)
        if (OptOrdenacion[i]->isChecked())
            orden = i;
    try {
        // Destroyed when the try block is left, so the wait pointer does not last into the message
        // box.
        PunteroEspera espera;
        CInformes(this).InfClientesActRpt(orden);
    } catch (const Failure& f) {
        MsgBox::Show(OpcionesInforme::errorImpresion(f, true), vb::vbCritical, windowTitle(), this);
    }
}

void FrmInfClientes::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}
