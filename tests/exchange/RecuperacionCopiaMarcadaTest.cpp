// The history copy of a send marked as having no send file is what is left
// of its bytes: the box and the history list say where it really is, and
// no later send is given a name such a send still names.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "FrmHistorico.h"
#include "HistoricoPrueba.h"
#include "TablaTextos.h"
#include "fpSpread.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// The step at which a killed export has recorded its send, its history
// copy still under its temporary name.
constexpr const char* kRegistrado = "registrado";

class RecuperacionCopiaMarcada : public ExportacionConHijas {
protected:
    void TearDown() override
    {
        FrmHistorico::fijarVistaPrevia({});
        ExportacionConHijas::TearDown();
    }
    static QString columna(const char* s) { return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toString(); }
    /// The row of a send that workstation "caja-2" recorded on this shared
    /// database, claimed by its export, which died there.
    static void deOtroPuesto()
    {
        sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
            "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Equipo = 'caja-2', "
            "Reclamado = 'puesto-b 00000000-0000-0000-0000-000000000000 4242 99'");
    }
};

// A send ended before its history copy had its name keeps the copy under
// its temporary name: the box, the history list and its preview all point
// at that file, not at the name its history row keeps.
TEST_F(RecuperacionCopiaMarcada, AMarkedSendsCopyUnderItsTemporaryNameIsWhereTheHistoryListShowsAndOpensIt)
{
    ASSERT_TRUE(matadaEn(kRegistrado));
    deOtroPuesto();
    const QString registrada = columna("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC");
    const QString temporal = columna("SELECT TemporalCopia FROM EnviosEnCurso");
    ASSERT_FALSE(QFileInfo::exists(registrada));
    ASSERT_TRUE(QFileInfo::exists(temporal));

    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.contains(LoadResString(11506).arg(QDir::toNativeSeparators(temporal))))
            << s.text.toStdString();
        return vb::vbOK;
    });
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_EQ(leer(temporal), completo);
    EXPECT_EQ(CHistoricosCtrl::rutaActual(registrada), temporal);

    QStringList abiertas;
    FrmHistorico::fijarVistaPrevia([&abiertas](FrmDetalleHistorico&, const QString& ruta) {
        abiertas << ruta;
        return false;
    });
    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    unaFilaEnNaranja(w, temporal);
    auto* grid = w.findChild<fpSpread*>(QStringLiteral("sprHistorico"));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(abiertas, QStringList{temporal});

    // The send of remittance 12, with its file, is listed as it was.
    FrmHistorico otra(12);
    otra.show();
    QApplication::processEvents();
    auto* suya = otra.findChild<fpSpread*>(QStringLiteral("sprHistorico"));
    ASSERT_EQ(suya->MaxRows(), 1);
    EXPECT_EQ(suya->GetText(1, 1), ficheroHist);
    EXPECT_FALSE(otra.findChild<QLabel*>(QStringLiteral("lblSinEnvio"))->isVisible());
}


// The name a marked send's history copy keeps, the copy still under its
// temporary name, is never given to a later send's copy: not once its
// history row and the mark beside it are gone (the journal keeps the mark),
// nor in a history folder moved since, where its copy is kept too.
TEST_F(RecuperacionCopiaMarcada, ANameAMarkedSendStillNamesIsNeverGivenToALaterSendsCopy)
{
    struct Caso {
        const char* nombre;
        bool mudada; // the history folder moved, the rows naming the old one
    };
    const Caso casos[] = {{"in its own folder", false}, {"the history folder moved", true}};
    const QString historico = gstrDirHistorico;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        gstrDirHistorico = historico;
        ASSERT_TRUE(matadaEn(kRegistrado));
        deOtroPuesto();
        const QString registrada = columna("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC");
        MsgBox::nextAnswer(vb::vbOK);
        MsgBox::nextAnswer(vb::vbYes);
        MsgBox::nextAnswer(vb::vbOK);
        ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
        ASSERT_EQ(marcados(), 1);
        ASSERT_FALSE(QFileInfo::exists(registrada));
        // Its history row and the mark beside its copy's name are gone.
        sql("DELETE FROM Remesas_Historico WHERE IdHistorico = (SELECT IdHistorico FROM Historicos WHERE Descripcion = ?)",
            {registrada});
        sql("DELETE FROM Historicos WHERE Descripcion = ?", {registrada});
        ASSERT_TRUE(QFile::remove(CHistoricosCtrl::marcaSinEnvio(registrada)));
        QString carpetaCopias = carpetaHist;
        if (c.mudada) {
            carpetaCopias = carpeta.file(QStringLiteral("historico-nuevo"));
            ASSERT_TRUE(QDir().rename(carpetaHist, carpetaCopias));
            gstrDirHistorico = carpetaCopias;
        }

        ASSERT_TRUE(exportar(QStringLiteral("13~")).has_value());
        EXPECT_NE(QFileInfo(ficheroHist).fileName(), QFileInfo(registrada).fileName());
        EXPECT_FALSE(QFileInfo::exists(QDir(carpetaCopias).filePath(QFileInfo(registrada).fileName())));
        // Its bytes are kept, where the list points.
        EXPECT_EQ(leer(CHistoricosCtrl::rutaActual(registrada)), completo)
            << CHistoricosCtrl::rutaActual(registrada).toStdString();
        if (c.mudada) {
            ASSERT_TRUE(QDir().rename(carpetaCopias, carpetaHist));
            gstrDirHistorico = historico;
        }
        sql("DELETE FROM Remesas_Historico WHERE IdRemesa IN (12, 13)");
    }
}

// Nor is the name an earlier send's history row keeps, its copy deleted
// since, once the history folder moved: the list would show the later
// send's copy for it.
TEST_F(RecuperacionCopiaMarcada, ANameAHistoryRowKeepsInAFolderMovedSinceIsNeverGivenToALaterSendsCopy)
{
    ASSERT_TRUE(exportar(QStringLiteral("10~")).has_value());
    const QString primera = ficheroHist;
    ASSERT_TRUE(QFile::remove(primera));
    const QString nueva = carpeta.file(QStringLiteral("historico-nuevo"));
    ASSERT_TRUE(QDir().rename(carpetaHist, nueva));
    gstrDirHistorico = nueva;

    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    EXPECT_NE(QFileInfo(ficheroHist).fileName(), QFileInfo(primera).fileName());
    EXPECT_FALSE(QFileInfo::exists(CHistoricosCtrl::rutaActual(primera)));
}

} // namespace
