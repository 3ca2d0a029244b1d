/*
 * Runs a search over one column of a grid and leaves what it searched for in a state object shared
 * with the caller. The field box sets COL_ELEGIDA, which the search reads to choose the column and
 * the form of the text. A hit updates the state, calls encontrado() so that the subclass can
 * record the row, and closes the dialog; a miss leaves both dialog and state as they were. The
 * state is held by reference and must outlive the dialog.
 */
#include "DialogoBusqueda.h"

#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "BusquedaSpread.h"
#include "CodigosTecla.h"
#include "TeclasVentana.h"
#include "FiltroTeclado.h"
#include "MsgBox.h"
#include "SinEspacio.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogoBusqueda::DialogoBusqueda(const QString& nombre, const QString& titulo, int maxTexto, QList<Campo> campos,
                                 qint16 colImporte, fpSpread* grid, EstadoBusqueda& estado, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_campos(std::move(campos)), m_colImporte(colImporte), m_grid(grid), m_estado(estado)
{
    setObjectName(nombre);
    setWindowTitle(titulo);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblCampo = new QLabel(Frame1);
    lblCampo->setObjectName(QStringLiteral("lblCampo"));
    lblCampo->setProperty("Tag", QStringLiteral("0122"));
    CboCampos = new QComboBox(Frame1);
    CboCampos->setObjectName(QStringLiteral("CboCampos"));
    CboCampos->setEditable(true);
    CboCampos->setInsertPolicy(QComboBox::NoInsert);
    CboCampos->setCompleter(nullptr);
    for (const Campo& c : m_campos)
        CboCampos->addItem(c.texto);
    // No field is chosen at first, so COL_ELEGIDA stays 0 and a search does nothing until one is
    // picked.
    CboCampos->setCurrentIndex(-1);
    CboCampos->setEditText(QString());
    lblTexto = new QLabel(Frame1);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    lblTexto->setProperty("Tag", QStringLiteral("0123"));
    txtBuscar = new QLineEdit(Frame1);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    txtBuscar->setMaxLength(maxTexto);
    CmdBuscar = new QPushButton(this);
    CmdBuscar->setObjectName(QStringLiteral("CmdBuscar"));
    CmdBuscar->setProperty("Tag", QStringLiteral("0124"));
    CmdCancelar = new QPushButton(this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setProperty("Tag", QStringLiteral("0002"));
    for (QPushButton* b : {CmdBuscar, CmdCancelar}) {
        // With autoDefault on, Enter in the text box could press a button as well as emit
        // returnPressed, and so run the search twice.
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }

    auto* marco = new QVBoxLayout(Frame1);
    marco->addWidget(lblCampo);
    marco->addWidget(CboCampos);
    marco->addSpacing(6);
    marco->addWidget(lblTexto);
    marco->addWidget(txtBuscar);
    auto* botones = new QVBoxLayout;
    botones->addWidget(CmdBuscar);
    botones->addWidget(CmdCancelar);
    botones->addStretch();
    auto* todo = new QHBoxLayout(this);
    todo->addWidget(Frame1, 1);
    todo->addLayout(botones);
    Frame1->setMinimumWidth(260);
    // The window follows its layout's size, also when a subclass later changes a label's text.
    todo->setSizeConstraint(QLayout::SetFixedSize);

    Globals::TraducirFormulario(this);
    FiltroTeclado::autocompletar(CboCampos);

    // Connected after the list is filled and the edit text cleared, so that the set-up does not
    // fire the handlers. A virtual call made during this constructor would not reach the
    // subclass's campoCambiado().
    Ventanas::conectar(CboCampos, &QComboBox::editTextChanged, this, &DialogoBusqueda::CboCampos_Change);
    Ventanas::conectar(CboCampos, &QComboBox::activated, this, &DialogoBusqueda::CboCampos_Click);
    Ventanas::conectar(txtBuscar, &QLineEdit::returnPressed, this, &DialogoBusqueda::CmdBuscar_Click);
    Ventanas::conectar(CmdBuscar, &QPushButton::clicked, this, &DialogoBusqueda::CmdBuscar_Click);
    Ventanas::conectar(CmdCancelar, &QPushButton::clicked, this, &DialogoBusqueda::CmdCancelar_Click);
    adjustSize();
    Globals::CentrarFormulario(this);
}

void DialogoBusqueda::CboCampos_Change(const QString& texto)
{
    // Cleared first, so a text that is not exactly a field's name leaves no field chosen: with a
    // field "Cuenta" on column 9, "Cuent" gives 0 and "Cuenta" gives 9.
    COL_ELEGIDA = 0;
    for (const Campo& c : m_campos)
        if (c.texto == texto)
            COL_ELEGIDA = c.columna;
    campoCambiado();
}

void DialogoBusqueda::CboCampos_Click()
{
    // Picking the entry already shown does not change the edit text, so the column is set again
    // here. The search text is emptied because it was typed for the earlier choice.
    CboCampos_Change(CboCampos->currentText());
    txtBuscar->clear();
}

void DialogoBusqueda::CmdBuscar_Click()
{
    if (COL_ELEGIDA == 0)
        return;
    const QString texto = txtBuscar->text();
    if (texto.trimmed().isEmpty()) {
        MsgBox::Show(QStringLiteral("Indique texto a buscar."), vb::vbInformation, windowTitle(), this);
        txtBuscar->setFocus();
        return;
    }
    // Trimming above only tests for blank text; the search itself keeps the spaces typed. An
    // amount is first put into the form that textoImporte() gives.
    const QString buscado = COL_ELEGIDA == m_colImporte ? BusquedaSpread::textoImporte(texto) : texto;
    // The search starts at row 1, and 0 means no match.
    const qint32 fila = Globals::lngBuscarEnSpread(m_grid, buscado, COL_ELEGIDA, 1);
    if (fila == 0)
        return;
    m_estado.ColElegida = COL_ELEGIDA;
    // The converted text is kept, not the typed one, so that a repeated search compares the same
    // form. Both fields are set before encontrado(), which may rely on them.
    m_estado.strBusqueda = buscado;
    encontrado(fila);
    accept();
}

void DialogoBusqueda::CmdCancelar_Click()
{
    reject();
}

void DialogoBusqueda::keyPressEvent(QKeyEvent* event)
{
    if (!TeclasVentana::teclaVentana(this, event, false))
        QDialog::keyPressEvent(event);
}
