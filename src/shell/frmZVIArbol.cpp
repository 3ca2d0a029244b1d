// The remittance tree of the main window: selection, expansion, F5, the
// "Pendientes de enviar" filter and the memory of the expanded branches.
// Node kinds are told by their keys, never by their texts, so a remittance
// described as a branch label stays a remittance.
#include "frmZVI.h"

#include "CRemesasCtrl.h"
#include "ImageList.h"
#include "TraducirFormulario.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QTreeWidgetItem>

namespace {

QString claveRama(const QString& etiqueta)
{
    return QLatin1Char('\\') + etiqueta + QLatin1Char('\\');
}

/// The branch label of a branch node's key; "" for any other node.
QString ramaDeClave(const QString& clave)
{
    if (CRemesasCtrl::TipoDeNodo(clave) != CRemesasCtrl::TipoNodo::Rama)
        return QString();
    return clave.mid(1, clave.size() - 2);
}

} // namespace

bool frmZVI::esRama(const QString& clave) const
{
    return CRemesasCtrl::TipoDeNodo(clave) == CRemesasCtrl::TipoNodo::Rama;
}

int frmZVI::IndiceNodo(QTreeWidgetItem* node) const
{
    if (!node)
        return 0;
    for (int i = 1; i <= tvwDatos->Count(); ++i)
        if (tvwDatos->NodeAt(i) == node)
            return i;
    return 0;
}

int frmZVI::intGet_Nivel_Nodo(QTreeWidgetItem* nod) const
{
    if (!nod)
        return -1;
    return CRemesasCtrl::TipoDeNodo(tvwDatos->Key(nod)) == CRemesasCtrl::TipoNodo::Remesa ? 1 : 0;
}

void frmZVI::tvwDatos_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    lngFilaSelRem = 0;
    lngFilaSelOrd = 0;
    m_totalesRecientes = false;
    const int nivel = intGet_Nivel_Nodo(node);
    const QString clave = tvwDatos->Key(node);
    if (nivel == 1) {
        chkRemPendEnviar->hide();
        IdRemesa = CRemesasCtrl::IdRemesaDeNodo(clave);
        Carga_Spr_Talones(false);
        lblRemSel->setText(node->text(0));
        lblPanelImagen->setPixmap(ImageList::ilsMoreIcons().Picture(CRemesasCtrl::ImgRemesa));
    } else {
        chkRemPendEnviar->show();
        const QString rama = ramaDeClave(clave);
        if (!rama.isEmpty()) {
            Carga_Spr_remesas(rama);
        } else if (clave == claveRama(gstrAltaDocumentos)) {
            chkRemPendEnviar->hide();
            sprGrid(0)->setMaxRows(0);
            Carga_Spr_Talones(true);
        } else {
            redireccionHistorico();
            return;
        }
        lblRemSel->setText(lblMemo->text());
        lblPanelImagen->setPixmap(ImageList::ilsMoreIcons().Picture(CRemesasCtrl::ImgRama));
        if (clave == claveRama(gstrAltaDocumentos))
            IdRemesa = gstrIdRemesaSR.trimmed().toDouble();
        else if (node->childCount() > 0 && sprGrid(0)->MaxRows() > 0)
            IdRemesa = sprGrid(0)->GetText(4, 1).toDouble();
        else
            IdRemesa = 0;
        // The branch's grid load has just summed this same remittance.
        if (!(m_totalesRecientes && m_totalesDe == IdRemesa))
            RellenaTotalesRemesa();
    }
    mostrarLista(lblMemo->text().compare(QStringLiteral("DOCUMENTOS"), Qt::CaseInsensitive) == 0 ? 1 : nivel);
    lblPanelNodo->setText(node->text(0));
    lngNodeSeleccionado = IndiceNodo(node);
}

void frmZVI::mostrarLista(int cual)
{
    sprGrid(cual)->show();
    sprGrid(1 - cual)->hide();
}

