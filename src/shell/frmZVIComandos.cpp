// The main window's toolbar and menus: the buttons and items in their
// order, the five command sets as data, the enabled state they set and the
// dispatch of every command by its key.
#include "frmZVI.h"

#include "CRemesasCtrl.h"
#include "CTalonesCtrl.h"
#include "CarpetaPrograma.h"
#include "FicherosWeb.h"
#include "MsgBox.h"
#include "Recursos.h"
#include "Recordset.h"
#include "TablaTextos.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QUrl>

namespace {

const QChar kNbsp(0x00A0);

// Indents a caption with two no-break spaces. Used for several menu captions written in the code
// instead of read from the string table; an access key mark in the text is kept, so "Al&ta Masiva"
// still answers to its letter.
QString dosEspacios(const QString& texto)
{
    return QString(2, kNbsp) + texto;
}

/// One toolbar button: key, icon key, tooltip (text code or fixed text),
/// shown at start, caption.
struct BotonBarra {
    // "|" stands for a separator. Any other key serves at once as the action's object name, its
    // icon key, its index in `m_botones` and the command that a click dispatches, so it has to be
    // unique and spelt the same in all of them.
    const char* key;
    // Number of the tooltip in the string table without its leading 10000; 0 when the tooltip is
    // fixed text or there is none.
    int codigoTooltip;
    // Fixed tooltip in UTF-8, null when the text code is used. When it is set, it wins over the
    // code.
    const char* tooltip;
    // Applies to separators too. A hidden button is still created and registered, so `Boton` finds
    // it.
    bool visible;
    // Null makes the key the action's text. The toolbar shows icons only, so neither is drawn on
    // the button.
    const char* caption;
};

// The order here is the order on the toolbar. A new button that should do something also needs its
// key in the list of `tbrBarra_ButtonClick`, and a line in `CargaBotones` if a command set is to
// enable or disable it.
const BotonBarra kBotones[] = {
    {"EXPORTAR", 571, nullptr, true, nullptr},
    {"IMPORTAR", 572, nullptr, true, nullptr},
    {"|", 0, nullptr, true, nullptr},
    {"NUEVO", 573, nullptr, true, nullptr},
    {"BORRAR", 574, nullptr, true, nullptr},
    {"EDITAR", 575, nullptr, true, nullptr},
    {"|", 0, nullptr, true, nullptr},
    {"ALTAMASIVA", 0, "Alta Masiva de documentos", true, "Alta Masiva"},
    {"|", 0, nullptr, true, nullptr},
    {"AUTOREMESAR", 0, "Remesado automático de documentos", true, nullptr},
    {"EDITAR_M", 780, nullptr, false, nullptr},
    {"CAMBIO_MONEDA", 830, nullptr, false, nullptr},
    {"|", 0, nullptr, true, nullptr},
    {"CLIENTES", 577, nullptr, true, nullptr},
    {"ORDENANTES", 578, nullptr, true, nullptr},
    {"|", 0, nullptr, true, nullptr},
    {"ON", 579, nullptr, false, nullptr},
    {"OFF", 580, nullptr, false, nullptr},
    {"|", 0, nullptr, false, nullptr},
    {"INFORMES", 581, nullptr, true, nullptr},
    {"|", 0, nullptr, true, nullptr},
    {"EUROCALCULADORA", 118, nullptr, false, nullptr},
    {"|", 0, nullptr, false, nullptr},
    {"HISTORICOS", 582, nullptr, true, nullptr},
    {"CONSULTADOC", 0, "Consulta de documentos", true, nullptr},
    {"BUSCAR", 583, nullptr, true, nullptr},
    {"AYUDA", 584, nullptr, true, nullptr},
    {"|", 0, nullptr, true, nullptr},
    {"USUARIO", 585, nullptr, true, nullptr},
    {"EMPRESA", 0, "Cambio de Empresa", true, nullptr},
    {"SALIR", 586, nullptr, true, nullptr},
};

/// The icons of `ilsIcons`, in their order: pictures of the Adwaita theme
/// bundled with the resources (see imagenes/iconos/LICENCIA.txt).
struct Icono {
    // The name that callers pass to `icono()`, compared in exact case.
    const char* key;
    // Base name of the PNG in the resources. It can differ from the key: INFORME and INFORMES
    // share one picture, and so do HISTORICO and HISTORICOS.
    const char* archivo;
};
const Icono kIconos[] = {
    {"EXPORTAR", "EXPORTAR"},   {"IMPORTAR", "IMPORTAR"},     {"NUEVO", "NUEVO"},
    {"BORRAR", "BORRAR"},       {"EDITAR", "EDITAR"},         {"ALTAMASIVA", "ALTAMASIVA"},
    {"AUTOREMESAR", "AUTOREMESAR"}, {"EDITAR_M", "EDITAR_M"}, {"CAMBIO_MONEDA", "CAMBIO_MONEDA"},
    {"CLIENTES", "CLIENTES"},   {"ORDENANTES", "ORDENANTES"}, {"ON", "ON"},
    {"OFF", "OFF"},             {"INFORMES", "INFORMES"},     {"INFORME", "INFORMES"},
    {"EUROCALCULADORA", "EUROCALCULADORA"}, {"HISTORICOS", "HISTORICOS"}, {"HISTORICO", "HISTORICOS"},
    {"CONSULTADOC", "CONSULTADOC"}, {"BUSCAR", "BUSCAR"},     {"AYUDA", "AYUDA"},
    {"USUARIO", "USUARIO"},     {"EMPRESA", "EMPRESA"},       {"SALIR", "SALIR"},
    {"CHECKED", "CHECKED"},
};

// Zero-based position of a key in `kIconos`, found by a linear search in which the first match
// wins: "IMPORTAR" gives 1. An empty or unknown key gives -1, which callers must test before using
// it as an index.
int intIndiceIcono(const QString& key)
{
    if (key.isEmpty())
        return -1;
    int i = 0;
    for (const Icono& ic : kIconos) {
        if (key == QLatin1String(ic.key))
            return i;
        ++i;
    }
    return -1;
}

// An unknown key gives an empty icon instead of a broken path, so the action simply shows no
// picture. "INFORME" is found at index 14, whose file name leads to
// ":/imagenes/iconos/INFORMES.png".
QIcon icono(const QString& key)
{
    const int i = intIndiceIcono(key);
    Recursos::iniciar();
    return i < 0 ? QIcon()
                 : QIcon(QStringLiteral(":/imagenes/iconos/%1.png").arg(QString::fromLatin1(kIconos[i].archivo)));
}

/// The command that a menu item runs; "" for a menu or an item without one.
const std::map<QString, QString>& comandoDeMenu()
{
    // Some commands, such as BUSCAR_SIGUIENTE or COMPACTAR, have no toolbar button and are reached
    // from here alone. `item()` uses this table to decide whether an entry gets a handler, and
    // `CargaMenus` walks it to set the enabled state, so a new menu command needs its line here.
    static const std::map<QString, QString> m{
        {QStringLiteral("mnuArchivo_Generar_Fich_Envio"), QStringLiteral("EXPORTAR")},
        {QStringLiteral("mnuArchivo_Importar_CSB"), QStringLiteral("IMPORTAR")},
        {QStringLiteral("mnuArchivo_Importar_BeneCSB"), QStringLiteral("IMPORTAR_CLIENTES_CSB")},
        {QStringLiteral("mnuArchivo_Cambio_Usuario"), QStringLiteral("USUARIO")},
        {QStringLiteral("mnuArchivo_Cambio_Empresa"), QStringLiteral("EMPRESA")},
        {QStringLiteral("mnuArchivo_Salir"), QStringLiteral("SALIR")},
        {QStringLiteral("mnuEdicion_Alta"), QStringLiteral("NUEVO")},
        {QStringLiteral("mnuEdicion_Baja"), QStringLiteral("BORRAR")},
        {QStringLiteral("mnuEdicion_Modificacion"), QStringLiteral("EDITAR")},
        {QStringLiteral("mnuAltaMasiva"), QStringLiteral("ALTAMASIVA")},
        {QStringLiteral("mnuEdicion_Activar"), QStringLiteral("ON")},
        {QStringLiteral("mnuEdicion_Desactivar"), QStringLiteral("OFF")},
        {QStringLiteral("mnuBusquedaTalones"), QStringLiteral("CONSULTADOC")},
        {QStringLiteral("mnuEdicion_Buscar"), QStringLiteral("BUSCAR")},
        {QStringLiteral("mnuEdicion_BuscarSig"), QStringLiteral("BUSCAR_SIGUIENTE")},
        {QStringLiteral("mnuHerram_Informes_Talones"), QStringLiteral("INFORME_REMESAS")},
        {QStringLiteral("mnuHerram_Informes_Benef"), QStringLiteral("INFORME_CLIENTES")},
        {QStringLiteral("mnuHerram_Mante_Clientes"), QStringLiteral("CLIENTES")},
        {QStringLiteral("mnuHerram_Mante_Ordenantes"), QStringLiteral("ORDENANTES")},
        {QStringLiteral("mnuHerram_Historicos"), QStringLiteral("HISTORICOS")},
        {QStringLiteral("mnuHerram_ConsultaLog"), QStringLiteral("CONSULTA_LOG")},
        {QStringLiteral("mnuHerram_AutoRemesar"), QStringLiteral("AUTOREMESAR")},
        {QStringLiteral("mnuHerram_ImportacionFicherosClientes"), QStringLiteral("IMPORTAR_CLIENTES")},
        {QStringLiteral("mnuHerram_Config"), QStringLiteral("CONFIGURACION")},
        {QStringLiteral("mnuHerram_Compact"), QStringLiteral("COMPACTAR")},
        {QStringLiteral("mnuHerram_Reparar"), QStringLiteral("REPARAR")},
        {QStringLiteral("mnuHerram_CopiaSegur"), QStringLiteral("COPIA")},
        {QStringLiteral("mnuHerram_CopiaSegurOpt"), QStringLiteral("COPIA_OPTIMIZADA")},
        {QStringLiteral("mnuHerram_ConfigLectora"), QStringLiteral("CONFIG_LECTORA")},
        {QStringLiteral("mnuHerram_SelLectora"), QStringLiteral("SEL_LECTORA")},
        {QStringLiteral("mnuAyuda_Ayuda"), QStringLiteral("AYUDA")},
        {QStringLiteral("mnuAyuda_AcercaDe"), QStringLiteral("ACERCADE")},
    };
    return m;
}

// The hooks of all commands, shared by every main window of the run. Being a local static, the map
// is created on first use, so hooks can be registered before a window exists. An entry may hold an
// empty function, so readers test both the entry and its content.
std::map<QString, std::function<void(frmZVI&)>>& comandos()
{
    static std::map<QString, std::function<void(frmZVI&)>> m;
    return m;
}

// While this is empty, `mnuAyuda_Ayuda_Click` falls back to the desktop's opener.
std::function<bool(const QString&)>& abridorAyuda()
{
    static std::function<bool(const QString&)> f;
    return f;
}

/// The commands this window runs itself.
bool propio(const QString& comando)
{
    // `ejecutarComando` handles these five before it looks in `comandos()`, so a hook registered
    // under one of their keys would not be run.
    return comando == QLatin1String("AYUDA") || comando == QLatin1String("SALIR") || comando == QLatin1String("BORRAR")
           || comando == QLatin1String("ON") || comando == QLatin1String("OFF");
}

/// New and modify open the maintenance windows.
bool abreMantenimiento(const QString& comando)
{
    // These two depend on the hooks of `fijarVentanaRemesas` and `fijarVentanaTalones`, not on an
    // entry in `comandos()`.
    return comando == QLatin1String("NUEVO") || comando == QLatin1String("EDITAR");
}

// Tells whether a command has something to run; both the building of the actions and the command
// sets ask it. `at()` is reached only after `count()` has found the key, so it cannot throw, and
// an entry with an empty function counts as not available.
bool disponible(const QString& comando)
{
    if (abreMantenimiento(comando))
        return frmZVI::hayVentanasMantenimiento();
    return propio(comando) || (comandos().count(comando) && comandos().at(comando));
}

} // namespace

