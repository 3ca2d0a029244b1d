#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "Recordset.h"

#include <QString>

/// The users (`Usuarios`) and their links to companies (`Ordenantes_Usuarios`).
///
/// Passwords are kept as salted hashes (PasswordHash). The logon still
/// recognises a stored value that is not a hash yet (either of the two old
/// encodings) and then replaces it by the hash of the typed password. A user
/// without a password has Null or "" in `Pasword`: the logon admits him with
/// an empty password, and getUsuario shows the empty `strPassword`, so the
/// caller can make him choose one.
///
/// Records: `Mycol` (strCodUsuario, strNombre for the import; IdUsuario,
/// strCodUsuario, strPassword, strNombre, strPermisos, strActivo from the
/// user window) and `colAsoc` (IdUsuario, Idordenante). A `strPassword`
/// item is the password as typed; the class stores its hash.
class CUsuariosDB : public CDatosBase {
public:
    /// Saves a user. Two items (import): a new code gets rights "0010", no
    /// password and is active; an existing one gets only its name. Full
    /// record: a new code is inserted with rights "001" and the last rights
    /// character; an existing user (found by `IdUsuario`, else by code) keeps
    /// his first three rights characters, may get a new code, and keeps his
    /// password when `strPassword` is empty. False when no row was written
    /// (e.g. the new code belongs to another user).
    bool UpdateUsuario(Coleccion Mycol);
    /// lngIdUsuario, strCodUsuario, strPassword, strNombre, strPermisos, strActivo.
    Recordset getUsuario(qint32 IdUsuario);
    /// Every user by name: intIdUsuario, strCodUsuario, strPassword, strNombre, strPermisos, strActivo.
    Recordset GetUsuarios();
    /// The users linked to the company id `strEmpresa`, by name; columns as GetUsuarios.
    Recordset GetUsuariosAsoc(const QString& strEmpresa);
    /// The user with his account rights and company links, in one transaction.
    bool DeleteUsuario(qint32 IdUsuario);
    /// Logon: `strPassword` (typed) comes back in the current encoding. True
    /// when the code exists and the password matches its hash, or its value
    /// still stored in the current encoding (then upgraded to a hash); an
    /// empty password matches only a user without one. Sets glngIdUsuario.
    /// Does not test `Activo`.
    bool blnLogonDB(const QString& strNombre, QString& strPassword);
    /// Logon against a value stored in the legacy encoding (`strPassword`
    /// comes back so encoded); refused for the rights "0010", "0011" and
    /// "1101". A success upgrades the value to a hash and sets glngIdUsuario;
    /// the caller then makes the user choose a new password.
    bool blnLogonOldDB(const QString& strNombre, QString& strPassword);
    /// IdUsuario of the code; 0 when none.
    qint32 getIdUsuario(const QString& strCodigo);
    /// Activo := -1 or 0; true once run.
    bool CambiaEstado(qint32 lngUsuario, bool blnEstado);
    bool ExisteUsuario(const QString& strusuario);
    /// One row, `cuenta`: the number of system administrators.
    Recordset Count_Admin();
    /// Links a user to a company; a link that exists stays the only one.
    bool AsociarUsuario_Empresa(const Coleccion& colAsoc);
    bool DesasociarUsuario_Empresa(const Coleccion& colAsoc);
    /// Name of the user whose id is written in `strIdUsuario`; "" when none
    /// or Null. A text that is not a whole number fails with 13.
    QString getDescUsuario(const QString& strIdUsuario);
    /// True when the user is linked to the company with id `strIdOrdenante`.
    bool blnEmpresaAsociadaAUsuario(const QString& strIdOrdenante, qint32 lngIdUsuario);
    /// Password change of the user whose CODE is the item `IdUsuario`:
    /// stores the hash of `strPassword` ("" stays "") and rewrites the rights
    /// ("1101" for a system administrator, else "001" and the last character).
    bool UpdatePswUsuario(Coleccion Mycol);
    /// Rights of the code; "" when none. A Null rights value fails with 94.
    QString getPermisos(const QString& CodUsuario);
    /// The company accounts the user may use (`Cuentas_ordenantes_Usuarios`),
    /// by company and account: strIdordenante, strCuentas (20 digits).
    Recordset getCuentas(qint32 IdUsuario);

private:
    bool comprobarLogon(const QString& codigo, const QString& tecleada, const QString& codificada, bool legado);
};
