#include "Comunica.h"
#include "Ocupacion.h"
#include "Reloj.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QObject>

namespace {

// A reader whose events the test raises.
class LectoraDePrueba : public Comunica {
public:
    LectoraDePrueba()
    {
        connect(this, &Comunica::LectoraDatos, this,
                [this](const Coleccion& d) { recibidas << d.text(QStringLiteral("NumDoc")); });
        connect(this, &Comunica::LectoraError, this,
                [this](qint32 e, const QString&) { recibidas << QString::number(e); });
        connect(this, &Comunica::LecturasEnEspera, this, [this](int n) { avisos << n; });
    }
    void Leer() override {}
    void Configurar() override {}
    bool blnLectoraActiva() override { return true; }
    void datos(const QString& numDoc) { entregarDatos(Coleccion{{QStringLiteral("NumDoc"), numDoc}}); }
    using Comunica::entregarActiva;
    using Comunica::entregarError;
    QStringList recibidas;
    QList<int> avisos;
};

void girar()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class TeclasEnCamino : public ZviTest {};

// While a key of his is on its way to a window (the accessibility layer
// holds it) reads, errors and what waits for his moment wait, the reads
// counted and told; they come once it arrived, or once its bound passed
// with no answer from the layer's listener.
TEST_F(TeclasEnCamino, ReadsWaitCountedForAKeyOnItsWayAndNoLongerThanItsBound)
{
    for (const bool llega : {true, false}) {
        SCOPED_TRACE(llega ? "the key arrives" : "its bound passes");
        LectoraDePrueba lectora;
        int tras = 0;
        Ocupacion::fijarTeclasEnCamino(Reloj::msTranscurridos() + 300);
        lectora.datos(QStringLiteral("1"));
        lectora.entregarError(12, QStringLiteral("Atasco"));
        Comunica::trasMomento(&lectora, [&tras] { ++tras; });
        girar();
        EXPECT_EQ(lectora.recibidas, QStringList());
        EXPECT_EQ(tras, 0);
        EXPECT_EQ(lectora.lecturasEnEspera(), 1);
        EXPECT_EQ(lectora.avisos, QList<int>({1}));
        if (llega) {
            Ocupacion::fijarTeclasEnCamino(0);
        } else {
            Reloj::avanzar(299);
            lectora.reintentar();
            girar();
            EXPECT_EQ(lectora.recibidas, QStringList());
            Reloj::avanzar(1);
            lectora.reintentar();
        }
        girar();
        EXPECT_EQ(lectora.recibidas, QStringList({QStringLiteral("1"), QStringLiteral("12")}));
        EXPECT_EQ(tras, 1);
        EXPECT_EQ(lectora.avisos, QList<int>({1, 0}));
        EXPECT_FALSE(Ocupacion::teclasEnCamino());
    }
}

// A change of availability only changes the display: it does not wait.
TEST_F(TeclasEnCamino, AChangeOfAvailabilityDoesNotWaitForAKey)
{
    LectoraDePrueba lectora;
    bool activa = false;
    QObject::connect(&lectora, &Comunica::LectoraActiva, &lectora, [&activa](bool a) { activa = a; });
    Ocupacion::fijarTeclasEnCamino(Reloj::msTranscurridos() + 300);
    lectora.entregarActiva(true);
    girar();
    EXPECT_TRUE(activa);
    Ocupacion::fijarTeclasEnCamino(0);
}

} // namespace
