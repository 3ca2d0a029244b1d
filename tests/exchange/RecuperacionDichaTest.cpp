// A send finished by a process killed before it told anyone is told at the
// next logon: its row says what was done until a clerk was told.
// The killed exports and recoveries run in child processes
// (ExportacionHija, beside the kill tests), stopped for good at one step.

#include "ExportacionHijasFixture.h"
#include "TablaTextos.h"

#include <map>

namespace {

class RecuperacionDicha : public ExportacionConHijas {};

TEST_F(RecuperacionDicha, ASendNamedByAProcessKilledBeforeItToldIsToldAtTheNextLogon)
{
    struct Caso {
        const char* nombre;
        const char* exportacion; // where the export of 10 and 11 was killed
        const char* recuperacion; // where the next export's recovery was killed ("" for none)
    };
    const Caso casos[] = {
        {"the export, once its send file had its name", "nombrado", ""},
        {"the recovery, once the send file had its name", "registrado", "nombrado"},
        {"the recovery, once it knew what became of the send", "registrado", "devuelta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        vaciar();
        MsgBox::reset();
        ASSERT_TRUE(matadaEn(c.exportacion));
        if (*c.recuperacion) {
            ASSERT_TRUE(matadaEn(c.recuperacion, {{QStringLiteral("ZVI_EXPORTAR_REMESAS"), QStringLiteral("12~")}}));
        }
        ASSERT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});

        MsgBox::nextAnswer(vb::vbOK);
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().value(0).text,
                  LoadResString(11500).arg(QStringLiteral("el envío del 16/03/2026 de las remesas Remesa 10, Remesa 11"),
                                           QStringLiteral("160326.csb"), carpetaExport));
        EXPECT_EQ(shown().value(0).icon, vb::vbInformation);
        EXPECT_EQ(contar("SELECT count(*) FROM EnviosEnCurso"), 0);

        // Told once.
        MsgBox::reset();
        CExportImport::completarEnviosPendientesYAvisar();
        EXPECT_EQ(shown().size(), 0);
        EXPECT_EQ(conElEnvio(carpetaExport), QStringList{QStringLiteral("160326.csb")});
    }
}

} // namespace
