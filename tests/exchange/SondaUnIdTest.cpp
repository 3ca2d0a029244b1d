// The original, its export cut short, is moved within its file system, and
// a backup made after the cut is put back at its old place: both files hold
// the send's row, the backup under an id of its own. Whichever recovers
// first, the remittance reaches one send file, neither leaves the send
// silent, and no temporary file is left behind.

#include "ExportacionHijasFixture.h"
#include "PuestoEnvio.h"

#include <QFileInfo>

namespace {

class SondaUnId : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
    }
    static RecuperacionEnvios recuperar(const QString& ruta)
    {
        EXPECT_TRUE(gobjConexion->closeConnection());
        gstrRutaBD = ruta;
        EXPECT_TRUE(gobjConexion->openConnection(ruta));
        return CExportImport::completarEnviosPendientes();
    }
};

TEST_F(SondaUnId, ABackupPutBackWhereTheMovedOriginalWasSendsItOnce)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    ASSERT_TRUE(gobjConexion->closeConnection());
    const QString respaldo = carpeta.file(QStringLiteral("respaldo.mcr"));
    ASSERT_TRUE(QFile::copy(rutaBD, respaldo));
    const QString movida = carpeta.file(QStringLiteral("movida/") + QFileInfo(rutaBD).fileName());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movida).absolutePath()));
    ASSERT_TRUE(QFile::rename(rutaBD, movida));
    ASSERT_TRUE(QFile::copy(respaldo, rutaBD));

    // The backup put back recovers first, then the moved original.
    const RecuperacionEnvios puesta = recuperar(rutaBD);
    const qint64 pendientePuesta = enCurso();
    const RecuperacionEnvios original = recuperar(movida);
    const qint64 pendienteOriginal = enCurso();

    EXPECT_EQ(conElEnvio(carpetaExport).size(), 1)
        << puesta.texto().toStdString() << "\n--\n" << original.texto().toStdString();
    EXPECT_EQ(temporales(carpetaExport) + temporales(carpetaHist), QStringList());
    // Neither ends it silently: finished, or marked and told.
    EXPECT_TRUE(pendientePuesta == 0 || !puesta.vacia());
    EXPECT_TRUE(pendienteOriginal == 0 || !original.vacia());
    EXPECT_TRUE(puesta.sinFichero.isEmpty() || original.sinFichero.isEmpty() || conElEnvio(carpetaExport).isEmpty());
    EXPECT_EQ(enCurso(), 0) << original.texto().toStdString();
    EXPECT_EQ(pendientePuesta, 0) << puesta.texto().toStdString();
}

} // namespace
