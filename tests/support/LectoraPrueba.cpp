#include "LectoraPrueba.h"

void LectoraPrueba::cambiarActiva(bool onOff)
{
    activa = onOff;
    entregarActiva(onOff);
}
