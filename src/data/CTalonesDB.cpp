/*
 * Keeps the documents in `Talones` together with their child rows in `Multireferencia`,
 * `Imagenes_Talones` and `LogImportaciones`. Updates and deletes of `Talones` rows bind the run's
 * company from the global `gstrIdOrdenante`, so another company's document matches no row, while
 * look-ups by a document or account key mostly carry no company. Amounts are stored as whole cents
 * and divided by 100.0 on the way out, except where a method says otherwise. New keys and
 * positions are the current maximum plus one, and an import run keeps those maxima in
 * `BusquedasImportacion`, which has to be told of each row written. The document search and the SR
 * bag list also depend on globals that must be set before the call.
 */
#include "CTalonesDB.h"

#include "BusquedasImportacion.h"
#include "CriteriosConsulta.h"
#include "Reloj.h"
#include "SentenciasImportacion.h"
#include "TextoNumerico.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

using ValoresDatos::clave;

namespace {
// The run company's remittances, for "IdRemesa IN …"; bind gstrIdOrdenante.
const QString kRemesasEmpresa = QStringLiteral("(SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ?)");
// One document of the run's company; bind the id, then gstrIdOrdenante.
const QString kTalonEmpresa = QStringLiteral(
    "(SELECT IdTalon FROM Talones WHERE IdTalon = ? AND IdRemesa IN (SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ?))");
// Documents of another company; bind gstrIdOrdenante. Child rows of a
// document already gone (or never stored) may still be cleared.
const QString kTalonesAjenos = QString::fromUtf8(ValoresDatos::talonesDeOtraEmpresa);

// Read at each call rather than kept, so a statement is limited to the company in force when its
// values are bound. The QVariant return lets it stand in a value list beside the keys.
QVariant empresa()
{
    return gstrIdOrdenante;
}
} // namespace

// The inner join with `Remesas` is there for the company filter: a remittance of another company
// gives no rows. Account and customer are left joins, so a document without either is still
// listed, with Null in `CuentaCli`, `Cliente` and `CodCliente`.
Recordset CTalonesDB::GetTalonesRemesa(double dblidremesa, bool blnSinRemesar)
{
    Q_UNUSED(blnSinRemesar) // both forms need the remittance row for the company filter
    return fuenteRecibida("CTalonesDB.GetTalonesRemesa", [&] {
        return consulta(QStringLiteral(
                            "SELECT O.IdTalon AS CodTalon, O.IdRemesa AS Remesa, O.FecVto AS Fecha, "
                            "O.Importe / 100.0 AS importe, O.NumDoc AS NumDoc, O.CodDoc AS CodDoc, "
                            "O.CCDoc AS DCCodDoc, O.ChkDoc AS DCNumDoc, O.IndCobroTimbre AS IndCobroTimbre, "
                            "O.Estado AS estado, CC.Cuenta AS CuentaCli, C.Nombre AS Cliente, C.IdCliente AS CodCliente "
                            "FROM Talones AS O INNER JOIN Remesas R ON R.IdRemesa = O.IdRemesa "
                            "LEFT JOIN Cuentas_Cliente AS CC ON CC.IdCuentaCliente = O.IdCuentaCliente "
                            "LEFT JOIN Clientes C ON C.IdCliente = CC.IdCliente "
                            "WHERE O.IdRemesa = ? AND R.IdOrdenante = ? ORDER BY O.IdTalon"),
                        {clave(dblidremesa), empresa()});
    });
}

// Rewrites the whole document from the record, so every field the statement sets has to be in
// `colTalon`, the unchanged ones too. The row changes only if both its present remittance and the
// new one belong to the run's company.
bool CTalonesDB::UpdateTalon(const Coleccion& colTalon)
{
    return fuenteRecibida("CTalonesDB.UpdateTalon", [&] {
        constexpr const char* f = "CTalonesDB.UpdateTalon";
        QVariantList v;
        withSource(f, [&] {
            // An empty amount text is stored as NULL here, while `InsertTalon` stores 0 cents for
            // the same input. Sums skip a NULL, but `GetImporteTalones` tells the two apart.
            const QString importe = colTalon.text(QStringLiteral("Importe"));
            v << clave(colTalon.Item(QStringLiteral("IdRemesa")), f)
              << clave(colTalon.Item(QStringLiteral("IdCtaCliente")), f)
              << ValoresDatos::textoONulo(colTalon.Item(QStringLiteral("CodDoc")))
              << ValoresDatos::textoONulo(colTalon.Item(QStringLiteral("ChkCodDoc")))
              << ValoresDatos::fecha(colTalon.Item(QStringLiteral("FechaVto")), f)
              << ValoresDatos::textoONulo(colTalon.Item(QStringLiteral("CobroTimbre")))
              << (importe.isEmpty() ? QVariant() : ValoresDatos::centimos(colTalon.Item(QStringLiteral("Importe")), f))
              << ValoresDatos::textoONulo(colTalon.Item(QStringLiteral("RefTal")))
              << ValoresDatos::textoONulo(colTalon.Item(QStringLiteral("NumDoc")))
              << ValoresDatos::textoONulo(colTalon.Item(QStringLiteral("ChkNumDoc")))
              << ValoresDatos::entero(colTalon.Item(QStringLiteral("Estado")), f)
              << clave(colTalon.Item(QStringLiteral("IdTalon")), f) << empresa();
        });
        // The new remittance must be the company's too.
        v << v.first() << empresa();
        // The values follow the placeholders: eleven new column values, the document id, the
        // company, then the new remittance and the company once more. In the WHERE clause
        // `IdRemesa` still means the stored remittance, which is why the new one has to be bound a
        // second time to be checked. Adding a column means adding its value at the same place in
        // the list above, ahead of the id.
        return ejecutar(QStringLiteral("UPDATE Talones SET IdRemesa = ?, IdCuentaCliente = ?, CodDoc = ?, CCDoc = ?, "
                                       "FecVto = ?, IndCobroTimbre = ?, Importe = ?, RefTal = ?, NumDoc = ?, "
                                       "ChkDoc = ?, Estado = ? WHERE IdTalon = ? AND IdRemesa IN ")
                            + kRemesasEmpresa + QStringLiteral(" AND ? IN ") + kRemesasEmpresa,
                        v, true);
    });
}

// Takes the child rows along with the document. The result is -1 when the final DELETE on
// `Talones` reports true and 0 otherwise, so callers should test it against zero and not against
// 1.
qint16 CTalonesDB::DeleteTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.DeleteTalon", [&] {
        const bool borrado = borrarTalonesCompletos(kTalonEmpresa, {clave(dblIdTalon), empresa()});
        return qint16(borrado ? -1 : 0);
    });
}

// The 0 returned is fixed and does not tell whether a row matched. An id of another company leaves
// the table as it was and gives the same result.
qint16 CTalonesDB::UpdateEstadoTalon(qint16 intEstado, double dblCodTalon)
{
    return fuenteRecibida("CTalonesDB.UpdateEstadoTalon", [&] {
        ejecutar(QStringLiteral("UPDATE Talones SET Estado = ? WHERE IdTalon IN ") + kTalonEmpresa,
                 {int(intEstado), clave(dblCodTalon), empresa()});
        return qint16(0);
    });
}

