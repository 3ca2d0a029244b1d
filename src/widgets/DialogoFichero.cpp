#include "DialogoFichero.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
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

/// What column `c` needs to show its heading and its texts whole.
int anchoNecesario(const QTreeView& vista, int c)
{
    const QAbstractItemView& celdas = vista;
    return std::max(vista.header()->sectionSizeHint(c), celdas.sizeHintForColumn(c));
}

} // namespace

DialogoFichero::DialogoFichero(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
    : QFileDialog(parent, caption, dir, filter)
{
    // A dialog of the desktop's would follow the system's locale.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setProxyModel(new ListaRegional(this));
    m_vista = findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* ficheros = findChild<QFileSystemModel*>();
    if (!m_vista || !ficheros)
        return;
    // The columns are measured once the folder's files are known; the name
    // takes what the others leave whenever the list changes its width.
    connect(ficheros, &QFileSystemModel::directoryLoaded, this, [this] { ajustarColumnas(true); });
    m_vista->viewport()->installEventFilter(this);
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

bool DialogoFichero::eventFilter(QObject* objeto, QEvent* evento)
{
    if (m_vista && objeto == m_vista->viewport() && evento->type() == QEvent::Resize)
        ajustarColumnas(false);
    return QFileDialog::eventFilter(objeto, evento);
}

void DialogoFichero::ajustarColumnas(bool crecer)
{
    QHeaderView* cabecera = m_vista->header();
    // Size, type and date as wide as their headings and texts.
    int otras = 0;
    for (int c = 1; c < cabecera->count(); ++c) {
        if (cabecera->isSectionHidden(c))
            continue;
        const int ancho = anchoNecesario(*m_vista, c);
        if (cabecera->sectionSize(c) < ancho)
            cabecera->resizeSection(c, ancho);
        otras += cabecera->sectionSize(c);
    }
    // All of them side by side in the list, never one beyond its right
    // edge: the window grows for the names when the screen has room, and
    // the name column takes what the others leave.
    const int lista = m_vista->viewport()->width();
    const int falta = otras + anchoNecesario(*m_vista, 0) - lista;
    if (crecer && falta > 0) {
        const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        const int sitio = pantalla ? pantalla->availableGeometry().width() - frameGeometry().width() : 0;
        const int crece = std::min(falta, sitio);
        if (crece > 0) {
            resize(width() + crece, height());
            if (isVisible())
                move(x() - crece / 2, y());
        }
    }
    cabecera->resizeSection(0, std::max(cabecera->sectionSizeHint(0), m_vista->viewport()->width() - otras));
}
