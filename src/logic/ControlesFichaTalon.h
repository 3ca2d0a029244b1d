#pragma once

#include <QDate>
#include <QString>

class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

/// The controls of the cheque-entry window that the document logic reads and
/// writes, found by their object names. A control is looked up when it is
/// first used; one the window lacks is a failure (91) of the caller.
///
/// The due-date picker is a QDateEdit that "holds no date" while it shows
/// its minimum date with a special-value text (Qt's empty-date idiom). The
/// remittance type is the window's property "mstrTipoRemesa".
class ControlesFichaTalon {
public:
    explicit ControlesFichaTalon(QWidget* ventana);

    QWidget* ventana() const { return m_ventana; }

    QLabel* lblCodTalon() const;
    QLabel* lblRemesa() const;
    QLineEdit* txtEntidad() const;
    QLineEdit* txtOficina() const;
    QLineEdit* txtDC() const;
    QLineEdit* txtNumCuenta() const;
    QLabel* lblIBAN() const;
    QLineEdit* txtClaveCli() const;
    QLineEdit* txtNombreCli() const;
    QLineEdit* txtReferenciaCli() const;
    QLineEdit* txtTelefonoCli() const;
    QLineEdit* txtMovilCli() const;
    QLineEdit* txtEmailCli() const;
    QComboBox* cboCodDoc() const;
    QLineEdit* txtChkCodDoc() const;
    QLineEdit* txtNumDoc() const;
    QLineEdit* txtChkDocumento() const;
    QLineEdit* txtNumImporte() const;
    QDateEdit* dtpFecha() const;
    QWidget* picTapaFecha() const;
    QRadioButton* optAlPortador() const;
    QRadioButton* optOtros() const;
    QLabel* lblPagueseA() const;
    QLabel* lblLetImporte() const;
    QLabel* lblDescBanco() const;
    QLineEdit* txtNumFactura() const;
    QLineEdit* txtConceptoFactura() const;
    QLineEdit* txtImporteFactura() const;
    QAbstractButton* CmdVerDoc() const;

    QString mstrTipoRemesa() const;
    /// The text of the code combo (its edit text when editable).
    QString textoCodDoc() const;
    void fijarTextoCodDoc(const QString& texto) const;
    /// The picker's date; invalid while it holds no date.
    QDate fechaVto() const;
    /// The four account boxes joined as typed.
    QString cuenta() const;

private:
    template <typename T>
    T* control(const char* nombre) const;

    QWidget* m_ventana;
};
