/*
 * Checks the CRC-32 routines over text, bytes, consecutive blocks and files against fixed values,
 * together with the 32-bit helpers beside them. The same bytes must give the same checksum by
 * whichever route they arrive. The text routine depends on a table that the fixture builds before
 * each test and frees afterwards, while the byte and file routines work without it. File errors
 * are told apart by their number, and the description must name the file. Several tests need a
 * Unix system, for named pipes and device files.
 */
#include "Crc32.h"

#include "CodePage.h"
#include "Failure.h"

#include "TestSupport.h"

#include <QFile>

#include <sys/stat.h>

#include <cmath>
#include <limits>

class Crc32 : public ZviTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the table exists only within its
        // lifetime.
        ZviTest::SetUp();
        modCRC::InicializarCRC32();
    }
    void TearDown() override
    {
        modCRC::LiberarCRC32();
        ZviTest::TearDown();
    }
};

TEST_F(Crc32, TextChecksumMatchesTheStandardVectors)
{
    // Characters above 127 count as their Windows-1252 codes.
    const struct {
        const char* nombre;
        QString texto;
        quint32 crc;
    } casos[] = {
        {"vacio", QString(), 0x00000000u},
        {"digitos", QStringLiteral("123456789"), 0xCBF43926u},
        {"unaLetra", QStringLiteral("a"), 0xE8B7BE43u},
        {"abc", QStringLiteral("abc"), 0x352441C2u},
        {"frase", QStringLiteral("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {"eAcentuada", QStringLiteral("é"), 0x0BD4B551u},
        {"euro", QStringLiteral("€"), 0x3FBA6CADu},
        {"mezcla", QStringLiteral("Peña & Cía, S.L. – 1.000 €"), 0xCA929F75u},
    };
    // Both routes must reach the same constant. The euro sign, for example, counts as the single
    // byte 0x80 and not as its three UTF-8 bytes.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(modCRC::curCRC32(c.texto), c.crc);
        EXPECT_EQ(modCRC::curCRC32Bytes(CodePage::aWindows1252(c.texto)), c.crc);
    }
    EXPECT_EQ(modBits::strHex32(modCRC::curCRC32(QStringLiteral("123456789"))).toLower(), QStringLiteral("cbf43926"));
}

TEST_F(Crc32, TextReadThroughTheCodePageGivesTheChecksumOfTheBytes)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    EXPECT_EQ(modCRC::curCRC32Bytes(todos), 0x29058C73u);
    EXPECT_EQ(modCRC::curCRC32(CodePage::deWindows1252(todos)), 0x29058C73u);
}

// Summed block after block, in any cut, the bytes give their one checksum.
TEST_F(Crc32, AChecksumContinuedBlockByBlockIsThatOfTheWholeBytes)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    // The cuts at 0 and 256 leave one side empty: with 0 the first call sums nothing and hands on
    // 0, and with 256 the second call must return primero unchanged.
    for (const qsizetype corte : {qsizetype(0), qsizetype(1), qsizetype(100), qsizetype(256)}) {
        SCOPED_TRACE(corte);
        // The value passed on is the finished checksum of the bytes so far, starting from 0, so a
        // caller needs no closing step after the last block.
        const quint32 primero = modCRC::curCRC32Continuar(0, todos.constData(), corte);
        EXPECT_EQ(modCRC::curCRC32Continuar(primero, todos.constData() + corte, todos.size() - corte), 0x29058C73u);
    }
    EXPECT_EQ(modCRC::curCRC32Continuar(0, nullptr, 0), 0u) << "nothing read, as an empty file";
}

TEST_F(Crc32, ChecksumNeedsTheTableBuilt)
{
    // Undoes what SetUp did, to reach the state before the table is built.
    modCRC::LiberarCRC32();
    try {
        modCRC::curCRC32(QStringLiteral("123456789"));
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 9);
    }
    // Bytes and files carry their own table.
    EXPECT_EQ(modCRC::curCRC32Bytes("123456789"), 0xCBF43926u);
    // Shows that the table can be built again after being freed, and leaves one for TearDown to
    // release.
    modCRC::InicializarCRC32();
    EXPECT_EQ(modCRC::curCRC32(QStringLiteral("123456789")), 0xCBF43926u);
}

