// An export whose send file cannot be named takes its send back. Another
// workstation, taking it for one that died, may end that send as not
// confirmed once the row's lock is let go and before it is taken back: its
// clerk was then told the send has no send file and where its history copy
// is. What he was told must stay true: the mark kept in the database, the
// copy where he was told.

#include "EnvioFixture.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <optional>
#include <string_view>
#include <fcntl.h>
#include <stdio.h>

namespace {

class ExportacionFallidaTerminada : public UnaRemesaTest {};

QString g_ruta;
QString g_clave;
QString g_carpetaExport;
QString g_copiaDicha;
bool g_terminada = false;

bool en(const char* ruta, const QString& carpeta)
{
    const QFileInfo f(QFile::decodeName(ruta));
    return QDir(f.absolutePath()) == QDir(carpeta) && !f.fileName().startsWith(QLatin1Char('.'));
}

TEST_F(ExportacionFallidaTerminada, ASendEndedElsewhereBeforeItIsTakenBackKeepsWhatItsClerkWasTold)
{
    g_ruta = rutaBD;
    g_clave = clave();
    g_carpetaExport = carpetaExport;
    const QString elegido = carpetaExport + QStringLiteral("/envio.csb");
    const QByteArray otro = QByteArrayLiteral("el envío de otro puesto\r\n");
    struct Caso {
        const char* nombre;
        bool elegido; // the clerk's own name, which another file takes
    };
    // The send file's folder refuses the name as a network share may, with
    // an error a second try would meet again (one that may pass leaves the
    // send pending instead of taking it back).
    const FicheroEnvioTemporal::Renombrar carpetaQueFalla = [](const char* origen, const char* destino) {
        if (en(destino, g_carpetaExport)) {
            errno = EACCES;
            return -1;
        }
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    };
    const Caso casos[] = {
        {"the send file's folder refuses the name", false},
        {"the clerk's own name holds another file now", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciarEnvios();
        g_terminada = false;
        g_copiaDicha.clear();
        FicheroEnvioTemporal::fijarRenombrar(c.elegido ? nullptr : carpetaQueFalla);
        CExportImport::alPaso() = [&](const char* paso) {
            const std::string_view p(paso);
            if (p == "sustituir" && c.elegido) {
                QFile f(elegido);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(otro);
            }
            // The send file has no name and the row's lock was let go: the
            // other workstation's Yes comes now, its clerk told the history
            // copy is where it is.
            if (p == "fallido" && !g_terminada) {
                for (const QString& n : entradas(carpetaHist))
                    if (!n.startsWith(QLatin1Char('.')))
                        g_copiaDicha = QDir(carpetaHist).filePath(n);
                g_terminada = terminarEnOtroPuesto(g_ruta, g_clave, g_copiaDicha);
            }
        };
        const auto sinPaso = qScopeGuard([] { CExportImport::alPaso() = {}; });
        MsgBox::setStrict(false);
        auto [r, aviso] = intentarExportar(QStringLiteral("10~"), false, c.elegido ? elegido : QString(), c.elegido);
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        CExportImport::alPaso() = {};

        ASSERT_TRUE(g_terminada) << "the other workstation's Yes never came";
        EXPECT_FALSE(r.has_value());
        EXPECT_EQ(aviso, LoadResString(11563));
        // Its clerk was told the send has no send file: that is kept.
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'"), 1);
        // And its history copy is where he was told.
        EXPECT_FALSE(g_copiaDicha.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(g_copiaDicha)) << g_copiaDicha.toStdString() << "\n in the folder: "
                                                     << entradas(carpetaHist).join(QLatin1Char(' ')).toStdString();
        // The send stays recorded: nothing was sent, and the bank is asked.
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
        // Nothing of it in the send folder; the other file keeps its name.
        EXPECT_EQ(entradas(carpetaExport), c.elegido ? QStringList({QStringLiteral("envio.csb")}) : QStringList());
        if (c.elegido) {
            EXPECT_EQ(leer(elegido), otro);
        }
    }
}

} // namespace
