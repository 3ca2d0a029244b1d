/*
 * Moves a document's pictures between the reader's scan files in a folder and the stored image
 * row, and decides which front is shown. Storing has two halves: GrabarImagen or
 * GrabarImagenCaptura finds the scans and writes the row, then the matching Tras method, given the
 * Escaneos the first half returned, deletes and renames files once the caller has committed. For
 * display, the row is held in memory and decoded on request, while auxiliar() searches the folder
 * for a front in another format. BorrarTalon runs its own transaction and clears the folder
 * afterwards.
 */
#include "ImagenesDocumento.h"

#include "BaseDatos.h"
#include "BloqueoPresencia.h"
#include "CTalonesCtrl.h"
#include "CTalonesDB.h"
#include "Failure.h"
#include "FicherosWeb.h"
#include "Rutas.h"
#include "TransaccionBD.h"
#include "cConexion.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

/// The part of a name from its first "." to its end.
QString extensionDeEntrada(const QString& nombre)
{
    const qsizetype punto = nombre.indexOf(QLatin1Char('.'));
    // The first dot counts, not the last: "a.b.TIF" gives ".b.TIF". The dot stays in the result,
    // so it can be appended to a stem as it is.
    return punto < 0 ? QString() : nombre.mid(punto);
}

/// What the wildcard "*<raiz>.*" takes: the stem followed by a "."
/// anywhere in the name, letter case aside.
bool coincide(const QString& nombre, const QString& raiz)
{
    // This is a contains test, not a prefix test: the root "ANV123" also takes "xANV123.jpg", but
    // not "ANV1234.jpg", because the dot must follow the root directly.
    return nombre.contains(raiz + QLatin1Char('.'), Qt::CaseInsensitive);
}

/// Renames the picture a save keeps and gives it the database file's mode
/// and group, as every file kept for the database: whoever shares the
/// database sees its documents' pictures.
void nombrarComoLaBase(const QString& origen, const QString& destino)
{
    // QFile::rename does not overwrite, so callers remove a file of the target name first. Without
    // an open database there is no file to copy the mode from, and the picture just keeps its new
    // name.
    if (!QFile::rename(origen, destino) || !gdbDatos)
        return;
    // The mode is changed through a descriptor, so it applies to the very file opened here.
    // O_NOFOLLOW makes the open fail if the name has become a symbolic link.
    const int fd = ::open(QFile::encodeName(destino).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    // The result is dropped on purpose: the picture already has its final name, and a mode that
    // could not be set does not undo the save.
    static_cast<void>(BloqueoPresencia::comoLaBaseDeDatos(fd, gdbDatos->ruta()));
    ::close(fd);
}

} // namespace

ImagenesDocumento::ImagenesDocumento(double dblIdTalon)
    : ImagenesDocumento(dblIdTalon, CTalonesDB().GetImagenesTalon(dblIdTalon))
{
}

// Takes the row by value and moves it in, so the object works on its own copy and does not read
// the database again.
ImagenesDocumento::ImagenesDocumento(double dblIdTalon, ImagenesTalon fila)
    : m_id(dblIdTalon)
    , m_fila(std::move(fila))
{
}

bool ImagenesDocumento::blnTieneImagen(double dblIdTalon)
{
    return ImagenesDocumento(dblIdTalon).blnUsable();
}

QString ImagenesDocumento::strNombreImg() const
{
    return m_fila.NombreImg.isNull() ? QString() : m_fila.NombreImg.toString();
}

QString ImagenesDocumento::strIdTexto() const
{
    return Globals::strIdTalon(m_id);
}

QString ImagenesDocumento::strExtensionDe(const QString& nombreImg)
{
    const QString extension = extensionDeEntrada(nombreImg);
    return extension.isEmpty() ? QStringLiteral(".TIF") : extension;
}

QString ImagenesDocumento::strNombreBaseDe(const QString& nombreImg)
{
    if (!nombreImg.contains(QLatin1Char('.')))
        return nombreImg;
    // Cuts four characters, the length of ".TIF" or ".JPG": "12340000567.TIF" gives "12340000567".
    // The lower bound of 0 matters for names such as "a.b", because left() with a negative count
    // would return the whole string.
    return nombreImg.left(qMax<qsizetype>(0, nombreImg.size() - 4));
}

