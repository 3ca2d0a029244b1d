#pragma once

#include "Regional.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

/// Kinds of grid cell, numbered as the windows know them (picture is 9).
enum class CellType : int {
    Date = 0,
    Edit = 1,
    Float = 2,
    Integer = 3,
    Pic = 4, ///< masked text
    StaticText = 5,
    Button = 7,
    ComboBox = 8,
    Picture = 9,
    CheckBox = 10,
};

/// Order of the parts of a date cell; the year always has four digits.
enum class DateFormat : int { DDMMYY = 1, MMDDYY = 2, YYMMDD = 3 };

enum class HAlign : int { Left = 0, Right = 1, Center = 2 };

/// How one grid cell shows and edits its text: its kind and the settings of
/// that kind. Cells share their column's settings until one is changed.
struct FormatoCelda {
    CellType tipo = CellType::Edit;
    HAlign alineacion = HAlign::Left;
    int maxLongitud = 0; ///< characters a user may type; 0 = no limit

    // Number cells.
    int decimales = 2;
    QChar separadorDecimal = Regional::actual().separadorDecimal;
    QChar separadorMiles; ///< null: no grouping
    bool conMinimo = false;
    bool conMaximo = false;
    double minimo = 0;
    double maximo = 0;

    // Date cells.
    DateFormat ordenFecha = DateFormat::DDMMYY;
    QChar separadorFecha = QLatin1Char('/');
    QDate fechaMinima;
    QDate fechaMaxima;

    // Combo cells.
    QStringList lista;
    int indice = -1;
    bool comboEditable = false;

    // Masked cells: '9' a digit, anything else a fixed character.
    QString mascara;

    bool operator==(const FormatoCelda&) const = default;
};
