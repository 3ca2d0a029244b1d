#pragma once

#include "Failure.h"
#include "Importe.h"
#include "Recordset.h"
#include "ReintentoClave.h"

#include <QDate>
#include <QString>
#include <QVariant>

/// What every data class shares: statements run through `gobjConexion` with
/// bound values, single-value reads with their Null defaults and the two
/// failure-source conventions. Values reach their stored form through
/// ValoresDatos.
///
/// A data class holds no data and no connection; its only state is one
/// ReintentoClave per retrying member. Derive from it:
///
///     class CHistoricosDB : public CDatosBase {
///         ReintentoClave m_updateHistorico{AvisosChoque::UpdateHistorico};
///     public:
///         double GetMaxIdHistorico() {
///             return fuentePropia("CHistoricosDB.GetMaxIdHistorico", [&] {
///                 return leerMaximo(QStringLiteral("SELECT max(IdHistorico) AS maximo FROM Historicos"));
///             });
///         }
///     };
class CDatosBase {
protected:
    CDatosBase() = default;

    // Reading. ----------------------------------------------------------------

    /// Runs a SELECT through gobjConexion->openrecordset; the set is none
    /// (`isNull()`) when no database is open, as the connection leaves it.
    static Recordset consulta(const QString& sql, const QVariantList& valores = {});
    /// Column `alias` of the first row; Null when no row came back or no
    /// database is open. An unknown alias raises 3265.
    static QVariant leerValor(const QString& sql, const QVariantList& valores, const QString& alias);
    /// The same with Null read as 0.
    static double leerNumero(const QString& sql, const QVariantList& valores, const QString& alias);
    /// The same with Null read as "".
    static QString leerTexto(const QString& sql, const QVariantList& valores, const QString& alias);
    /// True when the SELECT returned a row.
    static bool hayFilas(const QString& sql, const QVariantList& valores = {});
    /// The key maximum, read under the alias `maximo`; 0 for an empty table:
    /// leerMaximo("SELECT max(IdTalon) AS maximo FROM Talones").
    static double leerMaximo(const QString& sql, const QVariantList& valores = {});

    // Writing. ----------------------------------------------------------------

    /// gobjConexion->Execute: with `contarFilas`, true only when a row changed
    /// (a duplicate key changes none); without it, true once run.
    static bool ejecutar(const QString& sql, const QVariantList& valores = {}, bool contarFilas = false);

    // Failure sources. ---------------------------------------------------------

    /// For members that raise with their own "Clase.Miembro" source.
    template <typename Fn>
    static decltype(auto) fuentePropia(const char* fuente, Fn&& fn)
    {
        return withSource(fuente, std::forward<Fn>(fn));
    }
    /// For members that pass a failure on with the source it arrived with.
    template <typename Fn>
    static decltype(auto) fuenteRecibida(const char* fuente, Fn&& fn)
    {
        return keepingSource(fuente, std::forward<Fn>(fn));
    }
};
