/*
 * Stops exceptions at the edge of an event: ejecutar runs the work and hands whatever escapes to
 * tratarActual, which sorts it by type and either asks for the program's end or shows a box
 * through mostrar. The hook set by fijarAntesDelAviso runs before the box.
 */
#include "ManejoFallos.h"

#include "Failure.h"
#include "MsgBox.h"
#include "SalidaPrograma.h"

#include <QtGlobal>

#include <exception>
#include <new>

namespace {
std::function<void()>& antesDelAviso()
{
    static std::function<void()> fn;
    return fn;
}
} // namespace

namespace ManejoFallos {

void mostrar(const Failure& fallo, QWidget* parent)
{
    if (antesDelAviso())
        antesDelAviso()();
    MsgBox::Show(fallo.description(), vb::vbOKOnly, QString(), parent);
}

void fijarAntesDelAviso(std::function<void()> fn)
{
    antesDelAviso() = std::move(fn);
}

void tratarActual(QWidget* parent) noexcept
{
    // The outer try covers the handlers below as well: an exception from the hook or the box would
    // otherwise leave a noexcept function and terminate.
    try {
        try {
            // Rethrows the exception being handled to learn its type; with none, this would call
            // std::terminate.
            throw;
        } catch (const SalidaPrograma& s) {
            SalidaPrograma::pedir(s.codigo());
        } catch (const Failure& f) {
            mostrar(f, parent);
        } catch (const std::bad_alloc&) {
            mostrar(Failure(ErrNum::OutOfMemory, QString(), QStringLiteral("Memoria insuficiente")), parent);
        } catch (const std::exception& e) {
            mostrar(Failure(ErrNum::InvalidCall, QString(), QString::fromUtf8(e.what())), parent);
        } catch (...) {
            mostrar(Failure(ErrNum::InvalidCall, QString(), QStringLiteral("Error inesperado")), parent);
        }
    } catch (...) {
        // The box itself failed: nothing more can be shown.
        qCritical("A failure could not be shown");
    }
}

bool ejecutar(const std::function<void()>& fn, QWidget* parent) noexcept
{
    try {
        fn();
        return true;
    } catch (...) {
        tratarActual(parent);
        return false;
    }
}

} // namespace ManejoFallos
