// The cheque reader in the cheque-entry window (its button, its three
// events, applying a delivery and the upkeep of its scans) and the image
// view: a read's scans or a stored document's images, shown from memory.
#include "FrmMantenimientoTalones.h"

#include "AyudasVentana.h"
#include "Comunica.h"
#include "CreacionControles.h"
#include "DatosLectura.h"
#include "DigitosControl.h"
#include "EventosCaja.h"
#include "ImagenesDocumento.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "RechazoLectura.h"
#include "ReglasFichaTalon.h"
#include "TablaTextos.h"
#include "TeclasTrasLectura.h"
#include "Ventanas.h"
#include "VistaImagen.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using namespace CreacionControles;

QString item(const Coleccion& c, const char* clave)
{
    return DatosLectura::strCampo(c, QString::fromLatin1(clave));
}

QImage cargar(const QString& carpeta, const QString& nombre)
{
    QImage imagen;
    if (!nombre.isEmpty())
        imagen.load(QDir(carpeta).filePath(nombre));
    return imagen;
}

} // namespace

// The reader. ----------------------------------------------------------------------

void FrmMantenimientoTalones::conectarLectora()
{
    Ventanas::conectar(CmdIniciar, &QPushButton::clicked, this, &FrmMantenimientoTalones::CmdIniciar_Click);
}

void FrmMantenimientoTalones::CmdIniciar_Click()
{
    if (objLectora)
        objLectora->Leer();
    else if (lectoraDeDebajo)
        lectoraDeDebajo->Leer();
}

void FrmMantenimientoTalones::objLectora_LectoraActiva(bool OnOff)
{
    if (OnOff) {
        m_led = 1;
        picLed->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(16, 16));
        picLectorOFF->hide();
        picLectorON->show();
        lblLector->setText(LoadResString(11295));
    } else {
        SinLectora();
    }
    CmdIniciar->setEnabled(lblLector->text() == LoadResString(11295));
}

void FrmMantenimientoTalones::objLectora_LectoraError(qint32 Error, const QString& Descripcion)
{
    m_led = 3;
    picLed->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    MsgBox::Show(QStringLiteral("Error: ") + QString::number(Error) + QStringLiteral(" ") + Descripcion,
                 vb::vbExclamation | vb::vbOKOnly, QStringLiteral("Lectora de Cheques"), this);
}

void FrmMantenimientoTalones::AvisoLectura(const QString& texto, int estilo, const QString& titulo)
{
    m_avisosLectura.append({texto, estilo, titulo, QString()});
    ProgramarAvisosLectura();
}

void FrmMantenimientoTalones::AvisoTeclasNoEscritas(const QString& teclas)
{
    const auto texto = [](const QString& t) { return LoadResString(t.size() == 1 ? 11525 : 11526).arg(t); };
    for (AvisoPendiente& aviso : m_avisosLectura)
        if (!aviso.teclas.isEmpty()) {
            aviso.teclas += teclas;
            aviso.texto = texto(aviso.teclas);
            return;
        }
    m_avisosLectura.append({texto(teclas), vb::vbExclamation | vb::vbOKOnly, LoadResString(10057), teclas});
    ProgramarAvisosLectura();
}

