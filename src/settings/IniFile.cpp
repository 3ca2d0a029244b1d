/*
 * Reads and changes single values of an INI file while keeping the rest of its layout. The bytes
 * are cut into lines that remember their own line ends, the lines are classified as section, entry
 * or other, and a search notes where the key and the end of its section stand. Reading returns the
 * value found there; writing edits the list of lines at that place, joins it again and replaces
 * the file. Nothing is cached, so every read or write works from the file's current content.
 */
#include "IniFile.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>

namespace {

/// One line of the file: its bytes and the line end that followed them.
struct Line {
    QByteArray text;
    QByteArray end;
};

// Loses no byte: joining text and end of all lines gives the input again, which is what lets a
// write leave the other lines untouched. "a", CR LF, "b" gives two lines, the second with an empty
// end.
QList<Line> splitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        qsizetype endLength = 1;
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            endLength = 2;
        lines.append({bytes.mid(start, i - start), bytes.mid(i, endLength)});
        // The loop adds one itself, so this skips the LF of a CR LF pair and nothing else.
        i += endLength - 1;
        start = i + 1;
    }
    if (start < n)
        lines.append({bytes.mid(start), QByteArray()});
    return lines;
}

// Other covers blank lines, ";" comments and lines that have no "=" or nothing before it.
enum class Kind { Other, Section, Entry };

struct Parsed {
    Kind kind = Kind::Other;
    QString name;   // section or key, trimmed
    QString value;  // entries only, trimmed
};

Parsed parse(const QByteArray& raw, bool firstLine)
{
    QByteArray bytes = raw;
    // A UTF-8 mark left by an editor must not hide the first section.
    if (firstLine && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = CodePage::deWindows1252(bytes).trimmed();
    Parsed p;
    if (text.startsWith(QLatin1Char('['))) {
        // The last "]" closes the name, so text after it is ignored; without one, the rest of the
        // line is the name.
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        p.kind = Kind::Section;
        p.name = (close > 0 ? text.mid(1, close - 1) : text.mid(1)).trimmed();
    } else if (!text.startsWith(QLatin1Char(';'))) {
        // The first "=" splits the line: "a=b=c" is key "a" with value "b=c".
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq > 0) {
            p.kind = Kind::Entry;
            p.name = text.left(eq).trimmed();
            p.value = text.mid(eq + 1).trimmed();
        }
    }
    return p;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Where a key stands: the first section of that name, and the key's line
/// in it. A later section of the same name is not read, as the old profile
/// reader did not read it.
struct Location {
    std::optional<qsizetype> section;     // line of the first matching header
    std::optional<qsizetype> lastOfSection; // last non-blank line of that section
    std::optional<qsizetype> entry;
    QString value;
};

Location locate(const QList<Line>& lines, const QString& section, const QString& key)
{
    Location loc;
    bool inside = false;
    bool inFirst = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(lines.at(i).text, i == 0);
        if (p.kind == Kind::Section) {
            inside = sameName(p.name, section);
            inFirst = inside && !loc.section;
            if (inFirst) {
                loc.section = i;
                // Starting at the header gives a new key a place right below it when the section
                // is empty.
                loc.lastOfSection = i;
            }
            continue;
        }
        if (!inside)
            continue;
        // Comments count here but blank lines do not, so a new key goes above the blank lines that
        // separate two sections. With "[A]", "x=1", a blank line and "[B]", this ends at index 1
        // and the key is inserted at 2.
        if (inFirst && !lines.at(i).text.trimmed().isEmpty())
            loc.lastOfSection = i;
        // When a key is repeated within the section, the first one is used.
        if (p.kind == Kind::Entry && inFirst && !loc.entry && sameName(p.name, key)) {
            loc.entry = i;
            loc.value = p.value;
        }
    }
    return loc;
}

QString withoutQuotes(const QString& value)
{
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// One line that reads back as written: no line break, no NUL and nothing
// that Windows-1252 would turn into "?".
bool writableAsLine(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar())
           && CodePage::cabeEnWindows1252(text);
}

