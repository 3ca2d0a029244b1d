#pragma once

#include "Informe.h"

/// Layout of the import-log report: one line per log line of one import run
/// (remittance, customer code and account, due date, amount, incident),
/// landscape, with the run's day and number and "Página: N de M" in the page
/// header; no groups and no totals.
class ActiveReport1 : public Informe {
public:
    ActiveReport1();

protected:
    void FetchData(Registro& r) override;
};
