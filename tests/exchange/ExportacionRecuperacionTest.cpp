// How a send cut short is known, finished or marked, and told: recorded or
// not by its row of the journal of sends in progress alone, its files by
// their identity or contents, never by names or the order of history ids;
// naming in one step; nothing named twice; the clean-up leaves what a send
// in progress names; the files take the database's mode and group; a file
// system without locks still ends in a finished or a marked send.
// The killed exports run in child processes (ExportacionHija, beside the
// kill tests), stopped for good at one step of their completion.

#include "ArchivosEnvio.h"
#include "CHistoricosCtrl.h"
#include "EnvioEnCursoPrueba.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "InstalarExchange.h"
#include "MontajesPrueba.h"
#include "PintadoVisto.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "ValoresDatos.h"
#include "frmZVI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

int sinCerrojos(int, int)
{
    errno = ENOLCK;
    return -1;
}

// The step at which a killed export has given its history copy its name,
// and not yet the send file.
constexpr const char* kCopiaNombrada = "copia";

class ExportacionRecuperacion : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        ArchivosEnvio::fijarBloquear(nullptr);
        ArchivosEnvio::fijarEsperaCerrojo(-1);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        frmZVI::reiniciarComandos();
        ExportacionConHijas::TearDown();
    }
    static QString copiaRegistrada()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
            .value(0)
            .toString();
    }
    QString textoTerminado(const QString& nombre) const
    {
        return QStringLiteral("Se completó el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11, que había "
                              "quedado interrumpido: el fichero de envío %1 está en la carpeta %2.")
            .arg(nombre, carpetaExport);
    }
    static QString textoSinFichero(const QString& cola)
    {
        return QStringLiteral("No se pudo completar el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11: "
                              "consta como enviado pero no tiene fichero de envío.")
               + cola;
    }
    static QString naranja() { return QStringLiteral(" En la lista del histórico aparece en naranja."); }
    /// What the box says of a send left for the next run: neither recorded
    /// nor not recorded, where that could not be read.
    static QString textoPendiente(const QString& envio, const QString& motivo)
    {
        return QStringLiteral("No se pudo completar ni comprobar ahora %1, que había quedado interrumpido; queda "
                              "pendiente. Motivo: %2. Se intentará de nuevo en el próximo acceso al programa o al "
                              "generar el próximo fichero de envío.")
            .arg(envio, motivo);
    }
    /// What the box says when the sends in progress could not be read.
    static QString textoSinComprobar(const QString& motivo)
    {
        return QStringLiteral("No se pudo comprobar ahora si quedó interrumpido algún envío, que quedaría pendiente. "
                              "Motivo: %1. Se intentará de nuevo en el próximo acceso al programa o al generar el "
                              "próximo fichero de envío.")
            .arg(motivo);
    }
    static QString bloqueada()
    {
        return QStringLiteral("No se pudo actualizar; bloqueado actualmente por otro usuario");
    }
    /// Writes `cambiar` of the bytes of `ruta` over them, in place: the same
    /// file, other bytes.
    static bool cambiarEnSitio(const QString& ruta, QByteArray (*cambiar)(const QByteArray&))
    {
        const QByteArray nuevos = cambiar(leer(ruta));
        QFile f(ruta);
        return f.open(QIODevice::ReadWrite | QIODevice::Truncate) && f.write(nuevos) == nuevos.size();
    }
    /// Replaces the file `ruta` by a copy of itself: the same bytes under a
    /// new node, as a restore or a copied installation leaves it.
    static bool porUnaCopia(const QString& ruta)
    {
        const QString otra = ruta + QStringLiteral(".otra");
        return QFile::copy(ruta, otra) && QFile::remove(ruta) && QFile::rename(otra, ruta);
    }
};

TEST_F(ExportacionRecuperacion, ARecordedSendWhoseFilesChangedIdentityIsFinishedFromThemOrMarkedAndTold)
{
    struct Caso {
        const char* nombre;
        const char* paso;
        // Given the send's temporary file and its copy (temporary before the
        // step "copia", named from it on).
        std::function<void(const QString& temporal, const QString& copia)> antes;
        bool terminado;
    };
    const Caso casos[] = {
        {"its history copy put back from a backup", kCopiaNombrada,
         [](const QString&, const QString& c) { ASSERT_TRUE(porUnaCopia(c)); }, true},
        // A copy of its temporary file is never named: the file the export
        // wrote may have had its name and been taken to the bank.
        {"the installation copied", kCopiaNombrada,
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(porUnaCopia(t));
             ASSERT_TRUE(porUnaCopia(c));
         },
         false},
        {"the folders back under another device number", "registrado",
         [](const QString&, const QString&) {
             FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
                 return FicheroEnvioTemporal::Identidad{i.dispositivo + 1, i.nodo, i.nacimiento};
             });
         },
         true},
        // Nor is a send file made from a copy of its history copy.
        {"its temporary file gone and its copy, not named yet, restored", "registrado",
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(QFile::remove(t));
             ASSERT_TRUE(porUnaCopia(c));
         },
         false},
        // Changed in place since: the same file, other bytes, never sent.
        {"its temporary file gone and a line added to its copy, not named yet", "registrado",
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(QFile::remove(t));
             ASSERT_TRUE(cambiarEnSitio(c, [](const QByteArray& b) { return b + b.right(152); }));
         },
         false},
        {"its temporary file gone and a byte changed in the middle of its copy, not named yet", "registrado",
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(QFile::remove(t));
             ASSERT_TRUE(cambiarEnSitio(c, [](const QByteArray& b) {
                 QByteArray otra = b;
                 otra[otra.size() / 2] = otra[otra.size() / 2] == '9' ? '8' : '9';
                 return otra;
             }));
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        ASSERT_TRUE(matadaEn(c.paso));
        const QString copia = copiaRegistrada();
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        const bool copiaNombrada = QFileInfo::exists(copia);
        ASSERT_EQ(copiaNombrada, std::strcmp(c.paso, kCopiaNombrada) == 0);
        const QString copiaAhora = copiaNombrada ? copia : QDir(carpetaHist).filePath(temporales(carpetaHist).value(0));
        c.antes(QDir(carpetaExport).filePath(temporales(carpetaExport).first()), copiaAhora);
        const QByteArray bytesCopia = leer(copiaAhora);

        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);
        ASSERT_EQ(shown().size(), 1);
        if (c.terminado) {
            EXPECT_EQ(leer(copia), completo);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
            EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
            EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
        } else {
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
            for (const QString& n : visibles(carpetaExport))
                EXPECT_NE(leer(QDir(carpetaExport).filePath(n)), bytesCopia) << n.toStdString();
            EXPECT_TRUE(shown().at(0).text.startsWith(textoSinFichero(naranja()))) << shown().at(0).text.toStdString();
            EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        }
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(temporales(carpetaHist), QStringList());
        EXPECT_EQ(enCurso(), 0);
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

TEST_F(ExportacionRecuperacion, ASendKilledBeforeItsCommitIsNotRecordedWhateverAnotherSendTookMeanwhile)
{
    // This send stands before its commit; another export takes the names it
    // would have taken and records its own send, and a file system that
    // gives no birth time makes that send's copy look like this one's.
    QProcess* antes = detenidaEn("escrito");
    ASSERT_NE(antes, nullptr);
    ASSERT_EQ(temporales(carpetaHist).size(), 1);
    const FicheroEnvioTemporal::Identidad suya =
        FicheroEnvioTemporal::Identidad::de(QDir(carpetaHist).filePath(temporales(carpetaHist).first()));
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const QString copia = ficheroHist;
    ASSERT_EQ(QFileInfo(copia).fileName(), QStringLiteral("hist160326.csb"));
    const QByteArray otra = leer(copia);
    const FicheroEnvioTemporal::Identidad leida = FicheroEnvioTemporal::Identidad::de(copia);
    FicheroEnvioTemporal::fijarIdentidadLeida([suya, leida](const FicheroEnvioTemporal::Identidad& i) {
        if (i.dispositivo == leida.dispositivo && i.nodo == leida.nodo)
            return FicheroEnvioTemporal::Identidad{suya.dispositivo, suya.nodo, 0};
        return i;
    });
    antes->kill();
    antes->waitForFinished();

    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    // Never recorded: its remittances are in no send file and still pending.
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
    EXPECT_EQ(visibles(carpetaExport), (QStringList{"160326.csb", "1603261.csb"}));
    // The other send's copy stays, unmarked.
    EXPECT_EQ(leer(copia), otra);
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(ExportacionRecuperacion, AHistoryCopyNameThatARowStillNamesIsNeverGivenToAnotherSend)
{
    // An earlier send whose copy was deleted by hand; its row stays.
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const QString copiaAnterior = ficheroHist;
    ASSERT_TRUE(QFile::remove(copiaAnterior));
    ASSERT_TRUE(QFile::remove(ficheroExport));
    // This send is killed before its commit.
    ASSERT_TRUE(matadaEn("transaccion"));
    EXPECT_FALSE(QFileInfo::exists(copiaAnterior));

    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
    EXPECT_EQ(conElEnvio(carpetaHist), QStringList());
    EXPECT_FALSE(QFileInfo::exists(copiaAnterior));
    EXPECT_NE(ficheroHist, copiaAnterior);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(ExportacionRecuperacion, ARecoveryThatCannotReadTheDatabaseChangesNothingAndIsTriedAgain)
{
    struct Caso {
        const char* nombre;
        const char* paso;
        bool registrado;
    };
    const Caso casos[] = {{"recorded", "registrado", true}, {"never recorded", "transaccion", false}};
    // A lock is met soon.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.paso));
        const QStringList restos = temporales(carpetaExport);
        // A leftover of this database that no send names.
        const QString suelto = QDir(carpetaExport)
                                   .filePath(QStringLiteral(".160326.csb.%1.0123456789abcdef.tmp")
                                                 .arg(PuestoEnvio::idTemporales(rutaBD)));
        {
            QFile f(suelto);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        {
            // Another workstation holds the database's write lock.
            auto otra = BaseDatos::abrir(rutaBD, clave());
            otra->ejecutar(QStringLiteral("BEGIN EXCLUSIVE"));
            MsgBox::nextAnswer(vb::vbOK);
            CExportImport::completarEnviosPendientesYAvisar();
            // Told alike whether it was recorded or not: that is unknown.
            ASSERT_EQ(shown().size(), 1);
            EXPECT_EQ(shown().at(0).text, textoSinComprobar(bloqueada()));
            EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
            MsgBox::reset();
            // Nothing goes while what the sends in progress name is unknown.
            EXPECT_TRUE(QFileInfo::exists(suelto));
            EXPECT_EQ(temporales(carpetaExport).size(), restos.size() + 1);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
            otra->ejecutar(QStringLiteral("ROLLBACK"));
        }
        EXPECT_EQ(enCurso(), c.registrado ? 1 : 0);
        const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));

        if (c.registrado)
            MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(conElEnvio(carpetaExport), c.registrado ? QStringList{QStringLiteral("160326.csb")} : QStringList());
        ASSERT_EQ(shown().size(), c.registrado ? 1 : 0);
        if (c.registrado) {
            EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
        }
        EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_FALSE(QFileInfo::exists(suelto));
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(enCurso(), 0);
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

TEST_F(ExportacionRecuperacion, TheSendFileTakesItsNameWithoutAHardLinkWhereTheFileSystemAllows)
{
    // A link would leave a second name for a moment; the rename does not.
    FicheroEnvioTemporal::fijarEnlazar([](const char*, const char*) {
        errno = EACCES;
        return -1;
    });
    ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
    EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(leer(ficheroExport), completo);
}

TEST_F(ExportacionRecuperacion, ASendCutBetweenTheLinkAndTheRemovalIsMarkedNeverNamedAgain)
{
    // Where the file system cannot rename without replacing, a kill leaves
    // both names; the clerk takes the named one to the bank.
    ASSERT_TRUE(matadaEn("enlazado", {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))));

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    // The new send does not take the name the marked one had.
    EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("1603261.csb")});
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text,
              textoSinFichero(naranja())
                  + QStringLiteral(" Motivo: el fichero de envío pudo llegar a tener su nombre y retirarse después; "
                                   "hacerlo de nuevo sería un segundo envío. La copia del histórico está en %1.")
                        .arg(copia));
    EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(ExportacionRecuperacion, ASendCutOnceItsLinkIsNotedAndBeforeItIsMadeIsNamedOnce)
{
    // Its row says a link may have been made; none was.
    ASSERT_TRUE(matadaEn("enlace", {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList());
    const QString copia = copiaRegistrada();

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_EQ(enCurso(), 0);
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".sinenlace")), QStringList());
}

TEST_F(ExportacionRecuperacion, ASendIsKnownByItsCopyNotByTheNamesOrTheOrderOfHistoryIds)
{
    struct Caso {
        const char* nombre;
        bool barraEnCarpeta;
        const char* sql; // run by the child at "escrito", before its transaction
    };
    const Caso casos[] = {
        {"the newest history row deleted before the transaction: the same id again", false,
         "DELETE FROM Historicos WHERE IdHistorico = (SELECT max(IdHistorico) FROM Historicos)"},
        {"a '|' in the history folder, stored as '/'", true, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        if (c.barraEnCarpeta) {
            carpetaHist = carpeta.file(QStringLiteral("his|torico"));
            ASSERT_TRUE(QDir().mkpath(carpetaHist));
            gstrDirHistorico = carpetaHist;
        }
        // An earlier send of remittance 13.
        ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
        QFile::remove(ficheroExport);
        std::map<QString, QString> extra;
        if (c.sql) {
            extra[QStringLiteral("ZVI_EXPORTAR_SQL_EN")] = QStringLiteral("escrito");
            extra[QStringLiteral("ZVI_EXPORTAR_SQL")] = QString::fromUtf8(c.sql);
        }
        ASSERT_TRUE(matadaEn("registrado", extra));
        ASSERT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);

        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        // The recorded send got its file, and its copy stayed.
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(conElEnvio(carpetaHist).size(), 1);
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
        EXPECT_EQ(shown().at(0).icon, vb::vbInformation);
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(enCurso(), 0);
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa IN (12, 13)");
    }
}

TEST_F(ExportacionRecuperacion, TheCleanUpLeavesTheTemporaryFilesThatASendInProgressNames)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const QStringList restos = temporales(carpetaExport);
    ASSERT_EQ(restos.size(), 1);
    // Its row is at work elsewhere (claimed on another machine that shares
    // the database, seen there through another device): another export
    // leaves it, and its files, tells it and starts no send meanwhile.
    const QString identidad =
        gdbDatos->consulta(QStringLiteral("SELECT IdentidadBD FROM EnviosEnCurso")).value(0).toString();
    sql("UPDATE EnviosEnCurso SET Maquina = 'otro puesto', IdentidadBD = '4242:1:0', "
        "Reclamado = 'otro puesto arranque 1 1'");
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbNo);
    EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(temporales(carpetaExport), restos);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());

    // Its own recovery finishes the send from them.
    sql("UPDATE EnviosEnCurso SET Maquina = ?, IdentidadBD = ?, Reclamado = ''", {PuestoEnvio::maquina(), identidad});
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(temporales(carpetaExport), QStringList());
}

TEST_F(ExportacionRecuperacion, ANamingThatFailsAndCannotBeUndoneKeepsWhatTheNextRunNeedsAndSaysWhy)
{
    for (const bool cerrojos : {true, false}) {
        SCOPED_TRACE(cerrojos ? "with file locks" : "without file locks");
        vaciar();
        MsgBox::reset();
        ArchivosEnvio::fijarBloquear(cerrojos ? nullptr : &sinCerrojos);
        FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
            if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
                return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
            errno = EACCES;
            return -1;
        });
        // Another workstation holds the write lock while the rows are taken back.
        sql("CREATE TEMP TRIGGER bloqueado BEFORE DELETE ON Historicos BEGIN "
            "SELECT RAISE(ABORT, 'database table is locked'); END");
        const Failure f = fallaCon([&] { exportar(QStringLiteral("10~11~")); });
        EXPECT_EQ(f.number(), ErrNum::PermissionDenied) << f.description().toStdString();
        EXPECT_EQ(temporales(carpetaExport).size(), 1);
        EXPECT_EQ(enCurso(), 1);

        // The same run's next export finishes the send.
        sql("DROP TRIGGER bloqueado");
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(enCurso(), 0);
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

// A file missing from its folder is no evidence that it was taken to the
// bank: the send is marked and the clerk told to check.
TEST_F(ExportacionRecuperacion, ASendWhoseNamedFileIsGoneFromItsFolderIsMarkedAndTold)
{
    ASSERT_TRUE(matadaEn("nombrado"));
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))));
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.contains(QStringLiteral("compruebe con el banco"))) << shown().at(0).text.toStdString();
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(ExportacionRecuperacion, TheMainWindowsStartFinishesOrMarksASendAndTellsTheClerk)
{
    VentanasExchange::instalar();
    struct Caso {
        const char* nombre;
        std::function<void()> antes;
        QString texto;
        int icono;
    };
    const QString copiaPrevista = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
    const Caso casos[] = {
        {"finished", [] {}, textoTerminado(QStringLiteral("160326.csb")), vb::vbInformation},
        {"the send folder refuses the name",
         [] {
             FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
                 errno = EROFS;
                 return -1;
             });
         },
         textoSinFichero(naranja()), vb::vbExclamation},
        // The database keeps the mark the list reads.
        {"the name refused and no file beside the copy",
         [&] {
             FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
                 errno = EROFS;
                 return -1;
             });
             // Something that is no file stands where the mark goes.
             QFile::link(carpeta.file(QStringLiteral("nada")), CHistoricosCtrl::marcaSinEnvio(copiaPrevista));
         },
         textoSinFichero(naranja()), vb::vbExclamation},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        c.antes();
        MsgBox::nextAnswer(vb::vbOK);
        frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
        hastaUnAviso();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().at(0).text.startsWith(c.texto)) << shown().at(0).text.toStdString();
        EXPECT_EQ(shown().at(0).icon, c.icono);
        EXPECT_EQ(shown().at(0).title, QStringLiteral("Talvenor"));
        w->Descargar();
        QCoreApplication::processEvents();
    }
}

TEST_F(ExportacionRecuperacion, ASendToldToHaveNoSendFileIsNeverWrittenAfterwardsAndTheBoxSaysWhyAndWhere)
{
    VentanasExchange::instalar();
    ASSERT_TRUE(matadaEn("registrado"));
    const QString copia = copiaRegistrada();
    // The send folder refuses the name at the logon.
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
            return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
        errno = EROFS;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
    hastaUnAviso();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text,
              textoSinFichero(naranja())
                  + QStringLiteral(" Motivo: Permiso denegado: '%1'. La copia del histórico está en %2.")
                        .arg(QDir(carpetaExport).filePath(QStringLiteral("160326.csb")), copia));
    w->Descargar();
    QCoreApplication::processEvents();

    // The clerk makes the file from the history copy; no export writes it.
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 0);
    EXPECT_EQ(marcados(), 1);
}

TEST_F(ExportacionRecuperacion, ADatabaseThatLocksWhileASendIsBeingFinishedLeavesItForTheNextRun)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // A lock is met soon.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    // Another workstation takes the write lock once the send is claimed, and
    // the copy's first name turns out to be taken: the next free name cannot
    // be recorded. (A name is given under the row's lock: nobody takes the
    // lock in between.)
    std::unique_ptr<BaseDatos> otra;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "reclamada") != 0 || otra)
            return;
        otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    };
    FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
        errno = EEXIST;
        return -1;
    });
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    CExportImport::alPaso() = nullptr;
    ASSERT_NE(otra, nullptr);
    otra->ejecutar(QStringLiteral("ROLLBACK"));
    otra.reset();
    EXPECT_TRUE(hecho.terminados.isEmpty());
    EXPECT_TRUE(hecho.sinFichero.isEmpty());
    EXPECT_EQ(hecho.texto(), textoPendiente(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"),
                                            bloqueada()));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copiaRegistrada()));
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(temporales(carpetaExport).size(), 1);

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(ExportacionRecuperacion, ASendWhoseTemporaryFileIsHeldIsToldPendingNotMarkedAndFinishedNextTime)
{
    VentanasExchange::instalar();
    ASSERT_TRUE(matadaEn("registrado"));
    const QString copia = copiaRegistrada();
    // Something holds the temporary files' lock at the logon, for longer
    // than the recovery waits.
    ArchivosEnvio::fijarEsperaCerrojo(20);
    ArchivosEnvio::fijarBloquear([](int, int) {
        errno = EWOULDBLOCK;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
    hastaUnAviso();
    ArchivosEnvio::fijarBloquear(nullptr);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text,
              textoPendiente(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"),
                             QStringLiteral("otro proceso tiene en uso su fichero temporal")));
    EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 1);
    w->Descargar();
    QCoreApplication::processEvents();

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(1).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(ExportacionRecuperacion, TwoExportsStartedTogetherAfterAKillFinishTheSendCutShort)
{
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        SCOPED_TRACE(vuelta);
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        QProcess* una = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~")}});
        QProcess* otra = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("13~")}});
        ASSERT_NE(una, nullptr);
        ASSERT_NE(otra, nullptr);
        ASSERT_TRUE(una->waitForFinished(60000));
        ASSERT_TRUE(otra->waitForFinished(60000));
        // The one that finds the other finishing the send cut short starts
        // no send of its own meanwhile; the other goes on.
        const qint64 nuevas = contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (12, 13)");
        EXPECT_GE(nuevas, 1);
        EXPECT_LE(nuevas, 2);
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (12, 13) GROUP BY IdRemesa "
                         "ORDER BY count(*) DESC LIMIT 1"),
                  1);
        // The send cut short has its file, each new send its own, and
        // nothing waits for a later run.
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1);
        EXPECT_EQ(visibles(carpetaExport).size(), 1 + nuevas) << visibles(carpetaExport).join(u' ').toStdString();
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(temporales(carpetaExport), QStringList());
    }
}

TEST_F(ExportacionRecuperacion, ASendLeftWithoutFilesIsToldWithItsDayAndRemittancesAndOnlyAMarkTheListFinds)
{
    struct Caso {
        const char* nombre;
        bool anterior; // a record an earlier build kept beside the database
        bool barra;    // a '|' in the history folder, which the row stores as '/'
    };
    const Caso casos[] = {{"a record of an earlier build", true, false}, {"a '|' in the history folder", false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        const QString carpetaCopia = carpeta.file(c.barra ? QStringLiteral("his|torico") : QStringLiteral("historico"));
        ASSERT_TRUE(QDir().mkpath(carpetaCopia));
        const QString copia = QDir(carpetaCopia).filePath(QStringLiteral("hist160326.csb"));
        // Recorded by its history rows; its files are gone.
        sql("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (7, '2026-03-14', ?)",
            {ValoresDatos::texto(copia)});
        sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (10, 7)");
        sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (11, 7)");
        QString esperado;
        if (c.anterior) {
            const QString registro = QDir(QFileInfo(rutaBD).absolutePath())
                                         .filePath(QLatin1Char('.') + QFileInfo(rutaBD).fileName()
                                                   + QStringLiteral(".00000000000000aa.envio"));
            QFile f(registro);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Its lines, the last one cut by a crash.
            f.write("{\"proceso\":{\"pid\":1}}\n{\"copia\":\"" + copia.toUtf8()
                    + "\",\"fecha\":\"2026-03-14\",\"remesas\":\"10,11\"}\n{\"envio\":\"/a");
            f.close();
            esperado = QStringLiteral("Se encontró el envío del 14/03/2026 de las remesas Remesa 10, Remesa 11, que "
                                      "una versión anterior del programa dejó interrumpido: no se completa ni se volverá "
                                      "a generar su fichero de envío. Compruebe si llegó al banco.");
        } else {
            EnviosEnCurso::Fila fila;
            fila.token = QStringLiteral("a1");
            fila.fecha = QDate(2026, 3, 14);
            fila.historico = 7;
            fila.remesas = QStringList{QStringLiteral("10"), QStringLiteral("11")};
            fila.descripciones = QStringList{QStringLiteral("Remesa 10"), QStringLiteral("Remesa 11")};
            fila.temporal = QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.x.tmp"));
            fila.temporalCopia = QDir(carpetaCopia).filePath(QStringLiteral(".hist160326.csb.x.tmp"));
            fila.copia = copia;
            fila.carpeta = carpetaExport;
            fila.raiz = QStringLiteral("160326");
            fila.extension = QStringLiteral(".csb");
            apuntarEnvioEnCurso(fila, rutaBD);
            esperado = QStringLiteral("No se pudo completar el envío del 14/03/2026 de las remesas Remesa 10, Remesa 11: "
                                      "consta como enviado pero no tiene fichero de envío.");
        }

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_TRUE(hecho.terminados.isEmpty());
        const QString texto = hecho.texto();
        EXPECT_TRUE(texto.startsWith(esperado)) << texto.toStdString();
        // What the box says of the history list is what the list shows.
        const QString fila = ValoresDatos::texto(copia);
        EXPECT_EQ(texto.contains(naranja()), CHistoricosCtrl::sinFicheroEnvio(fila)) << texto.toStdString();
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(entradas(QFileInfo(rutaBD).absolutePath()).filter(QStringLiteral(".envio")), QStringList());
        // Told once.
        EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
        QFile::remove(CHistoricosCtrl::marcaSinEnvio(copia));
    }
}

TEST_F(ExportacionRecuperacion, WithoutFileLocksOnlyThisDatabasesLeftoversUntouchedForAnHourGo)
{
    ArchivosEnvio::fijarBloquear(&sinCerrojos);
    // A killed export's temporary files, untouched for hours, go; one being
    // written stays; another database's stays whatever its age.
    const QString id = PuestoEnvio::idTemporales(rutaBD);
    const QString viejo = QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.%1.00000000000000bb.tmp").arg(id));
    const QString reciente =
        QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.%1.00000000000000cc.tmp").arg(id));
    const QString ajeno =
        QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.0123456789abcdef.00000000000000dd.tmp"));
    for (const QString& r : {viejo, reciente, ajeno}) {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    for (const QString& r : {viejo, ajeno}) {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    }
    CExportImport::completarEnviosPendientes();
    EXPECT_FALSE(QFileInfo::exists(viejo));
    EXPECT_TRUE(QFileInfo::exists(reciente));
    EXPECT_TRUE(QFileInfo::exists(ajeno));
}

TEST_F(ExportacionRecuperacion, TheSendsFilesTakeTheDatabasesModeAndGroup)
{
    const std::optional<gid_t> otro = baseEnOtroGrupo();
    if (!otro)
        GTEST_SKIP() << "no other group may be given to the database here";
    const gid_t grupo = *otro;
    ASSERT_EQ(::chmod(QFile::encodeName(rutaBD).constData(), 0640), 0);
    const auto comoLaBase = [grupo](const QString& ruta) -> ::testing::AssertionResult {
        struct stat st {};
        if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0)
            return ::testing::AssertionFailure() << "missing " << ruta.toStdString();
        if ((st.st_mode & 07777) != 0640 || st.st_gid != grupo)
            return ::testing::AssertionFailure()
                   << ruta.toStdString() << ": mode " << std::oct << (st.st_mode & 07777) << std::dec << " group "
                   << st.st_gid;
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    EXPECT_TRUE(comoLaBase(QDir(carpetaExport).filePath(temporales(carpetaExport).first())));
    ASSERT_EQ(temporales(carpetaHist).size(), 1);
    EXPECT_TRUE(comoLaBase(QDir(carpetaHist).filePath(temporales(carpetaHist).first())));

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    // The finished send, and the new one with its copy.
    for (const QString& c : {carpetaExport, carpetaHist})
        for (const QString& n : visibles(c))
            EXPECT_TRUE(comoLaBase(QDir(c).filePath(n)));
    EXPECT_EQ(visibles(carpetaExport).size(), 2);
}

TEST_F(ExportacionRecuperacion, WithoutFileLocksARecordIsFinishedOnceItsExportIsGoneNeverSkipped)
{
    ArchivosEnvio::fijarBloquear(&sinCerrojos);
    // One export still running stays its own, told to the next export,
    // which starts no send meanwhile; one killed is finished.
    QProcess* corriendo = detenidaEn("registrado");
    ASSERT_NE(corriendo, nullptr);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 1);

    corriendo->kill();
    corriendo->waitForFinished();
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(enCurso(), 0);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown().at(0).text.contains(QStringLiteral("sigue en marcha"))) << shown().at(0).text.toStdString();
    EXPECT_EQ(shown().at(1).text, textoTerminado(QStringLiteral("160326.csb")));
}

// Random kills at every step, each followed by an export, with send files
// taken to the bank, a send file not named yet taken away, history copies
// replaced by copies of themselves and the identities read changed between
// them; and between a kill and its recovery, now and then, a copy of the
// installation running its own recovery, the installation moved or reached
// by another path for the recovery, a second database sending to the same
// folder, the installation put back from a backup taken at the kill once the
// send was finished and taken, a folder out of reach for a recovery, or a
// second database that took this one's id (a copy first opened while this
// one's folder was away) running its recovery over the same folders; and
// then, now and then, a folder replaced for a recovery (an empty file system
// mounted on it, the folder made again empty, the history folder away) and
// back for the next one. Each remittance is in at most one send file ever
// written, every history row has its send file or its mark and its history
// copy, every send that could be finished is, nothing is pending without a
// box, no send ends without a word unless its send file is written, and
// nothing is left behind.
TEST_F(ExportacionRecuperacion, RandomKillsAtEveryStepNeverSendARemittanceTwiceNorLoseOne)
{
    // Under the clerk's own name, agreeing to replace a file there: cut once
    // exchanged with it, or once it was moved aside; or cut once a send that
    // could not take its name was taken back.
    const char* const pasos[] = {"escrito",  "copia",    "transaccion",   "registrado", "enlace", "enlazado",
                                 "nombrado", "ninguno", "intercambiado", "aparte",     "deshecho"};
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("elegido.csb"));
    const QString banco = carpeta.file(QStringLiteral("banco"));
    ASSERT_TRUE(QDir().mkpath(banco));
    // The second database: another installation that sends to the same
    // folder and keeps its own history copies.
    const QString otraBD = carpeta.file(QStringLiteral("otra/ZVI.mcr"));
    const QString otroHistorico = carpeta.file(QStringLiteral("otra/historico"));
    ASSERT_TRUE(QDir().mkpath(otroHistorico));
    ASSERT_TRUE(QFile::copy(rutaBD, otraBD));
    // A copy opened first while this database's folder was away: it took
    // this one's place for a moment.
    const QString gemela = carpeta.file(QStringLiteral("gemela/ZVI.mcr"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(gemela).absolutePath()));
    QRandomGenerator azar(20260316);
    QRandomGenerator azarGemela(20261216);
    // The folders replaced have their own draws: the rest of the run stays
    // as it was drawn without them.
    QRandomGenerator azarCarpetas(20261215);
    // So do the clerk's way out before a backup is put back, and the
    // installation's moves to another disk.
    QRandomGenerator azarSalida(20261218);
    QRandomGenerator azarLugar(20261219);
    // And the share that gives a send file its name and answers with an
    // error.
    QRandomGenerator azarRespuesta(20261220);
    // And the export that cannot name its send file and finds the database
    // locked by another workstation as it would take the send back.
    QRandomGenerator azarBloqueo(20261221);
    int sinDeshacer = 0;
    // An empty file system mounted on a folder where the machine allows it;
    // else the folder only reads as another one.
    MontajesPrueba montajes;
    const bool montajesReales = MontajesPrueba::espacioPropio(carpeta.file(QStringLiteral("prueba"))).isEmpty();
    qint64 siguiente = 100;
    // Every send file ever written, by the file (its node and birth, which
    // taking it to the bank keeps), and those a restore put back, which are
    // copies.
    std::map<std::pair<quint64, qint64>, QByteArray> escritos;
    std::set<std::pair<quint64, qint64>> repuestos;
    // The marks of the contents of every send file ever written.
    std::set<QString> huellas;
    const auto nodo = &nodoYNacimiento;
    std::map<qint64, const char*> pasoDe;   // the step each remittance's first send was killed at
    std::set<qint64> repuestas;             // those whose send's files were put back as copies
    // The file the clerk agreed to replace, told apart by the round that
    // wrote it: the send took its name (he agreed), or it is still
    // somewhere, never lost.
    int anterior = -1;
    std::set<int> sustituidos;
    const auto textoAnterior = [](int vuelta) { return QStringLiteral("el anterior %1\r\n").arg(vuelta).toLatin1(); };
    const auto recogerEn = [&](const QString& exportacion) {
        if (anterior >= 0 && QFileInfo::exists(elegido) && !leer(elegido).startsWith("el anterior")) {
            sustituidos.insert(anterior);
            anterior = -1;
        }
        for (const QString& n : visibles(exportacion))
            if (const auto id = nodo(QDir(exportacion).filePath(n)); !repuestos.count(id)) {
                escritos.emplace(id, leer(QDir(exportacion).filePath(n)));
                huellas.insert(FicheroEnvioTemporal::huella(QDir(exportacion).filePath(n)));
            }
    };
    const auto recoger = [&] { recogerEn(carpetaExport); };
    // The clerk's file of round `vuelta` still somewhere: at a name of the
    // send folder (its own, or aside), or taken to the bank with the rest.
    const auto guardado = [&](int vuelta) {
        for (const QString& c : {carpetaExport, banco})
            for (const QString& n : entradas(c))
                if (leer(QDir(c).filePath(n)) == textoAnterior(vuelta))
                    return true;
        return false;
    };
    // The send files ever written that carry the remittance `r`.
    const auto enFicheros = [&](const QString& r) {
        return std::count_if(escritos.cbegin(), escritos.cend(), [&r](const auto& e) {
            return e.second.contains(QStringLiteral("RMS%1").arg(r).toLatin1());
        });
    };
    // The remittances of the sends the clerk ended as not confirmed, with
    // how many send files carried each then: never one more afterwards.
    std::map<QString, qint64> alTerminar;
    // The clerk at an export: every send he may end is ended; the export
    // must go on.
    const auto terminarLosPendientes = [&] {
        std::set<QString> antes;
        for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
            if (f.etapa != QLatin1String(EnviosEnCurso::kMarcado))
                antes.insert(f.token);
        MsgBox::reset();
        for (int i = 0; i < 8; ++i)
            MsgBox::nextAnswer([](const MsgBox::Shown& s) {
                return s.text.contains(QStringLiteral("¿Desea darlo por terminado sin confirmar?")) ? vb::vbYes
                                                                                                    : vb::vbOK;
            });
        QStringList dicho;
        const bool sigue = CExportImport::completarEnviosPendientesYAvisar(nullptr, CExportImport::Momento::Exportacion);
        for (const MsgBox::Shown& s : MsgBox::shown())
            dicho << s.text;
        MsgBox::reset();
        EXPECT_TRUE(sigue) << "an export stopped without a way out:\n" << dicho.join(QStringLiteral("\n--\n")).toStdString();
        recoger();
        for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
            if (antes.count(f.token) && f.etapa == QLatin1String(EnviosEnCurso::kMarcado))
                for (const QString& r : f.remesas)
                    alTerminar.emplace(r, enFicheros(r));
    };
    // The database put back in its file from the copy `respaldo`.
    const auto reponerBD = [&](const QString& respaldo) {
        ASSERT_TRUE(gobjConexion->closeConnection());
        {
            QFile bd(rutaBD);
            ASSERT_TRUE(bd.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_EQ(bd.write(leer(respaldo)), QFileInfo(respaldo).size());
        }
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    };
    // Its reference goes into the block's header: what finds it in a file.
    const auto nueva = [&] { remesaConReferencia(siguiente++); };
    const auto pendientes = &sinEnviarDesde100;
    // The recovery alone, run on the database `bd` with the send folders
    // `exportacion` and `historico`; this test's database opened again after
    // `despues`.
    const auto recuperarEn = [&](const QString& bd, const QString& exportacion, const QString& historico,
                                 const std::function<void()>& despues = {}) {
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(gobjConexion->openConnection(bd));
        gstrDirExportacion = exportacion;
        gstrDirHistorico = historico;
        CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        ASSERT_TRUE(gobjConexion->closeConnection());
        if (despues)
            despues();
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
        gstrDirExportacion = carpetaExport;
        gstrDirHistorico = carpetaHist;
    };
    // A recovery of this database, its result checked: each send it leaves
    // in progress is told pending; each it ends is told, or has its send
    // file written.
    const auto recuperarViendo = [&] {
        const std::vector<EnviosEnCurso::Fila> antes =
            EnviosEnCurso::hayTabla(*gdbDatos) ? EnviosEnCurso::leer(*gdbDatos) : std::vector<EnviosEnCurso::Fila>{};
        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        recoger();
        const auto dicho = [](const auto& lista, const QStringList& remesas) {
            return std::any_of(lista.cbegin(), lista.cend(), [&remesas](const auto& e) { return e.remesas == remesas; });
        };
        for (const EnviosEnCurso::Fila& f : antes) {
            if (f.etapa == QLatin1String(EnviosEnCurso::kMarcado))
                continue;
            const std::string cual = f.descripciones.join(QStringLiteral(", ")).toStdString();
            const std::optional<EnviosEnCurso::Fila> ahora = EnviosEnCurso::leer(*gdbDatos, f.token);
            if (ahora && ahora->etapa != QLatin1String(EnviosEnCurso::kMarcado)) {
                EXPECT_TRUE(dicho(hecho.pendientes, f.descripciones))
                    << "left pending without a box: " << cual << "\n" << hecho.texto().toStdString();
            } else if (!dicho(hecho.terminados, f.descripciones) && !dicho(hecho.sinFichero, f.descripciones)
                       && !dicho(hecho.deOtraBase, f.descripciones)) {
                EXPECT_TRUE(huellas.count(f.huella)) << "ended without a word nor its send file: " << cual;
            }
        }
        return hecho.texto().toStdString();
    };
    const QString raiz = carpeta.path();
    // The second database took this one's place for a moment: a copy opened
    // first while this one's folder was away.
    {
        ASSERT_TRUE(EnviosEnCurso::lugar(*gdbDatos).has_value());
        ASSERT_TRUE(QFile::copy(rutaBD, gemela));
        const QString datos = QFileInfo(rutaBD).absolutePath();
        const QString fuera = datos + QStringLiteral(".fuera");
        ASSERT_TRUE(QDir().rename(datos, fuera));
        recuperarEn(gemela, carpetaExport, carpetaHist, [&] { ASSERT_TRUE(QDir().rename(fuera, datos)); });
    }
    // The boxes that tell what the recovery did are answered by default.
    MsgBox::setStrict(false);
    for (int vuelta = 0; vuelta < 24; ++vuelta) {
        const char* paso = pasos[azar.bounded(int(std::size(pasos)))];
        SCOPED_TRACE(std::string("round ") + std::to_string(vuelta) + " at " + paso);
        nueva();
        nueva();
        const QString remesas = pendientes();
        for (const QString& r : remesas.split(QLatin1Char('~'), Qt::SkipEmptyParts))
            pasoDe.emplace(r.toLongLong(), paso);
        std::map<QString, QString> extra{{QStringLiteral("ZVI_EXPORTAR_REMESAS"), remesas}};
        const bool aparte = std::strcmp(paso, "aparte") == 0;
        if (!aparte && (azar.bounded(2) || std::strstr(paso, "enla")))
            extra[QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR")] = QStringLiteral("1");
        if (aparte || std::strcmp(paso, "intercambiado") == 0) {
            extra[QStringLiteral("ZVI_EXPORTAR_ELEGIDO")] = elegido;
            if (aparte)
                extra[QStringLiteral("ZVI_EXPORTAR_SIN_INTERCAMBIO")] = QStringLiteral("1");
            if (!QFileInfo::exists(elegido)) {
                if (anterior >= 0) {
                    EXPECT_TRUE(guardado(anterior)) << "the clerk's file of round " << anterior << " lost";
                }
                QFile f(elegido);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(textoAnterior(vuelta));
                anterior = vuelta;
            }
        }
        if (std::strcmp(paso, "deshecho") == 0)
            extra[QStringLiteral("ZVI_EXPORTAR_SIN_PERMISO")] = QStringLiteral("1");
        else if (!extra.count(QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR")) && azarRespuesta.bounded(3) == 0)
            extra[QStringLiteral("ZVI_EXPORTAR_NOMBRE_SIN_RESPUESTA")] = QStringLiteral("1");
        if (std::strcmp(paso, "ninguno") == 0) {
            // Runs to its end.
            QProcess* p = detenidaEn("ninguno", extra);
            EXPECT_EQ(p, nullptr);
            for (auto& h : hijas)
                h->waitForFinished();
        } else {
            matadaEn(paso, extra);
        }
        recoger();
        // Another export, of a remittance of its own, refused its send
        // file's name, finds the database locked by another workstation as
        // it would take its send back: the send stays in progress, with its
        // files, for a recovery.
        if (azarBloqueo.bounded(3) == 0) {
            nueva();
            const qint64 r = siguiente - 1;
            pasoDe.emplace(r, "bloqueado");
            const qint64 antes = enCurso();
            QProcess* p = detenidaEn("ninguno", {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("%1~").arg(r)},
                                                 {QStringLiteral("ZVI_EXPORTAR_SIN_PERMISO"), QStringLiteral("1")},
                                                 {QStringLiteral("ZVI_EXPORTAR_OTRO_BLOQUEA_EN"), QStringLiteral("fallido")}});
            EXPECT_EQ(p, nullptr);
            for (auto& h : hijas)
                h->waitForFinished();
            recoger();
            if (enCurso() > antes)
                ++sinDeshacer;
        }
        // The clerk takes send files to the bank; a send file that has no
        // name yet, with its copy not named either, is taken away.
        for (const QString& n : visibles(carpetaExport))
            if (azar.bounded(2))
                QFile::rename(QDir(carpetaExport).filePath(n), QDir(banco).filePath(QString::number(vuelta) + n));
        if (!temporales(carpetaHist).isEmpty() && azar.bounded(4) == 0)
            for (const QString& n : temporales(carpetaExport))
                QFile::remove(QDir(carpetaExport).filePath(n));
        // A restore puts the history copies back as copies of themselves,
        // or the send folders come back under another device number.
        const auto repuesta = [&] {
            for (const QString& r : remesas.split(QLatin1Char('~'), Qt::SkipEmptyParts))
                repuestas.insert(r.toLongLong());
        };
        if (azar.bounded(3) == 0) {
            for (const QString& n : visibles(carpetaHist))
                ASSERT_TRUE(porUnaCopia(QDir(carpetaHist).filePath(n)));
            repuesta();
        }
        quint64 otroDispositivo = 0;
        if (azar.bounded(3) == 0) {
            otroDispositivo = quint64(vuelta) + 1;
            FicheroEnvioTemporal::fijarIdentidadLeida([otro = otroDispositivo](const FicheroEnvioTemporal::Identidad& i) {
                return FicheroEnvioTemporal::Identidad{i.dispositivo + otro, i.nodo, i.nacimiento};
            });
        } else {
            FicheroEnvioTemporal::fijarIdentidadLeida({});
        }
        // A backup of a send recorded and not finished is put back more
        // often: that is where it matters.
        int suceso = int(azar.bounded(8));
        if (enCurso() > 0 && azar.bounded(3) == 0)
            suceso = 4;
        switch (suceso) {
        case 0: {
            // A copy of the installation, on its own folders or (its INI left
            // as it was) on these, runs its recovery: nothing here changes.
            const QString copia = carpeta.file(QStringLiteral("copia%1").arg(vuelta));
            ASSERT_TRUE(copiarCarpeta(QFileInfo(rutaBD).absolutePath(), copia));
            const bool propias = azar.bounded(2);
            if (propias) {
                ASSERT_TRUE(copiarCarpeta(carpetaExport, copia + QStringLiteral("/export")));
                ASSERT_TRUE(copiarCarpeta(carpetaHist, copia + QStringLiteral("/historico")));
            }
            const QStringList antes = entradas(carpetaExport) + entradas(carpetaHist);
            recuperarEn(QDir(copia).filePath(QFileInfo(rutaBD).fileName()),
                        propias ? copia + QStringLiteral("/export") : carpetaExport,
                        propias ? copia + QStringLiteral("/historico") : carpetaHist);
            EXPECT_EQ(entradas(carpetaExport) + entradas(carpetaHist), antes);
            break;
        }
        case 1: {
            // The installation moved for the recovery, and back.
            const QString movida = carpeta.file(QStringLiteral("movida"));
            ASSERT_TRUE(gobjConexion->closeConnection());
            ASSERT_TRUE(QDir().mkpath(movida));
            for (const char* c : {"datos", "export", "historico"})
                ASSERT_TRUE(QDir().rename(QDir(raiz).filePath(QLatin1String(c)), QDir(movida).filePath(QLatin1String(c))));
            recuperarEn(QDir(movida).filePath(QStringLiteral("datos/") + QFileInfo(rutaBD).fileName()),
                        QDir(movida).filePath(QStringLiteral("export")), QDir(movida).filePath(QStringLiteral("historico")),
                        [&] {
                            for (const char* c : {"datos", "export", "historico"})
                                ASSERT_TRUE(QDir().rename(QDir(movida).filePath(QLatin1String(c)),
                                                          QDir(raiz).filePath(QLatin1String(c))));
                        });
            break;
        }
        case 2: {
            // The database reached by another path for the recovery: a second
            // name of its file, and its folders through links. Not while a
            // transaction cut short waits in its journal beside the first.
            if (QFileInfo::exists(rutaBD + QStringLiteral("-journal")))
                break;
            const QString otra = carpeta.file(QStringLiteral("montaje%1").arg(vuelta));
            ASSERT_TRUE(QDir().mkpath(otra + QStringLiteral("/datos")));
            const QString enlace = otra + QStringLiteral("/datos/") + QFileInfo(rutaBD).fileName();
            ASSERT_EQ(::link(QFile::encodeName(rutaBD).constData(), QFile::encodeName(enlace).constData()), 0);
            ASSERT_TRUE(QFile::link(carpetaExport, otra + QStringLiteral("/export")));
            ASSERT_TRUE(QFile::link(carpetaHist, otra + QStringLiteral("/historico")));
            recuperarEn(enlace, otra + QStringLiteral("/export"), otra + QStringLiteral("/historico"));
            ASSERT_TRUE(QFile::remove(enlace));
            break;
        }
        case 3: {
            // The second database sends to the same folder.
            QProcess* p = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_BD"), otraBD},
                                               {QStringLiteral("ZVI_EXPORTAR_HIST"), otroHistorico},
                                               {QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~")}});
            ASSERT_TRUE(p && p->waitForFinished(60000));
            break;
        }
        case 4: {
            // A backup taken now; the send finished and taken to the bank;
            // then the database put back in its file and the folders' files
            // as copies.
            if (QFileInfo::exists(rutaBD + QStringLiteral("-journal")))
                break;
            const QString respaldo = carpeta.file(QStringLiteral("respaldo%1").arg(vuelta));
            ASSERT_TRUE(QDir().mkpath(respaldo));
            ASSERT_TRUE(QFile::copy(rutaBD, respaldo + QStringLiteral("/bd")));
            ASSERT_TRUE(copiarCarpeta(carpetaExport, respaldo + QStringLiteral("/export")));
            ASSERT_TRUE(copiarCarpeta(carpetaHist, respaldo + QStringLiteral("/historico")));
            CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
            recoger();
            for (const QString& n : visibles(carpetaExport))
                QFile::rename(QDir(carpetaExport).filePath(n), QDir(banco).filePath(QString::number(vuelta) + n));
            ASSERT_TRUE(gobjConexion->closeConnection());
            {
                QFile bd(rutaBD);
                ASSERT_TRUE(bd.open(QIODevice::ReadWrite | QIODevice::Truncate));
                ASSERT_EQ(bd.write(leer(respaldo + QStringLiteral("/bd"))), QFileInfo(respaldo + QStringLiteral("/bd")).size());
            }
            for (const QString& c : {carpetaExport, carpetaHist}) {
                for (const QString& n : entradas(c))
                    ASSERT_TRUE(QFile::remove(QDir(c).filePath(n)));
                ASSERT_TRUE(copiarCarpeta(respaldo + (c == carpetaExport ? QStringLiteral("/export")
                                                                         : QStringLiteral("/historico")),
                                          c));
            }
            for (const QString& n : visibles(carpetaExport))
                repuestos.insert(nodo(QDir(carpetaExport).filePath(n)));
            ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
            repuesta();
            break;
        }
        case 5: {
            // A folder out of reach for a recovery: what it leaves pending
            // is told.
            static QString vedada;
            vedada = azar.bounded(2) ? carpetaExport : carpetaHist;
            ArchivosEnvio::fijarAbrir([](const char* ruta, int flags) {
                if (QFile::decodeName(ruta).startsWith(vedada + QLatin1Char('/'))) {
                    errno = EACCES;
                    return -1;
                }
                return ::open(ruta, flags);
            });
            const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
            ArchivosEnvio::fijarAbrir(nullptr);
            if (enCurso() > 0) {
                EXPECT_FALSE(hecho.pendientes.isEmpty()) << hecho.texto().toStdString();
                EXPECT_TRUE(hecho.detieneExportacion());
            }
            break;
        }
        default:
            break;
        }

        // The second database with this one's id runs its recovery and
        // clean-up over the same folders.
        if (azarGemela.bounded(3) == 0 && !QFileInfo::exists(rutaBD + QStringLiteral("-journal")))
            recuperarEn(gemela, carpetaExport, carpetaHist);

        // A folder replaced for a recovery, then back for the next one.
        switch (azarCarpetas.bounded(4)) {
        case 1: {
            // An empty file system mounted on the send or the history folder.
            const QString c = azarCarpetas.bounded(2) ? carpetaExport : carpetaHist;
            SCOPED_TRACE("a file system mounted on " + c.toStdString());
            if (montajesReales) {
                montajes.montar(c);
            } else {
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(c).constData(), &st), 0);
                FicheroEnvioTemporal::fijarIdentidadLeida(
                    [dispositivo = quint64(st.st_dev), nodo = quint64(st.st_ino),
                     otro = otroDispositivo](const FicheroEnvioTemporal::Identidad& i) {
                        if (i.dispositivo == dispositivo && i.nodo == nodo)
                            return FicheroEnvioTemporal::Identidad{i.dispositivo + 1000, i.nodo + 1, 0};
                        return FicheroEnvioTemporal::Identidad{i.dispositivo + otro, i.nodo, i.nacimiento};
                    });
            }
            const std::string dicho = recuperarViendo();
            if (montajesReales) {
                EXPECT_EQ(visibles(c) + temporales(c), QStringList()) << dicho;
                montajes.desmontar(c);
            } else {
                FicheroEnvioTemporal::fijarIdentidadLeida([otro = otroDispositivo](const FicheroEnvioTemporal::Identidad& i) {
                    return FicheroEnvioTemporal::Identidad{i.dispositivo + otro, i.nodo, i.nacimiento};
                });
            }
            recuperarViendo();
            EXPECT_EQ(enCurso(), 0);
            break;
        }
        case 2: {
            // The send or the history folder made again, empty.
            const QString c = azarCarpetas.bounded(2) ? carpetaExport : carpetaHist;
            SCOPED_TRACE(c.toStdString() + " made again");
            const QString fuera = c + QStringLiteral(".fuera");
            ASSERT_TRUE(QDir().rename(c, fuera));
            ASSERT_TRUE(QDir().mkdir(c));
            const std::string dicho = recuperarViendo();
            EXPECT_EQ(visibles(c) + temporales(c), QStringList()) << dicho;
            // The clerk ends what waits for the folder; a backup taken
            // before his Yes is put back once the folder is.
            const QString respaldo = carpeta.file(QStringLiteral("antes-del-si%1").arg(vuelta));
            const bool reponer = enCurso() > 0 && azarSalida.bounded(2) == 0
                                 && !QFileInfo::exists(rutaBD + QStringLiteral("-journal"))
                                 && QFile::copy(rutaBD, respaldo);
            if (reponer) {
                terminarLosPendientes();
                // Nothing is marked in the folder standing in for it.
                EXPECT_EQ(entradas(c).filter(QStringLiteral(".sinenvio")), QStringList());
            }
            ASSERT_TRUE(QDir(c).removeRecursively());
            ASSERT_TRUE(QDir().rename(fuera, c));
            if (reponer)
                reponerBD(respaldo);
            recuperarViendo();
            EXPECT_EQ(enCurso(), 0);
            break;
        }
        case 3: {
            // The history folder away; its parent still readable.
            SCOPED_TRACE("the history folder away");
            const QString fuera = carpetaHist + QStringLiteral(".fuera");
            ASSERT_TRUE(QDir().rename(carpetaHist, fuera));
            recuperarViendo();
            const QString respaldo = carpeta.file(QStringLiteral("antes-del-si%1").arg(vuelta));
            const bool reponer = enCurso() > 0 && azarSalida.bounded(2) == 0
                                 && !QFileInfo::exists(rutaBD + QStringLiteral("-journal"))
                                 && QFile::copy(rutaBD, respaldo);
            if (reponer)
                terminarLosPendientes();
            if (QFileInfo::exists(carpetaHist)) {
                ADD_FAILURE() << "the history folder was made again";
                ASSERT_TRUE(QDir(carpetaHist).removeRecursively());
            }
            ASSERT_TRUE(QDir().rename(fuera, carpetaHist));
            if (reponer)
                reponerBD(respaldo);
            recuperarViendo();
            EXPECT_EQ(enCurso(), 0);
            break;
        }
        default:
            break;
        }

        // The installation moved to another disk, its database two folders
        // deep: used at a place of its own, then copied file by file to the
        // new disk and the old tree removed, and later copied back the same
        // way. Each new place has lost the last one with its parent: it
        // never stops the export.
        if (azarLugar.bounded(6) == 0 && !QFileInfo::exists(rutaBD + QStringLiteral("-journal"))) {
            SCOPED_TRACE("the installation moved to another disk");
            const QStringList partes{QStringLiteral("datos"), QStringLiteral("export"), QStringLiteral("historico")};
            const QString lejos = carpeta.file(QStringLiteral("lejos/inst"));
            const QString disco = carpeta.file(QStringLiteral("disco%1/inst").arg(vuelta));
            const QString base = QStringLiteral("/datos/") + QFileInfo(rutaBD).fileName();
            ASSERT_TRUE(gobjConexion->closeConnection());
            ASSERT_TRUE(QDir().mkpath(lejos));
            for (const QString& c : partes)
                ASSERT_TRUE(QDir().rename(QDir(raiz).filePath(c), QDir(lejos).filePath(c)));
            ASSERT_TRUE(gobjConexion->openConnection(lejos + base));
            gstrDirExportacion = lejos + QStringLiteral("/export");
            gstrDirHistorico = lejos + QStringLiteral("/historico");
            CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
            recogerEn(gstrDirExportacion);
            const bool libre = enCurso() == 0;
            ASSERT_TRUE(gobjConexion->closeConnection());
            QString desde = lejos;
            if (libre) {
                for (const QString& c : partes)
                    ASSERT_TRUE(copiarCarpeta(QDir(lejos).filePath(c), QDir(disco).filePath(c)));
                ASSERT_TRUE(QDir(carpeta.file(QStringLiteral("lejos"))).removeRecursively());
                for (const QString& n : visibles(disco + QStringLiteral("/export")))
                    repuestos.insert(nodo(QDir(disco + QStringLiteral("/export")).filePath(n)));
                ASSERT_TRUE(gobjConexion->openConnection(disco + base));
                gstrDirExportacion = disco + QStringLiteral("/export");
                gstrDirHistorico = disco + QStringLiteral("/historico");
                terminarLosPendientes();
                recogerEn(gstrDirExportacion);
                ASSERT_TRUE(gobjConexion->closeConnection());
                desde = disco;
            }
            for (const QString& c : partes) {
                if (libre)
                    ASSERT_TRUE(copiarCarpeta(QDir(desde).filePath(c), QDir(raiz).filePath(c)));
                else
                    ASSERT_TRUE(QDir().rename(QDir(desde).filePath(c), QDir(raiz).filePath(c)));
            }
            ASSERT_TRUE(QDir(QFileInfo(desde).absolutePath()).removeRecursively());
            // The send files copied back are copies of those written.
            if (libre)
                for (const QString& n : visibles(carpetaExport))
                    repuestos.insert(nodo(QDir(carpetaExport).filePath(n)));
            ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
            gstrDirExportacion = carpetaExport;
            gstrDirHistorico = carpetaHist;
        }

        nueva();
        ASSERT_TRUE(exportar(pendientes()).has_value());
        recoger();
    }

    // Each remittance in at most one send file ever written.
    std::map<QString, int> veces;
    std::set<QByteArray> contenidos;
    for (const auto& [id, bytes] : escritos)
        contenidos.insert(bytes);
    for (const auto& [id, bytes] : escritos)
        for (qint64 r = 100; r < siguiente; ++r)
            if (bytes.contains(QStringLiteral("RMS%1").arg(r).toLatin1()))
                ++veces[QString::number(r)];
    for (const auto& [r, n] : veces)
        EXPECT_LE(n, 1) << "remittance " << r.toStdString();
    // A send the clerk was told has no send file is never written afterwards.
    for (const auto& [r, n] : alTerminar)
        EXPECT_EQ(enFicheros(r), n) << "remittance " << r.toStdString() << " written after it was ended";
    EXPECT_FALSE(alTerminar.empty());
    // A send recorded is in one, or marked; and marked only where its send
    // file may have had its name (cut in a naming in two steps).
    Recordset enviadas = gdbDatos->consulta(QStringLiteral(
        "SELECT RH.IdRemesa, H.Descripcion FROM Remesas_Historico RH JOIN Historicos H ON H.IdHistorico = RH.IdHistorico"));
    qint64 vistas = 0;
    for (; !enviadas.Eof(); enviadas.MoveNext(), ++vistas) {
        const qint64 r = enviadas.value(0).toLongLong();
        if (veces[QString::number(r)] == 1)
            continue;
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(enviadas.value(1).toString())) << "remittance " << r;
        // Or where its files were put back as copies, which are never named.
        EXPECT_TRUE(std::strstr(pasoDe[r], "enla") || repuestas.count(r))
            << "remittance " << r << " cut at " << pasoDe[r];
    }
    EXPECT_GT(vistas, 24);
    // Every history row has its send file or its mark, and its history copy.
    Recordset h = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos"));
    for (; !h.Eof(); h.MoveNext()) {
        const QString copia = h.value(0).toString();
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia) || contenidos.count(leer(copia)) == 1)
            << copia.toStdString();
        EXPECT_TRUE(QFileInfo(copia).isFile()) << copia.toStdString();
    }
    // The clerk's file replaced by a send, as he agreed, or kept.
    recoger();
    if (anterior >= 0) {
        EXPECT_TRUE(guardado(anterior)) << "the clerk's file of round " << anterior << " lost";
    }
    EXPECT_FALSE(sustituidos.empty());
    EXPECT_GT(sinDeshacer, 0);
    // Nothing left behind: no temporary file, no send in progress, no copy
    // without its row.
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(enCurso(), 0);
    cadaCopiaConSuFila(carpetaHist);
}

} // namespace

namespace {

class RecuperacionEnCurso : public ExportacionRecuperacion {};

TEST_F(RecuperacionEnCurso, AnExportThatCannotReadAnEarlierSendWritesNothingAndNoLaterSendTakesItsPlace)
{
    ASSERT_TRUE(matadaEn("transaccion"));
    // The clerk removes what no history row lists.
    ASSERT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
    for (const QString& n : visibles(carpetaHist)) {
        ASSERT_TRUE(QFile::remove(QDir(carpetaHist).filePath(n)));
    }
    // Every send file written, by name: none is taken away here.
    QMap<QString, QByteArray> escritos;
    const auto recoger = [&] {
        for (const QString& n : visibles(carpetaExport))
            escritos.insert(n, leer(QDir(carpetaExport).filePath(n)));
    };
    // The next export meets the database locked by another workstation,
    // which lets it go once the clerk has read the box.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    std::unique_ptr<BaseDatos> otra = BaseDatos::abrir(rutaBD, clave());
    otra->ejecutar(QStringLiteral("BEGIN EXCLUSIVE"));
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        otra->ejecutar(QStringLiteral("ROLLBACK"));
        return vb::vbOK;
    });
    const auto r = exportar(QStringLiteral("10~11~"));
    EXPECT_FALSE(r.has_value());
    recoger();
    EXPECT_TRUE(escritos.isEmpty());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.contains(QStringLiteral("pendiente"))) << shown().at(0).text.toStdString();

    // The clerk sends the remittances again; later exports send others.
    MsgBox::setStrict(false);
    if (contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)") == 0) {
        ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
        recoger();
    }
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    recoger();
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    recoger();
    EXPECT_EQ(escritos.values().count(completo), 1);
    EXPECT_EQ(temporales(carpetaExport), QStringList());
}

// The recovery an export runs first is itself killed, once it read the sends
// in progress or once it claimed the one cut short: the next run finishes
// that send once, and the killed export's own send was never begun.
TEST_F(RecuperacionEnCurso, ARecoveryKilledAtEachOfItsStepsLeavesTheSendForTheNextRunToFinishOnce)
{
    for (const char* paso : {"leidas", "reclamada"}) {
        SCOPED_TRACE(paso);
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_TRUE(matadaEn(paso, {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~")}}));
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(hecho.terminados.size(), 1) << hecho.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 0);
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(temporales(carpetaHist), QStringList());
        cadaCopiaConSuFila(carpetaHist);
    }
}

TEST_F(RecuperacionEnCurso, TwoRecoveriesAtOnceWithoutFileLocksFinishASendOnce)
{
    ArchivosEnvio::fijarBloquear(&sinCerrojos);
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    const FicheroEnvioTemporal::Identidad temporal =
        FicheroEnvioTemporal::Identidad::de(QDir(carpetaExport).filePath(temporales(carpetaExport).first()));
    // While this recovery takes the send's temporary file, another one
    // (another export's, on this or another workstation) runs from start to
    // end.
    bool otraHecha = false;
    FicheroEnvioTemporal::fijarIdentidadLeida([&](const FicheroEnvioTemporal::Identidad& i) {
        if (!otraHecha && i.nodo == temporal.nodo) {
            otraHecha = true;
            QProcess* p = arrancar("ninguno", {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~")},
                                               {QStringLiteral("ZVI_EXPORTAR_SIN_CERROJOS"), QStringLiteral("1")}});
            EXPECT_TRUE(p && p->waitForFinished(60000));
        }
        return i;
    });
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    ASSERT_TRUE(otraHecha);
    EXPECT_EQ(conElEnvio(carpetaExport).size(), 1) << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();
    // The other export found the send at work here, not ended while it
    // waited: it told it and started no send of its own.
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);
}

TEST_F(RecuperacionEnCurso, APermissionTheUserLacksLeavesTheSendPendingForTheUserWhoCanFinishIt)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // Its temporary send file is another user's, where this one may give a
    // file another user's (as root): that user may give it its name.
    const QStringList temporal = temporales(carpetaExport);
    ASSERT_EQ(temporal.size(), 1);
    const passwd* otro = ::getpwnam("nobody");
    const QString suyo = otro ? QString::fromLocal8Bit(otro->pw_name) : QString();
    const bool ajeno = otro && otro->pw_uid != ::geteuid()
                       && ::chown(QFile::encodeName(QDir(carpetaExport).filePath(temporal.first())).constData(),
                                  otro->pw_uid, gid_t(-1))
                              == 0;
    // A sticky send folder: another user may not give the first one's file
    // its name.
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
            return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
        errno = EPERM;
        return -1;
    });
    FicheroEnvioTemporal::fijarEnlazar([](const char*, const char*) {
        errno = EPERM;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarEnlazar(nullptr);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(QStringLiteral("No se pudo completar ni comprobar ahora el envío del "
                                                             "16/03/2026 de las remesas Remesa 10, Remesa 11")))
        << shown().at(0).text.toStdString();
    // He hears who may finish it; never himself, as if he were another.
    if (ajeno)
        EXPECT_TRUE(shown().at(0).text.contains(LoadResString(11513).arg(suyo)))
            << shown().at(0).text.toStdString();
    else
        EXPECT_FALSE(shown().at(0).text.contains(LoadResString(11513).section(QStringLiteral("%1"), 0, 0)))
            << shown().at(0).text.toStdString();
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"))));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());

    // The user who may finishes it when he logs on.
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(1).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
}

TEST_F(RecuperacionEnCurso, ASendInProgressIsFinishedWhateverLiesBesideTheDatabase)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // Beside the database, something this user cannot open.
    const QDir carpetaBD = QFileInfo(rutaBD).absoluteDir();
    for (const QString& n : entradas(carpetaBD.absolutePath()))
        if (n.endsWith(QLatin1String(".envio"))) {
            ASSERT_TRUE(QFile::rename(carpetaBD.filePath(n), carpetaBD.filePath(n + QStringLiteral(".real"))));
            ASSERT_TRUE(QFile::link(carpetaBD.filePath(n + QStringLiteral(".real")), carpetaBD.filePath(n)));
        }
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
}

TEST_F(RecuperacionEnCurso, ASendFinishedWithoutItsHistoryCopySaysSo)
{
    // Its copy has its name; the send file not yet.
    ASSERT_TRUE(matadaEn(kCopiaNombrada));
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
    ASSERT_TRUE(QFile::remove(copia));
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(textoTerminado(QStringLiteral("160326.csb"))))
        << shown().at(0).text.toStdString();
    EXPECT_TRUE(shown().at(0).text.contains(QDir::toNativeSeparators(copia))) << shown().at(0).text.toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
}

// Cut while the clerk's own name is being replaced: the file that had the
// name came out (exchanged with the send's, or moved aside where the file
// system cannot exchange two files) and was not checked yet.
TEST_F(RecuperacionEnCurso, ASendCutWhileReplacingTheChosenFileReplacesOnlyTheAgreedOneAndTellsTheTruth)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray anterior = QByteArrayLiteral("el anterior\r\n");
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    struct Caso {
        const char* nombre;
        bool intercambio;
        bool otroFichero; // what came out is not the file he agreed to replace
    };
    const Caso casos[] = {
        {"exchanged, the agreed file out", true, false},
        {"exchanged, another file out", true, true},
        {"moved aside, the agreed file", false, false},
        {"moved aside, another file", false, true},
    };
    MsgBox::setStrict(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        {
            QFile f(elegido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(anterior);
        }
        std::map<QString, QString> extra{{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido}};
        if (!c.intercambio)
            extra[QStringLiteral("ZVI_EXPORTAR_SIN_INTERCAMBIO")] = QStringLiteral("1");
        ASSERT_TRUE(matadaEn(c.intercambio ? FicheroEnvioTemporal::kEtapaIntercambiado : FicheroEnvioTemporal::kEtapaAparte,
                             extra));
        const QString copia = copiaRegistrada();
        const QStringList fuera = entradas(carpetaExport).filter(
            QRegularExpression(c.intercambio ? QStringLiteral("\\.tmp$") : QStringLiteral("\\.aparte$")));
        ASSERT_EQ(fuera.size(), 1);
        const QString salido = QDir(carpetaExport).filePath(fuera.first());
        ASSERT_EQ(leer(salido), anterior);
        if (c.otroFichero) {
            // Another workstation gave the name to its own file just before.
            QFile f(salido);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(otro);
        }

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        const QString texto = hecho.texto();
        if (c.otroFichero) {
            // Back under its name; this send is marked and told why.
            EXPECT_EQ(leer(elegido), otro);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
            EXPECT_TRUE(texto.startsWith(textoSinFichero(naranja())
                                         + QStringLiteral(" Motivo: el fichero elegido %1 ya no es el que se aceptó "
                                                          "sustituir.")
                                               .arg(elegido)))
                << texto.toStdString();
            EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        } else {
            EXPECT_EQ(leer(elegido), completo);
            EXPECT_FALSE(texto.contains(QStringLiteral("no tiene fichero de envío"))) << texto.toStdString();
            EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
        }
        EXPECT_EQ(entradas(carpetaExport), QStringList{QStringLiteral("envio.csb")});
        EXPECT_EQ(temporales(carpetaHist), QStringList());
        EXPECT_EQ(enCurso(), 0);
    }
}

TEST_F(RecuperacionEnCurso, ASendTakenBackAndKilledBeforeItsCopyWentLeavesNoCopyWithoutItsRow)
{
    // The send file could not take its name; its rows were taken back.
    ASSERT_TRUE(matadaEn("deshecho", {{QStringLiteral("ZVI_EXPORTAR_SIN_PERMISO"), QStringLiteral("1")}}));
    ASSERT_EQ(contar("SELECT count(*) FROM Historicos"), 0);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(conElEnvio(carpetaHist), QStringList());
    cadaCopiaConSuFila(carpetaHist);
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(enCurso(), 0);
}

TEST_F(RecuperacionEnCurso, AClaimWhoseProcessIdWasGivenToAnotherProcessIsTakenAgain)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // The id of a running process (this one), which started after the claim's.
    QFile arranque(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    ASSERT_TRUE(arranque.open(QIODevice::ReadOnly));
    sql("UPDATE EnviosEnCurso SET Reclamado = ?",
        {QStringLiteral("%1 %2 %3 1").arg(PuestoEnvio::maquina(), QString::fromLatin1(arranque.readAll().trimmed()))
             .arg(::getpid())});
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(hecho.texto(), textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(enCurso(), 0);
}


// A send finished, then the database and its folders put back from a backup
// taken while the send was in progress: its row and temporary files return
// (the files as copies), while the clerk has already taken its send file.
TEST_F(RecuperacionEnCurso, ASendFinishedAndPutBackFromABackupTakenWhileInProgressIsNeverWrittenAgain)
{
    for (const bool conHistorico : {false, true}) {
        SCOPED_TRACE(conHistorico ? "both folders put back" : "the send folder put back");
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        const std::vector<EnviosEnCurso::Fila> respaldo = EnviosEnCurso::leer(*gdbDatos);
        ASSERT_EQ(respaldo.size(), 1u);
        const QString copiaExport = carpeta.file(QStringLiteral("respaldo/export"));
        const QString copiaHist = carpeta.file(QStringLiteral("respaldo/historico"));
        ASSERT_TRUE(copiarCarpeta(carpetaExport, copiaExport));
        ASSERT_TRUE(copiarCarpeta(carpetaHist, copiaHist));

        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        const QString copia = copiaRegistrada();
        // The clerk takes the send file to the bank.
        ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))));

        // Put back: the journal's row as it was, and the folders' files.
        EnviosEnCurso::insertar(*gdbDatos, respaldo.front());
        ASSERT_TRUE(copiarCarpeta(copiaExport, carpetaExport));
        if (conHistorico) {
            for (const QString& n : temporales(copiaHist))
                ASSERT_TRUE(QFile::copy(QDir(copiaHist).filePath(n), QDir(carpetaHist).filePath(n)));
        }
        QDir(carpeta.file(QStringLiteral("respaldo"))).removeRecursively();

        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_EQ(copiaRegistrada(), copia);
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(visibles(carpetaHist), QStringList{QFileInfo(copia).fileName()});
        EXPECT_EQ(enCurso(), 0);
    }
}

