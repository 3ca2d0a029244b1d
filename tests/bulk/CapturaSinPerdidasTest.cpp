// The bulk-capture window as a clerk works it, typing while the reader
// delivers: what was typed is stored, whatever key or delivery comes next and
// however the window is closed.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "DigitosControl.h"
#include "EntradaX.h"
#include "FicherosWeb.h"
#include "InstalarBulk.h"
#include "Ventanas.h"
#include "VentanaTest.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMultiMap>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QSet>
#include <QTest>

#include "../entry/TecladoX.h"

#include <algorithm>
#include <functional>

namespace {

/// The window on the demo company's bag (two stored cheques), shown, with
/// the test reader.
class CapturaSinPerdidas : public AltasMasivasFixture {
protected:
    static qint64 importe(double id)
    {
        return consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {qint64(id)})
            .value(0)
            .toLongLong();
    }
    /// The stored amount in cents (column 7) or due date (column 8) of a document.
    static QString valorGuardado(int col, double id)
    {
        const QString campo = col == AltaMasiva::ColImporte ? QStringLiteral("Importe") : QStringLiteral("FecVto");
        return consulta(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM Talones WHERE IdTalon = ?"),
                        {qint64(id)})
            .value(0)
            .toString();
    }
    static qint64 documentos()
    {
        return consulta(QStringLiteral("SELECT count(*) FROM Talones")).value(0).toLongLong();
    }
    QStringList ficheros() const { return QDir(rutaImagenes).entryList(QDir::Files, QDir::Name); }
    /// A good read of number `numero` on customer CLI004's account, its scans written.
    Coleccion entrega(int numero) const
    {
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
        return lecturaCLI004(num);
    }
    /// Keys, clicks and the wheel come as X gives them, through the window
    /// system to where the focus or the pointer is; else straight to the
    /// grid or its open editor.
    bool m_comoX = false;

    /// A key on the grid, or on its open editor.
    void tecla(int k, Qt::KeyboardModifiers m = {})
    {
        if (m_comoX && !m) {
            TecladoX::pulsarYSoltar(Qt::Key(k));
            QApplication::processEvents();
            return;
        }
        QWidget* destino = editor() ? static_cast<QWidget*>(editor()) : grid();
        QTest::keyClick(destino, Qt::Key(k), m);
        QApplication::processEvents();
    }
    /// Text typed as keys, the first one opening the cell's editor.
    void teclear(const QString& texto)
    {
        if (m_comoX) {
            TecladoX::escribir(texto);
            QApplication::processEvents();
            return;
        }
        for (const QChar c : texto) {
            QWidget* destino = editor() ? static_cast<QWidget*>(editor()) : grid();
            QTest::keyClick(destino, c.toLatin1());
        }
        QApplication::processEvents();
    }
    /// The text of the open editor selected.
    void seleccionarTodo()
    {
        if (m_comoX)
            TecladoX::conControl(Qt::Key_A);
        else
            editor()->selectAll();
    }
    /// To cell (col, fila) and F2 with the cell's text selected, ready to be typed over.
    void editarCelda(int col, int fila)
    {
        grid()->SetActiveCell(col, fila);
        grid()->setFocus();
        tecla(Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        editor()->selectAll();
        tecla(Qt::Key_Backspace);
    }
    /// F2 on the active cell and `texto` typed over its text.
    void teclearEnActiva(const QString& texto)
    {
        tecla(Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        seleccionarTodo();
        tecla(Qt::Key_Backspace);
        teclear(texto);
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
    /// A double click on the header of row `fila`, ended by its release.
    void dobleClicCabecera(int fila)
    {
        QHeaderView* h = grid()->verticalHeader();
        const QPoint p(h->width() / 2, h->sectionViewportPosition(fila - 1) + h->sectionSize(fila - 1) / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
    /// The rows shown, as the pixel of the sheet at the top of the grid.
    int desplazamiento() const { return grid()->verticalHeader()->offset(); }
    /// The wheel turned `pasos` notches over the grid (positive: back up).
    void rueda(int pasos)
    {
        const QPoint p = grid()->viewport()->rect().center();
        if (m_comoX) {
            EntradaX::mover(grid()->viewport(), p);
            for (int i = 0; i < qAbs(pasos); ++i)
                EntradaX::ruedaAqui(pasos > 0 ? 1 : -1);
            return;
        }
        QWheelEvent e(p, grid()->viewport()->mapToGlobal(p), QPoint(), QPoint(0, 120 * pasos), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid()->viewport(), &e);
        QApplication::processEvents();
    }
    /// A click on the scroll bar's track above its handle: a page back up.
    void clicBarraArriba() { clicBarra(QStyle::SC_ScrollBarSubPage); }
    /// A click on the scroll bar's part `parte` (its track above or below the handle).
    void clicBarra(QStyle::SubControl parte)
    {
        QScrollBar* barra = grid()->verticalScrollBar();
        QStyleOptionSlider opt;
        opt.initFrom(barra);
        opt.subControls = QStyle::SC_All;
        opt.orientation = barra->orientation();
        opt.minimum = barra->minimum();
        opt.maximum = barra->maximum();
        opt.sliderPosition = barra->sliderPosition();
        opt.sliderValue = barra->value();
        opt.singleStep = barra->singleStep();
        opt.pageStep = barra->pageStep();
        const QRect pista = barra->style()->subControlRect(QStyle::CC_ScrollBar, &opt, parte, barra);
        if (m_comoX) {
            EntradaX::clic(barra, pista.center());
            return;
        }
        QTest::mouseClick(barra, Qt::LeftButton, {}, pista.center());
        QApplication::processEvents();
    }
    /// `n` deliveries, each handled as it comes.
    void entregar(int n, int desde)
    {
        for (int i = 0; i < n; ++i) {
            lectora()->documento(entrega(desde + i));
            entregarPendientes();
        }
    }
    bool focoEnGrid() const
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == grid() || grid()->isAncestorOf(f));
    }
    /// A delivered row as the reader gave it, in the grid and stored.
    void comoEntregada(int fila)
    {
        SCOPED_TRACE(fila);
        EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("250,00"));
        EXPECT_EQ(celda(AltaMasiva::ColCuenta, fila), QString::fromUtf8("2100·0400·06·4000000055"));
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, fila), QStringLiteral("B"));
        Recordset rs = consulta(QStringLiteral("SELECT Importe, Estado, NumDoc FROM Talones WHERE IdTalon = ?"),
                                {qint64(id(fila))});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(0).toLongLong(), 25000);
        EXPECT_EQ(rs.value(1).toInt(), 1);
        EXPECT_EQ(rs.value(2).toString(), celda(AltaMasiva::ColNumDoc, fila));
    }
};

} // namespace

TEST_F(CapturaSinPerdidas, ATypedRowClosedWithEscKeepsItsTypedAmount)
{
    abrir();
    const qint64 antes = documentos();
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    grid()->setFocus();
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    ASSERT_EQ(grid()->ActiveRow(), fila);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    const QString numero = QStringLiteral("1234567");
    // Account, number, its check digit, code, its check digit, amount: Tab after each.
    const QString celdas[] = {QStringLiteral("21000400064000000055"), numero,
                              Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero),
                              QStringLiteral("4200"), Globals::strDigitoControlEntidad(QStringLiteral("4200")),
                              QStringLiteral("66,00")};
    for (const QString& t : celdas) {
        teclear(t);
        tecla(Qt::Key_Tab);
    }
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColFechaVto));
    EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("66,00"));
    // Esc, Esc: the window closes.
    tecla(Qt::Key_Escape);
    if (!w->isHidden())
        QTest::keyClick(w.get(), Qt::Key_Escape);
    ASSERT_TRUE(w->isHidden());
    EXPECT_EQ(documentos(), antes + 1);
    Recordset rs = consulta(QStringLiteral("SELECT Importe, Estado FROM Talones WHERE NumDoc = ?"), {numero});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(0).toLongLong(), 6600);
    EXPECT_EQ(rs.value(1).toInt(), 1);
}

TEST_F(CapturaSinPerdidas, ARowWithAnAmountOfZeroIsErroneous)
{
    abrir();
    editarCelda(AltaMasiva::ColImporte, 1);
    teclear(QStringLiteral("0,00"));
    tecla(Qt::Key_Down);
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, 1), QStringLiteral("E"));
    EXPECT_TRUE(celda(AltaMasiva::ColIncidencias, 1).contains(QStringLiteral("Falta especificar el Importe.")));
    EXPECT_EQ(consulta(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {qint64(id(1))}).value(0).toInt(),
              3);
}

TEST_F(CapturaSinPerdidas, TextBeingTypedWhenADeliveryArrivesIsStored)
{
    abrir();
    const double id2 = id(2);
    editarCelda(AltaMasiva::ColImporte, 2);
    teclear(QStringLiteral("77,00"));
    ASSERT_TRUE(grid()->EditMode());
    const int filas = grid()->MaxRows();
    lectora()->documento(entrega(31));
    entregarPendientes();
    ASSERT_EQ(grid()->MaxRows(), filas + 1);
    ASSERT_NE(editor(), nullptr) << "the clerk's edit stays open under the delivery";
    EXPECT_EQ(editor()->text(), QStringLiteral("77,00"));
    w->close();
    EXPECT_EQ(importe(id2), 7700);
}

namespace {

/// A key typed where the focus is, as the keyboard types it.
void teclaEnFoco(Qt::Key k)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), k);
    QApplication::processEvents();
}

