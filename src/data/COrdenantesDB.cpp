/*
 * Keeps the companies (`Ordenantes`), their accounts (`cuentas_ordenantes`) and the links that
 * tell which user works with which company and account. Records arrive as a `Coleccion`, whose
 * company items `kDatos` maps to columns; an account is found by company and account text
 * together. The insert and the two updates of an account meet in `escribirCuenta`, which also
 * links the account to a user. `Updateordenante` overwrites the columns with what the record
 * holds, while `UpdateordenanteImport` keeps those it leaves blank. Writes over several tables run
 * in a `TransaccionBD`, and a return before its `commit` gives them up.
 */
#include "COrdenantesDB.h"

#include "CRemesasDB.h"

#include "CUsuariosDB.h"
#include "DigitosControl.h"
#include "ValoresDatos.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QStringList>

using ValoresDatos::texto;
using ValoresDatos::textoONulo;

namespace {

const QString kId = QStringLiteral("strIdordenante");
// Record items and their columns, in the order the statements list them.
const QList<std::pair<QString, QString>> kDatos = {
    {QStringLiteral("strNombre"), QStringLiteral("Nombre")},
    {QStringLiteral("strPlaza"), QStringLiteral("Plaza")},
    {QStringLiteral("strLocalidad"), QStringLiteral("Localidad")},
    {QStringLiteral("strNumero"), QStringLiteral("Numero")},
    {QStringLiteral("strRepresentante"), QStringLiteral("NombreRepresentante")},
    {QStringLiteral("strDomicilio"), QStringLiteral("DomicilioRepresentante")},
};

// Needs `Ordenantes` under the alias O in the statement. The aliases strNombreRepresentante and
// strDomicilioRepresentante differ from the items `kDatos` writes from, strRepresentante and
// strDomicilio, so a row read with these columns cannot be handed back as a record without
// renaming them.
const QString kColumnasDatos = QStringLiteral(
    "O.Idordenante AS strIdordenante, O.Nombre AS strNombre, O.Plaza AS strPlaza, O.Numero AS strNumero, "
    "O.NombreRepresentante AS strNombreRepresentante, O.DomicilioRepresentante AS strDomicilioRepresentante, "
    "O.Importada AS intImportada, O.Localidad AS strLocalidad");

/// A new company's item: "" is Null, a Null item the empty text.
QVariant valorAlta(const QVariant& item)
{
    if (Valor::EsNulo(item))
        return QStringLiteral("");
    return textoONulo(item);
}

// Turns the user given as text into a number, with "" standing for the run's user. Blanks around
// the number are accepted, so " 12 " gives 12; "12a" or a text of blanks alone raises a type
// mismatch and does not fall back to the run's user.
qint32 usuarioDe(const QString& strusuario)
{
    if (strusuario.isEmpty())
        return glngIdUsuario;
    bool numero = false;
    const qint32 id = strusuario.trimmed().toInt(&numero);
    if (!numero)
        throw Failure(ErrNum::TypeMismatch, QStringLiteral("COrdenantesDB"), QStringLiteral("No coinciden los tipos"));
    return id;
}

// Binds the code and then the items in the order of `kDatos`, which must stay the order of the
// column list below: swapping two entries there would store one value under the other's column.
// `escrito` comes back false when no row was inserted, as with a code already taken. The
// connection is called directly because `ejecutar` is a protected member that a free function
// cannot reach.
void insertarCompania(const QString& codigo, const Coleccion& col, bool& escrito)
{
    QVariantList valores{codigo};
    for (const auto& [item, columna] : kDatos)
        valores << valorAlta(col[item]);
    escrito = gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre, Plaza, Localidad, Numero, "
                                                   "NombreRepresentante, DomicilioRepresentante, Importada) "
                                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                                    valores, true);
}

} // namespace

