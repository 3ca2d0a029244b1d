#include "FrmConsultaDoc.h"

#include "CInformes.h"
#include "CTalonesCtrl.h"
#include "CodigosTecla.h"
#include "FiltrosTeclado.h"
#include "FrmMantenimientoTalones.h"
#include "ImageList.h"
#include "MsgBox.h"
#include "PunteroEspera.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "Unidades.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <array>

namespace {

/// Twips of the design as pixels of the screen.
constexpr int px(int twips)
{
    // Fifteen twips make one pixel at 96 dpi. The division drops the remainder: 400 twips become
    // 26 pixels.
    return twips / 15;
}

// The boxes are 315 + 45 = 360 twips high, 24 pixels, so a step of 26 leaves a narrow gap between
// lines.
constexpr int kPasoLinea = 400;
constexpr int kAltoLinea = 315;
constexpr int kArribaLinea = 45;

QRect caja(int izquierda, int arriba, int ancho, int alto)
{
    return QRect(px(izquierda), px(arriba), px(ancho), px(alto));
}

QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto, const QRect& r)
{
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // In a dialog Qt lets Enter press an auto-default button; without this, Return could press one
    // of these while the user types a criterion.
    b->setAutoDefault(false);
    b->setGeometry(r);
    return b;
}

QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto, int izquierda)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    // The izquierda given is a position inside the scrolled panel, which starts 105 twips into the
    // frame. Adding them puts each heading over its column of boxes.
    l->move(px(izquierda) + px(105), px(270));
    return l;
}

QString nombreIndexado(const char* nombre, int indice)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(nombre)).arg(indice);
}

void mensaje(const QString& texto, QWidget* padre)
{
    MsgBox::Show(texto, vb::vbOKOnly | vb::vbInformation, LoadResString(11202), padre);
}

/// The grid's columns: header text and width in twips, so that the shown
/// columns fill the grid without a horizontal scroll.
const struct {
    const char* cabecera;
    int ancho;
} kColumnas[CTalonesCtrl::NumColumnas] = {
    {"", 360},          {"Tipo Remesa", 900}, {"Remesa", 1275}, {"Cliente", 1350},  {"Cuenta", 2700},
    {"Num. Doc", 975},  {"Cod. Doc.", 825},   {"F. Vto.", 1155}, {"Enviado", 1155}, {"Importe", 1125},
    {"IdTalon", 900},   {"IdRemesa", 900},
};

/// The design's size, and how far the grid stays from the window's right edge.
constexpr int kAnchoDiseno = 11835;
constexpr int kAltoDiseno = 8595;
// 11835 - 120 - 11580 = 135 twips, 9 pixels.
constexpr int kMargenDerechoGrid = kAnchoDiseno - 120 - 11580;

} // namespace

