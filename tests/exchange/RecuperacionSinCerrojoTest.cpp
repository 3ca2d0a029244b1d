// A recovery gives a name only under its row's lock: while another
// workstation holds the database, a send named from here could still be
// ended there as not confirmed, and be both named and marked. It changes
// nothing then, tells the send pending, and the next recovery finishes it.

#include "BaseDatos.h"
#include "ExportacionHijasFixture.h"

#include <cstring>
#include <memory>

namespace {

class RecuperacionSinCerrojo : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        CExportImport::alPaso() = nullptr;
        ExportacionConHijas::TearDown();
    }
};

TEST_F(RecuperacionSinCerrojo, ARecoveryThatCannotLockItsRowNamesNothingAndIsTriedAgain)
{
    ASSERT_TRUE(matadaEn("registrado"));
    // A lock is met soon.
    ASSERT_NO_FATAL_FAILURE(esperaCorta());
    // Another workstation takes the write lock once the send is claimed.
    std::unique_ptr<BaseDatos> otra;
    CExportImport::alPaso() = [&](const char* paso) {
        if (std::strcmp(paso, "reclamada") != 0 || otra)
            return;
        otra = BaseDatos::abrir(rutaBD, clave());
        otra->ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    };
    const RecuperacionEnvios hecho = CExportImport::completarEnviosPendientes();
    CExportImport::alPaso() = nullptr;
    ASSERT_NE(otra, nullptr);
    // What has a name while the other workstation may still end the send.
    const QStringList enviados = visibles(carpetaExport);
    const QStringList copias = visibles(carpetaHist);
    otra->ejecutar(QStringLiteral("ROLLBACK"));
    otra.reset();

    EXPECT_EQ(enviados, QStringList()) << hecho.texto().toStdString();
    EXPECT_EQ(copias, QStringList());
    EXPECT_TRUE(hecho.terminados.isEmpty()) << hecho.texto().toStdString();
    EXPECT_TRUE(hecho.sinFichero.isEmpty());
    EXPECT_EQ(hecho.pendientes.size(), 1) << hecho.texto().toStdString();
    EXPECT_EQ(enCurso(), 1);
    EXPECT_EQ(marcados(), 0);

    // Tried again, it is finished.
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    EXPECT_EQ(luego.terminados.size(), 1) << luego.texto().toStdString();
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_EQ(visibles(carpetaHist).size(), 1);
    EXPECT_EQ(enCurso(), 0);
    EXPECT_EQ(marcados(), 0);
}

} // namespace
