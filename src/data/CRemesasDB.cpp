/*
 * Reads and writes the remittances (`Remesas`) of the company held in the global gstrIdOrdenante,
 * along with counts and sums over their documents (`Talones`) and their sending history. A public
 * method runs its body under a source name, turns its arguments into bind values with ValoresDatos
 * and clave, and hands the SQL to the inherited query helpers. Amounts are written in cents and
 * divided by 100.0 when listed. Full records are saved through guardar, which numbers new rows
 * from GetMaxIdRemesa. During an import, SumarImporteImport may keep a running total in the
 * caller's SentenciasImportacion, and EscribirSumaImport has to follow the last document or that
 * total is not stored.
 */
#include "CRemesasDB.h"

#include "Reloj.h"
#include "SentenciasImportacion.h"
#include "TextoNumerico.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "ValoresDatos.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <utility>

using ValoresDatos::clave;

namespace {
// Read from the global at each call, so a change of company takes effect with the next statement
// built.
QVariant empresa()
{
    return gstrIdOrdenante;
}

/// The type code of a tree label; any other text is taken as a code.
QString codigoTipo(const QString& strTipo, bool conBolsa)
{
    // The rows refer to the global labels instead of copying them, so the comparison uses their
    // current texts. If two labels were equal, the earlier row would win.
    const struct {
        const QString& etiqueta;
        const char* codigo;
    } etiquetas[] = {{gstrZelvMenor, "ZVT"}, {gstrZelvMayor, "ZVN"}, {gstrOtrasEntMenor, "OET"},
                     {gstrOtrasEntMayor, "OEN"}, {gstrAltaDocumentos, "SR"}};
    for (const auto& e : etiquetas) {
        // Only the bag's label is skipped. The text "SR" itself still reaches the final return and
        // is used as a code.
        if (!conBolsa && QLatin1String(e.codigo) == QLatin1String("SR"))
            continue;
        // An empty label must not match, or an empty strTipo would be given the code of the first
        // label without a text.
        if (!e.etiqueta.isEmpty() && strTipo == e.etiqueta)
            return QString::fromLatin1(e.codigo);
    }
    return strTipo;
}

// Importe is the declared amount, while SumaDeImporte adds up the documents with Estado 1 and is
// null when there are none; NumDocs is then 0. The text ends in an open WHERE, so conditions are
// appended with AND and the company must be the first bound value.
const QString kColumnasEnvio = QStringLiteral(
    "SELECT R.IdRemesa AS IdRemesa, R.Descripcion AS Descripcion, R.Importe / 100.0 AS Importe, "
    "(SELECT sum(T.Importe) FROM Talones T WHERE T.IdRemesa = R.IdRemesa AND T.Estado = 1) / 100.0 AS SumaDeImporte, "
    "R.IdTipo AS IdTipo, "
    "(SELECT count(T.IdTalon) FROM Talones T WHERE T.IdRemesa = R.IdRemesa AND T.Estado = 1) AS NumDocs "
    "FROM Remesas R WHERE R.IdOrdenante = ?");

// Never sent, and not the bag.
const QString kCondicionPendiente =
    QStringLiteral(" AND R.IdRemesa NOT IN (SELECT IdRemesa FROM Remesas_Historico) AND R.IdTipo <> 'SR'");

// Appends the condition and then the type filter, so `valores` must hold the company first and the
// values of `condicion` after it; the type goes last. A strTipo of "-" means all types. Any other
// text, even an empty one, is compared with IdTipo as a code, unlike GetRemesas, where an empty
// text means no filter.
Recordset listaEnvio(const QString& columnas, const QString& condicion, QVariantList valores, const QString& strTipo,
                     bool ordenada = true)
{
    QString sql = columnas + condicion;
    if (strTipo.trimmed() != QLatin1String("-")) {
        sql += QStringLiteral(" AND R.IdTipo = ?");
        valores << strTipo;
    }
    // ES_NUM is not a built-in SQLite collation, so the connection must have it registered.
    // IdRemesa settles the order of equal descriptions.
    if (ordenada)
        sql += QStringLiteral(" ORDER BY R.Descripcion COLLATE ES_NUM, R.IdRemesa");
    Recordset rs;
    gobjConexion->openrecordset(rs, sql, valores);
    return rs;
}

/// A declared amount: "" and Null are 0.
qint64 importeDeclarado(const QVariant& valor, const char* fuente)
{
    // An amount left out and a declared 0 come out the same here; UpdateRemesaImportacion treats
    // both as no amount given.
    const QVariant c = ValoresDatos::centimos(valor, fuente);
    return c.isValid() ? c.toLongLong() : 0;
}
} // namespace

// Deletes by id and company, so an id of another company removes nothing. The 0 returned does not
// tell whether a row went.
qint16 CRemesasDB::DeleteRemesa(double dblidremesa)
{
    return fuentePropia("CRemesasDB.DeleteRemesa", [&] {
        ejecutar(QStringLiteral("DELETE FROM Remesas WHERE IdRemesa = ? AND IdOrdenante = ?"),
                 {clave(dblidremesa), empresa()});
        return qint16(0);
    });
}