QByteArray ImagenesDocumento::bytesImagen(const QByteArray& datos, const QVariant& tamano)
{
    // Stays false for a null size, since toLongLong is then not called, so null and non-numeric
    // sizes are refused by the same test. A size of 10 over 12 stored bytes yields the first 10;
    // over 8 bytes it yields nothing rather than a cut picture.
    bool ok = false;
    const qint64 n = tamano.isNull() ? 0 : tamano.toLongLong(&ok);
    if (!ok || n <= 0 || n > datos.size())
        return QByteArray();
    return datos.left(qsizetype(n));
}

QImage ImagenesDocumento::imagenDe(const QByteArray& datos, const QVariant& tamano)
{
    const QByteArray bytes = bytesImagen(datos, tamano);
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

bool ImagenesDocumento::blnNombreAceptable(const QString& nombreImg)
{
    return Rutas::esComponenteSimple(nombreImg) && !nombreImg.contains(QLatin1String(".."));
}

// Works in two steps: first it settles on an extension, then it looks for a file with that
// extension. Another front is shown when the settled extension differs from the stored one;
// otherwise the stored front stays.
ImagenesDocumento::Auxiliar ImagenesDocumento::auxiliar(const QString& carpeta, bool blnNombreDeFallo) const
{
    const QString nombre = strNombreImg();
    const QString guardada = strExtensionDe(nombre);
    Auxiliar r;
    // Set before the early return, so a caller gets the stored extension even when the name is
    // refused or there is no folder.
    r.strExtension = guardada;
    if (!blnNombreAceptable(nombre) || carpeta.isEmpty())
        return r;

    const QDir dir(carpeta);
    // Plain entries only, in name order: nothing hidden and no link that
    // could lead out of the folder.
    QStringList entradas;
    // Subfolders are listed in entradas and can influence the extension, but the file to load is
    // taken from this list, which holds plain files.
    QStringList ficheros;
    for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                QDir::Name | QDir::IgnoreCase)) {
        entradas << e.fileName();
        if (e.isFile())
            ficheros << e.fileName();
    }

    const QString base = strNombreBaseDe(nombre);
    const QString id = strIdTexto();
    // The stored front always counts among the entries under the name the
    // reader gives it, so that a folder without the reader's files still
    // settles on the stored extension.
    const QString frontal = QStringLiteral("ANV") + nombre
                            + (nombre.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".TIF"));
    // Lists the matches for one root with the stored front's name first, followed by the folder's
    // entries in name order. That order decides which extension the loop below meets first.
    const auto listar = [&](const QString& raiz) {
        QStringList r2;
        if (coincide(frontal, raiz))
            r2 << frontal;
        for (const QString& e : entradas)
            if (coincide(e, raiz))
                r2 << e;
        return r2;
    };
    // The name that carries the id is tried first because it belongs to this document alone. For
    // "12340000567.TIF" and id text "77" the roots are "ANV1234000056777" and then
    // "ANV12340000567"; the second is used when the first finds nothing.
    QStringList halladas = listar(QStringLiteral("ANV") + base + id);
    if (halladas.isEmpty())
        halladas = listar(QStringLiteral("ANV") + base);

    QString hallada;
    if (!halladas.isEmpty()) {
        // Starts from the stored extension and leaves it for the first match that differs. With
        // "ANV12340000567.JPG" in the folder the result is ".JPG"; with the .TIF alone it stays
        // ".TIF". The comparison is case-sensitive, so ".tif" counts as different from ".TIF".
        hallada = guardada;
        for (const QString& e : halladas) {
            const QString ext = extensionDeEntrada(e);
            if (ext != guardada) {
                hallada = ext;
                break;
            }
        }
    }
    // Covers failed reads, whose row GrabarImagenCaptura names after the id. A row named "77.TIF"
    // settles on ".TIF" above, then "77.jpg" in the folder changes it to ".jpg". If another format
    // was already found, this step is skipped.
    if (blnNombreDeFallo && Rutas::recortar(hallada) == QLatin1String(".TIF")) {
        for (const QString& f : ficheros) {
            if (f.startsWith(id + QLatin1Char('.'), Qt::CaseInsensitive)) {
                hallada = extensionDeEntrada(f);
                break;
            }
        }
    }
    r.strExtension = hallada;
    if (hallada == guardada)
        return r;

    // Set before the file is found: if none of the names below is in the folder, the caller gets
    // true with an empty strRuta.
    r.blnMostrar = true;
    // The order is the precedence: the saved name with the id, then the reader's own name, then
    // the bare id of a failed read.
    QStringList buscados{QStringLiteral("ANV") + base + id + hallada, QStringLiteral("ANV") + base + hallada};
    if (blnNombreDeFallo)
        buscados << id + hallada;
    for (const QString& buscado : std::as_const(buscados)) {
        for (const QString& f : ficheros) {
            if (f.compare(buscado, Qt::CaseInsensitive) == 0) {
                r.strRuta = dir.filePath(f);
                return r;
            }
        }
    }
    return r;
}

