/*
 * Feeds raw bytes to the program's plain readers and checks the answers against rules such as
 * write-and-read-back, limits on amounts and unchanged lengths. Each body returns an empty string
 * when its rules hold, or else a message about the first one broken. A Failure caught here counts
 * as a proper refusal of odd input, not as a finding. preparar has to run before the bodies,
 * because it sets the region and the message boxes and names the registry file, which registro
 * then rewrites for each input. The file-based bodies share one temporary folder, and the table at
 * the end also lists two bodies defined in ObjetivosImportacion.cpp.
 */
#include "ObjetivosFuzz.h"

#include "ClassRegistry.h"
#include "CodePage.h"
#include "Failure.h"
#include "Fechas.h"
#include "FiltroCaracteres.h"
#include "Importe.h"
#include "ImporteEnLetra.h"
#include "IniFile.h"
#include "MsgBox.h"
#include "NumerosAjustes.h"
#include "Regional.h"
#include "TextoNumerico.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace ObjetivosFuzz {
namespace {

QTemporaryDir& carpeta()
{
    static QTemporaryDir dir;
    return dir;
}

// Writing to the same name replaces the previous input. The bytes are flushed when f is destroyed
// on return, so a reader must open the path only after this call.
QString escribir(const QString& nombre, const QByteArray& bytes)
{
    const QString ruta = carpeta().filePath(nombre);
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return ruta;
}

// The input as text both ways a file or a box may hand it over.
QStringList textos(const QByteArray& entrada)
{
    QStringList t{CodePage::deWindows1252(entrada)};
    const QString utf8 = QString::fromUtf8(entrada);
    // Plain ASCII decodes alike both ways and is tried once; a lone byte E9 is an accented letter
    // in one and a replacement character in the other, so both texts are tried.
    if (utf8 != t.first())
        t << utf8;
    return t;
}

// Names the input itself uses: section headers and keys of its first lines.
void nombres(const QString& texto, QStringList& secciones, QStringList& claves)
{
    // Each CR and each LF splits by itself, so a CR LF pair leaves an empty piece that counts
    // towards the twelve: a file with such ends gives about six real lines.
    const QStringList lineas = texto.split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (qsizetype i = 0; i < lineas.size() && i < 12; ++i) {
        const QString l = lineas.at(i).trimmed();
        // For "[abc]" the bracket is at 4, so three characters from position 1 are taken. A key
        // needs something before its equals sign, and keeps blanks in front of that sign: "a =1"
        // gives "a ".
        if (l.startsWith(QLatin1Char('[')))
            secciones << l.mid(1, l.indexOf(QLatin1Char(']')) - 1);
        else if (const qsizetype eq = l.indexOf(QLatin1Char('=')); eq > 0)
            claves << l.left(eq);
    }
}

// Takes off one pair of equal quotes, single or double. Two quotes alone become empty, while a
// lone quote or an unequal pair stays as it is.
QString sinComillas(const QString& v)
{
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

void preparar()
{
    Regional::fijar(Regional::espana());
    MsgBox::setScripted(true);
    // The bodies check their own rules; a box an odd file brings up is part
    // of reading it and takes its default button.
    MsgBox::setStrict(false);
    // The file name must be the one registro writes, or the input would never reach the registry
    // reader.
    qputenv("ZVI_REGISTRY", QFile::encodeName(carpeta().filePath(QStringLiteral("registro.ini"))));
}

QString ini(const QByteArray& entrada)
{
    const QString ruta = escribir(QStringLiteral("prueba.ini"), entrada);
    const QString texto = CodePage::deWindows1252(entrada);
    QStringList secciones{QStringLiteral("Datos ZVIngresos"), QStringLiteral(" otra ")};
    QStringList claves{QStringLiteral("BBDD"), QStringLiteral("crc")};
    nombres(texto, secciones, claves);
    IniFile f(ruta);
    // The values are dropped: these reads only have to return, also with a buffer of one, zero or
    // a negative size.
    for (const QString& s : secciones)
        for (const QString& k : claves)
            for (const int buffer : {255, 1, 0, -3})
                (void)f.read(s, k, QStringLiteral("defecto"), buffer);
    // A write that succeeds reads back; the value comes from the input too.
    const QString valor = texto.left(60);
    // At most nine writes go to the same file, and each is read back before the next, so repeated
    // names cannot spoil the comparison.
    for (qsizetype i = 0; i < secciones.size() && i < 3; ++i) {
        for (qsizetype j = 0; j < claves.size() && j < 3; ++j) {
            const QString& s = secciones.at(i);
            const QString& k = claves.at(j);
            if (!f.write(s, k, valor))
                continue;
            // The value is expected back trimmed, then without one pair of quotes: a blank
            // followed by "ab" in quotes reads as ab. The cut at 254 cannot bite here, since valor
            // has 60 characters at most.
            const QString esperado = sinComillas(valor.trimmed()).left(254);
            // The control character as default makes a key that is not found differ from an
            // expected empty value.
            const QString leido = f.read(s, k, QStringLiteral("\x01"));
            if (leido != esperado)
                return QStringLiteral("INI: [%1] %2 se escribió \"%3\" y se lee \"%4\"").arg(s, k, esperado, leido);
        }
    }
    return QString();
}

QString registro(const QByteArray& entrada)
{
    // Written before the first call on r, so that the lookups and the writes below work on this
    // input's contents.
    escribir(QStringLiteral("registro.ini"), entrada);
    QStringList secciones{ClassRegistry::clavePrograma(), QStringLiteral("SOFTWARE")};
    QStringList valores{QStringLiteral("PathINI"), QString()};
    nombres(CodePage::deWindows1252(entrada), secciones, valores);
    ClassRegistry r;
    // The 7 is neither of the two named roots; queries under it just have to return.
    for (const qint32 raiz : {ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::HKEY_CURRENT_USER, qint32(7)}) {
        for (const QString& clave : secciones) {
            (void)r.ExistKey(raiz, clave);
            for (const QString& v : valores)
                (void)r.QueryKey(raiz, clave, v);
        }
    }
    // The data is fixed, unlike in ini: what varies is the key and value names and the file
    // contents around them.
    const QString dato = QStringLiteral("valor 1234");
    for (qsizetype i = 0; i < secciones.size() && i < 3; ++i) {
        for (qsizetype j = 0; j < valores.size() && j < 3; ++j) {
            const QString& clave = secciones.at(i);
            const QString& v = valores.at(j);
            if (!r.CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, clave, v, dato))
                continue;
            const QVariant leido = r.QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, clave, v);
            if (leido.toString() != dato)
                return QStringLiteral("Registro: %1\\%2 se escribió \"%3\" y se lee \"%4\"")
                    .arg(clave, v, dato, leido.toString());
        }
    }
    return QString();
}

