/*
 * Lets the clerk pick remittances, checks them and has them exported to a file, showing totals,
 * incidents and progress. abrir runs Form_Load and shows the window only if that succeeds.
 * CmdGenera_Click turns the selected rows into the input of the checks, runs the export inside a
 * Generando guard and reads the list again afterwards. The export works on this same window
 * through the small methods at the end, one of which lets events through, so user input can arrive
 * in the middle of a run. m_generando is the state that the key, close and generate handlers look
 * at to stay out of its way.
 */
#include "FrmExportacion.h"

#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "CExportImport.h"
#include "CInformes.h"
#include "COrdenantesCtrl.h"
#include "CRemesasCtrl.h"
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "ComprobacionEnvio.h"
#include "Failure.h"
#include "FicherosWeb.h"
#include "FormatoPantalla.h"
#include "Importe.h"
#include "MsgBox.h"
#include "PausaInactividad.h"
#include "PunteroEspera.h"
#include "Regional.h"
#include "Reloj.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmCuadreRemesa.h"
#include "frmEnvioZelv.h"
#include "frmZVI.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

QLineEdit* caja(QWidget* padre, const char* nombre)
{
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nombre));
    // Paths, payer and totals are set from code; the clerk can select and copy them but not type
    // in them.
    t->setReadOnly(true);
    return t;
}

/// A click or Home leaves the caret beside a section's digits, where a typed
/// digit would be refused as a longer number: the section under the caret is
/// selected instead, so that the clerk's digits replace it.
class TecleoFecha : public QObject {
public:
    // The date edit is the parent, so the filter is deleted with it and nobody has to keep the
    // pointer.
    explicit TecleoFecha(QDateEdit* fecha) : QObject(fecha), m_fecha(fecha)
    {
        fecha->installEventFilter(this);
        // Clicks land on the inner line edit, not on the date edit, so it needs the filter as
        // well.
        if (QLineEdit* caja = fecha->findChild<QLineEdit*>())
            caja->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == m_fecha && evento->type() == QEvent::KeyPress && m_fecha->sectionCount() > 0) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            // The keypad flag is masked out so that Home and End on the numeric keypad work too.
            // With Shift or Ctrl held the keys keep their usual meaning.
            if ((tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                && (tecla->key() == Qt::Key_Home || tecla->key() == Qt::Key_End)) {
                // With dd/MM/yyyy there are three sections: Home takes index 0, the day, and End
                // takes index 2, the year.
                const int indice = tecla->key() == Qt::Key_Home ? 0 : m_fecha->sectionCount() - 1;
                m_fecha->setCurrentSectionIndex(indice);
                m_fecha->setSelectedSection(m_fecha->sectionAt(indice));
                // The key is swallowed here; passed on, it would move the caret and undo the
                // selection just made.
                return true;
            }
        } else if (objeto != m_fecha && evento->type() == QEvent::MouseButtonRelease) {
            const auto* caja = static_cast<QLineEdit*>(objeto);
            // A selection already there, such as one made by dragging, is left as the clerk made
            // it.
            if (!caja->hasSelectedText() && m_fecha->currentSection() != QDateTimeEdit::NoSection)
                m_fecha->setSelectedSection(m_fecha->currentSection());
        }
        return false;
    }

private:
    QDateEdit* m_fecha;
};

QDateEdit* fecha(QWidget* padre, const char* nombre)
{
    auto* d = new QDateEdit(padre);
    d->setObjectName(QString::fromLatin1(nombre));
    d->setCalendarPopup(true);
    new TecleoFecha(d);
    return d;
}

/// A send page address that may be opened: http or https with a host.
bool direccionWeb(const QString& url)
{
    // A file path or a text without a scheme is refused here, since its scheme is neither of the
    // two.
    const QUrl u(url, QUrl::TolerantMode);
    const QString esquema = u.scheme().toLower();
    return u.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
           && !u.host().isEmpty();
}

} // namespace

