#include "ComandosPrincipal.h"

#include "BusquedaSpread.h"
#include "CRemesasCtrl.h"
#include "CRemesasDB.h"
#include "ComandosLectora.h"
#include "FrmBusquedaRemesas.h"
#include "FrmBusquedadeTalones.h"
#include "FrmConfiguracion.h"
#include "HerramientasBD.h"
#include "MsgBox.h"
#include "SalidaPrograma.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "frmAbout.h"
#include "frmLogon.h"
#include "frmZVI.h"

namespace ComandosPrincipal {
namespace {

// The purge deletes pending remittances too: after the backup, and before
// anything is deleted, the user is told how many go and how many of them
// were never sent, and may keep them (No is the default). Keeping them is no
// failure: the backup was made.
bool depurarTrasPreguntar(frmZVI& w, const QString& fecha)
{
    const CRemesasCtrl::Depuracion d = CRemesasCtrl::RemesasADepurar(fecha);
    if (d.ids.isEmpty())
        return true;
    const QString texto = LoadResString(11410).arg(d.ids.size()).arg(fecha).arg(d.sinEnviar) + QStringLiteral("\r\n")
                          + LoadResString(10051);
    if (MsgBox::Show(texto, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, LoadResString(10675), &w)
        != vb::vbYes)
        return true;
    return CRemesasCtrl().DeleteRemesasAntFecha(fecha);
}

HerramientasBD herramientas(frmZVI& w)
{
    return HerramientasBD(&w, {[&w](const QString& fecha) { return depurarTrasPreguntar(w, fecha); },
                               [&w] { w.RecargarArbol(); },
                               [&w] { w.Carga_Spr_Talones(false); }});
}

ComandosLectora lectora(frmZVI& w)
{
    // After a new choice the database is closed already: the run ends so
    // that the next start loads the chosen model.
    return ComandosLectora(&w, w.Menu(QStringLiteral("mnuHerram_ConfigLectora")), [&w] {
        w.Descargar();
        SalidaPrograma::pedir(0);
    });
}

} // namespace

void instalar()
{
    frmZVI::fijarCambioUsuario([](frmZVI& w) { frmLogon::CambioUsuario(&w); });
    frmZVI::fijarCambioEmpresa([](frmZVI& w) {
        w.blnChangeEmpresa = true;
        frmLogon::CambioEmpresa(&w, w.strUser);
    });
    frmZVI::fijarComando(QStringLiteral("BUSCAR"), [](frmZVI& w) {
        // The search dialog of what the grid shows.
        if (w.strlblMemo() == LoadResString(10116)) {
            FrmBusquedaRemesas buscar(w.sprGrid(0), w.busqueda, &w);
            Ventanas::modal(buscar);
        } else if (w.strlblMemo() == LoadResString(10117)) {
            FrmBusquedadeTalones buscar(w.sprGrid(1), w.busqueda, &w);
            Ventanas::modal(buscar);
        }
    });
    frmZVI::fijarComando(QStringLiteral("BUSCAR_SIGUIENTE"), [](frmZVI& w) {
        BusquedaSpread::BuscarSiguiente(w.busqueda, w.strlblMemo(), w.sprGrid(0), w.sprGrid(1));
    });
    frmZVI::fijarComando(QStringLiteral("SEL_LECTORA"), [](frmZVI& w) { lectora(w).mnuHerram_SelLectora_Click(); });
    frmZVI::fijarComando(QStringLiteral("CONFIG_LECTORA"), [](frmZVI& w) {
        lectora(w).mnuHerram_ConfigLectora_Click(w.objLectora);
        // A broken installation turned the item off: it stays off until the
        // window loads again, whatever the command sets enable later.
        if (!w.Menu(QStringLiteral("mnuHerram_ConfigLectora"))->isEnabled())
            w.mblnLectoraConfigurada = false;
    });
    frmZVI::fijarComando(QStringLiteral("CONFIGURACION"), [](frmZVI& w) {
        FrmConfiguracion configuracion(w.inactividad(), &w);
        Ventanas::modal(configuracion);
    });
    frmZVI::fijarComando(QStringLiteral("ACERCADE"), [](frmZVI& w) {
        frmAbout acerca(&w);
        Ventanas::modal(acerca);
    });
    frmZVI::fijarComando(QStringLiteral("COMPACTAR"), [](frmZVI& w) { herramientas(w).mnuHerram_Compact_Click(); });
    frmZVI::fijarComando(QStringLiteral("REPARAR"), [](frmZVI& w) { herramientas(w).mnuHerram_Reparar_Click(); });
    frmZVI::fijarComando(QStringLiteral("COPIA"), [](frmZVI& w) { herramientas(w).mnuHerram_CopiaSegur_Click(); });
    frmZVI::fijarComando(QStringLiteral("COPIA_OPTIMIZADA"),
                         [](frmZVI& w) { herramientas(w).mnuHerram_CopiaSegurOpt_Click(); });
}

} // namespace ComandosPrincipal
