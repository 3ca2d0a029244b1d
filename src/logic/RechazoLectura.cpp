#include "RechazoLectura.h"

#include "Configuracion.h"
#include "DatosLectura.h"
#include "ImagenesDocumento.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "VariablesGlobales.h"

#include <QDir>

namespace RechazoLectura {

void descartarEscaneos(const QString& carpeta, const Coleccion& dato)
{
    if (DatosLectura::blnFallida(dato))
        ImagenesDocumento::BorrarEscaneosError(carpeta, DatosLectura::intIdErr(dato));
    else
        ImagenesDocumento::BorrarEscaneosLectura(carpeta, DatosLectura::strClaveEscaneos(dato));
}

void rechazar(const QString& carpeta, const Coleccion& dato, const QString& titulo, QWidget* ventana)
{
    descartarEscaneos(carpeta, dato);
    MsgBox::Show(DatosLectura::strAvisoNoGrabada(dato), vb::vbOKOnly | vb::vbExclamation, titulo, ventana);
}

void soltar(QPointer<Comunica>& lectora, const QString& titulo, QWidget* ventana)
{
    Comunica::liberar(lectora, [&](const Coleccion& dato) { rechazar(strCarpetaEscaneos(), dato, titulo, ventana); });
}

QString strCarpetaEscaneos()
{
    if (Globals::blnExisteConfigLectora(gstrLectora)) {
        const QString carpeta = Tools::strLeerIni(Globals::strConfigLectora(gstrLectora), QStringLiteral("LectoraUSB"),
                                                  QStringLiteral("DirectorioImg"))
                                    .trimmed();
        if (!carpeta.isEmpty() && QDir(carpeta).exists())
            return carpeta;
    }
    return gstrRutaImagenes;
}

} // namespace RechazoLectura
