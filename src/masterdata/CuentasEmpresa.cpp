/*
 * Decides which buttons are offered for a company's accounts and deletes an account as long as the
 * company keeps another. The two button rules depend on their arguments alone, while
 * EliminarCuenta works on the database inside a transaction.
 */
#include "CuentasEmpresa.h"

#include "COrdenantesDB.h"
#include "Failure.h"
#include "TransaccionBD.h"

CuentasEmpresa::Asociacion CuentasEmpresa::BotonesAsociacion(bool hayFilas, bool vistaAsociadas)
{
    if (!hayFilas)
        return {};
    if (vistaAsociadas)
        return {false, false, true, true};
    return {true, true, false, false};
}

CuentasEmpresa::Panel CuentasEmpresa::BotonesPanel(bool hayFilas, const QString& empresaMostrada,
                                                   const QString& empresa)
{
    if (!hayFilas)
        return {true, true, std::nullopt, false};
    if (empresaMostrada == empresa)
        return {false, true, true, true};
    if (empresaMostrada.isEmpty())
        return {false, true, false, false};
    // Reached when there are rows and they belong to another, named company.
    return {};
}

CuentasEmpresa::Baja CuentasEmpresa::EliminarCuenta(const QString& cuenta, const QString& empresa)
{
    return withSource("CuentasEmpresa.EliminarCuenta", [&] {
        COrdenantesDB db;
        // The checks and the delete under one write lock: another workstation
        // cannot take the second-last account in between.
        TransaccionBD t;
        // Asked before the count, so an unknown account is reported as such even for a company
        // with a single account.
        if (db.Existe_Cuenta_ordenante(cuenta, empresa) == 0)
            return Baja::NoExiste;
        // With two accounts the delete goes on and one remains; with one it stops here.
        if (db.Count_Cuentas_ordenante(empresa) < 2)
            return Baja::UnicaCuenta;
        if (!db.blnDeleteCuenta(cuenta, empresa))
            return Baja::NoExiste;
        // Reached only after a successful delete; the early returns above leave without a commit.
        t.commit();
        return Baja::Eliminada;
    });
}
