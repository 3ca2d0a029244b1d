/*
 * Keeps the customers and their bank accounts: two grids on the left list the customers and the
 * accounts of the chosen one, and the boxes on the right show and edit both. Selecting a customer
 * row loads its data, then its accounts, then the first account into the boxes. Typing or pasting
 * enables Aceptar and locks the add and delete buttons until a row is selected again. A save
 * copies boxes and flags into a FichaCliente::Panel, has it checked and written, reloads the lists
 * and selects the saved row. m_filaCliente, the flags for new customer, new account, account shown
 * and edits, and two hidden labels with the selected account are the state these steps share.
 */
#include "FrmMtoClientes.h"

#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "CClientesCtrl.h"
#include "CodigosTecla.h"
#include "Failure.h"
#include "FiltroTeclado.h"
#include "MsgBox.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasSostenidas.h"
#include "TeclasVentana.h"
#include "TextoCuenta.h"
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

QPushButton* boton(QWidget* padre, const char* nombre, const char* tag)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setProperty("Tag", QString::fromLatin1(tag));
    // QDialog makes its push buttons auto-default; switched off, a focused button does not take
    // Enter as the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* caja(QWidget* padre, const char* nombre, int limite)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaxLength(limite);
    // Half the width of as many "N" as the limit, counted up to 36, plus a margin: a limit of 12
    // gives 12 N / 2 + 24 pixels, and the e-mail's 62 counts as 36, so that it does not widen the
    // window.
    c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(qMin(limite, 36), QLatin1Char('N'))) / 2 + 24);
    return c;
}

