// From the main window the clerk opens a stored document with Enter while
// the reader feeds. The window refuses each read in a box that names it
// after its reason; once he has answered one, his close (a click on
// Cancelar, or Esc) a moment later, as under X, closes the window at once:
// no box keeps it on screen, and the reads that came meanwhile are named
// once it has gone. None is lost, none stored.

#include "../shell/frmZVIFixture.h"

#include "Coleccion.h"
#include "Comunica.h"
#include "EntradaX.h"
#include "FrmMantenimientoTalones.h"
#include "InstalarEntry.h"
#include "LectoraPrueba.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "Ventanas.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <functional>

namespace {

class CierreDesdePrincipal : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        gstrFicheroTiposDoc = sourcePath(QStringLiteral("tools/demo/TiposDocumento.txt"));
        VentanasEntry::instalar();
        // The remittance window is another library's: not opened here.
        frmZVI::fijarVentanaRemesas([](frmZVI&, const frmZVI::PeticionRemesa&) {});
    }

    /// A read of document `numero`, its two scans in the image folder.
    Coleccion lectura(const QString& numero)
    {
        Coleccion d;
        d.Add(QStringLiteral("0049"), QStringLiteral("Entidad"));
        d.Add(QStringLiteral("1500"), QStringLiteral("Oficina"));
        d.Add(QStringLiteral("1234567890"), QStringLiteral("Cuenta"));
        d.Add(QStringLiteral("1.250,00"), QStringLiteral("Importe"));
        d.Add(numero, QStringLiteral("NumDoc"));
        d.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
        d.Add(QStringLiteral("20/03/2026"), QStringLiteral("FechaVto"));
        for (const QString& f : escaneos(numero)) {
            QFile fichero(f);
            EXPECT_TRUE(fichero.open(QIODevice::WriteOnly));
            fichero.write("escaneo");
        }
        return d;
    }
    QStringList escaneos(const QString& numero) const
    {
        QStringList s;
        for (const char* lado : {"ANV", "REV"})
            s << QDir(rutaImagenes).filePath(QString::fromLatin1(lado) + QStringLiteral("0049") + numero
                                             + QStringLiteral(".TIF"));
        return s;
    }
    static QString nombre(const QString& numero)
    {
        return QStringLiteral("El talón número ") + numero
               + QStringLiteral(" de 1.250,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
                                "lectora.");
    }
    /// The release of a key: X hands it to the window that has the
    /// keyboard now, the main window once the one it went down in closed.
    static void soltar(frmZVI& principal, Qt::Key tecla, const QString& texto)
    {
        QWindow* ventana = QGuiApplication::focusWindow();
        EntradaX::teclaA(ventana ? ventana : principal.windowHandle(), QEvent::KeyRelease, tecla, Qt::NoModifier,
                         texto, false, EntradaX::reloj() += 90);
        QCoreApplication::processEvents();
    }
    static qint64 guardados(const QString& numero)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT COUNT(*) FROM Talones WHERE NumDoc = ?"), {numero});
        return rs.value(0).toLongLong();
    }
};

const QString kMotivo = QStringLiteral(
    "Se está editando un talón ya existente, no se puede sobreescribir sus datos por medio de la lectora.");

} // namespace

