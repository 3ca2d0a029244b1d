/*
 * Plays a script as if documents were passing through a reader. Leer() and the feed timer both end
 * in siguiente(), which takes the next line, has GuionSimulador interpret it and raises the
 * outcome through m_contexto.eventos; for documents and failed reads the images are written to
 * disk first. The settings come from Config.ini and must be read before the script is loaded,
 * because they name it and give the pace. Progress is kept in a table shared by the Simulador
 * objects of the process, so it outlives each of them.
 */
#include "Simulador.h"

#include "DialogoSimulador.h"
#include "ImagenesSimulador.h"
#include "IniFile.h"
#include "Rutas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {
const QString kSeccionLectora = QStringLiteral("LectoraUSB");
const QString kSeccionSimulador = QStringLiteral("Simulador");

/// Where each script's tray stands in this run, by the script's file. A
/// script whose text changed is another tray, played from its start.
struct Bandeja {
    QString texto;
    qsizetype posicion = 0;
};

QHash<QString, Bandeja>& bandejas()
{
    static QHash<QString, Bandeja> b;
    return b;
}
} // namespace

Simulador::Simulador(const ContextoLectora& contexto)
    : QObject(contexto.propietario)
    , m_contexto(contexto)
    , m_alimentador(new QTimer(this))
{
    setObjectName(QStringLiteral("Simulador"));
    m_alimentador->setObjectName(QStringLiteral("tmrAlimentador"));
    connect(m_alimentador, &QTimer::timeout, this, &Simulador::alimentar);
    // Order matters: cargarGuion() uses the m_guion and m_ritmo set by this call. A script problem
    // raises no event yet; it waits in m_problemaGuion for the first reading.
    leerConfiguracion(true);
    cargarGuion();
}

QString Simulador::configIni() const
{
    const QString found = Rutas::primeroSinMayusculas(m_contexto.carpetaModelo, QStringLiteral("Config.ini"));
    return found.isEmpty() ? QDir(m_contexto.carpetaModelo).filePath(QStringLiteral("Config.ini")) : found;
}

void Simulador::leerConfiguracion(bool alEmpezar)
{
    const IniFile ini(configIni());
    m_dirImg = Rutas::recortar(ini.read(kSeccionLectora, QStringLiteral("DirectorioImg")));
    m_aux = !Rutas::recortar(ini.read(kSeccionLectora, QStringLiteral("TipoImagenAUX"))).isEmpty();
    m_guion = Rutas::recortar(ini.read(kSeccionSimulador, QStringLiteral("Guion"), QStringLiteral("guion.txt")));
    m_ritmo = qMax(0, ini.read(kSeccionSimulador, QStringLiteral("Ritmo"), QStringLiteral("0")).toInt());
    // Taken from the file only at construction; later the script's ACTIVA lines own this state,
    // and Configurar() must not undo them.
    if (alEmpezar)
        m_activa = ini.read(kSeccionSimulador, QStringLiteral("Activa"), QStringLiteral("1")) != QLatin1String("0");
}

void Simulador::cargarGuion()
{
    m_lineas.clear();
    m_posicion = 0;
    m_problemaGuion.clear();
    m_alimentador->stop();
    const QString ruta = Rutas::dentroDe(m_contexto.carpetaModelo, m_guion);
    if (ruta.isEmpty()) {
        m_problemaGuion = QStringLiteral("El nombre del guion \"%1\" no es válido").arg(m_guion);
        return;
    }
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        m_problemaGuion = QStringLiteral("No se puede leer el guion %1").arg(ruta);
        return;
    }
    const QString texto = QString::fromUtf8(f.readAll());
    // The canonical path makes different spellings of, or links to, one file share a tray.
    m_bandeja = QFileInfo(ruta).canonicalFilePath();
    Bandeja& bandeja = bandejas()[m_bandeja];
    // A new tray has empty text, so it too is set up here. An edited script restarts at 0, an
    // unchanged one resumes.
    if (bandeja.texto != texto)
        bandeja = Bandeja{texto, 0};
    m_lineas = GuionSimulador::lineas(texto);
    m_posicion = bandeja.posicion;
    if (m_ritmo > 0) {
        m_alimentador->setInterval(m_ritmo);
        m_alimentador->start();
    }
}

void Simulador::Leer()
{
    // Returns at once: the outcome arrives as an event.
    QTimer::singleShot(0, this, [this] {
        // Tested when the event loop gets here, so an ACTIVA line played since the call to Leer()
        // counts. With this as the timer's context, the reading is dropped if the reader is
        // destroyed first.
        if (!m_activa) {
            m_contexto.eventos->error(ErrNoActiva, QStringLiteral("La lectora no está preparada"));
            return;
        }
        paso();
    });
}

void Simulador::paso()
{
    // With a script problem siguiente() has already raised ErrGuion; the second test avoids a
    // further error for the same reading.
    if (!siguiente() && m_problemaGuion.isEmpty())
        m_contexto.eventos->error(ErrSinDocumentos, QStringLiteral("No quedan documentos en la bandeja"));
}

void Simulador::alimentar()
{
    // False means the end or an unusable script; a malformed line or a failed image write returns
    // true, so the feed goes on.
    if (!siguiente())
        m_alimentador->stop();
}

