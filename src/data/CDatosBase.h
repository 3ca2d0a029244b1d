#pragma once

#include "Failure.h"
#include "Importe.h"
#include "Recordset.h"
#include "ReintentoClave.h"

#include <QDate>
#include <QString>
#include <QVariant>

/// What every data class shares: statements run through `gobjConexion` with
/// bound values, single-value reads with their Null defaults, the two
/// failure-source conventions and the conversions at the storage boundary
/// (amounts in cents, dates as ISO text, booleans -1/0).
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
public:
    // Storage forms. --------------------------------------------------------

    /// A date for a date column: Null for Null, "" or blanks; a QDate or
    /// QDateTime as "yyyy-MM-dd"; a text as ISO "yyyy-mm-dd" or else read by
    /// `formato` ("dd/mm/yyyy" day first, "mm/dd/yyyy" month first; empty
    /// means `gstrFormatoFecha`, day first when that is empty), any
    /// non-digit separator, a time after a blank ignored. An impossible date
    /// (31/02) or a text that is not a date raises 13.
    static QVariant fechaBD(const QVariant& valor, const QString& formato = QString());
    /// The date of a date column; an invalid QDate for Null.
    static QDate fechaDeBD(const QVariant& columna);

    /// An amount for a money column, in cents: Null for Null, "" or blanks;
    /// a number is euros; a text is read with the workstation's separators
    /// ("1234,5", "1.234,56"). A text that is not an amount raises 13.
    static QVariant centimosBD(const QVariant& importe);
    /// The amount of a money column; 0 for Null.
    static Importe importeDeBD(const QVariant& columna);
    /// The amount of a money column in euros; 0 for Null.
    static double eurosDeBD(const QVariant& columna);

    /// A text for a LIKE pattern whose escape character is the backslash:
    /// backslash, "%" and "_" are escaped, so a prefix test reads
    /// "… WHERE Cuenta LIKE ? || '%' ESCAPE '\'" bound to escaparLike(prefijo).
    static QString escaparLike(const QString& texto);

    /// -1 or 0.
    static int booleanoBD(bool valor) { return valor ? -1 : 0; }
    /// True for any value other than 0 and Null.
    static bool booleanoDeBD(const QVariant& columna);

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
