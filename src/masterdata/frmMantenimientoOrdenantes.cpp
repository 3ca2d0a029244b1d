/*
 * Runs a dialog that maintains the bank accounts of one company and the links between those
 * accounts and the current user. The first show fills the grid for the chosen view and the panel
 * with the first account; afterwards each button changes data through COrdenantesCtrl or
 * CuentasEmpresa, reloads the grid and refreshes the buttons. The company and user come from the
 * globals gstrIdOrdenante and glngIdUsuario, while the grid's active row names the account to
 * delete, link or unlink. GestionaBotones decides from the number of rows, so it has to run after
 * the grid is loaded. Typing in the panel sets mblnModificado, which makes closing ask first.
 */
#include "frmMantenimientoOrdenantes.h"

#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "COrdenantesCtrl.h"
#include "CUsuariosCtrl.h"
#include "CodigosTecla.h"
#include "CuentasEmpresa.h"
#include "Failure.h"
#include "FiltroTeclado.h"
#include "MsgBox.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "TextoCuenta.h"
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Callers pass either a Tag or a fixed text; with an empty tag the property is left unset.
QPushButton* boton(QWidget* padre, const char* nombre, const QString& tag, const QString& texto = QString())
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    if (!tag.isEmpty())
        b->setProperty("Tag", tag);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* caja(QWidget* padre, const char* nombre, int limite, int ancho)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaxLength(limite);
    // Measured in the box's own font as a row of zeros plus 20 pixels, so the width follows the
    // font while setMaxLength limits the characters.
    const int medida = c->fontMetrics().horizontalAdvance(QString(ancho, QLatin1Char('0'))) + 20;
    c->setMinimumWidth(medida);
    // The parts of an account keep their size; alias and description fill the row.
    if (ancho <= 10)
        c->setMaximumWidth(medida);
    return c;
}

// A label with a sunken frame, so it looks like a field but can't be edited; its width is at least
// 30 average characters.
QLabel* dato(QWidget* padre, const char* nombre)
{
    QLabel* l = Globals::Etiqueta(padre, nombre);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(l->fontMetrics().averageCharWidth() * 30);
    return l;
}

// An empty optional means the rule has no say on this button, which then keeps its present state.
void aplicar(QPushButton* b, const std::optional<bool>& estado)
{
    if (estado)
        b->setEnabled(*estado);
}

/// Asks the clerk to confirm a change of links; true on OK.
bool confirmar(QWidget* ventana, const QString& pregunta)
{
    return MsgBox::Show(pregunta, vb::vbOKCancel | vb::vbInformation, ventana->windowTitle(), ventana) == vb::vbOK;
}

} // namespace

