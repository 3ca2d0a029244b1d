// Bulk capture and its reader as the clerk closes it: his close comes before
// the next read, and every read the window took ends stored or refused by
// name, however the window goes.

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "DatosLectura.h"
#include "MsgBox.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

class CierreConLectora : public AltasMasivasFixture {
protected:
    static qint64 documentos()
    {
        return consulta(QStringLiteral("SELECT count(*) FROM Talones")).value(0).toLongLong();
    }
    /// A read without an account, its scans written: its save warns in a box.
    Coleccion lecturaSinCuenta(int n)
    {
        const QString numero = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, numero, 96, qRgb(n % 250, 20, 20), qRgb(90, 90, 90));
        return sinCuenta(lecturaCLI004(numero));
    }
};

} // namespace

// The reader feeds on its own: each box a read's save raises has the next
// read arrive under it. He presses Salir with one read waiting, or (as under
// X, the window running what it queued between his answer to the box and
// his click) a moment after he answered the first box: that read becomes its
// row, the reader reads nothing more, and the window closes.
TEST_F(CierreConLectora, HisCloseComesBeforeTheNextReadWhileTheReaderFeedsUnderEveryBox)
{
    const struct {
        const char* caso;
        bool trasLaCaja; // he clicks a moment after the first read's box
        int leidas;
        int numeros; // the reads' numbers follow it
    } casos[] = {
        {"his click before the first read's turn", false, 1, 300},
        {"his click a moment after the first read's box", true, 2, 400},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir();
        const qint64 antes = documentos();
        int leidas = 0;
        contestarTodo([&](const MsgBox::Shown&) {
            if (lectora() && leidas < 12)
                lectora()->documento(lecturaSinCuenta(c.numeros + ++leidas));
        });
        lectora()->documento(lecturaSinCuenta(c.numeros + ++leidas));
        if (c.trasLaCaja) {
            entregarPendientes();
            ASSERT_EQ(leidas, 2) << "the first read's box had the second read come under it";
            entregarPendientes();
            QTest::mouseMove(w->CmdxSalir);
            entregarPendientes();
            QTest::mousePress(w->CmdxSalir, Qt::LeftButton);
            entregarPendientes();
            QTest::mouseRelease(w->CmdxSalir, Qt::LeftButton);
        } else {
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
        }
        entregarPendientes();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(leidas, c.leidas) << "the reader went on reading after he asked to close";
        EXPECT_EQ(documentos(), antes + leidas) << "every read taken is stored";
        EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty());
        w.reset();
        MsgBox::reset();
    }
}

// The same, his close by Salir's letter a moment after the first box: Alt
// goes down, the window runs what it queued, then his S. Alt alone is no key
// of his yet: no read comes between it and his S.
TEST_F(CierreConLectora, HisAltForSalirsLetterAfterABoxLetsNoReadInBeforeHisS)
{
    abrir();
    const qint64 antes = documentos();
    int leidas = 0;
    contestarTodo([&](const MsgBox::Shown&) {
        if (lectora() && leidas < 12)
            lectora()->documento(lecturaSinCuenta(500 + ++leidas));
    });
    lectora()->documento(lecturaSinCuenta(500 + ++leidas));
    entregarPendientes();
    ASSERT_EQ(leidas, 2) << "the first read's box had the second read come under it";
    entregarPendientes();
    QWidget* enfocada = QApplication::focusWidget();
    ASSERT_NE(enfocada, nullptr);
    QTest::keyPress(enfocada, Qt::Key_Alt, Qt::AltModifier);
    entregarPendientes();
    EXPECT_EQ(leidas, 2) << "a read came between his Alt and his S";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
    // The button's key presses it once its press has been shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000)) << "his Alt+S closed the window";
    entregarPendientes();
    EXPECT_EQ(leidas, 2) << "the reader went on reading after he asked to close";
    EXPECT_EQ(documentos(), antes + leidas) << "every read taken is stored";
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty());
}

// The window goes without a close (destroyed by its owner): a read whose row
// no save could store is refused by name and its scans go, as at any close.
TEST_F(CierreConLectora, AWindowDestroyedWithoutClosingRefusesTheReadItCouldNotStore)
{
    abrir();
    const QString numero = QStringLiteral("0000077");
    gobjConexion->Execute(QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones WHEN NEW.NumDoc = "
                                         "'0000077' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    escaneosLectura(rutaImagenes, numero, 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
    contestarTodo();
    const Coleccion lectura = lecturaCLI004(numero);
    lectora()->documento(lectura);
    entregarPendientes();
    ASSERT_EQ(id(grid()->MaxRows()), 0) << "the row is not stored";
    w.reset();
    gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
    EXPECT_EQ(veces(DatosLectura::strAvisoNoGrabada(lectura)), 1);
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused read's scans go";
}

// Destroyed with a row no save could store and a later read still waiting
// in the reader: both are refused by name, in the order they were read.
TEST_F(CierreConLectora, AWindowDestroyedRefusesItsReadsInTheOrderRead)
{
    abrir();
    gobjConexion->Execute(QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones WHEN NEW.NumDoc = "
                                         "'0000077' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    contestarTodo();
    const QString primero = QStringLiteral("0000077");
    escaneosLectura(rutaImagenes, primero, 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
    const Coleccion antes = lecturaCLI004(primero);
    lectora()->documento(antes);
    entregarPendientes();
    ASSERT_EQ(id(grid()->MaxRows()), 0) << "the row is not stored";
    const QString segundo = QStringLiteral("0000078");
    escaneosLectura(rutaImagenes, segundo, 120, qRgb(180, 180, 180), qRgb(90, 90, 90));
    const Coleccion despues = lecturaCLI004(segundo);
    lectora()->documento(despues);
    const int cajas = int(MsgBox::shown().size());
    w.reset();
    gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
    QStringList nombradas;
    for (qsizetype i = cajas; i < MsgBox::shown().size(); ++i)
        for (const QString& n : {primero, segundo})
            if (MsgBox::shown().at(i).text.contains(n))
                nombradas << n;
    EXPECT_EQ(nombradas, QStringList({primero, segundo}));
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused reads' scans go";
}

// A reader's error that waits for his moment after a box as he closes the
// window, with the window manager's close or Salir: it is shown as the
// window goes, never dropped with the reader.
TEST_F(CierreConLectora, AReadersErrorWaitingAsHeClosesIsShown)
{
    const QString primero = QStringLiteral("Error: 12 Atasco de papel");
    const QString segundo = QStringLiteral("Error: 13 Sin papel");
    for (const bool salir : {false, true}) {
        SCOPED_TRACE(salir ? "Salir" : "the window manager's close");
        abrir();
        contestarTodo();
        lectora()->error(12, QStringLiteral("Atasco de papel"));
        entregarPendientes();
        ASSERT_EQ(veces(primero), 1);
        lectora()->error(13, QStringLiteral("Sin papel"));
        entregarPendientes();
        ASSERT_EQ(veces(segundo), 0) << "the second waits for his moment after the first";
        if (salir)
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
        else
            EntradaX::cerrar(w.get());
        entregarPendientes();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(veces(segundo), 1) << "the error raised before his close is shown";
        w.reset();
        dejarDeContestar();
    }
}
