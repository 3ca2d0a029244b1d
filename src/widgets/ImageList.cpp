/*
 * Keeps small pictures under 1-based indexes and builds the program's fixed lists from the
 * built-in resources. Each fixed list is loaded on the first call of its accessor and then shared
 * by reference for the rest of the run. Since pictures are QPixmaps, the application object must
 * exist before that first call.
 */
#include "ImageList.h"

#include "Recursos.h"

int ImageList::Add(const QPixmap& picture)
{
    m_imagenes.append(picture);
    return Count();
}

QPixmap ImageList::Picture(int index) const
{
    // Index 0 and numbers past the end give a null pixmap, which Icon turns into a null icon.
    if (index < 1 || index > Count())
        return QPixmap();
    return m_imagenes.at(index - 1);
}

QIcon ImageList::Icon(int index) const
{
    const QPixmap p = Picture(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

namespace {
constexpr int kLado = 16;
} // namespace

ImageList ImageList::desdeRecursos(const QStringList& nombres)
{
    // Comes before the first ":/imagenes/" path is opened, since the pictures are read from the
    // resources.
    Recursos::iniciar();
    ImageList lista;
    for (const QString& nombre : nombres) {
        QPixmap p = nombre.isEmpty() ? QPixmap() : QPixmap(QStringLiteral(":/imagenes/") + nombre);
        // The lists' pictures sit in 16-pixel rows; a theme's larger one is scaled down.
        if (p.width() > kLado || p.height() > kLado)
            p = p.scaled(kLado, kLado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Null pixmaps are added too. An empty name or a file that fails to load still takes up
        // its index.
        lista.Add(p);
    }
    return lista;
}

const ImageList& ImageList::ilsMoreIcons()
{
    // The position in this list is the index that cells and nodes store. The four empty names hold
    // places 3 to 6, so that "doc_valido.png" stays at 7; new pictures belong at the end.
    static const ImageList lista = desdeRecursos({
        QStringLiteral("iconos/remesa_enviada.png"), QStringLiteral("iconos/remesa_pendiente.png"), QString(), QString(),
        QString(), QString(), QStringLiteral("doc_valido.png"), QStringLiteral("doc_desactivado.png"),
        QStringLiteral("doc_incidencias.png"), QStringLiteral("iconos/nodo_remesa.png"), QStringLiteral("iconos/nodo_rama.png"),
        QStringLiteral("doc_cuenta_compartida.png"),
    });
    return lista;
}

const ImageList& ImageList::ilsImagenes()
{
    static const ImageList lista =
        desdeRecursos({QStringLiteral("usuario_inactivo.png"), QStringLiteral("usuario_activo.png")});
    return lista;
}

const ImageList& ImageList::ilsEstadosCaptura()
{
    // These files are also in ilsMoreIcons under other indexes (7, 8, 9 and 12 there, 1 to 4
    // here), so an index is valid only with its own list.
    static const ImageList lista =
        desdeRecursos({QStringLiteral("doc_valido.png"), QStringLiteral("doc_desactivado.png"),
                       QStringLiteral("doc_incidencias.png"), QStringLiteral("doc_cuenta_compartida.png")});
    return lista;
}

const ImageList& ImageList::ilsLector()
{
    static const ImageList lista = desdeRecursos({QStringLiteral("lector_listo.png"),
                                                  QStringLiteral("lector_ausente.png"),
                                                  QStringLiteral("lector_error.png")});
    return lista;
}
