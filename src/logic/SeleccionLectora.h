#pragma once

#include <QString>
#include <QStringList>

/// Choosing the reader model the program works with: the complete models
/// installed, the chosen one kept in the registry value "Lectora", the
/// model's image folder and the check that its plugin loads (what the old
/// component registration did; no command is ever run).
namespace SeleccionLectora {

/// The registry value "Lectora": the chosen model, "" when none.
QString leerElegida();
/// Writes the registry value "Lectora".
void escribirElegida(const QString& modelo);

/// A model name is one plain folder name: no separator, not "." or "..",
/// no quote.
bool nombreValido(const QString& modelo);

/// The models whose folder holds both the plugin and "Config.ini" and whose
/// name is valid.
QStringList modelos();

/// The model's "Config.ini"; "" when it has none or the name is not one
/// plain folder name.
QString configuracion(const QString& modelo);

/// The image folder the model's configuration names ([LectoraUSB]
/// DirectorioImg, trimmed); "" when it names none.
QString carpetaImagenes(const QString& configuracion);

/// Creates the image folder (one level, its parent must exist); raises a
/// Failure when it cannot.
void crearCarpetaImagenes(const QString& carpeta);

/// Records the choice of `nuevo` over `anterior`: the new model's plugin must
/// load (a Failure otherwise, and nothing is recorded), then the registry
/// value is written. With no model before and none now nothing is written.
void registrar(const QString& anterior, const QString& nuevo);

} // namespace SeleccionLectora
