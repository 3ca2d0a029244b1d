/*
 * Turns the text of a script into deliveries for the simulated reader, in two stages. lineas()
 * picks out the lines that hold something and remembers their place in the file; interpretar()
 * later takes one of them, splits it at the semicolons and has campos() sort the fields by key
 * before the values are checked for that kind of line. Simulador runs the second stage only when a
 * line's turn comes, so a malformed line is reported at that point and does not stop the rest from
 * loading.
 */
#include "GuionSimulador.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Serves both as the list of keys a DATOS line must have and as the order in which datos() fills
// the record.
const QStringList& clavesDatos()
{
    static const QStringList claves{
        QStringLiteral("Entidad"), QStringLiteral("Oficina"), QStringLiteral("Cuenta"),   QStringLiteral("Importe"),
        QStringLiteral("NumDoc"),  QStringLiteral("TipoDoc"), QStringLiteral("FechaVto"),
    };
    return claves;
}

// The length must be exact, zeros included: with n = 4, "0001" passes and "1" does not.
bool digitos(const QString& v, int n)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return v.size() == n && re.match(v).hasMatch();
}

// An empty amount is valid. Otherwise dots must group by three and a comma may bring one or two
// decimals: "1.250,00" and "1250" pass, "12.50" does not.
bool importeValido(const QString& v)
{
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,3}(\\.[0-9]{3})*|[0-9]+)(,[0-9]{1,2})?$"));
    if (v.isEmpty())
        return true;
    if (!re.match(v).hasMatch())
        return false;
    // As the program's amount boxes: at most 10 integer digits.
    QString entero = v.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('.'));
    // Leading zeros do not count towards the ten digits, but one digit is kept, so "000" becomes
    // "0".
    while (entero.size() > 1 && entero.startsWith(QLatin1Char('0')))
        entero.remove(0, 1);
    return entero.size() <= 10;
}

bool fechaValida(const QString& v)
{
    return v.isEmpty() || QDate::fromString(v, QStringLiteral("dd/MM/yyyy")).isValid();
}

bool entero(const QString& v, qint32& n)
{
    // At most nine digits, so toInt() cannot overflow a qint32; n is left alone on failure.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,9}$"));
    if (!re.match(v).hasMatch())
        return false;
    n = v.toInt();
    return true;
}

// The fields after the kind, by key as the script spells it (matched without
// regard to case); false on a field without "=", an empty or repeated key.
bool campos(const QStringList& partes, const QStringList& esperadas, QHash<QString, QString>& valores,
            QString& problema)
{
    // Element 0 is the kind, already examined by interpretar(). A closing ";" yields one more,
    // empty element, which is rejected here for having no "=".
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const qsizetype igual = partes[i].indexOf(u'=');
        if (igual < 0) {
            problema = QStringLiteral("el campo \"%1\" no tiene la forma clave=valor").arg(partes[i].trimmed());
            return false;
        }
        const QString clave = partes[i].left(igual).trimmed();
        const auto it = std::find_if(esperadas.cbegin(), esperadas.cend(), [&](const QString& e) {
            return e.compare(clave, Qt::CaseInsensitive) == 0;
        });
        if (it == esperadas.cend()) {
            problema = QStringLiteral("clave desconocida \"%1\"").arg(clave);
            return false;
        }
        if (valores.contains(*it)) {
            problema = QStringLiteral("clave repetida \"%1\"").arg(*it);
            return false;
        }
        // Only the first "=" divides, so "Descripcion=a=b" keeps "a=b". The value is stored under
        // the spelling in esperadas, which is how the lookups in the callers find it.
        valores.insert(*it, partes[i].mid(igual + 1).trimmed());
    }
    // A key may have an empty value but must be present: a DATOS line without "FechaVto=" fails
    // here.
    for (const QString& e : esperadas) {
        if (!valores.contains(e)) {
            problema = QStringLiteral("falta la clave \"%1\"").arg(e);
            return false;
        }
    }
    return true;
}

