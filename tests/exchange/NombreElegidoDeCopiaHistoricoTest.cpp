// A history row keeps the name of its copy even once the file has gone: a
// new send under that name would be shown, in the history window, as the
// earlier send's copy. A name the clerk types for his send file is no
// exception.

#include "EnvioFixture.h"
#include "MsgBox.h"
#include "TablaTextos.h"

#include <QFileInfo>

namespace {

class NombreElegidoDeCopiaHistorico : public EnvioTest {
protected:
    void SetUp() override
    {
        EnvioTest::SetUp();
        cliente(QStringLiteral("CLI"), QStringLiteral("Nombre"));
        cuenta(1, QStringLiteral("00491500051234567890"), QStringLiteral("CLI"), QStringLiteral("ES45"));
        remesa(10, QStringLiteral("Remesa A"), QStringLiteral("ZVT"));
        talon({.id = 101, .remesa = 10, .cuenta = 1, .numDoc = QStringLiteral("123")});
        remesa(11, QStringLiteral("Remesa B"), QStringLiteral("ZVT"));
        talon({.id = 111, .remesa = 11, .cuenta = 1, .numDoc = QStringLiteral("456")});
    }
};

// Remittance 10 was sent; its history copy was taken from the history
// folder since, its row stays. He generates remittance 11 and types the
// copy's old path as his send file's name.
TEST_F(NombreElegidoDeCopiaHistorico, TheCopyNameAHistoryRowStillNamesIsNotGivenToHisSendFile)
{
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString copia = ficheroHist;
    ASSERT_TRUE(QFileInfo::exists(copia));
    ASSERT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Historicos WHERE Descripcion = ?"), {copia})
                  .value(0)
                  .toLongLong(),
              1);
    ASSERT_TRUE(QFile::remove(copia));
    ASSERT_TRUE(QFile::remove(ficheroExport));

    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_FALSE(exportar(QStringLiteral("11~"), false, copia, true).has_value());
    EXPECT_FALSE(QFileInfo::exists(copia)) << "his send file took the name the earlier send's history row names";
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().at(0).text, LoadResString(11082) + QStringLiteral("\r\n") + copia + QStringLiteral("\r\n")
                                      + LoadResString(11589));
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Historicos")).value(0).toLongLong(), 1)
        << "only the earlier send recorded";
}

} // namespace
