// The pointer over the program's other windows and the grid of bulk capture
// under them: what the hand did there, seen once the grid is uncovered or
// entered, is aiming or watching as it would be over the cells.

#include "FrmAltasMasivas.h"

#include "PunteroRejillaFixture.h"
#include "EntradaX.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "VentanaTest.h"
#include "fpSpread.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

class SondaPunteroPrograma : public PunteroSobreRejilla {
protected:
    /// A window of the program laid over the whole grid.
    static void sobreLaRejilla(QWidget& encima, const fpSpread* g)
    {
        encima.setGeometry(QRect(g->mapToGlobal(QPoint(0, 0)), g->size()));
        encima.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&encima));
    }
    /// The next read selected the new row (true) or left his cursor and
    /// the rows shown (false).
    bool seguida(int numero)
    {
        const int activa = grid()->ActiveRow();
        const int arriba = desplazamiento();
        entregar(numero);
        const bool siguio = grid()->ActiveRow() == grid()->MaxRows() && grid()->ActiveRow() != activa;
        if (!siguio) {
            EXPECT_EQ(grid()->ActiveRow(), activa);
            EXPECT_EQ(desplazamiento(), arriba);
        }
        return siguio;
    }
    void cerrar()
    {
        w.reset();
        punteroFuera();
    }
    /// His hand rests over the cells, a window of the program comes over
    /// them, his hand goes `filas` rows down over it and rests, goes away
    /// and comes back there just now; the window goes.
    void volverJustoAhora(int filas)
    {
        abrir();
        int numero = 3101;
        for (int i = 0; i < 4; ++i)
            entregar(numero++);
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        const int fila = grid()->rowHeight(0);
        entra(ventana, sobreCeldas());
        reposa();
        const QPoint reposo = sobreCeldas(filas * fila);
        {
            QWidget encima;
            sobreLaRejilla(encima, grid());
            sale(ventana);
            entra(encima.windowHandle(), sobreCeldas());
            mueve(encima.windowHandle(), reposo);
            reposa();
            mueve(encima.windowHandle(), sobreCeldas(2 * fila));
            Reloj::avanzar(100);
            mueve(encima.windowHandle(), reposo);
            Reloj::avanzar(100);
        }
        QApplication::processEvents();
        entra(ventana, reposo);
        EXPECT_TRUE(grid()->PunteroApuntando(1500)) << "his hand moved 100 ms ago";
        EXPECT_FALSE(seguida(numero++)) << "a read took the rows from under his aim";
        EXPECT_TRUE(MsgBox::shown().isEmpty());
    }
};

} // namespace

// His hand over another window of the program laid over the grid moves
// away and back, just now, to a place where it rested over that window.
// The window then goes: the hand just moved, he aims.
TEST_F(SondaPunteroPrograma, AHandBackJustNowWhereItRestedOverAnotherWindowAimsOnceItGoes)
{
    volverJustoAhora(1);
}

// As above, the place being the one where it rested over the cells before
// the window came.
TEST_F(SondaPunteroPrograma, AHandBackJustNowWhereItRestedOverTheCellsAimsOnceTheWindowOverThemGoes)
{
    volverJustoAhora(0);
}

// A dialog of the program shown over the grid under his hand at rest, then
// closed with Esc: his hand never moved, he still follows the reads.
TEST_F(SondaPunteroPrograma, ADialogClosedByAKeyOverAHandAtRestLeavesHimFollowing)
{
    abrir();
    int numero = 3201;
    entregar(numero++);
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    const QPoint donde = sobreCeldas(grid()->rowHeight(0));
    entra(ventana, sobreCeldas());
    mueve(ventana, donde);
    reposa();
    ASSERT_TRUE(seguida(numero++));
    {
        QDialog dialogo;
        auto* caja = new QLineEdit(&dialogo);
        sobreLaRejilla(dialogo, grid());
        dialogo.activateWindow();
        caja->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), caja);
        sale(ventana);
        entra(dialogo.windowHandle(), donde);
        Reloj::avanzar(200);
        EntradaX::pulsar(Qt::Key_Escape);
        ASSERT_FALSE(dialogo.isVisible()) << "Esc closed it";
    }
    w->activateWindow();
    QApplication::processEvents();
    entra(ventana, donde);
    EXPECT_FALSE(grid()->PunteroApuntando(1500));
    EXPECT_TRUE(seguida(numero++)) << "his hand rested: he watches the read come";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// A window of another program over the grid goes. The program never saw
