// A look that fails, or a naming that fails with an error that may pass and
// did nothing, concludes nothing: the recovery leaves the send in progress,
// told, with its files, and the next recovery finishes it. It is never
// marked as having no send file, nor is its temporary file removed.

#include "ExportacionHijasFixture.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"
#include "TablaTextos.h"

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
int g_error = EIO; // what the failing naming answers

/// The first look at the temporary send file fails.
Identidad miradaQueFalla(const Identidad& i)
{
    if (g_fallado || g_nodo == 0 || i.nodo != g_nodo)
        return i;
    g_fallado = true;
    return {};
}

/// The first naming into the send folder answers `g_error` (an
/// input/output error unless a case says otherwise) and does nothing.
int nombraQueFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (!g_fallado && QDir(f.absolutePath()) == QDir(g_carpetaExport) && !f.fileName().startsWith(QLatin1Char('.'))) {
        g_fallado = true;
        errno = g_error;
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
        g_error = EIO;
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

// The export itself, in the same case: its naming answers an error that may
// pass and did nothing. The send stays recorded and in progress with its
// files, the clerk told so, and the next recovery finishes it. Any other
// error takes the send back: nothing of it has a name.
TEST_F(MiradaFallida, TheExportLeavesTheSendPendingForAnErrorThatMayPassAndTakesItBackForAnother)
{
    struct CasoError {
        const char* nombre;
        int error;
        bool pasajero;
    };
    const CasoError casos[] = {
        {"an input/output error", EIO, true},
        {"a stale file handle", ESTALE, true},
        {"a time out", ETIMEDOUT, true},
        {"no space left", ENOSPC, false},
        {"a permission refused", EACCES, false},
        {"a name too long", ENAMETOOLONG, false},
    };
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
    for (const CasoError& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        MsgBox::setStrict(false);
        g_carpetaExport = carpetaExport;
        g_error = c.error;
        g_fallado = false;
        FicheroEnvioTemporal::fijarRenombrar(&nombraQueFalla);
        const auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        ASSERT_TRUE(g_fallado);
        EXPECT_FALSE(r.has_value());
        EXPECT_TRUE(conElEnvio(carpetaExport).isEmpty());
        const QStringList temporal = temporales(carpetaExport);
        const qint64 enviadas = contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)");
        if (c.pasajero) {
            ASSERT_EQ(temporal.size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(aviso.endsWith(LoadResString(11558).arg(
                QDir::toNativeSeparators(QDir(carpetaExport).filePath(temporal.first())),
                QDir::toNativeSeparators(copia))))
                << aviso.toStdString();
            EXPECT_EQ(enviadas, 2);
            EXPECT_EQ(enCurso(), 1);
            EXPECT_EQ(marcados(), 0);
            EXPECT_TRUE(QFileInfo::exists(copia));

            const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
            EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
            EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
            EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        } else {
            EXPECT_FALSE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
            EXPECT_EQ(enviadas, 0);
            EXPECT_EQ(temporal, QStringList());
            EXPECT_EQ(visibles(carpetaHist), QStringList());
            EXPECT_EQ(enCurso(), 0);
            EXPECT_EQ(marcados(), 0);
        }
    }
}

} // namespace
