// A naming in two steps (a link, then the temporary name's removal) leaves a
// mark beside the temporary file until the link is about to be made. Here
// the naming stops there (another workstation holds the database) and what
// happens next varies: the mark cannot be made, the recovery that names the
// send is killed, the send is ended elsewhere, the temporary file is put
// back or given a second name, a file takes the clerk's chosen name. Each
// remittance is in one send file at most, nothing is both named and marked,
// the clerk's file stays, and no mark outlives its send.

#include "ArchivosEnvio.h"
#include "BaseDatos.h"
#include "MarcaEnlaceFixture.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"
#include "PasosRecuperacion.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <unistd.h>

namespace {

const QString kMarca = QStringLiteral(".sinenlace");

class SondaMarcaEnlace : public MarcaEnlaceFixture {};

// A mark that cannot be made (something else has its name) stops the naming
// before its stage is noted: a send told pending is named once or taken
// back, never taken for one named and taken away.
TEST_F(SondaMarcaEnlace, AMarkThatCannotBeMadeNeverLeadsToASendTakenForNamed)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    QString sitio;
    const QString aviso = pendienteEnElEnlace(QString(), [&](const char* paso) {
        const QString temporal = temporalEn(carpetaExport);
        if (sitio.isEmpty() && !temporal.isEmpty() && std::strcmp(paso, "registrado") == 0) {
            sitio = temporal + kMarca;
            ASSERT_TRUE(QDir().mkpath(sitio));
        }
    });
    ASSERT_FALSE(sitio.isEmpty());
    EXPECT_FALSE(aviso.isEmpty());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << aviso.toStdString();
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    const QString dicho = aviso + QStringLiteral(" / ") + luego.texto();
    EXPECT_EQ(marcados(), 0) << dicho.toStdString();
    EXPECT_EQ(enCurso(), 0) << dicho.toStdString();
    if (enviosDe(10) == 0) {
        // Taken back: nothing recorded, nothing named.
        EXPECT_EQ(enviosDe(11), 0);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << dicho.toStdString();
    } else {
        registradasUnaVez();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << dicho.toStdString();
    }
    QDir(sitio).removeRecursively();
}

int sinNombreAun(const char*, const char*)
{
    errno = EIO;
    return -1;
}

// The same in a recovery: a send left pending before its naming, on a file
// system that names only by a link, whose mark cannot be made. The recovery
// stops before the link and says why; once the mark can be made, the send
// is named once.
TEST_F(SondaMarcaEnlace, AMarkThatCannotBeMadeStopsTheRecoverysNamingUntilItCan)
{
    MsgBox::setStrict(false);
    FicheroEnvioTemporal::fijarRenombrar(&sinNombreAun);
    const QString aviso = intentarExportar(QStringLiteral("10~11~")).aviso;
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_EQ(enCurso(), 1) << aviso.toStdString();
    const QString temporal = temporalEn(carpetaExport);
    ASSERT_FALSE(temporal.isEmpty());
    const QString sitio = temporal + kMarca;
    ASSERT_TRUE(QDir().mkpath(sitio));
    cerrado();

    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    const RecuperacionEnvios antes = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_EQ(antes.pendientes.size(), 1) << antes.texto().toStdString();
    EXPECT_TRUE(antes.pendientes.at(0).motivo.contains(QDir::toNativeSeparators(sitio)))
        << antes.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << antes.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << antes.texto().toStdString();
    ASSERT_TRUE(QDir(sitio).removeRecursively());
    cerrado();

    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(carpetaExport);
}

// The mark is a file of the send like its temporary file: it takes the
// database's mode and group, for every user sharing the installation.
TEST_F(SondaMarcaEnlace, TheMarkTakesTheDatabasesModeAndGroup)
{
    const std::optional<gid_t> otro = baseEnOtroGrupo();
    if (!otro)
        GTEST_SKIP() << "no other group may be given to the database here";
    const gid_t grupo = *otro;
    ASSERT_EQ(::chmod(QFile::encodeName(rutaBD).constData(), 0640), 0);
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    const QString temporal = temporalEn(carpetaExport);
    ASSERT_FALSE(temporal.isEmpty());
    for (const QString& ruta : {temporal, temporal + kMarca}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(ruta).constData(), &st), 0) << ruta.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0640u) << ruta.toStdString();
        EXPECT_EQ(st.st_gid, grupo) << ruta.toStdString();
    }
}

