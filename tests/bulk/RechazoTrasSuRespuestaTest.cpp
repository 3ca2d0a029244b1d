// The document window opened over bulk capture, closed by the clerk's Sí to
// leaving unsaved while reads waited under the question: bulk capture
// stores each, but not inside his answer. His moment after the box is his:
// the key he gives next lands where he aimed it, and the reads (each with
// the box its unread account brings) come after it, one at a time, in the
// order read.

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
const QString kSinCuenta =
    QStringLiteral("La Cuenta no es correcta, el documento ha sido grabado sin ninguna cuenta asociada.");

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
    /// The row of bulk capture that stores the document numbered `numero`; 0: none.
    int filaDe(const QString& numero) const
    {
        for (int f = 1; f <= grid()->MaxRows(); ++f)
            if (celda(AltaMasiva::ColNumDoc, f) == numero && id(f) > 0)
                return f;
        return 0;
    }
};

} // namespace

TEST_P(RechazoTrasSuRespuesta, TheReadsThatWaitedAsTheDocumentWindowClosesOnHisYesComeAfterHisMoment)
{
    abrir();
    const int fila = 1;
    ASSERT_GT(id(fila), 0);
    ASSERT_GT(grid()->MaxRows(), fila);
    QList<Coleccion> lecturas;
    QStringList numeros;
    for (int n = 701; n <= 702; ++n) {
        const QString numero = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, numero, 96, qRgb(n % 250, 40, 40), qRgb(90, 90, 90));
        lecturas << sinCuenta(lecturaCLI004(numero));
        numeros << numero;
    }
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
    EXPECT_EQ(veces(kSinCuenta), 0) << "a read came inside his answer to the question";
    if (GetParam().mueve) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        ASSERT_EQ(foco->window(), w.get()) << "bulk capture has the keyboard back";
        EntradaX::pulsar(Qt::Key_Down);
        EXPECT_EQ(grid()->ActiveRow(), fila + 1) << "his key did not reach the grid";
        entregarPendientes();
    } else {
        entregarPendientes();
        EXPECT_EQ(veces(kSinCuenta), 0) << "a read came inside his moment";
        dejarPasar(Comunica::kMomentoMs);
    }
    EXPECT_EQ(veces(kSinCuenta), 1) << "the first read comes once his moment is over";
    EXPECT_EQ(filaDe(numeros.at(1)), 0) << "the next read waits for his moment after the first box";
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(veces(kSinCuenta), 2) << "every read is stored";
    EXPECT_GT(filaDe(numeros.at(0)), 0);
    EXPECT_GT(filaDe(numeros.at(1)), filaDe(numeros.at(0))) << "in the order read";
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "each read's scans go with its document";
}

INSTANTIATE_TEST_SUITE_P(Casos, RechazoTrasSuRespuesta,
                         ::testing::Values(Caso{"HisKeyAtOnce", true}, Caso{"HisMomentPasses", false}),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// A read comes over a stored document opened over bulk capture as his Esc
// comes in the same turn: it waits under the question his Esc raised, and
// after his Sí bulk capture stores it after his moment, not inside his
// answer.
TEST_F(RechazoTrasSuRespuesta, AReadThatCameWithHisEscOverAStoredDocumentComesAfterHisMoment)
{
    abrir();
    const int fila = 1;
    ASSERT_GT(id(fila), 0);
    const QString numero = QStringLiteral("0000703");
    escaneosLectura(rutaImagenes, numero, 96, qRgb(120, 40, 40), qRgb(90, 90, 90));
    const Coleccion lectura = sinCuenta(lecturaCLI004(numero));
    bool enSuRespuesta = false;
    contestarTodo([&](const MsgBox::Shown& s) {
        if (s.text != kSalirSinGrabar)
            return;
        EXPECT_EQ(veces(kSinCuenta), 0) << "the read came before the question";
        contestarConReturn();
        enSuRespuesta = veces(kSinCuenta) > 0 || filaDe(numero) > 0;
    });
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        cambiarImporte(ficha);
        // The read comes, and his Esc with it.
        lectora()->documento(lectura);
        EntradaX::tecla(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), false, EntradaX::reloj() += 20);
        entregarPendientes();
        return d.result();
    });
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    ASSERT_EQ(Ventanas::pendientes(), 0) << "the document window did not open";
    EXPECT_EQ(veces(kSalirSinGrabar), 1);
    EXPECT_FALSE(enSuRespuesta) << "the read came inside his answer to the question";
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(veces(kSinCuenta), 1);
    EXPECT_GT(filaDe(numero), 0) << "bulk capture stores the read once his moment is over";
}
