// An export whose send file cannot be named takes its send back. Another
// workstation, taking it for one that died, may end that send as not
// confirmed once the row's lock is let go and before it is taken back: its
// clerk was then told the send has no send file and where its history copy
// is. What he was told must stay true: the mark kept in the database, the
// copy where he was told.

#include "BaseDatos.h"
#include "EnvioFixture.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <stdio.h>

namespace {

class ExportacionFallidaTerminada : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"));
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("101")});
    }
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        EnvioTest::TearDown();
    }
};

QString g_ruta;
QString g_clave;
QString g_carpetaExport;
QString g_carpetaHist;
QString g_copiaDicha;
bool g_terminada = false;

/// The other workstation's Yes on its own connection, as its recovery does
/// it: the row marked, its clerk told where the history copy is.
bool terminarEnOtroPuesto(const QString& copia)
{
    const int espera = BaseDatos::tiempoEspera();
    BaseDatos::fijarTiempoEspera(100);
    const auto restaurar = qScopeGuard([espera] { BaseDatos::fijarTiempoEspera(espera); });
    try {
        std::unique_ptr<BaseDatos> otro = BaseDatos::abrir(g_ruta, g_clave);
        const int nivel = otro->abrirNivel();
        const qint64 n = otro->ejecutar(
            QStringLiteral("UPDATE EnviosEnCurso SET Etapa = 'marcado', Motivo = 'suyo', Reclamado = '', CopiaEn = ? "
                           "WHERE IFNULL(Etapa, '') <> 'marcado'"),
            {copia});
        otro->confirmarNivel(nivel);
        return n > 0;
    } catch (const Failure&) {
        return false;
    }
}

bool en(const char* ruta, const QString& carpeta)
{
    const QFileInfo f(QFile::decodeName(ruta));
    return QDir(f.absolutePath()) == QDir(carpeta) && !f.fileName().startsWith(QLatin1Char('.'));
}

TEST_F(ExportacionFallidaTerminada, DISABLED_ASendEndedElsewhereBeforeItIsTakenBackKeepsWhatItsClerkWasTold)
{
    g_ruta = rutaBD;
    g_clave = clave();
    g_carpetaExport = carpetaExport;
    g_carpetaHist = carpetaHist;
    g_terminada = false;
    g_copiaDicha.clear();
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        // The send file's folder fails as a network share may.
        if (en(destino, g_carpetaExport)) {
            errno = EIO;
            return -1;
        }
        // The copy going back to its temporary name: the row's lock was let
        // go, and the other workstation's Yes comes now.
        if (en(origen, g_carpetaHist) && !g_terminada) {
            g_copiaDicha = QFile::decodeName(origen);
            g_terminada = terminarEnOtroPuesto(g_copiaDicha);
        }
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    });
    MsgBox::setStrict(false);
    std::optional<CExportImport::TotalesExportacion> r;
    try {
        r = exportar(QStringLiteral("10~"));
    } catch (const Failure&) {
    }
    FicheroEnvioTemporal::fijarRenombrar(nullptr);

    ASSERT_TRUE(g_terminada) << "the other workstation's Yes never came";
    EXPECT_FALSE(r.has_value());
    // Its clerk was told the send has no send file: that is kept.
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'"), 1);
    // And its history copy is where he was told.
    EXPECT_TRUE(QFileInfo::exists(g_copiaDicha)) << g_copiaDicha.toStdString() << "\n in the folder: "
                                                 << entradas(carpetaHist).join(QLatin1Char(' ')).toStdString();
    // The send stays recorded: nothing was sent, and the bank is asked.
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
}

} // namespace
