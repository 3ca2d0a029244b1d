#include "TextoNumerico.h"
#include "Cadenas.h"

#include "Failure.h"
#include "Regional.h"
#include "Valor.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Runtime conversion failures carry the program's name as their source.
const QString kFuente = QStringLiteral("Talvenor");

enum class Lectura { Ok, NoNumero, Desborde };

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

/// Digits, with the decimal separator and at least one digit after it
/// at most once, 15 digits in all: exactly the double the full reading
/// gives, since both the integer and the power of ten are exact and one
/// division rounds correctly. False for any other text.
bool leerSencillo(QStringView t, QChar separador, double& valor)
{
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qint64 n = 0;
    int digitos = 0;
    int decimales = -1; // no separator yet
    for (const QChar ch : t) {
        if (esDigito(ch)) {
            if (++digitos > 15)
                return false;
            n = n * 10 + (ch.unicode() - u'0');
            if (decimales >= 0)
                ++decimales;
        } else if (ch == separador && decimales < 0 && digitos > 0) {
            decimales = 0;
        } else {
            return false;
        }
    }
    if (digitos == 0 || decimales == 0)
        return false;
    valor = decimales > 0 ? double(n) / kPotencias[decimales] : double(n);
    return true;
}

Lectura leer(const QString& texto, double& valor)
{
    const Regional& r = Regional::actual();
    // The usual numbers (ids, codes, amounts) are read without copies.
    if (leerSencillo(QStringView(texto).trimmed(), r.separadorDecimal, valor))
        return Lectura::Ok;
    const QString t = texto.trimmed();
    QString c; // the same number in the C locale's notation
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        c += t[i];
        ++i;
    }
    bool digitos = false;
    bool decimales = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (esDigito(ch)) {
            digitos = true;
            c += ch;
        } else if (ch == r.separadorDecimal && !decimales) {
            decimales = true;
            c += QLatin1Char('.');
        } else if (ch == r.separadorMiles && !decimales && digitos) {
            continue;
        } else {
            break;
        }
    }
    if (!digitos)
        return Lectura::NoNumero;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            c += t[i++];
        bool exponente = false;
        for (; i < t.size() && esDigito(t[i]); ++i) {
            exponente = true;
            c += t[i];
        }
        if (!exponente)
            return Lectura::NoNumero;
    }
    if (i != t.size())
        return Lectura::NoNumero;
    bool ok = false;
    const double d = QLocale::c().toDouble(c, &ok);
    if (!std::isfinite(d))
        return Lectura::Desborde;
    if (!ok)
        return Lectura::NoNumero;
    valor = d + 0.0; // no negative zero
    return Lectura::Ok;
}

using Cadenas::sinBlancos;

/// An integer part written as nothing or as a bare sign.
bool parteVacia(const QString& entero)
{
    const QString t = entero.trimmed();
    return t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+");
}

} // namespace

namespace TextoNumerico {

QString separadorDecimal()
{
    // What 0 formatted "#.#" yields: the separator alone.
    return QString(Regional::actual().separadorDecimal);
}

std::optional<double> valorRegional(const QString& texto)
{
    double v = 0.0;
    if (leer(texto, v) != Lectura::Ok)
        return std::nullopt;
    return v;
}

double convertir(const QString& texto)
{
    double v = 0.0;
    switch (leer(texto, v)) {
    case Lectura::Ok:
        return v;
    case Lectura::Desborde:
        throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
    case Lectura::NoNumero:
        break;
    }
    throw Failure(ErrNum::TypeMismatch, kFuente, QStringLiteral("No coinciden los tipos"));
}

QString textoRegional(const QVariant& valor)
{
    if (Valor::EsNulo(valor))
        return QString();
    const int tipo = valor.typeId();
    if (tipo != QMetaType::Double && tipo != QMetaType::Float)
        return Valor::Texto(valor);
    const double d = valor.toDouble();
    QString t = QString::number(d, 'g', 15);
    if (!std::isfinite(d))
        return t;
    t.replace(QLatin1Char('e'), QLatin1Char('E'));
    t.replace(QLatin1Char('.'), separadorDecimal());
    return t;
}

} // namespace TextoNumerico

namespace Tools {

double vntValorNumerico(QString& texto, const QString& separador)
{
    if (texto.isEmpty())
        return 0.0;
    const QString d = TextoNumerico::separadorDecimal();
    if (texto == d)
        return 0.0;
    const qsizetype p = separador.isEmpty() ? -1 : texto.indexOf(separador);
    if (p < 0) {
        if (texto == QLatin1String("-"))
            texto = QStringLiteral("0");
        return TextoNumerico::convertir(texto);
    }
    const QString entero = texto.left(p);
    const QString fraccion = texto.mid(p + separador.size());
    if (fraccion.isEmpty())
        return TextoNumerico::convertir(entero);
    // "-,5" is minus one half: the sign belongs to the whole number even
    // when no integer digits are written.
    const bool negativo = entero.trimmed().startsWith(QLatin1Char('-'));
    const double valorEntero = parteVacia(entero) ? 0.0 : TextoNumerico::convertir(entero);
    const double valorFraccion = TextoNumerico::convertir(d + fraccion);
    // Each part may fit while their sum does not ("1797e305,9e305").
    const double valor = negativo ? valorEntero - valorFraccion : valorEntero + valorFraccion;
    if (!std::isfinite(valor))
        throw Failure(ErrNum::Overflow, kFuente, QStringLiteral("Desbordamiento"));
    return valor;
}

double vntValorNumerico(const QString& texto, const QString& separador)
{
    QString copia = texto;
    return vntValorNumerico(copia, separador);
}

double vntParteEntera(const QString& texto, const QString& separador)
{
    if (texto.trimmed().isEmpty() || !TextoNumerico::valorRegional(texto)
        || texto == TextoNumerico::separadorDecimal())
        return 0.0;
    const qsizetype p = separador.isEmpty() ? -1 : texto.indexOf(separador);
    if (p < 0)
        return TextoNumerico::convertir(texto);
    const QString entero = texto.left(p);
    // ",5" and "-,5" have no integer digits: their whole part is 0.
    if (parteVacia(entero))
        return 0.0;
    return TextoNumerico::convertir(entero);
}

QString strSeparadorMiles()
{
    QString t = Regional::actual().formatear(1111.0, QStringLiteral("#,#"));
    t.replace(QLatin1Char('1'), QLatin1Char(' '));
    return sinBlancos(t);
}

QString strHex2(const QVariant& valor)
{
    if (Valor::EsNulo(valor))
        return QStringLiteral("00");
    double d = 0.0;
    if (valor.typeId() == QMetaType::QString) {
        const auto v = TextoNumerico::valorRegional(valor.toString());
        if (!v)
            return QStringLiteral("00");
        d = *v;
    } else {
        bool ok = false;
        d = valor.toDouble(&ok);
        if (!ok)
            return QStringLiteral("00");
    }
    if (!std::isfinite(d))
        return QStringLiteral("00");
    // The old runtime rounded halves to even before writing hexadecimal.
    d = std::nearbyint(d);
    if (d < 0.0 || d > double(std::numeric_limits<qint32>::max()))
        return QStringLiteral("00");
    return QString::number(qint64(d), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace Tools
