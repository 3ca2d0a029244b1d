#pragma once

#include "Coleccion.h"
#include "Importe.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

class QWidget;
class TreeView;
class fpSpread;

/// The remittance rules of the windows: the main window's tree, grid and
/// totals, the remittance form, the lists of the import, export and report
/// windows, the checks run before a send file is written and the purge of
/// old remittances.
///
/// The class holds no state; each member makes the data objects it needs
/// for the one call. Everything a member reads or changes by remittance id
/// is limited to the run's company (`gstrIdOrdenante`): another company's
/// remittance is treated as one that does not exist. Descriptions are
/// stored and shown exactly as typed.
///
/// Rows and nodes are built as plain values in the order and formats the
/// windows show them; the windows write them into their own controls.
class CRemesasCtrl {
public:
    // Tree. -------------------------------------------------------------------

    /// Image numbers of the main window's image list.
    enum Imagen { ImgEnviada = 1, ImgPendiente = 2, ImgRemesa = 10, ImgRama = 11 };

    /// One node of the remittance tree; `relativo` is the parent's key, ""
    /// for a top-level node.
    struct NodoArbol {
        QString relativo;
        QString clave;
        QString texto;
        int imagen = 0;
        bool operator==(const NodoArbol&) const = default;
    };
    enum class TipoNodo { Ninguno, Raiz, Rama, Remesa };

    /// The nodes of the tree, in the order they are added: the two roots,
    /// then each branch (OET, OEN, ZVT, ZVN) followed by its remittances.
    /// On a failure the nodes built so far stay in `nodos` and the failure
    /// is raised with the source " CRemesasCtrl.LoadArbolRemesas ".
    qint16 LoadArbolRemesas(std::vector<NodoArbol>& nodos);
    /// Rebuilds the main window's tree `tvwDatos` from nothing; on a failure
    /// the tree keeps the nodes added so far. Never expands or selects. 0.
    qint16 LoadArbolRemesas(TreeView* TreeRemesas);
    /// What a key names: "\label\" a root or a branch (told apart by the
    /// label), "\label\id" a remittance. Never decided by the node's text.
    static TipoNodo TipoDeNodo(const QString& clave);
    /// The remittance of a remittance key; 0 for any other key.
    static double IdRemesaDeNodo(const QString& clave);

    // Remittance grid and totals. ------------------------------------------------

    /// One row of the main window's remittance grid.
    struct FilaRemesa {
        int imagen = 0;        ///< column 1: ImgEnviada, ImgPendiente or 0 (the bag)
        QString Descripcion;   ///< column 2, as stored
        QString Importe;       ///< column 3, "#,##0.00"
        QString IdRemesa;      ///< column 4
        QString NumTalones;    ///< column 5
        QString Enviada;       ///< column 6: "1", "2" or ""
        bool operator==(const FilaRemesa&) const = default;
    };
    /// The rows for a branch label, `gstrAltaDocumentos` (the bag) or a type
    /// code; with `soloPendientes` the sent ones are left out. The window
    /// selects row 1 only when there is one. Failures are raised with the
    /// source "CRemesasCtrl.LoadSprRemesas".
    std::vector<FilaRemesa> LoadSprRemesas(const QString& strTipo, bool soloPendientes);
    /// Fills the main window's remittance grid, leaving out the sent ones
    /// while the window's `chkRemPendEnviar` is ticked, and selects row 1
    /// when there is one. 0.
    qint32 LoadSprRemesas(fpSpread* listaRemesas, const QString& strTipo);
    /// `lblNumTalones` and `lblImporteTotal` of `frmAux`.
    void GetTotalesRemesa(QWidget* frmAux, double dblRemesa);
    /// `lblTotalAct`, `lblimporteTotalActivadas` and `lblTotalDesac` of
    /// `frmAux`; reads `lblNumTalones` back, so GetTotalesRemesa runs first.
    void GetActivos(QWidget* frmAux, double dblRemesa);
    /// What GetTotalesRemesa and then GetActivos write, from one read of the
    /// remittance's documents. Failures are raised with the source
    /// "CRemesasCtrl.GetTotalesYActivos".
    void GetTotalesYActivos(QWidget* frmAux, double dblRemesa);
    /// The number of active documents of the company's remittance; 0 for
    /// another company's.
    qint32 GetNumActivosExport(double dblRemesa, const QString& fechacomprobacion = QString());
    /// Stores the description as typed; true when the company's remittance
    /// took it. The checks that it is not empty and not taken are the window's.
    bool SaveDescRemesa(const QString& strDesc, double dblRemesa);

    // The remittance form. ----------------------------------------------------------

    /// `colRemesa` from the controls of the remittance window.
    Coleccion ConstruirCol(QWidget* frm);
    /// Saves the record built from the window; true only when it was stored.
    bool UpdateRemesa(QWidget* frm);
    /// Fills the window from the company's remittance; false (after "La
    /// remesa no existe.") when there is none.
    bool GetRemesa(double dblidremesa, QWidget* frm);
    /// Deletes the company's remittance with its import log, documents and
    /// send links, and every send record left without links, all or
    /// nothing. With `blnSobreescribir` the remittance row itself stays
    /// unless it was the only remittance of its first send. Always 0.
    qint16 DeleteRemesa(double dblidremesa, bool blnSobreescribir = false);

