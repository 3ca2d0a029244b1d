// The cheque-entry window as a whole: its layout, the load in new and edit
// mode, the reader's start-up, the switching of its three panels and its
// closing.
#include "FrmMantenimientoTalones.h"

#include "AyudasVentana.h"
#include "CRemesasCtrl.h"
#include "CTalonesCtrl.h"
#include "COrdenantesCtrl.h"
#include "ClassRegistry.h"
#include "Comunica.h"
#include "RechazoLectura.h"
#include "Configuracion.h"
#include "CreacionControles.h"
#include "DigitosControl.h"
#include "EventosCaja.h"
#include "Failure.h"
#include "FiltroCaracteres.h"
#include "ImagenesDocumento.h"
#include "Lectora.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "OrigenTeclas.h"
#include "ReglasFichaTalon.h"
#include "TablaTextos.h"
#include "TeclasTrasLectura.h"
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

using namespace CreacionControles;

// Makes a named edit box sized by characters. A `limite` above 0 caps the text; the width comes
// from `anchoCaracteres` when given, else from `limite` with a floor of 4. The one-character check
// box is thus as wide as a four-character one: (4 + 2) average characters plus 8 pixels. Giving
// `anchoCaracteres` also leaves the box free to grow with the layout.
QLineEdit* caja(QWidget* padre, const char* nombre, int limite = 0, int anchoCaracteres = 0)
{
    auto* c = nombrado(new QLineEdit(padre), nombre);
    if (limite > 0)
        c->setMaxLength(limite);
    const int ancho = anchoCaracteres > 0 ? anchoCaracteres : qMax(limite, 4);
    c->setMinimumWidth(c->fontMetrics().averageCharWidth() * (ancho + 2) + 8);
    // A short code keeps its width; names and texts take the room left.
    if (anchoCaracteres == 0)
        c->setMaximumWidth(c->minimumWidth());
    return c;
}

// A codeline box has no length limit, so `ancho` sets its minimum width and nothing is cut.
// Read-only boxes can still take the focus, which is why TabStopPaneles lists them as well.
QLineEdit* cajaCodeline(QWidget* padre, const char* nombre, int ancho)
{
    QLineEdit* c = caja(padre, nombre, 0, ancho);
    c->setReadOnly(true);
    c->setFrame(false);
    c->setAlignment(Qt::AlignCenter);
    return c;
}

QString texto(int id)
{
    return LoadResString(id);
}

} // namespace

// Builds the controls but loads nothing: the data comes in at the first showEvent. `IdTalon`,
// `IdRemesa` and `lectoraDeDebajo` are read there, so they must be set between construction and
// showing.
FrmMantenimientoTalones::FrmMantenimientoTalones(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMantenimientoTalones"));
    setProperty("Tag", QStringLiteral("0057"));
    construir();
    m_teclasTrasLectura =
        new TeclasTrasLectura(this, [this](const QString& teclas) { AvisoTeclasNoEscritas(teclas); });
}

// Takes the window apart in a fixed order: the key watcher, pending notices, reads not taken,
// signal connections, then the box handlers. `m_teclasTrasLectura` is set to null before the
// delete runs, so code reached during it finds no half-destroyed watcher.
FrmMantenimientoTalones::~FrmMantenimientoTalones()
{
    // Its keys are no longer watched as it goes.
    delete std::exchange(m_teclasTrasLectura, nullptr);
    // A window destroyed without closing ends its reads as any close does.
    if (!m_avisosLectura.isEmpty())
        Ventanas::ejecutar(this, [this] { MostrarAvisosLectura(); });
    // The reads are first collected and then refused together, after the reader has been let go.
    // When done() has already run, the reads the window had taken are empty by now and are not
    // reported a second time.
    QList<Coleccion> sinTomar;
    TerminarLecturas([&sinTomar](const Coleccion& dato) { sinTomar.append(dato); });
    Ventanas::ejecutar(this, [&] { RechazarLecturas(sinTomar); });
    // Its controls going still move the focus.
    disconnect(m_cambioFoco);
    // The occupation object is shared and outlives this window, so its signal is cut here.
    // Otherwise a change during the rest of the destruction could still call
    // ProgramarAvisosLectura.
    disconnect(&Ocupacion::instancia(), nullptr, this, nullptr);
    // A box losing its focus as the window goes may still commit its text.
    for (QWidget* caja : CajasLectura())
        disconnect(caja, nullptr, this, nullptr);
    EventosCaja::desactivar(this);
}

// Layout. --------------------------------------------------------------------------

void FrmMantenimientoTalones::construir()
{
    lblCodTalon = nombrado(new QLabel(QStringLiteral("0"), this), "lblCodTalon");
    lblRemesa = nombrado(new QLabel(this), "lblRemesa");
    lblCodTalon->hide();
    lblRemesa->hide();

    // The three panels share one grid cell, so at most one of them should be visible at a time.
    // MostrarPanel and VolverAlTalon keep that rule after the two hides below.
    auto* raiz = new QGridLayout(this);
    raiz->addWidget(construirDocumento(), 0, 0);
    raiz->addWidget(construirReferencias(), 0, 0);
    raiz->addWidget(construirClientes(), 0, 0);
    fraMultiReferencia->hide();
    fraListaCliente->hide();
    // The tab order and the connections use the member pointers the three builders fill, so they
    // must come after them.
    ordenTabulacion();

    conectarCampos();
    conectarCliente();
    conectarReferencias();
    conectarLectora();
    Ventanas::conectar(cmdxCancelar, &QPushButton::clicked, this, &FrmMantenimientoTalones::cmdxCancelar_Click);
    Ventanas::conectar(CmdxAceptar, &QPushButton::clicked, this, &FrmMantenimientoTalones::CmdxAceptar_Click);
    // Leaving the box he was in lets the customer a delivery found come.
    m_cambioFoco = connect(qApp, &QApplication::focusChanged, this, [this] {
        // Runs on each focus change in the whole application, not just in this window. The
        // connection is kept in `m_cambioFoco` so that the destructor can cut it before its own
        // controls start moving the focus.
        OfrecerClienteLuego();
        // A list closing gives the boxes of reads their turn, and the read
        // that waited for it.
        ProgramarAvisosLectura();
        if (objLectora)
            objLectora->reintentar();
    });
    connect(&Ocupacion::instancia(), &Ocupacion::cambio, this, &FrmMantenimientoTalones::ProgramarAvisosLectura);
}