// Looks the row up by id alone and returns its Idordenante with it. FUltimoEnvio is the newest
// generation date among the history entries of the remittance, null when it was never sent. The id
// is bound twice, for the subquery and for the row.
Recordset CRemesasDB::GetRemesa(double dblidremesa)
{
    return fuentePropia("CRemesasDB.GetRemesa", [&] {
        const qint64 id = clave(dblidremesa);
        return consulta(QStringLiteral(
                            "SELECT R.Descripcion AS Descripcion, R.FAlta AS FAlta, R.FEmision AS FEmision, "
                            "R.IdTipo AS IdTipo, R.Referencia12 AS Referencia12, R.Referencia16 AS Referencia16, "
                            "R.Importe / 100.0 AS Importe, R.IdOrdenante AS Idordenante, "
                            "(SELECT max(H.FechaGeneracion) FROM Historicos AS H, Remesas_Historico AS RH "
                            "WHERE RH.IdRemesa = ? AND H.IdHistorico = RH.IdHistorico) AS FUltimoEnvio "
                            "FROM Remesas R WHERE R.IdRemesa = ?"),
                        {id, id});
    });
}

// An empty strTipo applies no type filter, so the SR bag is listed too. A tree label is translated
// to its code first, except the bag's label, which is compared as it stands.
Recordset CRemesasDB::GetRemesas(const QString& strTipo)
{
    return fuentePropia("CRemesasDB.GetRemesas", [&] {
        QString sql = QStringLiteral(
            "SELECT R.IdRemesa AS IdRemesa, R.Descripcion AS Descripcion, R.FAlta AS FAlta, R.FEmision AS FEmision, "
            "R.IdTipo AS IdTipo, R.Referencia12 AS Referencia12, R.Referencia16 AS Referencia16, "
            "R.Importe / 100.0 AS importe FROM Remesas R WHERE R.IdOrdenante = ?");
        QVariantList v{empresa()};
        if (!strTipo.isEmpty()) {
            sql += QStringLiteral(" AND R.IdTipo = ?");
            v << codigoTipo(strTipo, false);
        }
        sql += QStringLiteral(" ORDER BY R.Descripcion COLLATE ES_NUM, R.IdRemesa");
        return consulta(sql, v);
    });
}

// A remittance counts as pending while it has no row in Remesas_Historico, so DeleteRemesasHist
// brings it back into this list. That column must hold no nulls: a single one would keep NOT IN
// from being true for any row and empty the list.
Recordset CRemesasDB::GetRemesasPendienteEnvio(const QString& strTipo)
{
    return fuentePropia("CRemesasDB.GetRemesasPendienteEnvio", [&] {
        return listaEnvio(kColumnasEnvio, kCondicionPendiente, {empresa()}, strTipo);
    });
}

// The same selection as GetRemesasPendienteEnvio without the amount and count subqueries. No order
// is asked for, so callers must not rely on one.
Recordset CRemesasDB::GetIdsPendienteEnvio(const QString& strTipo)
{
    return fuentePropia("CRemesasDB.GetIdsPendienteEnvio", [&] {
        return listaEnvio(QStringLiteral("SELECT R.IdRemesa AS IdRemesa FROM Remesas R WHERE R.IdOrdenante = ?"),
                          kCondicionPendiente, {empresa()}, strTipo, false);
    });
}

// Lists the remittances with a sending generated on exactly that date. IN keeps a remittance to
// one row even when it was sent more than once that day. The date is bound between the company and
// the type, where its placeholder stands.
Recordset CRemesasDB::GetRemesasPorFecha(const QString& strFecha, const QString& strTipo)
{
    return fuentePropia("CRemesasDB.GetRemesasPorFecha", [&] {
        const QVariant fecha = ValoresDatos::fecha(strFecha, "CRemesasDB.GetRemesasPorFecha");
        return listaEnvio(kColumnasEnvio,
                          QStringLiteral(" AND R.IdRemesa IN (SELECT RH.IdRemesa FROM Historicos H "
                                         "INNER JOIN Remesas_Historico RH ON H.IdHistorico = RH.IdHistorico "
                                         "WHERE H.FechaGeneracion = ?)"),
                          {empresa(), fecha}, strTipo);
    });
}

// The LEFT JOIN keeps remittances without documents, and count(T.IdTalon) gives 0 for them because
// it skips nulls. Documents are counted whatever their Estado, unlike NumDocs in the sending
// lists. Here the bag's label is translated as well.
Recordset CRemesasDB::GetRemesasSpr(const QString& strTipo)
{
    return fuentePropia("CRemesasDB.GetRemesasSpr", [&] {
        QString sql = QStringLiteral(
            "SELECT R.IdRemesa AS IdRemesa, R.Descripcion AS Descripcion, R.Importe / 100.0 AS Importe, "
            "count(T.IdTalon) AS NumTalones FROM Remesas R LEFT JOIN Talones T ON R.IdRemesa = T.IdRemesa "
            "WHERE R.IdOrdenante = ?");
        QVariantList v{empresa()};
        if (!strTipo.isEmpty()) {
            sql += QStringLiteral(" AND R.IdTipo = ?");
            v << codigoTipo(strTipo, true);
        }
        sql += QStringLiteral(" GROUP BY R.IdRemesa, R.Descripcion, R.Importe ORDER BY R.Descripcion COLLATE ES_NUM, R.IdRemesa");
        return consulta(sql, v);
    });
}

