#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QList>

#include <functional>
#include <optional>

/// Walks the lines of a send file as the import's check takes them (lines
/// as LectorLineasEnvio reads them): every line other than an image record
/// is handed on with where it begins and the end it had; the image records
/// (35 and 36), which hold most of a file's bytes, only as runs counted.
///
/// A large file is walked in pieces at once, each on a thread of its own,
/// and handed on in the file's order once every piece is read.
class RecorridoEnvio {
public:
    struct Destino {
        /// A line other than an image record, beginning at `inicio`; `fin`:
        /// the bytes of its end (none for a last line without one). The
        /// bytes are valid during the call only.
        std::function<void(QByteArrayView bytes, qint64 inicio, int fin)> linea;
        /// `lineas` image records one after another, from `inicio` on. A run
        /// may come in several calls, one after another.
        std::function<void(qint64 inicio, qint64 lineas)> imagenes;
        /// Optional: the bytes of the lines to be handed on, their ends
        /// included, when they are known before the first is.
        std::function<void(qint64 bytes)> previstos = nullptr;
    };

    enum class Resultado {
        Completo,
        /// An LF alone, or a line longer than a record can be: the walk
        /// stopped there, and what it handed on is to be dropped.
        FinesAjenos,
    };

    /// Walks the whole of `fichero` from its start on this thread; the file
    /// is left at its start.
    static Resultado recorrer(QFile& fichero, const Destino& destino);

    /// Walks `fichero` in pieces that begin at 0 and at each of `cortes`
    /// (ascending, within the file), each piece on a thread of its own.
    /// Nothing reaches `destino` when a piece would hold more than `limite`
    /// bytes of the lines it hands on, or it could not be read apart:
    /// nullopt then, and the file is to be walked whole.
    static std::optional<Resultado> recorrerEnPiezas(QFile& fichero, const QList<qint64>& cortes, qsizetype limite,
                                                     const Destino& destino);

    /// Where to cut a file of `tamano` bytes: in `piezas` pieces of one
    /// size, or with none given, as many as pay for their threads on this
    /// machine (none for a small file or a single core).
    static QList<qint64> cortesPara(qint64 tamano, int piezas = 0);

    /// Records 35 and 36 carry the images: the import passes over them.
    static bool esImagen(QByteArrayView linea)
    {
        return linea.size() >= 2 && linea[0] == '3' && (linea[1] == '5' || linea[1] == '6');
    }
};
