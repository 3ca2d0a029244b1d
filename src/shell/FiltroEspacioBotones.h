#pragma once

#include <QObject>

class QWidget;

/// The push buttons of the program's windows are pressed by a click, by
/// Enter where the window wires it or by their accelerator, never by the
/// space key: this filter swallows the space on every button of a window.
class FiltroEspacioBotones : public QObject {
public:
    /// Puts the filter on every push button of `ventana` (owned by it).
    static void instalar(QWidget* ventana);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FiltroEspacioBotones(QObject* parent) : QObject(parent) {}
};
