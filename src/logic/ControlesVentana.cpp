/*
 * Reports a window that breaks its contract and reads whole-number properties from it.
 * faltaControl always throws, so the code after a failed check never runs with a bad value.
 */
#include "ControlesVentana.h"

namespace ControlesVentana {

void faltaControl(const char* contrato, const char* nombre, const char* tipo)
{
    throw Failure(ErrNum::ObjectNotSet, QString::fromLatin1(contrato),
                  QStringLiteral("La ventana no tiene el control %1 (%2)")
                      .arg(QString::fromLatin1(nombre), QString::fromLatin1(tipo)));
}

qint32 propiedadEntera(QWidget* ventana, const char* contrato, const char* nombre)
{
    if (ventana == nullptr)
        faltaControl(contrato, "(ventana)", "QWidget");
    const QVariant valor = ventana->property(nombre);
    bool numero = false;
    const qint32 entero = valor.toInt(&numero);
    // A property the window lacks gives an invalid QVariant, while text such as "abc" is valid but
    // leaves numero false. Both end as a missing control.
    if (!valor.isValid() || !numero)
        faltaControl(contrato, nombre, "propiedad entera");
    return entero;
}

} // namespace ControlesVentana
