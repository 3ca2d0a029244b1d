// A Generar writes nothing while an earlier send of the same remittances is
// not settled by its own recovery: one left pending (whatever its stage),
// one told done just now (whether or not its row could go), one marked just
// now (and the refusal says this Generar's recovery marked it). The advice
// on who may finish a send names another user only when it is another.
// The killed exports and recoveries run in child processes
// (ExportacionHija, beside the kill tests), stopped for good at one step.

#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "PuestoEnvio.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const QString kEnvio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");

/// The file this user may not open now, and why.
std::string& vedada()
{
    static std::string ruta;
    return ruta;
}
int g_errorVedada = EACCES;
int abrirSalvoVedada(const char* ruta, int flags)
{
    if (!vedada().empty() && vedada() == ruta) {
        errno = g_errorVedada;
        return -1;
    }
    return ::open(ruta, flags);
}

/// The send folder refuses this user every name in it.
QString g_carpetaExport;
bool enLaCarpeta(const char* destino)
{
    const QFileInfo f(QFile::decodeName(destino));
    return QDir(f.absolutePath()) == QDir(g_carpetaExport) && !f.fileName().startsWith(QLatin1Char('.'));
}
int renombrarSinPermiso(const char* origen, const char* destino)
{
    if (enLaCarpeta(destino)) {
        errno = EACCES;
        return -1;
    }
    return ::renameat2(AT_FDCWD, origen, AT_FDCWD, destino, RENAME_NOREPLACE);
}
int enlazarSinPermiso(const char* origen, const char* destino)
{
    if (enLaCarpeta(destino)) {
        errno = EACCES;
        return -1;
    }
    return ::link(origen, destino);
}

class EnvioAsentado : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        ArchivosEnvio::fijarAbrir(nullptr);
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        vedada().clear();
        ExportacionConHijas::TearDown();
    }
    QString nombrado() const { return QDir(carpetaExport).filePath(QStringLiteral("160326.csb")); }
    /// Whether one of the boxes shown says `texto`.
    static bool dicho(const QString& texto)
    {
        for (const auto& s : shown())
            if (s.text.contains(texto))
                return true;
        return false;
    }
};

// A completed row whose file cannot be opened now is told pending: the same
// Generar writes nothing, and its remittances go to no second file.
TEST_F(EnvioAsentado, ACompletedSendToldPendingHoldsTheGenerarThatToldIt)
{
    struct Caso {
        const char* nombre;
        int error;
    };
    const Caso casos[] = {
        {"a right refused", EACCES},
        {"an error that may pass", EIO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn("nombrado"));
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        // As a recovery killed before its clerk was told leaves it.
        sql("UPDATE EnviosEnCurso SET Etapa = 'completado', Envio = ?, Reclamado = ''", {nombrado()});
        g_errorVedada = c.error;
        vedada() = QFile::encodeName(nombrado()).toStdString();
        ArchivosEnvio::fijarAbrir(&abrirSalvoVedada);

        MsgBox::setStrict(false);
        const Intento intento = intentarExportar(QStringLiteral("10~11~"));
        ArchivosEnvio::fijarAbrir(nullptr);
        vedada().clear();

        EXPECT_FALSE(intento.totales.has_value()) << "written again: " << ficheroExport.toStdString();
        EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("160326.csb")});
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
        const QString porQue = c.error == EACCES ? LoadResString(11555) : QString::fromLocal8Bit(std::strerror(c.error));
        EXPECT_TRUE(dicho(LoadResString(11597).arg(QDir::toNativeSeparators(nombrado()), porQue)))
            << "not told why the send stays pending";
        EXPECT_TRUE(dicho(LoadResString(11514))) << "not told that nothing was written";
        EXPECT_FALSE(dicho(LoadResString(11500).arg(kEnvio, QStringLiteral("160326.csb"), carpetaExport)));
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso WHERE Etapa = 'completado'"), 1);
        EXPECT_EQ(marcados(), 0);
    }
}

