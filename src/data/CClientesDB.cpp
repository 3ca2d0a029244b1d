/*
 * Reads and writes customers, their accounts and the cheque documents that hang on those accounts,
 * with bound SQL run inside a per-method wrapper. The central path is the import of one customer
 * record: it makes generic codes uniform, settles who holds the account, writes the customer and
 * returns the id of the account row the document goes on. During an import the answers come first
 * from the shared look-ups and fall back to the database, so a customer or account row added or
 * moved here is reported back to them. Deletions go from the documents' dependent rows up to the
 * account and the customer, and documents are limited to the run company while customers and
 * accounts are shared between companies.
 */
#include "CClientesDB.h"

#include "BusquedasImportacion.h"
#include "MsgBox.h"
#include "SentenciasImportacion.h"
#include "ValoresDatos.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QStringList>

#include <optional>

using ValoresDatos::texto;
using ValoresDatos::textoONulo;

namespace {

// The item under which a record carries its customer code; the column behind it is IdCliente, so
// statements name that instead.
const QString kCodigo = QStringLiteral("CodCliente");
const QString kGenerico = QStringLiteral("GENERICO");
// The order is a contract: it matches the columns of the INSERT and UPDATE statements here and the
// pointer array in UpdateClienteImport. Reordering one without the others would put values in the
// wrong columns.
const QStringList kPersonales = {QStringLiteral("Nombre"), QStringLiteral("Referencia"), QStringLiteral("Telefono"),
                                 QStringLiteral("Movil"), QStringLiteral("Email")};

// One text for both ways of running the import's INSERT, prepared or direct. The code is parameter
// 1 and the personal fields follow in the order of kPersonales.
const QString kAltaCliente = QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) "
                                            "VALUES (?, ?, ?, ?, ?, ?)");
const QString kAltaCuenta =
    QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente, IBAN) VALUES (?, ?, ?, ?)");

// Expects a code already in upper case and does not trim, so the caller decides whether blanks
// around the word matter. Both spellings count, with and without the accent: "genérico" becomes
// "GENÉRICO" in toUpper and matches.
bool esGenerico(const QString& codigo)
{
    return codigo == kGenerico || codigo == QStringLiteral("GENÉRICO");
}

/// An account text as stored: an empty account is one blank.
QString cuentaBD(const QString& cuenta)
{
    return cuenta.isEmpty() ? QStringLiteral(" ") : texto(cuenta);
}

QString cuentaBD(const Coleccion& col)
{
    return cuentaBD(col.text(QStringLiteral("Cuenta")));
}

// The run company's documents on some accounts; `cuentas` selects the
// accounts with one bound value.
QString talonesDeLaEmpresa(const QString& cuentas)
{
    // The result has two placeholders when `cuentas` has one: first the account value, then the
    // company. With "?" it becomes IN (?), one account; with kCuentasDelCliente it covers the
    // accounts of a customer. Values have to be bound in that order.
    return QStringLiteral("SELECT IdTalon FROM Talones WHERE IdCuentaCliente IN (") + cuentas
           + QStringLiteral(") AND IdRemesa IN (SELECT IdRemesa FROM Remesas WHERE IdOrdenante = ?)");
}

// Removes the chosen documents together with the rows that refer to them. DeleteClienteCompleto
// and DeleteCuentaCompleta call it with a transaction of their own already open, so that the
// documents and the accounts go together.
void borrarTalones(const QString& cuentas, const QVariant& valor)
{
    const QString talones = talonesDeLaEmpresa(cuentas);
    const QVariantList valores{valor, gstrIdOrdenante};
    TransaccionBD transaccion;
    // The dependent tables come first because their rows are found through a subquery on Talones.
    // Once the documents were gone it would select nothing and these rows would stay behind.
    for (const char* tabla : {"Imagenes_Talones", "Multireferencia", "LogImportaciones"})
        gobjConexion->Execute(QStringLiteral("DELETE FROM ") + QLatin1String(tabla) + QStringLiteral(" WHERE IdTalon IN (")
                                  + talones + QLatin1Char(')'),
                              valores);
    gobjConexion->Execute(QStringLiteral("DELETE FROM Talones WHERE IdTalon IN (") + talones + QLatin1Char(')'), valores);
    transaccion.commit();
}

// A null or empty recordset gives an empty list, so callers can pass a query's result straight in.
QList<double> idsTalones(Recordset rs)
{
    QList<double> ids;
    for (; !rs.isNull() && !rs.Eof(); rs.MoveNext())
        ids << rs.value(QStringLiteral("IdTalon")).toDouble();
    return ids;
}

const QString kCuentasDelCliente = QStringLiteral("SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE IdCliente = ?");
// The IS NOT NULL matters because this condition is used negated. With a single Null in the
// subquery, NOT ... IN would yield Null instead of true for an unused account, and the DELETE
// would remove nothing.
const QString kCuentasEnUso =
    QStringLiteral("IdCuentaCliente IN (SELECT IdCuentaCliente FROM Talones WHERE IdCuentaCliente IS NOT NULL)");

} // namespace

