#pragma once

#include "FiltroCaracteres.h"

#include <QDialog>
#include <QElapsedTimer>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

/// The progress and incidence window of a file import ("Importación de
/// ficheros"): while the import runs, a turning wheel and a progress bar
/// under the caption `Label1`; then the frame `fraImpFinalizada` in their
/// place. `txtIncidencias` gathers what the import tells. `cmdAceptar` and
/// Esc close it. Each import makes a fresh window.
class frmImportando : public QDialog {
public:
    explicit frmImportando(QWidget* parent = nullptr);

    /// The window's load: centred on the screen, the character filter read
    /// into the hidden controls (a missing filter file is told, and the
    /// window goes on without it).
    void Cargar();

    /// Appends `texto` to the incidence text as it is.
    void anotar(const QString& texto);
    /// Moves the bar and the wheel, repainting them at once (the import runs
    /// without the event loop).
    void progreso(qsizetype hechas, qsizetype total);
    /// The end of the import: the completion frame in place of the progress.
    void Finalizar();

    QLabel* Label1 = nullptr;
    QWidget* Gif89a1 = nullptr;
    QProgressBar* prgImportando = nullptr;
    QGroupBox* fraImportando = nullptr;
    QGroupBox* fraImpFinalizada = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtIncidencias = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QComboBox* cboCaracteres = nullptr;
    QLabel* lblConversion = nullptr;
    QLabel* lblInvalidos = nullptr;

    /// The character filter loaded at load (the customer import does not apply it).
    const FiltroCaracteres& filtro() const { return m_filtro; }

private:
    FiltroCaracteres m_filtro;
    QElapsedTimer m_ultimoPintado;
};
