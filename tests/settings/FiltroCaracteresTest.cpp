/*
 * Tests two readers of small text files in Tools: the character filter, which replaces or blanks
 * characters by code, and the list of valid document types. Both take their path from a global
 * variable, so a test writes a file, sets the global and then calls the reader. The loader fills a
 * FiltroCaracteres with a list of conversions and a list of codes to blank, and
 * strFiltrarCaracteres applies them to a text. Problems with a file show up as message boxes, or
 * as a Failure for a document code that is too long.
 */
#include "FiltroCaracteres.h"

#include "Failure.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"

namespace {

class FiltroCaracteresTest : public ZviTest {
protected:
    /// Loads a filter file of the given bytes into a fresh filter.
    FiltroCaracteres cargar(const QByteArray& bytes, bool* ok = nullptr)
    {
        // The loader takes no path argument, so the global has to be set first. It stays set after
        // the return because filtering depends on it as well.
        gstrFicheroFiltro = folder.write(QStringLiteral("filtro.txt"), bytes);
        FiltroCaracteres f;
        const bool loaded = Tools::blnCargarFiltroCaracteres(f);
        if (ok)
            *ok = loaded;
        return f;
    }

    // The filter changes its argument and also returns the result; working on a copy keeps the
    // caller's text, and the check holds the two results equal.
    static QString filtrar(const QString& text, const FiltroCaracteres& f)
    {
        QString t = text;
        const QString r = Tools::strFiltrarCaracteres(t, f);
        EXPECT_EQ(r, t);
        return r;
    }

    TempFolder folder;
};

TEST_F(FiltroCaracteresTest, MissingOrUnsetFileIsReported)
{
    for (const QString& path : {QString(), QStringLiteral("   "), folder.file(QStringLiteral("no.txt")), folder.path()}) {
        // Cleared on each pass so that the count of one box below belongs to this path alone.
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        gstrFicheroFiltro = path;
        FiltroCaracteres f;
        EXPECT_FALSE(Tools::blnCargarFiltroCaracteres(f)) << path.toStdString();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().first().text, QStringLiteral("Error al abrir los ficheros"));
        EXPECT_EQ(shown().first().title, QStringLiteral("Error"));
        EXPECT_EQ(shown().first().style, vb::vbInformation);
        EXPECT_TRUE(f.vacio());
    }
}

TEST_F(FiltroCaracteresTest, FilesWithoutEntriesLoadAsAnEmptyFilter)
{
    // A file without usable entries is no error: loading succeeds with no message. In the last row
    // the entries are ignored because no marker line comes before them.
    const QList<std::pair<const char*, QByteArray>> rows{
        {"only the marker and the closing line", "FILTRO CARACTERES\r\n[FIN]\r\n"},
        {"empty file", ""},
        {"marker is the last line", "Filtro Caracteres"},
        {"marker is the last line, with line end", "filtro caracteres\r\n"},
        {"no marker", "164=n\r\n36=\r\n[FIN]\r\n"},
    };
    for (const auto& [name, bytes] : rows) {
        MsgBox::reset();
        bool ok = false;
        const FiltroCaracteres f = cargar(bytes, &ok);
        EXPECT_TRUE(ok) << name;
        EXPECT_TRUE(f.vacio()) << name;
        EXPECT_EQ(filtrar(QStringLiteral("España $ 100"), f), QStringLiteral("España $ 100")) << name;
        EXPECT_TRUE(shown().isEmpty()) << name;
    }
}

