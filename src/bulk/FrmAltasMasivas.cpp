/*
 * Drives a window where cheques are entered in a grid, by hand or from a reader, with the current
 * row's incidents and images shown below. Grid events go to the AltaMasiva logic; several are
 * answered with a Pasos record, which aplicar turns into panel, text, cursor and row changes.
 * ActualizarFila refreshes what depends on the current row and leads to MostrarImagen or to the
 * customer list. The widgets must exist before the logic, and the logic before loading. Closing
 * ends an open edit, saves, releases the reader and refuses the reads left unsaved; m_cerrada
 * keeps that to one run.
 */
#include "FrmAltasMasivas.h"

#include "AyudasVentana.h"
#include "CClientesCtrl.h"
#include "Configuracion.h"
#include "DatosLectura.h"
#include "Failure.h"
#include "ImageList.h"
#include "ImagenesDocumento.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "RechazoLectura.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "VistaImagen.h"
#include "fpSpread.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// One hook shared by all windows of this class, created on first use. It is empty until
// fijarVentanaAmpliacion fills it, so callers test it before calling it.
FrmAltasMasivas::Ampliacion& ampliacion()
{
    static FrmAltasMasivas::Ampliacion abrir;
    return abrir;
}

// Converts at 15 twips to the pixel. The integer division drops the remainder: px(4600) is 306,
// not 306.67.
int px(int twips)
{
    return twips / 15;
}

// A blank path counts as missing, and so does one that names a file instead of a folder. Spaces
// are trimmed for the blank test alone; the path is looked up as given.
bool existeCarpeta(const QString& ruta)
{
    return !ruta.trimmed().isEmpty() && QFileInfo(ruta).isDir();
}

/// The picture at the view's zoom, never larger than its frame.
QPixmap enVista(const QImage& imagen, const QLabel* vista, const QWidget* marco)
{
    // A frame without a usable size would leave no room for the picture, so a limit of 346 by 173
    // pixels stands in for it.
    const QSize limite = marco->size().isEmpty() ? QSize(px(5200), px(2600)) : marco->size();
    return VistaImagen::ajustada(imagen, limite, vista->property("Zoom").toDouble());
}

} // namespace

// Replaces the hook for open and future windows alike. Passing an empty function makes the enlarge
// button do nothing but return the focus to the grid.
void FrmAltasMasivas::fijarVentanaAmpliacion(Ampliacion abrir)
{
    ampliacion() = std::move(abrir);
}

// The order matters: construir creates the grid that AltaMasiva is built on, and Form_Load works
// through that logic from its first line.
FrmAltasMasivas::FrmAltasMasivas(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAltasMasivas"));
    setWindowTitle(AltaMasiva::strTitulo());
    construir();
    m_logica = std::make_unique<AltaMasiva>(sprOrdenes);
    Form_Load();
}

// Covers the window that is destroyed without passing through done, and finds little left to do
// when done has already run.
FrmAltasMasivas::~FrmAltasMasivas()
{
    // The base class hides the window as it goes: the grid's focus events
    // must not reach this half-destroyed window.
    QObject::disconnect(sprOrdenes, nullptr, this, nullptr);
    sprOrdenes->removeEventFilter(this);
    // The reader goes with the window and reads nothing more; what it still
    // holds was read after every row. A window that goes without a close
    // refuses, as a close does, the reads it took and no save could store,
    // then those: named together, in the order read.
    QList<Coleccion> retenidas;
    const auto retener = [&retenidas](const Coleccion& dato) { retenidas << dato; };
    // Both outcomes go to the same list here, because the window can no longer take rows.
    // SoltarLectora, used on a normal close, turns the second kind into rows instead.
    Comunica::liberar(objLectora, retener, retener);
    QList<Coleccion> rechazadas;
    // The exchange marks the window closed and tells whether done had run. If it had, the unsaved
    // reads were already refused there and asking again would name them twice.
    if (!std::exchange(m_cerrada, true))
        Ventanas::ejecutar(this, [&] { rechazadas = logica().LecturasSinGuardar(); });
    rechazadas += retenidas;
    RechazarLecturas(rechazadas);
}

