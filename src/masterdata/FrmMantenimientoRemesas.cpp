/*
 * Lets the clerk type a remittance header and store it. The constructor builds and wires the
 * controls; Form_Load then clears them for a new remittance or has CRemesasCtrl fill them, and
 * ends by resetting the change state. From then on keys, option clicks and date changes go through
 * Marcar, which enables Aceptar. Aceptar checks the entries, asks, and hands the dialog itself to
 * CRemesasCtrl; afterwards a new remittance leaves an emptied window and a changed one closes it.
 * The hidden lblIdRemesa, "0" for a new remittance, decides between the two.
 */
#include "FrmMantenimientoRemesas.h"

#include "AyudasVentana.h"
#include "CRemesasCtrl.h"
#include "CodigosTecla.h"
#include "FichaRemesa.h"
#include "Failure.h"
#include "FiltroTeclado.h"
#include "MsgBox.h"
#include "Regional.h"
#include "Reloj.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "TextoNumerico.h"
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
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

QLineEdit* caja(QWidget* padre, const char* nombre, int limite)
{
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaxLength(limite);
    return c;
}

QPushButton* boton(QWidget* padre, const char* nombre, const char* tag)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setProperty("Tag", QString::fromLatin1(tag));
    // QDialog makes its push buttons auto-default, so a focused one would take Enter over;
    // switched off, the button set as default keeps it.
    b->setAutoDefault(false);
    return b;
}

/// The amount of the box in another format; the text as it is when it is no
/// number (the save then says so).
QString reformatear(const QString& texto, const QString& formato)
{
    // Reading and writing both happen inside the try, so a text that cannot be read comes back
    // unchanged and the clerk can correct it instead of losing it.
    try {
        return Regional::actual().formatear(Tools::vntValorNumerico(texto, TextoNumerico::separadorDecimal()), formato);
    } catch (const Failure&) {
        return texto;
    }
}

} // namespace

