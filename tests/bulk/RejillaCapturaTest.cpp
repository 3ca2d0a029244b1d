// The capture grid as the clerk sees it: what Enter on it does, where the
// valid-codes panel opens, and the one mark of the active cell.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "Capturas.h"
#include "Coleccion.h"
#include "DigitosControl.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives the bulk capture window with keys, clicks, wheel notches and delivered reads, then checks
// the active cell, the painted mark, the codes panel and the stored row. The helpers count columns
// and rows from 1, as the grid does, and celdaEnVista() turns those numbers into pixels for the
// clicks, the panel checks and the colour sampling. A test calls abrir() before it uses them,
// because they work on the window it opens. The key, mouse and wheel helpers end by processing
// events, so the next check sees the settled state.
class RejillaCaptura : public AltasMasivasFixture {
protected:
    /// A good read of customer CLI004's account, with its two scans.
    Coleccion entrega(int numero) const
    {
        // Pads the number with zeros to seven digits: 12 becomes "0000012".
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, num, 60, qRgb(240, 240, 200), qRgb(240, 240, 200));
        return lecturaCLI004(num);
    }
    void entregar(int desde, int cuantas)
    {
        // The reads are all handed to the reader first and then delivered together: entregar(5, 1)
        // brings number 5 alone, entregar(1, 18) numbers 1 to 18.
        for (int i = desde; i < desde + cuantas; ++i)
            lectora()->documento(entrega(i));
        entregarPendientes();
    }
    void tecla(Qt::Key k)
    {
        // While a cell is being edited the focus is on its editor, not on the grid, so the key
        // goes to whatever has the focus. The grid is the fallback when nothing has it.
        QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : grid();
        QTest::keyClick(destino, k);
        QApplication::processEvents();
    }
    // The model counts from 0, so column 3 of row 2 is index(1, 2). The rectangle is in viewport
    // coordinates and moves as the grid scrolls, so take it again after a scroll.
    QRect celdaEnVista(int col, int fila) const { return grid()->visualRect(grid()->model()->index(fila - 1, col - 1)); }
    void clic(int col, int fila, Qt::KeyboardModifiers teclas = {})
    {
        // The cell must be scrolled into view beforehand, or its centre falls outside the
        // viewport.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, teclas, celdaEnVista(col, fila).center());
        QApplication::processEvents();
    }
    /// A press on the header of row `fila`, or a double click as a hand
    /// makes it: press, release, double click, release.
    void cabecera(int fila, bool doble = false)
    {
        QHeaderView* h = grid()->verticalHeader();
        // sectionViewportPosition() allows for scrolling. A section at 40 that is 20 high is
        // pressed at y = 50.
        const QPoint p(h->width() / 2, h->sectionViewportPosition(fila - 1) + h->sectionSize(fila - 1) / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        if (doble) {
            QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        }
        QApplication::processEvents();
    }
    /// The cell (col, row) in the window's coordinates.
    QRect celdaEnVentana(int col, int fila) const
    {
        const QRect r = celdaEnVista(col, fila);
        // The size stays as it is and the corner is moved from the viewport to the window, so the
        // result can be compared with the panel's geometry.
        return QRect(grid()->viewport()->mapTo(w.get(), r.topLeft()), r.size());
    }
    /// The shown cells painted in the selection colour, as "col,row".
    QStringList celdasMarcadas() const
    {
        const QImage img = grid()->viewport()->grab().toImage();
        const QColor marca = grid()->palette().color(QPalette::Highlight);
        QStringList r;
        const QRect vista = grid()->viewport()->rect();
        for (int f = 1; f <= grid()->MaxRows(); ++f)
            for (int c = 1; c <= AltaMasiva::ColBoton; ++c) {
                const QRect celda = celdaEnVista(c, f);
                // One pixel stands for the cell, 3 in from its right and top edges: right 99 and
                // top 40 give (96, 43). Hidden columns, cells under 8 wide and points outside the
                // view are skipped, so a marked cell scrolled out of sight is not listed.
                const QPoint p(celda.right() - 3, celda.top() + 3);
                if (grid()->isColumnHidden(c - 1) || celda.width() < 8 || !vista.contains(p))
                    continue;
                // The three channel differences are added up and must stay below 24: 7 + 7 + 7 =
                // 21 counts as marked, 8 + 8 + 8 = 24 does not.
                const QColor px = img.pixelColor(p);
                // The style shades the focused cell a little.
                if (std::abs(px.red() - marca.red()) + std::abs(px.green() - marca.green())
                        + std::abs(px.blue() - marca.blue())
                    < 24)
                    r << QStringLiteral("%1,%2").arg(c).arg(f);
            }
        return r;
    }
    /// One notch of the wheel over the grid at `p` (negative: down).
    void rueda(const QPoint& p, int angulo)
    {
        QWidget* vista = grid()->viewport();
        // An angle of 120 is one notch in Qt. The pixel delta is left empty, as with an ordinary
        // mouse wheel.
        QWheelEvent e(p, vista->mapToGlobal(p), QPoint(), QPoint(0, angulo), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista, &e);
        QApplication::processEvents();
    }
    // Same "col,row" form as celdasMarcadas(), so the two can be compared as text.
    QString activa() const { return QStringLiteral("%1,%2").arg(grid()->ActiveCol()).arg(grid()->ActiveRow()); }
};

} // namespace

