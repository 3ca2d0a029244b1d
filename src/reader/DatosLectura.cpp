/*
 * Turns one read, a Coleccion of items found by key, into trimmed texts, a due date and the
 * notices for reads that were not stored. Field texts come through strCampo, which rests on
 * strItem and so gives an empty text for a missing key. Both notices take the number and the
 * amount from the same two helpers and choose their wording by which of them came back empty.
 */
#include "DatosLectura.h"

#include "Importe.h"
#include "TablaTextos.h"

#include <QStringList>
#include <QVariant>

#include <cmath>

namespace DatosLectura {

bool blnFallida(const Coleccion& dato)
{
    return dato.Count() == 2 && dato.contains(QStringLiteral("IDERR"));
}

// Gives 0 when the text is not a whole number; meant for a read that blnFallida accepts.
int intIdErr(const Coleccion& dato)
{
    return dato.text(QStringLiteral("IDERR")).trimmed().toInt();
}

QString strItem(const Coleccion& dato, const QString& clave)
{
    return dato.contains(clave) ? dato.text(clave) : QString();
}

QString strCampo(const Coleccion& dato, const QString& clave)
{
    return strItem(dato, clave).trimmed();
}

QString strClaveEscaneos(const Coleccion& dato)
{
    return strCampo(dato, QStringLiteral("Entidad")) + strCampo(dato, QStringLiteral("NumDoc"));
}

QDate fechaVto(const Coleccion& dato)
{
    if (!dato.contains(QStringLiteral("FechaVto")))
        return QDate();
    const QVariant v = dato.Item(QStringLiteral("FechaVto"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Day first is tried before ISO: "5/3/2024" is 5 March. "2024-03-05T10:00" fails that pattern
    // and is cut to its first ten characters, which drops the time.
    const QString t = v.toString().trimmed();
    QDate f = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!f.isValid())
        f = QDate::fromString(t.left(10), Qt::ISODate);
    return f;
}

namespace {

/// The read's amount as the grids show it; one that cannot be read stays as
/// delivered.
QString strImporteLeido(const Coleccion& dato)
{
    const QString importe = strCampo(dato, QStringLiteral("Importe"));
    if (importe.isEmpty())
        return importe;
    const QVariant valor = dato.Item(QStringLiteral("Importe"));
    std::optional<Importe> leido;
    // A Double is checked in cents before deEuros gets it: 12.5 counts as 1250. One beyond
    // kMaximoCentimos, or a NaN, for which the comparison is false, leaves `leido` empty and is
    // shown as delivered.
    if (valor.typeId() != QMetaType::Double)
        leido = Importe::parse(importe);
    else if (std::fabs(std::round(valor.toDouble() * 100.0)) <= double(Importe::kMaximoCentimos))
        leido = Importe::deEuros(valor.toDouble());
    return leido ? leido->formato(QStringLiteral("#,##0.00")) : importe;
}

QString strNumeroLeido(const Coleccion& dato)
{
    // A failed read counts as having no number, so its notice is the one without number or amount.
    return blnFallida(dato) ? QString() : strCampo(dato, QStringLiteral("NumDoc"));
}

} // namespace

QString strAvisoNoGrabada(const Coleccion& dato)
{
    const QString numero = strNumeroLeido(dato);
    const QString importe = strImporteLeido(dato);
    if (numero.isEmpty())
        return LoadResString(11532);
    if (importe.isEmpty())
        return LoadResString(11531).arg(numero);
    return LoadResString(11530).arg(numero, importe);
}

QString strAvisoNoGrabadas(const QList<Coleccion>& datos)
{
    // The heading carries the count; an empty list gives just the heading and the closing line.
    QStringList lineas{LoadResString(11533).arg(datos.size())};
    for (const Coleccion& dato : datos) {
        const QString numero = strNumeroLeido(dato);
        const QString importe = strImporteLeido(dato);
        if (numero.isEmpty())
            lineas << LoadResString(11536);
        else if (importe.isEmpty())
            lineas << LoadResString(11535).arg(numero);
        else
            lineas << LoadResString(11534).arg(numero, importe);
    }
    lineas << LoadResString(11537);
    return lineas.join(QChar(13));
}

} // namespace DatosLectura
