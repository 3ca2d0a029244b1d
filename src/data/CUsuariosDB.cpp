/*
 * Keeps the users table and its links to companies and accounts through parameterised SQL, and
 * decides whether a logon succeeds. Every public method runs its body as a lambda handed, with the
 * method's own name, to fuentePropia or fuenteRecibida. Both logon methods encode the typed
 * password their own way and meet in comprobarLogon, which sets the global glngIdUsuario on
 * success. UpdateUsuario relies on ExisteUsuario and getIdUsuario to choose between insert and
 * update, and UpdatePswUsuario on getPermisos for the rights it rewrites. The first and last
 * characters of the rights code carry meaning in several methods, so they have to change together.
 */
#include "CUsuariosDB.h"

#include "CodificarPassword.h"
#include "Configuracion.h"
#include "PasswordHash.h"
#include "ValoresDatos.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "VariablesGlobales.h"

using ValoresDatos::texto;
using ValoresDatos::textoONulo;

namespace {

// Shared by getUsuario and GetUsuarios. The id column is left out because the two give it
// different aliases, and callers read the records by alias.
const QString kColumnas = QStringLiteral(
    "CodUsuario AS strCodUsuario, Pasword AS strPassword, Nombre AS strNombre, Permisos AS strPermisos, "
    "Activo AS strActivo");

// An empty password must not be hashed: the hash would be a non-empty value, and comprobarLogon
// admits an empty password only where the stored value is empty.
QVariant hashONulo(const QString& password)
{
    return password.isEmpty() ? QVariant() : QVariant(PasswordHash::hash(password));
}

// Only the exact text "True" makes the user active; "true", "1" or an empty item all count as
// inactive.
int activo(const Coleccion& mycol)
{
    return ValoresDatos::booleanoBD(mycol.text(QStringLiteral("strActivo")) == QLatin1String("True"));
}

} // namespace

bool CUsuariosDB::UpdateUsuario(Coleccion Mycol)
{
    return fuentePropia("CUsuariosDB.UpdateUsuario", [&] {
        const QString codigo = texto(Mycol[QStringLiteral("strCodUsuario")]);
        // A new row takes Null for an empty name; an update stores it as "".
        const QVariant nombreAlta = textoONulo(Mycol[QStringLiteral("strNombre")]);
        const QString nombre = texto(Mycol[QStringLiteral("strNombre")]);

        // The number of items alone selects the import path. A third item in an import record
        // would send it down the full path below, which also writes rights and Activo.
        if (Mycol.Count() == 2) {
            if (ExisteUsuario(codigo))
                return ejecutar(QStringLiteral("UPDATE Usuarios SET Nombre = ? WHERE CodUsuario = ?"), {nombre, codigo},
                                true);
            return ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Pasword, Nombre, Permisos, Activo) "
                                           "VALUES (?, NULL, ?, '0010', -1)"),
                            {codigo, nombreAlta}, true);
        }

        const QString password = Mycol.text(QStringLiteral("strPassword"));
        const QString permisos = Mycol.text(QStringLiteral("strPermisos"));

        // The user window names the row by its id, so a changed code renames
        // the user instead of making a second one.
        qint64 id = 0;
        if (Mycol.contains(QStringLiteral("IdUsuario"))) {
            // An id that is zero, negative or not in the table leaves id at 0, so the search by
            // code below still gets its turn.
            const qint64 dado = ValoresDatos::clave(Valor::Numero(Mycol[QStringLiteral("IdUsuario")]), "CUsuariosDB.UpdateUsuario");
            if (dado > 0 && hayFilas(QStringLiteral("SELECT IdUsuario FROM Usuarios WHERE IdUsuario = ?"), {dado}))
                id = dado;
        }
        // The code is tried only when the id named no row. If this fails too, id stays 0, which
        // below means "new user".
        if (id == 0 && ExisteUsuario(codigo))
            id = getIdUsuario(codigo);

        // The new rights take only the last character from the record: "1101" gives "001" + "1" =
        // "0011". A new user therefore never starts with the leading '1' that Count_Admin counts.
        if (id == 0) {
            return ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Pasword, Nombre, Permisos, Activo) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            {codigo, hashONulo(password), nombreAlta, QStringLiteral("001") + permisos.right(1),
                             activo(Mycol)},
                            true);
        }

        // The stored rights are needed before writing, because the update keeps their first three
        // characters whatever the record says.
        Recordset fila = consulta(QStringLiteral("SELECT Permisos AS strPermisos FROM Usuarios WHERE IdUsuario = ?"), {id});
        if (fila.isNull() || fila.Eof())
            return false;
        const QVariant guardados = fila.value(QStringLiteral("strPermisos"));
        // As getPermisos: a Null rights code is refused, never cut into a shorter one.
        if (Valor::EsNulo(guardados))
            throw Failure(94, QStringLiteral("CUsuariosDB.UpdateUsuario"), QStringLiteral("Uso no válido de Null"));
        // Stored "1101" with an incoming "0010" gives "110" + "0" = "1100", so this method cannot
        // make an existing user an administrator or stop him being one. Trimming first keeps a
        // trailing space from being taken as the last character.
        const QString nuevos = guardados.toString().left(3) + permisos.trimmed().right(1);
        // An empty password box means "unchanged": the window never shows the stored value.
        if (password.isEmpty())
            return ejecutar(QStringLiteral("UPDATE Usuarios SET CodUsuario = ?, Nombre = ?, Permisos = ?, Activo = ? "
                                           "WHERE IdUsuario = ?"),
                            {codigo, nombre, nuevos, activo(Mycol), id}, true);
        return ejecutar(QStringLiteral("UPDATE Usuarios SET CodUsuario = ?, Pasword = ?, Nombre = ?, Permisos = ?, "
                                       "Activo = ? WHERE IdUsuario = ?"),
                        {codigo, PasswordHash::hash(password), nombre, nuevos, activo(Mycol), id}, true);
    });
}