// Descriptions may repeat, so the sort decides which id comes first: the lowest, or the highest
// with blnUltima. strTipo is compared as a code, with no label translation, and an empty one
// searches all types.
qint32 CRemesasDB::lngBuscarDescripcion(const QString& strDescripcion, const QString& strTipo, bool blnUltima)
{
    return fuentePropia("CRemesasDB.lngBuscarDescripcion", [&] {
        // LIKE without wildcards: the connection's LIKE folds the case of
        // every letter, NOCASE only that of A-Z ("Única" would miss "ÚNICA").
        QString sql = QStringLiteral("SELECT R.IdRemesa AS IdRemesa, R.Descripcion AS Descripcion FROM Remesas R "
                                     "WHERE trim(R.Descripcion) LIKE ? ESCAPE '\\' AND R.IdOrdenante = ?");
        // Escaped so that a % or _ in the description stands for itself. The escape character has
        // to be the backslash named in the ESCAPE clause.
        QVariantList v{ValoresDatos::escaparLike(ValoresDatos::texto(strDescripcion)), empresa()};
        if (!strTipo.isEmpty()) {
            sql += QStringLiteral(" AND R.IdTipo = ?");
            v << strTipo;
        }
        sql += blnUltima ? QStringLiteral(" ORDER BY R.IdRemesa DESC") : QStringLiteral(" ORDER BY R.IdRemesa");
        return qint32(leerNumero(sql, v, QStringLiteral("IdRemesa")));
    });
}

// The wildcard is joined on in the SQL, after the prefix has been escaped, so nothing in the
// prefix acts as one. Blanks around the stored description are ignored for the match but kept in
// the texts returned.
QStringList CRemesasDB::DescripcionesQueEmpiezan(const QString& strPrefijo)
{
    return fuentePropia("CRemesasDB.DescripcionesQueEmpiezan", [&] {
        Recordset rs = consulta(QStringLiteral("SELECT R.Descripcion AS Descripcion FROM Remesas R "
                                               "WHERE trim(R.Descripcion) LIKE ? || '%' ESCAPE '\\' AND R.IdOrdenante = ?"),
                                {ValoresDatos::escaparLike(strPrefijo), empresa()});
        QStringList r;
        for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
            r << Valor::Texto(rs.value(QStringLiteral("Descripcion")));
        return r;
    });
}

// Active means Estado = 1, the same test that NumDocs and GetTotalesRemesa use, so the figures
// agree.
qint32 CRemesasDB::lngCountActivos(double dblRemesa)
{
    return fuentePropia("CRemesasDB.lngCountActivos", [&] {
        return qint32(leerNumero(QStringLiteral("SELECT count(IdTalon) AS NumTalonesActivas FROM Talones "
                                                "WHERE Estado = 1 AND IdRemesa = ?"),
                                 {clave(dblRemesa)}, QStringLiteral("NumTalonesActivas")));
    });
}

// The date plays no part: the result is that of lngCountActivos for the same remittance.
qint32 CRemesasDB::lngCountActivosExport(double dblRemesa, const QString& fechacomprobacion)
{
    Q_UNUSED(fechacomprobacion)
    return fuentePropia("CRemesasDB.lngCountActivosExport", [&] {
        return qint32(leerNumero(QStringLiteral("SELECT count(IdTalon) AS NumTalonesActivas FROM Talones "
                                                "WHERE (Estado = 1 AND IdRemesa = ?)"),
                                 {clave(dblRemesa)}, QStringLiteral("NumTalonesActivas")));
    });
}

bool CRemesasDB::SaveDescRemesa(const QString& strDesc, double dblRemesa)
{
    return fuentePropia("CRemesasDB.SaveDescRemesa", [&] {
        return ejecutar(QStringLiteral("UPDATE Remesas SET Descripcion = ? WHERE IdRemesa = ? AND IdOrdenante = ?"),
                        {ValoresDatos::texto(strDesc), clave(dblRemesa), empresa()}, true);
    });
}

// Counts the documents in any state, so the figure can be higher than that of lngCountActivos.
Recordset CRemesasDB::rsGetTotales(double dblRemesa)
{
    return fuentePropia("CRemesasDB.rsGetTotales", [&] {
        return consulta(QStringLiteral("SELECT count(IdTalon) AS NumTalones FROM Talones WHERE IdRemesa = ?"),
                        {clave(dblRemesa)});
    });
}

