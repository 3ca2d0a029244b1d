// A send is named only from the very files its export wrote: an
// installation put back from a backup never writes it again, a mark the
// clerk was told of is kept by the database, and a file under the clerk's own
// name that he took is a send done.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>

namespace {

/// The send folder refuses every name but the history copies'.
int sinNombreDeEnvio(const char* origen, const char* destino)
{
    if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    errno = EROFS;
    return -1;
}

class RecuperacionRestaurada : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ExportacionConHijas::TearDown();
    }
    static QString copiaRegistrada()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC"))
            .value(0)
            .toString();
    }
    static QString textoSinFichero()
    {
        return QStringLiteral("No se pudo completar el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11: "
                              "consta como enviado pero no tiene fichero de envío. En la lista del histórico aparece "
                              "en naranja.");
    }
    /// The database and both folders as they are now, kept aside.
    void respaldar()
    {
        QDir(respaldo()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(respaldo()));
        ASSERT_TRUE(QFile::copy(rutaBD, QDir(respaldo()).filePath(QStringLiteral("bd"))));
        ASSERT_TRUE(copiarCarpeta(carpetaExport, QDir(respaldo()).filePath(QStringLiteral("export"))));
        ASSERT_TRUE(copiarCarpeta(carpetaHist, QDir(respaldo()).filePath(QStringLiteral("historico"))));
    }
    /// Everything put back as it was kept: every file a new one.
    void reponer()
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(QFile::remove(rutaBD));
        ASSERT_TRUE(QFile::copy(QDir(respaldo()).filePath(QStringLiteral("bd")), rutaBD));
        for (const auto& [c, guardada] : {std::pair{carpetaExport, QStringLiteral("export")},
                                          std::pair{carpetaHist, QStringLiteral("historico")}}) {
            ASSERT_TRUE(QDir(c).removeRecursively());
            ASSERT_TRUE(copiarCarpeta(QDir(respaldo()).filePath(guardada), c));
        }
        ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    }
    QString respaldo() const { return carpeta.file(QStringLiteral("respaldo")); }
};

TEST_F(RecuperacionRestaurada, AnInstallationPutBackFromABackupTakenWhileASendWasInProgressNeverWritesItAgain)
{
    struct Caso {
        const char* nombre;
        const char* paso;  // the backup was taken with the export killed there
        bool sinFichero;   // the clerk had been told it has no send file, else he took it
    };
    const Caso casos[] = {
        {"after the commit, the send taken", "registrado", false},
        {"after the copy's name, the send taken", "copia", false},
        {"after the commit, told it has no send file", "registrado", true},
        {"after the copy's name, told it has no send file", "copia", true},
    };
    MsgBox::setStrict(false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.paso));
        respaldar();
        if (c.sinFichero)
            FicheroEnvioTemporal::fijarRenombrar(&sinNombreDeEnvio);
        CExportImport::completarEnviosPendientesYAvisar();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        if (c.sinFichero) {
            ASSERT_EQ(marcados(), 1);
        } else {
            ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
            ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))));
        }
        reponer();
        ASSERT_EQ(enCurso(), 1);

        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        ASSERT_EQ(shown().size(), 1);
        const QString copia = copiaRegistrada();
        EXPECT_TRUE(shown().at(0).text.startsWith(
            textoSinFichero()
            + QStringLiteral(" Motivo: su fichero temporal no se puede confirmar como el que escribió el envío (se "
                             "movió a otro sistema de ficheros, se montó de nuevo, se repuso de una copia de seguridad "
                             "o se copió), y el envío pudo llegar ya al banco; compruebe con el banco si llegó.")))
            << shown().at(0).text.toStdString();
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_EQ(enCurso(), 0);
        EXPECT_EQ(marcados(), 1);
        // Nor afterwards.
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

// The installation copied while a send was in progress and put back before
// any recovery: every file is a new one, so the send is marked; its history
// copy, restored under its temporary name or its own, is the only record of
// its bytes. It is kept, takes its name, and the box says where it is.
TEST_F(RecuperacionRestaurada, AMarkedSendKeepsItsRestoredHistoryCopyAndTellsWhereItIs)
{
    for (const char* paso : {"registrado", "copia"}) {
        SCOPED_TRACE(paso);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(paso));
        respaldar();
        reponer();
        const QString copia = copiaRegistrada();

        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().at(0).text.startsWith(textoSinFichero())) << shown().at(0).text.toStdString();
        EXPECT_TRUE(shown().at(0).text.endsWith(QStringLiteral(" La copia del histórico está en %1.").arg(copia)))
            << shown().at(0).text.toStdString();
        EXPECT_EQ(leer(copia), completo);
        EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
        EXPECT_EQ(marcados(), 1);
        // Nor does a later clean-up take it.
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        EXPECT_EQ(leer(copia), completo);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa = 12");
    }
}

TEST_F(RecuperacionRestaurada, ASendToldToHaveNoSendFileStaysMarkedWhenItsHistoryFolderIsPutBack)
{
    ASSERT_TRUE(matadaEn("registrado"));
    FicheroEnvioTemporal::fijarRenombrar(&sinNombreDeEnvio);
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::completarEnviosPendientesYAvisar();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    // The history folder put back as it was before the mark.
    ASSERT_TRUE(QFile::remove(CHistoricosCtrl::marcaSinEnvio(copia)));
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_TRUE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(marcados(), 1);
}

TEST_F(RecuperacionRestaurada, ASendUnderTheClerksOwnNameThatHeTookBeforeTheNextStartIsDone)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    {
        QFile f(elegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("el anterior\r\n");
    }
    // Killed right after the exchange that gave the send his name.
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaIntercambiado, {{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido}}));
    ASSERT_EQ(leer(elegido), completo);
    const QString copia = copiaRegistrada();
    ASSERT_TRUE(QFile::remove(elegido));

    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    EXPECT_TRUE(hecho.vacia()) << hecho.texto().toStdString();
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(leer(copia), completo);
    EXPECT_EQ(entradas(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 0);
    EXPECT_EQ(marcados(), 0);
}

} // namespace

namespace {

// Another workstation's file took the clerk's name before the recovery, and
// the exchange back fails: the send keeps the name and the clerk hears where
// the other file is kept.
TEST_F(RecuperacionRestaurada, AFileThatCameOutOfTheClerksNameAndCannotGoBackIsKeptAndTold)
{
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    {
        QFile f(elegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("el anterior\r\n");
    }
    ASSERT_TRUE(matadaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_ELEGIDO"), elegido}}));
    ASSERT_TRUE(QFile::remove(elegido));
    {
        QFile f(elegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(otro);
    }
    static int intercambios;
    intercambios = 0;
    FicheroEnvioTemporal::fijarIntercambiar([](const char* uno, const char* otra) {
        if (++intercambios > 1) {
            errno = EIO;
            return -1;
        }
        return ::renameat2(AT_FDCWD, uno, AT_FDCWD, otra, RENAME_EXCHANGE);
    });
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);
    EXPECT_EQ(leer(elegido), completo);
    EXPECT_EQ(leer(elegido + QStringLiteral(".otro")), otro);
    EXPECT_EQ(hecho.texto(),
              QStringLiteral("Se completó el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11, que había "
                             "quedado interrumpido: el fichero de envío envio.csb está en la carpeta %1. El fichero que "
                             "tenía el nombre elegido %2 no era el que se aceptó sustituir y no se pudo devolver a su "
                             "nombre: queda en %3.")
                  .arg(carpetaExport, elegido, elegido + QStringLiteral(".otro")));
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copiaRegistrada()));
    EXPECT_EQ(enCurso(), 0);
}

} // namespace
