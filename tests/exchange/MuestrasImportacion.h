#pragma once

// Small customer and users-and-companies files for the window tests, the
// same ones the tests leave under build/muestras/ for a try by hand.

#include "CodePage.h"
#include "DigitosControl.h"

#include <QByteArray>
#include <QString>

namespace MuestrasImportacion {

inline QString cuenta(const QString& entidadOficina, const QString& numero)
{
    return entidadOficina + Globals::strDigitosControl(entidadOficina, numero) + numero;
}

/// A customer line: code, name and, when given, the account at 51-70.
inline QByteArray cliente(const QString& codigo, const QString& nombre, const QString& cuentaTexto = QString())
{
    QString l = codigo.leftJustified(8, QLatin1Char(' ')) + QStringLiteral("  ");
    l += cuentaTexto.isNull() ? nombre : nombre.leftJustified(40, QLatin1Char(' ')) + cuentaTexto;
    return CodePage::aWindows1252(l) + "\r\n";
}

/// A users-and-companies record: user, company and the account's entity,
/// office and the nine digits of the file, then description and alias.
inline QByteArray registro(const QString& usuario, const QString& nombre, const QString& cif, const QString& empresa,
                           const QString& entidadOficina, const QString& nueve, const QString& descripcion = QString(),
                           const QString& alias = QString())
{
    const QString r = usuario.leftJustified(7, QLatin1Char(' '), true) + QString(12, QLatin1Char(' '))
                      + nombre.leftJustified(30, QLatin1Char(' '), true) + cif.leftJustified(10, QLatin1Char(' '), true)
                      + empresa.leftJustified(30, QLatin1Char(' '), true) + entidadOficina + nueve.left(2) + nueve.mid(2)
                      + QStringLiteral("   ") + descripcion.leftJustified(30, QLatin1Char(' '), true)
                      + alias.leftJustified(30, QLatin1Char(' '), true);
    return CodePage::aWindows1252(r) + "\r\n";
}

/// Three customers: two with an account, one without.
inline QByteArray ficheroClientes()
{
    return cliente(QStringLiteral("CLI00001"), QStringLiteral("Ópticas Ñandú, S.L."),
                   cuenta(QStringLiteral("21000418"), QStringLiteral("0200051332")))
           + cliente(QStringLiteral("CLI00002"), QStringLiteral("Ferretería del Puerto, S.A."),
                     cuenta(QStringLiteral("00491500"), QStringLiteral("0512345678")))
           + cliente(QStringLiteral("CLI00003"), QStringLiteral("Panadería Begoña"));
}

/// Two users: one in two companies, one in the second.
inline QByteArray ficheroEmpresas()
{
    return registro(QStringLiteral("ANA"), QStringLiteral("Ana Ibáñez"), QStringLiteral("B76543214"),
                    QStringLiteral("Ferretería del Sur, S.L."), QStringLiteral("21000418"), QStringLiteral("450200051"),
                    QStringLiteral("Cuenta principal"), QStringLiteral("PRINCIPAL"))
           + registro(QStringLiteral("ANA"), QStringLiteral("Ana Ibáñez"), QStringLiteral("A24680241"),
                      QStringLiteral("Talleres del Norte, S.A."), QStringLiteral("00491500"), QStringLiteral("051234567"),
                      QStringLiteral("Cobros"), QStringLiteral("COBROS"))
           + registro(QStringLiteral("LUIS"), QStringLiteral("Luis Peña"), QStringLiteral("A24680241"),
                      QStringLiteral("Talleres del Norte, S.A."), QStringLiteral("00491500"), QStringLiteral("051234567"),
                      QStringLiteral("Cobros"), QStringLiteral("COBROS"));
}

} // namespace MuestrasImportacion