FrmConsultaDoc::FrmConsultaDoc(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmConsultaDoc"));
    setWindowTitle(QStringLiteral("Consulta de Talones"));
    // Without a screen the empty rectangle gives the design's size. The window is still hidden
    // here, so Qt holds its resize event until it is shown, when the grid that resizeEvent needs
    // exists.
    setFixedSize(tamanoInicial(screen() ? screen()->availableGeometry() : QRect()));

    auto* marco = new QGroupBox(QStringLiteral("Selección de Documentos"), this);
    marco->setObjectName(QStringLiteral("fraSeleccion"));
    marco->setGeometry(caja(120, 120, 11580, 2235));
    QFont negrita = marco->font();
    negrita.setBold(true);
    marco->setFont(negrita);
    QFont normal = negrita;
    normal.setBold(false);

    lblCondicion = etiqueta(marco, "lblCondicion", QStringLiteral("Condición:"), 105);
    lblCondicion->hide();
    QLabel* columnas[] = {lblCondicion, etiqueta(marco, "lblCampo", QStringLiteral("Buscar en campo:"), 1100),
                          etiqueta(marco, "lblCriterio", QStringLiteral("Criterio:"), 3415),
                          etiqueta(marco, "lblTexto", QStringLiteral("Texto a buscar:"), 4785)};
    for (QLabel* l : columnas) {
        l->setFont(normal);
        l->adjustSize();
    }

    Scroller1 = new QScrollArea(marco);
    Scroller1->setObjectName(QStringLiteral("Scroller1"));
    Scroller1->setFrameShape(QFrame::NoFrame);
    Scroller1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroller1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Scroller1->setGeometry(caja(105, 525, 9405, 1605));
    // The panel does not follow the scroll area's size; ColocarLineas has to size it whenever
    // lines come or go.
    Scroller1->setWidgetResizable(false);
    // Needs no parent here, because setWidget hands it over to the scroll area.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("pnlLineas"));
    m_panel->setFont(normal);
    Scroller1->setWidget(m_panel);

    cmdLimpiar = boton(marco, "cmdLimpiar", QStringLiteral("&Limpiar"), caja(9855, 210, 1575, 420));
    CmdBuscar = boton(marco, "CmdBuscar", QStringLiteral("&Buscar"), caja(9855, 690, 1575, 420));
    cmdImprimir = boton(marco, "cmdImprimir", QStringLiteral("&Imprimir"), caja(9855, 1185, 1575, 420));
    CmdSalir = boton(marco, "CmdSalir", QStringLiteral("&Salir"), caja(9855, 1665, 1575, 420));
    for (QPushButton* b : {cmdLimpiar, CmdBuscar, cmdImprimir, CmdSalir})
        b->setFont(normal);
    cmdImprimir->setEnabled(false);

    sprGrid = new fpSpread(this);
    sprGrid->setObjectName(QStringLiteral("sprGrid"));
    sprGrid->setGeometry(caja(120, 2475, 11580, 5985));
    sprGrid->setMaxCols(CTalonesCtrl::NumColumnas);
    sprGrid->setImageList(&ImageList::ilsMoreIcons());
    sprGrid->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
    for (int c = 1; c <= CTalonesCtrl::NumColumnas; ++c) {
        // Row 0 is the header row; the data starts at row 1.
        sprGrid->SetText(c, 0, QString::fromUtf8(kColumnas[c - 1].cabecera));
        sprGrid->setColWidthTwips(c, kColumnas[c - 1].ancho);
    }
    sprGrid->setCol(CTalonesCtrl::ColEstado);
    sprGrid->setRow(-1);
    sprGrid->setCellType(CellType::Picture);

    Ventanas::conectar(cmdLimpiar, &QPushButton::clicked, this, &FrmConsultaDoc::cmdLimpiar_Click);
    Ventanas::conectar(CmdBuscar, &QPushButton::clicked, this, &FrmConsultaDoc::CmdBuscar_Click);
    Ventanas::conectar(cmdImprimir, &QPushButton::clicked, this, &FrmConsultaDoc::cmdImprimir_Click);
    Ventanas::conectar(CmdSalir, &QPushButton::clicked, this, [this] { reject(); });
    // A double click on the header reports row 0 and opens nothing.
    Ventanas::conectar(sprGrid, &fpSpread::DblClick, this, [this](int, int fila) {
        if (fila > 0)
            AbrirDocumento(fila);
    });
    Ventanas::conectar(sprGrid, &fpSpread::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode == CodigosTecla::vbKeyReturn && sprGrid->MaxRows() > 0) {
            AbrirDocumento(sprGrid->ActiveRow());
        } else if (keyCode == CodigosTecla::vbKeyDelete && sprGrid->MaxRows() > 0 && !sprGrid->EditMode()) {
            // The key code is a reference, so the zero goes back to the grid and tells it that the
            // key has been used. While a cell is being edited the branch is not taken, and Delete
            // keeps its meaning for the text.
            keyCode = 0;
            BorrarSeleccionados();
        }
    });

    // Comes last because it fills and places the controls created above.
    Form_Load();
}

QSize FrmConsultaDoc::tamanoInicial(const QRect& disponible)
{
    const QSize diseno(px(kAnchoDiseno), px(kAltoDiseno));
    if (disponible.isEmpty())
        return diseno;
    // Twice the design is room enough for any usual result.
    const int ancho = std::min(disponible.width() * 9 / 10, diseno.width() * 2);
    // The design is 789 x 573 pixels. With 1920 x 1040 available, nine tenths are 1728, cut to
    // twice the design: 1578 x 573. With 800 x 560 available, 720 is raised to 789 and the height
    // is cut to 560.
    return QSize(std::max(ancho, diseno.width()), diseno.height()).boundedTo(disponible.size());
}

void FrmConsultaDoc::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The grid takes the window's width; the criteria keep their design.
    QRect r = sprGrid->geometry();
    // A window 1578 wide gives 1578 - 8 - 9 = 1561 pixels; at the design's 789 it gives the grid's
    // own 772.
    r.setWidth(std::max(width() - r.left() - px(kMargenDerechoGrid), 0));
    sprGrid->setGeometry(r);
    // Goes after the new geometry, since the room shared out among the columns is taken from the
    // grid's width.
    AjustarColumnas();
}

void FrmConsultaDoc::Form_Load()
{
    try {
        PunteroEspera espera;
        sprGrid->setMaxRows(0);
        sprGrid->setRowHeightTwips(0, 280);
        // Hidden but filled: the two ids and the type are read back from these columns when rows
        // are opened, deleted, measured and totalled.
        for (int c : {CTalonesCtrl::ColIdTalon, CTalonesCtrl::ColIdRemesa, CTalonesCtrl::ColTipo})
            sprGrid->setColHidden(c, true);
        mintLineas = 0;
        mintEliminadas.clear();
        CrearLinea(0);
        CargarCampos();
        ColocarLineas();
    } catch (const std::exception&) {
        // A failed load leaves the window as far as it got, without a message.
    }
}

