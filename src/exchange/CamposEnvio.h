#pragma once

#include "Fechas.h"
#include "Importe.h"
#include "Reloj.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

/// How the readers of a send file take its fields (positions 1-based, both
/// ends included).
namespace CamposEnvio {

/// Positions `desde` to `hasta`, trimmed; "" when the line does not reach
/// `desde` (a shorter field is taken as far as the line goes).
inline QString campo(const QString& linea, int desde, int hasta)
{
    if (linea.size() < desde)
        return QString();
    // Trimmed before it is copied: one copy.
    return QStringView(linea).mid(desde - 1, hasta - desde + 1).trimmed().toString();
}

/// The same positions as read, blanks kept.
inline QString tal(const QString& linea, int desde, int hasta)
{
    if (linea.size() < desde)
        return QString();
    return linea.mid(desde - 1, hasta - desde + 1);
}

/// The four parts of an account as one text, as adding them gives it (null
/// while every part is), made in one piece.
inline QString cuenta(const QString& entidad, const QString& oficina, const QString& dc, const QString& numero)
{
    QString c = entidad;
    if (const qsizetype largo = entidad.size() + oficina.size() + dc.size() + numero.size(); largo > c.size())
        c.reserve(largo);
    return c.append(oficina).append(dc).append(numero);
}

/// Nothing but blanks, as trimming would leave it empty.
inline bool enBlanco(QStringView texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.isSpace(); });
}

/// Cents of an amount field: the digits taken as a number when they form
/// one, else nothing (0). An amount beyond what the program stores is no
/// amount either: the document check then reports it.
inline Importe centimosDe(const QString& texto, qint64 maximo = Importe::kMaximoCentimos)
{
    // An optional sign and digits alone, read as they come: past `maximo`
    // the rest no longer matters.
    const QStringView t = QStringView(texto).trimmed();
    qsizetype i = 0;
    const bool negativo = !t.isEmpty() && t[0] == QLatin1Char('-');
    if (!t.isEmpty() && (t[0] == QLatin1Char('+') || negativo))
        ++i;
    if (i == t.size())
        return Importe();
    qint64 c = 0;
    for (; i < t.size(); ++i) {
        const char16_t d = t[i].unicode();
        if (d < u'0' || d > u'9')
            return Importe();
        if (__builtin_mul_overflow(c, 10, &c) || __builtin_add_overflow(c, qint64(d - u'0'), &c) || c > maximo)
            return Importe();
    }
    return Importe::deCentimos(negativo ? -c : c);
}

/// Cents of a document's amount field: digits alone, at most what the
/// program stores; a sign, any other character or a wider amount is no
/// amount (0), which the document check refuses.
inline Importe importeDocumento(const QString& texto)
{
    const QStringView t = QStringView(texto).trimmed();
    if (t.isEmpty() || t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        return Importe();
    return centimosDe(texto);
}

/// The widest total a footer can carry (15 digits).
constexpr qint64 kMaximoTotal = 999'999'999'999'999;

/// The number the text begins with, as the footer's counts are read; 0
/// when it begins with none.
inline qint64 numeroInicial(const QString& texto)
{
    static const QRegularExpression inicio(QStringLiteral("^[+-]?[0-9]+"));
    const QRegularExpressionMatch m = inicio.match(texto.trimmed());
    return m.hasMatch() ? m.captured(0).toLongLong() : 0;
}

/// A "ddmmyy" field as a date, its year within 50 years of `anioHoy`; an
/// invalid or blank one is no date.
inline QDate fechaDe(const QString& seis, int anioHoy)
{
    if (seis.size() != 6)
        return QDate();
    int n[3] = {0, 0, 0};
    for (qsizetype i = 0; i < 6; ++i) {
        const char16_t c = seis[i].unicode();
        if (c < u'0' || c > u'9')
            return QDate();
        n[i / 2] = n[i / 2] * 10 + (c - u'0');
    }
    const int anio = Tools::intAnioCompleto(n[2], anioHoy);
    if (!QDate::isValid(anio, n[1], n[0]))
        return QDate();
    return QDate(anio, n[1], n[0]);
}

/// The same, the year within 50 years of today.
inline QDate fechaDe(const QString& seis)
{
    return fechaDe(seis, Reloj::hoy().year());
}

} // namespace CamposEnvio
