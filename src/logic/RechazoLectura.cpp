#include "RechazoLectura.h"

#include "Configuracion.h"
#include "DatosLectura.h"
#include "ImagenesDocumento.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QQueue>

#include <utility>

namespace RechazoLectura {

namespace {

struct Aviso {
    QString texto;
    int estilo = 0;
    QString titulo;
    /// The window the box belongs to, then the windows under it.
    QList<QPointer<QWidget>> ventanas;
};

// The boxes that wait for the clerk's moment: the program's, not one
// window's, so that they outlive the window that told them.
class Avisos : public QObject {
public:
    static Avisos& instancia()
    {
        static auto* a = new Avisos;
        return *a;
    }

    QQueue<Aviso> cola;

    void programar()
    {
        if (cola.isEmpty() || std::exchange(m_programado, true))
            return;
        Comunica::trasMomento(this, [this] { mostrarSiguiente(); });
    }

private:
    Avisos()
    {
        connect(&Ocupacion::instancia(), &Ocupacion::reiniciada, this, [this] {
            cola.clear();
            m_programado = false;
        });
    }

    void mostrarSiguiente()
    {
        m_programado = false;
        if (cola.isEmpty())
            return;
        const Aviso aviso = cola.dequeue();
        // The next one waits for the moment this box's close gives him.
        programar();
        QWidget* sobre = nullptr;
        for (const QPointer<QWidget>& v : aviso.ventanas)
            if (v && v->isVisible()) {
                sobre = v;
                break;
            }
        if (!sobre)
            sobre = QApplication::activeWindow();
        MsgBox::Show(aviso.texto, aviso.estilo, aviso.titulo, sobre);
    }

    bool m_programado = false;
};

} // namespace

void avisar(const QString& texto, int estilo, const QString& titulo, QWidget* ventana)
{
    Avisos& avisos = Avisos::instancia();
    if (avisos.cola.isEmpty() && !Comunica::enSuRespuesta()) {
        MsgBox::Show(texto, estilo, titulo, ventana);
        return;
    }
    Aviso aviso{texto, estilo, titulo, {}};
    for (QWidget* v = ventana ? ventana->window() : nullptr; v;
         v = v->parentWidget() ? v->parentWidget()->window() : nullptr)
        aviso.ventanas << v;
    avisos.cola.enqueue(aviso);
    avisos.programar();
}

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
    avisar(DatosLectura::strAvisoNoGrabada(dato), vb::vbOKOnly | vb::vbExclamation, titulo, ventana);
}

void rechazarJuntas(const QString& carpeta, const QList<Coleccion>& datos, const QString& titulo,
                    QWidget* ventana)
{
    if (datos.size() == 1) {
        rechazar(carpeta, datos.constFirst(), titulo, ventana);
        return;
    }
    if (datos.isEmpty())
        return;
    for (const Coleccion& dato : datos)
        descartarEscaneos(carpeta, dato);
    avisar(DatosLectura::strAvisoNoGrabadas(datos), vb::vbOKOnly | vb::vbExclamation, titulo, ventana);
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
    // Refused together: one box names them all.
    QList<Coleccion> datos;
    Comunica::liberar(lectora, [&](const Coleccion& dato) { datos.append(dato); });
    rechazarJuntas(strCarpetaEscaneos(), datos, titulo, ventana);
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