void teclearEnFoco(const QString& texto)
{
    for (const QChar c : texto)
        QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
    QApplication::processEvents();
}

/// What a box of the program does to the window under it: it takes the
/// focus while it is up, and the window gets it back when the box closes.
void cajaEncima(QWidget* ventana)
{
    QDialog caja(ventana);
    caja.setObjectName(QStringLiteral("caja"));
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), &caja);
    aceptar->setFocus();
    caja.show();
    caja.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(caja.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), aceptar);
    caja.hide();
    ventana->activateWindow();
    QApplication::processEvents();
}

const QString kCuentaLeida = QStringLiteral("21000400064000000055");

} // namespace

TEST_F(CapturaSinPerdidas, TheAmountTakesTenIntegerDigitsHoweverTheyAreTypedAndIsStoredAsShown)
{
    const struct {
        const char* nombre;
        std::function<void()> teclearlo;
        const char* queda;
        qint64 centimos;
    } casos[] = {
        {"a key held down", [] {
             mantenerTeclaComoX('1', 23);
             QApplication::processEvents();
         }, "1.111.111.111,00", 111111111100},
        {"twelve digits typed", [this] { teclear(QStringLiteral("123456789012,50")); }, "1.234.567.890,50",
         123456789050},
    };
    abrir();
    int fila = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++fila;
        editarCelda(AltaMasiva::ColImporte, fila);
        c.teclearlo();
        tecla(Qt::Key_Return);
        EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QString::fromLatin1(c.queda));
        tecla(fila == 1 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(importe(id(fila)), c.centimos);
        EXPECT_TRUE(celda(AltaMasiva::ColModificada, fila).isEmpty()) << "the row is still pending";
    }
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

TEST_F(CapturaSinPerdidas, InsertWhileACellIsStillBeingTypedStartsTheNewRowAndKeepsTheOneTyped)
{
    abrir();
    grid()->setFocus();
    const qint64 antes = documentos();
    const auto filaNueva = [this](const QString& importeTecleado) {
        teclear(kCuentaLeida);
        for (int i = 0; i < 8 && grid()->ActiveCol() != AltaMasiva::ColImporte; ++i)
            tecla(Qt::Key_Tab);
        ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
        teclear(importeTecleado);
    };
    tecla(Qt::Key_Insert);
    const int primera = grid()->MaxRows();
    filaNueva(QStringLiteral("12,00"));
    // Tab on to the due date, whose editor opens.
    tecla(Qt::Key_Tab);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColFechaVto));
    ASSERT_NE(editor(), nullptr);

    tecla(Qt::Key_Insert);

    ASSERT_EQ(grid()->MaxRows(), primera + 1) << "Insert was dropped";
    ASSERT_EQ(grid()->ActiveRow(), primera + 1);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    filaNueva(QStringLiteral("34,00"));
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Up);
    EXPECT_EQ(documentos(), antes + 2);
    ASSERT_GT(id(primera), 0);
    ASSERT_GT(id(primera + 1), 0);
    EXPECT_EQ(importe(id(primera)), 1200);
    EXPECT_EQ(importe(id(primera + 1)), 3400);
    for (const int f : {primera, primera + 1})
        EXPECT_EQ(consulta(QStringLiteral("SELECT C.Cuenta FROM Talones T JOIN Cuentas_Cliente C "
                                          "ON C.IdCuentaCliente = T.IdCuentaCliente WHERE T.IdTalon = ?"),
                           {qint64(id(f))})
                      .value(0)
                      .toString(),
                  kCuentaLeida)
            << f;
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

TEST_F(CapturaSinPerdidas, ADeliveryWhileACellIsBeingTypedLeavesTheClerkInItAndStoresBoth)
{
    const struct {
        const char* nombre;
        int col;
        bool filaNueva; // a row added with Insert, its account typed
        const char* antes;
        const char* despues;
        const char* queda;
    } casos[] = {
        {"the amount of a stored row", AltaMasiva::ColImporte, false, "77", "7,00", "777,00"},
        {"the due date of a stored row", AltaMasiva::ColFechaVto, false, "15/0", "6/2026", "15/06/2026"},
        {"the amount of a row added with Insert", AltaMasiva::ColImporte, true, "77", "7,00", "777,00"},
    };
    int numero = 61;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        const qint64 antes = documentos();
        int fila = 2;
        if (c.filaNueva) {
            grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
            grid()->setFocus();
            tecla(Qt::Key_Insert);
            fila = grid()->MaxRows();
            teclear(kCuentaLeida);
            for (int i = 0; i < 5; ++i)
                tecla(Qt::Key_Tab);
            ASSERT_EQ(grid()->ActiveCol(), c.col);
            teclear(QString::fromLatin1(c.antes));
        } else {
            editarCelda(c.col, fila);
            teclear(QString::fromLatin1(c.antes));
        }
        ASSERT_NE(editor(), nullptr);
        ASSERT_EQ(editor()->text(), QString::fromLatin1(c.antes));
        const int filas = grid()->MaxRows();
        const QString guardado = c.filaNueva ? QString() : valorGuardado(c.col, id(fila));

        lectora()->documento(entrega(numero));
        entregarPendientes();

        // The delivery is a row of its own, stored at once...
        ASSERT_EQ(grid()->MaxRows(), filas + 1);
        const int leida = filas + 1;
        EXPECT_GT(id(leida), 0);
        // ...and the clerk is still in his cell, with what he typed.
        EXPECT_EQ(grid()->ActiveRow(), fila);
        EXPECT_EQ(grid()->ActiveCol(), c.col);
        ASSERT_NE(editor(), nullptr) << "the delivery closed the editor";
        EXPECT_EQ(editor()->text(), QString::fromLatin1(c.antes));
        EXPECT_EQ(QApplication::focusWidget(), editor());

        teclearEnFoco(QString::fromLatin1(c.despues));
        teclaEnFoco(Qt::Key_Return);
        EXPECT_FALSE(grid()->EditMode());
        EXPECT_EQ(celda(c.col, fila), QString::fromLatin1(c.queda));
        // The end of the edit the delivery came over stores nothing of his
        // row: it is stored when he leaves it.
        if (c.filaNueva)
            EXPECT_EQ(id(fila), 0) << "the row he is typing was stored";
        else
            EXPECT_EQ(valorGuardado(c.col, id(fila)), guardado) << "the row he is typing was stored";
        tecla(Qt::Key_Up);
        ASSERT_EQ(grid()->ActiveRow(), fila - 1);
        ASSERT_GT(id(fila), 0) << "the row was not stored";
        EXPECT_EQ(valorGuardado(c.col, id(fila)),
                  c.col == AltaMasiva::ColImporte ? QStringLiteral("77700") : QStringLiteral("2026-06-15"));

        // The delivered document: its read values, its images, the reader's account only.
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        EXPECT_EQ(celda(AltaMasiva::ColNumDoc, leida), num);
        EXPECT_EQ(celda(AltaMasiva::ColCuenta, leida), QString::fromUtf8("2100·0400·06·4000000055"));
        EXPECT_EQ(celda(AltaMasiva::ColImporte, leida), QStringLiteral("250,00"));
        Recordset rs = consulta(QStringLiteral("SELECT T.NumDoc, T.Importe, C.Cuenta, I.SizeImgANV, I.SizeImgREV, "
                                               "length(I.ImgTalonANV), length(I.ImgTalonREV) FROM Talones T "
                                               "LEFT JOIN Cuentas_Cliente C ON C.IdCuentaCliente = T.IdCuentaCliente "
                                               "LEFT JOIN Imagenes_Talones I ON I.IdTalon = T.IdTalon "
                                               "WHERE T.IdTalon = ?"),
                                {qint64(id(leida))});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(0).toString(), num);
        EXPECT_EQ(rs.value(1).toLongLong(), 25000);
        EXPECT_EQ(rs.value(2).toString(), kCuentaLeida);
        EXPECT_GT(rs.value(3).toLongLong(), 0);
        EXPECT_GT(rs.value(4).toLongLong(), 0);
        EXPECT_EQ(rs.value(5).toLongLong(), rs.value(3).toLongLong());
        EXPECT_EQ(rs.value(6).toLongLong(), rs.value(4).toLongLong());
        EXPECT_EQ(documentos(), antes + (c.filaNueva ? 2 : 1));
        EXPECT_EQ(MsgBox::shown().size(), 0) << "no box was needed";
        w.reset();
        ++numero;
    }
}

TEST_F(CapturaSinPerdidas, WithoutAnOpenEditorADeliveryTakesTheCursorToItsRow)
{
    // The cursor where the window put it.
    abrir();
    grid()->setFocus();
    lectora()->documento(entrega(71));
    entregarPendientes();
    EXPECT_EQ(grid()->ActiveRow(), grid()->MaxRows());
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
}

