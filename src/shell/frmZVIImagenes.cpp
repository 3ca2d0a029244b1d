#include "frmZVI.h"

#include "AyudasVentana.h"
#include "ImagenesDocumento.h"
#include "VistaImagen.h"
#include "fpSpread.h"

#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <exception>

namespace {

/// The picture as an image view shows it: at the view's zoom, never larger
/// than its frame, so that the whole document is seen.
QPixmap enVista(const QImage& imagen, const QLabel* vista, const QWidget* marco)
{
    return VistaImagen::ajustada(imagen, QSize(marco->maximumWidth(), marco->maximumHeight()),
                                 vista->property("Zoom").toDouble());
}

} // namespace

bool frmZVI::blnTalonTieneImagen(double dblIdTalon)
{
    return ImagenesDocumento::blnTieneImagen(dblIdTalon);
}

void frmZVI::VaciarVistasImagen(bool soloReverso)
{
    Painting2->hide();
    Painting2->clear();
    if (soloReverso)
        return;
    Painting1->hide();
    Painting1->clear();
    Image1->hide();
}

void frmZVI::MostrarImagen(double dblCodTalon, bool blnANV, bool blnREV)
{
    // Once the front is done a failure takes the back alone.
    bool anversoHecho = false;
    const auto mostrar = [&]() -> bool {
        Globals::AjustarZoom(Painting1);
        Globals::AjustarZoom(Painting2);
        const ImagenesDocumento imagenes(dblCodTalon);
        if (!imagenes.blnExisteFila()) {
            VaciarVistasImagen(false);
            cmdxAnvRev->hide();
            return true;
        }
        const ImagenesTalon& fila = imagenes.fila();
        if (blnANV) {
            // The stored front must hold its stored length even when the
            // auxiliary picture is shown in its place.
            if (ImagenesDocumento::bytesImagen(fila.ImgTalonANV, fila.SizeImgANV).isEmpty())
                return false;
            Painting1->hide();
            Image1->hide();
            const ImagenesDocumento::Auxiliar auxiliar = imagenes.auxiliar(mstrDirImagenes);
            if (auxiliar.blnMostrar) {
                QImage foto;
                if (auxiliar.strRuta.isEmpty() || !foto.load(auxiliar.strRuta))
                    return false;
                Image1->setPixmap(QPixmap::fromImage(foto));
                Picture3->show();
                Picture1->hide();
                Image1->show();
            } else {
                const QImage frente = imagenes.anverso();
                if (frente.isNull())
                    return false;
                Painting1->setPixmap(enVista(frente, Painting1, Picture1));
                Painting1->show();
                Picture1->show();
                Picture3->hide();
                Image1->hide();
                Image1->clear();
            }
        }
        anversoHecho = true;
        if (blnREV) {
            const QImage dorso = imagenes.reverso();
            if (dorso.isNull())
                return false;
            Painting2->hide();
            Painting2->setPixmap(enVista(dorso, Painting2, Picture2));
            Painting2->show();
        }
        cmdxAnvRev->show();
        return true;
    };
    bool hecho = false;
    try {
        hecho = mostrar();
    } catch (const std::exception&) {
        hecho = false;
    }
    if (!hecho)
        VaciarVistasImagen(anversoHecho);
}

void frmZVI::BorrarImagenTalonDisco(double /*dblIdTalon*/)
{
    // The images are shown from memory and no display copy reaches the
    // disk, so there is nothing to delete; the refresh still ends here.
}

void frmZVI::RefrescarImagenFila(int fila)
{
    const double id = IdFila(1, fila);
    if (!blnTalonTieneImagen(id)) {
        VaciarVistasImagen(false);
        cmdxAnvRev->hide();
    } else if (blnExisteDirImg) {
        MostrarImagen(id, true, true);
        BorrarImagenTalonDisco(id);
    }
}

void frmZVI::cmdxAnvRev_Click()
{
    const QString reverso = QStringLiteral("Ver Reverso");
    const QString anverso = QStringLiteral("Ver Anverso");
    // An auxiliary picture in Image1 stands for the front.
    if (!Image1->pixmap().isNull()) {
        if (!Picture3->isHidden()) {
            Picture2->show();
            Picture3->hide();
            Picture1->hide();
            cmdxAnvRev->setToolTip(anverso);
        } else {
            Picture3->show();
            Picture2->hide();
            cmdxAnvRev->setToolTip(reverso);
        }
    } else if (!Picture1->isHidden()) {
        Picture2->show();
        Picture1->hide();
        cmdxAnvRev->setToolTip(anverso);
    } else {
        Picture1->show();
        Picture2->hide();
        cmdxAnvRev->setToolTip(reverso);
    }
    if (auto* boton = qobject_cast<QToolButton*>(cmdxAnvRev))
        boton->setText(boton->toolTip());
    sprGrid(1)->setFocus();
}
