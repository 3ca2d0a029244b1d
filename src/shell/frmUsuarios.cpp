/*
 * Lists users in a grid, either those of the chosen company or all of them, and lets the operator
 * add, modify, delete, link, unlink and switch them on or off. `strEmpresaElegida` and
 * `strDescEmpresaElegida` must be set before the window is first shown. A grid row stands for a
 * user through the id in hidden column 4, which the commands pass to CUsuariosCtrl or to the
 * frmMantUsuarios dialog. After a change the grid is reloaded by Refrescar, which also sets the
 * buttons and leaves a row selected through MarcarFilas. Row numbers are therefore good only until
 * the next reload, while ids survive it.
 */
#include "frmUsuarios.h"

#include "AyudasVentana.h"
#include "CUsuariosCtrl.h"
#include "Failure.h"
#include "SinEspacio.h"
#include "MsgBox.h"
#include "Regional.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "TraducirFormulario.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmMantUsuarios.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The button has no caption yet, just its text number in `Tag`; the words come with the
// translation on first show.
QPushButton* boton(QWidget* padre, const char* nombre, const char* tag)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setProperty("Tag", QString::fromLatin1(tag));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the window without reading any user: the grid gets its columns here and its rows at the
// first show.
frmUsuarios::frmUsuarios(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmUsuarios"));
    setProperty("Tag", QStringLiteral("0059"));
    lblEmpresa = new QLabel(this);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    FraOrdenantes = new QGroupBox(QStringLiteral("Usuarios"), this);
    FraOrdenantes->setObjectName(QStringLiteral("FraOrdenantes"));
    OptOrdAsoc = new QRadioButton(QStringLiteral("Asociados a la empresa"), FraOrdenantes);
    OptOrdAsoc->setObjectName(QStringLiteral("OptOrdAsoc"));
    OptOrdAsoc->setChecked(true);
    OptOrdTodos = new QRadioButton(FraOrdenantes);
    OptOrdTodos->setObjectName(QStringLiteral("OptOrdTodos"));
    OptOrdTodos->setProperty("Tag", QStringLiteral("0072"));
    auto* opciones = new QHBoxLayout(FraOrdenantes);
    opciones->addWidget(OptOrdAsoc);
    opciones->addWidget(OptOrdTodos);
    opciones->addStretch();
    cmdAsociar = boton(this, "cmdAsociar", "0070");
    cmdDesasociar = boton(this, "cmdDesasociar", "0569");
    cmdAlta = boton(this, "cmdAlta", "0003");
    cmdBaja = boton(this, "cmdBaja", "0004");
    cmdModificar = boton(this, "cmdModificar", "0064");
    cmdCancelar = boton(this, "cmdCancelar", "0065");

    sprUsuarios = new fpSpread(this);
    sprUsuarios->setObjectName(QStringLiteral("sprUsuarios"));
    sprUsuarios->setMaxCols(7);
    // Row 0 is the heading. Columns 2 and 3 hold text numbers there, in the same form as the
    // controls' `Tag`.
    sprUsuarios->SetText(1, 0, QString(18, QLatin1Char(' ')) + QStringLiteral("Imagen"));
    sprUsuarios->SetText(2, 0, QStringLiteral("0062"));
    sprUsuarios->SetText(3, 0, QStringLiteral("0063"));
    sprUsuarios->SetText(4, 0, QStringLiteral("IdUsuario"));
    sprUsuarios->SetText(5, 0, QStringLiteral("Password"));
    sprUsuarios->SetText(6, 0, QStringLiteral("Permisos"));
    sprUsuarios->SetText(7, 0, QStringLiteral("Activo"));
    sprUsuarios->setColWidth(1, 2.5);
    sprUsuarios->setColWidth(2, 11);
    sprUsuarios->setColWidth(3, 29.87);
    // Columns 4 to 7 carry data for the code, not for the reader: IdUsuarioFila reads column 4 and
    // the double click reads column 7. Moving a column means changing those numbers too.
    for (int c = 4; c <= 7; ++c)
        sprUsuarios->setColHidden(c, true);
    sprUsuarios->setColWidthTwips(0, 0);
    // Several rows can be selected at once, which is why delete, link and unlink walk the whole
    // grid testing each row.
    sprUsuarios->setOperationMode(fpSpread::OperationMode::ExtendedSelect);

    auto* rejilla = new QGridLayout(this);
    rejilla->addWidget(lblEmpresa, 0, 0, 1, 2);
    rejilla->addWidget(FraOrdenantes, 1, 0);
    auto* enlaces = new QVBoxLayout;
    enlaces->addWidget(cmdAsociar);
    enlaces->addWidget(cmdDesasociar);
    rejilla->addLayout(enlaces, 1, 1);
    rejilla->addWidget(sprUsuarios, 2, 0, 1, 2);
    auto* botones = new QHBoxLayout;
    botones->addWidget(cmdAlta);
    botones->addWidget(cmdBaja);
    botones->addWidget(cmdModificar);
    botones->addStretch();
    botones->addWidget(cmdCancelar);
    rejilla->addLayout(botones, 3, 0, 1, 2);
    sprUsuarios->setMinimumSize(sprUsuarios->fontMetrics().averageCharWidth() * 52, 220);
    SinEspacio::enVentana(this);

    // `clicked` is sent for the user's click but not for setChecked, so when cmdAsociar_Click
    // switches the option itself it does not start a second reload.
    Ventanas::conectar(OptOrdAsoc, &QRadioButton::clicked, this, [this] { orden([this] { Refrescar(); }); });
    Ventanas::conectar(OptOrdTodos, &QRadioButton::clicked, this, [this] { orden([this] { Refrescar(); }); });
    Ventanas::conectar(cmdAlta, &QPushButton::clicked, this, [this] { orden([this] { cmdAlta_Click(); }); });
    Ventanas::conectar(cmdModificar, &QPushButton::clicked, this, [this] { orden([this] { cmdModificar_Click(); }); });
    Ventanas::conectar(cmdBaja, &QPushButton::clicked, this, [this] { orden([this] { cmdBaja_Click(); }); });
    Ventanas::conectar(cmdAsociar, &QPushButton::clicked, this, &frmUsuarios::cmdAsociar_Click);
    Ventanas::conectar(cmdDesasociar, &QPushButton::clicked, this, &frmUsuarios::cmdDesasociar_Click);
    Ventanas::conectar(sprUsuarios, &fpSpread::DblClick, this,
                       [this](int col, int row) { orden([=, this] { sprUsuarios_DblClick(col, row); }); });
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void frmUsuarios::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The load runs once; showing the window again keeps the list and selection as they were.
    if (m_cargado)
        return;
    m_cargado = true;
    lblEmpresa->setText(QStringLiteral("Empresa : ") + strDescEmpresaElegida);
    // A Failure while loading is reported inside `orden`, so the window is still translated, sized
    // and centred afterwards.
    orden([this] { Refrescar(); });
    Ventanas::ejecutar(this, [this] {
        Globals::TraducirFormulario(this);
        setFixedSize(sizeHint());
        Globals::CentrarFormulario(this);
    });
}

