#pragma once

#include "BusquedasImportacion.h"
#include "Coleccion.h"
#include "ControlesExportacion.h"
#include "ControlesImportacion.h"
#include "EnviosEnCurso.h"
#include "Failure.h"
#include "FiltroCaracteres.h"
#include "HexadecimalEnSitio.h"
#include "Importe.h"
#include "Recordset.h"
#include "RegistrosEnvio.h"
#include "SentenciasImportacion.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class EscritorEnvio;
class FicheroEnvioTemporal;
class FrmDetalleHistorico;
class TransaccionBD;
struct TalonImportado;

/// What the recovery of sends cut short did, for the clerk to hear of it.
struct RecuperacionEnvios {
    /// A send finished: its send file given its name.
    struct Terminado {
        QString ruta;
        QString copiaQueFalta; // where its history copy should be, when it is not
        QDate fecha;
        QStringList remesas;
        QString aviso; // what else the clerk must know of it
        /// Found named already, by another file holding the database's
        /// earlier id (another copy of a backup, or the original before it
        /// was put back or moved): nothing was named from here.
        bool otraCopia = false;
        /// Its row, which may stay (the database held) though it is done.
        QString token{};
    };
    /// A send recorded that was left without its send file.
    struct SinFichero {
        QDate fecha{};
        QStringList remesas{}; // their descriptions
        QString motivo{};      // why it has none
        QString copia{};       // where its history copy is
        bool marcado = false;  // the history list shows it in orange
        QString error{};       // why the mark could not be written
        /// Only the database keeps its mark: no folder where a mark file
        /// may go was known to be the one its export wrote in.
        bool soloEnBase = false;
        /// Where its history copy was written, when it is not found now.
        QString copiaEscrita{};
        /// Its row, where this recovery marked it.
        QString token{};
    };
    /// A send of another database (the one this is a copy of, or the same
    /// file used from another machine): marked here, never finished here.
    struct DeOtraBase {
        QDate fecha;
        QStringList remesas;
        QString baseDatos;     // where it was recorded
        bool otroEquipo = false;
        QString copia;         // its history copy, where it is
        /// This database could not look at that one's place: it may be that
        /// database moved, or a copy.
        bool incierta = false;
        /// Its row, which this recovery marked.
        QString token{};
    };
    /// A send that could not be finished now, left as it was for the next
    /// logon or export.
    /// Built by naming its fields: those left out are empty.
    struct Pendiente {
        QDate fecha{};
        QStringList remesas{};
        QString motivo{};
        QString quien{};       // the user who may finish it, when another
        /// Nothing here may ever finish it (a folder out of reach, another
        /// workstation's row, a claim of another machine's process that may
        /// have died there): the clerk may end it as not confirmed at an
        /// export (CExportImport::terminarSinConfirmar).
        bool salida = false;
        QString token{}; // its row, where known
        QString reclamado{}; // the claim its row carried when told, where `salida`
        /// The send folder its export wrote in, as this run reaches it, and
        /// that folder's identity then ("" for a row of an earlier build),
        /// where `salida`: the clerk hears whether the new send goes there.
        QString carpeta{};
        QString idCarpeta{};
    };
    /// A send an earlier build of the program left cut short, found in its
    /// record beside the database.
    struct Anterior {
        QDate fecha;
        QStringList remesas;
        QString copia;
        bool marcado = false;
        QString registro; // the record, when it could not be read: kept for the next run
        QString error;    // why
    };
    QList<Terminado> terminados;
    QList<SinFichero> sinFichero;
    QList<DeOtraBase> deOtraBase;
    /// The clerk's own file that a send was to replace, moved aside when
    /// it was cut short, that could not get its name back though the send
    /// never takes it.
    struct Apartado {
        QString nombre;    // its name
        QString ruta;      // where it is
        QString token{};   // its send's row, which notes it once he is told
    };
    QList<Pendiente> pendientes;
    QList<Anterior> anteriores;
    QList<Apartado> apartados;
    /// Why the sends in progress could not be read at all ("" when they were).
    QString sinComprobar;
    bool vacia() const
    {
        return terminados.isEmpty() && sinFichero.isEmpty() && deOtraBase.isEmpty() && pendientes.isEmpty()
               && anteriores.isEmpty() && apartados.isEmpty() && sinComprobar.isEmpty();
    }
    /// Whether what the clerk is told holds a new send back: a send left
    /// pending, or the journal unread. The export's gate reads the journal
    /// itself (CExportImport::puedeEmpezarEnvio).
    bool detieneExportacion() const { return !pendientes.isEmpty() || !sinComprobar.isEmpty(); }
    /// The box's text; `sinExportar` adds why no send file was made.
    QString texto(bool sinExportar = false) const;
};