TEST_F(RejillaCaptura, EnterOnTheGridPressesNoButton)
{
    // The lambdas reach the window through this when they run, so each acts on the one abrir() has
    // just opened for its own case.
    const struct Caso {
        const char* nombre;
        std::function<void()> antes;
    } casos[] = {
        {"on the account, nothing before", [] {}},
        {"after the image toggle was clicked twice",
         [this] {
             // Two clicks bring the toggle back to where it began, which the check for "ANV" below
             // relies on.
             QTest::mouseClick(w->cmdVerTalon, Qt::LeftButton);
             QTest::mouseClick(w->cmdVerTalon, Qt::LeftButton);
         }},
        {"after the enlargement was clicked", [this] { QTest::mouseClick(w->cmdAmpliarTalon, Qt::LeftButton); }},
        {"on the amount, reached with the arrows",
         [this] {
             for (int i = 0; i < 5; ++i)
                 tecla(Qt::Key_Right);
         }},
        {"after a click on the second row's number", [this] { clic(AltaMasiva::ColNumDoc, 2); }},
        {"ending an amount being typed",
         [this] {
             grid()->SetActiveCell(AltaMasiva::ColImporte, 2);
             tecla(Qt::Key_7);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        grid()->setFocus();
        c.antes();
        ASSERT_EQ(w->cmdVerTalon->property("Tag").toString(), QStringLiteral("ANV"));
        ASSERT_TRUE(grid()->isAncestorOf(QApplication::focusWidget()) || grid()->hasFocus());
        const QString donde = activa();
        // The spies are set after antes() has run, so the clicks a case makes on purpose are not
        // counted.
        std::vector<std::unique_ptr<QSignalSpy>> pulsados;
        const QList<QPushButton*> botones = w->findChildren<QPushButton*>();
        for (QPushButton* b : botones)
            pulsados.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
        // Return and the keypad's Enter are different keys to Qt, so both are tried.
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Enter);
        for (std::size_t i = 0; i < pulsados.size(); ++i)
            EXPECT_EQ(pulsados[i]->count(), 0) << botones[int(i)]->objectName().toStdString();
        EXPECT_EQ(w->cmdVerTalon->property("Tag").toString(), QStringLiteral("ANV")) << "the front stays on view";
        EXPECT_FALSE(w->Picture1->isHidden());
        EXPECT_TRUE(w->Picture2->isHidden());
        EXPECT_EQ(activa(), donde);
        EXPECT_EQ(lectora()->lecturas, 0);
        w.reset();
    }
}

TEST_F(RejillaCaptura, TheCodesPanelOpensBelowTheActiveRow)
{
    const struct Caso {
        const char* nombre;
        int fila;
        std::function<void()> llegar;
    } casos[] = {
        {"right arrow on the first row", 1,
         [this] {
             grid()->SetActiveCell(AltaMasiva::ColDCNumDoc, 1);
             tecla(Qt::Key_Right);
         }},
        {"a click on the second row's code", 2, [this] { clic(AltaMasiva::ColCodDoc, 2); }},
        {"Tab on a row further down", 14,
         [this] {
             grid()->SetActiveCell(AltaMasiva::ColDCNumDoc, 14);
             // Row 14 may lie below the rows in sight when the list starts at row 1, so it is
             // scrolled into view before the panel is measured.
             grid()->ShowCell(AltaMasiva::ColDCNumDoc, 14);
             tecla(Qt::Key_Tab);
         }},
        {"the wheel after the code cell was reached", 5,
         [this] {
             grid()->SetActiveCell(AltaMasiva::ColDCNumDoc, 5);
             tecla(Qt::Key_Right);
             // The panel is already open when the rows scroll, so it has to follow its cell. Row 5
             // must still be in sight afterwards, as checked below.
             rueda(celdaEnVista(AltaMasiva::ColCodDoc, 5).center(), -120);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        entregar(1, 18);
        // Puts the cursor and the scroll in one known place, wherever the deliveries left them,
        // and off the code column, so that llegar() is what brings the cursor there.
        grid()->SetActiveCell(AltaMasiva::ColCuenta, 1);
        grid()->setTopRow(1);
        grid()->setFocus();
        c.llegar();
        ASSERT_EQ(grid()->ActiveCol(), AltaMasiva::ColCodDoc);
        ASSERT_EQ(grid()->ActiveRow(), c.fila);
        ASSERT_TRUE(grid()->IsCellVisible(AltaMasiva::ColCodDoc, c.fila));
        ASSERT_TRUE(w->picCodDocValidos->isVisible());
        const QRect celda = celdaEnVentana(AltaMasiva::ColCodDoc, c.fila);
        const QRect panel = w->picCodDocValidos->geometry();
        // QRect's bottom() is the last pixel inside, so a panel starting on that very pixel would
        // still overlap the cell. With the cell's bottom at 119, these checks together accept a
        // panel top of 120 to 122.
        EXPECT_FALSE(panel.intersects(celda)) << "the cell being typed stays in sight";
        EXPECT_GE(panel.top(), celda.bottom());
        EXPECT_LE(panel.top(), celda.bottom() + 3) << "just below the row";
        EXPECT_LT(panel.left(), celda.right()) << "under the code";
        EXPECT_GT(panel.right(), celda.left());
        w.reset();
    }
}

TEST_F(RejillaCaptura, OneMarkWhereTheCursorIs)
{
    abrir();
    entregar(1, 4);
    grid()->setFocus();
    const auto comprobar = [&](const char* paso) {
        SCOPED_TRACE(paso);
        // Compares with a list of exactly one cell, so it fails when no cell is marked, when two
        // are, or when the mark is not on the active cell.
        EXPECT_EQ(celdasMarcadas(), QStringList{activa()});
    };
    comprobar("the delivered rows, the clerk following");
    tecla(Qt::Key_Up);
    comprobar("up");
    tecla(Qt::Key_Left);
    comprobar("left");
    tecla(Qt::Key_Tab);
    comprobar("tab");
    clic(AltaMasiva::ColImporte, 2);
    comprobar("a click");
    tecla(Qt::Key_PageDown);
    comprobar("page down");
    tecla(Qt::Key_Home);
    comprobar("home");
    tecla(Qt::Key_Insert);
    comprobar("insert");
    tecla(Qt::Key_Up);
    comprobar("up out of the empty new row");
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Right);
    comprobar("back on the last row");
    entregar(5, 1);
    comprobar("a delivery");
    // Moves off the last row so that the next read arrives while the cursor is elsewhere.
    tecla(Qt::Key_Up);
    tecla(Qt::Key_Up);
    entregar(6, 1);
    comprobar("a delivery while the clerk is elsewhere");
    clic(AltaMasiva::ColImporte, 2);
    // In a Qt view a Ctrl+click can deselect the cell it hits, which would leave the active cell
    // without its mark.
    clic(AltaMasiva::ColImporte, 2, Qt::ControlModifier);
    comprobar("a Ctrl+click on the active cell");
    // Row 2 is active from the clicks above. A header press usually selects a whole row in Qt,
    // which would show here as several marked cells.
    cabecera(2);
    comprobar("a press on the active row's header");
    cabecera(4);
    comprobar("a press on another row's header");
    // Registered before the double click, so that the document window it opens is answered at once
    // and does not hold up the test.
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [](QDialog& d) { return int(d.result()); });
    cabecera(3, true);
    comprobar("after a row header's double click");
}

TEST_F(RejillaCaptura, CapturaCodigosValidos)
{
    abrir();
    entregar(1, 100);
    grid()->setTopRow(93);
    grid()->SetActiveCell(AltaMasiva::ColDCNumDoc, 98);
    grid()->setFocus();
    // Steps from ColDCNumDoc to the code column, which opens the panel, so the saved picture shows
    // it near the end of a long list.
    tecla(Qt::Key_Right);
    Capturas::guardar(w.get(), QStringLiteral("FrmAltasMasivasCodigos"));
}

// The codes panel floats over the rows below the code being typed: a click
// on it, as the window system delivers it, lands on the cell under it, and
// what he then types goes into that cell, never into the panel.
TEST_F(RejillaCaptura, AClickOnTheCodesPanelLandsOnTheCellUnderIt)
{
    abrir();
    entregar(1, 8);
    grid()->setTopRow(1);
    grid()->setFocus();
    clic(AltaMasiva::ColCodDoc, 2);
    ASSERT_TRUE(w->picCodDocValidos->isVisible());
    // A point of the panel over a shown row's amount, or its middle.
    const QRect panel = w->picCodDocValidos->geometry();
    QPoint punto = panel.center();
    // Starts at row 3 because the panel opens below row 2. The first amount whose centre the panel
    // covers is taken.
    for (int f = 3; f <= 8; ++f) {
        const QRect celda = celdaEnVentana(AltaMasiva::ColImporte, f);
        if (panel.contains(celda.center())) {
            punto = celda.center();
            break;
        }
    }
    // Looked up before the click, which moves the cursor and may change what is on show.
    const QModelIndex debajo = grid()->indexAt(grid()->viewport()->mapFrom(w.get(), punto));
    ASSERT_TRUE(debajo.isValid()) << "the panel lies over the rows";
    // Sent to the window rather than to the grid's viewport, so Qt itself picks the widget under
    // the point. A click sent straight to the viewport would bypass the panel and prove nothing.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, punto);
    QApplication::processEvents();
    EXPECT_EQ(grid()->ActiveRow(), debajo.row() + 1) << "the click stayed on the panel";
    EXPECT_EQ(grid()->ActiveCol(), debajo.column() + 1);
    EXPECT_TRUE(grid()->hasFocus() || grid()->isAncestorOf(QApplication::focusWidget()));
}

// A row already checked shows the incidences of what it holds as soon as
// the clerk tabs on from its account, amount or due date, although those
// cells are stored only when he leaves the row; it shows good once stored.
TEST_F(RejillaCaptura, TheIncidencesFollowTheAmountAsTheClerkTabsOnWithinTheRow)
{
    abrir();
    grid()->setFocus();
    // Keys go to the open editor, else to the grid.
    const auto pulsar = [&](int tecla) {
        // editor() is asked again for each key, because typing opens an editor and Return closes
        // it within a single teclear().
        QTest::keyClick(editor() ? static_cast<QWidget*>(editor()) : grid(), Qt::Key(tecla));
        QApplication::processEvents();
    };
    pulsar(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    const auto teclear = [&](const QString& texto) {
        // Works for digits and the comma, whose character codes equal their Qt::Key values: '7' is
        // 0x37, as is Qt::Key_7.
        for (const QChar c : texto)
            pulsar(c.toLatin1());
        pulsar(Qt::Key_Return);
        pulsar(Qt::Key_Tab);
    };
    const QString numero = QStringLiteral("7654321");
    // The control digits are computed from the same numbers that are typed, so they match them.
    // The calls follow the order of the columns, each Tab leading to the next cell, and end on the
    // amount.
    teclear(QStringLiteral("21000400") + Globals::strDigitosControl(QStringLiteral("21000400"), QStringLiteral("4000000055"))
            + QStringLiteral("4000000055"));
    teclear(numero);
    teclear(Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero));
    teclear(QStringLiteral("4200"));
    teclear(Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
    ASSERT_GT(id(fila), 0) << "stored as the number and codes were typed";
    const QString falta = QStringLiteral("Falta especificar el Importe");
    ASSERT_TRUE(celda(AltaMasiva::ColIncidencias, fila).contains(falta));
    ASSERT_TRUE(w->txtIncidencias->toPlainText().contains(falta));
    // Reads the database, not the grid, which may already show an amount not yet stored. Amounts
    // are kept in hundredths: 321,00 is stored as 32100.
    const auto importeGuardado = [&] {
        return consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {qint64(id(fila))})
            .value(0)
            .toLongLong();
    };

    teclear(QStringLiteral("321,00"));
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColFechaVto));
    EXPECT_EQ(celda(AltaMasiva::ColIncidencias, fila), QString());
    EXPECT_EQ(w->txtIncidencias->toPlainText(), QString());
    EXPECT_EQ(importeGuardado(), 0) << "the amount waits for the row to be left";
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, fila), QStringLiteral("E")) << "not shown good before it is stored";

    // Leaving the row is what stores the amount and turns its state from "E" to "B".
    pulsar(Qt::Key_Up);
    EXPECT_EQ(importeGuardado(), 32100);
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, fila), QStringLiteral("B"));

    // Emptied again in the stored good row: the incidence is back at once.
    pulsar(Qt::Key_Down);
    ASSERT_NE(empezarATeclear(grid(), AltaMasiva::ColImporte, fila, QString()), nullptr);
    pulsar(Qt::Key_Return);
    pulsar(Qt::Key_Tab);
    EXPECT_TRUE(celda(AltaMasiva::ColIncidencias, fila).contains(falta)) << celda(AltaMasiva::ColIncidencias, fila).toStdString();
    EXPECT_TRUE(w->txtIncidencias->toPlainText().contains(falta));
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, fila), QStringLiteral("E"));
    // The emptied amount is still pending because the row has not been left, so the database keeps
    // the earlier 32100 while the grid already shows the incidence.
    EXPECT_EQ(importeGuardado(), 32100);
    EXPECT_TRUE(shown().isEmpty());
}
