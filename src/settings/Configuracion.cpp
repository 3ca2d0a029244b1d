/*
 * Loads the run's settings in two stages: the registry names an INI file, and that file supplies
 * nearly everything else. blnLeerConfiguracion drives the sequence, storing the values in shared
 * variables and refusing the run when something essential is missing or unusable. Its reads go
 * through strLeerIni, which turns a Failure into a message box and ends the program when the
 * validation amount is not a number. The password and user lookups take a separate path through
 * ajuste, which falls back to a built-in default. A handler set with fijarFinPrograma before the
 * settings are read runs first when a fatal setting ends the program.
 */
#include "Configuracion.h"

#include "ClassRegistry.h"
#include "Failure.h"
#include "FicherosWeb.h"
#include "IniFile.h"
#include "MsgBox.h"
#include "Regional.h"
#include "Rutas.h"
#include "SalidaPrograma.h"
#include "TablaTextos.h"
#include "NumerosAjustes.h"
#include "TextoNumerico.h"
#include "Valor.h"
#include "VariablesGlobales.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kCR = QStringLiteral("\r");

// Holds the handler in a function-local static, built on first use, so it does not depend on the
// initialisation order of other files. The reference lets fijarFinPrograma assign to the same
// object that terminarPrograma runs.
Tools::FinPrograma& finPrograma()
{
    static Tools::FinPrograma handler;
    return handler;
}

// Never returns normally: either the handler raises something of its own, or SalidaPrograma is
// thrown after it. Code placed after a call to this is not reached.
void terminarPrograma()
{
    const Tools::FinPrograma& handler = finPrograma();
    if (handler)
        handler();
    // The run ends in main, which still closes what is open.
    throw SalidaPrograma(EXIT_FAILURE);
}

/// The nearest 32-bit whole number, halves to the even one; an overflow or a
/// text that is no number fails as the old conversion did.
qint32 enteroLargo(const QVariant& value, const char* source)
{
    // A value already stored as a 32-bit integer skips the trip through text, so regional number
    // formats cannot affect it.
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    const auto n = TextoNumerico::valorRegional(Valor::Texto(value));
    if (!n)
        throw Failure(ErrNum::TypeMismatch, QString::fromUtf8(source), QStringLiteral("No coinciden los tipos"));
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(*n);
    // The range is tested after rounding and before the cast, because casting a double outside the
    // 32-bit range is undefined. 2147483647.4 rounds down and passes; 2147483647.5 rounds to
    // 2147483648 and fails as an overflow.
    if (d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<qint32>::max()))
        throw Failure(ErrNum::Overflow, QString::fromUtf8(source), QStringLiteral("Desbordamiento"));
    return qint32(d);
}

void aviso(const QString& text)
{
    MsgBox::Show(text, vb::vbOKOnly | vb::vbExclamation);
}

QString leerProgramaIni(const QString& ini, const QString& key)
{
    return Tools::strLeerIni(ini, Tools::strSeccionIni(), key);
}

// Blank counts the same as missing, so an INI entry with only spaces yields the default. Reading
// straight from IniFile, not through strLeerIni, means a Failure travels on to the caller instead
// of being shown here.
QString ajuste(const QString& iniFile, const QString& key, const QString& defaultValue)
{
    if (iniFile.isEmpty())
        return defaultValue;
    const QString value = IniFile(iniFile).read(Tools::strSeccionIni(), key).trimmed();
    return value.isEmpty() ? defaultValue : value;
}

} // namespace