TEST_F(CapturaSinPerdidas, ADeliveryLeavesAWorkingClerkWhereHeIsAndHisNextKeysInHisRow)
{
    const struct {
        const char* nombre;
        /// What the clerk does before the deliveries come.
        std::function<void()> trabajar;
        /// What he types after them, before he goes on to the amount.
        std::function<void()> despues;
    } casos[] = {
        {"a row added with Insert", [this] { tecla(Qt::Key_Insert); },
         [this] {
             teclear(kCuentaLeida);
             tecla(Qt::Key_Tab);
         }},
        {"a move up by key",
         [this] {
             entregar(1, 81);
             tecla(Qt::Key_Up);
         },
         {}},
        {"a click on a row of a scrolled grid",
         [this] {
             entregar(14, 82);
             ASSERT_GT(grid()->TopRow(), 1);
             // A page back, and a click on a row in the middle of those shown.
             tecla(Qt::Key_PageUp);
             clic(AltaMasiva::ColImporte, grid()->TopRow() + 3);
         },
         {}},
        {"an amount typed where the window put him",
         [this] {
             grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
             teclearEnActiva(QStringLiteral("555,00"));
             tecla(Qt::Key_Return);
         },
         {}},
    };
    int numero = 101;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        c.trabajar();
        ASSERT_FALSE(grid()->EditMode());
        const int col = grid()->ActiveCol();
        const int fila = grid()->ActiveRow();
        const int arriba = grid()->TopRow();
        const int filas = grid()->MaxRows();

        entregar(3, numero);

        ASSERT_EQ(grid()->MaxRows(), filas + 3);
        EXPECT_EQ(grid()->ActiveCol(), col);
        EXPECT_EQ(grid()->ActiveRow(), fila);
        EXPECT_EQ(grid()->TopRow(), arriba) << "the rows he sees stay";
        EXPECT_TRUE(focoEnGrid());
        for (int f = filas + 1; f <= filas + 3; ++f)
            comoEntregada(f);

        // His next keys change his row, and only his.
        if (c.despues)
            c.despues();
        for (int i = 0; i < 12 && grid()->ActiveCol() != AltaMasiva::ColImporte; ++i)
            tecla(Qt::Key_Tab);
        ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
        ASSERT_EQ(grid()->ActiveRow(), fila);
        teclearEnActiva(QStringLiteral("777,00"));
        tecla(Qt::Key_Return);
        tecla(fila > 1 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("777,00"));
        ASSERT_GT(id(fila), 0) << "his row was not stored";
        EXPECT_EQ(importe(id(fila)), 77700);
        for (int f = filas + 1; f <= filas + 3; ++f)
            comoEntregada(f);
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        w.reset();
        MsgBox::reset();
        numero += 20;
    }
}

TEST_F(CapturaSinPerdidas, WhileTheClerkFollowsTheReaderEachDeliverySelectsItsRow)
{
    abrir();
    for (int i = 0; i < 14; ++i) {
        entregar(1, 201 + i);
        ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
        ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
        EXPECT_TRUE(grid()->IsCellVisible(AltaMasiva::ColCuenta, grid()->MaxRows()));
    }
    EXPECT_GT(grid()->TopRow(), 1) << "the grid scrolls with the deliveries";
    EXPECT_TRUE(focoEnGrid());
    // Up, and back down to the account of the last row: he follows again.
    vistaLaLectura();
    tecla(Qt::Key_Up);
    tecla(Qt::Key_Down);
    entregar(1, 221);
    EXPECT_EQ(grid()->ActiveRow(), grid()->MaxRows());
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    // A key typed there (the read account takes none): he works where he is.
    const int fila = grid()->MaxRows();
    vistaLaLectura();
    tecla(Qt::Key_5);
    if (grid()->EditMode())
        tecla(Qt::Key_Escape);
    entregar(1, 222);
    EXPECT_EQ(grid()->ActiveRow(), fila);
    EXPECT_EQ(grid()->MaxRows(), fila + 1);
}

TEST_F(CapturaSinPerdidas, AManualRowTypedCellByCellWhileDeliveriesArriveIsStoredWhole)
{
    abrir();
    const qint64 antes = documentos();
    // Every save of a row without a good account says so; the boxes take their OK.
    MsgBox::setStrict(false);
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    const QString numero = QStringLiteral("7654321");
    const QString dcNumero = Globals::strDigitoControlDocumento(QStringLiteral("4200") + numero);
    const QString dcCodigo = Globals::strDigitoControlEntidad(QStringLiteral("4200"));
    int entregas = 0;
    const auto entregaEnMedio = [&] { entregar(1, 301 + entregas++); };
    // Each cell typed and ended with Enter, a pause between two cells, Tab:
    // deliveries come in the pauses and once while a cell is being typed.
    const auto celdaTecleada = [&](const QString& texto, bool entregaEnPausa) {
        teclear(texto);
        tecla(Qt::Key_Return);
        if (entregaEnPausa)
            entregaEnMedio();
        tecla(Qt::Key_Tab);
    };
    // An account with wrong check digits.
    celdaTecleada(QStringLiteral("21000400994000000055"), true);
    teclear(numero.left(3));
    entregaEnMedio(); // while the number is being typed
    teclear(numero.mid(3));
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Tab);
    celdaTecleada(dcNumero, true);
    celdaTecleada(QStringLiteral("4200"), false);
    celdaTecleada(dcCodigo, true);
    celdaTecleada(QStringLiteral("321,00"), true);
    ASSERT_EQ(grid()->ActiveRow(), fila);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColFechaVto));
    tecla(Qt::Key_Up);
    ASSERT_FALSE(grid()->EditMode());

    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, fila), numero);
    EXPECT_EQ(celda(AltaMasiva::ColDCNumDoc, fila), dcNumero);
    EXPECT_EQ(celda(AltaMasiva::ColCodDoc, fila), QStringLiteral("4200"));
    EXPECT_EQ(celda(AltaMasiva::ColDCCodDoc, fila), dcCodigo);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), QStringLiteral("321,00"));
    ASSERT_GT(id(fila), 0);
    Recordset rs = consulta(QStringLiteral("SELECT NumDoc, ChkDoc, CodDoc, CCDoc, Importe, IdCuentaCliente "
                                           "FROM Talones WHERE IdTalon = ?"),
                            {qint64(id(fila))});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(0).toString(), numero);
    EXPECT_EQ(rs.value(1).toString(), dcNumero);
    EXPECT_EQ(rs.value(2).toString(), QStringLiteral("4200"));
    EXPECT_EQ(rs.value(3).toString(), dcCodigo);
    EXPECT_EQ(rs.value(4).toLongLong(), 32100);
    EXPECT_TRUE(rs.value(5).isNull()) << "a bad account is stored without one";
    // One document for the row, one for each delivery, and none empty.
    EXPECT_EQ(documentos(), antes + 1 + entregas);
    EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE Importe = 0 AND IdCuentaCliente IS NULL "
                                      "AND (NumDoc IS NULL OR NumDoc = '')"))
                  .value(0)
                  .toLongLong(),
              0);
    for (int f = fila + 1; f <= grid()->MaxRows(); ++f)
        comoEntregada(f);
    for (const MsgBox::Shown& s : MsgBox::shown())
        EXPECT_TRUE(s.text.contains(QStringLiteral("Cuenta no es correct"))) << s.text.toStdString();
}

TEST_F(CapturaSinPerdidas, ANewRowIsSavedOnceOnTheTabThatEndsAnInterruptedEdit)
{
    abrir();
    const qint64 antes = documentos();
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    tecla(Qt::Key_Tab);
    teclear(QStringLiteral("12"));
    entregar(1, 401);
    ASSERT_NE(editor(), nullptr);
    teclear(QStringLiteral("34567"));
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("La Cuenta no es correcta"))) << s.text.toStdString();
        return vb::vbOK;
    });
    tecla(Qt::Key_Tab);
    EXPECT_EQ(MsgBox::shown().size(), 1) << "one save, one message";
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColDCNumDoc));
    ASSERT_GT(id(fila), 0);
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, fila), QStringLiteral("1234567"));
    EXPECT_TRUE(celda(AltaMasiva::ColModificada, fila).isEmpty()) << "nothing left pending after the save";
    EXPECT_EQ(documentos(), antes + 2);
}

TEST_F(CapturaSinPerdidas, AWindowOpensOverARowOnlyAfterItsTypedAmountIsStored)
{
    VentanasBulk::instalar();
    abrir();
    entregar(1, 501);
    const int leida = grid()->MaxRows();
    const struct {
        const char* nombre;
        int fila;
        const char* ventana;
        std::function<void()> abrirla;
    } casos[] = {
        {"the document window, from the row header", 2, "FrmMantenimientoTalones",
         [this] { dobleClicCabecera(2); }},
        {"the enlargement", leida, "frmVerTalon", [this] { QTest::mouseClick(w->cmdAmpliarTalon, Qt::LeftButton); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const double idFila = id(c.fila);
        grid()->SetActiveCell(AltaMasiva::ColImporte, c.fila);
        w->logica().mlngFilaDestino = c.fila;
        w->ActualizarFila(255);
        grid()->setFocus();
        teclearEnActiva(QStringLiteral("77,00"));
        ASSERT_NE(editor(), nullptr);
        qint64 alAbrir = -1;
        Ventanas::alAbrir(QString::fromLatin1(c.ventana), [&](QDialog&) {
            alAbrir = importe(idFila);
            return int(QDialog::Rejected);
        });
        c.abrirla();
        EXPECT_EQ(alAbrir, 7700) << "the window opened over what was stored before";
        EXPECT_EQ(importe(idFila), 7700);
        EXPECT_EQ(celda(AltaMasiva::ColImporte, c.fila), QStringLiteral("77,00"));
        EXPECT_TRUE(celda(AltaMasiva::ColModificada, c.fila).isEmpty());
    }
    // The two windows, and no box.
    ASSERT_EQ(MsgBox::shown().size(), 2);
    EXPECT_EQ(MsgBox::shown().at(0).text, QStringLiteral("FrmMantenimientoTalones"));
    EXPECT_EQ(MsgBox::shown().at(1).text, QStringLiteral("frmVerTalon"));
}

TEST_F(CapturaSinPerdidas, ARowThatCannotBeStoredOpensNoWindowOverIt)
{
    abrir();
    const double id2 = id(2);
    const qint64 guardado = importe(id2);
    editarCelda(AltaMasiva::ColImporte, 2);
    teclear(QStringLiteral("77,00"));
    // Another workstation took the document out of the bag.
    gobjConexion->Execute(QStringLiteral("UPDATE Talones SET IdRemesa = IdRemesa + 1000 WHERE IdTalon = ?"),
                          {qint64(id2)});
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.contains(QStringLiteral("ya no está en la bolsa"))) << s.text.toStdString();
        return vb::vbOK;
    });
    const int aperturas = Ventanas::aperturas();
    dobleClicCabecera(2);
    entregarPendientes();
    EXPECT_EQ(Ventanas::aperturas(), aperturas) << "no window opened";
    EXPECT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(importe(id2), guardado);
}

