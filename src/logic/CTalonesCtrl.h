#pragma once

#include "Coleccion.h"
#include "DocumentoExistente.h"
#include "FilaTalonRemesa.h"
#include "FilaValidacion.h"
#include "LineaReferencia.h"
#include "Recordset.h"
#include "TiposDocumento.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;
class fpSpread;

/// The rules and saves of cheques and promissory notes: validation of a
/// capture row and of a stored document, the entry window's and the bulk
/// capture's saves, showing a stored document, the rows of a remittance's
/// document grid and the small per-document services.
///
/// The class keeps no state. Its members are split over several files:
/// CTalonesCtrl.cpp (document services and look-ups),
/// CTalonesCtrlValidacion.cpp (the two validation fronts),
/// CTalonesCtrlFicha.cpp (entry-window record, saves and display) and
/// CTalonesCtrlRemesa.cpp (the document grid's rows) and
/// CTalonesCtrlReferencias.cpp (the entry window's reference grid).
///
/// Saves that write several rows (customer, account, IBAN, document,
/// reference lines) run in one transaction and report a save that wrote
/// nothing as a failure to save.
class CTalonesCtrl {
public:
    // Validation. --------------------------------------------------------------

    /**
     * Checks the capture-grid row `spr` by every rule, writes one line per
     * failed rule into its incidence column (16) and an empty customer as
     * "GENERICO" (or "" when the account failed). True when nothing failed.
     * With `blnSelColumn` the first failing rule's cell becomes active.
     */
    bool ValidarTalon(FilaValidacion& spr, const TiposDocumento& tipos, bool blnValidarTipo = true,
                      bool blnSelColumn = false, bool blnValidarCtanCltes = true);
    /// The same with the families as "82~90~" text.
    bool ValidarTalon(FilaValidacion& spr, const QString& strTiposDoc, bool blnValidarTipo = true,
                      bool blnSelColumn = false, bool blnValidarCtanCltes = true);
    /**
     * The silent check of a stored document given as the record CCC,
     * Cliente, Importe, FechaVto, IdTalon, NumDoc, CodDoc, DCNumDoc,
     * DCCodDoc, CobroTimbre. Writes nothing. A missing key is a failure.
     */
    bool ValidarTalonSinIncidencias(const Coleccion& colDatosTalon, const TiposDocumento& tipos,
                                    bool blnValidarTipo = true);
    bool ValidarTalonSinIncidencias(const Coleccion& colDatosTalon, const QString& strTiposDoc,
                                    bool blnValidarTipo = true);

    // Entry window. -------------------------------------------------------------

    /**
     * Saves the document shown in the entry window `frm`: its customer, the
     * customer's account and IBAN, the document row and, when `referencias`
     * is given, its reference lines, all or none. A new document's id is
     * written into lblCodTalon. False, with nothing written, when the
     * document could not be stored (key clashes exhausted, or the document
     * to update is not one of the company's).
     */
    bool GrabarTalon(QWidget* frm, const QList<LineaReferencia>* referencias = nullptr);
    /// The record `colTalon` of the document in the entry window.
    Coleccion ConstruirColTalon(QWidget* frm);
    /**
     * Loads stored document `dblIdTalon` into the entry window `frm`,
     * control by control in the order the window's handlers expect. Always
     * 0; an unknown id touches nothing. When the document has reference
     * lines they are put in `referencias` for the window's reference grid.
     */
    qint32 MostrarTalon(QWidget* frm, double dblIdTalon, QList<LineaReferencia>* referencias = nullptr);

    // Duplicates and the bulk save. -------------------------------------------

    /// The remittance (any company) holding an active document with that
    /// 20-digit account and number, other than `strNumTalon`. `existe` is
    /// the answer, also for a remittance without description; `descripcion`
    /// is the text the messages name.
    DocumentoExistente ExisteDocumento(const QString& strEntidad, const QString& strNumDoc,
                                       const QString& strNumTalon = QString());
    QString GetIBANCuenta(double dblIdCuenta);
    /// True, with the document's account and number, when it has an account.
    bool GetDatosUnicosTalon(double dblIdTalon, QString& strEntidad, QString& strNumDoc);
    /**
     * Stores one document of the bulk capture (its record gains
     * IdCtaCliente). The new id after an insert, IdTalon after an update;
     * 0, with nothing written, when the document could not be stored.
     */
    double GrabarTalonAUTO(Coleccion& colDatosTalon, bool blnAsignarCta = true);

