#pragma once

#include <QString>

#include <optional>

/// The rules of the company-account window without a window: which buttons
/// a loaded view and a panel state leave enabled, and the delete of one
/// company account.
class CuentasEmpresa {
public:
    /// The four association buttons once a view is loaded.
    struct Asociacion {
        bool asociar = false;
        bool asocTodos = false;
        bool desasociar = false;
        bool desasocTodos = false;
        bool operator==(const Asociacion&) const = default;
    };
    /// With rows, the view of the user's accounts offers the unlinks, the
    /// view of all accounts the links; an empty grid offers none.
    static Asociacion BotonesAsociacion(bool hayFilas, bool vistaAsociadas);

    /// What the panel's buttons become; an empty value leaves that button
    /// as it is.
    struct Panel {
        bool vaciar = false;
        std::optional<bool> aceptar;
        std::optional<bool> alta;
        std::optional<bool> baja;
        bool operator==(const Panel&) const = default;
    };
    /// `empresaMostrada` is the company the window shows, `empresa` the
    /// run's company.
    static Panel BotonesPanel(bool hayFilas, const QString& empresaMostrada, const QString& empresa);

    enum class Baja { Eliminada, UnicaCuenta, NoExiste };
    /// Deletes the company's account `cuenta` (20 digits) with every user's
    /// link to it, in one transaction; the company's last account stays.
    /// Failures are raised with the source "CuentasEmpresa.EliminarCuenta".
    static Baja EliminarCuenta(const QString& cuenta, const QString& empresa);
};