TEST_F(CapturaSinPerdidas, AReaderErrorBoxOverAnOpenEditorTakesNothingOfWhatIsTyped)
{
    abrir();
    const double id2 = id(2);
    const qint64 guardado = importe(id2);
    editarCelda(AltaMasiva::ColImporte, 2);
    teclear(QStringLiteral("77"));
    MsgBox::nextAnswer([this](const MsgBox::Shown& s) {
        EXPECT_EQ(s.title, QStringLiteral("Lectora de Cheques"));
        // While the box is up nothing of the cell is committed or stored.
        cajaEncima(w.get());
        return vb::vbOK;
    });
    lectora()->error(7, QStringLiteral("Atasco"));
    entregarPendientes();
    EXPECT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(importe(id2), guardado);
    ASSERT_NE(editor(), nullptr) << "the box closed the editor";
    EXPECT_EQ(editor()->text(), QStringLiteral("77"));
    EXPECT_EQ(QApplication::focusWidget(), editor());
    teclearEnFoco(QStringLiteral("7,00"));
    teclaEnFoco(Qt::Key_Return);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 2), QStringLiteral("777,00"));
    EXPECT_EQ(importe(id2), 77700);
}

TEST_F(CapturaSinPerdidas, ALaterKeystrokeNeverDropsAPendingChangeOfAStoredRow)
{
    const std::pair<const char*, std::function<void()>> despues[] = {
        {"Enter", [this] { tecla(Qt::Key_Return); }},
        {"an edit cancelled with Esc",
         [this] {
             grid()->SetActiveCell(AltaMasiva::ColNombre, 1);
             tecla(Qt::Key_F2);
             teclear(QStringLiteral("zz"));
             tecla(Qt::Key_Escape);
         }},
        {"a date the cell refuses",
         [this] {
             editarCelda(AltaMasiva::ColFechaVto, 1);
             teclear(QStringLiteral("99/99/9999"));
             tecla(Qt::Key_Return);
         }},
    };
    qint64 euros = 91;
    for (const auto& [nombre, accion] : despues) {
        SCOPED_TRACE(nombre);
        abrir();
        const double id1 = id(1);
        editarCelda(AltaMasiva::ColImporte, 1);
        teclear(QStringLiteral("%1,00").arg(euros));
        tecla(Qt::Key_Return);
        accion();
        if (grid()->EditMode())
            tecla(Qt::Key_Escape);
        grid()->setFocus();
        tecla(Qt::Key_Down);
        ASSERT_EQ(grid()->ActiveRow(), 2);
        EXPECT_EQ(importe(id1), euros * 100);
        w.reset();
        ++euros;
    }
}

TEST_F(CapturaSinPerdidas, ADeliveryArrivingWhileTheClosingSavesBoxIsOpenIsStored)
{
    abrir();
    const qint64 antes = documentos();
    // A typed row with a short account: the closing save warns about it.
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    grid()->setFocus();
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Tab);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
    teclear(QStringLiteral("12,00"));
    tecla(Qt::Key_Return);
    bool entregada = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("La Cuenta no es correcta"))) << s.text.toStdString();
        lectora()->documento(entrega(44));
        entregada = true;
        return vb::vbOK;
    });
    QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
    ASSERT_TRUE(entregada);
    ASSERT_TRUE(w->isHidden());
    EXPECT_EQ(documentos(), antes + 2) << "the typed row and the delivery";
    EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Talones T JOIN Imagenes_Talones I ON I.IdTalon = T.IdTalon "
                                      "WHERE T.NumDoc = ?"),
                       {QStringLiteral("0000044")})
                  .value(0)
                  .toInt(),
              1);
    EXPECT_TRUE(ficheros().isEmpty()) << "its scans were stored and removed";
    EXPECT_GE(fila, 3);
}

TEST_F(CapturaSinPerdidas, TheNumberAndCheckDigitColumnsTakeDigitsOnly)
{
    abrir();
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    grid()->setFocus();
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    // An account of the row's own: the row is stored as it is left, without a warning.
    grid()->SetText(AltaMasiva::ColCuenta, fila, QString::fromUtf8("2100·0400·06·4000000055"));
    const struct {
        int col;
        const char* tecleado;
        const char* queda;
    } casos[] = {
        {AltaMasiva::ColNumDoc, "a1b2-3", "0000123"},
        {AltaMasiva::ColDCNumDoc, "x5", "5"},
        {AltaMasiva::ColDCCodDoc, "Z3", "3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.col);
        grid()->SetActiveCell(c.col, fila);
        grid()->setFocus();
        teclear(QString::fromLatin1(c.tecleado));
        tecla(Qt::Key_Tab);
        EXPECT_EQ(celda(c.col, fila), QString::fromLatin1(c.queda));
    }
}

TEST_F(CapturaSinPerdidas, EveryRowShowsItsAccountInTheColumnsOneForm)
{
    abrir();
    lectora()->documento(entrega(12));
    entregarPendientes();
    const int ultima = grid()->MaxRows();
    const QRegularExpression forma(QString::fromUtf8("^\\d{4}·\\d{4}·\\d{2}·\\d{10}$"));
    for (int f = 1; f <= ultima; ++f)
        EXPECT_TRUE(forma.match(celda(AltaMasiva::ColCuenta, f)).hasMatch())
            << f << " " << celda(AltaMasiva::ColCuenta, f).toStdString();
    EXPECT_EQ(celda(AltaMasiva::ColCuenta, ultima), QString::fromUtf8("2100·0400·06·4000000055"));
}

// Bulk capture keeps its reader while the document window is open over a
// row: a read that waits for it, from before the window opened or while it
// is up, becomes its row and document once that window closes.

TEST_F(CapturaSinPerdidas, ADeliveryWhileTheSaveBoxBeforeTheDocumentWindowIsUpBecomesItsRowAndDocument)
{
    abrir();
    const qint64 antes = documentos();
    // A typed row stored without an account: each save of it says so.
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    grid()->setFocus();
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    for (int i = 0; i < 5; ++i)
        tecla(Qt::Key_Tab);
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
    teclear(QStringLiteral("12,00"));
    tecla(Qt::Key_Return);
    MsgBox::nextAnswer(vb::vbOK);
    tecla(Qt::Key_Up);
    ASSERT_GT(id(fila), 0);
    ASSERT_EQ(MsgBox::shown().size(), 1);

    // Back on it, a new amount, and a double click on its header: the save
    // before the window warns again, and a cheque is read meanwhile.
    editarCelda(AltaMasiva::ColImporte, fila);
    teclear(QStringLiteral("13,00"));
    MsgBox::nextAnswer([this](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("La Cuenta no es correcta"))) << s.text.toStdString();
        lectora()->documento(entrega(45));
        return vb::vbOK;
    });
    int filasAlAbrir = 0;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog&) {
        filasAlAbrir = grid()->MaxRows();
        return int(QDialog::Rejected);
    });
    dobleClicCabecera(fila);
    entregarPendientes();

    EXPECT_EQ(filasAlAbrir, fila) << "the read waits under the document window";
    ASSERT_EQ(grid()->MaxRows(), fila + 1);
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, fila + 1), QStringLiteral("0000045"));
    comoEntregada(fila + 1);
    EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Imagenes_Talones WHERE IdTalon = ?"),
                       {qint64(id(fila + 1))})
                  .value(0)
                  .toInt(),
              1);
    EXPECT_EQ(importe(id(fila)), 1300);
    EXPECT_EQ(documentos(), antes + 2);
    EXPECT_TRUE(ficheros().isEmpty()) << "no scan left behind";
}

TEST_F(CapturaSinPerdidas, ADeliveryAsTheDocumentWindowClosesBecomesBulkCapturesRow)
{
    abrir();
    QPointer<Comunica> deLaCaptura = w->objLectora;
    bool otraLectora = true;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        otraLectora = lectora() != deLaCaptura.data();
        // A cheque read as the clerk presses "Cancelar": it waits for the
        // window under, which takes it once this one has closed.
        lectora()->documento(entrega(46));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdxCancelar")), Qt::LeftButton);
        return d.result();
    });
    dobleClicCabecera(1);
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_FALSE(otraLectora) << "the document window made a reader of its own";
    // Only the window.
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown().at(0).text, QStringLiteral("FrmMantenimientoTalones"));
    ASSERT_EQ(grid()->MaxRows(), 3);
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, 3), QStringLiteral("0000046"));
    EXPECT_GT(id(3), 0) << "stored";
    EXPECT_TRUE(ficheros().isEmpty()) << "no scan left behind";
}

