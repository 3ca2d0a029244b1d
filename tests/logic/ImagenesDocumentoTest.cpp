/*
 * Checks how ImagenesDocumento turns a stored document row into file names, decoded front and back
 * pictures, and the auxiliary front picture found in a folder. Rows are built in memory by fila
 * and real pictures by dibujo and codificar, so no database is needed. The tests cover both the
 * static helpers, which take a name or bytes, and objects made from an id and a row. The folder
 * look-up is judged by names alone: the files written there hold one dummy byte and are not
 * decoded.
 */
#include "ImagenesDocumento.h"

#include "Crc32.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

/// A small grey picture with some noise, so that it does not pack to nothing.
QImage dibujo(int ancho = 32, int alto = 16)
{
    QImage img(ancho, alto, QImage::Format_Grayscale8);
    // The fixed seed gives the same noise on each call, so a decoded picture can be compared with
    // a newly made one of the same size.
    QRandomGenerator azar(7);
    // Multiplying by 0x010101 copies one value into red, green and blue, 16 giving 0x101010. Equal
    // channels keep their value when turned into grey, so the pixels survive exactly.
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0) | (azar.bounded(256) * 0x010101u));
    return img;
}

QByteArray codificar(const QImage& img, const char* formato)
{
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    // Callers compare pixels after decoding, so the format has to be lossless; PNG and TIFF are
    // the ones passed here.
    QImageWriter escritor(&buffer, formato);
    EXPECT_TRUE(escritor.write(img)) << formato;
    return datos;
}

/// A PNG of exactly `longitud` bytes: a private ancillary chunk right after
/// the header fills it up, so that the picture data comes last.
QByteArray pngDeLongitud(qsizetype longitud)
{
    const QByteArray png = codificar(dibujo(), "png");
    // IHDR takes 25 bytes: 4 for the length, 4 for the type, 13 of data and 4 for the CRC. PNG
    // requires it to be the first chunk, so the filler can go in only behind it.
    const qsizetype trasCabecera = 8 + 25; // signature and IHDR chunk
    // A chunk costs 12 bytes on top of its data: length, type and CRC of 4 each. For a picture of
    // 700 bytes and a wanted length of 16384 the filler is 15672.
    const qsizetype relleno = longitud - png.size() - 12;
    // A wanted length too short for the picture and an empty chunk gives an empty array, which a
    // check of the size shows.
    if (relleno < 0)
        return QByteArray();
    // The small first letter marks the chunk as ancillary, so a reader that does not know it skips
    // it. Type and data are joined first because the CRC covers both, but not the length field.
    QByteArray tipoYDatos("prVt");
    tipoYDatos.append(QByteArray(relleno, 'x'));
    QByteArray trozo(4, '\0');
    // PNG stores its numbers with the highest byte first, whatever the byte order of the machine.
    qToBigEndian<quint32>(quint32(relleno), trozo.data());
    trozo.append(tipoYDatos);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(modCRC::curCRC32Bytes(tipoYDatos), crc.data());
    trozo.append(crc);
    return png.left(trasCabecera) + trozo + png.mid(trasCabecera);
}

// Makes a row that counts as usable by default: ten bytes in each field and stored sizes of ten.
// The bytes are no picture, so tests that decode must replace both fields and sizes.
ImagenesTalon fila(const QVariant& nombre, const QVariant& tamAnv = 10, const QVariant& tamRev = 10)
{
    ImagenesTalon f;
    f.existe = true;
    f.NombreImg = nombre;
    f.SizeImgANV = tamAnv;
    f.SizeImgREV = tamRev;
    f.ImgTalonANV = QByteArray(10, 'a');
    f.ImgTalonREV = QByteArray(10, 'r');
    return f;
}

} // namespace