/// An account box. A digit typed into it full goes on to the next box,
/// which gets the focus and the digit, with the caret after it: an account
/// typed in one go fills its four boxes. A held key is one key: its repeats
/// type only in the box it was pressed in and are never carried on. A paste
/// (its keys, the box's menu, the middle button) goes through `pegar`.
class CajaCuenta : public QObject {
public:
    using Pegar = std::function<bool(QLineEdit* caja, const QString& texto, bool insertar)>;
    // The box is the parent and so deletes this object with itself; whoever creates one need not
    // keep the pointer. A null `siguiente` marks the last box, which hands nothing on.
    CajaCuenta(QLineEdit* caja, QLineEdit* siguiente, Pegar pegar)
        : QObject(caja), m_caja(caja), m_siguiente(siguiente), m_pegar(std::move(pegar))
    {
        TeclasSostenidas::seguir();
        caja->installEventFilter(this);
    }

protected:
    // Returning true keeps the event from the box and from the filters installed before this one;
    // false lets them have it as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return tecla(static_cast<const QKeyEvent*>(event));
        case QEvent::ContextMenu: {
            // Qt leaves the standard menu to its caller, so the pointer deletes it. exec returns
            // only when the menu has closed, so it lives long enough.
            const std::unique_ptr<QMenu> menu(m_caja->createStandardContextMenu());
            // The box's own paste item, as the box names it.
            for (QAction* pegar : menu->actions())
                if (pegar->text().startsWith(QLineEdit::tr("&Paste"))) {
                    pegar->setObjectName(QStringLiteral("pegar"));
                    // Cuts the item off from the box's own paste; otherwise one choice would paste
                    // twice, once whole into this box and once through `pegar`.
                    QObject::disconnect(pegar, &QAction::triggered, nullptr, nullptr);
                    connect(pegar, &QAction::triggered, this, [this] { pegarDe(QClipboard::Clipboard); });
                }
            menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Applies where the platform has a selection clipboard, such as X11. Returning true
            // keeps the box from pasting the selection a second time.
            if (static_cast<const QMouseEvent*>(event)->button() == Qt::MiddleButton
                && QGuiApplication::clipboard()->supportsSelection() && !m_caja->isReadOnly()) {
                pegarDe(QClipboard::Selection);
                return true;
            }
            return false;
        case QEvent::Drop: {
            auto* soltado = static_cast<QDropEvent*>(event);
            // `insertar` is false here: a false answer from `pegar` means the text fits as it
            // came, and the box itself then drops it at the mouse position.
            if (soltado->mimeData()->hasText() && m_pegar(m_caja, soltado->mimeData()->text(), false)) {
                soltado->acceptProposedAction();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    void pegarDe(QClipboard::Mode modo)
    {
        if (!m_caja->isReadOnly())
            m_pegar(m_caja, QGuiApplication::clipboard()->text(modo), true);
    }

    // Gives true when the key is used up here. Paste is looked at first, then repeats, and only a
    // fresh key can carry a digit on.
    bool tecla(const QKeyEvent* tecla)
    {
        if (tecla->matches(QKeySequence::Paste)) {
            pegarDe(QClipboard::Clipboard);
            return true;
        }
        // A repeat stays where its key went down: a key carried into this
        // box, or one of unknown origin, repeats nowhere.
        if (TeclasSostenidas::repeticion(tecla))
            return TeclasSostenidas::repeticionAjena(tecla, *m_caja);
        // Exactly one character from 0 to 9: "5" passes, an empty text or a digit of another
        // script does not.
        const QString texto = tecla->text();
        const bool cifra = texto.size() == 1 && texto.at(0) >= QLatin1Char('0') && texto.at(0) <= QLatin1Char('9');
        // The digit stays here when the box can still use it: there is room, or a selection it
        // will replace. Example: an entity box limited to 4 that holds "1234" passes a typed "5"
        // to the office box; with "34" selected the "5" replaces it in place. A next box that is
        // missing, disabled or hidden also keeps the digit here.
        if (!m_siguiente || !cifra || (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            || m_caja->isReadOnly() || m_caja->hasSelectedText() || m_caja->text().size() < m_caja->maxLength()
            || !m_siguiente->isEnabled() || !m_siguiente->isVisible())
            return false;
        // Not a Tab: a box taking the focus by Tab selects its text, which
        // the carried digit would replace.
        m_siguiente->setFocus(Qt::OtherFocusReason);
        m_siguiente->deselect();
        m_siguiente->end(false);
        // The copy goes through the filters of the next box, its own CajaCuenta included. It
        // therefore counts as an edit there, and if that box is full too the digit moves on again,
        // at the latest until the last box, which has no next one.
        QKeyEvent copia(QEvent::KeyPress, tecla->key(), tecla->modifiers(), texto);
        QApplication::sendEvent(m_siguiente, &copia);
        return true;
    }

    QLineEdit* m_caja;
    QLineEdit* m_siguiente;
    Pegar m_pegar;
};

} // namespace

// Builds the window and wires it, without data: the lists are loaded at the first show. The order
// of the filters further down is part of how the keys work.
FrmMtoClientes::FrmMtoClientes(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMtoClientes"));
    setProperty("Tag", QStringLiteral("0005"));

    cmdAltaCli = boton(this, "cmdAltaCli", "0003");
    cmdBajaCli = boton(this, "cmdBajaCli", "0004");
    sprClientes = new fpSpread(this);
    sprClientes->setObjectName(QStringLiteral("sprClientes"));
    sprClientes->setMaxCols(3);
    // Row 0 is the header. The codes are those of the labels of the key, name and reference boxes,
    // so a column and its box carry the same wording.
    sprClientes->SetText(1, 0, QStringLiteral("0010"));
    sprClientes->SetText(2, 0, QStringLiteral("0016"));
    sprClientes->SetText(3, 0, QStringLiteral("0031"));
    // Wide enough for the headers and most names.
    sprClientes->setColWidth(1, 13);
    sprClientes->setColWidth(2, 24);
    sprClientes->setColWidth(3, 14.75);
    sprClientes->setColWidthTwips(0, 0);
    sprClientes->setMinimumSize(sprClientes->fontMetrics().averageCharWidth() * 62, 200);

    cmdAltaCta = boton(this, "cmdAltaCta", "0573");
    cmdBajaCta = boton(this, "cmdBajaCta", "0574");
    sprCuentas = new fpSpread(this);
    sprCuentas->setObjectName(QStringLiteral("sprCuentas"));
    sprCuentas->setMaxCols(3);
    sprCuentas->SetText(1, 0, QStringLiteral("1271"));
    sprCuentas->setColWidth(1, 34.6);
    // The accounts' columns 2 and 3 are hidden but needed: cmdBajaCta_Click reads the id to delete
    // from column 2 and sprCuentas_Click the IBAN from column 3.
    for (int c : {2, 3}) {
        sprCuentas->setColWidthTwips(c, 0);
        sprCuentas->setColHidden(c, true);
    }
    sprCuentas->setColWidthTwips(0, 0);
    sprCuentas->setMinimumSize(sprClientes->minimumWidth(), 110);

    // The customer's boxes share this parent so that HabilitarDatosCliente can lock them with one
    // call.
    FraClteGenerico = new QWidget(this);
    FraClteGenerico->setObjectName(QStringLiteral("FraClteGenerico"));
    txtClaveCli = caja(FraClteGenerico, "txtClaveCli", 12);
    txtNombreCli = caja(FraClteGenerico, "txtNombreCli", 35);
    txtReferenciaCli = caja(FraClteGenerico, "txtReferenciaCli", 12);
    txtTelefonoCli = caja(FraClteGenerico, "txtTelefonoCli", 9);
    txtMovilCli = caja(FraClteGenerico, "txtMovilCli", 9);
    txtEmailCli = caja(FraClteGenerico, "txtEmailCli", 62);
    auto* datos = new QGridLayout(FraClteGenerico);
    datos->setContentsMargins(0, 0, 0, 0);
    int fila = 0;
    for (auto [c, nombre, tag] : {std::tuple{txtClaveCli, "lblClaveCli", "0010"}, {txtNombreCli, "lblNombreCli", "0016"},
                                  {txtReferenciaCli, "lblReferenciaCli", "0031"},
                                  {txtTelefonoCli, "lblTelefonoCli", "0023"}, {txtMovilCli, "lblMovilCli", "1280"},
                                  {txtEmailCli, "lblEmailCli", "1203"}}) {
        // The row counter goes up only with the box, so label and box land in the same row.
        datos->addWidget(Globals::Etiqueta(FraClteGenerico, nombre, QString::fromLatin1(tag)), fila, 0);
        datos->addWidget(c, fila++, 1);
    }

    fraIBAN = new QWidget(this);
    fraIBAN->setObjectName(QStringLiteral("fraIBAN"));
    txtIBAN = caja(fraIBAN, "txtIBAN", 4);
    auto* iban = new QVBoxLayout(fraIBAN);
    iban->setContentsMargins(0, 0, 0, 0);
    iban->addWidget(Globals::Etiqueta(fraIBAN, "lblIBANCaja", QStringLiteral("1327")));
    iban->addWidget(txtIBAN);
    auto* cuentaMarco = new QGroupBox(this);
    cuentaMarco->setObjectName(QStringLiteral("fraCuenta"));
    cuentaMarco->setProperty("Tag", QStringLiteral("0015"));
    fraCuenta = cuentaMarco;
    txtEntidad = caja(fraCuenta, "txtEntidad", 4);
    txtOficina = caja(fraCuenta, "txtOficina", 4);
    txtDC = caja(fraCuenta, "txtDC", 2);
    txtCuenta = caja(fraCuenta, "txtCuenta", 10);
    for (QLineEdit* c : {txtIBAN, txtEntidad, txtOficina, txtDC, txtCuenta})
        c->setFixedWidth(c->fontMetrics().horizontalAdvance(QString(c->maxLength(), QLatin1Char('0'))) + 20);
    auto* partes = new QGridLayout(fraCuenta);
    int columna = 0;
    for (auto [c, nombre, tag] : {std::tuple{txtEntidad, "lblEntidad", "0012"}, {txtOficina, "lblOficina", "0013"},
                                  {txtDC, "lblDC", "0014"}, {txtCuenta, "lblCuenta", "0015"}}) {
        partes->addWidget(Globals::Etiqueta(fraCuenta, nombre, QString::fromLatin1(tag)), 0, columna);
        partes->addWidget(c, 1, columna++);
    }
    // After the loop columna is 4, the first free column; it takes the spare width and the four
    // boxes stay side by side at the left.
    partes->setColumnStretch(columna, 1);

    cmdAceptar = boton(this, "cmdAceptar", "1375");
    cmdCancelar = boton(this, "cmdCancelar", "0002");
    // The two hidden labels keep the selected account as it came from the grid while the boxes are
    // edited. LeerPanel passes both on, and empty labels go with a new account.
    lblNumCta = Globals::Etiqueta(this, "lblNumCta");
    lblNumCta->hide();
    lblIBAN = Globals::Etiqueta(this, "lblIBAN");
    lblIBAN->hide();

    auto* botonesCli = new QHBoxLayout;
    botonesCli->addWidget(cmdAltaCli);
    botonesCli->addWidget(cmdBajaCli);
    botonesCli->addStretch();
    auto* botonesCta = new QHBoxLayout;
    botonesCta->addWidget(cmdAltaCta);
    botonesCta->addWidget(cmdBajaCta);
    botonesCta->addStretch();
    auto* izquierda = new QVBoxLayout;
    izquierda->addLayout(botonesCli);
    izquierda->addWidget(sprClientes, 2);
    izquierda->addLayout(botonesCta);
    izquierda->addWidget(sprCuentas, 1);
    auto* cuenta = new QHBoxLayout;
    cuenta->addWidget(fraIBAN, 0, Qt::AlignBottom);
    cuenta->addWidget(fraCuenta, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(FraClteGenerico);
    derecha->addLayout(cuenta);
    derecha->addStretch();
    derecha->addLayout(botones);
    derecha->addWidget(lblNumCta);
    derecha->addWidget(lblIBAN);
    auto* todo = new QHBoxLayout(this);
    todo->addLayout(izquierda);
    todo->addLayout(derecha);
    todo->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cmdAltaCli, cmdBajaCli);
    setTabOrder(cmdBajaCli, sprClientes);
    setTabOrder(sprClientes, cmdAltaCta);
    setTabOrder(cmdAltaCta, cmdBajaCta);
    setTabOrder(cmdBajaCta, sprCuentas);
    setTabOrder(sprCuentas, txtClaveCli);
    setTabOrder(txtClaveCli, txtNombreCli);
    setTabOrder(txtNombreCli, txtReferenciaCli);
    setTabOrder(txtReferenciaCli, txtTelefonoCli);
    setTabOrder(txtTelefonoCli, txtMovilCli);
    setTabOrder(txtMovilCli, txtEmailCli);
    setTabOrder(txtEmailCli, txtIBAN);
    setTabOrder(txtIBAN, txtEntidad);
    setTabOrder(txtEntidad, txtOficina);
    setTabOrder(txtOficina, txtDC);
    setTabOrder(txtDC, txtCuenta);
    setTabOrder(txtCuenta, cmdAceptar);
    setTabOrder(cmdAceptar, cmdCancelar);
    SinEspacio::enVentana(this);

    // The window's filter first, the digit filters after it: a digit filter
    // sees each key first, and only a key it lets through counts as an edit.
    for (QLineEdit* c : {txtClaveCli, txtNombreCli, txtReferenciaCli, txtTelefonoCli, txtMovilCli, txtEmailCli, txtIBAN,
                         txtEntidad, txtOficina, txtDC, txtCuenta})
        c->installEventFilter(this);
    // Whole digits up to each box's limit, without decimals. txtIBAN is left out because it takes
    // letters.
    for (QLineEdit* c : {txtTelefonoCli, txtMovilCli, txtEntidad, txtOficina, txtDC, txtCuenta})
        FiltroTeclado::importe(c, c->maxLength(), 0);
    // Last, so that a full box hands the digit on before its filter refuses it.
    const auto pegar = [this](QLineEdit* c, const QString& texto, bool insertar) {
        // Carries the result out of the lambda; it stays false when PegarEnCuenta does not reach
        // its end.
        bool hecho = false;
        Ventanas::ejecutar(this, [&] { hecho = PegarEnCuenta(c, texto, insertar); });
        return hecho;
    };
    // The chain follows the order in which an account is written: IBAN, entity, office, control
    // digits, number.
    new CajaCuenta(txtIBAN, txtEntidad, pegar);
    new CajaCuenta(txtEntidad, txtOficina, pegar);
    new CajaCuenta(txtOficina, txtDC, pegar);
    new CajaCuenta(txtDC, txtCuenta, pegar);
    new CajaCuenta(txtCuenta, nullptr, pegar);

    Ventanas::conectar(sprClientes, &fpSpread::Click, this, &FrmMtoClientes::sprClientes_Click);
    Ventanas::conectar(sprCuentas, &fpSpread::Click, this, &FrmMtoClientes::sprCuentas_Click);
    // The grid hands its key over by reference; sprKeyUp takes a copy, so the key itself is left
    // unchanged.
    Ventanas::conectar(sprClientes, &fpSpread::KeyUp, this, [this](int& k) { sprKeyUp(sprClientes, k); });
    Ventanas::conectar(sprCuentas, &fpSpread::KeyUp, this, [this](int& k) { sprKeyUp(sprCuentas, k); });
    Ventanas::conectar(cmdAltaCli, &QPushButton::clicked, this, &FrmMtoClientes::cmdAltaCli_Click);
    Ventanas::conectar(cmdAltaCta, &QPushButton::clicked, this, &FrmMtoClientes::cmdAltaCta_Click);
    Ventanas::conectar(cmdBajaCli, &QPushButton::clicked, this, &FrmMtoClientes::cmdBajaCli_Click);
    Ventanas::conectar(cmdBajaCta, &QPushButton::clicked, this, &FrmMtoClientes::cmdBajaCta_Click);
    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &FrmMtoClientes::cmdAceptar_Click);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Load and lists. -------------------------------------------------------------------

void FrmMtoClientes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Load();
}

void FrmMtoClientes::Form_Load()
{
    // Show events can come more than once in the life of a window, but the load must run only at
    // the first.
    if (m_cargada)
        return;
    // Set before the work and not after it, so that a show event arriving during the load does not
    // start a second one.
    m_cargada = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        mblnAltaCliente = false;
        mblnAltaCuenta = false;
        Globals::TraducirFormulario(this);
        txtClaveCli->setReadOnly(false);
        mblnModificado = false;
        mblnCuenta = false;
        cmdAceptar->setEnabled(false);
        Globals::CentrarFormulario(this);
        CargaClientes();
        // The columns fit the names the window opens with; later loads keep
        // them. The window keeps its own size, whatever the names: a name
        // longer than the list is wide scrolls the list sideways.
        for (int c : {1, 2, 3})
            sprClientes->AjustarAncho(c, true);
        // A list without customers opens the window directly in the state for a new one.
        if (sprClientes->MaxRows() > 0 && blnHayFilas(sprClientes)) {
            SeleccionarCliente(1, 1);
        } else {
            cmdAltaCli_Click();
            // cmdAltaCli_Click has just switched off all four add and delete buttons; adding is
            // the one that makes sense with an empty list.
            cmdAltaCli->setEnabled(true);
        }
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
    }
    QApplication::restoreOverrideCursor();
}

// Failures end here with a message, so the callers go on with whatever the grid then holds. After
// a reload a row number kept from before must be checked against MaxRows again.
void FrmMtoClientes::CargaClientes()
{
    try {
        sprClientes->setBlockMode(false);
        CClientesCtrl().GetClientes(sprClientes, false, QString(), false);
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
    }
}

// Takes the key from txtClaveCli, which must therefore hold it already; the logic writes into the
// window's boxes.
void FrmMtoClientes::RellenaCliente()
{
    try {
        CClientesCtrl().MuestraDatosCliente(this, txtClaveCli->text());
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
    }
}

// A single row with an empty first cell counts as an empty list: MaxRows of 1 alone does not prove
// there is a customer.
bool FrmMtoClientes::blnHayFilas(const fpSpread* Spread)
{
    return Spread->MaxRows() > 0 && !Spread->GetText(1, 1).isEmpty();
}

// The single place where an edit is recorded. The add and delete buttons stay locked until
// GestionaBotones(true) runs after a selection, a save or a delete, so that no other action starts
// over unsaved entries.
void FrmMtoClientes::GestionaBotonesEdicion()
{
    mblnModificado = true;
    cmdAceptar->setEnabled(true);
    GestionaBotones(false);
}

// The grid's account text has one separator after each part, hence the starts 0, 5, 10 and 13:
// "1234 5678 90 1234567890" gives "1234", "5678", "90" and "1234567890". An empty account leaves
// the four boxes alone, while the IBAN is written in either case.
void FrmMtoClientes::RellenaCuentaCliente(const QString& strCta, const QString& strIBAN)
{
    if (!strCta.isEmpty()) {
        txtEntidad->setText(strCta.mid(0, 4));
        txtOficina->setText(strCta.mid(5, 4));
        txtDC->setText(strCta.mid(10, 2));
        txtCuenta->setText(strCta.mid(13, 10));
    }
    txtIBAN->setText(strIBAN.trimmed());
}

// Reaches the line edits at every depth of the window, the key included. Code that still needs the
// key must read it before or set it again after, as SeleccionarCliente does.
void FrmMtoClientes::LimpiarControles()
{
    for (QLineEdit* c : findChildren<QLineEdit*>())
        c->clear();
}

void FrmMtoClientes::HabilitarDatosCliente(bool habilitar)
{
    FraClteGenerico->setEnabled(habilitar);
}

// With false everything goes off; with true the rows of both grids decide, so both must be filled
// first. Example: three customers and no account for the chosen one leave only the deletion of an
// account disabled.
void FrmMtoClientes::GestionaBotones(bool estado)
{
    if (!estado) {
        for (QPushButton* b : {cmdAltaCli, cmdBajaCli, cmdAltaCta, cmdBajaCta})
            b->setEnabled(false);
        return;
    }
    const bool clientes = sprClientes->MaxRows() > 0;
    cmdAltaCli->setEnabled(true);
    cmdBajaCli->setEnabled(clientes);
    if (sprCuentas->MaxRows() > 0) {
        cmdAltaCta->setEnabled(true);
        cmdBajaCta->setEnabled(true);
    } else {
        cmdAltaCta->setEnabled(clientes);
        cmdBajaCta->setEnabled(false);
    }
}

// Follows mblnCuenta and nothing else: a change of the flag shows on screen only after this call.
void FrmMtoClientes::MostrarPanelCuenta()
{
    fraCuenta->setVisible(mblnCuenta);
    fraIBAN->setVisible(mblnCuenta);
}

// Unlike LimpiarControles it spares the customer's own boxes, which a new account needs to keep.
void FrmMtoClientes::LimpiarCuenta()
{
    for (QLineEdit* c : {txtEntidad, txtOficina, txtDC, txtCuenta, txtIBAN})
        c->clear();
}

// Rows. ----------------------------------------------------------------------------------

void FrmMtoClientes::sprClientes_Click(int col, int row)
{
    // Pending edits are never dropped without a word.
    // A header click sorts and selects the first row: it leaves the row too.
    if (row >= 0 && (row == 0 || row != m_filaCliente) && cmdAceptar->isEnabled() && glngContadorInactividad != -1
        && MsgBox::Show(LoadResString(11142), vb::vbYesNo | vb::vbQuestion, LoadResString(11202), this) != vb::vbYes) {
        // The click or the arrow key has already moved the highlight: it goes
        // back to the customer still being edited.
        if (m_filaCliente > 0 && m_filaCliente <= sprClientes->MaxRows()) {
            // Moving the active cell alone would leave the refused row highlighted: the selection
            // is cleared, and setRow names the row that setSelModeSelected then marks.
            sprClientes->SetActiveCell(1, m_filaCliente);
            sprClientes->ClearSelection();
            sprClientes->setRow(m_filaCliente);
            sprClientes->setSelModeSelected(true);
        }
        return;
    }
    SeleccionarCliente(col, row);
}

// Loads a row without asking about pending edits. The question belongs to sprClientes_Click; the
// load, the save and the deletes call this directly because they have nothing left to ask.
void FrmMtoClientes::SeleccionarCliente(int col, int row)
{
    try {
        if (row > 0)
            sprClientes->SetActiveCell(col, row);
        mblnModificado = false;
        // A header click sorts by its column and then loads row 1. The inner call has a row above
        // 0, so it goes no deeper.
        if (row == 0) {
            qint32 columna = col;
            Globals::OrdenarSpread(sprClientes, columna, false);
            SeleccionarCliente(1, 1);
            return;
        }
        if (row < 0)
            return;
        // Remembered as the row being edited: a refused change of row returns to it, and so do a
        // save and the deletion of an account after reloading.
        m_filaCliente = row;
        const QString codigo = sprClientes->GetText(1, row);
        HabilitarDatosCliente(!FichaCliente::EsGenerico(codigo));
        // The key of a stored customer is fixed. The read-only state also serves as the sign of a
        // stored customer in edicionesEnClienteGuardado.
        txtClaveCli->setReadOnly(true);
        // Clearing comes before the key is set, since it empties the key's box as well, and
        // RellenaCliente reads the key from there.
        LimpiarControles();
        txtClaveCli->setText(codigo);
        if (!codigo.isEmpty()) {
            // A stored customer is no new one, whatever was started before.
            mblnAltaCliente = false;
            mblnAltaCuenta = false;
            RellenaCliente();
            CClientesCtrl().MostrarCuentasCliente(sprCuentas, codigo);
            if (sprCuentas->MaxRows() > 0) {
                sprCuentas->SetActiveCell(1, 1);
                // The first account goes through the same path as a click, which fills the boxes
                // and the hidden labels.
                sprCuentas_Click(1, 1);
                mblnCuenta = true;
            } else {
                mblnCuenta = false;
                // Without accounts the labels must not keep the one of the customer shown before,
                // since the save reads them.
                lblNumCta->clear();
                lblIBAN->clear();
            }
            GestionaBotones(true);
            MostrarPanelCuenta();
        }
        // Loading has filled the boxes but nothing is edited yet, so Aceptar starts off.
        cmdAceptar->setEnabled(false);
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
    }
}

void FrmMtoClientes::sprCuentas_Click(int col, int row)
{
    if (row == 0) {
        qint32 columna = col;
        Globals::OrdenarSpread(sprCuentas, columna, false);
        // The panel shows the new first row, and that row stays the one a
        // save rewrites and a delete removes.
        sprCuentas->SetActiveCell(1, 1);
        sprCuentas_Click(1, 1);
        return;
    }
    // Also catches row 1 of an empty grid: a header click there sorts nothing, calls again with
    // row 1, and 1 > 0 ends it.
    if (row < 0 || row > sprCuentas->MaxRows())
        return;
    const QString cuenta = sprCuentas->GetText(1, row);
    const QString iban = sprCuentas->GetText(3, row);
    try {
        RellenaCuentaCliente(cuenta, iban);
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
        return;
    }
    // Selecting an account ends the state of adding or editing as far as the buttons go: the add
    // and delete buttons return and Aceptar waits for the next edit.
    GestionaBotones(true);
    cmdAceptar->setEnabled(false);
    lblNumCta->setText(cuenta);
    lblIBAN->setText(iban);
}

// Moving with the keyboard loads the row as a click does. It runs on key release, when the active
// row is already the new one; row 0 is left out because it would be taken for a header click and
// sort the list.
void FrmMtoClientes::sprKeyUp(fpSpread* grid, int keyCode)
{
    using namespace CodigosTecla;
    if (grid->MaxRows() > 0
        && (keyCode == vbKeyUp || keyCode == vbKeyDown || keyCode == vbKeyPageUp || keyCode == vbKeyPageDown)
        && grid->ActiveRow() != 0 && grid->isVisible()) {
        if (grid == sprClientes)
            sprClientes_Click(grid->ActiveCol(), grid->ActiveRow());
        else
            sprCuentas_Click(grid->ActiveCol(), grid->ActiveRow());
    }
}

// New customer, new account. --------------------------------------------------------------

void FrmMtoClientes::cmdAltaCli_Click()
{
    // All four flags go on together: a new customer comes with a new account, its panel is shown,
    // and the entry counts as modified before a key is typed. Aceptar is not touched here; the
    // first edit enables it.
    mblnAltaCliente = mblnAltaCuenta = mblnModificado = mblnCuenta = true;
    txtClaveCli->setReadOnly(false);
    GestionaBotones(false);
    lblNumCta->clear();
    lblIBAN->clear();
    LimpiarControles();
    // A new customer has no accounts yet: the last one's are not his.
    sprCuentas->setMaxRows(0);
    MostrarPanelCuenta();
    if (sprClientes->MaxRows() > 0) {
        txtClaveCli->setEnabled(true);
        // The data are locked while the generic customer is shown, and a disabled box takes no
        // focus, so they are enabled before the focus is set.
        HabilitarDatosCliente(true);
        txtClaveCli->setFocus();
    }
}

void FrmMtoClientes::cmdAltaCta_Click()
{
    // The customer on show stays as it is: only the account flags go on, and only the account
    // boxes and the labels of the former account are emptied.
    mblnAltaCuenta = mblnCuenta = true;
    mblnAltaCliente = mblnModificado = false;
    GestionaBotones(false);
    lblNumCta->clear();
    lblIBAN->clear();
    MostrarPanelCuenta();
    LimpiarCuenta();
    txtEntidad->setFocus();
}

// Keys and close. -----------------------------------------------------------------------------

bool FrmMtoClientes::edicionesEnClienteGuardado() const
{
    // The flag alone is not enough. cmdAltaCli_Click already sets it for a new customer while
    // Aceptar is still off; the key's box, writable for a new customer, makes this false, so that
    // the first key typed still reaches GestionaBotonesEdicion.
    return mblnModificado && txtClaveCli->isReadOnly();
}

// Recognises edits by the key pressed, so texts set by code never count as edits here. Most keys
// go on to the box; the one swallowed is Backspace in an empty customer box.
bool FrmMtoClientes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* caja = qobject_cast<QLineEdit*>(watched);
    if (!caja)
        return false;
    auto* tecla = static_cast<QKeyEvent*>(event);
    // True for the five boxes of customer data; the key and the account boxes are the rest.
    const bool datos = caja == txtNombreCli || caja == txtReferenciaCli || caja == txtEmailCli
                       || caja == txtTelefonoCli || caja == txtMovilCli;
    if (CodigosTecla::codigoTecla(tecla) == CodigosTecla::vbKeyDelete) {
        if ((datos && !caja->text().isEmpty()) || caja == txtIBAN)
            GestionaBotonesEdicion();
        return false;
    }
    const int caracter = CodigosTecla::codigoCaracter(tecla);
    // Keys without a character, Esc and Tab change no text, and neither does anything typed into a
    // read-only box.
    if (caracter == 0 || caracter == CodigosTecla::vbKeyEscape || caracter == CodigosTecla::vbKeyTab
        || caja->isReadOnly())
        return false;
    if (datos && caracter == CodigosTecla::vbKeyBack && caja->text().isEmpty())
        return true;
    // Key and account boxes report every keystroke. A data box of a stored customer reports until
    // the edit is recorded: the first letter typed into the name does, the second finds the flag
    // set and skips the call.
    if (caja == txtClaveCli || (datos && !edicionesEnClienteGuardado()) || !datos)
        GestionaBotonesEdicion();
    return false;
}

