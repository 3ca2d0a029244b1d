// The drawer of the cheque-entry window: the look-up by key and by account,
// the detail boxes, and the customer-choice panel over all customers or
// over the holders of one account.
#include "FrmMantenimientoTalones.h"

#include "AyudasSpread.h"
#include "CClientesCtrl.h"
#include "CTalonesCtrl.h"
#include "CodigosTecla.h"
#include "EventosCaja.h"
#include "FiltrosTeclado.h"
#include "MsgBox.h"
#include "ReglasFichaTalon.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

using namespace CodigosTecla;

// Separator between the four account parts in the text shown by sprCtasCli. The click handler
// joins the boxes with it to find a row, and RellenaCliente cuts the text at fixed offsets, so it
// must stay one character long.
const QString kPunto = QStringLiteral("·");

} // namespace

// Joins the trimmed boxes with no separator, the form the account look-ups take. The result is
// empty only when all four boxes are blank; an entity alone already gives a non-empty text.
QString FrmMantenimientoTalones::textoCuenta() const
{
    return txtEntidad->text().trimmed() + txtOficina->text().trimmed() + txtDC->text().trimmed()
           + txtNumCuenta->text().trimmed();
}

void FrmMantenimientoTalones::conectarCliente()
{
    EventosCaja* clave = EventosCaja::de(txtClaveCli);
    clave->lostFocus = [this] { txtClaveCli_LostFocus(); };
    clave->gotFocus = [this] { CarryTecla(txtClaveCli, txtClaveCli->maxLength()); };
    // Typing a key drops the mark that the customer was found through the account, so leaving the
    // box with a key of several accounts goes on to the panel logic instead of just showing the
    // customer.
    clave->keyPress = [this](int&) { mblnClientePorCuenta = false; };
    const auto claveLlena = [this] { return txtClaveCli->text().size() == txtClaveCli->maxLength(); };
    clave->keyUp = [this, claveLlena](int, int) {
        const auto sigue = [this, claveLlena] { return CmdxAceptar->isEnabled() && claveLlena(); };
        if (sigue())
            AvanzarDesde(txtClaveCli, 1, sigue);
    };
    SeguirAlLlenar(
        txtClaveCli, [this, claveLlena] { return claveLlena() && !txtClaveCli->hasSelectedText(); }, {}, false, false);
    // Once the key changes, the account in the boxes no longer counts as typed. The look-up may
    // then replace it without asking, or open the panel directly.
    Ventanas::conectar(txtClaveCli, &QLineEdit::textChanged, this, [this] { mblnCuentaTecleada = false; });

    for (QLineEdit* c : {txtNombreCli, txtReferenciaCli, txtTelefonoCli, txtMovilCli, txtEmailCli}) {
        Ventanas::conectar(c, &QLineEdit::textChanged, this, [this] {
            // Boxes filled while a record is loading must not mark the document as changed.
            if (!mblnCargando)
                MarcarCambio();
        });
        EventosCaja* ec = EventosCaja::de(c);
        ec->keyUp = [this, c](int, int) {
            const auto sigue = [this, c] { return CmdxAceptar->isEnabled() && c->text().size() >= c->maxLength(); };
            if (sigue())
                AvanzarDesde(c, 1, sigue);
        };
        const bool telefono = c == txtTelefonoCli || c == txtMovilCli;
        if (telefono)
            ec->keyPress = [c](int& key) { FiltrarDigitos(c, key, 9); };
        SeguirAlLlenar(
            c, [c] { return c->text().size() >= c->maxLength() && !c->hasSelectedText(); }, {}, telefono, true);
    }

    Ventanas::conectar(cmdSelCliente, &QToolButton::clicked, this, &FrmMantenimientoTalones::cmdSelCliente_Click);
    Ventanas::conectar(sprClientes, &fpSpread::Click, this, &FrmMantenimientoTalones::sprClientes_Click);
    Ventanas::conectar(sprCtasCli, &fpSpread::Click, this, &FrmMantenimientoTalones::sprCtasCli_Click);
    for (fpSpread* g : {sprClientes, sprCtasCli}) {
        Ventanas::conectar(g, &fpSpread::KeyDown, this, [this](int& codigo, int) {
            if (codigo == vbKeyEscape) {
                // The code arrives by reference; zeroing it consumes Escape here before the panel
                // is cancelled.
                codigo = 0;
                cmdxCancelarCliente_Click();
            }
        });
        Ventanas::conectar(g, &fpSpread::KeyUp, this, [this, g](int& codigo, int) {
            // KeyUp replays a click on the active row so that the labels and the account list
            // follow keyboard movement. Row 0 has to be filtered out below, because
            // sprClientes_Click takes it as a request to sort.
            const bool mueve = codigo == vbKeyUp || codigo == vbKeyDown || codigo == vbKeyPageUp
                               || codigo == vbKeyPageDown;
            if (!mueve || g->MaxRows() == 0 || g->ActiveRow() == 0)
                return;
            if (g == sprClientes)
                sprClientes_Click(g->ActiveCol(), g->ActiveRow());
            else
                sprCtasCli_Click(g->ActiveCol(), g->ActiveRow());
        });
    }
    Ventanas::conectar(cmdxAceptarCliente, &QPushButton::clicked, this,
                       &FrmMantenimientoTalones::cmdxAceptarCliente_Click);
    Ventanas::conectar(cmdxCancelarCliente, &QPushButton::clicked, this,
                       &FrmMantenimientoTalones::cmdxCancelarCliente_Click);
    for (QPushButton* b : {cmdxAceptarCliente, cmdxCancelarCliente})
        EventosCaja::de(b)->keyDown = [this](int& codigo, int) {
            if (codigo == vbKeyEscape) {
                codigo = 0;
                cmdxCancelarCliente_Click();
            }
        };
}