QString ficheros(const QByteArray& entrada)
{
    const QString ruta = escribir(QStringLiteral("lateral.txt"), entrada);
    // The same input serves as the character filter and as the document type list, so one corpus
    // folder exercises both loaders.
    gstrFicheroFiltro = ruta;
    gstrFicheroTiposDoc = ruta;
    MsgBox::reset();
    FiltroCaracteres filtro;
    // A refused filter file is no finding; the length checks below then run with filtro as the
    // failed load left it.
    try {
        Tools::blnCargarFiltroCaracteres(filtro);
    } catch (const Failure&) {
    }
    for (const QString& original : {QStringLiteral("España $ 100 € ñÑ çÇ"), CodePage::deWindows1252(entrada.left(40))}) {
        // The call works on a copy, so original keeps the length to compare with.
        QString t = original;
        if (Tools::strFiltrarCaracteres(t, filtro).size() != original.size())
            return QStringLiteral("Filtro: \"%1\" cambia de largo").arg(original);
    }
    try {
        const QString tipos = Tools::strTiposDocumentoValidos();
        // The list is groups of three, two characters and a "~": "01~02~" has length 6 and its
        // separators at 2 and 5. An empty list passes.
        if (tipos.size() % 3 != 0)
            return QStringLiteral("Tipos: \"%1\" no son códigos de dos caracteres").arg(tipos);
        for (qsizetype i = 2; i < tipos.size(); i += 3)
            if (tipos.at(i) != QLatin1Char('~'))
                return QStringLiteral("Tipos: \"%1\" no son códigos de dos caracteres").arg(tipos);
    } catch (const Failure&) {
    }
    MsgBox::reset();
    return QString();
}

