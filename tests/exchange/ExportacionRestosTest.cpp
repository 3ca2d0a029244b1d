// What exports cut short by a kill leave, and what the next export does with
// it: temporary files of sends never recorded go, unless a running export
// still holds them; a send recorded without its send file gets it, once.
// The killed exports run in child processes (ExportacionHija, beside the
// kill tests), stopped for good at one step of their completion.

#include "ExportacionHijasFixture.h"
#include "FrmHistorico.h"
#include "HistoricoPrueba.h"
#include "fpSpread.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>

#include <cstring>
#include <memory>

namespace {

class ExportacionRestos : public ExportacionConHijas {};

TEST_F(ExportacionRestos, AKilledExportsTemporaryFilesGoAtTheNextExportButNotThoseOfARunningOne)
{
    QProcess* corriendo = detenidaEn("escrito");
    ASSERT_NE(corriendo, nullptr);
    ASSERT_TRUE(matadaEn("escrito"));
    ASSERT_EQ(temporales(carpetaExport).size(), 2);
    ASSERT_EQ(temporales(carpetaHist).size(), 2);

    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    // The running export's files are still there; the killed one's went.
    EXPECT_EQ(temporales(carpetaExport).size(), 1);
    EXPECT_EQ(temporales(carpetaHist).size(), 1);
    EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    EXPECT_TRUE(mismosBytes(leer(ficheroHist), leer(ficheroExport)));

    corriendo->kill();
    corriendo->waitForFinished();
    ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
    EXPECT_EQ(temporales(carpetaExport), QStringList());
    EXPECT_EQ(temporales(carpetaHist), QStringList());
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 0);
}

TEST_F(ExportacionRestos, ASendRecordedWithoutItsFileGetsItOnceAtTheNextExport)
{
    struct Caso {
        const char* nombre;
        const char* paso;
        bool sinTemporal; // taken away before its copy had its name
    };
    const Caso casos[] = {
        {"from its temporary file", "registrado", false},
        {"from its history copy", "registrado", true},
        {"already named", "nombrado", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const QString& d : {carpetaExport, carpetaHist})
            for (const QString& n : entradas(d))
                QFile::remove(QDir(d).filePath(n));
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        sql("UPDATE Remesas SET FEmision = NULL");

        ASSERT_TRUE(matadaEn(c.paso));
        ASSERT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa IN (10, 11)"), 2);
        if (c.sinTemporal) {
            for (const QString& n : temporales(carpetaExport))
                ASSERT_TRUE(QFile::remove(QDir(carpetaExport).filePath(n)));
        }

        // The clerk is told of a send the export finished, and of one that
        // an export killed before it told anyone had named.
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().at(0).text.contains(QStringLiteral("160326.csb"))) << shown().at(0).text.toStdString();
        // The recorded send has its file under the name it would have
        // taken, and the new send the next one.
        EXPECT_EQ(visibles(carpetaExport), (QStringList{"160326.csb", "1603261.csb"}));
        EXPECT_TRUE(mismosBytes(leer(QDir(carpetaExport).filePath(QStringLiteral("160326.csb"))), completo));
        EXPECT_EQ(QFileInfo(ficheroExport).fileName(), QStringLiteral("1603261.csb"));
        EXPECT_EQ(temporales(carpetaExport), QStringList());
        EXPECT_EQ(temporales(carpetaHist), QStringList());

        // Only once.
        ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
        EXPECT_EQ(visibles(carpetaExport), (QStringList{"160326.csb", "1603261.csb", "1603262.csb"}));
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa IN (12, 13)");
    }
}

TEST_F(ExportacionRestos, ASendThatCannotGetItsFileIsMarkedInTheHistoryList)
{
    ASSERT_TRUE(matadaEn("registrado"));
    const QString copia = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Historicos")).value(0).toString();
    // Neither its temporary file nor its copy, not named yet, is left to
    // make it from.
    for (const QString& c : {carpetaExport, carpetaHist})
        for (const QString& n : temporales(c))
            ASSERT_TRUE(QFile::remove(QDir(c).filePath(n)));

    MsgBox::nextAnswer(vb::vbOK);
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().at(0).text.contains(QStringLiteral("aparece en naranja"))) << shown().at(0).text.toStdString();
    // Not under the name the marked send would have taken.
    EXPECT_EQ(visibles(carpetaExport), QStringList{QStringLiteral("1603261.csb")});

    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    unaFilaEnNaranja(w, copia);
    EXPECT_EQ(FrmHistorico::colorSinEnvio(), QColor(0xC0, 0x60, 0x00));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblSinEnvio"))->text(),
              QStringLiteral("En naranja, los envíos registrados que pueden no haber llegado a tener fichero de "
                             "envío."));

    // A send of the same day that has its file is not marked.
    FrmHistorico otra(12);
    otra.show();
    QApplication::processEvents();
    EXPECT_FALSE(otra.findChild<QLabel*>(QStringLiteral("lblSinEnvio"))->isVisible());
}

} // namespace