// Reads by document key with no company filter. The left joins keep a document whose account or
// customer is missing. Dividing by 100.0 rather than 100 forces a real division: 1250 cents give
// 12.5, where an integer division would give 12.
Recordset CTalonesDB::GetTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.GetTalon", [&] {
        return consulta(QStringLiteral(
                            "SELECT T.IdTalon AS CodTalon, T.IdRemesa AS CodRemesa, T.IdCuentaCliente AS CodCtaCliente, "
                            "T.CodDoc AS CodDoc, T.CCDoc AS CCDoc, T.FecVto AS FechaVto, T.IndCobroTimbre AS CobroTimbre, "
                            "T.Importe / 100.0 AS Importe, T.RefTal AS Referencia, T.NumDoc AS NumDoc, T.ChkDoc AS ChkDoc, "
                            "T.Estado AS Estado, CC.Cuenta AS CuentaCli, C.IdCliente AS CodCliente "
                            "FROM Talones AS T LEFT JOIN Cuentas_Cliente AS CC ON CC.IdCuentaCliente = T.IdCuentaCliente "
                            "LEFT JOIN Clientes C ON C.IdCliente = CC.IdCliente WHERE T.IdTalon = ?"),
                        {clave(dblIdTalon)});
    });
}

// Returns the pair that `buscarDocumento` compares to find duplicates, the document number and the
// customer's account. The inner join means a document without an account gives no row at all,
// rather than a row with a Null `Entidad`.
Recordset CTalonesDB::GetDatosUnicosTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.GetDatosUnicosTalon", [&] {
        return consulta(QStringLiteral("SELECT T.NumDoc AS NumDoc, CC.Cuenta AS Entidad FROM Talones T "
                                       "INNER JOIN Cuentas_Cliente CC ON T.IdCuentaCliente = CC.IdCuentaCliente "
                                       "WHERE T.IdTalon = ?"),
                        {clave(dblIdTalon)});
    });
}

// Counts documents of every company, because an account row is not tied to one. It can therefore
// be true while `GetTalonesCuenta`, which keeps to the run's company, returns an empty list for
// the same account.
bool CTalonesDB::blnExisteTalonParaCuenta(const QString& strCodCuenta)
{
    return fuenteRecibida("CTalonesDB.blnExisteTalonParaCuenta", [&] {
        const QVariant id = clave(QVariant(strCodCuenta), "CTalonesDB.blnExisteTalonParaCuenta");
        return hayFilas(QStringLiteral("SELECT o.IdCuentaCliente AS IdCuentaCliente FROM Talones o "
                                       "WHERE o.IdCuentaCliente = ?"),
                        {id});
    });
}

// Works on the company passed in, not on the run's, and looks at its remittances of type 'SR'
// alone. A bag that exists but holds no documents gives false.
bool CTalonesDB::blnExisteTalonBolsaParaOrdenante(const QString& strIdOrdenante)
{
    return fuenteRecibida("CTalonesDB.blnExisteTalonBolsaParaOrdenante", [&] {
        return hayFilas(QStringLiteral("SELECT IdTalon AS dblIdTalon FROM Talones WHERE IdRemesa IN "
                                       "(SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ? AND IdTipo = 'SR')"),
                        {ValoresDatos::texto(strIdOrdenante)});
    });
}

qint16 CTalonesDB::UpdateFechaTalon(const QString& strValor, double dblCodTalon)
{
    return fuenteRecibida("CTalonesDB.UpdateFechaTalon", [&] {
        // The text is trimmed and converted with an explicit day-first pattern, where
        // `UpdateTalon` leaves the pattern out. The conversion comes before the statement, so a
        // date that fails to convert leaves the row untouched.
        const QVariant fecha =
            ValoresDatos::fecha(strValor.trimmed(), "CTalonesDB.UpdateFechaTalon", QStringLiteral("dd/mm/yyyy"));
        ejecutar(QStringLiteral("UPDATE Talones SET FecVto = ? WHERE IdTalon IN ") + kTalonEmpresa,
                 {fecha, clave(dblCodTalon), empresa()});
        return qint16(0);
    });
}

bool CTalonesDB::SaveImporteTalones(double dblImporte, double dblTalon)
{
    return fuentePropia("CTalonesDB.SaveImporteTalones", [&] {
        // The zero test is made on whole cents, after the conversion, and not on the double. An
        // amount that comes to 0 cents writes nothing and returns false, so this method cannot be
        // used to clear an amount. Negative amounts do pass.
        const qint64 cents = Importe::deEuros(dblImporte).centimos();
        if (cents == 0)
            return false;
        return ejecutar(QStringLiteral("UPDATE Talones SET Importe = ? WHERE IdTalon IN ") + kTalonEmpresa,
                        {cents, clave(dblTalon), empresa()}, true);
    });
}

// Keeps "no amount" apart from "amount zero": a stored 0 comes back as 0 euros, a NULL amount as
// an invalid QVariant. Callers that convert the result straight to a number lose that difference.
QVariant CTalonesDB::GetImporteTalones(const QVariant& dblTalon)
{
    return fuenteRecibida("CTalonesDB.GetImporteTalones", [&] {
        const QVariant id = clave(dblTalon, "CTalonesDB.GetImporteTalones");
        const QVariant v =
            leerValor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {id}, QStringLiteral("Importe"));
        return v.isValid() && !v.isNull() ? QVariant(ValoresDatos::eurosDeBD(v)) : QVariant();
    });
}

// Sums the cents in the database and converts once at the end, so no rounding error builds up over
// the documents: 1050 and 275 cents sum to 1325 and give 13.25. The total comes from the documents
// themselves and not from an amount stored with the remittance.
double CTalonesDB::GetImporteRemesa(double dblidremesa, double dblEstado)
{
    return fuentePropia("CTalonesDB.GetImporteRemesa", [&] {
        QString sql = QStringLiteral("SELECT SUM(Importe) AS ImporteRemesa FROM Talones WHERE IdRemesa = ?");
        QVariantList v{clave(dblidremesa)};
        // Zero or a negative state means all states, and the filter is then left out. A positive
        // one adds a second placeholder, so its value has to be appended after the remittance key.
        if (dblEstado > 0) {
            sql += QStringLiteral(" AND Estado = ?");
            v << clave(dblEstado);
        }
        return ValoresDatos::eurosDeBD(leerValor(sql, v, QStringLiteral("ImporteRemesa")));
    });
}

// Gives the number of reference lines, not a yes or no: a document with three lines returns 3, one
// without any returns 0.
qint32 CTalonesDB::TieneReferencias(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.TieneReferencias", [&] {
        return qint32(leerNumero(QStringLiteral("SELECT count(*) AS NReg FROM Multireferencia WHERE IdTalon = ?"),
                                 {clave(dblIdTalon)}, QStringLiteral("NReg")));
    });
}

// Limited to the run's company, as `DeleteTalonesCuenta` is, so for one account this lists the
// documents that method would remove.
Recordset CTalonesDB::GetTalonesCuenta(double dblIdCuenta)
{
    return fuenteRecibida("CTalonesDB.GetTalonesCuenta", [&] {
        return consulta(QStringLiteral("SELECT IdTalon AS CodTalon FROM Talones WHERE IdCuentaCliente = ? "
                                       "AND IdRemesa IN ")
                            + kRemesasEmpresa + QStringLiteral(" ORDER BY IdTalon"),
                        {clave(dblIdCuenta), empresa()});
    });
}

