// A database at a new place whose last known place is gone with its folder
// and that folder's parent (an installation copied to another disk and the
// old tree removed, a backup put back elsewhere): it cannot tell whether it
// is the database or a copy, and still never stops the bank's work. It
// takes an id of its own at once; its sends in progress are a copy's,
// marked and told with where their history copy is, or, their folders out
// of sight, pending with the way out. Nothing tells the clerk to put back a
// place that may be gone for good.

#include "CHistoricosCtrl.h"
#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <QFileInfo>

namespace {

class RecuperacionLugarNuevo : public ExportacionConHijas {
protected:
    void SetUp() override
    {
        ExportacionConHijas::SetUp();
        MsgBox::setStrict(false);
        vieja = carpeta.file(QStringLiteral("vieja/inst"));
        nueva = carpeta.file(QStringLiteral("nueva/inst"));
    }
    void TearDown() override
    {
        abrirComo(rutaBD);
        ExportacionConHijas::TearDown();
    }
    static QString bd(const QString& raiz) { return QDir(raiz).filePath(QStringLiteral("datos/ZVI.mcr")); }
    static QString exportacionDe(const QString& raiz) { return QDir(raiz).filePath(QStringLiteral("export")); }
    static QString historicoDe(const QString& raiz) { return QDir(raiz).filePath(QStringLiteral("historico")); }
    /// The run on the installation under `raiz`, its send folders `e` and `h`.
    static void usar(const QString& raiz, const QString& e, const QString& h)
    {
        abrirComo(bd(raiz));
        gstrDirExportacion = e;
        gstrDirHistorico = h;
    }
    /// The test's database as an installation of its own under `vieja`,
    /// the database two folders deep, its send folders `e` and `h`.
    void instalarEnLaVieja(const QString& e, const QString& h)
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        ASSERT_TRUE(copiarCarpeta(QFileInfo(rutaBD).absolutePath(), QFileInfo(bd(vieja)).absolutePath()));
        ASSERT_TRUE(QDir().mkpath(e));
        ASSERT_TRUE(QDir().mkpath(h));
        usar(vieja, e, h);
    }
    /// The installation copied file by file under `nueva` and the old tree
    /// removed: its place, its folder and that folder's parent are gone.
    void mudarALaNueva()
    {
        ASSERT_TRUE(gobjConexion->closeConnection());
        for (const char* n : {"datos", "export", "historico"}) {
            if (QFileInfo::exists(QDir(vieja).filePath(QLatin1String(n)))) {
                ASSERT_TRUE(copiarCarpeta(QDir(vieja).filePath(QLatin1String(n)), QDir(nueva).filePath(QLatin1String(n))));
            }
        }
        ASSERT_TRUE(QDir(carpeta.file(QStringLiteral("vieja"))).removeRecursively());
        usar(nueva, exportacionDe(nueva), historicoDe(nueva));
    }
    static QString idBD()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT IdBD FROM LugarBD")).value(0).toString();
    }
    static std::string dicho()
    {
        QStringList t;
        for (const MsgBox::Shown& s : MsgBox::shown())
            t << s.text;
        return t.join(QStringLiteral("\n--\n")).toStdString();
    }

    QString vieja;
    QString nueva;
};

TEST_F(RecuperacionLugarNuevo, WithNoSendInProgressNothingIsToldAndTheExportGoesOn)
{
    instalarEnLaVieja(exportacionDe(vieja), historicoDe(vieja));
    ASSERT_TRUE(exportar(QStringLiteral("12~")).has_value());
    const QString antes = idBD();
    mudarALaNueva();

    // The logon says nothing: nothing is pending.
    CExportImport::completarEnviosPendientesYAvisar();
    EXPECT_TRUE(MsgBox::shown().isEmpty()) << dicho();
    // A fresh id at once: another file may still hold the old one.
    EXPECT_NE(idBD(), antes);
    EXPECT_TRUE(exportar(QStringLiteral("13~")).has_value()) << dicho();
    EXPECT_TRUE(QFileInfo::exists(ficheroExport));
    EXPECT_TRUE(MsgBox::shown().isEmpty()) << dicho();
}

TEST_F(RecuperacionLugarNuevo, ASendInProgressIsACopysMarkedWithItsHistoryCopyOrPendingWithTheWayOut)
{
    struct Caso {
        const char* nombre;
        bool carpetasDentro; // its send folders inside the installation, moved with it
    };
    const Caso casos[] = {
        {"its send folders moved with it", true},
        {"its send folders gone with the old tree", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MsgBox::reset();
        abrirComo(rutaBD);
        vaciar();
        QDir(carpeta.file(QStringLiteral("nueva"))).removeRecursively();
        const QString base = c.carpetasDentro ? vieja : carpeta.file(QStringLiteral("vieja/fuera"));
        const QString e = exportacionDe(base);
        const QString h = historicoDe(base);
        instalarEnLaVieja(e, h);
        ASSERT_TRUE(matadaEn("registrado", {{QStringLiteral("ZVI_EXPORTAR_BD"), bd(vieja)},
                                            {QStringLiteral("ZVI_EXPORTAR_EXPORT"), e},
                                            {QStringLiteral("ZVI_EXPORTAR_HIST"), h}}));
        const QString temporalCopia =
            gdbDatos->consulta(QStringLiteral("SELECT TemporalCopia FROM EnviosEnCurso")).value(0).toString();
        mudarALaNueva();
        if (!c.carpetasDentro) {
            ASSERT_TRUE(QDir().mkpath(gstrDirExportacion));
            ASSERT_TRUE(QDir().mkpath(gstrDirHistorico));
        }

        // The logon: nothing says to put the old place back.
        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        ASSERT_EQ(MsgBox::shown().size(), 1);
        const QString logon = MsgBox::shown().at(0).text;
        EXPECT_FALSE(logon.contains(QStringLiteral("vuelva a montarla"))) << dicho();
        if (c.carpetasDentro) {
            // Never named: marked as a copy's, with where its history copy is.
            const QString aqui = QDir(historicoDe(nueva)).filePath(QFileInfo(temporalCopia).fileName());
            EXPECT_TRUE(logon.contains(LoadResString(11506).arg(QDir::toNativeSeparators(aqui)))) << dicho();
            EXPECT_EQ(marcados(), 1);
            EXPECT_EQ(conElEnvio(exportacionDe(nueva)), QStringList());
            MsgBox::reset();
            EXPECT_TRUE(exportar(QStringLiteral("12~")).has_value()) << dicho();
            EXPECT_TRUE(MsgBox::shown().isEmpty()) << dicho();
        } else {
            // Pending, told with its way out, and ended on Yes.
            EXPECT_TRUE(logon.contains(LoadResString(11592))) << dicho();
            EXPECT_EQ(enCurso(), 1);
            MsgBox::reset();
            MsgBox::nextAnswer(vb::vbOK);
            MsgBox::nextAnswer(vb::vbYes);
            MsgBox::nextAnswer(vb::vbOK);
            EXPECT_TRUE(exportar(QStringLiteral("12~")).has_value()) << dicho();
            EXPECT_TRUE(MsgBox::shown().last().text.contains(LoadResString(11594))) << dicho();
            EXPECT_EQ(enCurso(), 0);
        }
        EXPECT_EQ(conElEnvio(gstrDirExportacion), QStringList());
        EXPECT_EQ(contar("SELECT count(*) FROM Remesas_Historico WHERE IdRemesa = 12"), 1);
    }
}

} // namespace
