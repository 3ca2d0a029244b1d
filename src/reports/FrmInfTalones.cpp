/*
 * Gathers the choices of the documents report: remittance type, send state or day, the remittances
 * in a grid and the document states. A change of type, state or active day reloads the grid
 * through CargarRemesasInforme, which then selects all the rows or none according to ChkRemesas.
 * Clicking a row clears that box, so that it does not claim a full selection. Accepting checks the
 * choices with OpcionesInforme and then passes the grid itself to CInformes. Failures are shown in
 * a message box and the window stays open.
 */
#include "FrmInfTalones.h"

#include "AnchoColumnas.h"
#include "AyudasSpread.h"
#include "CInformes.h"
#include "CRemesasCtrl.h"
#include "Failure.h"
#include "MsgBox.h"
#include "OpcionesInforme.h"
#include "PunteroEspera.h"
#include "Reloj.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TeclasVentana.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmInfTalones::FrmInfTalones(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmInfTalones"));
    setWindowTitle(LoadResString(10116));

    LblRemesas = new QLabel(LoadResString(10641), this);
    LblRemesas->setObjectName(QStringLiteral("LblRemesas"));
    QFont negrita = LblRemesas->font();
    negrita.setBold(true);
    LblRemesas->setFont(negrita);
    LblDesc = new QLabel(LoadResString(10642), this);
    LblDesc->setObjectName(QStringLiteral("LblDesc"));
    LblDesc->setWordWrap(true);

    auto* fraTipo = new QGroupBox(LoadResString(11272), this);
    fraTipo->setObjectName(QStringLiteral("fraTipo"));
    // The index of each option is what tipoElegido turns into a type code, so this order must
    // match OpcionesInforme::tipo. Each caption ends with the amount limit and the euro sign.
    const int textos[4] = {11204, 11205, 11273, 11274};
    for (int i = 0; i < 4; ++i) {
        optTipo[i] = new QRadioButton(LoadResString(textos[i]) + QLatin1Char(' ') + gstrImporteTruncable
                                          + QStringLiteral(" €"),
                                      fraTipo);
        optTipo[i]->setObjectName(QStringLiteral("optTipo(%1)").arg(i));
    }
    auto* tipos = new QGridLayout(fraTipo);
    // The screen order differs from the index order: options 2 and 3 go on the upper row, 0 and 1
    // below them.
    tipos->addWidget(optTipo[2], 0, 0);
    tipos->addWidget(optTipo[3], 0, 1);
    tipos->addWidget(optTipo[0], 1, 0);
    tipos->addWidget(optTipo[1], 1, 1);

    // Radio buttons exclude each other within one parent, so this second box lets the send state
    // be chosen apart from the type.
    auto* fraEnvio = new QGroupBox(QStringLiteral("Estado de Envío"), this);
    fraEnvio->setObjectName(QStringLiteral("fraEnvio"));
    optPendienteEnvio = new QRadioButton(QStringLiteral("Pendiente de Envío"), fraEnvio);
    optPendienteEnvio->setObjectName(QStringLiteral("optPendienteEnvio"));
    optPendienteEnvio->setChecked(true);
    optPorFecha = new QRadioButton(QStringLiteral("Por fecha de Envío"), fraEnvio);
    optPorFecha->setObjectName(QStringLiteral("optPorFecha"));
    dtpFechaEnvio = new QDateEdit(Reloj::hoy(), fraEnvio);
    dtpFechaEnvio->setObjectName(QStringLiteral("dtpFechaEnvio"));
    dtpFechaEnvio->setCalendarPopup(true);
    // The format is copied first because replace works in place and would change the global one.
    // Qt needs "M" for months, as "m" means minutes.
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    dtpFechaEnvio->setDisplayFormat(formato.replace(QLatin1Char('m'), QLatin1Char('M')));
    auto* envio = new QGridLayout(fraEnvio);
    envio->addWidget(optPendienteEnvio, 0, 0);
    envio->addWidget(optPorFecha, 1, 0);
    envio->addWidget(dtpFechaEnvio, 1, 1);

    SprRemesas = new fpSpread(this);
    SprRemesas->setObjectName(QStringLiteral("SprRemesas"));
    SprRemesas->setMaxCols(6);
    SprRemesas->setOperationMode(fpSpread::OperationMode::MultiSelect);
    SprRemesas->SetText(2, 0, LoadResString(10116));
    SprRemesas->SetText(3, 0, LoadResString(10556));
    SprRemesas->setColWidth(2, 32.1);
    SprRemesas->setColWidth(3, 15.87);
    // Only columns 2 and 3 are seen, the same two whose width is fitted after each load.
    for (int c : {1, 4, 5, 6})
        SprRemesas->setColHidden(c, true);
    SprRemesas->setMinimumSize(520, 220);

    auto* fraParametros = new QGroupBox(LoadResString(10637), this);
    fraParametros->setObjectName(QStringLiteral("fraParametros"));
    ChkRemesas = new QCheckBox(LoadResString(10643), fraParametros);
    ChkRemesas->setObjectName(QStringLiteral("ChkRemesas"));
    ChkActivos = new QCheckBox(LoadResString(10644), fraParametros);
    ChkActivos->setObjectName(QStringLiteral("ChkActivos"));
    ChkActivos->setChecked(true);
    chkErroneos = new QCheckBox(LoadResString(10795), fraParametros);
    chkErroneos->setObjectName(QStringLiteral("chkErroneos"));
    chkDesactivados = new QCheckBox(LoadResString(10794), fraParametros);
    chkDesactivados->setObjectName(QStringLiteral("chkDesactivados"));
    // The user cannot tick this box, yet its state is still passed to the check and to the report.
    chkDesactivados->setVisible(false);
    auto* parametros = new QHBoxLayout(fraParametros);
    parametros->addWidget(ChkRemesas);
    parametros->addWidget(ChkActivos);
    parametros->addWidget(chkErroneos);
    parametros->addWidget(chkDesactivados);

    CmdAceptar = new QPushButton(LoadResString(10001), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(LoadResString(10002), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    for (QPushButton* b : {CmdAceptar, CmdCancelar}) {
        // No button is made the default either, so QDialog has none to press when Enter comes from
        // another control.
        b->setAutoDefault(false);
        SinEspacio::en(b);
    }

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(fraTipo);
    arriba->addWidget(fraEnvio);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(LblRemesas);
    todo->addWidget(LblDesc);
    todo->addLayout(arriba);
    todo->addWidget(SprRemesas, 1);
    todo->addWidget(fraParametros);
    todo->addLayout(botones);

    // clicked comes from the user and not from setChecked, so the constructor can set options
    // without loading the grid. The handlers go through proteger because an exception must not
    // leave a slot and cross Qt's event loop.
    for (QRadioButton* o : optTipo)
        connect(o, &QRadioButton::clicked, this, [this] { proteger([this] { CargarRemesasInforme(); }); });
    connect(optPendienteEnvio, &QRadioButton::clicked, this, [this] {
        dtpFechaEnvio->setEnabled(false);
        proteger([this] { CargarRemesasInforme(); });
    });
    connect(optPorFecha, &QRadioButton::clicked, this, [this] {
        dtpFechaEnvio->setEnabled(true);
        proteger([this] { CargarRemesasInforme(); });
    });
    connect(dtpFechaEnvio, &QDateEdit::dateChanged, this, [this] {
        // dateChanged also comes when the day is set by code or while another option is chosen,
        // and the day counts only for the search by date.
        if (optPorFecha->isChecked())
            proteger([this] { CargarRemesasInforme(); });
    });
    connect(ChkRemesas, &QCheckBox::clicked, this, [this] { proteger([this] { ChkRemesas_Click(); }); });
    connect(SprRemesas, &fpSpread::Click, this,
            [this](int col, int row) { proteger([this, col, row] { SprRemesas_Click(col, row); }); });
    Ventanas::conectar(CmdAceptar, &QPushButton::clicked, this, &FrmInfTalones::CmdAceptar_Click);
    Ventanas::conectar(CmdCancelar, &QPushButton::clicked, this, [this] { reject(); });

    // "Otras Entidades <=" is chosen at load, which lists its pending remittances.
    optTipo[2]->setChecked(true);
    // setChecked above does not emit clicked, so the first load has to be asked for here.
    proteger([this] { CargarRemesasInforme(); });
    adjustSize();
}

// The grid load and the report both take the type from here, so they work on the same one. With no
// option checked the result is a null string.
QString FrmInfTalones::tipoElegido() const
{
    for (int i = 0; i < 4; ++i)
        if (optTipo[i]->isChecked())
            return OpcionesInforme::tipo(i);
    return QString();
}

// Only Failure is caught; another exception goes through. fn runs before this returns, so it may
// refer to the caller's locals.
void FrmInfTalones::proteger(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Failure& f) {
        MsgBox::Show(QString::number(f.number()) + QLatin1Char(' ') + f.description(), vb::vbCritical, windowTitle(),
                     this);
    }
}