bool Simulador::siguiente()
{
    if (!m_problemaGuion.isEmpty()) {
        m_contexto.eventos->error(ErrGuion, m_problemaGuion);
        return false;
    }
    while (m_posicion < m_lineas.size()) {
        const LineaGuion linea = m_lineas.at(m_posicion++);
        // Saved before anything is raised: a handler that makes another reader, or reads again,
        // gets the following line and not this one twice.
        bandejas()[m_bandeja].posicion = m_posicion;
        EntregaGuion e;
        QString problema;
        if (!GuionSimulador::interpretar(linea.texto, e, problema)) {
            m_contexto.eventos->error(ErrLinea, QStringLiteral("Línea %1 del guion: %2").arg(linea.numero).arg(problema));
            return true;
        }
        switch (e.tipo) {
        case EntregaGuion::Tipo::Activa:
            m_activa = e.onOff;
            m_contexto.eventos->activa(e.onOff);
            // Switching on or off is no outcome, so the loop goes on. With no further line it ends
            // in false, and paso() then reports an empty tray.
            continue;
        case EntregaGuion::Tipo::Error:
            m_contexto.eventos->error(e.numero, e.descripcion);
            return true;
        case EntregaGuion::Tipo::Fallo:
            entregarFallo(e);
            return true;
        case EntregaGuion::Tipo::Datos:
            entregarDocumento(e);
            return true;
        }
    }
    return false;
}

QString Simulador::carpetaImagenes()
{
    const QString carpeta = m_dirImg.isEmpty() ? Rutas::recortar(m_contexto.rutaImagenes) : m_dirImg;
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) {
        m_contexto.eventos->error(ErrImagenes, QStringLiteral("No existe el directorio de imágenes \"%1\"").arg(carpeta));
        return QString();
    }
    if (!ImagenesSimulador::hayTiff()) {
        m_contexto.eventos->error(ErrTiff, QStringLiteral("No se pueden escribir imágenes TIFF: falta el complemento de "
                                                          "formatos de imagen de Qt (qt6-image-formats-plugins)"));
        return QString();
    }
    return carpeta;
}

// Every file is written before the event; a failure leaves none behind.
bool Simulador::escribir(const QList<std::pair<QImage, QString>>& imagenes, const QString& carpeta)
{
    QStringList escritos;
    for (const auto& [imagen, nombre] : imagenes) {
        const QString ruta = Rutas::dentroDe(carpeta, nombre);
        const char* formato = nombre.endsWith(QLatin1String(".TIF"), Qt::CaseInsensitive) ? "tiff" : "jpeg";
        QString problema;
        if (!ImagenesSimulador::guardar(imagen, ruta, formato, problema)) {
            for (const QString& e : escritos)
                QFile::remove(e);
            // ruta is not yet in escritos, so a half-written file needs its own removal.
            QFile::remove(ruta);
            m_contexto.eventos->error(ErrImagenes, problema);
            return false;
        }
        escritos.append(ruta);
    }
    return true;
}

void Simulador::entregarDocumento(const EntregaGuion& e)
{
    const QString carpeta = carpetaImagenes();
    if (carpeta.isEmpty())
        return;
    // Both fields were checked to be digits, so they are plain parts of a file name: 9163 and
    // 1234567 give ANV91631234567.TIF. The same pair later in the script produces the same names.
    const QString base = e.datos.text(QStringLiteral("Entidad")) + e.datos.text(QStringLiteral("NumDoc"));
    QList<std::pair<QImage, QString>> imagenes{
        {ImagenesSimulador::anverso(e.datos), QStringLiteral("ANV") + base + QStringLiteral(".TIF")},
        {ImagenesSimulador::reverso(e.datos), QStringLiteral("REV") + base + QStringLiteral(".TIF")},
    };
    if (m_aux)
        imagenes.append({ImagenesSimulador::anverso(e.datos), QStringLiteral("ANV") + base + QStringLiteral(".jpg")});
    if (escribir(imagenes, carpeta))
        m_contexto.eventos->datos(e.datos);
}

void Simulador::entregarFallo(const EntregaGuion& e)
{
    const QString carpeta = carpetaImagenes();
    if (carpeta.isEmpty())
        return;
    const QString n = QString::number(e.numero);
    QList<std::pair<QImage, QString>> imagenes{
        {ImagenesSimulador::anversoFallido(e.numero), QStringLiteral("ERRANV") + n + QStringLiteral(".TIF")},
        {ImagenesSimulador::reversoFallido(e.numero), QStringLiteral("ERRREV") + n + QStringLiteral(".TIF")},
    };
    if (m_aux)
        imagenes.append({ImagenesSimulador::anversoFallido(e.numero), QStringLiteral("ERRANV") + n + QStringLiteral(".JPG")});
    if (!escribir(imagenes, carpeta))
        return;
    // This record has IDERR and DESCERR in place of a document's seven fields, which lets a
    // handler tell a failed read apart.
    Coleccion dato;
    dato.Add(e.numero, QStringLiteral("IDERR"));
    dato.Add(QStringLiteral("Documento no leído"), QStringLiteral("DESCERR"));
    m_contexto.eventos->datos(dato);
}

void Simulador::Configurar(QWidget* ventana)
{
    DialogoSimulador dlg(configIni(), ventana);
    const int resultado = m_contexto.abrirModal ? m_contexto.abrirModal(dlg) : dlg.exec();
    if (resultado != QDialog::Accepted)
        return;
    // Kept for comparison, so that a change of folder or auxiliary type alone does not restart the
    // feed. A pending problem forces a reload, as the file may have been repaired since; if its
    // text is unchanged the tray keeps its position.
    const QString guionAnterior = m_guion;
    const int ritmoAnterior = m_ritmo;
    leerConfiguracion(false);
    if (m_guion != guionAnterior || m_ritmo != ritmoAnterior || !m_problemaGuion.isEmpty())
        cargarGuion();
}
