#include "frmZVIFixture.h"

#include "CTalonesDB.h"
#include "ImagenesDocumento.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>

namespace {

/// A picture as a capture window leaves it beside the reader's images.
QByteArray jpeg(int ancho, int alto)
{
    return frmZVIFixture::imagen(ancho, alto, "jpeg");
}

} // namespace

/// The document images of the main window on the demo company's bag, whose
/// documents all have a front and a back stored.
class frmZVIImagenesTest : public frmZVIFixture {
protected:
    QLabel* vista(const char* nombre) const { return w->findChild<QLabel*>(QString::fromLatin1(nombre)); }
    QWidget* marco(const char* nombre) const { return w->findChild<QWidget*>(QString::fromLatin1(nombre)); }
    QToolButton* anvRev() const { return w->findChild<QToolButton*>(QStringLiteral("cmdxAnvRev")); }
    double idFila(int fila) const { return w->sprGrid(1)->GetText(6, fila).toDouble(); }
    /// Everything in the image folder, hidden entries too.
    QStringList entradas() const
    {
        return QDir(w->mstrDirImagenes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    /// Where a capture window leaves the document's auxiliary front picture.
    QString rutaAuxiliar(double id) const
    {
        const QString nombre = CTalonesDB().GetImagenesTalon(id).NombreImg.toString();
        return QDir(w->mstrDirImagenes)
            .filePath(QStringLiteral("ANV") + nombre.left(nombre.size() - 4) + QString::number(qint64(id))
                      + QStringLiteral(".jpg"));
    }
    /// The visibility of the image area, as "P1 P2 P3 Pa1 Pa2 I1 B" flags.
    QString estado() const
    {
        QString r;
        for (const char* n : {"Picture1", "Picture2", "Picture3", "Painting1", "Painting2", "Image1"})
            r += marco(n)->isHidden() ? QLatin1Char('-') : QLatin1Char('V');
        r += anvRev()->isHidden() ? QLatin1Char('-') : QLatin1Char('B');
        return r;
    }
    bool hayDibujo(const char* nombre) const { return !vista(nombre)->pixmap().isNull(); }
    /// Rewrites the images of the document on `fila`.
    void guardar(int fila, const QByteArray& anverso, const QByteArray& reverso, const QString& nombre)
    {
        ASSERT_TRUE(CTalonesDB().GuardarImagenesTalon(idFila(fila), anverso, reverso, nombre));
    }
};

TEST_F(frmZVIImagenesTest, TheLoadShowsTheFrontAndTheToggleSwitchesSides)
{
    frmZVI& v = cargar();
    ASSERT_EQ(v.sprGrid(1)->MaxRows(), 2);
    ASSERT_TRUE(v.blnExisteDirImg);
    EXPECT_TRUE(v.blnTalonTieneImagen(idFila(1)));

    // The load refreshed the selected first row: front up, back ready behind.
    EXPECT_EQ(estado(), QStringLiteral("V--VV-B"));
    ASSERT_TRUE(hayDibujo("Painting1"));
    EXPECT_TRUE(hayDibujo("Painting2"));
    EXPECT_FALSE(hayDibujo("Image1"));
    EXPECT_EQ(anvRev()->toolTip(), QStringLiteral("Ver Reverso"));
    // The picture keeps the document's proportions (480 x 200).
    const QSize tam = vista("Painting1")->pixmap().size();
    EXPECT_NEAR(double(tam.width()) / tam.height(), 2.4, 0.02);
    // Nothing is written into the image folder.
    EXPECT_TRUE(entradas().isEmpty()) << entradas().join(QLatin1Char(' ')).toStdString();

    // Each row shows its own document.
    const QImage primero = vista("Painting1")->pixmap().toImage();
    v.RefrescarImagenFila(2);
    EXPECT_NE(vista("Painting1")->pixmap().toImage(), primero);
    v.RefrescarImagenFila(1);
    EXPECT_EQ(vista("Painting1")->pixmap().toImage(), primero);

    // The toggle: back, then front again; the grid gets the focus back.
    v.findChild<QWidget*>(QStringLiteral("tvwDatos"))->setFocus();
    anvRev()->click();
    EXPECT_EQ(estado(), QStringLiteral("-V-VV-B"));
    EXPECT_EQ(anvRev()->toolTip(), QStringLiteral("Ver Anverso"));
    EXPECT_EQ(v.focusWidget(), v.sprGrid(1));
    anvRev()->click();
    EXPECT_EQ(estado(), QStringLiteral("V--VV-B"));
    EXPECT_EQ(anvRev()->toolTip(), QStringLiteral("Ver Reverso"));
    // The space key does not press it.
    QTest::keyClick(anvRev(), Qt::Key_Space);
    EXPECT_EQ(estado(), QStringLiteral("V--VV-B"));

    // A refresh brings the front back up and leaves the back where the
    // toggle put it, under the front.
    anvRev()->click();
    v.RefrescarImagenFila(2);
    EXPECT_EQ(estado(), QStringLiteral("VV-VV-B"));
    const QObjectList capas = v.findChild<QWidget*>(QStringLiteral("fraImagenes"))->children();
    EXPECT_LT(capas.indexOf(marco("Picture2")), capas.indexOf(marco("Picture1")));
    EXPECT_LT(capas.indexOf(marco("Picture1")), capas.indexOf(marco("Picture3")));
    EXPECT_LT(capas.indexOf(marco("Picture3")), capas.indexOf(anvRev()));
    EXPECT_TRUE(entradas().isEmpty());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVIImagenesTest, TheAuxiliaryFrontPictureTakesThePlaceOfTheStoredFront)
{
    frmZVI& v = cargar();
    const QString ruta = rutaAuxiliar(idFila(1));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg(90, 40));
    f.close();

    v.RefrescarImagenFila(1);
    EXPECT_EQ(estado(), QStringLiteral("--V-VVB"));
    ASSERT_TRUE(hayDibujo("Image1"));
    EXPECT_EQ(vista("Image1")->pixmap().size(), QSize(90, 40));
    EXPECT_EQ(anvRev()->toolTip(), QStringLiteral("Ver Reverso"));

    // The toggle alternates the picture and the stored back.
    anvRev()->click();
    EXPECT_EQ(estado(), QStringLiteral("-V--VVB"));
    EXPECT_EQ(anvRev()->toolTip(), QStringLiteral("Ver Anverso"));
    anvRev()->click();
    EXPECT_EQ(estado(), QStringLiteral("--V-VVB"));
    EXPECT_EQ(anvRev()->toolTip(), QStringLiteral("Ver Reverso"));

    // The picture belongs to the capture windows: it is read, never deleted.
    EXPECT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(entradas(), QStringList{QFileInfo(ruta).fileName()});

    // A document without a picture of its own shows its stored front again.
    v.RefrescarImagenFila(2);
    EXPECT_EQ(estado(), QStringLiteral("V--VV-B"));
    EXPECT_FALSE(hayDibujo("Image1"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVIImagenesTest, ADocumentWithoutImagesClearsTheViewsAndHidesTheToggle)
{
    struct Caso {
        const char* nombre;
        bool borrar;       // no image row at all
        bool sinReverso;
        bool sinNombre;
    };
    const Caso casos[] = {
        {"no image row", true, false, false},
        {"no back", false, true, false},
        {"no name", false, false, true},
    };
    frmZVI& v = cargar();
    const ImagenesTalon original = CTalonesDB().GetImagenesTalon(idFila(2));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.borrar)
            CTalonesDB().DeleteImagenesTalon(idFila(2));
        else
            guardar(2, original.ImgTalonANV, c.sinReverso ? QByteArray() : original.ImgTalonREV,
                    c.sinNombre ? QString() : original.NombreImg.toString());
        v.RefrescarImagenFila(1);
        ASSERT_EQ(estado(), QStringLiteral("V--VV-B"));

        EXPECT_FALSE(v.blnTalonTieneImagen(idFila(2)));
        v.RefrescarImagenFila(2);
        EXPECT_EQ(estado(), QStringLiteral("V------"));
        EXPECT_FALSE(hayDibujo("Painting1"));
        EXPECT_FALSE(hayDibujo("Painting2"));
        guardar(2, original.ImgTalonANV, original.ImgTalonREV, original.NombreImg.toString());
    }
    // A row past the end names no document.
    v.RefrescarImagenFila(1);
    v.RefrescarImagenFila(3);
    EXPECT_EQ(estado(), QStringLiteral("V------"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(frmZVIImagenesTest, WithoutAnImageFolderTheImageAreaStaysAsItWas)
{
    frmZVI& v = cargar();
    const qint64 antes = vista("Painting1")->pixmap().cacheKey();
    v.blnExisteDirImg = false;
    v.RefrescarImagenFila(2);
    EXPECT_EQ(estado(), QStringLiteral("V--VV-B"));
    EXPECT_EQ(vista("Painting1")->pixmap().cacheKey(), antes);

    // A document without images still clears it.
    CTalonesDB().DeleteImagenesTalon(idFila(2));
    v.RefrescarImagenFila(2);
    EXPECT_EQ(estado(), QStringLiteral("V------"));
}

TEST_F(frmZVIImagenesTest, AFailureClearsWhatItReachedAndShowsNoMessage)
{
    struct Caso {
        const char* nombre;
        bool anversoMalo;
        bool reversoMalo;
        bool auxiliarMalo;
        bool botonAntes;    // the toggle's visibility before the call
        const char* despues;
        bool anversoVisto;  // the front still shows its picture
    };
    const Caso casos[] = {
        {"the back is no picture: the back alone", false, true, false, true, "V--V--B", true},
        {"the front is no picture: everything", true, false, false, true, "V-----B", false},
        {"the front is no picture, toggle hidden before", true, false, false, false, "V-----B", false},
        {"the auxiliary picture is no picture: everything", false, false, true, true, "V-----B", false},
        {"the auxiliary picture is no picture, toggle hidden before", false, false, true, false, "V-----B", false},
    };
    frmZVI& v = cargar();
    const ImagenesTalon original = CTalonesDB().GetImagenesTalon(idFila(2));
    const QString rutaAux = rutaAuxiliar(idFila(2));
    const QByteArray basura(2000, 'z');
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        guardar(2, c.anversoMalo ? basura : original.ImgTalonANV, c.reversoMalo ? basura : original.ImgTalonREV,
                original.NombreImg.toString());
        if (c.auxiliarMalo) {
            QFile f(rutaAux);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("esto no es una imagen");
        }
        v.RefrescarImagenFila(1);
        ASSERT_EQ(estado(), QStringLiteral("V--VV-B"));
        anvRev()->setVisible(c.botonAntes);

        v.MostrarImagen(idFila(2), true, true);
        QString esperado = QString::fromLatin1(c.despues);
        if (!c.botonAntes)
            esperado[6] = QLatin1Char('-');
        EXPECT_EQ(estado(), esperado);
        EXPECT_EQ(hayDibujo("Painting1"), c.anversoVisto);
        EXPECT_FALSE(hayDibujo("Painting2"));
        EXPECT_TRUE(shown().isEmpty());
        QFile::remove(rutaAux);
    }
}

TEST_F(frmZVIImagenesTest, TheDocumentListShowsTheRowItSelects)
{
    frmZVI& v = cargar();
    v.RefrescarImagenFila(2);
    const QImage segundo = vista("Painting1")->pixmap().toImage();
    v.RefrescarImagenFila(1);
    ASSERT_NE(vista("Painting1")->pixmap().toImage(), segundo);

    v.lngFilaSelOrd = 2;
    v.Carga_Spr_Talones();
    EXPECT_EQ(estado(), QStringLiteral("V--VV-B"));
    EXPECT_EQ(vista("Painting1")->pixmap().toImage(), segundo);
}
