// Right before its link a naming in two steps sets its "no link yet" mark
// aside, removes it once linked, and puts the very mark back should the
// link fail where its row cannot say so. Here the naming stops between the
// setting aside and the link, right after the link, or the putting back
// fails; a backup puts a set-aside mark back, or an earlier try left one.
// Whatever happens, a remittance is in one send file at most (the one the
// bank took counts), a send ends named or marked, never both, and no mark
// outlives its send.

#include "BaseDatos.h"
#include "MarcaEnlaceFixture.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

const QString kMarca = QStringLiteral(".sinenlace");
const QString kApartada = QStringLiteral(".sinenlace.apartada");

QString g_carpetaExport;

/// A link into the send folder refused for want of a right, once what
/// stands where the set-aside mark would be put back is a folder that is
/// not empty: the put-back's rename answers an error.
int enlaceVedadoSinReponer(const char* origen, const char* destino)
{
    if (QFileInfo(QFile::decodeName(destino)).absolutePath() != g_carpetaExport)
        return ::link(origen, destino);
    const QString marca = QFile::decodeName(origen) + kMarca;
    QDir().mkpath(marca + QStringLiteral("/dentro"));
    errno = EACCES;
    return -1;
}

class SondaMarcaApartada : public MarcaEnlaceFixture {
protected:
    void TearDown() override
    {
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        sql("DROP TRIGGER IF EXISTS temp.etapa_sin_escribir");
        MarcaEnlaceFixture::TearDown();
    }
    /// The naming of the send in `c` stopped right after it set its mark
    /// aside, as the naming does it: the mark renamed. False when there was
    /// no one mark to set aside.
    static bool apartarComoElNombrado(const QString& c)
    {
        const QString temporal = temporalEn(c);
        if (temporal.isEmpty() || !QFileInfo::exists(temporal + kMarca))
            return false;
        return ::rename(QFile::encodeName(temporal + kMarca).constData(),
                        QFile::encodeName(temporal + kApartada).constData())
               == 0;
    }
    /// The send of 10 and 11 exported by a link that is refused, the
    /// stage's clearing that cannot be written, the set-aside mark that
    /// cannot be put back, and the take-back that cannot lock: pending,
    /// nothing named, the mark aside. What the export said.
    QString pendienteSinReponer()
    {
        MsgBox::setStrict(false);
        FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        g_carpetaExport = QFileInfo(carpetaExport).absoluteFilePath();
        FicheroEnvioTemporal::fijarEnlazar(&enlaceVedadoSinReponer);
        sql("CREATE TEMP TRIGGER etapa_sin_escribir BEFORE UPDATE ON EnviosEnCurso "
            "WHEN OLD.Etapa = 'enlace' AND IFNULL(NEW.Etapa, '') = '' "
            "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
        BaseRetenida otra(rutaBD, clave());
        bool fallido = false;
        CExportImport::alPaso() = [&](const char* paso) {
            // Another workstation holds the database as the send is to be
            // taken back.
            if (std::strcmp(paso, "fallido") == 0) {
                fallido = true;
                otra.tomar();
            }
        };
        const Intento i = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        otra.soltar();
        sql("DROP TRIGGER IF EXISTS temp.etapa_sin_escribir");
        FicheroEnvioTemporal::fijarEnlazar(nullptr);
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        const QString temporal = temporalEn(carpetaExport);
        EXPECT_FALSE(temporal.isEmpty()) << i.aviso.toStdString();
        EXPECT_TRUE(QFileInfo::exists(temporal + kApartada)) << i.aviso.toStdString();
        // What kept the mark from coming back goes.
        EXPECT_TRUE(QFileInfo(temporal + kMarca).isDir());
        EXPECT_TRUE(QDir(temporal + kMarca).removeRecursively());
        EXPECT_TRUE(fallido);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << i.aviso.toStdString();
        return i.aviso;
    }
    /// The bank's view of the send, the file it took (`alBanco`) counted:
    /// 10 and 11 recorded once, in one send file at most, never both in a
    /// send file and marked; once nothing is in progress, named or marked,
    /// and neither a mark nor a temporary file left in `c`.
    void unaVezComoMucho(const QString& c, const QString& dicho, bool alBanco = false)
    {
        const qsizetype nombrados = conElEnvio(c).size();
        EXPECT_LE(nombrados + (alBanco ? 1 : 0), 1) << dicho.toStdString();
        EXPECT_FALSE(nombrados > 0 && marcados() > 0) << dicho.toStdString();
        EXPECT_LE(marcados(), 1) << dicho.toStdString();
        registradasUnaVez();
        if (enCurso() == 0) {
            EXPECT_EQ(nombrados + marcados() + (alBanco && marcados() == 0 ? 1 : 0), 1) << dicho.toStdString();
            sinRestos(c);
        }
    }
};

// Killed between the mark's setting aside and the link, in the export's
// own naming or in the naming of a recovery: without the mark the recovery
// cannot tell a send never linked from one named and taken away; it marks
// it or leaves it pending, and never names it a second time.
struct Naming {
    const char* nombre;
    bool recuperacion;
};
void PrintTo(const Naming& n, std::ostream* os) { *os << n.nombre; }

class SondaMarcaApartadaMatada : public SondaMarcaApartada, public ::testing::WithParamInterface<Naming> {};

TEST_P(SondaMarcaApartadaMatada, KilledBetweenTheSetAsideAndTheLinkTheSendIsNeverNamedTwice)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    if (GetParam().recuperacion) {
        const QString aviso = pendienteEnElEnlace();
        ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
        cerrado();
    }
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlace,
                         {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList());
    ASSERT_TRUE(apartarComoElNombrado(carpetaExport));
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    unaVezComoMucho(carpetaExport, luego.texto());
    // Tried again, it stays as it was decided.
    const RecuperacionEnvios otraVez = CExportImport::completarEnviosPendientes();
    unaVezComoMucho(carpetaExport, luego.texto() + QStringLiteral(" / ") + otraVez.texto());
}

