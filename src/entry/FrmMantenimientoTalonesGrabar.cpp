// Saving the document of the cheque-entry window: the image/data mismatch
// test, the table of checks (ChequeoTalon), the store (GrabacionTalon) and
// the reset for the next document.
#include "FrmMantenimientoTalones.h"

#include "AyudasVentana.h"
#include "ChequeoTalon.h"
#include "Comunica.h"
#include "DigitosControl.h"
#include "Failure.h"
#include "GrabacionTalon.h"
#include "ImagenesDocumento.h"
#include "MsgBox.h"
#include "Regional.h"
#include "ReglasFichaTalon.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

bool FrmMantenimientoTalones::blnDatosClienteVacios() const
{
    for (const QLineEdit* c : {txtClaveCli, txtNombreCli, txtReferenciaCli, txtMovilCli, txtEmailCli, txtTelefonoCli})
        if (!c->text().trimmed().isEmpty())
            return false;
    return true;
}

bool FrmMantenimientoTalones::blnDocumentoExistente(const QString& strCuenta, const QString& strNumDoc)
{
    if (strCuenta.size() != 20 || strNumDoc.size() != 7)
        return false;
    const DocumentoExistente dup = ChequeoTalon::buscarDuplicado(strCuenta, strNumDoc, QString());
    if (!dup.existe)
        return false;
    // Only a read is tested here (colDatos): the box names it too.
    AvisoLectura(TextoRechazo(ChequeoTalon::mensajeDuplicado(strNumDoc, strCuenta, dup, QString(QChar(13))), colDatos),
                 vb::vbExclamation | vb::vbOKOnly, LoadResString(10057));
    return true;
}

QWidget* FrmMantenimientoTalones::PonerFoco(int foco)
{
    using F = ChequeoTalon::Foco;
    QWidget* destino = nullptr;
    switch (F(foco)) {
    case F::txtEntidad: destino = txtEntidad; break;
    case F::txtNumImporte: destino = txtNumImporte; break;
    case F::cboCodDoc: destino = cboCodDoc; break;
    case F::txtChkCodDoc: destino = txtChkCodDoc; break;
    case F::txtNumDoc: destino = txtNumDoc; break;
    case F::txtChkDocumento: destino = txtChkDocumento; break;
    case F::dtpFecha: destino = dtpFecha; break;
    case F::txtImporteFactura: destino = txtImporteFactura; break;
    case F::txtClaveCli: destino = txtClaveCli; break;
    case F::txtEmailCli: destino = txtEmailCli; break;
    case F::Ninguno: break;
    }
    if (destino)
        EnviarFoco(destino);
    return destino;
}