void FrmConsultaDoc::CargarCampos()
{
    QComboBox* campos = m_lineas[0].CboCampos;
    for (const CampoConsulta& c : CamposConsulta())
        campos->addItem(c.Descripcion);
    campos->setCurrentIndex(-1);
}

// Creates the controls of line i at height 0 and leaves their final place to ColocarLineas. The
// text, date and list boxes share one spot, and only the text box starts unhidden. The map keeps
// plain pointers; the panel owns the widgets until DestruirLinea deletes them.
FrmConsultaDoc::Linea& FrmConsultaDoc::CrearLinea(int i)
{
    Linea l;
    const auto combo = [&](const char* nombre, int izquierda, int ancho) {
        auto* c = new QComboBox(m_panel);
        c->setObjectName(nombreIndexado(nombre, i));
        c->setGeometry(caja(izquierda, 0, ancho, kAltoLinea + 45));
        return c;
    };
    l.cboCondicion = combo("cboCondicion", 105, 795);
    l.cboCondicion->addItems({QStringLiteral("Y"), QStringLiteral("O")});
    l.cboCondicion->setCurrentIndex(-1);
    l.CboCampos = combo("CboCampos", 1100, 2115);
    l.cboCriterio = combo("cboCriterio", 3415, 1170);
    l.txtBuscar = new QLineEdit(m_panel);
    l.txtBuscar->setObjectName(nombreIndexado("txtBuscar", i));
    l.txtBuscar->setGeometry(caja(4785, 0, 3465, kAltoLinea + 45));
    l.txtBuscar->setMaxLength(36);
    // Brings the keys typed in this box to eventFilter, which filters amounts.
    l.txtBuscar->installEventFilter(this);
    l.dtpFecha = new QDateEdit(m_panel);
    l.dtpFecha->setObjectName(nombreIndexado("dtpFecha", i));
    l.dtpFecha->setGeometry(caja(4785, 0, 3465, kAltoLinea + 45));
    l.dtpFecha->setCalendarPopup(true);
    QString formato = gstrFormatoFecha.isEmpty() ? QStringLiteral("dd/mm/yyyy") : gstrFormatoFecha;
    // In a Qt date format "mm" means minutes and "MM" the month, so "dd/mm/yyyy" has to become
    // "dd/MM/yyyy".
    l.dtpFecha->setDisplayFormat(formato.replace(QLatin1Char('m'), QLatin1Char('M')));
    l.dtpFecha->setDate(Reloj::hoy());
    l.dtpFecha->hide();
    l.CboBuscar = combo("CboBuscar", 4785, 3465);
    l.CboBuscar->hide();
    l.cmdMas = new QPushButton(QStringLiteral("+"), m_panel);
    l.cmdMas->setObjectName(nombreIndexado("cmdMas", i));
    l.cmdMas->setAutoDefault(false);
    l.cmdMenos = new QPushButton(QStringLiteral("-"), m_panel);
    l.cmdMenos->setObjectName(nombreIndexado("cmdMenos", i));
    l.cmdMenos->setAutoDefault(false);
    if (i == 0)
        l.cboCondicion->hide();
    l.cmdMenos->setVisible(i > 0);

    // The signal activated comes only from a choice by the user, so filling or resetting the list
    // in code does not run CboCampos_Click. The slots capture the line's number, which stays the
    // same when other lines are removed.
    Ventanas::conectar(l.CboCampos, &QComboBox::activated, this, [this, i] { CboCampos_Click(i); });
    Ventanas::conectar(l.cmdMas, &QPushButton::clicked, this, [this, i] { cmdMas_Click(i); });
    Ventanas::conectar(l.cmdMenos, &QPushButton::clicked, this, [this, i] { cmdMenos_Click(i); });
    return m_lineas[i] = l;
}

QList<QWidget*> FrmConsultaDoc::Linea::controles() const
{
    // The order matters: ColocarLineas makes it the tab order and takes the first six as the
    // boxes.
    return {cboCondicion, CboCampos, cboCriterio, txtBuscar, dtpFecha, CboBuscar, cmdMas, cmdMenos};
}

void FrmConsultaDoc::DestruirLinea(int i)
{
    // Taken out of the map first, so that no later loop over the lines meets widgets that are
    // waiting to be deleted.
    const Linea l = m_lineas.take(i);
    for (QWidget* w : l.controles()) {
        w->hide();
        // The line's own "-" is still delivering its click.
        w->deleteLater();
    }
    mintEliminadas.append(i);
}