INSTANTIATE_TEST_SUITE_P(, SondaMarcaApartadaMatada,
                         ::testing::Values(Naming{"InTheExport", false}, Naming{"InTheRecovery", true}),
                         [](const ::testing::TestParamInfo<Naming>& i) { return std::string(i.param.nombre); });

// Killed right after the link, before the set-aside mark went: the send
// file goes to the bank (copied, then removed), and a backup taken while
// the mark stood aside puts it back under the mark's name, or it is left
// aside as it was. The send is in the one file the bank took: never named
// again.
TEST_F(SondaMarcaApartada, ASetAsideMarkPutBackAfterItsLinkWentToTheBankNeverNamesTheSendAgain)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    for (const bool deRespaldo : {false, true}) {
        SCOPED_TRACE(deRespaldo ? "a backup puts the mark back" : "the mark stays aside");
        vaciar();
        ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlace,
                             {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));
        ASSERT_TRUE(apartarComoElNombrado(carpetaExport));
        const QString temporal = temporalEn(carpetaExport);
        const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
        // The link the child was about to make.
        ASSERT_EQ(::link(QFile::encodeName(temporal).constData(), QFile::encodeName(nombrado).constData()), 0);
        const QString respaldo = carpeta.file(QStringLiteral("respaldo.apartada"));
        QFile::remove(respaldo);
        ASSERT_TRUE(QFile::copy(temporal + kApartada, respaldo));
        // The bank takes it.
        ASSERT_EQ(leer(nombrado), completo);
        ASSERT_TRUE(QFile::remove(nombrado));
        if (deRespaldo) {
            ASSERT_TRUE(QFile::copy(respaldo, temporal + kMarca));
        }
        cerrado();

        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
        unaVezComoMucho(carpetaExport, luego.texto(), true);
    }
}

// The link refused, the stage's clearing that cannot be written, and the
// set-aside mark that cannot be put back (its rename answers an error):
// the row says a link was under way and no mark says otherwise. No file
// ever had the send's name: the recovery names it once or marks it, never
// both, never twice.
TEST_F(SondaMarcaApartada, APutBackThatFailsNeverLeadsToASendNamedTwice)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    QString aviso;
    ASSERT_NO_FATAL_FAILURE(aviso = pendienteSinReponer());
    EXPECT_FALSE(aviso.isEmpty());
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    const QString dicho = aviso + QStringLiteral(" / ") + luego.texto();
    unaVezComoMucho(carpetaExport, dicho);
    const RecuperacionEnvios otraVez = CExportImport::completarEnviosPendientes();
    unaVezComoMucho(carpetaExport, dicho + QStringLiteral(" / ") + otraVez.texto());
}

