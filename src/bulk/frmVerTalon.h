#pragma once

#include <QDialog>
#include <QString>

class FrmAltasMasivas;
class QLabel;
class QPushButton;

/// "Visualización ampliada del talón": one side of a stored document's image,
/// larger than the capture window shows it: the side that window's own view
/// shows (the Tag of its cmdVerTalon), decoded from the image row in memory;
/// the front as its auxiliary picture when the folder holds one.
class frmVerTalon : public QDialog {
    Q_OBJECT
public:
    /// Loads at once: `mdblIdTalon`, the account and the number are those of
    /// the capture window's active row.
    frmVerTalon(FrmAltasMasivas& altas, double idTalon, const QString& cuenta, const QString& numero);

    double mdblIdTalon = 0;
    QString mstrDirImg;
    bool blnExisteDirImg = false;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label3;
    QWidget* Picture1;
    QLabel* Painting1;
    QWidget* Picture3;
    QLabel* Image1;
    QPushButton* cmdxAceptarEleccion;

    /// Shows the stored front (blnANV) or back (blnREV) of the document; a
    /// side that is missing or no picture leaves the view empty.
    void MostrarImagen(double dblCodTalon, bool blnANV = false, bool blnREV = false);

private:
    void Form_Load(FrmAltasMasivas& altas);
};
