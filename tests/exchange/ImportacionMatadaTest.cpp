// An import killed (SIGKILL) at random moments leaves the database as it was
// before that run: every run adds all of its documents, lines and log rows
// or none. The imports run in a child process: this executable, asked to
// run only ImportacionHija.ImportarSinFin with the database and file given
// in its environment.

#include "DigitosControl.h"
#include "ImportacionFixture.h"
#include "Reloj.h"
#include "VariablesGlobales.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

const char* const kVarBD = "ZVI_IMPORTAR_BD";
constexpr int kDocumentos = 300;

class ImportacionMatada : public ImportacionTest {};

TEST_F(ImportacionMatada, AKilledImportLeavesTheDatabaseAsBeforeItsRun)
{
    // A send file of 300 documents, each with a reference line and
    // incidences (among them the code 24 of an unlisted family).
    cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
    cuenta(1, QStringLiteral("91630001051230000001"), QStringLiteral("CLI"));
    remesa(10, QStringLiteral("ORIGEN"), QStringLiteral("ZVT"), QStringLiteral("2026-03-16"));
    for (int i = 1; i <= kDocumentos; ++i) {
        talon({.id = i, .remesa = 10, .cuenta = 1, .numDoc = QString::number(i), .codDoc = QStringLiteral("1201")});
        referencia(i, 1, QStringLiteral("F%1").arg(i), QStringLiteral("Linea"), 100);
    }
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString fichero = carpeta.write(QStringLiteral("matada.csb"), leer(ficheroExport));
    sql("DELETE FROM Multireferencia");
    sql("DELETE FROM Talones");
    sql("DELETE FROM Remesas WHERE IdRemesa = 10");
    gobjConexion->closeConnection();

    for (int vez = 0; vez < 8; ++vez) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVarBD), rutaBD);
        env.insert(QStringLiteral("ZVI_IMPORTAR_CLAVE"), clave());
        env.insert(QStringLiteral("ZVI_IMPORTAR_FICHERO"), fichero);
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--gtest_filter=ImportacionHija.ImportarSinFin")});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(200 + QRandomGenerator::global()->bounded(1200));
        p.kill();
        p.waitForFinished();
    }
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));

    const qint64 talones = uno("SELECT count(*) FROM Talones");
    const qint64 corridas = talones / kDocumentos;
    EXPECT_EQ(talones % kDocumentos, 0);
    EXPECT_EQ(uno("SELECT count(*) FROM Multireferencia"), talones);
    // Every run logs the same findings for the same file, whole.
    EXPECT_EQ(uno("SELECT count(DISTINCT Orden) FROM LogImportaciones"), corridas);
    EXPECT_LE(uno("SELECT count(DISTINCT n) FROM (SELECT count(*) AS n FROM LogImportaciones GROUP BY Orden)"), 1);
    EXPECT_EQ(uno("SELECT ifnull(sum(Importe), 0) FROM Remesas WHERE IdTipo <> 'SR'"),
              uno("SELECT ifnull(sum(Importe), 0) FROM Talones"));
    RecordProperty("importaciones_completas", int(corridas));
}

TEST(ImportacionHija, ImportarSinFin)
{
    if (qEnvironmentVariableIsEmpty(kVarBD))
        GTEST_SKIP() << "run only as the child of ImportacionMatada";
    Reloj::fijar(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    gstrPasswordBD = qEnvironmentVariable("ZVI_IMPORTAR_CLAVE");
    ASSERT_TRUE(gobjConexion->openConnection(qEnvironmentVariable(kVarBD)));
    gstrIdOrdenante = QStringLiteral("B01");
    glngIdUsuario = 2;
    gintIdioma = 1;
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    glngImporteTruncable = 30000;
    gstrImporteTruncable = QStringLiteral("30.000");
    const QString fichero = qEnvironmentVariable("ZVI_IMPORTAR_FICHERO");
    for (;;) {
        ControlesImportacionPrueba ventana;
        CExportImport motor(&ventana);
        motor.arrClientes = QStringList{QString()};
        motor.arrOrdenantes = QStringList{QString()};
        motor.strTiposDocumento = QStringLiteral("90~");
        ASSERT_TRUE(motor.Abrir_Fichero(fichero));
        TransaccionBD t;
        motor.LeerImportacion(fichero, QStringLiteral("MATADA"), QStringLiteral("ZVT"));
        t.commit();
        motor.Cerrar_Fichero();
    }
}

} // namespace