TEST(ImagenesDocumento, NamesDerivedFromTheStoredImageName)
{
    struct Caso {
        const char* nombre;
        QString nombreImg;
        QString extension;
        QString base;
    };
    // Extension and base name follow separate rules and need not add up to the stored name. The
    // extension runs from the first dot to the end, or is .TIF without a dot; the base loses its
    // last four characters if there is a dot. For A.B.TIF this gives .B.TIF and A.B, so the B is
    // in both.
    const Caso casos[] = {
        {"entity, number and .TIF", QStringLiteral("00491234567.TIF"), QStringLiteral(".TIF"), QStringLiteral("00491234567")},
        {"no dot", QStringLiteral("00491234567"), QStringLiteral(".TIF"), QStringLiteral("00491234567")},
        {"lower-case extension", QStringLiteral("00491234567.tif"), QStringLiteral(".tif"), QStringLiteral("00491234567")},
        {"two dots: from the first", QStringLiteral("A.B.TIF"), QStringLiteral(".B.TIF"), QStringLiteral("A.B")},
        {"long extension: four characters off", QStringLiteral("X.JPEG"), QStringLiteral(".JPEG"), QStringLiteral("X.")},
        {"shorter than four", QStringLiteral(".T"), QStringLiteral(".T"), QString()},
        {"empty", QString(), QStringLiteral(".TIF"), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ImagenesDocumento::strExtensionDe(c.nombreImg), c.extension);
        EXPECT_EQ(ImagenesDocumento::strNombreBaseDe(c.nombreImg), c.base);
        // The object must give the same answers as the static helpers, since the look-up works
        // from an object and other tests call the helpers.
        const ImagenesDocumento d(55, fila(c.nombreImg));
        EXPECT_EQ(d.strExtension(), c.extension);
        EXPECT_EQ(d.strNombreBase(), c.base);
    }
    // The id is held as a double but becomes part of file names, so its text must be plain digits,
    // without exponent or decimals, at thirteen digits too.
    EXPECT_EQ(ImagenesDocumento(55, fila(QStringLiteral("a.TIF"))).strIdTexto(), QStringLiteral("55"));
    EXPECT_EQ(ImagenesDocumento(1234567890123.0, fila(QStringLiteral("a.TIF"))).strIdTexto(),
              QStringLiteral("1234567890123"));
}

TEST(ImagenesDocumento, UsableOnlyWithANameAndBothSizesAboveZero)
{
    struct Caso {
        const char* nombre;
        bool existe;
        // A default QVariant plays the database Null, which is not the same as a size of 0; both
        // must make the row unusable.
        QVariant nombreImg, anv, rev;
        bool usable;
    };
    const QString n = QStringLiteral("00491234567.TIF");
    const Caso casos[] = {
        {"complete", true, n, 10, 10, true},
        {"no row", false, n, 10, 10, false},
        {"Null name", true, QVariant(), 10, 10, false},
        {"Null front size", true, n, QVariant(), 10, false},
        {"Null back size", true, n, 10, QVariant(), false},
        {"front size 0", true, n, 0, 10, false},
        {"back size 0", true, n, 10, 0, false},
        {"negative size", true, n, -5, 10, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ImagenesTalon f = fila(c.nombreImg, c.anv, c.rev);
        f.existe = c.existe;
        const ImagenesDocumento d(1, f);
        // The existence flag passes through on its own: a row with a Null name still exists,
        // though it is not usable.
        EXPECT_EQ(d.blnExisteFila(), c.existe);
        EXPECT_EQ(d.blnUsable(), c.usable);
    }
}

TEST(ImagenesDocumento, DecodesOnlyTheStoredLength)
{
    const QImage esperada = dibujo();
    const QByteArray basura(3000, '\xff');
    for (const qsizetype n : {qsizetype(16384), qsizetype(32768), qsizetype(40000)}) {
        SCOPED_TRACE(n);
        const QByteArray exacta = pngDeLongitud(n);
        ASSERT_EQ(exacta.size(), n);

        // The field holds more than the stored length: the rest is no part of the picture.
        const QByteArray campo = exacta + basura;
        EXPECT_EQ(ImagenesDocumento::bytesImagen(campo, n), exacta);
        const QImage img = ImagenesDocumento::imagenDe(campo, n);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.convertToFormat(QImage::Format_Grayscale8), esperada);

        // A stored length short of the picture cuts it: nothing to show,
        // though the whole field would have made one.
        const QByteArray mayor = pngDeLongitud(n + 5000);
        // Shows first that the longer picture decodes as a whole, so that the empty result below
        // can come only from the cut. The filler chunk lies in front of the picture data, so the
        // 5000 bytes lost at the end include that data.
        ASSERT_FALSE(QImage::fromData(mayor).isNull());
        EXPECT_EQ(ImagenesDocumento::bytesImagen(mayor, n).size(), n);
        EXPECT_TRUE(ImagenesDocumento::imagenDe(mayor, n).isNull());
    }
    // One byte is no picture.
    EXPECT_EQ(ImagenesDocumento::bytesImagen(pngDeLongitud(16384), 1).size(), 1);
    EXPECT_TRUE(ImagenesDocumento::imagenDe(pngDeLongitud(16384), 1).isNull());
}