void FrmInfTalones::CargarRemesasInforme()
{
    const QString tipo = tipoElegido();
    // Pending remittances need no day and get a null string. The search by date passes it in ISO
    // form, such as 2026-12-01, whatever format the box shows.
    if (optPendienteEnvio->isChecked())
        CRemesasCtrl().LoadSpreadRemesasExportacion(this, SprRemesas, QStringLiteral("Pdte. Envío"), QString(), tipo,
                                                    false);
    else
        CRemesasCtrl().LoadSpreadRemesasExportacion(this, SprRemesas, QStringLiteral("Por fecha"),
                                                    dtpFechaEnvio->date().toString(Qt::ISODate), tipo, false);
    Globals::AjustarColumnasSpread(SprRemesas, {2, 3});
    // This comes after the load because the selection has to cover the new rows. Rows picked by
    // hand before a reload do not stay selected.
    seleccionarTodas(ChkRemesas->isChecked());
}

void FrmInfTalones::seleccionarTodas(bool on)
{
    if (!on) {
        SprRemesas->ClearSelection();
        return;
    }
    for (int r = 1; r <= SprRemesas->MaxRows(); ++r) {
        // setRow names the row that the next property acts on, so it must come before
        // setSelModeSelected.
        SprRemesas->setRow(r);
        SprRemesas->setSelModeSelected(true);
    }
}

