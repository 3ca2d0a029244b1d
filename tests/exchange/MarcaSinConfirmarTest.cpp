// The "no link yet" mark beside a send's temporary file, put back from a
// backup on a share that keeps no birth time: another node, the same bytes.
// Nothing tells it from the very mark the try left, so it proves nothing,
// and that doubt marks the send for the clerk to check with the bank; it
// is never left waiting for a look that cannot change.

#include "MarcaEnlaceFixture.h"
#include "EnviosEnCurso.h"
#include "PasosRecuperacion.h"
#include "TablaTextos.h"

#include <QFile>

namespace {

class MarcaSinConfirmar : public MarcaEnlaceFixture {};

TEST_F(MarcaSinConfirmar, AMarkPutBackOnAnotherNodeWithoutBirthsMarksTheSendAsDoubt)
{
    const QString respaldo = carpeta.file(QStringLiteral("respaldo"));
    ASSERT_TRUE(matadaEn(FicheroEnvioTemporal::kEtapaEnlazado,
                         {{QStringLiteral("ZVI_EXPORTAR_SIN_RENOMBRAR"), QStringLiteral("1")},
                          {QStringLiteral("ZVI_EXPORTAR_RESPALDO_EN"), QLatin1String(FicheroEnvioTemporal::kEtapaEnlace)},
                          {QStringLiteral("ZVI_EXPORTAR_RESPALDO"), respaldo}}));
    const QStringList marcas = entradas(respaldo).filter(QStringLiteral(".sinenlace"));
    ASSERT_EQ(marcas.size(), 1);
    const QString nombrado = QDir(carpetaExport).filePath(QStringLiteral("160326.csb"));
    ASSERT_EQ(leer(nombrado), completo);
    // The bank took it.
    ASSERT_TRUE(QFile::copy(nombrado, carpeta.file(QStringLiteral("banco.csb"))));
    ASSERT_TRUE(QFile::remove(nombrado));
    ASSERT_TRUE(QFile::copy(QDir(respaldo).filePath(marcas.at(0)), QDir(carpetaExport).filePath(marcas.at(0))));
    cerrado();

    FicheroEnvioTemporal::fijarIdentidadLeida([](const FicheroEnvioTemporal::Identidad& i) {
        return FicheroEnvioTemporal::Identidad{i.dispositivo, i.nodo, 0};
    });
    const RecuperacionEnvios luego = CExportImport::completarEnviosPendientes();
    FicheroEnvioTemporal::fijarIdentidadLeida({});
    EXPECT_EQ(conElEnvio(carpetaExport), QStringList()) << luego.texto().toStdString();
    EXPECT_EQ(enCurso(), 0) << luego.texto().toStdString();
    ASSERT_EQ(marcados(), 1) << luego.texto().toStdString();
    const auto filas = EnviosEnCurso::leer(*gdbDatos);
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas.at(0).motivo, LoadResString(recuperacion::MotivoMarcaSinConfirmar)) << luego.texto().toStdString();
    EXPECT_TRUE(luego.texto().contains(LoadResString(recuperacion::MotivoMarcaSinConfirmar)))
        << luego.texto().toStdString();
    registradasUnaVez();
}

} // namespace
