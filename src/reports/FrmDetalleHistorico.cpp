/*
 * Shows the remittances of a file in a tree, beside a grid with their documents. The caller fills
 * the window through agregarRemesa and agregarTalon; nothing is loaded here. All documents share
 * the one grid, and a hidden column ties each row to the text of its remittance's node. Clicking a
 * node hides the rows of the other remittances and fills the three company labels from the node's
 * key. Until a node is clicked, the rows of all remittances are visible together.
 */
#include "FrmDetalleHistorico.h"

#include "AyudasVentana.h"
#include "ControlInactividad.h"
#include "FormatoPantalla.h"
#include "ImageList.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "TextoNumerico.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// `imlImagenes`: 1 a remittance block.
const ImageList& imlImagenes()
{
    // Built on the first call and kept until the program ends, so the pointer given to the tree
    // stays valid for as long as a window uses it.
    static const ImageList lista = [] {
        ImageList l;
        l.Add(ImageList::ilsMoreIcons().Picture(10));
        return l;
    }();
    return lista;
}

// Makes one of the value labels filled from a node's key; `padre` owns it. The labels are still
// empty when the constructor calls adjustSize, so the minimum width reserves room for their text.
QLabel* valor(QWidget* padre, const char* nombre)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    l->setMinimumWidth(190);
    return l;
}

} // namespace

