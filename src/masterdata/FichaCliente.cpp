/*
 * Checks the customer panel and writes it. Validar and ValidarRegistro give back a refusal with
 * its text and focus, or nothing when the save may go on, and Grabar then does the writes. An
 * account counts as renumbered when the four boxes, joined with the middle dot, differ from the
 * account selected in the grid. Validar may clear the panel's cuenta flag and Grabar reads it, so
 * both need the same Panel, Validar first.
 */
#include "FichaCliente.h"

#include "CClientesCtrl.h"
#include "DigitosControl.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "TransaccionBD.h"

#include <QRegularExpression>

namespace {

// Has to be the separator used in numCta: with another character, every selected account would
// look renumbered to Validar and Grabar.
const QChar kPunto(0x00B7);

bool soloCeros(const QString& cuenta)
{
    // An empty text also counts as all zeros; Validar has checked the lengths of the parts before
    // it asks.
    for (const QChar c : cuenta)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace

bool FichaCliente::EsGenerico(const QString& codigo)
{
    const QString c = codigo.trimmed().toUpper();
    return c == QLatin1String("GENERICO") || c == QStringLiteral("GENÉRICO");
}

QString FichaCliente::Panel::CuentaPanel() const
{
    return entidad.trimmed() + oficina.trimmed() + dc.trimmed() + numero.trimmed();
}

QString FichaCliente::Panel::CuentaMostrada() const
{
    // With the four boxes blank this gives three dots, not an empty text, so it never equals an
    // empty numCta.
    return entidad.trimmed() + kPunto + oficina.trimmed() + kPunto + dc.trimmed() + kPunto + numero.trimmed();
}

QString FichaCliente::Panel::IbanCuenta() const
{
    const QString tecleado = iban.trimmed().toUpper();
    const QString digitos = CuentaPanel();
    static const QRegularExpression veinteCifras(QStringLiteral("^[0-9]{20}$"));
    // An account left without its IBAN gets the one its number gives, as
    // the cheque entry gives it for the same account.
    if (tecleado.isEmpty() && veinteCifras.match(digitos).hasMatch())
        return Globals::strDigitosIBAN(digitos);
    return tecleado;
}

QString FichaCliente::Panel::CuentaGuardada() const
{
    return TextoCuenta::sinSeparadores(numCta.trimmed());
}

std::optional<FichaCliente::Rechazo> FichaCliente::Validar(Panel& p)
{
    if (p.altaCliente && p.clave.trimmed().isEmpty())
        return Rechazo{LoadResString(10100), Foco::Clave};
    if (p.altaCliente && p.nombre.trimmed().isEmpty())
        return Rechazo{LoadResString(10111), Foco::Nombre};
    // Renumbering a selected account that has cheques is refused. The boxes already hold the new
    // number, so the account is looked up by the old one, from numCta. The test comes before the
    // format checks and does not depend on cuenta, so blanking the boxes of such an account is
    // refused too.
    if (!p.numCta.isEmpty() && p.CuentaMostrada() != p.numCta.trimmed()) {
        CClientesCtrl ctrl;
        if (ctrl.TieneTalonesCuenta(ctrl.GetIdCuenta(p.clave.trimmed(), p.CuentaGuardada())))
            return Rechazo{LoadResString(11360) + QLatin1Char('\r') + LoadResString(11361), Foco::Ninguno};
    }
    // The IBAN counts as a part: typed alone it leads into the checks below and is refused there,
    // instead of passing as a blank account.
    const bool algunaParte = !p.entidad.trimmed().isEmpty() || !p.oficina.trimmed().isEmpty()
                             || !p.dc.trimmed().isEmpty() || !p.numero.trimmed().isEmpty()
                             || !p.iban.trimmed().isEmpty();
    if (p.cuenta && algunaParte) {
        const QString invalida = LoadResString(10108);
        const QString dc = p.dc.trimmed();
        // The lengths come first, so the check digits are only worked out from 4 + 4 and 10
        // characters.
        if (p.entidad.trimmed().size() != 4 || p.oficina.trimmed().size() != 4 || p.numero.trimmed().size() != 10
            || dc.size() != 2
            || Globals::strDigitosControl(p.entidad.trimmed() + p.oficina.trimmed(), p.numero.trimmed()) != dc
            // An account of zeros has check digits "00" and is no account.
            || soloCeros(p.CuentaPanel()))
            return Rechazo{invalida, Foco::Entidad};
        const QString iban = p.iban.trimmed();
        // The IBAN box holds just the four leading characters, compared without regard to case
        // with those the account gives. A blank box passes, because IbanCuenta supplies them at
        // the save.
        if (!iban.isEmpty() && (iban.size() != 4 || iban.toUpper() != Globals::strDigitosIBAN(p.CuentaPanel())))
            return Rechazo{LoadResString(11335), Foco::IBAN};
        return std::nullopt;
    }
    if (p.cuenta) {
        // A blank account part: the save leaves the accounts alone.
        p.cuenta = false;
        return std::nullopt;
    }
    if (p.modificado)
        return std::nullopt;
    return Rechazo{QString(), Foco::Ninguno};
}

std::optional<FichaCliente::Rechazo> FichaCliente::ValidarRegistro(const Panel& p)
{
    if (p.clave.trimmed().isEmpty())
        return Rechazo{LoadResString(10100), Foco::Clave};
    if (!p.email.trimmed().isEmpty() && !Globals::blnValidarEmail(p.email))
        return Rechazo{LoadResString(11231), Foco::Email};
    return std::nullopt;
}

Coleccion FichaCliente::ColCliente(const Panel& p)
{
    Coleccion c;
    c.Add(p.clave.trimmed(), QStringLiteral("CodCliente"));
    c.Add(p.nombre.trimmed(), QStringLiteral("Nombre"));
    c.Add(p.referencia.trimmed(), QStringLiteral("Referencia"));
    c.Add(p.telefono.trimmed(), QStringLiteral("Telefono"));
    c.Add(p.movil.trimmed(), QStringLiteral("Movil"));
    c.Add(p.email.trimmed(), QStringLiteral("Email"));
    return c;
}

void FichaCliente::Grabar(const Panel& p)
{
    CClientesCtrl ctrl;
    TransaccionBD t;
    QString clave = p.clave.trimmed();
    if (p.modificado) {
        Coleccion col = ColCliente(p);
        ctrl.UpdateCliente(col);
        // Read back after UpdateCliente, so that the account below is filed under the code the
        // collection then holds.
        clave = col.text(QStringLiteral("CodCliente"));
    }
    if (p.cuenta) {
        const QString cuenta = p.CuentaPanel();
        const QString iban = p.IbanCuenta();
        Coleccion colCuenta;
        colCuenta.Add(clave, QStringLiteral("CodCliente"));
        colCuenta.Add(cuenta, QStringLiteral("Cuenta"));
        // Only a selected stored account is rewritten; every other case adds
        // the account unless the customer already has it.
        const bool existente = !p.altaCuenta && !p.altaCliente && !p.numCta.trimmed().isEmpty();
        // A new number the customer already has on another row means that
        // row: renumbering the selected one would list the account twice.
        const bool otraFila = existente && p.CuentaMostrada() != p.numCta.trimmed()
                              && ctrl.GetIdCuenta(clave, cuenta) != 0;
        if (existente && !otraFila) {
            // The stored row is found by its old number. This must precede the IBAN write, which
            // looks the row up by the new one.
            if (p.CuentaMostrada() != p.numCta.trimmed())
                ctrl.Updatecuenta(colCuenta, false, p.CuentaGuardada());
            if (iban != p.ibanCta.trimmed())
                ctrl.UpdateIBAN(iban, ctrl.GetIdCuenta(clave, cuenta));
        } else if (otraFila) {
            // A blank IBAN never overwrites the one the other row already has.
            if (!iban.isEmpty())
                ctrl.UpdateIBAN(iban, ctrl.GetIdCuenta(clave, cuenta));
        } else if (!p.entidad.trimmed().isEmpty() && !p.oficina.trimmed().isEmpty() && !p.dc.trimmed().isEmpty()
                   && !p.numero.trimmed().isEmpty()) {
            // The id is asked for again after the insert, since a new account has none before it.
            if (ctrl.GetIdCuenta(clave, cuenta) == 0)
                ctrl.Updatecuenta(colCuenta, true);
            if (!iban.isEmpty())
                ctrl.UpdateIBAN(iban, ctrl.GetIdCuenta(clave, cuenta));
        }
    }
    t.commit();
}
