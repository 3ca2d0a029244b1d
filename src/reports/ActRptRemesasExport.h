#pragma once

#include "Informe.h"

/// Layout of the remittances-to-send report: one line per remittance with
/// its type label, description, the sum and the number of its active
/// documents; portrait, page N of M in the footer.
class ActRptRemesasExport : public Informe {
public:
    ActRptRemesasExport();

protected:
    void FetchData(Registro& r) override;
};