TEST(ImagenesDocumento, StoredFrontAndBackDecodeFromTheRow)
{
    // Width and height are swapped between front and back, so a mix-up of the two sides cannot go
    // unnoticed.
    const QImage frente = dibujo(40, 20);
    const QImage dorso = dibujo(20, 40);
    // TIFF comes with an optional Qt plugin, so PNG is used when it is absent. The .TIF in the
    // row's name does not steer the decoding: the back is PNG in either case.
    const bool tiff = QImageWriter::supportedImageFormats().contains("tiff");
    const QByteArray anv = codificar(frente, tiff ? "tiff" : "png");
    const QByteArray rev = codificar(dorso, "png");
    ImagenesTalon f = fila(QStringLiteral("00491234567.TIF"), anv.size(), rev.size());
    // The stored sizes leave out these 500 bytes, as a field may be longer than its picture.
    f.ImgTalonANV = anv + QByteArray(500, '\0');
    f.ImgTalonREV = rev + QByteArray(500, '\0');
    const ImagenesDocumento d(55, f);
    EXPECT_EQ(d.anverso().convertToFormat(QImage::Format_Grayscale8), frente);
    EXPECT_EQ(d.reverso().convertToFormat(QImage::Format_Grayscale8), dorso);

    struct Caso {
        const char* nombre;
        QByteArray datos;
        QVariant tamano;
    };
    // Bad input gives a null image and not an exception. One byte more than the field holds is
    // already too much, even though the picture itself is complete, and a size that does not
    // convert to a number is treated no better than Null.
    const Caso fallidos[] = {
        {"Null size", anv, QVariant()},
        {"size 0", anv, 0},
        {"size above the field", anv, anv.size() + 1},
        {"not a picture", QByteArray(100, 'z'), 100},
        {"size as text that is no number", anv, QStringLiteral("mucho")},
    };
    for (const Caso& c : fallidos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_TRUE(ImagenesDocumento::imagenDe(c.datos, c.tamano).isNull());
    }
}