// Empties the personal fields of a generic customer, whose one row is shared by unrelated records.
// The code is trimmed for this test, so " generico " also loses its fields although
// prepararGenerico then leaves that code as typed.
void CClientesDB::LimpiarClienteGenerico(Coleccion& colCliente)
{
    if (!esGenerico(colCliente.text(kCodigo).trimmed().toUpper()))
        return;
    for (const QString& item : kPersonales)
        colCliente.set(item, QString());
}

// Changes the caller's record, not a copy: "generico" and "Genérico" both become GENERICO, so that
// they meet in a single customer row. Methods that write customers call it before they read the
// code.
void CClientesDB::prepararGenerico(Coleccion& colCliente)
{
    LimpiarClienteGenerico(colCliente);
    // Blanks around the word keep the code as typed, as they always have.
    if (esGenerico(colCliente.text(kCodigo).toUpper()))
        colCliente.set(kCodigo, kGenerico);
}

// Saves the whole record: an existing customer gets the five personal columns overwritten,
// including those the record leaves blank. The import differs there, as it keeps the stored value
// when the file brings a blank.
bool CClientesDB::UpdateCliente(Coleccion& colCliente)
{
    return fuenteRecibida("CClientesDB.UpdateCliente", [&] {
        prepararGenerico(colCliente);
        const QString codigo = texto(colCliente[kCodigo]);
        QVariantList personales;
        for (const QString& item : kPersonales)
            personales << textoONulo(colCliente[item]);

        // Shared by two paths: the code was found beforehand, or the INSERT reported failure. The
        // values are the personal fields in order, then the code for the WHERE.
        const auto actualizar = [&] {
            return ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ?, Referencia = ?, Telefono = ?, Movil = ?, "
                                           "Email = ? WHERE IdCliente = ?"),
                            personales + QVariantList{codigo}, true);
        };
        if (blnExisteCliente(codigo))
            return actualizar();
        // Another workstation may have added the code since the test.
        return ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        QVariantList{codigo} + personales, true)
               || actualizar();
    });
}

// Takes the name alone from the record. An existing customer keeps reference, telephones and
// e-mail; a new one gets Null in them. As in UpdateCliente, a failed INSERT falls through to the
// UPDATE.
bool CClientesDB::UpdateClienteFromFile(Coleccion& colCliente)
{
    return fuenteRecibida("CClientesDB.UpdateClienteFromFile", [&] {
        prepararGenerico(colCliente);
        const QString codigo = texto(colCliente[kCodigo]);
        const QVariant nombre = textoONulo(colCliente[QStringLiteral("Nombre")]);
        const auto actualizar = [&] {
            return ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ? WHERE IdCliente = ?"), {nombre, codigo}, true);
        };
        if (blnExisteCliente(codigo))
            return actualizar();
        return ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) "
                                       "VALUES (?, ?, NULL, NULL, NULL, NULL)"),
                        {codigo, nombre}, true)
               || actualizar();
    });
}

// True for an explicit Yes; whatever else the box returns leaves the account with its present
// holder.
bool CClientesDB::PreguntaAsociarCuenta(const QString& titular, const QString& codigo)
{
    return MsgBox::Show(QStringLiteral("La cuenta leída está asociada a cliente '") + titular
                            + QStringLiteral("' , ¿desea asociarla al cliente '") + codigo + QStringLiteral("'?"),
                        vb::vbYesNo | vb::vbQuestion, QStringLiteral("Asociar Cuenta Cliente"))
           == vb::vbYes;
}

// Tells beforehand whether an import of this record would meet an account held by somebody else,
// and who holds it, without writing to the database. The result is empty when there is nothing to
// ask: a blank account, a generic code, or a customer who already has a row of that account. These
// tests mirror UpdateClienteImport and have to change along with it.
QString CClientesDB::TitularCuentaImport(Coleccion& colCliente)
{
    return fuenteRecibida("CClientesDB.TitularCuentaImport", [&] {
        prepararGenerico(colCliente);
        const QString codigo = texto(colCliente[kCodigo]);
        const QString cuenta = colCliente.text(QStringLiteral("Cuenta"));
        if (cuenta.trimmed().isEmpty() || esGenerico(codigo.toUpper()) || ObtieneIdCuenta(codigo, cuenta) != 0)
            return QString();
        QString otro;
        return dblExisteCuentaOtroCliente(colCliente, otro) != 0 ? otro : QString();
    });
}

