/*
 * Exercises the storing of cheque scans from a folder into the Imagenes_Talones table and their
 * display in the entry window. The store tests write ANV (front) and REV (back) files, named after
 * the entity code and document number, into the images folder, call GrabarImagen and read the row
 * back through CTalonesDB. The window tests either save pictures straight to the table and open
 * the window on that cheque, or hand a read to the reader object and then edit it. Patterned bytes
 * and solid-colour pictures let the assertions tell which side was stored or shown.
 */
#include "EntradaFixture.h"

#include "CTalonesDB.h"
#include "Capturas.h"
#include "ImagenesDocumento.h"
#include "ImagenesTalon.h"
#include "fpSpread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace {

class ImagenesTalonTest : public EntradaFixture {
protected:
    QString escribir(const QString& nombre, const QByteArray& bytes) const
    {
        const QString ruta = QDir(rutaImagenes).filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return ruta;
    }
    // The factor 31 is odd, so the pattern runs through 256 different values before it repeats.
    // That includes zero: index 231 gives 231 * 31 + 7 = 7168, a multiple of 256. A store that cut
    // the data at a zero byte would therefore fail on the longer sizes.
    static QByteArray bytes(int n)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char((i * 31 + 7) & 0xff);
        return b;
    }
    static QByteArray imagen(int ancho, int alto, const char* formato, Qt::GlobalColor color)
    {
        QImage img(ancho, alto, QImage::Format_RGB32);
        img.fill(color);
        QByteArray datos;
        QBuffer buffer(&datos);
        buffer.open(QIODevice::WriteOnly);
        // The format has to be given, since a buffer has no file name from which the writer could
        // take it.
        QImageWriter(&buffer, formato).write(img);
        return datos;
    }
    QStringList ficheros() const { return QDir(rutaImagenes).entryList(QDir::Files, QDir::Name); }
};

TEST_F(ImagenesTalonTest, ScansAreStoredByteForByteWhateverTheirSize)
{
    const QString clave = QStringLiteral("00490000123");
    // The same document is stored on every pass, and the sizes go down after 40000. Bytes left
    // over from a longer earlier scan would break the comparison.
    for (const int tam : {32768, 40000, 16383, 1}) {
        SCOPED_TRACE(tam);
        escribir(QStringLiteral("ANV") + clave + QStringLiteral(".TIF"), bytes(tam));
        // A shorter pattern is a prefix of a longer one, so the five extra bytes are what tells
        // back from front if the two were swapped.
        escribir(QStringLiteral("REV") + clave + QStringLiteral(".TIF"), bytes(tam + 5));
        ImagenesDocumento::GrabarImagen(kTalonOET, rutaImagenes, QStringLiteral("0049"), QStringLiteral("0000123"), 0);
        const ImagenesTalon fila = CTalonesDB().GetImagenesTalon(kTalonOET);
        EXPECT_EQ(fila.ImgTalonANV, bytes(tam));
        EXPECT_EQ(fila.SizeImgANV.toLongLong(), tam);
        EXPECT_EQ(fila.ImgTalonREV, bytes(tam + 5));
        EXPECT_EQ(fila.NombreImg.toString(), clave + QStringLiteral(".TIF"));
    }
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT COUNT(*) FROM Imagenes_Talones")).value(0).toInt(), 1)
        << "one row, holding the latest files";
}

TEST_F(ImagenesTalonTest, AnEmptyFrontIsStoredAsNoneAndTheDocumentHasNoImage)
{
    const QString clave = QStringLiteral("00490000123");
    // The front exists but has no bytes, which is a different case from a scan that is not there
    // at all: the store goes through and leaves the size null.
    escribir(QStringLiteral("ANV") + clave + QStringLiteral(".TIF"), QByteArray());
    escribir(QStringLiteral("REV") + clave + QStringLiteral(".TIF"), bytes(100));
    ImagenesDocumento::GrabarImagen(kTalonOET, rutaImagenes, QStringLiteral("0049"), QStringLiteral("0000123"), 0);
    const ImagenesTalon fila = CTalonesDB().GetImagenesTalon(kTalonOET);
    EXPECT_TRUE(fila.SizeImgANV.isNull());
    EXPECT_EQ(fila.NombreImg.toString(), clave + QStringLiteral(".TIF")) << "taken from the back";
    EXPECT_FALSE(ImagenesDocumento::blnTieneImagen(kTalonOET));
}

TEST_F(ImagenesTalonTest, MissingScansFailTheStore)
{
    // With the front alone in the folder, the absent back must fail the whole store. The row check
    // below makes sure that half a document is not kept.
    escribir(QStringLiteral("ANV00490000123.TIF"), bytes(10));
    const Failure f = fallaCon([&] {
        ImagenesDocumento::GrabarImagen(kTalonOET, rutaImagenes, QStringLiteral("0049"), QStringLiteral("0000123"), 0);
    });
    EXPECT_EQ(f.number(), ErrNum::FileNotFound);
    EXPECT_FALSE(CTalonesDB().GetImagenesTalon(kTalonOET).existe);
}