// Tells the caller whether the paste is dealt with; false leaves it to the box. A text recognised
// as a whole account is spread over all the boxes, whichever of them received it; other text goes
// only into `caja`, and only if it fits entirely.
bool FrmMtoClientes::PegarEnCuenta(QLineEdit* caja, const QString& texto, bool insertar)
{
    QString cuenta;
    QString iban;
    if (TextoCuenta::pegada(texto, cuenta, iban)) {
        // The IBAN of the number shown before is no longer this one's: an
        // empty one is the new number's own when saved.
        txtIBAN->setText(iban);
        // Here the number comes without separators, so the parts start at 0, 4, 8 and 10:
        // "12345678901234567890" gives "1234", "5678", "90" and "1234567890".
        txtEntidad->setText(cuenta.mid(0, 4));
        txtOficina->setText(cuenta.mid(4, 4));
        txtDC->setText(cuenta.mid(8, 2));
        txtCuenta->setText(cuenta.mid(10));
        txtCuenta->setFocus(Qt::OtherFocusReason);
        txtCuenta->deselect();
        txtCuenta->end(false);
        // setText raises no key event, so the edit has to be recorded by hand.
        GestionaBotonesEdicion();
        return true;
    }
    // The IBAN's box takes its letters; the others are digits only.
    const QString parte = TextoCuenta::pegadaEnCaja(texto, caja != txtIBAN);
    // The selected text counts as room because insert replaces it: a box limited to 4 with "1234"
    // and "34" selected has 4 - 4 + 2 = 2 places.
    const qsizetype sitio = caja->maxLength() - caja->text().size() + caja->selectedText().size();
    if (parte.size() <= sitio) {
        // A drop of what fits as it came goes where it was dropped; what
        // has nothing for the box pastes nothing.
        if (!insertar && parte == texto)
            return false;
        if (parte.isEmpty())
            return !texto.isEmpty();
        caja->insert(parte);
        GestionaBotonesEdicion();
        return true;
    }
    // A text too long for the box is refused whole instead of being cut, since a shortened account
    // part could pass for a real one. True keeps the box from pasting it by itself.
    MsgBox::Show(LoadResString(11595), vb::vbExclamation | vb::vbOKOnly, LoadResString(11202), this);
    return true;
}

