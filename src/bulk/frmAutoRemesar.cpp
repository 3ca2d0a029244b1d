/*
 * Lists the documents of the bag that have errors and, once none is left, remits the bag. One load
 * does all the refreshing: it fills the grid with the erroneous documents, validates each for its
 * incidence text, shows the totals and keeps every document, sorted, in m_trabajo. Opening a
 * document that gets saved, or deleting one, leads back to that load, so grid, totals and button
 * agree again. Remitting groups m_trabajo rather than reading a grid, moves the bar through a
 * callback, and on success calls the export launcher before the dialog accepts.
 */
#include "frmAutoRemesar.h"

#include "AnchoColumnas.h"
#include "AyudasSpread.h"
#include "AyudasVentana.h"
#include "CTalonesCtrl.h"
#include "CodigosTecla.h"
#include "Failure.h"
#include "FilaValidacionSpread.h"
#include "FormatoPantalla.h"
#include "FrmMantenimientoTalones.h"
#include "ImagenesDocumento.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "Regional.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TextoCuenta.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The function object is a local static, built on first use, so setting it at start-up does not
// depend on the order in which globals are initialised. It stays empty until fijarAbrirExportacion
// fills it, which is why cmdRemesar_Click tests it before calling.
std::function<void(QWidget*)>& abrirExportacion()
{
    static std::function<void(QWidget*)> f;
    return f;
}

QString titulo()
{
    return QStringLiteral("Proceso de remesación automático");
}

QLabel* etiqueta(const QString& texto, const char* nombre, QWidget* padre, bool negrita = false)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    if (negrita) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

void frmAutoRemesar::fijarAbrirExportacion(std::function<void(QWidget*)> abrir)
{
    abrirExportacion() = std::move(abrir);
}

// construir must come first, because Form_Load writes into the grids, labels and button it
// creates. The load runs inside the constructor, so a failure box can appear before the dialog
// itself is shown.
frmAutoRemesar::frmAutoRemesar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoRemesar"));
    setWindowTitle(titulo());
    construir();
    Form_Load();
}

frmAutoRemesar::~frmAutoRemesar() = default;