// Puts the live lines one under another without gaps, chains the tab order and sizes the panel. It
// has to run after every change in the set of lines.
void FrmConsultaDoc::ColocarLineas()
{
    int posicion = 0;
    QWidget* anterior = nullptr;
    const auto encadenar = [&](QWidget* w) {
        if (anterior)
            QWidget::setTabOrder(anterior, w);
        anterior = w;
    };
    // The map is sorted by number, so its last key is the newest line still alive and the lowest
    // on screen.
    const int ultima = m_lineas.isEmpty() ? 0 : m_lineas.lastKey();
    for (auto it = m_lineas.begin(); it != m_lineas.end(); ++it, ++posicion) {
        const Linea& l = it.value();
        const int arriba = px(kArribaLinea + posicion * kPasoLinea);
        // The six boxes; the buttons are placed below.
        const QList<QWidget*> controles = l.controles();
        for (QWidget* w : controles.mid(0, 6))
            w->move(w->x(), arriba);
        // Only the last live line shows "+" and "-" side by side.
        const bool esUltima = it.key() == ultima;
        l.cmdMas->setGeometry(caja(8280, 0, 345, kAltoLinea + 45).translated(0, arriba));
        l.cmdMas->setVisible(esUltima);
        l.cmdMenos->setGeometry(caja(esUltima ? 8640 : 8280, 0, 345, kAltoLinea + 45).translated(0, arriba));
        l.cmdMenos->setVisible(it.key() > 0);
        for (QWidget* w : controles)
            encadenar(w);
    }
    for (QWidget* w : {static_cast<QWidget*>(cmdLimpiar), static_cast<QWidget*>(CmdBuscar),
                       static_cast<QWidget*>(cmdImprimir), static_cast<QWidget*>(CmdSalir),
                       static_cast<QWidget*>(sprGrid)})
        encadenar(w);
    // The width leaves room for the vertical bar. After the loop posicion is the number of lines:
    // three need 83 pixels of the 107 shown, four need 109, and the bar appears.
    m_panel->resize(px(9405) - Scroller1->verticalScrollBar()->sizeHint().width(),
                    px(kArribaLinea + posicion * kPasoLinea));
}

LineaCriterio FrmConsultaDoc::Leer(int i) const
{
    const Linea& c = m_lineas[i];
    LineaCriterio l;
    l.indice = i;
    l.conector = c.cboCondicion->currentText();
    l.campo = c.CboCampos->currentText();
    l.operador = c.cboCriterio->currentText();
    // isHidden asks about the box itself, whereas isVisible would also be false while the window
    // is not on screen. The box left unhidden tells which kind of value the line carries.
    if (!c.txtBuscar->isHidden())
        l.control = LineaCriterio::Valor::Texto;
    else if (!c.CboBuscar->isHidden())
        l.control = LineaCriterio::Valor::Lista;
    else if (!c.dtpFecha->isHidden())
        l.control = LineaCriterio::Valor::Fecha;
    else
        l.control = LineaCriterio::Valor::Ninguno;
    // All three values are copied whatever the kind; control says which one counts.
    l.texto = c.txtBuscar->text();
    l.fecha = c.dtpFecha->date();
    l.lista = c.CboBuscar->currentText();
    return l;
}

QList<LineaCriterio> FrmConsultaDoc::LineasVivas() const
{
    QList<LineaCriterio> r;
    // Goes by line number, which is the order in which the lines were added and stand on screen.
    for (auto it = m_lineas.cbegin(); it != m_lineas.cend(); ++it)
        r << Leer(it.key());
    return r;
}

// The criteria panel. ------------------------------------------------------------

void FrmConsultaDoc::CboCampos_Click(int i)
{
    Linea& l = m_lineas[i];
    // The field is found by its shown text, so the list must keep the descriptions of
    // CamposConsulta unchanged.
    const int campo = PanelCriterios::indiceCampo(l.CboCampos->currentText());
    if (l.CboCampos->currentIndex() < 0 || campo < 0)
        return;
    const CampoConsulta& c = CamposConsulta().at(campo);
    const LineaCriterio::Valor control = PanelCriterios::controlDeTipo(c.Tipo);
    // Shows just the box that fits the field's type; Leer later takes the kind of value from this
    // visibility.
    l.txtBuscar->setVisible(control == LineaCriterio::Valor::Texto);
    l.dtpFecha->setVisible(control == LineaCriterio::Valor::Fecha);
    l.CboBuscar->setVisible(control == LineaCriterio::Valor::Lista);
    if (control == LineaCriterio::Valor::Texto)
        l.txtBuscar->setMaxLength(c.Longitud);
    if (control == LineaCriterio::Valor::Lista) {
        l.CboBuscar->clear();
        l.CboBuscar->addItems(PanelCriterios::valoresLista(c.Descripcion));
        l.CboBuscar->setCurrentIndex(-1);
    }
    // Operators depend on the type, so the former choice is dropped and the user has to pick
    // again.
    l.cboCriterio->clear();
    l.cboCriterio->addItems(PanelCriterios::operadores(c.Tipo));
    l.cboCriterio->setCurrentIndex(-1);
    // Text typed for the former field must not be searched in the new one.
    l.txtBuscar->clear();
}

