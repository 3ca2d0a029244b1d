/*
 * Checks IniFile by comparing what read returns and which bytes write leaves on disk. Most tests
 * put a small file into a temporary folder and derive the expected content from the input by
 * changing one line, so a change elsewhere in the file fails the comparison. Names match without
 * regard to letter case or outer blanks, the first matching section and key win, and text is
 * stored as Windows-1252. A refused write must leave the file as it was.
 */
#include "IniFile.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace {

// GoogleTest builds a new fixture object for each test, so the folder is not shared and several
// tests can reuse the name a.ini.
class IniFileTest : public ZviTest {
protected:
    TempFolder folder;

    // Reads through QFile rather than IniFile, so the checks on write do not depend on read. A
    // file that cannot be opened gives a marker text, which keeps it apart from an empty file.
    QByteArray bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// The awkward cases sit in one section: blanks outside and inside its brackets, an unclosed quote,
// a second BBDD line and the byte F3, which is ó in Windows-1252. [Otra] before it holds a BBDD of
// its own, so a search that ignores sections returns /no/esta. The last line has no line end,
// which matters for both reading and appending.
const QByteArray kSample = "; Configuración de pruebas\r\n"
                           "[Otra]\r\n"
                           "BBDD=/no/esta\r\n"
                           "\r\n"
                           "  [ datos zvingresos ]  \r\n"
                           "BBDD = /datos/ZVI.mcr   \r\n"
                           "; comentario = no es clave\r\n"
                           "URL=\"http://banco.example/\"\r\n"
                           "Ruta Imagenes=C:\\Imagenes\\ \r\n"
                           "Comillas='sin cerrar\r\n"
                           "Historico=Hist\xf3rico\r\n"
                           "BBDD=/segunda/ignorada\r\n"
                           "\r\n"
                           "[Final]\r\n"
                           "Clave=valor";

TEST_F(IniFileTest, ReadsLikeTheOldProfileReader)
{
    const IniFile ini(folder.write(QStringLiteral("a.ini"), kSample));
    struct Row {
        const char* name;
        QString section;
        QString key;
        QString expected;
    };
    const QList<Row> rows{
        {"section and key in other case, value trimmed", QStringLiteral("Datos ZVIngresos"), QStringLiteral("bbdd"),
         QStringLiteral("/datos/ZVI.mcr")},
        {"quotes around the value are dropped", QStringLiteral("Datos ZVIngresos"), QStringLiteral("URL"),
         QStringLiteral("http://banco.example/")},
        {"backslashes stay", QStringLiteral("DATOS ZVINGRESOS"), QStringLiteral("Ruta Imagenes"),
         QStringLiteral("C:\\Imagenes\\")},
        {"an unmatched quote stays", QStringLiteral("Datos ZVIngresos"), QStringLiteral("Comillas"),
         QStringLiteral("'sin cerrar")},
        {"Windows-1252 text", QStringLiteral("Datos ZVIngresos"), QStringLiteral("Historico"), QStringLiteral("Histórico")},
        {"a comment is no key", QStringLiteral("Datos ZVIngresos"), QStringLiteral("; comentario"), QStringLiteral("def")},
        {"missing key gives the default", QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC"), QStringLiteral("def")},
        {"missing section gives the default", QStringLiteral("Nada"), QStringLiteral("BBDD"), QStringLiteral("def")},
        {"last line without line end", QStringLiteral("final"), QStringLiteral("CLAVE"), QStringLiteral("valor")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ini.read(r.section, r.key, QStringLiteral("def")), r.expected) << r.name;
}

TEST_F(IniFileTest, ARepeatedSectionIsReadAndWrittenInItsFirstOccurrenceOnly)
{
    // The URL key stands only under the second heading, which differs from the first in letter
    // case alone. Reading it gives the default because the search ends with the first section, at
    // [Otra].
    const QByteArray texto = "[Datos ZVIngresos]\r\n"
                             "BBDD=/primera.mcr\r\n"
                             "[Otra]\r\n"
                             "X=1\r\n"
                             "[DATOS ZVINGRESOS]\r\n"
                             "BBDD=/segunda.mcr\r\n"
                             "URL=http://solo.en.la.segunda/\r\n";
    IniFile ini(folder.write(QStringLiteral("rep.ini"), texto));
    EXPECT_EQ(ini.read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("BBDD")), QStringLiteral("/primera.mcr"));
    EXPECT_EQ(ini.read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("URL"), QStringLiteral("def")),
              QStringLiteral("def"));

    // A key only the second occurrence holds is written into the first one.
    ASSERT_TRUE(ini.write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("URL"), QStringLiteral("https://x/")));
    QByteArray esperado = texto;
    esperado.replace("BBDD=/primera.mcr\r\n", "BBDD=/primera.mcr\r\nURL=https://x/\r\n");
    EXPECT_EQ(bytes(ini.path()), esperado);
    EXPECT_EQ(ini.read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("URL")), QStringLiteral("https://x/"));
}