// Goes through the link table, so a company without a link to the user does not appear.
Recordset COrdenantesDB::GetordenanteUsuario(qint32 CodUsuario)
{
    return fuenteRecibida("CordenantesDB.GetordenanteUsuario", [&] {
        return consulta(QStringLiteral("SELECT O.Idordenante AS idordenante, O.Nombre AS Descripcion "
                                       "FROM Ordenantes AS O, Ordenantes_Usuarios AS U "
                                       "WHERE O.Idordenante = U.Idordenante AND U.IdUsuario = ?"),
                        {CodUsuario});
    });
}

// Compares the whole name, and nothing here limits the answer to one row: companies that share a
// name all come back.
Recordset COrdenantesDB::GetIDordenante(const QString& strDescripcion)
{
    return fuenteRecibida("CordenantesDB.GetIDordenante", [&] {
        return consulta(QStringLiteral("SELECT O.Idordenante AS strIdordenante FROM Ordenantes O WHERE O.Nombre = ?"),
                        {texto(strDescripcion)});
    });
}

Recordset COrdenantesDB::GetDescOrdenante(const QString& strIdOrdenante)
{
    return fuenteRecibida("CordenantesDB.GetDescOrdenante", [&] {
        return consulta(QStringLiteral("SELECT O.Nombre AS strNombre FROM Ordenantes O WHERE O.Idordenante = ?"),
                        {texto(strIdOrdenante)});
    });
}

Recordset COrdenantesDB::Getordenantes()
{
    return fuentePropia("CordenantesDB.Getordenantes", [&] {
        return consulta(QStringLiteral("SELECT O.Idordenante AS strIdordenante, O.Nombre AS Descripcion "
                                       "FROM Ordenantes O ORDER BY O.Idordenante"));
    });
}

// Remittances of type 'SR' do not count, so a company that holds nothing else is still free to be
// deleted; `Deleteordenante` removes those itself.
bool COrdenantesDB::blnExiste_Asoc_ordenante_Remesa(const QString& strIdOrdenante)
{
    return fuenteRecibida("CordenantesDB.blnExiste_Asoc_ordenante_Remesa", [&] {
        return hayFilas(QStringLiteral("SELECT Idordenante AS strIdordenante FROM Remesas "
                                       "WHERE Idordenante = ? AND IdTipo <> 'SR'"),
                        {texto(strIdOrdenante)});
    });
}

// Refuses with false, and without deleting anything, when the company has a remittance of another
// type than 'SR' or a document in any remittance, 'SR' included. The second test is the one that
// protects documents still lying in the 'SR' remittance, which the first one passes over.
bool COrdenantesDB::Deleteordenante(const QString& Idordenante)
{
    return fuentePropia("CordenantesDB.Deleteordenante", [&] {
        const QString codigo = texto(Idordenante);
        TransaccionBD transaccion;
        // Deleting the bag under documents, or a company under its
        // remittances, would leave them without an owner.
        if (blnExiste_Asoc_ordenante_Remesa(codigo)
            || hayFilas(QStringLiteral("SELECT T.IdTalon FROM Talones T, Remesas R "
                                       "WHERE T.IdRemesa = R.IdRemesa AND R.Idordenante = ?"),
                        {codigo}))
            return false;
        // The rows that carry the company's code go first and the company last, so no statement
        // leaves rows pointing at a company already gone.
        ejecutar(QStringLiteral("DELETE FROM Remesas WHERE Idordenante = ? AND IdTipo = 'SR'"), {codigo});
        ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE Idordenante = ?"), {codigo});
        ejecutar(QStringLiteral("DELETE FROM cuentas_ordenantes WHERE Idordenante = ?"), {codigo});
        ejecutar(QStringLiteral("DELETE FROM Ordenantes_Usuarios WHERE Idordenante = ?"), {codigo});
        ejecutar(QStringLiteral("DELETE FROM Ordenantes WHERE Idordenante = ?"), {codigo});
        transaccion.commit();
        // The deletes are not counted: a code that does not exist also ends here with true.
        return true;
    });
}