FrmMantenimientoRemesas::FrmMantenimientoRemesas(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMantenimientoRemesas"));
    setProperty("Tag", QStringLiteral("0047"));

    lblIdRemesa = Globals::Etiqueta(this, "lblIdRemesa");
    // Never shown: it carries the id of the remittance as text. The accept and reject compare it
    // with "0" to tell a new remittance from a stored one.
    lblIdRemesa->hide();
    TxtDescRemesa = caja(this, "TxtDescRemesa", 50);
    TxtDescRemesa->setMinimumWidth(TxtDescRemesa->fontMetrics().averageCharWidth() * 52);
    dtpFEmision = new QDateEdit(this);
    dtpFEmision->setObjectName(QStringLiteral("dtpFEmision"));
    dtpFEmision->setCalendarPopup(true);

    FraTipoRemesa = new QGroupBox(this);
    FraTipoRemesa->setObjectName(QStringLiteral("FraTipoRemesa"));
    FraTipoRemesa->setProperty("Tag", QStringLiteral("1272"));
    // In index order, the order FijarOpcionTipo and OpcionElegida use. The index, not the place on
    // screen, is the type.
    const char* const tags[] = {"1204", "1205", "1273", "1274"};
    for (int i = 0; i < 4; ++i) {
        // The options are children of the frame: as siblings they exclude each other, and
        // disabling the frame in Form_Load locks all four at once.
        OptTipoRemesa[std::size_t(i)] = new QRadioButton(FraTipoRemesa);
        OptTipoRemesa[std::size_t(i)]->setObjectName(QStringLiteral("OptTipoRemesa(%1)").arg(i));
        OptTipoRemesa[std::size_t(i)]->setProperty("Tag", QString::fromLatin1(tags[i]));
    }
    auto* tipos = new QVBoxLayout(FraTipoRemesa);
    // Other banks first.
    for (int i : {2, 3, 0, 1})
        tipos->addWidget(OptTipoRemesa[std::size_t(i)]);

    txtImporte = caja(this, "txtImporte", 16);
    txtImporte->setAlignment(Qt::AlignRight);
    txtReferencia16 = caja(this, "txtReferencia16", 16);
    txtReferencia12 = caja(this, "txtReferencia12", 12);
    for (QLineEdit* c : {txtImporte, txtReferencia16, txtReferencia12})
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('N'))) + 12);
    auto* importes = new QGroupBox(this);
    importes->setObjectName(QStringLiteral("FraImportes"));
    auto* datos = new QGridLayout(importes);
    datos->addWidget(Globals::Etiqueta(importes, "lblImporte", QStringLiteral("0590")), 0, 0);
    datos->addWidget(txtImporte, 0, 1);
    datos->addWidget(Globals::Etiqueta(importes, "lblReferencia16", QStringLiteral("1275")), 1, 0);
    datos->addWidget(txtReferencia16, 1, 1);
    datos->addWidget(Globals::Etiqueta(importes, "lblReferencia12", QStringLiteral("1276")), 2, 0);
    datos->addWidget(txtReferencia12, 2, 1);
    // The empty row 3 takes the spare height when the frame of the options beside it is taller, so
    // the three boxes stay together at the top.
    datos->setRowStretch(3, 1);

    cmdXAceptar = boton(this, "cmdXAceptar", "0001");
    cmdXCancelar = boton(this, "cmdXCancelar", "0002");
    cmdXAceptar->setEnabled(false);
    // Enter in any box runs Aceptar (while it is enabled).
    cmdXAceptar->setDefault(true);

    auto* cabecera = new QGridLayout;
    cabecera->addWidget(Globals::Etiqueta(this, "LblDescRemesa", QStringLiteral("0042")), 0, 0);
    cabecera->addWidget(TxtDescRemesa, 0, 1, 1, 2);
    cabecera->addWidget(Globals::Etiqueta(this, "lblFEmision", QStringLiteral("1277")), 1, 0);
    cabecera->addWidget(dtpFEmision, 1, 1);
    // The description spans columns 1 and 2, the date only column 1; the stretch on column 2 keeps
    // the date box from growing with the description.
    cabecera->setColumnStretch(2, 1);
    auto* marcos = new QHBoxLayout;
    marcos->addWidget(FraTipoRemesa);
    marcos->addWidget(importes, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdXAceptar);
    botones->addWidget(cmdXCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(cabecera);
    todo->addLayout(marcos);
    todo->addLayout(botones);
    todo->addWidget(lblIdRemesa);
    todo->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(TxtDescRemesa, dtpFEmision);
    setTabOrder(dtpFEmision, OptTipoRemesa[2]);
    setTabOrder(OptTipoRemesa[2], txtImporte);
    setTabOrder(txtImporte, txtReferencia16);
    setTabOrder(txtReferencia16, txtReferencia12);
    setTabOrder(txtReferencia12, cmdXAceptar);
    setTabOrder(cmdXAceptar, cmdXCancelar);
    SinEspacio::enVentana(this);

    // The amount filter first: the window's own filter, installed after it,
    // sees each key before it and counts it as a change even when dropped.
    FiltroTeclado::importe(txtImporte, 10, 2);
    // Qt asks the filter installed last first. The options are not in this list, since their
    // clicks report the change themselves.
    for (QWidget* c : std::initializer_list<QWidget*>{TxtDescRemesa, txtReferencia12, txtReferencia16, txtImporte,
                                                      dtpFEmision})
        c->installEventFilter(this);

    Ventanas::conectar(cmdXAceptar, &QPushButton::clicked, this, &FrmMantenimientoRemesas::cmdXAceptar_Click);
    Ventanas::conectar(cmdXCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // dateChanged also comes when code sets another date, not only when the clerk does. That is
    // why Form_Load and the accept reset the change state after their setDate.
    Ventanas::conectar(dtpFEmision, &QDateEdit::dateChanged, this, [this] { Marcar(); });
    for (QRadioButton* o : OptTipoRemesa)
        Ventanas::conectar(o, &QRadioButton::clicked, this, [this] {
            // clicked comes from a user's click and not from setChecked, so presetting an option
            // marks nothing.
            if (!mblnPVez)
                Marcar();
        });
}

// Fills first, then translates and resets the change state, in that order, because the filling
// itself can mark a change. For a new remittance mblnPVez stays true on return, so that the opener
// can still preset the type; for an existing one it is already false.
bool FrmMantenimientoRemesas::Form_Load()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cargada = true;
    try {
        mblnPVez = true;
        if (PIdRemesa == 0) {
            Globals::LimpiarControles(this);
            lblIdRemesa->setText(QStringLiteral("0"));
            dtpFEmision->setDate(Reloj::hoy());
        } else if (!CRemesasCtrl().GetRemesa(PIdRemesa, this)) {
            cargada = false;
        } else {
            // The type of a stored remittance cannot be changed here. blnValidaDatos looks at this
            // same state before it sends the focus to the options.
            FraTipoRemesa->setEnabled(false);
            mblnPVez = false;
        }
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description(), vb::vbExclamation);
        cargada = false;
    }
    if (cargada) {
        try {
            Globals::TraducirFormulario(this);
            // Appends to the text the option already has, so it must come after the translation.
            for (QRadioButton* o : OptTipoRemesa)
                o->setText(o->text() + QLatin1Char(' ') + gstrImporteTruncable + QStringLiteral(" €"));
        } catch (const Failure& f) {
            // A failed translation is reported but does not stop the window: cargada stays true
            // and the dialog still opens.
            MostrarFallo(f.number(), f.description(), vb::vbCritical);
        }
        // In a Qt date format "m" means minutes and "M" months: "dd/mm/yyyy" has to become
        // "dd/MM/yyyy" to show the month.
        dtpFEmision->setDisplayFormat(QString(gstrFormatoFecha).replace(QLatin1Char('m'), QLatin1Char('M')));
        mblnModificado = false;
        cmdXAceptar->setEnabled(false);
        Globals::CentrarFormulario(this);
    }
    QApplication::restoreOverrideCursor();
    return cargada;
}

