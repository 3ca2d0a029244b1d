/*
 * Lists the send files recorded for one remittance and opens a chosen one in a modal preview. The
 * constructor builds the controls and loads the list once; choosing a criterion only sets the date
 * boxes, and the refresh button loads again. A load fills the grid through CHistoricosCtrl, locks
 * it, colours the rows by the state of their file and decides whether the accept button is
 * enabled. Double click, Return in the grid and the accept button all end in AbrirArchivo, which
 * hands a new dialog to a reader function shared by the whole process.
 */
#include "FrmHistorico.h"

#include "AnchoColumnas.h"
#include "AyudasSpread.h"
#include "CHistoricosCtrl.h"
#include "CodigosTecla.h"
#include "Failure.h"
#include "FrmDetalleHistorico.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "Reloj.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The function-local static is built on first use, so the preview can be installed at any moment
// of the start-up, and every window reads the same one.
FrmHistorico::VistaPrevia& vistaPrevia()
{
    static FrmHistorico::VistaPrevia v;
    return v;
}

// Qt reads "m" as minutes and "M" as months, so "dd/mm/yyyy" has to become "dd/MM/yyyy". The date
// boxes and the texts CargarLista passes on both use this result, which keeps them in the same
// form.
QString formatoPicker()
{
    QString f = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    return f.replace(QLatin1Char('m'), QLatin1Char('M'));
}

} // namespace

QColor FrmHistorico::colorSinEnvio()
{
    // A dark orange, apart from the plain red of a missing file. The rows and the legend both take
    // it from here, so they cannot differ.
    return QColor(0xC0, 0x60, 0x00);
}

void FrmHistorico::fijarVistaPrevia(VistaPrevia vista)
{
    vistaPrevia() = std::move(vista);
}

bool FrmHistorico::hayVistaPrevia()
{
    return bool(vistaPrevia());
}

