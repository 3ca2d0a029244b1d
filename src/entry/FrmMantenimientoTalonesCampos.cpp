// The document's boxes of the cheque-entry window: what each accepts, the
// moving on when full, the entity rules by remittance type, the IBAN labels,
// the codeline copies, the code's bearer options and due date, and the
// amount's two formats with the amount in words.
#include "FrmMantenimientoTalones.h"

#include "CTalonesCtrl.h"
#include "CodigosTecla.h"
#include "EventosCaja.h"
#include "FiltrosTeclado.h"
#include "Importe.h"
#include "ImporteEnLetra.h"
#include "MsgBox.h"
#include "Regional.h"
#include "ReglasFichaTalon.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoNumerico.h"
#include "Ventanas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <optional>

namespace {

using namespace CodigosTecla;

/// The value of an amount text under the run's decimal separator; nothing
/// when it is no number.
std::optional<double> valorImporte(const QString& texto)
{
    // A delivered amount may carry thousands separators.
    if (const std::optional<Importe> i = Importe::parse(texto.trimmed()))
        return i->euros();
    try {
        return Tools::vntValorNumerico(texto, TextoNumerico::separadorDecimal());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool lleno(const QLineEdit* caja)
{
    return caja->maxLength() > 0 && caja->text().size() >= caja->maxLength() && caja->maxLength() < 32767;
}

void desmarcar(QRadioButton* a, QRadioButton* b)
{
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

} // namespace

QString FrmMantenimientoTalones::formatoImporte(const QString& texto, const QString& patron) const
{
    const std::optional<double> v = valorImporte(texto);
    return v ? Regional::actual().formatear(*v, patron).trimmed() : texto;
}

bool FrmMantenimientoTalones::cuentaLlena(QLineEdit* caja) const
{
    return lleno(caja);
}

void FrmMantenimientoTalones::conectarCampos()
{
    const bool* cargando = &mblnCargando;
    const auto otrasOBolsa = [this] {
        return ReglasFichaTalon::esOtrasEntidades(mstrTipoRemesa) || mstrTipoRemesa == QLatin1String("SR");
    };
    const auto avanzarSiLleno = [this](QLineEdit* c) {
        return [this, c](int, int) {
            const auto sigue = [this, c] { return CmdxAceptar->isEnabled() && lleno(c); };
            if (sigue())
                AvanzarDesde(c, 1, sigue);
        };
    };
    // A digit typed into a full box, nothing of it selected, is the next
    // box's first.
    const auto seguirSiLlena = [this](QLineEdit* c) {
        SeguirAlLlenar(c, [c] { return lleno(c) && !c->hasSelectedText(); }, {}, true, true);
    };
    const auto suprimeMarca = [this](int& codigo, int) {
        if (codigo == vbKeyDelete)
            MarcarCambio();
    };

    // What the clerk types by hand in a box a read fills keeps the reads
    // back (LecturaEnEspera).
    for (QWidget* caja : CajasLectura()) {
        if (auto* linea = qobject_cast<QLineEdit*>(caja))
            connect(linea, &QLineEdit::textChanged, this, [this, caja] { ValorTecleado(caja); });
        else if (auto* codigo = qobject_cast<QComboBox*>(caja))
            connect(codigo, &QComboBox::editTextChanged, this, [this, caja] { ValorTecleado(caja); });
        else if (auto* fecha = qobject_cast<QDateEdit*>(caja))
            connect(fecha, &QDateEdit::dateChanged, this, [this, caja] { ValorTecleado(caja); });
    }

    // The account boxes.
    EventosCaja* e = EventosCaja::de(txtEntidad);
    e->keyPress = [this, otrasOBolsa](int& key) {
        if (!otrasOBolsa())
            return;
        Globals::KeyPressNumerico(key);
        if (key != 0) {
            MarcarCambio();
            mblnCuentaTecleada = true;
        }
    };
    e->keyDown = [this, otrasOBolsa](int& codigo, int) {
        if (codigo == vbKeyDelete && otrasOBolsa())
            MarcarCambio();
    };
    e->keyUp = avanzarSiLleno(txtEntidad);
    // An own-bank entity marks no change of its own.
    SeguirAlLlenar(
        txtEntidad,
        [this, otrasOBolsa] {
            return lleno(txtEntidad) && !txtEntidad->hasSelectedText() && (otrasOBolsa() || CmdxAceptar->isEnabled());
        },
        {}, true, true);
    Ventanas::conectar(txtEntidad, &QLineEdit::textChanged, this, &FrmMantenimientoTalones::txtEntidad_Change);
    for (QLineEdit* c : {txtOficina, txtDC, txtNumCuenta}) {
        EventosCaja* ec = EventosCaja::de(c);
        ec->keyPress = [this](int& key) {
            Globals::KeyPressNumerico(key);
            if (key != 0) {
                MarcarCambio();
                mblnCuentaTecleada = true;
            }
        };
        ec->keyDown = suprimeMarca;
        ec->keyUp = avanzarSiLleno(c);
        seguirSiLlena(c);
    }
    Ventanas::conectar(txtOficina, &QLineEdit::textChanged, this, [this] {
        txtOficinaBis->setText(txtOficina->text().trimmed());
        ColaCuenta();
    });
    Ventanas::conectar(txtDC, &QLineEdit::textChanged, this, [this] { ColaCuenta(); });
    Ventanas::conectar(txtNumCuenta, &QLineEdit::textChanged, this, [this] {
        txtNumCuentaBis->setText(txtNumCuenta->text());
        ColaCuenta();
    });

    // Number and check digits.
    EventosCaja* n = EventosCaja::de(txtNumDoc);
    n->keyPress = [this](int& key) {
        Globals::KeyPressNumerico(key);
        if (key != 0)
            MarcarCambio();
    };
    n->keyDown = suprimeMarca;
    n->gotFocus = [this] { txtNumDoc_GotFocus(); };
    n->lostFocus = [this] { txtNumDoc_LostFocus(); };
    seguirSiLlena(txtNumDoc);
    Ventanas::conectar(txtNumDoc, &QLineEdit::textChanged, this, &FrmMantenimientoTalones::txtNumDoc_Change);
    for (QLineEdit* c : {txtChkDocumento, txtChkCodDoc}) {
        EventosCaja* ec = EventosCaja::de(c);
        ec->keyPress = [this, c](int& key) {
            FiltrarDigitos(c, key, 1);
            MarcarCambio();
        };
        ec->keyDown = suprimeMarca;
    }
    seguirSiLlena(txtChkDocumento);
    SeguirAlLlenar(txtChkCodDoc, [this] { return lleno(txtChkCodDoc) && !txtChkCodDoc->hasSelectedText(); },
                   [this] { return vecesChkCodDoc(); }, true, true);
    for (QLineEdit* c : {txtChkDocumento, txtChkCodDoc})
        Ventanas::conectar(c, &QLineEdit::textChanged, this, [this, c] { ChkDigito_Change(c); });

    // The code.
    EventosCaja* cod = EventosCaja::de(cboCodDoc);
    cod->keyPress = [this](int& key) {
        FiltrarDigitos(cboCodDoc->lineEdit(), key, 4);
        MarcarCambio();
    };
    SeguirAlLlenar(
        cboCodDoc,
        [this] { return cboCodDoc->currentText().size() >= 4 && !cboCodDoc->lineEdit()->hasSelectedText(); }, {},
        true, true);
    cod->gotFocus = [this, cod] {
        // A value the window selected before a box took the keyboard stays
        // selected when the keyboard comes back: his next key replaces it.
        QLineEdit* linea = cboCodDoc->lineEdit();
        if (!cod->vueltaConVentana() || !linea->hasSelectedText())
            linea->end(false);
        picCodDocValidos->move(cboCodDoc->mapTo(picCodDocValidos->parentWidget(),
                                                QPoint(0, cboCodDoc->height())));
        picCodDocValidos->raise();
        picCodDocValidos->show();
    };
    cod->lostFocus = [this] { picCodDocValidos->hide(); };
    Ventanas::conectar(cboCodDoc, &QComboBox::editTextChanged, this, &FrmMantenimientoTalones::cboCodDoc_Change);
    // Only a choice from the list is a Click: leaving the box with a code of
    // the list must not choose it again (Qt's own matching on leaving).
    QObject::disconnect(cboCodDoc->lineEdit(), &QLineEdit::editingFinished, cboCodDoc, nullptr);
    Ventanas::conectar(cboCodDoc, &QComboBox::activated, this, &FrmMantenimientoTalones::cboCodDoc_Click);
    connect(cboCodDoc, &QComboBox::currentIndexChanged, this, [this](int i) { m_indiceCodDoc = i; });

    // The due date and its cover.
    EventosCaja* f = EventosCaja::de(dtpFecha);
    f->keyPress = [this](int& key) {
        MarcarCambio();
        // The first digit where the caret stands (after a click, Home or an
        // arrow) takes the part it is in, as after Up or Down selected it;
        // the digits after it go on in that part.
        const bool digito = key >= '0' && key <= '9';
        const QLineEdit* linea = dtpFecha->findChild<QLineEdit*>();
        if (digito && !m_fechaEnParte && linea && !linea->hasSelectedText())
            dtpFecha->setSelectedSection(dtpFecha->currentSection());
        m_fechaEnParte = digito;
    };
    f->keyDown = [this, suprimeMarca](int& codigo, int shift) {
        // A digit of the main keys or of the keypad (vbKeyNumpad0 on).
        if ((codigo < '0' || codigo > '9') && (codigo < 96 || codigo > 105))
            m_fechaEnParte = false;
        suprimeMarca(codigo, shift);
    };
    f->clic = [this] { m_fechaEnParte = false; };
    // His window losing the keyboard (a box, another program) is no leaving
    // of the date: the part he types in goes on once it is back, and one
    // begun by a key held while it was away goes on after it ("2", away
    // and back, "5" is day 25).
    f->sigueSinTeclado = [this] { return m_fechaEnParte; };
    f->lostFocus = [this] { m_fechaEnParte = false; };
    f->gotFocus = [this] { picTapaFecha->hide(); };
    Ventanas::conectar(dtpFecha, &QDateEdit::dateChanged, this, [this, cargando] {
        // The load's own writes leave the cover to the load.
        if (*cargando)
            return;
        MarcarCambio();
        picTapaFecha->hide();
    });
    EventosCaja::de(picTapaFecha)->gotFocus = [this] {
        // The clerk who went to the cover went into the date.
        const bool suya = EventosCaja::de(picTapaFecha)->propia();
        picTapaFecha->hide();
        dtpFecha->setFocus(suya ? Qt::MouseFocusReason : Qt::OtherFocusReason);
    };
    for (QRadioButton* o : {optAlPortador, optOtros})
        Ventanas::conectar(o, &QRadioButton::clicked, this, [this, cargando] {
            if (!*cargando)
                MarcarCambio();
        });

    // The amount.
    EventosCaja* imp = EventosCaja::de(txtNumImporte);
    imp->keyPress = [this](int& key) { txtNumImporte_KeyPress(key); };
    imp->keyDown = [this](int& codigo, int) {
        if (codigo != vbKeyDelete)
            return;
        MarcarCambio();
        int atras = vbKeyBack;
        if (Globals::blnKeyPressImporte(txtNumImporte, atras, 10, 2, true))
            codigo = 0;
    };
    imp->keyUp = [this](int, int) {
        const auto sigue = [this] { return CmdxAceptar->isEnabled() && txtNumImporte->text().size() >= 13; };
        if (sigue())
            AvanzarDesde(txtNumImporte, 1, sigue);
    };
    // The amount's format as he enters and leaves it is the same value,
    // nothing he typed: a read's amount does not become his.
    const auto formatear = [this](const QString& patron) {
        if (txtNumImporte->text().isEmpty())
            return;
        const QSignalBlocker bloqueo(txtNumImporte);
        // The same value: a value selected whole stays so, replaced by his
        // next key.
        const bool todo = txtNumImporte->selectedText() == txtNumImporte->text();
        txtNumImporte->setText(formatoImporte(txtNumImporte->text(), patron));
        if (todo)
            txtNumImporte->selectAll();
    };
    imp->gotFocus = [formatear] { formatear(QStringLiteral("#0.#0")); };
    imp->lostFocus = [formatear] { formatear(QStringLiteral("#,##0.#0")); };
    Ventanas::conectar(txtNumImporte, &QLineEdit::textChanged, this, &FrmMantenimientoTalones::txtNumImporte_Change);
}

// The account. ---------------------------------------------------------------------

void FrmMantenimientoTalones::txtEntidad_Change()
{
    txtEntidadBis->setText(txtEntidad->text().trimmed());
    using ReglasFichaTalon::Entidad;
    const Entidad regla = ReglasFichaTalon::reglaEntidad(mstrTipoRemesa, txtEntidad->text(), mblnCargando);
    switch (regla) {
    case Entidad::RechazoOtrasEntidades:
    case Entidad::RechazoZelvarone:
        MsgBox::Show(LoadResString(ReglasFichaTalon::textoRechazo(regla)), vb::vbExclamation, LoadResString(11202),
                     this);
        LimpiarCuenta();
        txtEntidad->setFocus();
        return;
    case Entidad::NombreBanco:
        lblDescBanco->setText(CTalonesCtrl().GetNombreBanco(txtEntidad->text().trimmed()));
        break;
    case Entidad::NombreBancoYBloquear:
        lblDescBanco->setText(CTalonesCtrl().GetNombreBanco(txtEntidad->text().trimmed()));
        txtEntidad->setReadOnly(true);
        break;
    case Entidad::SinNombre:
        lblDescBanco->clear();
        break;
    case Entidad::Nada:
        break;
    }
    ColaCuenta();
}

void FrmMantenimientoTalones::ColaCuenta()
{
    MostrarIBAN();
    if (blnCuentaCompleta()) {
        mblnClientePorCuenta = mblnCuentaTecleada || !mblnClientePorClave;
        BuscarClientesCuenta();
    } else if (!mblnClientePorClave && !ClienteDelCajero()) {
        txtClaveCli->setText(QString());
    }
}

bool FrmMantenimientoTalones::blnCuentaCompleta() const
{
    return ReglasFichaTalon::blnCuentaCompleta(txtEntidad->text(), txtOficina->text(), txtDC->text(),
                                               txtNumCuenta->text());
}

void FrmMantenimientoTalones::MostrarIBAN()
{
    const ReglasFichaTalon::LineasIBAN l =
        ReglasFichaTalon::lineasIBAN(txtEntidad->text(), txtOficina->text(), txtDC->text(), txtNumCuenta->text());
    if (l.ibanCalculado)
        lblIBAN->setText(l.iban);
    for (int i = 0; i < 5; ++i)
        lblDatosIBAN[i]->setText(l.grupo[i]);
}

void FrmMantenimientoTalones::LimpiarCuenta()
{
    for (QLineEdit* c : {txtEntidad, txtOficina, txtDC, txtNumCuenta})
        c->setText(QString());
}

// The number. ----------------------------------------------------------------------

void FrmMantenimientoTalones::txtNumDoc_Change()
{
    txtNumDocBis->setText(txtNumDoc->text());
    // A delivery takes the clerk on from the number only when he was in
    // the boxes it fills.
    if (m_aplicandoLectura && m_zonaLectura)
        return;
    if (CmdxAceptar->isEnabled() && txtNumDoc->isVisible()) {
        txtNumDoc->setFocus();
        if (lleno(txtNumDoc))
            AvanzarDesde(txtNumDoc, 1, [this] { return CmdxAceptar->isEnabled() && lleno(txtNumDoc); });
    }
}

void FrmMantenimientoTalones::CarryTecla(QLineEdit* caja, int maximo)
{
    if (mintTeclaPendiente == 0 || caja->text().size() >= maximo)
        return;
    const int tecla = mintTeclaPendiente;
    mintTeclaPendiente = 0;
    caja->setText(caja->text() + QChar(tecla));
    // The key stays where it went, the caret after it. The Tab that brings
    // the focus selects the whole box once this handler has run: the move
    // that carried the key clears that selection (AvanzarAhora).
    caja->setCursorPosition(int(caja->text().size()));
    m_teclaLlevada = caja;
}

void FrmMantenimientoTalones::FiltrarDigitos(QLineEdit* caja, int& key, int enteros)
{
    if (!caja->hasSelectedText() || key == vbKeyBack) {
        Globals::blnKeyPressImporte(caja, key, enteros, 0, false);
        return;
    }
    // The key replaces the selected text: the filter judges the rest.
    const QString texto = caja->text();
    const int inicio = int(caja->selectionStart());
    Globals::EstadoCaja resto;
    resto.texto = texto.left(inicio) + texto.mid(inicio + caja->selectedText().size());
    resto.inicio = inicio;
    const QString antes = resto.texto;
    Globals::blnKeyPressImporte(resto, key, enteros, 0, false);
    if (resto.texto != antes) {
        caja->setText(resto.texto);
        caja->setCursorPosition(resto.inicio);
    }
}

void FrmMantenimientoTalones::txtNumDoc_GotFocus()
{
    CarryTecla(txtNumDoc, txtNumDoc->maxLength());
}

void FrmMantenimientoTalones::txtNumDoc_LostFocus()
{
    const QString t = txtNumDoc->text();
    if (!t.trimmed().isEmpty() && t.trimmed().size() < 7) {
        bool ok = false;
        const qlonglong v = t.trimmed().toLongLong(&ok);
        if (ok)
            txtNumDoc->setText(QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')));
    }
}

// The check digits. ----------------------------------------------------------------

void FrmMantenimientoTalones::ChkDigito_Change(QLineEdit* caja)
{
    const auto sigue = [this, caja] { return CmdxAceptar->isEnabled() && lleno(caja); };
    if (sigue())
        AvanzarDesde(caja, caja == txtChkCodDoc ? vecesChkCodDoc() : 1, sigue);
}

int FrmMantenimientoTalones::vecesChkCodDoc() const
{
    // The code's check digit skips a date that takes no focus.
    return dtpFecha->isEnabled() ? 1 : 2;
}

// The code. ------------------------------------------------------------------------

void FrmMantenimientoTalones::cboCodDoc_Change()
{
    // A choice from the list is its Click, not a change of the text.
    const int i = cboCodDoc->currentIndex();
    if (i >= 0 && i != m_indiceCodDoc && cboCodDoc->currentText() == cboCodDoc->itemText(i))
        return;
    txtNumCuentaBis->setText(txtNumCuenta->text());
    txtCodDocBis->setText(cboCodDoc->currentText());
    ReglasCodigo(false);
    if (CmdxAceptar->isEnabled() && cboCodDoc->currentText().size() == 4)
        AvanzarDesde(cboCodDoc, 1,
                     [this] { return CmdxAceptar->isEnabled() && cboCodDoc->currentText().size() == 4; });
}

void FrmMantenimientoTalones::cboCodDoc_Click()
{
    txtNumCuentaBis->setText(txtNumCuenta->text());
    txtCodDocBis->setText(cboCodDoc->currentText());
    ReglasCodigo(true);
    cboCodDoc->lineEdit()->end(false);
    cboCodDoc->setFocus();
    MarcarCambio();
}

void FrmMantenimientoTalones::ReglasCodigo(bool porClick)
{
    const QString codigo = cboCodDoc->currentText();
    if (codigo.size() < 2)
        return;
    const QString familia = codigo.left(2);
    const auto hoy = [this] {
        // The program's own write leaves the cover as it is.
        const QSignalBlocker bloqueo(dtpFecha);
        dtpFecha->setEnabled(true);
        dtpFecha->setDate(Reloj::hoy());
    };
    if (familia == QLatin1String("82") || familia == QLatin1String("91") || familia == QLatin1String("83")) {
        optAlPortador->setEnabled(true);
        optOtros->setEnabled(true);
        if (!optAlPortador->isChecked() && !optOtros->isChecked())
            optAlPortador->setChecked(true);
        hoy();
    } else if (familia == QLatin1String("90")) {
        optAlPortador->setChecked(true);
        optAlPortador->setEnabled(false);
        optOtros->setEnabled(false);
        hoy();
    } else {
        desmarcar(optAlPortador, optOtros);
        optAlPortador->setEnabled(false);
        optOtros->setEnabled(false);
        hoy();
        if (familia != QLatin1String("77") || !porClick)
            picTapaFecha->hide();
    }
}

// The amount. ----------------------------------------------------------------------

void FrmMantenimientoTalones::txtNumImporte_KeyPress(int& keyAscii)
{
    const int tecla = keyAscii;
    Globals::blnKeyPressImporte(txtNumImporte, keyAscii, 10, 2, false);
    MarcarCambio();
    if (keyAscii != 0 || Globals::intKeyPressNumerico(tecla) == 0)
        return;
    // A held key's repeats stop at the full amount.
    if (EventosCaja::de(txtNumImporte)->repeticion())
        return;
    // The refused digit is the number's: it moves on with the focus, now,
    // so that the keys after it follow it there.
    if (tecla >= '0' && tecla <= '9' && !lleno(txtNumDoc))
        mintTeclaPendiente = tecla;
    AvanzarAhora(txtNumImporte);
}

void FrmMantenimientoTalones::txtNumImporte_Change()
{
    const QString t = txtNumImporte->text();
    if (t.isEmpty()) {
        txtImporteBis->clear();
        lblLetImporte->clear();
        return;
    }
    const std::optional<double> v = valorImporte(t);
    if (!v)
        return;
    txtImporteBis->setText(Regional::actual().formatear(*v, QStringLiteral("#,##0.#0")).trimmed());
    lblLetImporte->setText(Globals::strImporteEnLetra(Regional::actual().formatear(*v, QStringLiteral("#0.##")), 0, 2,
                                                      QStringLiteral("euro"), QStringLiteral("céntimo"), 1, 1)
                               .toUpper()
                               .trimmed());
}