void frmAutoRemesar::construir()
{
    auto* raiz = new QVBoxLayout(this);

    auto* marcoBarra = new QGroupBox(this);
    auto* lBarra = new QVBoxLayout(marcoBarra);
    prbRemesaA = new QProgressBar(marcoBarra);
    prbRemesaA->setObjectName(QStringLiteral("prbRemesaA"));
    prbRemesaA->setTextVisible(false);
    prbRemesaA->setValue(0);
    lBarra->addWidget(prbRemesaA);
    raiz->addWidget(marcoBarra);

    fraDocumentos = new QGroupBox(QStringLiteral("Documentos"), this);
    fraDocumentos->setObjectName(QStringLiteral("fraDocumentos"));
    auto* totales = new QGridLayout(fraDocumentos);
    lblTotalDoc = etiqueta(QStringLiteral("Total Documentos: "), "lblTotalDoc", fraDocumentos);
    lblTDocumentos = etiqueta(QString(), "lblTDocumentos", fraDocumentos, true);
    lblImporteTotal = etiqueta(QStringLiteral("Importe Total: "), "lblImporteTotal", fraDocumentos);
    lblImpTotal = etiqueta(QString(), "lblImpTotal", fraDocumentos, true);
    lblTotalDocErr = etiqueta(QStringLiteral("Total Documentos Erroneos: "), "lblTotalDocErr", fraDocumentos);
    lblTDocErroneos = etiqueta(QString(), "lblTDocErroneos", fraDocumentos, true);
    totales->addWidget(lblTotalDoc, 0, 0);
    totales->addWidget(lblTDocumentos, 0, 1);
    totales->addWidget(lblImporteTotal, 0, 2);
    totales->addWidget(lblImpTotal, 0, 3);
    totales->addWidget(lblTotalDocErr, 1, 0);
    totales->addWidget(lblTDocErroneos, 1, 1);
    totales->setColumnStretch(1, 1);
    totales->setColumnStretch(3, 1);
    raiz->addWidget(fraDocumentos);

    auto* fraErroneos = new QGroupBox(QStringLiteral("Documentos Erróneos"), this);
    fraErroneos->setObjectName(QStringLiteral("fraErroneos"));
    auto* lErr = new QVBoxLayout(fraErroneos);
    sprErroneos = new fpSpread(fraErroneos);
    sprErroneos->setObjectName(QStringLiteral("sprErroneos"));
    sprErroneos->setMaxCols(NumColErroneos);
    sprErroneos->setMaxRows(0);
    // Every column starts hidden and three are shown below. The hidden ones still hold each row's
    // data: the ids that open or delete the document and the incidence text are read back from
    // them.
    for (int c = 1; c <= NumColErroneos; ++c)
        sprErroneos->setColHidden(c, true);
    const std::pair<int, std::pair<const char*, double>> visibles[] = {
        {ColCuenta, {"Cuenta", 20.87}}, {ColDocumento, {"Documento", 13.25}}, {ColCliente, {"Cliente", 20.75}}};
    for (const auto& [col, v] : visibles) {
        sprErroneos->setColHidden(col, false);
        sprErroneos->SetText(col, 0, QString::fromUtf8(v.first));
        sprErroneos->setColWidth(col, v.second);
    }
    // Row -1 addresses the whole column: the grid has no rows yet, and the limit has to hold for
    // those a load adds later.
    sprErroneos->setCol(ColIncidencias);
    sprErroneos->setRow(-1);
    sprErroneos->setTypeMaxEditLen(999);
    const QPalette p = QApplication::palette();
    sprErroneos->setSelBackColor(p.color(QPalette::Highlight));
    sprErroneos->setSelForeColor(p.color(QPalette::HighlightedText));
    lErr->addWidget(sprErroneos, 1);

    // Created hidden, this grid mirrors m_trabajo after sorting, element i in row i + 1. Changing
    // a cell here would not change what is remitted, since that is taken from m_trabajo.
    sprTalones = new fpSpread(fraErroneos);
    sprTalones->setObjectName(QStringLiteral("sprTalones"));
    sprTalones->setMaxCols(5);
    sprTalones->setMaxRows(0);
    const char* cabeceras[] = {"ID", "Cuenta", "Importe", "Tipo", "F VTO"};
    for (int c = 1; c <= 5; ++c)
        sprTalones->SetText(c, 0, QString::fromLatin1(cabeceras[c - 1]));
    sprTalones->setVisible(false);

    auto* cabInc = new QHBoxLayout;
    lblIncidencia = etiqueta(QStringLiteral("Incidencias documento"), "lblIncidencia", fraErroneos);
    lblDoc = etiqueta(QString(), "lblDoc", fraErroneos, true);
    lblDoc->setStyleSheet(QStringLiteral("color: blue"));
    cabInc->addWidget(lblIncidencia);
    cabInc->addWidget(lblDoc, 1);
    lErr->addLayout(cabInc);
    txtIncidencias = new QPlainTextEdit(fraErroneos);
    txtIncidencias->setObjectName(QStringLiteral("txtIncidencias"));
    txtIncidencias->setReadOnly(true);
    txtIncidencias->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtIncidencias->setFixedHeight(90);
    lErr->addWidget(txtIncidencias);
    raiz->addWidget(fraErroneos, 1);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    cmdRemesar = new QPushButton(QStringLiteral("&Remesar"), this);
    cmdRemesar->setObjectName(QStringLiteral("cmdRemesar"));
    cmdCerrar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would press the
    // one with the focus. With this off, Enter does not start a remittance by accident.
    cmdRemesar->setAutoDefault(false);
    cmdCerrar->setAutoDefault(false);
    botones->addWidget(cmdRemesar);
    botones->addWidget(cmdCerrar);
    raiz->addLayout(botones);

    setMinimumSize(640, 520);
    raiz->setSizeConstraint(QLayout::SetMinimumSize);

    Ventanas::conectar(cmdRemesar, &QPushButton::clicked, this, &frmAutoRemesar::cmdRemesar_Click);
    Ventanas::conectar(cmdCerrar, &QPushButton::clicked, this, [this] { reject(); });
    Ventanas::conectar(sprErroneos, &fpSpread::Click, this, &frmAutoRemesar::sprErroneos_Click);
    // The text follows the row being entered. A new row of 0 is no document, so the row being left
    // is shown instead, and a negative one leaves the text as it is.
    Ventanas::conectar(sprErroneos, &fpSpread::LeaveCell, this, [this](int, int fila, int, int nuevaFila, bool&) {
        if (nuevaFila > 0)
            MostrarIncidencias(nuevaFila);
        else if (nuevaFila == 0)
            MostrarIncidencias(fila);
    });
    Ventanas::conectar(sprErroneos, &fpSpread::DblClick, this, [this](int, int fila) {
        if (fila > 0)
            sprErroneos_DblClick(fila);
    });
    Ventanas::conectar(sprErroneos, &fpSpread::KeyDown, this,
                       [this](int& keyCode, int) { sprErroneos_KeyDown(keyCode); });
}