// Told done by this Generar's recovery while another workstation holds the
// database, so that its row stays: the same Generar does not send its
// remittances again, and says its own recovery completed that send.
TEST_F(EnvioAsentado, ASendToldDoneByThisGenerarHoldsItThoughItsRowCouldNotGo)
{
    ASSERT_TRUE(matadaEn("nombrado"));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    // As a recovery killed before its clerk was told leaves it.
    sql("UPDATE EnviosEnCurso SET Etapa = 'completado', Envio = ?, Reclamado = ''", {nombrado()});
    // Another workstation's lock is met soon.
    gdbDatos->fijarEsperaConexion(50);
    // It takes the write lock while the clerk reads that the send was
    // completed, and lets it go once the new send file is written.
    std::unique_ptr<BaseDatos> otra;
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
        return vb::vbOK;
    });
    // He hears that could not be noted.
    MsgBox::nextAnswer(vb::vbOK);
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "escrito") == 0 && otra) {
            otra->ejecutar(QStringLiteral("ROLLBACK"));
            otra.reset();
        }
    };
    const Intento intento = intentarExportar(QStringLiteral("10~11~"));
    CExportImport::alPaso() = {};
    if (otra) {
        otra->ejecutar(QStringLiteral("ROLLBACK"));
        otra.reset();
    }
    ASSERT_GE(shown().size(), 2);
    EXPECT_EQ(shown().at(0).text, LoadResString(11500).arg(kEnvio, QStringLiteral("160326.csb"), carpetaExport));
    EXPECT_TRUE(shown().at(1).text.startsWith(LoadResString(11539).section(QStringLiteral("%1"), 0, 0)))
        << shown().at(1).text.toStdString();
    EXPECT_FALSE(intento.totales.has_value()) << "written again: " << ficheroExport.toStdString();
    EXPECT_EQ(intento.aviso, LoadResString(11586).arg(QStringLiteral("Remesa 10', 'Remesa 11")));
    // Nothing of the refused send stays, not even under a temporary name.
    EXPECT_EQ(entradas(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(visibles(carpetaHist), QStringList{QStringLiteral("hist160326.csb")});
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}

// The send file of an earlier send of the same remittances is gone from the
// folder it was written in: this Generar's own recovery marks it, and the
// refusal says so, not that another workstation sent them.
TEST_F(EnvioAsentado, ASendMarkedByThisGenerarsRecoveryIsNamedSoInItsRefusal)
{
    ASSERT_TRUE(matadaEn("copia"));
    const QStringList temporalesEnvio = temporales(carpetaExport);
    ASSERT_EQ(temporalesEnvio.size(), 1);
    ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(temporalesEnvio.first())));

    MsgBox::setStrict(false);
    const Intento intento = intentarExportar(QStringLiteral("10~11~"));
    ASSERT_EQ(marcados(), 1) << intento.aviso.toStdString();
    EXPECT_TRUE(dicho(LoadResString(11502).arg(kEnvio))) << "not told it was marked";
    EXPECT_FALSE(intento.totales.has_value()) << "written again: " << ficheroExport.toStdString();
    EXPECT_EQ(intento.aviso, LoadResString(11549).arg(QStringLiteral("Remesa 10', 'Remesa 11")));
    EXPECT_EQ(visibles(carpetaExport), QStringList());
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}

// The send folder refuses this user the send file's name: the send stays
// pending, and the advice on who may finish it never names the clerk
// himself (the folder's files are his).
TEST_F(EnvioAsentado, ASendPendingForARightRefusedNamesNoUserWhenItIsTheClerkHimself)
{
    ASSERT_TRUE(matadaEn("registrado"));
    g_carpetaExport = carpetaExport;
    FicheroEnvioTemporal::fijarRenombrar(&renombrarSinPermiso);
    FicheroEnvioTemporal::fijarEnlazar(&enlazarSinPermiso);
    MsgBox::setStrict(false);
    CExportImport::completarEnviosPendientesYAvisar();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarEnlazar(nullptr);

    ASSERT_EQ(shown().size(), 1);
    const QString texto = shown().at(0).text;
    EXPECT_TRUE(texto.startsWith(LoadResString(11507).arg(kEnvio))) << texto.toStdString();
    const QString consejo = LoadResString(11513).section(QStringLiteral("%1"), 0, 0);
    EXPECT_FALSE(texto.contains(consejo)) << texto.toStdString();
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(visibles(carpetaExport), QStringList());
}

} // namespace

namespace {
/// The database file's node: its identity cannot be read while set.
quint64 g_nodoBD = 0;
FicheroEnvioTemporal::Identidad sinLaDeLaBase(const FicheroEnvioTemporal::Identidad& i)
{
    return g_nodoBD != 0 && i.nodo == g_nodoBD ? FicheroEnvioTemporal::Identidad{} : i;
}
} // namespace

// A send told done whose row stayed, its file since taken to the bank: a
// recovery that cannot read the database file's identity at that moment
// takes it for nothing else than the database that wrote the send, and
// never tells the clerk to check with the bank about it.
TEST_F(EnvioAsentado, ASendToldDoneIsNeverMarkedWhenTheDatabasesIdentityCannotBeRead)
{
    ASSERT_TRUE(matadaEn("nombrado"));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    // As a recovery killed before its clerk was told leaves it.
    sql("UPDATE EnviosEnCurso SET Etapa = 'completado', Envio = ?, Reclamado = ''", {nombrado()});
    ASSERT_TRUE(QFile::remove(nombrado()));
    const QString antes = PuestoEnvio::reconocer(*gdbDatos, gdbDatos->ruta(), false).id;

    g_nodoBD = FicheroEnvioTemporal::Identidad::de(QFileInfo(rutaBD).canonicalFilePath()).nodo;
    ASSERT_NE(g_nodoBD, 0u);
    FicheroEnvioTemporal::fijarIdentidadLeida(&sinLaDeLaBase);
    const auto restaurar = qScopeGuard([] { FicheroEnvioTemporal::fijarIdentidadLeida({}); });
    MsgBox::setStrict(false);
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();

    EXPECT_EQ(marcados(), 0) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.sinFichero.isEmpty()) << hecho.texto().toStdString();
    g_nodoBD = 0;
    EXPECT_EQ(PuestoEnvio::reconocer(*gdbDatos, gdbDatos->ruta(), false).id, antes);
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}
