// A workstation that takes this running export for one that died may end its
// send as not confirmed (its clerk is then told it has no send file). Whenever
// that Yes comes while the export names its send file, only one of the two
// holds: the send is ended and its file never named, or the file is named
// and the Yes finds nothing left to end.

#include "EnvioFixture.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <stdio.h>

namespace {

class ExportacionTerminadaEntretanto : public UnaRemesaTest {
protected:
    static bool esEnvio(const char* destino)
    {
        return !QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist"));
    }
};

// Where the Yes comes: what the export is doing then.
enum class Momento { AntesDelNombre, AntesDelEnlace, YaNombrado };

QString g_ruta;
QString g_clave;
bool g_terminada = false;
Momento g_momento = Momento::AntesDelNombre;

TEST_F(ExportacionTerminadaEntretanto, ASendEndedElsewhereWhileItsFileIsNamedIsNeverBothEndedAndNamed)
{
    struct Caso {
        const char* nombre;
        Momento momento;
        bool terminada; // the Yes ends the send (else it waits, or finds it done)
    };
    const Caso casos[] = {
        {"between the export's look at its row and the rename", Momento::AntesDelNombre, false},
        {"between the journal's link stage and the link, without renames", Momento::AntesDelEnlace, true},
        {"once the name is given, before the row goes", Momento::YaNombrado, false},
    };
    g_ruta = rutaBD;
    g_clave = clave();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EnviosEnCurso::crearTabla(*gdbDatos);
        sql("DELETE FROM EnviosEnCurso");
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        sql("UPDATE Remesas SET FEmision = NULL");
        for (const QString& n : entradas(carpetaExport))
            QFile::remove(QDir(carpetaExport).filePath(n));
        g_terminada = false;
        g_momento = c.momento;
        FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
            if (esEnvio(destino) && g_momento == Momento::AntesDelNombre && !g_terminada)
                g_terminada = terminarEnOtroPuesto(g_ruta, g_clave);
            if (esEnvio(destino) && g_momento == Momento::AntesDelEnlace) {
                errno = EINVAL;
                return -1;
            }
            return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
        });
        CExportImport::alPaso() = [](const char* paso) {
            const QLatin1String p(paso);
            if ((g_momento == Momento::AntesDelEnlace && p == QLatin1String(FicheroEnvioTemporal::kEtapaEnlace))
                || (g_momento == Momento::YaNombrado && p == QLatin1String("nombrado")))
                g_terminada = g_terminada || terminarEnOtroPuesto(g_ruta, g_clave);
        };
        MsgBox::setStrict(false);
        std::optional<CExportImport::TotalesExportacion> r;
        try {
            r = exportar(QStringLiteral("10~"));
        } catch (const Failure&) {
        }
        CExportImport::alPaso() = nullptr;
        FicheroEnvioTemporal::fijarRenombrar(nullptr);

        const QStringList enviados = entradas(carpetaExport).filter(QRegularExpression(QStringLiteral("^[^.].*\\.csb$")));
        const qint64 marcadas = contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'");
        EXPECT_FALSE(marcadas > 0 && !enviados.isEmpty())
            << "ended elsewhere and named: " << enviados.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(g_terminada, c.terminada);
        if (g_terminada) {
            EXPECT_EQ(marcadas, 1);
            EXPECT_FALSE(r.has_value());
        } else {
            EXPECT_TRUE(r.has_value());
            EXPECT_EQ(enviados.size(), 1);
            EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
        }
    }
}

// The clerk agreed to replace a file of his with the send. Where the file
// system can neither exchange two files nor rename without replacing, his
// file is moved aside and the send linked under its name; ended elsewhere
// just before the link, the send takes no name and his file has its own back.
TEST_F(ExportacionTerminadaEntretanto, ASendEndedElsewhereWhileItReplacesTheClerksFileGivesHisFileBack)
{
    g_ruta = rutaBD;
    g_clave = clave();
    g_terminada = false;
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray anterior = QByteArrayLiteral("el anterior\r\n");
    {
        QFile f(elegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(anterior);
    }
    FicheroEnvioTemporal::fijarIntercambiar([](const char*, const char*) {
        errno = EINVAL;
        return -1;
    });
    // Moving his file aside and back works; the send's own rename does not.
    FicheroEnvioTemporal::fijarRenombrar([](const char* origen, const char* destino) {
        const bool aparte = QByteArray(origen).endsWith(".aparte") || QByteArray(destino).endsWith(".aparte");
        if (!aparte && esEnvio(destino)) {
            errno = EINVAL;
            return -1;
        }
        return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
    });
    CExportImport::alPaso() = [](const char* paso) {
        if (QLatin1String(paso) == QLatin1String(FicheroEnvioTemporal::kEtapaEnlace))
            g_terminada = g_terminada || terminarEnOtroPuesto(g_ruta, g_clave);
    };
    MsgBox::setStrict(false);
    MsgBox::nextAnswer(vb::vbYes);
    std::optional<CExportImport::TotalesExportacion> r;
    try {
        r = exportar(QStringLiteral("10~"), false, elegido, true);
    } catch (const Failure&) {
    }
    CExportImport::alPaso() = nullptr;
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);

    ASSERT_TRUE(g_terminada);
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'marcado'"), 1);
    EXPECT_EQ(leer(elegido), anterior);
    EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".aparte")), QStringList());
}

} // namespace