// Builds the main panel and returns its frame. Inside the document box the grid `d` has six
// columns and one band per row: bank, titles, account and amount, IBAN, payee, amount in words,
// document data, first reference, drawer, codeline. A new band needs a free row number, or it will
// lie on top of another.
QWidget* FrmMantenimientoTalones::construirDocumento()
{
    fraTalon = marco(this, "fraTalon");
    auto* capa = new QVBoxLayout(fraTalon);
    capa->setContentsMargins(0, 0, 0, 0);
    auto* tab = nombrado(new QTabWidget(fraTalon), "TabStrip1");
    tab->setProperty("Tag", QStringLiteral("1241"));
    auto* hoja = new QWidget(tab);
    tab->addTab(hoja, QString());
    capa->addWidget(tab);
    auto* g = new QGridLayout(hoja);

    // The bank and the account.
    auto* marcoDoc = nombrado(new QGroupBox(hoja), "fraDocumento");
    auto* d = new QGridLayout(marcoDoc);
    d->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloBanco", QStringLiteral("1283")), 0, 0);
    lblDescBanco = nombrado(new QLabel(marcoDoc), "lblDescBanco");
    lblDescBanco->setMinimumWidth(lblDescBanco->fontMetrics().averageCharWidth() * 40);
    d->addWidget(lblDescBanco, 0, 1, 1, 5);
    d->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloCCC", QStringLiteral("1285")), 1, 0, 1, 4);
    // The limits 4, 4, 2 and 10 add up to the 20 characters of a Spanish account number: bank,
    // branch, control digits and account.
    txtEntidad = caja(marcoDoc, "txtEntidad", 4);
    txtOficina = caja(marcoDoc, "txtOficina", 4);
    txtDC = caja(marcoDoc, "txtDC", 2);
    txtNumCuenta = caja(marcoDoc, "txtNumCuenta", 10);
    auto* cuenta = new QHBoxLayout;
    for (QLineEdit* c : {txtEntidad, txtOficina, txtDC, txtNumCuenta})
        cuenta->addWidget(c);
    cuenta->addStretch();
    d->addLayout(cuenta, 2, 0, 1, 4);
    auto* iban = new QHBoxLayout;
    iban->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloIBAN", QStringLiteral("1327")));
    lblIBAN = nombrado(new QLabel(marcoDoc), "lblIBAN");
    iban->addWidget(lblIBAN);
    // The array counts from 0 but the object names count from 1: `lblDatosIBAN[0]` is named
    // "lblDatosIBAN1".
    for (int i = 0; i < 5; ++i) {
        lblDatosIBAN[i] = new QLabel(marcoDoc);
        lblDatosIBAN[i]->setObjectName(QStringLiteral("lblDatosIBAN%1").arg(i + 1));
        iban->addWidget(lblDatosIBAN[i]);
    }
    iban->addStretch();
    d->addLayout(iban, 3, 0, 1, 4);
    d->addWidget(Globals::Etiqueta(marcoDoc, "lblEur", QStringLiteral("1290")), 1, 4);
    // With a `limite` of 0 Qt's default length applies, so nothing here stops a long amount; 16 is
    // just the width in characters.
    txtNumImporte = caja(marcoDoc, "txtNumImporte", 0, 16);
    txtNumImporte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->addWidget(txtNumImporte, 2, 4, 1, 2);

    d->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloPaguese", QStringLiteral("1284")), 4, 0);
    lblPagueseA = nombrado(new QLabel(marcoDoc), "lblPagueseA");
    d->addWidget(lblPagueseA, 4, 1, 1, 5);
    d->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloEuros", QStringLiteral("0120")), 5, 0);
    lblLetImporte = nombrado(new QLabel(marcoDoc), "lblLetImporte");
    lblLetImporte->setWordWrap(true);
    d->addWidget(lblLetImporte, 5, 1, 1, 5);

    // Number, code, due date, bearer.
    auto* fila = new QHBoxLayout;
    fila->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloNumDoc", QString(), QStringLiteral("Documento")));
    txtNumDoc = caja(marcoDoc, "txtNumDoc", 7);
    txtChkDocumento = caja(marcoDoc, "txtChkDocumento", 1);
    fila->addWidget(txtNumDoc);
    fila->addWidget(txtChkDocumento);
    fila->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloCodDoc", QString(), QStringLiteral("Código")));
    cboCodDoc = nombrado(new QComboBox(marcoDoc), "cboCodDoc");
    // An editable combo would by default add the typed text to its list when Enter is pressed;
    // NoInsert keeps the list as CargarTiposDocumento filled it.
    cboCodDoc->setEditable(true);
    cboCodDoc->setInsertPolicy(QComboBox::NoInsert);
    // The code is typed digit by digit; the list never completes it.
    cboCodDoc->setCompleter(nullptr);
    cboCodDoc->setMinimumWidth(cboCodDoc->fontMetrics().averageCharWidth() * 10 + 30);
    txtChkCodDoc = caja(marcoDoc, "txtChkCodDoc", 1);
    fila->addWidget(cboCodDoc);
    fila->addWidget(txtChkCodDoc);
    fila->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloFecha", QString(), QStringLiteral("Vencimiento")));
    auto* fecha = new QWidget(marcoDoc);
    auto* capaFecha = new QGridLayout(fecha);
    capaFecha->setContentsMargins(0, 0, 0, 0);
    // The date and its cover lie in the same cell, so the cover has exactly the date's size. It
    // needs the filled background to be opaque, raise() to lie on top, and a focus policy because
    // a plain frame takes neither click nor Tab.
    dtpFecha = nombrado(new QDateEdit(fecha), "dtpFecha");
    dtpFecha->setCalendarPopup(true);
    picTapaFecha = marco(fecha, "picTapaFecha");
    picTapaFecha->setAutoFillBackground(true);
    picTapaFecha->setFocusPolicy(Qt::StrongFocus);
    capaFecha->addWidget(dtpFecha, 0, 0);
    capaFecha->addWidget(picTapaFecha, 0, 0);
    picTapaFecha->raise();
    fila->addWidget(fecha);
    auto* pagare = nombrado(new QGroupBox(QStringLiteral("Tipo de pagaré"), marcoDoc), "fraTipoPagare");
    auto* capaPagare = new QVBoxLayout(pagare);
    optAlPortador = nombrado(new QRadioButton(pagare), "optAlPortador");
    optAlPortador->setProperty("Tag", QStringLiteral("1293"));
    optOtros = nombrado(new QRadioButton(pagare), "optOtros");
    optOtros->setProperty("Tag", QStringLiteral("1294"));
    optAlPortador->setEnabled(false);
    optOtros->setEnabled(false);
    // Room for the longer caption the translation gives the first option.
    pagare->setMinimumWidth(pagare->fontMetrics().horizontalAdvance(texto(11293)) + 60);
    capaPagare->addWidget(optAlPortador);
    capaPagare->addWidget(optOtros);
    fila->addWidget(pagare);
    fila->addStretch();
    d->addLayout(fila, 6, 0, 1, 6);

    // The help box of valid codes floats under the code.
    picCodDocValidos = marco(marcoDoc, "picCodDocValidos");
    // `marco` makes frames without a border, so the border is set afterwards. This box belongs to
    // no layout: its size comes from adjustSize() once the help text is known.
    picCodDocValidos->setFrameShape(QFrame::Box);
    picCodDocValidos->setAutoFillBackground(true);
    auto* capaAyuda = new QVBoxLayout(picCodDocValidos);
    capaAyuda->addWidget(Globals::Etiqueta(picCodDocValidos, "lblTituloValidos", QStringLiteral("1296")));
    lblTiposValidos = Globals::Etiqueta(picCodDocValidos, "lblTiposValidos", QString(), texto(11297));
    capaAyuda->addWidget(lblTiposValidos);
    picCodDocValidos->hide();

    // First reference line.
    auto* refs = new QHBoxLayout;
    cmdMultiRefer = nombrado(new QToolButton(marcoDoc), "cmdMultiRefer");
    cmdMultiRefer->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    refs->addWidget(cmdMultiRefer);
    refs->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloFactura", QStringLiteral("1302")));
    txtNumFactura = caja(marcoDoc, "txtNumFactura", 12);
    refs->addWidget(txtNumFactura);
    refs->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloConcepto", QStringLiteral("1303")));
    txtConceptoFactura = caja(marcoDoc, "txtConceptoFactura", 50, 24);
    refs->addWidget(txtConceptoFactura, 1);
    refs->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloImporteFactura", QStringLiteral("0590")));
    txtImporteFactura = caja(marcoDoc, "txtImporteFactura", 0, 14);
    txtImporteFactura->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    refs->addWidget(txtImporteFactura);
    d->addLayout(refs, 7, 0, 1, 6);

    // The drawer.
    auto* cli = new QGridLayout;
    cmdSelCliente = nombrado(new QToolButton(marcoDoc), "cmdSelCliente");
    cmdSelCliente->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cli->addWidget(Globals::Etiqueta(marcoDoc, "lblTituloClave", QStringLiteral("0010")), 0, 1);
    cli->addWidget(cmdSelCliente, 1, 0);
    txtClaveCli = caja(marcoDoc, "txtClaveCli", 12);
    cli->addWidget(txtClaveCli, 1, 1);
    // The drawer's name, reference, telephones and e-mail live in their own frame, so enabling or
    // disabling that frame acts on them together. `txtClaveCli` and its search button stay outside
    // it and are not affected.
    FraCliente = marco(marcoDoc, "FraCliente");
    auto* fc = new QGridLayout(FraCliente);
    fc->setContentsMargins(0, 0, 0, 0);
    txtNombreCli = caja(FraCliente, "txtNombreCli", 40, 30);
    txtReferenciaCli = caja(FraCliente, "txtReferenciaCli", 12);
    txtTelefonoCli = caja(FraCliente, "txtTelefonoCli", 9);
    txtMovilCli = caja(FraCliente, "txtMovilCli", 9);
    txtEmailCli = caja(FraCliente, "txtEmailCli", 62, 30);
    fc->addWidget(Globals::Etiqueta(FraCliente, "lblTituloNombre", QStringLiteral("0016")), 0, 0);
    fc->addWidget(Globals::Etiqueta(FraCliente, "lblTituloReferencia", QStringLiteral("0031")), 0, 1);
    fc->addWidget(txtNombreCli, 1, 0);
    fc->addWidget(txtReferenciaCli, 1, 1);
    fc->addWidget(Globals::Etiqueta(FraCliente, "lblTituloTelefono", QStringLiteral("0023")), 2, 0);
    fc->addWidget(Globals::Etiqueta(FraCliente, "lblTituloMovil", QStringLiteral("1280")), 2, 1);
    fc->addWidget(Globals::Etiqueta(FraCliente, "lblTituloEmail", QStringLiteral("1203")), 2, 2);
    fc->addWidget(txtTelefonoCli, 3, 0);
    fc->addWidget(txtMovilCli, 3, 1);
    fc->addWidget(txtEmailCli, 3, 2);
    cli->addWidget(FraCliente, 0, 2, 2, 1);
    d->addLayout(cli, 8, 0, 1, 6);

    // The codeline.
    auto* linea = new QHBoxLayout;
    txtNumDocBis = cajaCodeline(marcoDoc, "txtNumDocBis", 8);
    txtEntidadBis = cajaCodeline(marcoDoc, "txtEntidadBis", 5);
    txtOficinaBis = cajaCodeline(marcoDoc, "txtOficinaBis", 5);
    txtNumCuentaBis = cajaCodeline(marcoDoc, "txtNumCuentaBis", 11);
    txtCodDocBis = cajaCodeline(marcoDoc, "txtCodDocBis", 5);
    txtImporteBis = cajaCodeline(marcoDoc, "txtImporteBis", 16);
    for (QLineEdit* c : {txtNumDocBis, txtEntidadBis, txtOficinaBis, txtNumCuentaBis, txtCodDocBis, txtImporteBis})
        linea->addWidget(c);
    d->addLayout(linea, 9, 0, 1, 6);
    g->addWidget(marcoDoc, 0, 0, 1, 2);

    // The reader.
    auto* lector = nombrado(new QGroupBox(hoja), "fraLector");
    auto* capaLector = new QHBoxLayout(lector);
    // The two reader pictures exclude each other. The window starts with the "off" one, and
    // IniciarLectora or SinLectora swaps them in step with the led and the caption.
    picLectorOFF = nombrado(new QLabel(lector), "picLectorOFF");
    picLectorOFF->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(24, 24));
    picLectorON = nombrado(new QLabel(lector), "picLectorON");
    picLectorON->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(24, 24));
    picLectorON->hide();
    picLed = nombrado(new QLabel(lector), "picLed");
    lblLector = Globals::Etiqueta(lector, "lblLector", QStringLiteral("1295"));
    CmdIniciar = boton(lector, "CmdIniciar", QString(), QStringLiteral("&Lectura"));
    // The casts give the braced list a single element type; a range-for over a list of mixed
    // pointer types does not compile.
    for (QWidget* w : {static_cast<QWidget*>(picLectorOFF), static_cast<QWidget*>(picLectorON),
                       static_cast<QWidget*>(picLed), static_cast<QWidget*>(lblLector)})
        capaLector->addWidget(w);
    capaLector->addStretch();
    capaLector->addWidget(CmdIniciar);
    g->addWidget(lector, 1, 0);

    // The buttons.
    auto* botones = new QHBoxLayout;
    CmdVerDoc = boton(hoja, "CmdVerDoc", QString(), QStringLiteral("&Ver Imagen"));
    // The view button also tells cancel whether there may be screen copies to delete, so its
    // enabled state is more than appearance. See cmdxCancelar_Click.
    CmdVerDoc->setEnabled(false);
    CmdxAceptar = boton(hoja, "CmdxAceptar", QStringLiteral("0001"));
    // Accept starts disabled and is opened by MarcarCambio, or by CargarTalon for a cheque that
    // may be saved as it stands. SeguirAlLlenar reads this state too, to decide whether a full box
    // may move on.
    CmdxAceptar->setEnabled(false);
    cmdxCancelar = boton(hoja, "cmdxCancelar", QStringLiteral("0002"));
    botones->addStretch();
    botones->addWidget(CmdVerDoc);
    botones->addWidget(CmdxAceptar);
    botones->addWidget(cmdxCancelar);
    g->addLayout(botones, 1, 1);

    m_marcoDoc = marcoDoc;
    construirVista(hoja);
    return fraTalon;
}

