#pragma once

#include "Informe.h"

#include <QString>
#include <QVariant>

/// Pieces the report layouts share: the run's date format, accounts in
/// their printed form, the page number band.
namespace FormatoInforme {

/// A stored date (ISO text) in the run's date format; "" for none.
QString fecha(const QVariant& v);
/// A 20-character account as EEEE.OOOO.DC.NNNNNNNNNN; `otro` for any other value.
QString cuentaPuntos(const QVariant& v, const QString& otro = QString());
/// "Página:", N, "de", M: the four controls at `top`, from `izquierda`,
/// each `ancho` twips wide (the caption twice as wide).
void paginacion(Informe::Seccion& s, int izquierda, int top, int ancho, const QString& pagina,
                const QString& de);

} // namespace FormatoInforme
