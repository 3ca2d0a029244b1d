// The import driver and the customers-only import: one transaction per run,
// the existing-remittance question, the opening and closing lines, the error
// file and the counters.

#include "CExportImport.h"

#include "COrdenantesCtrl.h"
#include "CLogDb.h"
#include "CRemesasCtrl.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CamposEnvio.h"
#include "FiltroCaracteres.h"
#include "LectorLineasEnvio.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TransaccionBD.h"
#include "TreeView.h"
#include "FrmDetalleHistorico.h"
#include "VariablesGlobales.h"

#include <QFileInfo>

using CamposEnvio::campo;
using CamposEnvio::centimosDe;
using CamposEnvio::numeroInicial;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kComienzo = QStringLiteral("** COMENZANDO LA IMPORTACIÓN **\r\n\r\n");
const QString kFin = QStringLiteral("\r\n\r\n** IMPORTACIÓN FINALIZADA **\r\n");

} // namespace

// Pushes the eight counters to the import window, and does nothing when m_importacion is null, so
// a run works without that window. The braces fill the argument by position: payer counters first,
// then customers, then documents.
void CExportImport::mostrarContadores()
{
    if (!m_importacion)
        return;
    m_importacion->mostrarContadores({lngOrdenanteImp, lngOrdenanteRepetido, lngOrdenanteError, lngClientesImp,
                                      lngClientesRepetidos, lngClientesErroneos, lngTalonesImp, lngTalonesErroneas});
}

// Called from the catch handlers, when the TransaccionBD object has already been destroyed
// uncommitted. It zeroes what the window shows; the counter members keep their values until the
// next run resets them. soloClientes picks the three-counter display of the customers-only import.
void CExportImport::anularRun(bool soloClientes)
{
    // Nothing of the run was kept: neither the text nor the counters may say
    // otherwise.
    anotar(kCrLf + kCrLf + LoadResString(11495) + kCrLf);
    if (!m_importacion)
        return;
    if (soloClientes)
        m_importacion->mostrarContadoresClientes(0, 0, 0);
    else
        m_importacion->mostrarContadores({});
}

// Deletes the remittance's log entries, then its documents, then sets its amount to 0; the
// remittance row itself is not deleted here. An id of 0 means no match and skips that step. A send
// in progress throws before anything is touched. The caller must hold the run's transaction, since
// these are separate updates that have to stand or fall together.
void CExportImport::vaciarRemesa(const QString& strRemesa, const QString& strTipoProducto)
{
    // Looked up again before each step, as the company's remittance of that
    // name and type.
    CRemesasDB remesas;
    if (const double id = remesas.lngBuscarDescripcion(strRemesa, strTipoProducto, false);
        id != 0 && CRemesasCtrl::EnEnvioEnCurso(id))
        throw Failure(ErrNum::InvalidCall, QStringLiteral("CExportImport.Importacion_global"),
                      LoadResString(11591).arg(strRemesa));
    if (const double id = remesas.lngBuscarDescripcion(strRemesa, strTipoProducto, false); id != 0)
        CLogDb().DeleteLogRemesa(id);
    if (const double id = remesas.lngBuscarDescripcion(strRemesa, strTipoProducto, false); id != 0)
        CTalonesDB().DeleteTalonesRemesa(id);
    if (const double id = remesas.lngBuscarDescripcion(strRemesa, strTipoProducto, false); id != 0)
        remesas.UpdateImporteRemesa(QStringLiteral("0"), id);
}

