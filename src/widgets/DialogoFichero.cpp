#include "DialogoFichero.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>

#include <algorithm>

namespace {

/// The file system as the dialog lists it, with the size and the date of
/// each file written in the dialog's locale.
class ListaRegional : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& indice, int role) const override
    {
        const auto* ficheros = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !ficheros || !indice.isValid())
            return QIdentityProxyModel::data(indice, role);
        const QModelIndex origen = mapToSource(indice);
        if (indice.column() == kColTamano && !ficheros->isDir(origen))
            return DialogoFichero::regional().formattedDataSize(ficheros->size(origen));
        if (indice.column() == kColFecha)
            return DialogoFichero::regional().toString(ficheros->lastModified(origen), QLocale::ShortFormat);
        return QIdentityProxyModel::data(indice, role);
    }

    static constexpr int kColTamano = 1;
    static constexpr int kColFecha = 3;
};

} // namespace

DialogoFichero::DialogoFichero(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
    : QFileDialog(parent, caption, dir, filter)
{
    // A dialog of the desktop's would follow the system's locale.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setProxyModel(new ListaRegional(this));
    // Each column at least as wide as its heading and its texts, once the
    // folder's files are known.
    auto* vista = findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* ficheros = findChild<QFileSystemModel*>();
    if (!vista || !ficheros)
        return;
    connect(ficheros, &QFileSystemModel::directoryLoaded, vista, [vista] {
        QHeaderView* cabecera = vista->header();
        const QAbstractItemView* celdas = vista;
        for (int c = 1; c < cabecera->count(); ++c) {
            if (cabecera->isSectionHidden(c))
                continue;
            const int ancho = std::max(cabecera->sectionSizeHint(c), celdas->sizeHintForColumn(c));
            if (cabecera->sectionSize(c) < ancho)
                cabecera->resizeSection(c, ancho);
        }
    });
}

QLocale DialogoFichero::regional()
{
    const QLocale programa;
    return programa.language() == QLocale::Spanish ? programa : QLocale(QLocale::Spanish, QLocale::Spain);
}

QString DialogoFichero::elegir()
{
    if (exec() != QDialog::Accepted)
        return {};
    return selectedFiles().value(0);
}