    // Lists of the import and export windows. -----------------------------------------

    /// One row of the import, export and report windows' remittance lists.
    struct FilaLista {
        QString Tipo;          ///< column 1: the type label
        QString Descripcion;   ///< column 2, as stored
        QString Importe;       ///< column 3, "#,##0.00"
        QString IdRemesa;      ///< column 4
        QString SumaActivos;   ///< column 5, "#,##0.00"
        QString NumDocs;       ///< column 6 (export lists only)
        bool seleccionada = false;
        bool operator==(const FilaLista&) const = default;
    };
    /// The company's remittances of one type code, for the import window.
    std::vector<FilaLista> LoadSpreadRemesasTalones(const QString& strTipoRemesa);
    /// Fills and locks the import window's list (a fifth column only when
    /// the grid has one). Always false.
    bool LoadSpreadRemesasTalones(QWidget* frmForm, fpSpread* sprSpread, const QString& strTipoRemesa);
    /// The company's remittances never sent ("Por fecha": those sent on
    /// `strFecha`), of all four types ("-") or of one; rows start selected
    /// with `blnSelectAll`.
    std::vector<FilaLista> LoadSpreadRemesasExportacion(const QString& strTipoRemesa,
                                                        const QString& strFecha = QString(),
                                                        const QString& strTipoOperacion = QStringLiteral("-"),
                                                        bool blnSelectAll = false);
    /// Fills and locks the export or report window's list. Always false.
    bool LoadSpreadRemesasExportacion(QWidget* frmForm, fpSpread* sprSpread, const QString& strTipoRemesa,
                                      const QString& strFecha = QString(),
                                      const QString& strTipoOperacion = QStringLiteral("-"), bool blnSelectAll = false);
    /// The tree label of a type code; "" for any other code.
    static QString EtiquetaTipo(const QString& codigo);

    // Look-ups and export checks. ------------------------------------------------------

    QString GetTipoRemesa(double dblidremesa);
    QString GetFechaProcesoRemesa(double dblidremesa);
    /// The company's remittance with that description (blanks around the
    /// stored one and the case of every letter ignored); 0 when none.
    double lngBuscarDescripcion(const QString& strDesc, const QString& strTipo = QString());
    /// True when no active document is due after the date. False for a
    /// remittance that is not the company's.
    bool ComprobarFecVto_Export(double dblidremesa, const QString& fechacomprobacion);
    QDate GetFProcesoRemesa(double dblidremesa);
    /// True when no active payroll document ("77…") is without due date or
    /// 45 days or more past it on the date. False for a remittance that is
    /// not the company's.
    bool Comp_Fec_Proc_Emi_export(const QString& fechacomprobacion, double dblidremesa);
    /// False when an active document is at or below the threshold
    /// `glngImporteTruncable` (compared in cents) or the remittance is not
    /// the company's.
    bool Comprobar_Importes_Doc_Remesa(double dblidremesa);
    /// Saves the record; the id, 0 when the save was given up.
    double UpdateRemesaAUTO(const Coleccion& colRemesa);
    /// Adds the amount to the declared total: an empty value on success,
    /// the failure's number otherwise.
    QVariant UpdateImporteRemesa(const QString& strCodRemesa, const QString& strImporte);
    /// True when an active document is due after the date, or the
    /// remittance is not the company's.
    bool CountTalonesFechaMayor(double dblidremesa, const QString& strFecha);

    // Purge. -------------------------------------------------------------------------

    /// Deletes the company's remittances processed on or before the date
    /// (never its bag), each whole or not at all. True when all went; a
    /// failure stops the purge and is raised with the source
    /// "CRemesasCtrl.DeleteRemesasAntFecha", the ones deleted before it
    /// staying deleted. A remittance of a send still in progress (its send
    /// file not named yet) is left out.
    bool DeleteRemesasAntFecha(const QString& strFecha);
    /// The remittances DeleteRemesasAntFecha deletes for `strFecha`, and how
    /// many of them were never sent: what its question names.
    struct Depuracion {
        QList<double> ids;
        int sinEnviar = 0;
    };
    static Depuracion RemesasADepurar(const QString& strFecha);

    /// True when the remittance belongs to a send still in progress: recorded,
    /// its send file not named yet. Such a remittance is neither deleted nor
    /// emptied.
    static bool EnEnvioEnCurso(double dblidremesa);

    /// True when the remittance belongs to the run's company.
    static bool EsDeLaEmpresa(double dblidremesa);

private:
    /// Appends the grid rows as they are read, so a failure keeps them.
    void filasRemesas(const QString& strTipo, bool soloPendientes, std::vector<FilaRemesa>& filas);
};