bool FrmConsultaDoc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Anything but a line edit gives null here, which matches no line, and the event goes on to
    // the dialog.
    auto* caja = qobject_cast<QLineEdit*>(watched);
    int linea = -1;
    for (auto it = m_lineas.cbegin(); it != m_lineas.cend(); ++it)
        if (it.value().txtBuscar == caja)
            linea = it.key();
    if (linea < 0)
        return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    const int original = CodigosTecla::codigoCaracter(tecla);
    // Keys without a character, such as the arrows, and also Escape and Tab, go through even when
    // no field has been chosen.
    if (original == 0 || original == CodigosTecla::vbKeyEscape || original == CodigosTecla::vbKeyTab)
        return false;
    const int campo = PanelCriterios::indiceCampo(m_lineas[linea].CboCampos->currentText());
    if (m_lineas[linea].CboCampos->currentText().isEmpty() || campo < 0) {
        mensaje(QStringLiteral("Debe especificar primero el campo por el que desea filtrar."), this);
        // The key is swallowed, so the box takes no typed text before a field says what kind of
        // text it is.
        return true;
    }
    const CampoConsulta& c = CamposConsulta().at(campo);
    if (c.Tipo != QLatin1String("N") && c.Tipo != QLatin1String("TN"))
        return false;
    int key = original;
    // May change the key: zero drops it, another printable character takes its place, and an
    // unchanged key is left to the box.
    Globals::blnKeyPressImporte(caja, key, c.Longitud, c.Decimales, false);
    if (key == 0)
        return true;
    if (key != original && key >= 32) {
        // Inserted at the cursor in place of any selection. Returning true then holds back the
        // original key, which would otherwise be typed as well.
        caja->insert(QString(QChar(key)));
        return true;
    }
    return false;
}

void FrmConsultaDoc::cmdMas_Click(int i)
{
    // Only the line whose "+" was pressed is checked here; the search checks them all.
    if (!PanelCriterios::lineaExtensible(Leer(i))) {
        mensaje(QStringLiteral("Faltan datos por especificar en la línea, revisela."), this);
        return;
    }
    ++mintLineas;
    const int n = mintLineas;
    Linea& nueva = CrearLinea(n);
    // The new line starts with line 0's lists as they stand.
    const Linea& cero = m_lineas[0];
    nueva.CboCampos->clear();
    for (int k = 0; k < cero.CboCampos->count(); ++k)
        nueva.CboCampos->addItem(cero.CboCampos->itemText(k));
    nueva.CboCampos->setCurrentIndex(-1);
    for (int k = 0; k < cero.cboCriterio->count(); ++k)
        nueva.cboCriterio->addItem(cero.cboCriterio->itemText(k));
    nueva.cboCriterio->setCurrentIndex(-1);
    nueva.cboCondicion->show();
    lblCondicion->show();
    // Widgets added to a panel already on screen stay hidden until they are shown. The date and
    // list boxes are left out, so the line opens with its text box.
    for (QWidget* w : {static_cast<QWidget*>(nueva.CboCampos), static_cast<QWidget*>(nueva.cboCriterio),
                       static_cast<QWidget*>(nueva.txtBuscar), static_cast<QWidget*>(nueva.cmdMas),
                       static_cast<QWidget*>(nueva.cmdMenos)})
        w->show();
    ColocarLineas();
    // Possible only after ColocarLineas, which gives the button its place and the panel its new
    // height.
    Scroller1->ensureWidgetVisible(nueva.cmdMenos, 0, 0);
}

void FrmConsultaDoc::cmdMenos_Click(int i)
{
    if (i == 0 || !m_lineas.contains(i))
        return;
    DestruirLinea(i);
    ColocarLineas();
}

void FrmConsultaDoc::cmdLimpiar_Click()
{
    sprGrid->setMaxRows(0);
    sprGrid->clearSpans();
    // A copy of the numbers, since DestruirLinea takes entries out of the map during the loop.
    const QList<int> indices = m_lineas.keys();
    for (int i : indices)
        if (i > 0)
            DestruirLinea(i);
    Linea& l = m_lineas[0];
    for (QComboBox* c : {l.cboCondicion, l.CboCampos, l.cboCriterio, l.CboBuscar})
        c->setCurrentIndex(-1);
    l.txtBuscar->clear();
    // With no field chosen the line goes back to its text box, as it was created.
    l.txtBuscar->show();
    l.dtpFecha->hide();
    l.CboBuscar->hide();
    ColocarLineas();
    Scroller1->verticalScrollBar()->setValue(0);
    cmdImprimir->setEnabled(false);
    // Nothing left to print: the kept search goes with the grid.
    m_criterios.clear();
    m_descripcion.clear();
}