// Saves the company, its link to the run's user and its account as one unit. The result speaks
// only for the account: false can also mean that the account was there and the record brought
// nothing new for it, while the company data and the user link were committed all the same.
bool COrdenantesDB::UpdateordenanteImport(const Coleccion& strCordenante)
{
    return fuentePropia("CordenantesDB.UpdateordenanteImport", [&] {
        const QString codigo = texto(strCordenante[kId]);
        TransaccionBD transaccion;
        if (!Existeordenante(codigo)) {
            bool escrito = false;
            insertarCompania(codigo, strCordenante, escrito);
        } else {
            QStringList columnas;
            QVariantList valores;
            for (const auto& [item, columna] : kDatos) {
                const QVariant valor = strCordenante[item];
                // An item that is Null or empty leaves the stored column as it is. A record with
                // only strPlaza and strNumero filled gives "SET Plaza = ? , Numero = ?", with the
                // two values collected in the same order.
                if (Valor::EsNulo(valor) || valor.toString().isEmpty())
                    continue;
                // The send file names a company by its code: that is no name.
                if (item == QLatin1String("strNombre") && texto(valor) == codigo)
                    continue;
                columnas << columna + QStringLiteral(" = ?");
                valores << texto(valor);
            }
            // With no column to set, the statement would have an empty SET list and fail, so it is
            // not run at all.
            if (!columnas.isEmpty())
                ejecutar(QStringLiteral("UPDATE Ordenantes SET ") + columnas.join(QStringLiteral(" , "))
                             + QStringLiteral(" WHERE Idordenante = ?"),
                         valores + QVariantList{codigo});
        }

        CUsuariosDB usuarios;
        // The link is looked up first because the same company comes back with later imports, when
        // the user already has it.
        if (!usuarios.blnEmpresaAsociadaAUsuario(codigo, glngIdUsuario))
            usuarios.AsociarUsuario_Empresa(Coleccion{{QStringLiteral("Idordenante"), codigo},
                                                      {QStringLiteral("IdUsuario"), glngIdUsuario}});

        const QString usuario = QString::number(glngIdUsuario);
        const auto dado = [&](const char* item) {
            const QVariant v = strCordenante[QString::fromLatin1(item)];
            return !Valor::EsNulo(v) && !v.toString().isEmpty();
        };
        bool resultado = false;
        // The account is looked up under this company only; the same account text held by another
        // company does not count and leads to the insert.
        if (Existe_Cuenta_ordenante(Valor::Texto(strCordenante[QStringLiteral("strIdCuenta")]), codigo) != 0) {
            // With an IBAN the alias, the description and the IBAN are all written from the
            // record. Without one the shorter update is taken, so that a missing IBAN does not
            // wipe the stored one. With none of the three there is nothing to write and the result
            // stays false.
            if (dado("IBAN"))
                resultado = blnModificarCuenta(strCordenante, usuario);
            else if (dado("strDescCuenta") || dado("strAliasCuenta"))
                resultado = blnmodif_DescyAlias_Cuenta(strCordenante, usuario);
        } else {
            resultado = blninsertarCuenta(strCordenante, usuario);
        }
        // Commits whatever the account step answered, so a false result does not take back the
        // company data.
        transaccion.commit();
        return resultado;
    });
}

