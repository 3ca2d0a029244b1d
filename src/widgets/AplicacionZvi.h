#pragma once

#include <QApplication>

/// The program's application object. Its `notify` is the last guard of the
/// event loop: a failure that escapes an event handler (one not connected
/// through Ventanas::conectar, a paint or key event) is shown in the error
/// box (with the normal mouse pointer back) and the loop goes on; an exit
/// request stops the loop for main.
class AplicacionZvi : public QApplication {
    Q_OBJECT
public:
    /// Also makes the error box restore the normal mouse pointer first.
    AplicacionZvi(int& argc, char** argv);
    ~AplicacionZvi() override;

    bool notify(QObject* receptor, QEvent* evento) override;
};