// Builds the controls, their layout, tab order, key filters and connections, but reads no data;
// that waits for Form_Load at the first show. The handlers reach the controls through members, so
// these must all exist before the connections at the end.
frmMantenimientoOrdenantes::frmMantenimientoOrdenantes(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMantenimientoOrdenantes"));
    setProperty("Tag", QStringLiteral("0578"));

    lblUsuario = Globals::Etiqueta(this, "lblUsuario");
    lblUsuario->setAlignment(Qt::AlignCenter);
    // The palette is copied, changed and set back, so the user name takes the highlight colour of
    // the current theme rather than a fixed one.
    QPalette resaltado = lblUsuario->palette();
    resaltado.setColor(QPalette::WindowText, resaltado.color(QPalette::Highlight));
    lblUsuario->setPalette(resaltado);
    QFont negrita = lblUsuario->font();
    negrita.setBold(true);
    lblUsuario->setFont(negrita);

    auto* vistas = new QGroupBox(this);
    vistas->setObjectName(QStringLiteral("fraCuentas"));
    vistas->setProperty("Tag", QStringLiteral("1271"));
    OptCUeAsoc = new QRadioButton(vistas);
    OptCUeAsoc->setObjectName(QStringLiteral("OptCUeAsoc"));
    OptCUeAsoc->setProperty("Tag", QStringLiteral("0071"));
    OptCueTodos = new QRadioButton(vistas);
    OptCueTodos->setObjectName(QStringLiteral("OptCueTodos"));
    OptCueTodos->setProperty("Tag", QStringLiteral("0072"));
    auto* opciones = new QVBoxLayout(vistas);
    opciones->addWidget(OptCUeAsoc);
    opciones->addWidget(OptCueTodos);
    cmdAltaCuentas = boton(this, "cmdAltaCuentas", QString(), QStringLiteral("Al&ta"));
    cmdBajaCuentas = boton(this, "cmdBajaCuentas", QString(), QStringLiteral("Ba&ja"));

    sprCuenta = new fpSpread(this);
    sprCuenta->setObjectName(QStringLiteral("sprCuenta"));
    // Column 1 shows the account, column 2 keeps the company it belongs to. FilaActiva reads both,
    // so the second is hidden but must stay filled.
    sprCuenta->setMaxCols(2);
    // Row 0 is the heading row, which is why sprCuenta_Click treats a click there as a sort.
    sprCuenta->SetText(1, 0, QStringLiteral("0015"));
    sprCuenta->setColWidth(1, 30);
    sprCuenta->setColWidthTwips(2, 0);
    sprCuenta->setColHidden(2, true);
    sprCuenta->setColWidthTwips(0, 0);
    sprCuenta->setMinimumSize(sprCuenta->fontMetrics().averageCharWidth() * 36, 180);

    cmdAsociar = boton(this, "cmdAsociar", QStringLiteral("0070"));
    cmdDesasociar = boton(this, "cmdDesasociar", QStringLiteral("0569"));
    cmdAsocTodos = boton(this, "cmdAsocTodos", QString(), QStringLiteral("Asociar T&odas"));
    cmdDesasocTodos = boton(this, "cmdDesasocTodos", QString(), QStringLiteral("D&esasociar Todas"));

    lblIdOrdenante = dato(this, "lblIdOrdenante");
    lblNombre = dato(this, "lblNombre");
    fraImportado = new QWidget(this);
    fraImportado->setObjectName(QStringLiteral("fraImportado"));
    ChkImportado = new QCheckBox(fraImportado);
    ChkImportado->setObjectName(QStringLiteral("ChkImportado"));
    ChkImportado->setProperty("Tag", QStringLiteral("0078"));
    auto* importado = new QHBoxLayout(fraImportado);
    importado->setContentsMargins(0, 0, 0, 0);
    importado->addWidget(ChkImportado);
    // Disabling the container disables the check box inside it too: the mark is shown, not edited.
    fraImportado->setEnabled(false);

    FraContrato = new QGroupBox(this);
    FraContrato->setObjectName(QStringLiteral("FraContrato"));
    FraContrato->setProperty("Tag", QStringLiteral("0015"));
    // The five parts hold 4 + 4 + 4 + 2 + 10 = 24 characters, the length of a Spanish IBAN;
    // without the first box they are the 20 digits of the account.
    txtIBAN = caja(FraContrato, "txtIBAN", 4, 4);
    txtEntidad = caja(FraContrato, "txtEntidad", 4, 4);
    txtOficina = caja(FraContrato, "txtOficina", 4, 4);
    txtDC = caja(FraContrato, "txtDC", 2, 2);
    txtCuenta = caja(FraContrato, "txtCuenta", 10, 10);
    txtalias = caja(FraContrato, "txtalias", 30, 30);
    txtDescCta = caja(FraContrato, "txtDescCta", 30, 30);
    auto* panel = new QGridLayout(FraContrato);
    QLabel* iban = Globals::Etiqueta(FraContrato, "lblIBAN");
    iban->setText(QStringLiteral("IBAN"));
    panel->addWidget(iban, 0, 0);
    panel->addWidget(Globals::Etiqueta(FraContrato, "lblEntidad", QStringLiteral("0012")), 0, 1);
    panel->addWidget(Globals::Etiqueta(FraContrato, "lblOficina", QStringLiteral("0013")), 0, 2);
    panel->addWidget(Globals::Etiqueta(FraContrato, "lblDC", QStringLiteral("0014")), 0, 3);
    panel->addWidget(Globals::Etiqueta(FraContrato, "lblCuenta", QStringLiteral("0015")), 0, 4);
    panel->addWidget(txtIBAN, 1, 0);
    panel->addWidget(txtEntidad, 1, 1);
    panel->addWidget(txtOficina, 1, 2);
    panel->addWidget(txtDC, 1, 3);
    panel->addWidget(txtCuenta, 1, 4);
    panel->addWidget(Globals::Etiqueta(FraContrato, "lblAlias", QStringLiteral("0080")), 2, 0, 1, 6);
    panel->addWidget(txtalias, 3, 0, 1, 6);
    panel->addWidget(Globals::Etiqueta(FraContrato, "lblDescCta", QStringLiteral("0659")), 4, 0, 1, 6);
    panel->addWidget(txtDescCta, 5, 0, 1, 6);
    // Column 5 has no box of its own in the account row, so it takes the spare width and the five
    // parts stay together, while alias and description span all six columns.
    panel->setColumnStretch(5, 1);

    cmdAceptar = boton(this, "cmdAceptar", QString(), QStringLiteral("Ace&ptar"));
    cmdCancelar = boton(this, "cmdCancelar", QStringLiteral("0002"));

    // Left: the user, the views with Alta and Baja, the grid, the links.
    auto* vistaYAlta = new QHBoxLayout;
    vistaYAlta->addWidget(vistas, 1);
    auto* altaBaja = new QVBoxLayout;
    altaBaja->addWidget(cmdAltaCuentas);
    altaBaja->addWidget(cmdBajaCuentas);
    altaBaja->addStretch();
    vistaYAlta->addLayout(altaBaja);
    auto* enlaces = new QHBoxLayout;
    for (QPushButton* b : {cmdAsociar, cmdDesasociar, cmdAsocTodos, cmdDesasocTodos})
        enlaces->addWidget(b);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(lblUsuario);
    izquierda->addLayout(vistaYAlta);
    izquierda->addWidget(sprCuenta, 1);
    izquierda->addLayout(enlaces);
    // Right: the company, the account panel, save and close.
    auto* empresa = new QGridLayout;
    empresa->addWidget(Globals::Etiqueta(this, "lblClaveEmpresa", QStringLiteral("0083")), 0, 0);
    empresa->addWidget(lblIdOrdenante, 1, 0);
    empresa->addWidget(fraImportado, 1, 1);
    empresa->addWidget(Globals::Etiqueta(this, "lblNombreEmpresa", QStringLiteral("0074")), 2, 0);
    empresa->addWidget(lblNombre, 3, 0, 1, 2);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* derecha = new QVBoxLayout;
    derecha->addLayout(empresa);
    derecha->addWidget(FraContrato);
    derecha->addStretch();
    derecha->addLayout(botones);
    auto* todo = new QHBoxLayout(this);
    todo->addLayout(izquierda);
    todo->addLayout(derecha);
    // Ties the window to the size its contents ask for, so it follows longer captions and can't be
    // resized by hand.
    todo->setSizeConstraint(QLayout::SetFixedSize);

    // Each call puts its second control right after its first, so the chain must be written in
    // order; a new control goes in by splitting one pair into two.
    setTabOrder(OptCUeAsoc, OptCueTodos);
    setTabOrder(OptCueTodos, cmdAltaCuentas);
    setTabOrder(cmdAltaCuentas, cmdBajaCuentas);
    setTabOrder(cmdBajaCuentas, sprCuenta);
    setTabOrder(sprCuenta, cmdAsociar);
    setTabOrder(cmdAsociar, cmdDesasociar);
    setTabOrder(cmdDesasociar, cmdAsocTodos);
    setTabOrder(cmdAsocTodos, cmdDesasocTodos);
    setTabOrder(cmdDesasocTodos, txtIBAN);
    setTabOrder(txtIBAN, txtEntidad);
    setTabOrder(txtEntidad, txtOficina);
    setTabOrder(txtOficina, txtDC);
    setTabOrder(txtDC, txtCuenta);
    setTabOrder(txtCuenta, txtalias);
    setTabOrder(txtalias, txtDescCta);
    setTabOrder(txtDescCta, cmdAceptar);
    setTabOrder(cmdAceptar, cmdCancelar);
    SinEspacio::enVentana(this);

    // The digit filters first: the window's own filter, installed after
    // them, sees each key before them and counts a dropped key too.
    for (QLineEdit* c : {txtEntidad, txtOficina, txtDC, txtCuenta})
        FiltroTeclado::numerico(c);
    // All seven boxes report their keys to eventFilter, which records that the panel was edited.
    for (QLineEdit* c : {txtIBAN, txtEntidad, txtOficina, txtDC, txtCuenta, txtalias, txtDescCta})
        c->installEventFilter(this);

    // Connected to clicked and not to toggled, so setChecked in InicializarFormulario loads
    // nothing by itself and a click loads the view once.
    Ventanas::conectar(OptCUeAsoc, &QRadioButton::clicked, this, &frmMantenimientoOrdenantes::OptCUeAsoc_Click);
    Ventanas::conectar(OptCueTodos, &QRadioButton::clicked, this, &frmMantenimientoOrdenantes::OptCueTodos_Click);
    Ventanas::conectar(sprCuenta, &fpSpread::Click, this, &frmMantenimientoOrdenantes::sprCuenta_Click);
    Ventanas::conectar(sprCuenta, &fpSpread::KeyUp, this,
                       [this](int& keyCode) { sprCuenta_KeyUp(keyCode); });
    Ventanas::conectar(cmdAltaCuentas, &QPushButton::clicked, this, &frmMantenimientoOrdenantes::cmdAltaCuentas_Click);
    Ventanas::conectar(cmdBajaCuentas, &QPushButton::clicked, this, &frmMantenimientoOrdenantes::cmdBajaCuentas_Click);
    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &frmMantenimientoOrdenantes::cmdAceptar_Click);
    // Goes through reject() like Esc and the title bar's close button, so each of them asks about
    // unsaved typing.
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    Ventanas::conectar(cmdAsociar, &QPushButton::clicked, this, &frmMantenimientoOrdenantes::cmdAsociar_Click);
    Ventanas::conectar(cmdAsocTodos, &QPushButton::clicked, this, &frmMantenimientoOrdenantes::cmdAsocTodos_Click);
    Ventanas::conectar(cmdDesasociar, &QPushButton::clicked, this, &frmMantenimientoOrdenantes::cmdDesasociar_Click);
    Ventanas::conectar(cmdDesasocTodos, &QPushButton::clicked, this,
                       &frmMantenimientoOrdenantes::cmdDesasocTodos_Click);
}

