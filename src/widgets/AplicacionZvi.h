#pragma once

#include <QApplication>

/// The program's application object. Its `notify` is the last guard of the
/// event loop: a failure that escapes an event handler (one not connected
/// through Ventanas::conectar, a paint or key event) is shown in the error
/// box and the loop goes on; an exit request stops the loop for main.
class AplicacionZvi : public QApplication {
    Q_OBJECT
public:
    AplicacionZvi(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;
};