// Whether the clerk follows the reader is read from what he sees: the cell
// the window or the last delivery left him on, the rows shown to the pixel,
// no editor, his row as it was. Any other way he moves or works keeps him
// where he is.

TEST_F(CapturaSinPerdidas, ScrolledBackWhileFollowingTheRowsHeScrolledToStayAndHisClickLandsWhereAimed)
{
    const struct {
        const char* nombre;
        std::function<void()> desplazar;
    } casos[] = {
        {"the wheel", [this] { rueda(1); }},
        {"the scroll bar", [this] { clicBarraArriba(); }},
    };
    int numero = 701;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        entregar(16, numero);
        numero += 20;
        ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
        const int alFinal = desplazamiento();
        c.desplazar();
        const int arriba = desplazamiento();
        ASSERT_LT(arriba, alFinal) << "he scrolled back";
        const int col = grid()->ActiveCol();
        const int fila = grid()->ActiveRow();
        const QPoint punto = centro(AltaMasiva::ColImporte, grid()->TopRow() + 1);
        const int apuntada = grid()->rowAt(punto.y()) + 1;

        entregar(1, numero++);

        EXPECT_EQ(desplazamiento(), arriba) << "the rows shown stay";
        EXPECT_EQ(grid()->ActiveCol(), col);
        EXPECT_EQ(grid()->ActiveRow(), fila);
        comoEntregada(grid()->MaxRows());
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, punto);
        QApplication::processEvents();
        EXPECT_EQ(grid()->ActiveRow(), apuntada) << "the click landed on another row";
        w.reset();
    }
}

TEST_F(CapturaSinPerdidas, AtTheVeryEndOfTheGridWhileAtWorkTheRowsShownStayToThePixel)
{
    abrir();
    entregar(16, 801);
    // At work on a row shown, then the grid scrolled to its very end.
    clic(AltaMasiva::ColImporte, grid()->TopRow() + 2);
    QScrollBar* barra = grid()->verticalScrollBar();
    for (int i = 0; i < 20 && barra->value() < barra->maximum(); ++i)
        rueda(-1);
    ASSERT_EQ(barra->value(), barra->maximum());
    const int col = grid()->ActiveCol();
    const int fila = grid()->ActiveRow();
    const int abajo = desplazamiento();
    // A point on the rows shown: every delivery leaves the same row under it.
    const QPoint punto(centro(AltaMasiva::ColImporte, fila).x(), grid()->viewport()->height() / 2);
    const int bajoElPunto = grid()->rowAt(punto.y()) + 1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        entregar(1, 821 + i);
        EXPECT_EQ(desplazamiento(), abajo) << "the rows shown moved";
        EXPECT_EQ(grid()->rowAt(punto.y()) + 1, bajoElPunto);
        EXPECT_EQ(grid()->ActiveCol(), col);
        EXPECT_EQ(grid()->ActiveRow(), fila);
    }
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, punto);
    QApplication::processEvents();
    EXPECT_EQ(grid()->ActiveRow(), bajoElPunto);
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

TEST_F(CapturaSinPerdidas, BackOnTheAccountOfHisOwnManualRowTheClerkDoesNotFollow)
{
    abrir();
    entregar(1, 901);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
    // Half a manual row: part of an account, part of a number dropped with
    // Esc, and back Left onto the account.
    tecla(Qt::Key_Insert);
    const int fila = grid()->MaxRows();
    teclear(QStringLiteral("2100040006"));
    tecla(Qt::Key_Tab);
    teclear(QStringLiteral("12"));
    tecla(Qt::Key_Escape);
    tecla(Qt::Key_Left);
    ASSERT_FALSE(grid()->EditMode());
    ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    ASSERT_EQ(grid()->ActiveRow(), fila);
    const QString cuenta = celda(AltaMasiva::ColCuenta, fila);
    ASSERT_FALSE(cuenta.trimmed().isEmpty());
    const qint64 antes = documentos();

    entregar(1, 902);

    EXPECT_TRUE(MsgBox::shown().isEmpty()) << "a box he did not cause";
    EXPECT_EQ(celda(AltaMasiva::ColCuenta, fila), cuenta);
    EXPECT_EQ(id(fila), 0) << "his half row was stored";
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCuenta));
    EXPECT_EQ(grid()->ActiveRow(), fila);
    EXPECT_EQ(documentos(), antes + 1);
    comoEntregada(fila + 1);
}

TEST_F(CapturaSinPerdidas, AfterAWindowOverHisRowTheNextDeliveryLeavesTheClerkWhereHeIs)
{
    VentanasBulk::instalar();
    const struct {
        const char* nombre;
        const char* ventana;
        /// The delivery comes while the window is open; the document
        /// window reads with its own reader, so the capture's next read
        /// comes after it.
        bool mientras;
        std::function<void(int fila)> abrirla;
    } casos[] = {
        {"the enlargement", "frmVerTalon", true,
         [this](int) { QTest::mouseClick(w->cmdAmpliarTalon, Qt::LeftButton); }},
        {"the customer picker", "frmSelCliente", true,
         [this](int fila) {
             grid()->SetActiveCell(AltaMasiva::ColBoton, fila);
             grid()->setFocus();
             tecla(Qt::Key_Return);
         }},
        {"the document window", "FrmMantenimientoTalones", false, [this](int fila) { dobleClicCabecera(fila); }},
    };
    int numero = 951;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        entregar(1, numero++);
        const int fila = grid()->MaxRows();
        ASSERT_EQ(grid()->ActiveRow(), fila);
        Ventanas::alAbrir(QString::fromLatin1(c.ventana), [&](QDialog& d) {
            if (c.mientras)
                lectora()->documento(entrega(numero));
            return int(d.result());
        });
        c.abrirla(fila);
        const int col = grid()->ActiveCol();
        const int arriba = desplazamiento();
        if (!c.mientras)
            lectora()->documento(entrega(numero));
        ++numero;
        entregarPendientes();
        ASSERT_EQ(grid()->MaxRows(), fila + 1);
        comoEntregada(fila + 1);
        EXPECT_EQ(grid()->ActiveRow(), fila);
        EXPECT_EQ(grid()->ActiveCol(), col);
        EXPECT_EQ(desplazamiento(), arriba);
        w.reset();
        MsgBox::reset();
    }
}

TEST_F(CapturaSinPerdidas, TheRowBeingTypedIsStoredOnlyWhenHeLeavesItNeverByADeliveryOrTheEndOfItsEdit)
{
    const std::pair<const char*, Qt::Key> finales[] = {{"Tab", Qt::Key_Tab}, {"Enter", Qt::Key_Return}};
    int numero = 1101;
    for (const auto& [nombre, fin] : finales) {
        SCOPED_TRACE(nombre);
        abrir();
        const qint64 antes = documentos();
        tecla(Qt::Key_Insert);
        const int fila = grid()->MaxRows();
        teclear(kCuentaLeida.left(8));
        lectora()->documento(entrega(numero++));
        entregarPendientes();
        ASSERT_NE(editor(), nullptr);
        teclear(kCuentaLeida.mid(8));
        tecla(fin);
        EXPECT_EQ(id(fila), 0) << "his unfinished row was stored";
        EXPECT_EQ(documentos(), antes + 1) << "the delivery only";
        EXPECT_TRUE(celda(AltaMasiva::ColEstadoLinea, fila).isEmpty()) << "his row was checked";
        // He goes on in the row and leaves it: it is stored then, whole.
        grid()->setFocus();
        for (int i = 0; i < 8 && grid()->ActiveCol() != AltaMasiva::ColImporte; ++i)
            tecla(Qt::Key_Tab);
        ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
        teclearEnActiva(QStringLiteral("66,00"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(id(fila), 0);
        tecla(Qt::Key_Up);
        ASSERT_GT(id(fila), 0);
        EXPECT_EQ(importe(id(fila)), 6600);
        EXPECT_EQ(consulta(QStringLiteral("SELECT C.Cuenta FROM Talones T JOIN Cuentas_Cliente C "
                                          "ON C.IdCuentaCliente = T.IdCuentaCliente WHERE T.IdTalon = ?"),
                           {qint64(id(fila))})
                      .value(0)
                      .toString(),
                  kCuentaLeida);
        EXPECT_EQ(documentos(), antes + 2);
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        comoEntregada(fila + 1);
        w.reset();
    }
}

TEST_F(CapturaSinPerdidas, AReadOfAnAccountWithTwoHoldersIsCheckedAndStoredAlikeWhateverTheClerkDoes)
{
    // A second customer holds the read account.
    gobjConexion->Execute(QStringLiteral("INSERT INTO Cuentas_Cliente (Cuenta, IdCliente, IBAN) VALUES (?, ?, ?)"),
                          {kCuentaLeida, QStringLiteral("CLI003"), QStringLiteral("ES00")});
    const struct {
        const char* nombre;
        std::function<void()> hacer;
    } casos[] = {
        {"following the reader", [] {}},
        {"typing in another row", [this] {
             editarCelda(AltaMasiva::ColImporte, 1);
             teclear(QStringLiteral("5"));
         }},
        {"at work on another row", [this] { clic(AltaMasiva::ColImporte, 1); }},
    };
    int numero = 1201;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        c.hacer();
        entregar(1, numero++);
        const int f = grid()->MaxRows();
        ASSERT_GT(id(f), 0);
        EXPECT_EQ(consulta(QStringLiteral("SELECT Estado FROM Talones WHERE IdTalon = ?"), {qint64(id(f))})
                      .value(0)
                      .toInt(),
                  1);
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, f), QStringLiteral("B"));
        EXPECT_TRUE(celda(AltaMasiva::ColIncidencias, f).isEmpty())
            << celda(AltaMasiva::ColIncidencias, f).toStdString();
        w.reset();
    }
}