// Load. ---------------------------------------------------------------------------

void frmMantenimientoOrdenantes::showEvent(QShowEvent* event)
{
    // The event comes with each show; Form_Load itself makes sure that the work is done once.
    QDialog::showEvent(event);
    Form_Load();
}

void frmMantenimientoOrdenantes::Form_Load()
{
    if (m_cargada)
        return;
    // Set before the work starts, so a second show during the load doesn't start it again, and a
    // load that failed is not repeated.
    m_cargada = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Captions come first, then data, then buttons. InicializarFormulario reports its own
        // Failure, so the buttons are still set after it, whereas a Failure in the translation
        // skips both later steps.
        Globals::TraducirFormulario(this);
        InicializarFormulario();
        GestionaBotones();
    } catch (const Failure&) {
        // A caption that cannot be loaded: the window opens as it is.
    }
    Globals::CentrarFormulario(this);
    // Override cursors are stacked, so the one set above needs this one restore, also after a
    // Failure was caught.
    QApplication::restoreOverrideCursor();
}

void frmMantenimientoOrdenantes::InicializarFormulario()
{
    try {
        // Selecting the view by code fires no click, hence the explicit CargarCuentas(true)
        // further down; the two must name the same view.
        OptCUeAsoc->setChecked(true);
        lblUsuario->setText(CUsuariosCtrl().strGetNombre(glngIdUsuario));
        COrdenantesCtrl().LoadDatosordenanteMant(this, gstrIdOrdenante);
        CargarCuentas(true);
        // A user without linked accounts starts with an empty panel ready for a new one.
        // cmdAltaCuentas_Click switches the Alta button off, so it is switched on again here.
        if (sprCuenta->MaxRows() == 0) {
            cmdAltaCuentas_Click();
            cmdAltaCuentas->setEnabled(true);
        }
        // The opening view lists accounts already linked. This must follow CargarCuentas, which
        // sets the same button by its own rule.
        cmdAsocTodos->setEnabled(false);
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbOKOnly | vb::vbExclamation, windowTitle(), this);
    }
}