Recordset CUsuariosDB::getUsuario(qint32 IdUsuario)
{
    return fuentePropia("CUsuariosDB.getUsuario", [&] {
        // The id is aliased lngIdUsuario here but intIdUsuario in the two list queries, so code
        // that reads the id cannot swap one record for the other.
        return consulta(QStringLiteral("SELECT IdUsuario AS lngIdUsuario, ") + kColumnas
                            + QStringLiteral(" FROM Usuarios WHERE IdUsuario = ?"),
                        {IdUsuario});
    });
}

Recordset CUsuariosDB::GetUsuarios()
{
    return fuentePropia("CUsuariosDB.GetUsuarios", [&] {
        // ES is not a collation built into SQLite; the connection must have it registered before
        // this query runs.
        return consulta(QStringLiteral("SELECT IdUsuario AS intIdUsuario, ") + kColumnas
                        + QStringLiteral(" FROM Usuarios ORDER BY Nombre COLLATE ES"));
    });
}

Recordset CUsuariosDB::GetUsuariosAsoc(const QString& strEmpresa)
{
    return fuentePropia("CUsuariosDB.GetUsuariosAsoc", [&] {
        // The columns are spelled out instead of using kColumnas because IdUsuario exists in both
        // tables and needs the U. prefix. The aliases have to stay equal to those of GetUsuarios.
        return consulta(QStringLiteral("SELECT U.IdUsuario AS intIdUsuario, U.CodUsuario AS strCodUsuario, "
                                       "U.Pasword AS strPassword, U.Nombre AS strNombre, U.Permisos AS strPermisos, "
                                       "U.Activo AS strActivo FROM Ordenantes_Usuarios O, Usuarios U "
                                       "WHERE O.Idordenante = ? AND O.IdUsuario = U.IdUsuario "
                                       "ORDER BY U.Nombre COLLATE ES"),
                        {texto(strEmpresa)});
    });
}