namespace {

/// A key the clerk typed that the window system has not handed over yet: it
/// goes, when its turn comes, to whatever has the focus then.
class TeclaPendiente : public QObject {
public:
    TeclaPendiente(QChar c, QObject* parent) : QObject(parent), m_c(c) {}
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        QTest::keyClick(static_cast<QWidget*>(nullptr), m_c.toLatin1());
        return true;
    }

private:
    QChar m_c;
};

} // namespace

// He types an amount; a box comes up over the window; he answers it with
// Return and holds it a moment: once the box is gone X sends that key's
// repeats and its release to the window. They are none of his keys: his
// cell stays open with what he typed, and his next keys go on into it.
TEST_F(CapturaSinPerdidas, TheRepeatsOfTheReturnThatAnsweredABoxLeaveHisCellOpen)
{
    using TecladoX::Repeticion;
    m_comoX = true;
    for (const auto forma : {Repeticion::Pares, Repeticion::Pulsaciones}) {
        SCOPED_TRACE(forma == Repeticion::Pares ? "repeats in pairs" : "repeats as presses");
        abrir();
        const double id2 = id(2);
        EntradaX::clic(grid()->viewport(), centro(AltaMasiva::ColImporte, 2));
        ASSERT_EQ(grid()->ActiveRow(), 2);
        tecla(Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        seleccionarTodo();
        tecla(Qt::Key_Backspace);
        teclear(QStringLiteral("80"));
        {
            QDialog caja(w.get());
            caja.setWindowModality(Qt::ApplicationModal);
            caja.show();
            caja.activateWindow();
            QApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusWindow(), caja.windowHandle());
            TecladoX::tecla(true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            caja.close();
            QApplication::processEvents();
        }
        w->activateWindow();
        QApplication::processEvents();
        ASSERT_NE(editor(), nullptr) << "the box closed his cell";
        TecladoX::mantener(Qt::Key_Return, QStringLiteral("\r"), 3, {}, true, forma);
        QApplication::processEvents();
        ASSERT_NE(editor(), nullptr) << "his cell was closed";
        EXPECT_EQ(editor()->text(), QStringLiteral("80"));
        teclear(QStringLiteral("2,20"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Up);
        EXPECT_EQ(celda(AltaMasiva::ColImporte, 2), QStringLiteral("802,20"));
        EXPECT_EQ(importe(id2), 80220);
        w.reset();
    }
}

TEST_F(CapturaSinPerdidas, KeysTypedBeforeABoxOfADeliveryAppearsGoWhereTheyWereTyped)
{
    const struct {
        const char* nombre;
        std::function<void()> entregar;
    } casos[] = {
        {"a reader error", [this] { lectora()->error(7, QStringLiteral("Atasco")); }},
        {"a read whose back is missing",
         [this] {
             lectora()->documento(entrega(1301));
             QFile::remove(QDir(rutaImagenes).filePath(QStringLiteral("REV21000001301.TIF")));
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir();
        const double id2 = id(2);
        editarCelda(AltaMasiva::ColImporte, 2);
        teclear(QStringLiteral("77"));
        ASSERT_NE(editor(), nullptr);
        // The delivery comes, and the clerk types on before its box is up.
        c.entregar();
        QObject teclas;
        for (const QChar ch : QStringLiteral("7,00"))
            QCoreApplication::postEvent(new TeclaPendiente(ch, &teclas), new QEvent(QEvent::User));
        bool caja = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            // The box takes the focus and hands over what is pending.
            caja = true;
            QDialog d(w.get());
            auto* texto = new QLineEdit(&d);
            d.show();
            d.activateWindow();
            texto->setFocus();
            QApplication::processEvents();
            d.hide();
            w->activateWindow();
            QApplication::processEvents();
            return vb::vbOK;
        });
        entregarPendientes();
        ASSERT_TRUE(caja);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->text(), QStringLiteral("777,00")) << "keys were lost";
        teclaEnFoco(Qt::Key_Return);
        tecla(Qt::Key_Up);
        EXPECT_EQ(importe(id2), 77700);
        w.reset();
        MsgBox::reset();
    }
}

// The invariant, over many random rounds: a clerk aims at a stored cell or a
// new row (the pointer brought over the cell and a click, a button held
// down, keys, the wheel, the scroll bar, Insert, also over a cell still
// being typed, Esc), types an amount (digit by digit or a key held down) and
// ends it (Enter, Tab, a click elsewhere), now and then goes back to the last
// read's account to follow the reader (also one he typed in), and takes his
// hand off the mouse, while deliveries come between any two of his events,
// also while a box is up. His keys, clicks and wheel come as X gives them. Every amount lands in the cell he aimed at, in the
// grid and in the database; every delivery is stored once, with its read
// values and the state it gets when nobody types; no other document changes.

namespace {

/// What the database holds of a document, the amount apart.
QString resto(double id)
{
    Recordset rs = consulta(QStringLiteral("SELECT Estado, NumDoc, ChkDoc, CodDoc, CCDoc, FecVto, IdCuentaCliente, "
                                           "IndCobroTimbre, IdRemesa FROM Talones WHERE IdTalon = ?"),
                            {qint64(id)});
    QStringList t;
    for (int i = 0; !rs.Eof() && i < 9; ++i)
        t << rs.value(i).toString();
    return t.join(QLatin1Char('|'));
}

} // namespace

TEST_F(CapturaSinPerdidas, EveryTypedAmountLandsWhereAimedAndEveryDeliveryIsStoredOnceWhateverComesBetween)
{
    // The read account has two holders: a read is stored in state 1 only
    // when it is checked alike whatever the clerk does.
    gobjConexion->Execute(QStringLiteral("INSERT INTO Cuentas_Cliente (Cuenta, IdCliente, IBAN) VALUES (?, ?, ?)"),
                          {kCuentaLeida, QStringLiteral("CLI003"), QStringLiteral("ES00")});
    m_comoX = true;
    // The main window bulk capture opens from, out of its way.
    QWidget principal;
    principal.setGeometry(0, 0, 1, 1);
    principal.show();
    for (const quint32 semilla : {7u, 2026u, 90210u}) {
        SCOPED_TRACE(semilla);
        QRandomGenerator azar(semilla);
        abrir();
        // What each document must hold in the end: its amount, and the rest as it was.
        QMap<qint64, qint64> importes;
        QMap<qint64, QString> restos;
        for (int f = 1; f <= grid()->MaxRows(); ++f) {
            importes[qint64(id(f))] = importe(id(f));
            restos[qint64(id(f))] = resto(id(f));
        }
        QStringList entregados;
        QSet<int> tecleadas;
        int numero = 2000 + int(semilla % 1000) * 100;
        const auto entregaAhora = [&] {
            if (azar.bounded(4) == 0) {
                // A reader error: its box is up when the next read comes.
                // Once it is gone X tells the pointer's place again, or
                // sends the release of the Return that answered it, maybe
                // after its repeats.
                MsgBox::nextAnswer([&](const MsgBox::Shown&) {
                    lectora()->documento(entrega(++numero));
                    entregados << QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
                    const int repeticiones = int(azar.bounded(4)) - 1;
                    QMetaObject::invokeMethod(
                        qApp,
                        [repeticiones] {
                            if (repeticiones < 0)
                                EntradaX::repetirLugar();
                            else
                                TecladoX::mantener(Qt::Key_Return, QStringLiteral("\r"), repeticiones, {}, true);
                        },
                        Qt::QueuedConnection);
                    return vb::vbOK;
                });
                lectora()->error(5, QStringLiteral("Atasco"));
            } else {
                lectora()->documento(entrega(++numero));
                entregados << QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
            }
            entregarPendientes();
        };
        const auto quizaEntrega = [&] {
            if (azar.bounded(5) == 0)
                entregaAhora();
        };
        /// The wheel or the scroll bar until the row is shown whole (a page
        /// may take a row from one edge to the other: the wheel then).
        const auto mostrar = [&](int fila) {
            const bool conRueda = azar.bounded(2) == 0;
            for (int i = 0; i < 60 && !grid()->IsCellVisible(AltaMasiva::ColImporte, fila); ++i) {
                const bool arriba = fila <= grid()->TopRow();
                if (conRueda || i >= 4)
                    rueda(arriba ? 1 : -1);
                else
                    clicBarra(arriba ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage);
                quizaEntrega();
            }
        };
        /// A click where he saw cell (col, fila): his hand brings the pointer
        /// over it, and a read may come before his finger does, or while he
        /// holds the button down.
        const auto clicApuntado = [&](int col, int fila) {
            mostrar(fila);
            ASSERT_TRUE(grid()->IsCellVisible(col, fila));
            const QPoint punto = centro(col, fila);
            // Straight there, or gliding over the cells.
            EntradaX::mover(grid()->viewport(), punto, azar.bounded(2) == 0 ? 1 : 5);
            EntradaX::pausa();
            if (azar.bounded(3) == 0) {
                EntradaX::pulsarBoton();
                quizaEntrega();
                EntradaX::soltarBoton();
            } else {
                quizaEntrega();
                EntradaX::pulsarBoton();
                EntradaX::soltarBoton();
            }
            // As under X: what waited for his click comes right after it.
            entregarPendientes();
            if (azar.bounded(3) == 0)
                punteroFuera();
        };
        for (int ronda = 0; ronda < 12; ++ronda) {
            SCOPED_TRACE(ronda);
            // A read that came under a box waits for his next key or click:
            // before he follows the reader, and now and then otherwise, he
            // lets his moment pass, his hand off the grid.
            const bool sigue = azar.bounded(3) == 0;
            if (lectora()->pendientes() > 0 && (sigue || azar.bounded(2) == 0)) {
                punteroFuera();
                dejarPasar(Comunica::kMomentoMs);
            }
            ASSERT_TRUE(focoEnGrid()) << "his keys no longer reach the grid";
            const int ultima = grid()->MaxRows();
            if (sigue && celda(AltaMasiva::ColManual, ultima).isEmpty()) {
                // He follows the reader a while: back on the last read's
                // account (unless a read came before his click, or he typed
                // in that row).
                // After the first read he follows on only with his hand off
                // the cells: a pointer over them, moving or at rest, is his aim.
                clicApuntado(AltaMasiva::ColCuenta, ultima);
                bool siguiendo = grid()->ActiveRow() == grid()->MaxRows() && !tecleadas.contains(ultima);
                for (int i = 0, n = 1 + int(azar.bounded(3)); i < n; ++i) {
                    const int antes = grid()->ActiveRow();
                    // The first read after his click (maybe one that waited for it).
                    const bool primera = grid()->MaxRows() == ultima;
                    siguiendo = siguiendo && (primera || !grid()->PunteroEnCeldas());
                    entregaAhora();
                    EXPECT_EQ(grid()->ActiveRow(), siguiendo ? grid()->MaxRows() : antes);
                }
            }
            // Now and then the amount is a key held down: ten nines, the most the cell takes.
            const bool sostenida = azar.bounded(6) == 0;
            const qint64 cents = sostenida ? 999999999900 : 100 * (100 + ronda * 7 + qint64(semilla % 50));
            const QString texto =
                sostenida ? QStringLiteral("9.999.999.999,00") : QStringLiteral("%1,00").arg(cents / 100);
            int fila = 0;
            bool nueva = false;
            QList<int> validas;
            for (int f = 1; f <= grid()->MaxRows(); ++f)
                if (celda(AltaMasiva::ColEstadoLinea, f) == QStringLiteral("B") && id(f) > 0)
                    validas << f;
            const int forma = int(azar.bounded(4));
            if (forma == 3 || validas.isEmpty()) {
                // A new row: Insert (maybe over a cell still being typed),
                // its account (maybe a number started and dropped with Esc,
                // and Left back onto it), Tab on to the amount.
                if (azar.bounded(3) == 0)
                    tecla(Qt::Key_F2);
                const int antes = grid()->MaxRows();
                tecla(Qt::Key_Insert);
                nueva = true;
                // His row is where Insert took him: a read that waited for
                // his key may come right after it, below.
                fila = grid()->ActiveRow();
                ASSERT_GT(fila, antes) << "Insert added no row";
                quizaEntrega();
                const int corte = int(azar.bounded(kCuentaLeida.size() + 1));
                teclear(kCuentaLeida.left(corte));
                quizaEntrega();
                teclear(kCuentaLeida.mid(corte));
                tecla(Qt::Key_Tab);
                quizaEntrega();
                if (azar.bounded(2) == 0) {
                    teclear(QStringLiteral("12"));
                    tecla(Qt::Key_Escape);
                    tecla(Qt::Key_Left);
                    quizaEntrega();
                }
                for (int i = 0; i < 8 && grid()->ActiveCol() != AltaMasiva::ColImporte; ++i) {
                    tecla(Qt::Key_Tab);
                    quizaEntrega();
                }
            } else {
                fila = validas.at(int(azar.bounded(validas.size())));
                if (forma == 0) {
                    // By keys, looking where the cursor is after each one.
                    for (int i = 0; i < 200 && (grid()->ActiveRow() != fila
                                                || grid()->ActiveCol() != AltaMasiva::ColImporte);
                         ++i) {
                        const int r = grid()->ActiveRow(), c = grid()->ActiveCol();
                        const bool lejos = qAbs(r - fila) > 12;
                        tecla(r < fila ? (lejos ? Qt::Key_PageDown : Qt::Key_Down)
                              : r > fila ? (lejos ? Qt::Key_PageUp : Qt::Key_Up)
                              : c < AltaMasiva::ColImporte ? Qt::Key_Right
                                                           : Qt::Key_Left);
                        quizaEntrega();
                    }
                } else {
                    clicApuntado(AltaMasiva::ColImporte, fila);
                }
            }
            ASSERT_EQ(grid()->ActiveRow(), fila) << "he is not where he aimed";
            ASSERT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColImporte));
            tecleadas << fila;
            if (azar.bounded(4) == 0) {
                // A wrong start dropped with Esc.
                teclearEnActiva(QStringLiteral("9"));
                quizaEntrega();
                tecla(Qt::Key_Escape);
                quizaEntrega();
            }
            tecla(Qt::Key_F2);
            ASSERT_NE(editor(), nullptr);
            seleccionarTodo();
            tecla(Qt::Key_Backspace);
            // His hand on a modifier, pressed alone.
            if (azar.bounded(4) == 0) {
                static constexpr Qt::Key kModificadores[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt};
                TecladoX::modificador(kModificadores[azar.bounded(3)]);
                quizaEntrega();
            }
            if (sostenida) {
                mantenerTeclaComoX('9', 14);
                QApplication::processEvents();
                quizaEntrega();
                teclear(QStringLiteral(",00"));
            } else {
                const int corte = int(azar.bounded(texto.size() + 1));
                teclear(texto.left(corte));
                quizaEntrega();
                teclear(texto.mid(corte));
            }
            quizaEntrega();
            // Ended with Enter, Tab or a click on another row; then he leaves the row.
            const int fin = int(azar.bounded(3));
            if (fin == 2) {
                clicApuntado(AltaMasiva::ColImporte, fila > 1 ? fila - 1 : fila + 1);
            } else {
                tecla(fin == 0 ? Qt::Key_Return : Qt::Key_Tab);
                quizaEntrega();
                if (nueva) {
                    EXPECT_EQ(id(fila), 0) << "his row was stored before he left it";
                }
                ASSERT_TRUE(focoEnGrid()) << "his keys no longer reach the grid";
                tecla(fila > 1 ? Qt::Key_Up : Qt::Key_Down);
            }
            quizaEntrega();
            ASSERT_NE(grid()->ActiveRow(), fila);
            EXPECT_EQ(celda(AltaMasiva::ColImporte, fila), texto);
            ASSERT_GT(id(fila), 0);
            EXPECT_EQ(importe(id(fila)), cents);
            importes[qint64(id(fila))] = cents;
            if (nueva)
                restos[qint64(id(fila))] = resto(id(fila));
        }
        // A read that came under the last box waits for his next key or
        // click, or for his moment to pass.
        punteroFuera();
        dejarPasar(Comunica::kMomentoMs);
        EXPECT_FALSE(entregados.isEmpty());
        // Every delivery once, as read, in state 1 (or with the amount he typed over it).
        for (const QString& n : std::as_const(entregados)) {
            Recordset rs = consulta(QStringLiteral("SELECT T.IdTalon, T.Importe, T.Estado, C.Cuenta, "
                                                   "(SELECT count(*) FROM Imagenes_Talones I "
                                                   "WHERE I.IdTalon = T.IdTalon) FROM Talones T "
                                                   "LEFT JOIN Cuentas_Cliente C "
                                                   "ON C.IdCuentaCliente = T.IdCuentaCliente WHERE T.NumDoc = ?"),
                                    {n});
            ASSERT_FALSE(rs.Eof()) << "delivery " << n.toStdString() << " lost";
            const qint64 idTalon = rs.value(0).toLongLong();
            EXPECT_EQ(rs.value(1).toLongLong(), importes.value(idTalon, 25000)) << n.toStdString();
            EXPECT_EQ(rs.value(2).toInt(), 1) << n.toStdString();
            EXPECT_EQ(rs.value(3).toString(), kCuentaLeida);
            EXPECT_EQ(rs.value(4).toInt(), 1);
            rs.MoveNext();
            EXPECT_TRUE(rs.Eof()) << "delivery " << n.toStdString() << " stored twice";
            if (!importes.contains(idTalon))
                importes[idTalon] = 25000;
        }
        // Nothing else: the grid and the bag hold just these documents, as expected.
        EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE IdRemesa = ?"), {gstrIdRemesaSR})
                      .value(0)
                      .toLongLong(),
                  qint64(importes.size()));
        for (int f = 1; f <= grid()->MaxRows(); ++f) {
            const qint64 i = qint64(id(f));
            ASSERT_TRUE(importes.contains(i)) << f;
            EXPECT_EQ(importe(i), importes.value(i)) << f;
            if (restos.contains(i)) {
                EXPECT_EQ(resto(i), restos.value(i)) << f;
            }
        }
        EXPECT_EQ(grid()->MaxRows(), importes.size());
        EXPECT_TRUE(ficheros().isEmpty());
        w.reset();
        MsgBox::reset();
        punteroFuera();
    }
}

