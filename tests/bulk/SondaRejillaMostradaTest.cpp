// Bulk capture's grid shown, hidden and covered under the clerk's pointer:
// a pointer the window system puts over the cells while his hand rests is
// watching, one he moves there is aiming.

#include "FrmAltasMasivas.h"

#include "PunteroRejillaFixture.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "EntradaX.h"
#include "FrmMantenimientoTalones.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "VentanaTest.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

class SondaRejillaMostrada : public PunteroSobreRejilla {};

} // namespace

// His pointer rests over the cells; another window of the program comes over
// the grid, he moves the pointer over it and leaves his hand there; that
// window then goes by itself, uncovering the grid under the resting pointer
// (X sends the grid's window an enter at that place). The next read is
// followed: nothing moved over the cells.
TEST_F(SondaRejillaMostrada, AWindowThatGoesFromOverTheGridUnderAHandAtRestLeavesHimFollowing)
{
    // Where his hand went over the other window, in rows below where it
    // rested over the grid: 0, the window went where his hand never moved.
    for (const int filas : {0, 1}) {
        SCOPED_TRACE(filas ? "his hand moved over the other window" : "his hand never moved");
        abrir();
        int numero = 2101;
        entregar(numero++);
        ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        entra(ventana, sobreCeldas());
        reposa();
        ASSERT_FALSE(grid()->PunteroApuntando(1500));
        const QPoint donde = sobreCeldas(filas * grid()->rowHeight(0));
        {
            QWidget encima;
            encima.setGeometry(QRect(grid()->mapToGlobal(QPoint(0, 0)), grid()->size()));
            encima.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&encima));
            sale(ventana);
            entra(encima.windowHandle(), sobreCeldas());
            mueve(encima.windowHandle(), donde);
            reposa();
            // The window goes by itself.
        }
        QApplication::processEvents();
        entra(ventana, donde);
        entregar(numero++);
        EXPECT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "his hand rested: he watches the read come";
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        w.reset();
        punteroFuera();
    }
}