// Builds the controls first and connects the signals at the end, so the initial states set on the
// way trigger no handler. The data comes later, in Form_Load, when the signals are already live.
FrmExportacion::FrmExportacion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("FrmExportacion"));
    setWindowTitle(LoadResString(11265));

    TxtRutaExport = caja(this, "TxtRutaExport");
    CmdBuscarFichero = new QPushButton(QStringLiteral("..."), this);
    CmdBuscarFichero->setObjectName(QStringLiteral("CmdBuscarFichero"));
    CmdBuscarFichero->setToolTip(QStringLiteral("Seleccionar Fichero"));
    CmdBuscarFichero->setAutoDefault(false);
    // The width follows the font: room for four dots plus 24 pixels, for a button that shows
    // three.
    CmdBuscarFichero->setFixedWidth(CmdBuscarFichero->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
    TxtRutaHist = caja(this, "TxtRutaHist");
    auto* rutas = new QGridLayout;
    rutas->addWidget(etiqueta(this, "LblRutaExport", QStringLiteral("Ruta Exportación:")), 0, 0);
    rutas->addWidget(TxtRutaExport, 0, 1);
    rutas->addWidget(CmdBuscarFichero, 0, 2);
    rutas->addWidget(etiqueta(this, "LblRutaHist", QStringLiteral("Ruta Histórico:")), 1, 0);
    rutas->addWidget(TxtRutaHist, 1, 1, 1, 2);

    auto* FraProducto = new QGroupBox(LoadResString(10032), this);
    FraProducto->setObjectName(QStringLiteral("FraProducto"));
    optPendienteEnvio = new QRadioButton(QStringLiteral("Pendiente de Envío"), FraProducto);
    optPendienteEnvio->setObjectName(QStringLiteral("optPendienteEnvio"));
    optPendienteEnvio->setChecked(true);
    optPorFecha = new QRadioButton(QStringLiteral("Por fecha de Envío"), FraProducto);
    optPorFecha->setObjectName(QStringLiteral("optPorFecha"));
    dtpFechaEnvio = fecha(FraProducto, "dtpFechaEnvio");
    // Matches the option checked at the start; optPorFecha_Click enables the date and
    // optPendienteEnvio_Click disables it again.
    dtpFechaEnvio->setEnabled(false);
    auto* producto = new QGridLayout(FraProducto);
    producto->addWidget(optPendienteEnvio, 0, 0);
    producto->addWidget(optPorFecha, 1, 0);
    producto->addWidget(dtpFechaEnvio, 1, 1);

    auto* fraCuenta = new QGroupBox(LoadResString(10037), this);
    fraCuenta->setObjectName(QStringLiteral("fraCuenta"));
    txtOrdenante = caja(fraCuenta, "txtOrdenante");
    cmbCuentas = new QComboBox(fraCuenta);
    cmbCuentas->setObjectName(QStringLiteral("cmbCuentas"));
    auto* cuenta = new QGridLayout(fraCuenta);
    cuenta->addWidget(txtOrdenante, 0, 0, 1, 2);
    cuenta->addWidget(etiqueta(fraCuenta, "Label25", QStringLiteral("Cuenta")), 1, 0);
    cuenta->addWidget(cmbCuentas, 1, 1);
    cuenta->setColumnStretch(1, 1);

    SprRemesas = new fpSpread(this);
    SprRemesas->setObjectName(QStringLiteral("SprRemesas"));
    SprRemesas->setMaxCols(6);
    // A click selects that row alone, Ctrl+click adds or removes one.
    SprRemesas->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
    SprRemesas->SetText(1, 0, LoadResString(10032));
    SprRemesas->SetText(2, 0, QStringLiteral("Descripción"));
    SprRemesas->SetText(3, 0, QStringLiteral("Importe"));
    SprRemesas->SetText(5, 0, QStringLiteral("Importe activos"));
    SprRemesas->SetText(6, 0, QStringLiteral("Documentos"));
    SprRemesas->setColWidth(1, 30);
    SprRemesas->setColWidth(2, 40);
    SprRemesas->setColWidth(3, 17);
    SprRemesas->setColWidth(5, 17);
    SprRemesas->setColWidth(6, 12);
    // The hidden column holds the identifier of each remittance. The generation passes it to the
    // export and recargarSeleccion finds the rows again by it, so it must stay filled though
    // nobody sees it.
    SprRemesas->setColHidden(4, true);
    SprRemesas->setMinimumSize(900, 200);

    auto* fraTotales = new QGroupBox(this);
    fraTotales->setObjectName(QStringLiteral("fraTotales"));
    TxtTalones = caja(fraTotales, "TxtTalones");
    TxtImporteActivos = caja(fraTotales, "TxtImporteActivos");
    for (QLineEdit* t : {TxtTalones, TxtImporteActivos})
        t->setAlignment(Qt::AlignRight);
    auto* totales = new QGridLayout(fraTotales);
    totales->addWidget(etiqueta(fraTotales, "LblOrdenes", LoadResString(10725)), 0, 0);
    totales->addWidget(TxtTalones, 0, 1);
    totales->addWidget(etiqueta(fraTotales, "LblImporte", LoadResString(10726)), 1, 0);
    totales->addWidget(TxtImporteActivos, 1, 1);

    dtpFecha = fecha(this, "dtpFecha");
    ChkExportarImagenes = new QCheckBox(QStringLiteral("Exportar Imágenes"), this);
    ChkExportarImagenes->setObjectName(QStringLiteral("ChkExportarImagenes"));
    auto* proceso = new QGridLayout;
    proceso->addWidget(etiqueta(this, "LblFechaProceso", QStringLiteral("Fecha Proceso")), 0, 0);
    proceso->addWidget(dtpFecha, 0, 1);
    proceso->addWidget(ChkExportarImagenes, 1, 0, 1, 2);

    txtIncidencias = new QPlainTextEdit(this);
    txtIncidencias->setObjectName(QStringLiteral("txtIncidencias"));
    txtIncidencias->setReadOnly(true);
    txtIncidencias->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtIncidencias->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtIncidencias->setMinimumHeight(txtIncidencias->fontMetrics().lineSpacing() * 6);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    cmdImprimir = new QPushButton(LoadResString(10760), this);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    CmdGenera = new QPushButton(LoadResString(10730), this);
    CmdGenera->setObjectName(QStringLiteral("CmdGenera"));
    // Stays disabled until there is an account: Form_Load and the account list's signal enable it
    // when the text is not empty.
    CmdGenera->setEnabled(false);
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setEnabled(false);
    CmdSalir = new QPushButton(LoadResString(10509), this);
    CmdSalir->setObjectName(QStringLiteral("CmdSalir"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in another control could set
    // one off. Without this a stray Enter might start a generation or close the window.
    for (QPushButton* b : {cmdImprimir, CmdGenera, cmdCancelar, CmdSalir})
        b->setAutoDefault(false);
    SinEspacio::en(CmdGenera);
    SinEspacio::en(CmdSalir);

    // These three are filled by Form_Load with the character filter's conversions and counts, but
    // they are hidden and placed in no layout.
    cboCaracteres = new QComboBox(this);
    cboCaracteres->setObjectName(QStringLiteral("cboCaracteres"));
    lblConversion = etiqueta(this, "lblConversion", QString());
    lblInvalidos = etiqueta(this, "lblInvalidos", QString());
    for (QWidget* oculto : {static_cast<QWidget*>(cboCaracteres), static_cast<QWidget*>(lblConversion),
                            static_cast<QWidget*>(lblInvalidos)})
        oculto->hide();

    auto* opciones = new QHBoxLayout;
    opciones->addWidget(FraProducto);
    opciones->addWidget(fraCuenta, 1);
    auto* pie = new QHBoxLayout;
    pie->addWidget(fraTotales);
    pie->addStretch();
    pie->addLayout(proceso);
    auto* botones = new QHBoxLayout;
    botones->addWidget(cmdImprimir);
    botones->addStretch();
    botones->addWidget(CmdGenera);
    botones->addWidget(cmdCancelar);
    botones->addWidget(CmdSalir);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(rutas);
    todo->addLayout(opciones);
    todo->addWidget(SprRemesas, 1);
    todo->addLayout(pie);
    todo->addWidget(txtIncidencias);
    todo->addWidget(ProgressBar1);
    todo->addLayout(botones);

    // clicked, unlike toggled, is sent for the clerk's clicks and not for a setChecked from code,
    // so changing an option from code does not read the list again.
    Ventanas::conectar(optPendienteEnvio, &QRadioButton::clicked, this, &FrmExportacion::optPendienteEnvio_Click);
    Ventanas::conectar(optPorFecha, &QRadioButton::clicked, this, &FrmExportacion::optPorFecha_Click);
    Ventanas::conectar(dtpFechaEnvio, &QDateEdit::dateChanged, this, [this] {
        // Form_Load sets this date with the signal already connected. Pending sends are the option
        // checked then, so this test avoids a second reading of the list.
        if (optPorFecha->isChecked())
            CargarSpreadRemesas();
    });
    Ventanas::conectar(SprRemesas, &fpSpread::Click, this, &FrmExportacion::SprRemesas_Click);
    Ventanas::conectar(cmbCuentas, &QComboBox::currentTextChanged, this,
                       [this](const QString& texto) { CmdGenera->setEnabled(!texto.isEmpty()); });
    Ventanas::conectar(CmdBuscarFichero, &QPushButton::clicked, this, &FrmExportacion::CmdBuscarFichero_Click);
    Ventanas::conectar(ChkExportarImagenes, &QCheckBox::clicked, this, &FrmExportacion::ChkExportarImagenes_Click);
    Ventanas::conectar(CmdGenera, &QPushButton::clicked, this, &FrmExportacion::CmdGenera_Click);
    Ventanas::conectar(cmdImprimir, &QPushButton::clicked, this, &FrmExportacion::cmdImprimir_Click);
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, &FrmExportacion::cmdCancelar_Click);
    Ventanas::conectar(CmdSalir, &QPushButton::clicked, this, [this] { close(); });
}

void FrmExportacion::abrir(QWidget* padre)
{
    // The window lives on the stack: its controls and choices end when the modal loop returns, and
    // the next opening starts from the defaults.
    FrmExportacion ventana(padre);
    if (ventana.Form_Load())
        Ventanas::modal(ventana);
}

bool FrmExportacion::Form_Load()
{
    PunteroEspera puntero;
    CargarSpreadRemesas();
    TxtRutaExport->setText(gstrDirExportacion);
    // False while the default folder stands, true once the clerk has picked a file in
    // CmdBuscarFichero_Click. It is handed to the export together with the path, so the two must
    // change together.
    blnCambiarNb = false;
    TxtRutaHist->setText(gstrDirHistorico);
    dtpFecha->setDate(Reloj::hoy());
    dtpFechaEnvio->setDate(Reloj::hoy());
    txtOrdenante->setText(COrdenantesCtrl().GetDescOrdenante(gstrIdOrdenante));
    COrdenantesCtrl().Carga_combo_cuentas_ordenantes(cmbCuentas);
    if (cmbCuentas->count() > 0)
        cmbCuentas->setCurrentIndex(0);
    CmdGenera->setEnabled(!cmbCuentas->currentText().isEmpty());

    // Without the character filter there is nothing to export with: abrir gets false and the
    // window is not shown.
    if (!Tools::blnCargarFiltroCaracteres(m_filtro))
        return false;
    // The text shown is the conversion's code; its ansi value travels as the item's data.
    for (const FiltroCaracteres::Conversion& c : m_filtro.conversiones())
        cboCaracteres->addItem(QString::number(c.codigo), int(c.ansi));
    lblConversion->setText(QString::number(m_filtro.conversiones().size()));
    lblInvalidos->setText(QString::number(m_filtro.invalidos().size()));

    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    // Qt reads mm as minutes and MM as months, so dd/mm/yyyy must become dd/MM/yyyy before it is
    // used as a display format.
    formato.replace(QLatin1Char('m'), QLatin1Char('M'));
    dtpFecha->setDisplayFormat(formato);
    dtpFechaEnvio->setDisplayFormat(formato);
    ProgressBar1->setValue(0);

    const QString imagenes = ClassRegistry()
                                 .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                           QStringLiteral("ExportaImagenes"))
                                 .toString()
                                 .trimmed();
    // A missing value, "0" or a text that is no number leaves the box unticked; "1" ticks it.
    // setChecked does not send clicked, so the setting just read is not written back.
    ChkExportarImagenes->setChecked(!imagenes.isEmpty() && imagenes.toInt() != 0);

    adjustSize();
    Globals::CentrarFormulario(this);
    return true;
}

