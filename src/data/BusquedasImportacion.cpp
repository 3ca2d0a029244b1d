/*
 * Answers an import's lookups of clients, accounts and documents from memory. `cargar` first reads
 * the rows for the keys the file names; the lookups then search those tables, and the methods told
 * of inserts, moves and deletions keep them in step with what the run writes. An answer without a
 * value means "not known here" and leaves the question to the database, while false or 0 means
 * known to be absent. A write that is not reported would make later answers wrong.
 */
#include "BusquedasImportacion.h"

#include "CDatosBase.h"
#include "ValoresDatos.h"

#include <algorithm>
#include <functional>

namespace {

// Keys bound per statement; the rest of a short group is Null, so that one
// prepared statement serves every group.
constexpr int kPorGrupo = 100;

// As the NOCASE collation compares: ASCII letters only.
char16_t plegada(char16_t c)
{
    // Thus "AB1" and "ab1" are one key, but "Ñ" and "ñ" remain two.
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The entry of `texto` in `hash`, or its end.
template <class Hash>
auto entrada(Hash& hash, QStringView texto)
{
    // A text too long for a key gives the end too, the same result as a key that was never loaded.
    const std::optional<BusquedasImportacion::Clave> clave = BusquedasImportacion::Clave::plegado(texto);
    return clave ? hash.find(*clave) : hash.end();
}

bool igualesPlegadas(QStringView a, QStringView b)
{
    // Folding replaces one unit by one unit, so texts of different length can never be equal.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (plegada(a[i].unicode()) != plegada(b[i].unicode()))
            return false;
    return true;
}

// One row of one column for each key: with three keys it would read "(?), (?), (?)".
QString marcas()
{
    QString m;
    for (int i = 0; i < kPorGrupo; ++i)
        m += i == 0 ? QStringLiteral("(?)") : QStringLiteral(", (?)");
    return m;
}

class Lectura : public CDatosBase {
public:
    // Every row of `sql` for the distinct keys: they are the rows of "k(c)",
    // which the statement walks first ("k CROSS JOIN"), finding each key
    // through the column's index; a list of keys after IN would be sorted
    // into a temporary index first, for every group.
    static void porGrupos(const QString& sql, const QStringList& todas, const std::function<void(Recordset&)>& fila)
    {
        static const QString lista = marcas();
        const QString sentencia = QStringLiteral("WITH k(c) AS (VALUES %1) ").arg(lista) + sql;
        // With 250 keys the statement runs three times, the last with 50 keys and 50 Nulls. A Null
        // equals nothing in the join, so the padding brings no rows. An empty list runs nothing.
        for (qsizetype desde = 0; desde < todas.size(); desde += kPorGrupo) {
            QVariantList valores;
            for (int i = 0; i < kPorGrupo; ++i)
                valores << (desde + i < todas.size() ? QVariant(todas.at(desde + i)) : QVariant());
            for (Recordset rs = consulta(sentencia, valores); !rs.isNull() && !rs.Eof(); rs.MoveNext())
                fila(rs);
        }
    }
    static double maximo(const QString& sql) { return leerMaximo(sql); }
    // The highest position for each document number above `maximo`, that is, for lines whose
    // document is not in the table.
    static Recordset lineasSobre(qint64 maximo)
    {
        return consulta(QStringLiteral("SELECT IdTalon, max(Posicion) FROM Multireferencia WHERE IdTalon > ? "
                                       "GROUP BY IdTalon"),
                        {maximo});
    }
};

std::optional<QString> textoONinguno(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// substr(Cuenta, 1, 4) as the engine takes it, while that is plain to see.
std::optional<BusquedasImportacion::Entidad> entidadDe(QStringView cuenta)
{
    // The engine counts whole characters and QString counts UTF-16 units. A surrogate pair could
    // make the first four differ, so such an account gets no entity.
    for (const QChar c : cuenta)
        if (c.isSurrogate())
            return std::nullopt;
    return BusquedasImportacion::Entidad::de(cuenta.first(qMin<qsizetype>(4, cuenta.size())));
}

} // namespace

std::optional<BusquedasImportacion::TextoCorto> BusquedasImportacion::TextoCorto::de(QStringView texto)
{
    // Checked before the copy, so that no more than `kLargo` units are written.
    if (texto.size() > kLargo)
        return std::nullopt;
    TextoCorto t;
    t.m_largo = quint8(texto.size());
    std::copy(texto.utf16(), texto.utf16() + texto.size(), t.m_letras.begin());
    return t;
}

std::optional<BusquedasImportacion::TextoCorto> BusquedasImportacion::TextoCorto::plegado(QStringView texto)
{
    std::optional<TextoCorto> t = de(texto);
    if (t)
        for (qsizetype i = 0; i < t->m_largo; ++i)
            t->m_letras[size_t(i)] = plegada(t->m_letras[size_t(i)]);
    return t;
}

BusquedasImportacion::CuentaConocida BusquedasImportacion::conocida(const QString& cuenta)
{
    // Either part can be absent on its own: the key when the text is too long, the entity when the
    // account holds a surrogate.
    return CuentaConocida{Clave::plegado(cuenta), entidadDe(cuenta)};
}

void BusquedasImportacion::cargar(const Claves& claves)
{
    // Texts as bound; the engine is handed one spelling of each folded key
    // and compares with the column's collation. Every folded key is entered
    // in `plegadas`, with no row yet; a key too long to hold here is left to
    // the run's own queries.
    const auto unicas = [](const QStringList& lista, auto& plegadas) {
        QStringList enlazar;
        enlazar.reserve(lista.size());
        plegadas.reserve(plegadas.size() + lista.size());
        for (const QString& t : lista) {
            const QString bound = ValoresDatos::texto(t);
            const std::optional<Clave> clave = Clave::plegado(bound);
            // Of "ab1" and "AB1" only the first is bound, since the collation finds the same rows
            // for both.
            if (!clave || plegadas.contains(*clave))
                continue;
            // Entered before the query runs, so a key that brings no row ends up known to be
            // absent rather than unknown.
            plegadas.emplace(*clave);
            enlazar << bound;
        }
        return enlazar;
    };

    // Room for the run's own rows.
    m_cuentaDeId.reserve(claves.cuentas.size());
    m_posiciones.reserve(claves.documentos.size());
    // Keys bound with no collation compare with the column's, on the left.
    Lectura::porGrupos(QStringLiteral("SELECT C.IdCliente FROM k CROSS JOIN Clientes C ON C.IdCliente = k.c"),
                       unicas(claves.clientes, m_clientes), [&](Recordset& rs) {
                           // The stored spelling may differ from the bound one, so it is folded
                           // again to find the entry that `unicas` made.
                           if (const auto clave = Clave::plegado(rs.value(0).toString()))
                               if (const auto it = m_clientes.find(*clave); it != m_clientes.end())
                                   it.value() = true;
                       });

    Lectura::porGrupos(QStringLiteral("SELECT CC.IdCuentaCliente, CC.Cuenta, CC.IdCliente FROM k "
                                      "CROSS JOIN Cuentas_Cliente CC ON CC.Cuenta = k.c"),
                       unicas(claves.cuentas, m_cuentas), [&](Recordset& rs) {
                           const qint64 id = rs.value(0).toLongLong();
                           const QString cuenta = rs.value(1).toString();
                           const std::optional<QString> cliente = textoONinguno(rs.value(2));
                           const CuentaConocida leida = conocida(cuenta);
                           if (leida.clave)
                               if (const auto it = m_cuentas.find(*leida.clave); it != m_cuentas.end())
                                   it.value().append(FilaCuenta{id, cliente});
                           // Also kept by id, because `cuentaMovida` and `talonInsertado` are
                           // given an id and not the account's text.
                           m_cuentaDeId.insert(id, leida);
                       });

    // A document whose account or remittance is missing may find them
    // written by the run: its entity is then not known here.
    Lectura::porGrupos(QStringLiteral("SELECT T.NumDoc, substr(CC.Cuenta, 1, 4), CC.IdCuentaCliente IS NULL "
                                      "OR R.IdRemesa IS NULL FROM k CROSS JOIN Talones T ON T.NumDoc = k.c "
                                      "LEFT JOIN Cuentas_Cliente CC ON CC.IdCuentaCliente = T.IdCuentaCliente "
                                      "LEFT JOIN Remesas R ON R.IdRemesa = T.IdRemesa "
                                      "WHERE T.Estado = 1 AND T.IdCuentaCliente IS NOT NULL"),
                       unicas(claves.documentos, m_documentos), [&](Recordset& rs) {
                           const bool dudosa = rs.value(2).toLongLong() != 0;
                           const std::optional<QString> entidad = textoONinguno(rs.value(1));
                           if (!dudosa && !entidad)
                               return; // an account without text matches no entity
                           // A row without an entity is a doubtful one: it still counts in
                           // `existeDocumento`, where it prevents a plain "no".
                           const std::optional<Entidad> exacta = dudosa ? std::nullopt : Entidad::de(*entidad);
                           if (const auto clave = Clave::plegado(rs.value(0).toString()))
                               if (const auto it = m_documentos.find(*clave); it != m_documentos.end())
                                   it.value().append(FilaDocumento{exacta});
                       });
}

// False means that the key was loaded and no row was found or reported since; no value means that
// it was not loaded.
std::optional<bool> BusquedasImportacion::existeCliente(const QString& codigo) const
{
    const auto it = entrada(m_clientes, codigo);
    if (it == m_clientes.cend())
        return std::nullopt;
    return it.value();
}

void BusquedasImportacion::clienteInsertado(const QString& codigo)
{
    const auto it = entrada(m_clientes, codigo);
    if (it != m_clientes.end())
        it.value() = true;
}

std::optional<double> BusquedasImportacion::idCuenta(const QString& cliente, const QString& cuenta) const
{
    const auto filas = entrada(m_cuentas, cuenta);
    if (filas == m_cuentas.cend())
        return std::nullopt;
    // The highest id of this client's rows wins, and 0 means none. With rows 7 "A1", 12 "a1" and
    // 15 "B2", client "A1" gets 12. Rows with a Null client match nobody.
    qint64 id = 0;
    for (const FilaCuenta& f : filas.value())
        if (f.cliente && igualesPlegadas(*f.cliente, cliente) && f.id > id)
            id = f.id;
    return double(id);
}

std::optional<std::pair<double, QString>> BusquedasImportacion::cuentaDeOtro(const QString& cliente,
                                                                               const QString& cuenta) const
{
    const auto filas = entrada(m_cuentas, cuenta);
    if (filas == m_cuentas.cend())
        return std::nullopt;
    // The lowest id among the rows of other clients. With the same rows 7, 12 and 15, client "A1"
    // gets 15 and "B2", while client "B2" gets 7 and "A1". Rows with a Null client are passed
    // over, and an id of 0 means that there is no other.
    const FilaCuenta* primera = nullptr;
    for (const FilaCuenta& f : filas.value())
        if (f.cliente && !igualesPlegadas(*f.cliente, cliente) && (!primera || f.id < primera->id))
            primera = &f;
    if (!primera)
        return std::pair{0.0, QString()};
    return std::pair{double(primera->id), *primera->cliente};
}

double BusquedasImportacion::maximoCuenta()
{
    // Read from the table once; from then on `cuentaInsertada` keeps it current.
    if (!m_maximoCuenta)
        m_maximoCuenta = qint64(Lectura::maximo(QStringLiteral("SELECT max(IdCuentaCliente) AS maximo FROM Cuentas_Cliente")));
    return double(*m_maximoCuenta);
}

void BusquedasImportacion::cuentaInsertada(double id, const QString& cuenta, const QString& cliente)
{
    const qint64 clave = qint64(id);
    // If no maximum was read before, this id becomes it and `maximoCuenta` will not query, so new
    // ids have to be taken from `maximoCuenta` first.
    m_maximoCuenta = std::max(m_maximoCuenta.value_or(clave), clave);
    // An account that was not loaded gets no entry: a list holding just this row would hide those
    // already in the database.
    const auto filas = entrada(m_cuentas, cuenta);
    if (filas != m_cuentas.end())
        filas.value().append(FilaCuenta{clave, cliente});
    m_cuentaDeId.insert(clave, conocida(cuenta));
}

void BusquedasImportacion::cuentaMovida(double id, const QString& cliente)
{
    // Rows are filed under the account's text, so the way goes from the id to the folded key and
    // from there to its rows.
    const auto it = m_cuentaDeId.constFind(qint64(id));
    if (it == m_cuentaDeId.cend())
        return; // an account the file does not name: not kept here
    if (!it.value().clave)
        return;
    const auto filas = m_cuentas.find(*it.value().clave);
    if (filas == m_cuentas.end())
        return;
    // Other rows with the same account number keep their client.
    for (FilaCuenta& f : filas.value())
        if (f.id == qint64(id))
            f.cliente = cliente;
}

std::optional<bool> BusquedasImportacion::existeDocumento(const QString& entidad, const QString& numDoc) const
{
    const auto filas = entrada(m_documentos, numDoc);
    if (filas == m_documentos.cend())
        return std::nullopt;
    // An exact match wins over doubt, whatever the order of the rows. With one row "1234" and one
    // unknown, "1234" gives true and "5678" gives no value; without the unknown row "5678" gives
    // false. Entities are compared without folding.
    bool dudosa = false;
    for (const FilaDocumento& f : filas.value()) {
        if (!f.entidad)
            dudosa = true;
        else if (f.entidad->vista() == entidad)
            return true;
    }
    if (dudosa)
        return std::nullopt;
    return false;
}

double BusquedasImportacion::maximoTalon()
{
    if (!m_maximoTalon) {
        m_maximoTalon = qint64(Lectura::maximo(QStringLiteral("SELECT max(IdTalon) AS maximo FROM Talones")));
        // Lines left behind by documents removed without them are found by
        // the next documents given their keys.
        for (Recordset rs = Lectura::lineasSobre(*m_maximoTalon); !rs.isNull() && !rs.Eof(); rs.MoveNext())
            m_posicionesAjenas.insert(rs.value(0).toLongLong(), rs.value(1).toLongLong());
    }
    return double(*m_maximoTalon);
}

void BusquedasImportacion::talonInsertado(double id, const QString& numDoc, const QVariant& idCuenta, int estado)
{
    const qint64 clave = qint64(id);
    m_maximoTalon = std::max(m_maximoTalon.value_or(clave), clave);
    // A new document can inherit lines left under its id: if they reach position 3 it starts at 3,
    // otherwise at 0. They are known only after `maximoTalon` has read them.
    m_posiciones.insert(clave, m_posicionesAjenas.value(clave, 0));
    // The same condition as in the query of `cargar`: other documents do not count as existing.
    if (estado != 1 || !idCuenta.isValid() || idCuenta.isNull())
        return;
    const auto filas = entrada(m_documentos, numDoc);
    if (filas == m_documentos.end())
        return;
    const auto cuenta = m_cuentaDeId.constFind(idCuenta.toLongLong());
    std::optional<Entidad> entidad;
    if (cuenta != m_cuentaDeId.cend())
        entidad = cuenta.value().entidad;
    if (!entidad) {
        // Not known exactly: the database is asked for this number.
        m_documentos.erase(filas);
        return;
    }
    filas.value().append(FilaDocumento{entidad});
}

std::optional<double> BusquedasImportacion::maximoPosicion(double idTalon) const
{
    // Held just for documents inserted in this run whose lines have not been deleted since.
    const auto it = m_posiciones.constFind(qint64(idTalon));
    if (it == m_posiciones.cend())
        return std::nullopt;
    return double(it.value());
}

void BusquedasImportacion::referenciaInsertada(double idTalon, double posicion)
{
    const auto it = m_posiciones.find(qint64(idTalon));
    // The position never goes down: at 3, a line inserted at 2 leaves 3. An untracked document
    // stays untracked, as its other lines are not known here.
    if (it != m_posiciones.end())
        it.value() = std::max(it.value(), qint64(posicion));
}

void BusquedasImportacion::referenciasBorradas(double idTalon)
{
    // Forgotten instead of set to 0, so `maximoPosicion` gives no value from here on, even after
    // further lines are inserted.
    m_posiciones.remove(qint64(idTalon));
}
