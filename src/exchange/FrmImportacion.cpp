/*
 * Lets the user pick a file and, in global mode, a product and a remittance, then has
 * CExportImport import or preview it. The constructor builds and wires the controls; Form_Load
 * must follow, since it applies TipoImportacion, loads the character filter and shows the parts
 * the mode needs. Text changes enable the buttons and clear the last report. During an import the
 * engine gets this window as its ControlesImportacion, and incidents and counters come back
 * through those methods. Closing rebuilds the main window's tree, with m_sinReconstruir preventing
 * a second rebuild or one on Esc.
 */
#include "FrmImportacion.h"

#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "CExportImport.h"
#include "CRemesasCtrl.h"
#include "ControlInactividad.h"
#include "Failure.h"
#include "FrmDetalleHistorico.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds a report figure that starts at "0", the same text reiniciarInforme puts back. The minimum
// width keeps the columns from moving as the numbers grow.
QLabel* contador(QWidget* padre, const char* nombre)
{
    auto* l = new QLabel(QStringLiteral("0"), padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    l->setMinimumWidth(70);
    return l;
}

QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto, const QString& ayuda = QString())
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter in a
    // text field could press one of them.
    b->setAutoDefault(false);
    if (!ayuda.isEmpty())
        b->setToolTip(ayuda);
    SinEspacio::en(b);
    return b;
}

// The parent decides the group: Qt makes radio buttons with the same parent exclusive. The two
// modes and the four products therefore need separate frames, or choosing a product would clear
// the mode.
QRadioButton* opcion(QWidget* padre, const char* nombre, const QString& texto)
{
    auto* o = new QRadioButton(texto, padre);
    o->setObjectName(QString::fromLatin1(nombre));
    return o;
}

/// The main window's idle count stops while an import runs and starts again
/// from nothing afterwards, only when a limit is configured.
class SinInactividad {
public:
    // The timer stays null when there is no main window or it has no inactivity control. The
    // counter is cleared in that case too.
    SinInactividad()
    {
        if (frmZVI* p = frmZVI::Instancia(); p && p->inactividad())
            m_timer = p->inactividad()->TmrInactividad();
        if (m_timer)
            m_timer->stop();
        glngContadorInactividad = 0;
    }
    // With glngMinutosInactividad at 0 nothing is restarted. Otherwise the timer resumes with the
    // interval it already had, and the counter is cleared again so the time spent importing
    // doesn't count as idle.
    ~SinInactividad()
    {
        if (glngMinutosInactividad > 0) {
            if (m_timer)
                m_timer->start();
            glngContadorInactividad = 0;
        }
    }
    // A copy would restart the timer when it was destroyed, while the import guarded by the first
    // object might still be running.
    SinInactividad(const SinInactividad&) = delete;
    SinInactividad& operator=(const SinInactividad&) = delete;

private:
    QTimer* m_timer = nullptr;
};

} // namespace

