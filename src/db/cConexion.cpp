#include "cConexion.h"

#include "BloqueoPresencia.h"
#include "Failure.h"
#include "VariablesGlobales.h"

ConexionCompartida gobjConexion;
std::unique_ptr<BaseDatos> gdbDatos;

namespace {
// Held shared while the database is open, so upkeep elsewhere knows it is in use.
BloqueoPresencia gPresencia;
} // namespace

cConexion& ConexionCompartida::objeto()
{
    if (!m_objeto)
        m_objeto = std::make_shared<cConexion>();
    return *m_objeto;
}

void ConexionCompartida::Liberar()
{
    m_objeto.reset();
}

bool cConexion::openConnection(const QString& strPath)
{
    // A failed open releases gobjConexion, which may be this very object:
    // keep it alive until this member has finished.
    const std::shared_ptr<cConexion> vivo = weak_from_this().lock();
    return withSource("CConexion.OpenConnection", [&] {
        closeConnection();
        return OpenDatabaseAccess(strPath);
    });
}

bool cConexion::closeConnection()
{
    return withSource("CConexion.CloseConnection", [&] {
        // A guard still open would roll back on a database already gone.
        if (gdbDatos && gdbDatos->nivelesAbiertos() > 0)
            throw Failure(ErrBD::TransaccionAbierta, QStringLiteral("CConexion.CloseConnection"),
                          QStringLiteral("Operación no admitida en transacciones."));
        gdbDatos.reset();
        gPresencia.liberar();
        return true;
    });
}

bool cConexion::OpenDatabaseAccess(const QString& strPath)
{
    return withSource("CConexion.OpenDatabaseAccess", [&] {
        try {
            gdbDatos = BaseDatos::abrir(strPath, gstrPasswordBD);
            gPresencia.compartir(strPath);
        } catch (...) {
            gdbDatos.reset();
            gPresencia.liberar();
            gobjConexion.Liberar();
            throw;
        }
        return true;
    });
}

bool cConexion::openrecordset(Recordset& adoResultado, const QString& strSql)
{
    return openrecordset(adoResultado, strSql, QVariantList(), false);
}

bool cConexion::openrecordset(Recordset& adoResultado, const QString& strSql, const QVariantList& valores,
                              bool blnUpdate)
{
    Q_UNUSED(blnUpdate);
    return withSource("CConexion.openrecordset", [&] {
        if (gdbDatos)
            adoResultado = gdbDatos->consulta(strSql, valores);
        return true;
    });
}

bool cConexion::closerecordset(Recordset& adoResultado)
{
    return withSource("CConexion.closerecordset", [&] {
        try {
            if (adoResultado.abierto())
                adoResultado.Close();
        } catch (...) {
        }
        adoResultado = Recordset();
        return true;
    });
}

bool cConexion::Execute(const QString& strSql)
{
    return Execute(strSql, QVariantList(), false);
}

bool cConexion::Execute(const QString& strSql, const QVariantList& valores, bool blnRecordsAffected)
{
    return withSource("CConexion.Execute", [&] {
        if (!gdbDatos)
            throw Failure(ErrNum::ObjectNotSet, QStringLiteral("CConexion.Execute"),
                          QStringLiteral("Variable de objeto o de bloque With no establecida"));
        qint64 filas = 0;
        try {
            filas = gdbDatos->ejecutar(strSql, valores);
        } catch (const Failure& f) {
            // A refused duplicate is "no row written", which the clash retry
            // and the callers that test existence expect.
            if (f.number() != ErrNum::DuplicateKey)
                throw;
        }
        return blnRecordsAffected ? filas > 0 : true;
    });
}