bool CTalonesDB::TieneLogImport(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.TieneLogImport", [&] {
        return hayFilas(QStringLiteral("SELECT IdTalon FROM LogImportaciones WHERE IdTalon = ?"), {clave(dblIdTalon)});
    });
}

// Clears the reference lines and leaves the document, its images and its import log in place.
// `borrarTalonesCompletos` is the one that removes all of them together.
qint16 CTalonesDB::DeleteMultireferenciasTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.DeleteMultireferenciasTalon", [&] {
        ejecutar(QStringLiteral("DELETE FROM Multireferencia WHERE IdTalon = ? AND IdTalon NOT IN ") + kTalonesAjenos,
                 {clave(dblIdTalon), empresa()});
        return qint16(0);
    });
}

qint16 CTalonesDB::DeleteLogImportTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.DeleteLogImportTalon", [&] {
        ejecutar(QStringLiteral("DELETE FROM LogImportaciones WHERE IdTalon = ? AND IdTalon NOT IN ") + kTalonesAjenos,
                 {clave(dblIdTalon), empresa()});
        return qint16(0);
    });
}

// Deletes the run company's documents on the account and leaves the account row, as well as other
// companies' documents on it. True means that the deletes ran, not that there was something to
// delete.
bool CTalonesDB::DeleteTalonesCuenta(double dblIdCuenta)
{
    return fuenteRecibida("CTalonesDB.DeleteTalonesCuenta", [&] {
        // `kRemesasEmpresa` brings its own pair of parentheses, so the extra one at the end closes
        // the outer SELECT. The result has to be a complete parenthesised subselect, because
        // `borrarTalonesCompletos` puts it directly after IN.
        const QString talones =
            QStringLiteral("(SELECT IdTalon FROM Talones WHERE IdCuentaCliente = ? AND IdRemesa IN ") + kRemesasEmpresa
            + QLatin1Char(')');
        borrarTalonesCompletos(talones, {clave(dblIdCuenta), empresa()});
        return true;
    });
}

QString CTalonesDB::GetCuenta(double dblCodCuenta)
{
    return fuenteRecibida("CTalonesDB.GetCuenta", [&] {
        return leerTexto(QStringLiteral("SELECT Cuenta AS CuentaCliente FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"),
                         {clave(dblCodCuenta)}, QStringLiteral("CuentaCliente"));
    });
}

// An account whose customer row is missing still gives one row, with Null in `CodCliente` and
// `Cliente`. No row at all means that the account does not exist.
Recordset CTalonesDB::GetCuentaTitular(double dblCodCuenta)
{
    return fuenteRecibida("CTalonesDB.GetCuentaTitular", [&] {
        return consulta(QStringLiteral("SELECT CC.Cuenta AS CuentaCli, C.IdCliente AS CodCliente, C.Nombre AS Cliente "
                                       "FROM Cuentas_Cliente CC LEFT JOIN Clientes C ON C.IdCliente = CC.IdCliente "
                                       "WHERE CC.IdCuentaCliente = ?"),
                        {clave(dblCodCuenta)});
    });
}

QString CTalonesDB::GetNombreBanco(const QString& strCodBanco)
{
    return fuenteRecibida("CTalonesDB.GetNombreBanco", [&] {
        return leerTexto(QStringLiteral("SELECT Nombre AS NombreBanco FROM Bancos WHERE Codigo = ?"),
                         {ValoresDatos::texto(strCodBanco)}, QStringLiteral("NombreBanco"));
    });
}

Recordset CTalonesDB::GetMultireferenciasTalon(double dblIdTalon, qint32 lngPosicion)
{
    return fuenteRecibida("CTalonesDB.GetMultireferenciasTalon", [&] {
        QString sql = QStringLiteral("SELECT M.IdTalon AS CodTalon, M.Posicion AS Posicion, M.NumFact AS NumFact, "
                                     "M.Concepto AS Concepto, M.Importe / 100.0 AS Importe FROM Multireferencia M "
                                     "WHERE M.IdTalon = ?");
        QVariantList v{clave(dblIdTalon)};
        // Position 0 asks for all the lines, in position order, and any other value for that one
        // line. A line stored under position 0 could not be asked for by itself. New import lines
        // take the maximum plus one.
        if (lngPosicion == 0) {
            sql += QStringLiteral(" ORDER BY M.IdTalon, M.Posicion ASC");
        } else {
            sql += QStringLiteral(" AND M.Posicion = ?");
            v << lngPosicion;
        }
        return consulta(sql, v);
    });
}

// The equalities in WHERE act as inner joins, so a document without an account, or an account
// without a customer, gives no row. `GetTalon` still returns such a document.
Recordset CTalonesDB::GetDatosClienteTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.GetDatosClienteTalon", [&] {
        return consulta(QStringLiteral("SELECT C.IdCliente AS CodCliente, C.Nombre AS NombreCli, "
                                       "C.Referencia AS ReferenciaCli, C.Telefono AS TlfnoCli, C.Movil AS MovilCli, "
                                       "C.Email AS EmailCli FROM Clientes C, Cuentas_Cliente CC, Talones T "
                                       "WHERE T.IdTalon = ? AND CC.IdCuentaCliente = T.IdCuentaCliente "
                                       "AND C.IdCliente = CC.IdCliente"),
                        {clave(dblIdTalon)});
    });
}

bool CTalonesDB::blnExisteCuenta(const QString& strCuenta)
{
    return fuenteRecibida("CTalonesDB.blnExisteCuenta", [&] {
        return hayFilas(QStringLiteral("SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE Cuenta = ?"),
                        {ValoresDatos::texto(strCuenta)});
    });
}

// Adds one reference line; it does not change an existing one. The position comes from the record,
// so the caller must choose a free one, unlike `UpdateReferenciasTalonImport`, which works it out
// itself.
bool CTalonesDB::UpdateReferenciasTalon(double dblCodTalon, const Coleccion& colRef)
{
    return fuenteRecibida("CTalonesDB.UpdateReferenciasTalon", [&] {
        constexpr const char* f = "CTalonesDB.UpdateReferenciasTalon";
        QVariantList v;
        withSource(f, [&] {
            // An empty amount, not just a Null one, is stored as NULL. The import version tests
            // for Null alone and passes an empty text on to its conversion.
            const QVariant importe = colRef.Item(QStringLiteral("Importe"));
            v << clave(dblCodTalon) << clave(colRef.Item(QStringLiteral("Posicion")), f)
              << ValoresDatos::textoONulo(colRef.Item(QStringLiteral("NumFact")))
              << ValoresDatos::textoONulo(colRef.Item(QStringLiteral("Concepto")))
              << (Valor::Texto(importe).isEmpty() ? QVariant() : QVariant(ValoresDatos::centimosSinRedondeo(importe, f)));
        });
        return ejecutar(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        v, true);
    });
}

