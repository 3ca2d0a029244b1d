// A naming by link that never gave the send file a name (the mark's removal
// before the link answered an error, or the link was refused and the
// stage's clearing could not be written), and the take-back that cannot
// lock its row: the clerk hears the send will be completed, and the next
// recovery completes it under its one name, never telling it may have been
// sent.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString g_carpetaExport;

/// A link into the send folder refused for want of a right.
int enlaceVedado(const char* origen, const char* destino)
{
    if (QFileInfo(QFile::decodeName(destino)).absolutePath() != g_carpetaExport)
        return ::link(origen, destino);
    errno = EACCES;
    return -1;
}

class SondaEnlaceSinNombre : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        sql("DROP TRIGGER IF EXISTS temp.etapa_sin_escribir");
        ExportacionConHijas::TearDown();
    }
    /// The program closed since: its claims on the journal's rows went.
    static void cerrado() { gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ''")); }
};

TEST_F(SondaEnlaceSinNombre, ASendNeverNamedIsCompletedLaterAndNeverToldItMayHaveBeenSent)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    enum class Como { MarcaSinQuitar, EnlaceVedado };
    struct Caso {
        const char* nombre;
        Como como;
    };
    const Caso casos[] = {
        {"the mark's setting aside before the link answers an error", Como::MarcaSinQuitar},
        {"the link is refused and the stage's clearing cannot be written", Como::EnlaceVedado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::setStrict(false);
        FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        BaseRetenida otra(rutaBD, clave());
        QString marca;
        if (c.como == Como::EnlaceVedado) {
            g_carpetaExport = QFileInfo(carpetaExport).absoluteFilePath();
            FicheroEnvioTemporal::fijarEnlazar(&enlaceVedado);
            // The stage that says the link is under way cannot be cleared.
            sql("CREATE TEMP TRIGGER etapa_sin_escribir BEFORE UPDATE ON EnviosEnCurso "
                "WHEN OLD.Etapa = 'enlace' AND IFNULL(NEW.Etapa, '') = '' "
                "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
        }
        bool fallido = false;
        CExportImport::alPaso() = [&](const char* paso) {
            if (c.como == Como::MarcaSinQuitar && std::strcmp(paso, FicheroEnvioTemporal::kEtapaEnlace) == 0
                && marca.isEmpty()) {
                // What stands at the mark's name now cannot be removed or
                // set aside as a file: a folder that is not empty, with a
                // file where it would be set aside.
                const QStringList t = temporales(carpetaExport);
                ASSERT_EQ(t.size(), 1);
                marca = QDir(carpetaExport).filePath(t.at(0)) + QStringLiteral(".sinenlace");
                ASSERT_TRUE(QFile::remove(marca));
                ASSERT_TRUE(QDir().mkpath(marca + QStringLiteral("/dentro")));
                QFile apartada(marca + QStringLiteral(".apartada"));
                ASSERT_TRUE(apartada.open(QIODevice::WriteOnly));
            }
            // Another workstation holds the database as the send is to be
            // taken back.
            if (std::strcmp(paso, "fallido") == 0) {
                fallido = true;
                otra.tomar();
            }
        };
        const Intento i = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        otra.soltar();
        sql("DROP TRIGGER IF EXISTS temp.etapa_sin_escribir");
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        if (!marca.isEmpty()) {
            QDir(marca).removeRecursively();
            QFile::remove(marca + QStringLiteral(".apartada"));
        }
        EXPECT_TRUE(fallido);
        EXPECT_TRUE(i.aviso.contains(QStringLiteral("se completará"))) << i.aviso.toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << i.aviso.toStdString();
        cerrado();

        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        const QString dicho = i.aviso + QStringLiteral(" / ") + luego.texto();
        EXPECT_TRUE(luego.sinFichero.isEmpty()) << dicho.toStdString();
        EXPECT_EQ(marcados(), 0) << dicho.toStdString();
        EXPECT_EQ(enCurso(), 0) << dicho.toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << dicho.toStdString();
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
        EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".sinenlace")), QStringList());
        EXPECT_EQ(temporales(carpetaExport), QStringList());
    }
}

} // namespace