void frmZVI::redireccionHistorico()
{
    // The root of the remittances is never shown itself: its first branch is.
    QTreeWidgetItem* historico = tvwDatos->Node(claveRama(gstrHistorico));
    if (!historico || historico->childCount() == 0)
        return;
    QTreeWidgetItem* primera = historico->child(0);
    tvwDatos_NodeClick(primera);
    lngNodeSeleccionado = IndiceNodo(primera);
    CompExpand();
    historico->setExpanded(true);
    blnOtrasEntMenorExpand = true;
    ActivarExpand();
    tvwDatos->setSelectedItem(primera);
    if (blnFlechaArriba) {
        QTreeWidgetItem* alta = tvwDatos->NodeAt(1);
        tvwDatos_NodeClick(alta);
        tvwDatos->setSelectedItem(alta);
        blnFlechaArriba = false;
    } else if (blnFlechaAbajo) {
        blnFlechaAbajo = false;
    } else if (QTreeWidgetItem* abajo = tvwDatos->itemBelow(primera)) {
        // A click on the root goes one step down from the branch, as the
        // Down key would.
        tvwDatos->setSelectedItem(abajo);
        tvwDatos_NodeClick(abajo);
    }
    // The highlight goes to the node on show, also after the tree has ended
    // the key or click that chose the root (it selects that row last).
    resaltarNodoMostrado();
    QTimer::singleShot(0, this, [this] { resaltarNodoMostrado(); });
}

void frmZVI::resaltarNodoMostrado()
{
    QTreeWidgetItem* n = NodoRecordado();
    if (!n)
        return;
    if (tvwDatos->SelectedItem() != n)
        tvwDatos->setSelectedItem(n);
    const QList<QTreeWidgetItem*> resaltados = tvwDatos->selectedItems();
    if (resaltados.size() != 1 || resaltados.first() != n) {
        tvwDatos->clearSelection();
        n->setSelected(true);
    }
}

void frmZVI::tvwDatos_KeyDown(int keyCode)
{
    if (keyCode == 116) {
        // The node is found again by its key, never by its place: a branch
        // refilled as it opened lists its remittances elsewhere in the order
        // of adding than a tree built afresh.
        QTreeWidgetItem* s = tvwDatos->SelectedItem();
        const QString clave = tvwDatos->Key(s);
        if (s)
            blnTrwExpand = s->isExpanded();
        CRemesasCtrl().LoadArbolRemesas(tvwDatos);
        QTreeWidgetItem* n = tvwDatos->Node(clave);
        bool mostrar = false;
        if (!n && CRemesasCtrl::TipoDeNodo(clave) == CRemesasCtrl::TipoNodo::Remesa) {
            // Deleted elsewhere: its branch is shown instead of a grid of
            // what no longer exists.
            n = tvwDatos->Node(clave.left(clave.lastIndexOf(QLatin1Char('\\')) + 1));
            mostrar = true;
        }
        lngNodeSeleccionado = IndiceNodo(n);
        if (!n)
            return;
        QList<QTreeWidgetItem*> ramas;
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
            ramas.prepend(p);
        for (QTreeWidgetItem* p : std::as_const(ramas))
            p->setExpanded(true);
        tvwDatos->setSelectedItem(n);
        if (mostrar)
            tvwDatos_NodeClick(n);
        else
            n->setExpanded(blnTrwExpand);
    } else if (keyCode == 40 && lngNodeSeleccionado == 1) {
        blnFlechaAbajo = true;
    } else if (keyCode == 38 && lngNodeSeleccionado == 3) {
        blnFlechaArriba = true;
    }
}

void frmZVI::tvwDatos_Expand(QTreeWidgetItem* node)
{
    if (intGet_Nivel_Nodo(node) != 0)
        return;
    const QString clave = tvwDatos->Key(node);
    const QString rama = ramaDeClave(clave);
    if (rama == gstrZelvMenor || rama == gstrZelvMayor || rama == gstrOtrasEntMayor)
        CargarNodosRemesas(rama);
    else if (rama == gstrOtrasEntMenor || clave == claveRama(gstrHistorico))
        CargarNodosRemesas(gstrOtrasEntMenor);
}

void frmZVI::CargarNodosRemesas(const QString& strTipo)
{
    const QString claveR = claveRama(strTipo);
    QTreeWidgetItem* rama = tvwDatos->Node(claveR);
    if (!rama)
        return;
    const bool expandida = rama->isExpanded();
    const QString seleccionada = tvwDatos->SelectedKey();
    // Refilled nodes go to the end of the order: the remembered node keeps
    // its index only by being looked up again.
    const QString recordada = tvwDatos->Key(NodoRecordado());
    for (int i = tvwDatos->Count(); i >= 1; --i) {
        const QString k = tvwDatos->Key(tvwDatos->NodeAt(i));
        if (k != claveR && k.startsWith(claveR))
            tvwDatos->Remove(k);
    }
    const std::vector<CRemesasCtrl::FilaRemesa> filas =
        CRemesasCtrl().LoadSprRemesas(strTipo, chkRemPendEnviar->isChecked());
    for (const CRemesasCtrl::FilaRemesa& f : filas)
        tvwDatos->Add(claveR, TreeView::Relationship::Child, claveR + f.IdRemesa, f.Descripcion, CRemesasCtrl::ImgRemesa);
    rama->setExpanded(expandida);
    if (QTreeWidgetItem* s = tvwDatos->Node(seleccionada); s && seleccionada.startsWith(claveR))
        tvwDatos->setSelectedItem(s);
    if (QTreeWidgetItem* r = tvwDatos->Node(recordada); r && !recordada.isEmpty())
        lngNodeSeleccionado = IndiceNodo(r);
}

