/*
 * Runs the data classes' statements through the one connection `gobjConexion`. The single-value
 * reads are stacked: `leerMaximo` on `leerNumero`, that and `leerTexto` on `leerValor`, which
 * takes the first row of `consulta`. No open database, no row and a Null column all end as the
 * same default, so a caller cannot tell them apart.
 */
#include "CDatosBase.h"

#include "cConexion.h"

Recordset CDatosBase::consulta(const QString& sql, const QVariantList& valores)
{
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    return rs;
}

QVariant CDatosBase::leerValor(const QString& sql, const QVariantList& valores, const QString& alias)
{
    Recordset rs = consulta(sql, valores);
    if (rs.isNull() || rs.Eof())
        return QVariant();
    return rs.value(alias);
}

double CDatosBase::leerNumero(const QString& sql, const QVariantList& valores, const QString& alias)
{
    const QVariant v = leerValor(sql, valores, alias);
    if (!v.isValid() || v.isNull())
        return 0.0;
    return v.toDouble();
}

QString CDatosBase::leerTexto(const QString& sql, const QVariantList& valores, const QString& alias)
{
    const QVariant v = leerValor(sql, valores, alias);
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

bool CDatosBase::hayFilas(const QString& sql, const QVariantList& valores)
{
    Recordset rs = consulta(sql, valores);
    // The set is tested for none first, so `Eof` is asked only of a set that was opened.
    return !rs.isNull() && !rs.Eof();
}

double CDatosBase::leerMaximo(const QString& sql, const QVariantList& valores)
{
    return leerNumero(sql, valores, QStringLiteral("maximo"));
}

bool CDatosBase::ejecutar(const QString& sql, const QVariantList& valores, bool contarFilas)
{
    return gobjConexion->Execute(sql, valores, contarFilas);
}