/// The engine of the exchange of send files: one instance carries one run
/// (an export here), created by the window that starts it and dropped when
/// it returns. The five in-memory records hold one record of the file at a
/// time; the record writers build each 150-character record from them.
///
/// The export checks every field of every record before any file exists,
/// writes the send file and its history copy under temporary names in their
/// folders, records the remittances written whole in one transaction with
/// the send's row of the journal of sends in progress (EnviosEnCurso), and
/// only then gives the copy, then the send file, their names; the row goes
/// once they have them. A failure or a cancel leaves no send file and
/// records nothing.
class CExportImport {
public:
    /// The totals of a send: documents and amount of the blocks written.
    struct TotalesExportacion {
        qint32 Talones = 0;
        ::Importe Importe;
        /// The user stopped it: no file was kept and nothing recorded.
        bool cancelada = false;
    };

    /// A reader of a long binary field: hands its bytes, in order, to the
    /// function it is given, one piece of at most 16384 bytes at a time.
    using LectorTrozos = std::function<void(const std::function<void(const QByteArray&)>& trozo)>;

    /// `controles` may be null for a run without a window; `filtro` is the
    /// loaded character filter, null for none.
    explicit CExportImport(ControlesExportacion* controles = nullptr, const FiltroCaracteres* filtro = nullptr);
    /// An import reporting into `controles` (may be null).
    explicit CExportImport(ControlesImportacion* controles, const FiltroCaracteres* filtro = nullptr);
    ~CExportImport();
    CExportImport(const CExportImport&) = delete;
    CExportImport& operator=(const CExportImport&) = delete;

    // Naming. ----------------------------------------------------------------

    /// Settles the send file's and the history copy's paths in
    /// `strFicheroExport` and `strFicheroHistorico`: the first free
    /// ddmmyy[n].csb and histddmmyy[n].csb, or the user's `strRutaExport`
    /// when `blnCambiarNb` (asked before overwriting; No turns the flag off
    /// and a generated name is used). Missing configured folders fall back to
    /// the program's folder after a box. -1 when both are named; 0 when the
    /// folder of the user's path (or the history folder) is missing.
    /// Nothing is created but missing folders: the files get their names
    /// only when written whole.
    qint16 bBuscarArchivos(const QString& strRutaExport, bool& blnCambiarNb);

    // Files. -----------------------------------------------------------------

    /// Opens an existing file for reading; false when it is not there, false
    /// after the box "Ruta de archivo Histórico incorrecta." when it cannot
    /// be opened.
    bool Abrir_Fichero(const QString& strFichero);
    /// Opens the file for writing, emptied (created private to the user);
    /// false on any failure.
    bool Abrir_Fichero_log(const QString& strFichero);
    void Cerrar_Fichero();
    /// The open file (reading or writing); null when none.
    QFile* fichero() const { return m_fichero.get(); }

    // Export. ----------------------------------------------------------------

