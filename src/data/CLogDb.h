#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "Recordset.h"

#include <QString>

/// Data class of the import log `LogImportaciones`: the incident lines of
/// the imports of send files, numbered in runs per day (from 1) and lines
/// per run (from 0).
///
/// Record `colImporLog`: idTalon, Orden, idRemesa, Descripcion. A date given
/// as text is read in the workstation's order; an impossible one raises 13.
/// Lists and deletes are limited to the run's company `gstrIdOrdenante`.
/// Failures are raised with the source "CLogDb.<member>".
class CLogDb : public CDatosBase {
public:
    /// Writes one line of today's run `Orden` at its next position. -1.
    qint16 InsertLog(const Coleccion& colImporLog);
    /// strFechaImportacion: the days with lines of the company, oldest first.
    Recordset GetDistintImportacionesFecha();
    /// intOrden: the company's runs of that day, in order.
    Recordset GetDistintImportacionesOrden(const QString& strFecha);
    /// strDescRemesa, strIdcliente, strCuenta, strFechaVto, dblImporte
    /// (euros), strDescLog: the lines of one run of the company.
    Recordset GetLog(const QString& strFecha, qint32 intOrden);
    bool DeleteLogRemesa(double dblidremesa);
    /// Deletes the company's lines of one run.
    bool DeleteLog(const QString& strFecha, qint32 lngOrden);
    /// The number of a new run of that day, from 1.
    qint32 GetUltimoOrden(const QString& strFecha);
    /// The position of a new line of that run, from 0.
    qint32 GetUltimaPosicion(const QString& strFecha, qint32 intOrden);
};
