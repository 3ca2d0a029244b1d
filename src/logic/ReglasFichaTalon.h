#pragma once

#include "Importe.h"

#include <QString>
#include <QStringList>

/// The decisions of the cheque-entry window's boxes and side panels that
/// need no window: what the entity box does with four characters, when an
/// account is complete and how its IBAN reads, whether a customer's account
/// fits the remittance, what accepting the customer-choice panel does, and
/// the sum of the reference lines. The window reads its controls, asks here
/// and acts on the answer.
namespace ReglasFichaTalon {

/// The own bank's entity code.
inline const QString kEntidadPropia = QStringLiteral("9163");

/// "ZVN" or "ZVT": the own bank's remittances.
bool esZelvarone(const QString& tipoRemesa);
/// "OEN" or "OET": other banks' remittances.
bool esOtrasEntidades(const QString& tipoRemesa);

/// What the entity box's change does, first case that holds.
enum class Entidad {
    RechazoOtrasEntidades, ///< text 11339: the own bank in an other-banks remittance
    RechazoZelvarone,      ///< text 11338: another bank in an own-bank remittance
    NombreBanco,           ///< show the bank's name
    NombreBancoYBloquear,  ///< show the bank's name and lock the box
    SinNombre,             ///< fewer than four characters: no bank name
    Nada,                  ///< a refusal while the window loads: nothing
};
/// The entity rule for the box's text `texto` in a remittance of type
/// `tipoRemesa`. While the window loads nothing is refused: a refusal then
/// does nothing at all.
Entidad reglaEntidad(const QString& tipoRemesa, const QString& texto, bool cargando);
/// The text id of a refusal (11339, 11338); 0 for the others.
int textoRechazo(Entidad regla);

/// The four boxes trimmed are 4, 4, 2 and 10 characters long and the check
/// digits are right.
bool blnCuentaCompleta(const QString& entidad, const QString& oficina, const QString& dc, const QString& numero);

/// The IBAN labels: "ES" and the check digits (only when the boxes hold 4,
/// 4, 2 and 10 digits), then the account in groups of four.
struct LineasIBAN {
    QString iban;
    QString grupo[5];
    bool ibanCalculado = false;
};
LineasIBAN lineasIBAN(const QString& entidad, const QString& oficina, const QString& dc, const QString& numero);

/// The account boxes are at the remittance's preset: all blank in an
/// other-banks remittance, "9163" and three blanks in an own-bank one;
/// never in the bag ("SR").
bool blnCuentaEnPreset(const QString& tipoRemesa, const QString& entidad, const QString& oficina, const QString& dc,
                       const QString& numero);
/// A customer whose accounts are of kind `tipoCuentaCliente` ("ZV", "OE",
/// "") fits the remittance: "ZV" in an own-bank one, "OE" in an other-banks
/// one, never in the bag.
bool blnTipoCoincide(const QString& tipoRemesa, const QString& tipoCuentaCliente);

/// What accepting the customer-choice panel does in one of its outcomes.
struct AccionCliente {
    /// Text id of the refusal box (11358, 11359): the panel stays open.
    int rechazo = 0;
    /// Take the chosen account too (an empty choice empties the boxes).
    bool conCuenta = false;
    /// Unlock the entity box.
    bool desbloquearEntidad = false;
    /// Put the focus on the amount box.
    bool focoImporte = false;
};
/// Whether to ask the replace question and what each answer does; without
/// the question `siSi` applies.
struct DecisionCliente {
    bool preguntar = false;
    AccionCliente siNo;
    AccionCliente siSi;
};
/// The accept table of the customer-choice panel: the layout (`soloCliente`
/// for the customer-only one), the chosen account as the panel shows it
/// ("9163·0001·…"), the remittance type and the four account boxes.
DecisionCliente aceptarCliente(bool soloCliente, const QString& elegida, const QString& tipoRemesa,
                               const QString& entidad, const QString& oficina, const QString& dc,
                               const QString& numero);

/// The sum of the reference lines' amounts in cents, each text read under
/// the run's separators; a blank amount counts as 0 and so does one that is
/// not an amount.
Importe totalReferencias(const QStringList& importes);

/// The reference amount box is full when a refused key arrives: the decimal
/// separator at position 10, two decimals typed, or ten integer digits
/// without a separator.
bool blnImporteReferenciaLleno(const QString& texto, const QString& separador);

} // namespace ReglasFichaTalon
