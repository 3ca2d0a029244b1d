/*
 * Form to add a company or change one, as strMotivo says: ALTA or MODIFICACION. The caller sets
 * strMotivo, and strCIF for a change, before showing the form, because the first showEvent() uses
 * them to set the title and load the data. Accepting checks that the company's existence fits the
 * mode, validates the boxes, saves through COrdenantesCtrl, which is given the form itself, and
 * may link the user in lngIdAdministrador to the company. A failed check or save leaves the form
 * open with its entries.
 */
#include "frmAnadirEmpresa.h"

#include "AyudasVentana.h"
#include "COrdenantesCtrl.h"
#include "COrdenantesDB.h"
#include "CUsuariosCtrl.h"
#include "DigitosControl.h"
#include "Failure.h"
#include "SinEspacio.h"
#include "FiltroTeclado.h"
#include "MsgBox.h"
#include "Ventanas.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Empresas");

} // namespace

frmAñadirEmpresa::frmAñadirEmpresa(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAñadirEmpresa"));
    auto* formulario = new QFormLayout;
    // Takes the member pointer by reference, so one call creates the box, stores it in the member
    // and adds its row. The captions are read as UTF-8 because some have accents.
    auto caja = [&](QLineEdit*& c, const char* nombre, const char* rotulo, int limite) {
        c = new QLineEdit(this);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setMaxLength(limite);
        formulario->addRow(QString::fromUtf8(rotulo), c);
    };
    caja(txtCIF, "txtCIF", "CIF :", 9);
    caja(txtNombre, "txtNombre", "Nombre :", 35);
    caja(txtPlaza, "txtPlaza", "Plaza :", 36);
    caja(txtNumero, "txtNumero", "Número :", 5);
    caja(txtLocalidad, "txtLocalidad", "Localidad :", 36);
    caja(txtRepresentante, "txtRepresentante", "Representante :", 36);
    caja(txtDomicilio, "txtDomicilio", "Domicilio Representante :", 36);
    FiltroTeclado::numerico(txtNumero);
    // Room for 38 average characters, a little over the 35 the box accepts.
    txtNombre->setMinimumWidth(txtNombre->fontMetrics().averageCharWidth() * 38);
    ChkImportado = new QCheckBox(QStringLiteral("Importado"), this);
    ChkImportado->setObjectName(QStringLiteral("ChkImportado"));
    // The user sees the mark but cannot change it; showEvent() reads it after loading to decide
    // whether the name may be edited.
    ChkImportado->setEnabled(false);
    formulario->addRow(QString(), ChkImportado);
    cmdxAceptarEleccion = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdxAceptarEleccion->setObjectName(QStringLiteral("cmdxAceptarEleccion"));
    cmdxCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdxCancelar->setObjectName(QStringLiteral("cmdxCancelar"));
    for (QPushButton* b : {cmdxAceptarEleccion, cmdxCancelar})
        b->setAutoDefault(false);
    // Enter in any box runs Aceptar.
    cmdxAceptarEleccion->setDefault(true);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdxAceptarEleccion);
    botones->addWidget(cmdxCancelar);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(formulario);
    columna->addLayout(botones);
    setTabOrder(txtCIF, txtNombre);
    setTabOrder(txtNombre, txtPlaza);
    setTabOrder(txtPlaza, txtNumero);
    setTabOrder(txtNumero, txtLocalidad);
    setTabOrder(txtLocalidad, txtRepresentante);
    setTabOrder(txtRepresentante, txtDomicilio);
    setTabOrder(txtDomicilio, cmdxAceptarEleccion);
    setTabOrder(cmdxAceptarEleccion, cmdxCancelar);
    SinEspacio::enVentana(this);

    Ventanas::conectar(cmdxAceptarEleccion, &QPushButton::clicked, this, &frmAñadirEmpresa::cmdxAceptarEleccion_Click);
    Ventanas::conectar(cmdxCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void frmAñadirEmpresa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The form can be shown more than once. Loading just the first time keeps what the user has
    // typed, and as the flag is set before the load, a load that fails is not repeated.
    if (m_cargado)
        return;
    m_cargado = true;
    Ventanas::ejecutar(this, [this] {
        setFixedSize(sizeHint());
        Globals::CentrarFormulario(this);
        // Any value other than MODIFICACION gives the empty form for adding, though accepting it
        // does something only for ALTA.
        if (strMotivo != QLatin1String("MODIFICACION")) {
            setWindowTitle(QStringLiteral("Añadir Empresa"));
            txtCIF->setReadOnly(false);
            return;
        }
        setWindowTitle(QStringLiteral("Modificar Empresa"));
        // The CIF identifies the company being changed, so it is locked.
        txtCIF->setReadOnly(true);
        COrdenantesCtrl().LoadDatosordenante(this, strCIF);
        // An imported company keeps its imported name.
        txtNombre->setReadOnly(ChkImportado->isChecked());
    });
}

