// Whether a delivery takes the clerk along: only while he follows the
// reader. Every other way he moves, scrolls, aims or works (the ways out of
// the cell a delivery put him on and back, the columns scrolled, an option
// clicked, a list open, the pointer over the grid, a row worked on) keeps
// him, the rows he sees and his next click where they are.

#include "FrmAltasMasivas.h"

#include "../entry/TeclasX.h"

#include "PunteroRejillaFixture.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "OrigenTeclas.h"
#include "Reloj.h"
#include "VentanaTest.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

class CapturaSiguiendoLaLectora : public PunteroSobreRejilla {
protected:
    /// A failed read, number `n`, with its error scans.
    void entregarFallida(int n)
    {
        for (const char* lado : {"ERRANV", "ERRREV"}) {
            QFile f(QDir(rutaImagenes).filePath(QLatin1String(lado) + QString::number(n) + QStringLiteral(".TIF")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(tiff(80, qRgb(250, 250, 250)));
        }
        Coleccion d;
        d.Add(n, QStringLiteral("IDERR"));
        d.Add(QStringLiteral("Lectura incorrecta"), QStringLiteral("Descripcion"));
        lectora()->documento(d);
        entregarPendientes();
    }
    QPoint centro(int col, int fila) const
    {
        return grid()->visualRect(grid()->model()->index(fila - 1, col - 1)).center();
    }
    void clic(int col, int fila)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centro(col, fila));
        QApplication::processEvents();
    }
    /// A key where the focus is.
    void tecla(Qt::Key k)
    {
        QTest::keyClick(static_cast<QWidget*>(nullptr), k);
        QApplication::processEvents();
    }
    void teclear(const QString& texto)
    {
        for (const QChar c : texto)
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
        QApplication::processEvents();
    }
    /// The rows shown, as the pixel of the sheet at the top of the grid.
    int desplazamiento() const { return grid()->verticalHeader()->offset(); }
    static qint64 importe(double id)
    {
        return consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {qint64(id)})
            .value(0)
            .toLongLong();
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
    auto* e = empezarATeclear(grid(), AltaMasiva::ColNombre, 1, QStringLiteral("fer"));
    ASSERT_NE(e, nullptr);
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
    EXPECT_EQ(grid()->MaxRows(), filas) << "the read waits for what he does after the box";
    dejarPasar(Comunica::kMomentoMs);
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
    // He answered the question and lets his moment pass.
    dejarPasar(Comunica::kMomentoMs);
    entregar(953);
    EXPECT_EQ(grid()->ActiveRow(), filas) << "on the account of the last read row, he follows";
}

TEST_F(CapturaSiguiendoLaLectora, ADeliveryBetweenHisAimAndHisClickMovesNeitherTheRowsNorWhereHisClickLands)
{
    const struct {
        const char* nombre;
        /// The pointer moved over the grid onto the row he aims at, or a
        /// button held down on the cell he is on.
        bool mover;
    } casos[] = {{"a button held on his cell", false}, {"the pointer moved onto the row he aims at", true}};
    int numero = 1001;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        for (int i = 0; i < 16; ++i)
            entregar(numero++);
        ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he follows the reader";
        const int arriba = desplazamiento();
        const int fila = c.mover ? grid()->MaxRows() - 2 : grid()->MaxRows();
        const int col = c.mover ? int(AltaMasiva::ColImporte) : int(AltaMasiva::ColCuenta);
        const QPoint punto = centro(col, fila);
        const double idApuntado = id(fila);
        // Through the window system, as his hand does it.
        const QPoint enVentana = grid()->viewport()->mapTo(w.get(), punto);
        if (c.mover)
            QTest::mouseMove(grid()->viewport(), punto);
        else
            QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, enVentana);

        entregar(numero++);

        EXPECT_EQ(desplazamiento(), arriba) << "the rows moved under his hand";
        EXPECT_EQ(grid()->rowAt(punto.y()) + 1, fila);
        if (c.mover)
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, punto);
        else
            QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, enVentana);
        QApplication::processEvents();
        ASSERT_EQ(grid()->ActiveRow(), fila) << "his click landed on another row";
        ASSERT_EQ(grid()->ActiveCol(), col);
        if (c.mover) {
            // The amount he types lands in the document he aimed at.
            tecla(Qt::Key_F2);
            QLineEdit* e = nullptr;
            for (QLineEdit* abierto : grid()->findChildren<QLineEdit*>(QStringLiteral("fpSpreadEditor")))
                if (abierto->isVisible())
                    e = abierto;
            ASSERT_NE(e, nullptr);
            e->selectAll();
            teclear(QStringLiteral("77,00"));
            tecla(Qt::Key_Return);
            tecla(Qt::Key_Up);
            EXPECT_EQ(importe(idApuntado), 7700);
            EXPECT_EQ(importe(id(grid()->MaxRows())), 25000) << "the read amount was typed over";
        }
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        w.reset();
        punteroFuera();
    }
}