// A CASE without ELSE gives null for the other states, and count and sum skip nulls, so one pass
// yields both pairs of figures. Two documents of 1000 and 2500 cents, the first with Estado 1 and
// the second without, give 2 and 3500 overall, and 1 and 1000 active.
CRemesasDB::Totales CRemesasDB::GetTotalesRemesa(double dblRemesa)
{
    return fuentePropia("CRemesasDB.GetTotalesRemesa", [&] {
        // One read of the remittance's documents instead of one per figure.
        Recordset rs = consulta(QStringLiteral("SELECT count(IdTalon) AS NumTalones, sum(Importe) AS ImporteTotal, "
                                               "count(CASE WHEN Estado = 1 THEN IdTalon END) AS NumActivos, "
                                               "sum(CASE WHEN Estado = 1 THEN Importe END) AS ImporteActivos "
                                               "FROM Talones WHERE IdRemesa = ?"),
                                {clave(dblRemesa)});
        Totales t;
        // An aggregate without GROUP BY gives one row even when the remittance has no documents,
        // so the default totals are returned only when the read itself gave nothing.
        if (rs.isNull() || rs.Eof())
            return t;
        t.NumTalones = rs.value(QStringLiteral("NumTalones")).toLongLong();
        t.ImporteTotal = ValoresDatos::importeDeBD(rs.value(QStringLiteral("ImporteTotal")));
        t.NumActivos = rs.value(QStringLiteral("NumActivos")).toLongLong();
        t.ImporteActivos = ValoresDatos::importeDeBD(rs.value(QStringLiteral("ImporteActivos")));
        return t;
    });
}

// The save shared by UpdateRemesa, UpdateRemesaAUTO and InsertRemesaImportacion. It updates when
// permitirUpdate is set and the record brings an id other than 0, and otherwise inserts under a
// new number. The result is the id written, or 0 when no row was, as for an update whose id
// belongs to another company. Values are converted before the retry starts, so its runs share the
// same ones.
double CRemesasDB::guardar(ReintentoClave& reintento, const Coleccion& r, bool permitirUpdate, const char* fuente)
{
    const QVariant idItem = clave(r.Item(QStringLiteral("IdRemesa")), fuente);
    const qint64 id = idItem.isValid() ? idItem.toLongLong() : 0;
    const bool esUpdate = permitirUpdate && id != 0;
    // A missing reference is written as an empty text, as the old quoting did.
    const QVariantList comunes{
        ValoresDatos::texto(r.Item(QStringLiteral("Descripcion"))),
        ValoresDatos::fecha(r.Item(QStringLiteral("FEmision")), fuente),
        ValoresDatos::texto(r.Item(QStringLiteral("IdTipo"))),
        ValoresDatos::texto(r.Item(QStringLiteral("Referencia12"))),
        ValoresDatos::texto(r.Item(QStringLiteral("Referencia16"))),
        importeDeclarado(r.Item(QStringLiteral("Importe")), fuente),
    };
    // Read only for a new row: an update leaves the owner and FAlta as stored. A new row belongs
    // to the record's IdOrdenante, not to the global company.
    QVariant ordenante;
    QVariant falta;
    if (!esUpdate) {
        ordenante = ValoresDatos::texto(r.Item(QStringLiteral("IdOrdenante")));
        falta = ValoresDatos::fecha(r.Item(QStringLiteral("FAlta")), fuente);
    }
    double nuevo = 0;
    // The number is worked out inside the callable, so each run reads the maximum again: with 41
    // as the highest id it tries 42, and if another workstation has taken that, a further run
    // moves on to 43. Taken outside, a repeated run would hit the same key.
    const bool escrito = reintento.ejecutar([&] {
        nuevo = GetMaxIdRemesa() + 1;
        if (esUpdate) {
            QVariantList v = comunes;
            v << id << empresa();
            return ejecutar(QStringLiteral("UPDATE Remesas SET Descripcion = ?, FEmision = ?, IdTipo = ?, "
                                           "Referencia12 = ?, Referencia16 = ?, Importe = ? "
                                           "WHERE IdRemesa = ? AND IdOrdenante = ?"),
                            v, true);
        }
        // `comunes` follows the placeholders of the UPDATE; here its first item goes before FAlta
        // and the rest after. A field added to it shifts these indexes and must be added to both
        // statements.
        const QVariantList v{clave(nuevo), ordenante, comunes[0], falta,       comunes[1],
                             comunes[2],   comunes[3], comunes[4], comunes[5]};
        return ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, "
                                       "IdTipo, Referencia12, Referencia16, Importe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        v, true);
    });
    if (!escrito)
        return 0.0;
    return esUpdate ? double(id) : nuevo;
}

double CRemesasDB::UpdateRemesa(const Coleccion& StrCRemesas)
{
    return fuentePropia("CRemesasDB.UpdateRemesa",
                        [&] { return guardar(m_updateRemesa, StrCRemesas, true, "CRemesasDB.UpdateRemesa"); });
}

// The 0 returned carries no outcome: an id of another company changes nothing and gives 0 as well.
qint32 CRemesasDB::UpdateFechaRemesa(const QString& StrFemision, double dblidremesa)
{
    return fuentePropia("CRemesasDB.UpdateFechaRemesa", [&] {
        ejecutar(QStringLiteral("UPDATE Remesas SET FEmision = ? WHERE IdRemesa = ? AND IdOrdenante = ?"),
                 {ValoresDatos::fecha(StrFemision, "CRemesasDB.UpdateFechaRemesa"), clave(dblidremesa), empresa()});
        return qint32(0);
    });
}