// Hooks. ---------------------------------------------------------------------

void frmZVI::fijarComando(const QString& key, std::function<void(frmZVI&)> accion)
{
    // Replaces an earlier hook of the same key; an empty function withdraws the command. Actions
    // that already exist are not touched here: they ask `disponible()` when they are built or when
    // a command set is applied.
    comandos()[key] = std::move(accion);
}

void frmZVI::fijarCambioUsuario(std::function<void(frmZVI&)> accion)
{
    fijarComando(QStringLiteral("USUARIO"), std::move(accion));
}

void frmZVI::fijarCambioEmpresa(std::function<void(frmZVI&)> accion)
{
    fijarComando(QStringLiteral("EMPRESA"), std::move(accion));
}

void frmZVI::fijarAbridorAyuda(std::function<bool(const QString&)> abridor)
{
    abridorAyuda() = std::move(abridor);
}

// Returned by reference so that `fijarAlAbrir` and `reiniciarComandos` write to the same stored
// function. It is empty until one is set, so a caller has to test it before calling.
std::function<void(frmZVI&)>& frmZVI::alAbrir()
{
    static std::function<void(frmZVI&)> f;
    return f;
}

void frmZVI::fijarAlAbrir(std::function<void(frmZVI&)> accion)
{
    alAbrir() = std::move(accion);
}