FrmDetalleHistorico::FrmDetalleHistorico(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmDetalleHistorico"));
    setWindowTitle(LoadResString(10685));

    // The preview is a window of the running session: it keeps the idle count.
    if (glngMinutosInactividad > 0) {
        // The main window or its inactivity control may not exist, so both are tested before the
        // timer is used. A timer already running is left alone, because start() would begin its
        // interval again.
        if (frmZVI* principal = frmZVI::Instancia(); principal && principal->inactividad()) {
            QTimer* t = principal->inactividad()->TmrInactividad();
            if (!t->isActive())
                t->start();
        }
        // Opening the window counts as activity, so the idle count begins again from zero.
        glngContadorInactividad = 0;
    }

    LblExtracto = new QLabel(LoadResString(10687), this);
    LblExtracto->setObjectName(QStringLiteral("LblExtracto"));
    txtArchivo = new QLineEdit(this);
    txtArchivo->setObjectName(QStringLiteral("txtArchivo"));
    txtArchivo->setReadOnly(true);
    txtArchivo->setMinimumWidth(420);

    trwRemesas = new TreeView(this);
    trwRemesas->setObjectName(QStringLiteral("trwRemesas"));
    trwRemesas->setImageList(&imlImagenes());
    trwRemesas->setHeaderHidden(true);
    trwRemesas->setRootIsDecorated(false);
    trwRemesas->setFixedWidth(150);

    FraOrdeante = new QGroupBox(this);
    FraOrdeante->setObjectName(QStringLiteral("FraOrdeante"));
    lblIdOrdenante = new QLabel(LoadResString(10813), FraOrdeante);
    lblIdOrdenante->setObjectName(QStringLiteral("lblIdOrdenante"));
    LblcccO = new QLabel(LoadResString(10814), FraOrdeante);
    LblcccO->setObjectName(QStringLiteral("LblcccO"));
    LblCFGeneracion = new QLabel(LoadResString(10684), FraOrdeante);
    LblCFGeneracion->setObjectName(QStringLiteral("LblCFGeneracion"));
    LblOrdenante = valor(FraOrdeante, "LblOrdenante");
    LblcccOrdenante = valor(FraOrdeante, "LblcccOrdenante");
    LblFechaGeneracion = valor(FraOrdeante, "LblFechaGeneracion");
    auto* datos = new QGridLayout(FraOrdeante);
    datos->addWidget(lblIdOrdenante, 0, 0);
    datos->addWidget(LblOrdenante, 0, 1);
    datos->addWidget(LblcccO, 1, 0);
    datos->addWidget(LblcccOrdenante, 1, 1);
    datos->addWidget(LblCFGeneracion, 2, 0);
    datos->addWidget(LblFechaGeneracion, 2, 1);

    // GridDetalleHistorico.
    sprTalones = new fpSpread(this);
    sprTalones->setObjectName(QStringLiteral("sprTalones"));
    sprTalones->setMaxCols(5);
    const int cabeceras[4] = {11383, 10016, 11315, 10590};
    // Only the four visible columns take captions from the text table; the fifth is internal and
    // gets a fixed one.
    for (int c = 1; c <= 4; ++c)
        sprTalones->SetText(c, 0, LoadResString(cabeceras[c - 1]));
    sprTalones->SetText(5, 0, QStringLiteral("Idremesa"));
    sprTalones->setColWidth(1, 17);
    sprTalones->setColWidth(2, 30);
    sprTalones->setColWidth(3, 32);
    sprTalones->setColWidth(4, 13);
    // This column holds the remittance text that trwRemesas_NodeClick compares to choose the rows
    // to show. It has to be filled although the user does not see it.
    sprTalones->setColHidden(5, true);
    sprTalones->setCol(4);
    sprTalones->setRow(-1);
    sprTalones->setCellType(CellType::Float);
    sprTalones->setTypeFloatDecimalPlaces(2);
    sprTalones->setTypeFloatDecimalChar(TextoNumerico::separadorDecimal().at(0));
    const QString miles = Tools::strSeparadorMiles();
    sprTalones->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
    sprTalones->setTypeHAlign(HAlign::Right);
    // The row is still -1 from the amount column's setup, so column -1 extends the lock to the
    // whole grid, including the rows agregarTalon adds later.
    sprTalones->setCol(-1);
    sprTalones->setLock(true);
    sprTalones->setMaxRows(0);
    sprTalones->setMinimumSize(700, 300);

    CmdAceptar = new QPushButton(LoadResString(10001), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setAutoDefault(false);
    // Enter from the tree or the grid closes the preview, as Aceptar does.
    CmdAceptar->setDefault(true);
    SinEspacio::en(CmdAceptar);

    auto* archivo = new QHBoxLayout;
    archivo->addWidget(LblExtracto);
    archivo->addWidget(txtArchivo, 1);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(FraOrdeante);
    derecha->addWidget(sprTalones, 1);
    auto* centro = new QHBoxLayout;
    centro->addWidget(trwRemesas);
    centro->addLayout(derecha, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(archivo);
    todo->addLayout(centro, 1);
    todo->addLayout(botones);

    Ventanas::conectar(trwRemesas, &TreeView::NodeClick, this, &FrmDetalleHistorico::trwRemesas_NodeClick);
    Ventanas::conectar(CmdAceptar, &QPushButton::clicked, this, [this] { accept(); });
    adjustSize();
    // Centring comes after adjustSize because the position depends on the final size.
    Globals::CentrarFormulario(this);
}

// Adds a top-level node. `clave` carries the label data as parts separated by "|", in the order
// MostrarDatosOrdenante reads them. The returned text is the value to pass as `remesa` to
// agregarTalon for the documents of this node.
QString FrmDetalleHistorico::agregarRemesa(const QString& clave, const QString& texto)
{
    trwRemesas->Add(QString(), TreeView::Relationship::Last, clave, texto, 1);
    return texto;
}

// Appends one document as a new last row; the first one becomes row 1. `remesa` must equal the
// node's text exactly, including case, or the row is hidden as soon as any node is clicked.
void FrmDetalleHistorico::agregarTalon(const QString& numDoc, const QString& nombre, const QString& cuenta,
                                       double importe, const QString& remesa)
{
    const int r = sprTalones->MaxRows() + 1;
    sprTalones->setMaxRows(r);
    sprTalones->SetText(1, r, numDoc);
    sprTalones->SetText(2, r, nombre);
    sprTalones->SetText(3, r, cuenta);
    sprTalones->SetText(4, r, FormatoPantalla::importeEuros(importe));
    sprTalones->SetText(5, r, remesa);
}

void FrmDetalleHistorico::trwRemesas_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    trwRemesas->setSelectedItem(node);
    // The labels are emptied first because MostrarDatosOrdenante writes only the parts the key
    // has; a shorter key would otherwise leave the previous remittance's data standing.
    LimpiarDatosOrdenante();
    MostrarDatosOrdenante(trwRemesas->Key(node));
    const QString remesa = node->text(0);
    // Each row is set to hidden or visible, so rows hidden by an earlier click come back. With
    // rows of remittances A, A and B, clicking B hides the first two, and clicking A then shows
    // them again and hides the third.
    for (int r = 1; r <= sprTalones->MaxRows(); ++r)
        sprTalones->setRowHidden(r - 1, sprTalones->GetText(5, r) != remesa);
}

void FrmDetalleHistorico::LimpiarDatosOrdenante()
{
    LblOrdenante->clear();
    LblcccOrdenante->clear();
    LblFechaGeneracion->clear();
}

void FrmDetalleHistorico::MostrarDatosOrdenante(const QString& clave)
{
    const QStringList partes = clave.split(QLatin1Char('|'));
    QLabel* destinos[3] = {LblOrdenante, LblcccOrdenante, LblFechaGeneracion};
    // Part 0 of the key is not shown, so part i goes to label i - 1: "7|X|Y|Z" puts X, Y and Z in
    // the company, account and generation date labels. "7|X" fills only the first, an empty key
    // fills none, and parts after the fourth are ignored.
    for (int i = 1; i <= 3 && i < partes.size(); ++i)
        destinos[i - 1]->setText(partes[i]);
}

// Keys that teclaVentana does not handle go on to QDialog, whose default treatment of Enter clicks
// the default button, Aceptar.
void FrmDetalleHistorico::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}