// Replaces the declared amount, where UpdateImporteRemesaImport and UpdateImporteRemesaDB add to
// it. An empty text therefore sets it to 0.
qint32 CRemesasDB::UpdateImporteRemesa(const QString& strImporte, double dblidremesa)
{
    return fuentePropia("CRemesasDB.UpdateImporteRemesa", [&] {
        ejecutar(QStringLiteral("UPDATE Remesas SET Importe = ? WHERE IdRemesa = ? AND IdOrdenante = ?"),
                 {importeDeclarado(strImporte, "CRemesasDB.UpdateImporteRemesa"), clave(dblidremesa), empresa()});
        return qint32(0);
    });
}

namespace {
// COALESCE makes a null Importe count from 0; null plus an amount would stay null.
// SumarImporteImport binds the three values by position, so their order must not change.
const QString kSumaImporteImport = QStringLiteral("UPDATE Remesas SET Importe = COALESCE(Importe, 0) + ? "
                                                  "WHERE IdRemesa = ? AND IdOrdenante = ?");
} // namespace

// Writes at once. If SumarImporteImport is holding a total for the same remittance,
// EscribirSumaImport must come first, because the held total replaces the stored amount and would
// wipe out this addition.
qint32 CRemesasDB::UpdateImporteRemesaImport(const QString& strImporte, double dblidremesa, const QVariant& dblIdTalon)
{
    Q_UNUSED(dblIdTalon) // the import passes 0: the amount is always added to the declared total
    return fuentePropia("CRemesasDB.UpdateImporteRemesaImport", [&] {
        ejecutar(kSumaImporteImport,
                 {importeDeclarado(strImporte, "CRemesasDB.UpdateImporteRemesaImport"), clave(dblidremesa), empresa()});
        return qint32(0);
    });
}

// Gives the result of UpdateImporteRemesaImport for one document, but with one read and one write
// for a run of documents of the same remittance. The first call reads the row and chooses a state:
// Diferida adds in memory, Directa runs one UPDATE per document, and SinFila has nothing to
// change. With 1000 stored, documents of 250 and 300 take the total to 1250 and then 1550, and
// only 1550 is written. Until then the database still shows 1000.
void CRemesasDB::SumarImporteImport(qint64 centimos, double dblidremesa, SentenciasImportacion& sentencias)
{
    fuentePropia("CRemesasDB.UpdateImporteRemesaImport", [&] {
        using Suma = SentenciasImportacion::TotalRemesa;
        Suma& s = sentencias.suma();
        const qint64 remesa = clave(dblidremesa);
        // A change of remittance or company closes the running total, and the state falls back to
        // Ninguna so that the new row is read below. Returning later to an earlier remittance
        // works because its total has been stored by then.
        if (s.estado != Suma::Ninguna && (s.remesa != remesa || s.ordenante != gstrIdOrdenante))
            escribirSuma(sentencias);
        if (s.estado == Suma::Ninguna) {
            // The row as the statement finds it; only a whole number (or
            // none) adds up the same in one write as in one per document.
            s.remesa = remesa;
            s.ordenante = gstrIdOrdenante;
            s.sumada = false;
            const Recordset rs = consulta(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = ? AND IdOrdenante = ?"),
                                          {remesa, gstrIdOrdenante});
            // The row is tested again below because a missing row and a stored null both lead to
            // an empty value. A null Importe is deferred starting from 0, as COALESCE does in the
            // statement; any stored type other than a whole number goes to Directa.
            const QVariant v = rs.isNull() || rs.Eof() ? QVariant() : rs.value(0);
            if (rs.isNull() || rs.Eof())
                s.estado = Suma::SinFila;
            else if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::LongLong)
                s = Suma{Suma::Diferida, remesa, gstrIdOrdenante, v.toLongLong(), false};
            else
                s.estado = Suma::Directa;
        }
        if (s.estado == Suma::SinFila)
            return; // the statement would change no row
        if (s.estado == Suma::Diferida) {
            // The sum goes to a separate variable so that on overflow s.total keeps the last good
            // value, which escribirSuma then stores.
            qint64 total = 0;
            if (!__builtin_add_overflow(s.total, centimos, &total)) {
                s.total = total;
                // Marks that there is something to write. If the very first addition overflows,
                // this is still false and escribirSuma leaves the row alone.
                s.sumada = true;
                return;
            }
            // Past the whole numbers the engine adds in floating point:
            // from here on, row by row as it always was.
            escribirSuma(sentencias);
            // escribirSuma has just reset the shared state that `s` refers to, so the remittance
            // and company are set again. Without them the next document would look like a change
            // of remittance and start over.
            s.remesa = remesa;
            s.ordenante = gstrIdOrdenante;
            s.estado = Suma::Directa;
        }
        // Reached only in the Directa state. The statement is fetched by its SumaRemesa slot and
        // bound anew for each document, with positions counted from 1.
        BaseDatos::Sentencia& suma = sentencias.de(SentenciasImportacion::SumaRemesa, kSumaImporteImport);
        suma.enlazar(1, centimos);
        suma.enlazar(2, remesa);
        suma.enlazar(3, gstrIdOrdenante);
        SentenciasImportacion::ejecutar(suma);
    });
}