void frmAñadirEmpresa::keyPressEvent(QKeyEvent* event)
{
    // Escape is passed as 27, its character code, and other keys with their Qt value. Only Enter
    // goes on to QDialog, for the default button, so Escape is handled by TeclaEscape() alone and
    // not by QDialog as well.
    Ventanas::ejecutar(this, [&] { Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this); });
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        QDialog::keyPressEvent(event);
}

void frmAñadirEmpresa::aviso(const QString& texto)
{
    MsgBox::Show(texto, vb::vbOKOnly | vb::vbInformation, kTitulo, this);
}

void frmAñadirEmpresa::cmdxAceptarEleccion_Click()
{
    // Existence and the link go by the id as the save will store it: a blank
    // before or after an existing id is that company, not a new one.
    const bool existe = COrdenantesDB().Existeordenante(COrdenantesCtrl::IdOrdenanteGuardado(txtCIF->text()));
    if (strMotivo == QLatin1String("ALTA")) {
        if (existe) {
            aviso(QStringLiteral("No se puede dar de alta la empresa\r\nExiste una empresa con el mismo CIF/NIF en la "
                                 "Base de datos"));
            txtCIF->setFocus();
            return;
        }
    } else if (strMotivo == QLatin1String("MODIFICACION")) {
        if (!existe) {
            aviso(QStringLiteral("No se puede modificar la empresa\r\nNo Existe ninguna empresa con el mismo CIF en "
                                 "la Base de datos"));
            txtCIF->setFocus();
            return;
        }
    } else {
        // With an unknown mode nothing is validated or saved, and the form stays open.
        return;
    }
    // Must come before the save: it puts the CIF box in upper case, and the save and the link
    // below read the form after that.
    if (!blnValidarEmpresa())
        return;
    if (!blnGuardarEmpresa())
        return;
    CUsuariosCtrl usuarios;
    // The link is made just for a user who has the administrator permission without being what
    // blnAdministrador() tests for. It happens after a change as well as after adding.
    if (!usuarios.blnAdministrador(lngIdAdministrador) && usuarios.BlnPermisoAdministrador(lngIdAdministrador))
        usuarios.AsociarUsuario_Empresa(lngIdAdministrador, COrdenantesCtrl::IdOrdenanteGuardado(txtCIF->text()));
    accept();
}

// Stops at the first objection, tells it and puts the focus on the box concerned. A Failure thrown
// by a check is shown and counts as not valid.
bool frmAñadirEmpresa::blnValidarEmpresa()
{
    try {
        const QString cif = txtCIF->text().trimmed();
        if (cif.isEmpty()) {
            aviso(QStringLiteral("Debe introducir un CIF para la empresa"));
            txtCIF->setFocus();
            return false;
        }
        // Passing either test is enough; the entry is refused only when both fail.
        if (!Globals::blnValidarCIF(cif) && !Globals::blnValidarNIF(cif)) {
            aviso(QStringLiteral("El CIF introducido no es valido"));
            txtCIF->setFocus();
            return false;
        }
        // Only the case changes here. `cif` was a trimmed copy, so blanks around the text stay in
        // the box, and the id goes through IdOrdenanteGuardado() where it is looked up or linked.
        txtCIF->setText(txtCIF->text().toUpper());
        if (txtNombre->text().trimmed().isEmpty()) {
            aviso(QStringLiteral("Debe introducir un nombre para la empresa"));
            txtNombre->setFocus();
            return false;
        }
        return true;
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbOKOnly | vb::vbInformation, f.source(), this);
        return false;
    }
}

// A Failure gives two messages, its own and then the general one; a plain false from the save
// gives only the general one. Both return false.
bool frmAñadirEmpresa::blnGuardarEmpresa()
{
    bool guardada = false;
    try {
        guardada = COrdenantesCtrl().Updateordenante(this);
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbOKOnly | vb::vbInformation, f.source(), this);
    }
    if (!guardada)
        aviso(QStringLiteral("Los datos no se guardaron correctamente"));
    return guardada;
}
