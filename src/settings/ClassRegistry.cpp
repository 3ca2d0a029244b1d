/*
 * Keeps a tree of registry-style keys and values in one UTF-8 text file. The public methods turn a
 * root number and key path into a normalised path, load the whole file into a local Almacen and
 * look up or change its list in memory; a change is then written back as a whole file. Nothing is
 * cached between calls, so a later call sees what is on disk. Failures, exceptions included, come
 * back as false or an empty string. encodeValue and decodeValue must stay inverse to each other,
 * or values would change on a load and save.
 */
#include "ClassRegistry.h"

#include "MsgBox.h"
#include "Rutas.h"
#include "Valor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty name is the key's default value, written "@" in the file. The type of the data chooses
// the written form: qint32 as "dword:", anything else as text.
struct Entrada {
    QString name;
    QVariant data; // QString or qint32
};

// Paths and names are compared without regard to case, so an entry keeps the spelling it was first
// stored with.
struct Clave {
    QString path; // root name, "\", the parts of the key path
    QList<Entrada> values;
};

std::optional<QString> rootName(qint32 root)
{
    switch (root) {
    case ClassRegistry::HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case ClassRegistry::HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case ClassRegistry::HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case ClassRegistry::HKEY_USERS: return QStringLiteral("HKEY_USERS");
    default: return std::nullopt;
    }
}