void FrmMantenimientoTalones::ProgramarAvisosLectura()
{
    if (m_avisosProgramados || m_avisosLectura.isEmpty())
        return;
    m_avisosProgramados = true;
    // Keys and clicks already on their way to the window (his Esc, his
    // Cancelar) are handled first, where he gave them: the box takes a
    // second turn behind them. A window that closes meanwhile shows it as
    // it closes, so no refused read goes untold.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_avisosProgramados = false;
                    // Never over another box or window, nor over a list he
                    // opened: once it closes (focusChanged, Ocupacion).
                    if (QApplication::activePopupWidget()
                        || (Ocupacion::dialogos() > 0 && Ocupacion::ventanaSuperior() != this))
                        return;
                    // Keys of his not written are named together, once none
                    // is on its way (Ocupacion).
                    const bool teclas = std::any_of(m_avisosLectura.cbegin(), m_avisosLectura.cend(),
                                                    [](const AvisoPendiente& a) { return !a.teclas.isEmpty(); });
                    if (teclas && Ocupacion::teclasEnCamino())
                        return;
                    Ventanas::ejecutar(this, [this] { MostrarAvisosLectura(); });
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void FrmMantenimientoTalones::MostrarAvisosLectura()
{
    // Told as the window closes on his answer to a box, they wait for his
    // moment after it.
    while (!m_avisosLectura.isEmpty()) {
        const AvisoPendiente aviso = m_avisosLectura.takeFirst();
        RechazoLectura::avisar(aviso.texto, aviso.estilo, aviso.titulo, this);
    }
}

void FrmMantenimientoTalones::BorrarImagenesError()
{
    ImagenesDocumento::BorrarEscaneosError(mstrDirImg, mintIdErr);
}

void FrmMantenimientoTalones::DescartarEscaneos(const QString& entidad, const QString& numDoc)
{
    ImagenesDocumento::BorrarEscaneosLectura(mstrDirImg, entidad + numDoc);
}

void FrmMantenimientoTalones::RechazarLecturas(const QList<Coleccion>& datos)
{
    RechazoLectura::rechazarJuntas(mstrDirImg, datos, LoadResString(10057), this);
}

QString FrmMantenimientoTalones::TextoRechazo(const QString& motivo, const Coleccion& dato)
{
    return motivo + QChar(13) + DatosLectura::strAvisoNoGrabada(dato);
}

void FrmMantenimientoTalones::RechazarEnCola(const Coleccion& dato)
{
    if (dato.isEmpty())
        return;
    RechazoLectura::descartarEscaneos(mstrDirImg, dato);
    AvisoLectura(DatosLectura::strAvisoNoGrabada(dato), vb::vbExclamation | vb::vbOKOnly, LoadResString(10057));
}

bool FrmMantenimientoTalones::CajaSuya(QWidget* caja) const
{
    return EnCaja(caja) && EventosCaja::de(caja)->propia();
}

void FrmMantenimientoTalones::ValorTecleado(QWidget* caja)
{
    if (!m_aplicandoLectura && !mblnCargando && CajaSuya(caja))
        m_tecleadas.insert(caja);
}

QList<QWidget*> FrmMantenimientoTalones::CajasLectura() const
{
    return {txtEntidad, txtOficina,      txtDC,     txtNumCuenta, txtNumImporte,
            txtNumDoc,  txtChkDocumento, cboCodDoc, txtChkCodDoc, dtpFecha};
}

bool FrmMantenimientoTalones::LecturaTrae(const Coleccion& dato, const QWidget* caja) const
{
    if (caja == dtpFecha)
        return DatosLectura::fechaVto(dato).isValid();
    if (caja == txtNumImporte)
        return !item(dato, "Importe").isEmpty();
    if (caja == cboCodDoc)
        return !item(dato, "TipoDoc").isEmpty();
    return true;
}

bool FrmMantenimientoTalones::LecturaEnEspera(const Coleccion& dato) const
{
    // A stored document's boxes and a failed read's change nothing.
    if (dato.Count() == 0 || DatosLectura::blnFallida(dato) || lblCodTalon->text().toDouble() != 0)
        return false;
    // Reads that waited come one at a time: none replaces the one before
    // unseen, the clerk stores each first.
    if (m_tomadaTrasEspera)
        return true;
    // The box he is in that the read does not bring stays his, and the
    // read fills the others around it.
    for (QWidget* caja : m_tecleadas)
        if (LecturaTrae(dato, caja) || !CajaSuya(caja))
            return true;
    // Nor is a read written into a box he went into himself, or a list it
    // opened, while he is there: it waits until he leaves it.
    for (QWidget* caja : CajasLectura())
        if (LecturaTrae(dato, caja) && CajaSuya(caja))
            return true;
    return false;
}

void FrmMantenimientoTalones::objLectora_LectoraDatos(const Coleccion& Dato)
{
    colDatos = Dato;
    // A failed read whose scans waited for a document typed by hand goes
    // unstored: the clerk is told.
    if (mintIdErr != 0)
        BorrarImagenesError();
    RechazarEnCola(std::exchange(m_fallidaTomada, {}));
    if (Dato.Count() == 0)
        return;

    // A failed read: its scans wait for a document typed by hand.
    if (DatosLectura::blnFallida(Dato)) {
        mintIdErr = DatosLectura::intIdErr(Dato);
        m_fallidaTomada = Dato;
        if (!ImagenesDocumento::EscaneosError(mstrDirImg, mintIdErr).reverso.isEmpty() && blnExisteDirImg) {
            CmdVerDoc->setEnabled(true);
            MostrarImagen(-1, true, false);
        }
        return;
    }

    const QString entidad = item(Dato, "Entidad");
    const QString oficina = item(Dato, "Oficina");
    const QString cuenta = item(Dato, "Cuenta");
    const QString numDoc = item(Dato, "NumDoc");

    // A stored document is never overwritten by a read.
    if (lblCodTalon->text().toDouble() != 0) {
        AvisoLectura(TextoRechazo(QStringLiteral("Se está editando un talón ya existente, no se puede sobreescribir "
                                                 "sus datos por medio de la lectora."),
                                  Dato),
                     vb::vbExclamation | vb::vbOKOnly, LoadResString(10057));
        RechazoLectura::descartarEscaneos(mstrDirImg, Dato);
        colDatos = Coleccion();
        return;
    }

    QString dc;
    try {
        dc = Globals::strDigitosControl(entidad + oficina, cuenta);
    } catch (const std::exception&) {
        dc.clear();
    }
    bool existente = false;
    try {
        existente = blnDocumentoExistente(entidad + oficina + dc + cuenta, numDoc);
    } catch (...) {
        // The check failed before the window took the read: besides the
        // failure, the clerk is told which read to pass again.
        RechazarEnCola(Dato);
        colDatos = Coleccion();
        throw;
    }
    if (existente) {
        DescartarEscaneos(entidad, numDoc);
        colDatos = Coleccion();
        return;
    }
    // A read refused for its bank leaves everything as it was.
    const bool propia = entidad == ReglasFichaTalon::kEntidadPropia;
    if ((ReglasFichaTalon::esZelvarone(mstrTipoRemesa) && !propia)
        || (ReglasFichaTalon::esOtrasEntidades(mstrTipoRemesa) && propia)) {
        MuestraDatos();
        if (entidad + numDoc != mstrEntidadImagen + mstrNumDocImagen)
            DescartarEscaneos(entidad, numDoc);
        return;
    }
    // An earlier read of another document loses its scans, and the clerk
    // is told it was not stored.
    const QString anterior = mstrEntidadImagen + mstrNumDocImagen;
    if (!anterior.isEmpty() && anterior != entidad + numDoc) {
        if (m_lecturaTomada.isEmpty())
            DescartarEscaneos(mstrEntidadImagen, mstrNumDocImagen);
        RechazarEnCola(m_lecturaTomada);
    }
    m_lecturaTomada = Dato;
    m_tomadaTrasEspera = objLectora && objLectora->lecturasRetenidas();
    mstrEntidadImagen = entidad;
    mstrOficinaImagen = oficina;
    mstrCuentaImagen = cuenta;
    mstrDCImagen = dc;
    mstrImporteImagen = item(Dato, "Importe");
    mstrNumDocImagen = numDoc;
    mstrTipoDocImagen = item(Dato, "TipoDoc");
    mstrFechaVtoImagen = item(Dato, "FechaVto");
    MuestraDatos();
    MarcarCambio();
    mblnCuentaTecleada = false;
}

void FrmMantenimientoTalones::MuestraDatos()
{
    const Coleccion d = colDatos;
    const QString entidad = item(d, "Entidad");
    if (ReglasFichaTalon::esZelvarone(mstrTipoRemesa) && entidad != ReglasFichaTalon::kEntidadPropia) {
        colDatos = Coleccion();
        AvisoLectura(TextoRechazo(QStringLiteral("El talón que se quiere procesar no pertenece a Zelvarone."), d),
                     vb::vbInformation | vb::vbOKOnly, LoadResString(10057));
        return;
    }
    if (ReglasFichaTalon::esOtrasEntidades(mstrTipoRemesa) && entidad == ReglasFichaTalon::kEntidadPropia) {
        colDatos = Coleccion();
        AvisoLectura(TextoRechazo(QStringLiteral("El talón que se quiere procesar pertenece a Zelvarone."), d),
                     vb::vbInformation | vb::vbOKOnly, LoadResString(10057));
        return;
    }
    // A due date, an amount or a code the read does not bring is the
    // clerk's: he stays in the one he is typing, and what he typed stays as
    // he left it.
    // A box is his once he went into it himself or typed in it: one the
    // window put him in holds what an earlier read filled, and a read that
    // lacks the field gives it its default.
    const auto suya = [this](QWidget* caja) { return CajaSuya(caja); };
    m_teclasTrasLectura->leyendo();
    const QDate vto = DatosLectura::fechaVto(d);
    const bool fechaSuya = suya(dtpFecha) && !LecturaTrae(d, dtpFecha);
    const QDate fechaTecleada = dtpFecha->date();
    const int parteTecleada = dtpFecha->currentSectionIndex();
    // The digits of a part he is still typing ("2" of a day) are in the text
    // only, not yet in the date's value.
    const QString digitosEnParte = m_fechaEnParte ? DigitosEnParte() : QString();
    const bool importeSuyo = suya(txtNumImporte) && !LecturaTrae(d, txtNumImporte);
    // A list he opened is his box too.
    const bool codigoSuyo = suya(cboCodDoc) && !LecturaTrae(d, cboCodDoc);
    // The moves the writes ask for are made together once every box is
    // filled (AvanzarTrasLectura).
    m_aplicandoLectura = true;
    m_movimientosLectura = 0;
    m_zonaLectura = fechaSuya     ? static_cast<QWidget*>(dtpFecha)
                    : importeSuyo ? static_cast<QWidget*>(txtNumImporte)
                    : codigoSuyo  ? static_cast<QWidget*>(cboCodDoc)
                                  : ZonaFueraDeLectura();
    // A new read's account replaces the one whose customer waited.
    m_cuentaPendiente.clear();
    const auto fin = qScopeGuard([this] {
        m_aplicandoLectura = false;
        m_movimientosLectura = 0;
        m_zonaLectura = nullptr;
    });
    // The number and the check digits of the last read again are no change
    // of their boxes: their rules run all the same, as for every delivery.
    const auto poner = [](QLineEdit* caja, const QString& texto, const std::function<void()>& regla) {
        if (caja->text() == texto)
            regla();
        else
            caja->setText(texto);
    };
    // The boxes written, in the order of CajasLectura.
    QSet<QWidget*> escritas{txtEntidad, txtOficina, txtDC, txtNumCuenta, txtNumDoc};
    txtEntidad->setText(entidad);
    txtOficina->setText(item(d, "Oficina"));
    txtNumCuenta->setText(item(d, "Cuenta"));
    try {
        txtDC->setText(Globals::strDigitosControl(txtEntidad->text() + txtOficina->text(), txtNumCuenta->text()));
    } catch (const std::exception&) {
        txtDC->clear();
    }
    if (!importeSuyo) {
        // Written as a typed amount is: whole while he is in the box, with
        // its thousands once he left it.
        txtNumImporte->setText(formatoImporte(item(d, "Importe"), txtNumImporte->hasFocus()
                                                                      ? QStringLiteral("#0.#0")
                                                                      : QStringLiteral("#,##0.#0")));
        escritas << txtNumImporte;
    }
    poner(txtNumDoc, item(d, "NumDoc"), [this] { txtNumDoc_Change(); });
    // The code's rule runs for every delivery: the code of the last read
    // again is no change of the box's text.
    const auto ponerCodigo = [this](const QString& codigo) {
        if (cboCodDoc->currentText() == codigo)
            cboCodDoc_Change();
        else
            cboCodDoc->setEditText(codigo);
    };
    const QString tipo = item(d, "TipoDoc");
    if (!tipo.isEmpty()) {
        for (QRadioButton* o : {optAlPortador, optOtros})
            o->setAutoExclusive(false);
        optAlPortador->setChecked(false);
        optOtros->setChecked(false);
        for (QRadioButton* o : {optAlPortador, optOtros})
            o->setAutoExclusive(true);
        ponerCodigo(tipo);
        const QString c = cboCodDoc->currentText();
        escritas << cboCodDoc;
        try {
            poner(txtChkCodDoc, Globals::strDigitoControlEntidad(c), [this] { ChkDigito_Change(txtChkCodDoc); });
            escritas << txtChkCodDoc;
            poner(txtChkDocumento, Globals::strDigitoControlDocumento(c + txtNumDoc->text()),
                  [this] { ChkDigito_Change(txtChkDocumento); });
            escritas << txtChkDocumento;
        } catch (const std::exception&) {
            // A code or number that is not digits leaves its check digit to the user.
        }
    } else {
        if (!codigoSuyo)
            ponerCodigo(QString());
        picTapaFecha->setBackgroundRole(QPalette::Window);
        picTapaFecha->show();
    }
    if (vto.isValid()) {
        dtpFecha->setDate(vto);
        picTapaFecha->hide();
        escritas << dtpFecha;
    } else {
        if (fechaSuya) {
            const QSignalBlocker bloqueo(dtpFecha);
            dtpFecha->setDate(fechaTecleada);
            dtpFecha->setCurrentSectionIndex(parteTecleada);
            SeguirParte(digitosEnParte);
        }
        const QString codigo = cboCodDoc->currentText().trimmed();
        if (codigo.size() > 1
            && (codigo.startsWith(QLatin1String("83")) || codigo.startsWith(QLatin1String("82"))
                || codigo.startsWith(QLatin1String("90")) || codigo.startsWith(QLatin1String("91")))) {
            picTapaFecha->setBackgroundRole(QPalette::Window);
            picTapaFecha->show();
        }
        // The date he is in stays uncovered, as his entering it left it.
        if (fechaSuya)
            picTapaFecha->hide();
    }
    // What he typed stays his only in the box he kept.
    m_tecleadas.intersect({m_zonaLectura});
    QList<QWidget*> leidas = CajasLectura();
    leidas.removeIf([&escritas](QWidget* caja) { return !escritas.contains(caja); });
    // What the read brought stays as it brought it under keys he typed before
    // he could see it; a box it wrote only to empty it is his to type in.
    escritas.removeIf([this, &d](QWidget* caja) { return !LecturaTrae(d, caja); });
    AvanzarTrasLectura(leidas);
    m_teclasTrasLectura->leida(escritas);
    if (blnTalonTieneImagen(-1, true) && blnExisteDirImg) {
        CmdVerDoc->setEnabled(true);
        MostrarImagen(-1, true, false);
    }
    mblnModificado = true;
    colDatos = Coleccion();
}

// The images. ----------------------------------------------------------------------

bool FrmMantenimientoTalones::blnTalonTieneImagen(double dblIdTalon, bool blnDirectoLectora)
{
    if (!blnDirectoLectora)
        return ImagenesDocumento::blnTieneImagen(dblIdTalon);
    const QString clave = item(colDatos, "Entidad") + item(colDatos, "NumDoc");
    return ImagenesDocumento::EscaneosLectura(mstrDirImg, clave).completos();
}

void FrmMantenimientoTalones::construirVista(QWidget* hoja)
{
    // The view lies over the document's frame while it is open.
    fraVerDoc2 = marco(hoja, "fraVerDoc2");
    fraVerDoc2->setFrameShape(QFrame::Box);
    fraVerDoc2->setAutoFillBackground(true);
    auto* g = new QGridLayout(fraVerDoc2);
    g->addWidget(Globals::Etiqueta(fraVerDoc2, "Label34", QString(), QStringLiteral("CCC:")), 0, 0);
    lblVerCCC = nombrado(new QLabel(fraVerDoc2), "lblVerCCC");
    lblVerNumDoc = nombrado(new QLabel(fraVerDoc2), "lblVerNumDoc");
    for (QLabel* l : {lblVerCCC, lblVerNumDoc}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: blue"));
    }
    g->addWidget(lblVerCCC, 0, 1);
    g->addWidget(Globals::Etiqueta(fraVerDoc2, "Label20", QString(), QStringLiteral("Número Documento:")), 0, 2);
    g->addWidget(lblVerNumDoc, 0, 3);
    lblVerANVREV = nombrado(new QLabel(QStringLiteral("ANV"), fraVerDoc2), "lblVerANVREV");
    lblVerANVREV->hide();
    Picture1 = marco(fraVerDoc2, "Picture1");
    Picture1->setStyleSheet(QStringLiteral("background: white"));
    Painting1 = nombrado(new QLabel(Picture1), "Painting1");
    Painting1->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Picture1))->addWidget(Painting1);
    Picture3 = marco(fraVerDoc2, "Picture3");
    Image1 = nombrado(new QLabel(Picture3), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Picture3))->addWidget(Image1);
    Picture1->hide();
    Picture3->hide();
    g->addWidget(Picture1, 1, 0, 1, 4);
    g->addWidget(Picture3, 1, 0, 1, 4);
    g->setRowStretch(1, 1);
    cmdxVerANVREV = boton(fraVerDoc2, "cmdxVerANVREV", QString(), QStringLiteral("Ver Reverso del Talón"));
    cmdxImprimirTalon = boton(fraVerDoc2, "cmdxImprimirTalon", QString(), QStringLiteral("Imprimir Talón"));
    cmdxImprimirTalon->setEnabled(false);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdxVerANVREV);
    botones->addWidget(cmdxImprimirTalon);
    g->addLayout(botones, 2, 0, 1, 4);
    fraVerDoc2->hide();

    Ventanas::conectar(CmdVerDoc, &QPushButton::clicked, this, &FrmMantenimientoTalones::CmdVerDoc_Click);
    Ventanas::conectar(cmdxVerANVREV, &QPushButton::clicked, this, &FrmMantenimientoTalones::cmdxVerANVREV_Click);
    Ventanas::conectar(cmdxImprimirTalon, &QPushButton::clicked, this,
                       &FrmMantenimientoTalones::cmdxImprimirTalon_Click);
}

