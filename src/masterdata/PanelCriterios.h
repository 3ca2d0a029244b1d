#pragma once

#include "CriteriosConsulta.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/// One line of the document query's criteria panel as its controls show it.
struct LineaCriterio {
    /// Which of the three value controls the line shows.
    enum class Valor { Ninguno, Texto, Fecha, Lista };

    int indice = 0;     ///< the line's index; never reused
    QString conector;   ///< text of cboCondicion ("Y", "O" or "")
    QString campo;      ///< text of CboCampos
    QString operador;   ///< text of cboCriterio
    Valor control = Valor::Texto;
    QString texto;      ///< txtBuscar
    QDate fecha;        ///< dtpFecha
    QString lista;      ///< CboBuscar
};

/// The rules of the document query's criteria panel, apart from its
/// controls: operators and value lists by field, the checks of "+" and
/// "Buscar", the structured criteria with the condition text, and the
/// readable description printed with the result.
namespace PanelCriterios {

/// Row of CamposConsulta() whose description is `descripcion`; -1 for none.
int indiceCampo(const QString& descripcion);
/// The operators a field type offers.
QStringList operadores(const QString& tipo);
/// The fixed value list of a "CTA"/"CN" field; empty for the others.
QStringList valoresLista(const QString& descripcion);
/// The value control a field type uses.
LineaCriterio::Valor controlDeTipo(const QString& tipo);

/// Whether "+" may add a line below `linea`: field, operator and (past line
/// 0) connector chosen, and the shown value control not empty.
bool lineaExtensible(const LineaCriterio& linea);
/// Every live line complete (blanks trimmed); a line showing no value
/// control counts as complete.
bool blnCriterioCompleto(const QList<LineaCriterio>& vivas);

struct Construccion {
    /// Element i for line i; removed and incomplete lines stay empty.
    QList<CriterioConsulta> criterios;
    /// The condition text, in the window's words, for display only.
    QString condicion;
};
/// The criteria and condition text of the live lines (ascending indexes);
/// `mintLineas` is the highest index ever created.
Construccion strConstruirWhere(const QList<LineaCriterio>& vivas, int mintLineas);

/// The readable description of structured criteria: field, operator and
/// value in words, connectors as "y"/"o"; the typed values are shown as
/// they were typed.
QString strDescripcionCriterio(const QList<CriterioConsulta>& criterios);

} // namespace PanelCriterios
