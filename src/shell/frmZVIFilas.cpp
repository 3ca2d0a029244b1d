// The main window's commands on the selected rows of its grids (new,
// delete, modify, on and off) and the two in-place edits (a document's
// amount, a remittance's description). The rules are EdicionFilas'.
#include "frmZVI.h"

#include "CRemesasCtrl.h"
#include "EdicionFilas.h"
#include "Failure.h"
#include "FormatoPantalla.h"
#include "Importe.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidgetItem>

#include <cmath>

namespace {

// The hook sits in a function-local static, so it exists from the first call whatever the start-up
// order of the other globals. It stays empty until fijarVentanaRemesas fills it, which is why
// callers test it before calling.
std::function<void(frmZVI&, const frmZVI::PeticionRemesa&)>& ventanaRemesas()
{
    static std::function<void(frmZVI&, const frmZVI::PeticionRemesa&)> f;
    return f;
}

std::function<void(frmZVI&, double, double)>& ventanaTalones()
{
    static std::function<void(frmZVI&, double, double)> f;
    return f;
}

void mostrarFallo(const Failure& f)
{
    MsgBox::Show(f.description(), vb::vbExclamation, LoadResString(10675));
}

} // namespace

// Hooks of the maintenance windows. --------------------------------------------------

void frmZVI::fijarVentanaRemesas(std::function<void(frmZVI&, const PeticionRemesa&)> abrir)
{
    // Replaces any earlier hook. Passing an empty function takes the window out of use again,
    // since callers test the hook first.
    ventanaRemesas() = std::move(abrir);
}

void frmZVI::fijarVentanaTalones(std::function<void(frmZVI&, double IdRemesa, double IdTalon)> abrir)
{
    ventanaTalones() = std::move(abrir);
}

bool frmZVI::hayVentanasMantenimiento()
{
    // True only with both hooks set, while each command tests just the one it needs.
    return ventanaRemesas() && ventanaTalones();
}

void frmZVI::reiniciarVentanasMantenimiento()
{
    ventanaRemesas() = {};
    ventanaTalones() = {};
}

// Grid on show. ---------------------------------------------------------------

QString frmZVI::SetlblMemo(const QString& strAux) const
{
    // The language number goes in front of the code as text and is not added to it: with
    // gintIdioma 1, "0116" becomes "10116" and string 10116 is loaded.
    return LoadResString((QString::number(gintIdioma) + strAux).toInt());
}

void frmZVI::fijarlblMemo(const QString& codigo)
{
    lblMemo->setText(SetlblMemo(codigo));
}

// The list on show is known by the caption's text, not by a flag. The caption therefore has to be
// written through fijarlblMemo and in the current language, or the result is Ninguna and the row
// commands do nothing. The label may be hidden, as Carga_Spr_Talones leaves it; its text still
// counts.
frmZVI::Lista frmZVI::ListaEnPantalla() const
{
    if (lblMemo->text() == SetlblMemo(QStringLiteral("0116")))
        return Lista::Remesas;
    if (lblMemo->text() == SetlblMemo(QStringLiteral("0117")))
        return Lista::Talones;
    return Lista::Ninguna;
}

QList<double> frmZVI::IdsSeleccionados(int index) const
{
    // The ids keep the order of SelectedRows, and the modify commands rely on that when they take
    // the first one.
    QList<double> ids;
    for (int fila : sprGrid(index)->SelectedRows())
        ids << IdFila(index, fila);
    return ids;
}

QString frmZVI::TextoNodoRecordado() const
{
    QTreeWidgetItem* n = NodoRecordado();
    return n ? n->text(0) : QString();
}

// New, delete, modify. -----------------------------------------------------------

void frmZVI::mnuEdicion_Alta_Click()
{
    switch (ListaEnPantalla()) {
    case Lista::Remesas: {
        PeticionRemesa p;
        // With no remembered node the request goes out with its default type; otherwise the node's
        // text decides the type offered.
        if (lngNodeSeleccionado != 0) {
            p.opcionTipo = EdicionFilas::OpcionTipoRemesa(TextoNodoRecordado());
            p.primeraVezTerminada = true;
        }
        if (ventanaRemesas())
            ventanaRemesas()(*this, p);
        break;
    }
    case Lista::Talones:
        // Document id 0 asks for a new document, where ModificaTalon passes an existing id. The
        // remittance is the current IdRemesa.
        if (ventanaTalones())
            ventanaTalones()(*this, IdRemesa, 0);
        Carga_Spr_Talones(false);
        break;
    case Lista::Ninguna:
        break;
    }
}