bool CUsuariosDB::DeleteUsuario(qint32 IdUsuario)
{
    return fuenteRecibida("CUsuariosDB.DeleteUsuario", [&] {
        // Opened before the first delete and committed after the last, so an exception on the way
        // never reaches the commit.
        TransaccionBD transaccion;
        ejecutar(QStringLiteral("DELETE FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ?"), {IdUsuario});
        ejecutar(QStringLiteral("DELETE FROM Ordenantes_Usuarios WHERE IdUsuario = ?"), {IdUsuario});
        // The user goes last, after the rows that refer to him, so no link is left naming a
        // missing user. The results of the deletes are not looked at: an id without rows also
        // gives true.
        ejecutar(QStringLiteral("DELETE FROM Usuarios WHERE IdUsuario = ?"), {IdUsuario});
        transaccion.commit();
        return true;
    });
}

bool CUsuariosDB::blnLogonDB(const QString& strNombre, QString& strPassword)
{
    return fuentePropia("CUsuariosDB.blnLogonDB", [&] {
        // The typed text is copied before strPassword is overwritten, since comprobarLogon needs
        // both forms: the typed one for a hash, the encoded one for an older value. strPassword
        // stays encoded after a refusal too, so a caller that goes on to blnLogonOldDB must pass
        // the typed password again.
        const QString tecleada = strPassword;
        strPassword = Tools::strCodificarPassword(tecleada);
        return comprobarLogon(strNombre, tecleada, strPassword, false);
    });
}

bool CUsuariosDB::blnLogonOldDB(const QString& strNombre, QString& strPassword)
{
    return fuentePropia("CUsuariosDB.blnLogonOldDB", [&] {
        const QString tecleada = strPassword;
        // Same sequence as blnLogonDB, but this encoding takes a second argument, and the final
        // true tells comprobarLogon to refuse hashed values.
        strPassword = Tools::strCodificarPasswordAnt(tecleada, Tools::strPasswordAdministrador());
        return comprobarLogon(strNombre, tecleada, strPassword, true);
    });
}

bool CUsuariosDB::comprobarLogon(const QString& codigo, const QString& tecleada, const QString& codificada, bool legado)
{
    Recordset rs = consulta(QStringLiteral("SELECT IdUsuario AS intIdusuario, Pasword AS strPassword, "
                                           "Permisos AS strPermisos FROM Usuarios WHERE CodUsuario = ?"),
                            {texto(codigo)});
    if (rs.isNull())
        return false;
    // A row that does not match is skipped rather than ending the search; the first one that
    // matches decides which user is logged on.
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString guardada = Valor::Texto(rs.value(QStringLiteral("strPassword")));
        const QString permisos = Valor::Texto(rs.value(QStringLiteral("strPermisos")));
        // These rights are only ever written together with a password in
        // the current encoding, so such a user has no legacy password.
        if (legado
            && (permisos == QLatin1String("0010") || permisos == QLatin1String("0011")
                || permisos == QLatin1String("1101")))
            continue;

        bool valida = false;
        bool pendienteDeHash = false;
        // The order of the cases matters. An empty password is settled first and never reaches
        // verify, then hashes are recognised, and only what is left is compared as old encoded
        // text.
        if (codificada.isEmpty()) {
            valida = guardada.isEmpty();
        } else if (PasswordHash::isHash(guardada)) {
            // A hash is checked against the typed password and only in the current logon; the
            // legacy one refuses it even when the password is right.
            valida = !legado && PasswordHash::verify(tecleada, guardada);
        } else {
            // A value from before the hashes: compared as that encoding wrote it.
            valida = !guardada.isEmpty() && guardada == codificada;
            // Only a match on old encoded text asks for the upgrade; a hash or an empty value is
            // left as it is.
            pendienteDeHash = valida;
        }
        if (!valida)
            continue;

        // The upgrade runs before glngIdUsuario is set, so an exception from it leaves the global
        // untouched. Once the value is a hash, later logons of this user succeed through
        // blnLogonDB and no longer through blnLogonOldDB.
        const qint32 id = qint32(rs.value(QStringLiteral("intIdusuario")).toLongLong());
        if (pendienteDeHash)
            ejecutar(QStringLiteral("UPDATE Usuarios SET Pasword = ? WHERE IdUsuario = ?"),
                     {PasswordHash::hash(tecleada), id});
        glngIdUsuario = id;
        return true;
    }
    // glngIdUsuario keeps its earlier value after a refusal, so callers must go by the result and
    // not by the global.
    return false;
}

