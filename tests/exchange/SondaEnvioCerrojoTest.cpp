// Another workstation holds the database while this export names its files:
// the send reaches the bank once, nothing is both named and marked, and the
// clerk's own file is never lost.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "FicheroEnvioTemporal.h"
#include "OtroPuesto.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace {

int sinIntercambioSonda(const char*, const char*)
{
    errno = EINVAL;
    return -1;
}

class SondaEnvioCerrojo : public ExportacionConHijas {
protected:
    /// The send of 10 and 11 to the clerk's own name `elegido`, another
    /// workstation taking the database as the send is to take that name;
    /// what the export said in `aviso`.
    void sobreElSuyoConLaBaseTomada(const QString& elegido, QString& aviso)
    {
        BaseRetenida otra(rutaBD, clave());
        bool tomada = false;
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::strcmp(paso, "sustituir") == 0 && !tomada) {
                tomada = true;
                otra.tomar();
            }
        };
        aviso = exportarSobreElSuyo(QStringLiteral("10~11~"), elegido);
        CExportImport::alPaso() = {};
        otra.soltar();
        ASSERT_TRUE(tomada);
    }
};

// The lock is held by another workstation as the send is to take the
// clerk's own chosen name (his file to be moved aside): his file stays or is
// given back, the send is pending, and later named once under his name.
TEST_F(SondaEnvioCerrojo, LockHeldAtTheClerksChosenNameGivesHisFileBackAndNamesTheSendOnceLater)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    ASSERT_TRUE(escribir(elegido, suyo));
    FicheroEnvioTemporal::fijarIntercambiar(&sinIntercambioSonda);
    QString aviso;
    ASSERT_NO_FATAL_FAILURE(sobreElSuyoConLaBaseTomada(elegido, aviso));

    EXPECT_EQ(leer(elegido), suyo) << aviso.toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << aviso.toStdString();
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(enCurso(), 1) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);
    EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("envio.csb")}) << luego.texto().toStdString();
    EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".aparte")), QStringList());
}

// As above, the send then ended as not confirmed from another workstation:
// the clerk's file keeps its name and content, no send file is named.
TEST_F(SondaEnvioCerrojo, LockHeldAtTheClerksChosenNameThenEndedElsewhereLeavesHisFile)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString elegido = QDir(carpetaExport).filePath(QStringLiteral("envio.csb"));
    const QByteArray suyo = QByteArrayLiteral("el fichero del cajero\r\n");
    ASSERT_TRUE(escribir(elegido, suyo));
    FicheroEnvioTemporal::fijarIntercambiar(&sinIntercambioSonda);
    QString aviso;
    ASSERT_NO_FATAL_FAILURE(sobreElSuyoConLaBaseTomada(elegido, aviso));
    EXPECT_EQ(leer(elegido), suyo) << aviso.toStdString();
    ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave())) << aviso.toStdString();
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIntercambiar(nullptr);
    EXPECT_EQ(leer(elegido), suyo) << luego.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".aparte")), QStringList());
}

// The lock is lost once the copy is named and before the send file is: the
// clerk then ends the send as not confirmed from another workstation. The
// send file must never be named after that, and the send is marked.
TEST_F(SondaEnvioCerrojo, LockLostBetweenCopyAndSendThenEndedElsewhereNeverNamesTheSend)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    BaseRetenida otra(rutaBD, clave());
    bool tomada = false;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "copia") == 0 && !tomada) {
            tomada = true;
            otra.tomar();
        }
    };
    MsgBox::setStrict(false);
    const auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
    CExportImport::alPaso() = {};
    otra.soltar();
    ASSERT_TRUE(tomada);

    if (r) {
        // Told written: the send file must exist, and the row must be gone.
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1);
        EXPECT_EQ(enCurso(), 0);
        return;
    }
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << aviso.toStdString();
    EXPECT_EQ(enCurso(), 1) << aviso.toStdString();
    ASSERT_TRUE(terminarEnOtroPuesto(rutaBD, clave()));
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    // A second recovery names nothing either.
    const RecuperacionEnvios otraVez = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << otraVez.texto().toStdString();
}

