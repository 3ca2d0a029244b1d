#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

/// One searchable field of the document query window.
struct CampoConsulta {
    QString Descripcion; ///< text of the field combo
    QString Campo;       ///< column
    QString Tipo;        ///< "TA", "TN", "N", "F", "CTA" or "CN"
    int Longitud = 0;    ///< characters of the value box (integer digits for "N"/"TN")
    int Decimales = 0;   ///< decimal digits ("N")
    QString Tabla;       ///< table of the column
};

/// The query window's fixed field table, rows 0 to 11 in combo order.
const QList<CampoConsulta>& CamposConsulta();

/// One criteria line of the document query.
struct CriterioConsulta {
    enum class Conector { Ninguno, Y, O };

    /// With the lines before it; ignored on the first line that is used.
    Conector conector = Conector::Ninguno;
    /// Row of CamposConsulta(); -1 marks a removed line, which is skipped.
    int campo = -1;
    /// "=", "<", "<=", ">", ">=", "<>" or "Contenga" (as the field's type allows).
    QString operador;
    /// Typed value: text for "TA"/"TN"; a number or a number text with the
    /// workstation's decimal separator for "Importe"; a QDate for dates; the
    /// type code ("OET", "OEN", "ZVT", "ZVN", "SR") or its label for
    /// "Tipo Remesa"; 1 (or "Correcto") and "3|4" (or "Incorrecto") for
    /// "Estado Talón".
    QVariant valor;

    bool vacio() const { return campo < 0; }
};

/// The criteria of the last document query, one element per line of the
/// query window (removed lines stay as empty elements). Written by the query
/// window, read by CTalonesDB::FiltrarDocumentos and the filtered-documents report.
extern QList<CriterioConsulta> gCriteriosConsulta;

/// The document search built from a list of criteria: the FROM text with its
/// joins, the WHERE condition (criteria grouped strictly left to right,
/// narrowed to the run's company) and its bound values in order. Outer joins
/// keep documents without an account or never sent in every OR branch.
struct ConsultaDocumentos {
    QString desde;        ///< " FROM Talones INNER JOIN Remesas … LEFT JOIN …"
    QString donde;        ///< condition after WHERE, company filter included
    QVariantList valores; ///< values of the `?` of `donde`, in order
    QString texto;        ///< the readable condition, for display only
};

namespace CriteriosConsulta {
/// Builds the search from `criterios` for the company `idOrdenante` and its
/// SR bag `idRemesaSR`. A list without any line, an unknown field, an
/// operator the field does not offer or a later line without connector
/// raises 5; a value that does not fit its field raises 13.
ConsultaDocumentos construir(const QList<CriterioConsulta>& criterios, const QString& idOrdenante,
                             const QString& idRemesaSR);
} // namespace CriteriosConsulta
