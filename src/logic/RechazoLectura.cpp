#include "RechazoLectura.h"

#include "Configuracion.h"
#include "DatosLectura.h"
#include "ImagenesDocumento.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>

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

void mostrarEspera(Comunica* lectora, QLabel* junto)
{
    QWidget* marco = junto ? junto->parentWidget() : nullptr;
    if (!lectora || !marco)
        return;
    auto* etiqueta = marco->findChild<QLabel*>(QStringLiteral("lblEspera"), Qt::FindDirectChildrenOnly);
    if (!etiqueta) {
        etiqueta = new QLabel(marco);
        etiqueta->setObjectName(QStringLiteral("lblEspera"));
        etiqueta->hide();
        if (auto* capa = qobject_cast<QBoxLayout*>(marco->layout()))
            capa->insertWidget(capa->indexOf(junto) + 1, etiqueta);
    }
    const auto mostrar = [etiqueta](int lecturas) {
        etiqueta->setText(LoadResString(11581).arg(lecturas));
        etiqueta->setVisible(lecturas > 0);
    };
    mostrar(lectora->lecturasEnEspera());
    QObject::connect(lectora, &Comunica::LecturasEnEspera, etiqueta, mostrar);
    // A reader let go hands every read it held to the window.
    QObject::connect(lectora, &QObject::destroyed, etiqueta, [etiqueta] { etiqueta->hide(); });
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