// The lock is held just as a two-step (link) naming starts on a file system
// without rename-noreplace: the send ends in one file, never both named and
// marked, nothing left pending.
class SondaEnlace : public SondaEnvioCerrojo {
protected:
    void probar(const char* pasoTomada)
    {
        ASSERT_NO_FATAL_FAILURE(esperaCorta());
        MsgBox::setStrict(false);
        FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
        BaseRetenida otra(rutaBD, clave());
        bool tomada = false;
        bool retenida = false;
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::strcmp(paso, pasoTomada) == 0 && !tomada) {
                tomada = true;
                try {
                    otra.tomar();
                    retenida = true;
                } catch (const Failure&) {
                }
            }
        };
        Intento intento;
        try {
            intento = intentarExportar(QStringLiteral("10~11~"));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the export threw past its own handling: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the export threw something unknown";
        }
        const auto& r = intento.totales;
        const QString aviso = intento.aviso;
        CExportImport::alPaso() = {};
        try {
            otra.soltar();
        } catch (const Failure&) {
        }
        EXPECT_TRUE(tomada);
        if (!retenida)
            GTEST_SKIP() << "the database could not be held at that step";
        EXPECT_EQ(QFileInfo::exists(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))), r.has_value())
            << "send file named vs told written; told: " << aviso.toStdString();

        if (r) {
            EXPECT_EQ(conElEnvio(carpetaExport).size(), 1) << aviso.toStdString();
        } else {
            EXPECT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << aviso.toStdString();
        }
        EXPECT_EQ(marcados(), 0) << "after the export: " << aviso.toStdString();
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        RecuperacionEnvios luego;
        try {
            luego = CExportImport::completarEnviosPendientes();
        } catch (const Failure& f) {
            ADD_FAILURE() << "the recovery threw: " << f.description().toStdString();
        }
        FicheroEnvioTemporal::fijarRenombrar(nullptr);
        EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
        EXPECT_EQ(conElEnvio(carpetaExport).size(), 1) << aviso.toStdString() << " / " << luego.texto().toStdString();
        EXPECT_EQ(entradas(carpetaExport).filter(QStringLiteral(".sinenlace")), QStringList());
    }
};

// Told pending: nothing was linked, and the recovery names it once.
TEST_F(SondaEnlace, LockHeldAsTheLinkIsAboutToBeMadeEndsInOneSendFile)
{
    probar(FicheroEnvioTemporal::kEtapaEnlace);
}

TEST_F(SondaEnlace, LockHeldOnceTheLinkIsMadeEndsInOneSendFile)
{
    probar(FicheroEnvioTemporal::kEtapaEnlazado);
}

// A naming stopped before its link, as above; the program closed, the next
// naming links and is killed before the temporary name goes, and the bank's transfer takes the
// file away to another disk: what the first try left never makes it a send
// to name again.
TEST_F(SondaEnlace, AnEarlierTryStoppedBeforeItsLinkNeverNamesASendLinkedSince)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    MsgBox::setStrict(false);
    FicheroEnvioTemporal::fijarRenombrar(&sinNoReemplazo);
    {
        BaseRetenida otra(rutaBD, clave());
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::strcmp(paso, FicheroEnvioTemporal::kEtapaEnlace) == 0)
                otra.tomar();
        };
        const Intento intento = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        otra.soltar();
        ASSERT_FALSE(intento.totales.has_value());
        ASSERT_TRUE(intento.aviso.contains(QStringLiteral("queda pendiente"))) << intento.aviso.toStdString();
    }
    FicheroEnvioTemporal::fijarRenombrar(nullptr);
    // The program closed since.
    gdbDatos->ejecutar(QStringLiteral("UPDATE EnviosEnCurso SET Reclamado = ''"));
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlazado, {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")}}));
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    ASSERT_TRUE(QFile::remove(nombrado));

    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(marcados(), 1) << luego.texto().toStdString();
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
}

} // namespace
