#pragma once

#include "Informe.h"

/// Layout of the documents report: one group per remittance with its
/// header data, one line per document, the count and the sum of the group's
/// stored amounts in its footer and a page break after every remittance but
/// the last; landscape.
class ActRptTalones : public Informe {
public:
    ActRptTalones();

protected:
    void DataInitialize() override;
    void FetchData(Registro& r) override;
};