    // The document grid of a remittance. ----------------------------------------

    /**
     * The rows of the main window's document grid for remittance `IdRemesa`
     * (or, with `blnSinRemesar`, the company's bag, whose id is then put in
     * `IdRemesa`). Documents stored with incidences are checked again and
     * stored as valid when they now pass. 0 when done, else the number of
     * the failure that stopped it (`filas` keeps the rows built so far).
     */
    qint32 FilasTalonesRemesa(QList<FilaTalonRemesa>& filas, double& IdRemesa, bool blnSinRemesar = false);
    /**
     * Fills the main window's document grid with those rows (amount and
     * due-date cells in the run's separators and date order) and selects
     * row 1 when there is one. 0, or the number of the failure that stopped
     * the read; the rows read before it are shown all the same.
     */
    qint32 LoadSprTalones(fpSpread* ListaTalones, double& IdRemesa, bool blnSinRemesar = false);

    // Document services. --------------------------------------------------------

    /// Deletes the document with its reference lines, import-log lines and
    /// image row, all or none. Always 0.
    qint32 DeleteTalon(double dblTalon);
    /// 0 when stored, else the failure's number.
    qint16 UpdateEstadoTalon(qint16 intEstado, double dblCodTalon);
    bool SaveImporteTalones(double dblImporte, double dblTalon);
    /// The stored amount in euros; 0 for none.
    double GetImporteTalones(const QVariant& dblTalon);
    /// Stores a "dd/mm/yyyy" due date ("" for none); true when the document
    /// now holds it. An impossible date is a failure (13).
    bool UpdateFechaVtoTalon(const QString& strValor, double dblTalon);
    QString GetFechaVtoTalonesCtrl(const QVariant& lngTalon);
    QString GetNombreBanco(const QString& strEntidad);
    bool ExisteCuenta(const QString& strCuenta);
    /// The document's reference lines in position order, as the reference
    /// grid shows them.
    QList<LineaReferencia> GetMultiReferencias(double dblCodTalon);
    /// Replaces the document's reference lines by `filas` (row n is position
    /// n), all or none. 0 when done, else the failure's number.
    qint16 UpdateReferenciasTalon(double dblCodTalon, const QList<LineaReferencia>& filas);
    /// Loads the document's reference lines into the entry window's
    /// reference grid (three columns: invoice, description, amount), one row
    /// per line in position order; the amount cells take the run's separators
    /// and two decimals.
    void GetMultiReferencias(fpSpread* grid, double dblCodTalon);
    /// Replaces the document's reference lines by the rows of the entry
    /// window's reference grid, numbered 1, 2, 3… in grid order; 0 or the
    /// error number (the old lines stay when a row cannot be stored).
    qint16 UpdateReferenciasTalon(fpSpread* grid, double dblCodTalon);
    Recordset GetTalonesRemesaSR(double IdRemesa);
    Recordset GetTalonRemesaSR(double IdTalon);
    Recordset GetTalonesSR();
    bool blnTieneImagenesTalon(double dblIdTalon);
    /**
     * Moves the document into another of the company's remittances and,
     * when `strImporte` is given, adds that amount to the remittance's
     * declared total, all or none. False when nothing moved; a failure is
     * raised.
     */
    bool UpdateRemesaTalon(const QString& strCodTalon, const QString& strCodRemesa,
                           const QString& strImporte = QString());
    qint16 GetEstadoTalon(double dblIdTalon);
    qint16 UpdateNameImgTalon(double dblCodTalon, const QString& strEntidad, const QString& strNumDoc);

private:
    Coleccion ContruirColCliente(QWidget* frm);
    Coleccion ConstruirColCuenta(QWidget* frm);
    /// Deletes the stored lines and stores `filas`; raises on failure.
    static void guardarReferencias(double dblCodTalon, const QList<LineaReferencia>& filas);
};