// Returns the new document's key, or 0 when it was not written. `busquedas` is given during an
// import run and null otherwise; without it the maximum is read from the table at each attempt.
double CTalonesDB::InsertTalon(const Coleccion& colTalon, BusquedasImportacion* busquedas)
{
    return fuentePropia("CTalonesDB.InsertTalon", [&] {
        constexpr const char* f = "CTalonesDB.InsertTalon";
        // The record is converted once, before any attempt, so a bad field stops the insert before
        // a key is taken and a repeated attempt has the key alone to work out again. The list must
        // keep the column order of the INSERT below, since the key is put in front of it as it
        // stands.
        const QString importe = colTalon.text(QStringLiteral("Importe"));
        const QVariantList datos{
            clave(colTalon.Item(QStringLiteral("IdRemesa")), f),
            clave(colTalon.Item(QStringLiteral("IdCtaCliente")), f),
            ValoresDatos::texto(colTalon.Item(QStringLiteral("CodDoc"))),
            ValoresDatos::texto(colTalon.Item(QStringLiteral("ChkCodDoc"))),
            ValoresDatos::fecha(colTalon.Item(QStringLiteral("FechaVto")), f),
            ValoresDatos::texto(colTalon.Item(QStringLiteral("CobroTimbre"))),
            importe.isEmpty() ? QVariant(qint64(0)) : ValoresDatos::centimos(colTalon.Item(QStringLiteral("Importe")), f),
            ValoresDatos::texto(colTalon.Item(QStringLiteral("RefTal"))),
            ValoresDatos::texto(colTalon.Item(QStringLiteral("NumDoc"))),
            ValoresDatos::texto(colTalon.Item(QStringLiteral("ChkNumDoc"))),
            ValoresDatos::entero(colTalon.Item(QStringLiteral("Estado")), f),
        };
        // Declared outside the lambda so that the key of the last attempt is still known
        // afterwards, for `talonInsertado` and for the result. The maximum is read inside it, so a
        // further attempt after a clash starts from a fresh value.
        double nuevo = 0;
        const bool escrito = m_insertTalon.ejecutar([&] {
            // Within an import run's write lock its own maximum is the table's.
            nuevo = (busquedas ? busquedas->maximoTalon() : GetMaxIdTalon()) + 1;
            QVariantList v{clave(nuevo)};
            v << datos;
            return ejecutar(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                           "FecVto, IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            v, true);
        });
        // The import's look-ups are told after a successful write alone. With a maximum of 41 the
        // document gets 42, and once that is reported the next one gets 43; unreported, 42 would
        // be proposed again. The indexes refer to the `datos` list: 8 is `NumDoc`, 1 the account
        // and 10 the state, so a value added earlier in that list shifts them.
        if (escrito && busquedas)
            busquedas->talonInsertado(nuevo, datos.at(8).toString(), datos.at(1), datos.at(10).toInt());
        return escrito ? nuevo : 0.0;
    });
}

namespace {
// The column order here fixes the numbers used in the `enlazar` calls of `InsertTalonImport`, from
// 1 for `IdTalon` to 12 for `Estado`. Change both together.
const QString kAltaTalon = QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, "
                                          "FecVto, IndCobroTimbre, Importe, RefTal, NumDoc, ChkDoc, Estado) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// Bound by number in `InsertReferenciaImport`, from 1 for `IdTalon` to 5 for `Importe`, so the
// column order matters there too.
const QString kAltaReferencia = QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                               "VALUES (?, ?, ?, ?, ?)");
} // namespace

// The insert for an import run whose fields are already typed: nothing is converted here but the
// key, so `t.importe` has to be in cents and `t.fecVto` in its stored form. It shares
// `m_insertTalon` and the error source "CTalonesDB.InsertTalon" with the record version, so a
// failure carries the same source by either route.
double CTalonesDB::InsertTalonImport(const TalonImportado& t, BusquedasImportacion& busquedas,
                                     SentenciasImportacion& sentencias)
{
    return fuentePropia("CTalonesDB.InsertTalon", [&] {
        // Fetched once, ahead of the attempts, and then filled afresh at each one.
        BaseDatos::Sentencia& alta = sentencias.de(SentenciasImportacion::AltaTalon, kAltaTalon);
        double nuevo = 0;
        const bool escrito = m_insertTalon.ejecutar([&] {
            // Within an import run's write lock its own maximum is the table's.
            nuevo = busquedas.maximoTalon() + 1;
            // Positions start at 1, while the `datos` list in `InsertTalon` starts at 0: `NumDoc`
            // is 10 here and 8 there, the key taking up the other place. All twelve are set for
            // each document, with an explicit null for a missing account, because SQLite keeps
            // earlier bindings when a statement is run again and the previous document's account
            // could otherwise stay in.
            alta.enlazar(1, clave(nuevo));
            alta.enlazar(2, t.idRemesa);
            if (t.idCuenta)
                alta.enlazar(3, *t.idCuenta);
            else
                alta.enlazarNulo(3);
            alta.enlazar(4, t.codDoc);
            alta.enlazar(5, t.chkCodDoc);
            alta.enlazar(6, t.fecVto);
            alta.enlazar(7, t.cobroTimbre);
            alta.enlazar(8, t.importe);
            alta.enlazar(9, t.refTal);
            alta.enlazar(10, t.numDoc);
            alta.enlazar(11, t.chkNumDoc);
            alta.enlazar(12, t.estado);
            return SentenciasImportacion::ejecutar(alta);
        });
        // Reports the same four facts as `InsertTalon`: key, number, account and state. A missing
        // account is passed as an invalid QVariant, which matches the NULL that was stored.
        if (escrito)
            busquedas.talonInsertado(nuevo, t.numDoc, t.idCuenta ? QVariant(*t.idCuenta) : QVariant(), int(t.estado));
        return escrito ? nuevo : 0.0;
    });
}

// The typed counterpart of `UpdateReferenciasTalonImport`, whose error source and
// `m_referenciasImport` it shares. The amount comes in cents and goes into the row unchanged, and
// number and concept are bound as given, with no Null case.
bool CTalonesDB::InsertReferenciaImport(double dblCodTalon, const QString& numFact, const QString& concepto,
                                        qint64 importe, BusquedasImportacion& busquedas,
                                        SentenciasImportacion& sentencias)
{
    return fuenteRecibida("CTalonesDB.UpdateReferenciasTalonImport", [&] {
        const qint64 id = clave(dblCodTalon);
        BaseDatos::Sentencia& alta = sentencias.de(SentenciasImportacion::AltaReferencia, kAltaReferencia);
        double posicion = 0;
        const bool escrita = m_referenciasImport.ejecutar([&] {
            // The position the run already knows for this document is used first, and the table is
            // asked when it knows none. A document whose last line is 3 gets 4. An empty optional
            // means "not known", which differs from a known maximum of 0: that one gives position
            // 1 without a query.
            const std::optional<double> conocida = busquedas.maximoPosicion(double(id));
            posicion = (conocida ? *conocida : GetMaxPosicion(id)) + 1;
            alta.enlazar(1, id);
            alta.enlazar(2, clave(posicion));
            alta.enlazar(3, numFact);
            alta.enlazar(4, concepto);
            alta.enlazar(5, importe);
            return SentenciasImportacion::ejecutar(alta);
        });
        // Passes on the position just used, so that the run's maximum for this document keeps up
        // with the table. A failed insert must not be reported, or a position would be skipped.
        if (escrita)
            busquedas.referenciaInsertada(double(id), posicion);
        return escrita;
    });
}

// The maximum covers all companies, because they share one table and one series of keys. A company
// filter here would propose numbers that another company already uses.
double CTalonesDB::GetMaxIdTalon()
{
    return fuentePropia("CTalonesDB.GetMaxIdTalon",
                        [&] { return leerMaximo(QStringLiteral("SELECT max(IdTalon) AS maximo FROM Talones")); });
}

