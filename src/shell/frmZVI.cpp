#include "frmZVI.h"

#include "Lectora.h"
#include "ControlInactividad.h"
#include "Ocupacion.h"
#include "FrmCerrarApp.h"
#include "AyudasSpread.h"
#include "COrdenantesCtrl.h"
#include "CUsuariosCtrl.h"
#include "CarpetaPrograma.h"
#include "ClassRegistry.h"
#include "Configuracion.h"
#include "Failure.h"
#include "ImagenesDocumento.h"
#include "ImageList.h"
#include "MantenimientoBD.h"
#include "MsgBox.h"
#include "RechazoLectura.h"
#include "Recursos.h"
#include "SalidaPrograma.h"
#include "SinEspacio.h"
#include "TablaTextos.h"
#include "TraducirFormulario.h"
#include "TreeView.h"
#include "Unidades.h"
#include "VariablesGlobales.h"
#include "TeclasSostenidas.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "fpSpread.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPointer<frmZVI>& instancia()
{
    static QPointer<frmZVI> v;
    return v;
}

int px(double twips)
{
    return Unidades::twipsAPixeles(twips, 96);
}

QLabel* etiqueta(QWidget* padre, const QString& nombre, const QString& texto = QString())
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    return l;
}

/// A reader model is a single plain folder name with its "Config.ini".
bool existeConfigLectora(const QString& modelo)
{
    if (modelo.isEmpty() || modelo.contains(QLatin1Char('/')) || modelo.contains(QLatin1Char('\\'))
        || modelo == QLatin1String(".") || modelo == QLatin1String(".."))
        return false;
    const QDir lectoras(QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Lectoras")));
    return QFileInfo(QDir(lectoras.filePath(modelo)).filePath(QStringLiteral("Config.ini"))).isFile();
}

bool existeCarpeta(const QString& ruta)
{
    return !ruta.trimmed().isEmpty() && QFileInfo(ruta).isDir();
}

/// Runs `accion` once the window `w` is on the screen, at its first expose
/// (the window system shows a new window when it will), then goes.
class AlExponerse : public QObject {
public:
    AlExponerse(QWidget* w, std::function<void()> accion) : QObject(w), m_ventana(w), m_accion(std::move(accion))
    {
        m_ventana->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && m_ventana->windowHandle()->isExposed()) {
            o->removeEventFilter(this);
            // After the expose itself has been handled.
            QTimer::singleShot(0, m_ventana, std::move(m_accion));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_ventana;
    std::function<void()> m_accion;
};

} // namespace

frmZVI* frmZVI::Abrir(const QString& strUser)
{
    auto* w = new frmZVI;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->strUser = strUser;
    w->Form_Load();
    w->showMaximized();
    w->Form_Activate();
    // What it runs may show a box, or wait for the database: it belongs to
    // this window, and comes once the window that opened it (the logon) is
    // gone and this one is on the screen, painted.
    if (alAbrir())
        QTimer::singleShot(0, w, [w] {
            const auto ejecutar = [w] {
                w->repaint();
                if (alAbrir())
                    alAbrir()(*w);
            };
            if (w->windowHandle() && !w->windowHandle()->isExposed())
                new AlExponerse(w, ejecutar);
            else
                ejecutar();
        });
    return w;
}

frmZVI* frmZVI::Instancia()
{
    return instancia().data();
}

QSize frmZVI::tamanoInicial(const QRect& disponible)
{
    // Without a window manager to maximise it the window keeps this size:
    // most of the screen, so that the grids show their rows, never less than
    // its design nor more than the screen.
    const QSize diseno(px(11115), px(8310));
    if (disponible.isEmpty())
        return diseno;
    const QSize parte(disponible.width() * 9 / 10, disponible.height() * 9 / 10);
    return parte.expandedTo(diseno).boundedTo(disponible.size());
}

frmZVI::frmZVI(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmZVI"));
    m_inactividad = new ControlInactividad(this, ControlInactividad::Ventana::Principal,
                                           [this] { FrmCerrarApp::Mostrar(this); },
                                           [this] { cierrePorInactividad(); });
    setProperty("Tag", QStringLiteral("0675"));
    resize(tamanoInicial(screen()->availableGeometry()));
    construir();
    conectarGrids();
    instancia() = this;
}

frmZVI::~frmZVI() = default;

// Composition. ----------------------------------------------------------------

void frmZVI::construir()
{
    construirComandos();
    construirMenus();

    stbCobros = new QStatusBar(this);
    stbCobros->setObjectName(QStringLiteral("stbCobros"));
    stbCobros->setSizeGripEnabled(false);
    stbCobros->addWidget(etiqueta(stbCobros, QStringLiteral("stbCobros_Panel1"), QStringLiteral("Elemento Seleccionado :")));
    lblPanelImagen = etiqueta(stbCobros, QStringLiteral("stbCobros_Imagen"));
    stbCobros->addWidget(lblPanelImagen);
    lblPanelNodo = etiqueta(stbCobros, QStringLiteral("stbCobros_Panel2"));
    stbCobros->addWidget(lblPanelNodo, 1);
    setStatusBar(stbCobros);

    fraResize = new QSplitter(Qt::Horizontal, this);
    fraResize->setObjectName(QStringLiteral("fraResize"));
    fraResize->setHandleWidth(px(135));
    fraResize->setChildrenCollapsible(false);

    auto* izquierda = new QWidget(fraResize);
    izquierda->setObjectName(QStringLiteral("picArbol"));
    auto* li = new QVBoxLayout(izquierda);
    li->setContentsMargins(0, px(105), 0, px(100));
    li->setSpacing(px(75));
    tvwDatos = new TreeView(izquierda);
    tvwDatos->setObjectName(QStringLiteral("tvwDatos"));
    tvwDatos->setImageList(&ImageList::ilsMoreIcons());
    tvwDatos->setMinimumWidth(px(1500));
    // A label longer than the pane is never cut short: the tree scrolls sideways to it.
    tvwDatos->header()->setStretchLastSection(false);
    tvwDatos->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvwDatos->installEventFilter(this);
    li->addWidget(tvwDatos, 1);
    imgLogo = etiqueta(izquierda, QStringLiteral("imgLogo"), QStringLiteral("Talvenor"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFixedHeight(px(645));
    imgLogo->setCursor(Qt::PointingHandCursor);
    imgLogo->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 14pt; color: #1f3f7f; }"));
    imgLogo->installEventFilter(this);
    li->addWidget(imgLogo);

    picVarios = new QWidget(fraResize);
    picVarios->setObjectName(QStringLiteral("picVarios"));
    picVarios->setAutoFillBackground(true);
    QPalette blanco = picVarios->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    picVarios->setPalette(blanco);
    picVarios->installEventFilter(this);
    construirPanelDerecho(picVarios);

    fraResize->addWidget(izquierda);
    fraResize->addWidget(picVarios);
    fraResize->setStretchFactor(0, 0);
    fraResize->setStretchFactor(1, 1);
    fraResize->setSizes({px(3120), px(11115 - 3255)});
    setCentralWidget(fraResize);

    Ventanas::conectar(tvwDatos, &TreeView::NodeClick, this, &frmZVI::tvwDatos_NodeClick);
    // The branch is refilled once the view has finished expanding it: rows
    // removed inside its own expansion leave the view with stale rows.
    Ventanas::conectar(tvwDatos, &TreeView::Expand, this, [this](QTreeWidgetItem* n) {
        const QString clave = tvwDatos->Key(n);
        QMetaObject::invokeMethod(
            this,
            [this, clave] {
                Ventanas::ejecutar(this, [this, clave] {
                    if (QTreeWidgetItem* x = tvwDatos->Node(clave))
                        tvwDatos_Expand(x);
                });
            },
            Qt::QueuedConnection);
    });
    Ventanas::conectar(chkRemPendEnviar, &QCheckBox::clicked, this, &frmZVI::chkRemPendEnviar_Click);
    Ventanas::conectar(fraResize, &QSplitter::splitterMoved, this, &frmZVI::AjustarColumnas);
}

void frmZVI::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    AjustarColumnas();
}

void frmZVI::construirPanelDerecho(QWidget* panel)
{
    auto* lv = new QVBoxLayout(panel);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);

    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(px(60), 0, 0, 0);
    QFont negrita = font();
    negrita.setBold(true);
    negrita.setPointSize(12);
    lblRemSel = etiqueta(panel, QStringLiteral("lblRemSel"), QStringLiteral("Remesas "));
    lblRemSel->setFont(negrita);
    lblRemSel->setFixedHeight(px(600));
    lblMoneda = etiqueta(panel, QStringLiteral("lblMoneda"));
    lblMoneda->setFont(negrita);
    chkRemPendEnviar = new QCheckBox(QStringLiteral("Pendientes de enviar"), panel);
    chkRemPendEnviar->setObjectName(QStringLiteral("chkRemPendEnviar"));
    QFont chk = font();
    chk.setBold(true);
    chkRemPendEnviar->setFont(chk);
    // Its left edge stays 2200 twips left of the grid's right edge.
    chkRemPendEnviar->setFixedWidth(std::max(px(2200), chkRemPendEnviar->sizeHint().width()));
    cabecera->addWidget(lblRemSel);
    cabecera->addWidget(lblMoneda);
    cabecera->addStretch(1);
    cabecera->addWidget(chkRemPendEnviar);
    lv->addLayout(cabecera);

    for (int i = 0; i < 2; ++i) {
        auto* g = new fpSpread(panel);
        g->setObjectName(QStringLiteral("sprGrid(%1)").arg(i));
        g->setImageList(&ImageList::ilsMoreIcons());
        g->installEventFilter(this);
        m_sprGrid[std::size_t(i)] = g;
        lv->addWidget(g, 1);
    }
    // Remittance grid: picture, description, amount, id, count, sent.
    fpSpread* r = m_sprGrid[0];
    r->setMaxCols(6);
    r->SetText(2, 0, QStringLiteral("0042"));
    r->SetText(3, 0, QStringLiteral("0590"));
    r->SetText(4, 0, QStringLiteral("Cod Remesa"));
    r->SetText(5, 0, QStringLiteral("NumOrdenes"));
    r->setColHidden(4, true);
    r->setColHidden(5, true);
    r->setColHidden(6, true);
    // Document grid.
    fpSpread* d = m_sprGrid[1];
    d->setMaxCols(10);
    d->SetText(2, 0, QStringLiteral("0038"));
    d->SetText(3, 0, QStringLiteral("0015"));
    d->SetText(4, 0, QStringLiteral("0590"));
    d->SetText(5, 0, QStringLiteral("0609"));
    d->SetText(6, 0, QStringLiteral("codOrden"));
    d->SetText(7, 0, QStringLiteral("Num. Doc."));
    d->SetText(8, 0, QStringLiteral("Cod. Doc."));
    d->SetText(9, 0, QStringLiteral("cuenta sin formato"));
    d->setColHidden(6, true);
    d->setColHidden(9, true);
    d->setColHidden(10, true);
    for (fpSpread* g : m_sprGrid) {
        g->setColWidthTwips(1, 240);
        g->setRowHeightTwips(0, 280);
    }
    d->hide();

    // Image frames, one over the other, centred above the totals band.
    auto* marcoImagenes = new QWidget(panel);
    fraImagenes = marcoImagenes;
    marcoImagenes->setObjectName(QStringLiteral("fraImagenes"));
    auto* li = new QHBoxLayout(marcoImagenes);
    li->setContentsMargins(0, px(10), 0, 0);
    auto* capas = new QGridLayout;
    capas->setContentsMargins(0, 0, 0, 0);
    const auto marco = [&](const QString& nombre, const QString& vista) {
        auto* p = new QWidget(marcoImagenes);
        p->setObjectName(nombre);
        p->setMaximumWidth(px(9375));
        p->setFixedHeight(px(4305));
        p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        auto* v = etiqueta(p, vista);
        v->setAlignment(Qt::AlignCenter);
        v->setFrameShape(QFrame::StyledPanel);
        l->addWidget(v);
        capas->addWidget(p, 0, 0);
        return std::pair{p, v};
    };
    std::tie(Picture1, Painting1) = marco(QStringLiteral("Picture1"), QStringLiteral("Painting1"));
    std::tie(Picture2, Painting2) = marco(QStringLiteral("Picture2"), QStringLiteral("Painting2"));
    std::tie(Picture3, Image1) = marco(QStringLiteral("Picture3"), QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // The back lies under the front, the auxiliary picture over it.
    Picture2->lower();
    Picture2->hide();
    Picture3->hide();
    auto* anvRev = new QToolButton(marcoImagenes);
    anvRev->setObjectName(QStringLiteral("cmdxAnvRev"));
    anvRev->setToolTip(QStringLiteral("Ver Reverso"));
    // The switch says what it shows next, in words beside its picture.
    anvRev->setText(anvRev->toolTip());
    Recursos::iniciar();
    anvRev->setIcon(QIcon(QStringLiteral(":/imagenes/iconos/anverso_reverso.png")));
    anvRev->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    anvRev->hide();
    cmdxAnvRev = anvRev;
    SinEspacio::en(anvRev);
    Ventanas::conectar(anvRev, &QToolButton::clicked, this, &frmZVI::cmdxAnvRev_Click);
    capas->addWidget(anvRev, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    li->addStretch(1);
    li->addLayout(capas, 100);
    li->addStretch(1);
    lv->addWidget(marcoImagenes);

    // The grey band at the foot with the totals.
    auto* banda = new QFrame(panel);
    banda->setObjectName(QStringLiteral("Shape1"));
    banda->setAutoFillBackground(true);
    QPalette gris = banda->palette();
    gris.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    banda->setPalette(gris);
    banda->setFixedHeight(px(975));
    construirTotales(banda);
    lv->addWidget(banda);

    lblMemo = etiqueta(panel, QStringLiteral("lblMemo"));
    lblMemo->hide();
}

void frmZVI::construirTotales(QFrame* banda)
{
    auto* lb = new QHBoxLayout(banda);
    lb->setContentsMargins(px(60), px(120), px(60), px(120));
    lb->addStretch(1);
    auto* fraTotales = new QFrame(banda);
    fraTotales->setObjectName(QStringLiteral("fraTotales"));
    fraTotales->setAutoFillBackground(true);
    QPalette blanco = fraTotales->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    fraTotales->setPalette(blanco);
    fraTotales->setFrameShape(QFrame::Box);
    lb->addWidget(fraTotales);
    auto* lt = new QGridLayout(fraTotales);
    lt->setContentsMargins(px(120), px(30), px(120), px(30));
    lt->setHorizontalSpacing(px(180));
    lt->setVerticalSpacing(0);
    // Caption index, its code and the value label, left to right.
    struct Total {
        int campo;
        const char* codigo;
        const char* valor;
    };
    static const Total totales[] = {{4, "0555", "lblNumTalones"},
                                    {0, "0556", "lblImporteTotal"},
                                    {1, "0557", "lblTotalAct"},
                                    {2, "0558", "lblimporteTotalActivadas"},
                                    {3, "0559", "lblTotalDesac"}};
    int col = 0;
    int separador = 0;
    for (const Total& t : totales) {
        if (col > 0 && t.campo != 3) {
            auto* linea = new QFrame(fraTotales);
            linea->setObjectName(QStringLiteral("linVertical(%1)").arg(separador++));
            linea->setFrameShape(QFrame::VLine);
            lt->addWidget(linea, 0, col++, 2, 1);
        }
        QLabel* campo = etiqueta(fraTotales, QStringLiteral("lblCampo(%1)").arg(t.campo), QString::fromLatin1(t.codigo));
        campo->setProperty("Tag", QString::fromLatin1(t.codigo));
        campo->setAlignment(Qt::AlignCenter);
        QLabel* valor = etiqueta(fraTotales, QString::fromLatin1(t.valor));
        valor->setAlignment(Qt::AlignCenter);
        QPalette azul = valor->palette();
        azul.setColor(QPalette::WindowText, Qt::blue);
        valor->setPalette(azul);
        lt->addWidget(campo, 0, col);
        lt->addWidget(valor, 1, col);
        ++col;
        if (t.campo == 3) {
            campo->hide();
            valor->hide();
        }
    }
    auto* recuadro = new QWidget(fraTotales);
    recuadro->setObjectName(QStringLiteral("shpRecuadro"));
    recuadro->hide();
}

// Load and activation. ------------------------------------------------------

void frmZVI::AjustarPanelArbol()
{
    // Every label as it opens, the remittances' names included, each at its depth.
    int texto = 0;
    for (int i = 1; i <= tvwDatos->Count(); ++i) {
        QTreeWidgetItem* n = tvwDatos->NodeAt(i);
        int nivel = 1;
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
            ++nivel;
        texto = std::max(texto, nivel * tvwDatos->indentation() + tvwDatos->iconSize().width()
                                    + tvwDatos->fontMetrics().horizontalAdvance(n->text(0)));
    }
    const int necesario = texto + 2 * tvwDatos->frameWidth() + tvwDatos->verticalScrollBar()->sizeHint().width()
                          + tvwDatos->fontMetrics().averageCharWidth() * 8;
    const int actual = px(3120);
    if (necesario <= actual)
        return;
    // The window opens maximised: the screen's width is the room it will have.
    const int sitio = std::max(width(), screen() ? screen()->availableGeometry().width() : 0);
    const int ancho = std::min(necesario, std::max(actual, sitio * 2 / 5));
    // The splitter places its panes at the first show: the pane asks for the room.
    fraResize->widget(0)->setMinimumWidth(ancho);
}

void frmZVI::Form_Load()
{
    try {
        // 1. The inactivity watch and its timer.
        m_inactividad->activar();
        // 2, 3.
        fijarlblMemo(QStringLiteral("0116"));
        CargarTextosYArbol();
        AjustarPanelArbol();
        // 4 is the Qt layouts' affair. 5, 6, 7.
        RefreshToolbar();
        AplicarConjunto(Conjunto::Inicio);
        InicializarAnchosColumnas();
        // 8. The reader model.
        gstrLectora = ClassRegistry()
                          .QueryKey(ClassRegistry::HKEY_LOCAL_MACHINE, ClassRegistry::clavePrograma(),
                                    QStringLiteral("Lectora"))
                          .toString();
        blnExisteDirImg = true;
        // 9. The image folder.
        bool aviso = false;
        bool avisoB = false;
        const auto desdeIni = [&] {
            if (!gstrRutaImagenes.isEmpty()) {
                mstrDirImagenes = gstrRutaImagenes;
                aviso = !existeCarpeta(mstrDirImagenes);
            } else {
                aviso = avisoB = true;
            }
        };
        if (existeConfigLectora(gstrLectora)) {
            mblnLectoraConfigurada = true;
            const QString ini = QDir(QDir(QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Lectoras")))
                                         .filePath(gstrLectora))
                                    .filePath(QStringLiteral("Config.ini"));
            mstrDirImagenes = Tools::strLeerIni(ini, QStringLiteral("LectoraUSB"), QStringLiteral("DirectorioImg")).trimmed();
            if (!existeCarpeta(mstrDirImagenes))
                desdeIni();
        } else {
            mblnLectoraConfigurada = false;
            desdeIni();
        }
        if (aviso) {
            MsgBox::Show(ImagenesDocumento::strAvisoCarpetaImagenes(avisoB),
                         vb::vbExclamation | vb::vbOKOnly);
            blnExisteDirImg = false;
        }
        // 10, 11. The company's bag first.
        if (QTreeWidgetItem* alta = tvwDatos->Node(QLatin1Char('\\') + gstrAltaDocumentos + QLatin1Char('\\'))) {
            tvwDatos->setSelectedItem(alta);
            tvwDatos_NodeClick(alta);
        }
        if (sprGrid(0)->MaxRows() >= 1) {
            sprGrid(0)->SetActiveCell(sprGrid(0)->ActiveCol() > 0 ? sprGrid(0)->ActiveCol() : 1, 1);
            RellenaTotalesRemesa();
            qint32 col = 2;
            Globals::OrdenarSpread(sprGrid(0), col, true);
        }
        // 12, 13.
        for (fpSpread* g : m_sprGrid)
            g->setRowHeightTwips(0, 280);
        sprGrid(1)->setColHidden(sprGrid(1)->MaxCols(), true);
        blnTrwExpand = true;
        // 15. The caption.
        setWindowTitle(LoadResString(10675) + QStringLiteral(" - ") + COrdenantesCtrl().GetDescOrdenante(gstrIdOrdenante)
                       + QStringLiteral(" - ") + CUsuariosCtrl().getDescUsuario(QString::number(glngIdUsuario)));
        // 16. The reader probe: a model whose plugin cannot make a reader
        // leaves the reader's set-up off and ends the load quietly.
        bool hayLectora = true;
        try {
            // A read the reader held as it was made is refused, never
            // dropped with it.
            QPointer<Comunica> prueba = Globals::CrearLectora(nullptr);
            RechazoLectura::soltar(prueba, LoadResString(11202), this);
        } catch (const Failure& f) {
            if (f.number() != ErrNum::CannotCreateObject)
                throw;
            hayLectora = false;
            mblnLectoraConfigurada = false;
        }
        // 17.
        if (QAction* cfg = Menu(QStringLiteral("mnuHerram_ConfigLectora")))
            cfg->setEnabled(mblnLectoraConfigurada);
        // 18. The focus leaves the first control.
        if (hayLectora)
            tvwDatos->setFocus();
    } catch (const Failure& f) {
        MsgBox::Show(f.description(), vb::vbInformation | vb::vbOKOnly, LoadResString(10675));
    }
    m_cargada = true;
}

void frmZVI::Form_Activate()
{
    ActivarExpand();
    QTreeWidgetItem* nodo = NodoRecordado();
    if (!nodo)
        return;
    if (esRama(tvwDatos->Key(nodo))) {
        sprGrid(0)->show();
        mostrarImagenes(false);
        Picture2->hide();
        Picture3->hide();
        sprGrid(1)->hide();
    } else {
        sprGrid(0)->hide();
        sprGrid(1)->show();
        mostrarImagenes(true);
    }
    tvwDatos->setSelectedItem(nodo);
    RefrescarRemesasNodo();
}

void frmZVI::Form_Deactivate()
{
    CompExpand();
}

// Keys and the close paths. ---------------------------------------------------

bool frmZVI::eventFilter(QObject* watched, QEvent* event)
{
    // The window previews every key of its controls.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        gblnActividad = true;
        if (k->key() == Qt::Key_Escape) {
            // A held Esc is one Esc: its press left an edit or closed the
            // window it went down in, its repeats ask nothing.
            if (TeclasSostenidas::repeticion(k))
                return true;
            // Esc first leaves an edit (what was typed is dropped); only the
            // next one asks to end the run.
            for (fpSpread* g : m_sprGrid)
                if (g->EditMode()) {
                    g->cancelarEdicion();
                    return true;
                }
            Ventanas::ejecutar(this, [this] { close(); });
            return true;
        }
        if (watched == tvwDatos) {
            const int codigo = k->key() == Qt::Key_F5 ? 116 : k->key() == Qt::Key_Down ? 40 : k->key() == Qt::Key_Up ? 38 : 0;
            if (codigo == 116) {
                Ventanas::ejecutar(this, [this] { tvwDatos_KeyDown(116); });
                return true;
            }
            if (codigo)
                tvwDatos_KeyDown(codigo);
        }
    }
    // Columns follow the pane's width, after a resize and a splitter move.
    if (watched == picVarios && event->type() == QEvent::Resize)
        AjustarColumnas();
    if (watched == imgLogo && event->type() == QEvent::MouseButtonRelease) {
        Ventanas::ejecutar(this, [this] { imgLogo_Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmZVI::keyPressEvent(QKeyEvent* event)
{
    gblnActividad = true;
    if (event->key() == Qt::Key_Escape) {
        if (!TeclasSostenidas::repeticion(event))
            Ventanas::ejecutar(this, [this] { close(); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool frmZVI::preguntarSalir()
{
    return MsgBox::Show(LoadResString(10676), vb::vbQuestion | vb::vbYesNo | vb::vbDefaultButton2, LoadResString(10675))
           == vb::vbYes;
}

void frmZVI::terminarEdiciones()
{
    for (fpSpread* g : m_sprGrid)
        if (g->EditMode())
            g->setEditMode(false);
}

void frmZVI::cerrarBaseDatos()
{
    gobjConexion->closeConnection();
    Tools::CompactarBDSalida();
    gobjConexion.Liberar();
}

void frmZVI::closeEvent(QCloseEvent* event)
{
    // The close box, Alt+F4 and Esc ask; a close by code does not.
    if (!m_saliendo && !m_descargando) {
        bool si = false;
        Ventanas::ejecutar(this, [&] { si = preguntarSalir(); });
        if (!si) {
            event->ignore();
            return;
        }
        // The question left a cell being typed in open: it is stored first.
        Ventanas::ejecutar(this, [this] { terminarEdiciones(); });
        m_saliendo = true;
        Ventanas::ejecutar(this, [this] { cerrarBaseDatos(); });
    }
    // Unload.
    m_inactividad->desactivar();
    DescargarFormularios();
    event->accept();
    if (instancia() == this)
        instancia() = nullptr;
    if (m_saliendo)
        SalidaPrograma::pedir(0);
}

void frmZVI::cierrePorInactividad()
{
    // The countdown ran out: the run ends without a question. The windows
    // still open close first, innermost first, the way their user would
    // close them, so that each stores what it holds while the database is
    // still open.
    const QList<const QObject*> abiertas = Ocupacion::ventanasAbiertas();
    for (auto it = abiertas.crbegin(); it != abiertas.crend(); ++it)
        if (auto* v = qobject_cast<QWidget*>(const_cast<QObject*>(*it)); v && v != this)
            v->close();
    // The countdown left a cell being typed in open: what it holds is stored.
    Ventanas::ejecutar(this, [this] { terminarEdiciones(); });
    m_saliendo = true;
    Ventanas::ejecutar(this, [this] { cerrarBaseDatos(); });
    close();
}

void frmZVI::Descargar()
{
    m_descargando = true;
    close();
}

void frmZVI::mnuArchivo_Salir_Click()
{
    if (!preguntarSalir())
        return;
    cerrarBaseDatos();
    m_saliendo = true;
    close();
}

void frmZVI::DescargarFormularios()
{
    // Every other window of the run is modal and owned by the window that
    // opened it, so none outlives the command that showed it; the shared
    // about box goes with this window's children.
}
