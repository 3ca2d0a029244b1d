#include "BaseDatos.h"
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "Configuracion.h"
#include "CriteriosConsulta.h"
#include "FicherosWeb.h"
#include "Lectora.h"
#include "Ocupacion.h"
#include "ReinicioPruebas.h"
#include "ReintentoClave.h"
#include "Reloj.h"
#include "SalidaPrograma.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include "VentanaTest.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

class FixtureVentanas : public VentanaTest {};

TEST_F(FixtureVentanas, EachTestStartsLoggedOnInItsOwnInstallation)
{
    // The body has set nothing yet, so these values come from the fixture's own set-up.
    EXPECT_EQ(glngIdUsuario, kIdUsuario);
    EXPECT_EQ(gstrIdOrdenante, kIdOrdenante);
    EXPECT_EQ(gstrIdRemesaSR, kIdRemesaSR);
    EXPECT_EQ(gintIdioma, 1);
    EXPECT_EQ(gstrZelvMenor, QStringLiteral("ZELVARONE <= 30.000 €"));
    EXPECT_EQ(gstrOtrasEntMayor, QStringLiteral("OTRAS ENTIDADES > 30.000 €"));
    EXPECT_EQ(gstrPasswordBD, clave());

    // Everything lives in the test's own folder, never in the user's files.
    const QString base = QDir(carpeta.path()).canonicalPath();
    // canonicalFilePath() is empty for a path that does not exist, so this also requires each file
    // or folder to be there.
    for (const QString& ruta : {gstrRutaBD, Tools::strRutaIni(), gstrRutaImagenes, Tools::strCarpetaPrograma(),
                                qEnvironmentVariable("ZVI_REGISTRY"), qEnvironmentVariable("XDG_RUNTIME_DIR")})
        EXPECT_TRUE(QFileInfo(ruta).canonicalFilePath().startsWith(base)) << ruta.toStdString();

    // Stops the test here if there is no connection, because the next lines use the pointer.
    ASSERT_TRUE(gdbDatos);
    EXPECT_EQ(gdbDatos->ruta(), rutaBD);
    // One row joins the user, its ordenante and a remesa, so the check covers the links between
    // the seeded rows as well as the rows themselves.
    Recordset rs = gdbDatos->consulta(
        QStringLiteral("SELECT U.CodUsuario, O.Nombre, R.IdTipo FROM Usuarios U JOIN Ordenantes_Usuarios OU ON "
                       "OU.IdUsuario = U.IdUsuario JOIN Ordenantes O ON O.Idordenante = OU.Idordenante JOIN Remesas R "
                       "ON R.IdOrdenante = O.Idordenante WHERE U.IdUsuario = ?"),
        {kIdUsuario});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(0).toString(), kCodUsuario);
    EXPECT_EQ(rs.value(1).toString(), kNombreOrdenante);
    EXPECT_EQ(rs.value(2).toString(), QStringLiteral("SR"));

    // A window's reader is the test reader.
    QObject ventana;
    Comunica* c = Globals::CrearLectora(&ventana);
    // Compares pointers: the window must get the very object that lectora() gives the test, or the
    // test would be driving another reader.
    EXPECT_EQ(c, lectora());
}

TEST_F(FixtureVentanas, TheDatabaseIsACopyOfTheTemplate)
{
    // Empties the table in the test's database, then opens the template separately. If both were
    // one file, the count below would be 0.
    gobjConexion->Execute(QStringLiteral("DELETE FROM Bancos"));
    const auto plantilla = BaseDatos::abrir(VentanaTest::plantilla(), clave());
    EXPECT_GT(plantilla->consulta(QStringLiteral("SELECT COUNT(*) FROM Bancos")).value(0).toLongLong(), 0);
}

// Each seam is set as a test might leave it; the reset list puts it back.
TEST_F(FixtureVentanas, TheResetListPutsEverySeamBack)
{
    // cambiar disturbs one piece of global state and inicial tells whether it is back. The name in
    // seam identifies the row when a check fails.
    const struct {
        const char* seam;
        std::function<void()> cambiar;
        std::function<bool()> inicial;
    } rows[] = {
        {"run state", [] { gstrIdOrdenante = QStringLiteral("B99"); }, [] { return gstrIdOrdenante.isEmpty(); }},
        {"string-table language", [] { gintIdioma = 2; }, [] { return gintIdioma == 0; }},
        {"query criteria", [] { gCriteriosConsulta.append(CriterioConsulta{}); },
         [] { return gCriteriosConsulta.isEmpty(); }},
        {"reader factory", [] { Globals::fijarFabricaLectora([](const QString&, QObject*) { return nullptr; }); },
         [] {
             // Points at a folder without readers so that the default factory raises a Failure.
             // The factory set above returns null without raising, so if it were still in place
             // the code would fall through to the final false.
             Tools::fijarCarpetaPrograma(QDir::tempPath() + QStringLiteral("/sin-lectoras"));
             try {
                 Globals::CrearLectora(QStringLiteral("x"), nullptr);
             } catch (const Failure& f) {
                 return !f.description().endsWith(QStringLiteral("no instalada)"));
             }
             return false;
         }},
        {"program folder", [] { Tools::fijarCarpetaPrograma(QStringLiteral("/tmp/otra")); },
         [] { return Tools::strCarpetaPrograma() != QStringLiteral("/tmp/otra"); }},
        {"exit request", [] { SalidaPrograma::pedir(4); }, [] { return !SalidaPrograma::pedida(); }},
        {"URL hook", [] { Globals::fijarAbridorURL([](const QUrl&) { return true; }); },
         [] {
             // The default opener is the desktop's: refused URLs still never reach it.
             return !Globals::blnAbrirURL(QStringLiteral("file:///etc/passwd"));
         }},
        {"busy timeout", [] { BaseDatos::fijarTiempoEspera(1); }, [] { return BaseDatos::tiempoEspera() == 5000; }},
        {"forced clashes", [] { ReintentoClave::forzarChoques(QStringLiteral("CTalonesDB.InsertTalon"), 2); },
         [] { return ReintentoClave::choquesPendientes(QStringLiteral("CTalonesDB.InsertTalon")) == 0; }},
        {"window handlers", [] { Ventanas::alAbrir(QStringLiteral("frmX"), [](QDialog&) { return 1; }); },
         [] { return Ventanas::pendientes() == 0; }},
        {"dialog answers", [] { MsgBox::nextAnswer(vb::vbOK); }, [] { return MsgBox::pendingAnswers() == 0; }},
        {"lenient dialogs", [] { MsgBox::setStrict(false); }, [] { return MsgBox::strict(); }},
        {"open dialogs", [] { Ocupacion::entrarDialogo(); }, [] { return Ocupacion::dialogos() == 0; }},
        {"clock", [] { Reloj::fijar(QDateTime(QDate(2000, 1, 1), QTime(0, 0))); },
         [] { return Reloj::hoy() != QDate(2000, 1, 1); }},
    };
    // All the seams are disturbed before the single reset, so one call has to put them back
    // together.
    for (const auto& row : rows)
        row.cambiar();
    ReinicioPruebas::todo();
    for (const auto& row : rows)
        EXPECT_TRUE(row.inicial()) << row.seam;
    // A lower bound, so the reset list can grow without changing this test.
    EXPECT_GE(ReinicioPruebas::nombres().size(), 12);
}