// One row for each document that has both an account and a customer; the inner joins leave the
// others out. The order by `IdTalon` is also that of the reference and image lists for the export,
// so the three can be walked side by side.
Recordset CTalonesDB::GetTalonesBenefRemesaExport(double dblidremesa)
{
    return fuenteRecibida("CTalonesDB.GetTalonesBenefRemesaExport", [&] {
        // The amount leaves as text with two decimals and the workstation's separator: 123456
        // cents become 1234.56 and, with a comma as separator, 1234,56. There is no thousands
        // mark. The separator's placeholder stands in the SELECT list, ahead of those in WHERE, so
        // its value has to come first.
        return consulta(
            QStringLiteral(
                "SELECT C.Referencia AS RefCli, T.NumDoc AS NumDoc, T.ChkDoc AS CheckNumDoc, CC.Cuenta AS CuentaAdeudo, "
                "CC.IBAN AS IBAN, T.CodDoc AS TipoDoc, T.CCDoc AS CheckTipoDoc, "
                "replace(printf('%.2f', T.Importe / 100.0), '.', ?) AS Importe, T.FecVto AS FecVto, "
                "T.RefTal AS Referencia12, C.Nombre AS NombreCli, C.Telefono AS Telefono, C.Movil AS Movil, "
                "C.Email AS Email, C.IdCliente AS IdCliente, T.IdTalon AS IdTalon, T.IdRemesa AS IdRemesa, "
                "T.IdCuentaCliente AS IdCuenta, T.Estado AS Estado, T.IndCobroTimbre AS IndCobroTimbre "
                "FROM (Clientes AS C INNER JOIN Cuentas_Cliente AS CC ON C.IdCliente = CC.IdCliente) "
                "INNER JOIN Talones AS T ON CC.IdCuentaCliente = T.IdCuentaCliente "
                "WHERE T.IdRemesa = ? AND T.IdRemesa IN ")
                + kRemesasEmpresa + QStringLiteral(" ORDER BY T.IdTalon"),
            {TextoNumerico::separadorDecimal(), clave(dblidremesa), empresa()});
    });
}

// Fetches the reference lines of the whole remittance in one query instead of one per document. It
// does not join accounts or customers, so lines may appear for documents that
// `GetTalonesBenefRemesaExport` leaves out; match them by `CodTalon`, not by row count.
Recordset CTalonesDB::GetMultireferenciasRemesaExport(double dblidremesa)
{
    return fuenteRecibida("CTalonesDB.GetMultireferenciasRemesaExport", [&] {
        return consulta(QStringLiteral("SELECT M.IdTalon AS CodTalon, M.Posicion AS Posicion, M.NumFact AS NumFact, "
                                       "M.Concepto AS Concepto, M.Importe / 100.0 AS Importe FROM Multireferencia M "
                                       "WHERE M.IdTalon IN (SELECT T.IdTalon FROM Talones T WHERE T.IdRemesa = ? "
                                       "AND T.IdRemesa IN ")
                            + kRemesasEmpresa + QStringLiteral(") ORDER BY M.IdTalon, M.Posicion ASC"),
                        {clave(dblidremesa), empresa()});
    });
}

Recordset CTalonesDB::GetAnversosRemesaExport(double dblidremesa)
{
    return fuenteRecibida("CTalonesDB.GetAnversosRemesaExport", [&] {
        // Measures the front image in bytes without returning it. SQLite's `length` counts
        // characters for text, hence the cast to BLOB in that case; a NULL or a number gives 0. A
        // document with no row in `Imagenes_Talones` does not appear, so a missing row and a size
        // of 0 both mean that there is no front image.
        return consulta(QStringLiteral("SELECT I.IdTalon AS CodTalon, CASE typeof(I.ImgTalonANV) "
                                       "WHEN 'blob' THEN length(I.ImgTalonANV) "
                                       "WHEN 'text' THEN length(CAST(I.ImgTalonANV AS BLOB)) ELSE 0 END AS guardado "
                                       "FROM Imagenes_Talones I WHERE I.IdTalon IN (SELECT T.IdTalon FROM Talones T "
                                       "WHERE T.IdRemesa = ? AND T.IdRemesa IN ")
                            + kRemesasEmpresa + QStringLiteral(") ORDER BY I.IdTalon"),
                        {clave(dblidremesa), empresa()});
    });
}

// Adds a line at the document's next free position; the record supplies number, concept and amount
// but no position. `busquedas` may be null outside an import run, and the position then comes from
// the table.
bool CTalonesDB::UpdateReferenciasTalonImport(double dblCodTalon, const Coleccion& colRef,
                                              BusquedasImportacion* busquedas)
{
    return fuenteRecibida("CTalonesDB.UpdateReferenciasTalonImport", [&] {
        constexpr const char* f = "CTalonesDB.UpdateReferenciasTalonImport";
        QVariantList datos;
        withSource(f, [&] {
            // Only a Null field is stored as NULL. An empty number or concept goes through the
            // text conversion instead, and the amount is read from text. All of this happens
            // before the first attempt, so the attempts differ in the position alone.
            const QVariant numFact = colRef.Item(QStringLiteral("NumFact"));
            const QVariant concepto = colRef.Item(QStringLiteral("Concepto"));
            const QVariant importe = colRef.Item(QStringLiteral("Importe"));
            datos << (Valor::EsNulo(numFact) ? QVariant() : QVariant(ValoresDatos::texto(numFact)))
                  << (Valor::EsNulo(concepto) ? QVariant() : QVariant(ValoresDatos::texto(concepto)))
                  << (Valor::EsNulo(importe) ? QVariant() : QVariant(ValoresDatos::centimosDeTexto(importe, f)));
        });
        const qint64 id = clave(dblCodTalon);
        double posicion = 0;
        // The position is worked out again at each attempt, for the same reason as the key in
        // `InsertTalon`. It is kept outside the lambda so that the one really written can be
        // reported.
        const bool escrita = m_referenciasImport.ejecutar([&] {
            const std::optional<double> conocida = busquedas ? busquedas->maximoPosicion(double(id)) : std::nullopt;
            posicion = (conocida ? *conocida : GetMaxPosicion(id)) + 1;
            QVariantList v{id, clave(posicion)};
            v << datos;
            return ejecutar(QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            v, true);
        });
        if (escrita && busquedas)
            busquedas->referenciaInsertada(double(id), posicion);
        return escrita;
    });
}

// Positions are numbered separately for each document, unlike document keys, which run over the
// whole table.
double CTalonesDB::GetMaxPosicion(const QVariant& dblCodTalon)
{
    return fuentePropia("CTalonesDB.GetMaxPosicion", [&] {
        return leerMaximo(QStringLiteral("SELECT max(Posicion) AS maximo FROM Multireferencia WHERE IdTalon = ?"),
                          {clave(dblCodTalon, "CTalonesDB.GetMaxPosicion")});
    });
}

// Empties the remittance but leaves its row in `Remesas`, and does not touch any total kept there.
// True is returned for a remittance with no documents, and also for one of another company, whose
// documents stay.
bool CTalonesDB::DeleteTalonesRemesa(double dblidremesa)
{
    return fuenteRecibida("CTalonesDB.DeleteTalonesRemesa", [&] {
        const QString talones = QStringLiteral("(SELECT IdTalon FROM Talones WHERE IdRemesa = ? AND IdRemesa IN ")
                                + kRemesasEmpresa + QLatin1Char(')');
        borrarTalonesCompletos(talones, {clave(dblidremesa), empresa()});
        return true;
    });
}

