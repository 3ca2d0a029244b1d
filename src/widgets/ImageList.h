#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

/// Pictures by index, numbered from 1 as the windows address them (state
/// pictures of the grids, tree images, toolbar images). Grid cells and tree
/// nodes keep the index, never the picture itself.
class ImageList {
public:
    ImageList() = default;

    /// Appends a picture; its index is the new count.
    int Add(const QPixmap& picture);
    int Count() const { return int(m_imagenes.size()); }
    /// Picture `index` (1-based); a null pixmap when there is none.
    QPixmap Picture(int index) const;
    QIcon Icon(int index) const;

    /// The image lists of the program, loaded once from the built-in files.
    /// Main window and query window (tree and grid pictures): 1 sent
    /// remittance, 2 pending, 7 valid document, 8 deactivated, 9 with
    /// incidences, 10 remittance node, 11 root or branch node, 12 account
    /// shared by several customers.
    static const ImageList& ilsMoreIcons();
    /// User list: 1 inactive user, 2 active.
    static const ImageList& ilsImagenes();
    /// Bulk capture states: 1 valid, 2 deactivated, 3 with incidences,
    /// 4 account shared by several customers.
    static const ImageList& ilsEstadosCaptura();
    /// Reader light: 1 ready, 2 no reader, 3 reader error.
    static const ImageList& ilsLector();

    /// Loads ":/imagenes/<nombre>" for each name, in order; a missing file
    /// leaves an empty picture at its index so later indexes keep their place.
    static ImageList desdeRecursos(const QStringList& nombres);

private:
    QList<QPixmap> m_imagenes;
};