void frmZVI::mnuEdicion_Baja_Click()
{
    // Both questions end with this same line. Their second button, No, is the default, so a stray
    // Enter deletes nothing.
    const QString continuar = QStringLiteral("\r\n") + LoadResString(10051);
    switch (ListaEnPantalla()) {
    case Lista::Remesas: {
        // The question speaks of as many rows as are selected.
        const int texto = sprGrid(0)->SelModeSelCount() > 1 ? 11392 : 10050;
        if (MsgBox::Show(LoadResString(texto) + continuar, vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton2,
                         LoadResString(10047))
            == vb::vbYes)
            EliminaRemesas();
        break;
    }
    case Lista::Talones: {
        const int texto = sprGrid(1)->SelModeSelCount() > 1 ? 11393 : 10633;
        if (MsgBox::Show(LoadResString(texto) + continuar, vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton2,
                         LoadResString(10057))
            == vb::vbYes)
            EliminaTalones();
        break;
    }
    case Lista::Ninguna:
        break;
    }
}

void frmZVI::EliminaRemesas()
{
    // The key is kept rather than the item, because RecargarArbol comes before the selection is
    // put back and the node has to be looked up anew in the reloaded tree.
    const QString clave = tvwDatos->SelectedKey();
    const EdicionFilas::Resultado r = EdicionFilas().EliminarRemesas(IdsSeleccionados(0), mstrDirImagenes);
    // What was deleted before a failure stays deleted: the lists show it.
    if (r.fallo)
        mostrarFallo(*r.fallo);
    RefrescarRemesasNodo();
    RecargarArbol();
    // The node may not be in the tree after the delete; then the selection stays as the reload
    // left it.
    if (QTreeWidgetItem* n = tvwDatos->Node(clave)) {
        tvwDatos->setSelectedItem(n);
        n->setExpanded(true);
    }
}

void frmZVI::EliminaTalones()
{
    const EdicionFilas::Resultado r = EdicionFilas().EliminarTalones(IdsSeleccionados(1), mstrDirImagenes);
    if (r.fallo)
        mostrarFallo(*r.fallo);
    // Runs after a failure too, so that documents deleted before it leave the grid.
    Carga_Spr_Talones(false);
}

void frmZVI::mnuEdicion_Modificacion_Click()
{
    // Remembers the selected node by index; mnuEdicion_Alta_Click later reads it to decide whether
    // to preset a type.
    lngNodeSeleccionado = IndiceNodo(tvwDatos->SelectedItem());
    switch (ListaEnPantalla()) {
    case Lista::Remesas:
        BuscaSeleccionadoRemesa();
        break;
    case Lista::Talones:
        BuscaSeleccionadoTalon();
        break;
    case Lista::Ninguna:
        break;
    }
}

void frmZVI::BuscaSeleccionadoRemesa()
{
    const QList<double> ids = IdsSeleccionados(0);
    // With several rows selected only the first is opened. With none, the list is merely
    // refreshed.
    if (!ids.isEmpty())
        ModificaRemesa(ids.first());
    RefrescarRemesasNodo();
}

void frmZVI::BuscaSeleccionadoTalon()
{
    const QList<double> ids = IdsSeleccionados(1);
    if (!ids.isEmpty())
        ModificaTalon(ids.first());
    QTreeWidgetItem* nodo = tvwDatos->SelectedItem();
    // The flag is true when the selected node is the one captioned gstrAltaDocumentos, so the
    // reload asks for that node's kind of list. No selected node counts as false.
    Carga_Spr_Talones(nodo && nodo->text(0) == gstrAltaDocumentos);
}

void frmZVI::ModificaRemesa(double codRemesa)
{
    PeticionRemesa p;
    p.PIdRemesa = codRemesa;
    if (ventanaRemesas())
        ventanaRemesas()(*this, p);
}

void frmZVI::ModificaTalon(double IdTalon)
{
    // The mark holds just while the hook runs, so the hook must not return before its window is
    // done with the document.
    gblnModificandoTalon = true;
    if (ventanaTalones())
        ventanaTalones()(*this, IdRemesa, IdTalon);
    gblnModificandoTalon = false;
}

QString frmZVI::BuscaPrimerSeleccionado() const
{
    // Column 4 is the id column that IdFila reads for this grid; here it is returned as text,
    // empty when no row is selected.
    const QList<int> filas = sprGrid(0)->SelectedRows();
    return filas.isEmpty() ? QString() : sprGrid(0)->GetText(4, filas.first());
}

// On and off. ------------------------------------------------------------------

void frmZVI::CambiaEstado(int intEstado)
{
    // Applies to all the selected documents at once, while UpdateEstadoTalon below changes one
    // given id and ignores the selection.
    const EdicionFilas::Resultado r = EdicionFilas().CambiarEstado(IdsSeleccionados(1), intEstado);
    if (r.fallo)
        mostrarFallo(*r.fallo);
    Carga_Spr_Talones(false);
}

void frmZVI::UpdateEstadoTalon(double dblCodTalon, int Estado)
{
    const EdicionFilas::Resultado r = EdicionFilas().CambiarEstado({dblCodTalon}, Estado);
    if (r.fallo)
        mostrarFallo(*r.fallo);
    Carga_Spr_Talones(false);
}

// In-place edits. -------------------------------------------------------------------

QString frmZVI::EtiquetaNodoRecordado() const
{
    QTreeWidgetItem* n = NodoRecordado();
    return n ? EdicionFilas::EtiquetaDeClave(tvwDatos->Key(n)) : QString();
}