void frmUsuarios::keyPressEvent(QKeyEvent* event)
{
    // Escape is passed as 27, not as Qt's code. Nothing is handed to QDialog here, so its own
    // handling of Enter and Escape does not run.
    Ventanas::ejecutar(this, [&] { Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this); });
}

// Runs a command and turns a Failure into a message. The rest of the command is skipped, including
// a reload at its end; other exceptions pass through.
void frmUsuarios::orden(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbOKOnly | vb::vbExclamation, f.source(), this);
    }
}

// Reloads the grid for the chosen option; for the full list the company is passed empty. Linking
// is offered only in the full list and unlinking only in the company's. With three linked users
// showing, every button but Asociar is enabled among the five; with no rows, only Alta is.
void frmUsuarios::Refrescar()
{
    const bool asociados = OptOrdAsoc->isChecked();
    CUsuariosCtrl().loadSpreadUsuarios(sprUsuarios, asociados ? strEmpresaElegida : QString());
    const bool filas = sprUsuarios->MaxRows() > 0;
    cmdAsociar->setEnabled(filas && !asociados);
    cmdDesasociar->setEnabled(filas && asociados);
    cmdBaja->setEnabled(filas);
    cmdModificar->setEnabled(filas);
    cmdAlta->setEnabled(true);
    // The row Modificar acts on is shown selected.
    MarcarFilas({});
}

// Selects the rows whose id is in `ids` and makes the first of them active. When none matches, or
// the list is empty, the active row is selected instead, held within the grid: active row 7 in a
// list now of 5 rows gives 5, and 0 gives 1.
void frmUsuarios::MarcarFilas(const QList<qint32>& ids)
{
    // Needed for the qBound below, whose upper limit must not be under 1.
    if (sprUsuarios->MaxRows() == 0)
        return;
    sprUsuarios->ClearSelection();
    int primera = 0;
    for (int fila = 1; fila <= sprUsuarios->MaxRows(); ++fila) {
        if (!ids.contains(IdUsuarioFila(fila)))
            continue;
        // setRow chooses the row that the selection property then acts on; it does not move the
        // active cell.
        sprUsuarios->setRow(fila);
        sprUsuarios->setSelModeSelected(true);
        if (primera == 0)
            primera = fila;
    }
    if (primera == 0) {
        primera = qBound(1, sprUsuarios->ActiveRow(), sprUsuarios->MaxRows());
        sprUsuarios->setRow(primera);
        sprUsuarios->setSelModeSelected(true);
    }
    sprUsuarios->SetActiveCell(2, primera);
    sprUsuarios->ShowCell(2, primera);
}

// The cell holds text, so the id is taken as its whole part, read with the decimal separator of
// the regional settings.
qint32 frmUsuarios::IdUsuarioFila(int fila) const
{
    const QString decimal(Regional::actual().separadorDecimal);
    return qint32(Tools::vntParteEntera(sprUsuarios->GetText(4, fila), decimal));
}

