// A look that fails, or a naming that fails with an error that may pass and
// did nothing, concludes nothing: the recovery leaves the send in progress,
// told, with its files, and the next recovery finishes it. It is never
// marked as having no send file, nor is its temporary file removed.

#include "ExportacionHijasFixture.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

QString g_carpetaExport;
quint64 g_nodo = 0; // the temporary send file's node
bool g_fallado = false;

/// The first look at the temporary send file fails.
Identidad miradaQueFalla(const Identidad& i)
{
    if (g_fallado || g_nodo == 0 || i.nodo != g_nodo)
        return i;
    g_fallado = true;
    return {};
}

/// The first naming into the send folder answers an input/output error
/// and does nothing.
int nombraQueFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (!g_fallado && QDir(f.absolutePath()) == QDir(g_carpetaExport) && !f.fileName().startsWith(QLatin1Char('.'))) {
        g_fallado = true;
        errno = EIO;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

struct Caso {
    const char* nombre;
    bool mirada; // the look fails, else the naming
};
constexpr Caso kCasos[] = {
    {"the look at its temporary send file fails once", true},
    {"its naming answers an input/output error once and does nothing", false},
};

class MiradaFallida : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ExportacionConHijas::TearDown();
    }
};

TEST_F(MiradaFallida, TheRecoveryLeavesTheSendInProgressAndFinishesItNextTime)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        ASSERT_TRUE(matadaEn("registrado"));
        ASSERT_EQ(enCurso(), 1);
        const QStringList antes = temporales(carpetaExport);
        ASSERT_EQ(antes.size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(QDir(carpetaExport).filePath(antes.at(0))).constData(), &st), 0);

        g_carpetaExport = carpetaExport;
        g_nodo = st.st_ino;
        g_fallado = false;
        if (c.mirada)
            FicheroEnvioTemporal::fijarIdentidadLeida(&miradaQueFalla);
        else
            FicheroEnvioTemporal::fijarRenombrar(&nombraQueFalla);
        const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ASSERT_TRUE(g_fallado);

        EXPECT_EQ(marcados(), 0) << r.texto().toStdString();
        EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
        EXPECT_EQ(r.pendientes.size(), 1) << r.texto().toStdString();
        EXPECT_EQ(enCurso(), 1);
        EXPECT_EQ(temporales(carpetaExport), antes);
        EXPECT_TRUE(conElEnvio(carpetaExport).isEmpty());

        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1) << luego.texto().toStdString();
    }
}

} // namespace
