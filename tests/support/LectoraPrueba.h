#pragma once

#include "Comunica.h"

#include <QEvent>

#include <functional>

/// The reader the window tests give the windows: the test raises its events
/// (which then wait their turn like a real reader's) and counts the calls
/// the window makes.
class LectoraPrueba : public Comunica {
    Q_OBJECT
public:
    explicit LectoraPrueba(QObject* parent = nullptr);

    void Leer() override { ++lecturas; }
    void Configurar() override { ++configuraciones; }
    bool blnLectoraActiva() override { return activa; }

    /// Raises LectoraDatos with `dato`.
    void documento(const Coleccion& dato) { entregarDatos(dato); }
    /// Raises LectoraDatos with `dato` at the moment `objeto` receives its
    /// next event of kind `tipo`, before `objeto` handles it: a read that
    /// arrives as a button is pressed, a key typed or a window shown.
    void documentoAl(QObject* objeto, QEvent::Type tipo, const Coleccion& dato);
    /// Raises LectoraError.
    void error(qint32 numero, const QString& descripcion) { entregarError(numero, descripcion); }
    /// Raises LectoraActiva and changes blnLectoraActiva to match.
    void cambiarActiva(bool onOff);

    /// Runs as each read is handed over, before the window has it: what the
    /// window showed just before the read.
    std::function<void(const Coleccion& dato)> antesDeEntregar;

    int lecturas = 0;
    int configuraciones = 0;
    bool activa = true;
};
