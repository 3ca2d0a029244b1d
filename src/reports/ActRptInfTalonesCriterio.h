#pragma once

#include "Importe.h"
#include "Informe.h"

/// Layout of the filtered-documents report: the documents of a document
/// query grouped by remittance type, then remittance, then document (each
/// document printed once), a subtotal after each type and the grand total
/// in the footer of the last page only; landscape.
class ActRptInfTalonesCriterio : public Informe {
public:
    ActRptInfTalonesCriterio();

    /// The sum of the printed documents, in cents, once the report has run.
    Importe total() const { return m_total; }

protected:
    void ReportStart() override;
    void FetchData(Registro& r) override;

private:
    Importe m_total;
};