    /// Writes the send of the company and account `mColordenante`
    /// ("idordenante", "idCuenta") with the remittances `strRemesas`
    /// ("12~15~", in that order) and the process date `strFecha`, after the
    /// recovery of the sends cut short (completarEnviosPendientesYAvisar).
    /// Nothing when the naming refused, or when an earlier send is still
    /// unsettled after the recovery (nothing is written then); otherwise the totals, also
    /// after a cancel. A field that does not fit is refused (failure 5, the
    /// field named) before any file is created; any failure leaves no file
    /// and no history row, but for a send that failed and could not be taken
    /// back: it stays recorded and pending, and the failure says so.
    std::optional<TotalesExportacion> Exportacion_global(const Coleccion& mColordenante, const QString& strRemesas,
                                                         const QString& strFecha, const QString& strRutaExport,
                                                         bool& blnCambiarNb, qint32 lngContSumaTalones,
                                                         bool blnExportarImagenes = false);
    /// Notes the sends each remittance of `ids` has now, as the clerk knew
    /// them when he pressed Generar: called before anything of that Generar
    /// runs. A send recorded, finished, marked or found done after it (by the
    /// export's own recovery too) refuses the export of its remittance.
    /// Exportacion_global notes them itself, before its recovery, unless
    /// this was called.
    void anotarEnviosConocidos(const QStringList& ids);
    /// Notes, of the sends of the remittances `ids`, those of the rows
    /// `terminadas` as they are now: sends the clerk himself ended in this
    /// Generar, whose remittances he chose to send again.
    void anotarTerminadas(const QStringList& ids, const QStringList& terminadas);
    /// Whether the last Exportacion_global wrote nothing because an earlier
    /// send is pending (puedeEmpezarEnvio); the run's incidences say so.
    bool detenidaPorEnvioPendiente() const { return m_detenida; }
    /// When the recovery runs: after the logon it waits for the database
    /// only a moment, so that the main window is not held; before an export
    /// as every statement does.
    enum class Momento { Acceso, Exportacion };
    /// Finishes the sends cut short by a crash, as the journal of sends in
    /// progress (EnviosEnCurso) has them: a row there is a send recorded, and
    /// nothing else says so. Each row is claimed in a write transaction, so
    /// that two recoveries never both take one, and its files are handled
    /// outside it: a send of this database gets its send file from its
    /// temporary file or its history copy (never a second one), is found
    /// done, or is marked (CHistoricosCtrl::sinFicheroEnvio) and never
    /// written afterwards; a row of a copy of the database or of another
    /// machine touches no file and is marked there. A row that cannot be
    /// read or claimed, a user without the right to a file, a temporary file
    /// held by another process leave the send pending for the next run.
    /// Then the temporary files this database made that no send in progress
    /// names and nobody holds are removed from the send and history folders.
    /// Every export runs it first, and the start of the main window.
    static RecuperacionEnvios completarEnviosPendientes(Momento momento = Momento::Acceso);
    /// Runs completarEnviosPendientes and tells the clerk in a box of
    /// `ventana` what it finished and what it could not (nothing when there
    /// was nothing). False when no new send may start (puedeEmpezarEnvio),
    /// which the box says at an export.
    /// At an export, `carpetaNueva` is where the new send will be written:
    /// the question that offers to end a send told says so, and whether
    /// that is the folder the send ended was written in, and the rows of
    /// the sends his Yes ended go to `terminadas` (when given), those the
    /// recovery finished to `completadas`, and those it marked to
    /// `marcadas`.
    static bool completarEnviosPendientesYAvisar(QWidget* ventana = nullptr, Momento momento = Momento::Acceso,
                                                 const QString& carpetaNueva = QString(),
                                                 QStringList* terminadas = nullptr,
                                                 QStringList* completadas = nullptr,
                                                 QStringList* marcadas = nullptr);
    /// The folder the send of an export with `strRutaExport` and
    /// `blnCambiarNb` will be written in, as bBuscarArchivos settles it
    /// while the clerk's own file is new.
    static QString carpetaDelEnvio(const QString& strRutaExport, bool blnCambiarNb);
    /// Fills `tRemesa` from the current row of `CRemesasDB.GetRemesa`.
    void Rellena_Type_Remesa(const Recordset& rs);
    /// Fills `tOrdenante` from the current row of `COrdenantesDB.Getordenante`.
    void Rellena_Type_ordenante(const Recordset& rs);

    // Record writers. ---------------------------------------------------------

    /// Record 10.
    void Rellena_Cabeceras();
    /// Record 20, and record 25 when the drawer has contact data.
    void rellenar_Detalle();
    /// Record 30.
    void rellenar_MultiRefer();
    /// Record 35.
    void Rellenar_Imagen(qint64 sizeAnverso);
    /// One character per byte, of the bytes before the last.
    static QString ByteToString(const QByteArray& bytString);
    /// The records 36 of a front image of `sizeAnverso` bytes, read through
    /// `imgTalonAnv` in pieces of 16384 bytes.
    void Rellenar_Anverso(qint64 sizeAnverso, const LectorTrozos& imgTalonAnv);
    /// Record 40.
    void Rellenar_Pie(Importe dblSumaImportesExp);

    /// A reference line as the export reads it (record 30).
    struct LineaReferencia {
        QVariant Posicion;
        QVariant NumFact;
        QVariant Concepto;
        QVariant Importe;
        bool operator==(const LineaReferencia&) const = default;
    };
    /// The reference lines of the company's remittance, by document, each
    /// document's in position order; no entry for a document without any.
    static QHash<qint64, QList<LineaReferencia>> referenciasRemesa(double dblIdRemesa);
    /// The bytes each stored front field of the company's remittance holds,
    /// as BaseDatos::longitudBinario gives them; no entry without an image row.
    static QHash<qint64, qint64> anversosRemesa(double dblIdRemesa);
    /// What the company's remittance holds now, as the mark its block takes
    /// while written: which documents, in which state, for which amount,
    /// and of each one written every value its records carry, its front
    /// image too when the block writes the images (`anversos`).
    static QByteArray documentosRemesa(double dblIdRemesa, bool anversos = false);
    /// Adds the document of the current row of `rs` (as
    /// GetTalonesBenefRemesaExport reads it) to `marca`, with its lines of
    /// `referencias`.
    static void anotarDocumento(QCryptographicHash& marca, const Recordset& rs,
                                const QHash<qint64, QList<LineaReferencia>>& referencias);

    /// The letter of the reader model for position 94 of record 10.
    static QString LetraLectora(const QString& strLectora);