// Escape is translated to 27 because Qt's own value for it is far larger; other keys go through
// with their Qt codes. The base handler is not called, so QDialog's built-in treatment of Enter
// and Escape does not apply here.
void frmAutoRemesar::keyPressEvent(QKeyEvent* event)
{
    Ventanas::ejecutar(this, [&] { Globals::TeclaEscape(event->key() == Qt::Key_Escape ? 27 : event->key(), this); });
}

void frmAutoRemesar::Form_Load()
{
    if (parentWidget())
        Globals::CentrarFormulario(this);
    PunteroEspera espera;
    CargarPendientesRemesar();
}

// Fills one grid row from a document, before validation works on that same row. A blank account is
// written as an empty cell instead of being passed to the formatter, and the amount is formatted
// straight from its cents.
void frmAutoRemesar::LlenarErroneo(int fila, const RemesadoAutomatico::Documento& d)
{
    auto poner = [&](int col, const QString& t) { sprErroneos->SetText(col, fila, t); };
    poner(ColCuenta, d.cuenta.trimmed().isEmpty() ? QString() : TextoCuenta::conPuntos(d.cuenta.trimmed()));
    poner(ColDocumento, d.documento);
    poner(ColChkDoc, d.chkDoc);
    poner(ColCodDoc, d.codDoc);
    poner(ColCCDoc, d.ccDoc);
    poner(ColImporte, Regional::actual().formatearCentimos(d.centimos, QStringLiteral("#0.#0")));
    poner(ColFecVto, FormatoPantalla::fecha(d.vto));
    poner(ColCobroTimbre, d.cobroTimbre);
    poner(ColCliente, d.cliente);
    poner(ColIdCliente, d.idCliente);
    poner(ColIdRemesa, QString::number(d.idRemesa));
    poner(ColIdTalon, QString::number(d.id));
}

