#pragma once

#include "Coleccion.h"
#include "DocumentoExistente.h"
#include "FilaTalonRemesa.h"
#include "FilaValidacion.h"
#include "LineaReferencia.h"
#include "Recordset.h"
#include "TiposDocumento.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class ConsultasBolsa;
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
/// CTalonesCtrlRemesa.cpp (the document grid's rows),
/// CTalonesCtrlReferencias.cpp (the entry window's reference grid) and
/// CTalonesCtrlConsulta.cpp (the document query's result rows).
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
                      bool blnSelColumn = false, bool blnValidarCtanCltes = true,
                      ConsultasBolsa* consultas = nullptr);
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
    /// True for a stored code-90 note without its fixed bearer indicator
    /// "N": the entry window shows it with it, and it is still to be stored.
    bool PortadorPorGrabar(double dblIdTalon);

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
    /// True while document `dblIdTalon` is in remittance `dblIdRemesa`
    /// (another workstation may have moved or deleted it).
    bool blnTalonEnRemesa(double dblIdTalon, double dblIdRemesa);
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

    // The document query. ---------------------------------------------------------

    /// The rows of the document query's result grid: the results of the
    /// search built from `gCriteriosConsulta`, grouped by remittance type,
    /// each group opened by a shaded header row and closed by a subtotal row,
    /// and a final total row. Amounts are summed in cents.
    enum class ClaseFila { Cabecera, Documento, Subtotal, Total };

    /// Columns of the query grid, 1-based as the window addresses them.
    enum Columna {
        ColEstado = 1, ColTipo, ColRemesa, ColCliente, ColCuenta, ColNumDoc, ColCodDoc, ColVto, ColEnviado,
        ColImporte, ColIdTalon, ColIdRemesa, NumColumnas = ColIdRemesa
    };

    struct FilaConsulta {
        ClaseFila clase = ClaseFila::Documento;
        /// Picture of column 1 (7, 8, 9 or 12 for the states 1 to 4), 0 for none.
        int imagen = 0;
        /// Texts of columns 1 to 12, at index column - 1.
        QStringList celdas = QStringList(NumColumnas, QString());
        QColor fondo;
        /// Header rows emphasise their label cell only; subtotal and total
        /// rows the whole row.
        bool negrita = false;
        bool etiquetaNegrita = false;
        bool bloqueada = false;

        QString celda(int columna) const { return celdas.value(columna - 1); }
    };

    static QColor colorCabecera() { return QColor(224, 224, 224); }
    static QColor colorTotal() { return QColor(255, 255, 192); }
    static QColor colorDocumento() { return QColor(255, 255, 255); }

    /// Runs the document search and appends its rows to `filas`; nothing
    /// when nothing matches. A failure goes to the caller as raised, the rows
    /// appended so far staying without their subtotal and total. Always false.
    bool FiltrarDocumentos(std::vector<FilaConsulta>& filas);
    /// The same into the query window's grid `sprGrid`, after the rows it
    /// holds: texts, pictures, date and amount cells, colours, emphasis and
    /// locks. On a failure the rows found so far stay in the grid, without
    /// subtotal and total, and the failure is raised again. Always false.
    bool FiltrarDocumentos(fpSpread* sprGrid);
    /// Appends the rows to the grid.
    static void Escribir(fpSpread* sprGrid, const std::vector<FilaConsulta>& filas);

    /// The picture of a document state; 0 for an unknown state.
    static int ImagenEstado(int estado);
    /// The header label of a type code; "" for an unknown one.
    static QString EtiquetaTipo(const QString& codigo);

    /// Deletes the documents `ids` as DeleteTalon does, all in one
    /// transaction: all or none; then their auxiliary pictures. Always 0.
    qint32 DeleteTalones(const QList<double>& ids);

private:
    Coleccion ContruirColCliente(QWidget* frm);
    Coleccion ConstruirColCuenta(QWidget* frm);
    /// Deletes the stored lines and stores `filas`; raises on failure.
    static void guardarReferencias(double dblCodTalon, const QList<LineaReferencia>& filas);
};