// Reliability: the window killed (SIGKILL) at random moments while a clerk
// types and the reader delivers. The run is a child process (this
// executable asked to run only CapturaSinPerdidasHija.TeclearYLeerSinFin),
// working on the parent's database and image folder; it writes to a log
// what was delivered ("E number"), stored ("G number id") and typed ("T id
// cents"). After each kill the parent checks what the child left.

namespace {

const char* const kVarBD = "ZVI_VENTANA_BD";

QMap<QString, QString> leerLog(const QString& ruta, QStringList* lineas)
{
    QFile f(ruta);
    QMap<QString, QString> guardadas;
    if (!f.open(QIODevice::ReadOnly))
        return guardadas;
    for (const QByteArray& l : f.readAll().split('\n')) {
        const QString linea = QString::fromLatin1(l).trimmed();
        // A line cut by the kill has no end: it is not read.
        if (linea.isEmpty() || !linea.endsWith(QLatin1Char(';')))
            continue;
        lineas->append(linea.chopped(1));
        const QStringList p = linea.chopped(1).split(QLatin1Char(' '));
        if (p.size() == 3 && p[0] == QLatin1String("G"))
            guardadas.insert(p[1], p[2]);
    }
    return guardadas;
}

/// The complete "stored" lines of the log so far.
qsizetype guardadasEnLog(const QString& ruta)
{
    QStringList lineas;
    leerLog(ruta, &lineas);
    return std::count_if(lineas.cbegin(), lineas.cend(),
                         [](const QString& l) { return l.startsWith(QLatin1String("G ")); });
}

} // namespace

