// A send another workstation finishes while the clerk is being asked whether
// to end it as not confirmed: nothing is left pending, nothing is marked,
// and the export goes on.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

namespace {

constexpr const char* kCopiaNombrada = "copia";

class SalidaAjena : public ExportacionConHijas {
protected:
    static qint64 contar(const char* s) { return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toLongLong(); }
    static QString columna(const char* s) { return gdbDatos->consulta(QString::fromUtf8(s)).value(0).toString(); }
};

TEST_F(SalidaAjena, ASendAnotherWorkstationFinishesWhileTheClerkIsAskedLetsTheExportGoOn)
{
    vaciar();
    MsgBox::reset();
    ASSERT_TRUE(matadaEn(kCopiaNombrada));
    const QString copia =
        columna("SELECT Descripcion FROM Historicos ORDER BY IdHistorico DESC");
    sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
        "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Reclamado = ''");
    const QString temporal = columna("SELECT Temporal FROM EnviosEnCurso");
    const QString nombre = QDir(carpetaExport).filePath(columna("SELECT Raiz || Extension FROM EnviosEnCurso"));

    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        // Meanwhile the other workstation's recovery names its send file and
        // removes its row: the send reached its name once, and is done.
        EXPECT_TRUE(QFile::rename(temporal, nombre)) << temporal.toStdString();
        sql("DELETE FROM EnviosEnCurso");
        return vb::vbYes;
    });
    // He hears that it was finished there.
    MsgBox::nextAnswer(vb::vbOK);
    const bool exportada = exportar(QStringLiteral("12~")).has_value();
    EXPECT_TRUE(exportada);
    EXPECT_FALSE(CHistoricosCtrl::sinFicheroEnvio(copia));
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 1);
}

} // namespace

namespace {

// Taken back there instead (its export failed and undid it): he is told it
// was never sent, not that it was completed, and its remittances go in the
// new send.
TEST_F(SalidaAjena, ASendAnotherWorkstationTakesBackWhileTheClerkIsAskedIsToldTakenBack)
{
    vaciar();
    MsgBox::reset();
    ASSERT_TRUE(matadaEn("registrado"));
    sql("UPDATE EnviosEnCurso SET Maquina = 'puesto-b', IdentidadBD = '4242:7:0', "
        "RutaBD = '/mnt/compartida/datos/ZVI.mcr', Reclamado = ''");
    const QString envio = QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11");

    MsgBox::setStrict(false);
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        sql("DELETE FROM Remesas_Historico");
        sql("DELETE FROM Historicos");
        sql("DELETE FROM EnviosEnCurso");
        return vb::vbYes;
    });
    MsgBox::nextAnswer(vb::vbOK);
    auto [r, aviso] = intentarExportar(QStringLiteral("10~11~"));
    ASSERT_GE(shown().size(), 3);
    EXPECT_FALSE(shown().at(2).text.contains(LoadResString(11583).arg(envio))) << shown().at(2).text.toStdString();
    EXPECT_TRUE(shown().at(2).text.contains(LoadResString(11598).arg(envio))) << shown().at(2).text.toStdString();
    EXPECT_TRUE(r.has_value()) << aviso.toStdString();
    EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 10"), 1);
    EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);
}

} // namespace
