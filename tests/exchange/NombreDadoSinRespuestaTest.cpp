// A network share may carry out a rename and still report it failed (its
// answer lost, the call retried). The send file may then have its name: the
// send is not taken back, nor marked as having no send file, while a file
// holding it stands under its name.

#include "ExportacionHijasFixture.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <stdio.h>

namespace {

class NombreDadoSinRespuesta : public UnaRemesaTest {};

QString g_carpetaExport;

/// The send folder renames, then answers with an input/output error.
int renombraYFalla(const char* origen, const char* destino)
{
    const int r = ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    const QFileInfo f(QFile::decodeName(destino));
    if (r == 0 && QDir(f.absolutePath()) == QDir(g_carpetaExport)) {
        errno = EIO;
        return -1;
    }
    return r;
}

TEST_F(NombreDadoSinRespuesta, ASendFileRenamedButReportedFailedIsNotTakenBack)
{
    g_carpetaExport = carpetaExport;
    FicheroEnvioTemporal::fijarRenombrar(&renombraYFalla);
    MsgBox::setStrict(false);
    auto [r, aviso] = intentarExportar(QStringLiteral("10~"));
    FicheroEnvioTemporal::fijarRenombrar(nullptr);

    QStringList enviados;
    for (const QString& n : entradas(carpetaExport))
        if (!n.startsWith(QLatin1Char('.')))
            enviados << n;
    // The rename was carried out: the send's file has its name.
    ASSERT_EQ(enviados.size(), 1) << entradas(carpetaExport).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(leer(QDir(carpetaExport).filePath(enviados.at(0))).isEmpty());
    // So the remittance stays sent: taken back, the next export writes it
    // into a second send file.
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1)
        << "the export said: " << aviso.toStdString() << "\n with " << enviados.at(0).toStdString()
        << " in the send folder";
    // Nor is the clerk told it has no send file.
    if (EnviosEnCurso::hayTabla(*gdbDatos)) {
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'"), 0);
    }
}

class NombreDadoSinRespuestaRecuperado : public ExportacionConHijas {};

// The same answer to the recovery of a send a killed export left: the clerk
// is not told it has no send file while its file stands under its name.
TEST_F(NombreDadoSinRespuestaRecuperado, ASendFileRenamedButReportedFailedIsNotMarkedAsHavingNone)
{
    ASSERT_TRUE(matadaEn("registrado"));
    ASSERT_EQ(enCurso(), 1);
    g_carpetaExport = carpetaExport;
    FicheroEnvioTemporal::fijarRenombrar(&renombraYFalla);
    const auto sinFallo = qScopeGuard([] { FicheroEnvioTemporal::fijarRenombrar(nullptr); });
    const RecuperacionEnvios r = CExportImport::completarEnviosPendientes(CExportImport::Momento::Exportacion);
    FicheroEnvioTemporal::fijarRenombrar(nullptr);

    const QStringList enviados = conElEnvio(carpetaExport);
    ASSERT_EQ(enviados.size(), 1) << r.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << "marked as having no send file, with " << enviados.at(0).toStdString()
                             << " in the send folder:\n " << r.texto().toStdString();
    EXPECT_TRUE(r.sinFichero.isEmpty()) << r.texto().toStdString();
}

} // namespace