// Only builds the window. The mode stays at option 0 until Form_Load applies `tipo`, so the window
// isn't ready to show after construction alone.
FrmImportacion::FrmImportacion(quint8 tipo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), TipoImportacion(tipo)
{
    setObjectName(QStringLiteral("FrmImportacion"));
    setWindowTitle(LoadResString(11263));

    LblFichero = etiqueta(this, "LblFichero", LoadResString(10689));
    TxtFichero = new QLineEdit(this);
    TxtFichero->setObjectName(QStringLiteral("TxtFichero"));
    TxtFichero->setMinimumWidth(380);
    CmdBuscarFichero = boton(this, "CmdBuscarFichero", QStringLiteral("..."), QStringLiteral("Seleccionar Fichero"));
    CmdBuscarFichero->setFixedWidth(32);

    FraImportacion = new QGroupBox(LoadResString(10690), this);
    FraImportacion->setObjectName(QStringLiteral("FraImportacion"));
    optImportacion[0] = opcion(FraImportacion, "optImportacion0", LoadResString(10691));
    optImportacion[1] = opcion(FraImportacion, "optImportacion1", LoadResString(10692));
    optImportacion[0]->setChecked(true);
    auto* filaModo = new QHBoxLayout(FraImportacion);
    filaModo->addWidget(optImportacion[0]);
    filaModo->addWidget(optImportacion[1]);
    // The mode pair is hidden but still in use: global() reads it, and Form_Load sets it from
    // TipoImportacion.
    FraImportacion->hide();

    FraProducto = new QGroupBox(LoadResString(10032), this);
    FraProducto->setObjectName(QStringLiteral("FraProducto"));
    optOtrasEntMenor = opcion(FraProducto, "optOtrasEntMenor", LoadResString(11273));
    OptOtrasEntMayor = opcion(FraProducto, "OptOtrasEntMayor", LoadResString(11274));
    optZelvMenor = opcion(FraProducto, "optZelvMenor", LoadResString(11204));
    optZelvMayor = opcion(FraProducto, "optZelvMayor", LoadResString(11205));
    optOtrasEntMenor->setChecked(true);
    auto* productos = new QGridLayout(FraProducto);
    productos->addWidget(optOtrasEntMenor, 0, 0);
    productos->addWidget(OptOtrasEntMayor, 0, 1);
    productos->addWidget(optZelvMenor, 1, 0);
    productos->addWidget(optZelvMayor, 1, 1);
    // Hidden until MostrarControlesImportacion shows it for the global mode.
    FraProducto->hide();

    FraRemesa = new QFrame(this);
    FraRemesa->setObjectName(QStringLiteral("FraRemesa"));
    LblRemesa = etiqueta(FraRemesa, "LblRemesa", LoadResString(10640));
    txtNombreRemesa = new QLineEdit(FraRemesa);
    // The object name differs from the field's because txtRemesa is already a method of the class,
    // and C++ doesn't allow a data member with the same name.
    txtNombreRemesa->setObjectName(QStringLiteral("txtRemesa"));
    // The limit also applies to setText, so a longer description taken from the list is cut to its
    // first 50 characters.
    txtNombreRemesa->setMaxLength(50);
    cmdBuscarRemesa = boton(FraRemesa, "cmdBuscarRemesa", QStringLiteral("..."), QStringLiteral("Seleccionar Remesa"));
    cmdBuscarRemesa->setFixedWidth(32);
    auto* filaRemesa = new QHBoxLayout(FraRemesa);
    filaRemesa->setContentsMargins(0, 0, 0, 0);
    filaRemesa->addWidget(LblRemesa);
    filaRemesa->addWidget(txtNombreRemesa, 1);
    filaRemesa->addWidget(cmdBuscarRemesa);

    // GridRemesasImportacion: type, description, declared amount, id, active sum.
    SprRemesas = new fpSpread(this);
    SprRemesas->setObjectName(QStringLiteral("SprRemesas"));
    SprRemesas->setMaxCols(5);
    const char* cabeceras[5] = {"Tipo", "Descripción", "Importe", "IdRemesa", "Importe Documentos"};
    // Row 0 is the heading row and spread columns count from 1, hence c - 1 into the array: column
    // 3 takes cabeceras[2], "Importe". The texts go through fromUtf8 because "Descripción" isn't
    // ASCII.
    for (int c = 1; c <= 5; ++c)
        SprRemesas->SetText(c, 0, QString::fromUtf8(cabeceras[c - 1]));
    SprRemesas->setColWidth(1, 10);
    SprRemesas->setColWidth(2, 30);
    SprRemesas->setColWidth(3, 14);
    SprRemesas->setColWidth(5, 16);
    // The id column is hidden, not removed, so the columns after it keep their numbers; the active
    // sum is still column 5.
    SprRemesas->setColHidden(4, true);
    SprRemesas->setOperationMode(fpSpread::OperationMode::SingleSelect);
    SprRemesas->setMaxRows(0);
    SprRemesas->setMinimumHeight(200);
    SprRemesas->hide();
    cmdAddRemesa = boton(this, "cmdAddRemesa", QStringLiteral("     S&eleccionar"));
    cmdCancelar = boton(this, "cmdCancelar", QStringLiteral("&Cancelar"));
    cmdAddRemesa->hide();
    cmdCancelar->hide();

    txtIncidencias = new QPlainTextEdit(this);
    txtIncidencias->setObjectName(QStringLiteral("txtIncidencias"));
    txtIncidencias->setReadOnly(true);
    txtIncidencias->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtIncidencias->setMinimumHeight(200);
    // Must come after txtIncidencias is created, because fijarIncidencias writes to the widget as
    // well as to m_incidencias.
    fijarIncidencias(QStringLiteral("Incidencias\r\n"));

    fraInforme = new QGroupBox(this);
    fraInforme->setObjectName(QStringLiteral("fraInforme"));
    LblOrdenantes = etiqueta(fraInforme, "LblOrdenantes", LoadResString(10696));
    LblClientes = etiqueta(fraInforme, "LblClientes", QStringLiteral("Clientes"));
    LblTalones = etiqueta(fraInforme, "LblTalones", QStringLiteral("Talones"));
    LblImportados = etiqueta(fraInforme, "LblImportados", LoadResString(10693));
    LblRepetidos = etiqueta(fraInforme, "LblRepetidos", LoadResString(10694));
    Label1 = etiqueta(fraInforme, "Label1", LoadResString(10695));
    for (QLabel* l : {LblImportados, LblRepetidos, Label1})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblOrdenanteImp = contador(fraInforme, "LblOrdenanteImp");
    LblOrdenanteRepetido = contador(fraInforme, "LblOrdenanteRepetido");
    LblOrdenanteError = contador(fraInforme, "LblOrdenanteError");
    LblClientesImp = contador(fraInforme, "LblClientesImp");
    LblClientesRepetidos = contador(fraInforme, "LblClientesRepetidos");
    LblClientesErroneos = contador(fraInforme, "LblClientesErroneos");
    LblTalonesImp = contador(fraInforme, "LblTalonesImp");
    LblTalonesRepe = contador(fraInforme, "LblTalonesRepe");
    LblTalonesErroneas = contador(fraInforme, "LblTalonesErroneas");
    auto* tabla = new QGridLayout(fraInforme);
    tabla->addWidget(LblImportados, 0, 1);
    tabla->addWidget(LblRepetidos, 0, 2);
    tabla->addWidget(Label1, 0, 3);
    // One row per kind of record: its name, imported, repeated and wrong. They are placed at f + 1
    // because grid row 0 holds the headings; LblTalonesRepe, at [2][2], lands in row 3, column 2.
    QLabel* filas[3][4] = {{LblOrdenantes, LblOrdenanteImp, LblOrdenanteRepetido, LblOrdenanteError},
                           {LblClientes, LblClientesImp, LblClientesRepetidos, LblClientesErroneos},
                           {LblTalones, LblTalonesImp, LblTalonesRepe, LblTalonesErroneas}};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 4; ++c)
            tabla->addWidget(filas[f][c], f + 1, c);

    cmdAceptar = boton(this, "cmdAceptar", LoadResString(10790));
    cmdPreview = boton(this, "cmdPreview", LoadResString(10698), QStringLiteral("Visualizar Contenido Fichero"));
    CmdSalir = boton(this, "CmdSalir", LoadResString(10509));
    // There is no file yet. TxtFichero_Change or txtRemesa_Change enables both buttons once the
    // fields needed are filled.
    cmdAceptar->setEnabled(false);
    cmdPreview->setEnabled(false);

    auto* filaFichero = new QHBoxLayout;
    filaFichero->addWidget(LblFichero);
    filaFichero->addWidget(TxtFichero, 1);
    filaFichero->addWidget(CmdBuscarFichero);
    auto* botonesLista = new QHBoxLayout;
    botonesLista->addStretch();
    botonesLista->addWidget(cmdAddRemesa);
    botonesLista->addWidget(cmdCancelar);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdPreview);
    botones->addWidget(CmdSalir);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(filaFichero);
    todo->addWidget(FraImportacion);
    todo->addWidget(FraProducto);
    todo->addWidget(FraRemesa);
    // The list and the incident box have the same stretch, and mostrarLista shows one at a time. A
    // hidden widget takes no room in a layout, so each fills the space the other leaves.
    todo->addWidget(SprRemesas, 1);
    todo->addLayout(botonesLista);
    todo->addWidget(txtIncidencias, 1);
    todo->addWidget(fraInforme);
    todo->addLayout(botones);

    // textChanged also fires on setText, so a path from the file dialog or a name from the list
    // goes through the same enabling and report reset as typed text.
    Ventanas::conectar(TxtFichero, &QLineEdit::textChanged, this, [this] { TxtFichero_Change(); });
    Ventanas::conectar(txtNombreRemesa, &QLineEdit::textChanged, this, [this] { txtRemesa_Change(); });
    Ventanas::conectar(CmdBuscarFichero, &QPushButton::clicked, this, [this] { CmdBuscarFichero_Click(); });
    Ventanas::conectar(cmdBuscarRemesa, &QPushButton::clicked, this, [this] { cmdBuscarRemesa_Click(); });
    // clicked, unlike toggled, isn't emitted by setChecked, so selecting a product in code doesn't
    // query the remittances. A user's click reloads the list for the new product, even while the
    // list is hidden.
    for (QRadioButton* o : {optOtrasEntMenor, OptOtrasEntMayor, optZelvMenor, optZelvMayor})
        Ventanas::conectar(o, &QRadioButton::clicked, this, [this] { CargarSpreadRemesasImportacion(); });
    Ventanas::conectar(SprRemesas, &fpSpread::Click, this, &FrmImportacion::SprRemesas_Click);
    Ventanas::conectar(cmdAddRemesa, &QPushButton::clicked, this, [this] { cmdAddRemesa_Click(); });
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    Ventanas::conectar(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    Ventanas::conectar(CmdSalir, &QPushButton::clicked, this, [this] { CmdSalir_Click(); });
}

