// The document window opened over bulk capture closes on the clerk's Sí to
// leaving unsaved, given with the mouse or with Space on the box's button,
// while reads without their account waited under the question. Bulk
// capture stores them after his moment, each with the box that says it has
// no account; his next key in the grid ends the moment, and the first box
// comes behind that key. Under X the key is still down then: the box either
// waits for it to go up or stays up whatever its repeats do.

#include "AltasMasivasFixture.h"
#include "CajaDelPrograma.h"
#include "Coleccion.h"
#include "DatosLectura.h"
#include "EntradaX.h"
#include "FrmMantenimientoTalones.h"
#include "MsgBox.h"
#include "Ventanas.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace {

const QString kSalirSinGrabar = QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?");
const QString kSinCuenta =
    QStringLiteral("La Cuenta no es correcta, el documento ha sido grabado sin ninguna cuenta asociada.");

enum class Respuesta { Clic, Espacio };

struct Caso {
    const char* nombre;
    Respuesta respuesta; // how his Sí is given on the box's button
};

class CajaTrasTeclaSostenida : public AltasMasivasFixture, public ::testing::WithParamInterface<Caso> {
protected:
    CajaTrasTeclaSostenida() { m_comoElPrograma = true; }
    /// He answers the box up on its button, the box holding the keyboard: a
    /// stand-in for it takes his click or his Space through the window
    /// system.
    static void contestar(Respuesta respuesta)
    {
        QDialog caja(QApplication::activeWindow());
        auto* boton = new QPushButton(QStringLiteral("Sí"), &caja);
        caja.show();
        caja.activateWindow();
        boton->setFocus();
        QApplication::processEvents();
        if (respuesta == Respuesta::Clic) {
            EntradaX::clic(boton);
        } else {
            // A button takes Space at its release.
            EntradaX::pulsar(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        }
        caja.hide();
        EntradaX::fuera();
    }
};

} // namespace

TEST_P(CajaTrasTeclaSostenida, TheBoxThatCameBehindHisHeldKeyIsNotTakenByItsRepeat)
{
    abrir();
    const int fila = 1;
    ASSERT_GT(id(fila), 0);
    QList<Coleccion> lecturas;
    for (int n = 711; n <= 712; ++n) {
        const QString numero = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, numero, 96, qRgb(n % 250, 40, 40), qRgb(90, 90, 90));
        lecturas << sinCuenta(lecturaCLI004(numero));
    }
    bool teclaAbajo = false;
    QStringList tomadas;
    contestarTodo([&](const MsgBox::Shown& s) {
        if (s.text == kSalirSinGrabar) {
            for (const Coleccion& d : std::as_const(lecturas))
                lectora()->documento(d);
            contestar(GetParam().respuesta);
            return;
        }
        if (teclaAbajo && !CajaDelPrograma::sigueTrasRepeticion(s, Qt::Key_Return, QStringLiteral("\r")))
            tomadas << s.text;
    });
    bool cerrada = false;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        cambiarImporte(ficha);
        EntradaX::clic(ficha.cmdxCancelar);
        cerrada = !ficha.isVisible();
        return d.result();
    });
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    ASSERT_EQ(Ventanas::pendientes(), 0) << "the document window did not open";
    ASSERT_TRUE(cerrada) << "his Sí closed the document window";
    EXPECT_EQ(veces(kSinCuenta), 0) << "a read came inside his answer to the question";

    // His next key, Return in the grid, held: X repeats it once to the
    // window that has the keyboard then, and he lets it go.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    ASSERT_EQ(foco->window(), w.get()) << "bulk capture has the keyboard back";
    teclaAbajo = true;
    EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                    EntradaX::reloj() += 90);
    QApplication::processEvents();
    entregarPendientes();
    const ulong instante = EntradaX::reloj() += 660;
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false, instante);
    EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false, instante);
    QApplication::processEvents();
    EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                    EntradaX::reloj() += 40);
    teclaAbajo = false;
    QApplication::processEvents();
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    entregarPendientes();

    EXPECT_EQ(veces(kSinCuenta), 2) << "every read is stored, each with its box";
    for (const Coleccion& d : std::as_const(lecturas))
        EXPECT_EQ(consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = ?"),
                           {DatosLectura::strItem(d, QStringLiteral("NumDoc"))})
                      .value(0)
                      .toLongLong(),
                  1);
    EXPECT_TRUE(tomadas.isEmpty()) << "the repeat of his Return took the box: "
                                   << tomadas.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, CajaTrasTeclaSostenida,
                         ::testing::Values(Caso{"SiClicked", Respuesta::Clic},
                                           Caso{"SiWithSpace", Respuesta::Espacio}),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });
