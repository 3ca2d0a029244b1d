// How a send cut short is known, finished or marked, and told: recorded or
// not by its own history row, its files by their identity or contents,
// never by names or the order of history ids; naming in
// one step; nothing named twice; the clean-up leaves what a record names;
// the files take the database's mode and group; a file system without
// locks or a torn record line still ends in a finished or a marked send.
// The killed exports run in child processes (ExportacionHija, beside the
// kill tests), stopped for good at one step of their completion.

#include "ArchivosEnvio.h"
#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "EnvioPendiente.h"
#include "FicheroEnvioTemporal.h"
#include "InstalarExchange.h"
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
constexpr const char* kCopiaNombrada = "registrado";

class ExportacionRecuperacion : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        ArchivosEnvio::fijarBloquear(nullptr);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        frmZVI::reiniciarComandos();
        ExportacionConHijas::TearDown();
    }
    QStringList registros() const
    {
        return entradas(QFileInfo(rutaBD).absolutePath()).filter(QRegularExpression(QStringLiteral("\\.envio$")));
    }
    static QString copiaRegistrada()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
            .value(0)
            .toString();
    }
    QString textoTerminado(const QString& nombre) const
    {
        return QStringLiteral("Se completó un envío que había quedado interrumpido: el fichero de envío %1 está en "
                              "la carpeta %2.")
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
    static QString bloqueada()
    {
        return QStringLiteral("No se pudo actualizar; bloqueado actualmente por otro usuario");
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
        std::function<void(const QString& temporal, const QString& copia)> antes;
        bool terminado;
    };
    const Caso casos[] = {
        {"its history copy put back from a backup", [](const QString&, const QString& c) { ASSERT_TRUE(porUnaCopia(c)); },
         true},
        {"the installation copied",
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(porUnaCopia(t));
             ASSERT_TRUE(porUnaCopia(c));
         },
         true},
        {"the folders back under another device number",
         [](const QString&, const QString&) {
             FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
                 return FicheroEnvioTemporal::Identidad{i.dispositivo + 1, i.nodo, i.nacimiento};
             });
         },
         true},
        {"its temporary file gone and its copy restored",
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(QFile::remove(t));
             ASSERT_TRUE(porUnaCopia(c));
         },
         true},
        {"its temporary file gone and another file under its copy's name",
         [](const QString& t, const QString& c) {
             ASSERT_TRUE(QFile::remove(t));
             ASSERT_TRUE(QFile::rename(c, c + QStringLiteral(".suya")));
             QFile otra(c);
             ASSERT_TRUE(otra.open(QIODevice::WriteOnly));
             otra.write(QByteArray(leer(c + QStringLiteral(".suya")).size(), 'x'));
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        ASSERT_TRUE(matadaEn("registrado"));
        const QString copia = copiaRegistrada();
        ASSERT_EQ(temporales(carpetaExport).size(), 1);
        c.antes(QDir(carpetaExport).filePath(temporales(carpetaExport).first()), copia);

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
            EXPECT_TRUE(shown().at(0).text.startsWith(textoSinFichero(naranja()))) << shown().at(0).text.toStdString();
            EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        }
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(registros(), QStringList());
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

TEST_F(ExportacionRecuperacion, ACopyWhoseNameAndFreedNodeAnotherSendTookDoesNotMakeThisOneRecorded)
{
    // This send stands before its commit with its copy named; the copy is
    // deleted, and another send's copy takes its name and its node on a
    // file system that gives no birth time.
    ASSERT_NE(detenidaEn("copia"), nullptr);
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
    const FicheroEnvioTemporal::Identidad suya = FicheroEnvioTemporal::Identidad::de(copia);
    ASSERT_TRUE(suya.valida());
    ASSERT_TRUE(QFile::remove(copia));
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    ASSERT_EQ(ficheroHist, copia);
    const QByteArray otra = leer(copia);
    const FicheroEnvioTemporal::Identidad leida = FicheroEnvioTemporal::Identidad::de(copia);
    FicheroEnvioTemporal::fijarIdentidadLeida([suya, leida](const FicheroEnvioTemporal::Identidad& i) {
        if (i.dispositivo == leida.dispositivo && i.nodo == leida.nodo)
            return FicheroEnvioTemporal::Identidad{suya.dispositivo, suya.nodo, 0};
        return i;
    });
    hijas.back()->kill();
    hijas.back()->waitForFinished();

    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
    EXPECT_EQ(visibles(carpetaExport), (QStringList{"160326.csb", "1603261.csb"}));
    // The other send's copy stays, unmarked.
    EXPECT_EQ(leer(copia), otra);
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(registros(), QStringList());
}

TEST_F(ExportacionRecuperacion, AHistoryCopyNameThatARowStillNamesIsNeverGivenToAnotherSend)
{
    // An earlier send whose copy was deleted by hand; its row stays.
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const QString copiaAnterior = ficheroHist;
    ASSERT_TRUE(QFile::remove(copiaAnterior));
    ASSERT_TRUE(QFile::remove(ficheroExport));
    // This send is killed before its commit.
    ASSERT_TRUE(matadaEn("copia"));
    EXPECT_FALSE(QFileInfo::exists(copiaAnterior));

    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
    EXPECT_EQ(conElEnvio(carpetaHist), QStringList());
    EXPECT_FALSE(QFileInfo::exists(copiaAnterior));
    EXPECT_NE(ficheroHist, copiaAnterior);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(registros(), QStringList());
}

TEST_F(ExportacionRecuperacion, ARecoveryThatCannotReadTheDatabaseChangesNothingAndIsTriedAgain)
{
    struct Caso {
        const char* nombre;
        const char* paso;
        bool registrado;
    };
    const Caso casos[] = {{"recorded", "registrado", true}, {"never recorded", "copia", false}};
    // A lock is met soon.
    BaseDatos::fijarTiempoEspera(50);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.paso));
        const QStringList restos = temporales(carpetaExport);
        // A leftover nobody holds or names.
        const QString suelto = QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.0123456789abcdef.tmp"));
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
            EXPECT_EQ(shown().at(0).text, textoPendiente(QStringLiteral("el envío del 16/03/2026"), bloqueada()));
            EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
            MsgBox::reset();
            EXPECT_EQ(registros().size(), 1);
            EXPECT_FALSE(QFileInfo::exists(suelto));
            EXPECT_EQ(temporales(carpetaExport), restos);
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
            otra->ejecutar(QStringLiteral("ROLLBACK"));
        }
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
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(registros(), QStringList());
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
    EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text,
              textoSinFichero(naranja())
                  + QStringLiteral(" Motivo: el fichero de envío pudo llegar a tener su nombre y retirarse después; "
                                   "hacerlo de nuevo sería un segundo envío. La copia del histórico está en %1.")
                        .arg(copia));
    EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
    EXPECT_EQ(registros(), QStringList());
}

TEST_F(ExportacionRecuperacion, ASendIsKnownByItsCopyNotByTheNamesOrTheOrderOfHistoryIds)
{
    struct Caso {
        const char* nombre;
        bool barraEnCarpeta;
        const char* sql; // run by the child at "copia", before its commit
    };
    const Caso casos[] = {
        {"the newest history row deleted before the commit: the same id again", false,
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
            extra[QStringLiteral("ZVI_EXPORTAR_SQL_EN")] = QStringLiteral("copia");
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
        EXPECT_EQ(registros(), QStringList());
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa IN (12, 13)");
    }
}

TEST_F(ExportacionRecuperacion, AnotherSendsRecordedCopyUnderTheSameNameDoesNotMakeThisOneRecorded)
{
    // This send stands before its commit with its copy named; the clerk
    // moves the copy away and another export takes that name and records it.
    ASSERT_NE(detenidaEn("copia"), nullptr);
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
    ASSERT_TRUE(QFile::rename(copia, carpeta.file(QStringLiteral("apartada.csb"))));
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    ASSERT_EQ(ficheroHist, copia);
    hijas.back()->kill();
    hijas.back()->waitForFinished();

    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    // Never recorded: its remittances are in no send file and still pending.
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
    EXPECT_EQ(visibles(carpetaExport), (QStringList{"160326.csb", "1603261.csb"}));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(registros(), QStringList());
}

TEST_F(ExportacionRecuperacion, TheCleanUpLeavesTheTemporaryFilesThatARecordNames)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const QStringList restos = temporales(carpetaExport);
    ASSERT_EQ(restos.size(), 1);
    {
        // Another export's recovery has taken the record over.
        const auto tomados = EnvioPendiente::abandonados(rutaBD);
        ASSERT_EQ(tomados.size(), 1u);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(temporales(carpetaExport), restos);
    }
    // The record's own recovery finishes the send from it.
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("1603261.csb")});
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

        // The same run's next export finishes the send.
        sql("DROP TRIGGER bloqueado");
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(registros(), QStringList());
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

TEST_F(ExportacionRecuperacion, ASendKnownToHaveItsNameIsNotMarkedWhenTheClerkTookTheFile)
{
    ASSERT_TRUE(matadaEn("nombrado"));
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))));
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(registros(), QStringList());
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
        {"neither the name nor the mark",
         [&] {
             FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
                 errno = EROFS;
                 return -1;
             });
             // Something that is no file stands where the mark goes.
             QFile::link(carpeta.file(QStringLiteral("nada")), CHistoricosCtrl::marcaSinEnvio(copiaPrevista));
         },
         textoSinFichero(QStringLiteral(" Tampoco se pudo marcar en la lista del histórico (")), vb::vbExclamation},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        c.antes();
        MsgBox::nextAnswer(vb::vbOK);
        frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
        QCoreApplication::processEvents();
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
    FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
        errno = EROFS;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
    QCoreApplication::processEvents();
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
    EXPECT_EQ(registros(), QStringList());
}

TEST_F(ExportacionRecuperacion, ADatabaseThatLocksWhileASendIsBeingFinishedLeavesItForTheNextRun)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // A lock is met soon.
    BaseDatos::fijarTiempoEspera(50);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    // Another workstation takes the write lock just as the send's first name
    // turns out to be taken: the next free name cannot be read.
    static std::unique_ptr<BaseDatos> otra;
    static QString claveBD;
    static QString ruta;
    claveBD = clave();
    ruta = rutaBD;
    FicheroEnvioTemporal::fijarRenombrar([](const char*, const char*) {
        otra = BaseDatos::abrir(ruta, claveBD);
        otra->ejecutar(QStringLiteral("BEGIN EXCLUSIVE"));
        errno = EEXIST;
        return -1;
    });
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_NE(otra, nullptr);
    otra->ejecutar(QStringLiteral("ROLLBACK"));
    otra.reset();
    EXPECT_TRUE(hecho.terminados.isEmpty());
    EXPECT_TRUE(hecho.sinFichero.isEmpty());
    EXPECT_EQ(hecho.texto(), textoPendiente(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"),
                                            bloqueada()));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copiaRegistrada()));
    EXPECT_EQ(registros().size(), 1);
    EXPECT_EQ(temporales(carpetaExport).size(), 1);

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_EQ(registros(), QStringList());
}

TEST_F(ExportacionRecuperacion, ASendWhoseTemporaryFileIsHeldIsToldPendingNotMarkedAndFinishedNextTime)
{
    VentanasExchange::instalar();
    ASSERT_TRUE(matadaEn("registrado"));
    const QString copia = copiaRegistrada();
    // Something holds the temporary file's lock at the logon; the record's
    // own lock is free.
    ArchivosEnvio::fijarBloquear([](int fd, int operacion) {
        if (operacion & LOCK_NB)
            return ::flock(fd, operacion);
        errno = EWOULDBLOCK;
        return -1;
    });
    MsgBox::nextAnswer(vb::vbOK);
    frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
    QCoreApplication::processEvents();
    ArchivosEnvio::fijarBloquear(nullptr);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text,
              textoPendiente(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"),
                             QStringLiteral("otro proceso tiene en uso su fichero temporal")));
    EXPECT_EQ(shown().at(0).icon, vb::vbExclamation);
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(registros().size(), 1);
    w->Descargar();
    QCoreApplication::processEvents();

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(1).text, textoTerminado(QStringLiteral("160326.csb")));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(registros(), QStringList());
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
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (12, 13)"), 2);
        // The send cut short has its file, and nothing waits for a later run.
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1);
        EXPECT_EQ(registros(), QStringList());
        EXPECT_EQ(temporales(carpetaExport), QStringList());
    }
}

TEST_F(ExportacionRecuperacion, ASendLeftWithoutFilesIsToldWithItsDayAndRemittancesAndOnlyAMarkTheListFinds)
{
    struct Caso {
        const char* nombre;
        bool anterior;    // a record of the earlier version: no remittances, no day, no row noted
        bool barra;       // a '|' in the history folder, which the row stores as '/'
    };
    const Caso casos[] = {{"a record of the earlier version", true, false}, {"a '|' in the history folder", false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        const QString carpetaCopia = carpeta.file(c.barra ? QStringLiteral("his|torico") : QStringLiteral("historico"));
        ASSERT_TRUE(QDir().mkpath(carpetaCopia));
        const QString copia = QDir(carpetaCopia).filePath(QStringLiteral("hist160326.csb"));
        // Recorded by its rows; its files are gone.
        sql("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (7, '2026-03-14', ?)",
            {ValoresDatos::texto(copia)});
        sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (10, 7)");
        sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (11, 7)");
        {
            EnvioPendiente p(rutaBD);
            QJsonObject datos{{QLatin1String(EnvioPendiente::kCopia), copia},
                              {QLatin1String(EnvioPendiente::kEnvio),
                               QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))}};
            if (c.anterior) {
                datos.insert(QStringLiteral("historico"), QStringLiteral("6"));
            } else {
                datos.insert(QLatin1String(EnvioPendiente::kRemesas), QStringLiteral("10,11"));
                datos.insert(QLatin1String(EnvioPendiente::kFecha), QStringLiteral("2026-03-14"));
                datos.insert(QLatin1String(EnvioPendiente::kHistorico), 7);
            }
            p.anotar(datos);
        }

        const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
        ASSERT_EQ(hecho.sinFichero.size(), 1);
        EXPECT_TRUE(hecho.terminados.isEmpty());
        const QString texto = hecho.texto();
        EXPECT_TRUE(texto.startsWith(QStringLiteral("No se pudo completar el envío del 14/03/2026 de las remesas "
                                                    "Remesa 10, Remesa 11: consta como enviado pero no tiene fichero "
                                                    "de envío.")))
            << texto.toStdString();
        // What the box says of the history list is what the list shows.
        const QString fila = ValoresDatos::texto(copia);
        EXPECT_EQ(texto.contains(naranja()), CHistoricosCtrl::sinFicheroEnvio(fila)) << texto.toStdString();
        EXPECT_EQ(registros(), QStringList());
        QFile::remove(CHistoricosCtrl::marcaSinEnvio(copia));
    }
}

TEST_F(ExportacionRecuperacion, WithoutFileLocksARecordStillBeingBegunIsLeftAndOldLeftoversGo)
{
    ArchivosEnvio::fijarBloquear(&sinCerrojos);
    // A record whose first line is not written yet.
    const QString nuevo =
        QDir(QFileInfo(rutaBD).absolutePath()).filePath(QLatin1Char('.') + QFileInfo(rutaBD).fileName()
                                                         + QStringLiteral(".00000000000000aa.envio"));
    {
        QFile f(nuevo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(EnvioPendiente::abandonados(rutaBD).empty()) << "another recovery took a record being begun";
    EXPECT_TRUE(QFileInfo::exists(nuevo));

    // A killed export's temporary file, untouched for hours, goes; one being
    // written stays.
    const QString viejo = QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.00000000000000bb.tmp"));
    const QString reciente = QDir(carpetaExport).filePath(QStringLiteral(".160326.csb.00000000000000cc.tmp"));
    for (const QString& r : {viejo, reciente}) {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        QFile f(viejo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    }
    CExportImport::completarEnviosPendientes();
    EXPECT_FALSE(QFileInfo::exists(viejo));
    EXPECT_TRUE(QFileInfo::exists(reciente));
    QFile::remove(nuevo);
}

TEST_F(ExportacionRecuperacion, TheSendsFilesTakeTheDatabasesModeAndGroup)
{
    // A group this user may give (as root, any other than its own).
    const gid_t propio = ::getegid();
    gid_t grupo = propio;
    for (const char* nombre : {"users", "staff", "daemon", "nogroup", "adm"})
        if (const group* g = ::getgrnam(nombre); g && g->gr_gid != propio) {
            grupo = g->gr_gid;
            break;
        }
    if (grupo == propio || ::chown(QFile::encodeName(rutaBD).constData(), uid_t(-1), grupo) != 0)
        GTEST_SKIP() << "no other group may be given to the database here";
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
    const QString carpetaBD = QFileInfo(rutaBD).absolutePath();
    ASSERT_EQ(registros().size(), 1);
    EXPECT_TRUE(comoLaBase(QDir(carpetaBD).filePath(registros().first())));
    ASSERT_EQ(temporales(carpetaExport).size(), 1);
    EXPECT_TRUE(comoLaBase(QDir(carpetaExport).filePath(temporales(carpetaExport).first())));
    EXPECT_TRUE(comoLaBase(copiaRegistrada()));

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
    // One export still running stays its own; one killed is finished.
    QProcess* corriendo = detenidaEn("registrado");
    ASSERT_NE(corriendo, nullptr);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(registros().size(), 1);

    corriendo->kill();
    corriendo->waitForFinished();
    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("1603261.csb")});
    EXPECT_EQ(registros(), QStringList());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, textoTerminado(QStringLiteral("1603261.csb")));
}

TEST_F(ExportacionRecuperacion, ARecordLineCutByAFailedWriteNeverTakesTheNextLineWithIt)
{
    std::unique_ptr<EnvioPendiente> p = std::make_unique<EnvioPendiente>(rutaBD);
    p->anotar({{QLatin1String(EnvioPendiente::kTemporal), QStringLiteral("/a")}});
    const qint64 tamano = QFileInfo(p->ruta()).size();
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{rlim_t(tamano + 12), antes.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    bool fallo = false;
    try {
        p->anotar({{QLatin1String(EnvioPendiente::kCopia), QString(200, QLatin1Char('x'))}});
    } catch (const Failure&) {
        fallo = true;
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
    ASSERT_TRUE(fallo);
    ASSERT_GT(QFileInfo(p->ruta()).size(), tamano); // a piece of the line was written
    p->anotar({{QLatin1String(EnvioPendiente::kEnvio), QStringLiteral("/b")}});
    p.reset();

    const auto leidos = EnvioPendiente::abandonados(rutaBD);
    ASSERT_EQ(leidos.size(), 1u);
    EXPECT_EQ(leidos.front()->texto(EnvioPendiente::kTemporal), QStringLiteral("/a"));
    EXPECT_EQ(leidos.front()->texto(EnvioPendiente::kEnvio), QStringLiteral("/b"));
    EXPECT_EQ(leidos.front()->texto(EnvioPendiente::kCopia), QString());
    leidos.front()->terminar();
}

// Random kills at every step, each followed by an export, with send files
// taken to the bank, temporary files taken away, history copies replaced by
// copies of themselves and the identities read changed between them: each
// remittance is in at most one send file ever written, every history row
// has its send file or its mark, and nothing is left behind.
TEST_F(ExportacionRecuperacion, RandomKillsAtEveryStepNeverSendARemittanceTwiceNorLoseOne)
{
    const char* const pasos[] = {"escrito", "copia",  "transaccion", "registrado", "enlace",
                                 "enlazado", "nombrado", "ninguno"};
    const QString banco = carpeta.file(QStringLiteral("banco"));
    ASSERT_TRUE(QDir().mkpath(banco));
    QRandomGenerator azar(20260316);
    qint64 siguiente = 100;
    std::map<QByteArray, QString> escritos; // every send file ever written, by content
    const auto recoger = [&] {
        for (const QString& n : visibles(carpetaExport))
            escritos.emplace(leer(QDir(carpetaExport).filePath(n)), n);
    };
    const auto nueva = [&] {
        const qint64 r = siguiente++;
        // Its reference goes into the block's header: what finds it in a file.
        remesa(r, QStringLiteral("Remesa %1").arg(r), QStringLiteral("ZVT"), nulo(), QStringLiteral("RMS%1").arg(r));
        talon({.id = r, .remesa = r, .cuenta = 1, .numDoc = QString::number(r)});
    };
    const auto pendientes = [] {
        QString ids;
        Recordset rs = gdbDatos->consulta(QStringLiteral(
            "SELECT IdRemesa FROM Remesas WHERE IdRemesa >= 100 AND IdRemesa NOT IN "
            "(SELECT IdRemesa FROM Remesas_Historico) ORDER BY IdRemesa"));
        for (; !rs.Eof(); rs.MoveNext())
            ids += rs.value(0).toString() + QLatin1Char('~');
        return ids;
    };
    // The boxes that tell what the recovery did are answered by default.
    MsgBox::setStrict(false);
    for (int vuelta = 0; vuelta < 24; ++vuelta) {
        const char* paso = pasos[azar.bounded(int(std::size(pasos)))];
        SCOPED_TRACE(std::string("round ") + std::to_string(vuelta) + " at " + paso);
        nueva();
        nueva();
        std::map<QString, QString> extra{{QStringLiteral("ZVI_EXPORTAR_REMESAS"), pendientes()}};
        if (azar.bounded(2) || std::strstr(paso, "enla"))
            extra[QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR")] = QStringLiteral("1");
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
        // The clerk takes send files to the bank; something takes away a
        // temporary file.
        for (const QString& n : visibles(carpetaExport))
            if (azar.bounded(2))
                QFile::rename(QDir(carpetaExport).filePath(n), QDir(banco).filePath(QString::number(vuelta) + n));
        for (const QString& n : temporales(carpetaExport))
            if (azar.bounded(4) == 0)
                QFile::remove(QDir(carpetaExport).filePath(n));
        // A restore puts the history copies back as copies of themselves,
        // or the folders come back under another device number.
        if (azar.bounded(3) == 0) {
            for (const QString& n : visibles(carpetaHist))
                ASSERT_TRUE(porUnaCopia(QDir(carpetaHist).filePath(n)));
        }
        if (azar.bounded(3) == 0) {
            const quint64 otro = quint64(vuelta) + 1;
            FicheroEnvioTemporal::fijarIdentidadLeida([otro](const FicheroEnvioTemporal::Identidad& i) {
                return FicheroEnvioTemporal::Identidad{i.dispositivo + otro, i.nodo, i.nacimiento};
            });
        } else {
            FicheroEnvioTemporal::fijarIdentidadLeida({});
        }

        nueva();
        ASSERT_TRUE(exportar(pendientes()).has_value());
        recoger();
    }

    // Each remittance in at most one send file ever written.
    std::map<QString, int> veces;
    for (const auto& [bytes, nombre] : escritos)
        for (qint64 r = 100; r < siguiente; ++r)
            if (bytes.contains(QStringLiteral("RMS%1").arg(r).toLatin1()))
                ++veces[QString::number(r)];
    for (const auto& [r, n] : veces)
        EXPECT_LE(n, 1) << "remittance " << r.toStdString();
    // And a send recorded is in one, or marked.
    Recordset enviadas = gdbDatos->consulta(QStringLiteral(
        "SELECT RH.IdRemesa, H.Descripcion FROM Remesas_Historico RH JOIN Historicos H ON H.IdHistorico = RH.IdHistorico"));
    qint64 vistas = 0;
    for (; !enviadas.Eof(); enviadas.MoveNext(), ++vistas)
        EXPECT_TRUE(veces[enviadas.value(0).toString()] == 1
                    || CHistoricosCtrl::sinFicheroEnvio(enviadas.value(1).toString()))
            << "remittance " << enviadas.value(0).toString().toStdString();
    EXPECT_GT(vistas, 24);
    // Every history row has its send file or its mark.
    Recordset h = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos"));
    for (; !h.Eof(); h.MoveNext()) {
        const QString copia = h.value(0).toString();
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia) || escritos.count(leer(copia)) == 1)
            << copia.toStdString();
    }
    // Nothing left behind: no temporary file, no record, no copy without
    // its row.
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(registros(), QStringList());
    for (const QString& n : visibles(carpetaHist))
        EXPECT_EQ(gdbDatos
                      ->consulta(QStringLiteral("SELECT count(*) FROM Historicos WHERE Descripcion = ?"),
                                 {QDir(carpetaHist).filePath(n)})
                      .value(0)
                      .toLongLong(),
                  1)
            << n.toStdString();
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
    BaseDatos::fijarTiempoEspera(50);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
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

TEST_F(RecuperacionEnCurso, TwoRecoveriesAtOnceWithoutFileLocksFinishASendOnce)
{
    ArchivosEnvio::fijarBloquear(&sinCerrojos);
    ASSERT_TRUE(matadaEn("registrado"));
    // While this recovery is under way, another one (another export's, on
    // this or another workstation) runs from start to end.
    bool otraHecha = false;
    FicheroEnvioTemporal::fijarIdentidadLeida([&](const FicheroEnvioTemporal::Identidad& i) {
        if (!otraHecha) {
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
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11, 12)"), 3);
}

TEST_F(RecuperacionEnCurso, APermissionTheUserLacksLeavesTheSendPendingForTheUserWhoCanFinishIt)
{
    ASSERT_TRUE(matadaEn("registrado"));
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
    const QString usuario = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    EXPECT_TRUE(shown().at(0).text.startsWith(QStringLiteral("No se pudo completar ni comprobar ahora el envío del "
                                                             "16/03/2026 de las remesas Remesa 10, Remesa 11")))
        << shown().at(0).text.toStdString();
    EXPECT_TRUE(shown().at(0).text.contains(usuario)) << shown().at(0).text.toStdString();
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


/// Notes whether the main window was painted.
class PintadoVisto : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()
            && static_cast<QWidget*>(o)->window()->objectName() == QLatin1String("frmZVI"))
            pintada = true;
        return false;
    }
    bool pintada = false;
};

TEST_F(RecuperacionEnCurso, WithTheDatabaseBusyAtTheLogonTheWindowIsPaintedAndTheBoxComesAtOnce)
{
    VentanasExchange::instalar();
    struct Caso {
        const char* nombre;
        const char* bloqueo;
        QString comienzo;
    };
    const Caso casos[] = {
        {"nothing can be read", "BEGIN EXCLUSIVE", QStringLiteral("No se pudo comprobar")},
        {"another workstation writes", "BEGIN IMMEDIATE",
         QStringLiteral("No se pudo completar ni comprobar ahora el envío del 16/03/2026 de las remesas Remesa 10, "
                        "Remesa 11")},
    };
    // However long this workstation waits for the database elsewhere.
    BaseDatos::fijarTiempoEspera(600000);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("registrado"));
        frmZVI* w = frmZVI::Abrir(QStringLiteral("CAJERO"));
        // Another workstation takes the database as the window comes up.
        std::unique_ptr<BaseDatos> otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QString::fromLatin1(c.bloqueo));
        PintadoVisto pintado;
        qApp->installEventFilter(&pintado);
        bool pintadaAntes = false;
        MsgBox::nextAnswer([&](const MsgBox::Shown&) {
            pintadaAntes = pintado.pintada;
            otra->ejecutar(QStringLiteral("ROLLBACK"));
            return vb::vbOK;
        });
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&pintado);
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(pintadaAntes) << "the box came before the main window was painted";
        EXPECT_TRUE(shown().at(0).text.startsWith(c.comienzo)) << shown().at(0).text.toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        w->Descargar();
        QCoreApplication::processEvents();
    }
}

} // namespace