// dblRemesa is set before the body because the load at the end of the constructor already reads
// it.
FrmHistorico::FrmHistorico(double remesa, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dblRemesa(remesa)
{
    setObjectName(QStringLiteral("FrmHistorico"));
    setWindowTitle(LoadResString(10561));

    sprHistorico = new fpSpread(this);
    sprHistorico->setObjectName(QStringLiteral("sprHistorico"));
    sprHistorico->setMaxCols(2);
    sprHistorico->SetText(1, 0, LoadResString(10562));
    sprHistorico->SetText(2, 0, LoadResString(10563));
    sprHistorico->setColWidth(1, 42);
    sprHistorico->setColWidth(2, 18);
    sprHistorico->setOperationMode(fpSpread::OperationMode::SingleSelect);
    sprHistorico->setMinimumSize(520, 200);

    lblSinArchivo = new QLabel(QStringLiteral("En rojo, los envíos cuyo archivo no se encuentra."), this);
    lblSinArchivo->setObjectName(QStringLiteral("lblSinArchivo"));
    lblSinArchivo->setStyleSheet(QStringLiteral("color: red;"));
    lblSinArchivo->setVisible(false);
    // A send marked may have had its send file named before it went: the
    // legend says no more than that.
    lblSinEnvio = new QLabel(LoadResString(11580), this);
    lblSinEnvio->setObjectName(QStringLiteral("lblSinEnvio"));
    lblSinEnvio->setStyleSheet(QStringLiteral("color: %1;").arg(colorSinEnvio().name()));
    lblSinEnvio->setVisible(false);

    FraParam = new QGroupBox(LoadResString(10564), this);
    FraParam->setObjectName(QStringLiteral("FraParam"));
    OptCriterio[0] = new QRadioButton(LoadResString(10565), FraParam);
    OptCriterio[1] = new QRadioButton(LoadResString(10566), FraParam);
    for (int i = 0; i < 2; ++i)
        OptCriterio[i]->setObjectName(QStringLiteral("OptCriterio(%1)").arg(i));
    OptCriterio[0]->setChecked(true);
    dtpFechaIni = new QDateEdit(Reloj::hoy(), FraParam);
    dtpFechaIni->setObjectName(QStringLiteral("dtpFechaIni"));
    dtpFechaFin = new QDateEdit(Reloj::hoy(), FraParam);
    dtpFechaFin->setObjectName(QStringLiteral("dtpFechaFin"));
    for (QDateEdit* d : {dtpFechaIni, dtpFechaFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(formatoPicker());
        d->setEnabled(false); // "all" is chosen at load
    }
    LblAnd = new QLabel(LoadResString(10567), FraParam);
    LblAnd->setObjectName(QStringLiteral("LblAnd"));
    cmdActualizar = new QPushButton(QStringLiteral("Actualizar &datos..."), FraParam);
    cmdActualizar->setObjectName(QStringLiteral("cmdActualizar"));
    cmdActualizar->setFlat(true);
    // The filter lets this window see the mouse enter and leave the button without a button class
    // of its own.
    cmdActualizar->installEventFilter(this);
    auto* param = new QGridLayout(FraParam);
    param->addWidget(OptCriterio[0], 0, 0, 1, 4);
    param->addWidget(OptCriterio[1], 1, 0);
    param->addWidget(dtpFechaIni, 1, 1);
    param->addWidget(LblAnd, 1, 2);
    param->addWidget(dtpFechaFin, 1, 3);
    param->addWidget(cmdActualizar, 2, 3);

    cmdAceptar = new QPushButton(LoadResString(10001), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setEnabled(false);
    cmdCancelar = new QPushButton(LoadResString(10002), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    for (QPushButton* b : {cmdActualizar, cmdAceptar, cmdCancelar}) {
        // QDialog makes its push buttons auto-default, and Return would then press one of them;
        // here Return in the grid has to open the active row.
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(sprHistorico, 1);
    todo->addWidget(lblSinArchivo);
    todo->addWidget(lblSinEnvio);
    todo->addWidget(FraParam);
    todo->addLayout(botones);

    // Each lambda keeps its own copy of i, so the handler gets 0 for the whole list and 1 for the
    // range of days.
    for (int i = 0; i < 2; ++i)
        Ventanas::conectar(OptCriterio[i], &QRadioButton::clicked, this, [this, i] { OptCriterio_Click(i); });
    Ventanas::conectar(cmdActualizar, &QPushButton::clicked, this, &FrmHistorico::cmdActualizar_Click);
    Ventanas::conectar(sprHistorico, &fpSpread::Click, this, &FrmHistorico::sprHistorico_Click);
    Ventanas::conectar(sprHistorico, &fpSpread::DblClick, this, [this](int, int row) { AbrirArchivo(row); });
    Ventanas::conectar(sprHistorico, &fpSpread::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode != CodigosTecla::vbKeyReturn)
            return;
        // keyCode is a reference, so the zero goes back to the grid and Return is no longer there
        // when this handler ends.
        keyCode = 0;
        AbrirArchivo(sprHistorico->ActiveRow());
    });
    Ventanas::conectar(cmdAceptar, &QPushButton::clicked, this,
                       [this] { AbrirArchivo(sprHistorico->ActiveRow()); });
    Ventanas::conectar(cmdCancelar, &QPushButton::clicked, this, [this] { reject(); });

    // Load: a failure here only leaves the pointer as it was.
    try {
        PunteroEspera espera;
        sprHistorico->setMaxRows(0);
        CargarLista();
    } catch (const Failure&) {
    }
    adjustSize();
}

void FrmHistorico::OptCriterio_Click(int index)
{
    // Going back to the whole list puts both days at today. The grid is not loaded here: it keeps
    // its rows until the refresh button is pressed.
    if (index == 0) {
        dtpFechaIni->setDate(Reloj::hoy());
        dtpFechaFin->setDate(Reloj::hoy());
    }
    dtpFechaIni->setEnabled(index == 1);
    dtpFechaFin->setEnabled(index == 1);
}

void FrmHistorico::cmdActualizar_Click()
{
    sprHistorico->setFocus();
    try {
        // The wait pointer object is destroyed as the exception leaves the try block, so it is
        // gone before the message box opens.
        PunteroEspera espera;
        CargarLista();
    } catch (const Failure& f) {
        MsgBox::Show(LoadResString(10770) + QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                     vb::vbExclamation, LoadResString(10561), this);
    }
}

// A Failure from the load goes up to the caller: the constructor swallows it, the refresh button
// shows it.
void FrmHistorico::CargarLista()
{
    if (OptCriterio[1]->isChecked()) {
        // An inverted range is refused before the grid is touched, so the earlier rows stay. Equal
        // days pass and give a range of one day.
        if (dtpFechaIni->date() > dtpFechaFin->date()) {
            MsgBox::Show(LoadResString(10769), vb::vbExclamation, LoadResString(10561), this);
            return;
        }
        const QString formato = formatoPicker();
        CHistoricosCtrl().LoadSpreadHistorico(sprHistorico, dblRemesa, dtpFechaIni->date().toString(formato),
                                              dtpFechaFin->date().toString(formato));
    } else {
        // Null strings in place of the two days mean that the list has no date limit.
        CHistoricosCtrl().LoadSpreadHistorico(sprHistorico, dblRemesa, QString(), QString());
    }
    // Locks the whole grid as one block, header included: with 2 columns and 5 rows it runs from
    // column 1, row 0 to column 2, row 5. Block mode must end before marcarSinArchivo, which
    // colours cell by cell with the same row and column properties.
    sprHistorico->setBlockMode(true);
    sprHistorico->setCol(1);
    sprHistorico->setRow(0);
    sprHistorico->setCol2(sprHistorico->MaxCols());
    sprHistorico->setRow2(sprHistorico->MaxRows());
    sprHistorico->setLock(true);
    sprHistorico->setBlockMode(false);
    marcarSinArchivo();
    habilitarAceptar();
    Globals::AjustarColumnasSpread(sprHistorico, {1, 2});
}

void FrmHistorico::marcarSinArchivo()
{
    bool alguno = false;
    bool sinEnvio = false;
    for (int r = 1; r <= sprHistorico->MaxRows(); ++r) {
        const QString archivo = sprHistorico->GetText(1, r).trimmed();
        // A send recorded whose send file never got its name weighs more
        // than a copy gone since.
        const QString actual = CHistoricosCtrl::rutaActual(archivo);
        // Both the recorded name and the path rutaActual gives for it are tested, the second only
        // when it differs from the first.
        const bool noEnviado =
            CHistoricosCtrl::sinFicheroEnvio(archivo) || (actual != archivo && CHistoricosCtrl::sinFicheroEnvio(actual));
        // The two marks exclude each other: a row without a send file is orange even if its path
        // does not exist either. A blank name is not taken as a missing file.
        const bool falta = !noEnviado && !archivo.isEmpty() && !QFileInfo::exists(actual);
        alguno = alguno || falta;
        sinEnvio = sinEnvio || noEnviado;
        for (int c = 1; c <= sprHistorico->MaxCols(); ++c) {
            sprHistorico->setCol(c);
            sprHistorico->setRow(r);
            // Unmarked rows are written too, with an invalid QColor, since a colour may remain
            // from the load before.
            sprHistorico->setForeColor(noEnviado ? colorSinEnvio() : falta ? QColor(Qt::red) : QColor());
        }
    }
    lblSinArchivo->setVisible(alguno);
    lblSinEnvio->setVisible(sinEnvio);
}

void FrmHistorico::habilitarAceptar()
{
    cmdAceptar->setEnabled(sprHistorico->MaxRows() > 0 && hayVistaPrevia());
}

void FrmHistorico::sprHistorico_Click(int col, int row)
{
    // Row 0 is the header: a click there sorts by that column instead of choosing a send, and does
    // nothing on an empty list.
    if (row == 0) {
        if (sprHistorico->MaxRows() > 0) {
            qint32 c = col;
            Globals::OrdenarSpread(sprHistorico, c, false);
        }
        return;
    }
    habilitarAceptar();
}

void FrmHistorico::AbrirArchivo(int row)
{
    // The callers pass the row as they get it, so it is checked here: with 3 rows, 0 (the header)
    // and 4 are both ignored.
    if (!hayVistaPrevia() || sprHistorico->MaxRows() < 1 || row < 1 || row > sprHistorico->MaxRows())
        return;
    const QString archivo = sprHistorico->GetText(1, row);
    if (archivo.trimmed().isEmpty())
        return;
    FrmDetalleHistorico vista(this);
    // The box shows the path as it was recorded, while the reader below gets the one from
    // rutaActual.
    vista.txtArchivo->setText(archivo);
    // The inner block ends the wait pointer before the preview opens; otherwise it would last as
    // long as the modal window.
    bool leido = false;
    {
        PunteroEspera espera;
        leido = vistaPrevia()(vista, CHistoricosCtrl::rutaActual(archivo));
    }
    if (leido)
        Ventanas::modal(vista);
}

bool FrmHistorico::eventFilter(QObject* watched, QEvent* event)
{
    // The flat button shows its border while the mouse is over it.
    if (watched == cmdActualizar && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        cmdActualizar->setFlat(event->type() == QEvent::Leave);
    // The event is only watched, so it still goes on to the button.
    return QDialog::eventFilter(watched, event);
}

void FrmHistorico::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}