// Saves a company in one of two forms, told apart by the number of items in the record. Unlike the
// import save, the full form writes each column of `kDatos`, so an item left empty clears what was
// stored.
bool COrdenantesDB::Updateordenante(const Coleccion& strCordenante)
{
    return fuentePropia("CordenantesDB.Updateordenante", [&] {
        const QString codigo = texto(strCordenante[kId]);
        // Two items, the code and the name, mark the short form, which sets `Importada` to 1.
        // Adding a third item to such a record turns it into a full save that also overwrites
        // place, number and representative.
        const bool importada = strCordenante.Count() == 2;
        const QVariant nombre = textoONulo(strCordenante[QStringLiteral("strNombre")]);

        if (Existeordenante(codigo)) {
            if (importada)
                return ejecutar(QStringLiteral("UPDATE Ordenantes SET Nombre = ?, Importada = 1 WHERE Idordenante = ?"),
                                {nombre, codigo}, true);
            // `Importada` is not among these columns, so a full save of an existing company keeps
            // the mark it has.
            QStringList columnas;
            QVariantList valores;
            for (const auto& [item, columna] : kDatos) {
                columnas << columna + QStringLiteral(" = ?");
                valores << textoONulo(strCordenante[item]);
            }
            return ejecutar(QStringLiteral("UPDATE Ordenantes SET ") + columnas.join(QStringLiteral(", "))
                                + QStringLiteral(" WHERE Idordenante = ?"),
                            valores + QVariantList{codigo}, true);
        }

        // The company and its bag of documents are born together.
        TransaccionBD transaccion;
        bool escrito = false;
        if (importada)
            escrito = ejecutar(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre, Importada) VALUES (?, ?, 1)"),
                               {codigo, nombre}, true);
        else
            insertarCompania(codigo, strCordenante, escrito);
        // A code that was taken since the check above inserts no row; leaving here keeps a second
        // bag from being made for that company.
        if (!escrito)
            return false;
        // Leaves before the commit, so the company row just inserted does not stay behind without
        // its bag.
        if (!CRemesasDB().InsertaRemesaEmpresa(codigo))
            return false;
        transaccion.commit();
        return true;
    });
}

bool COrdenantesDB::Existeordenante(const QString& Idordenante)
{
    return fuenteRecibida("CordenantesDB.Existeordenante", [&] {
        return hayFilas(QStringLiteral("SELECT Idordenante AS strIdordenante FROM Ordenantes WHERE Idordenante = ?"),
                        {texto(Idordenante)});
    });
}

Recordset COrdenantesDB::GetDatosordenante(const QString& Idordenante)
{
    return fuentePropia("CordenantesDB.GetDatosordenante", [&] {
        return consulta(QStringLiteral("SELECT ") + kColumnasDatos + QStringLiteral(" FROM Ordenantes O WHERE O.Idordenante = ?"),
                        {texto(Idordenante)});
    });
}

// Joins the company with one account of its own, so there is no row when the company exists but
// does not hold that account. The account text passes through `strCuentaSinGuiones` first, whereas
// `GetCuentaordenante` compares it as given.
Recordset COrdenantesDB::Getordenante(const QString& Idordenante, const QString& strCuenta)
{
    return fuentePropia("CordenantesDB.Getordenante", [&] {
        return consulta(QStringLiteral("SELECT ") + kColumnasDatos
                            + QStringLiteral(", CO.IBAN AS IBAN, CO.IdCuenta AS IdCuenta, CO.AliasCuenta AS alias, "
                                             "CO.DescCuenta AS descripcion FROM Ordenantes O, cuentas_ordenantes CO "
                                             "WHERE O.Idordenante = ? AND O.Idordenante = CO.IdOrdenante "
                                             "AND CO.IdCuenta = ?"),
                        {texto(Idordenante), texto(Globals::strCuentaSinGuiones(strCuenta))});
    });
}

Recordset COrdenantesDB::GetCuentaordenante(const QString& strCuenta, const QString& strIdOrdenante)
{
    return fuentePropia("CordenantesDB.GetCuentaordenante", [&] {
        return consulta(QStringLiteral("SELECT IdCuenta AS IdCuenta, AliasCuenta AS alias, DescCuenta AS descripcion, "
                                       "IBAN AS Iban FROM cuentas_ordenantes WHERE IdOrdenante = ? AND IdCuenta = ?"),
                        {texto(strIdOrdenante), texto(strCuenta)});
    });
}