// Fills the grid for one view, shows the first account in the panel and sets the four link
// buttons. The argument has to agree with the selected option, because later reloads read the
// option again. With no rows the panel is left alone, and GestionaBotones decides whether to empty
// it. After a Failure the link buttons keep their former state.
void frmMantenimientoOrdenantes::CargarCuentas(bool blnAsociadas)
{
    try {
        COrdenantesCtrl ctrl;
        sprCuenta->setMaxRows(0);
        ctrl.LoadsprCuentas(sprCuenta, gstrIdOrdenante, blnAsociadas);
        const bool hayFilas = sprCuenta->MaxRows() > 0;
        // The grid shows the account with separators, so they are removed before it serves as a
        // key.
        if (hayFilas)
            ctrl.Load_datos_Cuenta(TextoCuenta::sinSeparadores(sprCuenta->GetText(1, 1)), gstrIdOrdenante, this);
        const CuentasEmpresa::Asociacion a = CuentasEmpresa::BotonesAsociacion(hayFilas, blnAsociadas);
        cmdAsociar->setEnabled(a.asociar);
        cmdAsocTodos->setEnabled(a.asocTodos);
        cmdDesasociar->setEnabled(a.desasociar);
        cmdDesasocTodos->setEnabled(a.desasocTodos);
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10622) + kCRLF + f.description(), vb::vbOKOnly | vb::vbCritical,
                     LoadResString(10621), this);
    }
}

