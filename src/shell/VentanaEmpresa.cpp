/*
 * Shows the run's company and user, read from the globals, and offers a change of user and the
 * exit. Close requests arrive at closeEvent(), which refuses them and asks first unless
 * m_cierrePrograma is set. Descargar() sets that flag and closes; a Yes to the question sets it
 * too and hands over to frmLogon::SalirAplicacion().
 */
#include "VentanaEmpresa.h"

#include "AyudasVentana.h"
#include "COrdenantesCtrl.h"
#include "CUsuariosCtrl.h"
#include "SinEspacio.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "frmLogon.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VentanaEmpresa::VentanaEmpresa(const QString& usuario, QWidget* parent)
    : QWidget(parent)
    , strUser(usuario)
{
    setObjectName(QStringLiteral("VentanaEmpresa"));
    // Both names are read once, here: an open window does not follow a later change of the
    // globals.
    const QString empresa = COrdenantesCtrl().GetDescOrdenante(gstrIdOrdenante);
    const QString nombre = CUsuariosCtrl().getDescUsuario(QString::number(glngIdUsuario));
    setWindowTitle(LoadResString(10675) + QStringLiteral(" - ") + empresa);

    lblEmpresa = new QLabel(gstrIdOrdenante + QStringLiteral(" - ") + empresa, this);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblUsuario = new QLabel(strUser + QStringLiteral(" - ") + nombre, this);
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    QFont negrita = lblEmpresa->font();
    negrita.setBold(true);
    lblEmpresa->setFont(negrita);
    cmdCambioUsuario = new QPushButton(LoadResString(10585), this);
    cmdCambioUsuario->setObjectName(QStringLiteral("cmdCambioUsuario"));
    cmdSalir = new QPushButton(LoadResString(10586), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));

    auto* datos = new QFormLayout;
    datos->addRow(LoadResString(10037) + QLatin1Char(':'), lblEmpresa);
    datos->addRow(LoadResString(10062) + QLatin1Char(':'), lblUsuario);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdCambioUsuario);
    botones->addWidget(cmdSalir);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 24, 24, 16);
    columna->addLayout(datos);
    columna->addStretch();
    columna->addLayout(botones);
    // Opens at 520 by 180 at least, and larger if the texts need it.
    resize(qMax(sizeHint().width(), 520), qMax(sizeHint().height(), 180));
    SinEspacio::enVentana(this);
    Globals::CentrarFormulario(this);

    Ventanas::conectar(cmdCambioUsuario, &QPushButton::clicked, this, [this] { frmLogon::CambioUsuario(this); });
    // Goes through closeEvent(), so the button asks the same question as the title bar.
    Ventanas::conectar(cmdSalir, &QPushButton::clicked, this, [this] { close(); });
}

void VentanaEmpresa::Descargar()
{
    // Must be set before close(), which calls closeEvent() at once.
    m_cierrePrograma = true;
    close();
}

void VentanaEmpresa::closeEvent(QCloseEvent* event)
{
    if (m_cierrePrograma) {
        event->accept();
        return;
    }
    // Refused before asking, so a No has nothing to undo.
    event->ignore();
    Ventanas::ejecutar(this, [this] {
        if (MsgBox::Show(LoadResString(10676), vb::vbYesNo | vb::vbQuestion, LoadResString(10675), this) != vb::vbYes)
            return;
        // With the flag set, a close() made during the exit is accepted without asking again. The
        // window is only hidden here.
        m_cierrePrograma = true;
        hide();
        frmLogon::SalirAplicacion();
    });
}