void FrmMtoClientes::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}

// Aceptar being enabled is what counts as unsaved entries here, not mblnModificado, which a new
// customer sets before anything is typed. With glngContadorInactividad at -1 the window closes
// without asking.
void FrmMtoClientes::reject()
{
    if (cmdAceptar->isEnabled() && glngContadorInactividad != -1
        && MsgBox::Show(LoadResString(11142), vb::vbYesNo | vb::vbQuestion, LoadResString(11202), this) != vb::vbYes)
        return;
    QDialog::reject();
}

void FrmMtoClientes::MostrarFallo(long numero, const QString& descripcion)
{
    MsgBox::Show(QString::number(numero) + QLatin1Char(' ') + descripcion, vb::vbOKOnly | vb::vbExclamation,
                 LoadResString(11202), this);
}

// Save. -----------------------------------------------------------------------------------------

FichaCliente::Panel FrmMtoClientes::LeerPanel() const
{
    // A copy of the boxes as typed, untrimmed, together with the selected account from the hidden
    // labels and the flags. Checks and writing work on this copy, so later changes to the window
    // do not affect it.
    FichaCliente::Panel p;
    p.clave = txtClaveCli->text();
    p.nombre = txtNombreCli->text();
    p.referencia = txtReferenciaCli->text();
    p.telefono = txtTelefonoCli->text();
    p.movil = txtMovilCli->text();
    p.email = txtEmailCli->text();
    p.entidad = txtEntidad->text();
    p.oficina = txtOficina->text();
    p.dc = txtDC->text();
    p.numero = txtCuenta->text();
    p.iban = txtIBAN->text();
    p.numCta = lblNumCta->text();
    p.ibanCta = lblIBAN->text();
    p.altaCliente = mblnAltaCliente;
    p.altaCuenta = mblnAltaCuenta;
    p.cuenta = mblnCuenta;
    p.modificado = mblnModificado;
    return p;
}

