#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

/// The balance dialog of a send: a selected remittance's declared amount
/// differs from the sum of its active documents; the user balances it
/// automatically, stops to review it, or goes on without balancing. Its
/// answer is "AUTOMATICO", "REVISAR" or "NOCUADRAR"; closing it any other
/// way than by `cmdAceptar` answers "REVISAR", so that nothing is stored
/// that the user did not choose.
class frmCuadreRemesa : public QDialog {
public:
    /// `descripcion` goes into the caption; the two amounts are shown as given.
    frmCuadreRemesa(const QString& descripcion, const QString& importeRemesa, const QString& importeDocumentos,
                    QWidget* parent = nullptr);

    /// The answer once closed.
    QString strCuadreRemesa() const { return m_respuesta; }

    QLabel* Label1;
    QLabel* LblImpRemesa;
    QLabel* Label2;
    QLabel* LblImporteDoc;
    QRadioButton* optAutomatico;
    QRadioButton* optRevisar;
    QRadioButton* optNoCuadrar;
    QPushButton* cmdAceptar;

    void cmdAceptar_Click();
    /// Esc and the close box.
    void reject() override;

private:
    QString m_respuesta;
};
