// A Generar whose send file a share refuses with an error that may pass, or
// with another whose take-back another workstation holds off, leaves the
// send recorded and pending, and says so. The clerk pressing Generar again for
// the same remittance gets that send finished by the export's own recovery,
// never a second send file: the sends he knew of are those of his click, and
// the refusal says his own Generar finished it.

#include "EnviosEnCurso.h"
#include "OtroPuesto.h"
#include "TablaTextos.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string_view>

namespace {

QString g_carpetaExport;
int g_error = EIO;

/// The send folder answers as a share may: `g_error` for every name.
int compartidaQueFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (QDir(f.absolutePath()) == QDir(g_carpetaExport) && !f.fileName().startsWith(QLatin1Char('.'))) {
        errno = g_error;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}

class EnvioVistoAlGenerar : public UnaRemesaTest {};

TEST_F(EnvioVistoAlGenerar, ASendLeftPendingByAFailedGenerarIsFinishedOnceAndNeverWrittenAgainByTheNext)
{
    struct Caso {
        const char* nombre;
        int error;        // what the share answers
        bool bloqueo;     // another workstation holds off the take-back
        long numero;      // the failure he is shown
        const char* dice; // its description's start
        qint32 pendiente; // the text that says the send stays pending
    };
    const Caso casos[] = {
        {"an error that may pass", EIO, false, ErrNum::FileIo, "Error de E/S en '", 11558},
        {"a right refused, its take-back held off", EACCES, true, ErrNum::PermissionDenied, "Permiso denegado: '",
         11582},
    };
    g_carpetaExport = carpetaExport;
    // Another workstation's lock is met soon.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciarEnvios();
        MsgBox::reset();
        g_error = c.error;
        // It takes the write lock once the send file was refused, and keeps
        // it longer than the take-back waits.
        std::unique_ptr<BaseDatos> otra;
        CExportImport::alPaso() = [&](const char* paso) {
            if (!c.bloqueo || std::string_view(paso) != "fallido" || otra)
                return;
            otra = BaseDatos::abrir(rutaBD, clave());
            otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
        };
        FicheroEnvioTemporal::fijarRenombrar(&compartidaQueFalla);
        const Failure fallo = fallaCon([&] { exportar(QStringLiteral("10~")); });
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        CExportImport::alPaso() = nullptr;
        g_error = EIO;
        ASSERT_EQ(otra != nullptr, c.bloqueo);
        if (otra) {
            otra->ejecutar(QStringLiteral("ROLLBACK"));
            otra.reset();
        }

        // He hears the send is recorded and pending, with its files.
        EXPECT_EQ(fallo.number(), c.numero);
        const QStringList temporales = entradas(carpetaExport);
        ASSERT_EQ(temporales.size(), 1);
        const QString copia = QDir(carpetaHist).filePath(QStringLiteral("hist160326.csb"));
        EXPECT_TRUE(fallo.description().startsWith(QString::fromUtf8(c.dice))) << fallo.description().toStdString();
        EXPECT_TRUE(fallo.description().endsWith(
            LoadResString(c.pendiente).arg(QDir(carpetaExport).filePath(temporales.first()), copia)))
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
}

} // namespace
