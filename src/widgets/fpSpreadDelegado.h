#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class fpSpreadModelo;

/// Editors of the grid's cells by their kind: text with its length limit,
/// numbers and dates under the cell's separators, masked text, combo lists.
/// The grid reads the typed text back itself; nothing here writes the model.
class fpSpreadDelegado : public QStyledItemDelegate {
    Q_OBJECT
public:
    fpSpreadDelegado(fpSpreadModelo* modelo, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    /// The text an editor holds now, as the cell would store it.
    static QString textoEditor(const QWidget* editor);
    /// The list index an editor of a combo cell has chosen (-1: typed text).
    static int indiceEditor(const QWidget* editor);
    /// The editor open now, if any.
    QWidget* editorActual() const { return m_editor; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    fpSpreadModelo* m_modelo;
    mutable QPointer<QWidget> m_editor;
};
