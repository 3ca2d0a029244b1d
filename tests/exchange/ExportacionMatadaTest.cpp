// An export killed (SIGKILL) at random moments: whatever carries a send name
// is a complete send file, and every history row names a complete copy.
// The exports run in a child process: this executable, asked to run only
// ExportacionHija.ExportarSinFin with the database given in its environment.

#include "EnvioFixture.h"
#include "Reloj.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

const char* const kVarBD = "ZVI_EXPORTAR_BD";

class ExportacionMatada : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"), QString(), QString(), QString(),
                QStringLiteral("a@b.es"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        gdbDatos->ejecutar(QStringLiteral("BEGIN"));
        qint64 id = 1;
        for (qint64 r : {10, 11, 12}) {
            remesa(r, QStringLiteral("Remesa %1").arg(r), QStringLiteral("ZVT"));
            for (int i = 0; i < 120; ++i, ++id) {
                talon({.id = id, .remesa = r, .cuenta = 1, .numDoc = QString::number(id)});
                imagenTalon(id, imagen(20000 + i), 20000 + i);
            }
        }
        gdbDatos->ejecutar(QStringLiteral("COMMIT"));
    }

    QProcess* hija()
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVarBD), rutaBD);
        env.insert(QStringLiteral("ZVI_EXPORTAR_CLAVE"), clave());
        env.insert(QStringLiteral("ZVI_EXPORTAR_EXPORT"), carpetaExport);
        env.insert(QStringLiteral("ZVI_EXPORTAR_HIST"), carpetaHist);
        p->setProcessEnvironment(env);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--gtest_filter=ExportacionHija.ExportarSinFin")});
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        return p;
    }
};

TEST_F(ExportacionMatada, AKilledExportLeavesNoPartialSendFileAndNoRowForAnUnwrittenOne)
{
    // The one complete send these data give.
    ASSERT_TRUE(exportar(QStringLiteral("10~11~12~"), true).has_value());
    const QByteArray completo = leer(ficheroExport);
    ASSERT_GT(completo.size(), 1000000);
    QFile::remove(ficheroExport);
    QFile::remove(ficheroHist);
    sql("DELETE FROM Remesas_Historico");
    sql("DELETE FROM Historicos");

    for (int vez = 0; vez < 8; ++vez) {
        std::unique_ptr<QProcess> p(hija());
        p->start();
        ASSERT_TRUE(p->waitForStarted());
        QThread::msleep(150 + QRandomGenerator::global()->bounded(900));
        p->kill();
        p->waitForFinished();
    }

    int completos = 0;
    for (const QString& carpetaEnvio : {carpetaExport, carpetaHist})
        for (const QString& nombre : QDir(carpetaEnvio).entryList(QDir::Files)) {
            EXPECT_TRUE(mismosBytes(leer(QDir(carpetaEnvio).filePath(nombre)), completo)) << nombre.toStdString();
            ++completos;
        }
    Recordset h = gdbDatos->consulta(QStringLiteral("SELECT IdHistorico, Descripcion FROM Historicos"));
    for (; !h.Eof(); h.MoveNext()) {
        EXPECT_TRUE(mismosBytes(leer(h.value(1).toString()), completo)) << h.value(1).toString().toStdString();
        EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdHistorico = ?"),
                                     {h.value(0)})
                      .value(0)
                      .toLongLong(),
                  3);
    }
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdHistorico NOT IN (SELECT IdHistorico FROM Historicos)"),
              0);
    RecordProperty("envios_completos", completos);
}

// The child's side: exports until it is killed.
TEST(ExportacionHija, ExportarSinFin)
{
    if (qEnvironmentVariableIsEmpty(kVarBD))
        GTEST_SKIP() << "run only as the child of ExportacionMatada";
    Reloj::fijar(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    gstrPasswordBD = qEnvironmentVariable("ZVI_EXPORTAR_CLAVE");
    ASSERT_TRUE(gobjConexion->openConnection(qEnvironmentVariable(kVarBD)));
    gstrIdOrdenante = QStringLiteral("B01");
    gstrDirExportacion = qEnvironmentVariable("ZVI_EXPORTAR_EXPORT");
    gstrDirHistorico = qEnvironmentVariable("ZVI_EXPORTAR_HIST");
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    Coleccion empresa{{QStringLiteral("idordenante"), QStringLiteral("B01")},
                      {QStringLiteral("idCuenta"), QStringLiteral("20950001991234567890")}};
    for (;;) {
        bool elegido = false;
        CExportImport motor;
        motor.Exportacion_global(empresa, QStringLiteral("10~11~12~"), QStringLiteral("16/03/2026"), QString(), elegido,
                                 360, true);
    }
}

} // namespace