// Added lines take the first line end found in the file; a new file, or one without line breaks,
// gets CR LF.
QByteArray lineEndOf(const QList<Line>& lines)
{
    for (const Line& l : lines) {
        if (!l.end.isEmpty())
            return l.end;
    }
    return QByteArrayLiteral("\r\n");
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue, int bufferSize) const
{
    const QFileInfo info(m_path);
    QFile file(m_path);
    if (m_path.isEmpty() || !info.isFile() || !file.open(QIODevice::ReadOnly))
        return defaultValue.left(qMax(0, bufferSize - 1));
    // Names are looked up as a write stores them: trimmed.
    const Location loc = locate(splitLines(file.readAll()), section.trimmed(), key.trimmed());
    const QString value = loc.entry ? withoutQuotes(loc.value) : defaultValue;
    // One place is set aside as for a terminating zero, so 255 gives at most 254 characters. qMax
    // matters for a size of 0, because left(-1) would return the whole text.
    return value.left(qMax(0, bufferSize - 1));
}

bool IniFile::write(const QString& section, const QString& key, const QString& value)
{
    const QString cleanSection = section.trimmed();
    const QString cleanKey = key.trimmed();
    // A key with "=" would be split in the wrong place, and one starting with "[" or ";" would
    // read back as a section or a comment. Line breaks are looked for before trimming, so one at
    // the end of a name is refused, not dropped.
    if (m_path.isEmpty() || cleanSection.isEmpty() || cleanKey.isEmpty() || !writableAsLine(section)
        || !writableAsLine(key) || !writableAsLine(value) || cleanSection.contains(QLatin1Char(']'))
        || cleanKey.contains(QLatin1Char('=')) || cleanKey.startsWith(QLatin1Char('['))
        || cleanKey.startsWith(QLatin1Char(';')))
        return false;

    const QFileInfo info(m_path);
    const bool exists = info.exists();
    if (exists && !info.isFile())
        return false;
    QByteArray bytes;
    if (exists) {
        QFile in(m_path);
        // Going on without the old content would replace the whole file with the new entry alone.
        if (!in.open(QIODevice::ReadOnly))
            return false;
        bytes = in.readAll();
    }
    QList<Line> lines = splitLines(bytes);
    const QByteArray eol = lineEndOf(lines);
    const Location loc = locate(lines, cleanSection, cleanKey);
    const QByteArray encodedValue = CodePage::aWindows1252(value);

    if (loc.entry) {
        // Keep the key as the file spells it, with its indent.
        Line& line = lines[*loc.entry];
        // Found for certain, since locate reports an entry only when its line has "=" after a key.
        // "  Key = 1" set to 2 becomes "  Key=2".
        const qsizetype eq = line.text.indexOf('=');
        QByteArray head = line.text.left(eq);
        while (!head.isEmpty() && (head.back() == ' ' || head.back() == '\t'))
            head.chop(1);
        line.text = head + '=' + encodedValue;
    } else {
        const Line entry{CodePage::aWindows1252(cleanKey) + '=' + encodedValue, eol};
        if (loc.section) {
            // lastOfSection is set together with section, so it holds a value here. A last line
            // without a line end needs one first, or the new entry would run on from its text.
            Line& last = lines[*loc.lastOfSection];
            if (last.end.isEmpty())
                last.end = eol;
            lines.insert(*loc.lastOfSection + 1, entry);
        } else {
            if (!lines.isEmpty() && lines.back().end.isEmpty())
                lines.back().end = eol;
            lines.append({'[' + CodePage::aWindows1252(cleanSection) + ']', eol});
            lines.append(entry);
        }
    }

    QByteArray out;
    out.reserve(bytes.size() + encodedValue.size() + 64);
    for (const Line& l : lines)
        out += l.text + l.end;

    // The new content goes to a temporary file that takes the old one's place at commit; returning
    // before that leaves the old file as it was. The fallback writes in place when the folder does
    // not allow a temporary file.
    QSaveFile save(m_path);
    save.setDirectWriteFallback(true);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    if (!exists)
        save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (save.write(out) != out.size())
        return false;
    return save.commit();
}
