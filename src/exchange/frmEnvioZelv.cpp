/*
 * Asks whether a written file is sent now or later, and keeps the answer as "1" or "0". The button
 * and the close box both read the marked option, while Esc answers "0" whatever is marked. Since
 * Qt passes the close box on to `reject` as well, `m_cerrando` tells `reject` which of the two it
 * is serving.
 */
#include "frmEnvioZelv.h"

#include "AyudasVentana.h"
#include "SinEspacio.h"
#include "Ventanas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

frmEnvioZelv::frmEnvioZelv(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmEnvioZelv"));
    setWindowTitle(QStringLiteral("Envío de fichero a Zelvarone"));

    auto* marco = new QGroupBox(this);
    marco->setObjectName(QStringLiteral("Frame1"));
    Picture1 = new QLabel(marco);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    LblRemesa = new QLabel(QStringLiteral("Envío de fichero a Zelvarone"), marco);
    LblRemesa->setObjectName(QStringLiteral("LblRemesa"));
    QFont negrita = LblRemesa->font();
    negrita.setBold(true);
    LblRemesa->setFont(negrita);
    auto* cabecera = new QHBoxLayout(marco);
    cabecera->addWidget(Picture1);
    cabecera->addWidget(LblRemesa, 1);

    auto* FraEleccion = new QGroupBox(this);
    FraEleccion->setObjectName(QStringLiteral("FraEleccion"));
    // The index runs opposite to the answer: option 0 gives "1" and option 1 gives "0".
    OptAccion[0] = new QRadioButton(QStringLiteral("Deseo realizar ahora el envío a Zelvarone."), FraEleccion);
    OptAccion[1] = new QRadioButton(QStringLiteral("Realizaré el envío mas tarde."), FraEleccion);
    auto* eleccion = new QVBoxLayout(FraEleccion);
    for (int i = 0; i < 2; ++i) {
        OptAccion[i]->setObjectName(QStringLiteral("OptAccion(%1)").arg(i));
        eleccion->addWidget(OptAccion[i]);
    }
    // One option is marked from the start and the pair is exclusive, so no handler has to deal
    // with an empty choice.
    OptAccion[0]->setChecked(true);

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    SinEspacio::en(CmdAceptar);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(marco);
    todo->addWidget(FraEleccion);
    todo->addLayout(botones);

    Ventanas::conectar(CmdAceptar, &QPushButton::clicked, this, &frmEnvioZelv::CmdAceptar_Click);
    adjustSize();
    Globals::CentrarFormulario(this);
}

void frmEnvioZelv::CmdAceptar_Click()
{
    // Looking at option 0 alone is enough, as anything else means later.
    m_respuesta = OptAccion[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    accept();
}

void frmEnvioZelv::closeEvent(QCloseEvent* event)
{
    // The close box answers as the button would.
    m_respuesta = OptAccion[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // `QDialog::closeEvent` calls `reject` while the dialog is visible. The flag must be up during
    // that call, or `reject` would replace the answer just stored with "0".
    m_cerrando = true;
    QDialog::closeEvent(event);
    // Lowered again so that a later Esc on the same object is taken as Esc.
    m_cerrando = false;
}

void frmEnvioZelv::reject()
{
    // Esc never sends: it leaves the send for later.
    if (!m_cerrando)
        m_respuesta = QStringLiteral("0");
    QDialog::reject();
}
