#pragma once

#include <QFileDialog>
#include <QLocale>

class QTreeView;

/// Qt's own file dialog, in Spanish whatever the system's locale: its texts
/// come from Qt's Spanish translation, and the dates and sizes of the files
/// it lists are written in the program's locale, never in the system's (a
/// bare "C" there names the months in English and overflows the columns),
/// and its list shows every column whole without scrolling sideways.
class DialogoFichero : public QFileDialog {
public:
    DialogoFichero(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

    /// The locale the dialog writes dates and sizes in: the program's when
    /// it is Spanish, else Spain's.
    static QLocale regional();

    /// Shows the dialog until it is answered: the chosen path, or "" when
    /// it was cancelled.
    QString elegir();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    /// Every column of the list whole and side by side within it; `crecer`
    /// lets the window widen for the names.
    void ajustarColumnas(bool crecer);

    QTreeView* m_vista = nullptr;
};