// The list. --------------------------------------------------------------------------------------

void FrmExportacion::CargarSpreadRemesas()
{
    try {
        if (optPorFecha->isChecked())
            CRemesasCtrl().LoadSpreadRemesasExportacion(this, SprRemesas, QStringLiteral("Por fecha"),
                                                        CExportImport::textoFecha(dtpFechaEnvio->date()),
                                                        QStringLiteral("-"), false);
        else
            CRemesasCtrl().LoadSpreadRemesasExportacion(this, SprRemesas, QStringLiteral("Pdte. Envío"), QString(),
                                                        QStringLiteral("-"), true);
    } catch (const Failure& f) {
        // The failure ends in this message and is not passed on, so Form_Load and the reload after
        // an export carry on with whatever the list holds.
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(), vb::vbCritical, windowTitle(),
                     this);
    }
    ajustarColumnas();
}

void FrmExportacion::ajustarColumnas()
{
    // Types and descriptions are shown whole where the window has room.
    for (int c : {1, 2, 3, 5, 6}) {
        // The fpSpread calls count columns from 1 and the table's width calls from 0, hence c - 1.
        // The present width is the floor: at 120 pixels, contents of 90 go back to 120, while
        // contents of 200 widen it to 200, which is then the floor of the next call. Column 4 is
        // left out because it is hidden.
        const int diseno = SprRemesas->columnWidth(c - 1);
        SprRemesas->resizeColumnToContents(c - 1);
        if (SprRemesas->columnWidth(c - 1) < diseno)
            SprRemesas->setColumnWidth(c - 1, diseno);
    }
}

