#pragma once

// The commands of the main window that open the shell's other windows: the
// change of user and of company, the search dialogs and search-next,
// configuration, the database tools and the about box. Installed once at start-up; each one enables its toolbar button
// or menu item.
namespace ComandosPrincipal {

void instalar();

} // namespace ComandosPrincipal
