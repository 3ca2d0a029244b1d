#pragma once

#include "ManejoFallos.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QDialog;

// How windows run their handlers and open one another.
//
//     Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, &frmLogon::cmdAceptar_Click);
//     Ventanas::conectar(txtImporte, &QLineEdit::editingFinished, this, [this] { … });
//     frmCambioPassword dlg(this);
//     if (Ventanas::modal(dlg) == QDialog::Accepted) …
//
// A failure that leaves a handler connected this way is shown in the error
// box (ManejoFallos) and the window goes on; it never reaches the event loop.
namespace Ventanas {

namespace detalle {

template <typename F, typename Tupla, std::size_t... I>
void invocar(F& f, Tupla& args, std::index_sequence<I...>)
{
    std::invoke(f, std::get<I>(args)...);
}

// Calls `f` with as many of the signal's arguments as it takes, as Qt does.
template <std::size_t N, typename F, typename Tupla>
void invocarPrimeros(F& f, Tupla& args)
{
    constexpr bool acepta = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F&, std::tuple_element_t<I, Tupla>&...>;
    }(std::make_index_sequence<N>{});
    if constexpr (acepta) {
        invocar(f, args, std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler cannot take the signal's arguments");
        if constexpr (N > 0)
            invocarPrimeros<N - 1>(f, args);
    }
}

QWidget* ventanaDe(const QObject* contexto);

} // namespace detalle

/// Runs `fn` as a handler of the window `ventana` (may be null): a failure
/// leaving it is shown in the error box over that window. True when `fn`
/// ran to its end.
bool ejecutar(QWidget* ventana, const std::function<void()>& fn);

/// Connects `senal` of `emisor` to `manejador` (a callable) through the
/// handler guard. `contexto` ends the connection when it is destroyed and
/// is the window the error box appears over.
template <typename Emisor, typename Senal, typename Manejador>
    requires(!std::is_member_function_pointer_v<std::decay_t<Manejador>>)
QMetaObject::Connection conectar(const Emisor* emisor, Senal senal, const QObject* contexto, Manejador&& manejador)
{
    return QObject::connect(emisor, senal, contexto,
                            [contexto, f = std::forward<Manejador>(manejador)](auto&&... args) mutable {
                                auto tupla = std::forward_as_tuple(args...);
                                ManejoFallos::ejecutar(
                                    [&] { detalle::invocarPrimeros<sizeof...(args)>(f, tupla); },
                                    detalle::ventanaDe(contexto));
                            });
}

/// The same for a member of `receptor`.
template <typename Emisor, typename Senal, typename Receptor, typename Miembro>
    requires std::is_member_function_pointer_v<Miembro>
QMetaObject::Connection conectar(const Emisor* emisor, Senal senal, Receptor* receptor, Miembro miembro)
{
    return conectar(emisor, senal, static_cast<const QObject*>(receptor), std::bind_front(miembro, receptor));
}

/// Opens one of the program's own windows modally and returns its result
/// (QDialog::Accepted, Rejected or what the window set with done()). Every
/// such opening goes through here: it counts as an open modal dialog (reader
/// deliveries wait) and, in scripted mode, is answered by the handler queued
/// for the window's objectName and recorded like a message box.
int modal(QDialog& dialogo);
/// How many windows `modal` has opened so far in the run: a command that
/// opened none has changed nothing a window would show.
int aperturas();

/// The width a window needs for its title bar to show its title whole: the
/// title in the bar's bold type, the window's icon and its buttons.
int anchoTitulo(const QWidget& ventana);
/// Widens `ventana`, not shown yet, to anchoTitulo whatever rules its size
/// (through its layout when it has one), keeping the centre of a window
/// already placed. `modal` and the real message and input boxes do it.
void ajustarAlTitulo(QWidget& ventana);

/// What drives a window in scripted mode: it receives the loaded, shown
/// window, works it (QTest::keyClicks, mouseClick, …) and returns its result.
using Manejador = std::function<int(QDialog&)>;

/// Queues `manejador` for the next opening of the window named `objectName`.
void alAbrir(const QString& objectName, Manejador manejador);
/// Handlers queued and not used yet.
int pendientes();
/// Forgets the queued handlers.
void olvidar();

} // namespace Ventanas