bool ImagenesDocumento::blnClaveEscaneo(const QString& clave)
{
    // Entity "1234" and number "0000567" join to 11 digits and pass; a box left short or holding
    // letters fails, so no file is looked up or deleted for it. The pattern is static and compiled
    // once.
    static const QRegularExpression patron(QStringLiteral("^[0-9]{11}$"));
    return patron.match(clave).hasMatch();
}

QStringList ImagenesDocumento::EntradasEscaneo(const QString& carpeta, const QString& prefijo)
{
    QStringList r;
    if (carpeta.isEmpty() || prefijo.isEmpty())
        return r;
    const QDir dir(carpeta);
    // The dot after the prefix keeps a longer key apart: "REV12340000567" does not take
    // "REV123400005678.TIF". Links are left out, so they are not read or deleted as scans.
    for (const QString& e : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase))
        if (e.startsWith(prefijo + QLatin1Char('.'), Qt::CaseInsensitive))
            r << e;
    return r;
}

namespace {

/// Deletes the entry of `carpeta` named `nombre` (letter case aside); true
/// when one was deleted.
bool borrarEntrada(const QString& carpeta, const QString& nombre, QStringList& borrados)
{
    bool alguno = false;
    // On a case-sensitive file system several entries may differ in letter case alone, so each one
    // found is removed. A file that cannot be removed is left out of borrados and the loop goes
    // on.
    for (const QString& ruta : Rutas::buscarSinMayusculas(carpeta, nombre)) {
        if (QFile::remove(ruta)) {
            borrados << QFileInfo(ruta).fileName();
            alguno = true;
        }
    }
    return alguno;
}

} // namespace

QStringList ImagenesDocumento::BorrarEscaneosLectura(const QString& carpeta, const QString& clave)
{
    QStringList borrados;
    if (!blnClaveEscaneo(clave))
        return borrados;
    // The back is the anchor of a read: without it nothing is deleted, and its extension tells
    // which front belongs to it. The list is sorted by name, so first() is predictable when there
    // are several backs.
    const QStringList reversos = EntradasEscaneo(carpeta, QStringLiteral("REV") + clave);
    if (reversos.isEmpty())
        return borrados;
    const QString ext = extensionDeEntrada(reversos.first());
    borrarEntrada(carpeta, QStringLiteral("ANV") + clave + ext, borrados);
    borrarEntrada(carpeta, QStringLiteral("REV") + clave + ext, borrados);
    // A front the reader wrote in a second format.
    for (const QString& e : EntradasEscaneo(carpeta, QStringLiteral("ANV") + clave)) {
        // With "REV12340000567.TIF" as the back, the .TIF pair is already gone here and
        // "ANV12340000567.JPG" is the front in the other format. The loop stops after the first
        // such extension.
        const QString otra = extensionDeEntrada(e);
        if (otra.compare(ext, Qt::CaseInsensitive) != 0) {
            borrarEntrada(carpeta, QStringLiteral("ANV") + clave + otra, borrados);
            break;
        }
    }
    return borrados;
}

QStringList ImagenesDocumento::BorrarEscaneosError(const QString& carpeta, int n)
{
    QStringList borrados;
    // Failed reads are numbered from 1; 0 is the default idErr and stands for a read that did not
    // fail.
    if (n <= 0 || carpeta.isEmpty())
        return borrados;
    const QString num = QString::number(n);
    for (const QString& nombre : {QStringLiteral("ERRANV") + num + QStringLiteral(".TIF"),
                                  QStringLiteral("ERRREV") + num + QStringLiteral(".TIF"),
                                  QStringLiteral("ERRANV") + num + QStringLiteral(".JPG")})
        borrarEntrada(carpeta, nombre, borrados);
    return borrados;
}

