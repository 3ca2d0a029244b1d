/*
 * Tests the window helpers: zoom by screen resolution, centring, the Esc key, clearing a form's
 * controls and printing a label's picture on a page. The window tests work on small real widgets
 * and compare against the screen they run on, so they hold at whatever resolution it has. The
 * printing tests write a PDF into a temporary folder, then have outside programs count its pages
 * and turn it into an image whose colours are sampled.
 */
#include "AyudasVentana.h"
#include "Reloj.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

class AyudasVentanaTest : public ZviTest {};

TEST_F(AyudasVentanaTest, ZoomFollowsTheResolutionTable)
{
    // The second argument is the fallback: 1600X1200 is not in the table, so the 0.5 passed in
    // comes back unchanged.
    const struct {
        const char* resolucion;
        double zoom;
    } casos[] = {{"800X600", 1.4}, {"1024X768", 1.1}, {"1152X864", 0.99}, {"1280X1024", 0.88}, {"1600X1200", 0.5}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(Globals::dblZoomResolucion(QString::fromLatin1(c.resolucion), 0.5), c.zoom) << c.resolucion;
}

TEST_F(AyudasVentanaTest, ResolutionIsWidthXHeightInPixels)
{
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(Globals::strResolucionPantalla(), QStringLiteral("%1X%2").arg(s.width()).arg(s.height()));
    // A plain QObject is enough because the zoom is read and written as a property by name. The
    // starting 0.5 also serves as the fallback, so the check holds on a screen the table does not
    // list.
    QObject vista;
    vista.setProperty("Zoom", 0.5);
    Globals::AjustarZoom(&vista);
    EXPECT_DOUBLE_EQ(vista.property("Zoom").toDouble(), Globals::dblZoomResolucion(Globals::strResolucionPantalla(), 0.5));
}

TEST_F(AyudasVentanaTest, EscNotesActivityAndClosesTheWindow)
{
    QDialog ventana;
    ventana.show();
    // The flag is cleared first so that the key itself must set it. Code 65, the letter A, counts
    // as activity but leaves the window open; 27, Esc, closes it.
    gblnActividad = false;
    Globals::TeclaEscape(65, &ventana);
    EXPECT_TRUE(gblnActividad);
    EXPECT_TRUE(ventana.isVisible());
    Globals::TeclaEscape(27, &ventana);
    EXPECT_FALSE(ventana.isVisible());
}

TEST_F(AyudasVentanaTest, CentringUsesTheScreenMiddle)
{
    QWidget ventana;
    ventana.resize(200, 100);
    Globals::CentrarFormulario(&ventana);
    // The sum uses the whole screen and the window with its frame. On a screen 800 wide starting
    // at 0, a frame 200 wide goes to x = 300; adding left() keeps it right on a screen that starts
    // elsewhere.
    const QRect pantalla = ventana.screen()->geometry();
    const QSize tam = ventana.frameGeometry().size();
    EXPECT_EQ(ventana.x(), pantalla.left() + (pantalla.width() - tam.width()) / 2);
    EXPECT_EQ(ventana.y(), pantalla.top() + (pantalla.height() - tam.height()) / 2);
}

TEST_F(AyudasVentanaTest, ClearingEmptiesEveryKindOfControl)
{
    // The clock is fixed because a cleared date field goes to today, not to blank.
    setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    QWidget ventana;
    auto* capa = new QVBoxLayout(&ventana);
    auto* caja = new QLineEdit(QStringLiteral("texto"));
    auto* fecha = new QDateEdit(QDate(2001, 1, 1));
    auto* opcion = new QRadioButton;
    auto* casilla = new QCheckBox;
    auto* grid = new fpSpread;
    for (QWidget* w : std::initializer_list<QWidget*>{caja, fecha, opcion, casilla, grid})
        capa->addWidget(w);
    // Qt does not let the checked button of an auto-exclusive group be unchecked directly, so
    // clearing has to lift that property for a moment; the check below makes sure it is put back.
    opcion->setChecked(true);
    casilla->setChecked(true);
    grid->setMaxCols(2);
    grid->setMaxRows(5);
    Globals::LimpiarControles(&ventana);
    EXPECT_EQ(caja->text(), "");
    EXPECT_EQ(fecha->date(), QDate(2024, 3, 15));
    EXPECT_FALSE(opcion->isChecked());
    EXPECT_TRUE(opcion->autoExclusive());
    EXPECT_EQ(casilla->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->MaxRows(), 0);
}

// The picture printed on one page of a PDF, checked with poppler's tools.
class ImpresionTest : public ZviTest {
protected:
    // Returns the program's output, or an empty string when it does not start, takes over 30
    // seconds or exits with an error. A program that prints nothing also gives an empty string, so
    // pdftoppm is judged by the image it writes.
    static QString correr(const QString& programa, const QStringList& args)
    {
        QProcess p;
        p.start(programa, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    TempFolder carpeta;
};

TEST_F(ImpresionTest, ThePictureFillsThePageWidthWithTheLabelsProportions)
{
    QImage dibujo(200, 100, QImage::Format_RGB32);
    dibujo.fill(Qt::red);
    QLabel etiqueta;
    etiqueta.resize(400, 200); // 2:1, wider than an A4 page
    etiqueta.setPixmap(QPixmap::fromImage(dibujo));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the page's corner is also the picture's corner, so points 2% in from the
    // edges can be expected to be red.
    impresora.setPageMargins(QMarginsF(0, 0, 0, 0));
    const QString pdf = carpeta.file(QStringLiteral("talon.pdf"));
    impresora.setOutputFileName(pdf);
    ASSERT_TRUE(Globals::blnAjustarImagen(impresora, &etiqueta));

    // The printer object is still alive here, so the PDF must already be complete when
    // blnAjustarImagen returns.
    const QString info = correr(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo";
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();

    const QString base = carpeta.file(QStringLiteral("pagina"));
    correr(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), pdf, base});
    const QImage pagina(base + QStringLiteral(".png"));
    ASSERT_FALSE(pagina.isNull());
    // Takes a position as fractions of the page, from 0 to 1; the minus one keeps 1 on the last
    // pixel.
    auto rojo = [&](double fx, double fy) {
        const QColor c = pagina.pixelColor(int(fx * (pagina.width() - 1)), int(fy * (pagina.height() - 1)));
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    // Full width from the top-left corner, half the width high.
    const double altoRelativo = 0.5 * 210.0 / 297.0;
    // The picture should end at 0.5 * 210 / 297, about 0.354 of the page height. The samples at
    // about 0.318 and 0.424 lie on either side of that edge, and the last one is near the foot of
    // the page.
    EXPECT_TRUE(rojo(0.02, 0.02));
    EXPECT_TRUE(rojo(0.98, altoRelativo * 0.9));
    EXPECT_FALSE(rojo(0.5, altoRelativo * 1.2));
    EXPECT_FALSE(rojo(0.5, 0.9));
}

TEST_F(ImpresionTest, NoPictureIsAFailure)
{
    // The label has a size but no pixmap; both it and a null label must give false.
    QLabel vacia;
    vacia.resize(100, 50);
    QPrinter impresora;
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(carpeta.file(QStringLiteral("vacio.pdf")));
    EXPECT_FALSE(Globals::blnAjustarImagen(impresora, &vacia));
    EXPECT_FALSE(Globals::blnAjustarImagen(impresora, nullptr));
}

} // namespace