// The file holds one entry per line, so a control character such as a line feed would break it.
bool isPlainText(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

/// The stored form of a key path, or nothing when it cannot be stored.
std::optional<QString> normalise(const QString& root, const QString& keyPath)
{
    // Both slashes separate and empty parts vanish: "Software//Foo\" under the current user
    // becomes "HKEY_CURRENT_USER\Software\Foo".
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QStringList parts{root};
    for (const QString& part : keyPath.split(separators, Qt::SkipEmptyParts)) {
        // "]" closes a section header in the file, so no part of a path may contain it.
        if (!isPlainText(part) || part.contains(QLatin1Char(']')))
            return std::nullopt;
        parts.append(part);
    }
    return parts.join(QLatin1Char('\\'));
}

std::optional<QString> normalise(qint32 root, const QString& keyPath)
{
    const auto name = rootName(root);
    if (!name)
        return std::nullopt;
    return normalise(*name, keyPath);
}

/// Key paths in the file may name the root by its short name.
QString rootFromFile(const QString& name)
{
    static const QList<QPair<QString, QString>> shortNames{
        {QStringLiteral("HKCR"), QStringLiteral("HKEY_CLASSES_ROOT")},
        {QStringLiteral("HKCU"), QStringLiteral("HKEY_CURRENT_USER")},
        {QStringLiteral("HKLM"), QStringLiteral("HKEY_LOCAL_MACHINE")},
        {QStringLiteral("HKU"), QStringLiteral("HKEY_USERS")},
    };
    for (const auto& [abbr, full] : shortNames) {
        if (name.compare(abbr, Qt::CaseInsensitive) == 0 || name.compare(full, Qt::CaseInsensitive) == 0)
            return full;
    }
    // An unknown root is kept as written, so its section survives a load and save although no root
    // number leads to it.
    return name;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strictly below: the character after the parent must be a backslash, so "A\BC" is not below
// "A\B", nor is a path below itself.
bool below(const QString& path, const QString& parent)
{
    return path.size() > parent.size() + 1 && path.at(parent.size()) == QLatin1Char('\\')
        && same(path.left(parent.size()), parent);
}

const QString kDword = QStringLiteral("dword:");

// Picks the strings that decodeValue would misread if bare: outer blanks would be trimmed, a
// leading quote or "dword:" taken for syntax, and a control character could break the line. An
// empty string reads back correctly from "name=".
bool needsQuotes(const QString& v)
{
    return !v.isEmpty()
        && (!isPlainText(v) || v.front().isSpace() || v.back().isSpace() || v.front() == QLatin1Char('"')
            || v.startsWith(kDword, Qt::CaseInsensitive));
}

// Backslashes are doubled only here; an unquoted value such as C:\Datos is written and read as it
// stands.
QString quote(const QString& v)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString unquote(const QString& q)
{
    QString out;
    // Walks only between the outer quotes, which decodeValue has already checked.
    for (qsizetype i = 1; i + 1 < q.size(); ++i) {
        const QChar c = q.at(i);
        // A backslash right before the closing quote has nothing to escape and is kept as itself.
        if (c != QLatin1Char('\\') || i + 2 >= q.size()) {
            out += c;
            continue;
        }
        const QChar e = q.at(++i);
        switch (e.unicode()) {
        case 'r': out += QLatin1Char('\r'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x': {
            bool ok = false;
            const int code = q.mid(i + 1, 2).toInt(&ok, 16);
            // Both hexadecimal digits must lie before the closing quote; otherwise the "x" is kept
            // as a plain letter. The index then skips the two digits.
            if (ok && i + 3 < q.size()) {
                out += QChar(code);
                i += 2;
            } else {
                out += e;
            }
            break;
        }
        default: out += e;
        }
    }
    return out;
}

QVariant decodeValue(const QString& raw)
{
    // Quotes are tested first, so that a string "dword:1" saved in quotes comes back as text and
    // not as a number.
    if (raw.size() >= 2 && raw.front() == QLatin1Char('"') && raw.back() == QLatin1Char('"'))
        return unquote(raw);
    if (raw.startsWith(kDword, Qt::CaseInsensitive)) {
        bool ok = false;
        // Read as unsigned and then converted, so "dword:ffffffff" gives -1. Digits that do not
        // parse leave the value as plain text.
        const quint32 n = raw.mid(kDword.size()).trimmed().toUInt(&ok, 16);
        if (ok)
            return QVariant::fromValue(qint32(n));
    }
    return raw;
}

QString encodeValue(const QVariant& v)
{
    // The unsigned conversion writes -1 as "dword:ffffffff", the form decodeValue turns back into
    // -1.
    if (v.typeId() == QMetaType::Int)
        return kDword + QStringLiteral("%1").arg(quint32(v.toInt()), 8, 16, QLatin1Char('0'));
    const QString s = v.toString();
    return needsQuotes(s) ? quote(s) : s;
}

/// The whole registry file, read for one call and written back after a change.
class Almacen {
public:
    /// False when the file exists but cannot be read.
    bool cargar()
    {
        m_claves.clear();
        const QString path = ClassRegistry::rutaAlmacen();
        QFile file(path);
        // No file yet means an empty registry, not a failure, so the first write can create it.
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Points into m_claves, whose elements may move when a key is appended. Keys are appended
        // only at a section header, where this pointer is set again.
        Clave* current = nullptr;
        for (const QByteArray& rawLine : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(rawLine).trimmed();
            // Comments are not held in memory, so the next save writes the file without them.
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                // Cleared first, so that the values under a refused header are skipped and do not
                // land in the previous key.
                current = nullptr;
                // The last "]" closes the header; if there is none, the rest of the line is taken
                // as the path.
                const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
                const QString full = close > 0 ? line.mid(1, close - 1) : line.mid(1);
                static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
                const qsizetype sep = full.indexOf(separator);
                const QString root = rootFromFile(sep < 0 ? full.trimmed() : full.left(sep).trimmed());
                const auto key = normalise(root, sep < 0 ? QString() : full.mid(sep + 1));
                // A section that appears twice is merged into one key, and the later value of a
                // repeated name wins.
                if (key)
                    current = &clave(*key);
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The first "=" divides the line, so a value may contain more of them. Lines before a
            // section, or without a name, are dropped.
            if (!current || eq <= 0)
                continue;
            QString name = line.left(eq).trimmed();
            if (name == QLatin1String("@"))
                name.clear();
            set(*current, name, decodeValue(line.mid(eq + 1).trimmed()));
        }
        return true;
    }

    /// The new file in the place of `anterior` keeps its rights and its
    /// group, so that the users it was shared with still read it; where the
    /// group cannot be kept, the new file's own group gets only what
    /// everyone had.
    static void comoElAnterior(QSaveFile& save, const QFileInfo& anterior)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(anterior.absoluteFilePath()).constData(), &st) != 0)
            return;
        mode_t modo = st.st_mode & 0777;
        // The user id -1 leaves the owner as it is. A failed change does no harm if the new file
        // already has the right group, hence the second look.
        if (::fchown(save.handle(), uid_t(-1), st.st_gid) != 0) {
            struct stat nuevo {};
            // The group bits are replaced by those of everyone else: 0640 becomes 0600 and 0664
            // becomes 0644.
            if (::fstat(save.handle(), &nuevo) != 0 || nuevo.st_gid != st.st_gid)
                modo = (modo & ~mode_t(0070)) | ((modo & 0007) << 3);
        }
        ::fchmod(save.handle(), modo);
    }

    bool guardar() const
    {
        const QString path = ClassRegistry::rutaAlmacen();
        const QFileInfo info(path);
        if (!info.dir().exists() && !QDir().mkpath(info.absolutePath()))
            return false;
        // Starts with ";", so cargar skips it.
        QByteArray out = "; Registro de Talvenor\n";
        for (const Clave& c : m_claves) {
            out += "\n[" + c.path.toUtf8() + "]\n";
            for (const Entrada& e : c.values)
                out += (e.name.isEmpty() ? QStringLiteral("@") : e.name).toUtf8() + '=' + encodeValue(e.data).toUtf8() + '\n';
        }
        // Writes to a temporary file that takes the old one's place on commit, so a failure midway
        // leaves the old file whole unless the direct fallback below is in use.
        QSaveFile save(path);
        // A folder the user may not write to (an installation's, shared by
        // every user) still lets him write a file it gives him: it is
        // written in place and keeps the rights it was given.
        const bool enSuSitio = info.exists() && !QFileInfo(info.absolutePath()).isWritable();
        save.setDirectWriteFallback(enSuSitio);
        if (!save.open(QIODevice::WriteOnly))
            return false;
        // A new file starts out readable and writable by its owner alone.
        if (!info.exists())
            save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else if (!enSuSitio)
            comoElAnterior(save, info);
        // After a short write commit is not called, and the temporary file is discarded.
        return save.write(out) == out.size() && save.commit();
    }

    // A key also exists when only something below it is stored: the section "HKEY_USERS\A\B" alone
    // makes "HKEY_USERS\A" exist. buscar, in contrast, finds only keys with a section of their
    // own.
    bool existe(const QString& key) const
    {
        if (!key.contains(QLatin1Char('\\')))
            return true; // a root always exists
        for (const Clave& c : m_claves) {
            if (same(c.path, key) || below(c.path, key))
                return true;
        }
        return false;
    }

    bool tieneHijos(const QString& key) const
    {
        for (const Clave& c : m_claves) {
            if (below(c.path, key))
                return true;
        }
        return false;
    }

    // The pointer holds only until a key is added or removed.
    Clave* buscar(const QString& key)
    {
        for (Clave& c : m_claves) {
            if (same(c.path, key))
                return &c;
        }
        return nullptr;
    }

    // Finds or creates the key, so loading and writing share one path and no key is listed twice.
    // The reference lasts until the list next changes.
    Clave& clave(const QString& key)
    {
        if (Clave* c = buscar(key))
            return *c;
        m_claves.append({key, {}});
        return m_claves.back();
    }

    bool borrar(const QString& key)
    {
        for (qsizetype i = 0; i < m_claves.size(); ++i) {
            if (same(m_claves.at(i).path, key)) {
                m_claves.removeAt(i);
                return true;
            }
        }
        return false;
    }

    static const Entrada* valor(const Clave& c, const QString& name)
    {
        for (const Entrada& e : c.values) {
            if (same(e.name, name))
                return &e;
        }
        return nullptr;
    }

    // Replaces the data of an existing name, keeping its spelling and place, and appends
    // otherwise.
    static void set(Clave& c, const QString& name, const QVariant& data)
    {
        for (Entrada& e : c.values) {
            if (same(e.name, name)) {
                e.data = data;
                return;
            }
        }
        c.values.append({name, data});
    }

    static bool quitar(Clave& c, const QString& name)
    {
        for (qsizetype i = 0; i < c.values.size(); ++i) {
            if (same(c.values.at(i).name, name)) {
                c.values.removeAt(i);
                return true;
            }
        }
        return false;
    }

