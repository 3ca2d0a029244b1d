// The enlarged view of a captured document, opened from the bulk-capture
// window's "Ver Ampliación Talón".

#include "AltasMasivasFixture.h"
#include "InstalarBulk.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "frmVerTalon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Opens the enlarged view from the bulk-capture window and notes which of its two picture boxes
// holds the front.
class VerTalonTest : public AltasMasivasFixture {
protected:
    /// The front the enlarged view shows for the window's first row: its
    /// picture when it stands for the stored front, else the stored front.
    struct Vista {
        // Stays false, with a null image, if the view never opens; the test's check for a null
        // image catches that case.
        bool comoFoto = false;
        QImage imagen;
    };
    // Needs the window commands installed and an active row in the grid. The handler runs within
    // the click and fills r by reference, so r is complete when the click returns.
    Vista ampliar()
    {
        Vista r;
        Ventanas::alAbrir(QStringLiteral("frmVerTalon"), [&](QDialog& d) {
            auto& v = static_cast<frmVerTalon&>(d);
            // isHidden() tells whether the box itself was hidden, even if the dialog is not on the
            // screen at that moment.
            r.comoFoto = !v.Picture3->isHidden();
            r.imagen = (r.comoFoto ? v.Image1 : v.Painting1)->pixmap().toImage();
            QTest::mouseClick(v.cmdxAceptarEleccion, Qt::LeftButton);
            return d.result();
        });
        QTest::mouseClick(w->cmdAmpliarTalon, Qt::LeftButton);
        return r;
    }
};

// Both cases save the same green picture for the same document; only the file name differs, so the
// name alone decides which front is shown.
TEST_F(VerTalonTest, TheFrontIsTheReadersSavedPictureButNeverAFailedReadsIdPicture)
{
    VentanasBulk::instalar();
    Recordset rs;
    gobjConexion->openrecordset(
        rs,
        QStringLiteral("SELECT T.IdTalon, I.NombreImg FROM Talones T JOIN Imagenes_Talones I ON I.IdTalon = T.IdTalon "
                       "WHERE T.IdRemesa = ? ORDER BY T.IdTalon"),
        {gstrIdRemesaSR.toLongLong()});
    ASSERT_FALSE(rs.Eof());
    const QString id = QString::number(rs.value(0).toLongLong());
    const QString nombre = rs.value(1).toString();
    // Drops the four characters of the extension: X1.jpg gives X1.
    const QString base = nombre.left(nombre.size() - 4);
    struct Caso {
        const char* nombre;
        QString fichero;
        bool comoFoto;
    };
    const Caso casos[] = {
        {"the picture a reader left, under its saved name", QStringLiteral("ANV") + base + id + QStringLiteral(".jpg"),
         true},
        {"a failed read's picture under the document's id", id + QStringLiteral(".jpg"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QImage foto(300, 120, QImage::Format_RGB32);
        foto.fill(Qt::darkGreen);
        const QString ruta = QDir(rutaImagenes).filePath(c.fichero);
        ASSERT_TRUE(foto.save(ruta, "JPG"));
        w = std::make_unique<FrmAltasMasivas>();
        w->show();
        // The query's first document must be the grid's first row, or the file would belong to
        // another one.
        ASSERT_EQ(celda(AltaMasiva::ColIdTalon, 1), id);
        grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
        ASSERT_TRUE(w->cmdAmpliarTalon->isEnabled());
        const Vista v = ampliar();
        EXPECT_EQ(v.comoFoto, c.comoFoto);
        ASSERT_FALSE(v.imagen.isNull());
        const QColor centro = v.imagen.pixelColor(v.imagen.width() / 2, v.imagen.height() / 2);
        // Qt's dark green is (0, 128, 0); the margins allow for JPEG's small changes. A grey or
        // white pixel with green above 80 has as much red, so it fails the second half.
        EXPECT_EQ(centro.green() > 80 && centro.red() < 40, c.comoFoto) << "green is the picture, not the scan";
        // The window and the file go before the next case, which must find only its own picture.
        w.reset();
        QFile::remove(ruta);
    }
}

} // namespace
