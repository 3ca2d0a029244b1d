#pragma once

#include "CriteriosConsulta.h"

#include <QString>

#include <functional>

class Informe;
class QWidget;

/// The class through which the program prints. Each operation builds its
/// report's query (bound values, read through the program's open
/// connection), fills a fresh layout with it, sets orientation, title and
/// captions, lays out the pages and shows them in the modal print preview
/// (VistaPreviaInforme, through Ventanas::modal), from which the user prints
/// or closes. The layout lives for the one call, so nothing of one report
/// reaches the next.
///
/// Every operation returns 0 or false, also after a successful print: a
/// failure reaches the caller only as a raised Failure, with the number and
/// description it had and the source " CInformes.<operation> ". The class
/// shows no message box of its own; no preview or layout is left behind.
///
///     CInformes informes(this);
///     informes.InfRemesasEnvio(QStringLiteral("Pdte. Envío"));
///     informes.InfRemesasEnvio(QStringLiteral("Por fecha"), QStringLiteral("12/12/2026"));
///
/// A window with a layout of its own shows it the same way:
/// `CInformes::mostrar(informe, this)` after `informe.Run()`.
class CInformes {
public:
    /// `padre`: the window the preview opens over.
    explicit CInformes(QWidget* padre = nullptr) : m_padre(padre) {}

    /// The company's remittances still to send (any `strTipoRemesa` but
    /// "Por fecha"), or those carried by a send file generated on `strFecha`
    /// (a date in the workstation's date order, or ISO), one line each with
    /// the sum and count of its documents of state 1.
    bool InfRemesasEnvio(const QString& strTipoRemesa, const QString& strFecha = QString());

    /// The run company's documents matching `criterios` (the document
    /// query's structured criteria): exactly the rows of the query window's
    /// grid, grouped by type and remittance, each document once, with the
    /// type subtotals and the grand total summed from the stored cents.
    /// `strDescFiltro` is the readable text of the criteria, printed in the
    /// page header.
    bool InfTalonesCriterio(const QList<CriterioConsulta>& criterios, const QString& strDescFiltro);

    /// Shows a report that has run in the modal preview over `padre`.
    static void mostrar(const Informe& informe, QWidget* padre);

    /// Today's date in the run's date format, as the page headers print it.
    static QString fechaHoy();

private:
    QWidget* m_padre = nullptr;
};