// Look-up by key. ------------------------------------------------------------------

void FrmMantenimientoTalones::HabilitarDatosCliente()
{
    // Trimmed and upper-cased, so " genérico" matches as well. Upper-casing keeps the accent,
    // which is why both spellings are compared.
    const QString clave = txtClaveCli->text().trimmed().toUpper();
    FraCliente->setEnabled(clave != QLatin1String("GENERICO") && clave != QStringLiteral("GENÉRICO"));
}

// Takes the account back to its starting state for the remittance type: cleared through
// LimpiarCuenta for other entities, otherwise the own entity with the remaining three boxes blank.
void FrmMantenimientoTalones::ReponerCuenta()
{
    if (ReglasFichaTalon::esOtrasEntidades(mstrTipoRemesa)) {
        LimpiarCuenta();
        return;
    }
    txtEntidad->setText(ReglasFichaTalon::kEntidadPropia);
    txtOficina->setText(QString());
    txtDC->setText(QString());
    txtNumCuenta->setText(QString());
}

// Sets mantener to true only on Yes; any other answer lets the caller replace the account.
void FrmMantenimientoTalones::PreguntarCuentaOtroCliente(bool& mantener)
{
    mantener = MsgBox::Show(LoadResString(11381) + QChar(13) + LoadResString(11382), vb::vbYesNo | vb::vbQuestion,
                            LoadResString(11202), this)
               == vb::vbYes;
}

