#pragma once

#include <QString>

/// A private-profile (INI) file read and written as the old platform did:
/// section and key names trimmed and without regard to letter case (in the
/// file and in the arguments of both members alike), values trimmed, a
/// value in matching quotes given without them, text in Windows-1252.
/// A write changes one line (or adds one) and leaves every other byte of the
/// file as it was, line ends included.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    /// The value of `key` in `section`, at most `bufferSize` - 1 characters;
    /// `defaultValue` when the file, the section or the key is missing.
    QString read(const QString& section, const QString& key, const QString& defaultValue = QString(),
                 int bufferSize = 255) const;

    /// Sets `key` of `section` to `value`, adding the key (at the end of its
    /// section) or the section (at the end of the file) when missing, and
    /// creating the file, readable by its owner only, when it does not exist.
    /// False when a name or the value cannot be written as one line that
    /// reads back (a line break, NUL, or a character Windows-1252 cannot
    /// hold) or the file cannot be written.
    bool write(const QString& section, const QString& key, const QString& value);

private:
    QString m_path;
};