void FrmMantenimientoTalones::CmdxAceptar_Click()
{
    // The customer a read's account found, or the choice of its holders,
    // still waiting for the clerk: he gets it before anything is checked or
    // stored, and saves again once he has seen it.
    if (OfrecerClientePendiente(true))
        return;
    const double id = lblCodTalon->text().toDouble();

    // Stage 1: the boxes must still describe the scans or stored images.
    const bool conLectura = id == 0 && !mstrNumDocImagen.isEmpty();
    const bool conGuardadas = id != 0 && !mstrEntidadImagen.trimmed().isEmpty()
                              && ImagenesDocumento(id).blnExisteFila();
    if ((conLectura || conGuardadas)
        && ChequeoTalon::blnDiscordancia(txtEntidad->text(), txtOficina->text(), txtDC->text(), txtNumCuenta->text(),
                                         txtNumDoc->text(), mstrEntidadImagen, mstrOficinaImagen, mstrDCImagen,
                                         mstrCuentaImagen, mstrNumDocImagen)) {
        MsgBox::Show(QStringLiteral("Con los cambios realizados se produciría una discordancia\r"
                                    "entre los datos introducidos y la imagen del talón."),
                     vb::vbExclamation | vb::vbOKOnly, LoadResString(10057), this);
        txtEntidad->setText(mstrEntidadImagen);
        txtOficina->setText(mstrOficinaImagen);
        txtDC->setText(mstrDCImagen);
        txtNumCuenta->setText(mstrCuentaImagen);
        txtNumDoc->setText(mstrNumDocImagen);
        return;
    }

    // Stage 2: the checks.
    // A day he is still typing ("2", another digit may follow) is shown but
    // not yet the date's value, and Aceptar's key leaves him in the box: the
    // date is read as he sees it, its part closed as a Tab would.
    dtpFecha->interpretText();
    m_fechaEnParte = false;
    CalcularTotalReferencias();
    ChequeoTalon::Valores v;
    v.tipoRemesa = mstrTipoRemesa;
    v.fechaProceso = mdtmFechaProceso;
    v.idRemesa = lblRemesa->text().toDouble();
    v.codTalon = lblCodTalon->text();
    v.tiposDoc = mstrTiposDoc;
    v.entidad = txtEntidad->text();
    v.oficina = txtOficina->text();
    v.dc = txtDC->text();
    v.numCuenta = txtNumCuenta->text();
    v.importe = txtNumImporte->text();
    v.codDoc = cboCodDoc->currentText();
    v.chkCodDoc = txtChkCodDoc->text();
    v.numDoc = txtNumDoc->text();
    v.chkDocumento = txtChkDocumento->text();
    v.fechaCubierta = picTapaFecha->isVisible();
    v.fechaVto = dtpFecha->date();
    v.alPortador = optAlPortador->isChecked();
    v.otros = optOtros->isChecked();
    v.lineasReferencia = sprMultiReferencias->MaxRows();
    v.importeFactura = txtImporteFactura->text();
    v.totalReferencias = mcurTotalReferencias;
    v.claveCli = txtClaveCli->text();
    v.nombreCli = txtNombreCli->text();
    v.referenciaCli = txtReferenciaCli->text();
    v.movilCli = txtMovilCli->text();
    v.emailCli = txtEmailCli->text();
    v.telefonoCli = txtTelefonoCli->text();
    const ChequeoTalon::Resultado r = ChequeoTalon::chequear(v, [this] {
        return MsgBox::Show(LoadResString(11355), vb::vbInformation | vb::vbOKCancel, LoadResString(11202), this)
               == vb::vbOK;
    });
    if (r.ponerGenerico) {
        mblnSinEventosCliente = true;
        txtClaveCli->setText(QStringLiteral("GENERICO"));
        mblnSinEventosCliente = false;
    }
    if (!r.valido) {
        if (r.desbloquearEntidad)
            txtEntidad->setReadOnly(false);
        if (r.reescribirImporte && !txtNumImporte->text().isEmpty())
            txtNumImporte->setText(formatoImporte(txtNumImporte->text(), QStringLiteral("#0.#0")));
        QWidget* destino = PonerFoco(int(r.foco));
        if (!r.cancelado)
            MsgBox::Show(r.mensaje, vb::vbInformation | vb::vbOKOnly, LoadResString(11202), this);
        // The box may have taken the focus meanwhile: the clerk comes back
        // to a selected value, replaced by the first key.
        if (destino)
            SeleccionarTexto(destino);
        return;
    }

    // Stage 3: the store, all or nothing.
    const bool nuevo = lblCodTalon->text() == QLatin1String("0");
    GrabacionTalon::Entrada e;
    e.carpeta = mstrDirImg;
    e.entidad = txtEntidad->text();
    e.numDoc = txtNumDoc->text();
    if (id == 0 && !mstrNumDocImagen.isEmpty()) {
        e.conImagenes = true;
    } else if (id == 0 && CmdVerDoc->isEnabled() && mintIdErr != 0
               && !ImagenesDocumento::EscaneosError(mstrDirImg, mintIdErr).reverso.isEmpty()) {
        // A document typed after a failed read takes that read's scans.
        e.conImagenes = true;
        e.idErr = mintIdErr;
    }
    for (int f = 1; f <= sprMultiReferencias->MaxRows(); ++f) {
        AjustarCeldaImporte(f);
        e.referencias.append({sprMultiReferencias->GetText(1, f), sprMultiReferencias->GetText(2, f),
                              sprMultiReferencias->GetText(3, f)});
    }
    try {
        GrabacionTalon::grabar(this, e);
    } catch (const std::exception& fallo) {
        // Nothing was stored: the values and the scans stay for another try.
        const auto* f = dynamic_cast<const Failure*>(&fallo);
        MsgBox::Show(f ? f->description() : QString::fromLocal8Bit(fallo.what()), vb::vbInformation | vb::vbOKOnly,
                     LoadResString(11202), this);
        return;
    }
    if (e.idErr != 0) {
        mintIdErr = 0;
        m_fallidaTomada = Coleccion();
    }
    ReiniciarTrasGrabar(nuevo);
}

void FrmMantenimientoTalones::ReiniciarTrasGrabar(bool nuevo)
{
    mblnSinEventosCliente = true;
    mblnCargando = true;
    Globals::LimpiarControles(this);
    mblnCargando = false;
    mblnSinEventosCliente = false;
    lblIBAN->clear();
    for (QLabel* l : lblDatosIBAN)
        l->clear();
    cboCodDoc->setEditText(QString());
    picTapaFecha->setBackgroundRole(QPalette::Window);
    picTapaFecha->show();
    marrCopiaReferencias = {CopiaReferencia{}};
    mblnRellenandoFactura = false;
    for (QLineEdit* c : {txtNumFactura, txtConceptoFactura, txtImporteFactura})
        c->clear();
    mcurTotalReferencias = 0;
    mstrClaveCliInicial.clear();
    mstrFechaVtoInicial.clear();
    CmdVerDoc->setEnabled(false);
    fraVerDoc2->hide();
    CmdVerDoc->setText(QStringLiteral("&Ver Imagen"));
    Painting1->clear();
    Image1->clear();
    lblCodTalon->setText(QStringLiteral("0"));
    mblnModificado = false;
    gblnTalonGrabado = true;
    m_lecturaTomada = Coleccion();
    m_tomadaTrasEspera = false;
    m_tecleadas.clear();
    for (QString* s : {&mstrEntidadImagen, &mstrOficinaImagen, &mstrDCImagen, &mstrCuentaImagen, &mstrNumDocImagen,
                       &mstrTipoDocImagen, &mstrImporteImagen, &mstrFechaVtoImagen})
        s->clear();
    lblLetImporte->clear();
    mblnClientePorClave = false;
    mblnClientePorCuenta = false;
    mblnCuentaTecleada = false;

    if (!nuevo) {
        QDialog::accept();
        return;
    }
    CmdxAceptar->setEnabled(false);
    if (ReglasFichaTalon::esZelvarone(mstrTipoRemesa)) {
        mblnCargando = true;
        txtEntidad->setText(ReglasFichaTalon::kEntidadPropia);
        mblnCargando = false;
        txtOficina->setFocus();
    } else if (ReglasFichaTalon::esOtrasEntidades(mstrTipoRemesa)) {
        txtEntidad->setFocus();
    }
    // A read that waited for his document has its turn.
    if (objLectora)
        objLectora->reintentar();
}
