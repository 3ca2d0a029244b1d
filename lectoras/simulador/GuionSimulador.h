#pragma once

#include "Coleccion.h"

#include <QList>
#include <QString>

// The simulator's script: one delivery per line, fields separated by ";",
// each field "key=value" after the kind of the line:
//
//   DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=1.250,00;NumDoc=1234567;TipoDoc=4200;FechaVto=
//   FALLO;IDERR=3                 a failed read number 3
//   ERROR;Error=12;Descripcion=…  a reader error
//   ACTIVA;OnOff=0                the reader goes off (1: on again)
//
// Blank lines and lines starting with "#" are skipped.

/// One line of the script as written.
struct LineaGuion {
    int numero = 0;
    QString texto;
};

/// One line of the script, understood.
struct EntregaGuion {
    enum class Tipo { Datos, Fallo, Error, Activa };
    Tipo tipo = Tipo::Datos;
    /// Datos: the seven items of the reader's record, in their order.
    Coleccion datos;
    /// Fallo: the failed read's number; Error: the error number.
    qint32 numero = 0;
    QString descripcion;
    bool onOff = false;
};

namespace GuionSimulador {

/// The lines of `texto` that hold a delivery.
QList<LineaGuion> lineas(const QString& texto);

/// Understands one line; false with `problema` set when it is malformed.
bool interpretar(const QString& linea, EntregaGuion& entrega, QString& problema);

} // namespace GuionSimulador