TEST(ImagenesDocumento, AuxiliaryFrontPictureLookUp)
{
    struct Caso {
        const char* nombre;
        QString nombreImg;
        QStringList ficheros;   // "sub/x" makes a sub-folder; a trailing "/" a bare folder
        bool mostrar;
        QString extension;
        QString elegido;        // file name of the chosen path; "" none
    };
    const QString n = QStringLiteral("00491234567.TIF");
    const QString anvTif = QStringLiteral("ANV00491234567.TIF");
    const QString revTif = QStringLiteral("REV00491234567.TIF");
    // The id is 55 in all cases. Candidates are ANV plus base name with the id, then without it,
    // then the id alone, in that order, with an extension other than the stored one. blnMostrar
    // and the path are separate results: a folder with the right name, or copiaANV00491234567.jpg,
    // sets the flag and the extension but leaves the path empty, so a caller must not take the
    // flag as proof of a file to load.
    const Caso casos[] = {
        {"empty folder", n, {}, false, QStringLiteral(".TIF"), QString()},
        {"the reader's own files", n, {anvTif, revTif}, false, QStringLiteral(".TIF"), QString()},
        {"with the id", n, {anvTif, QStringLiteral("ANV0049123456755.jpg")}, true, QStringLiteral(".jpg"),
         QStringLiteral("ANV0049123456755.jpg")},
        {"without the id", n, {anvTif, QStringLiteral("ANV00491234567.jpg")}, true, QStringLiteral(".jpg"),
         QStringLiteral("ANV00491234567.jpg")},
        {"with the id before without", n, {QStringLiteral("ANV00491234567.jpg"), QStringLiteral("ANV0049123456755.jpg")},
         true, QStringLiteral(".jpg"), QStringLiteral("ANV0049123456755.jpg")},
        {"the id's own picture", n, {anvTif, QStringLiteral("55.jpg")}, true, QStringLiteral(".jpg"),
         QStringLiteral("55.jpg")},
        {"the id's picture when only the stored front is there", n, {QStringLiteral("55.jpg")}, true,
         QStringLiteral(".jpg"), QStringLiteral("55.jpg")},
        {"lower-case .tif differs from .TIF", n, {QStringLiteral("ANV00491234567.tif")}, true, QStringLiteral(".tif"),
         QStringLiteral("ANV00491234567.tif")},
        {"stored .tif never looks for the id", QStringLiteral("00491234567.tif"), {QStringLiteral("55.jpg")}, false,
         QStringLiteral(".tif"), QString()},
        {"letter case of names aside", n, {QStringLiteral("anv00491234567.JPG")}, true, QStringLiteral(".JPG"),
         QStringLiteral("anv00491234567.JPG")},
        {"stored name without a dot", QStringLiteral("00491234567"), {QStringLiteral("ANV00491234567.jpg")}, true,
         QStringLiteral(".jpg"), QStringLiteral("ANV00491234567.jpg")},
        {"other names are not taken", n,
         {QStringLiteral("ANV0049999999955.jpg"), QStringLiteral("X55.jpg"), QStringLiteral("ANV00491234567X.jpg"),
          QStringLiteral("551.jpg")},
         false, QStringLiteral(".TIF"), QString()},
        {"pictures in a sub-folder are not taken", n,
         {QStringLiteral("sub/ANV0049123456755.jpg"), QStringLiteral("sub/55.jpg")}, false, QStringLiteral(".TIF"),
         QString()},
        {"a folder named like the picture leaves nothing to load", n, {QStringLiteral("ANV0049123456755.jpg/")}, true,
         QStringLiteral(".jpg"), QString()},
        {"a prefixed name is listed but is not a name to load", n, {QStringLiteral("copiaANV00491234567.jpg")}, true,
         QStringLiteral(".jpg"), QString()},
        {"a wildcard in the stored name is a plain character", QStringLiteral("0049*.TIF"),
         {QStringLiteral("ANV0049123.jpg")}, false, QStringLiteral(".TIF"), QString()},
        {"a hidden file is not listed", n, {QStringLiteral(".ANV00491234567.jpg")}, false, QStringLiteral(".TIF"),
         QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TempFolder carpeta;
        for (const QString& f : c.ficheros) {
            if (f.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir(carpeta.path()).mkpath(f));
                continue;
            }
            // For a name without a folder the path is ".", which mkpath accepts, so the same line
            // serves plain names and names in a sub-folder.
            ASSERT_TRUE(QDir(carpeta.path()).mkpath(QFileInfo(f).path()));
            carpeta.write(f, "x");
        }
        const ImagenesDocumento::Auxiliar a = ImagenesDocumento(55, fila(c.nombreImg)).auxiliar(carpeta.path());
        EXPECT_EQ(a.blnMostrar, c.mostrar);
        EXPECT_EQ(a.strExtension, c.extension);
        // An empty path has an empty file name, so this line also checks the cases where nothing
        // may be chosen.
        EXPECT_EQ(QFileInfo(a.strRuta).fileName(), c.elegido);
        // Without a chosen path there is no folder to compare. With one, it must lie directly in
        // the folder searched.
        if (!c.elegido.isEmpty()) {
            EXPECT_EQ(QFileInfo(a.strRuta).absolutePath(), QFileInfo(carpeta.path()).absoluteFilePath());
        }
    }
}