// Creates and wires the widgets without touching the logic, which does not exist yet. The sizes
// are given in twips and pass through px.
void FrmAltasMasivas::construir()
{
    // 11970 by 8340 twips come to 798 by 556 pixels.
    setFixedSize(px(11970), px(8340));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);

    sprOrdenes = new fpSpread(this);
    sprOrdenes->setObjectName(QStringLiteral("sprOrdenes"));
    // Lets eventFilter see the grid's key presses before the grid handles them.
    sprOrdenes->installEventFilter(this);
    // Rows appended below leave the rows shown where they are, to the pixel,
    // also at the grid's very end.
    sprOrdenes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    sprOrdenes->setImageList(&ImageList::ilsEstadosCaptura());
    // Rows keep one height: a row's header is only where its document opens.
    sprOrdenes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    raiz->addWidget(sprOrdenes, 1);

    auto* abajo = new QHBoxLayout;
    raiz->addLayout(abajo);

    picIncidencias = new QWidget(this);
    picIncidencias->setObjectName(QStringLiteral("picIncidencias"));
    auto* inc = new QVBoxLayout(picIncidencias);
    inc->setContentsMargins(0, 0, 0, 0);
    auto* titulo = new QHBoxLayout;
    lblTituloIncidencias = new QLabel(QStringLiteral("Incidencias del talón "), picIncidencias);
    lblTituloIncidencias->setObjectName(QStringLiteral("lblTituloIncidencias"));
    QFont negrita = lblTituloIncidencias->font();
    negrita.setBold(true);
    lblTituloIncidencias->setFont(negrita);
    lblNumTalonInc = new QLabel(picIncidencias);
    lblNumTalonInc->setObjectName(QStringLiteral("lblNumTalonInc"));
    lblNumTalonInc->setFont(negrita);
    lblNumTalonInc->setStyleSheet(QStringLiteral("color: blue"));
    titulo->addWidget(lblTituloIncidencias);
    titulo->addWidget(lblNumTalonInc, 1);
    inc->addLayout(titulo);
    txtIncidencias = new QPlainTextEdit(picIncidencias);
    txtIncidencias->setObjectName(QStringLiteral("txtIncidencias"));
    // The text is a copy of the row's incidents column, so typing here would change nothing in the
    // grid.
    txtIncidencias->setReadOnly(true);
    txtIncidencias->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    inc->addWidget(txtIncidencias);
    picIncidencias->setFixedWidth(px(4200));
    abajo->addWidget(picIncidencias);

    // The image views, stacked in one place.
    auto* imagenes = new QWidget(this);
    imagenes->setFixedSize(px(4600), px(2500));
    // Makes a box and a label that fills it. The three boxes share the same rectangle, so what the
    // clerk sees depends on which of them is visible: Picture1 for the front, Picture2 for the
    // back, Picture3 for an auxiliary photo that takes the front's place.
    const auto marco = [&](QWidget*& caja, QLabel*& vista, const char* nCaja, const char* nVista) {
        caja = new QWidget(imagenes);
        caja->setObjectName(QString::fromLatin1(nCaja));
        caja->setGeometry(0, 0, imagenes->width(), imagenes->height());
        vista = new QLabel(caja);
        vista->setObjectName(QString::fromLatin1(nVista));
        vista->setGeometry(0, 0, imagenes->width(), imagenes->height());
        vista->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    };
    marco(Picture1, Painting1, "Picture1", "Painting1");
    marco(Picture2, Painting2, "Picture2", "Painting2");
    marco(Picture3, Image1, "Picture3", "Image1");
    // The auxiliary photo is set at its full size and stretched by the label. The other two views
    // receive pictures already reduced by enVista.
    Image1->setScaledContents(true);
    Painting1->hide();
    Picture2->hide();
    Picture3->hide();
    abajo->addWidget(imagenes);

    Frame1 = new QGroupBox(QStringLiteral("Opciones"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* opciones = new QVBoxLayout(Frame1);
    ChkMantenerFVto = new QCheckBox(QStringLiteral("Mantener Fecha Vto."), Frame1);
    ChkMantenerFVto->setObjectName(QStringLiteral("ChkMantenerFVto"));
    // Ticked before its signal is connected, so this does not reach the logic, which has not been
    // created at this point.
    ChkMantenerFVto->setChecked(true);
    ChkNumCuenta = new QCheckBox(QStringLiteral("Mantener Num Cta."), Frame1);
    ChkNumCuenta->setObjectName(QStringLiteral("ChkNumCuenta"));
    ChkImporte = new QCheckBox(QStringLiteral("Mantener Importe"), Frame1);
    ChkImporte->setObjectName(QStringLiteral("ChkImporte"));
    for (QCheckBox* c : {ChkMantenerFVto, ChkNumCuenta, ChkImporte})
        opciones->addWidget(c);
    // The image buttons start disabled and flat. ActualizarFila and MostrarImagen enable them
    // according to the row's image, and the event filter draws their border under the pointer.
    const auto boton = [&](QPushButton*& b, const char* nombre, const QString& texto) {
        b = new QPushButton(texto, Frame1);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setEnabled(false);
        b->setFlat(true);
        b->installEventFilter(this);
        opciones->addWidget(b);
    };
    boton(cmdVerTalon, "cmdVerTalon", QStringLiteral("Ver Reverso Talón"));
    // The tag names the side on view, while the caption offers the other one: with \"ANV\" the
    // front is showing and the button reads \"Ver Reverso Talón\". The two must change together.
    cmdVerTalon->setProperty("Tag", QStringLiteral("ANV"));
    boton(cmdAmpliarTalon, "cmdAmpliarTalon", QStringLiteral("Ver Ampliación Talón"));
    boton(cmdImprimirTalon, "cmdImprimirTalon", QStringLiteral("Imprimir Talón"));
    auto* leyenda = new QGridLayout;
    const auto etiqueta = [&](QLabel*& l, const char* nombre, const QString& texto, int f, int c) {
        l = new QLabel(texto, Frame1);
        l->setObjectName(QString::fromLatin1(nombre));
        leyenda->addWidget(l, f, c);
    };
    etiqueta(Label1, "Label1", QStringLiteral("INS"), 0, 0);
    etiqueta(Label3, "Label3", QStringLiteral("Insertar nueva  línea"), 0, 1);
    etiqueta(Label2, "Label2", QStringLiteral("SUPR"), 1, 0);
    etiqueta(Label4, "Label4", QStringLiteral("Borrar línea"), 1, 1);
    Label1->setFont(negrita);
    Label2->setFont(negrita);
    opciones->addLayout(leyenda);
    opciones->addStretch(1);
    abajo->addWidget(Frame1, 1);

    auto* pie = new QHBoxLayout;
    raiz->addLayout(pie);
    Frame7 = new QGroupBox(this);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    auto* lector = new QHBoxLayout(Frame7);
    lector->setContentsMargins(6, 2, 6, 2);
    const auto dibujo = [&](QLabel*& l, const char* nombre) {
        l = new QLabel(Frame7);
        l->setObjectName(QString::fromLatin1(nombre));
        lector->addWidget(l);
    };
    dibujo(picLectorON, "picLectorON");
    dibujo(picLectorOFF, "picLectorOFF");
    dibujo(picLed, "picLed");
    picLectorON->setPixmap(ImageList::ilsLector().Picture(1));
    picLectorOFF->setPixmap(ImageList::ilsLector().Picture(2));
    picLectorON->hide();
    lblLector = new QLabel(QStringLiteral("Lector de Cheques"), Frame7);
    lblLector->setObjectName(QStringLiteral("lblLector"));
    lector->addWidget(lblLector, 1);
    CmdIniciar = new QPushButton(QStringLiteral("&Lectura"), Frame7);
    CmdIniciar->setObjectName(QStringLiteral("CmdIniciar"));
    lector->addWidget(CmdIniciar);
    pie->addWidget(Frame7, 1);
    cmdxAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdxAceptar->setObjectName(QStringLiteral("cmdxAceptar"));
    cmdxAceptar->hide();
    cmdxCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdxCancelar->setObjectName(QStringLiteral("cmdxCancelar"));
    cmdxCancelar->hide();
    CmdxSalir = new QPushButton(QStringLiteral("&Salir"), this);
    CmdxSalir->setObjectName(QStringLiteral("CmdxSalir"));
    pie->addWidget(CmdxSalir);

    // The valid-codes panel floats over the grid, below the active row.
    picCodDocValidos = new QFrame(this);
    picCodDocValidos->setObjectName(QStringLiteral("picCodDocValidos"));
    picCodDocValidos->setFrameShape(QFrame::Box);
    picCodDocValidos->setAutoFillBackground(true);
    QPalette amarillo = picCodDocValidos->palette();
    amarillo.setColor(QPalette::Window, QColor(255, 255, 192));
    picCodDocValidos->setPalette(amarillo);
    // It only tells: a click on it is a click on the cell under it, where
    // the clerk then types.
    picCodDocValidos->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* panel = new QVBoxLayout(picCodDocValidos);
    Label33 = new QLabel(QStringLiteral("Códigos de Documento válidos"), picCodDocValidos);
    Label33->setObjectName(QStringLiteral("Label33"));
    Label33->setFont(negrita);
    Label33->setAlignment(Qt::AlignCenter);
    lblTiposValidos = new QLabel(picCodDocValidos);
    lblTiposValidos->setObjectName(QStringLiteral("lblTiposValidos"));
    panel->addWidget(Label33);
    panel->addWidget(lblTiposValidos);
    picCodDocValidos->hide();

    // Enter belongs to the grid: no button of the window is pressed by it.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // The connections come last, so that signals raised while the widgets are being set up do not
    // reach handlers that need the logic.
    Ventanas::conectar(CmdxSalir, &QPushButton::clicked, this, &FrmAltasMasivas::CmdxSalir_Click);
    Ventanas::conectar(CmdIniciar, &QPushButton::clicked, this, &FrmAltasMasivas::CmdIniciar_Click);
    Ventanas::conectar(cmdVerTalon, &QPushButton::clicked, this, &FrmAltasMasivas::cmdVerTalon_Click);
    Ventanas::conectar(cmdAmpliarTalon, &QPushButton::clicked, this, &FrmAltasMasivas::cmdAmpliarTalon_Click);
    Ventanas::conectar(cmdImprimirTalon, &QPushButton::clicked, this, &FrmAltasMasivas::cmdImprimirTalon_Click);
    Ventanas::conectar(sprOrdenes, &fpSpread::LeaveCell, this,
                       [this](int col, int row, int newCol, int newRow, bool& cancel) {
                           sprOrdenes_LeaveCell(col, row, newCol, newRow, cancel);
                       });
    Ventanas::conectar(sprOrdenes, &fpSpread::KeyUp, this,
                       [this](int& keyCode, int shift) { sprOrdenes_KeyUp(keyCode, shift); });
    Ventanas::conectar(sprOrdenes, &fpSpread::Change, this, &FrmAltasMasivas::sprOrdenes_Change);
    // The logic decides what follows once a cell's editor has closed, and its answer goes through
    // aplicar like that of a cell change.
    Ventanas::conectar(sprOrdenes, &fpSpread::EditorClosed, this,
                       [this](int col, int row) { aplicar(logica().EdicionTerminada(col, row)); });
    Ventanas::conectar(sprOrdenes, &fpSpread::LostFocus, this, &FrmAltasMasivas::sprOrdenes_LostFocus);
    Ventanas::conectar(sprOrdenes, &fpSpread::TopLeftChange, this, &FrmAltasMasivas::sprOrdenes_TopLeftChange);
    Ventanas::conectar(sprOrdenes, &fpSpread::ButtonClicked, this, &FrmAltasMasivas::sprOrdenes_ButtonClicked);
    Ventanas::conectar(sprOrdenes, &fpSpread::DblClick, this, &FrmAltasMasivas::sprOrdenes_DblClick);
    Ventanas::conectar(sprOrdenes, &fpSpread::KeyDown, this,
                       [this](int& keyCode, int shift) { sprOrdenes_KeyDown(keyCode, shift); });
    Ventanas::conectar(sprOrdenes, &fpSpread::KeyPress, this, [this](int& keyAscii) { sprOrdenes_KeyPress(keyAscii); });
    // The start and the end of an edit share one handler. The flags the grid offers with them are
    // dropped, so neither event is vetoed here.
    Ventanas::conectar(sprOrdenes, &fpSpread::EditStart, this,
                       [this](int col, int row, bool&) { sprOrdenes_EditMode(col, row); });
    Ventanas::conectar(sprOrdenes, &fpSpread::EditEnd, this,
                       [this](int col, int row, bool, bool&) { sprOrdenes_EditMode(col, row); });
    // The three option boxes write straight into the logic's flags, so a change counts from the
    // next time the logic reads them.
    Ventanas::conectar(ChkMantenerFVto, &QCheckBox::toggled, this, [this](bool on) { logica().blnMantenerFVto = on; });
    Ventanas::conectar(ChkNumCuenta, &QCheckBox::toggled, this,
                       [this](bool on) { logica().blnMantenerNumCuenta = on; });
    Ventanas::conectar(ChkImporte, &QCheckBox::toggled, this, [this](bool on) { logica().blnMantenerImporte = on; });
}

// Opening. ---------------------------------------------------------------------------------

void FrmAltasMasivas::Form_Load()
{
    AltaMasiva& l = logica();
    {
        // 1.
        PunteroEspera espera;
        // The grid is laid out before any cheque is loaded into it, and the document types are
        // loaded before the cheques.
        AltaMasiva::PrepararGrid(sprOrdenes);
        l.mblnFilaModificada = false;
        l.mblnClienteModificado = false;
        // 2.
        l.CargarTiposDocumento();
        // The panel's text is set once here; later it is just moved, shown and hidden. The size is
        // adjusted to that text.
        lblTiposValidos->setText(l.strLineasTipos().trimmed());
        picCodDocValidos->adjustSize();
        // 3.
        l.CargarTalonesSR();
        // 4.
        if (sprOrdenes->MaxRows() > 0) {
            // A first row in state \"E\" is validated at once, so its incidents are on screen
            // before the clerk touches anything. Any other state just gets the cursor.
            if (sprOrdenes->GetText(AltaMasiva::ColEstadoLinea, 1) != QLatin1String("E")) {
                sprOrdenes->SetActiveCell(AltaMasiva::ColCuenta, 1);
            } else {
                sprOrdenes->SetActiveCell(AltaMasiva::ColCuenta, 1);
                // The result decides the text: a row that passes leaves the box empty, one that
                // fails shows what its incidents column holds after the check.
                const bool pasa = l.ValidarFila(1, true, true);
                txtIncidencias->setPlainText(pasa ? QString() : sprOrdenes->GetText(AltaMasiva::ColIncidencias, 1));
                // The heading joins the first four characters of the account and the document
                // number with a middle dot: account 12345678 and number 900 give 1234·900.
                lblNumTalonInc->setText(sprOrdenes->GetText(AltaMasiva::ColCuenta, 1).left(4) + QChar(0x00B7)
                                        + sprOrdenes->GetText(AltaMasiva::ColNumDoc, 1));
            }
        }
        sprOrdenes->setFocus();
    }
    // 5.
    CarpetaImagenes();
    // 6.
    if (sprOrdenes->MaxRows() > 0) {
        // Current and destination row start out equal, so the refresh below shows the active row.
        // It has to follow CarpetaImagenes, because ActualizarFila consults blnExisteDirImg and
        // MostrarImagen reads mstrDirImg.
        l.mlngFilaActual = sprOrdenes->ActiveRow();
        l.mlngFilaDestino = sprOrdenes->ActiveRow();
        ActualizarFila(255);
    }
    // The logic gets its own copy of the folder, taken after CarpetaImagenes has settled it.
    logica().mstrDirImg = mstrDirImg;
    // 7.
    CargarLectora();
    // Until the clerk moves or works, deliveries take the cursor along.
    l.CursorColocado();
}

// Settles where the images are: the folder in the reader's configuration first, then the general
// one. If neither can be used, the clerk is warned once and the window goes on without images.
void FrmAltasMasivas::CarpetaImagenes()
{
    blnExisteDirImg = true;
    bool aviso = false;
    bool avisoB = false;
    // The fallback tells two cases apart. A general path that does not exist sets aviso alone; no
    // general path at all sets avisoB too, which selects another wording, and leaves mstrDirImg as
    // it was.
    const auto desdeIni = [&] {
        if (!gstrRutaImagenes.isEmpty()) {
            mstrDirImg = gstrRutaImagenes;
            aviso = !existeCarpeta(mstrDirImg);
        } else {
            aviso = avisoB = true;
        }
    };
    if (Globals::blnExisteConfigLectora(gstrLectora)) {
        const QString ini = Globals::strConfigLectora(gstrLectora);
        mstrDirImg = Tools::strLeerIni(ini, QStringLiteral("LectoraUSB"), QStringLiteral("DirectorioImg")).trimmed();
        // The general path is tried just when the reader's own folder is blank or missing, so a
        // good reader folder raises no warning even if the general one is wrong.
        if (!existeCarpeta(mstrDirImg))
            desdeIni();
        // The reading button only for models that name an auxiliary image type.
        CmdIniciar->setVisible(
            !Tools::strLeerIni(ini, QStringLiteral("LectoraUSB"), QStringLiteral("TipoImagenAUX")).trimmed().isEmpty());
    } else {
        desdeIni();
    }
    if (aviso) {
        MsgBox::Show(ImagenesDocumento::strAvisoCarpetaImagenes(avisoB),
                     vb::vbOKOnly | vb::vbExclamation);
        // From here on ActualizarFila disables the view and enlarge buttons for rows with an image
        // instead of trying to load it.
        blnExisteDirImg = false;
    }
}

// The values kept from one cheque to the next start empty with a new reader. If none could be
// created, the method leaves before touching them.
void FrmAltasMasivas::CargarLectora()
{
    if (!CrearLectora())
        return;
    AltaMasiva& l = logica();
    l.mstrFechaVtoMantenida.clear();
    l.mstrNumCuentaMantenida.clear();
    l.mdblImporteMantenido = 0;
    l.mintIdErr = 0;
}

// Returns false when there is no usable reader; the window then stays open for typing.
bool FrmAltasMasivas::CrearLectora()
{
    try {
        // The window owns its reader: its deliveries reach it while it is
        // the window on top, one at a time.
        objLectora = Globals::CrearLectora(this);
        // The deliveries, errors and on/off changes of the reader arrive as signals, so they are
        // connected before anything else is done with it.
        Ventanas::conectar(objLectora.data(), &Comunica::LectoraDatos, this, &FrmAltasMasivas::objLectora_LectoraDatos);
        Ventanas::conectar(objLectora.data(), &Comunica::LectoraError, this, &FrmAltasMasivas::objLectora_LectoraError);
        Ventanas::conectar(objLectora.data(), &Comunica::LectoraActiva, this,
                           &FrmAltasMasivas::objLectora_LectoraActiva);
        RechazoLectura::mostrarEspera(objLectora.data(), lblLector);
        // The present state is asked for once, because the LectoraActiva signal was not connected
        // while the reader was being created.
        MostrarLector(objLectora->blnLectoraActiva());
        return true;
    } catch (const std::exception&) {
        // No reader: the window works by hand, without a message.
        Comunica::liberar(objLectora, [this](const Coleccion& dato) { RechazarLectura(dato); });
        lblLector->setText(LoadResString(11362));
        CmdIniciar->setEnabled(false);
        return false;
    }
}

// Closing. ---------------------------------------------------------------------------------

void FrmAltasMasivas::CmdxSalir_Click()
{
    close();
}

// Ends every normal close: QDialog turns the close button and Escape into a call to this method.
// The base call is outside the test, so the window closes whatever the save gave.
void FrmAltasMasivas::done(int r)
{
    if (!m_cerrada) {
        // Set before the work starts, since the save may open boxes that run events, and a second
        // close arriving meanwhile must not save or refuse again.
        m_cerrada = true;
        // An edit still open keeps what was typed, then the row is stored
        // as leaving it would store it.
        if (sprOrdenes->EditMode())
            sprOrdenes->setEditMode(false);
        // Runs after the edit is closed, so the text just typed is in the cell by the time the row
        // is stored.
        Ventanas::ejecutar(this, [this] { aplicar(logica().GuardarPendiente()); });
        // Deliveries that came while the save's boxes were open become rows
        // before the reader goes; a read whose row no save could store goes
        // with the window, refused by name.
        SoltarLecturas();
    }
    QDialog::done(r);
}

// Releases the reader while the window can still take rows. Reads that cannot become rows are
// added to the caller's list, which the caller must then refuse.
void FrmAltasMasivas::SoltarLectora(QList<Coleccion>& rechazadas)
{
    // The component goes first: it reads nothing more while the boxes of
    // what it held are up. What waits becomes rows, as each read does; a
    // box still open over the window (the countdown ended the run under it)
    // holds it, and then it is refused. An error it raised before his close
    // is shown, not dropped with it.
    Comunica::liberar(
        objLectora, [&rechazadas](const Coleccion& dato) { rechazadas << dato; },
        [this](const Coleccion& dato) { objLectora_LectoraDatos(dato); },
        [this](qint32 error, const QString& descripcion) { objLectora_LectoraError(error, descripcion); });
}

void FrmAltasMasivas::SoltarLecturas()
{
    // What the reader still held was read after every row: named after
    // them, in the order read.
    QList<Coleccion> retenidas;
    SoltarLectora(retenidas);
    QList<Coleccion> rechazadas;
    // Asked after the reader is gone, because releasing it may have added rows, and those may also
    // hold reads that were not saved.
    Ventanas::ejecutar(this, [&] { rechazadas = logica().LecturasSinGuardar(); });
    rechazadas += retenidas;
    RechazarLecturas(rechazadas);
}

// Refuses one read at once, with the window's title on the message. RechazarLecturas does the same
// for several in a single notice.
void FrmAltasMasivas::RechazarLectura(const Coleccion& dato)
{
    RechazoLectura::rechazar(mstrDirImg, dato, windowTitle(), this);
}

void FrmAltasMasivas::RechazarLecturas(const QList<Coleccion>& datos)
{
    // The list is passed on in the order received, so callers must put the reads in the order in
    // which they were taken.
    Ventanas::ejecutar(this, [&] { RechazoLectura::rechazarJuntas(mstrDirImg, datos, windowTitle(), this); });
}

// The current row. --------------------------------------------------------------------------

void FrmAltasMasivas::VaciarVistas(bool soloReverso)
{
    // The back is emptied in both cases. With soloReverso the front stays, which suits a cheque
    // whose front was drawn but whose back could not be.
    Painting2->hide();
    Painting2->clear();
    if (soloReverso)
        return;
    Painting1->hide();
    Painting1->clear();
    Image1->hide();
    // Dropping the picture matters beyond looks: ActualizarFila and cmdVerTalon_Click take an
    // empty Image1 to mean that the front is in Picture1 rather than Picture3.
    Image1->clear();
}

// Brings heading, incidents and images into line with the current row. The code is a key: 38 and
// 40 are the up and down arrows, and 255 is passed by this class to ask for a refresh without a
// key. Other keys skip that part and can just reach the customer list.
void FrmAltasMasivas::ActualizarFila(int keyCode)
{
    try {
        AltaMasiva& l = logica();
        const int filas = sprOrdenes->MaxRows();
        if (filas == 0)
            return;
        const int activa = sprOrdenes->ActiveRow();
        if ((keyCode == 255 || keyCode == 38 || keyCode == 40) && activa != 0) {
            // The move announced by the logic becomes the current row here, before anything is
            // read from it.
            if (l.mlngFilaDestino != l.mlngFilaActual)
                l.mlngFilaActual = l.mlngFilaDestino;
            // A current row outside the grid, for instance after rows were removed, falls back to
            // the active one, so the texts come from a row that exists.
            const int actual = l.mlngFilaActual >= 1 && l.mlngFilaActual <= filas ? l.mlngFilaActual : activa;
            lblNumTalonInc->setText(sprOrdenes->GetText(AltaMasiva::ColCuenta, actual).left(4) + QChar(0x00B7)
                                    + sprOrdenes->GetText(AltaMasiva::ColNumDoc, actual));
            txtIncidencias->setPlainText(sprOrdenes->GetText(AltaMasiva::ColIncidencias, actual));
            int fila = l.mlngFilaActual;
            // Without a current row, the image row is worked out from the key. With row 3 active
            // out of 3, the down arrow gives min(4, 3) = 3 and any other accepted code gives
            // max(2, 1) = 2.
            if (fila == 0)
                fila = keyCode == 40 ? qMin(activa + 1, filas) : qMax(activa - 1, 1);
            // A last limit to the grid's rows: a current row of 7 with 5 rows left becomes 5, so
            // IdFila is not asked for a row beyond the end.
            fila = qBound(1, fila, filas);
            const double id = l.IdFila(fila);
            // \"S\" marks a row that has an image. For the rest, the views are hidden and the
            // three buttons disabled, so none of them acts on the picture of an earlier row.
            if (sprOrdenes->GetText(AltaMasiva::ColImagen, fila) != QLatin1String("S")) {
                Painting1->hide();
                Painting2->hide();
                Image1->hide();
                for (QPushButton* b : {cmdVerTalon, cmdAmpliarTalon, cmdImprimirTalon})
                    b->setEnabled(false);
            } else if (blnExisteDirImg) {
                cmdVerTalon->setEnabled(true);
                cmdAmpliarTalon->setEnabled(true);
                // The property reads as 0 until it is first set, and fila is at least 1, so the
                // first image shown also counts as another row. A refresh of the same row keeps
                // the side the clerk had turned to.
                if (property("filaMostrada").toInt() != fila) {
                    // Another row: back to its front.
                    Picture2->hide();
                    Picture3->setVisible(!Image1->pixmap().isNull());
                    Picture1->setVisible(Image1->pixmap().isNull());
                    cmdVerTalon->setText(QStringLiteral("Ver Reverso Talón"));
                    // The tag goes back to the front before MostrarImagen runs, because that
                    // method uses it to decide whether to bring the front's box into view.
                    cmdVerTalon->setProperty("Tag", QStringLiteral("ANV"));
                }
                setProperty("filaMostrada", fila);
                MostrarImagen(id, true, true);
            } else {
                cmdVerTalon->setEnabled(false);
                cmdAmpliarTalon->setEnabled(false);
            }
        }
        // The customer type-ahead while a name is typed.
        if (sprOrdenes->ActiveCol() == AltaMasiva::ColNombre && sprOrdenes->EditMode()) {
            // Caps Lock (20) and the arrows (37 to 40) do not change the text. Searching again on
            // them would rebuild the list while the clerk moves through it.
            if (keyCode == 20 || (keyCode >= 37 && keyCode <= 40))
                return;
            CargarComboClientes(AltaMasiva::ColNombre, activa);
        }
    } catch (const Failure& f) {
        // A Failure is reported here and goes no further, so a failed lookup on a key release does
        // not end the window. Other exceptions are not caught.
        MsgBox::Show(QString::number(f.number()) + f.description(), vb::vbOKOnly | vb::vbCritical, windowTitle());
    }
}

void FrmAltasMasivas::CargarComboClientes(int col, int /*fila*/)
{
    if (col != AltaMasiva::ColNombre)
        return;
    // The cell's list is a drop-down under the name being typed: the
    // customers whose name begins with the text typed now (at most 100, by
    // name), offered to pick; typing on refines it.
    auto* editor = sprOrdenes->findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor"));
    // Between edits there may be no editor, or a hidden one; then there is no text to search for
    // and nowhere to hang the list.
    if (!editor || !editor->isVisible())
        return;
    QCompleter* lista = editor->completer();
    if (!lista) {
        // Made once for each editor and reused while that editor lives. Editor, list and model
        // form one family of objects, so they are destroyed together.
        lista = new QCompleter(new QStringListModel(editor), editor);
        lista->setObjectName(QStringLiteral("lstClientes"));
        lista->setCaseSensitivity(Qt::CaseInsensitive);
        // The search has already chosen the names, so the list shows them all instead of filtering
        // them again.
        lista->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        lista->setMaxVisibleItems(12);
        editor->setCompleter(lista);
    }
    // The cast holds as long as this method is the one that gives the editor its completer, since
    // it always builds it on a string list.
    auto* modelo = static_cast<QStringListModel*>(lista->model());
    const QString t = editor->text();
    // Blank text would match no particular customer, so the list is emptied and closed without a
    // search.
    if (t.trimmed().isEmpty()) {
        modelo->setStringList({});
        lista->popup()->hide();
        return;
    }
    PunteroEspera espera;
    modelo->setStringList(CClientesCtrl().NombresClientes(t, true));
    lista->complete();
}

bool FrmAltasMasivas::blnTalonTieneImagen(double dblIdTalon)
{
    return ImagenesDocumento::blnTieneImagen(dblIdTalon);
}

// Draws one or both sides of a cheque. A missing picture or an exception is not reported: the
// sides that could not be drawn are emptied instead.
void FrmAltasMasivas::MostrarImagen(double dblCodTalon, bool blnANV, bool blnREV)
{
    // Remembers how far the drawing got, so that a failure in the back does not wipe a front that
    // is already good.
    bool anversoHecho = false;
    const auto mostrar = [&]() -> bool {
        Globals::AjustarZoom(Painting1);
        Globals::AjustarZoom(Painting2);
        const ImagenesDocumento imagenes(dblCodTalon);
        // Without a stored record both sides are emptied here. It returns true because nothing
        // remains for the failure path to clear.
        if (!imagenes.blnExisteFila()) {
            VaciarVistas(false);
            return true;
        }
        if (blnANV) {
            // Checked before the auxiliary photo is looked for, so a cheque without a stored front
            // shows none at all, even if a photo file exists.
            if (ImagenesDocumento::bytesImagen(imagenes.fila().ImgTalonANV, imagenes.fila().SizeImgANV).isEmpty())
                return false;
            Painting1->hide();
            const ImagenesDocumento::Auxiliar auxiliar = imagenes.auxiliar(mstrDirImg);
            if (auxiliar.blnMostrar) {
                QImage foto;
                // An auxiliary photo that is expected but has no path, or cannot be read, counts
                // as a failure; the stored front is not used in its place.
                if (auxiliar.strRuta.isEmpty() || !foto.load(auxiliar.strRuta))
                    return false;
                Image1->setPixmap(QPixmap::fromImage(foto));
                // The box comes to view just when the front is the chosen side. Otherwise a
                // refresh would cover the back that the clerk is looking at.
                if (cmdVerTalon->property("Tag").toString() == QLatin1String("ANV"))
                    Picture3->show();
                Picture1->hide();
                Image1->show();
                // Printing works from Image1, so the button is enabled when the auxiliary photo is
                // loaded and disabled below, when the stored front is used.
                cmdImprimirTalon->setEnabled(true);
            } else {
                const QImage frente = imagenes.anverso();
                if (frente.isNull())
                    return false;
                Painting1->setPixmap(enVista(frente, Painting1, Picture1));
                Painting1->show();
                if (cmdVerTalon->property("Tag").toString() == QLatin1String("ANV"))
                    Picture1->show();
                Picture3->hide();
                Image1->hide();
                // Emptied so that the next test of Image1 finds no photo and picks Picture1 as the
                // front's box.
                Image1->clear();
                cmdImprimirTalon->setEnabled(false);
            }
        }
        // Also reached when the front was not asked for, so a failing back then leaves the front
        // that was there before.
        anversoHecho = true;
        if (blnREV) {
            const QImage dorso = imagenes.reverso();
            if (dorso.isNull())
                return false;
            Painting2->hide();
            Painting2->setPixmap(enVista(dorso, Painting2, Picture2));
            Painting2->show();
        }
        return true;
    };
    bool hecho = false;
    try {
        hecho = mostrar();
    } catch (const std::exception&) {
        hecho = false;
    }
    // If the front was drawn and the back is missing, the argument is true and just the back is
    // emptied. If the front itself failed, it is false and everything is.
    if (!hecho)
        VaciarVistas(anversoHecho);
}

// Image buttons. -----------------------------------------------------------------------------

void FrmAltasMasivas::cmdVerTalon_Click()
{
    // The side on view before the click; the lines below turn to the other one.
    const bool anverso = cmdVerTalon->property("Tag").toString() == QLatin1String("ANV");
    // A loaded photo means that the front lives in Picture3, otherwise in Picture1. The box that
    // does not apply is left as it is.
    if (!Image1->pixmap().isNull()) {
        Picture3->setVisible(!anverso);
        Picture2->setVisible(anverso);
    } else {
        Picture1->setVisible(!anverso);
        Picture2->setVisible(anverso);
    }
    cmdVerTalon->setText(anverso ? QStringLiteral("Ver Anverso Talón") : QStringLiteral("Ver Reverso Talón"));
    cmdVerTalon->setProperty("Tag", anverso ? QStringLiteral("REV") : QStringLiteral("ANV"));
    // The focus returns to the grid, so the clerk's next key goes to the cheque and not to the
    // button.
    sprOrdenes->setFocus();
}

void FrmAltasMasivas::cmdAmpliarTalon_Click()
{
    const int fila = sprOrdenes->ActiveRow();
    // The row is saved last, once there is a window to open and a row to show, so a click that
    // leads nowhere stores nothing. If the save does not succeed, the enlarged view stays closed.
    if (ampliacion() && fila > 0 && guardarAntesDeVentana())
        ampliacion()(*this, logica().IdFila(fila), sprOrdenes->GetText(AltaMasiva::ColCuenta, fila),
                     sprOrdenes->GetText(AltaMasiva::ColNumDoc, fila));
    sprOrdenes->setFocus();
}

void FrmAltasMasivas::cmdImprimirTalon_Click()
{
    PunteroEspera espera;
    QPrinter impresora;
    // What is printed is the photo in Image1, the reason why the button is enabled just while one
    // is loaded.
    if (!Globals::blnAjustarImagen(impresora, Image1))
        MsgBox::Show(QStringLiteral("La impresión del Talón ha sido incorrecta."), vb::vbOKOnly | vb::vbExclamation);
}

void FrmAltasMasivas::CmdIniciar_Click()
{
    // There is no reader if creating it failed or once it has been released; the click then does
    // nothing.
    if (objLectora)
        objLectora->Leer();
}

void FrmAltasMasivas::changeEvent(QEvent* event)
{
    // A window that comes up over this one (the closing countdown, a box)
    // leaves a cell being typed in open; its row is stored when the clerk
    // ends the edit.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && sprOrdenes->EditMode())
        logica().InterrumpirEdicion();
    QDialog::changeEvent(event);
}

// Watches the grid and the three image buttons. It looks at the events without consuming them: the
// answer returned is the base class's, so the grid still gets its keys.
bool FrmAltasMasivas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sprOrdenes && event->type() == QEvent::KeyPress)
        teclaTrasLectura(static_cast<const QKeyEvent*>(event));
    // The image buttons show their border while the pointer is over them.
    if (auto* b = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::Enter)
            b->setFlat(false);
        else if (event->type() == QEvent::Leave)
            b->setFlat(true);
    }
    return QDialog::eventFilter(watched, event);
}

