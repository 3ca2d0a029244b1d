#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

/// The program's registry: keys under a root holding named string values,
/// kept in a small file of our own (`$ZVI_REGISTRY`, else
/// `$XDG_CONFIG_HOME/ZVIngresosTesselanda/registro.ini`). Key paths and value
/// names are matched without regard to letter case, "\" and "/" separate the
/// parts of a key path alike. Nothing raises: a failure reads as "" or false.
/// The object keeps no state; every call reads the file afresh.
class ClassRegistry {
public:
    static constexpr qint32 HKEY_CLASSES_ROOT = qint32(0x80000000u);
    static constexpr qint32 HKEY_CURRENT_USER = qint32(0x80000001u);
    static constexpr qint32 HKEY_LOCAL_MACHINE = qint32(0x80000002u);
    static constexpr qint32 HKEY_USERS = qint32(0x80000003u);

    /// The key that holds every setting of the program.
    static QString clavePrograma() { return QStringLiteral("SOFTWARE\\ZVIngresosTesselanda"); }
    /// The file that holds the registry.
    static QString rutaAlmacen();

    bool ExistKey(qint32 root, const QString& keyPath) const;
    /// A text (up to its first NUL) or a 32-bit integer; "" when the key or
    /// the value is missing.
    QVariant QueryKey(qint32 root, const QString& keyPath, const QString& valueName) const;
    /// Writes the data's text, blanks trimmed at both ends, creating the key
    /// when missing.
    bool CreateKeyValue(qint32 root, const QString& keyPath, const QString& valueName, const QVariant& data);
    bool CreateKey(qint32 root, const QString& keyPath);
    /// Deletes the key `subKey` below `keyPath`; a key that still has keys
    /// below it is not deleted.
    bool DeleteKey(qint32 root, const QString& keyPath, const QString& subKey);
    /// Deletes the value `valueName` of the key.
    bool DeleteSubKey(qint32 root, const QString& keyPath, const QString& valueName);
};

namespace Tools {
/// Reads a string value into `value` ("" when missing); true when found.
bool blnLeerValorRegistro(qint32 root, const QString& keyPath, const QString& valueName, QString& value);
/// Shows the facts of this system in a box, or that they are not available.
void InformacionSistema();
} // namespace Tools