// Adapts a keyed record to the ClienteImportado version that does the work. The generic clean-up
// is done here on the collection too, because apart from the code nothing is copied back from the
// struct.
double CClientesDB::UpdateClienteImport(Coleccion& colCliente, const RespuestaCuenta& respuesta,
                                        BusquedasImportacion* busquedas, SentenciasImportacion* sentencias)
{
    return fuenteRecibida("CClientesDB.UpdateClienteImport", [&] {
        prepararGenerico(colCliente);
        // A key the record lacks reads as an empty text, which the import treats as "not given".
        const auto item = [&](const QString& clave) {
            return colCliente.contains(clave) ? colCliente.text(clave) : QString();
        };
        // Filled by position, so the order has to follow the struct's declaration. Cuenta and IBAN
        // stand before Email here, unlike the order of kPersonales.
        ClienteImportado cliente{item(kCodigo),
                                 item(QStringLiteral("Nombre")),
                                 item(QStringLiteral("Referencia")),
                                 item(QStringLiteral("Telefono")),
                                 item(QStringLiteral("Movil")),
                                 item(QStringLiteral("Cuenta")),
                                 item(QStringLiteral("IBAN")),
                                 item(QStringLiteral("Email"))};
        const double clave = UpdateClienteImport(cliente, respuesta, busquedas, sentencias);
        // The import may have put the document on another customer's account, and then the record
        // must carry that holder's code. Without an account no holder was looked for, and the code
        // set by prepararGenerico stands.
        if (!cliente.cuenta.trimmed().isEmpty())
            colCliente.set(kCodigo, cliente.codigo);
        return clave;
    });
}