// The grid. ------------------------------------------------------------------------------------

void FrmAltasMasivas::aplicar(const AltaMasiva::Pasos& p)
{
    // The steps are independent and several may come together. Those that change what is shown are
    // done now, while those that move the cursor or remove rows wait for the event loop.
    if (p.vaciarIncidencias)
        txtIncidencias->clear();
    // The panel is touched just for these two values; any other leaves it as it is.
    if (p.panel == AltaMasiva::Pasos::Panel::Mostrar)
        colocarPanel(p.filaPanel);
    else if (p.panel == AltaMasiva::Pasos::Panel::Ocultar)
        picCodDocValidos->hide();
    if (p.actualizarFila)
        ActualizarFila(255);
    if (p.activarCol > 0) {
        // The grid finishes its own move first; then the cursor lands on
        // the first failing cell.
        const int col = p.activarCol, fila = p.activarFila;
        // Column and row are copied because the steps record may be gone when the timer fires.
        // Naming the window as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, col, fila] {
            // Rows may have been removed in the meantime, so the target is checked again against
            // the grid as it is now.
            if (fila <= sprOrdenes->MaxRows()) {
                // An edit opened since then is ended before the cursor is moved away from it.
                terminarEdicion();
                sprOrdenes->SetActiveCell(col, fila);
            }
        });
    }
    if (p.quitarFilas) {
        // Rows of documents another workstation took go once the grid's own
        // move is done.
        QTimer::singleShot(0, this, [this] {
            // The refresh is needed just when some row did go, since the current row may then be a
            // different cheque.
            if (logica().QuitarFilasFueraDeBolsa())
                ActualizarFila(255);
        });
    }
}

