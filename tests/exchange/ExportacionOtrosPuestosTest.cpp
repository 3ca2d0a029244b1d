// Another workstation saves while an export writes its send file to a slow
// folder: the export holds nothing of the database while it waits for the
// folder, so the other save neither waits for it nor fails. A remittance the
// other workstation sends meanwhile is not sent again.

#include "BaseDatos.h"
#include "EnvioFixture.h"
#include "EscritorEnvio.h"
#include "Failure.h"

#include <QScopeGuard>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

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

TEST_F(ExportacionOtrosPuestos, ARemittanceAnotherWorkstationSendsMeanwhileIsNotSentAgain)
{
    talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("101")});
    talon({.id = 102, .remesa = 20, .cuenta = 1, .numDoc = QStringLiteral("102")});
    const QString una = QStringLiteral("No se ha generado el envío: mientras se preparaba, la remesa '%1' se envió "
                                       "desde otro puesto. No se ha escrito ni anotado nada.");
    const QString varias = QStringLiteral("No se ha generado el envío: mientras se preparaba, las remesas '%1' se "
                                          "enviaron desde otro puesto. No se ha escrito ni anotado nada.");
    struct Caso {
        const char* nombre;
        bool enviadaAntes;   ///< remittance 10 was sent before the clerk pressed Generar
        QString exporta;     ///< what this clerk sends
        QList<qint64> otro;  ///< what the other workstation sends meanwhile
        QString aviso;       ///< "" when this send goes on
    };
    const Caso casos[] = {
        {"both clerks listed it unsent", false, QStringLiteral("10~"), {10}, una.arg(QStringLiteral("Que se envía"))},
        {"a re-send, and the other workstation sent it again meanwhile", true, QStringLiteral("10~"), {10},
         una.arg(QStringLiteral("Que se envía"))},
        {"a re-send, and the other workstation sent another remittance", true, QStringLiteral("10~"), {20}, QString()},
        {"one of two sent meanwhile", false, QStringLiteral("10~20~"), {20}, una.arg(QStringLiteral("De otro puesto"))},
        {"both sent meanwhile", false, QStringLiteral("10~20~"), {20, 10},
         varias.arg(QStringLiteral("Que se envía', 'De otro puesto"))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ficheroExport.clear();
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        for (const QString& dir : {carpetaExport, carpetaHist})
            for (const QString& f : entradas(dir))
                QFile::remove(dir + QLatin1Char('/') + f);
        if (c.enviadaAntes) {
            sql("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                "VALUES (5, '2026-03-02', 'anterior.csb')");
            sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (10, 5)");
        }
        const qint64 antes = c.enviadaAntes ? 1 : 0;
        // The other workstation's send is recorded while this one's file is
        // being written.
        bool enviada = false;
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::string_view(paso) != "escrito")
                return;
            enviada = true;
            std::unique_ptr<BaseDatos> otro = BaseDatos::abrir(rutaBD, clave());
            const int nivel = otro->abrirNivel();
            otro->ejecutar(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) "
                                          "VALUES (900, '2026-03-16', 'otro.csb')"));
            for (const qint64 id : c.otro)
                otro->ejecutar(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, 900)"),
                               {id});
            otro->confirmarNivel(nivel);
        };
        const auto sinPaso = qScopeGuard([] { CExportImport::alPaso() = {}; });

        QString aviso;
        try {
            exportar(c.exporta);
        } catch (const Failure& f) {
            aviso = f.description();
        }
        CExportImport::alPaso() = {};
        ASSERT_TRUE(enviada);
        EXPECT_EQ(aviso, c.aviso);
        if (!c.aviso.isEmpty()) {
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico"), antes + c.otro.size());
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), antes + 1);
            EXPECT_TRUE(ficheroExport.isEmpty() || !QFileInfo::exists(ficheroExport)) << ficheroExport.toStdString();
            EXPECT_EQ(entradas(carpetaExport), QStringList()) << "no send file, no temporary one";
            EXPECT_EQ(entradas(carpetaHist), QStringList()) << "no history copy, no temporary one";
        } else {
            EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), antes + 1);
            EXPECT_EQ(contar("SELECT count(*) FROM Historicos"), antes + 2);
            EXPECT_EQ(entradas(carpetaExport), QStringList({QFileInfo(ficheroExport).fileName()}));
            EXPECT_EQ(entradas(carpetaHist), QStringList({QFileInfo(ficheroHist).fileName()}));
        }
    }
}

} // namespace