void FrmMantenimientoTalones::mostrarFrente(const QImage& tif, const QImage& auxiliar)
{
    const QSize limite = m_marcoDoc ? m_marcoDoc->size() - QSize(40, 110) : QSize(800, 400);
    if (!auxiliar.isNull()) {
        Image1->setPixmap(VistaImagen::ajustada(auxiliar, limite));
        Picture3->show();
        Image1->show();
        Picture1->hide();
        cmdxImprimirTalon->setEnabled(true);
    } else {
        Painting1->setPixmap(VistaImagen::ajustada(tif, limite));
        Painting1->show();
        Picture1->show();
        Picture3->hide();
        Image1->hide();
        Image1->clear();
        cmdxImprimirTalon->setEnabled(false);
    }
}

void FrmMantenimientoTalones::MostrarImagen(double dblCodTalon, bool blnANV, bool blnREV)
{
    const QSize limite = m_marcoDoc ? m_marcoDoc->size() - QSize(40, 110) : QSize(800, 400);
    if (dblCodTalon == -1) {
        const QString clave = txtEntidad->text() + txtNumDoc->text();
        ImagenesDocumento::Escaneos e = ImagenesDocumento::EscaneosLectura(mstrDirImg, clave);
        if (e.reverso.isEmpty())
            e = ImagenesDocumento::EscaneosError(mstrDirImg, mintIdErr);
        if (blnANV)
            mostrarFrente(cargar(mstrDirImg, e.anverso), cargar(mstrDirImg, e.auxiliar));
        if (blnREV) {
            Painting1->setPixmap(VistaImagen::ajustada(cargar(mstrDirImg, e.reverso), limite));
            Painting1->show();
            Picture1->show();
            Picture3->hide();
        }
        CmdVerDoc->setEnabled(true);
        return;
    }
    const ImagenesDocumento imagenes(dblCodTalon);
    if (!imagenes.blnExisteFila())
        return;
    if (blnANV) {
        const ImagenesDocumento::Auxiliar aux = imagenes.auxiliar(mstrDirImg);
        QImage foto;
        if (aux.blnMostrar && !aux.strRuta.isEmpty())
            foto.load(aux.strRuta);
        mostrarFrente(imagenes.anverso(), foto);
    }
    if (blnREV) {
        Painting1->setPixmap(VistaImagen::ajustada(imagenes.reverso(), limite));
        Painting1->show();
        Picture1->show();
        Picture3->hide();
    }
}