void FrmAltasMasivas::terminarEdicion()
{
    logica().TerminarEdicion();
}

// Returns whether the row could be saved, and callers must not open their window on false. The
// steps are applied in both cases, so a row that fails still shows its incidents and gets the
// cursor.
bool FrmAltasMasivas::guardarAntesDeVentana()
{
    AltaMasiva::Pasos p;
    const bool guardada = logica().GuardarAntesDeVentana(p);
    aplicar(p);
    return guardada;
}

void FrmAltasMasivas::colocarPanel(int fila)
{
    // Row 0 or a row already removed has no place on screen, so the panel stays as it was.
    if (fila < 1 || fila > sprOrdenes->MaxRows())
        return;
    // Just below the row as the grid draws it, under the code being typed,
    // whatever the rows' height and the columns scrolled.
    const int abajo = sprOrdenes->rowViewportPosition(fila - 1) + sprOrdenes->rowHeight(fila - 1);
    const int izquierda = sprOrdenes->columnViewportPosition(AltaMasiva::ColCodDoc - 1);
    picCodDocValidos->adjustSize();
    // The panel is a child of the window, not of the grid, so the point is translated from the
    // scrolled area to the window.
    picCodDocValidos->move(sprOrdenes->viewport()->mapTo(this, QPoint(izquierda, abajo)));
    picCodDocValidos->show();
    picCodDocValidos->raise();
}