// Returns the id of the account row the document goes on. It is 0 when the record has no account,
// when the callback gave no answer, or when the new row could not be written. `c` is changed:
// generic records lose their personal fields, and the code becomes that of the account's holder.
// The work runs in three stages: decide on the account, write the customer, then write the
// account.
double CClientesDB::UpdateClienteImport(ClienteImportado& c, const RespuestaCuenta& respuesta,
                                        BusquedasImportacion* busquedas, SentenciasImportacion* sentencias)
{
    return fuenteRecibida("CClientesDB.UpdateClienteImport", [&] {
        // As prepararGenerico leaves a record.
        QString* const personales[] = {&c.nombre, &c.referencia, &c.telefono, &c.movil, &c.email};
        // The same two tests as on a collection, trimmed for the fields and untrimmed for the
        // code. They are repeated because a caller may come here directly with a struct.
        if (esGenerico(c.codigo.trimmed().toUpper()))
            for (QString* t : personales)
                *t = QString();
        if (esGenerico(c.codigo.toUpper()))
            c.codigo = kGenerico;
        // A copy that stays fixed as the record's own customer, while c.codigo may later be
        // replaced by the holder's code.
        const QString codigo = texto(c.codigo);
        const QString cuenta = c.cuenta;
        const QString cuentaTexto = texto(cuenta);
        const bool conCuenta = !cuenta.trimmed().isEmpty();
        // Asks the in-memory look-ups first. No value there means "not known", which is different
        // from a known 0 for "no such row"; the database is read just in the first case.
        const auto idCuenta = [&](const QString& quien) {
            if (busquedas)
                if (const auto id = busquedas->idCuenta(texto(quien), cuentaTexto))
                    return *id;
            return ObtieneIdCuenta(quien, cuenta);
        };
        const auto cuentaDeOtro = [&](QString& otro) {
            if (busquedas)
                if (const auto fila = busquedas->cuentaDeOtro(codigo, cuentaTexto)) {
                    // `otro` is set when a row was found and otherwise left alone, as
                    // dblExisteCuentaOtroCliente does, so the two sources are interchangeable.
                    if (fila->first != 0)
                        otro = fila->second;
                    return fila->first;
                }
            // The database version takes its arguments from a collection, so a small one is built
            // with the two items it reads.
            Coleccion registro;
            registro.Add(c.codigo, kCodigo);
            registro.Add(cuenta, QStringLiteral("Cuenta"));
            return dblExisteCuentaOtroCliente(registro, otro);
        };
        const auto existeCliente = [&] {
            if (busquedas)
                if (const auto existe = busquedas->existeCliente(codigo))
                    return *existe;
            return blnExisteCliente(codigo);
        };

        // Who holds the account is settled before anything is written, so
        // that no write lock is held while the user answers. The customer's
        // own row comes first: another holder of the same text is then no
        // business of this record.
        double clave = 0;
        bool moverCuenta = false;
        bool sinCuenta = false;
        // The customer on whose account the document ends up. It differs from `codigo` in a single
        // case: a generic record whose account belongs to a real customer.
        QString titular = codigo;
        if (conCuenta)
            clave = idCuenta(codigo);
        if (conCuenta && clave == 0) {
            QString otro;
            clave = cuentaDeOtro(otro);
            // A generic record joins the known holder without a question. The id is reset because
            // cuentaDeOtro gives the oldest row while the later look-up takes the holder's newest:
            // if he has rows 7 and 9 for the account, 7 is dropped here and 9 is used.
            if (clave != 0 && esGenerico(codigo.toUpper())) {
                titular = otro;
                clave = 0;
            } else if (clave != 0 && respuesta) {
                // An answer about another holder is no answer about this
                // one: his row stays his, and the record gets none.
                const std::optional<bool> r = respuesta(codigo, cuenta, otro);
                // Three outcomes: true moves the row to this customer; false leaves both flags
                // off, so `clave` keeps the other holder's row; no value sets sinCuenta, and 0 is
                // returned.
                moverCuenta = r.value_or(false);
                sinCuenta = !r;
            } else if (clave != 0) {
                // Either way the document goes on the row that holds the
                // account; No only leaves that row with its customer.
                moverCuenta = PreguntaAsociarCuenta(otro, codigo);
            }
        }

        // Inside the caller's transaction (a whole import) that guard undoes a
        // failure: a savepoint per customer would only copy pages.
        std::optional<TransaccionBD> transaccion;
        if (!gdbDatos || !gdbDatos->enTransaccion())
            transaccion.emplace();
        // Tested once and kept, since the INSERT below makes the answer change and the look-ups
        // must be told only of a customer added here.
        const bool nuevo = !existeCliente();
        if (!nuevo) {
            QStringList columnas;
            QVariantList valores;
            for (int n = 0; n < kPersonales.size(); ++n) {
                const QString& valor = *personales[n];
                // A blank in the file must not wipe what is stored. With only a name and an e-mail
                // the statement sets those two columns, and with nothing given, as for a generic
                // record, no UPDATE is run.
                if (valor.trimmed().isEmpty())
                    continue;
                columnas << kPersonales.at(n) + QStringLiteral(" = ?");
                valores << texto(valor);
            }
            if (!columnas.isEmpty())
                ejecutar(QStringLiteral("UPDATE Clientes SET ") + columnas.join(QStringLiteral(" , "))
                             + QStringLiteral(" WHERE IdCliente = ?"),
                         valores + QVariantList{codigo});
        } else if (sentencias) {
            // Parameter positions start at 1 and the code takes the first, hence n + 2: Nombre (n
            // = 0) goes to 2 and Email (n = 4) to 6. Every position is bound, Null included, so a
            // statement used again carries nothing over from the previous customer.
            BaseDatos::Sentencia& alta = sentencias->de(SentenciasImportacion::AltaCliente, kAltaCliente);
            alta.enlazar(1, codigo);
            for (int n = 0; n < kPersonales.size(); ++n) {
                if (personales[n]->isEmpty())
                    alta.enlazarNulo(n + 2);
                else
                    alta.enlazar(n + 2, texto(*personales[n]));
            }
            SentenciasImportacion::ejecutar(alta);
        } else {
            QVariantList valores{codigo};
            for (const QString* t : personales)
                valores << (t->isEmpty() ? QVariant() : QVariant(texto(*t)));
            ejecutar(kAltaCliente, valores);
        }
        // Later records of the same run would otherwise still be told that the code does not exist
        // and try to insert it again.
        if (nuevo && busquedas)
            busquedas->clienteInsertado(codigo);

        // The customer has been written by now; only the account is left out, and the record keeps
        // its own code.
        if (sinCuenta) {
            clave = 0;
        } else if (conCuenta) {
            // Hands the holder back to the caller. After a move or a No this is still the record's
            // own customer.
            c.codigo = titular;
            if (moverCuenta) {
                // The row and the look-ups change together, before the IBAN step: that step asks
                // for the customer's own row and has to find the one just moved.
                UpdateIdClienteCuenta(codigo, clave);
                if (busquedas)
                    busquedas->cuentaMovida(clave, codigo);
            }
            // Still 0 in two cases: a generic record that joins a holder, whose newest row is
            // found now, or an account nobody has, for which this gives 0 again and a new row is
            // added.
            if (clave == 0)
                clave = idCuenta(titular);
            if (clave != 0) {
                // The IBAN belongs on the record's customer's own row; after a
                // No he normally has none, and it is stored nowhere.
                const double propia = idCuenta(titular);
                // An empty IBAN in the file leaves the stored one as it is.
                if (!c.iban.isEmpty() && propia != 0)
                    UpdateIBAN(c.iban, propia);
            } else {
                clave = altaCuentaImport(cuenta, titular, c.iban, busquedas, sentencias);
            }
        }
        // Commits only a transaction opened here. One that belongs to the caller stays open, and
        // ending it is the caller's business.
        if (transaccion)
            transaccion->commit();
        return clave;
    });
}

// Adds the account without looking for an existing row of the same text; UpdateClienteImport does
// that search before it adds one.
double CClientesDB::InsertCuentaImport(Coleccion& ColCta, BusquedasImportacion* busquedas,
                                       SentenciasImportacion* sentencias)
{
    return altaCuentaImport(ColCta.text(QStringLiteral("Cuenta")), ColCta.text(kCodigo),
                            ColCta.text(QStringLiteral("IBAN")), busquedas, sentencias);
}

