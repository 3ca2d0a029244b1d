/*
 * Tells apart key events by origin through two remembered pointers: the copy being delivered and
 * the original being taken. Events are compared by address alone, so whoever sets a pointer must
 * put the former one back when its delivery ends, or a later event at the same address would
 * match.
 */
#include "Teclas.h"

#include "Reloj.h"

#include <QEvent>
#include <Qt>
#include <QtGlobal>

#include <utility>

namespace Teclas {

bool modificador(int tecla)
{
    switch (tecla) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

namespace {

const QEvent*& enEntrega()
{
    static const QEvent* copia = nullptr;
    return copia;
}

const QEvent*& tomada()
{
    static const QEvent* original = nullptr;
    return original;
}

} // namespace

bool delSistema(const QEvent* evento)
{
    // A copy is not spontaneous, so only its address lets it through; an original being taken is
    // spontaneous and has to be excluded.
    return evento && ((evento->spontaneous() && evento != tomada()) || evento == enEntrega());
}

const QEvent* copiaEnEntrega(const QEvent* copia)
{
    return std::exchange(enEntrega(), copia);
}

const QEvent* tomadaEnEntrega(const QEvent* original)
{
    return std::exchange(tomada(), original);
}

bool tomadaPorLaCapa(const QEvent* evento)
{
    return evento && evento == tomada();
}

namespace {

PulsadaEn& cuandoPulsada()
{
    static PulsadaEn cuando = nullptr;
    return cuando;
}

} // namespace

qint64 pulsadaEn(const QEvent* evento)
{
    return cuandoPulsada() ? cuandoPulsada()(evento) : Reloj::msTranscurridos();
}

void fijarPulsadaEn(PulsadaEn cuando)
{
    cuandoPulsada() = cuando;
}

} // namespace Teclas