// Clears the hooks but leaves the state of actions already built. A click on one that is still
// enabled then finds no entry in `comandos()` and does nothing.
void frmZVI::reiniciarComandos()
{
    comandos().clear();
    abridorAyuda() = {};
    alAbrir() = {};
    reiniciarVentanasMantenimiento();
}

// Uses `find` because `operator[]` would add a null entry for an unknown key, and later loops over
// `m_botones` use each action without testing it.
QAction* frmZVI::Boton(const QString& key) const
{
    const auto it = m_botones.find(key);
    return it == m_botones.end() ? nullptr : it->second;
}

// Covers menus and submenus as well as items: for those, the action returned is the one that opens
// the menu, so enabling or hiding it acts on the whole menu.
QAction* frmZVI::Menu(const QString& name) const
{
    const auto it = m_menus.find(name);
    return it == m_menus.end() ? nullptr : it->second;
}

// Composition. ----------------------------------------------------------------

void frmZVI::construirComandos()
{
    // Hooks registered before this point decide which buttons start enabled. This has to run
    // before `CargaBotones`, which uses the buttons without a null test.
    tbrBarra = addToolBar(QString());
    tbrBarra->setObjectName(QStringLiteral("tbrBarra"));
    tbrBarra->setMovable(false);
    tbrBarra->setFloatable(false);
    tbrBarra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const BotonBarra& b : kBotones) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = nullptr;
        // Many entries share the key "|", so separators are left out of `m_botones` and get no
        // handler. The action is still kept in `a`, because its visibility is set at the end of
        // the loop.
        if (key == QLatin1String("|")) {
            a = tbrBarra->addSeparator();
        } else {
            a = tbrBarra->addAction(icono(key), b.caption ? QString::fromUtf8(b.caption) : key);
            a->setObjectName(key);
            // Tooltips by text code are loaded with the window's texts.
            if (b.codigoTooltip)
                a->setProperty("Tag", QStringLiteral("%1").arg(b.codigoTooltip, 4, 10, QLatin1Char('0')));
            // Code 571 is stored above as the tag "0571" and read here as text 10571. The text may
            // carry access key marks, which `CargarTextosYArbol` strips later, once the window's
            // texts are loaded.
            a->setToolTip(b.tooltip ? QString::fromUtf8(b.tooltip) : LoadResString(10000 + b.codigoTooltip));
            m_botones[key] = a;
            // The lambda takes its own copy of `key`, since the loop's variable is gone by the
            // time the button is clicked.
            Ventanas::conectar(a, &QAction::triggered, this, [this, key] { tbrBarra_ButtonClick(key); });
        }
        a->setVisible(b.visible);
    }
    // Commands whose windows are not there are shown but never enabled.
    for (const auto& [key, a] : m_botones)
        if (!disponible(key) && key != QLatin1String("EDITAR_M") && key != QLatin1String("CAMBIO_MONEDA")
            && key != QLatin1String("EUROCALCULADORA"))
            a->setEnabled(false);
    // Disabled whatever hooks there are. `CargaBotones` does not name this key, so applying a
    // command set does not enable it again.
    m_botones[QStringLiteral("CAMBIO_MONEDA")]->setEnabled(false);

    // An empty widget that takes all the spare width, which pushes the animation label to the far
    // end of the toolbar.
    auto* relleno = new QWidget(tbrBarra);
    relleno->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbrBarra->addWidget(relleno);
    Gif89 = new QLabel(tbrBarra);
    Gif89->setObjectName(QStringLiteral("Gif89"));
    Gif89->setFixedSize(41, 41);
    // `addWidget` returns the action that wraps the label. It gets a name of its own so that label
    // and action can be told apart when looked up by object name.
    tbrBarra->addWidget(Gif89)->setObjectName(QStringLiteral("Gif89_Accion"));
}