// Builds the panel with the full list of reference lines; the document panel shows just the first
// one. The heading codes 1302, 1303 and 0590 are the ones that panel's labels use, so the same
// column carries the same title in both.
QWidget* FrmMantenimientoTalones::construirReferencias()
{
    fraMultiReferencia = marco(this, "fraMultiReferencia");
    auto* capa = new QVBoxLayout(fraMultiReferencia);
    capa->setContentsMargins(0, 0, 0, 0);
    auto* tab = nombrado(new QTabWidget(fraMultiReferencia), "TabStrip2");
    tab->setProperty("Tag", QStringLiteral("1301"));
    auto* hoja = new QWidget(tab);
    tab->addTab(hoja, QString());
    capa->addWidget(tab);
    auto* g = new QGridLayout(hoja);
    sprMultiReferencias = nombrado(new fpSpread(hoja), "sprMultiReferencias");
    sprMultiReferencias->setOperationMode(fpSpread::OperationMode::Normal);
    sprMultiReferencias->setMaxCols(3);
    sprMultiReferencias->SetText(1, 0, QStringLiteral("1302"));
    sprMultiReferencias->SetText(2, 0, QStringLiteral("1303"));
    sprMultiReferencias->SetText(3, 0, QStringLiteral("0590"));
    sprMultiReferencias->setColWidth(1, 12.87);
    sprMultiReferencias->setColWidth(2, 35.85);
    sprMultiReferencias->setColWidth(3, 17.75);
    // Row -1 addresses a whole column in the Spread control, so the settings that follow are
    // column settings and not those of one cell. The limits of 12 and 50 match `txtNumFactura` and
    // `txtConceptoFactura`; change them together, or a line valid in one panel will not fit in the
    // other.
    sprMultiReferencias->setRow(-1);
    sprMultiReferencias->setCol(1);
    sprMultiReferencias->setTypeMaxEditLen(12);
    sprMultiReferencias->setCol(2);
    sprMultiReferencias->setTypeMaxEditLen(50);
    sprMultiReferencias->setCol(3);
    sprMultiReferencias->setCellType(CellType::Float);
    sprMultiReferencias->setTypeFloatDecimalPlaces(2);
    // The range allows ten whole digits and two decimals with either sign, so a negative line,
    // such as a credit of -25.50, is accepted.
    sprMultiReferencias->setTypeFloatMin(-9999999999.99);
    sprMultiReferencias->setTypeFloatMax(9999999999.99);
    sprMultiReferencias->setMaxRows(0);
    g->addWidget(sprMultiReferencias, 0, 0, 1, 5);
    cmdAltaRef = boton(hoja, "cmdAltaRef", QString(), QStringLiteral("A&lta"));
    cmdBajaRef = boton(hoja, "cmdBajaRef", QStringLiteral("0004"));
    cmdBajaRef->setEnabled(false);
    cmdAceptarMultiRefer = boton(hoja, "cmdAceptarMultiRefer", QStringLiteral("0142"));
    cmdCancelarMultiRefer = boton(hoja, "cmdCancelarMultiRefer", QStringLiteral("1065"));
    g->addWidget(cmdAltaRef, 1, 0);
    g->addWidget(cmdBajaRef, 1, 1);
    g->setColumnStretch(2, 1);
    g->addWidget(cmdAceptarMultiRefer, 1, 3);
    g->addWidget(cmdCancelarMultiRefer, 1, 4);
    return fraMultiReferencia;
}