ImagenesDocumento::Escaneos ImagenesDocumento::EscaneosLectura(const QString& carpeta, const QString& clave)
{
    Escaneos e;
    if (!blnClaveEscaneo(clave))
        return e;
    const QStringList reversos = EntradasEscaneo(carpeta, QStringLiteral("REV") + clave);
    if (reversos.isEmpty())
        return e;
    e.reverso = reversos.first();
    e.extension = extensionDeEntrada(e.reverso);
    for (const QString& f : EntradasEscaneo(carpeta, QStringLiteral("ANV") + clave)) {
        // Entries come in name order, and the first of each kind is kept. With a .TIF back,
        // "ANV12340000567.TIF" becomes the front and "ANV12340000567.JPG" the auxiliary. If only
        // the .JPG exists, anverso stays empty and the set is incomplete.
        if (extensionDeEntrada(f).compare(e.extension, Qt::CaseInsensitive) == 0) {
            if (e.anverso.isEmpty())
                e.anverso = f;
        } else if (e.auxiliar.isEmpty()) {
            e.auxiliar = f;
        }
    }
    return e;
}

ImagenesDocumento::Escaneos ImagenesDocumento::EscaneosError(const QString& carpeta, int n)
{
    Escaneos e;
    if (n <= 0 || carpeta.isEmpty())
        return e;
    const QString num = QString::number(n);
    // Returns the name as it is spelt in the folder, without the path, because the users of
    // Escaneos join it to the folder themselves.
    const auto hallar = [&](const QString& nombre) {
        const QString ruta = Rutas::primeroSinMayusculas(carpeta, nombre);
        return ruta.isEmpty() ? QString() : QFileInfo(ruta).fileName();
    };
    e.anverso = hallar(QStringLiteral("ERRANV") + num + QStringLiteral(".TIF"));
    e.reverso = hallar(QStringLiteral("ERRREV") + num + QStringLiteral(".TIF"));
    e.auxiliar = hallar(QStringLiteral("ERRANV") + num + QStringLiteral(".JPG"));
    // Filled in even when no file was found, so completeness must be judged by anverso and
    // reverso, not by this field.
    e.extension = QStringLiteral(".TIF");
    return e;
}

QByteArray ImagenesDocumento::LeerEscaneo(const QString& ruta)
{
    constexpr qint64 kTrozo = 16384;
    QFile f(ruta);
    if (!f.exists())
        throw Failure(ErrNum::FileNotFound, QStringLiteral("GrabarImagen"),
                      QStringLiteral("No se ha encontrado el archivo ") + QFileInfo(ruta).fileName());
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(ErrNum::FileIo, QStringLiteral("GrabarImagen"),
                      QStringLiteral("No se puede leer el archivo ") + QFileInfo(ruta).fileName());
    QByteArray datos;
    // The size is taken once, after opening, and bounds the loop: bytes appended later are not
    // read. An empty file skips the loop and returns no bytes, which is not a failure.
    const qint64 total = f.size();
    datos.reserve(qsizetype(total));
    while (datos.size() < total) {
        const QByteArray trozo = f.read(qMin(kTrozo, total - datos.size()));
        // An empty chunk before the expected size means a read error or a file that shrank.
        // Raising here keeps a truncated picture out of the image row.
        if (trozo.isEmpty())
            throw Failure(ErrNum::FileIo, QStringLiteral("GrabarImagen"),
                          QStringLiteral("No se puede leer el archivo ") + QFileInfo(ruta).fileName());
        datos += trozo;
    }
    return datos;
}

ImagenesDocumento::Escaneos ImagenesDocumento::GrabarImagen(double dblCodTalon, const QString& carpeta,
                                                           const QString& entidad, const QString& numDoc, int idErr)
{
    Escaneos e = EscaneosLectura(carpeta, entidad.trimmed() + numDoc.trimmed());
    // Falls back when the good read has no front, even if it has a back. The whole set is
    // replaced, so a front of one read is never stored with the back of another.
    if (e.anverso.isEmpty())
        e = EscaneosError(carpeta, idErr);
    if (e.reverso.isEmpty() || e.anverso.isEmpty())
        throw Failure(ErrNum::FileNotFound, QStringLiteral("GrabarImagen"),
                      QStringLiteral("No se han encontrado las imágenes del documento ") + entidad.trimmed()
                          + numDoc.trimmed() + QStringLiteral("."));
    // Runs inside the caller's transaction and leaves the files alone. The scans returned must be
    // handed to TrasGrabarImagen after the commit.
    GuardarEscaneos(dblCodTalon, carpeta, e, QString(), false);
    return e;
}