    /// Called with the name of each step of a send's completion ("escrito",
    /// "transaccion", "registrado", "copia", "sustituir", "enlace",
    /// "enlazado", "nombrado"), and by a recovery once it read the sends it
    /// is to claim ("leidas"), once it claimed one ("reclamada"), at the
    /// steps of its naming as above, and once it knows what became of the
    /// send, before writing that to its row ("devuelta"); tests stop there.
    static std::function<void(const char*)>& alPaso();
    /// Test seam: true makes the import look its customers, accounts and
    /// documents up one document at a time, as it does outside a
    /// transaction, instead of once for the whole file.
    static bool& busquedasPorDocumento();
    /// The most bytes of lines other than images that the file's check keeps
    /// for the run, which then reads them there instead of the file again (a
    /// file whose lines take more is read again); test seam.
    static qsizetype& limiteLineasRevisadas();
    /// Test seam: the file's check reads it in this many pieces at once,
    /// whatever its size (0: as its size and the machine call for).
    static int& piezasRevision();

    // Import: reading. -------------------------------------------------------

    /// Reads the open file (Abrir_Fichero) to its end into the remittance
    /// `strRemesa` of type `strTipoProducto`: every record checked, what
    /// passes stored, every finding appended to the incidence box. The
    /// caller runs it inside one transaction. `strFichero` is not read.
    void LeerImportacion(const QString& strFichero, const QString& strRemesa, const QString& strTipoProducto);

    // Import: the driver. ------------------------------------------------------

    /// The import of `strFichero` into the company's remittance `strRemesa`
    /// of type `strTipoProducto`, reported into the window given at
    /// construction, as one transaction: a failure that stops it leaves the
    /// database as it was, says so in the incidence box, shows every counter
    /// as 0 and is raised again. Answering Yes to the existing-remittance
    /// question empties that remittance inside the same transaction.
    ///
    /// With `blnpreview` nothing is stored: the file's blocks and documents
    /// are shown in the history-detail window `frm`, the customer-file
    /// flavour with `blnprevBenef`. False only for a preview whose file could
    /// not be opened, or whose line ends are not the send file's (a box
    /// says so with the import's text).
    bool Importacion_global(const QString& strFichero, const QString& strRemesa, const QString& strTipoProducto,
                            FrmDetalleHistorico* frm = nullptr, bool blnpreview = false, bool blnprevBenef = false);
    /// The customers of a send file and their accounts alone, as one
    /// transaction, reported into the window given at construction (three
    /// counters). A file whose line ends are not the send file's is refused
    /// with the import's text in the incidence box. Always false.
    bool Importacion_Benef(const QString& strFichero);
    /// Reads the open file for its customers (records 20, 25 and 40).
    void LeerImportacion_benef(const QString& strFichero);
    /// `TypeBenefRelleno` of the customers-only import.
    bool TypeBenefRellenoImportBenef();

    // Import: the preview. -----------------------------------------------------

    /// Reads the open file into the preview window (Importacion_global).
    void LeerImportacionPreview(const QString& strFichero, const QString& strRemesa, const QString& strTipoProducto,
                                bool blnprevBenef = false);
    /// Adds the node of the current block; its text.
    QString add_Remesa_trw();
    /// Adds the grid row of the current record 20.
    void add_Talon_spr(const QString& strRemesaAct);
    /// Writes the customer's name into the last grid row.
    void add_Nombre_spr();

    // Import: remittance and company records. ---------------------------------
    void Rellena_tRemesa_Generales(const QString& strRemesa, const QString& strTipoProducto);
    bool TypeRemesaRelleno() const;
    void VaciaTypeRemesa();
    Coleccion ConstruirColRemesa();
    bool GrabarRemesa();
    bool ComprobarTypeRemesa();
    bool TypeordenanteRelleno() const;
    void VaciaTypeordenante();
    Coleccion ConstruirColordenante();
    bool Updateordenante();
    bool ComprobarTypeordenante();

    // Import: documents. --------------------------------------------------------
    bool TypeTalonRelleno() const;
    void VaciaTypeTalon();
    /// Saves the document of `tTalon` into the run's remittance after its
    /// checks; the new IdTalon, 0 when nothing was saved.
    double GrabarTalon(const QString& strTipoProducto);
    Coleccion ConstruirColTalon();
    /// The checked document in the forms an import run stores it in: the
    /// row ConstruirColTalon and InsertTalon store, without the record.
    TalonImportado talonImportado();
    /// Writes the remittance total the run's saves kept, before anything
    /// else reads or writes it, and at the end of the run.
    void escribirSumaRemesa();

    // Import: customers and reference lines. -------------------------------------
    bool TypeBenefRelleno(bool blnpreview = false);
    void VaciaTypeBenef();
    Coleccion ConstruirColCliente();
    qint32 GrabarCliente(bool blnImportBenef = false);
    bool TypeMultireferRelleno(bool blnpreview = false) const;
    void VaciaTypeMultirefer();
    Coleccion ConstruirColMultiRefer();
    qint32 GrabarMultiRefer();
    bool Buscar_Cliente(const QString& strIdBenef) const;
    bool Buscar_ordenante(const QString& strIdOrdenante) const;