TEST_F(Crc32, FileChecksumCoversEveryByte)
{
    EXPECT_EQ(modCRC::curCRC32Fichero(fixturePath(QStringLiteral("crc/empresa.ini"))), 0x25754CB6u);

    TempFolder tmp;
    // An empty file that exists has checksum 0; it is not an error, unlike the missing file tested
    // below.
    EXPECT_EQ(modCRC::curCRC32Fichero(tmp.write(QStringLiteral("vacio.ini"), QByteArray())), 0u);

    // Larger than one read block.
    QByteArray grande;
    // The bytes run 3, 10, 17 and so on. As 7 and 256 share no factor, each run of 256 bytes holds
    // every byte value once.
    for (int i = 0; i < 200000; ++i)
        grande.append(char((i * 7 + 3) % 256));
    const QString ruta = tmp.write(QStringLiteral("grande.bin"), grande);
    EXPECT_EQ(modCRC::curCRC32Fichero(ruta), 0xDEFA9E47u);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(modCRC::curCRC32(CodePage::deWindows1252(f.readAll())), 0xDEFA9E47u);
}

TEST_F(Crc32, FileThatCannotBeReadIsAFailureNamingIt)
{
    TempFolder tmp;
    // A pipe nobody writes to would block a reader for ever.
    const QString tuberia = tmp.file(QStringLiteral("tuberia"));
    // The pipe is created but never opened for writing. mkfifo is a system call outside Qt, hence
    // the name encoded as the file system expects.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
    const QString enlace = tmp.file(QStringLiteral("enlace.ini"));
    // The link has an ordinary name, so the routine has to judge the target: reading /dev/zero
    // would never end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), enlace));
    // Where nothing exists, the empty path included, the number is FileNotFound; what exists but
    // is not a regular file gives 75. That has to be settled before a plain open, which would wait
    // on the pipe. /dev/null is refused as well, though it would read as an empty file.
    const struct {
        const char* nombre;
        QString ruta;
        long numero;
    } casos[] = {
        {"inexistente", tmp.file(QStringLiteral("no_existe.ini")), ErrNum::FileNotFound},
        {"rutaVacia", QString(), ErrNum::FileNotFound},
        {"carpeta", tmp.path(), 75},
        {"dispositivoSinFin", QStringLiteral("/dev/zero"), 75},
        {"dispositivoVacio", QStringLiteral("/dev/null"), 75},
        {"tuberiaSinEscritor", tuberia, 75},
        {"enlaceADispositivo", enlace, 75},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            modCRC::curCRC32Fichero(c.ruta);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
            ADD_FAILURE() << "nothing raised";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), c.numero);
            EXPECT_TRUE(f.description().contains(c.ruta)) << f.what();
        }
    }
}

TEST_F(Crc32, UnreadableFileIsAFailure)
{
    TempFolder tmp;
    const QString ruta = tmp.write(QStringLiteral("cerrado.ini"), "x");
    QFile::setPermissions(ruta, QFileDevice::Permissions());
    QFile probe(ruta);
    // A superuser can open a file with no permission bits, so the effect is probed and not
    // assumed.
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "permissions are not enforced for this user";
    try {
        modCRC::curCRC32Fichero(ruta);
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::PermissionDenied);
        EXPECT_TRUE(f.description().contains(QStringLiteral("cerrado.ini")));
    }
}

TEST_F(Crc32, AFileThatFailsWhileReadingIsAFailure)
{
    // Opens fine, then every read fails (address 0 of the process is not
    // mapped): a disk error half-way through, whoever runs the test.
    const QString ruta = QStringLiteral("/proc/self/mem");
    if (!QFile::exists(ruta))
        GTEST_SKIP() << "no /proc on this system";
    try {
        modCRC::curCRC32Fichero(ruta);
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        // This path counts as a regular file and opens, so it passes the check that refuses
        // devices; the error comes from the read, hence a different number.
        EXPECT_EQ(f.number(), ErrNum::FileIo);
        EXPECT_TRUE(f.description().contains(ruta));
    }
}