// The bag is read before anything is cleared, so a Failure thrown by Cargar leaves the previous
// rows, totals and m_trabajo in place and just shows the box.
void frmAutoRemesar::CargarPendientesRemesar()
{
    try {
        RemesadoAutomatico::Bolsa bolsa = RemesadoAutomatico::Cargar();
        sprErroneos->setMaxRows(0);
        sprTalones->setMaxRows(0);
        m_trabajo.clear();
        CTalonesCtrl talones;
        int errores = 0;
        // Errors are counted first so that the grid gets its final size before it is filled. With
        // five documents of which the second and fourth are erroneous, errores is 2 and they land
        // in rows 1 and 2, as fila advances for erroneous ones alone.
        for (const auto& d : bolsa.documentos)
            errores += d.erroneo() ? 1 : 0;
        sprErroneos->setMaxRows(errores);
        int fila = 0;
        for (const auto& d : bolsa.documentos) {
            if (!d.erroneo())
                continue;
            LlenarErroneo(++fila, d);
            // Only the incidence lines are wanted: the result is not.
            FilaValidacionSpread f(sprErroneos, fila);
            talones.ValidarTalon(f, QString(), false, false, true);
        }
        lblTDocumentos->setText(QString::number(bolsa.totalDoc));
        lblTDocErroneos->setText(QString::number(bolsa.totalErr));
        lblImpTotal->setText(Regional::actual().formatearCentimos(bolsa.importeTotal, QStringLiteral("#,##0.#0")));

        // This empties bolsa.documentos, so the loops over it must stay above. Erroneous documents
        // move along with the rest: it is the disabled button, not this list, that holds them
        // back.
        m_trabajo = std::move(bolsa.documentos);
        RemesadoAutomatico::Ordenar(m_trabajo);
        sprTalones->setReDraw(false);
        sprTalones->setMaxRows(int(m_trabajo.size()));
        for (int i = 0; i < int(m_trabajo.size()); ++i) {
            const auto& d = m_trabajo[size_t(i)];
            sprTalones->SetText(1, i + 1, QString::number(d.id));
            sprTalones->SetText(2, i + 1, d.entidad());
            sprTalones->SetText(3, i + 1, Regional::actual().formatearCentimos(d.centimos, QStringLiteral("#0.#0")));
            sprTalones->SetText(4, i + 1, d.tipo);
            sprTalones->SetText(5, i + 1, FormatoPantalla::fecha(d.vto));
        }
        sprTalones->setReDraw(true);

        Globals::AjustarColumnasSpread(sprErroneos, {ColCuenta, ColDocumento, ColCliente});
        // Sorting comes before the cursor is placed below, so row 1 is the first in sorted order.
        // From here on a row's position says nothing about its place in the bag; a document is
        // identified by its ColIdTalon cell.
        if (sprErroneos->MaxRows() > 0) {
            qint32 col = 1;
            Globals::OrdenarSpread(sprErroneos, col, false);
        }
        // One erroneous document blocks the whole bag: three documents with one in error leave the
        // button disabled, three with none enable it, and an empty bag disables it too.
        cmdRemesar->setEnabled(sprErroneos->MaxRows() == 0 && !m_trabajo.empty());
        lblDoc->clear();
        txtIncidencias->clear();
        if (sprErroneos->MaxRows() > 0) {
            sprErroneos->SetActiveCell(ColCuenta, 1);
            MostrarIncidencias(1);
            sprErroneos->setFocus();
        }
    } catch (const Failure& f) {
        MsgBox::Show(QStringLiteral("Error %1: %2").arg(f.number()).arg(f.description()), vb::vbOKOnly | vb::vbExclamation,
                     LoadResString(11202), this);
    }
}

// A row outside the grid leaves the text and label untouched. The label joins the first four
// characters of the account cell to the document number: an account starting 1234 and document 987
// give 1234·987.
void frmAutoRemesar::MostrarIncidencias(int fila)
{
    if (fila < 1 || fila > sprErroneos->MaxRows())
        return;
    txtIncidencias->setPlainText(sprErroneos->GetText(ColIncidencias, fila));
    lblDoc->setText(sprErroneos->GetText(ColCuenta, fila).left(4) + QString::fromUtf8("·")
                    + sprErroneos->GetText(ColDocumento, fila));
}

void frmAutoRemesar::sprErroneos_Click(int col, int fila)
{
    if (fila > 0) {
        MostrarIncidencias(fila);
        return;
    }
    // A click on the header sorts by that column. The active row may then hold another document,
    // so its incidences are shown again.
    if (sprErroneos->MaxRows() == 0)
        return;
    qint32 c = col;
    Globals::OrdenarSpread(sprErroneos, c, false);
    MostrarIncidencias(sprErroneos->ActiveRow());
}

// The document window sits in its own block so that it is destroyed before any reload. The reload
// depends on gblnTalonGrabado being true after the window closes; clearing it afterwards keeps a
// later visit that saves nothing from reloading.
void frmAutoRemesar::sprErroneos_DblClick(int fila)
{
    if (fila < 1 || fila > sprErroneos->MaxRows())
        return;
    const QString talon = sprErroneos->GetText(ColIdTalon, fila);
    if (talon.isEmpty())
        return;
    {
        FrmMantenimientoTalones ventana(this);
        ventana.IdTalon = talon.toDouble();
        ventana.IdRemesa = sprErroneos->GetText(ColIdRemesa, fila).toDouble();
        Ventanas::modal(ventana);
    }
    if (gblnTalonGrabado) {
        CargarPendientesRemesar();
        gblnTalonGrabado = false;
    }
}