// Creates an item, registers it for `Menu()` and, if `comandoDeMenu` knows its name, connects it
// and disables it while its command is not available. An item without a command gets no handler
// here; `mnuIdioma_Esp`, for one, is connected by its caller. The action is returned so that the
// caller can hide it or give it a shortcut.
QAction* frmZVI::item(QMenu* menu, const QString& name, const QString& caption, int helpContext)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (helpContext)
        a->setProperty("HelpContextID", helpContext);
    // Names must be unique: a second item with the same name would replace the first one here, and
    // `Menu()` could no longer reach it.
    m_menus[name] = a;
    const auto cmd = comandoDeMenu().find(name);
    if (cmd != comandoDeMenu().end()) {
        const QString comando = cmd->second;
        Ventanas::conectar(a, &QAction::triggered, this, [this, name] { ejecutarMenu(name); });
        if (!disponible(comando))
            a->setEnabled(false);
    }
    return a;
}

// The order of the calls is the order on screen. Items that are hidden at once are still created,
// because `CargaMenus` and `RefreshToolbar` look several of them up by name and use the result
// without a null test; removing one here means removing it there too.
void frmZVI::construirMenus()
{
    QMenuBar* barra = menuBar();
    // Adds a menu to the bar, or to `padre` when one is given. One number gives both the text and
    // the help context: 500 shows text 10500 and keeps 500 as its help number.
    const auto menu = [&](const QString& name, int codigo, QMenu* padre = nullptr) {
        QMenu* m = padre ? padre->addMenu(LoadResString(10000 + codigo)) : barra->addMenu(LoadResString(10000 + codigo));
        m->setObjectName(name);
        m->setProperty("HelpContextID", codigo);
        m_menus[name] = m->menuAction();
        return m;
    };
    // Like `menu`, but takes a finished caption, since some submenus have fixed text. It sets no
    // help number; callers that need one put it on the menu's action.
    const auto sub = [&](QMenu* padre, const QString& name, const QString& caption) {
        QMenu* m = padre->addMenu(caption);
        m->setObjectName(name);
        m_menus[name] = m->menuAction();
        return m;
    };
    const auto tx = [](int codigo) { return LoadResString(10000 + codigo); };

    QMenu* archivo = menu(QStringLiteral("mnuArchivo"), 500);
    item(archivo, QStringLiteral("mnuArchivo_Generar_Fich_Envio"), tx(501), 501);
    item(archivo, QStringLiteral("mnuArchivo_Importar_CSB"), tx(502), 502);
    item(archivo, QStringLiteral("mnuArchivo_Importar_BeneCSB"), tx(503), 503)->setVisible(false);
    QMenu* impSec = sub(archivo, QStringLiteral("mnuArchivo_ImpSec"), tx(504));
    impSec->menuAction()->setProperty("HelpContextID", 504);
    item(impSec, QStringLiteral("mnuArchivo_ImportarDatos"), tx(1380), 1380);
    item(impSec, QStringLiteral("mnuArchivo_Plantilla"), tx(1104), 1104);
    archivo->addSeparator();
    item(archivo, QStringLiteral("mnuArchivo_Cambio_Usuario"), tx(508), 508);
    item(archivo, QStringLiteral("mnuArchivo_Cambio_Empresa"), QStringLiteral("  Cambio Empresa"));
    archivo->addSeparator();
    item(archivo, QStringLiteral("mnuArchivo_Salir"), tx(509), 509);

    QMenu* edicion = menu(QStringLiteral("mnuEdicion"), 510);
    item(edicion, QStringLiteral("mnuEdicion_Alta"), tx(511), 511);
    item(edicion, QStringLiteral("mnuEdicion_Baja"), tx(512), 512);
    item(edicion, QStringLiteral("mnuEdicion_Modificacion"), tx(513), 513);
    item(edicion, QStringLiteral("mnuAltaMasiva"), dosEspacios(QStringLiteral("Al&ta Masiva")));
    item(edicion, QStringLiteral("mnuEdicion_ModiMasivas"), tx(514), 514)->setVisible(false);
    item(edicion, QStringLiteral("mnu_Cambio_Moneda"), QStringLiteral("Cambio Moneda"))->setVisible(false);
    item(edicion, QStringLiteral("mnuEdicion_Activar"), tx(515), 515)->setVisible(false);
    item(edicion, QStringLiteral("mnuEdicion_Desactivar"), tx(516), 516)->setVisible(false);
    edicion->addSeparator();
    item(edicion, QStringLiteral("mnuBusquedaTalones"), dosEspacios(QStringLiteral("&Consulta de documentos")));
    item(edicion, QStringLiteral("mnuEdicion_Buscar"), tx(517), 517);
    // F3 works without opening the menu, but Qt ignores the shortcut of a disabled action, so it
    // answers only while BUSCAR_SIGUIENTE has a hook. No flag of the command sets governs this
    // item.
    item(edicion, QStringLiteral("mnuEdicion_BuscarSig"), tx(518), 518)->setShortcut(QKeySequence(Qt::Key_F3));

    QMenu* herram = menu(QStringLiteral("mnuHerram"), 530);
    QMenu* informes = sub(herram, QStringLiteral("mnuHerram_Informes"), tx(531));
    informes->menuAction()->setProperty("HelpContextID", 531);
    item(informes, QStringLiteral("mnuHerram_Informes_Talones"), tx(599), 599);
    item(informes, QStringLiteral("mnuHerram_Informes_Benef"), tx(598), 598);
    herram->addSeparator();
    item(herram, QStringLiteral("mnuHerram_Mante_Clientes"), tx(534), 534);
    item(herram, QStringLiteral("mnuHerram_Mante_Ordenantes"), tx(535), 535);
    item(herram, QStringLiteral("mnuHerram_Eurocalc"), tx(536), 536)->setVisible(false);
    item(herram, QStringLiteral("mnuHerram_Historicos"), tx(537), 537);
    item(herram, QStringLiteral("mnuHerram_ConsultaLog"), tx(538), 538);
    herram->addSeparator();
    item(herram, QStringLiteral("mnuHerram_AutoRemesar"), dosEspacios(QStringLiteral("Remesación automática")));
    herram->addSeparator();
    QMenu* impFich = sub(herram, QStringLiteral("mnuHerram_ImportacionFicheros"),
                         dosEspacios(QStringLiteral("Importación de &ficheros")));
    item(impFich, QStringLiteral("mnuHerram_ImportacionFicherosClientes"), QStringLiteral("de &Clientes"));
    herram->addSeparator();
    item(herram, QStringLiteral("mnuHerram_Config"), tx(539), 539);
    herram->addSeparator();
    QMenu* bd = sub(herram, QStringLiteral("mnuHerram_HerramBD"), dosEspacios(QStringLiteral("Herramientas de la &BD")));
    item(bd, QStringLiteral("mnuHerram_Compact"), QStringLiteral("Com&pactar Base de datos"));
    item(bd, QStringLiteral("mnuHerram_Reparar"), QStringLiteral("&Reparar Base de datos"));
    item(bd, QStringLiteral("mnuHerram_CopiaSegur"), QStringLiteral("&Copia de Seguridad"));
    item(bd, QStringLiteral("mnuHerram_CopiaSegurOpt"), QStringLiteral("&Copia de Seguridad Optimizada"));
    herram->addSeparator();
    QMenu* lect = sub(herram, QStringLiteral("mnuHerram_Lectora"), dosEspacios(QStringLiteral("Herramien&tas de la Lectora")));
    item(lect, QStringLiteral("mnuHerram_ConfigLectora"), QStringLiteral("Configuración &Lectora Cheques"));
    item(lect, QStringLiteral("mnuHerram_SelLectora"), QStringLiteral("&Seleccionar Lectora Cheques"));
    for (const auto& [name, codigo] : std::initializer_list<std::pair<QString, int>>{
             {QStringLiteral("mnuIdioma"), 540},
             {QStringLiteral("mnuIdioma_Esp"), 541},
             {QStringLiteral("mnuIdioma_Ing"), 542},
             {QStringLiteral("mnuIdioma_Cat"), 543}})
        item(herram, name, tx(codigo), codigo)->setVisible(false);
    m_menus[QStringLiteral("mnuIdioma_Esp")]->setCheckable(true);
    m_menus[QStringLiteral("mnuIdioma_Esp")]->setChecked(true);
    // Connected by hand because the item has no entry in `comandoDeMenu`. `triggered` is not
    // emitted by `setChecked`, so neither the initial check above nor the ones inside the handler
    // call it again.
    Ventanas::conectar(m_menus[QStringLiteral("mnuIdioma_Esp")], &QAction::triggered, this,
                       [this](bool marcado) { mnuIdioma_Esp_Click(marcado); });

    QMenu* ayuda = menu(QStringLiteral("mnuAyuda"), 550);
    item(ayuda, QStringLiteral("mnuAyuda_Ayuda"), tx(551), 551);
    item(ayuda, QStringLiteral("mnuAyuda_Primera_Ejec"), tx(552), 552)->setVisible(false);
    ayuda->addSeparator();
    item(ayuda, QStringLiteral("mnuAyuda_AcercaDe"), tx(553), 553);
}

