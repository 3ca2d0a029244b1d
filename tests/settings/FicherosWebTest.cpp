/*
 * Checks the Globals helpers that deal with files and web addresses: URL encoding, file names and
 * sizes, renaming and deleting cheque images, and opening links. Image tests write small files
 * into a temporary folder, call a helper and compare the folder's sorted listing. Messages to the
 * user are caught by MsgBox, so a test queues the answers it expects to need and then inspects
 * what was shown. The opener for links is a replaceable global hook, which the fixture resets
 * after each test.
 */
#include "FicherosWeb.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class FicherosWebTest : public ZviTest {
protected:
    // A test may install an opener that captures its own local variables by reference. Those are
    // gone once the body ends, so the hook is cleared here, which also happens after a failed
    // ASSERT.
    void TearDown() override
    {
        Globals::fijarAbridorURL(nullptr);
        ZviTest::TearDown();
    }

    // Sorting by name makes the comparison independent of the order in which the disk lists files;
    // subfolders are left out.
    QStringList ficheros() const
    {
        return QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    }

    TempFolder folder;
};

TEST_F(FicherosWebTest, URLEncodeKeepsOnlyLettersAndDigits)
{
    // Characters become Windows-1252 bytes before encoding: "€" gives %80, where UTF-8 would give
    // three bytes. A blank is %20, not "+", and "-", "_", "." and "~" are escaped as well.
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("C:\\Exportación"), QStringLiteral("C%3A%5CExportaci%F3n")},
        {QStringLiteral("a b_c"), QStringLiteral("a%20b%5Fc")},
        {QStringLiteral("é"), QStringLiteral("%E9")},
        {QStringLiteral("\t\n"), QStringLiteral("%09%0A")},
        {QStringLiteral("€"), QStringLiteral("%80")},
        {QStringLiteral("/ruta/~x.-y"), QStringLiteral("%2Fruta%2F%7Ex%2E%2Dy")},
        {QStringLiteral("AZaz09"), QStringLiteral("AZaz09")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(Globals::strURLEncode(in), out) << in.toStdString();
}

TEST_F(FicherosWebTest, NombreFicheroValidoDropsForbiddenCharacters)
{
    EXPECT_EQ(Globals::strNombreFicheroValido(QStringLiteral("Remesa 1/2: enero")), QStringLiteral("Remesa 12 enero"));
    // The nine forbidden characters are removed without a substitute, so the ten letters close up.
    EXPECT_EQ(Globals::strNombreFicheroValido(QStringLiteral("a\\b/c*d?e\"f<g>h|i:j")), QStringLiteral("abcdefghij"));
    EXPECT_EQ(Globals::strNombreFicheroValido(QStringLiteral("año.txt")), QStringLiteral("año.txt"));
}

TEST_F(FicherosWebTest, TamanoFicheroKB)
{
    // Sizes round down to whole units of 1024 bytes: 2047 gives 1 and 2048 gives 2. A missing
    // file, a folder and an empty path give 0 rather than an error.
    EXPECT_EQ(Globals::lngTamanoFicheroKB(folder.write(QStringLiteral("a"), QByteArray(2047, 'x'))), 1);
    EXPECT_EQ(Globals::lngTamanoFicheroKB(folder.write(QStringLiteral("b"), QByteArray(2048, 'x'))), 2);
    EXPECT_EQ(Globals::lngTamanoFicheroKB(folder.write(QStringLiteral("c"), QByteArray())), 0);
    EXPECT_EQ(Globals::lngTamanoFicheroKB(folder.file(QStringLiteral("no"))), 0);
    EXPECT_EQ(Globals::lngTamanoFicheroKB(folder.path()), 0);
    EXPECT_EQ(Globals::lngTamanoFicheroKB(QString()), 0);
}

