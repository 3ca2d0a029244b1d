#include "../shell/frmZVIFixture.h"

#include "FrmHistorico.h"
#include "InstalarReports.h"
#include "fpSpread.h"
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

// The history command of a sent remittance opens its send history; the
// log command opens the import-log viewer.
TEST_F(ComandosInformesTest, HistoricoYConsultaDeLogSeAbrenDesdeLaVentanaPrincipal)
{
    VentanasReports::instalar();
    frmZVI& v = cargar();
    pulsar(rama(gstrHistorico)->child(0));
    ASSERT_GE(v.sprGrid(0)->MaxRows(), 1);
    const QString enviada = v.BuscaPrimerSeleccionado();
    ASSERT_FALSE(enviada.isEmpty());
    QAction* historicos = v.Boton(QStringLiteral("HISTORICOS"));
    ASSERT_TRUE(historicos->isEnabled());
    double remesa = -1;
    int envios = -1;
    Ventanas::alAbrir(QStringLiteral("FrmHistorico"), [&](QDialog& d) {
        auto& h = dynamic_cast<FrmHistorico&>(d);
        remesa = h.dblRemesa;
        envios = h.sprHistorico->MaxRows();
        return int(QDialog::Rejected);
    });
    historicos->trigger();
    EXPECT_EQ(remesa, enviada.toDouble());
    EXPECT_GE(envios, 1); // the demo's sent remittance has its send file

    bool log = false;
    Ventanas::alAbrir(QStringLiteral("FrmConsultaLog"), [&](QDialog& d) {
        log = true;
        return d.result();
    });
    QAction* consulta = v.Menu(QStringLiteral("mnuHerram_ConsultaLog"));
    ASSERT_TRUE(consulta);
    consulta->trigger();
    EXPECT_TRUE(log);
}

} // namespace
