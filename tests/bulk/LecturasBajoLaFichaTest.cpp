// Reads that come while bulk capture cannot take them: under a stored
// document opened over it, and under a box a read raised. They wait, the
// clerk is told how many, and bulk capture stores each once it may.

#include "AltasMasivasFixture.h"
#include "Coleccion.h"
#include "DialogosQt.h"
#include "Ventanas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

class LecturasBajoLaFicha : public AltasMasivasFixture {
protected:
    /// What `ventana` says waits beside its reader; empty while it says nothing.
    static QString enEspera(const QWidget& ventana)
    {
        const auto* etiqueta = ventana.findChild<QLabel*>(QStringLiteral("lblEspera"));
        return etiqueta && etiqueta->isVisibleTo(&ventana) ? etiqueta->text() : QString();
    }
    /// Reads of CLI004's account numbered `desde` on, with their scans written.
    QList<Coleccion> lecturas(int desde, int cuantas) const
    {
        QList<Coleccion> l;
        for (int n = desde; n < desde + cuantas; ++n) {
            const QString numero = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
            escaneosLectura(rutaImagenes, numero, 96, qRgb(n % 250, 60, 60), qRgb(90, 90, 90));
            l << lecturaCLI004(numero);
        }
        return l;
    }
    static qint64 guardados(const Coleccion& d)
    {
        return consulta(QStringLiteral("SELECT count(*) FROM Talones T JOIN Imagenes_Talones I ON I.IdTalon = "
                                       "T.IdTalon WHERE T.NumDoc = ?"),
                        {d.Item(QStringLiteral("NumDoc")).toString()})
            .value(0)
            .toLongLong();
    }
    /// The boxes shown (the windows opened left out).
    static QStringList textos()
    {
        QStringList t;
        for (const MsgBox::Shown& s : MsgBox::shown())
            if (s.text != QLatin1String("FrmMantenimientoTalones"))
                t << s.text;
        return t;
    }
};

} // namespace

// He opens a stored document over bulk capture while the reader feeds:
// the reads wait, counted in the document window, and no box comes for
// any; every key of his reaches the document, which he stores. Once the
// window closes, bulk capture stores each read as a row with its scans.
TEST_F(LecturasBajoLaFicha, ReadsOverAStoredDocumentWaitAndBulkCaptureStoresThemWhenItCloses)
{
    abrir();
    const int fila = 1;
    const double idTalon = id(fila);
    ASSERT_GT(idTalon, 0);
    const int filas = grid()->MaxRows();
    const QList<Coleccion> leidas = lecturas(701, 3);
    contestarTodo();
    QString contadas;
    QString tecleado;
    bool cajas = true;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        ficha.activateWindow();
        entregarPendientes();
        EntradaX::clic(ficha.txtNumImporte);
        ficha.txtNumImporte->selectAll();
        for (const Coleccion& l : leidas) {
            if (lectora())
                lectora()->documento(l);
            entregarPendientes();
        }
        for (const char c : {'3', '2', '1'}) {
            EntradaX::pulsar(Qt::Key(QTest::asciiToKey(c)), Qt::NoModifier, QString(QLatin1Char(c)));
            entregarPendientes();
        }
        tecleado = ficha.txtNumImporte->text();
        contadas = enEspera(ficha);
        cajas = !textos().isEmpty();
        EntradaX::clic(ficha.CmdxAceptar);
        entregarPendientes();
        return d.result();
    });
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    ASSERT_EQ(Ventanas::pendientes(), 0) << "the document window did not open";
    EXPECT_EQ(tecleado, QStringLiteral("321")) << "his keys reached the document";
    EXPECT_EQ(contadas, QStringLiteral("Lecturas en espera: 3"));
    EXPECT_FALSE(cajas) << textos().join(QStringLiteral(" | ")).toStdString();
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {idTalon}).value(0).toLongLong(),
              32100)
        << "his amount is stored";
    for (const Coleccion& l : leidas)
        EXPECT_EQ(guardados(l), 1) << l.Item(QStringLiteral("NumDoc")).toString().toStdString();
    EXPECT_EQ(grid()->MaxRows(), filas + 3);
    EXPECT_EQ(enEspera(*w), QString());
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QDir(rutaImagenes).entryList(QDir::Files), QStringList()) << "no scan is left";
}