void FrmMantenimientoTalones::CmdVerDoc_Click()
{
    if (CmdVerDoc->text() != QLatin1String("&Ver Imagen")) {
        CmdVerDoc->setText(QStringLiteral("&Ver Imagen"));
        fraVerDoc2->hide();
        return;
    }
    if (!blnExisteDirImg)
        return;
    if (m_marcoDoc)
        fraVerDoc2->setGeometry(m_marcoDoc->geometry());
    fraVerDoc2->show();
    fraVerDoc2->raise();
    CmdVerDoc->setText(QStringLiteral("&Ocultar Imagen"));
    lblVerCCC->setText(QStringList{txtEntidad->text(), txtOficina->text(), txtDC->text(), txtNumCuenta->text()}.join(
        QStringLiteral("·")));
    lblVerNumDoc->setText(txtNumDoc->text());
    cmdxVerANVREV->setFocus();
}

void FrmMantenimientoTalones::cmdxVerANVREV_Click()
{
    const bool aReverso = lblVerANVREV->text() == QLatin1String("ANV");
    if (aReverso) {
        cmdxVerANVREV->setText(QStringLiteral("Ver Anverso del Talón"));
        cmdxVerANVREV->setToolTip(QStringLiteral("Ver Anverso"));
        lblVerANVREV->setText(QStringLiteral("REV"));
    } else {
        cmdxVerANVREV->setText(QStringLiteral("Ver Reverso del Talón"));
        cmdxVerANVREV->setToolTip(QStringLiteral("Ver Reverso"));
        lblVerANVREV->setText(QStringLiteral("ANV"));
    }
    if (!blnExisteDirImg)
        return;
    const double id = lblCodTalon->text().toDouble();
    MostrarImagen(id == 0 ? -1 : id, !aReverso, aReverso);
}

