/*
 * Orders the store of one document so that the folder is touched after the commit: deleted or
 * renamed files could not be rolled back with the rows. The window's id label carries the id out
 * of GrabarTalon, and the list of scans used passes from the store to the clean-up.
 */
#include "GrabacionTalon.h"

#include "CTalonesCtrl.h"
#include "ControlesFichaTalon.h"
#include "Failure.h"
#include "FicherosWeb.h"
#include "TransaccionBD.h"

#include <QLabel>

double GrabacionTalon::grabar(QWidget* frm, const Entrada& e)
{
    ControlesFichaTalon c(frm);
    const QString antes = c.lblCodTalon()->text();
    double id = 0;
    ImagenesDocumento::Escaneos usados;
    try {
        TransaccionBD t;
        CTalonesCtrl ctrl;
        if (!ctrl.GrabarTalon(frm, &e.referencias))
            throw Failure(ErrNum::FileIo, QStringLiteral("CTalonesCtrl.GrabarTalon"),
                          QStringLiteral("No se ha podido grabar el documento."));
        id = c.lblCodTalon()->text().toDouble();
        if (e.conImagenes)
            usados = ImagenesDocumento::GrabarImagen(id, e.carpeta, e.entidad, e.numDoc, e.idErr);
        ctrl.UpdateNameImgTalon(id, e.entidad, e.numDoc);
        t.commit();
    } catch (...) {
        // An id whose images were not stored must not stay in the window.
        c.lblCodTalon()->setText(antes);
        // The transaction object has already been destroyed by the time this handler runs, so the
        // label is restored after the database work has ended.
        throw;
    }
    if (e.conImagenes)
        ImagenesDocumento::TrasGrabarImagen(id, e.carpeta, e.entidad, e.numDoc, usados);
    else if (!e.carpeta.isEmpty())
        Globals::blnRenombrarImagenAnverso(e.carpeta, e.entidad, e.numDoc, id);
    return id;
}
