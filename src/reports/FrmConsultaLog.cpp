/*
 * Runs the import log window as a cascade: the constructor fills the day combo, choosing a day
 * fills the run combo, and choosing a run fills the grid. CLogCtrl loads and deletes, CInformes
 * prints, and both are created afresh for each call. The window keeps no copy of the selection, so
 * the handlers read it back from the combos' text. Deleting and printing stay disabled until a run
 * has shown lines, and are disabled again after a deletion. A Failure raised on the way is caught
 * in the handler and ends as a message box.
 */
#include "FrmConsultaLog.h"

#include "AyudasSpread.h"
#include "CInformes.h"
#include "CLogCtrl.h"
#include "Failure.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "TextoNumerico.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmConsultaLog::FrmConsultaLog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmConsultaLog"));
    setWindowTitle(LoadResString(10761));

    fraControles = new QGroupBox(this);
    fraControles->setObjectName(QStringLiteral("fraControles"));
    lblFecha = new QLabel(LoadResString(10757), fraControles);
    lblFecha->setObjectName(QStringLiteral("lblFecha"));
    cboFecha = new QComboBox(fraControles);
    cboFecha->setObjectName(QStringLiteral("cboFecha"));
    cboFecha->setMinimumWidth(110);
    lblOrden = new QLabel(LoadResString(10758), fraControles);
    lblOrden->setObjectName(QStringLiteral("lblOrden"));
    cboOrden = new QComboBox(fraControles);
    cboOrden->setObjectName(QStringLiteral("cboOrden"));
    cboOrden->setMinimumWidth(60);
    cmdEliminar = new QPushButton(LoadResString(10759), fraControles);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    cmdImprimir = new QPushButton(LoadResString(10760), fraControles);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    CmdSalir = new QPushButton(LoadResString(10509), fraControles);
    CmdSalir->setObjectName(QStringLiteral("CmdSalir"));
    // Qt makes the buttons of a dialog auto-default, so Enter pressed in a combo could click one
    // of them, even the delete button. Turning it off prevents that.
    for (QPushButton* b : {cmdEliminar, cmdImprimir, CmdSalir}) {
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }
    cmdEliminar->setEnabled(false);
    cmdImprimir->setEnabled(false);
    auto* controles = new QGridLayout(fraControles);
    controles->addWidget(lblFecha, 0, 0);
    controles->addWidget(cboFecha, 0, 1);
    controles->addWidget(lblOrden, 1, 0);
    controles->addWidget(cboOrden, 1, 1, Qt::AlignLeft);
    controles->setColumnStretch(2, 1);
    controles->addWidget(cmdEliminar, 0, 3);
    controles->addWidget(cmdImprimir, 1, 3);
    controles->addWidget(CmdSalir, 2, 3);

    sprImporLog = new fpSpread(this);
    sprImporLog->setObjectName(QStringLiteral("sprImporLog"));
    sprImporLog->setMaxCols(6);
    const int cabeceras[6] = {10640, 10010, 11315, 10811, 10590, 10042};
    const double anchos[6] = {16, 13, 30, 13, 12, 34};
    // Row 0 is the header and grid columns count from 1, so column c takes element c - 1 of both
    // arrays: column 4 gets caption 10811 and width 13.
    for (int c = 1; c <= 6; ++c) {
        sprImporLog->SetText(c, 0, LoadResString(cabeceras[c - 1]));
        sprImporLog->setColWidth(c, anchos[c - 1]);
    }
    // "Fecha Vto." sorts by date, whatever the run's day-month order.
    sprImporLog->setCol(4);
    // Row -1 stands for the whole column, so the type set here also holds for the lines loaded
    // later, although the grid starts with no rows.
    sprImporLog->setRow(-1);
    sprImporLog->setCellType(CellType::Date);
    const QString formato = gstrFormatoFecha.toLower();
    // The first two letters of the format decide the order: "mm/dd/yyyy" gives MMDDYY,
    // "yyyy-mm-dd" gives YYMMDD, and whatever else, such as "dd/mm/yyyy", gives DDMMYY.
    sprImporLog->setTypeDateFormat(formato.startsWith(QLatin1String("mm"))   ? DateFormat::MMDDYY
                                   : formato.startsWith(QLatin1String("yy")) ? DateFormat::YYMMDD
                                                                             : DateFormat::DDMMYY);
    // at(0) needs a character to read, so an empty separator leaves the cell type's own one in
    // place.
    if (!gstrSeparadorFecha.isEmpty())
        sprImporLog->setTypeDateSeparator(gstrSeparadorFecha.at(0));
    sprImporLog->setCol(5);
    sprImporLog->setRow(-1);
    sprImporLog->setCellType(CellType::Float);
    sprImporLog->setTypeFloatDecimalPlaces(2);
    sprImporLog->setTypeFloatDecimalChar(TextoNumerico::separadorDecimal().at(0));
    const QString miles = Tools::strSeparadorMiles();
    // Without a thousands separator a null character is passed, because at(0) on an empty string
    // is out of range.
    sprImporLog->setTypeFloatSepChar(miles.isEmpty() ? QChar() : miles.at(0));
    sprImporLog->setTypeFloatMin(-99999999.99);
    sprImporLog->setTypeFloatMax(99999999.99);
    sprImporLog->setTypeHAlign(HAlign::Right);
    sprImporLog->setMaxRows(0);
    sprImporLog->setMinimumSize(900, 350);

    auto* todo = new QVBoxLayout(this);
    todo->addWidget(fraControles);
    todo->addWidget(sprImporLog, 1);

    // activated is emitted only when the user picks an entry. Code that changes a combo's index
    // must call the handler itself, as cboFecha_Click does.
    Ventanas::conectar(cboFecha, &QComboBox::activated, this, &FrmConsultaLog::cboFecha_Click);
    Ventanas::conectar(cboOrden, &QComboBox::activated, this, &FrmConsultaLog::cboOrden_Click);
    Ventanas::conectar(sprImporLog, &fpSpread::Click, this, &FrmConsultaLog::sprImporLog_Click);
    Ventanas::conectar(cmdEliminar, &QPushButton::clicked, this, &FrmConsultaLog::cmdEliminar_Click);
    Ventanas::conectar(cmdImprimir, &QPushButton::clicked, this, &FrmConsultaLog::cmdImprimir_Click);
    Ventanas::conectar(CmdSalir, &QPushButton::clicked, this, [this] { reject(); });

    // The Failure is caught here so that the constructor completes and the window can still open
    // after a failed load.
    try {
        CLogCtrl().LoadComboFechaImp(cboFecha);
    } catch (const Failure& f) {
        fallo(10767, f);
    }
    adjustSize();
}