// Chooses by the number of accounts the key has. With one, the customer is shown and that account
// may be filled in; with several, the panel may open; with none, customer and account stay as they
// are. An account already entered is weighed against the key before it is replaced.
void FrmMantenimientoTalones::txtClaveCli_LostFocus()
{
    // Runs ahead of the mblnSinEventosCliente test, so the detail boxes are enabled or disabled
    // correctly even while the look-up is suppressed.
    HabilitarDatosCliente();
    if (!mblnSinEventosCliente) {
        CClientesCtrl clientes;
        const QString clave = txtClaveCli->text();
        const qint32 n = clientes.TieneCuentas(clave);
        mblnClientePorClave = true;
        const auto enPreset = [this] {
            return ReglasFichaTalon::blnCuentaEnPreset(mstrTipoRemesa, txtEntidad->text(), txtOficina->text(),
                                                       txtDC->text(), txtNumCuenta->text());
        };
        // True only if the account exists and has no link to this key. An account that is not on
        // record gives false, so the branches below leave it in place. It reads the boxes when
        // called, not when defined.
        const auto deOtroCliente = [&] {
            return clientes.blnExisteCuenta(textoCuenta())
                   && clientes.GetIdCuenta(txtClaveCli->text().trimmed(), textoCuenta()) == 0;
        };
        if (n == 1) {
            clientes.MuestraDatosCliente(this, clave);
            const bool coincide = ReglasFichaTalon::blnTipoCoincide(
                mstrTipoRemesa, clientes.GetTipoCuentaCliente(txtClaveCli->text()));
            // Puts in the customer's single account if its type suits the remittance; otherwise
            // the boxes go back to their starting state, so no account of the wrong type is left.
            // Clearing mblnCuentaTecleada afterwards marks the account as filled in by the
            // program.
            const auto suCuenta = [&] {
                if (coincide) {
                    clientes.MostrarCuentaCliente(this, txtClaveCli->text());
                    mblnCuentaTecleada = false;
                } else {
                    ReponerCuenta();
                }
            };
            if (enPreset()) {
                if (coincide) {
                    clientes.MostrarCuentaCliente(this, txtClaveCli->text());
                    mblnCuentaTecleada = false;
                }
            } else if (deOtroCliente()) {
                bool mantener = false;
                // The question is asked only for a typed account. One that the program filled in
                // is replaced silently, since mantener stays false.
                if (mblnCuentaTecleada)
                    PreguntarCuentaOtroCliente(mantener);
                if (!mantener)
                    suCuenta();
            }
        } else if (n > 1) {
            // The customer came from the account, so the choice is already made: show the details
            // without the panel. The mark serves once and is then reset.
            if (mblnClientePorCuenta) {
                clientes.MuestraDatosCliente(this, clave);
                mblnClientePorCuenta = false;
            } else if (mblnCargado) {
                clientes.MuestraDatosCliente(this, clave);
                // A preset or untyped account holds nothing to lose, so the panel opens at once. A
                // typed one that belongs to another customer is asked about first, and one that
                // already belongs to this customer is left alone without a panel.
                if (enPreset() || !mblnCuentaTecleada) {
                    cmdSelCliente_Click();
                } else if (deOtroCliente()) {
                    bool mantener = false;
                    PreguntarCuentaOtroCliente(mantener);
                    if (!mantener)
                        cmdSelCliente_Click();
                }
            }
        }
    }
    // Passing through the box is no change; the key must differ from mstrClaveCliInicial.
    if (!mblnCargando && txtClaveCli->text() != mstrClaveCliInicial)
        MarcarCambio();
}

// Look-up by account. --------------------------------------------------------------

void FrmMantenimientoTalones::BuscarClientesCuenta()
{
    // An unknown account returns early and leaves the flags and any waiting holder untouched.
    const QString cuenta = textoCuenta();
    if (!CTalonesCtrl().ExisteCuenta(cuenta))
        return;
    CClientesCtrl clientes;
    const QList<CClientesCtrl::TitularCuenta> titulares = clientes.ClientesCuenta(cuenta, false);
    if (titulares.size() == 1) {
        mblnClientePorCuenta = true;
        if (ClienteDelCajero()) {
            // The customer's boxes he is typing in stay his: the holder
            // waits for him.
            m_cuentaPendiente = cuenta;
            // A non-empty code marks the one-holder case for OfrecerClientePendiente. The
            // several-holders case below clears it, so the panel is offered instead.
            m_titularPendiente = titulares.first().codigo;
            m_zonaPendiente = m_zonaLectura;
            return;
        }
        clientes.MuestraDatosCliente(this, titulares.first().codigo);
    } else if (titulares.size() > 1) {
        // Tests the flag as earlier steps left it; it is set only at the end of this branch.
        // Moving that assignment up would make every account with several holders take the panel
        // path and never the key path.
        if (mblnClientePorCuenta) {
            if (!mblnCargando && m_aplicandoLectura && m_zonaLectura) {
                // The clerk keeps his box, panel, list and choice: the
                // holders wait for him.
                m_cuentaPendiente = cuenta;
                m_titularPendiente.clear();
                m_zonaPendiente = m_zonaLectura;
            } else if (!mblnCargando) {
                MostrarClientesCuenta(cuenta);
            }
        } else if (mblnClientePorClave) {
            clientes.MuestraDatosCliente(this, txtClaveCli->text().trimmed());
            mblnClientePorClave = false;
        }
        mblnClientePorCuenta = true;
    }
}

