/*
 * Shows the list of companies in a grid and lets the user add, change or delete them, or go on to
 * the users of the selected ones. The first show translates, sizes and fills the window. After
 * that, each action that can change companies reloads the grid through CargarEmpresas, which also
 * sorts and fits it, and then puts the focus back on a row with FocoEnGrid. Two notions of
 * "current" live side by side: the selection, which may span several rows and drives delete and
 * accept, and the active row, which drives modify. The opener must set mlngIdAdministrador first,
 * since the company form receives it from here.
 */
#include "frmEmpresas.h"

#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "COrdenantesCtrl.h"
#include "Failure.h"
#include "SinEspacio.h"
#include "MsgBox.h"
#include "Recursos.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmAnadirEmpresa.h"
#include "frmUsuarios.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* boton(QWidget* padre, const char* nombre)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // A button reached with Tab runs itself on Enter.
    b->setAutoDefault(true);
    return b;
}

const QString kTitulo = QStringLiteral("Empresas");

} // namespace

// Builds the controls, layouts, tab order and connections, but reads no company. Loading waits for
// showEvent, so the opener still has time to set mlngIdAdministrador after construction.
frmEmpresas::frmEmpresas(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmEmpresas"));
    setWindowTitle(QStringLiteral("Asociar Empresas"));
    cmdNueva = boton(this, "cmdNueva");
    Recursos::iniciar();
    cmdNueva->setIcon(QIcon(QStringLiteral(":/imagenes/iconos/NUEVO.png")));
    cmdNueva->setToolTip(QStringLiteral("Nueva"));
    cmdModificar = boton(this, "cmdModificar");
    cmdModificar->setIcon(QIcon(QStringLiteral(":/imagenes/iconos/EDITAR.png")));
    cmdModificar->setToolTip(QStringLiteral("Modificar"));
    cmdEliminar = boton(this, "cmdEliminar");
    cmdEliminar->setIcon(QIcon(QStringLiteral(":/imagenes/iconos/BORRAR.png")));
    cmdEliminar->setToolTip(QStringLiteral("Eliminar"));
    cmdAceptar = boton(this, "cmdAceptar");
    cmdAceptar->setProperty("Tag", QStringLiteral("0001"));
    cmdCancelar = boton(this, "cmdCancelar");
    cmdCancelar->setProperty("Tag", QStringLiteral("0002"));
    // Enter in the list goes on to the users of the chosen companies.
    cmdAceptar->setDefault(true);

    sprEmpresas = new fpSpread(this);
    sprEmpresas->setObjectName(QStringLiteral("sprEmpresas"));
    sprEmpresas->setMaxCols(2);
    // Row 0 is the header row: AjustarColumnas measures it and a click on it sorts.
    sprEmpresas->SetText(1, 0, QStringLiteral("0632"));
    sprEmpresas->SetText(2, 0, QStringLiteral("0659"));
    sprEmpresas->setColWidth(1, 13.5);
    sprEmpresas->setColWidth(2, 21.87);
    sprEmpresas->setColWidthTwips(0, 0);
    // Several rows can be selected at once; cmdEliminar_Click and cmdAceptar_Click depend on this,
    // as both walk through all the selected rows.
    sprEmpresas->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
    // A floor of 48 average characters by 220 pixels: with 7-pixel characters that is 336 pixels.
    // AjustarColumnas raises the width when the texts need more.
    sprEmpresas->setMinimumSize(sprEmpresas->fontMetrics().averageCharWidth() * 48, 220);

    auto* herramientas = new QHBoxLayout;
    herramientas->addWidget(cmdNueva);
    herramientas->addWidget(cmdModificar);
    herramientas->addWidget(cmdEliminar);
    herramientas->addStretch();
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(herramientas);
    columna->addWidget(sprEmpresas);
    columna->addLayout(botones);
    setTabOrder(cmdNueva, cmdModificar);
    setTabOrder(cmdModificar, cmdEliminar);
    setTabOrder(cmdEliminar, sprEmpresas);
    setTabOrder(sprEmpresas, cmdAceptar);
    setTabOrder(cmdAceptar, cmdCancelar);
    SinEspacio::enVentana(this);

    Ventanas::conectar(cmdNueva, &QPushButton::clicked, this, &frmEmpresas::cmdNueva_Click);
    Ventanas::conectar(cmdModificar, &QPushButton::clicked, this, &frmEmpresas::cmdModificar_Click);
    Ventanas::conectar(cmdEliminar, &QPushButton::clicked, this, &frmEmpresas::cmdEliminar_Click);
    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &frmEmpresas::cmdAceptar_Click);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    Ventanas::conectar(sprEmpresas, &fpSpread::Click, this, &frmEmpresas::sprEmpresas_Click);
    Ventanas::conectar(sprEmpresas, &fpSpread::LeaveCell, this, &frmEmpresas::sprEmpresas_LeaveCell);
}

