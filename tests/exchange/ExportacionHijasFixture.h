#pragma once

#include "EnvioFixture.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"
#include "PuestoEnvio.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <memory>
#include <vector>

/// Remittances 10 to 13 of one customer account, the bytes of the send of 10
/// and 11 made once, then nothing sent; children that export 10 and 11
/// (ExportacionHija, beside the kill tests) stand for good at one step of
/// the export, or are killed there.
class ExportacionConHijas : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        for (qint64 r : {10, 11, 12, 13}) {
            remesa(r, QStringLiteral("Remesa %1").arg(r), QStringLiteral("ZVT"));
            talon({.id = r, .remesa = r, .cuenta = 1, .numDoc = QString::number(r)});
        }
        // The send the children make of remittances 10 and 11.
        ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
        completo = leer(ficheroExport);
        ASSERT_FALSE(completo.isEmpty());
        vaciar();
    }
    void TearDown() override
    {
        PuestoEnvio::fijarMaquina(QString());
        CExportImport::alPaso() = {};
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIntercambiar(nullptr);
        for (auto& p : hijas) {
            p->kill();
            p->waitForFinished();
        }
        hijas.clear();
        EnvioTest::TearDown();
    }
    /// No file in either folder, nothing sent.
    void vaciar()
    {
        vaciarEnvios();
        sql("UPDATE Remesas SET FEmision = NULL");
    }
    /// The sends in progress: the journal's rows not marked.
    static qint64 enCurso()
    {
        return EnviosEnCurso::hayTabla(*gdbDatos)
                   ? contar("SELECT count(*) FROM EnviosEnCurso WHERE IFNULL(Etapa, '') <> 'marcado'")
                   : 0;
    }
    /// The sends recorded of remittance `remesa`.
    static qint64 enviosDe(qint64 remesa)
    {
        return gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = ?"), {remesa})
            .value(0)
            .toLongLong();
    }
    /// A file system without rename-noreplace, for FicheroEnvioTemporal::
    /// fijarRenombrar: a name is given by a link.
    static int sinNoReemplazo(const char*, const char*)
    {
        errno = EINVAL;
        return -1;
    }
    /// The database given another group this user may give (as root, any
    /// other than its own): that group, or none here.
    std::optional<gid_t> baseEnOtroGrupo() const
    {
        const gid_t propio = ::getegid();
        for (const char* nombre : {"users", "staff", "daemon", "nogroup", "adm"})
            if (const group* g = ::getgrnam(nombre); g && g->gr_gid != propio)
                return ::chown(QFile::encodeName(rutaBD).constData(), uid_t(-1), g->gr_gid) == 0
                           ? std::optional<gid_t>(g->gr_gid)
                           : std::nullopt;
        return std::nullopt;
    }
    /// The sends the journal keeps marked as having no send file.
    static qint64 marcados()
    {
        return EnviosEnCurso::hayTabla(*gdbDatos)
                   ? contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'")
                   : 0;
    }

    /// A child export started, to stand for good at `paso`, with `extra`
    /// added to its environment; null when it did not start.
    QProcess* arrancar(const char* paso, const std::map<QString, QString>& extra = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZVI_EXPORTAR_BD"), rutaBD);
        env.insert(QStringLiteral("ZVI_EXPORTAR_CLAVE"), clave());
        env.insert(QStringLiteral("ZVI_EXPORTAR_EXPORT"), carpetaExport);
        env.insert(QStringLiteral("ZVI_EXPORTAR_HIST"), carpetaHist);
        env.insert(QStringLiteral("ZVI_EXPORTAR_PASO"), QString::fromLatin1(paso));
        for (const auto& [k, v] : extra)
            env.insert(k, v);
        p->setProcessEnvironment(env);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--gtest_filter=ExportacionHija.ExportarHastaUnPaso")});
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start();
        if (!p->waitForStarted())
            return nullptr;
        hijas.push_back(std::move(p));
        return hijas.back().get();
    }
    /// A child export standing for good at `paso`, still running, with
    /// `extra` added to its environment; null when it never got there.
    QProcess* detenidaEn(const char* paso, const std::map<QString, QString>& extra = {})
    {
        QProcess* p = arrancar(paso, extra);
        if (!p)
            return nullptr;
        const QByteArray marca = QByteArray("PASO ") + paso;
        QByteArray salida;
        while (!salida.contains(marca) && p->state() == QProcess::Running && p->waitForReadyRead(30000))
            salida += p->readAllStandardOutput();
        return salida.contains(marca) ? p : nullptr;
    }
    /// A child export killed at `paso`.
    bool matadaEn(const char* paso, const std::map<QString, QString>& extra = {})
    {
        QProcess* p = detenidaEn(paso, extra);
        if (!p)
            return false;
        p->kill();
        p->waitForFinished();
        return true;
    }

    /// Remittance `r` of one cheque, not sent, with the reference RMS<r>
    /// that finds its block in a send file.
    static void remesaConReferencia(qint64 r)
    {
        remesa(r, QStringLiteral("Remesa %1").arg(r), QStringLiteral("ZVT"), nulo(), QStringLiteral("RMS%1").arg(r));
        talon({.id = r, .remesa = r, .cuenta = 1, .numDoc = QString::number(r)});
    }
    /// The remittances from 100 on that no send recorded, as an export
    /// takes them ("100~101~").
    static QString sinEnviarDesde100()
    {
        QString ids;
        Recordset rs = gdbDatos->consulta(QStringLiteral(
            "SELECT IdRemesa FROM Remesas WHERE IdRemesa >= 100 AND IdRemesa NOT IN "
            "(SELECT IdRemesa FROM Remesas_Historico) ORDER BY IdRemesa"));
        for (; !rs.Eof(); rs.MoveNext())
            ids += rs.value(0).toString() + QLatin1Char('~');
        return ids;
    }
    /// The file `ruta` by its node and birth, which taking it to another
    /// folder of its file system keeps.
    static std::pair<quint64, qint64> nodoYNacimiento(const QString& ruta)
    {
        struct statx st {};
        ::statx(AT_FDCWD, QFile::encodeName(ruta).constData(), 0, STATX_INO | STATX_BTIME, &st);
        return {quint64(st.stx_ino), qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec};
    }

    /// The file `ruta`, made or emptied, holding `bytes`; false when it
    /// could not be written.
    static bool escribir(const QString& ruta, const QByteArray& bytes)
    {
        QFile f(ruta);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    /// An export of `remesas` in this process under the clerk's own name
    /// `elegido`, his Yes given to replace the file there: what it said when
    /// it failed, "" when it did not.
    QString exportarSobreElSuyo(const QString& remesas, const QString& elegido)
    {
        MsgBox::setStrict(false);
        MsgBox::nextAnswer(vb::vbYes);
        try {
            exportar(remesas, false, elegido, true);
        } catch (const Failure& f) {
            return f.description();
        }
        return QString();
    }

    /// The send files of the folder `c` that hold the children's send.
    QStringList conElEnvio(const QString& c) const
    {
        QStringList r;
        for (const QString& n : visibles(c))
            if (leer(QDir(c).filePath(n)) == completo)
                r << n;
        return r;
    }
    /// Copies every file of the folder `origen` (hidden ones too) into
    /// `destino`, made when missing; false when one could not be copied.
    static bool copiarCarpeta(const QString& origen, const QString& destino)
    {
        if (!QDir().mkpath(destino))
            return false;
        for (const QString& n : entradas(origen)) {
            QFile::remove(QDir(destino).filePath(n));
            if (!QFile::copy(QDir(origen).filePath(n), QDir(destino).filePath(n)))
                return false;
        }
        return true;
    }

    /// Lets events through until a box has been shown: the main window's
    /// start runs its hook once the window is on the screen.
    static void hastaUnAviso()
    {
        for (int i = 0; i < 50 && MsgBox::shown().isEmpty(); ++i)
            QCoreApplication::processEvents();
    }

    /// Makes the database at `ruta` the run's, on this test's folders.
    static void abrirComo(const QString& ruta)
    {
        EXPECT_TRUE(gobjConexion->closeConnection());
        gstrRutaBD = ruta;
        EXPECT_TRUE(gobjConexion->openConnection(ruta));
    }
    /// Opens the database at `ruta` as the run's and runs its recovery.
    static RecuperacionEnvios recuperar(const QString& ruta)
    {
        abrirComo(ruta);
        return CExportImport::completarEnviosPendientes();
    }

    static QStringList temporales(const QString& c)
    {
        return entradas(c).filter(QRegularExpression(QStringLiteral("^\\..*\\.tmp$")));
    }
    static QStringList visibles(const QString& c) { return QDir(c).entryList(QDir::Files, QDir::Name); }
    /// Every file of the history folder `c` is the copy of one history row:
    /// no copy stands without its row.
    static void cadaCopiaConSuFila(const QString& c)
    {
        for (const QString& n : visibles(c))
            EXPECT_EQ(gdbDatos
                          ->consulta(QStringLiteral("SELECT count(*) FROM Historicos WHERE Descripcion = ?"),
                                     {QDir(c).filePath(n)})
                          .value(0)
                          .toLongLong(),
                      1)
                << n.toStdString();
    }

    QByteArray completo;
    std::vector<std::unique_ptr<QProcess>> hijas;
};