void FrmConsultaLog::fallo(int texto, const Failure& f)
{
    // The number is joined directly to the resource text, so that text must bring any space wanted
    // before it.
    MsgBox::Show(LoadResString(texto) + QString::number(f.number()) + QLatin1Char(' ') + f.description(),
                 vb::vbExclamation, LoadResString(10761), this);
}

qint32 FrmConsultaLog::orden() const
{
    // Deleting and printing take the run from here, as the whole part of the trimmed text;
    // cboOrden_Click converts the text itself.
    return qint32(Tools::vntParteEntera(cboOrden->currentText().trimmed(), TextoNumerico::separadorDecimal()));
}

// Sets the lock on the block from header row 0 to the last row. The row count is read at the call,
// so rows added afterwards need another call. Block mode is ended at the close, or later property
// settings would still act on the whole block.
void FrmConsultaLog::bloquear(bool on)
{
    sprImporLog->setBlockMode(true);
    sprImporLog->setCol(1);
    sprImporLog->setRow(0);
    sprImporLog->setCol2(sprImporLog->MaxCols());
    sprImporLog->setRow2(sprImporLog->MaxRows());
    sprImporLog->setLock(on);
    sprImporLog->setBlockMode(false);
}

void FrmConsultaLog::cboFecha_Click()
{
    if (cboFecha->currentIndex() < 0)
        return;
    try {
        // Declared inside the try, so its destructor has run before the catch block opens a
        // message box.
        PunteroEspera espera;
        // The old lines and runs go before the load, so that a day without runs, or a failed load,
        // does not leave another day's data on show.
        sprImporLog->setMaxRows(0);
        cboOrden->clear();
        CLogCtrl().LoadComboOrdenImp(cboOrden, cboFecha->currentText());
        if (cboOrden->count() > 0) {
            cboOrden->setCurrentIndex(0);
            // Setting the index from code does not emit activated, so the first run's lines are
            // loaded by a direct call.
            cboOrden_Click();
        }
    } catch (const Failure& f) {
        // This box shows the source instead of the number and uses the critical icon, which is why
        // it does not go through fallo.
        MsgBox::Show(QStringLiteral("Error actualización combo Orden de importaciones: \n") + f.source()
                         + QLatin1Char(' ') + f.description(),
                     vb::vbCritical, QStringLiteral("Consulta Log Importaciones"), this);
    }
}