TEST_F(CapturaSiguiendoLaLectora, APointerAtRestOverTheCellsKeepsTheRowsStillOnceHeFollowedFromIt)
{
    abrir();
    int numero = 1201;
    for (int i = 0; i < 2; ++i)
        entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he follows the reader";
    // He clicks the last read's amount; a read comes; he clicks the account
    // of that new last row and leaves his hand there.
    QTest::mouseMove(grid()->viewport(), centro(AltaMasiva::ColImporte, grid()->MaxRows()));
    clic(AltaMasiva::ColImporte, grid()->MaxRows());
    entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows() - 1);
    QTest::mouseMove(grid()->viewport(), centro(AltaMasiva::ColCuenta, grid()->MaxRows()));
    clic(AltaMasiva::ColCuenta, grid()->MaxRows());
    entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "back on the last read's account he follows";
    ASSERT_TRUE(grid()->PunteroSobreCelda(AltaMasiva::ColCuenta, grid()->MaxRows() - 1));
    const QPoint punto = grid()->viewport()->mapFromGlobal(QCursor::pos());
    ASSERT_TRUE(grid()->viewport()->rect().contains(punto));
    const int bajoPuntero = grid()->rowAt(punto.y());
    const int arriba = desplazamiento();
    const int activa = grid()->ActiveRow();

    entregar(numero++);

    EXPECT_EQ(desplazamiento(), arriba) << "the rows moved under his resting hand";
    EXPECT_EQ(grid()->rowAt(punto.y()), bajoPuntero);
    EXPECT_EQ(grid()->ActiveRow(), activa);
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

TEST_F(CapturaSiguiendoLaLectora, EveryRowHeWorkedOnKeepsHimThereWhenHeComesBackToItsAccount)
{
    abrir();
    entregar(1101);
    const int suya = grid()->MaxRows();
    // He types in the delivered row (a key dropped with Esc), then works
    // on the first row with the customer picker over it.
    clic(AltaMasiva::ColImporte, suya);
    teclear(QStringLiteral("3"));
    tecla(Qt::Key_Escape);
    Ventanas::alAbrir(QStringLiteral("frmSelCliente"), [](QDialog& d) { return int(d.result()); });
    clic(AltaMasiva::ColBoton, 1);
    // Back on the account of the row he typed in, still the last one.
    clic(AltaMasiva::ColCuenta, suya);
    ASSERT_EQ(grid()->ActiveRow(), suya);
    ASSERT_EQ(grid()->MaxRows(), suya);

    entregar(1102);

    EXPECT_EQ(grid()->ActiveRow(), suya) << "a delivery took him from a row he worked on";
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown().first().text, QStringLiteral("frmSelCliente")) << "only the picker";
}

