#pragma once

#include "CriteriosConsulta.h"

#include <QString>

#include <functional>

class Informe;
class QWidget;
class fpSpread;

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

    /// The documents of the chosen remittances of type `strOperacion` (of
    /// every remittance of that type when `iTodas` is nonzero, else of the
    /// rows selected in `SprRemesas`, whose column 4 holds the id), by state:
    /// `iActivos` state 1, `iDesactivados` state 2, `iErroneos` state 3 (1
    /// wanted, 0 not); state 4 goes with any two of them or with the
    /// deactivated and erroneous ones. One remittance per page. Always 0.
    qint16 intGetInfTalonesRemesasActRpt(int iTodas, int iActivos, int iDesactivados, int iErroneos,
                                         fpSpread* SprRemesas, const QString& strOperacion);

    /// Every customer with its accounts (customers are shared by all
    /// companies), ordered by key (0), name (1) or account (2); any other
    /// value leaves the order to the engine. Always 0.
    qint16 InfClientesActRpt(int strOrden);

    /// The cover letter: one page per remittance of `strRemesas` (ids, each
    /// followed by "~"; a last id without its "~" counts too) of the
    /// company `strIdOrdenante`, which must be the run's company; the
    /// company account's four parts print as given; `strFechaEmision` is a
    /// date in the workstation's order; `strTipoProd` ("ZVT", "ZVN", "OET",
    /// "OEN") chooses the title and instructions. A piece of the list that
    /// is not a whole number raises 13. Always false.
    bool InformeCartaRpt(const QString& strRemesas, const QString& strIdOrdenante, const QString& strEnOrdenante,
                         const QString& strOfOrdenante, const QString& strDCOrdenante,
                         const QString& strCuentaOrdenante, const QString& strFechaEmision,
                         const QString& strTipoProd);

    /// The log lines of one import run (`strFecha`, a day in the run's date
    /// format, and the run number `intOrden`) of the run's company whose
    /// documents still exist, landscape, ordered by remittance, customer
    /// code and due date as the log viewer lists them. Always false.
    bool InfLogImportaciones(const QString& strFecha, qint16 intOrden);

    /// The ids of a cover letter's list: the pieces between "~", blanks
    /// trimmed, empty pieces skipped; a piece that is not a whole number
    /// raises 13.
    static QList<qint64> idsCarta(const QString& strRemesas);

    /// Shows a report that has run in the modal preview over `padre`.
    static void mostrar(const Informe& informe, QWidget* padre);

    /// Today's date in the run's date format, as the page headers print it.
    static QString fechaHoy();

private:
    QWidget* m_padre = nullptr;
};