TEST_F(FiltroCaracteresTest, EntriesConvertAndBlank)
{
    // 164 ñ, 165 Ñ, 36 $, 12 and 112 (p), 38 & in both lists; a line without
    // "=" is code 0; entries stop at the first line opening with "[".
    const FiltroCaracteres f = cargar("-- FILTRO CARACTERES --\r\n"
                                      "164=n\r"
                                      " 165 = \xd1x\r\n"
                                      "36=\r\n"
                                      "12=*\n"
                                      "38=\r\n"
                                      "38=y\r\n"
                                      "sin igual\r\n"
                                      "[FIN]\r\n"
                                      "112=q\r\n");
    // The five are 164, 165, 12, 38 and 0, in file order. The two lines with nothing after "=" go
    // to the other list, and 112 comes after the closing line.
    ASSERT_EQ(f.conversiones().size(), 5);
    EXPECT_EQ(f.conversiones().at(0).codigo, 164);
    EXPECT_EQ(f.conversiones().at(0).ansi, uchar('n'));
    // Blanks around code and value are trimmed and one byte is kept, so the "x" after 0xd1 is
    // dropped.
    EXPECT_EQ(f.conversiones().at(1).ansi, uchar(0xd1));
    EXPECT_EQ(f.conversiones().at(3).codigo, 38);
    EXPECT_EQ(f.conversiones().at(4).codigo, 0);
    // The line has no "=", so its own first character becomes the replacement.
    EXPECT_EQ(f.conversiones().at(4).ansi, uchar('s'));
    EXPECT_EQ(f.invalidos(), (QList<int>{36, 38}));

    // Codes on the left of an entry follow the DOS code page, where ñ is 164, while replacements
    // are Windows bytes, where 0xd1 is Ñ. "&" is in both lists and the conversion wins. "pp" stays
    // because 12 must not match inside 112.
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("España"), QStringLiteral("Espana")},
        {QStringLiteral("ESPAÑA"), QStringLiteral("ESPAÑA")},   // Ñ is 165: converted to Ñ
        {QStringLiteral("pago $ 100"), QStringLiteral("pago   100")},
        {QStringLiteral("A&B"), QStringLiteral("AyB")},
        {QStringLiteral("pp"), QStringLiteral("pp")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : rows) {
        const QString r = filtrar(in, f);
        EXPECT_EQ(r, out) << in.toStdString();
        // One character is replaced by one character, so the length never changes in these rows.
        EXPECT_EQ(r.size(), in.size());
    }
    EXPECT_EQ(filtrar(QStringLiteral("a") + QChar(0x0C) + QStringLiteral("b"), f), QStringLiteral("a*b"));
}

TEST_F(FiltroCaracteresTest, CodesOutsideTheCharacterRangeAreRefusedLines)
{
    // Codes are read as numbers with an optional exponent, so 2.56e2 is 256, one above the limit.
    // 4294967296 is 2 to the power of 32 and would wrap to 0 in 32 bits, passing for a valid code.
    const QList<std::pair<const char*, QByteArray>> rows{
        {"exponent far beyond", "1e31=x"},
        {"just above a byte", "256=x"},
        {"negative", "-1=x"},
        {"huge without exponent", "99999999999999999999999=x"},
        {"exponent above a byte, blank", "2.56e2="},
        {"blank for a huge code", "4294967296="},
    };
    for (const auto& [name, line] : rows) {
        SCOPED_TRACE(name);
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        bool ok = false;
        const FiltroCaracteres f = cargar("FILTRO CARACTERES\r\n164=n\r\n" + line + "\r\n255=y\r\n[FIN]\r\n", &ok);
        // A refused line shows a single box, yet the load as a whole still returns true.
        EXPECT_TRUE(ok);
        ASSERT_EQ(f.conversiones().size(), 2) << "the lines around it still load";
        EXPECT_EQ(f.conversiones().at(0).codigo, 164);
        EXPECT_EQ(f.conversiones().at(1).codigo, 255);
        EXPECT_TRUE(f.invalidos().isEmpty());
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().first().text, QStringLiteral("Error al abrir los ficheros"));
        EXPECT_EQ(shown().first().title, QStringLiteral("Error"));
    }
}