// A read stored without its account; he types an account one digit short
// and opens the row's document: storing the row first raises its
// box, and another read comes while he reads it. The document window opens
// over bulk capture and he closes it untouched: bulk capture stores that
// read once his moment after it is over, with no click or key of his.
TEST_F(LecturasBajoLaFicha, AReadUnderTheBoxOfTheSaveBeforeTheDocumentWindowComesOnceItCloses)
{
    abrir();
    contestarTodo();
    const QList<Coleccion> leidas = lecturas(721, 2);
    lectora()->documento(sinCuenta(leidas.at(0)));
    entregarPendientes();
    const int fila = grid()->MaxRows();
    ASSERT_GT(id(fila), 0);
    ASSERT_TRUE(celda(AltaMasiva::ColCuenta, fila).isEmpty());
    // Still in the cell as he double-clicks.
    vistaLaLectura();
    ASSERT_NE(empezarATeclear(grid(), AltaMasiva::ColCuenta, fila, QStringLiteral("2100040006400000005")), nullptr);
    bool bajoLaCaja = false;
    dejarDeContestar();
    contestarTodo([&](const MsgBox::Shown& s) {
        if (!s.text.startsWith(QStringLiteral("La Cuenta no es correcta")) || bajoLaCaja)
            return;
        bajoLaCaja = true;
        // The box for real, the read coming while it is up; he answers it.
        QTimer::singleShot(0, qApp, [&] {
            lectora()->documento(leidas.at(1));
            entregarPendientes();
            EXPECT_EQ(guardados(leidas.at(1)), 0) << "the read waits under the box";
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->accept();
        });
        DialogosQt().mensaje(s.text, s.style, s.title, w.get());
    });
    bool abierta = false;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        abierta = true;
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        ficha.activateWindow();
        entregarPendientes();
        EXPECT_EQ(enEspera(ficha), QStringLiteral("Lecturas en espera: 1"));
        EntradaX::clic(ficha.cmdxCancelar);
        entregarPendientes();
        return d.result();
    });
    emit grid()->DblClick(0, fila);
    QApplication::processEvents();
    ASSERT_TRUE(bajoLaCaja) << "no box came as the row was stored: " << textos().join(QStringLiteral(" | ")).toStdString() << " cuenta " << celda(AltaMasiva::ColCuenta, fila).toStdString();
    ASSERT_TRUE(abierta) << "the document window did not open";
    ASSERT_EQ(Ventanas::pendientes(), 0);
    entregarPendientes();
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(guardados(leidas.at(1)), 1) << "the read waits for a click of his";
    EXPECT_EQ(enEspera(*w), QString());
}

// A read whose account could not be read raises its box inside the read;
// three more reads come while it is up: they wait behind it, and bulk
// capture says so while the box is up. Then each becomes its row.
TEST_F(LecturasBajoLaFicha, ReadsWaitingBehindABoxRaisedInsideAReadAreCounted)
{
    abrir();
    const int filas = grid()->MaxRows();
    QList<Coleccion> leidas = lecturas(711, 4);
    leidas[0] = sinCuenta(leidas.at(0));
    QString bajoLaCaja;
    bool primera = true;
    contestarTodo([&](const MsgBox::Shown&) {
        if (!std::exchange(primera, false))
            return;
        for (qsizetype i = 1; i < leidas.size(); ++i)
            lectora()->documento(leidas.at(i));
        // The box's own event loop runs while he reads it.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        bajoLaCaja = enEspera(*w);
    });
    lectora()->documento(leidas.at(0));
    entregarPendientes();
    EXPECT_EQ(bajoLaCaja, QStringLiteral("Lecturas en espera: 3"));
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(grid()->MaxRows(), filas + 4);
    for (const Coleccion& l : leidas)
        EXPECT_EQ(guardados(l), 1) << l.Item(QStringLiteral("NumDoc")).toString().toStdString();
    EXPECT_EQ(enEspera(*w), QString());
}
