#pragma once

#include "MantenimientoBD.h"

#include <functional>

class QWidget;

/// The main window's database submenu, one member per entry: compact,
/// repair, backup and optimized backup (backup, then the purge of old
/// remittances through FrmBackupFecha).
///
///     HerramientasBD bd(this, {[](const QString& f) { return CRemesasCtrl().DeleteRemesasAntFecha(f); },
///                              [this] { CompExpand(); /* LoadArbolRemesas, ActivarExpand */ },
///                              [this] { Carga_Spr_Talones(false); }});
///     bd.mnuHerram_CopiaSegurOpt_Click();
class HerramientasBD {
public:
    struct Ganchos {
        /// The purge of the remittances issued on or before a date.
        Tools::DepurarRemesas depurar;
        /// Rebuilds the main window's remittance tree keeping its branches.
        std::function<void()> reconstruirArbol;
        /// Reloads the main window's document grid.
        std::function<void()> recargarDocumentos;
    };

    HerramientasBD(QWidget* ventana, Ganchos ganchos);

    void mnuHerram_Compact_Click();
    void mnuHerram_Reparar_Click();
    void mnuHerram_CopiaSegur_Click();
    void mnuHerram_CopiaSegurOpt_Click();

private:
    QWidget* m_ventana;
    Ganchos m_ganchos;
};
