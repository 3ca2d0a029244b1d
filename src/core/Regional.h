#pragma once

#include <QChar>
#include <QString>

/// The workstation's regional settings as the program uses them: number
/// separators and the order and separator of short dates. Tests pin them.
class Regional {
public:
    QChar separadorDecimal = QLatin1Char(',');
    QChar separadorMiles = QLatin1Char('.');
    /// "dd/mm/yyyy" or "mm/dd/yyyy" written with `separadorFecha`'s order.
    bool diaPrimero = true;
    QString separadorFecha = QStringLiteral("/");

    /// Settings in force for this run.
    static const Regional& actual();
    static void fijar(const Regional& r);
    /// Settings read from the system locale (Qt's default locale).
    static Regional delSistema();
    static Regional espana();

    /// A number in one of the legacy patterns ("#,##0.00", "#0.#0",
    /// "#,##0.#0", "##,##0", "#.#", "0"…): "0" a required digit, "#" an
    /// optional one, "," grouping by thousands, "." the decimal point.
    /// Rounds half away from zero on the decimal digits.
    QString formatear(double value, const QString& pattern) const;
    /// The same for an amount held in cents, exactly.
    QString formatearCentimos(qint64 cents, const QString& pattern) const;
};