    // Import: incidences and log. --------------------------------------------------
    /// Appends "~" and the text of the incidence code to `strErrores`; a
    /// code outside 1-33 appends nothing.
    void Rellena_strErrores(qint16 intError);
    /// The text of an incidence code; "" outside 1-33.
    static QString textoIncidencia(qint16 codigo);
    /// A date as text in the workstation's order (`gstrFormatoFecha`).
    static QString textoFecha(const QDate& fecha);
    /// The error file of an imported file: its path with the extension
    /// replaced by "err" (a file whose extension is "err" gets ".err"
    /// added).
    static QString nombreFicheroLog(const QString& strFichero);
    /// Writes the incidence box into `strFicheroLog`, followed by CR LF;
    /// false when it could not be written whole. The error file of a file
    /// named like one gets ".err" added instead.
    bool RellenaFicheroLog(const QString& strFicheroLog);

    // Import run state. -------------------------------------------------------
    QString strCuentasValidas;
    QString strTiposDocumento;
    QStringList arrClientes;
    QStringList arrOrdenantes;
    qint32 lngOrdenanteImp = 0;
    qint32 lngOrdenanteRepetido = 0;
    qint32 lngOrdenanteError = 0;
    qint32 lngClientesImp = 0;
    qint32 lngClientesRepetidos = 0;
    qint32 lngClientesErroneos = 0;
    qint32 lngTalonesImp = 0;
    qint32 lngTalonesErroneas = 0;
    qint32 lngRemesasLeidas = 0;
    qint32 lngLineasLeidas = 0;
    bool blnSaltarRemesa = false;
    QDate dtmFechaProceso;
    double dblIdRemesaActual = 0;
    qint32 lngContadorRemesas = 0;
    double dblIdTalonGrabado = 0;
    double dblIdTalonActual = 0;
    qint16 intError = 0;
    QString strErrores;
    qint32 lngOrden = 0;

    // In-memory records and block counters. ---------------------------------
    tRemesaEnvio tRemesa;
    tOrdenanteEnvio tOrdenante;
    tBenefEnvio tBenef;
    tTalonEnvio tTalon;
    tMultireferEnvio tMultirefer;
    qint32 lngNumTalones = 0;
    qint32 lngNumRegistros = 0;
    QString strFicheroExport;
    QString strFicheroHistorico;