// Command sets. ---------------------------------------------------------------

frmZVI::Flags frmZVI::FlagsDe(Conjunto c, bool enviada)
{
    // Rows: the flags; columns: start, empty list, remittance, new
    // documents, document.
    static const bool tabla[18][5] = {
        /* Exportar      */ {false, false, true, true, true},
        /* Importar      */ {true, true, true, true, true},
        /* Alta          */ {true, true, true, false, true},
        /* Baja          */ {false, false, true, false, true},
        /* Modificacion  */ {false, false, true, false, true},
        /* ModifMasiva   */ {false, false, false, false, true},
        /* Cambiamoneda  */ {false, false, true, true, false},
        /* Clientes      */ {true, true, true, true, true},
        /* ordenantes    */ {true, true, true, true, true},
        /* Marcar        */ {false, false, false, false, true},
        /* Desmarcar     */ {false, false, false, false, true},
        /* Informes      */ {false, false, true, true, true},
        /* Eurocalc      */ {true, true, true, true, true},
        /* Historicos    */ {true, false, false, false, false}, // remittance: sent
        /* Buscar        */ {false, false, true, true, true},
        /* Ayuda         */ {true, true, true, true, true},
        /* Usuario       */ {true, true, true, true, true},
        /* Salir         */ {true, true, true, true, true},
    };
    // The value of the enum is the column of the table, so the order of `Conjunto` and of the
    // columns must change together. `Documento` is 4, the last column, the only one where
    // ModifMasiva is true.
    const int k = int(c);
    bool v[18];
    for (int i = 0; i < 18; ++i)
        v[i] = tabla[i][k];
    // The table cannot hold this cell, as it depends on the row: the history command is on for a
    // sent remittance and off for one not sent. Index 13 is the Historicos row. The other sets
    // ignore `enviada`, so a document set gives false even when it is passed as true.
    if (c == Conjunto::Remesa)
        v[13] = enviada;
    // Filled by position, and all the fields are bool, so the compiler would not notice two of
    // them swapped. The rows of the table, the fields of `Flags` and this list have to keep the
    // same order.
    return Flags{v[0], v[1], v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],
                 v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17]};
}