TEST_F(IniFileTest, MissingFileOrFolderGivesTheDefault)
{
    EXPECT_EQ(IniFile(folder.file(QStringLiteral("no.ini"))).read(QStringLiteral("S"), QStringLiteral("K")), QString());
    EXPECT_EQ(IniFile(folder.path()).read(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(IniFile(QString()).read(QStringLiteral("S"), QStringLiteral("K")), QString());
}

TEST_F(IniFileTest, ValueIsCutToTheBuffer)
{
    const QByteArray longValue(400, 'x');
    const IniFile ini(folder.write(QStringLiteral("a.ini"), "[S]\nK=" + longValue + "\n"));
    // The fourth argument counts one position more than the characters returned: 10 gives nine.
    // Without it the 400 characters are cut to 254.
    EXPECT_EQ(ini.read(QStringLiteral("S"), QStringLiteral("K")).size(), 254);
    EXPECT_EQ(ini.read(QStringLiteral("S"), QStringLiteral("K"), QString(), 10), QStringLiteral("xxxxxxxxx"));
}

TEST_F(IniFileTest, WriteReplacesOneLineAndKeepsEveryOtherByte)
{
    IniFile ini(folder.write(QStringLiteral("a.ini"), kSample));
    ASSERT_TRUE(ini.write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("bbdd"), QStringLiteral("/nueva/ruta.mcr")));
    QByteArray expected = kSample;
    // The blanks around the equals sign and after the value disappear, while the key keeps the
    // file's spelling BBDD although bbdd was passed. The later BBDD=/segunda/ignorada stays, since
    // only the first match is replaced.
    expected.replace("BBDD = /datos/ZVI.mcr   \r\n", "BBDD=/nueva/ruta.mcr\r\n");
    EXPECT_EQ(bytes(ini.path()), expected);
    EXPECT_EQ(ini.read(QStringLiteral("Datos ZVIngresos"), QStringLiteral("BBDD")), QStringLiteral("/nueva/ruta.mcr"));
}

TEST_F(IniFileTest, NewKeyGoesAtTheEndOfItsSection)
{
    IniFile ini(folder.write(QStringLiteral("a.ini"), kSample));
    ASSERT_TRUE(ini.write(QStringLiteral("datos zvingresos"), QStringLiteral("CRC"), QStringLiteral("0a1b2c3d")));
    QByteArray expected = kSample;
    // The end of a section is its last line with content, not the next heading: CRC lands before
    // the blank line that separates [Final].
    expected.replace("BBDD=/segunda/ignorada\r\n", "BBDD=/segunda/ignorada\r\nCRC=0a1b2c3d\r\n");
    EXPECT_EQ(bytes(ini.path()), expected);
}

TEST_F(IniFileTest, NewSectionGoesAtTheEndOfTheFile)
{
    IniFile ini(folder.write(QStringLiteral("a.ini"), kSample));
    ASSERT_TRUE(ini.write(QStringLiteral("Datos ZVIngresos2"), QStringLiteral("CRC"), QStringLiteral("Año")));
    // The sample ends without a line end, so one is added first; otherwise the heading would be
    // glued to Clave=valor. The ñ of the value goes out as the single byte F1.
    EXPECT_EQ(bytes(ini.path()), kSample + "\r\n[Datos ZVIngresos2]\r\nCRC=A\xf1o\r\n");
}

TEST_F(IniFileTest, LineEndsOfTheFileAreKept)
{
    // The second write works on the result of the first. The added C=3 takes a bare line feed like
    // its neighbours and goes before the blank line; b=4 replaces B=2 under the spelling B.
    IniFile lf(folder.write(QStringLiteral("lf.ini"), "[S]\nA=1\n\n[T]\nB=2\n"));
    ASSERT_TRUE(lf.write(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("3")));
    ASSERT_TRUE(lf.write(QStringLiteral("T"), QStringLiteral("b"), QStringLiteral("4")));
    EXPECT_EQ(bytes(lf.path()), QByteArray("[S]\nA=1\nC=3\n\n[T]\nB=4\n"));
}

TEST_F(IniFileTest, NewFileIsCreatedForItsOwnerOnly)
{
    IniFile ini(folder.file(QStringLiteral("nuevo.ini")));
    ASSERT_TRUE(ini.write(QStringLiteral("Datos ZVIngresos"), QStringLiteral("CRC"), QStringLiteral("ffffffff")));
    // With no existing lines to copy the line end from, CR LF is used, and no blank line precedes
    // the first heading.
    EXPECT_EQ(bytes(ini.path()), QByteArray("[Datos ZVIngresos]\r\nCRC=ffffffff\r\n"));
    EXPECT_EQ(QFileInfo(ini.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(IniFileTest, WritesThatWouldBreakTheFileAreRefused)
{
    const QString path = folder.write(QStringLiteral("a.ini"), kSample);
    IniFile ini(path);
    // The first three texts would change how the file is parsed later: the line break would start
    // a new section, K=V with x would read back as key K with value V=x, and S] would close the
    // heading early.
    EXPECT_FALSE(ini.write(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("uno\r\n[Inyectada]")));
    EXPECT_FALSE(ini.write(QStringLiteral("S"), QStringLiteral("K=V"), QStringLiteral("x")));
    EXPECT_FALSE(ini.write(QStringLiteral("S]"), QStringLiteral("K"), QStringLiteral("x")));
    EXPECT_FALSE(ini.write(QStringLiteral("S"), QString(), QStringLiteral("x")));
    EXPECT_FALSE(IniFile(folder.path()).write(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("x")));
    EXPECT_EQ(bytes(path), kSample);
}

TEST_F(IniFileTest, ReadAndWriteTreatNamesAlike)
{
    // Each row writes under one spelling of the names and reads under
    // another; both must reach the same line.
    const struct {
        const char* nombre;
        QString seccionEscrita, claveEscrita, seccionLeida, claveLeida;
    } casos[] = {
        {"blanks around both names when reading", QStringLiteral("Datos"), QStringLiteral("Ruta"),
         QStringLiteral("  Datos "), QStringLiteral(" Ruta  ")},
        {"blanks around both names when writing", QStringLiteral(" Datos  "), QStringLiteral("  Ruta "),
         QStringLiteral("Datos"), QStringLiteral("Ruta")},
        {"letter case of both names", QStringLiteral("DATOS"), QStringLiteral("ruta"), QStringLiteral("datos"),
         QStringLiteral("RUTA")},
        {"accented names in another case", QStringLiteral("Configuración"), QStringLiteral("Año"),
         QStringLiteral(" CONFIGURACIÓN "), QStringLiteral("año")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The file is written afresh for each case, so no key is left from the previous one. The
        // first three cases find [Datos] there; the accented one has to create its section.
        const QString path = folder.write(QStringLiteral("nombres.ini"), "[Datos]\r\nOtra=1\r\n");
        IniFile ini(path);
        ASSERT_TRUE(ini.write(c.seccionEscrita, c.claveEscrita, QStringLiteral("uno")));
        // If names were compared differently here, this write would add a second line and leave
        // the first with uno, which the two counts below would reveal.
        ASSERT_TRUE(ini.write(c.seccionLeida, c.claveLeida, QStringLiteral("dos"))) << "the same line is replaced";
        EXPECT_EQ(ini.read(c.seccionLeida, c.claveLeida), QStringLiteral("dos"));
        EXPECT_EQ(ini.read(c.seccionEscrita, c.claveEscrita), QStringLiteral("dos"));
        EXPECT_EQ(bytes(path).count("=dos"), 1) << bytes(path).constData();
        EXPECT_EQ(bytes(path).count("=uno"), 0);
    }
}

TEST_F(IniFileTest, WhatWindows1252CannotHoldIsRefusedNotWrittenAsQuestionMarks)
{
    // Value, key and section are tried separately, since each is encoded into the file. The lone
    // surrogate D800 is half of a pair and no character by itself.
    const struct {
        const char* nombre;
        QString seccion, clave, valor;
    } casos[] = {
        {"value in Greek", QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Ωμέγα")},
        {"key with a Chinese character", QStringLiteral("S"), QStringLiteral("Clave中"), QStringLiteral("x")},
        {"section with an emoji", QStringLiteral("S😀"), QStringLiteral("K"), QStringLiteral("x")},
        {"value with a lone surrogate", QStringLiteral("S"), QStringLiteral("K"), QString(QChar(0xD800))},
        {"value with a Cyrillic letter", QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Привет")},
    };
    const QString path = folder.write(QStringLiteral("a.ini"), kSample);
    IniFile ini(path);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_FALSE(ini.write(c.seccion, c.clave, c.valor));
        EXPECT_EQ(bytes(path), kSample);
    }
    // Windows-1252 does hold these, and they read back as written.
    const QString propio = QStringLiteral("Pagaré 5 € ñ “ß”");
    // The euro sign and the curly quotes have bytes 80, 93 and 94 in Windows-1252 but no place in
    // Latin-1, so this value fails if Latin-1 is used instead.
    ASSERT_TRUE(ini.write(QStringLiteral("Señal"), QStringLiteral("Año"), propio));
    EXPECT_EQ(ini.read(QStringLiteral("señal"), QStringLiteral("AÑO")), propio);
}

TEST_F(IniFileTest, InstallationSampleReadsAndTakesTheCrc)
{
    QFile sample(fixturePath(QStringLiteral("config/ZVIngresos.ini")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray original = sample.readAll();
    IniFile ini(folder.write(QStringLiteral("ZVIngresos.ini"), original));
    const QString section = QStringLiteral("Datos ZVIngresos");
    EXPECT_EQ(ini.read(section, QStringLiteral("Importe remesa truncable")), QStringLiteral("30000"));
    EXPECT_EQ(ini.read(section, QStringLiteral("BBDD")), QStringLiteral("/srv/talvenor/datos/ZVIngresos.mcr"));
    EXPECT_EQ(ini.read(section, QStringLiteral("Clave BBDD")), QStringLiteral("lomu47vis85"));

    ASSERT_TRUE(ini.write(section, QStringLiteral("CRC"), QStringLiteral("9a8b7c6d")));
    QByteArray expected = original;
    expected.replace("CRC=00000000\r\n", "CRC=9a8b7c6d\r\n");
    // Proves that the CRC line with its CR LF was found in the sample. Without it, a changed
    // fixture would leave expected equal to the original and the next check would fail for an
    // unclear reason.
    EXPECT_NE(expected, original);
    EXPECT_EQ(bytes(ini.path()), expected);
}

} // namespace