// The result. ----------------------------------------------------------------------

void FrmConsultaDoc::CmdBuscar_Click()
{
    // Buscar's key leaves the focus in a date: a day still being typed ("2",
    // another digit may follow) is shown but not yet its value.
    for (const Linea& l : std::as_const(m_lineas))
        l.dtpFecha->interpretText();
    const QList<LineaCriterio> vivas = LineasVivas();
    const PanelCriterios::Construccion c = PanelCriterios::strConstruirWhere(vivas, mintLineas);
    mstrCondicion = c.condicion;
    gCriteriosConsulta = c.criterios;
    // An incomplete criterion stops here without touching m_criterios, so the result on screen
    // keeps the search it came from and can still be printed.
    if (PanelCriterios::blnCriterioCompleto(vivas))
        EjecutarConsulta(c.criterios, PanelCriterios::strDescripcionCriterio(c.criterios));
    else
        mensaje(QStringLiteral("El criterio de búsqueda es incorrecto."), this);
    cmdImprimir->setEnabled(sprGrid->MaxRows() > 0);
}

void FrmConsultaDoc::EjecutarConsulta(const QList<CriterioConsulta>& criterios, const QString& descripcion)
{
    sprGrid->setMaxRows(0);
    sprGrid->clearSpans();
    m_criterios = criterios;
    m_descripcion = descripcion;
    // Set again here because the refresh after a delete brings the kept criteria, while the global
    // may hold those of a later, refused search. FiltrarDocumentos is given only the grid.
    gCriteriosConsulta = criterios;
    sprGrid->setReDraw(false);
    try {
        CTalonesCtrl().FiltrarDocumentos(sprGrid);
    } catch (...) {
        // Drawing has to be turned on again on this path too, or the grid would stay frozen after
        // a failure.
        sprGrid->setReDraw(true);
        // Half a result is no result to print.
        sprGrid->setMaxRows(0);
        m_criterios.clear();
        m_descripcion.clear();
        throw;
    }
    sprGrid->setReDraw(true);
    // The whole result is locked against typing; with no rows the call does nothing.
    BloquearCeldas(1, 1, sprGrid->MaxRows(), sprGrid->MaxCols(), true);
    AjustarColumnas();
    // The result opens with its cursor's row marked, as a move marks it.
    if (sprGrid->MaxRows() > 0) {
        sprGrid->setRow(sprGrid->ActiveRow());
        sprGrid->setSelModeSelected(true);
    }
}