void FrmInfTalones::ChkRemesas_Click()
{
    seleccionarTodas(ChkRemesas->isChecked());
}

void FrmInfTalones::SprRemesas_Click(int col, int row)
{
    // Row 0 is the header: sorting does not change which remittances are wanted, so the box keeps
    // its state.
    if (row == 0) {
        qint32 c = col;
        Globals::OrdenarSpread(SprRemesas, c, false);
        return;
    }
    // The first click on a row while the box is checked ends "all": the box and the whole
    // selection are cleared and the user picks from there. setChecked does not emit clicked, so
    // ChkRemesas_Click does not run and the selection has to be cleared here.
    if (ChkRemesas->isChecked()) {
        ChkRemesas->setChecked(false);
        seleccionarTodas(false);
    }
}

void FrmInfTalones::CmdAceptar_Click()
{
    // The result is the number of the text that explains the refusal, or 0 when the report can go
    // ahead.
    const int rechazo =
        OpcionesInforme::rechazoTalones(SprRemesas->MaxRows(), SprRemesas->SelModeSelCount(), ChkActivos->isChecked(),
                                        chkErroneos->isChecked(), chkDesactivados->isChecked());
    if (rechazo) {
        MsgBox::Show(LoadResString(rechazo), vb::vbInformation, LoadResString(10116), this);
        return;
    }
    try {
        PunteroEspera espera;
        // Mind the order of the flags: here the deactivated state comes before the erroneous one,
        // the reverse of rechazoTalones above. All are integers, so the compiler would not notice
        // a swap.
        CInformes(this).intGetInfTalonesRemesasActRpt(ChkRemesas->isChecked() ? 1 : 0, ChkActivos->isChecked() ? 1 : 0,
                                                      chkDesactivados->isChecked() ? 1 : 0,
                                                      chkErroneos->isChecked() ? 1 : 0, SprRemesas, tipoElegido());
    } catch (const Failure& f) {
        MsgBox::Show(OpcionesInforme::errorImpresion(f, false), vb::vbCritical, windowTitle(), this);
    }
}

void FrmInfTalones::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from any control.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}