TEST_F(FicherosWebTest, RenombrarImagenCodigoGivesTheFirstMatchItsId)
{
    folder.write(QStringLiteral("AUX91630001234.jpg"), "1");
    folder.write(QStringLiteral("BUX91630001234.JPG"), "2");
    folder.write(QStringLiteral("AUX91630009999.jpg"), "3");
    folder.write(QStringLiteral("AUX9163000123457.jpg"), "viejo");
    // A match is a name with some prefix, then code and number, then a jpg extension in either
    // case. The id goes before the extension: AUX9163 0001234 becomes AUX9163 0001234 57. Blanks
    // around the code are ignored.
    EXPECT_TRUE(Globals::blnRenombrarImagenCodigo(folder.path(), QStringLiteral(" 9163 "), QStringLiteral("0001234"), 57));
    EXPECT_EQ(ficheros(), (QStringList{QStringLiteral("AUX9163000123457.jpg"), QStringLiteral("AUX91630009999.jpg"),
                                       QStringLiteral("BUX91630001234.JPG")}));
    QFile f(folder.file(QStringLiteral("AUX9163000123457.jpg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The content "1" shows that the older file already holding the target name was replaced.
    EXPECT_EQ(f.readAll(), QByteArray("1"));
    // The next match keeps its extension's letter case.
    EXPECT_TRUE(Globals::blnRenombrarImagenCodigo(folder.path(), QStringLiteral("9163"), QStringLiteral("0001234"), 58));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("BUX9163000123458.JPG"))));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FicherosWebTest, RenombrarImagenCodigoWithoutMatchDoesNothing)
{
    folder.write(QStringLiteral("AUX91630001234.tif"), "1");
    // A tif is no candidate. Finding no match returns false without a message, unlike a missing
    // folder.
    EXPECT_FALSE(Globals::blnRenombrarImagenCodigo(folder.path(), QStringLiteral("9163"), QStringLiteral("0001234"), 57));
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("AUX91630001234.tif")});
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FicherosWebTest, RenombrarImagenAnverso)
{
    folder.write(QStringLiteral("57.JPG"), "1");
    // This variant looks for a file named by the id alone and builds ANV, code, number and id:
    // 57.JPG becomes ANV9163000123457.JPG. When there is nothing to rename it still returns true,
    // where blnRenombrarImagenCodigo returns false.
    EXPECT_TRUE(Globals::blnRenombrarImagenAnverso(folder.path(), QStringLiteral("9163"), QStringLiteral("0001234"), 57));
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("ANV9163000123457.JPG")});
    // No file named after the id: nothing happens.
    EXPECT_TRUE(Globals::blnRenombrarImagenAnverso(folder.path(), QStringLiteral("9163"), QStringLiteral("0001234"), 57));
    EXPECT_EQ(ficheros(), QStringList{QStringLiteral("ANV9163000123457.JPG")});
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FicherosWebTest, BorrarImagenTalonDeletesOnlyThatImage)
{
    folder.write(QStringLiteral("57.jpg"), "1");
    // This name ends in "57.jpg" too, so a comparison by suffix would delete it by mistake.
    folder.write(QStringLiteral("157.jpg"), "2");
    folder.write(QStringLiteral("57.tif"), "3");
    Globals::BorrarImagenTalon(folder.path(), 57);
    EXPECT_EQ(ficheros(), (QStringList{QStringLiteral("157.jpg"), QStringLiteral("57.tif")}));
    // Deleting again, or in a folder that doesn't exist, passes without a message.
    Globals::BorrarImagenTalon(folder.path(), 57);
    Globals::BorrarImagenTalon(folder.file(QStringLiteral("no")), 57);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(FicherosWebTest, NamesFromOutsideStayInTheirFolder)
{
    TempFolder outside;
    const QString images = folder.file(QStringLiteral("imagenes"));
    QDir().mkpath(images);
    folder.write(QStringLiteral("imagenes/57.jpg"), "1");
    outside.write(QStringLiteral("x0001234.jpg"), "fuera");

    // From imagenes, two steps up lead to the parent of the temporary folder, and from there into
    // its sibling. With the number appended, the path would reach x0001234.jpg, a file that really
    // exists.
    const QString escape = QStringLiteral("../../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/x");
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(Globals::blnRenombrarImagenCodigo(images, escape, QStringLiteral("0001234"), 57));
    EXPECT_FALSE(Globals::blnRenombrarImagenAnverso(images, QStringLiteral("/../"), QStringLiteral("0001234"), 57));
    EXPECT_TRUE(QFileInfo::exists(outside.file(QStringLiteral("x0001234.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("imagenes/57.jpg"))));
    // Each refused call shows one box, with the error number 52 at the end of its text.
    ASSERT_EQ(shown().size(), 2);
    for (const MsgBox::Shown& s : shown()) {
        EXPECT_EQ(s.text, QStringLiteral("Nombre o número de archivo incorrecto 52"));
        EXPECT_EQ(s.style, vb::vbCritical);
    }
}

TEST_F(FicherosWebTest, MissingFolderIsReported)
{
    const QString missing = folder.file(QStringLiteral("no"));
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(Globals::blnRenombrarImagenCodigo(missing, QStringLiteral("9163"), QStringLiteral("0001234"), 57));
    EXPECT_FALSE(Globals::blnRenombrarImagenAnverso(missing, QStringLiteral("9163"), QStringLiteral("0001234"), 57));
    // Both renaming helpers report a missing folder with a box that ends in error number 76.
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(0).text, QStringLiteral("No se ha encontrado la ruta de acceso 76"));
    EXPECT_EQ(shown().at(0).style, vb::vbCritical);
}

TEST_F(FicherosWebTest, OnlyWebAddressesAreOpened)
{
    QList<QUrl> opened;
    Globals::fijarAbridorURL([&](const QUrl& u) {
        opened.append(u);
        return true;
    });
    const QString envio = QStringLiteral("https://banco.example/envio?x=1&ruta=") + Globals::strURLEncode(QStringLiteral("/home/a b"));
    EXPECT_TRUE(Globals::blnAbrirURL(envio));
    EXPECT_TRUE(Globals::blnAbrirURL(QStringLiteral(" HTTP://banco.example/ ")));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://banco.example/", "", "banco.example",
                                "http://", "smb://servidor/recurso"})
        EXPECT_FALSE(Globals::blnAbrirURL(QString::fromLatin1(refused))) << refused;
    ASSERT_EQ(opened.size(), 2);
    // The encoded path arrives as it was sent: %2F isn't turned back into "/" and "%" isn't
    // encoded a second time.
    EXPECT_EQ(opened.at(0).toEncoded(), QByteArray("https://banco.example/envio?x=1&ruta=%2Fhome%2Fa%20b"));
    EXPECT_EQ(opened.at(1).scheme(), QStringLiteral("http"));
}

TEST_F(FicherosWebTest, ConnectionStateIsAnsweredWithoutRaising)
{
    // The answer depends on the machine running the test, so it isn't compared.
    EXPECT_NO_THROW(Globals::blnConectadoInternet());
}

TEST_F(FicherosWebTest, IdIsWrittenAsItsPlainNumber)
{
    EXPECT_EQ(Globals::strIdTalon(55), QStringLiteral("55"));
    // The id is passed as a double beyond the 32-bit range; Qt's default six-digit format would
    // write it as 1.23457e+12.
    EXPECT_EQ(Globals::strIdTalon(1234567890123.0), QStringLiteral("1234567890123"));
}

} // namespace