Recordset COrdenantesDB::GetCuentasordenantes(const QString& strIdOrdenante)
{
    return fuentePropia("CordenantesDB.GetCuentasordenantes", [&] {
        // An empty code means no filter: the accounts of all companies come back, ordered by
        // account, so one company's rows may lie apart.
        if (strIdOrdenante.isEmpty())
            return consulta(QStringLiteral("SELECT IdOrdenante AS Idordenante, IdCuenta AS IdCuenta FROM cuentas_ordenantes "
                                           "ORDER BY IdCuenta"));
        return consulta(QStringLiteral("SELECT IdOrdenante AS Idordenante, IdCuenta AS IdCuenta FROM cuentas_ordenantes "
                                       "WHERE IdOrdenante = ? ORDER BY IdCuenta"),
                        {texto(strIdOrdenante)});
    });
}

// Reads the link table alone, so it lists the accounts the run's user may see, without alias,
// description or IBAN. An account of the company that has no link to this user is missing here
// although `GetCuentasordenantes` gives it.
Recordset COrdenantesDB::GetCuentasordenantesAsoc(const QString& strIdOrdenante)
{
    return fuentePropia("CordenantesDB.GetCuentasordenantesAsoc", [&] {
        QString sql = QStringLiteral("SELECT Idordenante AS Idordenante, IdCuenta AS IdCuenta FROM Cuentas_ordenantes_Usuarios "
                                     "WHERE IdUsuario = ?");
        QVariantList valores{glngIdUsuario};
        if (!strIdOrdenante.isEmpty()) {
            // The condition and its value are added together; the placeholders must stay in the
            // order of the values.
            sql += QStringLiteral(" AND Idordenante = ?");
            valores << texto(strIdOrdenante);
        }
        return consulta(sql + QStringLiteral(" ORDER BY IdCuenta"), valores);
    });
}

// Runs one account statement and links the account to the user, both or neither. `sql` may be an
// insert or an update, but the record must name the same company and account as `valores`, because
// the link is built from the record.
bool COrdenantesDB::escribirCuenta(const QString& sql, const QVariantList& valores, const Coleccion& strCCuenta,
                                   const QString& strusuario)
{
    // Read before the transaction opens, so a user text that is no number raises before anything
    // is written.
    const qint32 usuario = usuarioDe(strusuario);
    TransaccionBD transaccion;
    // No row changed means a duplicate key on insert or an unknown account on update; a link
    // written then would rest on a save that did not happen.
    if (!ejecutar(sql, valores, true))
        return false;
    // The answer is left aside on purpose: false is also what comes back when the user already had
    // the link, and that must not undo the account.
    UpdateAsociacion(usuario, texto(strCCuenta[QStringLiteral("strIdordenante")]),
                     texto(strCCuenta[QStringLiteral("strIdCuenta")]));
    transaccion.commit();
    return true;
}

bool COrdenantesDB::blninsertarCuenta(const Coleccion& strCCuenta, const QString& strusuario)
{
    return fuentePropia("CordenantesDB.blninsertarCuenta", [&] {
        return escribirCuenta(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, AliasCuenta, "
                                             "DescCuenta, IBAN) VALUES (?, ?, ?, ?, ?)"),
                              {texto(strCCuenta[QStringLiteral("strIdCuenta")]),
                               texto(strCCuenta[QStringLiteral("strIdordenante")]),
                               texto(strCCuenta[QStringLiteral("strAliasCuenta")]),
                               texto(strCCuenta[QStringLiteral("strDescCuenta")]), texto(strCCuenta[QStringLiteral("IBAN")])},
                              strCCuenta, strusuario);
    });
}

