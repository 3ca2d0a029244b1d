// An export killed (SIGKILL) at random moments: whatever carries a send name
// is a complete send file, and every history row names a complete copy.
// The exports run in a child process: this executable, asked to run only
// ExportacionHija.ExportarSinFin with the database given in its environment.

#include "EnvioFixture.h"
#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"
#include "Reloj.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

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
    // A send killed once recorded is still pending: its copy stands whole
    // under its temporary name until the next logon names it.
    EnviosEnCurso::crearTabla(*gdbDatos);
    const std::vector<EnviosEnCurso::Fila> pendientes = EnviosEnCurso::leer(*gdbDatos);
    Recordset h = gdbDatos->consulta(QStringLiteral("SELECT IdHistorico, Descripcion FROM Historicos"));
    for (; !h.Eof(); h.MoveNext()) {
        QString copia = h.value(1).toString();
        const auto pendiente = std::find_if(pendientes.cbegin(), pendientes.cend(), [&h](const EnviosEnCurso::Fila& f) {
            return f.historico == h.value(0).toLongLong();
        });
        if (!QFileInfo::exists(copia) && pendiente != pendientes.cend())
            copia = pendiente->temporalCopia;
        EXPECT_TRUE(mismosBytes(leer(copia), completo)) << copia.toStdString();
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


// An export killed at each step of its completion: either no send file, or
// one whose remittances are recorded as sent with their process date.
// Every history row names a complete copy, or a send in progress names its
// complete temporary copy.
class ExportacionMatadaEnUnPaso : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        for (qint64 r : {10, 11}) {
            remesa(r, QStringLiteral("Remesa %1").arg(r), QStringLiteral("ZVT"));
            talon({.id = r, .remesa = r, .cuenta = 1, .numDoc = QString::number(r)});
        }
    }

    /// Runs the child until it stands at `paso`, then kills it; false when
    /// it never got there.
    bool matarEn(const char* paso)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVarBD), rutaBD);
        env.insert(QStringLiteral("ZVI_EXPORTAR_CLAVE"), clave());
        env.insert(QStringLiteral("ZVI_EXPORTAR_EXPORT"), carpetaExport);
        env.insert(QStringLiteral("ZVI_EXPORTAR_HIST"), carpetaHist);
        env.insert(QStringLiteral("ZVI_EXPORTAR_PASO"), QString::fromLatin1(paso));
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--gtest_filter=ExportacionHija.ExportarHastaUnPaso")});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        if (!p.waitForStarted())
            return false;
        const QByteArray marca = QByteArray("PASO ") + paso;
        QByteArray salida;
        while (!salida.contains(marca) && p.state() == QProcess::Running && p.waitForReadyRead(30000))
            salida += p.readAllStandardOutput();
        const bool llego = salida.contains(marca);
        p.kill();
        p.waitForFinished();
        return llego;
    }
};

TEST_F(ExportacionMatadaEnUnPaso, AKillAtAnyStepLeavesNoSendFileOrARecordedOne)
{
    ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
    const QByteArray completo = leer(ficheroExport);
    for (const char* paso : {"escrito", "transaccion", "registrado", "copia", "nombrado"}) {
        SCOPED_TRACE(paso);
        for (const QString& c : {carpetaExport, carpetaHist})
            for (const QString& n : entradas(c))
                QFile::remove(QDir(c).filePath(n));
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        sql("UPDATE Remesas SET FEmision = NULL");
        sql("DELETE FROM EnviosEnCurso");

        ASSERT_TRUE(matarEn(paso));
        const QStringList envios = QDir(carpetaExport).entryList(QDir::Files);
        const qint64 enviadas = contar("SELECT count(*) FROM Remesas_Historico");
        const qint64 fechadas = contar("SELECT count(*) FROM Remesas WHERE FEmision = '2026-03-16'");
        if (envios.isEmpty()) {
            // Without a send file, dates change only with the rows.
            EXPECT_EQ(fechadas, enviadas);
        } else {
            ASSERT_EQ(envios.size(), 1);
            EXPECT_TRUE(mismosBytes(leer(QDir(carpetaExport).filePath(envios.first())), completo));
            EXPECT_EQ(enviadas, 2);
            EXPECT_EQ(fechadas, 2);
        }
        // Every history row names a complete copy, or its send is in
        // progress with the copy complete under its temporary name, which
        // the next recovery gives it.
        Recordset h = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos"));
        for (; !h.Eof(); h.MoveNext()) {
            const QString copia = h.value(0).toString();
            if (QFileInfo::exists(copia)) {
                EXPECT_TRUE(mismosBytes(leer(copia), completo));
                continue;
            }
            EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 1);
            const QStringList temporales =
                entradas(carpetaHist).filter(QRegularExpression(QStringLiteral("^\\..*\\.tmp$")));
            ASSERT_EQ(temporales.size(), 1);
            EXPECT_TRUE(mismosBytes(leer(QDir(carpetaHist).filePath(temporales.first())), completo));
        }
    }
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