void FrmConsultaLog::cboOrden_Click()
{
    try {
        PunteroEspera espera;
        bloquear(false);
        CLogCtrl().LoadLineasImp(sprImporLog, cboFecha->currentText(),
                                 qint32(cboOrden->currentText().trimmed().toLongLong()));
        // The lock follows the load because bloquear must see the new row count to cover the lines
        // just added.
        bloquear(true);
        if (sprImporLog->MaxRows() > 0) {
            cmdEliminar->setEnabled(true);
            cmdImprimir->setEnabled(true);
        }
    } catch (const Failure& f) {
        fallo(10763, f);
    }
}

void FrmConsultaLog::sprImporLog_Click(int col, int row)
{
    // Only a click on header row 0 sorts; clicks on a line or on the row header column 0 are
    // ignored.
    if (row != 0 || col < 1)
        return;
    qint32 c = col;
    Globals::OrdenarSpread(sprImporLog, c, false);
}

void FrmConsultaLog::cmdEliminar_Click()
{
    const QString pregunta = LoadResString(10764) + cboFecha->currentText() + LoadResString(10765)
                             + cboOrden->currentText() + QLatin1Char('?');
    // The second button, No, is the default, so pressing Enter at once deletes nothing.
    if (MsgBox::Show(pregunta, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, LoadResString(10761), this)
        != vb::vbYes)
        return;
    try {
        // The window changes only when DeleteLog returns true. The days are then read again, since
        // the deleted run may have been the last one of its day.
        if (CLogCtrl().DeleteLog(cboFecha->currentText(), orden())) {
            CLogCtrl().LoadComboFechaImp(cboFecha);
            sprImporLog->setMaxRows(0);
            cmdEliminar->setEnabled(false);
            cmdImprimir->setEnabled(false);
        }
    } catch (const Failure& f) {
        fallo(10766, f);
    }
}

void FrmConsultaLog::cmdImprimir_Click()
{
    // The report needs both a day and a run, so a blank in either combo ends the request without a
    // message.
    if (cboFecha->currentText().trimmed().isEmpty() || cboOrden->currentText().trimmed().isEmpty())
        return;
    ImprimirLog();
}

void FrmConsultaLog::ImprimirLog()
{
    try {
        PunteroEspera espera;
        // The result is ignored because InfLogImportaciones returns false even after a successful
        // print; a failure arrives as a Failure.
        CInformes(this).InfLogImportaciones(cboFecha->currentText().trimmed(), qint16(orden()));
    } catch (const Failure& f) {
        fallo(10768, f);
    }
}

void FrmConsultaLog::keyPressEvent(QKeyEvent* event)
{
    // A key that teclaVentana reports as handled stops here; the others get QDialog's own
    // treatment.
    if (!TeclasVentana::teclaVentana(this, event, false))
        QDialog::keyPressEvent(event);
}