TEST_F(Crc32, ReflejarReversesTheLowBits)
{
    // Only the lowest bits take part and the rest of the result is zero: 0x1FF over 8 bits loses
    // its ninth bit and gives 0xFF, while 1 over 4 bits moves from bit 0 to bit 3, 0x08.
    const struct {
        const char* nombre;
        quint32 valor;
        quint8 bits;
        quint32 reflejo;
    } casos[] = {
        {"unoEnOcho", 1u, 8, 128u},
        {"unoEnTreintaYDos", 1u, 32, 0x80000000u},
        {"altosFuera", 0x1FFu, 8, 0xFFu},
        {"patron", 0x01u, 4, 0x08u},
        {"ceroBits", 0xFFFFFFFFu, 0, 0u},
        {"palabra", 0x04C11DB7u, 32, 0xEDB88320u},
        {"todos", 0xFFFFFFFFu, 32, 0xFFFFFFFFu},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(modCRC::Reflejar(c.valor, c.bits), c.reflejo);
    }
    // Widths from 0 to 32 are valid; a wider one raises a failure and is not cut down to 32.
    EXPECT_THROW(modCRC::Reflejar(1u, 33), Failure);
}

TEST_F(Crc32, BitOperationsStayWithin32Bits)
{
    EXPECT_EQ(modBits::curDesplazarIzq(0x80000000u, 1), 0u);
    EXPECT_EQ(modBits::curDesplazarIzq(0xFFu, 24), 0xFF000000u);
    EXPECT_EQ(modBits::curDesplazarIzq(1u, 31), 0x80000000u);
    EXPECT_EQ(modBits::curDesplazarIzq(5u, 0), 5u);
    // A negative count leaves the value alone and does not shift the other way.
    EXPECT_EQ(modBits::curDesplazarIzq(5u, -3), 5u);
    // C++ leaves a shift of a 32-bit value by 32 or more undefined, so the helper has to produce
    // this 0 itself.
    EXPECT_EQ(modBits::curDesplazarIzq(5u, 40), 0u);

    EXPECT_EQ(modBits::curDesplazarDer(0xFFFFFFFFu, 8), 0x00FFFFFFu);
    // The top bit must not spread as it would in a signed shift, which would give all ones here.
    EXPECT_EQ(modBits::curDesplazarDer(0x80000000u, 31), 1u);
    EXPECT_EQ(modBits::curDesplazarDer(7u, 0), 7u);
    EXPECT_EQ(modBits::curDesplazarDer(7u, -1), 7u);
    EXPECT_EQ(modBits::curDesplazarDer(0xFFFFFFFFu, 32), 0u);

    EXPECT_EQ(modBits::curXor(0xDEADBEEFu, 0xDEADBEEFu), 0u);
    EXPECT_EQ(modBits::curXor(0x80000001u, 0x00000001u), 0x80000000u);
    EXPECT_EQ(modBits::curAnd(0x80000001u, 0x80000000u), 0x80000000u);
    EXPECT_EQ(modBits::curAnd(0xF0F0F0F0u, 0x0F0F0F0Fu), 0u);
    EXPECT_EQ(modBits::curOr(0x80000000u, 0x00000001u), 0x80000001u);
}

TEST_F(Crc32, Hex32WritesEightDigitsOrOverflow)
{
    const struct {
        const char* nombre;
        // A double, so that values outside 32 bits can be passed at all. Fractions are cut towards
        // zero: 10.9 gives A, and -0.5 gives zero, while -1 already overflows.
        double valor;
        QString hex;
    } casos[] = {
        {"cero", 0, QStringLiteral("00000000")},
        {"maximo", 4294967295.0, QStringLiteral("FFFFFFFF")},
        {"fraccion", 10.9, QStringLiteral("0000000A")},
        {"mitades", 65536.0 + 15.0, QStringLiteral("0001000F")},
        {"crc", double(0xCBF43926u), QStringLiteral("CBF43926")},
        {"negativoPequeno", -0.5, QStringLiteral("00000000")},
        {"pasado", 4294967296.0, QStringLiteral("#OVERFLOW#")},
        {"negativo", -1, QStringLiteral("#OVERFLOW#")},
        {"nan", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("#OVERFLOW#")},
        {"infinito", std::numeric_limits<double>::infinity(), QStringLiteral("#OVERFLOW#")},
    };
    // NaN compares false with everything, so a range test that only looks for values too low or
    // too high would let it through.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(modBits::strHex32(c.valor), c.hex);
    }
}
