#pragma once

#include "Informe.h"

/// Layout of the cover letter: one letter per remittance, each on its own
/// page: the instructions of the remittance type, the company's office and
/// account, the count and sum of the remittance's active documents, their
/// list and the closing text; portrait.
class ActRptCarta : public Informe {
public:
    ActRptCarta();

protected:
    void FetchData(Registro& r) override;
};
