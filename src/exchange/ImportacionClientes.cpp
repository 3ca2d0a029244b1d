#include "ImportacionClientes.h"

#include "CClientesCtrl.h"
#include "CarpetaPrograma.h"
#include "Failure.h"
#include "MsgBox.h"
#include "PausaInactividad.h"
#include "PunteroEspera.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "frmImportando.h"
#include "frmZVI.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

namespace ImportacionClientes {
namespace {

const QString kCRLF = QStringLiteral("\r\n");

} // namespace

void mnuHerram_ImportacionFicherosClientes_Click(frmZVI& principal)
{
    const QString fichero =
        MsgBox::OpenFileName(QStringLiteral("Selección de ficheros para importación de clientes"),
                             QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("PROVEEDO.dat")),
                             QStringLiteral("Todos los Archivos (*);;Archivos DAT (*.dat)"), &principal,
                             QStringLiteral("Archivos DAT (*.dat)"));
    if (fichero.isEmpty())
        return;

    PausaInactividad pausa(&principal);
    PunteroEspera puntero;
    frmImportando ventana(&principal);
    // Shown once, modal from the start, and kept up until the clerk closes
    // it: hidden and shown again as a modal, a window manager may leave it
    // unmapped while it blocks the main window.
    ventana.setWindowModality(Qt::ApplicationModal);
    try {
        ventana.Cargar();
        const QString titulo = QStringLiteral("Importando Clientes y Cuentas Cliente ...");
        ventana.Label1->setText(titulo);
        ventana.anotar(titulo + kCRLF + kCRLF);
        ventana.show();
        // Once, so that the window paints before the import holds the thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        CClientesCtrl().Importacion(
            fichero, [&](const QString& texto) { ventana.anotar(texto); },
            [&](qsizetype hechas, qsizetype total) { ventana.progreso(hechas, total); });
        ventana.anotar(kCRLF + QStringLiteral("Importación de Cliente y Cuentas Cliente finalizada") + kCRLF + kCRLF);
        pausa.reanudar();
        puntero.restaurar();
    } catch (const Failure& f) {
        pausa.reanudar();
        puntero.restaurar();
        ventana.anotar(kCRLF + QStringLiteral("Aviso: ") + f.description() + kCRLF + LoadResString(11471) + kCRLF);
        // The box comes over a window that already says the import ended.
        ventana.Finalizar();
        MsgBox::Show(QStringLiteral("Error en la importación de Clientes."), vb::vbInformation, QString(), &ventana);
    }
    // Ended either way: the window says so in place of the busy wheel.
    ventana.Finalizar();
    Ventanas::modal(ventana);
}

} // namespace ImportacionClientes
