// A send keeps the one name it first tried. On a share that numbers its own
// nodes and keeps no birth time, the two names a hard link gives one file
// show two node numbers: a link made and answered with an error leaves a
// file under the send's name that nothing can confirm as its own. Neither
// the export, nor a recovery, nor a later one gives the send another name
// for it: it ends under its first name, or marked for the clerk to check
// with the bank. A file of another's under that name is no reason for
// another name either.

#include "ExportacionHijasFixture.h"
#include "EnviosEnCurso.h"
#include "FicheroEnvioTemporal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

using Identidad = FicheroEnvioTemporal::Identidad;

QString g_carpetaExport;
int g_enlaces = 0; // links the share made and answered with an error

/// The share's hard link into the send folder: the new name shows another
/// file (a node of its own), with the same bytes, and the call answers
/// with an input/output error.
int enlazaYFalla(const char* origen, const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    if (QDir(f.absolutePath()) != QDir(g_carpetaExport) || f.fileName().startsWith(QLatin1Char('.')))
        return ::link(origen, destino);
    QFile de(QFile::decodeName(origen));
    if (!de.open(QIODevice::ReadOnly))
        return -1;
    const int fd = ::open(destino, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const QByteArray bytes = de.readAll();
    const bool escrito = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!escrito)
        return -1;
    ++g_enlaces;
    errno = EIO;
    return -1;
}

/// No birth time anywhere.
Identidad sinNacimiento(const Identidad& i) { return {i.dispositivo, i.nodo, 0}; }

class NombreUnico : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        sinShare();
        FicheroEnvioTemporal::fijarIdentidadLeida({});
        ExportacionConHijas::TearDown();
    }
    /// The send folder on such a share, its links failing.
    void enShare()
    {
        g_carpetaExport = carpetaExport;
        g_enlaces = 0;
        FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        FicheroEnvioTemporal::fijarEnlazar(&enlazaYFalla);
        FicheroEnvioTemporal::fijarIdentidadLeida(&sinNacimiento);
    }
    /// The share back, links made as they should; still no birth time.
    static void sinShare()
    {
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
    }
    /// The program closed since: its claims on the journal's rows went.
    static void cerrado() { gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ''")); }
};

TEST_F(NombreUnico, ASendIsNeverGivenASecondName)
{
    const QString primero = QStringLiteral("160326.csb");
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        bool enlazaConError; ///< the share linked the send file and answered with an error
    };
    const Caso casos[] = {
        {"the export's link is answered with an error",
         [&] {
             MsgBox::setStrict(false);
             enShare();
             const QString aviso = intentarExportar(QStringLiteral("10~11~")).aviso;
             EXPECT_FALSE(aviso.isEmpty());
             sinShare();
         },
         true},
        {"the recovery's link is answered with an error",
         [&] {
             ASSERT_TRUE(matadaEn("registrado"));
             enShare();
             CExportImport::completarEnviosPendientes();
             sinShare();
         },
         true},
        {"another's file takes the name before the recovery",
         [&] {
             ASSERT_TRUE(matadaEn("registrado"));
             ASSERT_TRUE(escribir(QDir(carpetaExport).filePath(primero), QByteArrayLiteral("de otro\r\n")));
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        if (EnviosEnCurso::hayTabla(*gdbDatos))
            sql("DELETE FROM EnviosEnCurso");
        FicheroEnvioTemporal::fijarIdentidadLeida(&sinNacimiento);
        g_enlaces = 0;
        ASSERT_NO_FATAL_FAILURE(c.preparar());
        if (c.enlazaConError) {
            ASSERT_EQ(g_enlaces, 1) << "the share never linked the send file";
        }
        ASSERT_TRUE(EnviosEnCurso::hayTabla(*gdbDatos));
        cerrado();

        // Two recoveries later (the next logon, the next Generar), the send
        // is under its first name or marked, and under no other name.
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        cerrado();
        const RecuperacionEnvios despues = CExportImport::completarEnviosPendientes();
        const std::string dicho = (luego.texto() + QStringLiteral(" / ") + despues.texto()).toStdString();
        const QStringList nombres = visibles(carpetaExport);
        EXPECT_TRUE(nombres.isEmpty() || nombres == QStringList{primero})
            << nombres.join(QLatin1Char(' ')).toStdString() << "\n" << dicho;
        const QStringList conEl = conElEnvio(carpetaExport);
        EXPECT_TRUE(conEl == QStringList{primero} || marcados() == 1) << dicho;
        EXPECT_EQ(enCurso(), 0) << dicho;
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
    }
}

} // namespace

// The same share, and the file a recovery takes over gives no identity at
// the second look right after the first found it the send's own: named
// without knowing it, a link answered with an error would be taken for one
// never made. Whatever stood under the send's name goes to the bank; the
// next recovery never gives the bank a second file of the send.
TEST_F(NombreUnico, AFileTakenOverWithoutItsIdentityIsNeverNamedTwice)
{
    const QString primero = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_TRUE(matadaEn("registrado"));
    const QStringList t = temporales(carpetaExport);
    ASSERT_EQ(t.size(), 1);
    const quint64 nodo = Identidad::de(QDir(carpetaExport).filePath(t.at(0))).nodo;
    cerrado();

    enShare();
    quint64 anterior = 0;
    int sinLeer = 0;
    FicheroEnvioTemporal::fijarIdentidadLeida([&](const Identidad& i) {
        const bool otraVez = i.nodo == nodo && anterior == nodo;
        anterior = i.nodo;
        if (otraVez) {
            ++sinLeer;
            return Identidad{};
        }
        return sinNacimiento(i);
    });
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida(&sinNacimiento);
    sinShare();
    ASSERT_GT(sinLeer, 0) << "the file was never looked at twice in a row";
    // The bank takes what stands under the send's name.
    const bool alBanco = leer(primero) == completo;
    if (alBanco) {
        ASSERT_TRUE(QFile::remove(primero));
    }
    cerrado();

    const RecuperacionEnvios despues = CExportImport::completarEnviosPendientes();
    const std::string dicho = (luego.texto() + QStringLiteral(" / ") + despues.texto()).toStdString();
    EXPECT_LE(conElEnvio(carpetaExport).size() + (alBanco ? 1 : 0), 1) << dicho;
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}