// Sets Aceptar, Alta and Baja from the rows in the grid, the company shown and the current
// company. The link buttons are not touched here; they belong to CargarCuentas and the view
// handlers.
void frmMantenimientoOrdenantes::GestionaBotones()
{
    try {
        fraImportado->setEnabled(false);
        const CuentasEmpresa::Panel p =
            CuentasEmpresa::BotonesPanel(sprCuenta->MaxRows() > 0, lblIdOrdenante->text(), gstrIdOrdenante);
        if (p.vaciar)
            VaciarPanel();
        aplicar(cmdAceptar, p.aceptar);
        aplicar(cmdAltaCuentas, p.alta);
        aplicar(cmdBajaCuentas, p.baja);
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbOKOnly | vb::vbExclamation, windowTitle(), this);
    }
}

// Clearing by code sends no key press, so it doesn't mark the panel as modified.
void frmMantenimientoOrdenantes::VaciarPanel()
{
    for (QLineEdit* c : {txtIBAN, txtEntidad, txtOficina, txtDC, txtCuenta, txtalias, txtDescCta})
        c->clear();
}

// Gives the account without separators and its company. Both are empty when the active row is
// outside 1 to MaxRows, as on the heading or in an empty grid, so callers must test or replace
// them.
std::pair<QString, QString> frmMantenimientoOrdenantes::FilaActiva() const
{
    const int fila = sprCuenta->ActiveRow();
    if (fila < 1 || fila > sprCuenta->MaxRows())
        return {};
    return {TextoCuenta::sinSeparadores(sprCuenta->GetText(1, fila)), sprCuenta->GetText(2, fila)};
}

// Views and grid. ------------------------------------------------------------------

