// Whether a new send may start is read from the journal itself, after the
// Generar's own recovery: a send of this database that it could not settle,
// whatever kept it so, holds the export back, told, and nothing is sent
// twice.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"
#include "OtroPuesto.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>
#include <memory>

namespace {

class EnvioSinAsentar : public ExportacionConHijas {};

TEST_F(EnvioSinAsentar, ASendTheRecoveryLeftPendingWithTheDatabaseHeldStopsTheExportOfTheSameRemittances)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // A lock is met soon.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    // Another workstation takes the write lock once this Generar's recovery
    // has claimed the send, and lets it go as soon as a new send file would
    // be written: the recovery cannot settle the send, an export could.
    BaseRetenida otra(rutaBD, clave());
    bool tomada = false;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "reclamada") == 0 && !tomada) {
            tomada = true;
            otra.tomar();
        } else if (std::strcmp(paso, "escrito") == 0) {
            otra.soltar();
        }
    };
    const auto sinPaso = qScopeGuard([] { CExportImport::alPaso() = {}; });
    MsgBox::setStrict(false);
    auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
    CExportImport::alPaso() = {};
    otra.soltar();
    ASSERT_TRUE(tomada);

    EXPECT_FALSE(r.has_value()) << "written again as " << ficheroExport.toStdString();
    EXPECT_EQ(aviso, QString());
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(marcados(), 0);
    // Told: pending, and that no send file was made for it.
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.contains(QStringLiteral("queda pendiente"))) << shown().at(0).text.toStdString();
    EXPECT_TRUE(shown().at(0).text.endsWith(LoadResString(11514))) << shown().at(0).text.toStdString();
    EXPECT_TRUE(controles.incidencias.contains(LoadResString(11514)));

    // With the database free the next Generar finishes that send, under the
    // first name, and does not write its remittances again.
    std::optional<CExportImport::TotalesExportacion> otraVez;
    try {
        otraVez = exportar(QStringLiteral("10~11~"));
    } catch (const Failure& f) {
        aviso = f.description();
    }
    EXPECT_FALSE(otraVez.has_value());
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(enviosDe(10), 1);
    EXPECT_EQ(enviosDe(11), 1);
    EXPECT_EQ(enCurso(), 0);
}

// Another workstation holds the database while a live export names its
// files: nothing may be named that its row cannot say was, or the clerk who
// moves the send file to the bank's folder would see it marked as having no
// send file. Whatever the export told, once he has moved what he was told
// was written and a recovery ran, the send is in one file, told done, and
// nothing is marked.
TEST_F(EnvioSinAsentar, ASendNamedWhileAnotherWorkstationHeldTheDatabaseIsNeverMarkedOnceMovedAway)
{
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    const QString banco = QFileInfo(carpetaExport).dir().filePath(QStringLiteral("banco"));
    for (const char* pasoTomada : {"registrado", "copia"}) {
        SCOPED_TRACE(pasoTomada);
        vaciar();
        QDir(banco).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(banco));
        MsgBox::reset();
        MsgBox::setStrict(false);
        BaseRetenida otra(rutaBD, clave());
        CExportImport::alPaso() = [&](const char* paso) {
            if (std::strcmp(paso, pasoTomada) == 0)
                otra.tomar();
        };
        const auto sinPaso = qScopeGuard([] { CExportImport::alPaso() = {}; });
        const auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
        CExportImport::alPaso() = {};
        otra.soltar();

        if (r) {
            // Told written: he takes it to the bank.
            ASSERT_TRUE(QFile::rename(ficheroExport, QDir(banco).filePath(QFileInfo(ficheroExport).fileName())));
        } else {
            // Told pending, with its files, to be finished: nothing named.
            EXPECT_TRUE(aviso.contains(QStringLiteral("queda pendiente"))) << aviso.toStdString();
            EXPECT_EQ(conElEnvio(carpetaExport), QStringList());
        }
        const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
        EXPECT_EQ(marcados(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
        EXPECT_EQ(enviosDe(10), 1);
        EXPECT_EQ(enviosDe(11), 1);
        EXPECT_EQ(conElEnvio(carpetaExport).size() + conElEnvio(banco).size(), 1)
            << aviso.toStdString() << " / " << luego.texto().toStdString();
        if (!r) {
            EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
        }
    }
}

// Another workstation's send of 10 and 11 that will never be finished: his
// Yes in this Generar ends it, as the question says, and the new send of the
// same remittances is written.
TEST_F(EnvioSinAsentar, HisYesToEndAnotherWorkstationsSendLetsThisGenerarSendItsRemittances)
{
    ASSERT_TRUE(matadaEn("registrado"));
    sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
        "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Equipo = 'caja-2', "
        "Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 4242 99'");
    MsgBox::setStrict(false);
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(LoadResString(11593).arg(
            QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"))))
            << s.text.toStdString();
        return vb::vbYes;
    });
    auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
    EXPECT_TRUE(r.has_value()) << aviso.toStdString();
    EXPECT_EQ(aviso, QString());
    EXPECT_EQ(marcados(), 1);
    EXPECT_EQ(enCurso(), 0);
    // The one he ended, to be checked with the bank, and the new one.
    EXPECT_EQ(enviosDe(10), 2);
    EXPECT_EQ(enviosDe(11), 2);
    EXPECT_EQ(visibles(carpetaExport).size(), 1) << visibles(carpetaExport).join(QLatin1Char(' ')).toStdString();
}

} // namespace
