// A Generar whose send file a share refuses, and whose send cannot be taken
// back while another workstation holds the database, leaves the send
// recorded and pending, and says so. The clerk pressing Generar again for
// the same remittance gets that send finished by the export's own recovery,
// never a second send file: the sends he knew of are those of his click, and
// the refusal says his own Generar finished it.

#include "OtroPuesto.h"
#include "TablaTextos.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string_view>

namespace {

QString g_carpetaExport;

/// The send folder answers as a share may: an I/O error for every name.
int compartidaQueFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (QDir(f.absolutePath()) == QDir(g_carpetaExport) && !f.fileName().startsWith(QLatin1Char('.'))) {
        errno = EIO;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

class EnvioVistoAlGenerar : public UnaRemesaTest {};

TEST_F(EnvioVistoAlGenerar, ASendLeftPendingByAFailedGenerarIsFinishedOnceAndNeverWrittenAgainByTheNext)
{
    g_carpetaExport = carpetaExport;
    // Another workstation's lock is met soon.
    BaseDatos::fijarTiempoEspera(50);
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(gobjConexion->openConnection(rutaBD));
    // It takes the write lock once the send file was refused, and keeps it
    // longer than the take-back waits.
    std::unique_ptr<BaseDatos> otra;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::string_view(paso) != "fallido" || otra)
            return;
        otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    };
    FicheroEnvioTemporal::fijarRenombrar(&compartidaQueFalla);
    const Failure fallo = fallaCon([&] { exportar(QStringLiteral("10~")); });
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    CExportImport::alPaso() = nullptr;
    ASSERT_NE(otra, nullptr);
    otra->ejecutar(QStringLiteral("ROLLBACK"));
    otra.reset();

    // He hears the send is recorded and pending, with its files.
    EXPECT_EQ(fallo.number(), ErrNum::FileIo);
    const QStringList temporales = entradas(carpetaExport);
    ASSERT_EQ(temporales.size(), 1);
    const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
    EXPECT_TRUE(fallo.description().startsWith(QStringLiteral("Error de E/S en '"))) << fallo.description().toStdString();
    EXPECT_TRUE(fallo.description().endsWith(
        LoadResString(11582).arg(QDir(carpetaExport).filePath(temporales.first()), copia)))
        << fallo.description().toStdString();
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 1);

    // He presses Generar again, his selection kept: the export's own
    // recovery finishes the send he knew pending, which refuses the export.
    MsgBox::nextAnswer(vb::vbOK);
    auto [r, aviso] = intentarExportar(QStringLiteral("10~"));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.startsWith(
        QStringLiteral("Se completó el envío del 16/03/2026 de las remesas Remesa A, que había quedado interrumpido: "
                       "el fichero de envío 160326.csb")))
        << shown().at(0).text.toStdString();
    EXPECT_FALSE(r.has_value()) << "sent again: " << ficheroExport.toStdString();
    // Finished by this Generar's own recovery, not from another workstation.
    EXPECT_EQ(aviso, LoadResString(11579).arg(QStringLiteral("Remesa A")));
    EXPECT_EQ(entradas(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
}

} // namespace