void FrmExportacion::optPendienteEnvio_Click()
{
    dtpFechaEnvio->setEnabled(false);
    CargarSpreadRemesas();
    ProgressBar1->setValue(0);
}

void FrmExportacion::optPorFecha_Click()
{
    dtpFechaEnvio->setEnabled(true);
    CargarSpreadRemesas();
    ProgressBar1->setValue(0);
    // Only the first of the day's sends starts selected.
    if (SprRemesas->MaxRows() > 0) {
        // Row 0 is the heading, so 1 is the first remittance. setRow chooses the row on which
        // setSelModeSelected acts and has to come first.
        SprRemesas->setRow(1);
        SprRemesas->setSelModeSelected(true);
    }
}

void FrmExportacion::SprRemesas_Click(int col, int row)
{
    // A click on the heading row sorts by its column; column 0 is not one of the list's data
    // columns and is passed over.
    if (row == 0 && col > 0) {
        qint32 c = col;
        Globals::OrdenarSpread(SprRemesas, c, false);
    }
    // A full bar left by the last export would look like the state of the new choice, so a click
    // on the list empties it.
    ProgressBar1->setValue(0);
}

// Options. ------------------------------------------------------------------------------------------

void FrmExportacion::CmdBuscarFichero_Click()
{
    const QList<int> seleccion = SprRemesas->SelectedRows();
    // The name proposed comes from the first selected row, even when several are selected. With
    // nothing selected, or a description that leaves no valid name, the proposal is "*.csb", which
    // is recognised below as no choice.
    const QString descripcion =
        seleccion.isEmpty() ? QString() : Globals::strNombreFicheroValido(SprRemesas->GetText(2, seleccion.first()));
    const QString propuesto = (descripcion.isEmpty() ? QStringLiteral("*") : descripcion) + QStringLiteral(".csb");
    QString carpeta = TxtRutaExport->text().trimmed();
    // The box may hold a folder, a file picked before, or nothing. A folder is used as it is,
    // /envios/a.csb is cut to /envios, and an empty box falls back to the program's folder.
    if (carpeta.isEmpty())
        carpeta = Tools::strCarpetaPrograma();
    else if (!QFileInfo(carpeta).isDir())
        carpeta = QFileInfo(carpeta).absolutePath();

    // An existing file is asked about once, by the export itself.
    const QString elegido =
        MsgBox::SaveFileName(QStringLiteral("Seleccionar Fichero"), QDir(carpeta).filePath(propuesto),
                             QStringLiteral("CSB (*.csb)"), this, MsgBox::SinConfirmarSobrescritura);
    // A cancelled dialog, or the wildcard kept as the name, keeps the
    // default folder and naming.
    if (!elegido.isEmpty() && QFileInfo(elegido).fileName() != QLatin1String("*.csb")) {
        TxtRutaExport->setText(elegido);
        blnCambiarNb = true;
    } else {
        // This also drops a file picked earlier: cancelling the dialog takes the box back to the
        // default folder.
        TxtRutaExport->setText(gstrDirExportacion);
        blnCambiarNb = false;
    }
    ProgressBar1->setValue(0);
}

