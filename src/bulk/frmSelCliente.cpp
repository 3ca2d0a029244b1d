/*
 * Lets the user pick one customer from a list and hands the choice back twice: into the active row
 * of the capture grid and into the hidden LblCodSel. The constructor only builds and wires the
 * widgets; the list is read at the first show, so mstrCliente must be set before then. Searches,
 * clicks and cursor keys keep m_filaActual up to date, the row number that decides whether Aceptar
 * may act, and mintRowBuscar remembers where the next search goes on.
 */
#include "frmSelCliente.h"

#include "AltaMasiva.h"
#include "AyudasSpread.h"
#include "CClientesCtrl.h"
#include "CodigosTecla.h"
#include "Failure.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Selección de Cliente");

/// `codigo`: the four-digit text code the translation turns into its text.
QPushButton* boton(QWidget* padre, const char* nombre, const char* codigo)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setProperty("Tag", QString::fromLatin1(codigo));
    // In a dialog Enter presses an auto-default button; this is turned off so that Enter in
    // txtBuscar only searches and does not also accept or cancel.
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmSelCliente::frmSelCliente(fpSpread* sprOrdenes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_sprOrdenes(sprOrdenes)
{
    setObjectName(QStringLiteral("frmSelCliente"));
    setWindowTitle(kTitulo);

    txtBuscar = new QLineEdit(this);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    CmdBuscar = boton(this, "CmdBuscar", "0124");
    sprClientes = new fpSpread(this);
    sprClientes->setObjectName(QStringLiteral("sprClientes"));
    sprClientes->setOperationMode(fpSpread::OperationMode::ReadOnly);
    sprClientes->setMaxCols(3);
    sprClientes->setMaxRows(0);
    const char* cabeceras[] = {"0010", "0016", "0031"};
    const double anchos[] = {10.62, 21.62, 13.12};
    for (int c = 1; c <= 3; ++c) {
        sprClientes->SetText(c, 0, QString::fromLatin1(cabeceras[c - 1]));
        sprClientes->setColWidth(c, anchos[c - 1]);
    }
    sprClientes->setMinimumSize(520, 260);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("Tag", QStringLiteral("0040"));
    lblCodCli = new QLabel(this);
    lblCodCli->setObjectName(QStringLiteral("lblCodCli"));
    lblCodCli->setForegroundRole(QPalette::Highlight);
    LblCodSel = new QLabel(this);
    LblCodSel->setObjectName(QStringLiteral("LblCodSel"));
    // Kept hidden: it only carries the chosen code to the opener. Form_Load and Cancel empty it
    // and only Aceptar fills it, so closing by the title bar leaves it empty too.
    LblCodSel->hide();
    cmdxAceptarCliente = boton(this, "cmdxAceptarCliente", "0142");
    cmdxCancelarCliente = boton(this, "cmdxCancelarCliente", "1065");

    auto* raiz = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    busca->addWidget(txtBuscar, 1);
    busca->addWidget(CmdBuscar);
    raiz->addLayout(busca);
    raiz->addWidget(sprClientes, 1);
    auto* elegido = new QHBoxLayout;
    elegido->addWidget(Label2);
    elegido->addWidget(lblCodCli, 1);
    raiz->addLayout(elegido);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdxAceptarCliente);
    botones->addWidget(cmdxCancelarCliente);
    raiz->addLayout(botones);

    Ventanas::conectar(CmdBuscar, &QPushButton::clicked, this, [this] { Buscar(true); });
    Ventanas::conectar(txtBuscar, &QLineEdit::returnPressed, this, [this] { Buscar(true); });
    // textEdited comes only from the user's typing, so the setText in Form_Load starts no search
    // of its own. Searches made while typing show no messages.
    Ventanas::conectar(txtBuscar, &QLineEdit::textEdited, this, [this] { Buscar(false); });
    Ventanas::conectar(sprClientes, &fpSpread::Click, this, &frmSelCliente::sprClientes_Click);
    Ventanas::conectar(sprClientes, &fpSpread::KeyUp, this,
                       [this](int& keyCode, int shift) { sprClientes_KeyUp(keyCode, shift); });
    Ventanas::conectar(sprClientes, &fpSpread::KeyPress, this, [this](int& keyAscii) { sprClientes_KeyPress(keyAscii); });
    Ventanas::conectar(cmdxAceptarCliente, &QPushButton::clicked, this, &frmSelCliente::Aceptar);
    Ventanas::conectar(cmdxCancelarCliente, &QPushButton::clicked, this, [this] {
        LblCodSel->clear();
        reject();
    });
}