void frmEmpresas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_cargado)
        return;
    // Set before the work starts, so a further show event, even one that arrives during the load,
    // does not fill the grid again.
    m_cargado = true;
    Ventanas::ejecutar(this, [this] {
        // Translation comes before CargarEmpresas because the column widths are measured on the
        // header texts that stand in the grid at that moment.
        Globals::TraducirFormulario(this);
        setFixedSize(sizeHint());
        Globals::CentrarFormulario(this);
        CargarEmpresas();
        if (sprEmpresas->MaxRows() > 0) {
            mintFilaActual = 1;
            FocoEnGrid(1);
        }
    });
}

void frmEmpresas::keyPressEvent(QKeyEvent* event)
{
    // Qt's code for Escape is not 27, so it is mapped to the value handed to TeclaEscape. Keys
    // other than Enter stop here and do not reach QDialog, whose own Escape handling would reject
    // the window directly.
    Ventanas::ejecutar(this, [&] { Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this); });
    // Enter left by the list runs the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        QDialog::keyPressEvent(event);
}

// Refills the grid, sorts it by the first column and refits the widths. A failed load is reported
// and the sort and fit still run on the rows that arrived. Callers must set the focus row again
// afterwards, as the rows may have moved or gone.
void frmEmpresas::CargarEmpresas()
{
    try {
        COrdenantesCtrl().LoadSpreadordenantesUsuario(sprEmpresas, false);
    } catch (const Failure& f) {
        // The grid keeps whatever was filled.
        MsgBox::Show(f.description(), vb::vbOKOnly | vb::vbInformation, f.source(), this);
    }
    qint32 col = 1;
    Globals::OrdenarSpread(sprEmpresas, col, true);
    AjustarColumnas();
}

void frmEmpresas::AjustarColumnas()
{
    // Each column as wide as its header (with the sort mark) and its longest
    // text, so that neither is cut; the window grows to hold them.
    const QFontMetrics cabecera(sprEmpresas->horizontalHeader()->font());
    const QFontMetrics celdas(sprEmpresas->font());
    // The margin is three average characters. With 7-pixel characters it is 21, so a 60-pixel
    // header asks for 81 and a 150-pixel text raises the column to 171.
    const int margen = celdas.averageCharWidth() * 3;
    int total = 0;
    for (int c = 1; c <= sprEmpresas->MaxCols(); ++c) {
        int ancho = cabecera.horizontalAdvance(sprEmpresas->GetText(c, 0)) + margen;
        for (int f = 1; f <= sprEmpresas->MaxRows(); ++f)
            ancho = std::max(ancho, celdas.horizontalAdvance(sprEmpresas->GetText(c, f)) + margen);
        // The grid counts columns from 1 and the Qt view from 0, hence c - 1. The present width
        // acts as a lower limit, so a reload can widen a column but does not shrink it.
        ancho = std::max(ancho, sprEmpresas->columnWidth(c - 1));
        sprEmpresas->setColumnWidth(c - 1, ancho);
        total += ancho;
    }
    // Room for both frame edges and the vertical scroll bar, reserved even when the bar is not
    // showing, so that its arrival covers no text.
    const int marco = sprEmpresas->frameWidth() * 2 + sprEmpresas->verticalScrollBar()->sizeHint().width();
    if (sprEmpresas->minimumWidth() < total + marco) {
        sprEmpresas->setMinimumWidth(total + marco);
        // The window has a fixed size, so a wider grid minimum does not enlarge it by itself: the
        // size must be fixed again and the window centred anew.
        if (isVisible()) {
            setFixedSize(sizeHint());
            Globals::CentrarFormulario(this);
        }
    }
}