// The send's temporary file cut short after its row was written (a disk
// that lost its end): the same file, fewer bytes, which are not the send.
TEST_F(RecuperacionEnCurso, ATemporarySendFileThatLostBytesIsNeverNamed)
{
    for (const char* paso : {"registrado", kCopiaNombrada}) {
        SCOPED_TRACE(paso);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(paso));
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        ASSERT_TRUE(cambiarEnSitio(QDir(carpetaExport).filePath(temporales(carpetaExport).first()),
                                   [](const QByteArray& b) { return b.left(b.size() / 2); }));
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(shown().size(), 1);
        const QString copia = copiaRegistrada();
        // Every file under a send name holds the whole send; without one, the
        // send is marked.
        for (const QString& n : visibles(carpetaExport))
            EXPECT_EQ(leer(QDir(carpetaExport).filePath(n)), completo) << n.toStdString();
        if (visibles(carpetaExport).isEmpty()) {
            EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
            EXPECT_TRUE(shown().at(0).text.startsWith(textoSinFichero(naranja()))) << shown().at(0).text.toStdString();
        } else {
            EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
        }
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(enCurso(), 0);
    }
}

// A send left pending for a right this user lacks: no export of his starts
// a new send meanwhile.
TEST_F(RecuperacionEnCurso, AnExportDoesNotStartWhileASendWaitsForAPermissionTheUserLacks)
{
    ASSERT_TRUE(matadaEn("registrado"));
    static QString pendiente;
    pendiente = QDir(carpetaExport).filePath(temporales(carpetaExport).first());
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        if (QFile::decodeName(origen) == pendiente) {
            errno = EPERM;
            return -1;
        }
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    });
    FicheroEnvioTemporal::fijarEnlazar([](const char*, const char*) {
        errno = EPERM;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    const auto totales = exportar(QStringLiteral("12~"));
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarEnlazar(nullptr);
    EXPECT_FALSE(totales.has_value());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(QStringLiteral("No se pudo completar ni comprobar ahora el envío del "
                                                             "16/03/2026 de las remesas Remesa 10, Remesa 11")))
        << shown().at(0).text.toStdString();
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 0);
    EXPECT_EQ(visibles(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 1);
}

// Told once that the send has no send file (its folder refused the name),
// then its row put back as a backup of the database had it.
TEST_F(RecuperacionEnCurso, ASendToldToHaveNoSendFileIsNeverWrittenFromItsRowPutBackFromABackup)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const std::vector<EnviosEnCurso::Fila> respaldo = EnviosEnCurso::leer(*gdbDatos);
    ASSERT_EQ(respaldo.size(), 1u);
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
            return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
        errno = EROFS;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(textoSinFichero(naranja()))) << shown().at(0).text.toStdString();
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));

    sql("DELETE FROM EnviosEnCurso");
    EnviosEnCurso::insertar(*gdbDatos, respaldo.front());
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    EXPECT_EQ(visibles(carpetaExport), QStringList());
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(enCurso(), 0);
}

// Two installations on their own databases, sharing the send and history
// folders, name the same day's files at once. Each copy takes a name of its
// own; the send file that finds its one name taken is given no other: its
// send is marked, for its clerk to check with the bank.
TEST_F(RecuperacionEnCurso, TwoDatabasesNamingTheSameDaysFilesAtOnceInSharedFoldersEachTakeTheirOwn)
{
    const QString otra = carpeta.file(QStringLiteral("otra"));
    ASSERT_TRUE(copiarCarpeta(QFileInfo(rutaBD).absolutePath(), otra));
    const QString otraBD = QDir(otra).filePath(QFileInfo(rutaBD).fileName());
    const QString seguir = carpeta.file(QStringLiteral("seguir"));
    QProcess* una = detenidaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_ESPERAR"), seguir}});
    QProcess* dos = detenidaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_BD"), otraBD},
                                              {QStringLiteral("ZVI_EXPORTAR_ESPERAR"), seguir}});
    ASSERT_NE(una, nullptr);
    ASSERT_NE(dos, nullptr);
    carpeta.write(QStringLiteral("seguir"), QByteArray());
    ASSERT_TRUE(una->waitForFinished(60000));
    ASSERT_TRUE(dos->waitForFinished(60000));
    const QStringList envios{QStringLiteral("160326.csb")};
    EXPECT_EQ(conElEnvio(carpetaExport), envios);
    EXPECT_EQ(visibles(carpetaExport), envios);
    const QStringList copias{QStringLiteral("hist160326.csb"), QStringLiteral("hist1603261.csb")};
    EXPECT_EQ(conElEnvio(carpetaHist), copias);
    // Each database's history row names its own copy.
    std::unique_ptr<BaseDatos> segunda = BaseDatos::abrir(otraBD, clave());
    const QString suya =
        segunda->consulta(QStringLiteral("SELECT Descripcion FROM Historicos")).value(0).toString();
    const qint64 enCursoAlli =
        segunda->consulta(QStringLiteral("SELECT count(*) FROM EnviosEnCurso WHERE IFNULL(Etapa, '') <> 'marcado'"))
            .value(0)
            .toLongLong();
    const qint64 marcadosAlli =
        segunda->consulta(QStringLiteral("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'"))
            .value(0)
            .toLongLong();
    segunda.reset();
    EXPECT_EQ(enCursoAlli, 0);
    // One send named, the other marked.
    EXPECT_EQ(marcados() + marcadosAlli, 1);
    EXPECT_NE(suya, copiaRegistrada());
    EXPECT_TRUE(copias.contains(QFileInfo(suya).fileName())) << suya.toStdString();
    EXPECT_TRUE(copias.contains(QFileInfo(copiaRegistrada()).fileName())) << copiaRegistrada().toStdString();
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(enCurso(), 0);
}

// The folders of the INI changed between the kill and the next export: the
// send cut short is finished where its row says, the new one goes to the new.
TEST_F(RecuperacionEnCurso, ASendCutShortIsFinishedInItsOwnFoldersAfterTheINIChangedThem)
{
    const QString antesExport = gstrDirExportacion;
    const QString antesHist = gstrDirHistorico;
    const QString nuevaExport = carpeta.file(QStringLiteral("export_nueva"));
    const QString nuevaHist = carpeta.file(QStringLiteral("historico_nueva"));
    ASSERT_TRUE(QDir().mkpath(nuevaExport));
    ASSERT_TRUE(QDir().mkpath(nuevaHist));
    for (const auto& [envio, historico] : {std::pair{true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(envio).arg(historico).toStdString());
        vaciar();
        MsgBox::reset();
        gstrDirExportacion = antesExport;
        gstrDirHistorico = antesHist;
        ASSERT_TRUE(matadaEn(kCopiaNombrada));
        const QString copia = copiaRegistrada();
        if (envio)
            gstrDirExportacion = nuevaExport;
        if (historico)
            gstrDirHistorico = nuevaHist;
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(conElEnvio(nuevaExport), QStringList());
        EXPECT_EQ(QFileInfo(ficheroExport).absolutePath(), QDir(gstrDirExportacion).absolutePath());
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(temporales(carpetaHist), QStringList());
        EXPECT_EQ(enCurso(), 0);
        for (const QString& c : {nuevaExport, nuevaHist})
            for (const QString& n : entradas(c))
                QFile::remove(QDir(c).filePath(n));
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
    gstrDirExportacion = antesExport;
    gstrDirHistorico = antesHist;
}

TEST_F(RecuperacionEnCurso, ADatabaseWithoutTheJournalIsLeftAsItIsAndGetsItWithItsFirstSend)
{
    // A database made by the seed, as stored before this build.
    vaciar();
    sql("DROP TABLE EnviosEnCurso");
    const auto esquema = [] {
        QStringList partes;
        for (Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")); !rs.Eof();
             rs.MoveNext())
            partes << rs.value(0).toString();
        return partes;
    };
    const QStringList antes = esquema();
    EXPECT_TRUE(CExportImport::completarEnviosPendientes().vacia());
    EXPECT_EQ(esquema(), antes);
    // Its first send is as before, and its row is gone once complete.
    ASSERT_TRUE(exportar(QStringLiteral("10~11~")).has_value());
    EXPECT_EQ(leer(ficheroExport), completo);
    EXPECT_TRUE(EnviosEnCurso::hayTabla(*gdbDatos));
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
}

TEST_F(RecuperacionEnCurso, WithTheDatabaseBusyAtTheLogonTheWindowIsPaintedAndTheBoxComesAtOnce)
{
    VentanasExchange::instalar();
    // However long this workstation waits for the database elsewhere.
    BaseDatos::fijarTiempoEspera(600000);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    ASSERT_TRUE(matadaEn("registrado"));
    frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
    // Another workstation writes as the window comes up: the send can be
    // read, not claimed.
    std::unique_ptr<BaseDatos> otra = BaseDatos::abrir(rutaBD, clave());
    otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    PintadoVisto pintado;
    qApp->installEventFilter(&pintado);
    bool pintadaAntes = false;
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        pintadaAntes = pintado.pintada;
        otra->ejecutar(QStringLiteral("ROLLBACK"));
        return vb::vbOK;
    });
    hastaUnAviso();
    qApp->removeEventFilter(&pintado);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(pintadaAntes) << "the box came before the main window was painted";
    EXPECT_EQ(shown().at(0).text,
              textoPendiente(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"), bloqueada()));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 1);
    w->Descargar();
    QCoreApplication::processEvents();
}

} // namespace