namespace Tools {

QString strLeerIni(const QString& file, const QString& section, const QString& key)
{
    // Declared outside the try so that it can still be returned after a Failure has been shown; a
    // read that throws leaves it empty, and callers see "" as for a missing key.
    QString value;
    try {
        value = Rutas::recortar(IniFile(file).read(section, key, QString(), 255));
        // The test depends on the key alone, whatever the file or section, so a read of this key
        // from anywhere can end the program.
        if (key == QLatin1String("Importe Validacion") && !TextoNumerico::valorRegional(value)) {
            MsgBox::Show(QStringLiteral("El Valor del Importe Validacion debe existir y ser Numerico") + kCRLF
                             + QStringLiteral("Consulte con el administrador del sistema.") + kCRLF + kCRLF
                             + QStringLiteral("La aplicación se cerrará en estos momentos."),
                         vb::vbCritical, QStringLiteral("Leer datos Ini"));
            terminarPrograma();
        }
    } catch (const Failure& f) {
        MsgBox::Show(QStringLiteral("Error # %1 %2").arg(f.number()).arg(f.source()) + kCR + f.description(),
                     vb::vbCritical, LoadResString(11067));
    }
    return value;
}

bool blnEscribirIni(const QString& file, const QString& key, const QString& value)
{
    try {
        return IniFile(file).write(strSeccionIni(), key, value);
    } catch (const Failure& f) {
        MsgBox::Show(QStringLiteral("Error # %1 generado por %2").arg(f.number()).arg(f.source()) + kCR
                         + f.description(),
                     vb::vbCritical, LoadResString(11067));
        return false;
    }
}

// Returns false at once when a later step could not work, but only records the failure for image
// folder problems, so the remaining settings are still loaded. Shared variables assigned before an
// early return keep their new values.
bool blnLeerConfiguracion(QString& strUsuario, QString& strEmpresa, const CarpetaImagenesLectora& lectoraConCarpeta)
{
    constexpr const char* source = "Tools.blnLeerConfiguracion";
    try {
        bool result = true;
        ClassRegistry registry;
        const auto valorRegistro = [&](const char* name) {
            return registry.QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                     QString::fromLatin1(name));
        };

        // Everything below depends on this path, so it is checked before any shared variable or
        // output argument is touched.
        const QString ini = Valor::Texto(valorRegistro("PathINI"));
        if (ini.isEmpty() || !QFileInfo(ini).isFile()) {
            aviso(LoadResString(11266) + kCRLF + LoadResString(11267));
            return false;
        }

        strEmpresa = Valor::Texto(valorRegistro("Empresa"));
        strUsuario = Valor::Texto(valorRegistro("Usuario"));

        // A blank or missing value means 0 minutes and is settled before enteroLargo, which throws
        // on text that is no number. Such text in the registry therefore makes the whole load
        // return false.
        const QVariant inactividad = valorRegistro("InactivityTimer");
        glngMinutosInactividad
            = Rutas::recortar(Valor::Texto(inactividad)).isEmpty() ? 0 : enteroLargo(inactividad, source);

        // The text is parsed first so that a bad amount gets its own message; otherwise
        // enteroLargo would throw and the load would end without one. The number is kept twice, as
        // a rounded integer and as text with thousands grouping.
        const QString truncable = leerProgramaIni(ini, QStringLiteral("Importe remesa truncable"));
        const auto umbral = TextoNumerico::valorRegional(truncable);
        if (!umbral) {
            aviso(LoadResString(11384));
            return false;
        }
        glngImporteTruncable = enteroLargo(truncable, source);
        gstrImporteTruncable = Regional::actual().formatear(*umbral, QStringLiteral("##,##0"));

        gstrDirExportacion = leerProgramaIni(ini, QStringLiteral("Fichero Exportacion"));
        gstrDirHistorico = leerProgramaIni(ini, QStringLiteral("Historico"));
        gstrRutaBD = leerProgramaIni(ini, QStringLiteral("BBDD"));

        if (Rutas::recortar(gstrRutaBD).isEmpty()) {
            aviso(LoadResString(11268));
            return false;
        }

        // One of three files is enough to go on: the database itself, its .mcr counterpart, or
        // inicio.mcr in the same folder. For "datos.mdb" the counterpart is "datos.mcr"; the
        // replacement is case-sensitive, so "DATOS.MDB" stays as it is and the second test repeats
        // the first.
        QString mcr = gstrRutaBD;
        mcr.replace(QLatin1String(".mdb"), QLatin1String(".mcr"), Qt::CaseSensitive);
        if (!QFileInfo(gstrRutaBD).isFile() && !QFileInfo(mcr).isFile()) {
            const QString seed = QFileInfo(gstrRutaBD).dir().filePath(QStringLiteral("inicio.mcr"));
            if (!QFileInfo(seed).isFile()) {
                aviso(LoadResString(11269));
                return false;
            }
        }

        gstrURL = leerProgramaIni(ini, QStringLiteral("URL"));
        gstrRutaCopiaBD = leerProgramaIni(ini, QStringLiteral("Copia BBDD"));
        gstrFicheroFiltro = leerProgramaIni(ini, QStringLiteral("Fichero Filtro Caracteres"));
        gstrFicheroCuentasValidas = leerProgramaIni(ini, QStringLiteral("Fichero Cuentas validas"));
        gstrFicheroTiposDoc = leerProgramaIni(ini, QStringLiteral("Fichero Tipos Documento validos"));
        gstrCRCEmpresa = leerProgramaIni(ini, QStringLiteral("CRC"));
        // Built from the program's own folder, unlike the neighbouring paths, which come from the
        // INI file.
        gstrFicheroEmpresa = QDir(strCarpetaPrograma()).filePath(QStringLiteral("eZelvarone_Empresa.INI"));

        // Reading this key can end the program inside strLeerIni, so the lines after it run only
        // when the amount is a number or the read failed with a Failure.
        gstrImporteValidacion = leerProgramaIni(ini, QStringLiteral("Importe Validacion"));
        gstrURLEnvio = leerProgramaIni(ini, QStringLiteral("URL Envio"));
        gstrRutaImagenes = leerProgramaIni(ini, QStringLiteral("Ruta Imagenes"));

        // An empty callback must be ruled out before it is called, since calling an empty
        // std::function throws. Without a callback, or when it answers false, the INI's image
        // folder has to exist.
        if (!lectoraConCarpeta || !lectoraConCarpeta(Valor::Texto(valorRegistro("Lectora")))) {
            if (Rutas::recortar(gstrRutaImagenes).isEmpty()) {
                aviso(QStringLiteral("No se ha encontrado en el fichero INI de configuración de la aplicación la referencia")
                      + kCR + QStringLiteral("al directorio de volcado de imágenes (Clave 'Ruta Imagenes')."));
                result = false;
            } else if (!QFileInfo(gstrRutaImagenes).isDir()) {
                aviso(QStringLiteral("El directorio de volcado de imágenes no existe, por lo que no se") + kCR
                      + QStringLiteral("podrán visualizar las imágenes contenidas en la Base de Datos."));
                result = false;
            }
        }

        gstrGenericoError = leerProgramaIni(ini, QStringLiteral("Generico Error"));
        gstrPasswordBD = strClaveBBDD(ini);

        // Whole megabytes, halves to the even one; 64 bits so that a large
        // limit cannot overflow.
        const double limite = std::nearbyint(NumerosAjustes::inicial(leerProgramaIni(ini, QStringLiteral("BBDDOverflow"))));
        // The file size is in KB and the limit in MB, hence the factor: a limit of 100 warns from
        // 102400 KB upwards. This is advice only and leaves the result unchanged.
        if (double(Globals::lngTamanoFicheroKB(gstrRutaBD)) >= limite * 1024.0) {
            aviso(QStringLiteral("Se recomienda realizar una copia de la base de datos. ") + kCRLF + kCRLF
                  + QStringLiteral("Eliminar documentos de ingresos para liberar espacio. ") + kCRLF + kCRLF
                  + QStringLiteral("Evitando así, posibles desbordamientos y mejorar el rendimiento del sistema. "));
        }
        return result;
    } catch (const Failure&) {
        // Failures caught here show no message of their own; the caller only sees false.
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Queries the registry on every call, so the overloads without an argument follow a changed
// "PathINI" at once. When it is unset they pass "" to ajuste, which returns the default without
// opening a file.
QString strRutaIni()
{
    return Valor::Texto(ClassRegistry().QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                                 QStringLiteral("PathINI")));
}

QString strClaveBBDD(const QString& iniFile)
{
    return ajuste(iniFile, QStringLiteral("Clave BBDD"), QStringLiteral("lomu47vis85"));
}

QString strClaveBBDD()
{
    return strClaveBBDD(strRutaIni());
}

QString strPasswordAdministrador(const QString& iniFile)
{
    return ajuste(iniFile, QStringLiteral("Password Administrador"), QStringLiteral("Supervisorial"));
}

QString strPasswordAdministrador()
{
    return strPasswordAdministrador(strRutaIni());
}

QString strUsuarioAdministrador(const QString& iniFile)
{
    return ajuste(iniFile, QStringLiteral("Usuario Administrador"), QStringLiteral("ADMIN"));
}

QString strUsuarioAdministrador()
{
    return strUsuarioAdministrador(strRutaIni());
}

// Replaces the previous handler; only one is kept. With an empty one, terminarPrograma goes
// straight to its throw.
void fijarFinPrograma(FinPrograma handler)
{
    finPrograma() = std::move(handler);
}

} // namespace Tools