TEST(ImagenesDocumento, TheReadersNamesOnlyNeverTakeTheIdsPicture)
{
    struct Caso {
        const char* nombre;
        QStringList ficheros;
        bool mostrar;
        QString elegido; // file name of the chosen path; "" none
    };
    // 55.jpg lies in the folder in every case and must not be chosen. In the last one the prefixed
    // file sets the flag, yet the path stays empty and does not fall back on the id's picture.
    const Caso casos[] = {
        {"the id's picture beside the stored front", {QStringLiteral("55.jpg")}, false, QString()},
        {"the reader's saved picture", {QStringLiteral("55.jpg"), QStringLiteral("ANV0049123456755.jpg")}, true,
         QStringLiteral("ANV0049123456755.jpg")},
        {"the id's name is no last resort", {QStringLiteral("55.jpg"), QStringLiteral("copiaANV00491234567.jpg")}, true,
         QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TempFolder carpeta;
        for (const QString& f : c.ficheros)
            carpeta.write(f, "x");
        const ImagenesDocumento doc(55, fila(QStringLiteral("00491234567.TIF")));
        // The false leaves the id's own picture out of the search. The call further down omits it
        // and must report a picture in the same folder, which shows that the argument alone makes
        // the difference in the first case.
        const ImagenesDocumento::Auxiliar a = doc.auxiliar(carpeta.path(), false);
        EXPECT_EQ(a.blnMostrar, c.mostrar);
        EXPECT_EQ(QFileInfo(a.strRuta).fileName(), c.elegido);
        EXPECT_TRUE(doc.auxiliar(carpeta.path()).blnMostrar) << "the other views take the id's picture";
    }
}

TEST(ImagenesDocumento, AStoredNameThatIsNoPlainNameGetsNoLookUp)
{
    TempFolder carpeta;
    QDir(carpeta.path()).mkpath(QStringLiteral("sub"));
    // Pictures that a name leading elsewhere would have reached.
    for (const char* f : {"ANV00491234567.jpg", "ANV0049123456755.jpg", "55.jpg", "sub/ANV00491234567.jpg",
                          "ANVsub.jpg", "ANV...jpg"})
        carpeta.write(QString::fromLatin1(f), "x");
    // Slashes and backslashes are refused alike, whatever the platform, and so is a null character
    // within the name. Two dots in a row are enough as well: a..TIF names no other folder but is
    // still refused.
    const QString casos[] = {
        QStringLiteral("sub/00491234567.TIF"),  QStringLiteral("sub\\00491234567.TIF"),
        QStringLiteral("../00491234567.TIF"),   QStringLiteral("..\\00491234567.TIF"),
        QStringLiteral(".."),                   QStringLiteral("a..TIF"),
        QStringLiteral("0049") + QChar(0) + QStringLiteral("1234567.TIF"),
        QStringLiteral("/tmp/00491234567.TIF"),
    };
    for (const QString& nombre : casos) {
        SCOPED_TRACE(nombre.toStdString());
        EXPECT_FALSE(ImagenesDocumento::blnNombreAceptable(nombre));
        // The files written above would match if the name were used after all, so an empty result
        // proves that the name stopped the look-up, not that the folder had nothing to offer.
        const ImagenesDocumento::Auxiliar a = ImagenesDocumento(55, fila(nombre)).auxiliar(carpeta.path());
        EXPECT_FALSE(a.blnMostrar);
        EXPECT_TRUE(a.strRuta.isEmpty());
        // The extension is still taken from the stored name, so a caller gets the same value as
        // when no auxiliary picture is found.
        EXPECT_EQ(a.strExtension, ImagenesDocumento::strExtensionDe(nombre));
    }
    EXPECT_TRUE(ImagenesDocumento::blnNombreAceptable(QStringLiteral("00491234567.TIF")));
    // No folder, no look-up.
    EXPECT_FALSE(ImagenesDocumento(55, fila(QStringLiteral("00491234567.TIF"))).auxiliar(QString()).blnMostrar);
}