// the hand over it: at the place it last saw the pointer, nothing moved; at
// another place, the pointer came there just now as far as it knows.
TEST_F(SondaPunteroPrograma, AnotherProgramsWindowThatGoesAimsOnlyWhereThePointerWasNotSeen)
{
    struct Caso {
        const char* que;
        int filas; // rows below the place it rested over the cells
        bool apunta;
    };
    const Caso casos[] = {
        {"came over the hand at rest and went", 0, false},
        {"the hand went a row down over it and rested", 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        abrir();
        int numero = 3301;
        entregar(numero++);
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        entra(ventana, sobreCeldas());
        reposa();
        sale(ventana);
        const QPoint donde = sobreCeldas(c.filas * grid()->rowHeight(0));
        QCursor::setPos(donde);
        reposa();
        entra(ventana, donde);
        EXPECT_EQ(grid()->PunteroApuntando(1500), c.apunta);
        EXPECT_EQ(seguida(numero++), !c.apunta);
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        cerrar();
    }
}

// A drag that starts on another window of the program and ends over the
// cells, the button held there a while and let go: the grid learns of it
// as X gives it the pointer after the release. A button just used is his
// hand at work: the next read leaves his cursor and rows.
TEST_F(SondaPunteroPrograma, ADragFromAnotherWindowLetGoOverTheCellsAims)
{
    abrir();
    int numero = 3401;
    entregar(numero++);
    for (int i = 0; i < 3; ++i)
        entregar(numero++);
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    QWidget encima;
    const QRect celdas(grid()->viewport()->mapToGlobal(QPoint(0, 0)), grid()->viewport()->size());
    encima.setGeometry(celdas.left(), celdas.top(), celdas.width(), celdas.height() / 4);
    encima.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&encima));
    QWindow* otra = encima.windowHandle();
    const QPoint inicio = celdas.topLeft() + QPoint(30, 5);
    entra(otra, inicio);
    reposa();
    boton(otra, inicio, QEvent::MouseButtonPress);
    const QPoint fin = sobreCeldas(grid()->rowHeight(0));
    ASSERT_FALSE(encima.geometry().contains(fin));
    mueve(otra, fin, Qt::LeftButton);
    reposa();
    boton(otra, fin, QEvent::MouseButtonRelease);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    sale(otra);
    entra(ventana, fin);
    EXPECT_TRUE(grid()->PunteroApuntando(1500)) << "he let the button go just now over the cells";
    EXPECT_FALSE(seguida(numero++)) << "a read took the rows from under his drag";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// The wheel turned over another window of the program laid over the grid,
// his hand otherwise at rest; the window goes: the grid's rows were never
// under the wheel, he watches.
TEST_F(SondaPunteroPrograma, TheWheelOverAnotherWindowOverTheGridLeavesHimFollowing)
{
    abrir();
    int numero = 3501;
    for (int i = 0; i < 25; ++i)
        entregar(numero++);
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    const QPoint donde = sobreCeldas();
    entra(ventana, donde);
    reposa();
    ASSERT_TRUE(seguida(numero++));
    {
        QWidget encima;
        sobreLaRejilla(encima, grid());
        sale(ventana);
        QWindow* otra = encima.windowHandle();
        entra(otra, donde);
        reposa();
        QWindowSystemInterface::handleWheelEvent(otra, otra->mapFromGlobal(QPointF(donde)), QPointF(donde), QPoint(),
                                                 QPoint(0, 120));
        QWindowSystemInterface::flushWindowSystemEvents();
        QApplication::processEvents();
    }
    QApplication::processEvents();
    entra(ventana, donde);
    EXPECT_FALSE(grid()->PunteroApuntando(1500));
    EXPECT_TRUE(seguida(numero++)) << "his hand rested: he watches the read come";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// The time of day set forward an hour just after his pointer moved over
// the cells: it aims for the moment after the move, no longer and no less.
TEST_F(SondaPunteroPrograma, AClockSetForwardKeepsAMovingHandAimingForTheMomentOnly)
{
    abrir();
    int numero = 3601;
    for (int i = 0; i < 3; ++i)
        entregar(numero++);
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    entra(ventana, sobreCeldas());
    mueve(ventana, sobreCeldas(grid()->rowHeight(0)));
    Reloj::fijar(Reloj::ahora().addSecs(3600));
    Reloj::avanzar(1000);
    EXPECT_TRUE(grid()->PunteroApuntando(1500)) << "moved a second ago";
    EXPECT_FALSE(seguida(numero++));
    Reloj::avanzar(600);
    EXPECT_FALSE(grid()->PunteroApuntando(1500)) << "at rest for the moment";
    EXPECT_TRUE(seguida(numero++));
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// Another window of the program with a grid of its own laid over bulk
// capture's; his hand over it rests or just moved, and it goes: the grid
// under it is told what the hand did over the other grid.
TEST_F(SondaPunteroPrograma, AnotherGridOverBulkCaptureTellsWhatTheHandDidThereOnceItGoes)
{
    struct Caso {
        const char* que;
        int reposoMs; // since his last move over the other grid
        bool apunta;
    };
    const Caso casos[] = {
        {"rested over the other grid", 3000, false},
        {"moved over the other grid just now", 200, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        abrir();
        int numero = 3701;
        for (int i = 0; i < 3; ++i)
            entregar(numero++);
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        entra(ventana, sobreCeldas());
        reposa();
        const QPoint donde = sobreCeldas(grid()->rowHeight(0));
        {
            fpSpread otraRejilla;
            otraRejilla.setMaxCols(3);
            otraRejilla.setMaxRows(40);
            sobreLaRejilla(otraRejilla, grid());
            sale(ventana);
            QWindow* otra = otraRejilla.windowHandle();
            entra(otra, sobreCeldas());
            mueve(otra, donde);
            EXPECT_TRUE(otraRejilla.PunteroApuntando(1500));
            Reloj::avanzar(c.reposoMs);
        }
        QApplication::processEvents();
        entra(ventana, donde);
        EXPECT_EQ(grid()->PunteroApuntando(1500), c.apunta);
        EXPECT_EQ(seguida(numero++), !c.apunta);
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        cerrar();
    }
}
