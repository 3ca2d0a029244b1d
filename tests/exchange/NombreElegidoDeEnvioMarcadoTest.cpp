// The clerk checks with the bank about a send marked as having no send file
// by the name it was written under, and the bank knows a send by its file's
// name alone. A name he types himself for a new send is no exception.

#include "EnvioFixture.h"
#include "EnvioEnCursoPrueba.h"
#include "MsgBox.h"
#include "TablaTextos.h"

#include <QDir>
#include <QFileInfo>

namespace {

class NombreElegidoDeEnvioMarcado : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("123")});
    }
    void generarCon(const QString& donde);
};

// A send of an earlier remittance was written under 160326.csb and marked:
// its file went from its folder. He then generates remittance 10 and types
// 160326.csb as its file's name.
void NombreElegidoDeEnvioMarcado::generarCon(const QString& donde)
{
    EnviosEnCurso::Fila marcada =
        filaDeEnvio(QStringLiteral("marcada"), 999, QStringLiteral("77"), QStringLiteral("Remesa anterior"));
    marcada.copia = carpeta.file(QStringLiteral("otro-historico/hist160326.csb"));
    marcada.carpeta = carpetaExport;
    marcada.raiz = QStringLiteral("160326");
    marcada.extension = QStringLiteral(".csb");
    marcada.envio = carpetaExport + QStringLiteral("/160326.csb");
    marcada.etapa = QString::fromLatin1(EnviosEnCurso::kMarcado);
    marcada.motivo = QStringLiteral("sin fichero");
    apuntarEnvioEnCurso(marcada, rutaBD);

    ASSERT_TRUE(QDir().mkpath(donde));
    const QString elegido = donde + QStringLiteral("/160326.csb");
    ASSERT_FALSE(QFileInfo::exists(elegido));
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(exportar(QStringLiteral("10~"), false, elegido, true).has_value());
    EXPECT_FALSE(QFileInfo::exists(elegido)) << "a new send file took the marked send's name";
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, LoadResString(11082) + QStringLiteral("\r\n") + elegido
                                      + QStringLiteral("\r\n") + LoadResString(11588));
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Historicos")).value(0).toLongLong(), 0)
        << "nothing recorded as sent";
}

TEST_F(NombreElegidoDeEnvioMarcado, InTheFolderItWasWrittenIn)
{
    generarCon(carpetaExport);
}

TEST_F(NombreElegidoDeEnvioMarcado, InAnotherFolder)
{
    generarCon(carpeta.file(QStringLiteral("banco")));
}

} // namespace