// The recovery that names such a send goes through the same two-step
// naming, or a plain rename once the file system allows it; killed at each
// of its steps, the next one ends it in one send file, none marked.
struct PasoMatado {
    const char* nombre;
    const char* paso;
    bool soloEnlace;
};
void PrintTo(const PasoMatado& p, std::ostream* os) { *os << p.nombre; }

class SondaMarcaEnlaceRecuperacion : public SondaMarcaEnlace, public ::testing::WithParamInterface<PasoMatado> {};

TEST_P(SondaMarcaEnlaceRecuperacion, ARecoveryKilledWhileItNamesTheSendEndsInOneSendFile)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    ASSERT_EQ(entradas(carpetaExport).filter(kMarca).size(), 1);
    cerrado();

    std::map<QString, QString> entorno;
    if (GetParam().soloEnlace)
        entorno[QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR")] = QStringLiteral("1");
    ASSERT_TRUE(matadaEn(GetParam().paso, entorno));

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(carpetaExport);
}

INSTANTIATE_TEST_SUITE_P(, SondaMarcaEnlaceRecuperacion,
                         ::testing::Values(PasoMatado{"RenamedThenKilled", "nombrado", false},
                                           PasoMatado{"KilledAsItsLinkIsNoted", FicheroEnvioTemporal::kEtapaEnlace, true},
                                           PasoMatado{"KilledOnceLinked", FicheroEnvioTemporal::kEtapaEnlazado, true},
                                           PasoMatado{"LinkedThenKilled", "nombrado", true}),
                         [](const ::testing::TestParamInfo<PasoMatado>& i) { return std::string(i.param.nombre); });

// The naming stopped before its link in the send folder, or in a folder of
// the clerk's own choosing under a new name of his, which the clean-up of
// the send folder never looks at.
class SondaMarcaEnlaceCarpeta : public SondaMarcaEnlace, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SondaMarcaEnlace::SetUp();
        destino = GetParam() ? carpeta.file(QStringLiteral("suya")) : carpetaExport;
        ASSERT_TRUE(QDir().mkpath(destino));
    }
    /// Where the send was to take its name.
    QString destino;
};

// Ended as not confirmed from another workstation while the mark is there:
// no send file, the send marked, and neither its temporary file nor its
// mark left.
TEST_P(SondaMarcaEnlaceCarpeta, ASendEndedElsewhereWhileMarkedLeavesNoMark)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const bool elegida = GetParam();
    const QString aviso = pendienteEnElEnlace(elegida ? QDir(destino).filePath(QStringLiteral("envio.csb")) : QString());
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    ASSERT_EQ(entradas(destino).filter(kMarca).size(), 1);
    ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave()));

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(destino), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(destino);
}

// The clerk chose a new name; a file of his took that name since: it keeps
// its name and bytes, the send is never named over it, and nothing is left
// aside or marked beside it.
TEST_P(SondaMarcaEnlaceCarpeta, AFileThatTookTheClerksChosenNameSinceIsKept)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString elegido = QDir(destino).filePath(QStringLiteral("envio.csb"));
    const QString aviso = pendienteEnElEnlace(elegido);
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    ASSERT_FALSE(QFileInfo::exists(elegido));
    ASSERT_EQ(entradas(destino).filter(kMarca).size(), 1);
    const QByteArray suyo = QByteArrayLiteral("otro fichero del cajero\r\n");
    ASSERT_TRUE(escribir(elegido, suyo));
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(leer(elegido), suyo) << luego.texto().toStdString();
    const qsizetype nombrados = conElEnvio(destino).size();
    EXPECT_EQ(nombrados + marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(destino);
    EXPECT_EQ(entradas(destino).filter(QStringLiteral(".aparte")), QStringList());
    EXPECT_EQ(entradas(destino).filter(QStringLiteral(".otro")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(, SondaMarcaEnlaceCarpeta, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "InTheClerksOwnFolder" : "InTheSendFolder");
                         });

// The temporary file is put back from a backup (the same bytes, another
// file) while the mark is there: the mark speaks of a file that is gone,
// the copy is never named, and the send is marked.
TEST_F(SondaMarcaEnlace, ATemporaryFilePutBackFromABackupIsNeverNamedForItsMark)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    const QString temporal = temporalEn(carpetaExport);
    ASSERT_FALSE(temporal.isEmpty());
    const QByteArray bytes = leer(temporal);
    ASSERT_TRUE(QFile::remove(temporal));
    ASSERT_TRUE(escribir(temporal, bytes));
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    EXPECT_EQ(entradas(carpetaExport).filter(kMarca), QStringList());
}

