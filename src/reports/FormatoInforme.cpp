/*
 * Turns stored values into the text that report layouts print, and adds the page number band to a
 * section. The functions keep no state of their own, so a layout can call them in any order.
 */
#include "FormatoInforme.h"

#include "TextoFecha.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

namespace FormatoInforme {

QString fecha(const QVariant& v)
{
    return TextoFecha::corta(v);
}

QString cuentaPuntos(const QVariant& v, const QString& otro)
{
    const QString c = v.isNull() ? QString() : v.toString();
    // Only the length is tested, so a null, short or longer value gives `otro`.
    if (c.size() != 20)
        return otro;
    return c.left(4) + QLatin1Char('.') + c.mid(4, 4) + QLatin1Char('.') + c.mid(8, 2) + QLatin1Char('.') + c.mid(10);
}

void paginacion(Informe::Seccion& s, int izquierda, int top, int ancho, const QString& pagina, const QString& de)
{
    s.etiqueta(QStringLiteral("lblPagina"), {izquierda, top, 2 * ancho, 284}, pagina, 8);
    Informe::Control n;
    n.nombre = QStringLiteral("fldPagX");
    n.clase = Informe::Control::Clase::NumeroPagina;
    n.rect = {izquierda + 2 * ancho, top, ancho, 284};
    n.alineacion = Qt::AlignHCenter;
    s.agregar(n);
    s.etiqueta(QStringLiteral("Lblde"), {izquierda + 3 * ancho, top, ancho, 284}, de, 8, false, Qt::AlignHCenter);
    // With `izquierda` 0 and `ancho` 500 the four controls start at 0, 1000, 1500 and 2000.
    n.nombre = QStringLiteral("fldPagY");
    n.clase = Informe::Control::Clase::TotalPaginas;
    n.rect = {izquierda + 4 * ancho, top, ancho, 284};
    s.agregar(n);
}

} // namespace FormatoInforme