// Adds an account row and returns its id, or 0 when it was not written. The blank that stands for
// an empty account is applied here, and the look-ups receive the same texts that were bound for
// the row.
double CClientesDB::altaCuentaImport(const QString& cuenta, const QString& titular, const QString& iban,
                                     BusquedasImportacion* busquedas, SentenciasImportacion* sentencias)
{
    return fuenteRecibida("CClientesDB.InsertCuentaImport", [&] {
        const QString guardada = cuentaBD(cuenta);
        const QString delTitular = texto(titular);
        const QString ibanTexto = texto(iban);
        double nueva = 0;
        // The id is worked out inside the guarded action, so that each run of it starts from the
        // current maximum: with 41 as the highest id the new row is 42. `nueva` is captured by
        // reference to bring the id used out of it.
        const bool escrita = m_insertCuentaImport.ejecutar([&] {
            // Within the run's write lock its own maximum is the table's.
            nueva = (busquedas ? busquedas->maximoCuenta() : GetMaxIdCuentaCliente()) + 1;
            if (!sentencias)
                return gobjConexion->Execute(kAltaCuenta, {qint64(nueva), guardada, delTitular, ibanTexto}, true);
            BaseDatos::Sentencia& alta = sentencias->de(SentenciasImportacion::AltaCuenta, kAltaCuenta);
            alta.enlazar(1, qint64(nueva));
            alta.enlazar(2, guardada);
            alta.enlazar(3, delTitular);
            alta.enlazar(4, ibanTexto);
            return SentenciasImportacion::ejecutar(alta);
        });
        // Reported only once the row is written: the look-ups number the next account from their
        // own maximum and answer later records from these rows.
        if (escrita && busquedas)
            busquedas->cuentaInsertada(nueva, guardada, delTitular);
        return escrita ? nueva : 0.0;
    });
}

// The base for new ids, which are this value plus one. Another writer could take the same number
// between reading and inserting, so callers read it inside the same guarded action as the INSERT.
double CClientesDB::GetMaxIdCuentaCliente()
{
    return fuentePropia("CclientesDB.GetMaxIdCuentaCliente", [&] {
        return leerMaximo(QStringLiteral("SELECT max(IdCuentaCliente) AS maximo FROM Cuentas_Cliente"));
    });
}

// Finds who else holds the account and returns the row's id, or 0. strIdCliente receives the
// holder when there is one and keeps its former value otherwise.
double CClientesDB::dblExisteCuentaOtroCliente(Coleccion& colCuenta, QString& strIdCliente)
{
    return fuenteRecibida("CClientesDB.dblExisteCuentaOtroCliente", [&] {
        QString cliente = texto(colCuenta[kCodigo]);
        QString cuenta = texto(colCuenta[QStringLiteral("Cuenta")]);
        // The called method uses this one argument both ways: on entry the customer to leave out,
        // on return the holder found. The copy keeps that from reaching the caller when nothing is
        // found.
        QString otro = cliente;
        const double clave = dblExisteCuentaOtroClienteAUTO(cuenta, otro);
        if (clave != 0)
            strIdCliente = otro;
        return clave;
    });
}

// Names the customer's row alone; DeleteClienteCompleto is the way to remove documents and
// accounts with it. The 1 does not depend on whether a row had that code.
qint16 CClientesDB::DeleteCliente(const QString& idCliente)
{
    return fuenteRecibida("CClientesDB.DeleteCliente", [&] {
        ejecutar(QStringLiteral("DELETE FROM Clientes WHERE IdCliente = ?"), {texto(idCliente)});
        return qint16(1);
    });
}

Recordset CClientesDB::rsGetClientesLista(const QString& strlike, bool strordenNombre)
{
    return fuenteRecibida("CClientesDB.rsGetClientesLista", [&] {
        QString sql = QStringLiteral("SELECT B.IdCliente AS codCliente, B.Nombre AS strNombre, B.Referencia AS strReferencia "
                                     "FROM Clientes AS B");
        QVariantList valores;
        // A blank filter lists all customers without a limit. Otherwise the text must start the
        // name, and the result stops at 100 rows.
        const bool conPrincipio = !strlike.trimmed().isEmpty();
        if (conPrincipio) {
            sql += QStringLiteral(" WHERE B.Nombre LIKE ? || '%' ESCAPE '\\'");
            // The typed text is escaped so that % and _ count as ordinary characters; the ESCAPE
            // clause in the SQL has to name the same character that escaparLike puts in.
            valores << ValoresDatos::escaparLike(texto(strlike));
        }
        if (strordenNombre)
            sql += QStringLiteral(" ORDER BY B.Nombre COLLATE ES");
        if (conPrincipio)
            sql += QStringLiteral(" LIMIT 100");
        return consulta(sql, valores);
    });
}

bool CClientesDB::blnExisteCliente(const QVariant& strCliente)
{
    return fuenteRecibida("CClientesDB.blnExisteCliente", [&] {
        return hayFilas(QStringLiteral("SELECT IdCliente FROM Clientes WHERE IdCliente = ?"), {texto(strCliente)});
    });
}

