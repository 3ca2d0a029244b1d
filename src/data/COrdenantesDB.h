#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "Recordset.h"

#include <QString>

/// The companies (ordering parties, `Ordenantes`), their bank accounts
/// (`cuentas_ordenantes`) and which user may use which account
/// (`Cuentas_ordenantes_Usuarios`).
///
/// Records: `strCordenante` (strIdordenante, strNombre, strPlaza,
/// strLocalidad, strNumero, strRepresentante, strDomicilio; the
/// users-and-companies import passes only the first two) and `strCCuenta`
/// (strIdCuenta, strIdordenante, strAliasCuenta, strDescCuenta, IBAN).
/// Companies are always named by their id, never by their name.
class COrdenantesDB : public CDatosBase {
public:
    /// idordenante, Descripcion: the companies linked to the user id.
    Recordset GetordenanteUsuario(qint32 CodUsuario);
    /// strIdordenante of the companies with that name.
    Recordset GetIDordenante(const QString& strDescripcion);
    /// strNombre of the company.
    Recordset GetDescOrdenante(const QString& strIdOrdenante);
    /// strIdordenante, Descripcion of every company, by id.
    Recordset Getordenantes();
    /// True when the company has a remittance other than its SR bag.
    bool blnExiste_Asoc_ordenante_Remesa(const QString& strIdOrdenante);
    /// The company with its SR bag, account rights, accounts and user links,
    /// in one transaction.
    bool Deleteordenante(const QString& Idordenante);
    /// The company upsert of the send-file import: a new company (without
    /// its bag, made when first asked for), or the given items of an existing
    /// one; then the logged-on user's link and the account with his right.
    /// True when an account statement wrote its row.
    bool UpdateordenanteImport(const Coleccion& strCordenante);
    /// The company save of the company window (full record) and of the
    /// users-and-companies import (two items, Importada 1). A new company
    /// gets its SR bag in the same transaction. False when no row was written.
    bool Updateordenante(const Coleccion& strCordenante);
    bool Existeordenante(const QString& Idordenante);
    /// strIdordenante, strNombre, strPlaza, strNumero, strNombreRepresentante,
    /// strDomicilioRepresentante, intImportada, strLocalidad.
    Recordset GetDatosordenante(const QString& Idordenante);
    /// GetDatosordenante's columns plus IBAN, IdCuenta, alias, descripcion of
    /// the account `strCuenta` as the combo shows it (with separators).
    Recordset Getordenante(const QString& Idordenante, const QString& strCuenta);

    /// IdCuenta, alias, descripcion, Iban.
    Recordset GetCuentaordenante(const QString& strCuenta, const QString& strIdOrdenante);
    /// Idordenante, IdCuenta of the company's accounts (every company's for "").
    Recordset GetCuentasordenantes(const QString& strIdOrdenante = QString());
    /// The same, only the accounts the logged-on user may use.
    Recordset GetCuentasordenantesAsoc(const QString& strIdOrdenante = QString());
    /// Inserts the account and gives the user (`strusuario`, a user id as
    /// text; "" = the logged-on user) the right on it. False when no row was
    /// written.
    bool blninsertarCuenta(const Coleccion& strCCuenta, const QString& strusuario = QString());
    /// An account given a new number, in one transaction: the record's
    /// account is inserted, every user's right on `strCuentaAntigua` is
    /// carried over to it (and the logged-on user gets one), then the old
    /// account and its rights go. False, and nothing changed, when the new
    /// account could not be written.
    bool blnRenumerarCuenta(const Coleccion& strCCuenta, const QString& strCuentaAntigua);
    /// The account's rights of every user, then the account.
    bool blnDeleteCuenta(const QString& strIdCuenta, const QString& strIdOrdenante);
    /// -1 when the company has the account, else 0.
    qint16 Existe_Cuenta_ordenante(const QString& IdCuenta, const QString& Idordenante);
    /// Alias, description and IBAN of the account, and the user's right.
    bool blnModificarCuenta(const Coleccion& strCCuenta, const QString& strusuario = QString());
    /// Alias and description of the account, and the user's right.
    bool blnmodif_DescyAlias_Cuenta(const Coleccion& strCCuenta, const QString& strusuario = QString());
    qint32 Count_Cuentas_ordenante(const QString& Idordenante);
    bool ExisteAsociacionUsuarioCuenta(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta);
    /// Gives the user the right on the account; false when he had it.
    bool UpdateAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta);
    /// The user's right on the account, or on every account of the company
    /// when `IdCuenta` is empty.
    bool DeleteAsociacion(qint32 IdUsuario, const QString& Idordenante, const QString& IdCuenta = QString());

private:
    bool escribirCuenta(const QString& sql, const QVariantList& valores, const Coleccion& strCCuenta,
                        const QString& strusuario);
};