// Keys are handled only outside cell editing, where Delete and Enter belong to the editor. The
// code is zeroed before the box or window opens, marking the key as used.
void frmAutoRemesar::sprErroneos_KeyDown(int& keyCode)
{
    if (sprErroneos->MaxRows() > 0 && !sprErroneos->EditMode()) {
        if (keyCode == CodigosTecla::vbKeyDelete) {
            keyCode = 0;
            BorrarErroneo();
        } else if (keyCode == CodigosTecla::vbKeyReturn) {
            keyCode = 0;
            sprErroneos_DblClick(sprErroneos->ActiveRow());
        }
    }
    // The same condition the load applies, tested again after any key; this branch can enable the
    // button but not disable it.
    if (sprErroneos->MaxRows() == 0 && !m_trabajo.empty())
        cmdRemesar->setEnabled(true);
}

void frmAutoRemesar::BorrarErroneo()
{
    // No is the default button, so Enter alone deletes nothing.
    const int r = MsgBox::Show(LoadResString(10633) + QLatin1Char('\n') + LoadResString(10051),
                               vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, LoadResString(10057), this);
    if (r == vb::vbYes) {
        const int fila = sprErroneos->ActiveRow();
        const QString talon = sprErroneos->GetText(ColIdTalon, fila);
        // The document goes with its auxiliary pictures, and only while it
        // is in the bag; the reload that follows takes the row away.
        const auto* principal = dynamic_cast<const frmZVI*>(parentWidget());
        if (!talon.isEmpty())
            ImagenesDocumento::BorrarTalon(talon.toDouble(), principal ? principal->mstrDirImagenes : QString(),
                                           gstrIdRemesaSR.trimmed().toDouble());
        CargarPendientesRemesar();
        // The main window behind lists the bag too.
        if (auto* zvi = dynamic_cast<frmZVI*>(parentWidget()))
            zvi->RefrescarVista();
    }
    txtIncidencias->clear();
    lblDoc->clear();
}

// Returns true only when the remittance went through; the caller keeps the dialog open otherwise.
// It does not look for erroneous documents itself, relying on the button being disabled while
// there are any. The check for an empty list also guarantees that total is at least 1 for the
// division below.
bool frmAutoRemesar::blnRemesarTalones()
{
    if (m_trabajo.empty()) {
        MsgBox::Show(QStringLiteral("No existen documentos pendientes de remesar."), vb::vbOKOnly | vb::vbInformation,
                     windowTitle(), this);
        return false;
    }
    // The date is taken once and used for both grouping and remitting, so the two agree even if
    // midnight passes in between.
    const QDate hoy = Reloj::hoy();
    const auto grupos = RemesadoAutomatico::Agrupar(m_trabajo, hoy);
    const qint64 total = qint64(m_trabajo.size());
    // The bar counts in steps of a thousandth so that any bag fits its range.
    const int pasos = int(std::min<qint64>(total, 1000));
    prbRemesaA->setRange(0, pasos);
    prbRemesaA->setValue(0);
    try {
        // Declared inside the try, so it is destroyed before the catch block runs and its failure
        // box opens.
        PunteroEspera espera;
        RemesadoAutomatico::Remesar(grupos, hoy, [&](qint64 hechos) {
            // With 2500 documents pasos is 1000: 1250 done gives 500, and 1251 still gives 500, so
            // nothing is redrawn. With 40 documents each one moves the bar a step. The repaint
            // draws at once, without waiting for control to return to the event loop.
            const int v = int(hechos * pasos / total);
            if (v != prbRemesaA->value()) {
                prbRemesaA->setValue(v);
                prbRemesaA->repaint();
            }
        });
    } catch (const Failure& f) {
        prbRemesaA->setValue(0);
        MsgBox::Show(f.description() + QLatin1Char('\n') + LoadResString(11488), vb::vbOKOnly | vb::vbExclamation,
                     windowTitle(), this);
        // After a failure the bag is read again, so that the list and the button reflect what is
        // stored now rather than what was loaded before the attempt.
        CargarPendientesRemesar();
        return false;
    }
    prbRemesaA->setValue(pasos);
    if (auto* principal = dynamic_cast<frmZVI*>(parentWidget()))
        principal->RefrescarVista();
    return true;
}

// The export launcher gets this dialog as its window, so it has to be called while the dialog is
// still open; accept comes after it returns. With no launcher set, a successful remittance simply
// closes the dialog.
void frmAutoRemesar::cmdRemesar_Click()
{
    if (!blnRemesarTalones())
        return;
    if (abrirExportacion())
        abrirExportacion()(this);
    accept();
}