void FrmMtoClientes::Rechazar(const FichaCliente::Rechazo& r)
{
    // The focus moves before the message, so that it is already in the box to correct when the
    // message closes; Ninguno leaves it where it was.
    switch (r.foco) {
    case FichaCliente::Foco::Clave:
        txtClaveCli->setFocus();
        break;
    case FichaCliente::Foco::Nombre:
        txtNombreCli->setFocus();
        break;
    case FichaCliente::Foco::Entidad:
        txtEntidad->setFocus();
        break;
    case FichaCliente::Foco::IBAN:
        txtIBAN->setFocus();
        break;
    case FichaCliente::Foco::Email:
        txtEmailCli->setFocus();
        break;
    case FichaCliente::Foco::Ninguno:
        break;
    }
    MsgBox::Show(r.texto, vb::vbOKOnly | vb::vbExclamation, LoadResString(11202), this);
}

// True lets the save go on. The panel is passed by reference because blnGrabar goes on working
// with the same one afterwards.
bool FrmMtoClientes::blnValidaDatos(FichaCliente::Panel& p)
{
    try {
        const std::optional<FichaCliente::Rechazo> r = FichaCliente::Validar(p);
        // Taken back from the panel before the result is looked at, so the window's flag and the
        // panel agree even when the entries are refused.
        mblnCuenta = p.cuenta;
        if (r) {
            // A refusal without text stops the save without a message.
            if (!r->texto.isEmpty())
                Rechazar(*r);
            return false;
        }
        // When the trimmed key is already in use the clerk decides: only yes goes on to write, any
        // other answer returns to the panel.
        if (CClientesCtrl().ExisteCliente(p.clave.trimmed()))
            return MsgBox::Show(LoadResString(10134) + QStringLiteral(": ") + txtClaveCli->text() + QStringLiteral(", ")
                                    + LoadResString(10135),
                                vb::vbYesNo | vb::vbQuestion, LoadResString(11202), this)
                   == vb::vbYes;
        return true;
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
        return false;
    }
}