// A backup of the send folder keeps the mark; a later naming links and is
// killed, the bank takes the send file away, and the backup puts the mark
// back. The mark speaks for a try that is over: the send is never named
// again, and the remittances are in the one file the bank took.
TEST_F(SondaMarcaEnlace, AMarkPutBackFromABackupNeverNamesASendALaterTryLinked)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    const QStringList marcas = entradas(carpetaExport).filter(kMarca);
    ASSERT_EQ(marcas.size(), 1);
    const QString marca = QDir(carpetaExport).filePath(marcas.at(0));
    const QString respaldo = carpeta.file(QStringLiteral("respaldo.sinenlace"));
    ASSERT_TRUE(QFile::copy(marca, respaldo));
    cerrado();
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlazado,
                         {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));

    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    ASSERT_TRUE(QFile::remove(nombrado));
    QFile::remove(marca);
    ASSERT_TRUE(QFile::copy(respaldo, marca));

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
}

// A backup takes the mark while the naming that made it goes on to link,
// and is killed there; the bank takes the send file away, and the backup
// puts the mark back: the very same bytes, but not the mark that try left.
TEST_F(SondaMarcaEnlace, AMarkPutBackFromABackupOfItsOwnTryNeverNamesTheSendAgain)
{
    const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlazado,
                         {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")},
                          {QStringLiteral("ZVI_EXPORTAR_RESPALDO_EN"), QLatin1String(FicheroEnvioTemporal::kEtapaEnlace)},
                          {QStringLiteral("ZVI_EXPORTAR_RESPALDO"), respaldo}}));
    const QStringList marcas = entradas(respaldo).filter(kMarca);
    ASSERT_EQ(marcas.size(), 1);
    ASSERT_EQ(entradas(carpetaExport).filter(kMarca), QStringList());

    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    ASSERT_TRUE(QFile::remove(nombrado));
    ASSERT_TRUE(QFile::copy(QDir(respaldo).filePath(marcas.at(0)), QDir(carpetaExport).filePath(marcas.at(0))));

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
}

// The same on a share that shows no birth time, where the mark put back is
// given the freed node of the one its try left: the same node and bytes,
// but not the change time the try's own kept. The send is never named
// again: it is marked.
TEST_F(SondaMarcaEnlace, AMarkPutBackUnderTheFreedNodeOfItsTrysOwnNeverNamesTheSendAgain)
{
    const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlazado,
                         {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")},
                          {QStringLiteral("ZVI_EXPORTAR_RESPALDO_EN"), QLatin1String(FicheroEnvioTemporal::kEtapaEnlace)},
                          {QStringLiteral("ZVI_EXPORTAR_RESPALDO"), respaldo}}));
    const QStringList marcas = entradas(respaldo).filter(kMarca);
    ASSERT_EQ(marcas.size(), 1);
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    ASSERT_TRUE(QFile::remove(nombrado));
    const QString marca = QDir(carpetaExport).filePath(marcas.at(0));
    ASSERT_TRUE(QFile::copy(QDir(respaldo).filePath(marcas.at(0)), marca));
    const QString intento =
        gdbDatos->consulta(QStringLiteral("SELECT Intento FROM EnviosEnCurso")).value(0).toString();
    const quint64 suyo = FicheroEnvioTemporal::Identidad::leer(intento.section(QLatin1Char('@'), 1, 1)).nodo;
    const quint64 puesta = FicheroEnvioTemporal::Identidad::de(marca).nodo;
    ASSERT_NE(suyo, 0u);
    FicheroEnvioTemporal::fijarIdentidadLeida([suyo, puesta](const FicheroEnvioTemporal::Identidad& i) {
        return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo == puesta ? suyo : i.nodo, 0};
    });
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
}

