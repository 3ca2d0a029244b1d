#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Window translation: windows are designed with four-digit text codes in place
// of their texts, and TraducirFormulario puts the texts of the string table in
// their place while the window loads.
//
// Where a code stands, and what it replaces:
//
//   object                         code in                  becomes text n
//   -----------------------------  -----------------------  ---------------------------
//   the window                     property "Tag"           windowTitle
//   QAction (menu entry)           property "HelpContextID"  text (0 or absent: kept)
//   QMenu (menu with entries)      property "HelpContextID"  title
//   QLineEdit / QTextEdit /
//   QPlainTextEdit (text box)      property "Tag"           text
//   QPushButton / QToolButton /
//   QCommandLinkButton (buttons)   property "Tag"           text
//   QCheckBox (check box)          property "Tag"           text
//   QGroupBox (frame)              property "Tag"           title
//   QRadioButton (option button),
//   QLabel (label)                 property "Tag"           text, "€" dropped when the
//                                                           ANSI code page lacks it
//   QTabWidget / QTabBar
//   (tab strip)                    property "Tag"           the text of every tab
//   QTableView (grid: the grid      header texts of the      each numeric header text
//   control, QTableWidget)         model (empty "Tag" only) (a grid with a Tag is left alone)
//   QComboBox, QListWidget, QTreeWidget, QToolBar, QStatusBar, QProgressBar,
//   date pickers, pictures and every other kind     nothing changes
//
// n = the code read as a number + 10000 (language 1), 20000 (2) or 30000.
// Nothing is trapped: a Tag that is not a number (TypeMismatch) or a number
// the table lacks (ResourceNotFound) reaches the window that is loading.

namespace Globals {

/// Translates `form` and its controls in place.
void TraducirFormulario(QWidget* form);

/// The windows that keep their design texts; TraducirFormulario leaves them
/// untouched (some use Tag for other purposes).
const QStringList& FormulariosSinTraducir();

} // namespace Globals