// Looks at the documents of every company, unlike IdsTalonesCliente, which is limited to the
// run's.
bool CClientesDB::blnTieneTalonesCliente(const QString& strCliente)
{
    return fuenteRecibida("CClientesDB.blnTieneTalonesCliente", [&] {
        return hayFilas(QStringLiteral("SELECT T.IdTalon FROM Talones T, Cuentas_Cliente CC "
                                       "WHERE CC.IdCliente = ? AND T.IdCuentaCliente = CC.IdCuentaCliente"),
                        {texto(strCliente)});
    });
}

Recordset CClientesDB::GetCuentasCliente(const QString& strCodCliente)
{
    return fuenteRecibida("CClientesDB.GetCuentasCliente", [&] {
        // An empty code gives a null recordset rather than an empty one, so callers have to test
        // isNull before they read.
        if (strCodCliente.isEmpty())
            return Recordset();
        return consulta(QStringLiteral("SELECT CC.IdCuentaCliente AS CodCuentaCliente, CC.Cuenta AS CuentaCliente, "
                                       "CC.IBAN AS IBAN FROM Cuentas_Cliente CC WHERE CC.IdCliente = ? "
                                       "ORDER BY CC.IdCuentaCliente"),
                        {texto(strCodCliente)});
    });
}

bool CClientesDB::blnExisteCuenta(const QString& strCuenta)
{
    return fuenteRecibida("CClientesDB.blnExisteCuenta", [&] {
        return hayFilas(QStringLiteral("SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE Cuenta = ?"), {texto(strCuenta)});
    });
}

bool CClientesDB::blnExisteCuentaCliente(const QString& strIdCliente, const QString& strIdCuenta)
{
    return fuenteRecibida("CClientesDB.blnExisteCuentaCliente", [&] {
        return hayFilas(QStringLiteral("SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE Cuenta = ? AND IdCliente = ?"),
                        {texto(strIdCuenta), texto(strIdCliente)});
    });
}

// With an empty old text a new account is added, without an IBAN. Otherwise the customer's newest
// row with the old text gets the new one and keeps its id, so documents on that row follow the
// change.
double CClientesDB::Updatecuenta(Coleccion& ColCta, const QString& strCuentaAntigua)
{
    return fuenteRecibida("CClientesDB.Updatecuenta", [&] {
        const QString codigo = texto(ColCta[kCodigo]);
        double nueva = 0;
        const bool escrita = m_updatecuenta.ejecutar([&] {
            nueva = GetMaxIdCuentaCliente() + 1;
            if (strCuentaAntigua.isEmpty())
                return gobjConexion->Execute(
                    QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (?, ?, ?)"),
                    {qint64(nueva), cuentaBD(ColCta), codigo}, true);
            const double fila = ObtieneIdCuenta(codigo, strCuentaAntigua.trimmed());
            return gobjConexion->Execute(QStringLiteral("UPDATE Cuentas_Cliente SET Cuenta = ? WHERE IdCuentaCliente = ?"),
                                         {cuentaBD(ColCta), qint64(fila)}, true);
        });
        return escrita ? nueva : 0.0;
    });
}

// Ids travel as double through this class and are bound as 64-bit integers, to be compared with
// the key as whole numbers.
bool CClientesDB::UpdateIdClienteCuenta(const QString& strIdCliente, double dblIdCuenta)
{
    return fuenteRecibida("CClientesDB.UpdateIdClienteCuenta", [&] {
        return ejecutar(QStringLiteral("UPDATE Cuentas_Cliente SET IdCliente = ? WHERE IdCuentaCliente = ?"),
                        {texto(strIdCliente), qint64(dblIdCuenta)});
    });
}

// Gives a real customer the rows of an account that stood under the generic one. Rows of that
// account held by other customers are not touched, and the literal has to match kGenerico.
bool CClientesDB::UpdateCuentaClienteGenerico(const QString& strCuenta, const QString& strCodCliente)
{
    return fuenteRecibida("CClientesDB.UpdateCuentaClienteGenerico", [&] {
        return ejecutar(QStringLiteral("UPDATE Cuentas_Cliente SET IdCliente = ? WHERE Cuenta = ? AND IdCliente = 'GENERICO'"),
                        {texto(strCodCliente), texto(strCuenta)});
    });
}

bool CClientesDB::UpdateIBAN(const QString& strIBAN, double dblIdCuenta)
{
    return fuenteRecibida("CClientesDB.UpdateIBAN", [&] {
        return ejecutar(QStringLiteral("UPDATE Cuentas_Cliente SET IBAN = ? WHERE IdCuentaCliente = ?"),
                        {texto(strIBAN), qint64(dblIdCuenta)});
    });
}