void FrmExportacion::ChkExportarImagenes_Click()
{
    // Saved at each click, so the next opening starts with the same choice. If saving fails the
    // tick stays, and the generation still goes by it because it reads the box and not the
    // registry.
    if (!ClassRegistry().CreateKeyValue(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                        QStringLiteral("ExportaImagenes"),
                                        ChkExportarImagenes->isChecked() ? QStringLiteral("1") : QStringLiteral("0")))
        MsgBox::Show(QStringLiteral("No se pudo guardar la opción de exportar imágenes."), vb::vbExclamation,
                     windowTitle(), this);
}

void FrmExportacion::cmdImprimir_Click()
{
    if (SprRemesas->MaxRows() == 0)
        return;
    PunteroEspera puntero;
    // The same two texts choose the list in CargarSpreadRemesas, so the report is asked for with
    // the filter seen on the screen.
    if (optPorFecha->isChecked())
        CInformes(this).InfRemesasEnvio(QStringLiteral("Por fecha"), CExportImport::textoFecha(dtpFechaEnvio->date()));
    else
        CInformes(this).InfRemesasEnvio(QStringLiteral("Pdte. Envío"), QString());
}

void FrmExportacion::cmdCancelar_Click()
{
    // Only clears the flag and stops nothing by itself. The click gets here during an export
    // because procesarEventos lets events through.
    gblnContinuarExportacion = false;
}