// Id 0 with `mblnAlta` set makes the dialog start empty and refuse a code already in use. The
// company goes along because the dialog links the new user to it after saving.
void frmUsuarios::cmdAlta_Click()
{
    frmMantUsuarios ficha(this);
    ficha.mlngUsuario = 0;
    ficha.mstrEmpresa = strEmpresaElegida;
    ficha.mblnAlta = true;
    ficha.mblnCargar = false;
    Ventanas::modal(ficha);
    Refrescar();
}

// Works on the active row alone, even with several selected. `mblnAlta` stays False, so the dialog
// does not reject the user's own code as taken.
void frmUsuarios::cmdModificar_Click()
{
    frmMantUsuarios ficha(this);
    ficha.mlngUsuario = IdUsuarioFila(sprUsuarios->ActiveRow());
    ficha.mblnCargar = true;
    ficha.mstrEmpresa = strEmpresaElegida;
    Ventanas::modal(ficha);
    Refrescar();
}

// One question covers the whole selection, then each user is handled by himself: a refused one
// gets its message and the loop goes on. The grid is reloaded only after the loop, so the row
// numbers hold while it runs.
void frmUsuarios::cmdBaja_Click()
{
    const QString titulo = LoadResString(10615);
    if (MsgBox::Show(QStringLiteral("¿Desea borrar los usuarios seleccionados?"),
                     vb::vbOKCancel | vb::vbQuestion, titulo, this) != vb::vbOK)
        return;
    CUsuariosCtrl ctrl;
    for (int fila = 1; fila <= sprUsuarios->MaxRows(); ++fila) {
        sprUsuarios->setRow(fila);
        if (!sprUsuarios->SelModeSelected())
            continue;
        const qint32 id = IdUsuarioFila(fila);
        // Counted afresh for each row because earlier passes may have deleted administrators. With
        // the last two both selected, deleting the first brings the count to 1 and the second is
        // kept.
        if (ctrl.Count_Admin() == 1 && ctrl.blnAdministrador(id)) {
            MsgBox::Show(LoadResString(10610), vb::vbInformation, titulo, this);
            continue;
        }
        if (!ctrl.EliminarUsuario(id))
            MsgBox::Show(LoadResString(10613) + QStringLiteral("\r\n") + LoadResString(10614), vb::vbInformation,
                         titulo, this);
    }
    Refrescar();
}

// The ids are collected while linking because the reload shows another list with other row
// numbers. If rows 2 and 5 hold ids 14 and 31, those users are found again by 14 and 31, wherever
// they now stand.
void frmUsuarios::cmdAsociar_Click()
{
    CUsuariosCtrl ctrl;
    QList<qint32> enlazados;
    for (int fila = 1; fila <= sprUsuarios->MaxRows(); ++fila) {
        sprUsuarios->setRow(fila);
        if (!sprUsuarios->SelModeSelected())
            continue;
        ctrl.AsociarUsuario_Empresa(IdUsuarioFila(fila), strEmpresaElegida);
        enlazados << IdUsuarioFila(fila);
    }
    // What the link did shows at once: the company's users, those just linked selected.
    if (!enlazados.isEmpty())
        OptOrdAsoc->setChecked(true);
    Refrescar();
    // Has to follow Refrescar, which ends by selecting just the active row.
    MarcarFilas(enlazados);
}

// Unlinks the selected rows first and reloads once at the end; a reload inside the loop would
// shift the rows still to be visited.
void frmUsuarios::cmdDesasociar_Click()
{
    CUsuariosCtrl ctrl;
    for (int fila = 1; fila <= sprUsuarios->MaxRows(); ++fila) {
        sprUsuarios->setRow(fila);
        if (sprUsuarios->SelModeSelected())
            ctrl.DesasociarUsuario_Empresa(IdUsuarioFila(fila), strEmpresaElegida);
    }
    Refrescar();
}

// A double click in column 1 switches the user between active and inactive; other columns do
// nothing. The row is taken from the active cell, and an administrator's state is left alone.
void frmUsuarios::sprUsuarios_DblClick(int col, int /*row*/)
{
    if (col != 1)
        return;
    const int fila = sprUsuarios->ActiveRow();
    if (fila < 1)
        return;
    const qint32 id = IdUsuarioFila(fila);
    CUsuariosCtrl ctrl;
    if (ctrl.blnAdministrador(id))
        return;
    // This is the new state, not the present one: "-1" in the hidden column gives False, any other
    // text gives True.
    const bool activo = sprUsuarios->GetText(7, fila) != QLatin1String("-1");
    if (ctrl.CambiaEstado(id, activo)) {
        // Drawing is held back so that the reload and the reselection appear as a single change.
        sprUsuarios->setReDraw(false);
        Refrescar();
        MarcarFilas({id});
        // MarcarFilas leaves column 2 active; this returns to column 1, where the double click was
        // made.
        sprUsuarios->SetActiveCell(1, fila);
        sprUsuarios->setReDraw(true);
    }
}
