#pragma once

#include <QString>
#include <QtGlobal>

/// The main window's memory of the last successful search over its grids,
/// which "Buscar siguiente" (F3) repeats.
struct EstadoBusqueda {
    /// Text of the last successful search (amounts normalised); "" = none.
    QString strBusqueda;
    /// Grid column of that search; 0 = none.
    qint16 ColElegida = 0;
    /// Row of the last hit in the remittance grid and in the document grid.
    qint32 lngRowSelRem = 0;
    qint32 lngRowSelOrd = 0;
};