// To be called after the last document, and before other code reads or changes that Importe. With
// nothing pending it writes nothing.
void CRemesasDB::EscribirSumaImport(SentenciasImportacion& sentencias)
{
    fuentePropia("CRemesasDB.UpdateImporteRemesaImport", [&] { escribirSuma(sentencias); });
}

// Stores the held total as an absolute amount, which is right only if nobody else changed the row
// since it was read. In the other states there is nothing to write, and the state is just cleared.
void CRemesasDB::escribirSuma(SentenciasImportacion& sentencias)
{
    // Taken out and reset before the write, so a failed UPDATE is not repeated by a later call.
    // The company used is the one kept with the total, since the global may have changed
    // meanwhile.
    const SentenciasImportacion::TotalRemesa escrita = std::exchange(sentencias.suma(), SentenciasImportacion::TotalRemesa());
    if (escrita.estado == SentenciasImportacion::TotalRemesa::Diferida && escrita.sumada)
        ejecutar(QStringLiteral("UPDATE Remesas SET Importe = ? WHERE IdRemesa = ? AND IdOrdenante = ?"),
                 {escrita.total, escrita.remesa, escrita.ordenante});
}

// Only updates: a record without an id, or with 0, returns 0 and inserts nothing. Otherwise the
// result is the id, or 0 when no row was written.
double CRemesasDB::UpdateRemesaImportacion(const Coleccion& StrCRemesas)
{
    return fuentePropia("CRemesasDB.UpdateRemesaImportacion", [&] {
        constexpr const char* f = "CRemesasDB.UpdateRemesaImportacion";
        const QVariant idItem = clave(StrCRemesas.Item(QStringLiteral("IdRemesa")), f);
        const qint64 id = idItem.isValid() ? idItem.toLongLong() : 0;
        if (id == 0)
            return 0.0;
        QString sql = QStringLiteral("UPDATE Remesas SET Descripcion = ?, FEmision = ?, IdTipo = ?, Referencia12 = ?, "
                                     "Referencia16 = ?");
        QVariantList v{ValoresDatos::texto(StrCRemesas.Item(QStringLiteral("Descripcion"))),
                       ValoresDatos::fecha(StrCRemesas.Item(QStringLiteral("FEmision")), f),
                       ValoresDatos::texto(StrCRemesas.Item(QStringLiteral("IdTipo"))),
                       ValoresDatos::texto(StrCRemesas.Item(QStringLiteral("Referencia12"))),
                       ValoresDatos::texto(StrCRemesas.Item(QStringLiteral("Referencia16")))};
        const qint64 importe = importeDeclarado(StrCRemesas.Item(QStringLiteral("Importe")), f);
        // An amount of 0 or none keeps the stored one: with 1550 cents stored and 0 in the record,
        // 1550 stays. guardar would write the 0. The value must be appended here, after
        // Referencia16 and before the two keys, to match the placeholders.
        if (importe != 0) {
            sql += QStringLiteral(", Importe = ?");
            v << importe;
        }
        sql += QStringLiteral(" WHERE IdRemesa = ? AND IdOrdenante = ?");
        v << id << empresa();
        return ejecutar(sql, v, true) ? double(id) : 0.0;
    });
}

// Passes false, so guardar inserts even when the record brings an id. The caller must go on with
// the number returned, not with the one in the record.
double CRemesasDB::InsertRemesaImportacion(const Coleccion& StrCRemesas)
{
    return fuentePropia("CRemesasDB.InsertRemesaImportacion", [&] {
        return guardar(m_insertRemesaImportacion, StrCRemesas, false, "CRemesasDB.InsertRemesaImportacion");
    });
}

// The maximum covers the remittances of all companies, because they share one numbering. It holds
// only until another workstation inserts, which is why guardar reads it again on each run and
// InsertaRemesaEmpresa reads it inside its transaction.
double CRemesasDB::GetMaxIdRemesa()
{
    return fuentePropia("CRemesasDB.GetMaxIdRemesa",
                        [&] { return leerMaximo(QStringLiteral("SELECT max(IdRemesa) AS maximo FROM Remesas")); });
}

// Returns a history id, not a remittance. When the remittance was sent more than once, the sort
// puts the lowest history id first.
double CRemesasDB::GetRemesaHist(double dblidremesa)
{
    return fuentePropia("CRemesasDB.GetRemesaHist", [&] {
        return leerNumero(QStringLiteral("SELECT RH.IdRemesa AS IdRemesa, RH.IdHistorico AS IdHistorico "
                                         "FROM Remesas_Historico RH WHERE RH.IdRemesa = ? ORDER BY RH.IdHistorico"),
                          {clave(dblidremesa)}, QStringLiteral("IdHistorico"));
    });
}

// Returns a count, not a list: the remittances linked to one history entry. Zero means that none
// refers to the entry any longer.
qint32 CRemesasDB::GetRemesasHist(double dblIdHistorico)
{
    return fuentePropia("CRemesasDB.GetRemesasHist", [&] {
        return qint32(leerNumero(QStringLiteral("SELECT count(IdRemesa) AS IdsRemesa FROM Remesas_Historico "
                                                "WHERE IdHistorico = ?"),
                                 {clave(dblIdHistorico)}, QStringLiteral("IdsRemesa")));
    });
}