void ImagenesDocumento::GuardarEscaneos(double dblCodTalon, const QString& carpeta, const Escaneos& e,
                                        const QString& nombre, bool nombreDeFallo)
{
    const QDir dir(carpeta);
    // Both sides are read before the row is written, so an unreadable back raises before the front
    // is stored.
    const QByteArray anverso = LeerEscaneo(dir.filePath(e.anverso));
    const QByteArray reverso = LeerEscaneo(dir.filePath(e.reverso));
    // The name without its side prefix, the back's when it has bytes; a
    // failed read's is the one given, kept only when a side has bytes.
    QString guardado;
    if (nombreDeFallo)
        guardado = anverso.isEmpty() && reverso.isEmpty() ? QString() : nombre;
    else
        guardado = (reverso.isEmpty() ? e.anverso : e.reverso).mid(3);
    // The write reports failure by its return value; raising turns it into something that stops
    // the caller before it commits.
    if (!CTalonesDB().GuardarImagenesTalon(dblCodTalon, anverso, reverso, guardado))
        throw Failure(ErrNum::FileIo, QStringLiteral("GrabarImagen"),
                      QStringLiteral("No se han podido grabar las imágenes del documento."));
}

ImagenesDocumento::Escaneos ImagenesDocumento::GrabarImagenCaptura(double dblCodTalon, const QString& carpeta,
                                                                   const QString& entidad, const QString& numDoc,
                                                                   int idErr)
{
    // Unlike GrabarImagen, the two sources are not tried in turn: a positive idErr uses the failed
    // read's files or raises, even if good scans exist for the same boxes.
    if (idErr > 0) {
        const Escaneos e = EscaneosError(carpeta, idErr);
        if (e.anverso.isEmpty() || e.reverso.isEmpty())
            throw Failure(ErrNum::FileNotFound, QStringLiteral("GrabarImagen"),
                          QStringLiteral("No se han encontrado las imágenes de la lectura fallida ")
                              + QString::number(idErr) + QStringLiteral("."));
        // The last four characters of "ERRANV3.TIF" are ".TIF", so id text "77" gives "77.TIF".
        // Sharing the id as stem is what lets auxiliar() find "77.jpg" later.
        GuardarEscaneos(dblCodTalon, carpeta, e, Globals::strIdTalon(dblCodTalon) + e.anverso.right(4), true);
        return e;
    }
    const QString clave = entidad.trimmed() + numDoc.trimmed();
    const Escaneos e = EscaneosLectura(carpeta, clave);
    if (e.reverso.isEmpty() || e.anverso.isEmpty())
        throw Failure(ErrNum::FileNotFound, QStringLiteral("GrabarImagen"),
                      QStringLiteral("No se han encontrado las imágenes del documento ") + clave + QStringLiteral("."));
    GuardarEscaneos(dblCodTalon, carpeta, e, QString(), false);
    return e;
}

void ImagenesDocumento::TrasGrabarImagenCaptura(double dblCodTalon, const QString& carpeta, const QString& entidad,
                                                const QString& numDoc, int idErr, const Escaneos& usados)
{
    // Must be called with the same idErr as GrabarImagenCaptura, since it selects the naming rule.
    // The boxes are trimmed here because TrasGrabarImagen joins them into the file name unchanged.
    if (idErr <= 0) {
        TrasGrabarImagen(dblCodTalon, carpeta, entidad.trimmed(), numDoc.trimmed(), usados);
        return;
    }
    const QDir dir(carpeta);
    // Removal results are ignored: the pictures are already committed in the row, and a file left
    // behind does not undo that.
    for (const QString& f : {usados.anverso, usados.reverso})
        if (!f.isEmpty())
            QFile::remove(dir.filePath(f));
    if (usados.auxiliar.isEmpty())
        return;
    // The picture waits under the id until the row gets its account and number.
    const QString destino = Globals::strIdTalon(dblCodTalon) + QStringLiteral(".jpg");
    // Clears the target name in whatever letter case it exists, because the rename below would
    // fail on an existing file.
    for (const QString& viejo : Rutas::buscarSinMayusculas(carpeta, destino))
        QFile::remove(viejo);
    nombrarComoLaBase(dir.filePath(usados.auxiliar), dir.filePath(destino));
}