// Builds the customer search panel: customers on the left, the accounts on the right, and two
// labels for the current choice below. Both grids select a single whole row instead of editing
// cells.
QWidget* FrmMantenimientoTalones::construirClientes()
{
    fraListaCliente = marco(this, "fraListaCliente");
    auto* capa = new QVBoxLayout(fraListaCliente);
    capa->setContentsMargins(0, 0, 0, 0);
    auto* tab = nombrado(new QTabWidget(fraListaCliente), "TabStrip3");
    tab->setProperty("Tag", QStringLiteral("1300"));
    auto* hoja = new QWidget(tab);
    tab->addTab(hoja, QString());
    capa->addWidget(tab);
    auto* g = new QGridLayout(hoja);
    sprClientes = nombrado(new fpSpread(hoja), "sprClientes");
    sprClientes->setOperationMode(fpSpread::OperationMode::SingleSelect);
    sprClientes->setMaxCols(3);
    sprClientes->SetText(1, 0, QStringLiteral("0010"));
    sprClientes->SetText(2, 0, QStringLiteral("0016"));
    sprClientes->SetText(3, 0, QStringLiteral("0031"));
    sprClientes->setColWidth(1, 12.62);
    sprClientes->setColWidth(2, 24.62);
    sprClientes->setColWidth(3, 13.12);
    sprClientes->setMaxRows(0);
    sprCtasCli = nombrado(new fpSpread(hoja), "sprCtasCli");
    sprCtasCli->setOperationMode(fpSpread::OperationMode::SingleSelect);
    sprCtasCli->setMaxCols(3);
    sprCtasCli->SetText(1, 0, QStringLiteral("1271"));
    sprCtasCli->setColWidth(1, 25);
    // Columns 2 and 3 take part in the grid but are not shown, and so have no heading. Code that
    // counts columns must still count them.
    sprCtasCli->setColHidden(2, true);
    sprCtasCli->setColHidden(3, true);
    sprCtasCli->setMaxRows(0);
    g->addWidget(sprClientes, 0, 0, 1, 2);
    g->addWidget(sprCtasCli, 0, 2, 1, 2);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    g->addWidget(Globals::Etiqueta(hoja, "Label2", QStringLiteral("0040")), 1, 0);
    lblCodCli = nombrado(new QLabel(hoja), "lblCodCli");
    g->addWidget(lblCodCli, 1, 1);
    Label38 = Globals::Etiqueta(hoja, "Label38", QStringLiteral("0041"));
    g->addWidget(Label38, 2, 0);
    lblCtaCli = nombrado(new QLabel(hoja), "lblCtaCli");
    g->addWidget(lblCtaCli, 2, 1);
    cmdxAceptarCliente = boton(hoja, "cmdxAceptarCliente", QStringLiteral("0142"));
    cmdxCancelarCliente = boton(hoja, "cmdxCancelarCliente", QStringLiteral("1065"));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdxAceptarCliente);
    botones->addWidget(cmdxCancelarCliente);
    g->addLayout(botones, 3, 0, 1, 4);
    return fraListaCliente;
}

void FrmMantenimientoTalones::ordenTabulacion()
{
    // The order matters beyond the Tab key: AvanzarDesde and AvanzarAhora move by sending a number
    // of Tabs, so putting a box in or out of this list changes where a full box leads. Controls of
    // hidden panels may stand in the chain because Tab passes over what is not visible.
    const QList<QWidget*> orden{txtEntidad,   txtOficina,      txtDC,           txtNumCuenta,     txtNumImporte,
                                txtNumDoc,    txtChkDocumento, cboCodDoc,       txtChkCodDoc,     dtpFecha,
                                optAlPortador, optOtros,       cmdMultiRefer,   txtNumFactura,    txtConceptoFactura,
                                txtImporteFactura, cmdSelCliente, txtClaveCli,  txtNombreCli,     txtReferenciaCli,
                                txtTelefonoCli, txtMovilCli,   txtEmailCli,     txtNumDocBis,     txtEntidadBis,
                                txtOficinaBis, txtCodDocBis,   txtImporteBis,   CmdVerDoc,        CmdxAceptar,
                                cmdxCancelar, picTapaFecha,    txtNumCuentaBis, CmdIniciar,       sprMultiReferencias,
                                cmdAltaRef,   cmdBajaRef,      cmdAceptarMultiRefer, cmdCancelarMultiRefer,
                                sprClientes,  sprCtasCli,      cmdxAceptarCliente, cmdxCancelarCliente};
    // Each call places one control right after the one before it, so the chain has to be walked
    // from front to back.
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden.at(i - 1), orden.at(i));
    // The options take the Tab one by one, as separate stops.
    optAlPortador->setAutoExclusive(true);
}

// Load. ----------------------------------------------------------------------------

void FrmMantenimientoTalones::showEvent(QShowEvent* event)
{
    // Loading waits for the first show, when the caller has set the ids. The flag is raised before
    // Form_Load runs, so a show event that arrives during the load, or a later hide and show, does
    // not load again over what was typed.
    QDialog::showEvent(event);
    if (m_cargadaVentana)
        return;
    m_cargadaVentana = true;
    Ventanas::ejecutar(this, [this] { Form_Load(); });
}

// Shows a failure in a box and lets the caller go on. A Failure carries its own Unicode
// description; the text of any other exception is read in the system's 8-bit encoding.
void FrmMantenimientoTalones::mostrarFallo(const std::exception& e)
{
    const auto* f = dynamic_cast<const Failure*>(&e);
    MsgBox::Show(f ? f->description() : QString::fromLocal8Bit(e.what()), vb::vbExclamation, texto(11202), this);
}