// An index outside 0 to 3 is ignored and leaves the options as they were.
void FrmMantenimientoRemesas::FijarOpcionTipo(int indice)
{
    if (indice >= 0 && indice < 4)
        OptTipoRemesa[std::size_t(indice)]->setChecked(true);
}

int FrmMantenimientoRemesas::OpcionElegida() const
{
    for (int i = 0; i < 4; ++i)
        if (OptTipoRemesa[std::size_t(i)]->isChecked())
            return i;
    return -1;
}

// The flag and the button go on together here, and off together in Form_Load and after a save.
// Keep them in step: reject looks at the flag, Enter at the button.
void FrmMantenimientoRemesas::Marcar()
{
    mblnModificado = true;
    cmdXAceptar->setEnabled(true);
}

// Sees the keys of the boxes and the date before they do. Changes are recognised by key, not by
// text, so texts set by code do not count; returning true swallows the key, false lets it go on to
// the control.
bool FrmMantenimientoRemesas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtImporte && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Plain for editing, grouped for reading; a rewrite is no change.
        if (!txtImporte->text().isEmpty())
            txtImporte->setText(reformatear(txtImporte->text(), event->type() == QEvent::FocusIn
                                                                    ? QStringLiteral("#0.#0")
                                                                    : QStringLiteral("#,##0.#0")));
        // The event is passed on after the rewrite, so the box still handles its own focus change.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    auto* texto = qobject_cast<QLineEdit*>(watched);
    // In a box Delete counts when there is text, wherever the caret stands. The date is no
    // QLineEdit, so there it counts each time.
    if (CodigosTecla::codigoTecla(tecla) == CodigosTecla::vbKeyDelete) {
        if (!texto || !texto->text().isEmpty())
            Marcar();
        return false;
    }
    const int caracter = CodigosTecla::codigoCaracter(tecla);
    if (caracter == 0 || caracter == CodigosTecla::vbKeyEscape || caracter == CodigosTecla::vbKeyTab)
        return false;
    // Enter belongs to the default button, before any box's key filter: it
    // types nothing and changes nothing.
    if (texto && caracter == CodigosTecla::vbKeyReturn) {
        // With Aceptar disabled, Enter is swallowed all the same and does nothing.
        if (cmdXAceptar->isEnabled())
            cmdXAceptar->click();
        return true;
    }
    // Backspace in an empty box changes nothing and is dropped.
    if (texto && caracter == CodigosTecla::vbKeyBack && texto->text().isEmpty())
        return true;
    Marcar();
    return false;
}

void FrmMantenimientoRemesas::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}