// Buttons and menu items are set from one `Flags` value, so a change of selection reaches both.
// Calling just one of the two would leave the other showing the previous set.
void frmZVI::AplicarConjunto(Conjunto conjunto, bool enviada)
{
    const Flags f = FlagsDe(conjunto, enviada);
    CargaBotones(f);
    CargaMenus(f);
}

void frmZVI::CargaBotones(const Flags& f)
{
    // A flag can only narrow what is available: NUEVO with its flag on stays disabled while the
    // maintenance windows are not there. The key must be one of `kBotones`, as the button is used
    // without a null test.
    const auto poner = [this](const char* key, bool on) {
        const QString k = QString::fromLatin1(key);
        Boton(k)->setEnabled(on && disponible(k));
    };
    poner("EXPORTAR", f.blnExportar);
    poner("IMPORTAR", f.blnImportar);
    // The button is created visible, and applying any command set hides it, whatever its flag
    // says.
    Boton(QStringLiteral("IMPORTAR"))->setVisible(false);
    poner("NUEVO", f.blnAlta);
    poner("BORRAR", f.blnBaja);
    poner("EDITAR", f.blnModificacion);
    // No flag exists for this command, nor for AUTOREMESAR and CONSULTADOC below: their hooks
    // alone decide.
    poner("ALTAMASIVA", true);
    poner("AUTOREMESAR", true);
    poner("CLIENTES", f.blnClientes);
    poner("ORDENANTES", f.blnordenantes);
    poner("INFORMES", f.blnInformes);
    poner("HISTORICOS", f.blnHistoricos);
    poner("CONSULTADOC", true);
    poner("BUSCAR", f.blnBuscar);
    poner("AYUDA", f.blnAyuda);
    poner("SALIR", f.blnSalir);
}

void frmZVI::CargaMenus(const Flags& f)
{
    // An item that has no command is disabled even when its flag is on. `mnuHerram_Eurocalc` is
    // such a case: its flag is true in every set, yet the item stays disabled.
    const auto poner = [this](const char* name, bool on) {
        const QString n = QString::fromLatin1(name);
        const auto cmd = comandoDeMenu().find(n);
        Menu(n)->setEnabled(on && (cmd == comandoDeMenu().end() ? false : disponible(cmd->second)));
    };
    // Items without a flag are enabled while their window is there.
    for (const auto& [name, comando] : comandoDeMenu())
        if (QAction* a = Menu(name))
            a->setEnabled(disponible(comando));
    // The flags are applied after the loop above, which enabled each item by its command alone. In
    // the other order the loop would undo them.
    poner("mnuArchivo_Generar_Fich_Envio", f.blnExportar);
    poner("mnuArchivo_Importar_BeneCSB", f.blnImportar);
    Menu(QStringLiteral("mnuArchivo_Importar_BeneCSB"))->setVisible(false);
    Menu(QStringLiteral("mnuArchivo_Importar_CSB"))->setVisible(false);
    Menu(QStringLiteral("mnuArchivo_ImpSec"))->setVisible(false);
    poner("mnuArchivo_Importar_CSB", f.blnImportar);
    poner("mnuEdicion_Alta", f.blnAlta);
    poner("mnuEdicion_Baja", f.blnBaja);
    poner("mnuEdicion_Modificacion", f.blnModificacion);
    poner("mnuEdicion_ModiMasivas", f.blnModifMasiva);
    poner("mnuHerram_Mante_Clientes", f.blnClientes);
    poner("mnuHerram_Mante_Ordenantes", f.blnordenantes);
    poner("mnuEdicion_Activar", f.blnMarcar);
    poner("mnuEdicion_Desactivar", f.blnDesmarcar);
    // A submenu is enabled by its flag; its items by their windows.
    Menu(QStringLiteral("mnuHerram_Informes"))->setEnabled(f.blnInformes);
    poner("mnuHerram_Eurocalc", f.blnEurocalc);
    poner("mnuHerram_Historicos", f.blnHistoricos);
    poner("mnuEdicion_Buscar", f.blnBuscar);
    poner("mnuAyuda_Ayuda", f.blnAyuda);
    poner("mnuArchivo_Cambio_Usuario", f.blnUsuario);
    poner("mnuArchivo_Salir", f.blnSalir);
    poner("mnu_Cambio_Moneda", f.blnCambiamoneda);
    Menu(QStringLiteral("mnuHerram_ConsultaLog"))->setVisible(false);
    Menu(QStringLiteral("mnuArchivo_ImpSec"))->setVisible(false);
    // Needs both a hook and a configured reader. The loop above looked at the hook only, so this
    // has to come after it.
    Menu(QStringLiteral("mnuHerram_ConfigLectora"))->setEnabled(mblnLectoraConfigurada
                                                                && disponible(QStringLiteral("CONFIG_LECTORA")));
}

