#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "Recordset.h"
#include "ReintentoClave.h"

#include <QStringList>

/// Data class of the send history: one `Historicos` row per send file and
/// one `Remesas_Historico` row per remittance it carried.
///
/// Record `colHistorico`: FechaGeneracion (the date of the send), Descripcion
/// (path of the history copy). Failures are raised with the source
/// "CHistoricosDB.<member>".
class CHistoricosDB : public CDatosBase {
public:
    /// Writes the send and its links to the run company's remittances in
    /// `strArrayRemesas`, all or none. An id that is not one of the
    /// company's remittances is left out and listed in `omitidas`; the others
    /// are still recorded. -1 when the send was written; 0 when nothing was
    /// (six clashing attempts, with the message; no remittance of the
    /// company).
    qint16 UpdateHistorico(const Coleccion& colHistorico, const QStringList& strArrayRemesas,
                           QStringList* omitidas = nullptr);
    /// lngIdHistorico, strFechaGeneracion, strDescripcion: the sends that
    /// carried the remittance.
    Recordset GetHistoricosRemesa(double dblidremesa);
    double GetMaxIdHistorico();

private:
    ReintentoClave m_updateHistorico{AvisosChoque::UpdateHistorico};
};
