#pragma once

#include "BaseDatos.h"
#include "Recordset.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>

/// The one holder of the open database. Every data class runs its statements
/// through the shared instance `gobjConexion`; the open database itself is
/// `gdbDatos`, which only this class sets.
///
/// Values always reach SQL through `?` and the overloads that take a list:
///     Recordset rs;
///     gobjConexion->openrecordset(rs, "SELECT Nombre AS strNombre FROM Clientes WHERE IdCliente = ?", {codigo});
///     gobjConexion->Execute("DELETE FROM Talones WHERE IdTalon = ?", {id});
///     bool escrito = gobjConexion->Execute("INSERT …", {…}, true);
///
/// Every member re-raises a failure with the same number and description and
/// its own source ("CConexion.OpenConnection", "CConexion.CloseConnection",
/// "CConexion.openrecordset", "CConexion.closerecordset", "CConexion.Execute").
class cConexion : public std::enable_shared_from_this<cConexion> {
public:
    /// Closes an open database first, then opens `strPath` with the key
    /// `gstrPasswordBD`. A failed open releases `gobjConexion` and raises.
    bool openConnection(const QString& strPath);
    /// Closes `gdbDatos`; true also when nothing was open. Refused (3246)
    /// while a transaction guard is open on it; openConnection too, then.
    bool closeConnection();

    /// Runs a SELECT into `adoResultado` (forward-only). With no database
    /// open it leaves `adoResultado` as it was and returns true. Every set is
    /// read-only: rows are changed through explicit statements, so
    /// `blnUpdate` is accepted for the callers that pass it and changes nothing.
    bool openrecordset(Recordset& adoResultado, const QString& strSql);
    bool openrecordset(Recordset& adoResultado, const QString& strSql, const QVariantList& valores,
                       bool blnUpdate = false);
    template <typename B>
        requires std::same_as<B, bool>
    bool openrecordset(Recordset& adoResultado, const QString& strSql, B blnUpdate)
    {
        return openrecordset(adoResultado, strSql, QVariantList(), blnUpdate);
    }

    /// Closes the set (ignoring any error) and makes it none; always true.
    bool closerecordset(Recordset& adoResultado);

    /// Runs one action statement. A row refused for a duplicate primary or
    /// unique key is no failure: it counts as 0 rows. Without
    /// `blnRecordsAffected` the result is always true; with it, true only
    /// when at least one row was changed. Every other engine error raises;
    /// with no database open it raises 91.
    bool Execute(const QString& strSql);
    bool Execute(const QString& strSql, const QVariantList& valores, bool blnRecordsAffected = false);
    template <typename B>
        requires std::same_as<B, bool>
    bool Execute(const QString& strSql, B blnRecordsAffected)
    {
        return Execute(strSql, QVariantList(), blnRecordsAffected);
    }

private:
    bool OpenDatabaseAccess(const QString& strPath);
};

/// The shared `gobjConexion`: created on first use (`gobjConexion->…`),
/// released with `gobjConexion.Liberar()` (after the exit compaction, and by
/// a failed open); the next use then creates a fresh object. Releasing it
/// does not close `gdbDatos`: call closeConnection first.
class ConexionCompartida {
public:
    cConexion* operator->() { return &objeto(); }
    cConexion& operator*() { return objeto(); }
    cConexion& objeto();
    void Liberar();
    /// True while an object exists (it is not created by asking).
    bool creada() const { return m_objeto != nullptr; }

private:
    std::shared_ptr<cConexion> m_objeto;
};

extern ConexionCompartida gobjConexion;
/// The open database of the run, or none. Set only by cConexion.
extern std::unique_ptr<BaseDatos> gdbDatos;
