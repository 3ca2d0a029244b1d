#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Comunica;
class QDialog;
class QObject;

// The reader models installed under the program's folder "Lectoras": one
// subfolder per model, holding the model's plugin (strArchivoComponente())
// and its "Config.ini", both found in any letter case. A model is named by
// its folder name, which must be one plain path component.
namespace Globals {

/// The file name of a model's plugin.
QString strArchivoComponente();

/// The program's "Lectoras" folder.
QString strCarpetaLectoras();

/// True when some model folder holds both the plugin and "Config.ini".
bool blnHayLectoras();

/// The model folders that hold both files, in name order.
QStringList ModelosLectora();

/// True when the model's "Config.ini" exists.
bool blnExisteConfigLectora(const QString& modelo);

/// The path of the model's "Config.ini", "" when it has none.
QString strConfigLectora(const QString& modelo);

/// True when the model's "Config.ini" names in [LectoraUSB] DirectorioImg an
/// image folder that exists.
bool blnCarpetaImagenesLectora(const QString& modelo);

/// Checks that the model's plugin loads and offers a reader; what the old
/// component registration did. The caller records the chosen model.
bool blnRegistrarLectora(const QString& modelo);

/// A reader of `modelo`, owned by `parent`. A model that is missing, not a
/// plain name or whose plugin fails to load raises a Failure numbered
/// ErrNum::CannotCreateObject (no reader: the window works by hand).
Comunica* CrearLectora(const QString& modelo, QObject* parent);

/// A reader of the chosen model `gstrLectora`.
Comunica* CrearLectora(QObject* parent);

/// Test seam: the windows' readers come from `fabrica` instead of the
/// plugins; an empty function puts the plugins back.
using FabricaLectora = std::function<Comunica*(const QString& modelo, QObject* parent)>;
void fijarFabricaLectora(FabricaLectora fabrica);

/// How a model opens its own set-up dialog: the program installs its seam
/// for modal windows (Ventanas::modal) at start-up. Empty: the dialog's own
/// loop, counted as an open modal dialog.
using AbridorModal = std::function<int(QDialog&)>;
void fijarAbridorModal(AbridorModal abridor);

} // namespace Globals
