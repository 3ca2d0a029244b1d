#pragma once

#include <QPrintPreviewDialog>

class Informe;

/// The print preview of a report, from which the user prints it or closes
/// it. Opened modally through Ventanas::modal; its objectName
/// "VistaPreviaInforme" lets a test answer it and reach the report.
class VistaPreviaInforme : public QPrintPreviewDialog {
    Q_OBJECT
public:
    /// `informe` has been run and outlives the window.
    explicit VistaPreviaInforme(const Informe& informe, QWidget* parent = nullptr);

    const Informe& informe() const { return m_informe; }

private:
    const Informe& m_informe;
};