void FrmMantenimientoRemesas::MostrarFallo(long numero, const QString& descripcion, int icono)
{
    MsgBox::Show(QString::number(numero) + QLatin1Char(' ') + descripcion, vb::vbOKOnly | icono, LoadResString(11202),
                 this);
}

bool FrmMantenimientoRemesas::blnValidaDatos()
{
    try {
        const std::optional<FichaRemesa::Rechazo> r =
            FichaRemesa::Validar(TxtDescRemesa->text(), dtpFEmision->date(), OpcionElegida());
        if (!r)
            return true;
        // The focus is placed before the message, so that it is already in the box to correct when
        // the message closes.
        if (r->vaciarDescripcion)
            TxtDescRemesa->clear();
        if (r->foco == FichaRemesa::Foco::Descripcion)
            TxtDescRemesa->setFocus();
        else if (r->foco == FichaRemesa::Foco::Tipo && FraTipoRemesa->isEnabled())
            OptTipoRemesa[2]->setFocus();
        MsgBox::Show(LoadResString(r->texto), vb::vbOKOnly | vb::vbInformation, LoadResString(11202), this);
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description(), vb::vbCritical);
    }
    return false;
}

// Each check can stop the save and leave the window as it is: first the repeated description, then
// blnValidaDatos, then the question, and last the update itself. Only after a stored update are
// the flag and the button reset.
void FrmMantenimientoRemesas::cmdXAceptar_Click()
{
    // Aceptar's key leaves the focus in the date: a day still being typed
    // ("2", another digit may follow) is shown but not yet its value.
    dtpFEmision->interpretText();
    try {
        const double idPropio = PIdRemesa;
        // With no option on, OpcionElegida gives -1 and that goes in here too: the check that
        // requires a type comes later, in blnValidaDatos.
        const QString tipo = FichaRemesa::TipoDeOpcion(OpcionElegida());
        if (FichaRemesa::DescripcionRepetida(TxtDescRemesa->text(), tipo, idPropio)) {
            MsgBox::Show(LoadResString(11377), vb::vbOKOnly | vb::vbInformation, LoadResString(10675), this);
            return;
        }
        if (!blnValidaDatos())
            return;
        if (MsgBox::Show(LoadResString(10092) + QStringLiteral("\r\n") + LoadResString(10051),
                         vb::vbYesNo | vb::vbQuestion, LoadResString(11202), this)
            != vb::vbYes)
            return;
        if (!CRemesasCtrl().UpdateRemesa(this)) {
            // Nothing was stored: the window keeps what was typed.
            MsgBox::Show(LoadResString(11422), vb::vbOKOnly | vb::vbExclamation, LoadResString(11202), this);
            return;
        }
        const bool nueva = lblIdRemesa->text() == QLatin1String("0");
        mblnModificado = false;
        cmdXAceptar->setEnabled(false);
        if (nueva) {
            // Read before the controls are emptied, to put the same type back for the next
            // remittance. qMax turns -1 into 0, since the value is used as an array index.
            const int opcion = qMax(0, OpcionElegida());
            mblnPVez = true;
            Globals::LimpiarControles(this);
            dtpFEmision->setDate(Reloj::hoy());
            OptTipoRemesa[std::size_t(opcion)]->setChecked(true);
            mblnPVez = false;
            // Reset again, because setDate above marks a change when the stored remittance had a
            // date other than today's.
            mblnModificado = false;
            cmdXAceptar->setEnabled(false);
            TxtDescRemesa->setFocus();
        } else {
            // accept closes without passing through reject, so the question about lost changes
            // does not come up after a save.
            accept();
        }
        QApplication::processEvents();
    } catch (const Failure& f) {
        MostrarFallo(f.number(), f.description(), vb::vbExclamation);
    }
}

// The close button of the title bar and Cancelar arrive here as well. The tests run from left to
// right and the question comes last: an unchanged window, a new remittance or a
// glngContadorInactividad of -1 closes without asking. Any answer but yes keeps the window open.
void FrmMantenimientoRemesas::reject()
{
    if (mblnModificado && glngContadorInactividad != -1 && lblIdRemesa->text() != QLatin1String("0")
        && MsgBox::Show(LoadResString(11142), vb::vbYesNo | vb::vbQuestion, LoadResString(11202), this) != vb::vbYes)
        return;
    QDialog::reject();
}