private:
    QList<Clave> m_claves;
};

// Refuses names that cargar would read differently: "=" would end the name early, outer blanks
// would be trimmed, "@" means the default value, and a leading "[", ";" or "#" starts a header or
// comment. An empty name passes and addresses the default value.
bool nombreValido(const QString& name)
{
    return isPlainText(name) && !name.contains(QLatin1Char('=')) && name.trimmed() == name
        && name != QLatin1String("@") && !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'))
        && !name.startsWith(QLatin1Char('#'));
}

/// The value as stored, or nothing when the key or the value is missing.
std::optional<QVariant> leer(qint32 root, const QString& keyPath, const QString& valueName)
{
    const auto key = normalise(root, keyPath);
    Almacen store;
    if (!key || !store.cargar())
        return std::nullopt;
    // A key that exists only through its children has no section, so it yields no value.
    const Clave* c = store.buscar(*key);
    if (!c)
        return std::nullopt;
    const Entrada* e = Almacen::valor(*c, valueName);
    if (!e)
        return std::nullopt;
    return e->data;
}

// A default QChar is the NUL character; a quoted "ab\x00cd" in the file is therefore returned as
// "ab".
QString upToNul(const QString& s)
{
    const qsizetype nul = s.indexOf(QChar());
    return nul < 0 ? s : s.left(nul);
}

} // namespace

QString ClassRegistry::rutaAlmacen()
{
    // This variable wins over the rest and names the file itself, not a folder.
    const QString explicitPath = qEnvironmentVariable("ZVI_REGISTRY");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, in favour of .config in the
    // home folder.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("ZVIngresosTesselanda/registro.ini"));
}