// On such a share the mark its try left, untouched, still says the file
// was never linked: the send is named once, nothing marked.
TEST_F(SondaMarcaEnlace, TheMarkItsTryLeftOnAShareWithoutBirthsNamesTheSendOnce)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    ASSERT_EQ(entradas(carpetaExport).filter(kMarca).size(), 1);
    cerrado();

    FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
        return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
    });
    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(carpetaExport);
}

// On such a share the mark its try left, its node and bytes untouched but
// its change time moved, and what the recovery makes of it.
class MarcaTocada : public SondaMarcaEnlace {
protected:
    /// The recovery on a share without births that names only by a link,
    /// once `tocar` touched the mark beside the temporary file, keeping its
    /// node.
    void recuperadaTras(const std::function<void(const QString& temporal)>& tocar)
    {
        ASSERT_NO_FATAL_FAILURE(esperaCorta());
        const QString aviso = pendienteEnElEnlace();
        ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
        ASSERT_EQ(entradas(carpetaExport).filter(kMarca).size(), 1);
        const QString temporal = temporalEn(carpetaExport);
        ASSERT_FALSE(temporal.isEmpty());
        const FicheroEnvioTemporal::Identidad antes = FicheroEnvioTemporal::Identidad::de(temporal + kMarca);
        ASSERT_NO_FATAL_FAILURE(tocar(temporal));
        ASSERT_EQ(FicheroEnvioTemporal::Identidad::de(temporal + kMarca).nodo, antes.nodo);
        cerrado();

        FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
            return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
        });
        FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        luego = CExportImport::completarEnviosPendientes();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        FicheroEnvioTemporal::fijarIdentidadLeida({});
    }
    RecuperacionEnvios luego;
};

// The naming's own setting aside and putting back (a link that failed where
// its row could not say so) notes the change the move gave the mark: it
// still says the file was never linked, and the send is named once.
TEST_F(MarcaTocada, SetAsideAndPutBackByTheNamingItselfNamesTheSendOnce)
{
    ASSERT_NO_FATAL_FAILURE(recuperadaTras([](const QString& temporal) {
        FicheroEnvioTemporal::apartarMarcaSinEnlace(temporal);
        ASSERT_TRUE(FicheroEnvioTemporal::reponerMarcaSinEnlace(temporal));
    }));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(carpetaExport);
}

// Its mode written again as it was (a share or a backup tool setting
// permissions) moves its change time as a copy put back under its freed
// node would: node, bytes, times and mode are the same, and a share without
// births shows nothing else. The mark proves nothing then, nor that a link
// was made: the send is never named, and is marked as doubt, the clerk told
// to check with the bank, never told its file had its name.
TEST_F(MarcaTocada, ItsModeWrittenAgainLeavesTheSendMarkedAsDoubtNeverNamed)
{
    ASSERT_NO_FATAL_FAILURE(recuperadaTras([](const QString& temporal) {
        const QByteArray marca = QFile::encodeName(temporal + kMarca);
        struct stat st {};
        ASSERT_EQ(::stat(marca.constData(), &st), 0);
        ASSERT_EQ(::chmod(marca.constData(), st.st_mode & 07777), 0);
    }));
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    const QString duda = LoadResString(11559);
    for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
        EXPECT_EQ(f.motivo, duda);
    EXPECT_TRUE(luego.texto().contains(duda)) << luego.texto().toStdString();
    EXPECT_FALSE(luego.texto().contains(LoadResString(11517))) << luego.texto().toStdString();
    registradasUnaVez();
    EXPECT_EQ(temporales(carpetaExport), QStringList());
}

// Where the note of the mark put back would go, held by something else
// for the moment.
QString g_nota;

/// A link of the send file the share answers with an error and does not
/// make; the history copy is linked.
int enlaceFallido(const char* origen, const char* destino)
{
    if (QFileInfo(QFile::decodeName(destino)).fileName().startsWith(QLatin1String("hist")))
        return ::link(origen, destino);
    g_nota = QFile::decodeName(origen) + kMarca + QStringLiteral(".repuesta");
    QDir().mkpath(g_nota);
    errno = EIO;
    return -1;
}