void frmEmpresas::FocoEnGrid(int fila)
{
    if (sprEmpresas->MaxRows() < 1)
        return;
    // Forces the row into the range of the grid: a remembered row 8 with only 5 rows left becomes
    // 5. The empty grid has already returned, so the upper limit is at least 1.
    fila = qBound(1, fila, sprEmpresas->MaxRows());
    sprEmpresas->ClearSelection();
    sprEmpresas->SetActiveCell(1, fila);
    // The selected mark applies to the row given by setRow, not to the active cell, so both have
    // to be pointed at the same row.
    sprEmpresas->setRow(fila);
    sprEmpresas->setCol(1);
    sprEmpresas->setSelModeSelected(true);
    sprEmpresas->setFocus();
}

void frmEmpresas::cmdNueva_Click()
{
    frmAñadirEmpresa ficha(this);
    ficha.strMotivo = QStringLiteral("ALTA");
    ficha.lngIdAdministrador = mlngIdAdministrador;
    Ventanas::modal(ficha);
    // Reloaded however the form was closed, and the focus then goes to the first row.
    CargarEmpresas();
    if (sprEmpresas->MaxRows() > 0) {
        mintFilaActual = 1;
        FocoEnGrid(1);
    }
}

void frmEmpresas::cmdModificar_Click()
{
    frmAñadirEmpresa ficha(this);
    ficha.strMotivo = QStringLiteral("MODIFICACION");
    // The CIF comes from the active row, column 1, and not from the selection: with several rows
    // selected, only one company is modified.
    ficha.strCIF = sprEmpresas->GetText(1, sprEmpresas->ActiveRow());
    ficha.lngIdAdministrador = mlngIdAdministrador;
    Ventanas::modal(ficha);
    CargarEmpresas();
    if (sprEmpresas->MaxRows() > 0)
        FocoEnGrid(mintFilaActual);
}

void frmEmpresas::cmdEliminar_Click()
{
    // Deletes the selected companies after a confirmation whose default answer is No. An empty
    // grid does nothing, and a grid without selection gets a notice.
    const int filas = sprEmpresas->MaxRows();
    if (filas < 1)
        return;
    if (sprEmpresas->SelModeSelCount() == 0) {
        MsgBox::Show(QStringLiteral("Debe seleccionar las empresas a eliminar"), vb::vbInformation, kTitulo, this);
        return;
    }
    if (MsgBox::Show(QStringLiteral("¿Desea eliminar las Empresas Seleccionadas?"),
                     vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
                     kTitulo, this)
        != vb::vbYes)
        return;
    COrdenantesCtrl ctrl;
    // The grid is left untouched until the loop ends: row numbers and selection marks stay valid
    // while companies are deleted, and a single reload then removes the rows.
    for (int fila = 1; fila <= filas; ++fila) {
        sprEmpresas->setRow(fila);
        if (sprEmpresas->SelModeSelected())
            ctrl.Deleteordenante(sprEmpresas->GetText(1, fila));
    }
    CargarEmpresas();
    if (sprEmpresas->MaxRows() > 0) {
        mintFilaActual = 1;
        FocoEnGrid(1);
    }
}

// Opens the users window once for each selected company, from top to bottom. Each window is modal,
// so the next one appears only when the previous one closes; with no selection nothing opens.
void frmEmpresas::cmdAceptar_Click()
{
    for (int fila = 1; fila <= sprEmpresas->MaxRows(); ++fila) {
        sprEmpresas->setRow(fila);
        if (!sprEmpresas->SelModeSelected())
            continue;
        frmUsuarios usuarios(this);
        usuarios.strEmpresaElegida = sprEmpresas->GetText(1, fila);
        usuarios.strDescEmpresaElegida = sprEmpresas->GetText(2, fila).trimmed();
        Ventanas::modal(usuarios);
    }
}

void frmEmpresas::sprEmpresas_Click(int col, int row)
{
    // Only a click on the header of a real column sorts, and only when there are rows; clicks on
    // data rows are left to the grid's own selection.
    if (row != 0 || col < 1 || sprEmpresas->MaxRows() < 1)
        return;
    qint32 columna = col;
    Globals::OrdenarSpread(sprEmpresas, columna, false);
}

void frmEmpresas::sprEmpresas_LeaveCell(int /*col*/, int /*row*/, int /*newCol*/, int newRow)
{
    // A new row of 0 or less is no data row, so the last valid one is kept for cmdModificar_Click
    // to return to after its reload. What is kept is a position, not a CIF.
    if (newRow > 0)
        mintFilaActual = newRow;
}
