// The history folder reached by another path (a link to it) between sends:
// a copy's name that a row still names is not given to the next send.

#include "ExportacionHijasFixture.h"
#include "VariablesGlobales.h"

#include <QTemporaryDir>

namespace {

class SondaCopiaOtraRuta : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        gstrDirHistorico = carpetaHist;
        ExportacionConHijas::TearDown();
    }
};

TEST_F(SondaCopiaOtraRuta, ACopyNameARowStillNamesIsNotGivenAgainThroughALinkToItsFolder)
{
    // An earlier send whose copy was deleted by hand; its row stays.
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const QString anterior = QFileInfo(ficheroHist).fileName();
    ASSERT_TRUE(QFile::remove(ficheroHist));
    ASSERT_TRUE(QFile::remove(ficheroExport));

    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    const QString enlace = QDir(otra.path()).filePath(QStringLiteral("historico"));
    ASSERT_TRUE(QFile::link(carpetaHist, enlace));
    gstrDirHistorico = enlace;
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_NE(QFileInfo(ficheroHist).fileName(), anterior);
}

} // namespace
