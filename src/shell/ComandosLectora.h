#pragma once

#include "frmSelLectora.h"

#include <QPointer>

class Comunica;
class QAction;
class QWidget;

/// The main window's reader submenu: choosing the model
/// (mnuHerram_SelLectora) and opening the chosen model's own set-up dialog
/// (mnuHerram_ConfigLectora).
///
///     ComandosLectora lectora(this, mnuHerram_ConfigLectora, [this] { salirSinPreguntar(); });
///     lectora.mnuHerram_ConfigLectora_Click(objLectora);
class ComandosLectora {
public:
    /// `salir` ends the run after a new choice (the database is closed
    /// already); `mnuHerram_ConfigLectora` is disabled when the installed
    /// model turns out broken.
    ComandosLectora(QWidget* ventana, QAction* mnuHerram_ConfigLectora, frmSelLectora::Salir salir);

    void mnuHerram_SelLectora_Click();
    /// `objLectora` is the main window's reader object: made when it has
    /// none, released afterwards.
    void mnuHerram_ConfigLectora_Click(QPointer<Comunica>& objLectora);

private:
    void instalacionRota();

    QWidget* m_ventana;
    QPointer<QAction> m_config;
    frmSelLectora::Salir m_salir;
};
