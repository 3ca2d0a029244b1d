// A send killed once its file had its name, in a send folder this user may
// search and write in but not list (a bank's drop folder, a share whose
// listing fails): a listing that fails proves nothing. The recovery leaves
// the send pending and told, never marks it while its file stands there,
// and finds it done once the folder can be listed.

#include "ArchivosEnvio.h"
#include "ExportacionHijasFixture.h"
#include "SinSaltarPermisos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString g_sinListar;

/// Where the permissions cannot be made to bite: the folder `g_sinListar`
/// opened to be listed answers as one this user may not read.
int abrirSinListar(const char* ruta, int flags)
{
    if ((flags & O_DIRECTORY) && !(flags & O_PATH) && QFile::decodeName(ruta) == g_sinListar) {
        errno = EACCES;
        return -1;
    }
    return ::open(ruta, flags);
}

class SondaCarpetaSinListar : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        ArchivosEnvio::fijarAbrir(nullptr);
        ::chmod(QFile::encodeName(carpetaExport).constData(), 0755);
        ExportacionConHijas::TearDown();
    }
};

TEST_F(SondaCarpetaSinListar, ASendInAFolderThatCannotBeListedStaysPendingAndIsFoundDoneLater)
{
    ASSERT_TRUE(matadaEn("nombrado"));
    ASSERT_EQ(enCurso(), 1);
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_EQ(temporales(carpetaExport), QStringList());

    RecuperacionEnvios antes;
    {
        ASSERT_EQ(::chmod(QFile::encodeName(carpetaExport).constData(), 0300), 0);
        const SinSaltarPermisos permisos;
        if (permisos.vale()) {
            DIR* listado = ::opendir(QFile::encodeName(carpetaExport).constData());
            const int error = errno;
            if (listado)
                ::closedir(listado);
            ASSERT_EQ(listado, nullptr);
            ASSERT_EQ(error, EACCES);
        } else {
            g_sinListar = carpetaExport;
            ArchivosEnvio::fijarAbrir(&abrirSinListar);
        }
        antes = CExportImport::completarEnviosPendientes();
        ArchivosEnvio::fijarAbrir(nullptr);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(carpetaExport).constData(), 0755), 0);
    EXPECT_TRUE(antes.sinFichero.isEmpty()) << antes.texto().toStdString();
    EXPECT_TRUE(antes.terminados.isEmpty()) << antes.texto().toStdString();
    EXPECT_EQ(antes.pendientes.size(), 1) << antes.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << antes.texto().toStdString();
    EXPECT_EQ(enCurso(), 1) << antes.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    ASSERT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
    EXPECT_EQ(QFileInfo(luego.terminados.at(0).ruta).fileName(), QStringLiteral("160326.csb"));
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}

} // namespace