// An empty text usually means that no duplicate was found, but a duplicate in a remittance without
// a description gives the same. Use `GetDocumentoExistente` and its `existe` where the difference
// matters.
QString CTalonesDB::strExisteDocumento(const QString& strEntidad, const QString& strNumDoc, const QString& strNumTalon)
{
    return fuenteRecibida("CTalonesDB.strExisteDocumento", [&] {
        return buscarDocumento("CTalonesDB.strExisteDocumento", strEntidad, strNumDoc, strNumTalon).descripcion;
    });
}

DocumentoExistente CTalonesDB::GetDocumentoExistente(const QString& strEntidad, const QString& strNumDoc,
                                                     const QString& strNumTalon)
{
    return fuenteRecibida("CTalonesDB.GetDocumentoExistente", [&] {
        return buscarDocumento("CTalonesDB.GetDocumentoExistente", strEntidad, strNumDoc, strNumTalon);
    });
}

DocumentoExistente CTalonesDB::buscarDocumento(const char* fuente, const QString& strEntidad,
                                               const QString& strNumDoc, const QString& strNumTalon)
{
    // Every company's active documents count; the account is compared as a
    // value, never as a pattern. The company is joined only for its name, so
    // a remittance whose company row is gone still holds its documents.
    QString sql = QStringLiteral(
        "SELECT R.Descripcion AS Descripcion, R.IdOrdenante AS IdOrdenante, O.Nombre AS NombreEmpresa "
        "FROM Talones T INNER JOIN Cuentas_Cliente CC ON T.IdCuentaCliente = CC.IdCuentaCliente "
        "INNER JOIN Remesas R ON T.IdRemesa = R.IdRemesa LEFT JOIN Ordenantes O ON O.IdOrdenante = R.IdOrdenante "
        "WHERE CC.Cuenta = ? AND T.NumDoc = ? AND T.Estado = 1");
    // When document 15 is being edited, its id is passed as `strNumTalon` and left out of the
    // search, so that it is not reported as a duplicate of itself. For a new document the id is
    // blank and the condition is not added.
    QVariantList v{strEntidad, ValoresDatos::texto(strNumDoc)};
    // A blank id names no document; "IdTalon <> NULL" would hide every duplicate.
    if (const QVariant propio = clave(QVariant(strNumTalon), fuente); propio.isValid()) {
        sql += QStringLiteral(" AND T.IdTalon <> ?");
        v << propio;
    }
    // Of several duplicates the one with the lowest id is reported, so repeated searches give the
    // same answer. `GetDocumentosExistentesRemesa` picks by the same rule, and the two must stay
    // alike.
    sql += QStringLiteral(" ORDER BY T.IdTalon LIMIT 1");
    DocumentoExistente r;
    Recordset rs = consulta(sql, v);
    if (rs.isNull() || rs.Eof())
        return r;
    // Set as soon as a row is found, whatever its texts hold: the company name is empty when the
    // company row is missing.
    r.existe = true;
    r.descripcion = Valor::Texto(rs.value(QStringLiteral("Descripcion")));
    r.idOrdenante = Valor::Texto(rs.value(QStringLiteral("IdOrdenante")));
    r.nombreEmpresa = Valor::Texto(rs.value(QStringLiteral("NombreEmpresa")));
    return r;
}

// Runs the duplicate check for a whole remittance of the run's company. Each document with an
// account and a number gives one row, and `Existe` is 1 or 0; documents lacking either are left
// out. The document itself may be in any state, but its duplicate must be active: if 10 and 14
// share account and number and only 14 is active, 10 is reported with 14's remittance and 14 has
// `Existe` 0.
Recordset CTalonesDB::GetDocumentosExistentesRemesa(double dblIdRemesa)
{
    // The CASE has no ELSE, so a number nobody else uses gives NULL, the left join finds no `D`
    // and `Existe` is 0. In SQLite, CROSS JOIN also fixes the order of the tables: documents by
    // number first, then account, then remittance. With plain joins the planner could start from
    // the account.
    return fuenteRecibida("CTalonesDB.GetDocumentosExistentesRemesa", [&] {
        // The look-up of buscarDocumento with the document's own account and
        // number. The other documents are reached by their number first: a
        // bag may hold thousands of one customer's documents on one account.
        // Most numbers are nobody else's: the number's index alone says so,
        // without reading the document's own row again.
        return consulta(
            QStringLiteral(
                "SELECT B.IdTalon AS IdTalon, CCB.Cuenta AS Cuenta, B.NumDoc AS NumDoc, "
                "D.IdTalon IS NOT NULL AS Existe, R.Descripcion AS Descripcion, R.IdOrdenante AS IdOrdenante, "
                "O.Nombre AS NombreEmpresa "
                "FROM Talones B INNER JOIN Remesas RB ON RB.IdRemesa = B.IdRemesa "
                "INNER JOIN Cuentas_Cliente CCB ON CCB.IdCuentaCliente = B.IdCuentaCliente "
                "LEFT JOIN Talones D ON D.IdTalon = CASE WHEN EXISTS (SELECT 1 FROM Talones X "
                "WHERE X.NumDoc = B.NumDoc AND X.IdTalon <> B.IdTalon) THEN (SELECT T.IdTalon FROM Talones T "
                "CROSS JOIN Cuentas_Cliente CC CROSS JOIN Remesas RT "
                "WHERE T.NumDoc = B.NumDoc AND T.Estado = 1 AND T.IdTalon <> B.IdTalon "
                "AND CC.IdCuentaCliente = T.IdCuentaCliente AND CC.Cuenta = CCB.Cuenta "
                "AND RT.IdRemesa = T.IdRemesa ORDER BY T.IdTalon LIMIT 1) END "
                "LEFT JOIN Remesas R ON R.IdRemesa = D.IdRemesa LEFT JOIN Ordenantes O ON O.IdOrdenante = R.IdOrdenante "
                "WHERE B.IdRemesa = ? AND RB.IdOrdenante = ? AND CCB.Cuenta IS NOT NULL "
                "AND B.NumDoc IS NOT NULL AND B.NumDoc <> '' ORDER BY B.IdTalon"),
            {clave(dblIdRemesa), empresa()});
    });
}

QString CTalonesDB::GetIBANCuenta(double dblIdCuenta)
{
    return fuenteRecibida("CTalonesDB.GetIBANCuenta", [&] {
        return leerTexto(QStringLiteral("SELECT IBAN AS CodIBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"),
                         {clave(dblIdCuenta)}, QStringLiteral("CodIBAN"));
    });
}