bool ClassRegistry::ExistKey(qint32 root, const QString& keyPath) const
{
    try {
        const auto key = normalise(root, keyPath);
        Almacen store;
        return key && store.cargar() && store.existe(*key);
    } catch (...) {
        return false;
    }
}

QVariant ClassRegistry::QueryKey(qint32 root, const QString& keyPath, const QString& valueName) const
{
    try {
        const auto data = leer(root, keyPath, valueName);
        // A missing value and a stored empty string look the same to the caller.
        if (!data)
            return QString();
        if (data->typeId() == QMetaType::Int)
            return *data;
        return upToNul(data->toString());
    } catch (...) {
        return QString();
    }
}

bool ClassRegistry::CreateKeyValue(qint32 root, const QString& keyPath, const QString& valueName, const QVariant& data)
{
    try {
        const auto key = normalise(root, keyPath);
        Almacen store;
        // A path without a backslash is a bare root, which takes no values here. The arguments are
        // checked before the file is read.
        if (!key || !key->contains(QLatin1Char('\\')) || !nombreValido(valueName) || !store.cargar())
            return false;
        Almacen::set(store.clave(*key), valueName, Rutas::recortar(Valor::Texto(data)));
        return store.guardar();
    } catch (...) {
        return false;
    }
}

bool ClassRegistry::CreateKey(qint32 root, const QString& keyPath)
{
    try {
        const auto key = normalise(root, keyPath);
        Almacen store;
        if (!key || !store.cargar())
            return false;
        // A root or a key with its own section needs no write. A key known only through its
        // children goes on and gets a section.
        if (!key->contains(QLatin1Char('\\')) || store.buscar(*key))
            return true;
        store.clave(*key);
        return store.guardar();
    } catch (...) {
        return false;
    }
}

bool ClassRegistry::DeleteKey(qint32 root, const QString& keyPath, const QString& subKey)
{
    try {
        if (!ExistKey(root, keyPath))
            return false;
        const auto key = normalise(root, keyPath + QLatin1Char('\\') + subKey);
        const auto parent = normalise(root, keyPath);
        Almacen store;
        // An empty subKey normalises to the parent's own path; the comparison keeps that from
        // deleting the parent. Keys with children are refused too, so no descendants are left
        // behind.
        if (!key || !parent || same(*key, *parent) || !store.cargar() || !store.existe(*key) || store.tieneHijos(*key))
            return false;
        // The key exists and has no children, so it must have a section of its own to remove.
        store.borrar(*key);
        return store.guardar();
    } catch (...) {
        return false;
    }
}

// Removes one value, not a key: the section stays even when its last value goes.
bool ClassRegistry::DeleteSubKey(qint32 root, const QString& keyPath, const QString& valueName)
{
    try {
        const auto key = normalise(root, keyPath);
        Almacen store;
        if (!key || !store.cargar())
            return false;
        Clave* c = store.buscar(*key);
        if (!c || !Almacen::quitar(*c, valueName))
            return false;
        return store.guardar();
    } catch (...) {
        return false;
    }
}

namespace Tools {

bool blnLeerValorRegistro(qint32 root, const QString& keyPath, const QString& valueName, QString& value)
{
    // Cleared at once, so that a false return leaves no earlier text in the caller's variable.
    value.clear();
    try {
        const auto data = leer(root, keyPath, valueName);
        // Only string values fit; the buffer holds 1024 characters.
        if (!data || data->typeId() == QMetaType::Int)
            return false;
        const QString text = data->toString();
        // At most 1023 characters pass. The length is taken before the cut at a NUL, so a long
        // text with an early NUL still fails.
        if (text.size() >= 1024)
            return false;
        value = upToNul(text);
        return true;
    } catch (...) {
        value.clear();
        return false;
    }
}

void InformacionSistema()
{
    // No outside tool is started: the facts come from Qt.
    try {
        const QStringList facts{
            QStringLiteral("Sistema operativo: %1").arg(QSysInfo::prettyProductName()),
            QStringLiteral("Núcleo: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()),
            QStringLiteral("Arquitectura: %1").arg(QSysInfo::currentCpuArchitecture()),
            QStringLiteral("Equipo: %1").arg(QSysInfo::machineHostName()),
            QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion())),
        };
        // The throw goes to the handler below, so an empty product name and a real exception end
        // in the same message.
        if (QSysInfo::prettyProductName().isEmpty())
            throw std::runtime_error("no system facts");
        MsgBox::Show(facts.join(QLatin1Char('\n')), vb::vbOKOnly | vb::vbInformation,
                     QStringLiteral("Información del sistema"));
    } catch (...) {
        MsgBox::Show(QStringLiteral("La información del sistema no está disponible en este momento"), vb::vbOKOnly);
    }
}

} // namespace Tools