void frmMantenimientoOrdenantes::OptCUeAsoc_Click()
{
    if (OptCUeAsoc->isChecked()) {
        CargarCuentas(true);
        // Comes after CargarCuentas so that it overrides the state set there: this view lists
        // linked accounts, and there is nothing more to link in it.
        cmdAsocTodos->setEnabled(false);
    } else {
        CargarCuentas(false);
    }
    GestionaBotones();
}

void frmMantenimientoOrdenantes::OptCueTodos_Click()
{
    if (OptCueTodos->isChecked()) {
        CargarCuentas(false);
        // Overrides CargarCuentas again, even when the grid is empty; cmdAsocTodos_Click then
        // leaves at once because there are no rows.
        cmdAsocTodos->setEnabled(true);
    } else {
        CargarCuentas(true);
    }
    GestionaBotones();
}

// Shows the account of a row in the panel, or sorts by a column when its heading is clicked. Other
// handlers call it as well, to bring the first account back into the panel.
void frmMantenimientoOrdenantes::sprCuenta_Click(int col, int row)
{
    if (row < 0)
        return;
    try {
        if (row == 0) {
            qint32 columna = col;
            Globals::OrdenarSpread(sprCuenta, columna, false);
            // Sorting puts another account in row 1, so the panel is loaded from there. The nested
            // call doesn't sort, so it goes one level deep, and it refreshes the buttons itself,
            // hence the return.
            sprCuenta_Click(1, 1);
            return;
        }
        // A call for row 1 of an empty grid loads nothing but still reaches GestionaBotones.
        if (sprCuenta->MaxRows() > 0 && row <= sprCuenta->MaxRows()) {
            // Emptied first, so that nothing of the former account remains if the load fails.
            VaciarPanel();
            COrdenantesCtrl().Load_datos_Cuenta(TextoCuenta::sinSeparadores(sprCuenta->GetText(1, row)),
                                                gstrIdOrdenante, this);
        }
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10622) + kCRLF + f.description(), vb::vbOKOnly | vb::vbCritical,
                     LoadResString(10621), this);
        return;
    }
    GestionaBotones();
}

void frmMantenimientoOrdenantes::sprCuenta_KeyUp(int keyCode)
{
    using namespace CodigosTecla;
    // Runs when the key is released, after the active row has moved. Row 0 is left out because
    // sprCuenta_Click would sort the grid for it.
    if ((keyCode == vbKeyUp || keyCode == vbKeyDown || keyCode == vbKeyPageUp || keyCode == vbKeyPageDown)
        && sprCuenta->ActiveRow() != 0)
        sprCuenta_Click(sprCuenta->ActiveCol(), sprCuenta->ActiveRow());
}

// The panel. -------------------------------------------------------------------------

void frmMantenimientoOrdenantes::cmdAltaCuentas_Click()
{
    cmdBajaCuentas->setEnabled(false);
    cmdAltaCuentas->setEnabled(false);
    VaciarPanel();
    // The focus is left where it is when the grid is empty, as in the call made during loading.
    if (sprCuenta->MaxRows() > 0)
        txtEntidad->setFocus();
    cmdAceptar->setEnabled(true);
}

void frmMantenimientoOrdenantes::cmdAceptar_Click()
{
    // A refused or failed save leaves the typed values and mblnModificado as they are, so the user
    // can correct them and closing still asks.
    if (!blnGrabarCuenta())
        return;
    GestionaBotones();
    mblnModificado = false;
    // The reloaded grid may have a new order, so the panel goes back to the account in row 1,
    // which need not be the one just saved.
    sprCuenta_Click(1, 1);
}

// ActuaCuenta receives the window itself and may refuse by returning false. The result is true
// when both the save and the grid reload went through; a Failure in either is reported here and
// gives false.
bool frmMantenimientoOrdenantes::blnGrabarCuenta()
{
    try {
        COrdenantesCtrl ctrl;
        // This window reads no own-bank prefix file: the list stays empty.
        if (!ctrl.ActuaCuenta(this, QString()))
            return false;
        ctrl.LoadsprCuentas(sprCuenta, lblIdOrdenante->text(), OptCUeAsoc->isChecked());
        return true;
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10617) + kCRLF + f.source() + QLatin1Char(' ') + f.description(),
                     vb::vbOKOnly | vb::vbCritical, LoadResString(10621), this);
        return false;
    }
}

