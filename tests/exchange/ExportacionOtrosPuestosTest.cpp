// Another workstation saves while an export writes its send file to a slow
// folder: the export holds nothing of the database while it waits for the
// folder, so the other save neither waits for it nor fails.

#include "BaseDatos.h"
#include "EnvioFixture.h"
#include "EscritorEnvio.h"
#include "Failure.h"

#include <QScopeGuard>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

class ExportacionOtrosPuestos : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"));
        remesa(10, QStringLiteral("Que se envía"), QStringLiteral("ZVT"));
        remesa(20, QStringLiteral("De otro puesto"), QStringLiteral("ZVT"));
    }

    /// A document that another workstation saves, in a transaction of its
    /// own connection; "" when saved, else the failure it met.
    QString guardarEnOtroPuesto(qint64 id)
    {
        const int espera = BaseDatos::tiempoEspera();
        // Short, so that a save that must wait fails soon instead of late.
        BaseDatos::fijarTiempoEspera(200);
        const auto restaurar = qScopeGuard([espera] { BaseDatos::fijarTiempoEspera(espera); });
        try {
            std::unique_ptr<BaseDatos> otro = BaseDatos::abrir(rutaBD, clave());
            const int nivel = otro->abrirNivel();
            otro->ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                          "Importe, NumDoc, ChkDoc, Estado) VALUES (?, 20, 1, '0200', '1', 500, ?, "
                                          "'1', 1)"),
                           {id, QString::number(id)});
            otro->confirmarNivel(nivel);
            return QString();
        } catch (const Failure& f) {
            return QString::number(f.number()) + QLatin1Char(' ') + f.description();
        }
    }
};

TEST_F(ExportacionOtrosPuestos, AnotherWorkstationSavesWhileTheExportWaitsForASlowFolder)
{
    // Each case's images give the send several times the blocks the writer
    // holds, so the export must wait for the folder with images still to
    // read.
    struct Caso {
        const char* nombre;
        int guardados; ///< bytes of the stored field
        int tamano;    ///< its recorded size: the bytes sent
    };
    const Caso casos[] = {
        {"images read whole", 400000, 400000},
        {"a field longer than the records can carry, read in pieces", 600000, 530000},
    };
    qint64 id = 101;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        sql("DELETE FROM Imagenes_Talones");
        sql("DELETE FROM Talones");
        for (int i = 0; i < 2; ++i, ++id) {
            talon({.id = id, .remesa = 10, .cuenta = 1, .numDoc = QString::number(id)});
            QByteArray datos = imagen(c.guardados);
            datos[0] = char(id);
            imagenTalon(id, datos, c.tamano);
        }

        // The folder takes no block until the other workstation has saved.
        std::mutex mutex;
        std::condition_variable cambio;
        bool liberada = false;
        int esperas = 0;
        QString guardado = QStringLiteral("not tried");
        EscritorEnvio::observador() = [&](EscritorEnvio::Momento m) {
            if (m == EscritorEnvio::Momento::Escribiendo) {
                std::unique_lock l(mutex);
                // Only a guard against a test that would hang: the export
                // itself releases the folder below.
                cambio.wait_for(l, std::chrono::minutes(2), [&] { return liberada; });
                return;
            }
            // The export's own thread, stopped in its writing: every block
            // is in the folder's hands and the send is not complete.
            if (esperas++ == 0)
                guardado = guardarEnOtroPuesto(id + 1000);
            {
                const std::lock_guard l(mutex);
                liberada = true;
            }
            cambio.notify_all();
        };
        const auto sinObservador = qScopeGuard([] { EscritorEnvio::observador() = {}; });

        const auto r = exportar(QStringLiteral("10~"), true);
        EscritorEnvio::observador() = {};
        ASSERT_TRUE(r.has_value());
        EXPECT_GE(esperas, 1) << "the export waited for the folder";
        EXPECT_EQ(guardado, QString()) << "the other workstation's save";
        EXPECT_EQ(contar("SELECT count(*) FROM Talones WHERE IdRemesa = 20"), 1);
        // The send is whole and recorded.
        EXPECT_EQ(r->Talones, 2);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
        const QByteArray envio = leer(ficheroExport);
        const qint64 registros36 = (c.tamano + 53) / 54;
        EXPECT_EQ(envio.count("\r\n36"), 2 * registros36);
        EXPECT_TRUE(leer(ficheroHist) == envio);
    }
}

} // namespace
