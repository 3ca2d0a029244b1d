/*
 * Keeps a tree whose nodes are reached by key, by order of adding or by text, and tells a user's
 * choice from a move made by code. Add puts a node in the widget, in the key table and in the
 * order list together; Remove and Clear take it out of all three. While code moves the current
 * node, `m_porCodigo` holds NodeClick back. Icons are worked out again when a node opens or closes
 * and when an image changes.
 */
#include "TreeView.h"

#include "Failure.h"
#include "ImageList.h"

#include <QHeaderView>

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSortingEnabled(false);
    setSelectionMode(SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        ponerIcono(node);
        emit Expand(node);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        ponerIcono(node);
        emit Collapse(node);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
        // A mouse press moves the current node before the click arrives. Without the `m_raton`
        // test one click on a new node would emit NodeClick twice, here and from itemClicked.
        if (node && !m_porCodigo && !m_raton)
            emit NodeClick(node); // chosen with the keys
    });
    // This also tells a click on the node that is already current, where currentItemChanged stays
    // silent.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) {
        if (node && !m_porCodigo)
            emit NodeClick(node);
    });
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    m_raton = true;
    QTreeWidget::mousePressEvent(event);
    m_raton = false;
}

void TreeView::setImageList(const ImageList* images)
{
    m_imagenes = images;
    for (QTreeWidgetItem* node : std::as_const(m_orden))
        ponerIcono(node);
}

QTreeWidgetItem* TreeView::Add(const QString& relative, Relationship relationship, const QString& key,
                               const QString& text, int image, int expandedImage)
{
    // Both checks come before the node is made, so a Failure leaves the tree, the key table and
    // the order list as they were.
    if (!key.isEmpty() && m_porClave.contains(key))
        throw Failure(kErrClaveRepetida, QStringLiteral("TreeView"), QStringLiteral("La clave no es única en la colección"));
    QTreeWidgetItem* pariente = nullptr;
    if (!relative.isEmpty()) {
        pariente = Node(relative);
        if (!pariente)
            throw Failure(kErrNodoNoEncontrado, QStringLiteral("TreeView"), QStringLiteral("Elemento no encontrado"));
    }
    auto* node = new QTreeWidgetItem;
    node->setText(0, text);
    node->setData(0, ClaveRole, key);
    node->setData(0, ImagenRole, image);
    node->setData(0, ImagenAbiertaRole, expandedImage);

    // Sibling places are counted under the relative's own parent; a null parent means the top
    // level. The three helpers below hold `padre` by reference and work at either level.
    QTreeWidgetItem* padre = pariente ? pariente->parent() : nullptr;
    auto insertar = [this, &padre](int at, QTreeWidgetItem* n) {
        if (padre)
            padre->insertChild(at, n);
        else
            insertTopLevelItem(at, n);
    };
    auto indiceDe = [this, &padre](QTreeWidgetItem* n) {
        return padre ? padre->indexOfChild(n) : indexOfTopLevelItem(n);
    };
    auto cuenta = [this, &padre] { return padre ? padre->childCount() : topLevelItemCount(); };

    if (!pariente) {
        padre = nullptr;
        // Without a relative, any relationship but First puts the node at the end of the top
        // level.
        insertar(relationship == Relationship::First ? 0 : cuenta(), node);
    } else {
        switch (relationship) {
        case Relationship::Child:
            pariente->addChild(node);
            break;
        case Relationship::First:
            insertar(0, node);
            break;
        case Relationship::Last:
            insertar(cuenta(), node);
            break;
        case Relationship::Next:
            // With the relative at index 2, Next inserts at 3. Previous inserts at 2 and pushes
            // the relative to 3.
            insertar(indiceDe(pariente) + 1, node);
            break;
        case Relationship::Previous:
            insertar(indiceDe(pariente), node);
            break;
        }
    }
    // Nodes without a key stay out of the table, so several may exist; NodeAt and NodeByText still
    // find them.
    if (!key.isEmpty())
        m_porClave.insert(key, node);
    m_orden.append(node);
    ponerIcono(node);
    return node;
}

void TreeView::olvidar(QTreeWidgetItem* node)
{
    // Goes down to the children first and must run before the node is deleted, since the keys are
    // read from the nodes themselves.
    for (int i = 0; i < node->childCount(); ++i)
        olvidar(node->child(i));
    m_porClave.remove(Key(node));
    m_orden.removeOne(node);
}

void TreeView::Remove(const QString& key)
{
    QTreeWidgetItem* node = Node(key);
    if (!node)
        return;
    olvidar(node);
    // The highlight that moves off a removed node is no choice of the user.
    m_porCodigo = true;
    delete node;
    m_porCodigo = false;
}

void TreeView::Clear()
{
    m_porCodigo = true;
    // The table and the list are emptied before the nodes are destroyed, so a lookup made
    // meanwhile finds no dead node.
    m_porClave.clear();
    m_orden.clear();
    clear();
    m_porCodigo = false;
}

QTreeWidgetItem* TreeView::NodeAt(int index) const
{
    return index >= 1 && index <= Count() ? m_orden.at(index - 1) : nullptr;
}

QTreeWidgetItem* TreeView::NodeByText(const QString& text) const
{
    for (QTreeWidgetItem* node : m_orden)
        if (node->text(0) == text)
            return node;
    return nullptr;
}

QString TreeView::Key(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, ClaveRole).toString() : QString();
}

int TreeView::Image(const QTreeWidgetItem* node) const
{
    return node ? node->data(0, ImagenRole).toInt() : 0;
}

void TreeView::setImage(QTreeWidgetItem* node, int image)
{
    if (!node)
        return;
    node->setData(0, ImagenRole, image);
    ponerIcono(node);
}

void TreeView::setExpandedImage(QTreeWidgetItem* node, int image)
{
    if (!node)
        return;
    node->setData(0, ImagenAbiertaRole, image);
    ponerIcono(node);
}

void TreeView::ponerIcono(QTreeWidgetItem* node)
{
    if (!m_imagenes)
        return;
    int indice = node->data(0, ImagenRole).toInt();
    const int abierta = node->data(0, ImagenAbiertaRole).toInt();
    // An expanded image of 0 leaves the closed one in use: with images 11 and 0, an open node
    // still shows 11.
    if (node->isExpanded() && abierta > 0)
        indice = abierta;
    node->setIcon(0, m_imagenes->Icon(indice));
}

QTreeWidgetItem* TreeView::SelectedItem() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    // With nothing marked, the current node stands in for the selected one.
    return sel.isEmpty() ? currentItem() : sel.first();
}

void TreeView::setSelectedItem(QTreeWidgetItem* node)
{
    m_porCodigo = true;
    setCurrentItem(node);
    m_porCodigo = false;
}