// Fills the window once. The image folder is settled first, then the stored or the new cheque,
// then the starting values are noted, and the reader starts near the end. Failures inside the two
// loading methods are shown there and do not stop the rest, so the window can open partly filled.
void FrmMantenimientoTalones::Form_Load()
{
    // Override cursors are stacked, so each set needs one restore. The local object's destructor
    // does it on every way out, a thrown failure included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Puntero {
        ~Puntero() { QApplication::restoreOverrideCursor(); }
    } puntero;

    Globals::TraducirFormulario(this);
    cmdMultiRefer->setToolTip(texto(11301));
    cmdSelCliente->setToolTip(texto(11300));
    TabStopPaneles(false);

    mblnModificado = false;
    // `mblnCargando` marks the stretch in which values are written by the program and not by the
    // user. It is lowered only after the starting values have been noted.
    mblnCargando = true;
    mblnCargado = false;
    gblnTalonGrabado = false;
    for (fpSpread* g : {sprClientes, sprCtasCli, sprMultiReferencias})
        g->setMaxRows(0);

    // Must come before CargarTalon, which looks at `blnExisteDirImg` to decide whether to show the
    // stored image.
    CargarImagenesYLectora();

    // The cover hides the due date until the user goes to it.
    picTapaFecha->setBackgroundRole(QPalette::Window);
    picTapaFecha->show();

    // The cast writes the id as a whole number. QString::number on a double keeps six significant
    // digits, so 1234567 would come out as "1.23457e+06" and lose its last digits when read back.
    lblRemesa->setText(QString::number(qint64(IdRemesa)));
    if (IdTalon != 0) {
        lblCodTalon->setText(QString::number(qint64(IdTalon)));
        CargarTalon();
        mblnCuentaTecleada = true;
        HabilitarDatosCliente();
    } else {
        lblCodTalon->setText(QStringLiteral("0"));
        // The values taken from an image are emptied so that a new cheque starts with none.
        // BorrarEscaneosAbandonados relies on it: with an empty `mstrNumDocImagen`, closing the
        // untouched window deletes no scans.
        mstrEntidadImagen.clear();
        mstrOficinaImagen.clear();
        mstrDCImagen.clear();
        mstrCuentaImagen.clear();
        mstrNumDocImagen.clear();
        mstrTipoDocImagen.clear();
        mstrImporteImagen.clear();
        mstrFechaVtoImagen.clear();
        // Clearing comes before InicializarTalonNuevo, which writes the fixed bank code and the
        // payee; the other way round those could be wiped.
        Globals::LimpiarControles(this);
        InicializarTalonNuevo();
    }
    // Taken after either branch, so these are the values the window opened with, whether stored or
    // default.
    mstrClaveCliInicial = txtClaveCli->text();
    mstrFechaVtoInicial = dtpFecha->date().toString(Qt::ISODate);
    mblnCargando = false;
    mblnCargado = true;

    // A copy is changed, because replace() works in place and the global format must stay as it
    // is. Qt reads "m" as minutes and "M" as months: "dd/mm/yyyy" becomes "dd/MM/yyyy".
    QString formato = gstrFormatoFecha;
    dtpFecha->setDisplayFormat(formato.replace(QLatin1Char('m'), QLatin1Char('M')));

    CalcularTotalReferencias();
    // The valid families are read before the combo is filled, because CargarTiposDocumento stays
    // silent about a file it cannot use and counts on this call having told the user.
    mstrTiposDoc = Tools::strTiposDocumentoValidos();
    CargarTiposDocumento();
    IniciarLectora();
    // The caption serves as the reader's state: IniciarLectora writes text 11295 when the reader
    // is active and SinLectora writes 11362. Changing either caption without this test would leave
    // the button in the wrong state.
    CmdIniciar->setEnabled(lblLector->text() == texto(11295));

    // The translated captions change the controls' sizes.
    Globals::FijarTamano(this);
    Globals::CentrarFormulario(this);
    // The focus starts on the first box that takes it.
    if (txtEntidad->focusPolicy() & Qt::TabFocus)
        txtEntidad->setFocus();
    else
        txtOficina->setFocus();
}

// Settles the image folder. The folder in the reader's own configuration wins if it exists;
// otherwise the general `gstrRutaImagenes` is tried. A general folder that is set but missing
// gives one warning, an unset one gives the other, and both leave `blnExisteDirImg` false.
void FrmMantenimientoTalones::CargarImagenesYLectora()
{
    blnExisteDirImg = true;
    // The blank test is needed because QDir takes an empty path as the current folder, which
    // exists; an unset path would then pass as valid.
    const auto existe = [](const QString& ruta) { return !ruta.trimmed().isEmpty() && QDir(ruta).exists(); };
    const auto avisoA = [this] {
        MsgBox::Show(ImagenesDocumento::strAvisoCarpetaImagenes(false),
                     vb::vbExclamation | vb::vbOKOnly, texto(11202), this);
        blnExisteDirImg = false;
    };
    const auto avisoB = [this] {
        MsgBox::Show(ImagenesDocumento::strAvisoCarpetaImagenes(true),
                     vb::vbExclamation | vb::vbOKOnly, texto(11202), this);
        blnExisteDirImg = false;
    };
    const auto carpetaIni = [&] {
        if (!gstrRutaImagenes.isEmpty()) {
            mstrDirImg = gstrRutaImagenes;
            if (!existe(mstrDirImg))
                avisoA();
        } else {
            avisoB();
        }
    };
    if (Globals::blnExisteConfigLectora(gstrLectora)) {
        const QString config = Globals::strConfigLectora(gstrLectora);
        mstrDirImg = Tools::strLeerIni(config, QStringLiteral("LectoraUSB"), QStringLiteral("DirectorioImg")).trimmed();
        if (!existe(mstrDirImg))
            carpetaIni();
        // Any non-blank auxiliary image type shows the read button and marks it with "1";
        // otherwise it is hidden and marked "0". Without a reader configuration this branch does
        // not run and the button keeps the state it was built with.
        const bool auxiliar =
            !Tools::strLeerIni(config, QStringLiteral("LectoraUSB"), QStringLiteral("TipoImagenAUX")).trimmed().isEmpty();
        CmdIniciar->setProperty("Tag", auxiliar ? QStringLiteral("1") : QStringLiteral("0"));
        CmdIniciar->setVisible(auxiliar);
    } else {
        carpetaIni();
    }
}

// Fills the code list and its help text from a text file. Lines count from the heading "[TIPOS
// VISIBLES]" on and have the form "code=description".
void FrmMantenimientoTalones::CargarTiposDocumento()
{
    const QString ruta = gstrFicheroTiposDoc.trimmed();
    QFile f(ruta);
    // Without a usable file the user has just been told, by the reading of
    // the valid families, and the combo stays empty.
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Latin1);
    // The line is put in upper case before the comparison, so the heading may be written in any
    // case. If it is missing, this loop uses up the file and the list stays empty.
    while (!in.atEnd()) {
        if (in.readLine().toUpper().contains(QLatin1String("[TIPOS VISIBLES]")))
            break;
    }
    // Filling the list chooses nothing: the code keeps its text.
    const QString codigo = cboCodDoc->currentText();
    // Adding the first item to an empty combo makes it current and overwrites the edit text. The
    // signals are blocked so that this does not look like a choice by the user, and the text saved
    // above is put back at the end.
    const QSignalBlocker bloqueo(cboCodDoc);
    QString ayuda;
    while (!in.atEnd()) {
        const QString linea = in.readLine();
        // The first "=" splits the line: "7 = a=b" gives the code "7" and the help line "a=b".
        // Lines without one, blank lines and other headings included, are passed over.
        const qsizetype p = linea.indexOf(QLatin1Char('='));
        if (p < 0)
            continue;
        cboCodDoc->addItem(linea.left(p).trimmed());
        ayuda += linea.mid(p + 1).trimmed() + QStringLiteral("\r\n");
    }
    lblTiposValidos->setText(ayuda);
    picCodDocValidos->adjustSize();
    // The order counts: choosing index -1 empties the edit text, so the saved code is written
    // after it.
    cboCodDoc->setCurrentIndex(-1);
    cboCodDoc->setEditText(codigo);
    m_indiceCodDoc = -1;
}

// Keeps the member and the dynamic property equal. Both loading paths go through here; setting
// `mstrTipoRemesa` directly would leave readers of the property with the old type.
void FrmMantenimientoTalones::fijarTipoRemesa(const QString& tipo)
{
    mstrTipoRemesa = tipo;
    setProperty("mstrTipoRemesa", tipo);
}