TEST_F(CierreDesdePrincipal, HisCloseAMomentAfterABoxClosesTheStoredDocumentWhileTheReaderFeeds)
{
    enum class Tecla { Intro, Esc };
    enum class Cierre { ClicCancelar, Esc };
    const struct {
        const char* caso;
        Tecla contesta; // the key that answers the first read's box
        Cierre cierra;
        int trasLaCaja; // ms from his answer to his close
    } casos[] = {
        {"Enter answers the box, a click on Cancelar 300 ms later", Tecla::Intro, Cierre::ClicCancelar, 300},
        {"Enter answers the box, a click on Cancelar 1200 ms later", Tecla::Intro, Cierre::ClicCancelar, 1200},
        {"Esc answers the box, Esc again 300 ms later", Tecla::Esc, Cierre::Esc, 300},
        {"Esc answers the box, Esc again 1200 ms later", Tecla::Esc, Cierre::Esc, 1200},
        {"Enter answers the box, Esc 600 ms later", Tecla::Intro, Cierre::Esc, 600},
    };
    const auto texto = [](Tecla t) { return t == Tecla::Intro ? QStringLiteral("\r") : QStringLiteral("\x1b"); };
    const auto codigo = [](Tecla t) { return t == Tecla::Intro ? Qt::Key_Return : Qt::Key_Escape; };
    int numero = 900;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        frmZVI& v = cargar();
        v.resize(1100, 800);
        v.show();
        v.activateWindow();
        QApplication::processEvents();
        pulsar(rama(gstrZelvMenor)->child(0));
        fpSpread& g = *v.sprGrid(1);
        ASSERT_GT(g.MaxRows(), 0);
        g.setFocus();
        EntradaX::clic(g.viewport(), g.visualRect(g.model()->index(0, 1)).center());
        const double idTalon = g.GetText(6, 1).toDouble();
        ASSERT_GT(idTalon, 0);

        // Every box is answered as it comes; the reader, feeding on its
        // own, has the next read arrive under it while the window reads.
        QStringList leidas;
        QStringList cajas;
        const auto leer = [&] {
            leidas << QStringLiteral("%1").arg(++numero, 7, 10, QLatin1Char('0'));
            lectora()->documento(lectura(leidas.last()));
        };
        // Once he asked to close, no box comes over the window he closed.
        QPointer<QWidget> ficha;
        bool cerrando = false;
        QStringList sobreLaFicha;
        std::function<int(const MsgBox::Shown&)> contestar = [&](const MsgBox::Shown& s) {
            MsgBox::nextAnswer(contestar);
            cajas << s.text;
            if (cerrando && ficha && ficha->isVisible())
                sobreLaFicha << s.text;
            EXPECT_EQ(s.title, QStringLiteral("Mantenimiento de Talones"));
            if (lectora() && leidas.size() < 8)
                leer();
            return int(vb::vbOK);
        };
        MsgBox::nextAnswer(contestar);

        bool abierta = false;
        bool cerradaAlCerrar = false;
        qsizetype cajasAlCerrar = -1;
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
            abierta = true;
            auto& f = static_cast<FrmMantenimientoTalones&>(d);
            ficha = &f;
            f.activateWindow();
            QApplication::processEvents();
            entregarPendientes();
            // X hands the Enter's release to the window it opened.
            EntradaX::tecla(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                            EntradaX::reloj() += 90);
            entregarPendientes();
            EXPECT_EQ(f.lblCodTalon->text().toDouble(), idTalon);
            if (!lectora())
                return int(QDialog::Rejected);
            leer();
            entregarPendientes();
            EXPECT_EQ(cajas.size(), 1) << "the first read is refused in a box";
            // The box went on the press of his key; X hands its release to
            // the window, the event loop running between.
            entregarPendientes();
            EntradaX::tecla(QEvent::KeyRelease, codigo(c.contesta), Qt::NoModifier, texto(c.contesta), false,
                            EntradaX::reloj() += 90);
            // His moment runs; the reader brings another read meanwhile.
            dejarPasar(c.trasLaCaja / 2);
            leer();
            entregarPendientes();
            dejarPasar(c.trasLaCaja - c.trasLaCaja / 2);
            EXPECT_EQ(cajas.size(), 1) << "a box came up between his answer and his close: "
                                       << cajas.join(u'|').toStdString();
            cerrando = true;
            switch (c.cierra) {
            case Cierre::ClicCancelar:
                EntradaX::clic(f.cmdxCancelar);
                break;
            case Cierre::Esc:
                EntradaX::tecla(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), false,
                                EntradaX::reloj() += 90);
                QCoreApplication::processEvents();
                soltar(v, Qt::Key_Escape, QStringLiteral("\x1b"));
                break;
            }
            entregarPendientes();
            cerradaAlCerrar = !f.isVisible();
            cajasAlCerrar = cajas.size();
            return f.result();
        });
        // He presses Enter on the document's row some time after the last box.
        Reloj::avanzar(Comunica::kMomentoMs);
        EntradaX::tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false,
                        EntradaX::reloj() += 90);
        QApplication::processEvents();
        entregarPendientes();

        EXPECT_TRUE(abierta) << "Enter opened the document";
        EXPECT_EQ(Ventanas::pendientes(), 0);
        EXPECT_TRUE(cerradaAlCerrar) << "his close closed the window: " << cajas.join(u'|').toStdString();
        EXPECT_EQ(cajasAlCerrar, cajas.size()) << "a box came after the window closed";
        EXPECT_TRUE(sobreLaFicha.isEmpty()) << "boxes kept the window he closed: "
                                            << sobreLaFicha.join(u'|').toStdString();
        // Every read is named once: the one the open window refused after
        // its reason, the ones that came meanwhile as it closed together.
        ASSERT_EQ(leidas.size(), 3) << "the reader went on after his close";
        ASSERT_EQ(cajas.size(), 2) << cajas.join(u'|').toStdString();
        EXPECT_EQ(cajas.at(0), kMotivo + QChar(13) + nombre(leidas.at(0)));
        QStringList juntas{QStringLiteral("Estos 2 talones leídos por la lectora no se han grabado:")};
        for (qsizetype i = 1; i < leidas.size(); ++i)
            juntas << QStringLiteral("- el número %1 de 1.250,00 euros").arg(leidas.at(i));
        juntas << QStringLiteral("Vuelva a pasarlos por la lectora.");
        EXPECT_EQ(cajas.at(1), juntas.join(QChar(13)));
        for (const QString& n : std::as_const(leidas)) {
            EXPECT_EQ(guardados(n), 0) << n.toStdString();
            for (const QString& f : escaneos(n))
                EXPECT_FALSE(QFile::exists(f)) << f.toStdString() << " was left behind";
        }
        w.reset();
        MsgBox::reset();
        Ventanas::olvidar();
    }
}