TEST_F(FiltroCaracteresTest, LoadingTwiceGivesTheSameResult)
{
    gstrFicheroFiltro = folder.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n36=\r\n[FIN]\r\n");
    FiltroCaracteres f;
    ASSERT_TRUE(Tools::blnCargarFiltroCaracteres(f));
    ASSERT_TRUE(Tools::blnCargarFiltroCaracteres(f));
    // Loading doesn't empty the filter first: each load appends one conversion and one blank code,
    // giving two of each. The repeats don't alter the filtered text.
    EXPECT_EQ(f.conversiones().size(), 2);
    EXPECT_EQ(f.invalidos().size(), 2);
    EXPECT_EQ(filtrar(QStringLiteral("año $"), f), QStringLiteral("ano  "));
}

TEST_F(FiltroCaracteresTest, FilterDoesNothingOnceTheFileIsGone)
{
    const FiltroCaracteres f = cargar("FILTRO CARACTERES\r\n164=n\r\n[FIN]\r\n");
    // The loaded entries are still in f, but filtering depends on the file being there; without
    // it, or with the path cleared as below, the text comes back unchanged.
    QFile::remove(gstrFicheroFiltro);
    EXPECT_EQ(filtrar(QStringLiteral("año"), f), QStringLiteral("año"));
    gstrFicheroFiltro.clear();
    EXPECT_EQ(filtrar(QStringLiteral("año"), f), QStringLiteral("año"));
}

class TiposDocumentoTest : public ZviTest {
protected:
    // Sets the global path before the call, since strTiposDocumentoValidos takes no argument.
    QString tipos(const QByteArray& bytes)
    {
        gstrFicheroTiposDoc = folder.write(QStringLiteral("tipos.txt"), bytes);
        return Tools::strTiposDocumentoValidos();
    }
    TempFolder folder;
};

TEST_F(TiposDocumentoTest, MissingOrUnsetFileIsReported)
{
    for (const QString& path : {QString(), QStringLiteral("  "), folder.file(QStringLiteral("no.txt"))}) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        gstrFicheroTiposDoc = path;
        // An unusable path gives an empty list and one box, not an exception.
        EXPECT_EQ(Tools::strTiposDocumentoValidos(), QString());
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().first().text,
                  QStringLiteral("No se ha definido un ini para la comprobación de Tipos de Documento Validos"));
        EXPECT_EQ(shown().first().title, QStringLiteral("Validación de Tipos de Documento"));
        EXPECT_EQ(shown().first().style, vb::vbInformation);
    }
}

TEST_F(TiposDocumentoTest, FirstSectionCodes)
{
    // Codes are trimmed, padded to two characters with zeros and each followed by "~": " 82 ",
    // "90" and "9" give 82~90~09~. Reading stops at the visible types heading, in either letter
    // case, so 4200=Cheque adds nothing.
    const QList<std::tuple<const char*, QByteArray, QString>> rows{
        {"codes padded, heading skipped, second section left",
         "[TIPOS VALIDOS]\r\nCheque= 82 \r\nPagare=90\r\nOtro=9\r\n[Tipos Visibles]\r\n4200=Cheque\r\n", QStringLiteral("82~90~09~")},
        {"no marker: every line", "A=42\nB=83\nC=91", QStringLiteral("42~83~91~")},
        {"name with nothing after =", "Vacio=\r\n", QStringLiteral("00~")},
        {"empty file", "", QString()},
        {"lines ending in CR alone", "A=42\rB=83\r[TIPOS VISIBLES]\rX=1\r", QStringLiteral("42~83~")},
    };
    for (const auto& [name, bytes, expected] : rows)
        EXPECT_EQ(tipos(bytes), expected) << name;
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(TiposDocumentoTest, LongCodeFailsWithoutPartialList)
{
    // "123" doesn't fit the two-character width. The call throws, so the 42 already read isn't
    // returned; FAIL covers the case where it returns normally.
    try {
        tipos("A=42\r\nB=123\r\n");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    }
}

} // namespace