bool datos(const QHash<QString, QString>& v, EntregaGuion& entrega, QString& problema)
{
    const auto mal = [&](const char* clave, const char* debe) {
        problema = QStringLiteral("%1 \"%2\" %3").arg(QLatin1String(clave), v.value(QLatin1String(clave)),
                                                      QString::fromUtf8(debe));
        return false;
    };
    if (!digitos(v.value(QStringLiteral("Entidad")), 4))
        return mal("Entidad", "debe tener 4 dígitos");
    if (!digitos(v.value(QStringLiteral("Oficina")), 4))
        return mal("Oficina", "debe tener 4 dígitos");
    if (!digitos(v.value(QStringLiteral("Cuenta")), 10))
        return mal("Cuenta", "debe tener 10 dígitos");
    if (!importeValido(v.value(QStringLiteral("Importe"))))
        return mal("Importe", "no es un importe");
    if (!digitos(v.value(QStringLiteral("NumDoc")), 7))
        return mal("NumDoc", "debe tener 7 dígitos");
    const QString tipo = v.value(QStringLiteral("TipoDoc"));
    if (!tipo.isEmpty() && !digitos(tipo, 4))
        return mal("TipoDoc", "debe tener 4 dígitos o estar vacío");
    if (!fechaValida(v.value(QStringLiteral("FechaVto"))))
        return mal("FechaVto", "no es una fecha dd/mm/aaaa");
    // Added only after every check has passed, so a rejected line leaves the record empty.
    for (const QString& clave : clavesDatos())
        entrega.datos.Add(v.value(clave), clave);
    return true;
}

} // namespace

namespace GuionSimulador {

QList<LineaGuion> lineas(const QString& texto)
{
    QList<LineaGuion> result;
    const QStringList todas = texto.split(u'\n');
    for (qsizetype i = 0; i < todas.size(); ++i) {
        QString linea = todas[i];
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const QString limpia = linea.trimmed();
        if (limpia.isEmpty() || limpia.startsWith(u'#'))
            continue;
        // The number counts from 1 and includes skipped lines, so a delivery right after an
        // opening "#" line is number 2, as an editor shows it.
        result.append({int(i + 1), linea});
    }
    return result;
}

bool interpretar(const QString& linea, EntregaGuion& entrega, QString& problema)
{
    // Clears what an earlier line may have left, since each kind below fills only its own members.
    entrega = EntregaGuion();
    const QStringList partes = linea.split(u';');
    const QString tipo = partes.first().trimmed().toUpper();
    QHash<QString, QString> v;
    if (tipo == QLatin1String("DATOS")) {
        entrega.tipo = EntregaGuion::Tipo::Datos;
        return campos(partes, clavesDatos(), v, problema) && datos(v, entrega, problema);
    }
    if (tipo == QLatin1String("FALLO")) {
        entrega.tipo = EntregaGuion::Tipo::Fallo;
        if (!campos(partes, {QStringLiteral("IDERR")}, v, problema))
            return false;
        // Zero and negatives are refused here, whereas an ERROR line takes any number entero()
        // accepts.
        if (!entero(v.value(QStringLiteral("IDERR")), entrega.numero) || entrega.numero < 1) {
            problema = QStringLiteral("IDERR \"%1\" debe ser un número positivo").arg(v.value(QStringLiteral("IDERR")));
            return false;
        }
        return true;
    }
    if (tipo == QLatin1String("ERROR")) {
        entrega.tipo = EntregaGuion::Tipo::Error;
        if (!campos(partes, {QStringLiteral("Error"), QStringLiteral("Descripcion")}, v, problema))
            return false;
        if (!entero(v.value(QStringLiteral("Error")), entrega.numero)) {
            problema = QStringLiteral("Error \"%1\" no es un número").arg(v.value(QStringLiteral("Error")));
            return false;
        }
        entrega.descripcion = v.value(QStringLiteral("Descripcion"));
        return true;
    }
    if (tipo == QLatin1String("ACTIVA")) {
        entrega.tipo = EntregaGuion::Tipo::Activa;
        if (!campos(partes, {QStringLiteral("OnOff")}, v, problema))
            return false;
        const QString on = v.value(QStringLiteral("OnOff"));
        if (on != QLatin1String("0") && on != QLatin1String("1")) {
            problema = QStringLiteral("OnOff \"%1\" debe ser 0 o 1").arg(on);
            return false;
        }
        entrega.onOff = on == QLatin1String("1");
        return true;
    }
    problema = QStringLiteral("tipo de línea desconocido \"%1\"").arg(partes.first().trimmed());
    return false;
}

} // namespace GuionSimulador
