/*
 * Computes CRC-32 one byte at a time from a table of 256 entries. The fixed table is built on
 * first use and serves the byte, continuing and file checksums; curCRC32 reads a second, shared
 * table that InicializarCRC32 copies from it and LiberarCRC32 empties. All the checksums run
 * through acumular, which works on the inverted register, so its callers invert before the first
 * byte and after the last.
 */
#include "Crc32.h"

#include "CodePage.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

const QString kFuente = QStringLiteral("Talvenor");
constexpr long kSubindiceFueraDeIntervalo = 9;
constexpr long kErrorAccesoRuta = 75;
// Written with the highest power first; the reflections in construirTabla adapt it to the
// right-shifting loop of acumular.
constexpr quint32 kPolinomio = 0x04C11DB7u;

using Tabla = std::array<quint32, 256>;

Tabla construirTabla()
{
    Tabla tabla{};
    for (quint32 i = 0; i < 256; ++i) {
        // The reflected index goes into the top byte, eight steps divide it by the polynomial, and
        // the result is reflected back. For i = 128 the start is 0x01000000: seven plain shifts
        // bring the bit to the top, the eighth leaves 0x04C11DB7, and its reflection 0xEDB88320 is
        // the entry.
        quint32 t = modBits::curDesplazarIzq(modCRC::Reflejar(i, 8), 24);
        for (int k = 0; k < 8; ++k) {
            // The top bit is read before the shift drops it, as it decides whether the polynomial
            // is applied.
            const bool alto = (t & 0x80000000u) != 0;
            t = modBits::curDesplazarIzq(t, 1);
            if (alto)
                t = modBits::curXor(t, kPolinomio);
        }
        tabla[i] = modCRC::Reflejar(t, 32);
    }
    return tabla;
}

const Tabla& tablaFija()
{
    static const Tabla tabla = construirTabla();
    return tabla;
}

// The table the callers build and release around each checksum.
std::vector<quint32>& tablaModulo()
{
    // A single entry marks the table as not built; curCRC32 tests for a size of 256.
    static std::vector<quint32> tabla(1, 0u);
    return tabla;
}

quint32 acumular(quint32 crc, const char* datos, qsizetype n, const quint32* tabla)
{
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(datos[i]);
        // The low byte of the register combined with the data byte picks the entry, and the other
        // three bytes move down.
        crc = tabla[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    }
    return crc;
}

quint32 calcular(const QByteArray& bytes, const quint32* tabla)
{
    // The full formula gives 0 here too, since the two inversions cancel out.
    if (bytes.isEmpty())
        return 0;
    return acumular(0xFFFFFFFFu, bytes.constData(), bytes.size(), tabla) ^ 0xFFFFFFFFu;
}

[[noreturn]] void falloFichero(long numero, const QString& texto, const QString& ruta)
{
    throw Failure(numero, kFuente, texto.arg(QDir::toNativeSeparators(ruta)));
}

} // namespace

namespace modBits {

quint32 curDesplazarIzq(quint32 valor, qint16 bits)
{
    if (bits <= 0)
        return valor;
    // C++ leaves a shift of a 32-bit value by 32 or more undefined, so the result is set here.
    if (bits >= 32)
        return 0;
    return valor << bits;
}

quint32 curDesplazarDer(quint32 valor, qint16 bits)
{
    if (bits <= 0)
        return valor;
    if (bits >= 32)
        return 0;
    return valor >> bits;
}

quint32 curAnd(quint32 a, quint32 b) { return a & b; }
quint32 curOr(quint32 a, quint32 b) { return a | b; }
quint32 curXor(quint32 a, quint32 b) { return a ^ b; }

QString strHex32(double valor)
{
    const double entero = std::trunc(valor);
    // Written as a negated range so that NaN, which fails every comparison, is rejected too. The
    // fraction is already gone: 4294967295.9 still gives "FFFFFFFF".
    if (!(entero >= 0.0 && entero <= 4294967295.0))
        return QStringLiteral("#OVERFLOW#");
    return QString::number(quint32(entero), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

} // namespace modBits

namespace modCRC {

void InicializarCRC32()
{
    const Tabla& t = tablaFija();
    tablaModulo().assign(t.begin(), t.end());
}

void LiberarCRC32()
{
    tablaModulo().assign(1, 0u);
    // Assigning one element keeps the old capacity; this asks for the memory back.
    tablaModulo().shrink_to_fit();
}

quint32 Reflejar(quint32 valor, quint8 bits)
{
    if (bits > 32)
        throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
    quint32 r = 0;
    // The lowest bit left goes to position bits - k, so Reflejar(1, 8) gives 0x80 and Reflejar(3,
    // 4) gives 12. With `bits` at 0 the result is 0.
    for (int k = 1; k <= bits; ++k) {
        if (valor & 1u)
            r |= quint32(1) << (bits - k);
        valor >>= 1;
    }
    return r;
}

quint32 curCRC32(const QString& texto)
{
    if (tablaModulo().size() != 256)
        throw Failure(kSubindiceFueraDeIntervalo, kFuente, QStringLiteral("El subíndice está fuera del intervalo"));
    return calcular(CodePage::aWindows1252(texto), tablaModulo().data());
}

quint32 curCRC32Bytes(const QByteArray& bytes)
{
    return calcular(bytes, tablaFija().data());
}

quint32 curCRC32Continuar(quint32 crc, const char* datos, qsizetype n)
{
    // The first inversion undoes the one that ended the previous call and restores the register; a
    // `crc` of 0 becomes the usual start value. With `n` at 0 the value comes back unchanged.
    return acumular(crc ^ 0xFFFFFFFFu, datos, n, tablaFija().data()) ^ 0xFFFFFFFFu;
}

quint32 curCRC32Fichero(const QString& ruta)
{
    const QFileInfo info(ruta);
    if (ruta.isEmpty() || !info.exists())
        falloFichero(ErrNum::FileNotFound, QStringLiteral("No se encontró el archivo '%1'"), ruta);
    if (info.isDir())
        falloFichero(kErrorAccesoRuta, QStringLiteral("'%1' es una carpeta, no un archivo"), ruta);
    // Opened without waiting (a pipe would block here) and checked on the
    // open descriptor itself: only a regular file has an end to read to.
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            falloFichero(ErrNum::PermissionDenied, QStringLiteral("Permiso denegado al leer el archivo '%1'"), ruta);
        falloFichero(ErrNum::FileIo, QStringLiteral("No se pudo abrir el archivo '%1'"), ruta);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        falloFichero(kErrorAccesoRuta, QStringLiteral("'%1' no es un archivo normal"), ruta);
    }
    QFile f;
    // Once this open succeeds, f owns the descriptor and closes it on destruction, also when a
    // failed read throws below.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        falloFichero(ErrNum::FileIo, QStringLiteral("No se pudo abrir el archivo '%1'"), ruta);
    }
    const quint32* tabla = tablaFija().data();
    quint32 crc = 0xFFFFFFFFu;
    qint64 total = 0;
    QByteArray bloque(65536, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(bloque.data(), bloque.size());
        if (n < 0)
            falloFichero(ErrNum::FileIo, QStringLiteral("Error de E/S al leer el archivo '%1'"), ruta);
        if (n == 0)
            break;
        // Only the n bytes just read are counted, so a short read does no harm; the rest of the
        // block is uninitialized or left from an earlier read.
        crc = acumular(crc, bloque.constData(), n, tabla);
        total += n;
    }
    return total == 0 ? 0 : crc ^ 0xFFFFFFFFu;
}

} // namespace modCRC
