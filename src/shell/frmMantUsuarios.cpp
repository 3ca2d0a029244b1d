/*
 * Edits one user in a dialog and, once saved, links him to the company in `mstrEmpresa`. The
 * opener sets the public fields first; the first show event reads them, fills the boxes when
 * `mblnCargar` is set, and then translates and sizes the window. CUsuariosCtrl is handed the
 * dialog itself for loading and saving, with the user's id travelling in the dynamic property
 * `mlngUsuario`. Aceptar goes through the checks, the save and the link in that order, and a
 * failed check or save leaves the window open with what was typed.
 */
#include "frmMantUsuarios.h"

#include "AyudasVentana.h"
#include "CUsuariosCtrl.h"
#include "Failure.h"
#include "SinEspacio.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The validator refuses a typed apostrophe, so O'Brien cannot be entered, but its pattern also
// matches an empty text; cmdAceptar_Click therefore tests for empty boxes itself. Box and
// validator are owned by their Qt parents and need no delete.
QLineEdit* caja(QWidget* padre, const char* nombre, int limite, bool oculta)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaxLength(limite);
    if (oculta)
        c->setEchoMode(QLineEdit::Password);
    // No code, password or name may hold an apostrophe.
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), c));
    return c;
}


} // namespace

// The object names are part of the contract with CUsuariosCtrl, which finds the controls by them:
// renaming one here breaks loading or saving. Controls without a caption carry a text number in
// `Tag` and get their words when the window is first shown.
frmMantUsuarios::frmMantUsuarios(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMantUsuarios"));
    txtUsuario = caja(this, "txtUsuario", 20, false);
    txtPassword = caja(this, "txtPassword", 20, true);
    txtConfirmar = caja(this, "txtConfirmar", 20, true);
    txtDescripcion = caja(this, "txtDescripcion", 30, false);
    chkActivo = new QCheckBox(this);
    chkActivo->setObjectName(QStringLiteral("chkActivo"));
    chkActivo->setProperty("Tag", QStringLiteral("0069"));
    chkAdministra = new QCheckBox(QStringLiteral("Administrar"), this);
    chkAdministra->setObjectName(QStringLiteral("chkAdministra"));
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setProperty("Tag", QStringLiteral("0001"));
    cmdCancelar = new QPushButton(this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setProperty("Tag", QStringLiteral("0002"));
    // With auto-default on, a focused Cancelar would take over Enter from Aceptar.
    for (QPushButton* b : {cmdAceptar, cmdCancelar})
        b->setAutoDefault(false);
    // Enter in any box or on either check box saves.
    cmdAceptar->setDefault(true);

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(Globals::Etiqueta(this, "lblusuario", "0061"), 0, 0);
    rejilla->addWidget(txtUsuario, 0, 1);
    rejilla->addWidget(Globals::Etiqueta(this, "lblpassword", "0066"), 1, 0);
    rejilla->addWidget(txtPassword, 1, 1);
    rejilla->addWidget(Globals::Etiqueta(this, "lblConfirmar", "0067"), 2, 0);
    rejilla->addWidget(txtConfirmar, 2, 1);
    rejilla->addWidget(Globals::Etiqueta(this, "lblDescripcion", "0068"), 3, 0);
    rejilla->addWidget(txtDescripcion, 3, 1);
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(chkActivo);
    marcas->addWidget(chkAdministra);
    marcas->addStretch();
    rejilla->addLayout(marcas, 4, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    rejilla->addLayout(botones, 5, 0, 1, 2);
    // Room for the 30 characters the box accepts plus two, measured in average widths.
    txtDescripcion->setMinimumWidth(txtDescripcion->fontMetrics().averageCharWidth() * 32);
    setTabOrder(txtUsuario, txtPassword);
    setTabOrder(txtPassword, txtConfirmar);
    setTabOrder(txtConfirmar, txtDescripcion);
    setTabOrder(txtDescripcion, chkActivo);
    setTabOrder(chkActivo, chkAdministra);
    setTabOrder(chkAdministra, cmdAceptar);
    setTabOrder(cmdAceptar, cmdCancelar);
    SinEspacio::enVentana(this);

    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &frmMantUsuarios::cmdAceptar_Click);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void frmMantUsuarios::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; loading again would overwrite what the user has typed.
    // The flag is set before the load, so a load that fails is not repeated either.
    if (m_cargado)
        return;
    m_cargado = true;
    Ventanas::ejecutar(this, [this] {
        try {
            CargarDatosUsuario();
        } catch (const Failure& f) {
            // The window opens all the same.
            MsgBox::Show(f.description(), vb::vbOKOnly | vb::vbExclamation, f.source(), this);
        }
        // The steps depend on each other: CargarDatosUsuario has put the title's number in `Tag`,
        // the size hint is taken with the translated captions, and centring needs the final size.
        Globals::TraducirFormulario(this);
        setFixedSize(sizeHint());
        Globals::CentrarFormulario(this);
    });
}

void frmMantUsuarios::keyPressEvent(QKeyEvent* event)
{
    // TeclaEscape is given 27 for Escape, since Qt's own code for that key is 16777216. Other keys
    // go through with their Qt code.
    Ventanas::ejecutar(this, [&] { Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this); });
    // Enter left by the boxes runs the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        QDialog::keyPressEvent(event);
}

// `mblnCargar` picks the mode: set, the boxes are filled from the user `mlngUsuario`; clear, they
// stay empty. The window's text number differs too, 0817 against 0816.
void frmMantUsuarios::CargarDatosUsuario()
{
    setProperty("mlngUsuario", mlngUsuario);
    if (mblnCargar) {
        CUsuariosCtrl().CargarFormulario(this, mlngUsuario);
        setProperty("Tag", QStringLiteral("0817"));
    } else {
        setProperty("Tag", QStringLiteral("0816"));
    }
}

void frmMantUsuarios::cmdAceptar_Click()
{
    const QString titulo = LoadResString(10618);
    if (txtUsuario->text().trimmed().isEmpty()) {
        MsgBox::Show(QStringLiteral("Debe Introducir el Usuario"), vb::vbInformation, titulo, this);
        txtUsuario->setFocus();
        return;
    }
    if (txtDescripcion->text().trimmed().isEmpty()) {
        MsgBox::Show(QStringLiteral("Debe Introducir la Descripción del Usuario"), vb::vbInformation, titulo, this);
        txtDescripcion->setFocus();
        return;
    }
    CUsuariosCtrl ctrl;
    // Asked only for a new user: when modifying, the user's own code would already be found. The
    // code is compared without outer blanks.
    if (mblnAlta && ctrl.ExisteUsuario(txtUsuario->text().trimmed())) {
        MsgBox::Show(LoadResString(10787), vb::vbInformation, LoadResString(10615), this);
        txtUsuario->setFocus();
        return;
    }
    if (!blnGuardarUsuario())
        return;
    // The id is looked up by code after the save because a new user still has 0 in `mlngUsuario`.
    ctrl.AsociarUsuario_Empresa(ctrl.getIdUsuario(txtUsuario->text().trimmed()), mstrEmpresa);
    accept();
}

// False keeps the window open. A Failure is reported here, while a plain False from UpdateUsuario
// is passed on without a message.
bool frmMantUsuarios::blnGuardarUsuario()
{
    setProperty("mlngUsuario", mlngUsuario);
    try {
        return CUsuariosCtrl().UpdateUsuario(this);
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10617) + QStringLiteral("\r\n") + f.description(), vb::vbCritical,
                     LoadResString(10618), this);
        return false;
    }
}