// Returns true on each path, saved or refused, so the result does not tell whether the amount was
// stored. The range test compares cents, 12.34 as 1234, on the absolute value. It is written as a
// negated "<=" so that NaN, for which any such comparison is false, is refused as well.
bool frmZVI::SaveImporteTalones(double dblImporte, double dblTalon)
{
    fpSpread* g = sprGrid(1);
    // Beyond what an amount can hold: say so with the limit, not as an
    // overflow of the arithmetic.
    if (!(std::fabs(dblImporte * 100.0) <= double(Importe::kMaximoCentimos))) {
        // A refused amount puts the grid back in ExtendedSelect before its box opens; a saved one
        // leaves the mode alone.
        g->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
        MsgBox::Show(LoadResString(11411).arg(FormatoPantalla::importe(Importe::deCentimos(Importe::kMaximoCentimos))),
                     vb::vbInformation, LoadResString(10675));
        RestaurarImporte(dblTalon);
        return true;
    }
    const EdicionFilas::ResultadoImporte r = EdicionFilas().GuardarImporte(dblImporte, dblTalon, EtiquetaNodoRecordado());
    if (r.estado == EdicionFilas::Importe::Guardado) {
        // The saved amount changes the remittance's sum, so the totals band is read again.
        RellenaTotalesRemesa();
        return true;
    }
    g->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
    switch (r.estado) {
    case EdicionFilas::Importe::Cero:
        MsgBox::Show(LoadResString(10837), vb::vbInformation, LoadResString(10675));
        break;
    case EdicionFilas::Importe::FueraDeTipo:
        MsgBox::Show(LoadResString(11374), vb::vbInformation, LoadResString(11202));
        break;
    case EdicionFilas::Importe::NoGuardado:
        MsgBox::Show(LoadResString(10834), vb::vbInformation, LoadResString(11202));
        break;
    case EdicionFilas::Importe::RemesaEnviada:
        MsgBox::Show(LoadResString(11394), vb::vbInformation, LoadResString(10675));
        break;
    // Guardado has already returned above; it is listed here so that the switch names each state.
    case EdicionFilas::Importe::Fallo:
    case EdicionFilas::Importe::Guardado:
        // A failure to save is shown, the record lock included, and the
        // stored amount goes back into the cell.
        MsgBox::Show(r.fallo ? r.fallo->description() : QString(), vb::vbInformation, LoadResString(10675));
        break;
    }
    RestaurarImporte(dblTalon);
    return true;
}

// Writes the stored amount of dblTalon into column 4 of the active row. The id chooses the value,
// not the row, so the caller must still be on that document's row.
void frmZVI::RestaurarImporte(double dblTalon)
{
    fpSpread* g = sprGrid(1);
    const int fila = g->ActiveRow();
    // Row 0 is the header and an empty grid has no row to restore.
    if (fila < 1 || fila > g->MaxRows())
        return;
    const QVariant guardado = GetImporteTalones(dblTalon);
    // An invalid value, as after a failed read, leaves the cell blank rather than showing a
    // made-up zero.
    g->SetText(4, fila, guardado.isValid() ? FormatoPantalla::importe(Importe::deEuros(guardado.toDouble())) : QString());
    g->setRow(fila);
}

QVariant frmZVI::GetImporteTalones(double dblTalon)
{
    try {
        // A failure is shown here and turned into an invalid QVariant, so RestaurarImporte needs
        // no handler of its own.
        return EdicionFilas().ImporteGuardado(dblTalon);
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbInformation, LoadResString(10675));
        return QVariant();
    }
}

// True means the description stands, either saved or unchanged; false means it was refused or the
// save failed, and a box has already said why.
bool frmZVI::SaveDescRemesa(const QString& strDesc, double dblRemesa)
{
    try {
        const QString strTipo = EdicionFilas::TipoDeTextoNodo(TextoNodoRecordado());
        // Trimmed before the duplicate search, so blanks cannot slip past it.
        switch (EdicionFilas().GuardarDescripcion(strDesc.trimmed(), dblRemesa, strTipo)) {
        case EdicionFilas::Descripcion::Guardada: {
            // Pending events run before the tree is reloaded, and the key is read after them so
            // that it reflects any selection they changed.
            QCoreApplication::processEvents();
            const QString clave = tvwDatos->SelectedKey();
            RecargarArbol();
            if (QTreeWidgetItem* n = tvwDatos->Node(clave))
                tvwDatos->setSelectedItem(n);
            QCoreApplication::processEvents();
            return true;
        }
        case EdicionFilas::Descripcion::EnBlanco:
            MsgBox::Show(LoadResString(11376), vb::vbInformation, LoadResString(10675));
            return false;
        case EdicionFilas::Descripcion::Duplicada:
            MsgBox::Show(LoadResString(11377), vb::vbInformation, LoadResString(10675));
            return false;
        // Nothing was written, so the tree needs no reload.
        case EdicionFilas::Descripcion::SinCambio:
            return true;
        }
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbInformation, LoadResString(10675));
    }
    // Reached after a caught failure, once its box is closed.
    return false;
}
