/*
 * Asks for a password twice and hands both entries, with the user code held in a hidden box, to
 * CUsuariosCtrl::UpdatePswUser; the dialog is accepted only if that returns true. The user code
 * must be in txtUsuario before the user accepts. The button and Enter in either box lead to the
 * same handler, where exigirNueva() has switched on an extra check if it was called.
 */
#include "FrmConfirmPasword.h"

#include "AyudasVentana.h"
#include "CUsuariosCtrl.h"
#include "Configuracion.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "SinEspacio.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The limit of 20 also holds for text set by the program, so a longer user code would be cut.
// `oculta` masks what is typed.
QLineEdit* caja(QWidget* padre, const char* nombre, bool oculta)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaxLength(20);
    if (oculta)
        c->setEchoMode(QLineEdit::Password);
    return c;
}


} // namespace

FrmConfirmPasword::FrmConfirmPasword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmConfirmPasword"));
    setWindowTitle(QStringLiteral("Confirmar Password"));

    Label1 = new QLabel(QStringLiteral("Por motivos de seguridad, confirme de nuevo su password."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrita = Label1->font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    lblpassword = Globals::Etiqueta(this, "lblpassword", "0066");
    lblConfirmar = Globals::Etiqueta(this, "lblConfirmar", "0067");
    txtPassword = caja(this, "txtPassword", true);
    txtConfirmar = caja(this, "txtConfirmar", true);
    txtUsuario = caja(this, "txtUsuario", false);
    // Never shown: it only carries the user code to cmdAceptar_Click().
    txtUsuario->hide();
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setProperty("Tag", QStringLiteral("0001"));
    // With autoDefault on, QDialog would click a button on Enter as well, and the handler tied to
    // returnPressed would not be the only thing to run.
    cmdAceptar->setAutoDefault(false);
    cmdCancelar = new QPushButton(this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setProperty("Tag", QStringLiteral("0002"));
    cmdCancelar->setAutoDefault(false);

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(Label1, 0, 0, 1, 2);
    rejilla->addWidget(lblpassword, 1, 0);
    rejilla->addWidget(txtPassword, 1, 1);
    rejilla->addWidget(lblConfirmar, 2, 0);
    rejilla->addWidget(txtConfirmar, 2, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    rejilla->addLayout(botones, 3, 0, 1, 2);
    setLayout(rejilla);

    Globals::TraducirFormulario(this);
    SinEspacio::enVentana(this);
    // Fixed after the translation, so that the size fits the final texts.
    setFixedSize(sizeHint());
    Globals::CentrarFormulario(this);

    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &FrmConfirmPasword::cmdAceptar_Click);
    // Enter in either box tries the boxes as they are, so that an empty one is
    // told rather than passed over in silence.
    Ventanas::conectar(txtPassword, &QLineEdit::returnPressed, this, &FrmConfirmPasword::cmdAceptar_Click);
    Ventanas::conectar(txtConfirmar, &QLineEdit::returnPressed, this, &FrmConfirmPasword::cmdAceptar_Click);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// The new text can be longer than the one the constructor measured, so it wraps and the fixed size
// is worked out again.
void FrmConfirmPasword::exigirNueva()
{
    m_nueva = true;
    Label1->setText(LoadResString(11396));
    Label1->setWordWrap(true);
    setFixedSize(sizeHint());
}

void FrmConfirmPasword::cmdAceptar_Click()
{
    if (m_nueva) {
        // Said here, in the window's own words: the logic's refusal does not
        // tell the user that a new password is what is missing.
        const QString nueva = txtPassword->text().trimmed();
        // Message number of the objection; 0 means there is none. The entry is trimmed first, so
        // three blanks count as empty and give 11397.
        int texto = 0;
        if (nueva.isEmpty())
            texto = 11397;
        else if (nueva == Tools::strPasswordAdministrador())
            texto = 11398;
        if (texto) {
            MsgBox::Show(LoadResString(texto), vb::vbOKOnly | vb::vbInformation, LoadResString(10618), this);
            txtPassword->setFocus();
            return;
        }
    }
    // The entries are trimmed as in the check above, so the password judged there is the one
    // passed on. A false result leaves the window open for another try.
    if (CUsuariosCtrl().UpdatePswUser(txtUsuario->text().trimmed(), txtPassword->text().trimmed(),
                                      txtConfirmar->text().trimmed()))
        accept();
}