qint32 CUsuariosDB::getIdUsuario(const QString& strCodigo)
{
    return fuenteRecibida("CUsuariosDB.getIdUsuario", [&] {
        return qint32(leerNumero(QStringLiteral("SELECT IdUsuario AS lngIdUsuario FROM Usuarios WHERE CodUsuario = ?"),
                                 {texto(strCodigo)}, QStringLiteral("lngIdUsuario")));
    });
}

bool CUsuariosDB::CambiaEstado(qint32 lngUsuario, bool blnEstado)
{
    return fuenteRecibida("CUsuariosDB.CambiaEstado", [&] {
        return ejecutar(QStringLiteral("UPDATE Usuarios SET Activo = ? WHERE IdUsuario = ?"),
                        {ValoresDatos::booleanoBD(blnEstado), lngUsuario});
    });
}

bool CUsuariosDB::ExisteUsuario(const QString& strusuario)
{
    return fuentePropia("CUsuariosDB.ExisteUsuario", [&] {
        // Filters on the code just as getIdUsuario does, which lets UpdateUsuario call one after
        // the other for the same user.
        return hayFilas(QStringLiteral("SELECT IdUsuario FROM Usuarios WHERE CodUsuario = ?"), {texto(strusuario)});
    });
}

Recordset CUsuariosDB::Count_Admin()
{
    return fuentePropia("CUsuariosDB.Count_Admin", [&] {
        // An administrator is recognised by a leading '1', the same test UpdatePswUsuario makes.
        // Activo is not in the filter, so inactive administrators are counted too.
        return consulta(QStringLiteral("SELECT count(IdUsuario) AS cuenta FROM Usuarios "
                                       "WHERE substr(Permisos, 1, 1) = '1'"));
    });
}

bool CUsuariosDB::AsociarUsuario_Empresa(const Coleccion& colAsoc)
{
    return fuentePropia("CUsuariosDB.AsociarUsuario_Empresa", [&] {
        // The pair is the table's key: a link that exists is refused
        // quietly and stays the only one.
        ejecutar(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES (?, ?)"),
                 {texto(colAsoc[QStringLiteral("Idordenante")]),
                  ValoresDatos::clave(Valor::Numero(colAsoc[QStringLiteral("IdUsuario")]), "CUsuariosDB.AsociarUsuario_Empresa")});
        // The result of the insert is not passed on, so linking an already linked pair also
        // reports true.
        return true;
    });
}

bool CUsuariosDB::DesasociarUsuario_Empresa(const Coleccion& colAsoc)
{
    return fuentePropia("CUsuariosDB.DesasociarUsuario_Empresa", [&] {
        // Both halves of the pair are in the filter, so the user's links to other companies stay.
        return ejecutar(QStringLiteral("DELETE FROM Ordenantes_Usuarios WHERE Idordenante = ? AND IdUsuario = ?"),
                        {texto(colAsoc[QStringLiteral("Idordenante")]),
                         ValoresDatos::clave(Valor::Numero(colAsoc[QStringLiteral("IdUsuario")]),
                                             "CUsuariosDB.DesasociarUsuario_Empresa")});
    });
}