void frmZVI::RefreshToolbar()
{
    // 1, 2. Menu icons.
    static const std::pair<const char*, const char*> iconos[] = {
        {"EXPORTAR", "mnuArchivo_Generar_Fich_Envio"}, {"IMPORTAR", "mnuArchivo_Importar_CSB"},
        {"IMPORTAR", "mnuArchivo_ImpSec"},             {"USUARIO", "mnuArchivo_Cambio_Usuario"},
        {"EMPRESA", "mnuArchivo_Cambio_Empresa"},      {"SALIR", "mnuArchivo_Salir"},
        {"NUEVO", "mnuEdicion_Alta"},                  {"BORRAR", "mnuEdicion_Baja"},
        {"EDITAR", "mnuEdicion_Modificacion"},         {"BUSCAR", "mnuEdicion_Buscar"},
        {"INFORME", "mnuHerram_Informes"},             {"INFORME", "mnuHerram_Informes_Talones"},
        {"INFORME", "mnuHerram_Informes_Benef"},       {"CLIENTES", "mnuHerram_Mante_Clientes"},
        {"ORDENANTES", "mnuHerram_Mante_Ordenantes"},  {"HISTORICO", "mnuHerram_Historicos"},
        {"ALTAMASIVA", "mnuAltaMasiva"},               {"CONSULTADOC", "mnuBusquedaTalones"},
        {"AUTOREMESAR", "mnuHerram_AutoRemesar"},      {"AYUDA", "mnuAyuda_Ayuda"},
    };
    // Each name must exist in `m_menus`, so `construirMenus` has to have run. Toolbar buttons are
    // not in the list: they get their icons when they are created.
    for (const auto& [key, name] : iconos)
        Menu(QString::fromLatin1(name))->setIcon(icono(QString::fromLatin1(key)));
    // 3. The animation, when its file is there.
    const QString gif = QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("zvend.gif"));
    if (QFileInfo(gif).isFile()) {
        // `QLabel` does not take ownership of its movie, so the label is also made its parent and
        // deletes it when it goes.
        auto* movie = new QMovie(gif, QByteArray(), Gif89);
        Gif89->setMovie(movie);
        movie->start();
        Gif89->setVisible(true);
    } else {
        Gif89->setVisible(false);
    }
    // 4.
    CargaMenus(FlagsDe(Conjunto::Inicio));
}

// Dispatch. ---------------------------------------------------------------------

void frmZVI::tbrBarra_ButtonClick(const QString& key)
{
    // Filter for the toolbar alone. EDITAR_M, CAMBIO_MONEDA and EUROCALCULADORA have buttons but
    // are dropped here, and so are commands that exist only in the menus, such as COMPACTAR. Menu
    // items do not pass through it.
    static const QStringList acciones{
        QStringLiteral("EXPORTAR"),    QStringLiteral("IMPORTAR"),   QStringLiteral("NUEVO"),
        QStringLiteral("BORRAR"),      QStringLiteral("EDITAR"),     QStringLiteral("ALTAMASIVA"),
        QStringLiteral("AUTOREMESAR"), QStringLiteral("CLIENTES"),   QStringLiteral("ORDENANTES"),
        QStringLiteral("ON"),          QStringLiteral("OFF"),        QStringLiteral("INFORMES"),
        QStringLiteral("HISTORICOS"),  QStringLiteral("CONSULTADOC"), QStringLiteral("BUSCAR"),
        QStringLiteral("AYUDA"),       QStringLiteral("USUARIO"),    QStringLiteral("EMPRESA"),
        QStringLiteral("SALIR")};
    if (!acciones.contains(key))
        return;
    ejecutarComando(key);
}

void frmZVI::ejecutarMenu(const QString& name)
{
    const auto cmd = comandoDeMenu().find(name);
    if (cmd == comandoDeMenu().end())
        return;
    // The toolbar's INFORMES opens the report choice; the menu's submenu
    // items their own windows.
    ejecutarComando(cmd->second);
}

