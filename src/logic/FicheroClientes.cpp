/*
 * Cuts a customer line into its fields and judges it in two steps. leer classifies the line by its
 * raw length and fills the fields it reaches; comprobarCuenta then judges the account of a
 * Completa line. textoClase and textoCuenta turn either verdict into a message, which incidencia
 * wraps with the line number.
 */
#include "FicheroClientes.h"

#include "DigitosControl.h"

#include <algorithm>

namespace FicheroClientes {

Linea leer(const QString& texto, qsizetype numero)
{
    Linea l;
    l.numero = numero;
    l.largo = texto.size();
    // Returning here leaves clase at its default, CodigoIncorrecto, as the blank-code return below
    // does.
    if (l.largo < 8)
        return l;
    l.codigo = texto.left(8).trimmed();
    // A customer without a code could never be told apart from another.
    if (l.codigo.isEmpty())
        return l;
    if (l.largo <= 10) {
        l.clase = Clase::NombreIncorrecto;
        return l;
    }
    l.nombre = texto.mid(10, 40).trimmed();
    // The length counts trailing blanks, so a 70-character line that ends in 20 blanks is Completa
    // with an empty cuenta, which comprobarCuenta answers with NoNumerica.
    if (l.largo <= 50)
        l.clase = Clase::SinCuenta;
    else if (l.largo < 70)
        l.clase = Clase::CuentaIncompleta;
    else {
        l.clase = Clase::Completa;
        l.cuenta = texto.mid(50, 20).trimmed();
    }
    return l;
}

Cuenta comprobarCuenta(QStringView cuenta)
{
    if (cuenta.isEmpty())
        return Cuenta::NoNumerica;
    // Compared with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
    for (const QChar c : cuenta)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Cuenta::NoNumerica;
    if (cuenta.size() != 20)
        return Cuenta::Largo;
    // The slices rely on the 20 digits ensured above: the first 8, then the 2 check digits, then
    // the last 10.
    if (!Globals::blnDigitosControlIguales(cuenta.mid(8, 2), cuenta.left(8), cuenta.mid(10)))
        return Cuenta::DigitoControl;
    if (std::all_of(cuenta.cbegin(), cuenta.cend(), [](QChar c) { return c == QLatin1Char('0'); }))
        return Cuenta::Ceros;
    return Cuenta::Valida;
}

QString textoClase(Clase clase)
{
    switch (clase) {
    case Clase::CodigoIncorrecto:
        return QStringLiteral("El código del cliente es incorrecto.");
    case Clase::NombreIncorrecto:
        return QStringLiteral("El nombre del cliente es incorrecto.");
    case Clase::SinCuenta:
        return QStringLiteral("El cliente no tiene especificada ninguna cuenta.");
    case Clase::CuentaIncompleta:
        return QStringLiteral("La cuenta especificada no es válida.");
    case Clase::Completa:
        break;
    }
    return QString();
}

QString textoCuenta(Cuenta resultado)
{
    switch (resultado) {
    case Cuenta::NoNumerica:
        return QStringLiteral("La cuenta especificada no es válida, contiene caracteres no numéricos.");
    case Cuenta::Largo:
    case Cuenta::Ceros:
        return QStringLiteral("La cuenta especificada no es válida.");
    case Cuenta::DigitoControl:
        return QStringLiteral("El DC de la cuenta especificada no es válida.");
    case Cuenta::Valida:
        break;
    }
    return QString();
}

bool esAviso(Clase clase)
{
    return clase == Clase::SinCuenta;
}

QString incidencia(qsizetype numero, const QString& texto, bool aviso)
{
    return (aviso ? QStringLiteral("Aviso en línea ") : QStringLiteral("Error en línea ")) + QString::number(numero)
           + QStringLiteral(": ") + texto + QStringLiteral("\r\n");
}

} // namespace FicheroClientes