void frmMantenimientoOrdenantes::cmdBajaCuentas_Click()
{
    try {
        if (sprCuenta->MaxRows() == 0)
            return;
        COrdenantesCtrl ctrl;
        // Counts the company's accounts, not the rows shown: a linked view with a single row still
        // allows the deletion if the company has three accounts, while a count of 1 stops it.
        if (ctrl.Count_Cuentas_ordenante(gstrIdOrdenante) <= 1) {
            MsgBox::Show(QStringLiteral("No se permite eliminar. Un ordenante debe tener, como minimo una cuenta"),
                         vb::vbOKOnly | vb::vbInformation, QStringLiteral("Eliminar Cuenta"), this);
            return;
        }
        // Taken from the grid before the question is asked; the heading or no active row ends the
        // deletion silently.
        const QString cuenta = FilaActiva().first;
        if (cuenta.isEmpty())
            return;
        if (MsgBox::Show(QStringLiteral("Se eliminará la asociacion de dicha cuenta a otros usuarios.") + kCRLF
                             + QStringLiteral("¿Desea eliminar la cuenta del ordenante?."),
                         vb::vbOKCancel | vb::vbQuestion, windowTitle(), this)
            != vb::vbOK)
            return;
        // The account of the selected row, whatever the panel shows now.
        switch (CuentasEmpresa::EliminarCuenta(cuenta, lblIdOrdenante->text())) {
        // Eliminada alone goes on to the reload. The other two results explain themselves to the
        // user and leave grid and panel untouched.
        case CuentasEmpresa::Baja::Eliminada:
            break;
        case CuentasEmpresa::Baja::UnicaCuenta:
            MsgBox::Show(LoadResString(11135) + kCRLF + LoadResString(11224), vb::vbOKOnly | vb::vbInformation,
                         LoadResString(11225), this);
            return;
        case CuentasEmpresa::Baja::NoExiste:
            MsgBox::Show(LoadResString(11421), vb::vbOKOnly | vb::vbInformation, LoadResString(11225), this);
            return;
        }
        ctrl.LoadsprCuentas(sprCuenta, lblIdOrdenante->text(), OptCUeAsoc->isChecked());
        VaciarPanel();
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbOKOnly | vb::vbExclamation, windowTitle(), this);
        // Leaves before the refresh below, so a failed deletion keeps the buttons as they were.
        return;
    }
    // Runs the handler of the selected view, which loads the first remaining account into the
    // panel and sets the link buttons as well as the panel buttons.
    if (OptCUeAsoc->isChecked())
        OptCUeAsoc_Click();
    else
        OptCueTodos_Click();
}

// Links. ------------------------------------------------------------------------------

void frmMantenimientoOrdenantes::cmdAsociar_Click()
{
    // One account is about to be linked, so a data row must be active; row 0 is the heading.
    if (sprCuenta->MaxRows() == 0 || sprCuenta->ActiveRow() <= 0)
        return;
    if (!confirmar(this, QStringLiteral("¿Desea asociar el usuario actual a la cuenta seleccionada?")))
        return;
    AsociarCuentas(false);
    GestionaBotones();
}

void frmMantenimientoOrdenantes::cmdAsocTodos_Click()
{
    // Needs rows but no active one, because AsociarCuentas falls back to the current company when
    // no row supplies it.
    if (sprCuenta->MaxRows() == 0)
        return;
    if (!confirmar(this, QStringLiteral("¿Desea asociar el usuario actual a todas las cuentas?")))
        return;
    AsociarCuentas(true);
    GestionaBotones();
}

void frmMantenimientoOrdenantes::cmdDesasociar_Click()
{
    if (sprCuenta->MaxRows() == 0 || sprCuenta->ActiveRow() <= 0)
        return;
    // The buttons are refreshed after a Cancel too, which does no harm since the grid hasn't
    // changed.
    if (confirmar(this, LoadResString(10672)))
        DesasociarCuentas(false);
    GestionaBotones();
}

