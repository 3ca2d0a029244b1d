/*
 * Writes, lists and deletes the incident lines of the imports. A line belongs to a run by its day
 * and `Orden`, and to a company only through its remittance, so the lists and deletes reach
 * `IdOrdenante` by way of `Remesas`. The two number readers look at the lines of all companies,
 * which therefore share one numbering per day. `InsertLog` chooses its own position and does not
 * need `GetUltimaPosicion` called before it.
 */
#include "CLogDb.h"

#include "Reloj.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"

namespace {
// Ends a condition of the form `IdRemesa IN` and brings one placeholder of its own, so the company
// code must be the last value bound.
const QString kRemesasEmpresa = QStringLiteral("(SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ?)");
}

// The aggregate without GROUP BY gives exactly one row even when the run has no lines yet, so the
// first line is inserted too, at position 0; a run holding positions 0 to 4 gets 5.
qint16 CLogDb::InsertLog(const Coleccion& colImporLog)
{
    return fuentePropia("CLogDb.InsertLog", [&] {
        constexpr const char* f = "CLogDb.InsertLog";
        // The day is bound twice, as the value stored and as the filter for the position; reading
        // the clock once keeps both equal over midnight.
        const QString hoy = Reloj::hoy().toString(Qt::ISODate);
        const qint64 orden = ValoresDatos::entero(colImporLog.Item(QStringLiteral("Orden")), f);
        // The position is taken in the same statement, so no other line of
        // the run can take it in between.
        ejecutar(QStringLiteral("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion, IdRemesa, IdTalon, "
                                "Descripcion) SELECT ?, ?, COALESCE(MAX(Posicion) + 1, 0), ?, ?, ? "
                                "FROM LogImportaciones WHERE FechaImportacion = ? AND Orden = ?"),
                 {hoy, orden, ValoresDatos::clave(colImporLog.Item(QStringLiteral("idRemesa")), f),
                  ValoresDatos::clave(colImporLog.Item(QStringLiteral("idTalon")), f),
                  ValoresDatos::texto(colImporLog.Item(QStringLiteral("Descripcion"))), hoy, orden});
        return qint16(-1);
    });
}

Recordset CLogDb::GetDistintImportacionesFecha()
{
    return fuentePropia("CLogDb.GetDistintImportacionesFecha", [&] {
        return consulta(QStringLiteral("SELECT DISTINCT L.FechaImportacion AS strFechaImportacion FROM Remesas R "
                                       "INNER JOIN LogImportaciones L ON R.IdRemesa = L.IdRemesa "
                                       "WHERE R.IdOrdenante = ? ORDER BY L.FechaImportacion"),
                        {gstrIdOrdenante});
    });
}

Recordset CLogDb::GetDistintImportacionesOrden(const QString& strFecha)
{
    return fuentePropia("CLogDb.GetDistintImportacionesOrden", [&] {
        return consulta(QStringLiteral("SELECT DISTINCT L.Orden AS intOrden FROM Remesas R "
                                       "INNER JOIN LogImportaciones L ON R.IdRemesa = L.IdRemesa "
                                       "WHERE L.FechaImportacion = ? AND R.IdOrdenante = ? ORDER BY L.Orden"),
                        {ValoresDatos::fecha(strFecha, "CLogDb.GetDistintImportacionesOrden"), gstrIdOrdenante});
    });
}

Recordset CLogDb::GetLog(const QString& strFecha, qint32 intOrden)
{
    return fuentePropia("CLogDb.GetLog", [&] {
        // `Importe` is kept in cents, and dividing by 100.0 rather than 100 keeps the decimals:
        // 12345 gives 123.45. A document without an account row still shows its line, with
        // customer and account Null, while a line whose document no longer exists is left out.
        return consulta(
            QStringLiteral("SELECT R.Descripcion AS strDescRemesa, CC.IdCliente AS strIdcliente, CC.Cuenta AS strCuenta, "
                           "T.FecVto AS strFechaVto, T.Importe / 100.0 AS dblImporte, L.Descripcion AS strDescLog "
                           "FROM LogImportaciones L INNER JOIN Remesas R ON L.IdRemesa = R.IdRemesa "
                           "INNER JOIN Talones T ON L.IdTalon = T.IdTalon "
                           "LEFT JOIN Cuentas_Cliente CC ON T.IdCuentaCliente = CC.IdCuentaCliente "
                           "WHERE L.FechaImportacion = ? AND L.Orden = ? AND R.IdOrdenante = ? "
                           "ORDER BY R.Descripcion COLLATE ES_NUM, CC.IdCliente, T.FecVto, L.Posicion"),
            {ValoresDatos::fecha(strFecha, "CLogDb.GetLog"), intOrden, gstrIdOrdenante});
    });
}

bool CLogDb::DeleteLogRemesa(double dblidremesa)
{
    return fuentePropia("CLogDb.DeleteLogRemesa", [&] {
        ejecutar(QStringLiteral("DELETE FROM LogImportaciones WHERE IdRemesa = ? AND IdRemesa IN ") + kRemesasEmpresa,
                 {ValoresDatos::clave(dblidremesa), gstrIdOrdenante});
        // The deleted rows are not counted, so the result is also true when the remittance had no
        // lines or belongs to another company.
        return true;
    });
}

bool CLogDb::DeleteLog(const QString& strFecha, qint32 lngOrden)
{
    return fuentePropia("CLogDb.DeleteLog", [&] {
        // Another company's lines under the same day and run number stay where they are.
        ejecutar(QStringLiteral("DELETE FROM LogImportaciones WHERE FechaImportacion = ? AND Orden = ? "
                                "AND IdRemesa IN ")
                     + kRemesasEmpresa,
                 {ValoresDatos::fecha(strFecha, "CLogDb.DeleteLog"), lngOrden, gstrIdOrdenante});
        return true;
    });
}

qint32 CLogDb::GetUltimoOrden(const QString& strFecha)
{
    return fuentePropia("CLogDb.GetUltimoOrden", [&] {
        // Gives the next free number, not the last used one: runs 1 to 3 give 4, a day without
        // lines gives 1. Nothing is reserved, so until a line is written under that number a
        // second call gives the same one.
        return qint32(leerNumero(QStringLiteral("SELECT COALESCE(MAX(Orden) + 1, 1) AS intOrden FROM LogImportaciones "
                                                "WHERE FechaImportacion = ?"),
                                 {ValoresDatos::fecha(strFecha, "CLogDb.GetUltimoOrden")}, QStringLiteral("intOrden")));
    });
}

qint32 CLogDb::GetUltimaPosicion(const QString& strFecha, qint32 intOrden)
{
    return fuentePropia("CLogDb.GetUltimaPosicion", [&] {
        // Only reads the next position; by the time it is used another line may have taken it.
        return qint32(leerNumero(QStringLiteral("SELECT COALESCE(MAX(Posicion) + 1, 0) AS lngPosicion "
                                                "FROM LogImportaciones WHERE FechaImportacion = ? AND Orden = ?"),
                                 {ValoresDatos::fecha(strFecha, "CLogDb.GetUltimaPosicion"), intOrden},
                                 QStringLiteral("lngPosicion")));
    });
}