namespace {
/// The document search of `gCriteriosConsulta`, its readable condition left
/// in `gstrCriterioFiltro`.
ConsultaDocumentos busquedaDocumentos()
{
    // Depends on `gCriteriosConsulta`, the company and the SR bag being set before the call. The
    // readable text is stored before the search runs, so it describes the latest search even if
    // that one fails.
    ConsultaDocumentos q = CriteriosConsulta::construir(gCriteriosConsulta, gstrIdOrdenante, gstrIdRemesaSR);
    gstrCriterioFiltro = q.texto;
    return q;
}

/// The search's statement with `columnas` after its own and `uniones` after
/// its joins.
QString sqlBusqueda(const ConsultaDocumentos& q, const QString& columnas = QString(), const QString& uniones = QString())
{
    // DISTINCT is needed because the search's joins can meet the same document more than once.
    // Extra columns count towards it, so a column with several values per document would bring the
    // repeats back. Callers bind `q.valores` alone, so the added pieces must hold no placeholders
    // of their own. `ES_NUM` is not a built-in SQLite collation and has to be registered on the
    // connection first.
    return QStringLiteral("SELECT DISTINCT Talones.IdTalon AS CodTalon, Remesas.IdTipo AS TipoRemesa, "
                          "Remesas.Descripcion AS Descripcion, Talones.IdCuentaCliente AS IdCuentaCliente, "
                          "Talones.NumDoc AS NumDoc, Talones.IdRemesa AS CodRemesa")
           + columnas + q.desde + uniones + QStringLiteral(" WHERE ") + q.donde
           + QStringLiteral(" ORDER BY Remesas.IdTipo, Remesas.Descripcion COLLATE ES_NUM, "
                            "Talones.IdCuentaCliente, Talones.NumDoc");
}
} // namespace

Recordset CTalonesDB::FiltrarDocumentos()
{
    return fuenteRecibida("CTalonesDB.FiltrarDocumentos", [&] {
        const ConsultaDocumentos q = busquedaDocumentos();
        return consulta(sqlBusqueda(q), q.valores);
    });
}

// Gives the documents of `FiltrarDocumentos` in the same order, with the state, date, amount and
// type needed to fill a list, which saves a read per document. `ImporteCentimos` is the stored
// value: 12.50 euros come as 1250, not as 12.5.
Recordset CTalonesDB::FiltrarDocumentosFilas()
{
    return fuenteRecibida("CTalonesDB.FiltrarDocumentos", [&] {
        const ConsultaDocumentos q = busquedaDocumentos();
        // Own aliases: the search's joins may hold the same tables.
        return consulta(sqlBusqueda(q,
                                    QStringLiteral(", Talones.Estado AS estado, Talones.FecVto AS Fecha, "
                                                   "Talones.Importe AS ImporteCentimos, Talones.CodDoc AS CodDoc")),
                        q.valores);
    });
}

ImagenesTalon CTalonesDB::GetImagenesTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.GetImagenesTalon", [&] {
        ImagenesTalon r;
        Recordset rs = consulta(QStringLiteral("SELECT IT.IdTalon AS CodTalon, IT.ImgTalonANV AS ImgTalonANV, "
                                               "IT.SizeImgANV AS SizeImgANV, IT.ImgTalonREV AS ImgTalonREV, "
                                               "IT.SizeImgREV AS SizeImgREV, IT.NombreImg AS NombreImg "
                                               "FROM Imagenes_Talones IT WHERE IT.IdTalon = ?"),
                                {clave(dblIdTalon)});
        // `existe` says whether there is a row, not whether there is an image: a row with NULL
        // images gives true and two empty byte arrays. The sizes and the name stay as QVariant, so
        // a NULL can still be told from 0 or an empty text.
        if (rs.isNull() || rs.Eof())
            return r;
        r.existe = true;
        r.CodTalon = rs.value(QStringLiteral("CodTalon")).toLongLong();
        r.ImgTalonANV = rs.value(QStringLiteral("ImgTalonANV")).toByteArray();
        r.SizeImgANV = rs.value(QStringLiteral("SizeImgANV"));
        r.ImgTalonREV = rs.value(QStringLiteral("ImgTalonREV")).toByteArray();
        r.SizeImgREV = rs.value(QStringLiteral("SizeImgREV"));
        r.NombreImg = rs.value(QStringLiteral("NombreImg"));
        return r;
    });
}

bool CTalonesDB::GuardarImagenesTalon(double dblIdTalon, const QByteArray& anverso, const QByteArray& reverso,
                                      const QString& nombre)
{
    return fuenteRecibida("CTalonesDB.GuardarImagenesTalon", [&] {
        // An empty image is stored as NULL, and its size as NULL rather than 0. `IdsConImagenes`
        // relies on this, since it accepts a side only when its size is an integer.
        const auto imagen = [](const QByteArray& b) { return b.isEmpty() ? QVariant() : QVariant(b); };
        const auto tamano = [](const QByteArray& b) { return b.isEmpty() ? QVariant() : QVariant(qint64(b.size())); };
        // REPLACE drops the old row whole when its key clashes, so both sides and the name must be
        // passed each time: saving just a new front would clear the back. The SELECT with WHERE
        // EXISTS yields no row unless the document is the run company's, and then nothing is
        // stored. The id is bound twice, as the new row's value and for that check.
        return ejecutar(QStringLiteral("INSERT OR REPLACE INTO Imagenes_Talones "
                                       "(IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, SizeImgREV, NombreImg) "
                                       "SELECT ?, ?, ?, ?, ?, ? WHERE EXISTS ")
                            + kTalonEmpresa,
                        {clave(dblIdTalon), imagen(anverso), tamano(anverso), imagen(reverso), tamano(reverso),
                         nombre.isEmpty() ? QVariant() : QVariant(nombre), clave(dblIdTalon), empresa()},
                        true);
    });
}

qint16 CTalonesDB::DeleteImagenesTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.DeleteImagenesTalon", [&] {
        ejecutar(QStringLiteral("DELETE FROM Imagenes_Talones WHERE IdTalon = ? AND IdTalon NOT IN ") + kTalonesAjenos,
                 {clave(dblIdTalon), empresa()});
        return qint16(0);
    });
}

// Lists the documents of the bag in `gstrIdRemesaSR`, provided it is of type 'SR' and the run
// company's. An empty bag gives no rows, so its totals of zero are not returned either. Documents
// without an account stay in the list.
Recordset CTalonesDB::GetTalonesSR()
{
    return fuenteRecibida("CTalonesDB.GetTalonesSR", [&] {
        const QVariant bolsa = clave(QVariant(gstrIdRemesaSR), "CTalonesDB.GetTalonesSR");
        // Today's date stands in for a missing due date, in the column shown and in the sort
        // alike, so undated documents sort among those due today. That is why it is bound first
        // and last. The bag's key is bound twice in between, for the totals and for the list. With
        // documents of 1000 and 250 cents, both rows carry 12.5 as `ImporteTotal`; `TotalErr`
        // counts states 3 and 4.
        const QString hoy = Reloj::hoy().toString(Qt::ISODate);
        // Counts and total once for the bag, the same in every row.
        return consulta(
            QStringLiteral(
                "SELECT T.IdTalon AS CodTalon, T.NumDoc AS Documento, CC.Cuenta AS CuentaCli, "
                "B.TotalDoc AS TotalDoc, B.TotalErr AS TotalErr, B.ImporteTotal / 100.0 AS ImporteTotal, "
                "C.Nombre AS Cliente, T.Importe / 100.0 AS Importe, T.ChkDoc AS ChkDoc, T.CodDoc AS CodDoc, "
                "T.CCDoc AS CCDoc, COALESCE(T.FecVto, ?) AS FecVto, T.IndCobroTimbre AS IndCobroTimbre, "
                "T.IdRemesa AS IdRemesa, T.Estado AS Estado, CC.IdCliente AS IdCliente "
                "FROM Talones T INNER JOIN Remesas R ON R.IdRemesa = T.IdRemesa "
                "LEFT JOIN Cuentas_Cliente CC ON CC.IdCuentaCliente = T.IdCuentaCliente "
                "LEFT JOIN Clientes C ON C.IdCliente = CC.IdCliente "
                "CROSS JOIN (SELECT count(*) AS TotalDoc, "
                "sum(CASE WHEN Estado IN (3, 4) THEN 1 ELSE 0 END) AS TotalErr, sum(Importe) AS ImporteTotal "
                "FROM Talones WHERE IdRemesa = ?) B "
                "WHERE R.IdTipo = 'SR' AND R.IdRemesa = ? AND R.IdOrdenante = ? "
                "ORDER BY COALESCE(T.FecVto, ?), substr(CC.Cuenta, 1, 4), T.Importe, T.IdTalon"),
            {hoy, bolsa, bolsa, empresa(), hoy});
    });
}

