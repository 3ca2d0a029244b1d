#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTreeWidget>

class ImageList;

/// The program's tree control: nodes found by their key ("\label\",
/// "\label\id") in constant time, added relative to another node, with an
/// image-list index for the closed and for the expanded node. Nodes keep the
/// order they were added in, also across a clear and rebuild.
///
/// Usage:
/// \code
///   tvw->Clear();
///   tvw->Add({}, TreeView::Relationship::Last, "\\HISTORICO\\", gstrHistorico, 11);
///   tvw->Add("\\HISTORICO\\", TreeView::Relationship::Child, clave, texto, 10);
///   connect(tvw, &TreeView::NodeClick, this, &frmZVI::tvwDatos_NodeClick);
/// \endcode
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    /// Where a node goes relative to another (the old numbering).
    enum class Relationship : int { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };
    /// The failure number of a key already in the tree or a relative not found.
    static constexpr long kErrClaveRepetida = 35602;
    static constexpr long kErrNodoNoEncontrado = 35601;

    explicit TreeView(QWidget* parent = nullptr);

    void setImageList(const ImageList* images);
    const ImageList* imageList() const { return m_imagenes; }

    /// Adds a node; an empty relative key adds it at the top level (Last or
    /// First). A key already present or a relative that does not exist raises
    /// a Failure. `image` shows while closed, `expandedImage` (0: the same)
    /// while open.
    QTreeWidgetItem* Add(const QString& relative, Relationship relationship, const QString& key, const QString& text,
                         int image = 0, int expandedImage = 0);
    /// Removes a node and its children.
    void Remove(const QString& key);
    /// Removes every node.
    void Clear();

    int Count() const { return int(m_orden.size()); }
    /// Node by key; null when there is none.
    QTreeWidgetItem* Node(const QString& key) const { return m_porClave.value(key, nullptr); }
    /// Node by its place in the order of adding, 1-based; null outside.
    QTreeWidgetItem* NodeAt(int index) const;
    /// First node, in the order of adding, whose text is `text`.
    QTreeWidgetItem* NodeByText(const QString& text) const;
    QString Key(const QTreeWidgetItem* node) const;
    int Image(const QTreeWidgetItem* node) const;
    void setImage(QTreeWidgetItem* node, int image);
    void setExpandedImage(QTreeWidgetItem* node, int image);

    /// The selected node; null when none.
    QTreeWidgetItem* SelectedItem() const;
    QString SelectedKey() const { return Key(SelectedItem()); }
    void setSelectedItem(QTreeWidgetItem* node);

signals:
    /// A user chose the node (click or keys).
    void NodeClick(QTreeWidgetItem* node);
    void Expand(QTreeWidgetItem* node);
    void Collapse(QTreeWidgetItem* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum Roles { ClaveRole = Qt::UserRole + 1, ImagenRole, ImagenAbiertaRole };
    void ponerIcono(QTreeWidgetItem* node);
    void olvidar(QTreeWidgetItem* node);

    const ImageList* m_imagenes = nullptr;
    QHash<QString, QTreeWidgetItem*> m_porClave;
    QList<QTreeWidgetItem*> m_orden;
    bool m_porCodigo = false;
    bool m_raton = false; // a press: the click that follows tells the choice
};