// Call it once per window: the threshold is appended to the product texts already there, so a
// second call would show it twice.
void FrmImportacion::Form_Load()
{
    PunteroEspera espera;
    const QString umbral = QLatin1Char(' ') + gstrImporteTruncable + QStringLiteral(" €");
    for (QRadioButton* o : {optOtrasEntMenor, OptOtrasEntMayor, optZelvMenor, optZelvMayor})
        o->setText(o->text() + umbral);
    // A missing filter doesn't stop the import window; the user is told and the load goes on. The
    // wait pointer is restored first so that it doesn't stay over the message.
    if (!Tools::blnCargarFiltroCaracteres(m_filtro)) {
        espera.restaurar();
        MsgBox::Show(QStringLiteral("No se ha encontrado el fichero de filtro de caracteres, no se aplicará dicho filtro"),
                     vb::vbInformation, windowTitle(), this);
    }
    // Type 1 selects option 1, the beneficiary import; any other value selects option 0, the
    // global one. This must precede MostrarControlesImportacion, which reads the choice through
    // global().
    optImportacion[TipoImportacion == 1 ? 1 : 0]->setChecked(true);
    MostrarControlesImportacion();
    adjustSize();
    Globals::CentrarFormulario(this);
}

// The single test of the mode: true leads to Importacion_global, false to Importacion_Benef.
bool FrmImportacion::global() const { return optImportacion[0]->isChecked(); }

// Remittance, product and the payer and cheque rows belong to the global mode. The client row
// isn't listed here, so it stays visible in both modes.
void FrmImportacion::MostrarControlesImportacion()
{
    const bool si = global();
    for (QWidget* w : std::initializer_list<QWidget*>{FraRemesa, FraProducto, LblOrdenantes, LblOrdenanteImp,
                                                     LblOrdenanteRepetido, LblOrdenanteError, LblTalones,
                                                     LblTalonesImp, LblTalonesRepe, LblTalonesErroneas})
        w->setVisible(si);
}

// Turns the chosen product into the code used both to list remittances and to import. With
// optZelvMayor checked, the first test fails and the second returns "ZVN"; OptOtrasEntMayor needs
// no test, as it is what remains after the other three.
QString FrmImportacion::codigoProducto() const
{
    if (optZelvMenor->isChecked())
        return QStringLiteral("ZVT");
    if (optZelvMayor->isChecked())
        return QStringLiteral("ZVN");
    if (optOtrasEntMenor->isChecked())
        return QStringLiteral("OET");
    return QStringLiteral("OEN");
}

// Enabling and the report. ------------------------------------------------------

void FrmImportacion::habilitar(bool si)
{
    cmdPreview->setEnabled(si);
    cmdAceptar->setEnabled(si);
}

// Clears the incidents and the nine counters, so the figures of an earlier import aren't read as
// belonging to a newly typed file or remittance.
void FrmImportacion::reiniciarInforme()
{
    fijarIncidencias(QStringLiteral("Incidencias"));
    for (QLabel* l : {LblOrdenanteImp, LblOrdenanteRepetido, LblOrdenanteError, LblClientesImp, LblClientesRepetidos,
                      LblClientesErroneos, LblTalonesImp, LblTalonesRepe, LblTalonesErroneas})
        l->setText(QStringLiteral("0"));
}

void FrmImportacion::TxtFichero_Change()
{
    const bool fichero = !TxtFichero->text().trimmed().isEmpty();
    // A remittance is required only while its frame is in use. isHidden() looks at the frame's own
    // state, so it answers correctly even before the window is on screen, when isVisible() would
    // still be false.
    habilitar(!FraRemesa->isHidden() ? fichero && !txtNombreRemesa->text().trimmed().isEmpty() : fichero);
    reiniciarInforme();
}

// Both fields must hold more than blanks: a file with a remittance of "  " leaves the buttons off.
void FrmImportacion::txtRemesa_Change()
{
    habilitar(!TxtFichero->text().trimmed().isEmpty() && !txtNombreRemesa->text().trimmed().isEmpty());
    reiniciarInforme();
}

// The file and the remittance. -----------------------------------------------------

void FrmImportacion::CmdBuscarFichero_Click()
{
    try {
        const QString ruta = MsgBox::OpenFileName(QStringLiteral("Seleccione el fichero a importar"), QStringLiteral("*.*"),
                                                  LoadResString(10784) + QStringLiteral(" (*);;CSB (*.csb)"), this);
        // An empty result leaves the path already in the box untouched.
        if (!ruta.isEmpty())
            TxtFichero->setText(ruta);
    } catch (const Failure& f) {
        MsgBox::Show(QStringLiteral("Error ") + QString::number(f.number()) + QStringLiteral(": ") + f.description(),
                     vb::vbCritical, LoadResString(11067), this);
    }
}

// Swaps the incident box for the remittance list and its two buttons, or back. Each way out of the
// list must call it with false, or the incidents stay hidden.
void FrmImportacion::mostrarLista(bool lista)
{
    txtIncidencias->setVisible(!lista);
    SprRemesas->setVisible(lista);
    cmdAddRemesa->setVisible(lista);
    cmdCancelar->setVisible(lista);
}

void FrmImportacion::cmdBuscarRemesa_Click()
{
    if (global())
        mostrarLista(true);
    // Loads on each press, so the list matches the product selected at that moment.
    CargarSpreadRemesasImportacion();
}

void FrmImportacion::CargarSpreadRemesasImportacion()
{
    try {
        CRemesasCtrl().LoadSpreadRemesasTalones(this, SprRemesas, codigoProducto());
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(), vb::vbCritical, windowTitle(),
                     this);
    }
}

// A click on heading row 0 sorts by that column and resets the colours; a column below 1 is
// ignored there. A click on a data row sets the spread's block to columns 1 and 2 of that row, so
// row 3 gives the block (1,3) to (2,3).
void FrmImportacion::SprRemesas_Click(int col, int row)
{
    if (row == 0) {
        if (col < 1)
            return;
        qint32 c = col;
        Globals::OrdenarSpread(SprRemesas, c, false);
        SprRemesas->setBackColor(Qt::white);
        SprRemesas->setForeColor(Qt::black);
        return;
    }
    if (row < 1)
        return;
    SprRemesas->setRow(row);
    SprRemesas->setRow2(row);
    SprRemesas->setCol(1);
    SprRemesas->setCol2(2);
    SprRemesas->setBlockMode(true);
}

void FrmImportacion::cmdAddRemesa_Click()
{
    const int fila = SprRemesas->ActiveRow();
    // The active row can lie outside the data, for example when the list is empty. The remittance
    // name is then left as it was and the list just closes.
    if (fila > 0 && fila <= SprRemesas->MaxRows())
        txtNombreRemesa->setText(SprRemesas->GetText(2, fila));
    mostrarLista(false);
}

void FrmImportacion::cmdCancelar_Click() { mostrarLista(false); }

// Import and preview. ---------------------------------------------------------------

void FrmImportacion::cmdAceptar_Click()
{
    // These locals are undone in reverse order on leaving: the buttons come back first, then the
    // idle count restarts, and the wait pointer goes last. That also holds when a branch ends in a
    // message.
    PunteroEspera espera;
    SinInactividad pausa;
    mostrarLista(false);
    for (QPushButton* b : {cmdAceptar, cmdPreview, CmdSalir})
        b->setEnabled(false);
    // Usable again on every way out.
    const auto botones = qScopeGuard([this] {
        for (QPushButton* b : {cmdAceptar, cmdPreview, CmdSalir})
            b->setEnabled(true);
    });
    fijarIncidencias(QString());
    const QString ruta = TxtFichero->text().trimmed();
    try {
        if (ruta.isEmpty()) {
            // Nothing to import.
        } else if (!QFileInfo::exists(TxtFichero->text())) {
            espera.restaurar();
            MsgBox::Show(QStringLiteral("No se importará porque el fichero no se ha encontrado en la ubicación indicada"),
                         vb::vbInformation, LoadResString(11069), this);
        } else if (global() && !txtNombreRemesa->text().trimmed().isEmpty()) {
            CExportImport(static_cast<ControlesImportacion*>(this), &m_filtro)
                .Importacion_global(ruta, txtNombreRemesa->text(), codigoProducto());
        } else if (!global()) {
            CExportImport(static_cast<ControlesImportacion*>(this), &m_filtro).Importacion_Benef(ruta);
        } else {
            espera.restaurar();
            MsgBox::Show(LoadResString(11068), vb::vbExclamation, LoadResString(11069), this);
        }
    } catch (const Failure& f) {
        espera.restaurar();
        MsgBox::Show(QStringLiteral("Error ") + QString::number(f.number()) + QStringLiteral(": ") + f.description(),
                     vb::vbOKOnly, QString(), this);
    }
}

// Reads the file through the same Importacion_global call as the import, but gives the engine the
// detail view in place of this window's controls. The view opens only if the read returned true.
void FrmImportacion::cmdPreview_Click()
{
    const QString ruta = TxtFichero->text().trimmed();
    if (ruta.isEmpty() || !QFileInfo::exists(ruta))
        return;
    FrmDetalleHistorico vista(this);
    // The inner block ends before the view is shown, so the wait pointer covers the reading and
    // not the time the user spends looking at the result.
    bool leida = false;
    {
        PunteroEspera espera;
        leida = CExportImport(static_cast<ControlesImportacion*>(nullptr), &m_filtro)
                    .Importacion_global(ruta, txtNombreRemesa->text(), codigoProducto(), &vista, true, !global());
    }
    vista.txtArchivo->setText(TxtFichero->text());
    if (leida)
        Ventanas::modal(vista);
}

// Closing. -------------------------------------------------------------------------

