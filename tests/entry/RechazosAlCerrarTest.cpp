// Reads the cheque entry has not taken as it closes are refused together:
// one box names each of them, by number and amount where they were read,
// and their scans go. The reader may be far ahead of the clerk: a box for
// each would keep him answering boxes long after the window went.

#include "EntradaFixture.h"

#include "Coleccion.h"
#include "LectoraPrueba.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>

namespace {

class RechazosAlCerrar : public EntradaFixture {
protected:
    /// A read of the first account for `importe`, with its scans.
    Coleccion lectura(const QString& numDoc, const QString& importe)
    {
        const Coleccion d = lecturaDeCuenta(numDoc, importe, QStringLiteral("4200"), QStringLiteral("20/03/2026"));
        for (const char* lado : {"ANV", "REV"})
            escaneo(QString::fromLatin1(lado) + cuentaUno().left(4) + numDoc + QStringLiteral(".TIF"));
        return d;
    }
    /// A failed read, number `n`, with its scans.
    Coleccion fallida(int n)
    {
        escaneo(QStringLiteral("ERRANV%1.TIF").arg(n));
        escaneo(QStringLiteral("ERRREV%1.TIF").arg(n));
        Coleccion d;
        d.Add(n, QStringLiteral("IDERR"));
        d.Add(QStringLiteral("Documento no leído"), QStringLiteral("DESCERR"));
        return d;
    }
    void escaneo(const QString& nombre)
    {
        QFile f(QDir(rutaImagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("escaneo");
    }
    QStringList ficheros() const { return QDir(rutaImagenes).entryList(QDir::Files, QDir::Name); }
};

TEST_F(RechazosAlCerrar, ReadsRefusedTogetherAsTheWindowGoesAreNamedInOneBox)
{
    const QString kLista = QStringLiteral(
        "Estos 4 talones leídos por la lectora no se han grabado:\r"
        "- el número 0000901 de 1.250,00 euros\r"
        "- el número 0000902\r"
        "- uno que la lectora no ha podido leer\r"
        "- el número 0000904 de 30,00 euros\r"
        "Vuelva a pasarlos por la lectora.");
    const struct {
        const char* caso;
        bool destruida;
    } casos[] = {
        {"he clicks Cancelar with reads waiting", false},
        {"the window destroyed with reads in its reader", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        const QList<Coleccion> lecturas{lectura(QStringLiteral("0000901"), QStringLiteral("1.250,00")),
                                        lectura(QStringLiteral("0000902"), QString()), fallida(6),
                                        lectura(QStringLiteral("0000904"), QStringLiteral("30,00"))};
        ASSERT_EQ(ficheros().size(), 8);
        espera(kLista, vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
        for (const Coleccion& d : lecturas)
            lectora()->documento(d);
        if (c.destruida) {
            w.reset();
        } else {
            const QPointF centro = QRectF(w->cmdxCancelar->rect()).center();
            for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    w->cmdxCancelar,
                    new QMouseEvent(tipo, centro, w->cmdxCancelar->mapToGlobal(centro), Qt::LeftButton,
                                    tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
            entregarPendientes();
            EXPECT_FALSE(w->isVisible());
        }
        EXPECT_EQ(shown().size(), 1) << "one box names them all";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        EXPECT_TRUE(ficheros().isEmpty()) << "their scans go";
        for (const char* numero : {"0000901", "0000902", "0000904"})
            EXPECT_EQ(guardados(QString::fromLatin1(numero)), 0);
        w.reset();
        MsgBox::reset();
    }
}

} // namespace
