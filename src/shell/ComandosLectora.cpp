#include "ComandosLectora.h"

#include "Comunica.h"
#include "Failure.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "RechazoLectura.h"
#include "SeleccionLectora.h"
#include "TablaTextos.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"

#include <QAction>

#include <exception>

ComandosLectora::ComandosLectora(QWidget* ventana, QAction* mnuHerram_ConfigLectora, frmSelLectora::Salir salir)
    : m_ventana(ventana), m_config(mnuHerram_ConfigLectora), m_salir(std::move(salir))
{
}

void ComandosLectora::mnuHerram_SelLectora_Click()
{
    if (!Globals::blnHayLectoras()) {
        MsgBox::Show(LoadResString(11366) + QChar(13) + LoadResString(11367), vb::vbExclamation,
                     LoadResString(11202), m_ventana);
        return;
    }
    frmSelLectora dlg(m_salir, m_ventana);
    Ventanas::modal(dlg);
}

void ComandosLectora::mnuHerram_ConfigLectora_Click(QPointer<Comunica>& objLectora)
{
    long numero = 0;
    try {
        // Probe: is there a reader component at all? A read the reader
        // held as it was made is refused, never dropped with it.
        QPointer<Comunica> prueba = Globals::CrearLectora(nullptr);
        RechazoLectura::soltar(prueba, LoadResString(11202), m_ventana);
        if (!objLectora)
            objLectora = Globals::CrearLectora(m_ventana);
        if (!Globals::blnExisteConfigLectora(gstrLectora))
            throw Failure(1, QStringLiteral("ComandosLectora"),
                          QStringLiteral("No existe la configuración de la lectora"));
        objLectora->Configurar();
    } catch (const Failure& f) {
        numero = f.number();
    } catch (const std::exception&) {
        numero = -1;
    }
    // A read made while the reader was being set up has no document to
    // become: it is refused, with its scans, never dropped untold.
    RechazoLectura::soltar(objLectora, LoadResString(11202), m_ventana);
    if (numero == 0 || numero == ErrNum::CannotCreateObject || Globals::blnExisteConfigLectora(gstrLectora))
        return;
    instalacionRota();
}

void ComandosLectora::instalacionRota()
{
    MsgBox::Show(LoadResString(11379), vb::vbExclamation, LoadResString(11202), m_ventana);
    // Nothing to unregister: a model is a plugin; forgetting the choice is enough.
    SeleccionLectora::escribirElegida(QString());
    if (m_config)
        m_config->setEnabled(false);
}
