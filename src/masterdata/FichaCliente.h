#pragma once

#include "Coleccion.h"

#include <QString>

#include <optional>

/// The customer window's save without a window: what the panel holds, the
/// checks of the save in the clerk's order, the customer record and the
/// writes of the customer, its account and the account's IBAN.
class FichaCliente {
public:
    /// "GENERICO" or "GENÉRICO", blanks and case aside.
    static bool EsGenerico(const QString& codigo);

    /// The edit panel and the window's four flags.
    struct Panel {
        QString clave, nombre, referencia, telefono, movil, email;
        QString entidad, oficina, dc, numero, iban;
        QString numCta;  ///< the selected account as the grid shows it ("" none)
        QString ibanCta; ///< the selected account's stored IBAN
        bool altaCliente = false;
        bool altaCuenta = false;
        bool cuenta = false;
        bool modificado = false;

        /// The four parts trimmed and joined: 20 digits.
        QString CuentaPanel() const;
        /// The same joined by the middle dot, as the grid shows it.
        QString CuentaMostrada() const;
        /// The IBAN the account is stored with: the one typed, in upper
        /// case, or the one the panel's account gives when none was typed.
        QString IbanCuenta() const;
        /// The selected account's 20 digits.
        QString CuentaGuardada() const;
    };

    enum class Foco { Ninguno, Clave, Nombre, Entidad, IBAN, Email };
    struct Rechazo {
        QString texto; ///< "" : nothing to save, no message
        Foco foco = Foco::Ninguno;
    };

    /// The checks before the "already exists" question; may switch the
    /// account part off (`cuenta`) when all its boxes are blank. None when
    /// the save may go on.
    static std::optional<Rechazo> Validar(Panel& p);
    /// The record builder's checks: a code, a valid e-mail.
    static std::optional<Rechazo> ValidarRegistro(const Panel& p);
    /// `colCliente` of the panel.
    static Coleccion ColCliente(const Panel& p);

    /// Writes, in one transaction, the customer (when `modificado`), then the
    /// account (when `cuenta`): a changed number of the selected account, or a
    /// new account, unless the customer already has that number (its row then
    /// takes the IBAN), and its IBAN (`IbanCuenta`). Nothing stays written
    /// when a write fails.
    static void Grabar(const Panel& p);
};