QString CUsuariosDB::getDescUsuario(const QString& strIdUsuario)
{
    return fuenteRecibida("CUsuariosDB.getDescUsuario", [&] {
        bool numero = false;
        // Spaces around the number are accepted (" 12 " reads as 12), while an empty text or "12a"
        // leaves numero false.
        const qint64 id = strIdUsuario.trimmed().toLongLong(&numero);
        if (!numero)
            throw Failure(ErrNum::TypeMismatch, QStringLiteral("CUsuariosDB.getDescUsuario"),
                          QStringLiteral("No coinciden los tipos"));
        return leerTexto(QStringLiteral("SELECT Nombre AS strNombre FROM Usuarios WHERE IdUsuario = ?"), {id},
                         QStringLiteral("strNombre"));
    });
}

bool CUsuariosDB::blnEmpresaAsociadaAUsuario(const QString& strIdOrdenante, qint32 lngIdUsuario)
{
    return fuentePropia("CUsuariosDB.blnEmpresaAsociadaAUsuario", [&] {
        // The join with Ordenantes means a link counts only while its company row exists.
        return hayFilas(QStringLiteral("SELECT Ordenantes.Idordenante FROM Ordenantes INNER JOIN Ordenantes_Usuarios "
                                       "ON Ordenantes.IdOrdenante = Ordenantes_Usuarios.IdOrdenante "
                                       "WHERE Ordenantes_Usuarios.IdUsuario = ? AND Ordenantes.Idordenante = ?"),
                        {lngIdUsuario, texto(strIdOrdenante)});
    });
}

bool CUsuariosDB::UpdatePswUsuario(Coleccion Mycol)
{
    return fuentePropia("CUsuariosDB.UpdatePswUsuario", [&] {
        const QString codigo = texto(Mycol[QStringLiteral("IdUsuario")]);
        const QString password = Mycol.text(QStringLiteral("strPassword"));
        // Read before anything is written, so a Null rights value stops the change with the old
        // password still in place. An unknown code gives empty rights, and the UPDATE below then
        // matches no row.
        const QString guardados = getPermisos(codigo);
        // "1100" becomes "1101" and "0020" becomes "001" + "0" = "0010". With a last character of
        // 0 or 1 the results are exactly the three codes comprobarLogon bars from the legacy
        // logon, so both lists must be changed together.
        const QString nuevos = guardados.startsWith(QLatin1Char('1'))
                                   ? QStringLiteral("1101")
                                   : QStringLiteral("001") + guardados.trimmed().right(1);
        return ejecutar(QStringLiteral("UPDATE Usuarios SET Pasword = ?, Permisos = ? WHERE CodUsuario = ?"),
                        {password.isEmpty() ? QStringLiteral("") : PasswordHash::hash(password), nuevos, codigo}, true);
    });
}

QString CUsuariosDB::getPermisos(const QString& CodUsuario)
{
    return fuenteRecibida("CUsuariosDB.getPermisos", [&] {
        Recordset rs = consulta(QStringLiteral("SELECT Permisos AS strPermisos FROM Usuarios WHERE CodUsuario = ?"),
                                {texto(CodUsuario)});
        if (rs.isNull() || rs.Eof())
            return QString();
        const QVariant permisos = rs.value(QStringLiteral("strPermisos"));
        // Null is kept apart from a missing row: read as "", it would let UpdatePswUsuario write
        // "001" over rights nobody could read.
        if (Valor::EsNulo(permisos))
            throw Failure(94, QStringLiteral("CUsuariosDB.getPermisos"), QStringLiteral("Uso no válido de Null"));
        return permisos.toString();
    });
}

Recordset CUsuariosDB::getCuentas(qint32 IdUsuario)
{
    return fuenteRecibida("CUsuariosDB.getCuentas", [&] {
        // Sorting by company first keeps the accounts of one company next to each other.
        return consulta(QStringLiteral("SELECT Idordenante AS strIdordenante, IdCuenta AS strCuentas "
                                       "FROM Cuentas_ordenantes_Usuarios WHERE IdUsuario = ? "
                                       "ORDER BY Idordenante, IdCuenta"),
                        {IdUsuario});
    });
}