TEST_F(CapturaSinPerdidas, AKilledWindowLosesNoStoredDeliveryAndHalfStoresNoRow)
{
    const QString log = carpeta.file(QStringLiteral("captura.log"));
    const QString bd = gstrRutaBD;
    ASSERT_TRUE(gobjConexion->closeConnection());
    for (int vez = 0; vez < 5; ++vez) {
        SCOPED_TRACE(vez);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVarBD), bd);
        env.insert(QStringLiteral("ZVI_VENTANA_IMG"), rutaImagenes);
        env.insert(QStringLiteral("ZVI_VENTANA_TIPOS"), gstrFicheroTiposDoc);
        env.insert(QStringLiteral("ZVI_VENTANA_LOG"), log);
        env.insert(QStringLiteral("ZVI_VENTANA_SR"), gstrIdRemesaSR);
        env.insert(QStringLiteral("ZVI_VENTANA_EMPRESA"), gstrIdOrdenante);
        env.insert(QStringLiteral("ZVI_VENTANA_USUARIO"), QString::number(glngIdUsuario));
        env.insert(QStringLiteral("ZVI_VENTANA_VEZ"), QString::number(vez));
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--gtest_filter=CapturaSinPerdidasHija.TeclearYLeerSinFin")});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        const qsizetype antes = guardadasEnLog(log);
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        // The child has opened the window on the bag and stored a delivery
        // before the kill can come, however slow the machine is: a delivery
        // is logged as received before it is logged as stored.
        for (int i = 0; i < 6000 && guardadasEnLog(log) <= antes && p.state() == QProcess::Running; ++i)
            p.waitForFinished(20);
        ASSERT_EQ(p.state(), QProcess::Running) << "the child ended by itself";
        ASSERT_GT(guardadasEnLog(log), antes) << "the child stored nothing";
        p.waitForFinished(QRandomGenerator::global()->bounded(800));
        ASSERT_EQ(p.state(), QProcess::Running) << "the child ended by itself";
        p.kill();
        p.waitForFinished();

        // The restart: the database opens, and holds every delivery the
        // grid showed as stored, whole, with its images.
        ASSERT_TRUE(gobjConexion->openConnection(bd));
        EXPECT_EQ(consulta(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
        QStringList lineas;
        const QMap<QString, QString> guardadas = leerLog(log, &lineas);
        ASSERT_FALSE(guardadas.isEmpty());
        for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
            Recordset rs = consulta(QStringLiteral("SELECT T.NumDoc FROM Talones T JOIN Imagenes_Talones I "
                                                   "ON I.IdTalon = T.IdTalon WHERE T.IdTalon = ?"),
                                    {it.value().toLongLong()});
            ASSERT_FALSE(rs.Eof()) << "delivery " << it.key().toStdString() << " was lost";
            EXPECT_EQ(rs.value(0).toString(), it.key());
        }
        // No document is half-stored: each read document has its whole image
        // row, and its amount is the delivered one or one the clerk typed.
        EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Talones T LEFT JOIN Imagenes_Talones I "
                                          "ON I.IdTalon = T.IdTalon WHERE I.IdTalon IS NULL OR I.NombreImg IS NULL "
                                          "OR I.SizeImgANV IS NULL OR I.SizeImgREV IS NULL "
                                          "OR length(I.ImgTalonANV) <> I.SizeImgANV "
                                          "OR length(I.ImgTalonREV) <> I.SizeImgREV"))
                      .value(0)
                      .toLongLong(),
                  0);
        QMultiMap<qint64, qint64> tecleados;
        QSet<QString> entregadas;
        for (const QString& l : std::as_const(lineas)) {
            const QStringList partes = l.split(QLatin1Char(' '));
            if (partes.size() == 3 && partes[0] == QLatin1String("T"))
                tecleados.insert(partes[1].toLongLong(), partes[2].toLongLong());
            else if (partes.size() == 2 && partes[0] == QLatin1String("E"))
                entregadas.insert(partes[1]);
        }
        Recordset rs = consulta(QStringLiteral("SELECT IdTalon, Importe, NumDoc FROM Talones"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint64 idTalon = rs.value(0).toLongLong();
            const qint64 cents = rs.value(1).toLongLong();
            if (entregadas.contains(rs.value(2).toString())) {
                EXPECT_TRUE(cents == 25000 || tecleados.contains(idTalon, cents)) << idTalon << " " << cents;
            }
        }
        ASSERT_TRUE(gobjConexion->closeConnection());
    }
    ASSERT_TRUE(gobjConexion->openConnection(bd));
}

namespace {

/// The child's side: the window on the parent's database.
class CapturaSinPerdidasHija : public CapturaSinPerdidas {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kVarBD))
            GTEST_SKIP() << "run only as the child of AKilledWindowLosesNoStoredDeliveryAndHalfStoresNoRow";
        CapturaSinPerdidas::SetUp();
        ASSERT_TRUE(gobjConexion->closeConnection());
        gstrRutaBD = qEnvironmentVariable(kVarBD);
        ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
        rutaImagenes = qEnvironmentVariable("ZVI_VENTANA_IMG");
        gstrRutaImagenes = rutaImagenes;
        gstrFicheroTiposDoc = qEnvironmentVariable("ZVI_VENTANA_TIPOS");
        gstrIdRemesaSR = qEnvironmentVariable("ZVI_VENTANA_SR");
        gstrIdOrdenante = qEnvironmentVariable("ZVI_VENTANA_EMPRESA");
        glngIdUsuario = qEnvironmentVariable("ZVI_VENTANA_USUARIO").toInt();
    }
};

} // namespace

TEST_F(CapturaSinPerdidasHija, TeclearYLeerSinFin)
{
    QFile log(qEnvironmentVariable("ZVI_VENTANA_LOG"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    const auto anotar = [&log](const QString& linea) {
        log.write(linea.toLatin1() + ";\n");
        log.flush();
    };
    const int vez = qEnvironmentVariable("ZVI_VENTANA_VEZ").toInt();
    QRandomGenerator azar(quint32(vez + 1));
    abrir();
    // A box (a row that fails its save) takes its default answer and the run goes on.
    MsgBox::setStrict(false);
    for (int i = 0;; ++i) {
        const int numero = 7000000 + vez * 10000 + i;
        const QString num = QString::number(numero);
        const int filas = grid()->MaxRows();
        if (azar.bounded(3) > 0 || filas < 3) {
            // The clerk may be typing when the delivery arrives.
            if (azar.bounded(2) == 0 && filas >= 1) {
                const int fila = 1 + int(azar.bounded(filas));
                const qint64 cents = 100 * (1 + azar.bounded(900));
                anotar(QStringLiteral("T %1 %2").arg(qint64(id(fila))).arg(cents));
                editarCelda(AltaMasiva::ColImporte, fila);
                teclear(QStringLiteral("%1,00").arg(cents / 100));
            }
            const Coleccion d = entrega(numero);
            anotar(QStringLiteral("E ") + num);
            lectora()->documento(d);
            entregarPendientes();
            const int f = grid()->MaxRows();
            if (f > filas && celda(AltaMasiva::ColNumDoc, f) == num && id(f) > 0)
                anotar(QStringLiteral("G %1 %2").arg(num).arg(qint64(id(f))));
        } else {
            // A typed amount, then a move to another row stores it.
            const int fila = 1 + int(azar.bounded(filas));
            const qint64 cents = 100 * (1 + azar.bounded(900));
            anotar(QStringLiteral("T %1 %2").arg(qint64(id(fila))).arg(cents));
            editarCelda(AltaMasiva::ColImporte, fila);
            teclear(QStringLiteral("%1,00").arg(cents / 100));
            tecla(azar.bounded(2) == 0 ? Qt::Key_Return : Qt::Key_Tab);
            tecla(fila > 1 ? Qt::Key_Up : Qt::Key_Down);
        }
    }
}
