// Whether a delivery takes the clerk along, probed from the ways he can
// leave the cell a delivery put him on and come back, scroll sideways or
// work outside the grid.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "VentanaTest.h"
#include "fpSpread.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

namespace {

class CapturaSiguiendoLaLectora : public AltasMasivasFixture {
protected:
    void abrir()
    {
        w = std::make_unique<FrmAltasMasivas>();
        w->show();
        QApplication::processEvents();
    }
    void entregar(int numero)
    {
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
        lectora()->documento(lecturaCLI004(num));
        entregarPendientes();
    }
    void clic(int col, int fila)
    {
        const QPoint p = grid()->visualRect(grid()->model()->index(fila - 1, col - 1)).center();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(CapturaSiguiendoLaLectora, BackOnTheCellAnEarlierDeliveryLeftHimOnButNotTheLastRowHeDoesNotFollow)
{
    abrir();
    entregar(901);
    const int suya = grid()->MaxRows();
    ASSERT_EQ(grid()->ActiveRow(), suya);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    // Away to another row: the next delivery only appends.
    clic(AltaMasiva::ColImporte, 1);
    entregar(902);
    ASSERT_EQ(grid()->ActiveRow(), 1);
    // Back on the account of the row the first delivery left him on, no
    // longer the last one.
    clic(AltaMasiva::ColCuenta, suya);
    ASSERT_EQ(grid()->ActiveRow(), suya);
    ASSERT_LT(suya, grid()->MaxRows());
    entregar(903);
    EXPECT_EQ(grid()->ActiveRow(), suya) << "a delivery took the cursor from a row that is not the last";
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
}

TEST_F(CapturaSiguiendoLaLectora, TheGridScrolledSidewaysWhileFollowingStaysWhereHeScrolledIt)
{
    abrir();
    entregar(911);
    const int fila = grid()->ActiveRow();
    QScrollBar* barra = grid()->horizontalScrollBar();
    ASSERT_GT(barra->maximum(), 0) << "the grid is wider than the window";
    // The scroll bar's track clicked right of its handle, the cursor left where it was.
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(barra->width() - barra->height() - 4, barra->height() / 2));
    QApplication::processEvents();
    const int x = grid()->horizontalHeader()->offset();
    ASSERT_GT(x, 0) << "he scrolled sideways";
    entregar(912);
    EXPECT_EQ(grid()->horizontalHeader()->offset(), x) << "the columns shown stay";
    EXPECT_EQ(grid()->ActiveRow(), fila);
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    EXPECT_EQ(grid()->MaxRows(), fila + 1);
}

TEST_F(CapturaSiguiendoLaLectora, ADeliveryLeavesTheFocusOnTheOptionHeClicked)
{
    abrir();
    entregar(921);
    QTest::mouseClick(w->ChkImporte, Qt::LeftButton, {}, QPoint(8, w->ChkImporte->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(w->ChkImporte->isChecked());
    ASSERT_EQ(QApplication::focusWidget(), w->ChkImporte);
    entregar(922);
    EXPECT_EQ(QApplication::focusWidget(), w->ChkImporte) << "the focus went where he did not put it";
    EXPECT_TRUE(w->ChkImporte->isChecked());
}

TEST_F(CapturaSiguiendoLaLectora, ADeliveryLeavesTheCustomerListHeIsTypingIntoOpen)
{
    abrir();
    const int filas = grid()->MaxRows();
    grid()->SetActiveCell(AltaMasiva::ColNombre, 1);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_F2);
    QApplication::processEvents();
    auto* e = grid()->findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor"));
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QStringLiteral("fer"));
    QApplication::processEvents();
    ASSERT_NE(e->completer(), nullptr);
    ASSERT_TRUE(e->completer()->popup()->isVisible());
    entregar(931);
    EXPECT_TRUE(grid()->EditMode());
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->text(), QStringLiteral("fer"));
    EXPECT_FALSE(e->hasSelectedText());
    EXPECT_TRUE(e->completer()->popup()->isVisible()) << "the list he is choosing from closed";
    EXPECT_EQ(grid()->ActiveRow(), 1);
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColNombre));
    QTest::keyClick(e, Qt::Key_N);
    QApplication::processEvents();
    EXPECT_EQ(e->text(), QStringLiteral("fern"));
    e->completer()->popup()->hide();
    QTest::keyClick(e, Qt::Key_Escape);
    entregarPendientes();
    EXPECT_EQ(grid()->MaxRows(), filas + 1) << "the delivery is a row";
}

TEST_F(CapturaSiguiendoLaLectora, AReaderErrorBoxWithADeliveryWaitingBehindItLeavesHimFollowing)
{
    abrir();
    entregar(941);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
    const int filas = grid()->MaxRows();
    MsgBox::nextAnswer([this](const MsgBox::Shown&) {
        const QString num = QStringLiteral("0000942");
        escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
        lectora()->documento(lecturaCLI004(num));
        return vb::vbOK;
    });
    lectora()->error(7, QStringLiteral("Atasco"));
    entregarPendientes();
    EXPECT_EQ(MsgBox::shown().size(), 1);
    ASSERT_EQ(grid()->MaxRows(), filas + 1) << "the read that waited behind the box is a row";
    EXPECT_EQ(grid()->ActiveRow(), filas + 1) << "a box is nothing he did: he still follows";
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    entregar(943);
    EXPECT_EQ(grid()->ActiveRow(), filas + 2);
}

TEST_F(CapturaSiguiendoLaLectora, AfterDeletingTheLastReadRowHeFollowsFromTheRowLeftLast)
{
    abrir();
    entregar(951);
    entregar(952);
    const int filas = grid()->MaxRows();
    ASSERT_EQ(grid()->ActiveRow(), filas);
    grid()->setFocus();
    MsgBox::nextAnswer([](const MsgBox::Shown&) { return vb::vbYes; });
    QTest::keyClick(grid(), Qt::Key_Delete);
    entregarPendientes();
    ASSERT_EQ(grid()->MaxRows(), filas - 1);
    ASSERT_EQ(grid()->ActiveRow(), filas - 1);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    entregar(953);
    EXPECT_EQ(grid()->ActiveRow(), filas) << "on the account of the last read row, he follows";
}
