/*
 * Asks for a day and runs the optimized backup with it. Accepting commits the typed date, turns it
 * into text and hands it, with the purge callback, to Tools::CopiaSeguridadFecha before the dialog
 * closes. Accepting and cancelling both end in done(), so the closing callback runs after a cancel
 * too. The date's format and separator come from globals, which must be set before the dialog is
 * made.
 */
#include "FrmBackupFecha.h"

#include "MsgBox.h"
#include "Reloj.h"
#include "TeclasVentana.h"
#include "Ventanas.h"
#include "VariablesGlobales.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

FrmBackupFecha::FrmBackupFecha(Tools::DepurarRemesas depurar, std::function<void()> alCerrar, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_depurar(std::move(depurar)), m_alCerrar(std::move(alCerrar))
{
    setObjectName(QStringLiteral("FrmBackupFecha"));
    setWindowTitle(QStringLiteral("Copia de Seguridad Optimizada"));
    lblFecha = new QLabel(QStringLiteral("Eliminando Remesas con Fecha de Emisión igual o inferior a:"), this);
    lblFecha->setObjectName(QStringLiteral("lblFecha"));
    dtpFechaBack = new QDateEdit(Reloj::hoy(), this);
    dtpFechaBack->setObjectName(QStringLiteral("dtpFechaBack"));
    dtpFechaBack->setCalendarPopup(true);
    // The year whole, in the order of the run's dates.
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    // Qt reads "mm" as minutes and "MM" as the month, so "dd/mm/yyyy" becomes "dd/MM/yyyy". Only
    // the local copy changes, not the global format.
    dtpFechaBack->setDisplayFormat(formato.replace(QLatin1Char('m'), QLatin1Char('M')));
    cmdxAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdxAceptar->setObjectName(QStringLiteral("cmdxAceptar"));
    CmdxSalir = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdxSalir->setObjectName(QStringLiteral("CmdxSalir"));
    // With autoDefault on, a focused Cancelar would become the default button and take Enter away
    // from Aceptar.
    for (QPushButton* b : {cmdxAceptar, CmdxSalir})
        b->setAutoDefault(false);
    // Enter in the date box accepts it.
    cmdxAceptar->setDefault(true);

    auto* fecha = new QHBoxLayout;
    fecha->addStretch();
    fecha->addWidget(dtpFechaBack);
    fecha->addStretch();
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdxAceptar);
    botones->addWidget(CmdxSalir);
    botones->addStretch();
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(lblFecha);
    todo->addLayout(fecha);
    todo->addSpacing(6);
    todo->addLayout(botones);
    todo->setSizeConstraint(QLayout::SetFixedSize);

    Ventanas::conectar(cmdxAceptar, &QPushButton::clicked, this, &FrmBackupFecha::cmdxAceptar_Click);
    Ventanas::conectar(CmdxSalir, &QPushButton::clicked, this, &FrmBackupFecha::CmdxSalir_Click);
    adjustSize();
    // Needs the final size, hence after adjustSize(). For a parent centred on (500, 400) and a
    // dialog of 300 by 120, rect().center() is (149, 59) and the dialog moves to (351, 341).
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

QString FrmBackupFecha::textoFecha(const QDate& fecha)
{
    // Only the start of the format counts: a leading "mm" puts the month first, and anything else,
    // an empty format included, puts the day first. With the separator "-", 5 March 2024 gives
    // "03-05-2024" or "05-03-2024".
    const bool mesPrimero = gstrFormatoFecha.startsWith(QStringLiteral("mm"), Qt::CaseInsensitive);
    const QString sep = gstrSeparadorFecha.isEmpty() ? QStringLiteral("/") : gstrSeparadorFecha;
    return mesPrimero ? fecha.toString(QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + QStringLiteral("yyyy"))
                      : fecha.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy"));
}

void FrmBackupFecha::cmdxAceptar_Click()
{
    // Aceptar's key leaves the focus in the date: a day still being typed
    // ("2", another digit may follow) is shown but not yet its value.
    dtpFechaBack->interpretText();
    const QDate fecha = dtpFechaBack->date();
    if (!fecha.isValid()) {
        MsgBox::Show(QStringLiteral("Debe indicarse la fecha de vencimiento"), vb::vbOKOnly, QString(), this);
        return;
    }
    // accept() is reached only when this returns; an exception skips it, and with it the closing
    // callback.
    Tools::CopiaSeguridadFecha(textoFecha(fecha), m_depurar);
    accept();
}

void FrmBackupFecha::CmdxSalir_Click()
{
    reject();
}

void FrmBackupFecha::done(int resultado)
{
    // The base class goes first, so the dialog is already hidden and its result set when the
    // callback runs.
    QDialog::done(resultado);
    if (!m_alCerrar)
        return;
    try {
        m_alCerrar();
    } catch (const std::exception&) {
        // The tree may stay incomplete; the backup itself is done.
    }
}

void FrmBackupFecha::keyPressEvent(QKeyEvent* event)
{
    // A key its control left reaches the window: Esc closes it from the date box too.
    if (!TeclasVentana::teclaVentana(this, event, true))
        QDialog::keyPressEvent(event);
}
