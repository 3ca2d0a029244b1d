#pragma once

#include "CDatosBase.h"
#include "Coleccion.h"
#include "DocumentoExistente.h"
#include "ImagenesTalon.h"
#include "Recordset.h"
#include "ReintentoClave.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class BusquedasImportacion;
class SentenciasImportacion;

/// A document of an import run in the forms it is stored in: texts as
/// ValoresDatos::texto leaves them, the due date as ISO text, the amount
/// in cents, no account as no value.
struct TalonImportado {
    qint64 idRemesa = 0;
    std::optional<qint64> idCuenta;
    QString codDoc;
    QString chkCodDoc;
    QString fecVto;
    QString cobroTimbre;
    qint64 importe = 0;
    QString refTal;
    QString numDoc;
    QString chkNumDoc;
    qint64 estado = 1;
};

/// Data class of the documents: `Talones`, their reference lines
/// (`Multireferencia`), image rows (`Imagenes_Talones`) and, where documents
/// go, their import-log lines.
///
/// Records: `colTalon` (IdTalon, IdRemesa, IdCtaCliente, CodDoc, ChkCodDoc,
/// FechaVto, CobroTimbre, Importe, RefTal, NumDoc, ChkNumDoc, Estado) and
/// `colRef` (Posicion, NumFact, Concepto, Importe). Amounts come in as text
/// with the workstation's decimal separator or as numbers in euros and are
/// stored in cents; in result sets they come back in euros (a column holds
/// cents / 100.0, so Importe::deEuros gives the exact cents back). Dates come
/// back as ISO text.
///
/// Changes and deletes of documents, and the lists of a remittance's
/// documents, are limited to the run's company `gstrIdOrdenante`; a document
/// of another company is left as it is. Deletes that take documents away
/// also take their reference lines, images and import-log lines, in one
/// transaction.
///
/// Failures keep the source they arrived with, except InsertTalon,
/// GetMaxIdTalon, GetMaxPosicion, GetImporteRemesa and SaveImporteTalones,
/// which give "CTalonesDB.<member>".
class CTalonesDB : public CDatosBase {
public:
    /// The remittance's documents: CodTalon, Remesa, Fecha, importe, NumDoc,
    /// CodDoc, DCCodDoc, DCNumDoc, IndCobroTimbre, estado, CuentaCli, Cliente,
    /// CodCliente (the last three Null without account), by IdTalon.
    Recordset GetTalonesRemesa(double dblidremesa, bool blnSinRemesar = false);
    /// Rewrites the whole row; an empty item stores Null. True when the row
    /// was written (false for an unknown document or another company's).
    bool UpdateTalon(const Coleccion& colTalon);
    /// Deletes the document with its reference lines, images and log lines;
    /// -1 when the document was deleted, 0 when there was none to delete.
    qint16 DeleteTalon(double dblIdTalon);
    qint16 UpdateEstadoTalon(qint16 intEstado, double dblCodTalon);
    /// One document: CodTalon, CodRemesa, CodCtaCliente, CodDoc, CCDoc,
    /// FechaVto, CobroTimbre, Importe, Referencia, NumDoc, ChkDoc, Estado,
    /// CuentaCli, CodCliente.
    Recordset GetTalon(double dblIdTalon);
    Recordset GetDatosUnicosTalon(double dblIdTalon);
    bool blnExisteTalonParaCuenta(const QString& strCodCuenta);
    bool blnExisteTalonBolsaParaOrdenante(const QString& strIdOrdenante);
    /// Sets the due date from "dd/mm/yyyy" text; blank stores Null. An
    /// impossible date raises 13 and writes nothing. Always 0.
    qint16 UpdateFechaTalon(const QString& strValor, double dblCodTalon);
    /// False when the amount is 0 (nothing written) or no row was changed.
    bool SaveImporteTalones(double dblImporte, double dblTalon);
    /// The amount in euros; Null when it is Null or there is no document.
    QVariant GetImporteTalones(const QVariant& dblTalon);
    /// The sum in euros of the remittance's documents (only state
    /// `dblEstado` when above 0); 0 when there are none.
    double GetImporteRemesa(double dblidremesa, double dblEstado = 0);
    qint32 TieneReferencias(double dblIdTalon);
    /// CodTalon of the company's documents on that customer account.
    Recordset GetTalonesCuenta(double dblIdCuenta);
    bool TieneLogImport(double dblIdTalon);
    qint16 DeleteMultireferenciasTalon(double dblIdTalon);
    qint16 DeleteLogImportTalon(double dblIdTalon);
    /// Deletes the company's documents on that account with their lines,
    /// images and log lines.
    bool DeleteTalonesCuenta(double dblIdCuenta);
    QString GetCuenta(double dblCodCuenta);
    QString GetNombreBanco(const QString& strCodBanco);
    /// CodTalon, Posicion, NumFact, Concepto, Importe; all lines in position
    /// order, or the one line `lngPosicion`.
    Recordset GetMultireferenciasTalon(double dblIdTalon, qint32 lngPosicion = 0);
    Recordset GetDatosClienteTalon(double dblIdTalon);
    bool blnExisteCuenta(const QString& strCuenta);
    /// One line from the entry window (the caller deleted the old ones);
    /// true when it was stored.
    bool UpdateReferenciasTalon(double dblCodTalon, const Coleccion& colRef);
    /// The new IdTalon; 0 after six clashing attempts (message shown). With
    /// an import run's `busquedas`, the key comes from it and the row is told
    /// to it.
    double InsertTalon(const Coleccion& colTalon, BusquedasImportacion* busquedas = nullptr);
    double GetMaxIdTalon();
    /// InsertTalon for an import run, through the run's held statement: the
    /// same row, key, retries, messages and look-ups.
    double InsertTalonImport(const TalonImportado& talon, BusquedasImportacion& busquedas,
                             SentenciasImportacion& sentencias);
    /// The send file's documents (with account and customer), by IdTalon;
    /// Importe is text with two decimals and the workstation's separator.
    Recordset GetTalonesBenefRemesaExport(double dblidremesa);
    /// The reference lines of every document of the company's remittance,
    /// as GetMultireferenciasTalon gives them, by document and position.
    Recordset GetMultireferenciasRemesaExport(double dblidremesa);
    /// CodTalon and the bytes its stored front field holds (guardado, 0 for
    /// Null or a number), of the documents of the company's remittance that
    /// have an image row.
    Recordset GetAnversosRemesaExport(double dblidremesa);
    /// One imported line at the document's next position; false after six
    /// clashing attempts (message shown).
    bool UpdateReferenciasTalonImport(double dblCodTalon, const Coleccion& colRef,
                                      BusquedasImportacion* busquedas = nullptr);
    double GetMaxPosicion(const QVariant& dblCodTalon);
    /// UpdateReferenciasTalonImport for an import run, with the line's
    /// values as stored (texts as ValoresDatos::texto leaves them, the
    /// amount in cents), through the run's held statement.
    bool InsertReferenciaImport(double dblCodTalon, const QString& numFact, const QString& concepto, qint64 importe,
                                BusquedasImportacion& busquedas, SentenciasImportacion& sentencias);
    /// Deletes the documents of one of the company's remittances with their
    /// log lines, reference lines and images, all or none.
    bool DeleteTalonesRemesa(double dblidremesa);
    /// The description of the remittance (any company) that holds an active
    /// document with that account (compared exactly) and number, other than
    /// `strNumTalon` (blank: none left out); "" when none, and also for a
    /// remittance without description: whoever must know whether the
    /// document exists asks GetDocumentoExistente.
    QString strExisteDocumento(const QString& strEntidad, const QString& strNumDoc,
                               const QString& strNumTalon = QString());
    /// As strExisteDocumento, with the company that owns the remittance, so
    /// that a caller may name it; `existe` also for a remittance without
    /// description.
    DocumentoExistente GetDocumentoExistente(const QString& strEntidad, const QString& strNumDoc,
                                             const QString& strNumTalon = QString());
    /// GetDocumentoExistente for every document of the company's remittance
    /// `dblIdRemesa` that has an account and a number, in one query: IdTalon,
    /// Cuenta and NumDoc of the document as stored, and Existe (1 or 0),
    /// Descripcion, IdOrdenante and NombreEmpresa of the first other active
    /// document of any company with that account and number. By IdTalon.
    Recordset GetDocumentosExistentesRemesa(double dblIdRemesa);
    QString GetIBANCuenta(double dblIdCuenta);
    /// The document search from `gCriteriosConsulta`: CodTalon, TipoRemesa,
    /// Descripcion, IdCuentaCliente, NumDoc, CodRemesa, distinct, of the run's
    /// company.
    /// Leaves the readable condition in `gstrCriterioFiltro`.
    Recordset FiltrarDocumentos();
    /// The same search with each document's own columns of the query grid:
    /// also estado, Fecha, ImporteCentimos and CodDoc.
    Recordset FiltrarDocumentosFilas();
    /// The customer account row with its holder: CuentaCli, CodCliente and
    /// Cliente (both Null without a holder); no row when it is gone.
    Recordset GetCuentaTitular(double dblCodCuenta);
    /// The document's image row, read whole; `existe` false when none.
    ImagenesTalon GetImagenesTalon(double dblIdTalon);
    qint16 DeleteImagenesTalon(double dblIdTalon);
    /// The company's SR bag with its counts and total (see the columns of
    /// the bag list); FecVto is today when the document has none.
    Recordset GetTalonesSR();
    bool blnTieneImagenesTalon(double dblIdTalon);
    /// The documents of one of the company's remittances whose image row is
    /// usable: a name, both images' bytes and both sizes recorded. One query
    /// that reads the row headers only (the sizes and name stand after the
    /// images, and reading their values would read every image), as a
    /// capture grid's load needs it for every row. A size is always written
    /// with its image's bytes, so bytes with a size stand for a size above 0.
    QSet<qint64> IdsConImagenes(double dblIdRemesa);
    /// Moves a document into another remittance, both of the run's company;
    /// true when it moved.
    bool UpdateRemesaTalonDB(const QString& strCodTalon, const QString& strCodRemesa);
    /// Moves a document of the company's bag `idBolsa` into the company's
    /// remittance `idRemesa`; false when the document is no longer in the bag.
    bool MoverTalonBolsaDB(qint64 idTalon, qint64 idBolsa, qint64 idRemesa);
    qint32 CountTalones_remesa(const QString& strIdRemesa, bool blnActivas = false);
    /// The stored state; 0 when there is no such document.
    qint16 GetEstadoTalon(double dblIdTalon);
    /// Names the image row entity & number & ".TIF". Always -1.
    qint16 UpdateNameImgTalon(double dblCodTalon, const QString& strEntidad, const QString& strNumDoc);

    /// Stores the document's image row (both images, their sizes and the
    /// name), replacing an earlier one; an empty image is stored as none.
    /// False when the document is not one of the run's company.
    bool GuardarImagenesTalon(double dblIdTalon, const QByteArray& anverso, const QByteArray& reverso,
                              const QString& nombre);

private:
    /// The first active document with that account and number, other than
    /// `strNumTalon`; a bad id is raised with `fuente`.
    DocumentoExistente buscarDocumento(const char* fuente, const QString& strEntidad, const QString& strNumDoc,
                                       const QString& strNumTalon);
    /// Deletes the documents chosen by `talones` (a sub-select of IdTalon
    /// taking `valores`) with their import-log lines, reference lines and
    /// image rows, all or nothing; true when a document went.
    bool borrarTalonesCompletos(const QString& talones, const QVariantList& valores);

    ReintentoClave m_insertTalon{AvisosChoque::InsertTalon};
    ReintentoClave m_referenciasImport{AvisosChoque::UpdateReferenciasTalonImport};
};