// Has two separate paths: the preview, which fills frm and opens no transaction here, and the real
// import. False is returned just when a preview cannot be shown. The import returns true even when
// it stops early because the file will not open, there are no valid accounts or a send is in
// progress, so true does not prove that anything was saved. Later failures leave as exceptions,
// after the file is closed.
bool CExportImport::Importacion_global(const QString& strFichero, const QString& strRemesa,
                                       const QString& strTipoProducto, FrmDetalleHistorico* frm, bool blnpreview,
                                       bool blnprevBenef)
{
    if (blnpreview) {
        m_vista = frm;
        if (!Abrir_Fichero(strFichero)) {
            MsgBox::Show(LoadResString(11261) + kCrLf + LoadResString(11262), vb::vbInformation, LoadResString(10561));
            return false;
        }
        try {
            // Nothing read from such a file could be shown as it is: the
            // reason, and no empty window.
            if (const QString rechazo = revisarFinesLinea(); !rechazo.isEmpty()) {
                Cerrar_Fichero();
                MsgBox::Show(textoFinesAjenos() + kCrLf + LoadResString(11262), vb::vbInformation,
                             LoadResString(10561));
                return false;
            }
            LeerImportacionPreview(strFichero, strRemesa, strTipoProducto, blnprevBenef);
        } catch (...) {
            Cerrar_Fichero();
            throw;
        }
        Cerrar_Fichero();
        // The count test keeps NodeAt(1) from being asked of an empty tree; the simulated click
        // then loads the first node's detail.
        if (frm && frm->trwRemesas->Count() > 0)
            frm->trwRemesas_NodeClick(frm->trwRemesas->NodeAt(1));
        lngOrden = 0;
        return true;
    }

    // Reset before the file is opened, so the early exits below display zeros and not the previous
    // run's figures.
    lngOrdenanteImp = lngOrdenanteRepetido = lngOrdenanteError = 0;
    lngClientesImp = lngClientesRepetidos = lngClientesErroneos = 0;
    lngTalonesImp = lngTalonesErroneas = 0;
    // Both lists start with one empty entry, so their size is one more than the number of ids
    // added.
    arrClientes = QStringList{QString()};
    arrOrdenantes = QStringList{QString()};
    lngOrden = 0;
    strTiposDocumento = Tools::strTiposDocumentoValidos();
    if (!Abrir_Fichero(strFichero)) {
        MsgBox::Show(LoadResString(11087), vb::vbInformation, LoadResString(11067));
        mostrarContadores();
        lngOrden = 0;
        return true;
    }
    strCuentasValidas = COrdenantesCtrl().Rellenar_strcuentas();
    // With no valid account the import ends without a message, showing zero counters.
    if (strCuentasValidas.isEmpty()) {
        Cerrar_Fichero();
        mostrarContadores();
        lngOrden = 0;
        return true;
    }
    // The file is checked, and every question asked, before the run's
    // transaction opens, so that no write lock is held while the user
    // decides; the emptying itself belongs to the run. The name is looked up
    // as the save stores it.
    m_filtrar = !gstrFicheroFiltro.trimmed().isEmpty() && QFileInfo(gstrFicheroFiltro).isFile();
    const QString nombreRemesa = filtrado(strRemesa.trimmed());
    bool vaciar = false;
    try {
        QList<std::pair<QString, QString>> cuentas;
        m_revision = revisarFichero(strTipoProducto, &cuentas);
        // An empty result means the check found no objection. Otherwise the questions are skipped,
        // yet control still goes on to the transaction and LeerImportacion, with the result kept
        // in m_revision.
        if (m_revision->isEmpty()) {
            const double existente = CRemesasDB().lngBuscarDescripcion(nombreRemesa, strTipoProducto, false);
            // Its send is recorded and its file not named yet: its documents
            // are that send's.
            if (existente != 0 && CRemesasCtrl::EnEnvioEnCurso(existente)) {
                MsgBox::Show(LoadResString(11591).arg(nombreRemesa), vb::vbExclamation, QStringLiteral("Importación"));
                Cerrar_Fichero();
                mostrarContadores();
                lngOrden = 0;
                return true;
            }
            // Answering No does not cancel the import: vaciar stays false, the current documents
            // are kept and the run continues.
            if (existente != 0)
                vaciar = MsgBox::Show(QStringLiteral("La remesa elegida ya existe.") + kCrLf
                                          + QStringLiteral("¿Desea eliminar sus Documentos actuales?"),
                                      vb::vbYesNo | vb::vbQuestion, QStringLiteral("Importación"))
                         == vb::vbYes;
            // The accounts that other customers hold, once each.
            preguntarCuentas(cuentas);
        }
    } catch (...) {
        // No transaction exists yet at this point, so anularRun is not needed; closing the file is
        // enough before rethrowing.
        Cerrar_Fichero();
        lngOrden = 0;
        throw;
    }
    try {
        // Declared inside the try so that an exception destroys it before the handler runs.
        // Everything from here to commit is kept or dropped as one, including the emptying of the
        // remittance.
        TransaccionBD run;
        revisarCuentasSinTitular();
        // Checked again under the run's write lock: another workstation may
        // have started its send while he was asked.
        if (const double id = CRemesasDB().lngBuscarDescripcion(nombreRemesa, strTipoProducto, false);
            id != 0 && CRemesasCtrl::EnEnvioEnCurso(id))
            throw Failure(ErrNum::InvalidCall, QStringLiteral("CExportImport.Importacion_global"),
                          LoadResString(11591).arg(nombreRemesa));
        if (vaciar)
            vaciarRemesa(nombreRemesa, strTipoProducto);
        if (m_importacion)
            m_importacion->fijarIncidencias(kComienzo);
        LeerImportacion(strFichero, strRemesa, strTipoProducto);
        run.commit();
    } catch (...) {
        Cerrar_Fichero();
        lngOrden = 0;
        anularRun(false);
        throw;
    }
    Cerrar_Fichero();
    // Reached after the commit, so the closing line is never written for a cancelled run.
    anotar(kFin);
    escribirFicheroLog(strFichero);
    mostrarContadores();
    lngOrden = 0;
    return true;
}

// The customers-only import. ------------------------------------------------------

bool CExportImport::TypeBenefRellenoImportBenef()
{
    const tBenefEnvio& b = tBenef;
    bool alguno = false;
    for (const QString* t : {&b.idCliente, &b.NombreCli, &b.RefCli, &b.Telefono, &b.Movil, &b.Email, &b.IBAN,
                             &b.strEntidad, &b.strOficina, &b.strDC, &b.strNumCuenta})
        alguno = alguno || !t->isEmpty();
    if (!alguno)
        return false;
    if (tBenef.idCliente.isEmpty()) {
        ComprobarTypeBenef(true);
        ++lngClientesErroneos;
        VaciaTypeBenef();
        return false;
    }
    return true;
}