TEST_F(CapturaSiguiendoLaLectora, AFailedReadWhileHeFollowsIsStoredAsReadWithoutTheKeptAccount)
{
    abrir();
    // The account is kept: the option ticked, an account typed in a row of his own.
    QTest::mouseClick(w->ChkNumCuenta, Qt::LeftButton, {}, QPoint(8, w->ChkNumCuenta->height() / 2));
    ASSERT_TRUE(w->ChkNumCuenta->isChecked());
    grid()->setFocus();
    tecla(Qt::Key_Insert);
    teclear(QStringLiteral("21000400064000000055"));
    tecla(Qt::Key_Tab);
    ASSERT_FALSE(w->logica().mstrNumCuentaMantenida.isEmpty());
    // A read comes, and he goes back to following from its account.
    entregar(1201);
    clic(AltaMasiva::ColCuenta, grid()->MaxRows());
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());

    entregarFallida(7);
    const int fallida = grid()->MaxRows();
    ASSERT_EQ(grid()->ActiveRow(), fallida) << "he follows the reader";
    EXPECT_TRUE(celda(AltaMasiva::ColCuenta, fallida).isEmpty()) << "the kept account went into a read row";
    EXPECT_TRUE(celda(AltaMasiva::ColModificada, fallida).isEmpty());
    entregar(1202);

    ASSERT_GT(id(fallida), 0);
    EXPECT_TRUE(consulta(QStringLiteral("SELECT IdCuentaCliente FROM Talones WHERE IdTalon = ?"), {qint64(id(fallida))})
                    .value(0)
                    .isNull())
        << "the failed read was stored with the kept account";
    EXPECT_TRUE(celda(AltaMasiva::ColCuenta, fallida).isEmpty());
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

TEST_F(CapturaSiguiendoLaLectora, AFollowedReadFailingOnItsCodeLeavesTheCodesPanelClosedUnderHisAccount)
{
    abrir();
    entregar(1301);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
    const QString num = QStringLiteral("0001302");
    escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
    Coleccion d = lecturaCLI004(num);
    d.Remove(QStringLiteral("TipoDoc"));
    d.Add(QStringLiteral("1234"), QStringLiteral("TipoDoc"));
    lectora()->documento(d);
    entregarPendientes();

    const int f = grid()->MaxRows();
    ASSERT_EQ(celda(AltaMasiva::ColEstadoLinea, f), QStringLiteral("E")) << "the code fails";
    EXPECT_EQ(grid()->ActiveRow(), f);
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    EXPECT_FALSE(w->picCodDocValidos->isVisible()) << "the codes panel is up with the cursor on the account";
}

namespace {

/// Counts the paint events a widget gets.
class Pintadas : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

} // namespace

TEST_F(CapturaSiguiendoLaLectora, AskingWhetherHeFollowsLaysOutAndDrawsNothing)
{
    abrir();
    entregar(1401);
    QApplication::processEvents();
    Pintadas pintadas;
    grid()->viewport()->installEventFilter(&pintadas);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->logica().blnSiguiendoLectora());
    QApplication::processEvents();
    EXPECT_EQ(pintadas.n, 0) << "the grid was drawn again for a question";
    grid()->viewport()->removeEventFilter(&pintadas);
}