void FrmMtoClientes::cmdAceptar_Click()
{
    blnGrabar();
}

// Checks, writes, reloads and selects what was saved. False comes back only when ValidarRegistro
// refuses; a stop in blnValidaDatos or a failed write gives true like a finished save, so the
// result does not say whether something was stored.
bool FrmMtoClientes::blnGrabar()
{
    const int filaAnterior = m_filaCliente;
    // Whatever spelling EsGenerico accepts is replaced by the one fixed key, before LeerPanel
    // copies the box.
    if (FichaCliente::EsGenerico(txtClaveCli->text()))
        txtClaveCli->setText(QStringLiteral("GENERICO"));
    FichaCliente::Panel p = LeerPanel();
    if (!blnValidaDatos(p))
        return true;
    // These checks are for edited data only; a new account begun without any recorded edit skips
    // them.
    if (mblnModificado) {
        if (const std::optional<FichaCliente::Rechazo> r = FichaCliente::ValidarRegistro(p)) {
            Rechazar(*r);
            return false;
        }
    }
    const bool nuevoCliente = mblnAltaCliente;
    const QString clave = p.clave.trimmed();
    try {
        FichaCliente::Grabar(p);
    } catch (const Failure& f) {
        // Nothing was written: the panel keeps what was typed.
        MostrarFallo(f.number(), f.description());
        mblnAltaCliente = mblnAltaCuenta = false;
        return true;
    }
    if (mblnModificado) {
        txtClaveCli->setReadOnly(true);
        mblnModificado = false;
        cmdAceptar->setEnabled(false);
    }
    if (mblnCuenta) {
        mblnCuenta = false;
        // mblnCuenta is off by now and comes back on in SeleccionarCliente if the customer has
        // accounts.
        CClientesCtrl().MostrarCuentasCliente(sprCuentas, clave);
        cmdAceptar->setEnabled(false);
    }
    CargaClientes();
    GestionaBotones(true);
    // An existing customer goes back to its old row. A new one can be anywhere in the reloaded
    // list, so it is looked up by key without regard to case, and row 1 serves when it is not
    // found.
    int fila = filaAnterior;
    if (nuevoCliente) {
        fila = 1;
        for (int f = 1; f <= sprClientes->MaxRows(); ++f)
            if (sprClientes->GetText(1, f).compare(clave, Qt::CaseInsensitive) == 0)
                fila = f;
    }
    if (fila < 1 || fila > sprClientes->MaxRows())
        fila = 1;
    SeleccionarCliente(1, fila);
    // The copy in p is used because mblnCuenta has been changed since by the steps above. This
    // must follow SeleccionarCliente, which always shows the first account.
    if (p.cuenta)
        SeleccionarCuenta(p.CuentaMostrada());
    MostrarPanelCuenta();
    mblnAltaCliente = mblnAltaCuenta = false;
    return true;
}