void frmMantenimientoOrdenantes::cmdDesasocTodos_Click()
{
    if (sprCuenta->MaxRows() == 0)
        return;
    if (confirmar(this, LoadResString(10672)))
        DesasociarCuentas(true);
    GestionaBotones();
}

// Links the current user to one account or to all accounts of the company. The callers have
// already asked for confirmation, and they refresh the panel buttons afterwards.
void frmMantenimientoOrdenantes::AsociarCuentas(bool blnTodas)
{
    if (sprCuenta->MaxRows() == 0)
        return;
    try {
        auto [cuenta, empresa] = FilaActiva();
        // Without an active row, or with an empty hidden column, the company the window was opened
        // for is used.
        if (empresa.isEmpty())
            empresa = gstrIdOrdenante;
        COrdenantesCtrl ctrl;
        bool hecho = false;
        if (blnTodas) {
            // The call without an account covers the whole company and skips the test for an
            // existing link that the single case makes.
            hecho = ctrl.UpdateAsociacion(glngIdUsuario, empresa);
        } else if (ctrl.ExisteAsociacionUsuarioCuenta(glngIdUsuario, empresa, cuenta)) {
            // An existing link is reported and nothing is written, so the grid needs no reload.
            MsgBox::Show(LoadResString(10818), vb::vbOKOnly | vb::vbInformation, LoadResString(10621), this);
            return;
        } else {
            hecho = ctrl.UpdateAsociacion(glngIdUsuario, empresa, cuenta);
        }
        // Reloads the selected view when the controller reports success; otherwise the rows stay
        // as they are.
        if (hecho)
            CargarCuentas(OptCUeAsoc->isChecked());
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10624) + kCRLF + f.description(), vb::vbOKOnly | vb::vbCritical,
                     LoadResString(10621), this);
    }
}

// Removes the current user's link to one account or to all of them; the accounts themselves
// remain.
void frmMantenimientoOrdenantes::DesasociarCuentas(bool blnTodas)
{
    if (sprCuenta->MaxRows() == 0)
        return;
    try {
        auto [cuenta, empresa] = FilaActiva();
        if (empresa.isEmpty())
            empresa = gstrIdOrdenante;
        // An empty account stands for all accounts of the company, so the single case must be
        // called with an active data row that supplies one.
        if (COrdenantesCtrl().DeleteAsociacion(glngIdUsuario, empresa, blnTodas ? QString() : cuenta))
            CargarCuentas(OptCUeAsoc->isChecked());
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10625) + kCRLF + f.source() + QLatin1Char(' ') + f.description(),
                     vb::vbOKOnly | vb::vbCritical, LoadResString(10621), this);
    }
}

// Keys and close. -----------------------------------------------------------------------

bool frmMantenimientoOrdenantes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    const int caracter = CodigosTecla::codigoCaracter(tecla);
    // Delete is named apart so that it counts even without a character. Esc and Tab do give one
    // but edit nothing, and arrow keys give none, so moving about doesn't mark the panel.
    if (CodigosTecla::codigoTecla(tecla) == CodigosTecla::vbKeyDelete
        || (caracter != 0 && caracter != CodigosTecla::vbKeyEscape && caracter != CodigosTecla::vbKeyTab))
        mblnModificado = true;
    return false;
}

// teclaVentana answers true for a key it has dealt with; the rest get the dialog's usual
// treatment.
void frmMantenimientoOrdenantes::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}

// Asks before closing when the panel was edited. The conditions are tested in order, so the
// question appears only if mblnModificado is set and glngContadorInactividad isn't -1; with -1 the
// window closes unasked. Any answer but Yes keeps it open with the typed values.
void frmMantenimientoOrdenantes::reject()
{
    if (mblnModificado && glngContadorInactividad != -1
        && MsgBox::Show(LoadResString(11142), vb::vbYesNo | vb::vbQuestion, windowTitle(), this) != vb::vbYes)
        return;
    QDialog::reject();
}