// Gives an account a new number by inserting a new row and removing the old one, since the links
// carry the number as well. Alias, description and IBAN come from the record and are not copied
// from the old row, so the record has to bring all three.
bool COrdenantesDB::blnRenumerarCuenta(const Coleccion& strCCuenta, const QString& strCuentaAntigua)
{
    return fuentePropia("CordenantesDB.blnRenumerarCuenta", [&] {
        const QString ordenante = texto(strCCuenta[QStringLiteral("strIdordenante")]);
        const QString nueva = texto(strCCuenta[QStringLiteral("strIdCuenta")]);
        const QString antigua = texto(strCuentaAntigua);
        TransaccionBD transaccion;
        // A key that is already taken ends the change here, before the old account or its links
        // are touched. That also covers an old and a new number that are the same, where the
        // deletes below would otherwise remove the account itself.
        if (!ejecutar(QStringLiteral("INSERT INTO cuentas_ordenantes (IdCuenta, IdOrdenante, AliasCuenta, DescCuenta, IBAN) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {nueva, ordenante, texto(strCCuenta[QStringLiteral("strAliasCuenta")]),
                       texto(strCCuenta[QStringLiteral("strDescCuenta")]), texto(strCCuenta[QStringLiteral("IBAN")])},
                      true))
            return false;
        // Each user linked to the old number gets the new one: with users 3 and 5 on the old
        // account, both rows are added. OR IGNORE passes over a user who already has the new
        // number instead of failing the whole copy.
        ejecutar(QStringLiteral("INSERT OR IGNORE INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) "
                                "SELECT IdUsuario, Idordenante, ? FROM Cuentas_ordenantes_Usuarios "
                                "WHERE Idordenante = ? AND IdCuenta = ?"),
                 {nueva, ordenante, antigua});
        // The run's user gets the link even without having had the old account. It comes after the
        // copy, and as `UpdateAsociacion` looks first, a link just copied is not inserted twice.
        UpdateAsociacion(glngIdUsuario, ordenante, nueva);
        // The old links can go only now, because the copy above reads them.
        ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdCuenta = ? AND Idordenante = ?"),
                 {antigua, ordenante});
        ejecutar(QStringLiteral("DELETE FROM cuentas_ordenantes WHERE IdCuenta = ? AND IdOrdenante = ?"), {antigua, ordenante});
        transaccion.commit();
        return true;
    });
}

bool COrdenantesDB::blnDeleteCuenta(const QString& strIdCuenta, const QString& strIdOrdenante)
{
    return fuentePropia("CordenantesDB.blnDeleteCuenta", [&] {
        TransaccionBD transaccion;
        // Takes the links of all users, not just the run's, before the account row they refer to.
        ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdCuenta = ? AND Idordenante = ?"),
                 {texto(strIdCuenta), texto(strIdOrdenante)});
        // Rows are not counted, so the result is also true when there was no such account.
        const bool resultado = ejecutar(QStringLiteral("DELETE FROM cuentas_ordenantes WHERE IdCuenta = ? AND IdOrdenante = ?"),
                                        {texto(strIdCuenta), texto(strIdOrdenante)});
        transaccion.commit();
        return resultado;
    });
}

// Answers -1 for yes and 0 for no, so callers should compare with 0 and not with 1.
qint16 COrdenantesDB::Existe_Cuenta_ordenante(const QString& IdCuenta, const QString& Idordenante)
{
    return fuenteRecibida("CordenantesDB.Existe_Cuenta_ordenante", [&] {
        return qint16(hayFilas(QStringLiteral("SELECT IdCuenta AS strIdCuenta FROM cuentas_ordenantes "
                                              "WHERE IdCuenta = ? AND IdOrdenante = ?"),
                               {texto(IdCuenta), texto(Idordenante)})
                          ? -1
                          : 0);
    });
}