// The move is not refused: cancel is ignored, and when a cell fails the logic asks through its
// steps for the cursor to be put back afterwards.
void FrmAltasMasivas::sprOrdenes_LeaveCell(int col, int row, int newCol, int newRow, bool& /*cancel*/)
{
    aplicar(logica().ProcesarCambioCelda(col, row, newCol, newRow));
}

// Works on release because by then the grid has handled the press: the active row is the new one
// and the editor holds the letter just typed.
void FrmAltasMasivas::sprOrdenes_KeyUp(int& keyCode, int /*shift*/)
{
    ActualizarFila(keyCode);
}

void FrmAltasMasivas::sprOrdenes_Change(int col, int row)
{
    logica().CeldaCambiada(col, row);
}

void FrmAltasMasivas::sprOrdenes_LostFocus()
{
    // The panel floats over the window, so it would stay up over the other controls once the clerk
    // leaves the grid.
    picCodDocValidos->hide();
}

void FrmAltasMasivas::sprOrdenes_TopLeftChange(int, int, int, int)
{
    // The panel does not scroll with the grid. On each scroll it is placed again under its cell,
    // or hidden if the document code cell is not the active one or has gone out of sight.
    if (sprOrdenes->ActiveCol() == AltaMasiva::ColCodDoc
        && sprOrdenes->IsCellVisible(AltaMasiva::ColCodDoc, sprOrdenes->ActiveRow()))
        colocarPanel(sprOrdenes->ActiveRow());
    else
        picCodDocValidos->hide();
}