// A link the share answers with an error and does not make, the database
// not writable from then on (a full disk), so neither the failed link nor
// the taking back can be noted: the naming puts back the mark it set aside,
// but the note of the change that move gave it cannot be written. Nothing
// then tells the very mark from a copy where births are not kept: the
// clerk is not promised the send's completion, and whatever the recovery
// makes of it, what he was told holds and the send is in one file at most.
TEST_F(SondaMarcaEnlace, ALinkThatFailedUnnotedWhoseMarksNoteCannotBeWrittenEndsAsTheClerkWasTold)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    MsgBox::setStrict(false);
    gdbDatos->ejecutar(QStringLiteral(
        "CREATE TRIGGER sinEscribir BEFORE UPDATE OF Etapa ON EnviosEnCurso "
        "WHEN OLD.Etapa = 'enlace' AND IFNULL(NEW.Etapa, '') = '' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    gdbDatos->ejecutar(QStringLiteral("CREATE TRIGGER sinQuitar BEFORE DELETE ON EnviosEnCurso "
                                      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    FicheroEnvioTemporal::fijarEnlazar(&enlaceFallido);
    const QString aviso = intentarExportar(QStringLiteral("10~11~")).aviso;
    FicheroEnvioTemporal::fijarEnlazar(nullptr);
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER sinEscribir"));
    gdbDatos->ejecutar(QStringLiteral("DROP TRIGGER sinQuitar"));
    ASSERT_FALSE(g_nota.isEmpty());
    ASSERT_TRUE(QDir(g_nota).removeRecursively());
    ASSERT_EQ(enCurso(), 1) << aviso.toStdString();
    ASSERT_TRUE(QFileInfo::exists(temporalEn(carpetaExport) + kMarca)) << aviso.toStdString();
    const bool prometido = aviso.contains(QStringLiteral("se completará"));
    cerrado();

    FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
        return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
    });
    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    const std::string dicho = (aviso + QStringLiteral(" / ") + luego.texto()).toStdString();
    EXPECT_EQ(enCurso(), 0) << dicho;
    registradasUnaVez();
    EXPECT_FALSE(prometido) << dicho;
    EXPECT_TRUE(aviso.contains(LoadResString(recuperacion::TextoPendienteSinMarca).left(40))) << dicho;
    EXPECT_NE(conElEnvio(carpetaExport).isEmpty(), marcados() == 0) << dicho;
}

// Another file takes the send's name as its link is about to be made: the
// link is refused, and the name cannot be looked at to believe it, so the
// naming stops unsure, its mark set aside. The recovery finds that file
// under the name and no mark: a name holding another file is doubt, the
// send marked and the clerk told so, never told its own file had the name
// and went, and that file keeps its name and bytes.
TEST_F(SondaMarcaEnlace, ALinkRefusedByAnotherFileUnderItsNameIsNeverToldNamed)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    MsgBox::setStrict(false);
    const QString nombre = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    const QByteArray otro = QByteArrayLiteral("otro fichero\r\n");
    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
        return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
    });
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, FicheroEnvioTemporal::kEtapaEnlace) == 0) {
            escribir(nombre, otro);
            ArchivosEnvio::fijarAbrir([](const char* ruta, int flags) {
                if (QByteArrayView(ruta).endsWith("/160326.csb")) {
                    errno = EIO;
                    return -1;
                }
                return ::open(ruta, flags);
            });
        }
    };
    const QString aviso = intentarExportar(QStringLiteral("10~11~")).aviso;
    CExportImport::alPaso() = {};
    ArchivosEnvio::fijarAbrir(nullptr);
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    ASSERT_FALSE(aviso.isEmpty());
    ASSERT_EQ(leer(nombre), otro) << aviso.toStdString();
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(leer(nombre), otro) << luego.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    const QString ocupado = LoadResString(11544).arg(QDir::toNativeSeparators(nombre));
    for (const EnviosEnCurso::Fila& f : EnviosEnCurso::leer(*gdbDatos))
        EXPECT_EQ(f.motivo, ocupado) << luego.texto().toStdString();
    EXPECT_TRUE(luego.texto().contains(ocupado)) << luego.texto().toStdString();
    EXPECT_FALSE(luego.texto().contains(LoadResString(11517))) << luego.texto().toStdString();
    registradasUnaVez();
}

