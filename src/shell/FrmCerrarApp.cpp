/*
 * Counts down in a modal window and reports the outcome through the global
 * glngContadorInactividad: -1 when the time runs out, 0 when the cancel button is pressed. Showing
 * the window starts a one-second timer, whose ticks advance mintContador and the text until the
 * dialog accepts itself. Mostrar() returns nothing, so its caller has to read the global.
 */
#include "FrmCerrarApp.h"

#include "AyudasVentana.h"
#include "CodigosTecla.h"
#include "TeclasVentana.h"
#include "SinEspacio.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

FrmCerrarApp::FrmCerrarApp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmCerrarApp"));
    setWindowTitle(QStringLiteral("Talvenor"));

    Label1 = new QLabel(QStringLiteral("La aplicación se cerrará en "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TxtTiempo = new QLineEdit(QStringLiteral("00:30"), this);
    TxtTiempo->setObjectName(QStringLiteral("TxtTiempo"));
    TxtTiempo->setFrame(false);
    TxtTiempo->setReadOnly(true);
    TxtTiempo->setFocusPolicy(Qt::NoFocus);
    TxtTiempo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Measured with one digit more than the text ever has, which leaves some room around it.
    TxtTiempo->setFixedWidth(TxtTiempo->fontMetrics().horizontalAdvance(QStringLiteral("00:000")));
    Label2 = new QLabel(QStringLiteral("segundos."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmdCancelar = new QPushButton(QStringLiteral("   &Cancelar cierre aplicación"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setAutoDefault(false);
    SinEspacio::en(cmdCancelar);
    TmrFin = new QTimer(this);
    TmrFin->setObjectName(QStringLiteral("TmrFin"));

    auto* linea = new QHBoxLayout;
    linea->addWidget(Label1);
    linea->addWidget(TxtTiempo);
    linea->addWidget(Label2);
    linea->addStretch();
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdCancelar);
    botones->addStretch();
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(linea);
    todo->addSpacing(8);
    todo->addLayout(botones);
    todo->setSizeConstraint(QLayout::SetFixedSize);

    Ventanas::conectar(TmrFin, &QTimer::timeout, this, &FrmCerrarApp::TmrFin_Timer);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, &FrmCerrarApp::cmdCancelar_Click);
}

void FrmCerrarApp::Mostrar(QWidget* propietario)
{
    FrmCerrarApp dlg(propietario);
    Ventanas::modal(dlg);
}

void FrmCerrarApp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once: a running timer is not restarted, nor is a count that
    // has already begun.
    if (!TmrFin->isActive() && mintContador == 0) {
        TmrFin->setInterval(1000);
        TmrFin->start();
    }
}

void FrmCerrarApp::TmrFin_Timer()
{
    // Tick 1 only brings the window to the front and leaves "00:30". Tick 2 shows "00:29", tick 29
    // shows "00:02", and tick 30 closes the dialog.
    ++mintContador;
    if (mintContador == 1) {
        Globals::CentrarFormulario(this);
        raise();
        activateWindow();
    } else if (mintContador < 30) {
        // The seconds left are read back from the box, so its last two characters must stay
        // digits: "00:10" gives 9, padded to "00:09".
        const int resto = TxtTiempo->text().right(2).toInt() - 1;
        TxtTiempo->setText(QStringLiteral("00:") + QStringLiteral("%1").arg(resto, 2, 10, QLatin1Char('0')));
    } else {
        // Stopped before closing, so that no further tick can arrive and accept again.
        TmrFin->stop();
        glngContadorInactividad = -1;
        accept();
    }
}

void FrmCerrarApp::cmdCancelar_Click()
{
    // The countdown ends here: a cancelled close never comes back later.
    TmrFin->stop();
    // Zero instead of the -1 of a finished countdown tells the two outcomes apart.
    glngContadorInactividad = 0;
    gblnActividad = false;
    reject();
}

void FrmCerrarApp::keyPressEvent(QKeyEvent* event)
{
    if (!TeclasVentana::teclaVentana(this, event, false))
        QDialog::keyPressEvent(event);
}