// Measures what the header and texts of each column need, gives the other columns their width
// first, and shares the rest between remittance and customer. It depends on the grid's rows and on
// its width, so it runs after each search and each resize.
void FrmConsultaDoc::AjustarColumnas()
{
    constexpr int remesa = CTalonesCtrl::ColRemesa;
    constexpr int cliente = CTalonesCtrl::ColCliente;
    const int dpi = Unidades::dpiX(sprGrid);
    // Qt's item delegate keeps the focus frame margin plus one pixel free on each side of a text.
    // With a frame margin of 2 this gives 2 * 3 + 2 = 8 pixels.
    const int margen = 2 * (sprGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sprGrid) + 1) + 2;
    QFont negrita = sprGrid->font();
    negrita.setBold(true);
    const QFontMetrics normal(sprGrid->font());
    const QFontMetrics gruesa(negrita);
    const QFontMetrics cabecera(sprGrid->horizontalHeader()->font());
    const int margenCabecera =
        2 * sprGrid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, sprGrid->horizontalHeader()) + 4;

    // What each shown column needs: its header, then its texts. The names
    // are few and measured each; a column of numbers or dates needs what its
    // longest texts need, so only those are measured.
    std::array<int, CTalonesCtrl::NumColumnas + 1> necesita{};
    std::array<QSet<QString>, CTalonesCtrl::NumColumnas + 1> textos;
    std::array<int, CTalonesCtrl::NumColumnas + 1> largo{};
    std::array<QString, CTalonesCtrl::NumColumnas + 1> anterior;
    std::array<bool, CTalonesCtrl::NumColumnas + 1> hayAnterior{};
    const QList<int> columnas{remesa, cliente, CTalonesCtrl::ColCuenta, CTalonesCtrl::ColNumDoc,
                              CTalonesCtrl::ColCodDoc, CTalonesCtrl::ColVto, CTalonesCtrl::ColEnviado,
                              CTalonesCtrl::ColImporte};
    for (int c : columnas)
        necesita[std::size_t(c)] = cabecera.horizontalAdvance(sprGrid->GetText(c, 0)) + margenCabecera;
    // Spans belong to row positions, and those of an earlier pass could cover rows that are no
    // longer group rows.
    sprGrid->clearSpans();
    for (int f = 1; f <= sprGrid->MaxRows(); ++f) {
        if (sprGrid->GetText(CTalonesCtrl::ColIdTalon, f).isEmpty()) {
            // Group, subtotal and total rows are bold; a group's label runs
            // over the empty cells beside it.
            if (!sprGrid->GetText(CTalonesCtrl::ColTipo, f).isEmpty())
                sprGrid->setSpan(f - 1, remesa - 1, 1, CTalonesCtrl::ColCuenta - remesa + 1);
            else
                for (int c : columnas)
                    necesita[std::size_t(c)] =
                        std::max(necesita[std::size_t(c)], gruesa.horizontalAdvance(sprGrid->GetText(c, f)) + margen);
            // Bold rows are done with here. A group's label has not been measured, so a long one
            // does not widen the remittance column.
            continue;
        }
        for (int c : columnas) {
            const QString t = sprGrid->GetText(c, f);
            const std::size_t i = std::size_t(c);
            if (c == remesa || c == cliente) {
                // A remittance's documents come together, and mostly a
                // customer's too: a name is looked up once per run of rows.
                if (!hayAnterior[i] || t != anterior[i]) {
                    textos[i].insert(t);
                    anterior[i] = t;
                    hayAnterior[i] = true;
                }
            } else if (t.size() >= largo[i]) {
                // A longer text makes the shorter ones pointless: after "12", the text "345"
                // empties the set, and "678" then joins it. At most eight different texts of the
                // greatest length are kept, which bounds the measuring for long results.
                if (t.size() > largo[i])
                    textos[i].clear();
                largo[i] = int(t.size());
                if (textos[i].size() < 8)
                    textos[i].insert(t);
            }
        }
    }
    for (int c : columnas)
        for (const QString& t : std::as_const(textos[std::size_t(c)]))
            necesita[std::size_t(c)] = std::max(necesita[std::size_t(c)], normal.horizontalAdvance(t) + margen);

    // Every column takes what its texts need; the remittance and customer
    // share what room is left over, and the grid scrolls sideways when the
    // texts need more than it has. The room is what is left of the vertical
    // scroll bar, which a long result shows.
    int resto = sprGrid->width() - 2 * sprGrid->frameWidth()
                - std::max(sprGrid->verticalScrollBar()->sizeHint().width(),
                           sprGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sprGrid->verticalScrollBar()))
                - (sprGrid->verticalHeader()->isHidden()
                       ? 0
                       : std::max(sprGrid->verticalHeader()->width(), sprGrid->verticalHeader()->sizeHint().width()));
    // The other columns go first, because only what they leave can be shared. A shown column that
    // is not in the list keeps its width but still takes its part of the room.
    for (int c = 1; c <= CTalonesCtrl::NumColumnas; ++c)
        if (!sprGrid->ColHidden(c) && c != remesa && c != cliente) {
            if (columnas.contains(c))
                sprGrid->setColWidthTwips(c, Unidades::pixelesATwips(necesita[std::size_t(c)], dpi));
            // What the header made of it, its least width included.
            resto -= sprGrid->columnWidth(c - 1);
        }
    const int r = necesita[std::size_t(remesa)];
    const int cl = necesita[std::size_t(cliente)];
    int anchoRemesa = r;
    int anchoCliente = cl;
    // With 600 pixels left and needs of 200 and 150, 250 are over: the customer gets 150 + 125 =
    // 275 and the remittance the remaining 325, odd pixel included. With only 300 left, both keep
    // their need and the grid scrolls.
    if (r + cl <= resto) {
        anchoCliente += (resto - r - cl) / 2;
        anchoRemesa = resto - anchoCliente;
    }
    sprGrid->setColWidthTwips(remesa, Unidades::pixelesATwips(std::max(anchoRemesa, 0), dpi));
    sprGrid->setColWidthTwips(cliente, Unidades::pixelesATwips(std::max(anchoCliente, 0), dpi));
}

void FrmConsultaDoc::BloquearCeldas(int lngFila, int lngCol, int lngFila2, int lngCol2, bool blnBloquear)
{
    // An empty grid asks for rows 1 to 0, which is no range.
    if (lngFila2 < lngFila)
        return;
    sprGrid->setBlockMode(true);
    sprGrid->setRow(lngFila);
    sprGrid->setCol(lngCol);
    sprGrid->setRow2(lngFila2);
    sprGrid->setCol2(lngCol2);
    sprGrid->setLock(blnBloquear);
    // Block mode has to end here, or the next cell setting would go to the block instead of one
    // cell.
    sprGrid->setBlockMode(false);
}

