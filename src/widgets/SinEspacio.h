#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

/// The program's buttons are pressed by a click, by Enter where a window
/// wires it, or by their accelerator, never by the space key: the space is
/// swallowed before the button sees it.
class SinEspacio : public QObject {
    Q_OBJECT
public:
    /// Puts the filter on `boton` (owned by it).
    static SinEspacio* en(QAbstractButton* boton);
    /// Puts it on every push button `ventana` holds now.
    static void enVentana(QWidget* ventana);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SinEspacio(QObject* boton);
};
