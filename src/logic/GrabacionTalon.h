#pragma once

#include "ImagenesDocumento.h"
#include "LineaReferencia.h"

#include <QList>
#include <QString>

class QWidget;

/// Stores a checked document of the cheque-entry window: its customer, the
/// customer's account, the document row, its reference lines, its scans as
/// the image row and the image name, in one transaction. Only once that is
/// committed are the stored scans deleted and the auxiliary picture renamed;
/// a failure leaves the database as it was, the scans in their folder and
/// the window's document id as it was before the call.
class GrabacionTalon {
public:
    struct Entrada {
        /// Store the scans of the read (or of failed read `idErr`).
        bool conImagenes = false;
        QString carpeta;
        /// The entity and number boxes as they stand.
        QString entidad;
        QString numDoc;
        int idErr = 0;
        QList<LineaReferencia> referencias;
    };

    /// The stored document's id. Raises the failure that stopped the store.
    static double grabar(QWidget* frm, const Entrada& e);
};