// Compares with the text of column 1 exactly as shown, so `mostrada` must have the grid's format.
// Without a match the first account, chosen by SeleccionarCliente, stays selected.
void FrmMtoClientes::SeleccionarCuenta(const QString& mostrada)
{
    for (int f = 1; f <= sprCuentas->MaxRows(); ++f)
        if (sprCuentas->GetText(1, f) == mostrada) {
            sprCuentas->SetActiveCell(1, f);
            sprCuentas->ClearSelection();
            sprCuentas->setRow(f);
            sprCuentas->setSelModeSelected(true);
            sprCuentas_Click(1, f);
            return;
        }
}

// Deletes. ---------------------------------------------------------------------------------------

void FrmMtoClientes::cmdBajaCli_Click()
{
    // The key comes from the panel, not from the grid's active row. The generic customer gets a
    // wording of its own: it stays, while its accounts and documents go.
    const QString codigo = txtClaveCli->text().trimmed();
    const QString primera = FichaCliente::EsGenerico(codigo)
                                ? QStringLiteral("El cliente ") + QStringLiteral("GENERICO")
                                      + QStringLiteral(" no se eliminará, aunque si todas las cuentas y talones "
                                                       "asociados a él de manera irreversible. ")
                                : LoadResString(11329);
    // The second button, no, is the default, so a hasty Enter does not delete.
    if (MsgBox::Show(primera + QLatin1Char('\r') + LoadResString(11330),
                     vb::vbYesNo | vb::vbInformation | vb::vbDefaultButton2, LoadResString(10675), this)
        != vb::vbYes)
        return;
    try {
        // Only the run company's documents go; an account another company
        // still uses stays, and with it the customer.
        if (!CClientesCtrl().EliminarCliente(codigo))
            MsgBox::Show(LoadResString(10129) + QLatin1Char('\r') + LoadResString(11423),
                         vb::vbOKOnly | vb::vbInformation, LoadResString(10675), this);
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
    }
    // The reload runs after a refusal or a failure too, so that the window shows what is really
    // stored.
    CargaClientes();
    LimpiarControles();
    SeleccionarCliente(1, 1);
    cmdAceptar->setEnabled(false);
    // Needed although SeleccionarCliente sets the buttons itself: for a row without a key it
    // leaves them untouched, as when the last customer has gone.
    GestionaBotones(true);
}