// The same customer may have an account text more than once; the highest id wins, so of rows 12
// and 40 the answer is 40. BusquedasImportacion::idCuenta promises the same choice, and the two
// must stay alike.
double CClientesDB::ObtieneIdCuenta(const QString& idCliente, const QString& strCuenta)
{
    return fuenteRecibida("CClientesDB.ObtieneIdCuenta", [&] {
        return leerNumero(QStringLiteral("SELECT IdCuentaCliente AS dblIdCuenta FROM Cuentas_Cliente "
                                         "WHERE IdCliente = ? AND Cuenta = ? ORDER BY IdCuentaCliente DESC LIMIT 1"),
                          {texto(idCliente), texto(strCuenta)}, QStringLiteral("dblIdCuenta"));
    });
}

// Takes the newest row whoever holds it, whereas the search for another holder takes the oldest.
QString CClientesDB::ObtieneIdClienteCuenta(const QString& strCta)
{
    return fuenteRecibida("CClientesDB.ObtieneIdClienteCuenta", [&] {
        return leerTexto(QStringLiteral("SELECT IdCliente AS strIdCliente FROM Cuentas_Cliente WHERE Cuenta = ? "
                                        "ORDER BY IdCuentaCliente DESC LIMIT 1"),
                         {texto(strCta)}, QStringLiteral("strIdCliente"));
    });
}

QString CClientesDB::strGetIdCliente(const QString& strNombre)
{
    return fuenteRecibida("CClientesDB.strGetIdCliente", [&] {
        return leerTexto(QStringLiteral("SELECT IdCliente AS strIdCliente FROM Clientes WHERE Nombre = ?"),
                         {texto(strNombre)}, QStringLiteral("strIdCliente"));
    });
}

QString CClientesDB::strGetNombreCliente(const QString& strId)
{
    return fuenteRecibida("CClientesDB.strGetNombreCliente", [&] {
        return leerTexto(QStringLiteral("SELECT Nombre AS strNombre FROM Clientes WHERE IdCliente = ?"), {texto(strId)},
                         QStringLiteral("strNombre"));
    });
}

bool CClientesDB::blnDeleteCuentas(const QString& idCliente)
{
    return fuenteRecibida("CClientesDB.blnDeleteCuentas", [&] {
        return ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente WHERE IdCliente = ?"), {texto(idCliente)});
    });
}

qint32 CClientesDB::blnTieneCuentas(const QString& idCliente)
{
    return fuenteRecibida("CClientesDB.blnTieneCuentas", [&] {
        return qint32(leerNumero(QStringLiteral("SELECT count(*) AS NReg FROM Cuentas_Cliente "
                                                "WHERE IdCliente = ? AND Cuenta <> ''"),
                                 {texto(idCliente)}, QStringLiteral("NReg")));
    });
}

bool CClientesDB::blnTieneTalonesCuenta(double dblCodCuenta)
{
    return fuenteRecibida("CClientesDB.blnTieneTalonesCuenta", [&] {
        return hayFilas(QStringLiteral("SELECT IdTalon FROM Talones WHERE IdCuentaCliente = ?"), {qint64(dblCodCuenta)});
    });
}

bool CClientesDB::blnDeleteCuenta(double dblCodCuenta)
{
    return fuenteRecibida("CClientesDB.blnDeleteCuenta", [&] {
        return ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"), {qint64(dblCodCuenta)});
    });
}

Recordset CClientesDB::GetDatosCliente(const QString& strCodCliente)
{
    return fuenteRecibida("CClientesDB.GetDatosCliente", [&] {
        return consulta(QStringLiteral("SELECT C.IdCliente AS CodCliente, C.Nombre AS strNombre, C.Referencia AS strReferencia, "
                                       "C.Telefono AS strTlf, C.Movil AS strMovil, C.Email AS strEmail "
                                       "FROM Clientes C WHERE C.IdCliente = ?"),
                        {texto(strCodCliente)});
    });
}

// One result per account row, so a customer who has the account twice appears twice. An account
// whose customer has no row in Clientes is left out by the join.
Recordset CClientesDB::GetClientesCuenta(const QString& strCuenta)
{
    return fuenteRecibida("CClientesDB.GetClientesCuenta", [&] {
        return consulta(QStringLiteral("SELECT CC.IdCliente AS CodCliente, C.Nombre AS strNombre, C.Referencia AS strReferencia "
                                       "FROM Cuentas_Cliente CC, Clientes C "
                                       "WHERE CC.Cuenta = ? AND C.IdCliente = CC.IdCliente ORDER BY CC.IdCuentaCliente"),
                        {texto(strCuenta)});
    });
}