// The child's side: one export that stops for good at the step named, or
// only the recovery ("recuperar"). It may be told which remittances to send
// (ZVI_EXPORTAR_REMESAS), to stand on a file system that cannot rename
// without replacing (ZVI_EXPORTAR_SIN_RENOMBRAR) or has no file locks
// (ZVI_EXPORTAR_SIN_CERROJOS), to be refused the send file's name as a user
// without the right (ZVI_EXPORTAR_SIN_PERMISO), to run on another machine
// (ZVI_EXPORTAR_MAQUINA), to run a statement at a step before it goes on
// (ZVI_EXPORTAR_SQL_EN, ZVI_EXPORTAR_SQL), to go on from its step once a
// file exists (ZVI_EXPORTAR_ESPERAR) instead of standing there for good, to
// send under the clerk's own name, agreeing to replace a file there
// (ZVI_EXPORTAR_ELEGIDO), and to stand on a file system that cannot
// exchange two files (ZVI_EXPORTAR_SIN_INTERCAMBIO) or on a share that
// names a send file and answers with an error (ZVI_EXPORTAR_NOMBRE_SIN_RESPUESTA),
// to have another workstation take the database's write lock at a step
// and keep it, met after a short wait (ZVI_EXPORTAR_OTRO_BLOQUEA_EN), and to
// have a backup copy every file of the send folder into a folder at a step
// (ZVI_EXPORTAR_RESPALDO_EN, ZVI_EXPORTAR_RESPALDO).
TEST(ExportacionHija, ExportarHastaUnPaso)
{
    const QByteArray paso = qgetenv("ZVI_EXPORTAR_PASO");
    if (paso.isEmpty())
        GTEST_SKIP() << "run only as the child of ExportacionMatadaEnUnPaso";
    Reloj::fijar(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    gstrPasswordBD = qEnvironmentVariable("ZVI_EXPORTAR_CLAVE");
    const QByteArray pasoBloqueo = qgetenv("ZVI_EXPORTAR_OTRO_BLOQUEA_EN");
    if (!pasoBloqueo.isEmpty())
        BaseDatos::fijarTiempoEspera(50);
    ASSERT_TRUE(gobjConexion->openConnection(qEnvironmentVariable(kVarBD)));
    gstrIdOrdenante = QStringLiteral("B01");
    gstrDirExportacion = qEnvironmentVariable("ZVI_EXPORTAR_EXPORT");
    gstrDirHistorico = qEnvironmentVariable("ZVI_EXPORTAR_HIST");
    gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
    PuestoEnvio::fijarMaquina(qEnvironmentVariable("ZVI_EXPORTAR_MAQUINA"));
    if (!qEnvironmentVariableIsEmpty("ZVI_EXPORTAR_SIN_CERROJOS"))
        ArchivosEnvio::fijarBloquear([](int, int) {
            errno = ENOLCK;
            return -1;
        });
    if (!qEnvironmentVariableIsEmpty("ZVI_EXPORTAR_SIN_RENOMBRAR"))
        FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
            errno = EINVAL;
            return -1;
        });
    if (!qEnvironmentVariableIsEmpty("ZVI_EXPORTAR_SIN_PERMISO")) {
        // The history copy takes its name; the send file does not.
        static const QString exportacion = QFileInfo(gstrDirExportacion).absoluteFilePath();
        FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
            if (QFileInfo(QFile::decodeName(destino)).absolutePath() != exportacion)
                return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
            errno = EACCES;
            return -1;
        });
        FicheroEnvioTemporal::fijarEnlazar([](const char*, const char*) {
            errno = EACCES;
            return -1;
        });
    }
    if (!qEnvironmentVariableIsEmpty("ZVI_EXPORTAR_NOMBRE_SIN_RESPUESTA")) {
        // The send folder gives a send file its name, then answers with an
        // error.
        static const QString exportacion = QFileInfo(gstrDirExportacion).absoluteFilePath();
        FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
            const int r = ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
            const QFileInfo f(QFile::decodeName(destino));
            if (r == 0 && f.absolutePath() == exportacion && !f.fileName().startsWith(QLatin1Char('.'))) {
                errno = EIO;
                return -1;
            }
            return r;
        });
    }
    if (!qEnvironmentVariableIsEmpty("ZVI_EXPORTAR_SIN_INTERCAMBIO"))
        FicheroEnvioTemporal::fijarIntercambiar([](const char*, const char*) {
            errno = EINVAL;
            return -1;
        });
    if (paso == "recuperar") {
        std::printf("PASO recuperar\n%s\n", qPrintable(CExportImport::completarEnviosPendientes().texto()));
        std::fflush(stdout);
        return;
    }
    const QByteArray pasoSql = qgetenv("ZVI_EXPORTAR_SQL_EN");
    const QString sentencia = qEnvironmentVariable("ZVI_EXPORTAR_SQL");
    const QString seguir = qEnvironmentVariable("ZVI_EXPORTAR_ESPERAR");
    // The other workstation's connection, holding the lock until this
    // process ends.
    static std::unique_ptr<BaseDatos> otro;
    const QByteArray pasoRespaldo = qgetenv("ZVI_EXPORTAR_RESPALDO_EN");
    const QString respaldo = qEnvironmentVariable("ZVI_EXPORTAR_RESPALDO");
    CExportImport::alPaso() = [paso, pasoSql, sentencia, seguir, pasoBloqueo, pasoRespaldo,
                               respaldo](const char* nombre) {
        if (pasoSql == nombre)
            gdbDatos->ejecutar(sentencia);
        if (pasoRespaldo == nombre) {
            const QDir envios(gstrDirExportacion);
            QDir().mkpath(respaldo);
            for (const QString& n : envios.entryList(QDir::Files | QDir::Hidden | QDir::System))
                QFile::copy(envios.filePath(n), QDir(respaldo).filePath(n));
        }
        if (pasoBloqueo == nombre && !otro) {
            otro = BaseDatos::abrir(qEnvironmentVariable(kVarBD), gstrPasswordBD);
            otro->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
        }
        if (paso != nombre)
            return;
        std::printf("PASO %s\n", nombre);
        std::fflush(stdout);
        if (!seguir.isEmpty()) {
            while (!QFileInfo::exists(seguir))
                QThread::msleep(5);
            return;
        }
        for (;;)
            ::pause();
    };
    Coleccion empresa{{QStringLiteral("idordenante"), QStringLiteral("B01")},
                      {QStringLiteral("idCuenta"), QStringLiteral("20950001991234567890")}};
    const QString remesas = qEnvironmentVariableIsEmpty("ZVI_EXPORTAR_REMESAS")
                                ? QStringLiteral("10~11~")
                                : qEnvironmentVariable("ZVI_EXPORTAR_REMESAS");
    const QString ruta = qEnvironmentVariable("ZVI_EXPORTAR_ELEGIDO");
    bool elegido = !ruta.isEmpty();
    if (elegido && QFileInfo::exists(ruta))
        MsgBox::nextAnswer(vb::vbYes);
    CExportImport motor;
    try {
        motor.Exportacion_global(empresa, remesas, QStringLiteral("16/03/2026"), ruta, elegido, 2);
    } catch (const Failure& f) {
        // Told to the parent, which may expect it.
        std::printf("FALLO %s\n", qPrintable(f.description()));
        std::fflush(stdout);
        return;
    }
    if (paso != "ninguno" && seguir.isEmpty())
        FAIL() << "never stood at " << paso.constData();
}

} // namespace
