/*
 * Gives typed access to the controls of one window, looked up by object name, and turns a few of
 * them into plain values. Each accessor goes through control(), which searches the window again on
 * every call and throws when nothing matches, so callers get a usable pointer or a Failure. The
 * value methods at the end build on those accessors and can fail the same way. The object keeps
 * only the window's pointer, which must outlive it.
 */
#include "ControlesFichaTalon.h"

#include "Failure.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

ControlesFichaTalon::ControlesFichaTalon(QWidget* ventana) : m_ventana(ventana)
{
    // Stopping a null window here lets control() and mstrTipoRemesa() use m_ventana without a test
    // of their own.
    if (ventana == nullptr)
        throw Failure(ErrNum::ObjectNotSet, QStringLiteral("ControlesFichaTalon"),
                      QStringLiteral("Variable de objeto o bloque With no establecido"));
}

template <typename T>
T* ControlesFichaTalon::control(const char* nombre) const
{
    // findChild searches nested children too and needs both name and type to match: a control with
    // the right name but another class counts as missing.
    T* c = m_ventana->findChild<T*>(QString::fromLatin1(nombre));
    if (c == nullptr)
        throw Failure(ErrNum::ObjectNotSet, QStringLiteral("ControlesFichaTalon"),
                      QStringLiteral("Variable de objeto o bloque With no establecido: ") + QString::fromLatin1(nombre));
    return c;
}

QLabel* ControlesFichaTalon::lblCodTalon() const { return control<QLabel>("lblCodTalon"); }
QLabel* ControlesFichaTalon::lblRemesa() const { return control<QLabel>("lblRemesa"); }
QLineEdit* ControlesFichaTalon::txtEntidad() const { return control<QLineEdit>("txtEntidad"); }
QLineEdit* ControlesFichaTalon::txtOficina() const { return control<QLineEdit>("txtOficina"); }
QLineEdit* ControlesFichaTalon::txtDC() const { return control<QLineEdit>("txtDC"); }
QLineEdit* ControlesFichaTalon::txtNumCuenta() const { return control<QLineEdit>("txtNumCuenta"); }
QLabel* ControlesFichaTalon::lblIBAN() const { return control<QLabel>("lblIBAN"); }
QLineEdit* ControlesFichaTalon::txtClaveCli() const { return control<QLineEdit>("txtClaveCli"); }
QLineEdit* ControlesFichaTalon::txtNombreCli() const { return control<QLineEdit>("txtNombreCli"); }
QLineEdit* ControlesFichaTalon::txtReferenciaCli() const { return control<QLineEdit>("txtReferenciaCli"); }
QLineEdit* ControlesFichaTalon::txtTelefonoCli() const { return control<QLineEdit>("txtTelefonoCli"); }
QLineEdit* ControlesFichaTalon::txtMovilCli() const { return control<QLineEdit>("txtMovilCli"); }
QLineEdit* ControlesFichaTalon::txtEmailCli() const { return control<QLineEdit>("txtEmailCli"); }
QComboBox* ControlesFichaTalon::cboCodDoc() const { return control<QComboBox>("cboCodDoc"); }
QLineEdit* ControlesFichaTalon::txtChkCodDoc() const { return control<QLineEdit>("txtChkCodDoc"); }
QLineEdit* ControlesFichaTalon::txtNumDoc() const { return control<QLineEdit>("txtNumDoc"); }
QLineEdit* ControlesFichaTalon::txtChkDocumento() const { return control<QLineEdit>("txtChkDocumento"); }
QLineEdit* ControlesFichaTalon::txtNumImporte() const { return control<QLineEdit>("txtNumImporte"); }
QDateEdit* ControlesFichaTalon::dtpFecha() const { return control<QDateEdit>("dtpFecha"); }
// Asked for as a plain QWidget, so a widget of whatever class matches by its name alone.
QWidget* ControlesFichaTalon::picTapaFecha() const { return control<QWidget>("picTapaFecha"); }
QRadioButton* ControlesFichaTalon::optAlPortador() const { return control<QRadioButton>("optAlPortador"); }
QRadioButton* ControlesFichaTalon::optOtros() const { return control<QRadioButton>("optOtros"); }
QLabel* ControlesFichaTalon::lblPagueseA() const { return control<QLabel>("lblPagueseA"); }
QLabel* ControlesFichaTalon::lblLetImporte() const { return control<QLabel>("lblLetImporte"); }
QLabel* ControlesFichaTalon::lblDescBanco() const { return control<QLabel>("lblDescBanco"); }
QLineEdit* ControlesFichaTalon::txtNumFactura() const { return control<QLineEdit>("txtNumFactura"); }
QLineEdit* ControlesFichaTalon::txtConceptoFactura() const { return control<QLineEdit>("txtConceptoFactura"); }
QLineEdit* ControlesFichaTalon::txtImporteFactura() const { return control<QLineEdit>("txtImporteFactura"); }
QAbstractButton* ControlesFichaTalon::CmdVerDoc() const { return control<QAbstractButton>("CmdVerDoc"); }

QString ControlesFichaTalon::mstrTipoRemesa() const
{
    // A property the window has not set reads as an empty string, not as a failure, unlike a
    // missing control.
    return m_ventana->property("mstrTipoRemesa").toString();
}

QString ControlesFichaTalon::textoCodDoc() const
{
    // With no item selected in a list that is not editable, this is an empty string.
    return cboCodDoc()->currentText();
}

void ControlesFichaTalon::fijarTextoCodDoc(const QString& texto) const
{
    QComboBox* c = cboCodDoc();
    if (c->isEditable()) {
        // Changes only the typed text; the combo's current index stays as it was.
        c->setEditText(texto);
        return;
    }
    // Index -1 clears the selection. findText also returns -1 for a text not in the list, so an
    // unknown code leaves the combo empty: with items "A" and "B", "B" selects index 1 and "C"
    // selects nothing. The match is exact and case-sensitive.
    c->setCurrentIndex(texto.isEmpty() ? -1 : c->findText(texto));
}

QDate ControlesFichaTalon::fechaVto() const
{
    const QDateEdit* d = dtpFecha();
    // Both conditions are needed, because without a special text the minimum is an ordinary date.
    // With a minimum of 1 January 2000 and a special text set, that day comes back as an invalid
    // QDate and 2 January as itself.
    if (!d->specialValueText().isEmpty() && d->date() == d->minimumDate())
        return QDate();
    return d->date();
}

QString ControlesFichaTalon::cuenta() const
{
    // Nothing is trimmed or padded: "1234", "5678", "90" and "1234567890" give 20 characters, but
    // an office of "56" gives 18 and moves the later digits left.
    return txtEntidad()->text() + txtOficina()->text() + txtDC()->text() + txtNumCuenta()->text();
}