    /// The lines the writers build go to `salida` and, when given, to
    /// `copia` as well (none: they are only checked); `volcar` writes what
    /// is still held.
    void fijarSalida(QIODevice* salida, QIODevice* copia = nullptr)
    {
        m_salida = salida;
        m_copia = copia;
    }
    void volcar();

private:
    /// Reads the open file from its start, before anything is written, and
    /// leaves it at its start: "" for a send file, else the incidence text
    /// that refuses it (line ends that are not the send file's, or no valid
    /// header and document). With `cuentas` it also lists the customers and
    /// accounts of the documents that the run would store, one each.
    QString revisarFichero(const QString& strTipoProducto, QList<std::pair<QString, QString>>* cuentas = nullptr);
    /// The refusal of a file whose line ends are not the send file's, as
    /// the incidence box shows it; "" for a file whose line ends are. Reads
    /// the open file and leaves it at its start.
    QString revisarFinesLinea();
    /// The text of that refusal, without a line end.
    static QString textoFinesAjenos();
    /// Asks, once per customer and account, about the accounts of `cuentas`
    /// that another customer holds; the answers go to the run's saves.
    void preguntarCuentas(const QList<std::pair<QString, QString>>& cuentas);
    /// Inside the run's transaction, before it writes: an account that
    /// nobody else held when the questions were asked and that another
    /// workstation has given to someone since is left to its holder, as one
    /// whose holder changed after the question.
    void revisarCuentasSinTitular();
    /// The account checks of every window (check digits, digits only, not
    /// all zeros).
    static bool cuentaAdmitida(const QString& entidad, const QString& oficina, const QString& dc,
                               const QString& numero);
    /// A customer code as the customer's save takes it.
    QString codigoCliente(QString codigo) const;
    void GrabarDatosImportacion(const QString& strRemesa, const QString& strTipoProducto);
    /// The error file of the run beside `strFichero`; a failure to write it
    /// is added to the incidence box, after the text the file was to hold.
    void escribirFicheroLog(const QString& strFichero);
    void GrabarLogImportacion(double dblIdRemesa, double dblIdTalon);
    bool ComprobarTypeTalon(const QString& strTipoProducto);
    bool ComprobarNIFordenante();
    bool ComprobarTypeBenef(bool blnImportBenef);
    bool ComprobarTypeMultirefer();
    void anotar(const QString& texto);
    QString existeDocumentoEntidad(const QString& strEntidad, const QString& strNumDoc);
    /// Whether the duplicate check (code 26) finds the document stored.
    bool documentoRepetido(const QString& strEntidad, const QString& strNumDoc);
    void emitir(QByteArrayView linea, bool contar = true);
    QString filtrado(const QString& texto) const;
    /// Fills the remittance and its process date; false when the id is not
    /// one of the company's remittances.
    bool leerRemesa(const QString& id, const QDate& fechaProceso, const QString& strFecha, bool escribir);
    void rellenarTalon(const Recordset& rs);
    /// One block; in the checking pass nothing is written and no image byte
    /// is read.
    void exportarRemesa(const QString& id, bool blnExportarImagenes, bool escribir, qint32 talonesPrevios,
                        qint32 lngContSumaTalones);
    void comprobarAnverso(qint64 sizeAnverso, qint64 bytesGuardados);
    void avisarProgreso(qint32 talones, qint32 lngContSumaTalones);
    void agregar(const QString& texto);
    /// Where a file goes: its folder and the stem and extension of its
    /// names; `elegido` for the user's own name, which is not numbered.
    struct NombreEnvio {
        QString carpeta;
        QString raiz;
        QString extension;
        bool elegido = false;
    };
    /// The first candidate stem[n]extension of the folder that no entry has,
    /// that no history row names, that is not `excluida`, whose file name
    /// no send marked as having no send file was written under or would have
    /// taken, and that no row of the journal keeps for its send file.
    static QString nombreLibre(const NombreEnvio& n, const QString& excluida = QString());
    /// Whether a history row names `ruta` as its send's copy; raised when
    /// the database cannot be read.
    static bool nombradaPorFila(const QString& ruta);
    /// What the row's guard does when the database cannot be read or locked
    /// now.
    enum class SinBloqueo {
        /// It raises SinCerrojo: nothing is named or taken back unguarded,
        /// for another workstation may end the send meanwhile, and its row
        /// could not say what was done.
        Espera,
        /// It stands untaken (`tomado()` false) and the caller decides.
        Sigue,
    };
    /// The database could not be read or locked for a send's row: nothing
    /// was named; the send stays in progress for the next run.
    struct SinCerrojo : Failure {
        explicit SinCerrojo(const Failure& motivo);
    };
    /// The send file has its name `ruta`, but what follows the name in its
    /// row (its removal, or the recovery's completed stage) could not be
    /// written (the database held elsewhere, a read of another workstation
    /// open): nobody hears it is done on the strength of that write; the
    /// send stays pending, and the next run finds it named.
    struct NombradoSinAnotar : Failure {
        NombradoSinAnotar(const Failure& motivo, QString nombrado);
        QString ruta;
    };
    /// The send file never had its name, but neither its row (its stage
    /// could not be written) nor a mark beside it (it could not be put
    /// back) says so: the next look may take it for one named and taken
    /// away, and mark it. Raised with what kept its row from being written.
    struct MarcaSinReponer : Failure {
        explicit MarcaSinReponer(const Failure& motivo);
    };
    /// Gives the history copy of the send `fila` its name in `carpeta`: the
    /// one its history row keeps, or, when another file took that one, the
    /// next free one, which the history row and the journal then keep. The
    /// path given.
    static QString nombrarCopia(FicheroEnvioTemporal& copia, EnviosEnCurso::Fila& fila, const QString& carpeta);
    /// Gives the send file of `fila` its name in `carpeta`: the one its row
    /// keeps (Fila::envio), the clerk's own replacing only the file he
    /// agreed to replace; a row that keeps none (an earlier build's) gets
    /// the first free one, noted in it, committed, before the naming. No
    /// other name is ever tried. A naming in two steps is noted in the
    /// journal, committed, before it begins. The name is given under the
    /// row's lock, or not at all (SinCerrojo raised); with
    /// `quitarFila` the row goes under it too, so that nobody ends a send
    /// whose file has its name. The path given; "" when the name holds
    /// another file. `paso` hears the steps, "nombrado" once the name is
    /// given and before the row goes. What is written under the lock after
    /// the name is committed with it, or NombradoSinAnotar is raised.
    static QString nombrarEnvio(FicheroEnvioTemporal& envio, EnviosEnCurso::Fila& fila, const QString& carpeta,
                                bool quitarFila = false, const std::function<void(const char*)>& paso = {});
    /// Writes the columns `cambiadas` of `fila` to its row in a transaction
    /// of its own, while the row is still its claim's (`fila.reclamado`);
    /// FilaAjena raised when it was marked or claimed by another meanwhile.
    static void guardarFila(const EnviosEnCurso::Fila& fila, const QStringList& cambiadas);
    /// The row of a send no longer its worker's: ended as not confirmed, or
    /// claimed by another process, meanwhile. Nothing more is named for it
    /// and its row stays as they left it.
    struct FilaAjena : Failure {
        explicit FilaAjena(EnviosEnCurso::Estado estado);
        EnviosEnCurso::Estado estado;
    };
    /// The one guard of the export and of the recovery over each name they
    /// give or take away: raises FilaAjena unless the row of `fila` is still
    /// its claim's (`fila.reclamado`), read under the write lock, and keeps
    /// that lock until `soltar()` or the guard goes, so that nobody ends or
    /// claims the row between the check and the name. A row gone holds
    /// nothing; a database that cannot be read now does as `sinBloqueo` says.
    class CerrojoFila {
    public:
        explicit CerrojoFila(const EnviosEnCurso::Fila& fila, SinBloqueo sinBloqueo = SinBloqueo::Espera);
        ~CerrojoFila();
        CerrojoFila(const CerrojoFila&) = delete;
        CerrojoFila& operator=(const CerrojoFila&) = delete;
        /// Lets the lock go before the guard does: what is written to the
        /// journal after it must be committed on its own.
        void soltar();
        /// Whether the lock is held: false when the database could not be
        /// read or locked.
        bool tomado() const { return m_transaccion != nullptr; }
        /// Commits what was written under the lock and lets it go; raised
        /// when the commit fails, which then undoes it.
        void confirmar();

