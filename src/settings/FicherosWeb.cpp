/*
 * Supports the handling of cheque images and web addresses: it tests the connection, encodes text
 * for URLs, cleans file names, measures files, and renames or deletes images by cheque id. The two
 * renaming functions share one pattern: check the folder, find the image, build the new name with
 * strIdTalon and hand over to renombrar. The helpers signal trouble by throwing Failure, which
 * those functions catch, show in a message box and turn into false. Opening a URL goes through a
 * replaceable handler, with the desktop's own service as default.
 */
#include "FicherosWeb.h"

#include "CodePage.h"
#include "Failure.h"
#include "MsgBox.h"
#include "Rutas.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr long kNombreIncorrecto = 52;
constexpr long kAccesoArchivo = 75;

Globals::AbridorURL& abridor()
{
    static Globals::AbridorURL handler;
    return handler;
}

void requireFolder(const QString& folder, const char* source)
{
    if (!QFileInfo(folder).isDir())
        throw Failure(ErrNum::PathNotFound, QString::fromUtf8(source),
                      QStringLiteral("No se ha encontrado la ruta de acceso"));
}

// Gives the name back unchanged so that the check can wrap an expression where the name is used.
QString requirePlain(const QString& name, const char* source)
{
    if (!Rutas::esComponenteSimple(name))
        throw Failure(kNombreIncorrecto, QString::fromUtf8(source),
                      QStringLiteral("Nombre o número de archivo incorrecto"));
    return name;
}

/// Puts `from` under `toName` in the same folder, deleting first any file
/// that already has that name in another letter case.
void renombrar(const QString& folder, const QString& from, const QString& toName, const char* source)
{
    // The name is checked before the loop below deletes anything, so a bad name fails with the
    // folder untouched.
    const QString target = QDir(folder).filePath(requirePlain(toName, source));
    for (const QString& existing : Rutas::buscarSinMayusculas(folder, toName)) {
        // The source itself may match when only letter case differs, and deleting it would lose
        // the image. Other matches must go first, because QFile::rename does not overwrite an
        // existing file.
        if (existing != from && !QFile::remove(existing))
            throw Failure(kAccesoArchivo, QString::fromUtf8(source),
                          QStringLiteral("Error de acceso a la ruta o el archivo"));
    }
    if (target != from && !QFile::rename(from, target))
        throw Failure(kAccesoArchivo, QString::fromUtf8(source), QStringLiteral("Error de acceso a la ruta o el archivo"));
}

void mostrarFallo(const Failure& f)
{
    MsgBox::Show(f.description() + QLatin1Char(' ') + QString::number(f.number()), vb::vbCritical);
}

} // namespace

namespace Globals {

bool blnConectadoInternet()
{
    // A backend is loaded only when none is active yet; later calls reuse the instance.
    auto* info = QNetworkInformation::instance();
    if (!info && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        info = QNetworkInformation::instance();
    // Without a backend able to report reachability the answer is true, so a system that cannot
    // tell does not block the caller.
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    // A local network counts, as the old connection-state query counted it.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// Encodes Windows-1252 bytes, not UTF-8: "ñ" becomes %F1 and a space %20. Only ASCII letters and
// digits stay as they are, so even "." turns into %2E.
QString strURLEncode(const QString& text)
{
    QString out;
    for (const char c : CodePage::aWindows1252(text)) {
        // Plain char may be signed; without the cast, byte F1 could be negative and print as
        // FFFFFFF1.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Drops the characters instead of replacing them: "a/b:c.jpg" gives "abc.jpg". Text made only of
// such characters comes back empty.
QString strNombreFicheroValido(const QString& text)
{
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("[\\\\/*?\"<>|:]")));
    return out;
}

// Counts whole KB, rounded down: 1023 bytes give 0 and 2047 give 1. A missing or unreadable file
// also gives 0, and sizes beyond the 32-bit range are capped.
qint32 lngTamanoFicheroKB(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return qint32(qMin<qint64>(file.size() / 1024, std::numeric_limits<qint32>::max()));
}

QString strIdTalon(double id)
{
    // Whole ids print without decimals or exponent: 12345.0 gives "12345". Below 1e15 a double
    // holds whole numbers exactly and the cast fits; from there on the 15-digit form is used, so
    // 1e15 itself reads "1e+15".
    if (std::isfinite(id) && id == std::floor(id) && std::fabs(id) < 1e15)
        return QString::number(qint64(id));
    return QString::number(id, 'g', 15);
}

// Takes the first file, in name order, that ends in entity, number and ".jpg", and inserts the id
// before its first dot. With entity 2100, number 55 and id 7, "X210055.jpg" becomes
// "X2100557.jpg". No match returns false without a message.
bool blnRenombrarImagenCodigo(const QString& folder, const QString& entity, const QString& number, double id)
{
    constexpr const char* source = "Globals.blnRenombrarImagenCodigo";
    try {
        requireFolder(folder, source);
        const QString ending = requirePlain(Rutas::recortar(entity) + Rutas::recortar(number) + QStringLiteral(".jpg"), source);
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (!name.endsWith(ending, Qt::CaseInsensitive))
                continue;
            const qsizetype dot = name.indexOf(QLatin1Char('.'));
            renombrar(folder, dir.filePath(name), name.left(dot) + strIdTalon(id) + name.mid(dot), source);
            return true;
        }
        return false;
    } catch (const Failure& f) {
        mostrarFallo(f);
        return false;
    }
}

bool blnRenombrarImagenAnverso(const QString& folder, const QString& entity, const QString& number, double id)
{
    constexpr const char* source = "Globals.blnRenombrarImagenAnverso";
    try {
        requireFolder(folder, source);
        const QString idName = strIdTalon(id) + QStringLiteral(".jpg");
        const QString found = Rutas::primeroSinMayusculas(folder, idName);
        // Having no image under the id is not an error: there is nothing to rename and the result
        // is true.
        if (found.isEmpty())
            return true;
        const QString name = QFileInfo(found).fileName();
        // Taken from the file found, so its letter case survives: for id 7, entity 2100 and number
        // 55, "7.JPG" becomes "ANV2100557.JPG".
        const QString extension = name.mid(name.indexOf(QLatin1Char('.')));
        renombrar(folder, found, QStringLiteral("ANV") + entity + number + strIdTalon(id) + extension, source);
        return true;
    } catch (const Failure& f) {
        mostrarFallo(f);
        return false;
    }
}

// Removes every letter-case variant of the id's image and stops at the first that cannot be
// deleted. Finding none passes silently.
void BorrarImagenTalon(const QString& folder, double id)
{
    for (const QString& path : Rutas::buscarSinMayusculas(folder, strIdTalon(id) + QStringLiteral(".jpg"))) {
        if (!QFile::remove(path)) {
            MsgBox::Show(QStringLiteral("Error de acceso a la ruta o el archivo"), vb::vbExclamation);
            return;
        }
    }
}

// Accepts only http and https addresses with a host, checked before either the handler or the
// desktop service is called. Text without a scheme returns false.
bool blnAbrirURL(const QString& url)
{
    const QUrl address(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty())
        return false;
    const AbridorURL& handler = abridor();
    return handler ? handler(address) : QDesktopServices::openUrl(address);
}

// An empty handler brings back QDesktopServices.
void fijarAbridorURL(AbridorURL handler)
{
    abridor() = std::move(handler);
}

} // namespace Globals
