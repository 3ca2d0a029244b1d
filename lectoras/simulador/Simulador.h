#pragma once

#include "GuionSimulador.h"
#include "LectoraPlugin.h"

#include <QObject>
#include <QTimer>

/// The simulated reader. It plays its script (the file named by "Guion" in
/// section "Simulador" of its Config.ini, inside the model's folder): each
/// reading takes the next line, writes the document's image files into the
/// image folder and only then raises the event. With "Ritmo" above 0 (ms)
/// it feeds the whole script on its own at that pace, as readers without a
/// reading button do. The script is the tray: a reader made later in the
/// run (each window makes its own) goes on where the last one left it.
class Simulador final : public QObject, public ModeloLectora {
    Q_OBJECT
public:
    // Error numbers of the simulated reader.
    static constexpr qint32 ErrGuion = 9001;      // script missing or unreadable
    static constexpr qint32 ErrLinea = 9002;      // malformed script line
    static constexpr qint32 ErrImagenes = 9003;   // image folder missing or not writable
    static constexpr qint32 ErrTiff = 9004;       // TIFF writing unavailable
    static constexpr qint32 ErrNoActiva = 9005;   // reader off
    static constexpr qint32 ErrSinDocumentos = 9006; // script played to its end

    explicit Simulador(const ContextoLectora& contexto);

    void Leer() override;
    void Configurar(QWidget* ventana) override;
    bool blnLectoraActiva() override { return m_activa; }

public slots:
    /// One reading, at once: the next outcome of the script. Past its end it
    /// reports that no documents are left.
    void paso();
    /// One tick of the automatic feed: stops quietly at the script's end.
    void alimentar();

private:
    /// Plays lines until one outcome (data or error) is delivered; false
    /// when the script is over.
    bool siguiente();
    void entregarDocumento(const EntregaGuion& e);
    void entregarFallo(const EntregaGuion& e);
    /// The image folder, or "" after raising the error.
    QString carpetaImagenes();
    bool escribir(const QList<std::pair<QImage, QString>>& imagenes, const QString& carpeta);

    void leerConfiguracion(bool alEmpezar);
    void cargarGuion();

    QString configIni() const;

    ContextoLectora m_contexto;
    QString m_dirImg;
    bool m_aux = false;
    QString m_guion;
    int m_ritmo = 0;
    bool m_activa = true;

    QList<LineaGuion> m_lineas;
    qsizetype m_posicion = 0;
    /// The script's file, naming the run's tray it plays.
    QString m_bandeja;
    QString m_problemaGuion;
    QTimer* m_alimentador;
};