    private:
        std::unique_ptr<TransaccionBD> m_transaccion;
    };
    /// The sends in progress this process is at work on, by token.
    static QSet<QString>& enMarcha();
    /// While a recovery's clerk is still to be told what it did: the rows of
    /// the sends it finished or found done stay, completed, and their tokens
    /// gather here until he is; null when they go at once.
    static QStringList*& filasPorDecir();

public:
    /// What became of a send the recovery took.
    struct Desenlace {
        enum class Tipo { Hecho, Terminado, Marcar, Pendiente };
        Tipo tipo = Tipo::Hecho;
        QString motivo;        // why it is marked or left pending
        QString quien;         // who may finish it (pending)
        QString ruta;          // the send file given its name (finished)
        QString copiaQueFalta; // its history copy, missing (finished)
        QString copia;         // where its history copy is
        bool salida = false;   // pending: a folder out of reach, which the clerk may end
        /// Its send file had its name already, as `ruta` where it was found
        /// ("" when not looked for): nothing to do.
        static Desenlace yaNombrado(const QString& ruta = QString())
        {
            Desenlace d;
            d.ruta = ruta;
            return d;
        }
        /// Given its name now as `ruta`; its copy at `copia`, or missing from
        /// `copiaQueFalta`.
        static Desenlace terminado(const QString& ruta, const QString& copia, const QString& copiaQueFalta)
        {
            Desenlace d;
            d.tipo = Tipo::Terminado;
            d.ruta = ruta;
            d.copia = copia;
            d.copiaQueFalta = copiaQueFalta;
            return d;
        }
        /// Left without a send file for `motivo`, its copy at `copia`.
        static Desenlace marcar(const QString& motivo, const QString& copia = QString())
        {
            Desenlace d;
            d.tipo = Tipo::Marcar;
            d.motivo = motivo;
            d.copia = copia;
            return d;
        }
        /// Left for the next run for `motivo`: no new send starts meanwhile.
        static Desenlace pendiente(const QString& motivo, const QString& quien = QString())
        {
            Desenlace d;
            d.tipo = Tipo::Pendiente;
            d.motivo = motivo;
            d.quien = quien;
            return d;
        }
        /// Left for the next run for `motivo`, a folder it needs out of
        /// reach: no new send starts meanwhile, unless the clerk ends it.
        static Desenlace sinAlcance(const QString& motivo)
        {
            Desenlace d = pendiente(motivo);
            d.salida = true;
            return d;
        }
    };

private:
    /// Finishes one send of this database (completarEnviosPendientes);
    /// `rutaBD` is the database as this run reaches it. Failures are raised.
    static Desenlace completarEnvio(EnviosEnCurso::Fila& fila, const QString& rutaBD);
    friend class RecuperacionDeEnvio; // its steps
    friend class PasosRecuperacion;   // the recovery's steps
    /// Ends the send `p` left pending with a way out as not confirmed, as the
    /// clerk asked: its row marked (never finished afterwards), and the mark
    /// beside its history copy. None when its row was finished, marked or
    /// taken meanwhile (its claim no longer the one told).
    static std::optional<RecuperacionEnvios::SinFichero> terminarSinConfirmar(const RecuperacionEnvios::Pendiente& p);
    /// Whether the send of the row `f` is settled, as the recovery told
    /// what became of the sends in `dicho` (with the clerk's answers):
    /// marked (its clerk told by whoever marked it), or completed and not
    /// told pending (told done, or its to tell for the process that named
    /// it). A row told pending is not, whatever its stage, nor one still
    /// being written or named. A send without a row was taken back, or
    /// completed and told: settled too. The gate asks it, after the
    /// recovery and again after the clerk's answers; a send told done in
    /// the same Generar holds that Generar's remittances all the same (the
    /// check before it is recorded).
    static bool envioAsentado(const EnviosEnCurso::Fila& f, const RecuperacionEnvios& dicho);
    /// The one gate of a new send, after the recovery and the clerk's
    /// answers: read from the journal itself, any row not settled
    /// (envioAsentado) is a send recorded and not settled, whatever kept it
    /// so, and no new send may start. Such a row that `dicho` did not tell
    /// goes to `porDecir`, as does a journal that cannot be read, which
    /// holds the export back too.
    static bool puedeEmpezarEnvio(const RecuperacionEnvios& dicho, RecuperacionEnvios& porDecir);
    /// Refuses a send none of whose remittances `ids` exists any more.
    [[noreturn]] static void sinRemesas(const QStringList& ids);
    /// The journal's row of the send just written to `envio` and `copia`.
    EnviosEnCurso::Fila filaDelEnvio(const FicheroEnvioTemporal& envio, const FicheroEnvioTemporal& copia) const;
    /// Takes back the send `historico`, the process dates it stored and its
    /// row of the journal `token`, in one transaction.
    static void deshacerRegistro(qint64 historico, const QList<std::pair<double, QVariant>>& fechas,
                                 const QString& token);
    void paso(const char* nombre);