void FrmMantenimientoTalones::cmdxImprimirTalon_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Puntero {
        ~Puntero() { QApplication::restoreOverrideCursor(); }
    } puntero;
    QPrinter impresora(QPrinter::HighResolution);
    // Without a printer the picture goes to a PDF file the user names.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString ruta = MsgBox::SaveFileName(QStringLiteral("Imprimir Talón"), QString(),
                                                  QStringLiteral("PDF (*.pdf)"), this);
        if (ruta.isEmpty())
            return;
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(ruta);
    }
    if (!Globals::blnAjustarImagen(impresora, Image1))
        MsgBox::Show(QStringLiteral("La impresión del Talón ha sido incorrecta."), vb::vbExclamation | vb::vbOKOnly,
                     QString(), this);
}

QString FrmMantenimientoTalones::DigitosEnParte() const
{
    const QLineEdit* linea = dtpFecha->findChild<QLineEdit*>();
    if (!linea || linea->hasSelectedText())
        return {};
    const QString texto = linea->text();
    const int caret = linea->cursorPosition();
    int inicio = caret;
    while (inicio > 0 && texto.at(inicio - 1).isDigit())
        --inicio;
    return texto.mid(inicio, caret - inicio);
}

void FrmMantenimientoTalones::SeguirParte(const QString& digitos)
{
    QLineEdit* linea = dtpFecha->findChild<QLineEdit*>();
    if (digitos.isEmpty() || !linea)
        return;
    // Typed again over the part, as his keys had typed them: the date
    // keeps it open, the next digit goes on in it.
    dtpFecha->setSelectedSection(dtpFecha->currentSection());
    linea->insert(digitos);
}