// The company is checked through Remesas, so the remittance must still exist: run after
// DeleteRemesa, this would find no links to remove. The true returned does not mean that rows were
// deleted.
bool CRemesasDB::DeleteRemesasHist(double dblidremesa)
{
    return fuentePropia("CRemesasDB.DeleteRemesasHist", [&] {
        ejecutar(QStringLiteral("DELETE FROM Remesas_Historico WHERE IdRemesa = ? AND IdRemesa IN "
                                "(SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ?)"),
                 {clave(dblidremesa), empresa()});
        return true;
    });
}

// Deletes the entry by id and does not touch its links in Remesas_Historico. GetRemesasPorFecha
// and FUltimoEnvio need both rows to find a sending.
bool CRemesasDB::DeleteHist(double dblIdHistorico)
{
    return fuentePropia("CRemesasDB.DeleteHist", [&] {
        ejecutar(QStringLiteral("DELETE FROM Historicos WHERE IdHistorico = ?"), {clave(dblIdHistorico)});
        return true;
    });
}

// True when no active document falls due after the date. One due on that very day passes, and one
// without a due date is not counted, because comparing null is never true. A remittance with no
// active documents gives true as well.
bool CRemesasDB::ComprobarFecVto_Export(double dblidremesa, const QString& fechacomprobacion)
{
    return fuentePropia("CRemesasDB.ComprobarFecVto_Export", [&] {
        const QVariant fecha = ValoresDatos::fecha(fechacomprobacion, "CRemesasDB.ComprobarFecVto_Export");
        return leerNumero(QStringLiteral("SELECT count(IdTalon) AS cuenta FROM Talones WHERE IdRemesa = ? "
                                         "AND FecVto > ? AND Estado = 1"),
                          {clave(dblidremesa), fecha}, QStringLiteral("cuenta"))
               <= 0;
    });
}

// Takes the type code itself, with no label translation and no value that stands for all types.
// SumaDeImporte covers the active documents only and is null when there are none.
Recordset CRemesasDB::GetRemesaOpcion(const QString& strTipoRemesa)
{
    return fuentePropia("CRemesasDB.GetRemesaOpcion", [&] {
        return consulta(QStringLiteral(
                            "SELECT R.IdRemesa AS IdRemesa, R.Descripcion AS Descripcion, R.Importe / 100.0 AS Importe, "
                            "(SELECT sum(T.Importe) FROM Talones T WHERE T.IdRemesa = R.IdRemesa AND T.Estado = 1) "
                            "/ 100.0 AS SumaDeImporte FROM Remesas R WHERE R.IdTipo = ? AND R.IdOrdenante = ? "
                            "ORDER BY R.Descripcion COLLATE ES_NUM, R.IdRemesa"),
                        {strTipoRemesa, empresa()});
    });
}

// The process date is the stored FEmision, the column that UpdateFechaRemesa sets.
QDate CRemesasDB::GetFProcesoRemesa(double dblidremesa)
{
    return fuentePropia("CRemesasDB.GetFProcesoRemesa", [&] {
        return ValoresDatos::fechaDeBD(leerValor(QStringLiteral("SELECT R.FEmision AS FProceso FROM Remesas R "
                                                  "WHERE R.IdRemesa = ? AND R.IdOrdenante = ?"),
                                   {clave(dblidremesa), empresa()}, QStringLiteral("FProceso")));
    });
}

// True when no active document whose CodDoc begins with 77 fails the date test: 44 days past due
// passes, 45 fails. A missing due date fails too and needs its own IS NULL, since a difference
// with null would never count.
bool CRemesasDB::Comp_Fec_Proc_Emi_export(const QString& fechacomprobacion, double dblidremesa)
{
    return fuentePropia("CRemesasDB.Comp_Fec_Proc_Emi_export", [&] {
        const QVariant fecha = ValoresDatos::fecha(fechacomprobacion, "CRemesasDB.Comp_Fec_Proc_Emi_export");
        // date - (due date - 1) > 45, i.e. more than 44 days after the due date.
        return leerNumero(QStringLiteral("SELECT count(IdTalon) AS cuenta FROM Talones WHERE IdRemesa = ? "
                                         "AND (julianday(?) - julianday(FecVto) > 44 OR FecVto IS NULL) "
                                         "AND substr(CodDoc, 1, 2) = '77' AND Estado = 1"),
                          {clave(dblidremesa), fecha}, QStringLiteral("cuenta"))
               <= 0;
    });
}

// One row per active document instead of a sum, so the caller can check each amount. Ordering by
// IdTalon keeps the sequence the same from one call to the next.
Recordset CRemesasDB::rs_Comprobar_Importes_Doc_Remesa(double dblidremesa)
{
    return fuentePropia("CRemesasDB.rs_Comprobar_Importes_Doc_Remesa", [&] {
        return consulta(QStringLiteral("SELECT Importe / 100.0 AS ImpTalon FROM Talones WHERE IdRemesa = ? "
                                       "AND Estado = 1 ORDER BY IdTalon"),
                        {clave(dblidremesa)});
    });
}