void FrmConsultaDoc::AbrirDocumento(int fila)
{
    if (fila < 1 || fila > sprGrid->MaxRows())
        return;
    // Both ids are read before the window opens, since the search that may follow refills the
    // grid. Group and total rows have an empty cheque id, which reads as 0 and opens nothing.
    const double remesa = sprGrid->GetText(CTalonesCtrl::ColIdRemesa, fila).toDouble();
    const double talon = sprGrid->GetText(CTalonesCtrl::ColIdTalon, fila).toDouble();
    if (talon > 0) {
        FrmMantenimientoTalones ventana(this);
        ventana.IdRemesa = remesa;
        ventana.IdTalon = talon;
        gblnModificandoTalon = true;
        // The destructor clears the flag when the block is left, also when the window ends with an
        // exception.
        struct Fin {
            ~Fin() { gblnModificandoTalon = false; }
        } fin;
        Ventanas::modal(ventana);
    }
    if (gblnTalonGrabado) {
        // Cleared before the search, so one saved cheque causes one refresh. This search reads the
        // panel as it stands now, unlike the one after a delete.
        gblnTalonGrabado = false;
        CmdBuscar_Click();
    }
}

void FrmConsultaDoc::BorrarSeleccionados()
{
    // The second button, No, is the default, so a stray Enter deletes nothing.
    const int r = MsgBox::Show(LoadResString(10633) + QLatin1Char('\n') + LoadResString(10051),
                               vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, LoadResString(10057), this);
    if (r != vb::vbYes)
        return;
    // The ids first: deleting row by row would shift the rows still to visit.
    QList<double> ids;
    // A selection may take in group and subtotal rows; they carry no id and are skipped.
    for (int fila : sprGrid->SelectedRows()) {
        const QString id = sprGrid->GetText(CTalonesCtrl::ColIdTalon, fila).trimmed();
        if (!id.isEmpty())
            ids << id.toDouble();
    }
    if (!ids.isEmpty())
        CTalonesCtrl().DeleteTalones(ids);
    // The grid's own search again, whatever the panel now holds, so that no
    // deleted document stays on screen.
    if (m_criterios.isEmpty()) {
        CmdBuscar_Click();
        return;
    }
    // Copies, because EjecutarConsulta takes references, assigns these same members and clears
    // them when the search fails.
    const QList<CriterioConsulta> criterios = m_criterios;
    const QString descripcion = m_descripcion;
    EjecutarConsulta(criterios, descripcion);
    // The delete may have emptied the result, and then there is nothing to print.
    cmdImprimir->setEnabled(sprGrid->MaxRows() > 0);
}

void FrmConsultaDoc::cmdImprimir_Click()
{
    if (sprGrid->MaxRows() == 0 || m_criterios.isEmpty())
        return;
    // The subtotals are taken from the grid before the report starts, which is handed only the
    // criteria and their description.
    CalcularSubtotales();
    sprGrid->setRow(1);
    sprGrid->setSelModeSelected(true);
    sprGrid->setFocus();
    CInformes(this).InfTalonesCriterio(m_criterios, m_descripcion);
}

// Reads the amounts already shown in the grid instead of adding them up. A row with a type opens a
// group, and the next row marked SUBTOTAL gives that group's amount: after "ZVT", a subtotal of
// "300" goes to strSubtotalZVT.
void FrmConsultaDoc::CalcularSubtotales()
{
    // Types that are missing from this result must read "0", not the amount of an earlier print.
    for (QString* s : {&strSubtotalZVT, &strSubtotalZVN, &strSubtotalOET, &strSubtotalOEN, &strSubtotalSR,
                       &strTotalGeneral})
        *s = QStringLiteral("0");
    const QMap<QString, QString*> porTipo{{QStringLiteral("ZVT"), &strSubtotalZVT},
                                          {QStringLiteral("ZVN"), &strSubtotalZVN},
                                          {QStringLiteral("OET"), &strSubtotalOET},
                                          {QStringLiteral("OEN"), &strSubtotalOEN},
                                          {QStringLiteral("SR"), &strSubtotalSR}};
    // Keeps the last type seen, so a subtotal row needs none of its own. A type not in the map
    // yields a null pointer, and its subtotal is passed over.
    QString tipo;
    const int filas = sprGrid->MaxRows();
    for (int f = 1; f <= filas; ++f) {
        if (sprGrid->GetText(CTalonesCtrl::ColEnviado, f).trimmed().toUpper() == QLatin1String("SUBTOTAL")) {
            if (QString* s = porTipo.value(tipo))
                *s = sprGrid->GetText(CTalonesCtrl::ColImporte, f);
        } else {
            const QString t = sprGrid->GetText(CTalonesCtrl::ColTipo, f).trimmed();
            if (!t.isEmpty())
                tipo = t.toUpper();
        }
    }
    // The grand total is the last row of the result; without rows it stays "0".
    if (filas > 0)
        strTotalGeneral = sprGrid->GetText(CTalonesCtrl::ColImporte, filas);
}

void FrmConsultaDoc::keyPressEvent(QKeyEvent* event)
{
    // Only "Salir" and the close box close the window.
    if (event->key() == Qt::Key_Escape) {
        // QDialog answers Escape with reject(), so the key has to stop here and not reach the base
        // class.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