void FrmMtoClientes::cmdBajaCta_Click()
{
    if (MsgBox::Show(LoadResString(11331) + QLatin1Char('\r') + LoadResString(11332),
                     vb::vbYesNo | vb::vbInformation | vb::vbDefaultButton2, LoadResString(10675), this)
        != vb::vbYes)
        return;
    // Kept before the reload so that the window returns to the same customer, whose remaining
    // accounts are then shown.
    const int filaCliente = m_filaCliente;
    try {
        const int fila = sprCuentas->ActiveRow();
        // The id is in the hidden column 2. An active row outside the list, or a cell that is no
        // number, gives 0, and then the deletion is not even tried and the message appears.
        const double id = fila > 0 && fila <= sprCuentas->MaxRows() ? sprCuentas->GetText(2, fila).toDouble() : 0;
        if (id == 0 || !CClientesCtrl().EliminarCuenta(id))
            MsgBox::Show(LoadResString(11336) + QLatin1Char('\r') + LoadResString(11424),
                         vb::vbOKOnly | vb::vbInformation, LoadResString(10675), this);
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description());
    }
    CargaClientes();
    LimpiarControles();
    // The old row is used only if the reloaded list still reaches it: row 5 of a list that now has
    // 4 falls back to 1.
    SeleccionarCliente(1, filaCliente >= 1 && filaCliente <= sprClientes->MaxRows() ? filaCliente : 1);
    cmdAceptar->setEnabled(false);
    GestionaBotones(true);
}
