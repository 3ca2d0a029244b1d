// The document window opened over bulk capture, closed by the clerk's Sí to
// leaving unsaved while reads waited under the question: each read is
// refused by name, but not inside his answer. His moment after the box is
// his: the key he gives next lands where he aimed it, and the refusals come
// after it, one at a time, in the order read.

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "DatosLectura.h"
#include "EntradaX.h"
#include "FrmMantenimientoTalones.h"
#include "MsgBox.h"
#include "Ventanas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kSalirSinGrabar = QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?");

struct Caso {
    const char* nombre;
    bool mueve; // his next key, at once, moves in the grid; else he gives nothing
};

class RechazoTrasSuRespuesta : public AltasMasivasFixture, public ::testing::WithParamInterface<Caso> {
protected:
    /// He answers the box up with Return, the box holding the keyboard: a
    /// stand-in for it takes his key through the window system.
    static void contestarConReturn()
    {
        QDialog caja(QApplication::activeWindow());
        auto* boton = new QLineEdit(&caja);
        caja.show();
        caja.activateWindow();
        boton->setFocus();
        QApplication::processEvents();
        EntradaX::pulsar(Qt::Key_Return);
        caja.hide();
    }
    /// Where the box naming `texto` stands among the boxes shown; -1: none.
    static qsizetype posicion(const QString& texto)
    {
        for (qsizetype i = 0; i < MsgBox::shown().size(); ++i)
            if (MsgBox::shown().at(i).text == texto)
                return i;
        return -1;
    }
};

} // namespace

TEST_P(RechazoTrasSuRespuesta, TheReadsRefusedAsTheDocumentWindowClosesOnHisYesComeAfterHisMoment)
{
    abrir();
    const int fila = 1;
    ASSERT_GT(id(fila), 0);
    ASSERT_GT(grid()->MaxRows(), fila);
    QList<Coleccion> lecturas;
    for (int n = 701; n <= 702; ++n) {
        const QString numero = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, numero, 96, qRgb(n % 250, 40, 40), qRgb(90, 90, 90));
        lecturas << lecturaCLI004(numero);
    }
    const QString primera = DatosLectura::strAvisoNoGrabada(lecturas.at(0));
    const QString segunda = DatosLectura::strAvisoNoGrabada(lecturas.at(1));
    // Both reads come while he reads the question; he answers it with
    // Return, the box holding the keyboard.
    contestarTodo([&](const MsgBox::Shown& s) {
        if (s.text != kSalirSinGrabar)
            return;
        for (const Coleccion& d : std::as_const(lecturas))
            lectora()->documento(d);
        contestarConReturn();
    });
    bool cerrada = false;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        cambiarImporte(ficha);
        EntradaX::clic(ficha.cmdxCancelar);
        cerrada = !ficha.isVisible();
        return d.result();
    });
    // Opened from the row's header; the click is long over when he answers
    // the question.
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    ASSERT_EQ(Ventanas::pendientes(), 0) << "the document window did not open";
    ASSERT_TRUE(cerrada) << "his Sí closed the document window";
    EXPECT_EQ(veces(kSalirSinGrabar), 1);
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused reads' scans go at once";
    EXPECT_EQ(veces(primera), 0) << "a refusal came inside his answer to the question";
    EXPECT_EQ(veces(segunda), 0) << "a refusal came inside his answer to the question";
    if (GetParam().mueve) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        ASSERT_EQ(foco->window(), w.get()) << "bulk capture has the keyboard back";
        EntradaX::pulsar(Qt::Key_Down);
        EXPECT_EQ(grid()->ActiveRow(), fila + 1) << "his key did not reach the grid";
        entregarPendientes();
    } else {
        entregarPendientes();
        EXPECT_EQ(veces(primera), 0) << "a refusal came inside his moment";
        dejarPasar(Comunica::kMomentoMs);
    }
    EXPECT_EQ(veces(primera), 1) << "the first read is refused by name once his moment is over";
    EXPECT_EQ(veces(segunda), 0) << "the next refusal waits for his moment after the first box";
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(veces(segunda), 1) << "every read is refused by name";
    EXPECT_LT(posicion(primera), posicion(segunda)) << "in the order read";
}

INSTANTIATE_TEST_SUITE_P(Casos, RechazoTrasSuRespuesta,
                         ::testing::Values(Caso{"HisKeyAtOnce", true}, Caso{"HisMomentPasses", false}),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// A read the document window refuses for itself (it edits a stored
// document) as his Esc comes in the same turn: its box waits behind the
// question his Esc raised, and after his Sí it comes after his moment, not
// inside his answer.
TEST_F(RechazoTrasSuRespuesta, AReadTheWindowRefusedAsHisEscCameComesAfterHisMoment)
{
    abrir();
    const int fila = 1;
    ASSERT_GT(id(fila), 0);
    const QString numero = QStringLiteral("0000703");
    escaneosLectura(rutaImagenes, numero, 96, qRgb(120, 40, 40), qRgb(90, 90, 90));
    const Coleccion lectura = lecturaCLI004(numero);
    const QString aviso = DatosLectura::strAvisoNoGrabada(lectura);
    const auto nombrada = [&] {
        for (const MsgBox::Shown& s : MsgBox::shown())
            if (s.text.contains(aviso))
                return true;
        return false;
    };
    bool enSuRespuesta = false;
    contestarTodo([&](const MsgBox::Shown& s) {
        if (s.text != kSalirSinGrabar)
            return;
        EXPECT_FALSE(nombrada()) << "the read's box came before the question";
        contestarConReturn();
    });
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        cambiarImporte(ficha);
        // The read comes, and his Esc with it, before the window's turn.
        QObject::connect(
            lectora(), &Comunica::LectoraDatos, &ficha,
            [&] {
                EntradaX::tecla(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), false,
                                EntradaX::reloj() += 20);
                enSuRespuesta = nombrada();
            },
            Qt::SingleShotConnection);
        lectora()->documento(lectura);
        entregarPendientes();
        return d.result();
    });
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    ASSERT_EQ(Ventanas::pendientes(), 0) << "the document window did not open";
    EXPECT_EQ(veces(kSalirSinGrabar), 1);
    EXPECT_FALSE(enSuRespuesta) << "the read's box came inside his answer to the question";
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_TRUE(nombrada()) << "the read is refused by name once his moment is over";
}
