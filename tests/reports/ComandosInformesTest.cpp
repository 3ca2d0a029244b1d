#include "../shell/frmZVIFixture.h"

#include "InstalarReports.h"
#include "Ventanas.h"

#include <QDialog>

namespace {

class ComandosInformesTest : public frmZVIFixture {};

// The main window's INFORMES button opens the report chooser, and the
// report menu's two items their option windows, once the start-up installs them.
TEST_F(ComandosInformesTest, LosInformesSeAbrenDesdeLaVentanaPrincipal)
{
    VentanasReports::instalar();
    frmZVI& v = cargar();
    EXPECT_TRUE(v.Boton(QStringLiteral("INFORMES"))->isEnabled());
    const struct {
        const char* accion;
        bool menu;
        const char* ventana;
    } casos[] = {{"INFORMES", false, "frmElegirInforme"},
                 {"mnuHerram_Informes_Talones", true, "FrmInfTalones"},
                 {"mnuHerram_Informes_Benef", true, "FrmInfClientes"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.accion);
        QAction* a = c.menu ? v.Menu(QString::fromLatin1(c.accion)) : v.Boton(QString::fromLatin1(c.accion));
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEnabled());
        bool abierta = false;
        Ventanas::alAbrir(QString::fromLatin1(c.ventana), [&](QDialog& d) {
            abierta = true;
            d.reject();
            return d.result();
        });
        a->trigger();
        EXPECT_TRUE(abierta);
    }
}

} // namespace