// Someone else gives the temporary file a second name (a backup tool's hard
// link) while the mark is there: whatever the recovery makes of it, the
// send is in one send file at most, never both named and marked, and the
// other name is left alone.
TEST_F(SondaMarcaEnlace, ATemporaryFileWithASecondNameElsewhereIsNeverSentTwice)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    const QString temporal = temporalEn(carpetaExport);
    ASSERT_FALSE(temporal.isEmpty());
    const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
    ASSERT_TRUE(QDir().mkpath(respaldo));
    const QString otroNombre = QDir(respaldo).filePath(QStringLiteral("envio.bak"));
    ASSERT_EQ(::link(QFile::encodeName(temporal).constData(), QFile::encodeName(otroNombre).constData()), 0);
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    const qsizetype nombrados = conElEnvio(carpetaExport).size();
    EXPECT_EQ(nombrados + marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(carpetaExport);
    EXPECT_EQ(leer(otroNombre), completo);
}

// As above, and the recovery that exchanges the send with that file (to
// look at what came out) is killed right after the exchange: the next one
// never takes the file that came out for a leftover, nor leaves the send
// under a name the clerk never agreed to give it.
TEST_F(SondaMarcaEnlace, ARecoveryKilledOnceItExchangedTheSendWithAFileAtTheClerksNameKeepsThatFile)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QString aviso = pendienteEnElEnlace(elegido);
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    const QByteArray suyo = QByteArrayLiteral("otro fichero del cajero\r\n");
    ASSERT_TRUE(escribir(elegido, suyo));
    cerrado();
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaIntercambiado));

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(leer(elegido), suyo) << luego.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport).size() + marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(carpetaExport);
}

// Between the stopped naming and the recovery the installation is moved,
// or its folders are reached by another path (a second mount): the mark
// goes with its file, the send is named once where its folder is now, and
// nothing of it is left.
class SondaMarcaEnlaceMudada : public SondaMarcaEnlace, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SondaMarcaEnlace::SetUp();
        otra = carpeta.file(QStringLiteral("otra"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(gobjConexion->closeConnection());
        if (GetParam()) {
            for (const char* n : {"datos", "export", "historico"})
                EXPECT_TRUE(QDir().rename(QDir(otra).filePath(QLatin1String(n)), carpeta.file(QLatin1String(n))));
        }
        QDir(otra).removeRecursively();
        gstrRutaBD = rutaBD;
        EXPECT_TRUE(gobjConexion->openConnection(rutaBD));
        gstrDirExportacion = carpetaExport;
        gstrDirHistorico = carpetaHist;
        SondaMarcaEnlace::TearDown();
    }
    QString otra;
};

TEST_P(SondaMarcaEnlaceMudada, ASendStoppedBeforeItsLinkIsNamedOnceWhereverItsFolderIsReached)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    cerrado();
    ASSERT_TRUE(QDir().mkpath(otra));
    const QString datos = QDir(otra).filePath(QStringLiteral("datos"));
    const QString e = QDir(otra).filePath(QStringLiteral("export"));
    const QString h = QDir(otra).filePath(QStringLiteral("historico"));
    const QString carpetaBD = QFileInfo(rutaBD).absolutePath();
    ASSERT_EQ(QFileInfo(carpetaBD).fileName(), QStringLiteral("datos"));
    ASSERT_TRUE(gobjConexion->closeConnection());
    if (GetParam()) {
        for (const char* n : {"datos", "export", "historico"})
            ASSERT_TRUE(QDir().rename(carpeta.file(QLatin1String(n)), QDir(otra).filePath(QLatin1String(n))));
    } else {
        ASSERT_TRUE(QFile::link(carpetaBD, datos));
        ASSERT_TRUE(QFile::link(carpetaExport, e));
        ASSERT_TRUE(QFile::link(carpetaHist, h));
    }
    gstrRutaBD = QDir(datos).filePath(QFileInfo(rutaBD).fileName());
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    gstrDirExportacion = e;
    gstrDirHistorico = h;

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(e), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    registradasUnaVez();
    sinRestos(e);
}

INSTANTIATE_TEST_SUITE_P(, SondaMarcaEnlaceMudada, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Moved" : "ReachedThroughAnotherPath");
                         });

} // namespace