// The grid hidden and shown again (minimised and restored) while his hand
// rests, at the place it rested or at another it went to while the grid was
// away: he still follows; the pointer moved a pixel right after the show
// aims and keeps the rows still.
TEST_F(SondaRejillaMostrada, ShownAgainUnderAHandAtRestHeFollowsAndOnePixelMovedAims)
{
    struct Caso {
        const char* que;
        int desplazadoMientras; // px the pointer went while hidden
        bool unPixel;           // he moves it 1 px after the show
    };
    const Caso casos[] = {
        {"rests where it was", 0, false},
        {"moved elsewhere while hidden, rests", 2, false},
        {"rests, then a pixel after the show", 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        abrir();
        int numero = 2201;
        entregar(numero++);
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        entra(ventana, sobreCeldas());
        reposa();
        w->hide();
        QApplication::processEvents();
        QCursor::setPos(sobreCeldas(c.desplazadoMientras * grid()->rowHeight(0)));
        reposa();
        w->show();
        QApplication::processEvents();
        ventana = w->windowHandle();
        entra(ventana, QCursor::pos());
        if (c.unPixel)
            mueve(ventana, QCursor::pos() + QPoint(1, 0));
        const int activa = grid()->ActiveRow();
        const int arriba = desplazamiento();
        entregar(numero++);
        if (c.unPixel) {
            EXPECT_EQ(grid()->ActiveRow(), activa) << "his aim kept";
            EXPECT_EQ(desplazamiento(), arriba);
        } else {
            EXPECT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he watches the read come";
        }
        EXPECT_TRUE(MsgBox::shown().isEmpty());
        w.reset();
        punteroFuera();
    }
}

// Freshly shown with the pointer outside it, the pointer then crossing into
// the cells: that is a move, he aims, and a read leaves his cursor.
TEST_F(SondaRejillaMostrada, APointerEnteringAFreshlyShownGridAims)
{
    abrir();
    entregar(2301);
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    entra(ventana, w->mapToGlobal(QPoint(2, 2)));
    mueve(ventana, sobreCeldas());
    const int activa = grid()->ActiveRow();
    entregar(2302);
    EXPECT_EQ(grid()->ActiveRow(), activa) << "a read took the cursor from under his aim";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// The wheel turned over a freshly shown grid, the pointer at rest: he
// scrolled the rows, so the next read leaves them where he scrolled them.
TEST_F(SondaRejillaMostrada, TheWheelOverAFreshlyShownGridKeepsTheRowsHeScrolledTo)
{
    abrir();
    int numero = 2401;
    for (int i = 0; i < 25; ++i)
        entregar(numero++);
    w.reset();
    QCursor::setPos(QPoint(-5000, -5000));
    abrir();
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    const QPoint donde = sobreCeldas();
    entra(ventana, donde);
    reposa();
    const int antes = desplazamiento();
    QWindowSystemInterface::handleWheelEvent(
        ventana, ventana->mapFromGlobal(QPointF(donde)), QPointF(donde), QPoint(),
        QPoint(0, grid()->verticalScrollBar()->value() > 0 ? 120 : -120));
    QWindowSystemInterface::flushWindowSystemEvents();
    QApplication::processEvents();
    const int arriba = desplazamiento();
    ASSERT_NE(arriba, antes) << "the wheel scrolled";
    const int activa = grid()->ActiveRow();
    entregar(numero++);
    EXPECT_EQ(desplazamiento(), arriba) << "the rows he scrolled to moved";
    EXPECT_EQ(grid()->ActiveRow(), activa);
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// The time of day steps back (the machine's clock set right) after his
// pointer last moved over the cells; his hand then rests past the moment:
// the pointer is resting, and the next read is followed.
TEST_F(SondaRejillaMostrada, AClockSetBackAfterHisLastMoveLeavesAHandAtRestWatching)
{
    abrir();
    int numero = 2501;
    entregar(numero++);
    ASSERT_EQ(grid()->ActiveRow(), grid()->MaxRows());
    QWindow* ventana = w->windowHandle();
    ASSERT_NE(ventana, nullptr);
    entra(ventana, sobreCeldas());
    mueve(ventana, sobreCeldas(grid()->rowHeight(0)));
    Reloj::fijar(Reloj::ahora().addSecs(-3600));
    reposa();
    EXPECT_FALSE(grid()->PunteroApuntando(1500)) << "a hand at rest 3 s";
    entregar(numero++);
    EXPECT_EQ(grid()->ActiveRow(), grid()->MaxRows()) << "he watches the read come";
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

// The document window opened over bulk capture: a read that comes while it
// is open waits, so no read fills it; a digit he types into its amount right
// after that read came is his and lands, and bulk capture stores the read
// once the window closes.
TEST_F(SondaRejillaMostrada, ADigitInTheDocumentWindowOverBulkCaptureRightAfterAReadCameLands)
{
    abrir();
    entregar(2601);
    const int fila = 1;
    QString tecleado;
    QString numDoc;
    QStringList cajas;
    auto respuesta = std::make_shared<MsgBox::Respuesta>();
    std::weak_ptr<MsgBox::Respuesta> debil = respuesta;
    *respuesta = [debil, &cajas](const MsgBox::Shown& s) {
        if (auto yo = debil.lock())
            MsgBox::nextAnswer(*yo);
        cajas << s.text;
        if (s.text == QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"))
            return int(vb::vbYes);
        return s.defaultButton;
    };
    MsgBox::nextAnswer(*respuesta);
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        ficha.activateWindow();
        entregarPendientes();
        numDoc = ficha.txtNumDoc->text();
        EntradaX::clic(ficha.txtNumImporte);
        ficha.txtNumImporte->selectAll();
        const QString num = QStringLiteral("0002602");
        escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
        lectora()->documento(lecturaCLI004(num));
        entregarPendientes();
        Reloj::avanzar(50);
        EntradaX::pulsar(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        entregarPendientes();
        tecleado = ficha.txtNumImporte->text();
        EXPECT_EQ(ficha.txtNumDoc->text(), numDoc) << "the read waits";
        EntradaX::clic(ficha.cmdxCancelar);
        return d.result();
    });
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    entregarPendientes();
    EXPECT_EQ(tecleado, QStringLiteral("1")) << "his digit landed";
    EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = '0002602'")).value(0).toLongLong(),
              1)
        << "the read that waited is stored";
    EXPECT_FALSE(cajas.join(u'|').contains(QStringLiteral("2602"))) << cajas.join(u'|').toStdString();
    respuesta.reset();
    MsgBox::reset();
}
