#pragma once

#include <QString>

/// One reference (invoice) line of a document as the entry window's
/// reference grid holds it: invoice number (column 1), description (2) and
/// amount (3, written with the run's separators, "" for none).
struct LineaReferencia {
    QString numFact;
    QString concepto;
    QString importe;

    bool operator==(const LineaReferencia&) const = default;
};