// A clerk who only watches, his hand left on the mouse with the pointer over
// the grid, sees each new row as it comes: a pointer still for a moment is
// no longer aiming. Moved again, it aims, and the rows stay under it.
TEST_F(CapturaSiguiendoLaLectora, APointerLeftRestingOverTheGridWatchesEachNewRowComeAndAMovedOneAims)
{
    abrir();
    int numero = 1301;
    entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he follows the reader";
    const QPoint punto = centro(AltaMasiva::ColImporte, 1);
    QTest::mouseMove(grid()->viewport(), punto);
    ASSERT_TRUE(grid()->PunteroEnCeldas());
    // His hand rests: a moment passes without a move.
    Reloj::avanzar(3000);
    const int primera = grid()->MaxRows();
    for (int i = 0; i < 20; ++i) {
        entregar(numero++);
        const int ultima = grid()->MaxRows();
        ASSERT_EQ(grid()->ActiveRow(), ultima) << "delivery " << i << ": the new row is not the one he sees";
        ASSERT_TRUE(grid()->IsCellVisible(AltaMasiva::ColCuenta, ultima)) << "delivery " << i << ": out of sight";
    }
    ASSERT_GT(grid()->TopRow(), 1) << "the rows came beyond the first screen";
    EXPECT_GT(grid()->MaxRows(), primera);
    // He moves the pointer to aim: the next delivery leaves the rows and his
    // cursor where they are.
    const int arriba = desplazamiento();
    const int activa = grid()->ActiveRow();
    QTest::mouseMove(grid()->viewport(), punto + QPoint(0, grid()->rowHeight(0)));
    entregar(numero++);
    EXPECT_EQ(desplazamiento(), arriba) << "the rows moved under his aim";
    EXPECT_EQ(grid()->ActiveRow(), activa);
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// He opens bulk capture with his hand resting on the mouse where its grid
// comes: the window system tells the grid the pointer is there, but his hand
// never moved. He watches the first read come: it is the row he is on, and
// the amount he types into it (five cells to the right of its account) goes
// into that read, not into the row the window opened on.
TEST_F(CapturaSiguiendoLaLectora, OpenedUnderAPointerAtRestTheFirstReadIsFollowedAndHisAmountGoesIntoIt)
{
    // Where the grid's empty cells come: the window opened once, the pointer away.
    abrir();
    const QPoint global = grid()->viewport()->mapToGlobal(QPoint(30, grid()->viewport()->height() - 10));
    w.reset();
    QCursor::setPos(global);
    QApplication::processEvents();
    abrir();
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    QWindowSystemInterface::handleEnterEvent<QWindowSystemInterface::SynchronousDelivery>(
        ventana, ventana->mapFromGlobal(QPointF(global)), QPointF(global));
    QApplication::processEvents();
    ASSERT_TRUE(grid()->PunteroEnCeldas());
    const qint64 primera = importe(grid()->GetText(AltaMasiva::ColIdTalon, 1).toDouble());
    entregar(1701);
    const int fila = grid()->MaxRows();
    ASSERT_EQ(grid()->ActiveRow(), fila) << "the read he watched come is not the row he is on";
    vistaLaLectura();
    for (int i = 0; i < 5; ++i)
        tecla(Qt::Key_Right);
    ASSERT_EQ(grid()->ActiveCol(), AltaMasiva::ColImporte);
    tecla(Qt::Key_F2);
    teclear(QStringLiteral("62"));
    w->close();
    EXPECT_EQ(consulta(QStringLiteral("SELECT Importe FROM Talones WHERE NumDoc = ?"), {QStringLiteral("0001701")})
                  .value(0)
                  .toLongLong(),
              6200);
    EXPECT_EQ(importe(grid()->GetText(AltaMasiva::ColIdTalon, 1).toDouble()), primera)
        << "his amount went into the row the window opened on";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// A read that comes while he moves the pointer into the grid only appends:
// it leaves the cursor and the rows as they were. Once his hand rests for a
// moment, he watches again, and each later read is selected and shown, with
// the reader feeding faster than the moment.
TEST_F(CapturaSiguiendoLaLectora, AReadThatCameWhileThePointerMovedInLeavesHimFollowingOnceItRests)
{
    abrir();
    int numero = 1501;
    entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he follows the reader";
    QTest::mouseMove(grid()->viewport(), centro(AltaMasiva::ColImporte, 1));
    ASSERT_TRUE(grid()->PunteroApuntando(1500));
    const int activa = grid()->ActiveRow();
    const int arriba = desplazamiento();
    entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), activa) << "a read took the cursor from under his aim";
    ASSERT_EQ(desplazamiento(), arriba);
    for (int i = 0; i < 12; ++i) {
        Reloj::avanzar(900);
        entregar(numero++);
        if (i == 0)
            continue; // still within the moment of his last move
        const int ultima = grid()->MaxRows();
        ASSERT_EQ(grid()->ActiveRow(), ultima) << "read " << i << ": his resting hand no longer follows the reader";
        ASSERT_TRUE(grid()->IsCellVisible(AltaMasiva::ColCuenta, ultima)) << "read " << i << ": out of sight";
    }
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// His hand rests over the cells while he follows the reader; a read scrolls
// the rows under it and he clicks without moving. Sooner than he can have
// seen the read, the click is aimed at the row he saw there before it, and
// lands on it; later, or with the pointer moved after the read, it lands on
// the row under it now. Of two reads, the rows he saw are those before the
// first he cannot have seen.
TEST_F(CapturaSiguiendoLaLectora, AClickJustAfterAReadScrolledTheRowsUnderAHandAtRestLandsOnTheRowHeSaw)
{
    const struct {
        const char* nombre;
        qint64 despues; // ms from the read to the click
        bool movido;    // the pointer moved a pixel after the read
        bool cabecera;  // over the rows' headers, not the cells
        qint64 antes;   // ms from an earlier read to the read; 0: none
        bool vista;     // the click lands on the row he saw before the read(s)
    } casos[] = {
        {"50 ms after, his hand at rest", 50, false, false, 0, true},
        {"at the end of the moment", 200, false, false, 0, true},
        {"on the row's header", 50, false, true, 0, true},
        {"past the moment", 250, false, false, 0, false},
        {"the pointer moved after the read", 50, true, false, 0, false},
        {"two reads 100 ms apart", 50, false, false, 100, true},
        {"two reads 300 ms apart", 50, false, false, 300, true},
    };
    int numero = 1801;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        entregar(numero++);
        const auto lugar = [&] {
            if (!c.cabecera)
                return sobreCeldas();
            QWidget* cabecera = grid()->verticalHeader()->viewport();
            return cabecera->mapToGlobal(QPoint(cabecera->width() / 2, cabecera->height() / 2));
        };
        entra(ventana, lugar());
        reposa();
        while (grid()->TopRow() <= 1)
            entregar(numero++);
        ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he follows the reader";
        reposa();
        QPoint donde = lugar();
        const auto bajoElPuntero = [&] { return grid()->rowAt(grid()->viewport()->mapFromGlobal(donde).y()) + 1; };
        int vista = bajoElPuntero();
        if (c.antes) {
            entregar(numero++);
            // Seen once the moment after that read passed.
            if (c.antes > 200)
                vista = bajoElPuntero();
            Reloj::avanzar(c.antes);
        }
        const int arriba = desplazamiento();

        entregar(numero++);

        ASSERT_NE(desplazamiento(), arriba) << "the read scrolled the rows under his hand";
        const int ahora = bajoElPuntero();
        ASSERT_NE(ahora, vista);
        Reloj::avanzar(c.despues);
        if (c.movido) {
            donde += QPoint(1, 0);
            mueve(ventana, donde);
        }
        boton(ventana, donde, QEvent::MouseButtonPress);
        boton(ventana, donde, QEvent::MouseButtonRelease);

        EXPECT_EQ(grid()->ActiveRow(), c.vista ? vista : ahora);
        EXPECT_EQ(bajoElPuntero(), grid()->ActiveRow())
            << "the row he clicked is not the one under his pointer";
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        w.reset();
        punteroFuera();
    }
}