QString numeros(const QByteArray& entrada)
{
    for (const QString& t : textos(entrada.left(400))) {
        for (const QString& sep : {QStringLiteral(","), QStringLiteral("."), QString()}) {
            try {
                // A Failure is an accepted answer for text that is no number, but an infinity or a
                // NaN returned as a value is not.
                if (!std::isfinite(Tools::vntValorNumerico(t, sep)))
                    return QStringLiteral("\"%1\" con \"%2\" no es un número finito").arg(t, sep);
            } catch (const Failure&) {
            }
            try {
                (void)Tools::vntParteEntera(t, sep);
            } catch (const Failure&) {
            }
        }
        // No amount at all is accepted; one that is parsed must stay within the limit on either
        // side of zero, hence the absolute value.
        if (const auto i = Importe::parse(t); i && std::llabs(i->centimos()) > Importe::kMaximoCentimos)
            return QStringLiteral("\"%1\" da un importe fuera de límite").arg(t);
        // Each text is stored both as typed and as NumerosAjustes::inicial turns it, because the
        // two variants may take different paths.
        for (const QVariant& v : {QVariant(t), QVariant(NumerosAjustes::inicial(t))}) {
            try {
                const QVariant c = ValoresDatos::centimosBD(v);
                if (c.isValid() && std::llabs(c.toLongLong()) > Importe::kMaximoCentimos)
                    return QStringLiteral("\"%1\" se guarda fuera de límite").arg(t);
            } catch (const Failure&) {
            }
            try {
                if (std::llabs(ValoresDatos::centimosDeTexto(v, "Fuzz")) > Importe::kMaximoCentimos)
                    return QStringLiteral("\"%1\" se guarda fuera de límite").arg(t);
            } catch (const Failure&) {
            }
            try {
                (void)ValoresDatos::clave(v, "Fuzz");
            } catch (const Failure&) {
            }
        }
        (void)Tools::strHex2(t);
        // From here on the results are ignored: the calls may return or throw Failure, while
        // another kind of exception would escape and end the run.
        try {
            (void)Globals::strImporteEnLetra(t, 0, 2, QStringLiteral("euro"), QStringLiteral("céntimo"), 1, 1);
        } catch (const Failure&) {
        }
        try {
            (void)Globals::strNumeroEnLetra(t, QStringLiteral("a"));
        } catch (const Failure&) {
        }
    }
    return QString();
}

QString fechas(const QByteArray& entrada)
{
    for (const QString& t : textos(entrada.left(200))) {
        (void)Tools::blnFechaValida(t);
        // With month first and day first both tried, a text like 03/04/2024 is read as two
        // different days.
        for (const QString& formato : {QString(), QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy")}) {
            try {
                const QVariant iso = ValoresDatos::fechaBD(t, formato);
                if (!iso.isValid())
                    continue;
                // The stored value must be the exact ISO text of the day it reads back as:
                // 2024-2-3 read as that day would differ from 2024-02-03.
                const QDate d = ValoresDatos::fechaDeBD(iso);
                if (!d.isValid() || d.toString(Qt::ISODate) != iso.toString())
                    return QStringLiteral("\"%1\" se guarda como \"%2\"").arg(t, iso.toString());
                try {
                    (void)Globals::dtmSiguienteDiaHabil(d);
                } catch (const Failure&) {
                }
            } catch (const Failure&) {
            }
        }
    }
    return QString();
}

// Built at the first call and kept for the whole process, so the reference stays valid. A new body
// reaches the callers of this list only once it is entered here.
const QList<Entrada>& todos()
{
    static const QList<Entrada> lista{
        {"ini", ini}, {"registro", registro}, {"ficheros", ficheros}, {"numeros", numeros}, {"fechas", fechas},
        {"clientes", clientes}, {"empresas", empresas},
    };
    return lista;
}

} // namespace ObjetivosFuzz
