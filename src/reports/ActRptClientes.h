#pragma once

#include "Informe.h"

/// Layout of the customers report: one line per customer account, the key
/// and name only on the first of consecutive lines of one customer; portrait.
class ActRptClientes : public Informe {
public:
    ActRptClientes();

protected:
    void ReportStart() override;
    void DataInitialize() override;
    void FetchData(Registro& r) override;

private:
    bool m_primera = true;
    QVariant m_anterior;
};