// The customer-choice panel. -------------------------------------------------------

bool FrmMantenimientoTalones::ClienteDelCajero() const
{
    // m_zonaLectura may be null, so it is tested before isAncestorOf. The key box is named
    // separately from the boxes inside FraCliente.
    return m_aplicandoLectura && m_zonaLectura
           && (m_zonaLectura == txtClaveCli || FraCliente->isAncestorOf(m_zonaLectura));
}

// Delivers the holder or holders that BuscarClientesCuenta put aside, and returns true only if it
// did so. With aunEnSuZona the focus tests are skipped. A refusal because of focus keeps the entry
// for a later try.
bool FrmMantenimientoTalones::OfrecerClientePendiente(bool aunEnSuZona)
{
    if (m_cuentaPendiente.isEmpty())
        return false;
    // The boxes now hold another account, or a record is loading, so the waiting result is stale.
    // Emptying the account alone is enough, as it is tested first on each call.
    if (m_cuentaPendiente != textoCuenta() || mblnCargando) {
        m_cuentaPendiente.clear();
        return false;
    }
    const bool unTitular = !m_titularPendiente.isEmpty();
    if (!aunEnSuZona) {
        const QWidget* f = QApplication::focusWidget();
        const auto dentro = [f](const QWidget* zona) {
            return zona && zona->isVisible() && f && (f == zona || zona->isAncestorOf(f));
        };
        // The one holder is written into every box of the customer.
        if (!fraTalon->isVisible() || !f || f->window() != this || dentro(m_zonaPendiente)
            || (unTitular && (dentro(txtClaveCli) || dentro(FraCliente))))
            return false;
    }
    // Both fields are emptied before anything is shown, so a nested call made while the boxes or
    // the panel are being filled finds nothing waiting and does not offer twice.
    const QString cuenta = std::exchange(m_cuentaPendiente, QString());
    const QString titular = std::exchange(m_titularPendiente, QString());
    if (unTitular)
        CClientesCtrl().MuestraDatosCliente(this, titular);
    else
        MostrarClientesCuenta(cuenta);
    return true;
}

void FrmMantenimientoTalones::OfrecerClienteLuego()
{
    // The zero timer waits for the event loop, so the focus tests see where the focus ends up
    // after the current event. With this as context, the call is dropped if the window is
    // destroyed first.
    if (!m_cuentaPendiente.isEmpty())
        QTimer::singleShot(0, this, [this] { Ventanas::ejecutar(this, [this] { OfrecerClientePendiente(); }); });
}