void frmSelCliente::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_cargada)
        return;
    // Set before the load, so that a show event arriving while Form_Load has a message open does
    // not load the list again.
    m_cargada = true;
    Ventanas::ejecutar(this, [this] { Form_Load(); });
}

void frmSelCliente::Form_Load()
{
    // 1.
    Globals::TraducirFormulario(this);
    // 2.
    CargaClientes();
    // Key and account whole; the names take the room left, cut only beyond it.
    sprClientes->AjustarAncho(1, true);
    sprClientes->AjustarAncho(3, true);
    // Must come last: the limit is the view width less columns 1 and 3, which are fitted by now.
    // columnWidth counts from 0, so its 0 and 2 are those two.
    sprClientes->AjustarAncho(2, true,
                              sprClientes->viewport()->width() - sprClientes->columnWidth(0)
                                  - sprClientes->columnWidth(2));
    // 3, 4, 5.
    lblCodCli->clear();
    LblCodSel->clear();
    mintRowBuscar = 1;
    mintColBuscar = 2;
    // Starts at the last row, which is 0 for an empty list, and Aceptar refuses 0.
    m_filaActual = sprClientes->MaxRows();
    txtBuscar->setText(mstrCliente);
    // 6.
    if (!mstrCliente.trimmed().isEmpty())
        Buscar(true);
    // 7.
    cmdxAceptarCliente->setEnabled(sprClientes->MaxRows() > 0);
    txtBuscar->setFocus();
}

void frmSelCliente::CargaClientes()
{
    // A failed read is reported and ends here: Form_Load goes on and the window opens, with
    // Aceptar disabled if the list has no rows.
    try {
        // The typed name is bound, its wildcards escaped, by the data layer.
        CClientesCtrl().GetClientes(sprClientes, true, mstrCliente.trimmed(), true);
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbOKOnly | vb::vbExclamation, LoadResString(11202), this);
    }
}

// Searches on from mintRowBuscar, so asking again for the same text walks through the hits one by
// one. blnMensajes covers only the two checks before the search; a search without a hit says
// nothing, because blnmsg goes in as false.
void frmSelCliente::Buscar(bool blnMensajes)
{
    if (txtBuscar->text().trimmed().isEmpty()) {
        if (blnMensajes)
            MsgBox::Show(QStringLiteral("Indique texto a buscar."), vb::vbOKOnly | vb::vbInformation, kTitulo, this);
        return;
    }
    if (sprClientes->MaxRows() == 0) {
        if (blnMensajes)
            MsgBox::Show(QStringLiteral("No se ha encontrado registro que cumpla la selección"),
                         vb::vbOKOnly | vb::vbInformation, kTitulo, this);
        return;
    }
    const int antes = mintRowBuscar;
    BusquedasSpreadTotal(sprClientes, txtBuscar->text(), mintColBuscar, mintRowBuscar, false);
    // The row mark alone cannot prove a hit: in a list of one row it goes from 1 to 1. The active
    // row is therefore asked as well.
    if (mintRowBuscar != antes || sprClientes->ActiveRow() > 0)
        m_filaActual = sprClientes->ActiveRow();
    MostrarActiva();
}