// Prepares an empty cheque with what the remittance and the payee decide. A failure is shown and
// the remaining steps are skipped, but the window stays open.
void FrmMantenimientoTalones::InicializarTalonNuevo()
{
    try {
        fijarTipoRemesa(CRemesasCtrl().GetTipoRemesa(IdRemesa));
        mdtmFechaProceso = CRemesasCtrl().GetFProcesoRemesa(IdRemesa);
        // For this type of remittance the bank is fixed, so its box is written, locked and left
        // behind. AvanzarDesde queues the move instead of making it now; when it runs, it takes
        // effect if the focus is in that box.
        if (ReglasFichaTalon::esZelvarone(mstrTipoRemesa)) {
            txtEntidad->setText(ReglasFichaTalon::kEntidadPropia);
            txtEntidad->setReadOnly(true);
            lblDescBanco->setText(CTalonesCtrl().GetNombreBanco(txtEntidad->text().trimmed()));
            AvanzarDesde(txtEntidad);
        }
        lblPagueseA->setText(COrdenantesCtrl().GetDescOrdenante(gstrIdOrdenante));
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}

// Loads a stored cheque: MostrarTalon fills the controls, then the reference lines and the image
// follow, and the loaded values are copied as the image values. The steps share one try block, so
// a failure leaves the later ones undone.
void FrmMantenimientoTalones::CargarTalon()
{
    try {
        fijarTipoRemesa(CRemesasCtrl().GetTipoRemesa(IdRemesa));
        mdtmFechaProceso = CRemesasCtrl().GetFProcesoRemesa(IdRemesa);
        const bool propia = ReglasFichaTalon::esZelvarone(mstrTipoRemesa);
        if (propia) {
            txtEntidad->setReadOnly(true);
            // With click focus the Tab passes over the bank box, and Form_Load, which tests for
            // tab focus, starts in the branch box instead.
            txtEntidad->setFocusPolicy(Qt::ClickFocus);
        }
        const double id = lblCodTalon->text().toDouble();
        CTalonesCtrl ctrl;
        ctrl.MostrarTalon(this, id);
        // Every stored line, once: a save without opening the panel keeps them.
        CargarReferencias();
        if (blnTalonTieneImagen(id, false) && blnExisteDirImg)
            MostrarImagen(id, true, false);
        else
            CmdVerDoc->setEnabled(false);
        // A stored cheque may carry another bank than the fixed one; its box is unlocked again so
        // it can be corrected. It still takes the focus by click and not by Tab.
        if (propia && txtEntidad->text().trimmed() != ReglasFichaTalon::kEntidadPropia)
            txtEntidad->setReadOnly(false);
        mstrEntidadImagen = txtEntidad->text();
        mstrOficinaImagen = txtOficina->text();
        mstrCuentaImagen = txtNumCuenta->text();
        // The control digits are worked out from bank, branch and account and not copied from
        // `txtDC`, so they can differ from the digits shown in the box.
        mstrDCImagen = Globals::strDigitosControl(txtEntidad->text() + txtOficina->text(), txtNumCuenta->text());
        mstrImporteImagen = txtNumImporte->text();
        mstrNumDocImagen = txtNumDoc->text();
        mstrTipoDocImagen = cboCodDoc->currentText();
        mstrFechaVtoImagen = dtpFecha->date().toString(Qt::ISODate);
        // These cheques can be accepted without an edit. Unlike MarcarCambio, this line leaves
        // `mblnModificado` alone, so opening the button does not by itself make the close ask
        // about changes.
        if (ctrl.GetEstadoTalon(id) == 4 || ctrl.PortadorPorGrabar(id))
            CmdxAceptar->setEnabled(true);
    } catch (const std::exception& e) {
        mostrarFallo(e);
    }
}

// The reader. ----------------------------------------------------------------------

void FrmMantenimientoTalones::SinLectora()
{
    m_led = 2;
    picLed->setPixmap(style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(16, 16));
    picLectorON->hide();
    picLectorOFF->show();
    lblLector->setText(texto(11362));
}

// Connects the window to a reader, its own or that of the window below, and shows the state. A
// borrowed reader gets no connections here: only its state and waiting reads are shown.
void FrmMantenimientoTalones::IniciarLectora()
{
    // The window under this one keeps its reader: no second one takes from
    // the device, and its reads wait for this window, told beside the reader.
    Comunica* lectora = lectoraDeDebajo.data();
    if (!lectora) {
        try {
            objLectora = Globals::CrearLectora(this);
        } catch (const Failure& f) {
            objLectora = nullptr;
            // Two kinds of failure are told apart. Any error other than "cannot create" is shown
            // and the model stays chosen. If creation failed for a model that is listed as
            // installed, its registry value is emptied without a message, so it is no longer the
            // chosen one.
            if (f.number() != ErrNum::CannotCreateObject) {
                // Reported; the chosen model stays chosen.
                MsgBox::Show(f.description(), vb::vbExclamation, texto(11202), this);
            } else if (!gstrLectora.isEmpty() && Globals::ModelosLectora().contains(gstrLectora)) {
                // The model is installed whole but its plugin would not load: it
                // is marked unusable, as registering it would have failed.
                ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                               QStringLiteral("Lectora"), QString());
            }
            SinLectora();
            TabStopPaneles(false);
            return;
        }
        lectora = objLectora.data();
        if (objLectora) {
            // The waiting hook is set before the signals are connected, so LecturaEnEspera can
            // already hold a read back when the first one arrives.
            objLectora->fijarEspera([this](const Coleccion& dato) { return LecturaEnEspera(dato); });
            Ventanas::conectar(objLectora.data(), &Comunica::LectoraDatos, this,
                               &FrmMantenimientoTalones::objLectora_LectoraDatos);
            Ventanas::conectar(objLectora.data(), &Comunica::LectoraError, this,
                               &FrmMantenimientoTalones::objLectora_LectoraError);
            Ventanas::conectar(objLectora.data(), &Comunica::LectoraActiva, this,
                               &FrmMantenimientoTalones::objLectora_LectoraActiva);
        }
    }
    if (lectora)
        RechazoLectura::mostrarEspera(lectora, lblLector);
    if (lectora && lectora->blnLectoraActiva()) {
        m_led = 1;
        picLed->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(16, 16));
        picLectorOFF->hide();
        picLectorON->show();
        lblLector->setText(texto(11295));
    } else {
        SinLectora();
    }
}

// Panels. --------------------------------------------------------------------------

void FrmMantenimientoTalones::BotonesPanel(const QString& strPanel)
{
    // One panel's buttons carry the main captions and the other two panels carry the alternative
    // ones. The name must be "TALON", "CLIENTE" or "MULTIREFER" exactly; with any other the
    // captions stay as they were.
    const QString fuerte1 = texto(10001), fuerte2 = texto(10002), suave1 = texto(10142), suave2 = texto(11065);
    const auto poner = [&](bool talon, bool cliente, bool refer) {
        CmdxAceptar->setText(talon ? fuerte1 : suave1);
        cmdxCancelar->setText(talon ? fuerte2 : suave2);
        cmdxAceptarCliente->setText(cliente ? fuerte1 : suave1);
        cmdxCancelarCliente->setText(cliente ? fuerte2 : suave2);
        cmdAceptarMultiRefer->setText(refer ? fuerte1 : suave1);
        cmdCancelarMultiRefer->setText(refer ? fuerte2 : suave2);
    };
    if (strPanel == QLatin1String("TALON"))
        poner(true, false, false);
    else if (strPanel == QLatin1String("CLIENTE"))
        poner(false, true, false);
    else if (strPanel == QLatin1String("MULTIREFER"))
        poner(false, false, true);
}

// Click focus takes these controls out of the Tab chain but still lets the mouse reach them. The
// grids and buttons of the two side panels and the codeline boxes are switched together.
void FrmMantenimientoTalones::TabStopPaneles(bool blnTabStop)
{
    const Qt::FocusPolicy politica = blnTabStop ? Qt::StrongFocus : Qt::ClickFocus;
    for (QWidget* w : std::initializer_list<QWidget*>{sprClientes, sprCtasCli, sprMultiReferencias,
                                                      cmdAceptarMultiRefer, cmdCancelarMultiRefer, cmdxAceptarCliente,
                                                      cmdxCancelarCliente, txtNumDocBis, txtEntidadBis, txtOficinaBis,
                                                      txtNumCuentaBis, txtCodDocBis, txtImporteBis})
        w->setFocusPolicy(politica);
}