void ImagenesDocumento::TrasGrabarImagen(double dblCodTalon, const QString& carpeta, const QString& entidad,
                                         const QString& numDoc, const Escaneos& usados)
{
    const QDir dir(carpeta);
    for (const QString& f : {usados.anverso, usados.reverso})
        if (!f.isEmpty())
            QFile::remove(dir.filePath(f));
    if (usados.auxiliar.isEmpty())
        return;
    // The picture goes with its document under its saved name.
    const QString extension = extensionDeEntrada(usados.auxiliar);
    // Entity "1234", number "0000567", id text "77" and ".JPG" give "ANV1234000056777.JPG", the
    // first name auxiliar() looks for.
    const QString destino = QStringLiteral("ANV") + entidad + numDoc + Globals::strIdTalon(dblCodTalon) + extension;
    // The entity and number come from text boxes. If they do not form one plain file name, the
    // auxiliary picture keeps the reader's name instead of being moved.
    if (!Rutas::esComponenteSimple(destino))
        return;
    for (const QString& viejo : Rutas::buscarSinMayusculas(carpeta, destino))
        QFile::remove(viejo);
    nombrarComoLaBase(dir.filePath(usados.auxiliar), dir.filePath(destino));
}

QStringList ImagenesDocumento::BorrarAuxiliares(const QString& carpeta, double dblIdTalon, const QString& nombreBase)
{
    QStringList borrados;
    // An id of 0 or less names no document, so nothing in the folder is compared or deleted for
    // it.
    if (carpeta.isEmpty() || dblIdTalon <= 0)
        return borrados;
    const QString id = Globals::strIdTalon(dblIdTalon);
    const QString suelto = id + QStringLiteral(".jpg");
    // Only a plain stored base is compared with the folder's names.
    const bool conBase = !nombreBase.isEmpty() && blnNombreAceptable(nombreBase);
    const QString prefijo = QStringLiteral("ANV") + nombreBase + id;
    const QDir dir(carpeta);
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        const bool esSuelto = e.compare(suelto, Qt::CaseInsensitive) == 0;
        // The size test comes first so that at() stays within the string. After the id there must
        // be one dot and no other: with base "12340000567" and id "77", "ANV1234000056777.JPG" is
        // taken, while "ANV12340000567771.JPG" and "ANV1234000056777.old.JPG" are left.
        const bool esNombrado = conBase && e.size() > prefijo.size() && e.startsWith(prefijo, Qt::CaseInsensitive)
                                && e.at(prefijo.size()) == QLatin1Char('.')
                                && !e.mid(prefijo.size() + 1).contains(QLatin1Char('.'));
        if ((esSuelto || esNombrado) && QFile::remove(dir.filePath(e)))
            borrados << e;
    }
    return borrados;
}

bool ImagenesDocumento::BorrarTalon(double dblIdTalon, const QString& carpeta, double dblIdRemesa)
{
    QString base;
    {
        // The check and the delete under one write lock.
        TransaccionBD t;
        // With dblIdRemesa at 0 the membership check is skipped. Returning here leaves the block
        // without a commit, before anything has been deleted.
        if (dblIdRemesa > 0 && !CTalonesCtrl().blnTalonEnRemesa(dblIdTalon, dblIdRemesa))
            return false;
        // The stored name tells the auxiliary picture's second name.
        base = ImagenesDocumento(dblIdTalon).strNombreBase();
        // Must follow the reading of the base name, because the row that holds the name goes with
        // the document.
        CTalonesCtrl().DeleteTalon(dblIdTalon);
        t.commit();
    }
    // Runs after the commit, so a delete that raises leaves the pictures in place. The names
    // actually removed are not passed on: true means that the document was deleted.
    BorrarAuxiliares(carpeta, dblIdTalon, base);
    return true;
}

QString ImagenesDocumento::strAvisoCarpetaImagenes(bool sinClave)
{
    return sinClave ? QStringLiteral("No se ha encontrado en el fichero INI de configuración de la aplicación la "
                                     "referencia\ral directorio de volcado de imágenes (Clave 'Ruta Imagenes').")
                    : QStringLiteral("El directorio de volcado de imágenes no existe, por lo que no se\r"
                                     "podrán visualizar las imágenes contenidas en la Base de Datos.");
}
