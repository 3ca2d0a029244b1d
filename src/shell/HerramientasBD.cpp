/*
 * Forwards the database menu entries to the routines in Tools and runs the optimized backup dialog
 * with the hooks given at construction.
 */
#include "HerramientasBD.h"

#include "FrmBackupFecha.h"
#include "Ventanas.h"

HerramientasBD::HerramientasBD(QWidget* ventana, Ganchos ganchos) : m_ventana(ventana), m_ganchos(std::move(ganchos))
{
}

void HerramientasBD::mnuHerram_Compact_Click()
{
    Tools::CompactarBD(QString());
}

void HerramientasBD::mnuHerram_Reparar_Click()
{
    Tools::CompactarBD(QStringLiteral("R"));
}

void HerramientasBD::mnuHerram_CopiaSegur_Click()
{
    Tools::CopiaSeguridad();
}

void HerramientasBD::mnuHerram_CopiaSegurOpt_Click()
{
    {
        FrmBackupFecha dlg(m_ganchos.depurar, m_ganchos.reconstruirArbol, m_ventana);
        Ventanas::modal(dlg);
    }
    // Runs once the dialog is destroyed, whatever its outcome; an empty hook is skipped.
    if (m_ganchos.recargarDocumentos)
        m_ganchos.recargarDocumentos();
}