void FrmExportacion::keyPressEvent(QKeyEvent* event)
{
    // While a send is written only Cancel answers.
    if (m_generando)
        return;
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}

void FrmExportacion::closeEvent(QCloseEvent* event)
{
    // The export works on this window's controls, and abrir destroys the window once its modal
    // loop ends, so a close request is refused until the run is over.
    if (m_generando) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmExportacion::reject()
{
    // Esc or code can end a dialog through here as well, so it needs the same guard as closeEvent.
    if (!m_generando)
        QDialog::reject();
}

// The generation. ---------------------------------------------------------------------------------

FrmExportacion::Generando::Generando(FrmExportacion& v) : m_v(v)
{
    m_v.m_generando = true;
    // Only direct children are visited, since disabling a group box disables what it holds.
    // dtpFechaEnvio thus keeps its own state inside FraProducto and comes back as it was.
    for (QWidget* w : m_v.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Cancel, the incidents and the bar stay usable during the run. Controls already disabled
        // are skipped so that the destructor does not enable something that was off before; labels
        // take no input.
        if (w == m_v.cmdCancelar || w == m_v.txtIncidencias || w == m_v.ProgressBar1 || !w->isEnabled()
            || qobject_cast<QLabel*>(w))
            continue;
        w->setEnabled(false);
        m_desactivados << w;
    }
    m_v.cmdCancelar->setEnabled(true);
    // The control that had the focus has probably just been disabled, so the keyboard is given to
    // Cancel.
    m_v.cmdCancelar->setFocus();
}

FrmExportacion::Generando::~Generando()
{
    // Gives back just what the constructor took away. An entry that has become null is passed
    // over.
    for (QWidget* w : std::as_const(m_desactivados))
        if (w)
            w->setEnabled(true);
    // This runs on an exception too, so a failed export does not leave the window locked with
    // m_generando set.
    m_v.cmdCancelar->setEnabled(false);
    m_v.m_generando = false;
}

void FrmExportacion::CmdGenera_Click()
{
    // A second click while one runs (let through for Cancel) runs nothing.
    if (m_generando)
        return;
    // Generar's key leaves the focus in the process date: a day still being
    // typed ("2", another digit may follow) is shown but not yet its value.
    dtpFecha->interpretText();
    // Every way out, the error path included, gives the idle count back.
    PausaInactividad pausa(frmZVI::Instancia());
    PunteroEspera puntero;
    ProgressBar1->setValue(0);
    txtIncidencias->clear();
    try {
        QList<ComprobacionEnvio::Fila> seleccion;
        QStringList ids;
        for (int r : SprRemesas->SelectedRows()) {
            // The order of the columns must match the order of the fields of Fila, because they
            // are filled by position.
            seleccion << ComprobacionEnvio::Fila{SprRemesas->GetText(1, r), SprRemesas->GetText(2, r),
                                                 SprRemesas->GetText(3, r), SprRemesas->GetText(4, r),
                                                 SprRemesas->GetText(5, r)};
            ids << SprRemesas->GetText(4, r);
        }
        // The sends the clerk knew of are those of this moment, before the
        // checks, the balance dialog and the export's own recovery.
        CExportImport motor(static_cast<ControlesExportacion*>(this), &m_filtro);
        motor.anotarEnviosConocidos(ids);
        // Passed to the checks, which call it to put the balance question to the clerk. It runs
        // while comprobar is still on the stack, so the captured objects are alive.
        const auto cuadre = [&](const ComprobacionEnvio::Fila& fila, const QString& importeRemesa,
                                const QString& importeDocumentos) {
            // A previous answer never stands for this remittance's.
            strCuadreRemesa.clear();
            // Compared as plain texts, shown as every grid shows an amount.
            frmCuadreRemesa dialogo(fila.Descripcion, FormatoPantalla::importe(Importe::leerSuma(importeRemesa)),
                                    FormatoPantalla::importe(Importe::leerSuma(importeDocumentos)), this);
            // The wait pointer is lifted while the clerk answers and put back for the rest of the
            // checks.
            puntero.restaurar();
            Ventanas::modal(dialogo);
            puntero.esperar();
            strCuadreRemesa = dialogo.strCuadreRemesa();
            if (strCuadreRemesa == QLatin1String("AUTOMATICO"))
                return ComprobacionEnvio::Cuadre::Automatico;
            if (strCuadreRemesa == QLatin1String("NOCUADRAR"))
                return ComprobacionEnvio::Cuadre::NoCuadrar;
            // Any other text, an empty one included, counts as Revisar, so a remittance is
            // balanced or let through only on an explicit answer.
            return ComprobacionEnvio::Cuadre::Revisar;
        };
        const ComprobacionEnvio::Resultado comprobado =
            ComprobacionEnvio().comprobar(Reloj::hoy(), dtpFecha->date(), seleccion, cuadre);
        // A rejection ends the run before the export is called. One with an empty text ends it
        // without a message box.
        if (comprobado.rechazo) {
            puntero.restaurar();
            if (!comprobado.rechazo->texto.isEmpty())
                MsgBox::Show(comprobado.rechazo->texto, comprobado.rechazo->icono, comprobado.rechazo->titulo, this);
            return;
        }

        Coleccion mColordenante;
        mColordenante.Add(gstrIdOrdenante, QStringLiteral("IdOrdenante"));
        mColordenante.Add(cmbCuentas->currentText(), QStringLiteral("IdCuenta"));
        txtIncidencias->setPlainText(LoadResString(10734) + kCrLf + kCrLf);
        // Declared outside the block because the guard has to end, and the controls come back,
        // before the outcome is shown and the list is read again.
        std::optional<CExportImport::TotalesExportacion> totales;
        bool detenida = false;
        {
            // Only Cancel answers while the events are let through.
            Generando generando(*this);
            // Lets the window be drawn with its controls disabled before the long call begins.
            QCoreApplication::processEvents();
            totales = motor.Exportacion_global(mColordenante, comprobado.strRemesas,
                                               CExportImport::textoFecha(dtpFecha->date()), TxtRutaExport->text(),
                                               blnCambiarNb, comprobado.lngContSumaTalones,
                                               ChkExportarImagenes->isChecked());
            detenida = motor.detenidaPorEnvioPendiente();
        }
        // The remittances sent have left the main window's lists behind this one.
        if (frmZVI* principal = frmZVI::Instancia())
            principal->RefrescarVista();

        // Built from the box's present text, which the export may have changed through
        // mostrarRutas. The sending question is asked only when this exact sentence is among the
        // incidents, so a change in its wording here or where it is written would silence the
        // question.
        const QString completo = LoadResString(10737) + QStringLiteral(" en ") + kCrLf + QLatin1Char('\'')
                                 + TxtRutaExport->text() + QLatin1Char('\'') + kCrLf;
        // The text control gives its lines back ending in a bare \n, while the sentence was built
        // with \r\n. Without the replacement the two would not match, as the sentence has line
        // breaks inside.
        if (txtIncidencias->toPlainText().replace(QLatin1Char('\n'), kCrLf).contains(completo)) {
            // The idle count runs again while the question is open, as it waits for the clerk, and
            // is paused once more for what remains.
            pausa.reanudar();
            puntero.restaurar();
            preguntarEnvio();
            pausa.detener();
            puntero.esperar();
        }
        // Looked at before the totals, so a run stopped by a pending send shows its own message
        // whatever the export returned.
        if (detenida) {
            // Nothing was gathered: it says why nothing was written.
            txtIncidencias->setPlainText(LoadResString(11514));
        } else if (!totales) {
            txtIncidencias->setPlainText(LoadResString(10734));
        } else if (totales->cancelada) {
            // Nothing was kept: no figures of a send.
            TxtTalones->clear();
            TxtImporteActivos->clear();
        } else {
            TxtTalones->setText(Regional::actual().formatear(double(totales->Talones), QStringLiteral("###,###")));
            TxtImporteActivos->setText(totales->Importe.formato(QStringLiteral("###,###.00")));
            // With nothing selected, recargarSeleccion collects no identifiers and the list comes
            // back unselected. In the other outcomes the selection is kept, so the clerk can try
            // again.
            SprRemesas->ClearSelection();
        }
        recargarSeleccion();
        strCuadreRemesa.clear();
        cmdCancelar->setEnabled(false);
    } catch (const Failure& f) {
        // If the export threw, the guard has already been unwound, so the window answers again
        // before the message box opens.
        cmdCancelar->setEnabled(false);
        puntero.restaurar();
        MsgBox::Show(QStringLiteral("Error ") + QString::number(f.number()) + QStringLiteral(": ") + f.description(),
                     vb::vbOKOnly, QString(), this);
        // A failed send may stay recorded, its remittances in the history.
        recargarSeleccion();
    }
}

void FrmExportacion::recargarSeleccion()
{
    // The list read again keeps what the clerk had selected and nothing
    // more: a pending list all selected again would mix the types left.
    QSet<QString> elegidas;
    // Identifiers are kept instead of row numbers because the new list may be shorter or in
    // another order. If rows 2 and 5 held 17 and 23 and 17 is gone, only 23 is selected, in
    // whatever row it now is. They must be read before the list is loaded.
    for (int r : SprRemesas->SelectedRows())
        elegidas.insert(SprRemesas->GetText(4, r));
    CargarSpreadRemesas();
    // Loading may leave rows selected of its own accord, so the selection starts from nothing
    // before the kept rows are added.
    SprRemesas->ClearSelection();
    for (int r = 1; r <= SprRemesas->MaxRows(); ++r)
        if (elegidas.contains(SprRemesas->GetText(4, r))) {
            SprRemesas->setRow(r);
            SprRemesas->setSelModeSelected(true);
        }
}

void FrmExportacion::preguntarEnvio()
{
    frmEnvioZelv dialogo(this);
    Ventanas::modal(dialogo);
    strEleccion = dialogo.strEleccion();
    // Only a choice of 1 opens the page; an empty or non-numeric answer converts to 0 and does
    // nothing. The choice is set back to "0" afterwards so that it is not taken for a new answer.
    if (strEleccion.toInt() == 1) {
        AbrirPaginaEnvio();
        strEleccion = QStringLiteral("0");
    }
}

void FrmExportacion::AbrirPaginaEnvio()
{
    // The path is joined with an ampersand, so the configured address has to carry a query
    // already: one ending in p?x=1 becomes p?x=1&ruta= and the path. Each check below shows its
    // message and returns, and the file already exported stays as it is.
    const QString base = gstrURLEnvio.trimmed();
    if (base.isEmpty()) {
        MsgBox::Show(QStringLiteral("Falta información, revise el fichero INI."), vb::vbInformation, windowTitle(),
                     this);
        return;
    }
    // The path goes as a parameter, its Windows-1252 bytes percent-encoded.
    const QString url = base + QStringLiteral("&ruta=") + Globals::strURLEncode(TxtRutaExport->text());
    // The check is made on the finished address, path included, because that is what will be
    // opened.
    if (!direccionWeb(url)) {
        MsgBox::Show(LoadResString(11481), vb::vbInformation, windowTitle(), this);
        return;
    }
    if (!Globals::blnConectadoInternet()) {
        MsgBox::Show(QStringLiteral("No se ha podido mostrar la página."), vb::vbInformation, LoadResString(11388),
                     this);
        return;
    }
    if (!Globals::blnAbrirURL(url))
        MsgBox::Show(QStringLiteral("No se ha podido mostrar la página."), vb::vbInformation, windowTitle(), this);
}

// What the export engine reaches. ---------------------------------------------------------------------

void FrmExportacion::mostrarRutas(const QString& strFicheroExport, const QString& strFicheroHistorico)
{
    // CmdGenera_Click reads this box again after the export, for the completion sentence, and
    // AbrirPaginaEnvio sends its text as the path, so it must name the file really written.
    TxtRutaExport->setText(strFicheroExport);
    TxtRutaHist->setText(strFicheroHistorico);
}

QDate FrmExportacion::fechaProceso() const
{
    // The date cannot be changed by the clerk during a run, since the guard disables dtpFecha, so
    // repeated calls agree.
    return dtpFecha->date();
}

void FrmExportacion::agregarIncidencias(const QString& texto)
{
    // insertPlainText writes at the caret and replaces a selection. The clerk can click in this
    // box during a run, so the caret is taken to the end first. No line break is added: the text
    // must bring its own.
    txtIncidencias->moveCursor(QTextCursor::End);
    txtIncidencias->insertPlainText(texto);
    txtIncidencias->verticalScrollBar()->setValue(txtIncidencias->verticalScrollBar()->maximum());
}

void FrmExportacion::fijarProgreso(int valor)
{
    // The bar runs from 0 to 1000, so 500 is half. QProgressBar ignores a value outside that range
    // and keeps the last one.
    ProgressBar1->setValue(valor);
}

void FrmExportacion::procesarEventos()
{
    // Handlers run here while the export is still on the stack. This is what lets Cancel work, and
    // also why the other controls are disabled and m_generando is checked: a second generation
    // could otherwise begin inside the first.
    QCoreApplication::processEvents();
}