void FrmMantenimientoTalones::CargaClientes()
{
    try {
        // A failure is reported here and goes no further, so the caller still opens the panel with
        // whatever the grid holds.
        CClientesCtrl().GetClientes(sprClientes);
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}

void FrmMantenimientoTalones::LayoutSoloCliente(bool solo)
{
    // The width below changes by a relative step, so repeating the same state must do nothing.
    // From 30, turning it on gives 53 and turning it off gives 30 again; without this test, a
    // second off would give 7. Accepting and cancelling both rely on this, as they switch it off
    // unconditionally.
    if (solo == m_soloCliente)
        return;
    m_soloCliente = solo;
    sprClientes->setColWidth(2, sprClientes->ColWidth(2) + (solo ? 23 : -23));
    sprCtasCli->setVisible(!solo);
    Label38->setVisible(!solo);
    lblCtaCli->setVisible(!solo);
}

bool FrmMantenimientoTalones::blnLayoutSoloCliente() const
{
    return m_soloCliente;
}

void FrmMantenimientoTalones::CargarSoloClientesoCuentayClientes()
{
    try {
        CargaClientes();
        const QString cuenta = textoCuenta();
        // Any text in the account boxes, even just the entity, selects the customers-only layout;
        // the account list is shown only when all are blank.
        if (!cuenta.isEmpty()) {
            LayoutSoloCliente(true);
            lblCtaCli->setText(cuenta);
        } else {
            sprCtasCli->show();
        }
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}

void FrmMantenimientoTalones::CargarClientesCuenta(const QString& strCuenta)
{
    try {
        CClientesCtrl().GetClientesCuenta(sprClientes, strCuenta);
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}

// Expects sprClientes to be loaded already. It selects the row of the current key, or row 1 if
// there is none, and runs the click handler so that the labels Accept reads are filled. An empty
// list leaves Accept disabled.
void FrmMantenimientoTalones::AbrirPanelClientes()
{
    lblCodCli->clear();
    lblCtaCli->clear();
    MostrarPanel(fraListaCliente, QStringLiteral("CLIENTE"));
    int fila = 1;
    const QString clave = txtClaveCli->text().trimmed();
    if (!clave.isEmpty() && sprClientes->MaxRows() > 0) {
        for (int r = 1; r <= sprClientes->MaxRows(); ++r) {
            if (sprClientes->GetText(1, r) == clave) {
                sprClientes->SetActiveCell(1, r);
                fila = r;
                break;
            }
        }
    }
    if (sprClientes->MaxRows() > 0) {
        sprClientes->SetActiveCell(1, fila);
        sprClientes_Click(1, fila);
    }
    cmdxAceptarCliente->setEnabled(sprClientes->MaxRows() > 0);
    sprClientes->setFocus();
}

void FrmMantenimientoTalones::cmdSelCliente_Click()
{
    // Matched by the TabStopPaneles(false) in both the accept and the cancel handler.
    TabStopPaneles(true);
    CargarSoloClientesoCuentayClientes();
    AbrirPanelClientes();
}

void FrmMantenimientoTalones::MostrarClientesCuenta(const QString& strCuenta)
{
    TabStopPaneles(true);
    CargarClientesCuenta(strCuenta);
    LayoutSoloCliente(true);
    AbrirPanelClientes();
}

void FrmMantenimientoTalones::sprClientes_Click(int col, int row)
{
    if (row == 0) {
        qint32 columna = col;
        Globals::OrdenarSpread(sprClientes, columna, false);
        return;
    }
    if (row < 0 || row > sprClientes->MaxRows())
        return;
    const QString codigo = sprClientes->GetText(1, row);
    lblCodCli->setText(codigo);
    // The account list is refilled even while the layout hides it, because lblCtaCli, which Accept
    // reads, takes its text from there.
    CClientesCtrl().MostrarCuentasCliente(sprCtasCli, codigo);
    if (sprCtasCli->MaxRows() == 0) {
        lblCtaCli->clear();
        return;
    }
    // Rebuilds the grid's form of the account, for example 1234·5678·90·0123456789, to preselect
    // the one already on the document. A partly filled account matches no complete row, and the
    // first account is taken.
    const QString objetivo = QStringList{txtEntidad->text(), txtOficina->text(), txtDC->text(), txtNumCuenta->text()}
                                 .join(kPunto);
    if (!txtClaveCli->text().isEmpty()) {
        for (int r = 1; r <= sprCtasCli->MaxRows(); ++r) {
            if (sprCtasCli->GetText(1, r) == objetivo) {
                sprCtasCli->SetActiveCell(1, r);
                sprCtasCli_Click(1, r);
                return;
            }
        }
    }
    sprCtasCli->SetActiveCell(1, 1);
    sprCtasCli_Click(1, 1);
}

void FrmMantenimientoTalones::sprCtasCli_Click(int, int row)
{
    if (row >= 1 && row <= sprCtasCli->MaxRows())
        lblCtaCli->setText(sprCtasCli->GetText(1, row));
}

void FrmMantenimientoTalones::cmdxAceptarCliente_Click()
{
    // The clerk's own choice of customer answers the one a delivery kept.
    m_cuentaPendiente.clear();
    const ReglasFichaTalon::DecisionCliente d =
        ReglasFichaTalon::aceptarCliente(m_soloCliente, lblCtaCli->text(), mstrTipoRemesa, txtEntidad->text(),
                                         txtOficina->text(), txtDC->text(), txtNumCuenta->text());
    // Stays true when there is nothing to ask, so siSi is also the outcome without a question.
    bool si = true;
    if (d.preguntar)
        si = MsgBox::Show(QStringLiteral("¿Desea sustituir la cuenta actual del documento por la elegida en la "
                                         "selección de cliente?"),
                          vb::vbYesNo | vb::vbQuestion, QStringLiteral("Eleccion de cliente"), this)
             == vb::vbYes;
    const ReglasFichaTalon::AccionCliente& a = si ? d.siSi : d.siNo;
    // A non-zero value is the id of the message to show; in that case neither the customer nor the
    // account is written.
    if (a.rechazo != 0) {
        MsgBox::Show(LoadResString(a.rechazo), vb::vbInformation | vb::vbOKOnly, LoadResString(11202), this);
    } else {
        if (a.desbloquearEntidad)
            txtEntidad->setReadOnly(false);
        // Taken before RellenaCliente writes the boxes, so that choosing the same account again
        // does not count as the clerk's entry.
        const QString antes = textoCuenta();
        RellenaCliente(!a.conCuenta);
        // An account he chose is his as a typed one is: a read waits for it.
        if (textoCuenta() != antes)
            m_tecleadas.unite({txtEntidad, txtOficina, txtDC, txtNumCuenta});
        VolverAlTalon();
        if (a.focoImporte)
            EnviarFoco(txtNumImporte);
    }
    TabStopPaneles(false);
    LayoutSoloCliente(false);
}

// Leaves without writing any box of the document, and does not touch a holder that is still
// waiting.
void FrmMantenimientoTalones::cmdxCancelarCliente_Click()
{
    VolverAlTalon();
    TabStopPaneles(false);
    LayoutSoloCliente(false);
}

// Copies the panel's choice to the document: the customer always, the account only when
// blnSoloCliente is false. An empty account label then clears the account boxes.
void FrmMantenimientoTalones::RellenaCliente(bool blnSoloCliente)
{
    try {
        if (!blnSoloCliente) {
            // Both labels are copied first and the code is put back afterwards, because setText
            // emits signals whose handlers may run before the customer is read from lblCodCli
            // below.
            const QString codigo = lblCodCli->text();
            const QString cuenta = lblCtaCli->text();
            if (!cuenta.isEmpty()) {
                // Offsets skip the one-character separators. In 1234·5678·90·0123456789 the parts
                // start at 0, 5, 10 and 13, with lengths 4, 4, 2 and 10.
                txtEntidad->setText(cuenta.mid(0, 4));
                txtOficina->setText(cuenta.mid(5, 4));
                txtDC->setText(cuenta.mid(10, 2));
                txtNumCuenta->setText(cuenta.mid(13, 10));
                lblCodCli->setText(codigo);
            } else {
                LimpiarCuenta();
            }
        }
        CClientesCtrl().MuestraDatosCliente(this, lblCodCli->text());
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}