    ControlesExportacion* m_controles = nullptr;
    ControlesImportacion* m_importacion = nullptr;
    FrmDetalleHistorico* m_vista = nullptr;
    void mostrarContadores();
    /// Empties the existing remittance `strRemesa` of `strTipoProducto`:
    /// its log lines, its documents, its amount 0.
    void vaciarRemesa(const QString& strRemesa, const QString& strTipoProducto);
    /// Says in the incidence box that nothing of the run was kept and shows
    /// the counters as 0.
    void anularRun(bool soloClientes);
    qint32 m_referenciaTalon = 0; // reference lines met since the last record 20
    std::optional<QString> m_revision; // the run's check of the file, when made before it
    /// A long run of image records met by the check: the run's reading
    /// passes over its bytes, counting its lines.
    struct SaltoImagenes {
        qint64 desde = 0;
        qint64 hasta = 0;
        qint64 lineas = 0;
    };
    QList<SaltoImagenes> m_saltos;
    /// The lines other than images as the check read them, with their ends,
    /// and where each run of image records stood among them (no bytes): the
    /// run reads these when the check kept them all.
    QByteArray m_lineasRevisadas;
    QList<SaltoImagenes> m_saltosRevisados;
    bool m_hayLineasRevisadas = false;
    void olvidarLineasRevisadas();
    BusquedasImportacion::Claves m_claves; // of the documents the check met
    std::unique_ptr<BusquedasImportacion> m_busquedas; // the run's, inside its transaction
    std::unique_ptr<SentenciasImportacion> m_sentencias; // held with m_busquedas, for the run's saves
    mutable QSet<QString> m_clientesVistos; // arrClientes, for Buscar_Cliente
    mutable qsizetype m_clientesIndexados = 0;
    /// The answer to an account question, and the holder it named ("" for
    /// an account that had none then, which is never moved).
    struct AsociacionPreguntada {
        QString titular;
        bool asociar = false;
    };
    QHash<QString, AsociacionPreguntada> m_asociarCuentas; // "customer\naccount"
    /// The file's accounts nobody else held at the questions, under the same
    /// key, with the customer and account the questions were asked with;
    /// and the database's change count then.
    QHash<QString, std::pair<QString, QString>> m_cuentasSinTitular;
    qint64 m_versionPreguntas = -1;
    /// Why the record being saved has no account when its data are sound:
    /// the document's incidence and log line say it instead.
    QString m_motivoSinCuenta;
    const FiltroCaracteres* m_filtro = nullptr;
    bool m_filtrar = false;
    QIODevice* m_salida = nullptr;
    QIODevice* m_copia = nullptr;
    EscritorEnvio* m_escritor = nullptr; // the files of the export under way
    /// Records are handed to the files in blocks of at least this many bytes.
    static constexpr qsizetype kVolcado = 1 << 18;
    QByteArray m_pendiente; // records not yet handed to the files
    std::vector<TramoHexadecimal> m_hexadecimales; // of m_pendiente, still to spell out
    std::unique_ptr<QFile> m_fichero;
    NombreEnvio m_nombreEnvio;
    NombreEnvio m_nombreCopia;
    // What the clerk agreed to replace under his own name ("" for nothing).
    QString m_sustituible;
    Importe m_sumaBloque;
    QStringList m_remesasEscritas;
    QStringList m_descripcionesEscritas; // of m_remesasEscritas, in that order
    QHash<QString, QByteArray> m_documentosEscritos; // each written one's, as documentosRemesa marks them
    QStringList m_fechaNueva; // written remittances that take the chosen process date
    QHash<QString, QSet<QString>> m_envios; // each remittance's sends when Generar was pressed
    QStringList m_completadasAqui;          // the rows of the sends this Generar's recovery finished
    QStringList m_marcadasAqui;             // the rows of the sends this Generar's recovery marked
    bool m_enviosAnotados = false;
    QStringList m_remesasInexistentes;
    bool m_detenida = false;
};