// strIdCliente goes in as the customer to leave out and comes back as the holder found; without
// one it is unchanged and the result is 0. Rows with a Null customer do not match, since <> is not
// true for Null. The lowest id wins, as BusquedasImportacion::cuentaDeOtro promises.
double CClientesDB::dblExisteCuentaOtroClienteAUTO(QString& strCCC, QString& strIdCliente)
{
    return fuenteRecibida("CClientesDB.dblExisteCuentaOtroClienteAUTO", [&] {
        Recordset rs = consulta(QStringLiteral("SELECT IdCuentaCliente AS dblIdCuenta, IdCliente AS strIdCliente "
                                               "FROM Cuentas_Cliente WHERE IdCliente <> ? AND Cuenta = ? "
                                               "ORDER BY IdCuentaCliente LIMIT 1"),
                                {texto(strIdCliente), texto(strCCC)});
        if (rs.isNull() || rs.Eof())
            return 0.0;
        strIdCliente = Valor::Texto(rs.value(QStringLiteral("strIdCliente")));
        return double(rs.value(QStringLiteral("dblIdCuenta")).toLongLong());
    });
}

bool CClientesDB::blnVariosClientesCuenta(const QString& strCuenta)
{
    return fuenteRecibida("CClientesDB.blnVariosClientesCuenta", [&] {
        return leerNumero(QStringLiteral("SELECT count(*) AS NumReg FROM Cuentas_Cliente WHERE Cuenta = ?"),
                          {texto(strCuenta)}, QStringLiteral("NumReg"))
               > 1;
    });
}

// Selects through the same SQL as DeleteTalonesCliente, so until the data changes this list is
// exactly what that method would delete.
QList<double> CClientesDB::IdsTalonesCliente(const QString& strIdCliente)
{
    return fuenteRecibida("CClientesDB.IdsTalonesCliente", [&] {
        return idsTalones(consulta(talonesDeLaEmpresa(kCuentasDelCliente), {texto(strIdCliente), gstrIdOrdenante}));
    });
}

QList<double> CClientesDB::IdsTalonesCuenta(double dblCodCuenta)
{
    return fuenteRecibida("CClientesDB.IdsTalonesCuenta", [&] {
        return idsTalones(consulta(talonesDeLaEmpresa(QStringLiteral("?")), {qint64(dblCodCuenta), gstrIdOrdenante}));
    });
}

// Deletes the run company's documents on the customer's accounts; the accounts and the customer
// stay.
bool CClientesDB::DeleteTalonesCliente(const QString& strIdCliente)
{
    return fuenteRecibida("CClientesDB.DeleteTalonesCliente", [&] {
        borrarTalones(kCuentasDelCliente, texto(strIdCliente));
        return true;
    });
}

bool CClientesDB::DeleteTalonesCuenta(double dblCodCuenta)
{
    return fuenteRecibida("CClientesDB.DeleteTalonesCuenta", [&] {
        borrarTalones(QStringLiteral("?"), qint64(dblCodCuenta));
        return true;
    });
}

// Removes as much of the customer as other companies allow, and returns true when no account is
// left. With accounts 5 and 6, and 6 used by another company, 5 goes, 6 and the customer stay, and
// the result is false.
bool CClientesDB::DeleteClienteCompleto(const QString& strIdCliente)
{
    return fuenteRecibida("CClientesDB.DeleteClienteCompleto", [&] {
        const QString codigo = texto(strIdCliente);
        TransaccionBD transaccion;
        // The documents have to go first: an account still carrying this company's own would count
        // as in use and be kept.
        borrarTalones(kCuentasDelCliente, codigo);
        // Customers are shared: an account that another company's documents
        // still use must stay, and with it its customer.
        ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente WHERE IdCliente = ? AND NOT ") + kCuentasEnUso, {codigo});
        const bool quedanCuentas = hayFilas(kCuentasDelCliente, {codigo});
        // The generic customer's row is kept even without accounts, since later records fall back
        // on it. The result is still true in that case.
        if (!quedanCuentas && !esGenerico(codigo.trimmed().toUpper()))
            ejecutar(QStringLiteral("DELETE FROM Clientes WHERE IdCliente = ?"), {codigo});
        transaccion.commit();
        return !quedanCuentas;
    });
}

// The single-account form of DeleteClienteCompleto: this company's documents go first, then the
// row if no document uses it any more. The customer is kept even when this was the last account.
bool CClientesDB::DeleteCuentaCompleta(double dblCodCuenta)
{
    return fuenteRecibida("CClientesDB.DeleteCuentaCompleta", [&] {
        TransaccionBD transaccion;
        borrarTalones(QStringLiteral("?"), qint64(dblCodCuenta));
        ejecutar(QStringLiteral("DELETE FROM Cuentas_Cliente WHERE IdCuentaCliente = ? AND NOT ") + kCuentasEnUso,
                 {qint64(dblCodCuenta)});
        // Reads the row back, because the DELETE skips an account in use without that being a
        // failure. An id that had no row to begin with also gives true.
        const bool quedaCuenta =
            hayFilas(QStringLiteral("SELECT IdCuentaCliente FROM Cuentas_Cliente WHERE IdCuentaCliente = ?"),
                     {qint64(dblCodCuenta)});
        transaccion.commit();
        return !quedaCuenta;
    });
}