// With five rows, hits in 2 and 4 and intRow at 4, the first call selects row 4 and leaves intRow
// at 5; the next finds nothing in 5, starts again at the top, selects row 2 and leaves 3. An empty
// strBuscar matches every row, which is why Buscar turns blank text away first. intCol is only
// written here, never read.
void frmSelCliente::BusquedasSpreadTotal(fpSpread* sprSpread, const QString& strBuscar, int& intCol, int& intRow,
                                         bool blnmsg)
{
    Globals::DeseleccionarSpread(sprSpread);
    const int filas = sprSpread->MaxRows();
    const QString buscado = strBuscar.toUpper();
    const bool oculta = sprSpread->ColHidden(2);
    const auto acierto = [&](int r) { return !oculta && sprSpread->GetText(2, r).toUpper().startsWith(buscado); };
    int hallada = 0;
    for (int r = qMax(1, intRow); r <= filas && hallada == 0; ++r) {
        if (acierto(r))
            hallada = r;
        else
            intCol = 1;
    }
    for (int r = 1; r <= filas && hallada == 0; ++r)
        if (acierto(r))
            hallada = r;
    if (hallada > 0) {
        sprSpread->SetActiveCell(1, hallada);
        sprSpread->setRow(hallada);
        sprSpread->setSelModeSelected(true);
        sprSpread->ShowCell(1, hallada);
        intCol = 1;
        intRow = hallada == filas ? 1 : hallada + 1;
        return;
    }
    if (blnmsg)
        MsgBox::Show(intRow == 1 ? QStringLiteral("No se ha encontrado registro que cumpla la condición")
                                 : QStringLiteral("No hay más registros que cumplan la condición"),
                     vb::vbOKOnly | vb::vbInformation, sprSpread->window()->windowTitle());
}

void frmSelCliente::MostrarActiva()
{
    const int r = sprClientes->ActiveRow();
    if (r >= 1 && r <= sprClientes->MaxRows())
        lblCodCli->setText(sprClientes->GetText(1, r) + QStringLiteral(" - ") + sprClientes->GetText(2, r));
}

void frmSelCliente::sprClientes_Click(int col, int row)
{
    if (row == 0) {
        qint32 c = col;
        Globals::OrdenarSpread(sprClientes, c, false);
        // After a sort the same row number may hold another customer, so the remembered one is
        // dropped.
        m_filaActual = 0;
        return;
    }
    if (row <= sprClientes->MaxRows()) {
        m_filaActual = row;
        lblCodCli->setText(sprClientes->GetText(1, row) + QStringLiteral(" - ") + sprClientes->GetText(2, row));
    }
}

// Works on release of the key, when the grid has already moved its active row, so the label shows
// the row reached and not the one left.
void frmSelCliente::sprClientes_KeyUp(int& keyCode, int /*shift*/)
{
    if (sprClientes->MaxRows() == 0 || sprClientes->ActiveRow() == 0)
        return;
    if (keyCode == CodigosTecla::vbKeyPageUp || keyCode == CodigosTecla::vbKeyPageDown || keyCode == CodigosTecla::vbKeyUp
        || keyCode == CodigosTecla::vbKeyDown) {
        m_filaActual = sprClientes->ActiveRow();
        MostrarActiva();
    }
}

void frmSelCliente::sprClientes_KeyPress(int& keyAscii)
{
    if (keyAscii == 13) {
        keyAscii = 0;
        Aceptar();
    }
}

// m_filaActual only decides whether there is a choice to take; the customer comes from the active
// row when there is one.
void frmSelCliente::Aceptar()
{
    if (m_filaActual <= 0 || m_filaActual > sprClientes->MaxRows())
        return;
    const int r = sprClientes->ActiveRow() > 0 ? sprClientes->ActiveRow() : m_filaActual;
    const QString codigo = sprClientes->GetText(1, r);
    const QString nombre = sprClientes->GetText(2, r);
    // Without a capture grid fila is 0, and the check below then fails before m_sprOrdenes is
    // used; the code still reaches the opener through LblCodSel.
    const int fila = m_sprOrdenes ? m_sprOrdenes->ActiveRow() : 0;
    if (fila >= 1 && fila <= m_sprOrdenes->MaxRows()) {
        m_sprOrdenes->SetText(AltaMasiva::ColCliente, fila, codigo);
        m_sprOrdenes->SetText(AltaMasiva::ColNombre, fila, nombre);
        m_sprOrdenes->SetText(AltaMasiva::ColModificada, fila, QStringLiteral("S"));
    }
    // Filled before accept, which ends the dialog and lets the opener go on to read it.
    LblCodSel->setText(codigo);
    accept();
}