TEST_F(ImagenesTalonTest, AStoredDocumentShowsItsImagesAndTheViewTurnsThem)
{
    // The data is PNG under a .TIF name, so the extension cannot be what picks the decoder. PNG is
    // also lossless, which lets the pixel checks ask for exact colours.
    CTalonesDB().GuardarImagenesTalon(kTalonOET, imagen(300, 120, "png", Qt::darkRed),
                                      imagen(300, 120, "png", Qt::darkBlue), QStringLiteral("00490000123.TIF"));
    abrir(kOET, kTalonOET);
    EXPECT_TRUE(w->CmdVerDoc->isEnabled()) << "the stored document has images";
    EXPECT_FALSE(w->Painting1->pixmap().isNull()) << "the front is loaded";
    EXPECT_EQ(w->Painting1->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkRed));
    QTest::mouseClick(w->CmdVerDoc, Qt::LeftButton);
    EXPECT_TRUE(w->fraVerDoc2->isVisible());
    EXPECT_EQ(w->CmdVerDoc->text(), QStringLiteral("&Ocultar Imagen"));
    EXPECT_EQ(w->lblVerNumDoc->text(), QStringLiteral("0000123"));
    EXPECT_EQ(w->lblVerCCC->text(), conPuntos(cuentaUno()));
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_imagen"));
    QTest::mouseClick(w->cmdxVerANVREV, Qt::LeftButton);
    // The button names the side a further click would bring, while lblVerANVREV names the side now
    // on view, so the two texts differ on purpose.
    EXPECT_EQ(w->cmdxVerANVREV->text(), QStringLiteral("Ver Anverso del Talón"));
    EXPECT_EQ(w->lblVerANVREV->text(), QStringLiteral("REV"));
    EXPECT_EQ(w->Painting1->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkBlue));
    QTest::mouseClick(w->cmdxVerANVREV, Qt::LeftButton);
    EXPECT_EQ(w->Painting1->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkRed));
    QTest::mouseClick(w->CmdVerDoc, Qt::LeftButton);
    EXPECT_FALSE(w->fraVerDoc2->isVisible());
    EXPECT_TRUE(ficheros().isEmpty()) << "no display copy is written";
}

TEST_F(ImagenesTalonTest, TheAuxiliaryPictureStandsForTheFrontAndPrintsToAPdf)
{
    CTalonesDB().GuardarImagenesTalon(kTalonOET, imagen(300, 120, "png", Qt::darkRed),
                                      imagen(300, 120, "png", Qt::darkBlue), QStringLiteral("00490000123.TIF"));
    // The auxiliary picture's name is the front prefix, the entity 0049, the number 0000123 and
    // then the cheque's id, 100.
    escribir(QStringLiteral("ANV00490000123100.jpg"), imagen(200, 80, "jpeg", Qt::green));
    abrir(kOET, kTalonOET);
    EXPECT_FALSE(w->Image1->pixmap().isNull());
    EXPECT_TRUE(w->cmdxImprimirTalon->isEnabled());
    const QString pdf = carpeta.file(QStringLiteral("talon.pdf"));
    // The path is queued before the click because the prompt for it comes up while the click is
    // being handled.
    MsgBox::nextText(pdf);
    QTest::mouseClick(w->cmdxImprimirTalon, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << "without a printer the picture goes to a PDF";
}

TEST_F(ImagenesTalonTest, ChangedAccountOrNumberOfAReadIsAMismatch)
{
    const QString clave = cuentaUno().left(4) + QStringLiteral("0000777");
    escribir(QStringLiteral("ANV") + clave + QStringLiteral(".TIF"), imagen(100, 50, "png", Qt::red));
    escribir(QStringLiteral("REV") + clave + QStringLiteral(".TIF"), imagen(100, 50, "png", Qt::blue));
    abrir(kOEN);
    Coleccion d;
    const QString c = cuentaUno();
    d.Add(c.left(4), QStringLiteral("Entidad"));
    d.Add(c.mid(4, 4), QStringLiteral("Oficina"));
    // Positions 8 and 9 of the account are its check digits. They are skipped here because a read
    // does not carry them.
    d.Add(c.mid(10), QStringLiteral("Cuenta"));
    d.Add(QStringLiteral("40000"), QStringLiteral("Importe"));
    d.Add(QStringLiteral("0000777"), QStringLiteral("NumDoc"));
    d.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
    d.Add(QStringLiteral("20/03/2026"), QStringLiteral("FechaVto"));
    lectora()->documento(d);
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777"));
    EXPECT_TRUE(w->CmdVerDoc->isEnabled());
    // The scans belong to the account as it was read, so a typed change sets values and picture at
    // odds. Accept must then refuse, restore the read value, insert no cheque and leave both scans
    // in place.
    w->txtNumCuenta->setText(QStringLiteral("1234567899"));
    espera(QStringLiteral("Con los cambios realizados se produciría una discordancia\rentre los datos introducidos y la "
                          "imagen del talón."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    EXPECT_EQ(w->txtNumCuenta->text(), c.mid(10)) << "the delivered value is back";
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT COUNT(*) FROM Talones WHERE NumDoc = '0000777'")).value(0).toInt(), 0);
    EXPECT_EQ(ficheros().size(), 2);
}

} // namespace
