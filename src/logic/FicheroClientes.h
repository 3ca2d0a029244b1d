#pragma once

#include <QString>

/// One line of the customer file ("PROVEEDO.dat"): customer code in
/// positions 1-8, name in 11-50 and the 20-digit account in 51-70, counted
/// on the line as read. What a line is depends on its length before
/// trimming; the account of a full line is checked apart, after its customer
/// was stored. Reads nothing and stores nothing.
namespace FicheroClientes {

/// A line by its length (and its code).
enum class Clase {
    CodigoIncorrecto, ///< shorter than 8 characters, or a blank code: nothing stored
    NombreIncorrecto, ///< 8 to 10 characters: nothing stored
    SinCuenta,        ///< 11 to 50: the customer, with a warning
    CuentaIncompleta, ///< 51 to 69: the customer; the account is refused
    Completa,         ///< 70 or more: the customer, and the account when it passes
};

/// The check of a full line's account.
enum class Cuenta {
    Valida,
    NoNumerica,    ///< empty, or a character that is not a digit
    Largo,         ///< not exactly 20 digits
    DigitoControl, ///< positions 9-10 are not its check digits
    Ceros,         ///< all twenty digits are 0
};

struct Linea {
    qsizetype numero = 0; ///< from 1, over every line of the file
    qsizetype largo = 0;  ///< before trimming
    Clase clase = Clase::CodigoIncorrecto;
    QString codigo; ///< trimmed; for the three classes that store a customer
    QString nombre; ///< trimmed, as far as the line reaches
    QString cuenta; ///< trimmed; only for Completa
};

Linea leer(const QString& texto, qsizetype numero);
Cuenta comprobarCuenta(QStringView cuenta);

/// The incidence text of a line's class ("" for Completa) and of an
/// account check ("" for Valida).
QString textoClase(Clase clase);
QString textoCuenta(Cuenta resultado);
/// Whether a line's class is told as a warning rather than an error.
bool esAviso(Clase clase);
/// "Error en línea n: texto" or "Aviso en línea n: texto", with its CR LF.
QString incidencia(qsizetype numero, const QString& texto, bool aviso);

} // namespace FicheroClientes