// Common end of toolbar and menus. Commands the window runs itself come first, then the pair that
// opens the maintenance windows, and last the hooks. A hook that opened a window is followed by
// the reload its command needs and by `Form_Activate`.
void frmZVI::ejecutarComando(const QString& key)
{
    // A command the clerk runs leaves the cell being typed in first: the
    // windows it opens no longer end an edit by taking the focus.
    terminarEdiciones();
    if (key == QLatin1String("SALIR")) {
        mnuArchivo_Salir_Click();
        return;
    }
    if (key == QLatin1String("AYUDA")) {
        mnuAyuda_Ayuda_Click();
        return;
    }
    if (key == QLatin1String("BORRAR")) {
        mnuEdicion_Baja_Click();
        return;
    }
    if (key == QLatin1String("ON") || key == QLatin1String("OFF")) {
        CambiaEstado(key == QLatin1String("ON") ? 1 : 2);
        return;
    }
    if (abreMantenimiento(key)) {
        // Tested again although the actions are disabled in this case, because
        // `tbrBarra_ButtonClick` is public and can be called without a click on an enabled button.
        if (!disponible(key))
            return;
        Form_Deactivate();
        if (key == QLatin1String("NUEVO"))
            mnuEdicion_Alta_Click();
        else
            mnuEdicion_Modificacion_Click();
        Form_Activate();
        return;
    }
    const auto it = comandos().find(key);
    if (it == comandos().end() || !it->second)
        return;
    // A copy, so that the action may replace or clear its own hook while it runs without
    // destroying the function being executed.
    const std::function<void(frmZVI&)> accion = it->second;
    // Taken before the action runs, and as a key rather than a node pointer, because a rebuilt
    // tree has new nodes. The reload after AUTOREMESAR uses it to return to the same place.
    const QString claveNodo = tvwDatos->SelectedKey();
    // A change of user or company can unload this window, so nothing of it is used after the
    // action: no reload and no `Form_Activate`.
    if (key == QLatin1String("USUARIO") || key == QLatin1String("EMPRESA")) {
        accion(*this);
        return;
    }
    if (key == QLatin1String("AUTOREMESAR")) {
        // Asked before anything is deactivated. A null recordset and an empty one both end in the
        // message, and the window is not opened.
        Recordset rs = CTalonesCtrl().GetTalonesSR();
        if (rs.isNull() || rs.Eof()) {
            MsgBox::Show(QStringLiteral("No existe ningún documento pendiente de remesar."), vb::vbInformation,
                         LoadResString(10675));
            return;
        }
    }
    // The selected node becomes the remembered one before the window opens. With no selection the
    // index is 0, which `NodoRecordado` answers with null.
    if (key == QLatin1String("ALTAMASIVA"))
        lngNodeSeleccionado = IndiceNodo(tvwDatos->SelectedItem());
    // A modal window: the tree's branches are remembered while it is open.
    const int aperturas = Ventanas::aperturas();
    Form_Deactivate();
    // The counter read above is compared after this call. If it was 7 before and is still 7, no
    // window was opened and the method ends without reloading; any other value goes on to the
    // reloads.
    accion(*this);
    // Comes before the test of the counter, because a repeated search can move the hit without
    // opening a window, and the row still has to be selected.
    if (key == QLatin1String("BUSCAR") || key == QLatin1String("BUSCAR_SIGUIENTE"))
        seguirBusqueda();
    // A command that opened no window changed nothing to reload: the rows,
    // the selection and a search's hit stay as they are.
    if (Ventanas::aperturas() == aperturas)
        return;
    if (key == QLatin1String("ALTAMASIVA")) {
        Carga_Spr_Talones(tvwDatos->SelectedItem() && tvwDatos->SelectedItem()->text(0) == gstrAltaDocumentos);
    } else if (key == QLatin1String("CLIENTES")) {
        // With no document rows on the grid there is nothing to bring up to date, so the load is
        // skipped.
        if (sprGrid(1)->MaxRows() > 0)
            Carga_Spr_Talones(false);
    } else if (key == QLatin1String("AUTOREMESAR")) {
        // Rebuilds the tree and then shows the node whose key was saved before the action, since
        // the tree's nodes are loaded anew.
        RefrescarVista(claveNodo);
    }
    Form_Activate();
}

void frmZVI::mnuIdioma_Esp_Click(bool marcado)
{
    QAction* esp = Menu(QStringLiteral("mnuIdioma_Esp"));
    // The item toggles itself when triggered: unchecked now means it was checked.
    if (!marcado) {
        // Clicking the language already in use would leave none checked, so the mark is put back
        // and nothing is reloaded.
        esp->setChecked(true);
        return;
    }
    for (const char* otro : {"mnuIdioma_Cat", "mnuIdioma_Ing"}) {
        QAction* a = Menu(QString::fromLatin1(otro));
        if (a->isChecked()) {
            a->setChecked(false);
            a->setIcon(QIcon());
            break;
        }
    }
    esp->setIcon(icono(QStringLiteral("CHECKED")));
    // The language number is set before the texts are loaded again. That call also loads the
    // remittance tree anew, not just the captions and tooltips.
    gintIdioma = 1;
    CargarTextosYArbol();
}

void frmZVI::mnuAyuda_Ayuda_Click()
{
    const QString ruta = QDir(Tools::strCarpetaPrograma()).filePath(QStringLiteral("Ingresos.chm"));
    bool abierto = false;
    if (QFileInfo(ruta).isFile()) {
        const auto& abridor = abridorAyuda();
        // A hook set by `fijarAbridorAyuda` replaces the desktop's opener. A missing file and an
        // opener that returns false both leave `abierto` false and end in the same message.
        abierto = abridor ? abridor(ruta) : QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    }
    if (!abierto)
        MsgBox::Show(LoadResString(10815), vb::vbInformation, LoadResString(10675));
}

void frmZVI::imgLogo_Click()
{
    // Only an http or https address is opened.
    Globals::blnAbrirURL(gstrURL);
}

void frmZVI::RecargarArbol()
{
    // The open or closed state of the four branches has to be read before the load replaces the
    // nodes. `ActivarExpand` puts it back, but does nothing when none was open. The selection is
    // not restored here; `RefrescarVista` does that.
    CompExpand();
    CRemesasCtrl().LoadArbolRemesas(tvwDatos);
    ActivarExpand();
}

void frmZVI::RefrescarVista()
{
    // The key is read here, as the argument, while the old tree still exists.
    RefrescarVista(tvwDatos->SelectedKey());
}

void frmZVI::RefrescarVista(const QString& claveNodo)
{
    RecargarArbol();
    // If the node no longer exists after the rebuild, nothing is selected or loaded here.
    // Otherwise the simulated click fills the grid again and also renews `lngNodeSeleccionado`,
    // whose old index may name another node in the new order.
    if (QTreeWidgetItem* n = tvwDatos->Node(claveNodo)) {
        tvwDatos->setSelectedItem(n);
        tvwDatos_NodeClick(n);
    }
}
