#pragma once

#include "MsgBox.h"

/// The program's message boxes, input boxes and file dialogs on Qt's own
/// dialogs. Installed once at start-up; tests run in scripted mode instead.
class DialogosQt : public PresentadorDialogos {
public:
    /// Makes MsgBox show real dialogs for the rest of the run.
    static void instalar();

    int mensaje(const QString& text, int style, const QString& caption, QWidget* parent) override;
    QString entrada(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok,
                    QWidget* parent) override;
    QString abrirFichero(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                         const QString& filtroElegido) override;
    QString guardarFichero(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                           bool confirmar) override;
    QString carpeta(const QString& caption, const QString& dir, QWidget* parent) override;
};
