#pragma once

#include "CarpetaPrograma.h"

#include <QString>

#include <functional>

// The program's settings: the registry key and the INI file it names, read
// once while the logon window loads.
namespace Tools {

/// The one section of the program's INI file.
inline QString strSeccionIni() { return QStringLiteral("Datos ZVIngresos"); }

/// The value of `key` in `section` of `file`: at most 254 characters, blanks
/// removed at both ends, "" when the file or the key is missing. Reading the
/// key "Importe Validacion" (exactly so spelt) with a value that is not a
/// number shows the fatal message and ends the program.
QString strLeerIni(const QString& file, const QString& section, const QString& key);

/// Writes `value` under `key` in the program's section of `file`; false when
/// the file could not be written.
bool blnEscribirIni(const QString& file, const QString& key, const QString& value);

/// Reads the registry and the INI file into the run's shared variables and
/// checks that the run may start. `strUsuario` and `strEmpresa` receive the
/// last user code and company name remembered in the registry.
///
/// `lectoraConCarpeta` tells whether the chosen reader model names in its own
/// settings an image folder that exists (the reader layer answers it); when
/// it does, the INI's "Ruta Imagenes" is not checked.
using CarpetaImagenesLectora = std::function<bool(const QString& modelo)>;
bool blnLeerConfiguracion(QString& strUsuario, QString& strEmpresa,
                          const CarpetaImagenesLectora& lectoraConCarpeta = {});

/// The INI file named by the registry value "PathINI" ("" when unset).
QString strRutaIni();

/// The key of the database file: INI "Clave BBDD", default "lomu47vis85".
/// Never log or show it.
QString strClaveBBDD();
QString strClaveBBDD(const QString& iniFile);
/// The administrator's first password for the seed: INI "Password
/// Administrador", default "Supervisorial".
QString strPasswordAdministrador();
QString strPasswordAdministrador(const QString& iniFile);
/// The administrator's user code for the seed: INI "Usuario Administrador",
/// default "ADMIN".
QString strUsuarioAdministrador();
QString strUsuarioAdministrador(const QString& iniFile);

/// What runs first when a fatal setting ends the program. Afterwards a
/// SalidaPrograma with exit code 1 is raised for main to end the run; a
/// handler may raise something else instead.
using FinPrograma = std::function<void()>;
/// An empty handler puts the default back.
void fijarFinPrograma(FinPrograma handler);

} // namespace Tools