void frmZVI::chkRemPendEnviar_Click()
{
    QTreeWidgetItem* s = tvwDatos->SelectedItem();
    if (!s || intGet_Nivel_Nodo(s) != 0)
        return;
    const QString actual = ramaDeClave(tvwDatos->Key(s));
    if (actual.isEmpty())
        return;
    for (const QString& rama : {gstrOtrasEntMenor, gstrOtrasEntMayor, gstrZelvMenor, gstrZelvMayor}) {
        if (rama == actual)
            continue;
        CargarNodosRemesas(rama);
        Carga_Spr_remesas(rama);
    }
    CargarNodosRemesas(actual);
    Carga_Spr_remesas(actual);
    // The node of the branch stays the selected one.
    tvwDatos->setSelectedItem(tvwDatos->Node(claveRama(actual)));
    lngNodeSeleccionado = IndiceNodo(tvwDatos->SelectedItem());
}

QTreeWidgetItem* frmZVI::NodoRecordado() const
{
    if (lngNodeSeleccionado < 1 || lngNodeSeleccionado > tvwDatos->Count())
        return nullptr;
    return tvwDatos->NodeAt(lngNodeSeleccionado);
}

void frmZVI::RefrescarRemesasNodo()
{
    if (gblnBusquedaRemesa) {
        gblnBusquedaRemesa = false;
        return;
    }
    QTreeWidgetItem* n = NodoRecordado();
    if (!n)
        return;
    const QString rama = ramaDeClave(tvwDatos->Key(n));
    if (!rama.isEmpty())
        Carga_Spr_remesas(rama);
    tvwDatos->setSelectedItem(n);
}

void frmZVI::CompExpand()
{
    for (int i = 1; i < tvwDatos->Count(); ++i) {
        QTreeWidgetItem* n = tvwDatos->NodeAt(i);
        const QString rama = ramaDeClave(tvwDatos->Key(n));
        if (rama.isEmpty())
            continue;
        if (rama == gstrOtrasEntMenor)
            blnOtrasEntMenorExpand = n->isExpanded();
        else if (rama == gstrOtrasEntMayor)
            blnOtrasEntMayorExpand = n->isExpanded();
        else if (rama == gstrZelvMenor)
            blnZelvMenorExpand = n->isExpanded();
        else if (rama == gstrZelvMayor)
            blnZelvMayorExpand = n->isExpanded();
    }
}

void frmZVI::ActivarExpand()
{
    if (!blnOtrasEntMenorExpand && !blnOtrasEntMayorExpand && !blnZelvMenorExpand && !blnZelvMayorExpand)
        return;
    for (int i = 1; i < tvwDatos->Count(); ++i) {
        QTreeWidgetItem* n = tvwDatos->NodeAt(i);
        const QString rama = ramaDeClave(tvwDatos->Key(n));
        if (rama.isEmpty())
            continue;
        bool e = false;
        if (rama == gstrOtrasEntMenor)
            e = blnOtrasEntMenorExpand;
        else if (rama == gstrOtrasEntMayor)
            e = blnOtrasEntMayorExpand;
        else if (rama == gstrZelvMenor)
            e = blnZelvMenorExpand;
        else if (rama == gstrZelvMayor)
            e = blnZelvMayorExpand;
        // A branch shown open needs its root open too.
        if (e && n->parent())
            n->parent()->setExpanded(true);
        n->setExpanded(e);
    }
}

void frmZVI::CargarTextosYArbol()
{
    // Toolbar tooltips are loaded with the command table.
    Globals::TraducirFormulario(this);
    // A tooltip is read, not typed: the captions' access keys ("A&lta") go.
    for (const auto& [clave, boton] : m_botones) {
        Q_UNUSED(clave)
        QString texto = boton->toolTip();
        texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        texto.remove(QLatin1Char('&'));
        texto.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        boton->setToolTip(texto);
    }
    CRemesasCtrl().LoadArbolRemesas(tvwDatos);
}