// He follows the reader, and a read takes him to its row's account. Up,
// typed sooner after the read than he can have seen it, was typed on the row
// he saw: it moves him up from there, and the read leaves him where he went.
// Typed after that moment, it moves him up from the read's row.
TEST_F(CapturaSiguiendoLaLectora, AKeyTypedJustAfterAReadMovedHimActsOnTheCellHeSaw)
{
    const struct {
        const char* que;
        int trasLectura; // ms
        int filasArriba; // from the row he followed before the read
    } casos[] = {
        {"Up just after the read", 50, 1},
        {"Up once he can have seen it", int(OrigenTeclas::kSinVerMs) + 50, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        abrir();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        contestarTodo();
        entregar(911);
        const int vista = grid()->MaxRows();
        ASSERT_EQ(grid()->ActiveRow(), vista) << "he follows the reader";
        pasadoElMomento();
        entregar(912);
        ASSERT_EQ(grid()->ActiveRow(), vista + 1) << "the read took him along";
        Reloj::avanzar(c.trasLectura);
        TeclasX::tecla(true, Qt::Key_Up, {}, w->windowHandle());
        TeclasX::tecla(false, Qt::Key_Up, {}, w->windowHandle());
        entregarPendientes();
        EXPECT_EQ(grid()->ActiveRow(), vista - c.filasArriba);
        EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
        w.reset();
        dejarDeContestar();
    }
}