// Overwrites alias, description and IBAN together; an empty item in the record empties its column.
// The number itself is part of the condition and cannot be changed here, which is what
// `blnRenumerarCuenta` is for. An unknown account gives false.
bool COrdenantesDB::blnModificarCuenta(const Coleccion& strCCuenta, const QString& strusuario)
{
    return fuentePropia("CordenantesDB.blnModificarCuenta", [&] {
        return escribirCuenta(QStringLiteral("UPDATE cuentas_ordenantes SET AliasCuenta = ?, DescCuenta = ?, IBAN = ? "
                                             "WHERE IdOrdenante = ? AND IdCuenta = ?"),
                              {texto(strCCuenta[QStringLiteral("strAliasCuenta")]),
                               texto(strCCuenta[QStringLiteral("strDescCuenta")]), texto(strCCuenta[QStringLiteral("IBAN")]),
                               texto(strCCuenta[QStringLiteral("strIdordenante")]),
                               texto(strCCuenta[QStringLiteral("strIdCuenta")])},
                              strCCuenta, strusuario);
    });
}

// Leaves the IBAN column alone, for records that bring none. Alias and description are still
// written as a pair, so a record with only one of them replaces the other by its empty value.
bool COrdenantesDB::blnmodif_DescyAlias_Cuenta(const Coleccion& strCCuenta, const QString& strusuario)
{
    return fuentePropia("CordenantesDB.blnmodif_DescyAlias_Cuenta", [&] {
        return escribirCuenta(QStringLiteral("UPDATE cuentas_ordenantes SET AliasCuenta = ?, DescCuenta = ? "
                                             "WHERE IdOrdenante = ? AND IdCuenta = ?"),
                              {texto(strCCuenta[QStringLiteral("strAliasCuenta")]),
                               texto(strCCuenta[QStringLiteral("strDescCuenta")]),
                               texto(strCCuenta[QStringLiteral("strIdordenante")]),
                               texto(strCCuenta[QStringLiteral("strIdCuenta")])},
                              strCCuenta, strusuario);
    });
}

qint32 COrdenantesDB::Count_Cuentas_ordenante(const QString& Idordenante)
{
    return fuenteRecibida("CordenantesDB.Count_Cuentas_ordenante", [&] {
        // A company without accounts, like an unknown code, gives 0.
        return qint32(leerNumero(QStringLiteral("SELECT count(IdCuenta) AS cuantos FROM cuentas_ordenantes "
                                                "WHERE IdOrdenante = ?"),
                                 {texto(Idordenante)}, QStringLiteral("cuantos")));
    });
}

bool COrdenantesDB::ExisteAsociacionUsuarioCuenta(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta)
{
    return fuenteRecibida("CordenantesDB.ExisteAsociacionUsuarioCuenta", [&] {
        return hayFilas(QStringLiteral("SELECT IdUsuario AS lngIdUsuario FROM Cuentas_ordenantes_Usuarios "
                                       "WHERE IdUsuario = ? AND Idordenante = ? AND IdCuenta = ?"),
                        {IdUsuario, texto(Idordenante), texto(IdCuenta)});
    });
}

// True only when a new link was written. False is no sign of failure: it is the usual answer for a
// link that exists already.
bool COrdenantesDB::UpdateAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta)
{
    return fuentePropia("CordenantesDB.UpdateAsociacion", [&] {
        // Keeps a repeated call from inserting the same link again, which lets the account saves
        // call this each time.
        if (ExisteAsociacionUsuarioCuenta(IdUsuario, Idordenante, IdCuenta))
            return false;
        return ejecutar(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) "
                                       "VALUES (?, ?, ?)"),
                        {IdUsuario, texto(Idordenante), texto(IdCuenta)}, true);
    });
}

// With an empty `IdCuenta` the condition on the account is left out, so the user loses the links
// to all accounts of that company. The accounts themselves and the other users' links stay.
bool COrdenantesDB::DeleteAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta)
{
    return fuentePropia("CordenantesDB.DeleteAsociacion", [&] {
        QString sql = QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ? AND Idordenante = ?");
        QVariantList valores{IdUsuario, texto(Idordenante)};
        if (!IdCuenta.isEmpty()) {
            sql += QStringLiteral(" AND IdCuenta = ?");
            valores << texto(IdCuenta);
        }
        // True once the statement ran, whether or not a link was there to delete.
        return ejecutar(sql, valores);
    });
}
