#include "ImagenesDocumento.h"

#include "CTalonesDB.h"
#include "FicherosWeb.h"
#include "Rutas.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>

#include <utility>

namespace {

/// The part of a name from its first "." to its end.
QString extensionDeEntrada(const QString& nombre)
{
    const qsizetype punto = nombre.indexOf(QLatin1Char('.'));
    return punto < 0 ? QString() : nombre.mid(punto);
}

/// What the wildcard "*<raiz>.*" takes: the stem followed by a "."
/// anywhere in the name, letter case aside.
bool coincide(const QString& nombre, const QString& raiz)
{
    return nombre.contains(raiz + QLatin1Char('.'), Qt::CaseInsensitive);
}

} // namespace

ImagenesDocumento::ImagenesDocumento(double dblIdTalon)
    : ImagenesDocumento(dblIdTalon, CTalonesDB().GetImagenesTalon(dblIdTalon))
{
}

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
    return nombreImg.left(qMax<qsizetype>(0, nombreImg.size() - 4));
}

QByteArray ImagenesDocumento::bytesImagen(const QByteArray& datos, const QVariant& tamano)
{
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

ImagenesDocumento::Auxiliar ImagenesDocumento::auxiliar(const QString& carpeta) const
{
    const QString nombre = strNombreImg();
    const QString guardada = strExtensionDe(nombre);
    Auxiliar r;
    r.strExtension = guardada;
    if (!blnNombreAceptable(nombre) || carpeta.isEmpty())
        return r;

    const QDir dir(carpeta);
    // Plain entries only, in name order: nothing hidden and no link that
    // could lead out of the folder.
    QStringList entradas;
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
    const auto listar = [&](const QString& raiz) {
        QStringList r2;
        if (coincide(frontal, raiz))
            r2 << frontal;
        for (const QString& e : entradas)
            if (coincide(e, raiz))
                r2 << e;
        return r2;
    };
    QStringList halladas = listar(QStringLiteral("ANV") + base + id);
    if (halladas.isEmpty())
        halladas = listar(QStringLiteral("ANV") + base);

    QString hallada;
    if (!halladas.isEmpty()) {
        hallada = guardada;
        for (const QString& e : halladas) {
            const QString ext = extensionDeEntrada(e);
            if (ext != guardada) {
                hallada = ext;
                break;
            }
        }
    }
    if (Rutas::recortar(hallada) == QLatin1String(".TIF")) {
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

    r.blnMostrar = true;
    for (const QString& buscado : {QStringLiteral("ANV") + base + id + hallada, QStringLiteral("ANV") + base + hallada,
                                   id + hallada}) {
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
    static const QRegularExpression patron(QStringLiteral("^[0-9]{11}$"));
    return patron.match(clave).hasMatch();
}

QStringList ImagenesDocumento::EntradasEscaneo(const QString& carpeta, const QString& prefijo)
{
    QStringList r;
    if (carpeta.isEmpty() || prefijo.isEmpty())
        return r;
    const QDir dir(carpeta);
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
    const QStringList reversos = EntradasEscaneo(carpeta, QStringLiteral("REV") + clave);
    if (reversos.isEmpty())
        return borrados;
    const QString ext = extensionDeEntrada(reversos.first());
    borrarEntrada(carpeta, QStringLiteral("ANV") + clave + ext, borrados);
    borrarEntrada(carpeta, QStringLiteral("REV") + clave + ext, borrados);
    // A front the reader wrote in a second format.
    for (const QString& e : EntradasEscaneo(carpeta, QStringLiteral("ANV") + clave)) {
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
    if (n <= 0 || carpeta.isEmpty())
        return borrados;
    const QString num = QString::number(n);
    for (const QString& nombre : {QStringLiteral("ERRANV") + num + QStringLiteral(".TIF"),
                                  QStringLiteral("ERRREV") + num + QStringLiteral(".TIF"),
                                  QStringLiteral("ERRANV") + num + QStringLiteral(".JPG")})
        borrarEntrada(carpeta, nombre, borrados);
    return borrados;
}