// True as soon as there is a row, even one without image data. `IdsConImagenes` asks for much
// more, so the two can differ for the same document.
bool CTalonesDB::blnTieneImagenesTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.blnTieneImagenesTalon", [&] {
        return hayFilas(QStringLiteral("SELECT IT.IdTalon AS CodTalon FROM Imagenes_Talones IT WHERE IT.IdTalon = ?"),
                        {clave(dblIdTalon)});
    });
}

// Finds the documents of the run company's remittance whose images are complete: a name, both
// sides with content and both sizes stored as integers. A document with just its front is left
// out. `length` of a NULL image is NULL, which is not greater than 0, so those rows drop out
// without a separate test.
QSet<qint64> CTalonesDB::IdsConImagenes(double dblIdRemesa)
{
    return fuenteRecibida("CTalonesDB.IdsConImagenes", [&] {
        Recordset rs = consulta(QStringLiteral("SELECT IT.IdTalon AS CodTalon FROM Imagenes_Talones IT "
                                               "INNER JOIN Talones T ON T.IdTalon = IT.IdTalon "
                                               "WHERE T.IdRemesa = ? AND T.IdRemesa IN ")
                                    + kRemesasEmpresa
                                    + QStringLiteral(" AND typeof(IT.NombreImg) <> 'null' "
                                                     "AND length(IT.ImgTalonANV) > 0 AND length(IT.ImgTalonREV) > 0 "
                                                     "AND typeof(IT.SizeImgANV) = 'integer' "
                                                     "AND typeof(IT.SizeImgREV) = 'integer'"),
                                {clave(dblIdRemesa), empresa()});
        QSet<qint64> ids;
        // The null test comes first, so that an empty recordset object is not asked for its end.
        // Column 0 is `CodTalon`.
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
            ids.insert(rs.value(0).toLongLong());
        return ids;
    });
}

// Moves the document only if it is still in `idBolsa`. If it has been moved elsewhere in the
// meantime, no row matches and its new place is kept. Both the bag and the target must be the run
// company's. Totals stored with either remittance are left to the caller.
bool CTalonesDB::MoverTalonBolsaDB(qint64 idTalon, qint64 idBolsa, qint64 idRemesa)
{
    return fuenteRecibida("CTalonesDB.MoverTalonBolsaDB", [&] {
        return ejecutar(QStringLiteral("UPDATE Talones SET IdRemesa = ? WHERE IdTalon = ? AND IdRemesa = ? "
                                       "AND IdRemesa IN ")
                            + kRemesasEmpresa + QStringLiteral(" AND ? IN ") + kRemesasEmpresa,
                        {idRemesa, idTalon, idBolsa, empresa(), idRemesa, empresa()}, true);
    });
}

// Moves the document from whichever remittance of the company holds it, without the check on its
// present place that `MoverTalonBolsaDB` makes. The target key is bound twice, as the new value
// and for the company check. A blank key becomes NULL, which compares true with nothing, so no row
// changes.
bool CTalonesDB::UpdateRemesaTalonDB(const QString& strCodTalon, const QString& strCodRemesa)
{
    return fuenteRecibida("CTalonesDB.UpdateRemesaTalonDB", [&] {
        constexpr const char* f = "CTalonesDB.UpdateRemesaTalonDB";
        const QVariant talon = clave(QVariant(strCodTalon), f);
        const QVariant remesa = clave(QVariant(strCodRemesa), f);
        return ejecutar(QStringLiteral("UPDATE Talones SET IdRemesa = ? WHERE IdTalon IN ") + kTalonEmpresa
                            + QStringLiteral(" AND ? IN ") + kRemesasEmpresa,
                        {remesa, talon, empresa(), remesa, empresa()}, true);
    });
}

qint32 CTalonesDB::CountTalones_remesa(const QString& strIdRemesa, bool blnActivas)
{
    return fuenteRecibida("CTalonesDB.CountTalones_remesa", [&] {
        QString sql = QStringLiteral("SELECT count(IdTalon) AS Cuenta FROM Talones WHERE IdRemesa = ?");
        // State 1 is the active one, as in `buscarDocumento`. The count goes by the remittance key
        // alone, with no company filter.
        if (blnActivas)
            sql += QStringLiteral(" AND Estado = 1");
        return qint32(leerNumero(sql, {clave(QVariant(strIdRemesa), "CTalonesDB.CountTalones_remesa")},
                                 QStringLiteral("Cuenta")));
    });
}

qint16 CTalonesDB::GetEstadoTalon(double dblIdTalon)
{
    return fuenteRecibida("CTalonesDB.GetEstadoTalon", [&] {
        return qint16(leerNumero(QStringLiteral("SELECT T.Estado AS Estado FROM Talones AS T WHERE T.IdTalon = ?"),
                                 {clave(dblIdTalon)}, QStringLiteral("Estado")));
    });
}

// Names the images after account and number: "0049" and "123" give "0049123.TIF". It changes an
// existing row and creates none, so the images have to be saved first. The -1 returned is fixed
// and does not tell whether there was a row.
qint16 CTalonesDB::UpdateNameImgTalon(double dblCodTalon, const QString& strEntidad, const QString& strNumDoc)
{
    return fuenteRecibida("CTalonesDB.UpdateNameImgTalon", [&] {
        ejecutar(QStringLiteral("UPDATE Imagenes_Talones SET NombreImg = ? WHERE IdTalon = ? AND IdTalon NOT IN ")
                     + kTalonesAjenos,
                 {QString(strEntidad + strNumDoc + QStringLiteral(".TIF")), clave(dblCodTalon), empresa()});
        return qint16(-1);
    });
}

// `talones` must be a parenthesised subselect of `IdTalon`, and `valores` must fill its
// placeholders, as the same pair serves all four statements. The company limit has to be inside
// that subselect, since nothing is added here. The result is that of the last DELETE, so leftover
// child rows do not count as a deleted document.
bool CTalonesDB::borrarTalonesCompletos(const QString& talones, const QVariantList& valores)
{
    TransaccionBD t;
    // The child rows go first because the subselect reads `Talones`: once the documents were
    // deleted it would find nothing, and the log, references and images would stay behind.
    ejecutar(QStringLiteral("DELETE FROM LogImportaciones WHERE IdTalon IN ") + talones, valores);
    ejecutar(QStringLiteral("DELETE FROM Multireferencia WHERE IdTalon IN ") + talones, valores);
    ejecutar(QStringLiteral("DELETE FROM Imagenes_Talones WHERE IdTalon IN ") + talones, valores);
    const bool borrado = ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdTalon IN ") + talones, valores, true);
    // Reached only when all four deletes have run; an error in one of them leaves the method
    // before the commit.
    t.commit();
    return borrado;
}
