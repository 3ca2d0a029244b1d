#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class fpSpread;

/// The send history as the history window and the remittance lists read it:
/// the send files that carried one remittance of the run's company, and
/// whether it was sent. Another company's remittance has none here.
///
///     CHistoricosCtrl().LoadSpreadHistorico(sprHistorico, dblRemesa, "01/12/2026", "31/12/2026");
///     const bool enviada = CHistoricosCtrl().TieneHistoricos(dblRemesa);
class CHistoricosCtrl {
public:
    /// One send file: the path of its history copy (where a marked send's
    /// copy kept under its temporary name is) and its generation day in the
    /// run's date format.
    struct Fila {
        QString archivo;
        QString fecha;
    };

    /// The mark beside the history copy `copia` of a send recorded whose
    /// send file could not be given its name after a crash.
    static QString marcaSinEnvio(const QString& copia);
    /// Whether the send of the history copy `copia` (as a row stores it, or
    /// as the list shows a marked send's copy) has no send file.
    static bool sinFicheroEnvio(const QString& copia);
    /// Where the history copy a row names as `guardada` is now: a send
    /// marked as having no send file whose copy is missing there and was
    /// kept under its temporary name, there; else there while its folder is;
    /// else, the installation moved since, the file of that name in the
    /// history folder, when it is there.
    static QString rutaActual(const QString& guardada);

    /// The send files of `dblidremesa`, in the order read. With both dates
    /// given (texts in the run's date format) only those generated from
    /// `strFechaDesde` to `strFechaHasta`, both days included; with either
    /// empty, all of them. A date text that is not a date raises 13.
    std::vector<Fila> historicos(double dblidremesa, const QString& strFechaDesde, const QString& strFechaHasta);

    /// The grid emptied, then one row per send file: column 1 the path,
    /// column 2 the day. Always 0; failures are raised with the source
    /// "CHistoricosCtrl.LoadSpreadHistorico".
    qint16 LoadSpreadHistorico(fpSpread* sprHistorico, double dblidremesa, const QString& strFechaDesde,
                               const QString& strFechaHasta);

    /// True when at least one send file carried the remittance.
    bool TieneHistoricos(double dblidremesa);
};