// Returns false on every path, success included, so the outcome shows in the counters, the
// messages and any exception. A file refused for its line endings also comes back normally from
// the reader: the empty transaction is committed and the closing line is still added.
bool CExportImport::Importacion_Benef(const QString& strFichero)
{
    lngClientesImp = lngClientesErroneos = lngClientesRepetidos = 0;
    arrClientes = QStringList{QString()};
    const auto mostrar = [this] {
        if (m_importacion)
            m_importacion->mostrarContadoresClientes(lngClientesImp, lngClientesRepetidos, lngClientesErroneos);
    };
    if (!Abrir_Fichero(strFichero)) {
        MsgBox::Show(LoadResString(11087), vb::vbInformation, LoadResString(11067));
        mostrar();
        return false;
    }
    if (m_importacion)
        m_importacion->fijarIncidencias(kComienzo);
    try {
        TransaccionBD run;
        LeerImportacion_benef(strFichero);
        run.commit();
    } catch (...) {
        Cerrar_Fichero();
        anularRun(true);
        throw;
    }
    Cerrar_Fichero();
    anotar(kFin);
    escribirFicheroLog(strFichero);
    mostrar();
    return false;
}

// Builds one customer at a time in tBenef: a "20" line saves the previous one and starts the next,
// a "25" line completes it, and a "40" line saves it and checks the totals.
void CExportImport::LeerImportacion_benef(const QString& strFichero)
{
    Q_UNUSED(strFichero)
    if (!m_fichero)
        return;
    // Refused as the full import refuses it, and said so.
    if (const QString rechazo = revisarFinesLinea(); !rechazo.isEmpty()) {
        anotar(rechazo);
        return;
    }
    lngNumRegistros = 0;
    lngNumTalones = 0;
    Importe dblSumaImportes;
    // Clears tBenef whether or not it was saved, so no field carries over into the next customer.
    const auto grabarPendiente = [this] {
        if (TypeBenefRellenoImportBenef())
            GrabarCliente(true);
        VaciaTypeBenef();
    };

    LectorLineasEnvio lector(*m_fichero);
    QByteArray bytes;
    while (lector.leerBytes(bytes)) {
        // Counted before the type is tested, because the total covers skipped lines and the "40"
        // line itself: one other line, a "20", a "25" and a "40" give 4.
        ++lngNumRegistros;
        if (!bytes.startsWith("20") && !bytes.startsWith("25") && !bytes.startsWith("40"))
            continue;
        const QString linea = LectorLineasEnvio::decodificar(bytes);
        if (bytes.startsWith("20")) {
            ++lngNumTalones;
            grabarPendiente();
            tBenef.idCliente = campo(linea, 15, 26);
            tBenef.strEntidad = campo(linea, 39, 42);
            tBenef.strOficina = campo(linea, 43, 46);
            tBenef.strNumCuenta = campo(linea, 47, 56);
            tBenef.strDC = campo(linea, 57, 58);
            // Column 64 is where the amount starts, so a 64-character line is the shortest that
            // holds any of it. A shorter line still counts as a document but adds nothing to the
            // sum.
            if (linea.size() >= 64) {
                tTalon.Importe = centimosDe(campo(linea, 64, 76));
                dblSumaImportes += tTalon.Importe;
            }
        } else if (bytes.startsWith("25")) {
            // The id here replaces the one from the "20" line; a line too short to hold it keeps
            // the earlier id. A repeated customer is counted and not listed again, but still goes
            // on to be saved.
            if (linea.size() >= 15) {
                tBenef.idCliente = campo(linea, 15, 26);
                if (Buscar_Cliente(tBenef.idCliente))
                    ++lngClientesRepetidos;
                else
                    arrClientes << tBenef.idCliente;
            }
            tBenef.NombreCli = campo(linea, 27, 61);
            tBenef.Telefono = campo(linea, 62, 70);
            tBenef.Movil = campo(linea, 71, 79);
            tBenef.Email = campo(linea, 80, 141);
        } else {
            // A mismatch is just noted: reading continues and the customers stay saved.
            grabarPendiente();
            // One line however many totals are wrong; amounts compared in cents.
            if (numeroInicial(campo(linea, 52, 61)) != lngNumRegistros
                || numeroInicial(campo(linea, 42, 51)) != lngNumTalones
                || centimosDe(campo(linea, 27, 41), CamposEnvio::kMaximoTotal) != dblSumaImportes)
                anotar(LoadResString(10740) + kCrLf);
            // Starting again from zero lets a file with several "40" lines have each block checked
            // against its own totals.
            lngNumRegistros = 0;
            lngNumTalones = 0;
            dblSumaImportes = Importe();
        }
    }
    // A file that does not end with its totals still keeps its last customer.
    grabarPendiente();
}