// Hides the other panels before showing the new one, since they share one grid cell and would
// otherwise overlap and force the window to fit both.
void FrmMantenimientoTalones::MostrarPanel(QFrame* panel, const QString& nombre)
{
    for (QFrame* f : {fraTalon, fraMultiReferencia, fraListaCliente})
        if (f != panel)
            f->hide();
    panel->show();
    BotonesPanel(nombre);
}

// Besides restoring the cheque panel, this offers again the customer a read may have found, which
// could not come up while another panel was open. MostrarPanel does not do that.
void FrmMantenimientoTalones::VolverAlTalon()
{
    fraListaCliente->hide();
    fraMultiReferencia->hide();
    fraTalon->show();
    BotonesPanel(QStringLiteral("TALON"));
    OfrecerClienteLuego();
}

// Small helpers. -------------------------------------------------------------------

namespace {

/// Tabs from the box that has the focus, as the clerk's Tab key does.
void tabular(QWidget* ventana, int veces)
{
    // The window's own focus widget is used and not the application's, so the moves also work
    // while a message box has the keyboard. It is asked again before each Tab because the previous
    // one has moved it: two Tabs from box A go through B to C.
    const QWidget* desde = ventana->focusWidget();
    for (int i = 0; i < veces; ++i) {
        if (QWidget* w = ventana->focusWidget()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(w, &tab);
        }
    }
    // While another window has the keyboard (a box of the program's), the
    // box the Tab enters gets its focus only once the window has it back,
    // and not as a Tab's: it is selected now, as the Tab leaves it, so the
    // next key replaces it all the same.
    if (QWidget* w = ventana->focusWidget(); w && w != desde && !w->hasFocus())
        FrmMantenimientoTalones::SeleccionarTexto(w);
    // The window's own Tab puts the clerk there: the box is not his yet.
    if (QWidget* w = ventana->focusWidget())
        EventosCaja::puestaPorVentana(w);
}

// The second test covers dates and combos, where the focus may be in the line edit inside the
// control.
bool tieneFoco(const QWidget* ventana, const QWidget* caja)
{
    const QWidget* f = ventana->focusWidget();
    return f && (f == caja || caja->isAncestorOf(f));
}

} // namespace

// Asks to leave `caja` by `veces` Tabs once the current event is finished. `sigue`, when given, is
// asked at the moment of moving and can still call it off, so it should test the state then and
// not when the move was requested.
void FrmMantenimientoTalones::AvanzarDesde(QWidget* caja, int veces, std::function<bool()> sigue)
{
    // A delivery's writes ask for their moves one after another while the
    // focus is still where the first one put it: they add up.
    if (m_aplicandoLectura) {
        // During a delivery the moves are just added up: requests of 1, 1 and 2 become 4 Tabs,
        // which AvanzarTrasLectura sends in one go.
        if (!sigue || sigue())
            m_movimientosLectura += veces;
        return;
    }
    // Keys that bunch up ask a full box to move on again and again; it moves
    // once, and only while the clerk is still in it.
    if (m_avancesPendientes.contains(caja))
        return;
    // The set entry is what keeps the queued move alive. Removing it, as AvanzarAhora and
    // AvanzarTrasLectura do, cancels the move even though the timer still fires.
    m_avancesPendientes.insert(caja);
    QTimer::singleShot(0, this, [this, caja, veces, sigue = std::move(sigue)] {
        if (!m_avancesPendientes.remove(caja) || !tieneFoco(this, caja))
            return;
        // The key that filled the box, still down (held), moves on at its
        // release: its repeats stay out of the next boxes.
        EventosCaja* eventos = EventosCaja::de(caja);
        // The retry goes through AvanzarDesde again, so the checks on focus and `sigue` are
        // repeated after the release. EventosCaja drops `alSoltar` if the focus leaves the box
        // first, and the move is then given up.
        if (eventos->caracterPulsado()) {
            eventos->alSoltar = [this, caja, veces, sigue] { AvanzarDesde(caja, veces, sigue); };
            return;
        }
        if (sigue && !sigue())
            return;
        tabular(this, veces);
        // The move finishes what his key did: a key he typed before a box
        // that came meanwhile lands where it took him.
        OrigenTeclas::movidoPorSuTecla(*this);
    });
}

// Moves at once, for a key that must land in the next box. Returns whether the focus really left
// `caja`; if it stayed, EventosCaja does not pass the key on and handles it in this box.
bool FrmMantenimientoTalones::AvanzarAhora(QWidget* caja, int veces)
{
    // Cancels a move already queued for this box, so filling it once does not move twice.
    m_avancesPendientes.remove(caja);
    m_teclaLlevada = nullptr;
    tabular(this, veces);
    // A box that took a carried key keeps it: the next key goes after it.
    if (QLineEdit* llevada = std::exchange(m_teclaLlevada, nullptr); llevada && llevada->hasFocus()) {
        llevada->deselect();
        llevada->setCursorPosition(int(llevada->text().size()));
    }
    return !tieneFoco(this, caja);
}

// Sets up a box that moves on when a key is typed into it while full. With a box of four digits
// holding "1234", a typed 5 makes `llena` true, `avanzarLlena` moves the focus, and EventosCaja
// delivers the 5 to the next box.
void FrmMantenimientoTalones::SeguirAlLlenar(QWidget* caja, std::function<bool()> llena, std::function<int()> veces,
                                             bool soloDigitos, bool marca)
{
    EventosCaja* e = EventosCaja::de(caja);
    // With `soloDigitos` a letter never counts as filling the box, so it goes through the box's
    // normal key handling instead of moving on.
    e->llena = [llena = std::move(llena), soloDigitos](int tecla) {
        return (!soloDigitos || (tecla >= '0' && tecla <= '9')) && llena();
    };
    // While Accept is disabled a box without `marca` does not move; one with it first marks the
    // change, which enables the button. Without a `veces` function the move is one Tab, and
    // otherwise the count is worked out at each move.
    e->avanzarLlena = [this, caja, veces = std::move(veces), marca] {
        if (!CmdxAceptar->isEnabled()) {
            if (!marca)
                return false;
            MarcarCambio();
        }
        return AvanzarAhora(caja, veces ? veces() : 1);
    };
}

// Ends a delivery: makes its summed moves, drops outdated ones and clears selections. The flag is
// lowered first, so that moves asked for by the Tabs below are queued normally and not added to a
// sum nobody will use.
void FrmMantenimientoTalones::AvanzarTrasLectura(const QList<QWidget*>& leidas)
{
    m_aplicandoLectura = false;
    const int veces = std::exchange(m_movimientosLectura, 0);
    // A move the clerk's keys asked for before the delivery was for a value
    // it has replaced, unless he was in a box it does not fill.
    const bool suyo = m_zonaLectura && m_avancesPendientes.contains(m_zonaLectura);
    // Emptying the set cancels every queued move. The one from the box the clerk was in outside
    // the read is put back, and its timer, still pending, then finds it.
    m_avancesPendientes.clear();
    if (suyo)
        m_avancesPendientes.insert(m_zonaLectura);
    // The number's write puts the focus in it; a panel the account's look-up
    // opened keeps it.
    if (veces > 0 && tieneFoco(this, txtNumDoc))
        tabular(this, veces);
    // A Tab leaves the text it enters selected, and the next key would replace the value just
    // read. Here the selection is removed from whichever filled box has the focus.
    for (QWidget* caja : leidas)
        if (tieneFoco(this, caja))
            QuitarSeleccion(caja);
}

// Tells whether the clerk is in `caja`. The places are tried in order: an open list, the box where
// a key already pressed will land, then the window's focus. The first one found is decisive, even
// if a later one would be `caja`.
bool FrmMantenimientoTalones::EnCaja(const QWidget* caja) const
{
    // An open list (a code's, a date's calendar) is a window of its own
    // whose parent is the box that opened it. A box he pressed into is his
    // before the window system gives the window the keyboard.
    const QWidget* f = QApplication::activePopupWidget();
    // A key that went down in a box before his click moved the focus lands
    // in that box: there he typed.
    if (!f)
        f = OrigenTeclas::dondeCae();
    if (!f)
        f = focusWidget();
    for (; f; f = f->parentWidget())
        if (f == caja)
            return true;
    return false;
}

