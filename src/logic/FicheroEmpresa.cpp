/*
 * Parses one line into a Registro and decides whether it can be used. leer fills fields even when
 * it goes on to reject the record, so a caller must look at estado first. The account is rebuilt
 * to 20 digits with computed check digits, then COrdenantesCtrl checks it against the prefix list.
 */
#include "FicheroEmpresa.h"

#include "COrdenantesCtrl.h"
#include "DigitosControl.h"

namespace FicheroEmpresa {
namespace {

/// A fixed-width digit field: exactly `ancho` digits once trimmed.
bool digitos(const QString& campo, qsizetype ancho)
{
    if (campo.size() != ancho)
        return false;
    for (const QChar c : campo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

Registro leer(const QString& texto, qsizetype numero, const QString& prefijos)
{
    Registro r;
    r.numero = numero;
    if (texto.size() < kLargoMinimo)
        return r;

    r.codUsuario = texto.left(7).trimmed();
    r.nombreUsuario = texto.mid(19, 30).trimmed();
    r.cif = texto.mid(49, 10).trimmed().remove(QLatin1Char('-'));
    // Missing data is only remembered here, because a refused account takes precedence: a record
    // without a company name whose account is also refused ends as CuentaNoAdmitida, not
    // FaltanDatos.
    bool malo = false;
    if (Globals::blnValidarCIF(r.cif))
        r.cif = r.cif.toUpper();
    else
        malo = true;
    r.nombreEmpresa = texto.mid(59, 30).trimmed();
    // A user without a code would be stored under an empty code.
    malo = malo || r.nombreEmpresa.isEmpty() || r.codUsuario.isEmpty();

    const QString entidad = texto.mid(89, 4).trimmed();
    const QString oficina = texto.mid(93, 4).trimmed();
    const QString numero1 = texto.mid(97, 2).trimmed();
    const QString numero2 = texto.mid(99, 7).trimmed();
    // Set ahead so that both early returns below carry it.
    r.estado = Estado::CuentaNoAdmitida;
    if (!digitos(entidad, 4) || !digitos(oficina, 4) || !digitos(numero1, 2) || !digitos(numero2, 7))
        return r;
    // The leading "0" brings the number to 10 digits: parts "12" and "3456789" give "0123456789".
    // With 4 of entity, 4 of office and 2 check digits that makes 20.
    const QString numeroCuenta = QStringLiteral("0") + numero1 + numero2;
    r.cuenta = entidad + oficina + Globals::strDigitosControl(entidad + oficina, numeroCuenta) + numeroCuenta;
    if (r.cuenta == QString(20, QLatin1Char('0')) || !COrdenantesCtrl().Comprobar_cuenta_zelvarone(entidad, numeroCuenta, prefijos)) {
        r.cuenta.clear();
        return r;
    }

    r.estado = malo ? Estado::FaltanDatos : Estado::Valido;
    // 110 is the first length with a character at index 109; a shorter line leaves descripcion
    // empty.
    if (texto.size() >= 110)
        r.descripcion = texto.mid(109, 30).trimmed();
    if (texto.size() >= 140)
        r.alias = texto.mid(139, 30).trimmed();
    return r;
}

QString textoFaltanDatos(qsizetype numero)
{
    return QStringLiteral("Error en la linea ") + QString::number(numero) + QStringLiteral(" faltan datos necesarios.")
           + QStringLiteral("\r\n Los datos necesarios son : \r\nCIF de Empresa.\r\nCuenta de Empresa.");
}

} // namespace FicheroEmpresa