void FrmImportacion::reconstruirArbol()
{
    frmZVI* principal = frmZVI::Instancia();
    auto* arbol = principal ? principal->findChild<TreeView*>(QStringLiteral("tvwDatos")) : nullptr;
    if (!arbol)
        return;
    // The remembered node is found again by its key: an imported remittance
    // shifts the positions.
    const qint32 indice = principal->lngNodeSeleccionado;
    // Positions count from 1, so 0 or one past Count() gives an empty key and no search. If the
    // remembered node is at 5 and the reload puts one before it, its key finds it at 6. The key
    // must be read before RecargarArbol, while the old positions still hold.
    const QString clave = indice >= 1 && indice <= arbol->Count() ? arbol->Key(arbol->NodeAt(indice)) : QString();
    principal->RecargarArbol();
    if (QTreeWidgetItem* n = clave.isEmpty() ? nullptr : arbol->Node(clave))
        principal->lngNodeSeleccionado = principal->IndiceNodo(n);
}

void FrmImportacion::CmdSalir_Click()
{
    reconstruirArbol();
    // close() runs closeEvent before returning, so the flag has to be set first.
    m_sinReconstruir = true; // rebuilt already
    close();
}

// Handles the close box and CmdSalir_Click alike. The flag is cleared after use so that a later
// close of the same window object rebuilds the tree again.
void FrmImportacion::closeEvent(QCloseEvent* event)
{
    if (!m_sinReconstruir)
        reconstruirArbol();
    m_sinReconstruir = false;
    QDialog::closeEvent(event);
}

// The flag is up only while teclaVentana runs, so if that call closes the window on Esc,
// closeEvent leaves the tree alone. Esc is never passed on to QDialog, whose own handling would
// call reject().
void FrmImportacion::keyPressEvent(QKeyEvent* event)
{
    m_sinReconstruir = event->key() == Qt::Key_Escape;
    const bool tomada = TeclasVentana::teclaVentana(this, event, false);
    m_sinReconstruir = false;
    if (!tomada && event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

// ControlesImportacion. ---------------------------------------------------------------

void FrmImportacion::agregarIncidencias(const QString& texto)
{
    // m_incidencias keeps the text as given, line ends included, while the box gets it without
    // "\r": "A\r\n" is stored whole and shown as "A\n". Change the two together. A separate cursor
    // does the insertion, so the user's own cursor isn't used for it.
    m_incidencias += texto;
    QTextCursor fin(txtIncidencias->document());
    fin.movePosition(QTextCursor::End);
    fin.insertText(QString(texto).remove(QLatin1Char('\r')));
}

// Replaces both copies of the report, the stored one and the one shown, where agregarIncidencias
// adds to them.
void FrmImportacion::fijarIncidencias(const QString& texto)
{
    m_incidencias = texto;
    txtIncidencias->setPlainText(QString(texto).remove(QLatin1Char('\r')));
}

QString FrmImportacion::txtRemesa() const { return txtNombreRemesa->text(); }

void FrmImportacion::mostrarContadores(const ContadoresImportacion& c)
{
    const std::pair<QLabel*, qint32> valores[] = {
        {LblOrdenanteImp, c.OrdenanteImp}, {LblOrdenanteRepetido, c.OrdenanteRepetido},
        {LblOrdenanteError, c.OrdenanteError}, {LblClientesImp, c.ClientesImp},
        {LblClientesRepetidos, c.ClientesRepetidos}, {LblClientesErroneos, c.ClientesErroneos},
        {LblTalonesImp, c.TalonesImp}, {LblTalonesErroneas, c.TalonesErroneas}};
    for (const auto& [l, v] : valores)
        l->setText(QString::number(v));
}

// Updates the client row alone, the one row that stays visible in both modes; the payer and cheque
// figures keep their values.
void FrmImportacion::mostrarContadoresClientes(qint32 imp, qint32 repetidos, qint32 erroneos)
{
    LblClientesImp->setText(QString::number(imp));
    LblClientesRepetidos->setText(QString::number(repetidos));
    LblClientesErroneos->setText(QString::number(erroneos));
}