// Makes sure the company has its SR bag. It returns true when the bag was already there, so a
// repeated call adds nothing, and false for a blank company or when no row was written.
bool CRemesasDB::InsertaRemesaEmpresa(const QString& strordenante)
{
    return fuentePropia("CRemesasDB.InsertaRemesaEmpresa", [&] {
        const QString ordenante = ValoresDatos::texto(strordenante);
        if (ordenante.trimmed().isEmpty())
            return false;
        // Under the write lock, so two workstations never both make a bag.
        TransaccionBD t;
        if (hayFilas(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ? AND IdTipo = 'SR'"),
                     {ordenante})) {
            t.commit();
            return true;
        }
        const QString hoy = Reloj::hoy().toString(Qt::ISODate);
        // The number is read inside the transaction, so it stays free until the insert and no
        // retry is needed as in guardar. GetRemesasMenorFecha leaves out remittances by this same
        // description, so the two texts must stay equal.
        const bool escrito = ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, "
                                                     "FEmision, IdTipo, Referencia12, Referencia16, Importe) "
                                                     "VALUES (?, ?, 'DOCUMENTOS', ?, ?, 'SR', NULL, NULL, 0)"),
                                      {clave(GetMaxIdRemesa() + 1), ordenante, hoy, hoy}, true);
        t.commit();
        return escrito;
    });
}

// The same save as UpdateRemesa, with a retry object and a source name of its own.
double CRemesasDB::UpdateRemesaAUTO(const Coleccion& StrCRemesas)
{
    return fuentePropia("CRemesasDB.UpdateRemesaAUTO",
                        [&] { return guardar(m_updateRemesaAUTO, StrCRemesas, true, "CRemesasDB.UpdateRemesaAUTO"); });
}

// Returns the lowest id when the company has more than one bag. A result of 0 means that no
// company is set, that the read gave nothing, or that the bag could not be made.
double CRemesasDB::GetIdRemesaEmpresaSR()
{
    return fuentePropia("CRemesasDB.GetIdRemesaEmpresaSR", [&] {
        if (gstrIdOrdenante.trimmed().isEmpty())
            return 0.0;
        // Looked up, made when missing and looked up once more: never a loop.
        for (int intento = 0; intento < 2; ++intento) {
            // The company goes through the same conversion that InsertaRemesaEmpresa applies
            // before storing it, so a bag just made is found on the second pass.
            Recordset rs = consulta(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ? "
                                                   "AND IdTipo = 'SR' ORDER BY IdRemesa"),
                                    {ValoresDatos::texto(gstrIdOrdenante)});
            if (rs.isNull())
                return 0.0;
            if (!rs.Eof())
                return rs.value(QStringLiteral("IdRemesa")).toDouble();
            // Only the first pass inserts. The id is then read back, because InsertaRemesaEmpresa
            // reports just success and the bag may have been made by another workstation.
            if (intento == 0)
                InsertaRemesaEmpresa(gstrIdOrdenante);
        }
        return 0.0;
    });
}

// Adds to the declared amount instead of replacing it, counting a null as 0. As with
// UpdateImporteRemesaImport, a total held for the same remittance must be written beforehand.
void CRemesasDB::UpdateImporteRemesaDB(const QString& strCodRemesa, const QString& strImporte)
{
    fuenteRecibida("CRemesasDB.UpdateImporteRemesaDB", [&] {
        const qint64 cents = ValoresDatos::centimosDeTexto(strImporte, "CRemesasDB.UpdateImporteRemesaDB");
        const QVariant id = clave(QVariant(strCodRemesa), "CRemesasDB.UpdateImporteRemesaDB");
        ejecutar(QStringLiteral("UPDATE Remesas SET Importe = COALESCE(Importe, 0) + ? "
                                "WHERE IdRemesa = ? AND IdOrdenante = ?"),
                 {cents, id, empresa()});
    });
}

// Answers yes or no, not a number: true when at least one active document falls due after the
// date. It is the exact opposite of ComprobarFecVto_Export.
bool CRemesasDB::CountTalonesFechaMayor(double dblidremesa, const QString& strFecha)
{
    return fuentePropia("CRemesasDB.CountTalonesFechaMayor", [&] {
        const QVariant fecha = ValoresDatos::fecha(strFecha, "CRemesasDB.CountTalonesFechaMayor");
        return leerNumero(QStringLiteral("SELECT count(IdTalon) AS cuenta FROM Talones WHERE IdRemesa = ? "
                                         "AND FecVto > ? AND Estado = 1"),
                          {clave(dblidremesa), fecha}, QStringLiteral("cuenta"))
               > 0;
    });
}

// The date itself is included. The bag is kept out both by type and by description, so an ordinary
// remittance called DOCUMENTOS is left out too, as is one whose FEmision or Descripcion is null.
Recordset CRemesasDB::GetRemesasMenorFecha(const QString& strFecha)
{
    return fuentePropia("CRemesasDB.GetRemesasMenorFecha", [&] {
        const QVariant fecha = ValoresDatos::fecha(strFecha, "CRemesasDB.GetRemesasMenorFecha");
        return consulta(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE FEmision <= ? AND Descripcion <> 'DOCUMENTOS' "
                                       "AND IdTipo <> 'SR' AND IdOrdenante = ? ORDER BY IdRemesa"),
                        {fecha, empresa()});
    });
}
