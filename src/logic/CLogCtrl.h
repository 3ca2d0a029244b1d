#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class QComboBox;
class fpSpread;

/// The import log of the run's company as its viewer reads it: the days
/// with log lines, the runs of a day, the lines of one run and the delete of
/// a run. Every list and the delete stay inside the run's company.
///
///     CLogCtrl log;
///     log.LoadComboFechaImp(cboFecha);
///     log.LoadComboOrdenImp(cboOrden, cboFecha->currentText());
///     log.LoadLineasImp(sprImporLog, cboFecha->currentText(), 1);
class CLogCtrl {
public:
    /// One grid line: remittance, customer code, account (EEEE-OOOO-DD-N…),
    /// due date, amount "#,##0.00", incident text.
    using Linea = std::array<QString, 6>;

    /// The company's days with log lines, oldest first, each in the run's
    /// date format; the run combo "cboOrden" of the same window is emptied
    /// too. No item is left selected. Always 0.
    qint16 LoadComboFechaImp(QComboBox* ComboFechas);
    /// Adds the company's runs of `strFecha` (a day as the day combo shows
    /// it), ascending, to `ComboOrden` without emptying it. Always 0.
    qint16 LoadComboOrdenImp(QComboBox* ComboOrden, const QString& strFecha);
    /// The company's lines of one run, in the report's order.
    std::vector<Linea> lineas(const QString& strFecha, qint32 intOrden);
    /// The grid emptied and filled with `lineas`. Always 0.
    qint16 LoadLineasImp(fpSpread* SprLog, const QString& strFecha, qint32 intOrden);
    /// Deletes the company's log lines of that day and run (another
    /// company's lines of the same run number stay); documents and
    /// remittances are untouched. True once the delete has run.
    bool DeleteLog(const QString& strFecha, qint32 lngOrden);

    /// An account of exactly 20 characters as EEEE-OOOO-DD-NNNNNNNNNN; any
    /// other text as it is.
    static QString cuentaGuiones(const QString& cuenta);
};
