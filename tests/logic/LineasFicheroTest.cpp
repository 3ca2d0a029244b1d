// The line reader of the customer and users files: line ends wherever the
// blocks it reads are cut, the checksum of what it read, the bound on a
// line, and what counts as Windows-1252 text.
#include "Crc32.h"
#include "Failure.h"
#include "LineasFichero.h"
#include "TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Reads contenido to its end through a Lector and returns the lines, checking on the way that
// numero() equals the count of lines read so far, so it runs from 1. The checksum is taken after
// the last read, when all the bytes have gone by. A Failure from the reader passes through here to
// the caller, as the test of the bound needs.
QList<QByteArray> lineas(const QByteArray& contenido, quint32* crc = nullptr)
{
    QBuffer buffer;
    // The data has to be set before open: QBuffer ignores setData on an open device.
    buffer.setData(contenido);
    buffer.open(QIODevice::ReadOnly);
    LineasFichero::Lector lector(buffer, "prueba");
    QList<QByteArray> r;
    QByteArray l;
    while (lector.siguiente(l)) {
        r << l;
        EXPECT_EQ(lector.numero(), r.size());
    }
    EXPECT_FALSE(lector.siguiente(l)) << "the end stays the end";
    if (crc)
        *crc = lector.crc();
    return r;
}

} // namespace

TEST(LineasFichero, LinesEndAtCrLfCrOrLfWhereverTheBlocksAreCut)
{
    constexpr qsizetype kBloque = 64 * 1024;
    // Lines of 98 bytes and CR LF up to just before the first block's end.
    QByteArray hastaElCorte;
    QList<QByteArray> esperadas;
    // Stops at 655 lines, 65500 bytes, as one more would pass 65535. relleno then adds 35 bytes,
    // so the CR that follows it in the cases below is byte 65536, the last of the first block, and
    // what comes after it opens the second.
    while (hastaElCorte.size() + 100 <= kBloque - 1) {
        esperadas << QByteArray(98, 'a');
        hastaElCorte += esperadas.last() + "\r\n";
    }
    const QByteArray relleno(kBloque - 1 - hastaElCorte.size(), 'b');
    struct Caso {
        const char* nombre;
        QByteArray contenido;
        QList<QByteArray> lineas;
    };
    const Caso casos[] = {
        {"empty", QByteArray(), {}},
        {"CR LF, CR and LF, last without an end", "uno\r\ndos\rtres\ncuatro", {"uno", "dos", "tres", "cuatro"}},
        {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
        {"LF then CR is two ends", "uno\n\rdos", {"uno", "", "dos"}},
        {"CR LF cut between the blocks", hastaElCorte + relleno + "\r\nfin\r\n", esperadas + QList<QByteArray>{relleno, "fin"}},
        {"CR at a block's end, then a line", hastaElCorte + relleno + "\rfin", esperadas + QList<QByteArray>{relleno, "fin"}},
        {"CR at a block's end, then CR", hastaElCorte + relleno + "\r\rfin", esperadas + QList<QByteArray>{relleno, "", "fin"}},
        {"the last byte a CR at a block's end", hastaElCorte + relleno + "\r", esperadas + QList<QByteArray>{relleno}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Starts at 1 so that a variable left unwritten cannot pass for a checksum of zero.
        quint32 crc = 1;
        EXPECT_EQ(lineas(c.contenido, &crc), c.lineas);
        EXPECT_EQ(crc, modCRC::curCRC32Bytes(c.contenido)) << "the checksum of every byte read";
    }
}

TEST(LineasFichero, ALineLongerThanTheBoundIsAFailureNamingIt)
{
    // A line of exactly kLargoMaximo bytes still passes, even with no line end after it.
    EXPECT_EQ(lineas("uno\r\n" + QByteArray(LineasFichero::kLargoMaximo, 'x')).last().size(), LineasFichero::kLargoMaximo);
    for (const QByteArray& contenido : {QByteArray("uno\r\n") + QByteArray(LineasFichero::kLargoMaximo + 1, 'x'),
                                        QByteArray("uno\r\n") + QByteArray(3 * 64 * 1024, 'x') + "\r\n"}) {
        const Failure f = fallaCon([&] { lineas(contenido); });
        EXPECT_EQ(f.number(), LineasFichero::kFormatoNoValido);
        EXPECT_EQ(f.source(), QStringLiteral("prueba"));
        EXPECT_TRUE(f.description().startsWith(QStringLiteral("La línea 2 "))) << f.description().toStdString();
    }
}

TEST(LineasFichero, AMissingFileOrAFolderIsAFailureNamingIt)
{
    TempFolder carpeta;
    const std::pair<QString, long> casos[] = {
        {carpeta.file(QStringLiteral("no-existe.dat")), ErrNum::FileNotFound},
        {carpeta.path(), ErrNum::PathNotFound},
    };
    for (const auto& caso : casos) {
        const QString& ruta = caso.first;
        // Only the constructor runs, so the failure comes before a line is asked for.
        const Failure f = fallaCon([&] { LineasFichero::Lector(ruta, "prueba"); });
        EXPECT_EQ(f.number(), caso.second);
        EXPECT_EQ(f.source(), QStringLiteral("prueba"));
        EXPECT_TRUE(f.description().contains(ruta));
    }
}

TEST(LineasFichero, Windows1252TextHasNoNulNoUndefinedByteAndNoUtf8Sequence)
{
    // Some literals are split because a hex escape takes in the hex digits after it: \xD1 followed
    // directly by "a" would read as one number. The case with a NUL gives its length, since the
    // constructor would otherwise stop at that byte.
    const std::pair<QByteArray, bool> casos[] = {
        {"ASCII 0123 ,.-", true},
        {"\xD1" "and\xFA \xC1vila, Pe\xF1" "a \x80", true}, // Ñandú Ávila, Peña €
        {"\xC3", true},                                       // a lead byte at the end
        {"\xC3" "A", true},                                   // followed by no continuation
        {"\xC0\x80", true},                                   // an overlong form is no UTF-8
        {"\xE0\x80\x80", true},
        {"\xED\xA0\x80", true}, // a surrogate is no UTF-8
        {"\xF5\x80\x80\x80", true},
        {"\x1A", true}, // the old end-of-file mark
        {"Pe\xC3\xB1" "a", false},
        {"\xEF\xBB\xBF" "C1", false},
        {"\xE2\x82\xAC", false},
        {"\xF0\x9F\x98\x80", false},
        {QByteArray("a\0b", 3), false},
        {"\x81", false},
        {"\x8D", false},
        {"\x8F", false},
        {"\x90", false},
        {"\x9D", false},
    };
    for (const auto& [bytes, esperado] : casos) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        EXPECT_EQ(LineasFichero::esWindows1252(bytes), esperado);
    }
}