// Returns the place the clerk is busy in that a read does not fill: an open side panel as a whole,
// or an editable box that is not one of CajasLectura. Buttons, read-only boxes and the read's own
// boxes give null.
QWidget* FrmMantenimientoTalones::ZonaFueraDeLectura() const
{
    for (QFrame* panel : {fraMultiReferencia, fraListaCliente})
        if (panel->isVisible())
            return panel;
    QWidget* f = focusWidget();
    if (!f)
        return nullptr;
    const auto* linea = qobject_cast<const QLineEdit*>(f);
    const bool caja = (linea && !linea->isReadOnly()) || qobject_cast<QComboBox*>(f)
                      || qobject_cast<QAbstractSpinBox*>(f);
    if (!caja)
        return nullptr;
    for (QWidget* leida : CajasLectura())
        if (f == leida || leida->isAncestorOf(f))
            return nullptr;
    return f;
}

// Leaves the cursor after the last character, so that further typing adds to the text. A date has
// no such cursor and just loses its selected section.
void FrmMantenimientoTalones::QuitarSeleccion(QWidget* caja)
{
    if (auto* l = qobject_cast<QLineEdit*>(caja)) {
        l->deselect();
        l->setCursorPosition(int(l->text().size()));
    } else if (auto* c = qobject_cast<QComboBox*>(caja); c && c->lineEdit()) {
        c->lineEdit()->deselect();
        c->lineEdit()->setCursorPosition(int(c->lineEdit()->text().size()));
    } else if (auto* f = qobject_cast<QDateEdit*>(caja)) {
        f->setSelectedSection(QDateTimeEdit::NoSection);
    }
}

// The counterpart of QuitarSeleccion: the next key replaces what is there. Controls of any other
// kind are left untouched.
void FrmMantenimientoTalones::SeleccionarTexto(QWidget* caja)
{
    if (auto* l = qobject_cast<QLineEdit*>(caja))
        l->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(caja); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto* f = qobject_cast<QDateEdit*>(caja); f && f->sectionCount() > 0) {
        // A date is typed section by section: from its first one on.
        f->setCurrentSectionIndex(0);
        f->setSelectedSection(f->sectionAt(0));
    }
}

// Showing a window can put the focus in its first box. That is told to EventosCaja afterwards, so
// the box does not count as the clerk's until he acts in it.
void FrmMantenimientoTalones::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (visible && focusWidget())
        EventosCaja::puestaPorVentana(focusWidget());
}

// The text is selected by hand because a line edit does so by itself for a Tab or a shortcut, not
// for a plain setFocus(). EventosCaja likewise does not take this kind of focus as the clerk's own
// move.
void FrmMantenimientoTalones::EnviarFoco(QWidget* caja)
{
    caja->setFocus();
    SeleccionarTexto(caja);
}

// Keeps two things together: the flag that makes the close ask about unsaved changes and the
// button that allows saving them. Setting just one would lose edits without a question or ask
// about something that cannot be saved.
void FrmMantenimientoTalones::MarcarCambio()
{
    mblnModificado = true;
    CmdxAceptar->setEnabled(true);
}

// Closing. -------------------------------------------------------------------------

void FrmMantenimientoTalones::keyPressEvent(QKeyEvent* event)
{
    // TeclaEscape expects 27 for Escape, whereas Qt's key code is a much larger number. The base
    // class is not called, so QDialog's own handling of Escape and Enter does not run.
    Ventanas::ejecutar(this, [&] { Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this); });
}

void FrmMantenimientoTalones::cmdxCancelar_Click()
{
    // Screen copies can exist only for a stored cheque, hence the test for an id other than 0.
    // They go even if the user then answers No and stays.
    if (CmdVerDoc->isEnabled() && lblCodTalon->text().toDouble() != 0)
        ImagenesDocumento::BorrarCopiasPantalla(lblCodTalon->text().toDouble());
    // A failed read's scans go only with the window: answered No, the
    // document typed next still takes them.
    gblnTalonGrabado = false;
    // close() leads to reject(), which asks about unsaved changes. If the user answers No, the
    // window stays visible and the close is ignored.
    close();
}

// Asks before dropping changes, except when `glngContadorInactividad` is -1, where the window
// closes without a question. QDialog::reject() goes on to done(), so the reads are finished there
// on this path as well.
void FrmMantenimientoTalones::reject()
{
    Ventanas::ejecutar(this, [this] {
        if (mblnModificado && glngContadorInactividad != -1
            && MsgBox::Show(texto(11142), vb::vbYesNo | vb::vbQuestion, texto(11202), this) != vb::vbYes)
            return;
        QDialog::reject();
    });
}

// Lets the reads go first and deletes the scans afterwards. `rechazar` receives each read the
// window has not used; this method shows nothing about them, which lets the caller choose the
// moment.
void FrmMantenimientoTalones::TerminarLecturas(const std::function<void(const Coleccion&)>& rechazar)
{
    SoltarLecturas(rechazar);
    // Every close, the one after saving an edit included, leaves nothing
    // unsaved in the image folder: neither a read's scans nor those of a
    // failed read.
    Ventanas::ejecutar(this, [this] {
        BorrarEscaneosAbandonados();
        if (mintIdErr != 0)
            BorrarImagenesError();
    });
}

void FrmMantenimientoTalones::done(int r)
{
    // The boxes of reads handled before the close come first, in order.
    Ventanas::ejecutar(this, [this] { MostrarAvisosLectura(); });
    // His close comes before the reads the window has not taken: the reader
    // goes and the window closes, then they are named, together in one box
    // that does not keep on screen the window he closed.
    QList<Coleccion> sinTomar;
    // Gathering the reads in a list and naming them after QDialog::done() keeps the message out of
    // the closing itself. The destructor follows the same steps for a window that was never
    // closed.
    TerminarLecturas([&sinTomar](const Coleccion& dato) { sinTomar.append(dato); });
    QDialog::done(r);
    Ventanas::ejecutar(this, [&] { RechazarLecturas(sinTomar); });
}

// Hands over the taken read, then the taken failed one, then what the reader still holds. Each
// member is emptied before the callback runs, so a callback that gets back here cannot pass the
// same read twice.
void FrmMantenimientoTalones::SoltarLecturas(const std::function<void(const Coleccion&)>& rechazar)
{
    for (Coleccion* tomada : {&m_lecturaTomada, &m_fallidaTomada})
        if (!tomada->isEmpty())
            Ventanas::ejecutar(this, [&] { rechazar(std::exchange(*tomada, {})); });
    Comunica::liberar(objLectora, rechazar);
}

// Counts the boxes a close would show. The waiting notices count one each, but the reads not taken
// share a single box: 2 notices, a taken read and 3 pending ones give 2 + 1 = 3.
int FrmMantenimientoTalones::avisosAlCerrar() const
{
    int sinTomar = (m_lecturaTomada.isEmpty() ? 0 : 1) + (m_fallidaTomada.isEmpty() ? 0 : 1);
    if (objLectora)
        sinTomar += objLectora->pendientes();
    return int(m_avisosLectura.size()) + (sinTomar > 0 ? 1 : 0);
}

// Deletes the scans of a read that was not saved. A stored cheque, with an id other than 0, keeps
// its images, and without a read number there is nothing to look for. The name is bank plus
// number: "1234" and "7654321" give "12347654321".
void FrmMantenimientoTalones::BorrarEscaneosAbandonados()
{
    if (lblCodTalon->text().toDouble() != 0 || mstrNumDocImagen.isEmpty())
        return;
    ImagenesDocumento::BorrarEscaneosLectura(mstrDirImg, mstrEntidadImagen + mstrNumDocImagen);
}
