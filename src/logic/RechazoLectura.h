#pragma once

#include "Coleccion.h"
#include "Comunica.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

/// A read that no document took: its scans go and the clerk is told which
/// read it was, so that he passes it again.
namespace RechazoLectura {

/// Deletes the scans the read `dato` left in `carpeta` and shows the box
/// naming it, titled `titulo`, over `ventana` (avisar).
void rechazar(const QString& carpeta, const Coleccion& dato, const QString& titulo, QWidget* ventana);

/// The same for reads refused together (a window going with reads it had
/// not taken): their scans go, and one box names them all; a read alone
/// has its own box. Nothing when `datos` is empty.
void rechazarJuntas(const QString& carpeta, const QList<Coleccion>& datos, const QString& titulo,
                    QWidget* ventana);

/// Shows the box a read brings, in the order the reads were told: at once,
/// unless it would come inside the clerk's answer to a box (a window
/// letting its reader go as his Sí closes it) or boxes told before it still
/// wait. Those come after his moment, one at a time, each over `ventana` or,
/// once it is gone, the nearest window under it still open.
void avisar(const QString& texto, int estilo, const QString& titulo, QWidget* ventana);

/// Deletes the scans the read `dato` left in `carpeta`, and nothing else.
void descartarEscaneos(const QString& carpeta, const Coleccion& dato);

/// Lets a reader that no capture window holds go (one made only to see
/// that the component makes one, or for its set-up): every read it still
/// holds, one it held as it was made included, is refused with its scans
/// from the model's folder, in one box titled `titulo` over `ventana`
/// (rechazarJuntas).
void soltar(QPointer<Comunica>& lectora, const QString& titulo, QWidget* ventana);

/// Shows beside `junto` (the window's reader label) how many reads
/// `lectora` holds back, hidden while none waits: reads never wait unseen.
/// The same label serves every reader the window makes.
void mostrarEspera(Comunica* lectora, QLabel* junto);

/// The folder the chosen reader model writes its scans into: the one its
/// configuration names, or the INI's image folder.
QString strCarpetaEscaneos();

} // namespace RechazoLectura
