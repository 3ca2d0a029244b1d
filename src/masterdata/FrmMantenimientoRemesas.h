#pragma once

#include <QDialog>

#include <array>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The remittance header dialog: a new remittance (the window stays open for
/// the next one of the same type) or the change of an existing one. The
/// remittance logic reads and writes its controls by name; the checks of
/// the accept are FichaRemesa's.
///
/// The opener sets `PIdRemesa`, calls Form_Load (false: the remittance is
/// gone and the window is not shown), presets the type option of a new
/// remittance, clears `mblnPVez` and opens it with Ventanas::modal.
class FrmMantenimientoRemesas : public QDialog {
public:
    explicit FrmMantenimientoRemesas(QWidget* parent = nullptr);

    /// 0: a new remittance; otherwise the remittance to change.
    double PIdRemesa = 0;
    /// True while the window is being filled: option clicks are no change.
    bool mblnPVez = true;

    /// Fills the window; false when the remittance to change does not exist
    /// (after the logic's message) or the load failed.
    bool Form_Load();
    /// Sets the type option `indice` on (0 ZVT, 1 ZVN, 2 OET, 3 OEN).
    void FijarOpcionTipo(int indice);
    /// Something was changed since the last load or save.
    bool Modificado() const { return mblnModificado; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    /// The close, with the question when a changed existing remittance
    /// would be dropped.
    void reject() override;

private:
    void cmdXAceptar_Click();
    bool blnValidaDatos();
    void Marcar();
    /// The index of the first type option on; -1 when none.
    int OpcionElegida() const;
    void MostrarFallo(long numero, const QString& descripcion, int icono);

    bool mblnModificado = false;
    QLabel* lblIdRemesa = nullptr;
    QLineEdit* TxtDescRemesa = nullptr;
    QDateEdit* dtpFEmision = nullptr;
    QGroupBox* FraTipoRemesa = nullptr;
    std::array<QRadioButton*, 4> OptTipoRemesa{};
    QLineEdit* txtImporte = nullptr;
    QLineEdit* txtReferencia16 = nullptr;
    QLineEdit* txtReferencia12 = nullptr;
    QPushButton* cmdXAceptar = nullptr;
    QPushButton* cmdXCancelar = nullptr;
};
