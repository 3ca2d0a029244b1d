#pragma once

#include <QDate>
#include <QString>

/// What the send-file export reaches of the window that runs it: the two
/// path boxes, the process-date picker, the incidence box, the progress bar
/// and a moment for the window's own events (its cancel button clears
/// `gblnContinuarExportacion`). The export window implements it over its
/// controls; tests hand in a recorder.
class ControlesExportacion {
public:
    virtual ~ControlesExportacion() = default;

    /// `TxtRutaExport` and `TxtRutaHist` show the two paths once named.
    virtual void mostrarRutas(const QString& strFicheroExport, const QString& strFicheroHistorico) = 0;
    /// The Value of `dtpFecha`: the process date of the send.
    virtual QDate fechaProceso() const = 0;
    /// Appends to the end of `txtIncidencias`.
    virtual void agregarIncidencias(const QString& texto) = 0;
    /// `ProgressBar1`, from 0 to 1000.
    virtual void fijarProgreso(int valor) = 0;
    /// Lets pending window events run; called once per remittance.
    virtual void procesarEventos() = 0;
};
