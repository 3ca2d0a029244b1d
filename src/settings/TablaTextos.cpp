/*
 * Serves the program's numbered texts from a compiled-in resource that is parsed at the first
 * lookup and kept in a hash for the rest of the run. A lookup by code first joins the language
 * number and the code into a text number. When the resource cannot be opened the hash stays empty,
 * so asking for a text raises a Failure.
 */
#include "TablaTextos.h"

#include "Failure.h"
#include "Recursos.h"
#include "VariablesGlobales.h"

#include <QFile>
#include <QHash>

namespace {

// One line per text: number, a tab, the text; "\t", "\n" and "\\" escape a
// tab, a line break and a backslash inside the text.
QString unescape(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash that ends the text stays as it is; before a character other than "t" or "n"
        // it is dropped and that character kept.
        if (c == u'\\' && i + 1 < raw.size()) {
            const QChar n = raw[++i];
            if (n == u't')
                out += u'\t';
            else if (n == u'n')
                out += u'\n';
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

QHash<qint32, QString> loadTable()
{
    Recursos::iniciar();
    QHash<qint32, QString> table;
    QFile file(QStringLiteral(":/textos/TablaTextos.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QString all = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf(u'\t');
        // Lines without a tab, or with nothing before it, are skipped.
        if (tab <= 0)
            continue;
        bool ok = false;
        const qint32 number = line.left(tab).toInt(&ok);
        if (ok)
            table.insert(number, unescape(line.mid(tab + 1)));
    }
    return table;
}

const QHash<qint32, QString>& table()
{
    static const QHash<qint32, QString> t = loadTable();
    return t;
}

} // namespace

QString LoadResString(qint32 number)
{
    const auto& t = table();
    const auto it = t.constFind(number);
    if (it == t.cend())
        throw Failure(ErrNum::ResourceNotFound, QStringLiteral("Talvenor"),
                      QStringLiteral("No se encontró el recurso con el identificador '%1'").arg(number));
    return *it;
}

bool ExisteTexto(qint32 number)
{
    return table().contains(number);
}

qint32 NumeroTexto(const QString& codigo)
{
    bool ok = false;
    // The parts are joined as text, so leading zeros count: in language 1, "0751" gives 10751 but
    // "751" gives 1751.
    const qint32 n = (QString::number(gintIdioma) + codigo.trimmed()).toInt(&ok);
    if (!ok)
        throw Failure(ErrNum::TypeMismatch, QStringLiteral("Talvenor"),
                      QStringLiteral("No coinciden los tipos"));
    return n;
}

QString LoadResCodigo(const QString& codigo)
{
    return LoadResString(NumeroTexto(codigo));
}