// As above: the clerk who heard the send will be completed never hears
// next that it may have been sent. On disk the send looks as one named and
// taken away, so the recovery rightly marks it; the export, which saw the
// put-back fail, cannot promise its completion: it tells him the send may
// be marked, and to check with the bank then.
TEST_F(SondaMarcaApartada, AClerkToldASendWillBeCompletedIsNeverToldItMayHaveBeenSent)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    QString aviso;
    ASSERT_NO_FATAL_FAILURE(aviso = pendienteSinReponer());
    cerrado();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    const QString dicho = aviso + QStringLiteral(" / ") + luego.texto();
    EXPECT_FALSE(aviso.contains(QStringLiteral("se completará")) && !luego.sinFichero.isEmpty())
        << dicho.toStdString();
    EXPECT_TRUE(luego.sinFichero.isEmpty() || aviso.contains(QStringLiteral("compruebe con el banco")))
        << dicho.toStdString();
    unaVezComoMucho(carpetaExport, dicho);
}

// A set-aside mark left by an earlier try (or put back from a backup) is
// there when the recovery names the send by link and sets its own mark
// aside: the send is named once, not marked, and neither mark is left.
TEST_F(SondaMarcaApartada, ASetAsideMarkOfAnEarlierTryIsReplacedAndLeftNowhere)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    const QString temporal = temporalEn(carpetaExport);
    ASSERT_FALSE(temporal.isEmpty());
    ASSERT_TRUE(QFile::copy(temporal + kMarca, temporal + kApartada));
    cerrado();

    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    unaVezComoMucho(carpetaExport, luego.texto());
}

// The recovery's own naming by link killed between the setting aside and
// the link; the installation's folders are then reached by another path
// (a second mount): never named twice there either, nothing left.
class SondaMarcaApartadaOtraRuta : public SondaMarcaApartada {
protected:
    void SetUp() override
    {
        SondaMarcaApartada::SetUp();
        otra = carpeta.file(QStringLiteral("otra"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(gobjConexion->closeConnection());
        QDir(otra).removeRecursively();
        gstrRutaBD = rutaBD;
        EXPECT_TRUE(gobjConexion->openConnection(rutaBD));
        gstrDirExportacion = carpetaExport;
        gstrDirHistorico = carpetaHist;
        SondaMarcaApartada::TearDown();
    }
    QString otra;
};

TEST_F(SondaMarcaApartadaOtraRuta, ARecoveryKilledBetweenTheSetAsideAndTheLinkIsNeverNamedTwiceThroughAnotherPath)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString aviso = pendienteEnElEnlace();
    ASSERT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
    cerrado();
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlace,
                         {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));
    ASSERT_TRUE(apartarComoElNombrado(carpetaExport));
    cerrado();

    ASSERT_TRUE(QDir().mkpath(otra));
    const QString datos = QDir(otra).filePath(QStringLiteral("datos"));
    const QString e = QDir(otra).filePath(QStringLiteral("export"));
    const QString h = QDir(otra).filePath(QStringLiteral("historico"));
    ASSERT_TRUE(gobjConexion->closeConnection());
    ASSERT_TRUE(QFile::link(QFileInfo(rutaBD).absolutePath(), datos));
    ASSERT_TRUE(QFile::link(carpetaExport, e));
    ASSERT_TRUE(QFile::link(carpetaHist, h));
    gstrRutaBD = QDir(datos).filePath(QFileInfo(rutaBD).fileName());
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    gstrDirExportacion = e;
    gstrDirHistorico = h;

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    unaVezComoMucho(e, luego.texto());
    const RecuperacionEnvios otraVez = CExportImport::completarEnviosPendientes();
    unaVezComoMucho(e, luego.texto() + QStringLiteral(" / ") + otraVez.texto());
}

} // namespace
