/*
 * Runs Globals::TraducirFormulario on windows built in memory and checks which captions it
 * replaces with texts from the table. ventanaDePrueba supplies a window with a mix of controls;
 * codes come from the Tag property of controls, the HelpContextID of menu entries and the header
 * text of grids. Several tests alter a tag, the window name or the language before the call, and
 * controls are then looked up by object name. The language digit in gintIdioma is shared state, so
 * 0122 stands for text 10122 while it is 1.
 */
#include "Failure.h"
#include "TablaTextos.h"
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kNbsp2 = QStringLiteral("\u00a0\u00a0");

// Needs a parent that already has a layout, since the control is put into it. A null tag sets no
// property, while an empty one sets an empty Tag; lblLibre and lblVacio cover these two cases.
template <typename W>
W* add(QWidget* parent, const QString& name, const QString& tag = QString())
{
    auto* w = new W(parent);
    w->setObjectName(name);
    if (!tag.isNull())
        w->setProperty("Tag", tag);
    parent->layout()->addWidget(w);
    return w;
}

// A null header leaves its column without a header item, which differs from an item with empty
// text. The widget takes ownership of the items it is given.
QTableWidget* grid(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* g = add<QTableWidget>(parent, name);
    g->setColumnCount(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        if (!headers[c].isNull())
            g->setHorizontalHeaderItem(c, new QTableWidgetItem(headers[c]));
    return g;
}

// A window with one control of each kind that carries a code.
std::unique_ptr<QMainWindow> ventanaDePrueba(const QString& name = QStringLiteral("frmPrueba"))
{
    auto w = std::make_unique<QMainWindow>();
    w->setObjectName(name);
    w->setProperty("Tag", QStringLiteral("0675"));
    w->setWindowTitle(QStringLiteral("diseño"));
    auto* central = new QWidget(w.get());
    // The layout must be in place before the first add on central, which calls addWidget on it.
    central->setLayout(new QVBoxLayout);
    w->setCentralWidget(central);

    QMenu* archivo = w->menuBar()->addMenu(QStringLiteral("0500 (Archivo)"));
    archivo->setObjectName(QStringLiteral("mnuArchivo"));
    // Menu codes are integers without leading zeros: 500 leads to text 10500.
    archivo->setProperty("HelpContextID", 500);
    QAction* salir = archivo->addAction(QStringLiteral("0509 (Salir)"));
    salir->setObjectName(QStringLiteral("mnuArchivo_Salir"));
    salir->setProperty("HelpContextID", 509);
    // The caption here holds no code, so its translation proves that HelpContextID decides: 1380
    // gives text 11380.
    QAction* secuencial = archivo->addAction(QStringLiteral("Importación Secuencial"));
    secuencial->setObjectName(QStringLiteral("mnuArchivo_ImportarDatos"));
    secuencial->setProperty("HelpContextID", 1380);
    archivo->addSeparator()->setObjectName(QStringLiteral("sep1"));
    QAction* empresa = archivo->addAction(QStringLiteral("  Cambio Empresa"));
    empresa->setObjectName(QStringLiteral("mnuArchivo_Cambio_Empresa"));
    // Zero stands for no code, and the caption with its two leading blanks has to survive.
    empresa->setProperty("HelpContextID", 0);

    add<QLabel>(central, QStringLiteral("lblTexto"), QStringLiteral("0122"))->setText(QStringLiteral("0122"));
    add<QLabel>(central, QStringLiteral("lblLibre"))->setText(QStringLiteral("Diseño"));
    add<QLabel>(central, QStringLiteral("lblVacio"), QString(""))->setText(QStringLiteral("Vacío"));
    add<QLineEdit>(central, QStringLiteral("txtBuscar"), QStringLiteral("0123"));
    add<QPushButton>(central, QStringLiteral("cmdAceptar"), QStringLiteral("0001"));
    add<QCheckBox>(central, QStringLiteral("chkActivo"), QStringLiteral("0069"));
    add<QRadioButton>(central, QStringLiteral("optClave"), QStringLiteral("0638"));
    add<QGroupBox>(central, QStringLiteral("fraParametros"), QStringLiteral("0637"));
    // One Tag covers all tabs of the widget, so both uno and dos are to end up with the same text.
    auto* tabs = add<QTabWidget>(central, QStringLiteral("tabRemesas"), QStringLiteral("0116"));
    tabs->addTab(new QWidget, QStringLiteral("uno"));
    tabs->addTab(new QWidget, QStringLiteral("dos"));
    auto* bar = add<QTabBar>(central, QStringLiteral("tsDocumentos"), QStringLiteral("0117"));
    bar->addTab(QStringLiteral("x"));
    auto* combo = add<QComboBox>(central, QStringLiteral("cboCampo"), QStringLiteral("0042"));
    combo->addItem(QStringLiteral("Importe"));
    auto* toolbar = new QToolBar(w.get());
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setProperty("Tag", QStringLiteral("0500"));
    toolbar->setWindowTitle(QStringLiteral("barra"));
    w->addToolBar(toolbar);

    // Two codes, a plain word and a column without a header item, so one grid covers the cases a
    // header can present.
    grid(central, QStringLiteral("sprClientes"),
         {QStringLiteral("0010"), QStringLiteral("0016"), QStringLiteral("Referencia"), QString()});
    grid(central, QStringLiteral("sprGrid"), {QStringLiteral("0042"), QStringLiteral("Cod Remesa")});
    // Header and Tag both carry a valid code here, yet the header must stay as it is: a grid with
    // a Tag is left alone.
    auto* tagged = grid(central, QStringLiteral("sprConTag"), {QStringLiteral("0010")});
    tagged->setProperty("Tag", QStringLiteral("0010"));
    return w;
}

template <typename W>
W* child(QWidget* w, const char* name)
{
    // findChild returns null for a wrong name or type. Throwing makes the test fail with the name
    // instead of crashing on the null pointer.
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    if (!c)
        throw std::runtime_error(name);
    return c;
}

QString header(QWidget* w, const char* grid, int col)
{
    return child<QTableWidget>(w, grid)->horizontalHeaderItem(col)->text();
}

} // namespace

class TraducirFormulario : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        gintIdioma = 1;
    }
};

TEST_F(TraducirFormulario, EachKindOfControlGetsItsText)
{
    auto w = ventanaDePrueba();
    Globals::TraducirFormulario(w.get());

    EXPECT_EQ(w->windowTitle(), QStringLiteral("Talvenor"));
    EXPECT_EQ(child<QMenu>(w.get(), "mnuArchivo")->title(), QStringLiteral("&Archivo"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("mnuArchivo_Salir"))->text(), kNbsp2 + QStringLiteral("S&alir"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("mnuArchivo_ImportarDatos"))->text(),
              QStringLiteral("&Importación Secuencial"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("mnuArchivo_Cambio_Empresa"))->text(),
              QStringLiteral("  Cambio Empresa"));

    EXPECT_EQ(child<QLabel>(w.get(), "lblTexto")->text(), QStringLiteral("Buscar en campo:"));
    EXPECT_EQ(child<QLabel>(w.get(), "lblLibre")->text(), QStringLiteral("Diseño"));
    EXPECT_EQ(child<QLabel>(w.get(), "lblVacio")->text(), QStringLiteral("Vacío"));
    EXPECT_EQ(child<QLineEdit>(w.get(), "txtBuscar")->text(), QStringLiteral("Texto a buscar:"));
    EXPECT_EQ(child<QPushButton>(w.get(), "cmdAceptar")->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(child<QCheckBox>(w.get(), "chkActivo")->text(), QStringLiteral("Activo"));
    EXPECT_EQ(child<QRadioButton>(w.get(), "optClave")->text(), QStringLiteral("Por Clave"));
    EXPECT_EQ(child<QGroupBox>(w.get(), "fraParametros")->title(), QStringLiteral("Parámetros"));
    auto* tabs = child<QTabWidget>(w.get(), "tabRemesas");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Remesas"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Remesas"));
    EXPECT_EQ(child<QTabBar>(w.get(), "tsDocumentos")->tabText(0), QStringLiteral("Documentos"));

    // Kinds that the translation does not touch.
    EXPECT_EQ(child<QComboBox>(w.get(), "cboCampo")->currentText(), QStringLiteral("Importe"));
    EXPECT_EQ(child<QToolBar>(w.get(), "Toolbar1")->windowTitle(), QStringLiteral("barra"));
}

TEST_F(TraducirFormulario, GridHeadersNumericCodesOnly)
{
    auto w = ventanaDePrueba();
    // Taken before the call, to show afterwards that translating sprGrid does not change its
    // header height.
    const int gridHeight = child<QTableWidget>(w.get(), "sprGrid")->horizontalHeader()->height();
    Globals::TraducirFormulario(w.get());

    EXPECT_EQ(header(w.get(), "sprClientes", 0), QStringLiteral("Clave Cliente"));
    EXPECT_EQ(header(w.get(), "sprClientes", 1), QStringLiteral("Nombre Cliente"));
    EXPECT_EQ(header(w.get(), "sprClientes", 2), QStringLiteral("Referencia"));
    EXPECT_EQ(child<QTableWidget>(w.get(), "sprClientes")->horizontalHeaderItem(3), nullptr);
    EXPECT_EQ(header(w.get(), "sprGrid", 0), QStringLiteral("Descripción"));
    EXPECT_EQ(header(w.get(), "sprGrid", 1), QStringLiteral("Cod Remesa"));
    EXPECT_EQ(header(w.get(), "sprConTag", 0), QStringLiteral("0010"));

    auto* clientes = child<QTableWidget>(w.get(), "sprClientes");
    // Equal minimum and maximum mean the header height is fixed; for sprGrid the check is that the
    // height stays the one measured before.
    EXPECT_EQ(clientes->horizontalHeader()->minimumHeight(), clientes->horizontalHeader()->maximumHeight());
    EXPECT_EQ(child<QTableWidget>(w.get(), "sprGrid")->horizontalHeader()->height(), gridHeight);
    EXPECT_EQ(clientes->palette().color(QPalette::Highlight), QApplication::palette().color(QPalette::Highlight));
}

TEST_F(TraducirFormulario, WindowsNotTranslatedKeepDesignTexts)
{
    for (const QString& name : Globals::FormulariosSinTraducir()) {
        auto w = ventanaDePrueba(name);
        // one capture window keeps "ANV" in button tags
        child<QPushButton>(w.get(), "cmdAceptar")->setProperty("Tag", QStringLiteral("ANV"));
        // ANV would raise a type mismatch if it were converted, so getting through without one
        // shows that the button's tag is not read in these windows.
        EXPECT_NO_THROW(Globals::TraducirFormulario(w.get())) << name.toStdString();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("diseño"));
        EXPECT_EQ(child<QLabel>(w.get(), "lblTexto")->text(), QStringLiteral("0122"));
    }
    // Pins the size of the list, which also keeps the loop from passing on an empty one.
    EXPECT_EQ(Globals::FormulariosSinTraducir().size(), 9);
}

TEST_F(TraducirFormulario, BadTagsReachTheLoadingWindow)
{
    // ANV fails when the code is converted to a number. 0099 converts, but 10099 falls in the gap
    // between the runs ending at 10093 and starting at 10100, so the lookup fails instead.
    const struct {
        const char* name;
        QString tag;
        long number;
    } rows[] = {
        {"notANumber", QStringLiteral("ANV"), ErrNum::TypeMismatch},
        {"missingText", QStringLiteral("0099"), ErrNum::ResourceNotFound},
    };
    for (const auto& row : rows) {
        auto w = ventanaDePrueba();
        child<QCheckBox>(w.get(), "chkActivo")->setProperty("Tag", row.tag);
        try {
            Globals::TraducirFormulario(w.get());
            ADD_FAILURE() << row.name;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), row.number) << row.name;
        }
    }
}

TEST_F(TraducirFormulario, LanguageBaseFollowsGintIdioma)
{
    gintIdioma = 2; // no 2xxxx texts exist: the base must have moved
    // The codes are unchanged but now lead to numbers such as 20675 for the window title, so the
    // lookup fails.
    auto w = ventanaDePrueba();
    EXPECT_THROW(Globals::TraducirFormulario(w.get()), Failure);
}

// Kinds that show no text never ask the table, so a code it lacks on them
// does not stop the window from loading.
TEST_F(TraducirFormulario, KindsWithoutTextIgnoreTheirTag)
{
    const struct {
        const char* name;
        const char* control;
    } rows[] = {
        {"grid with a Tag", "sprConTag"},
        {"combo box with a Tag", "cboCampo"},
    };
    for (const auto& row : rows) {
        auto w = ventanaDePrueba();
        // On a check box 0099 raises a Failure, as BadTagsReachTheLoadingWindow shows. QWidget is
        // the type asked for because the two rows name different kinds of control.
        w->findChild<QWidget*>(QString::fromLatin1(row.control))->setProperty("Tag", QStringLiteral("0099"));
        EXPECT_NO_THROW(Globals::TraducirFormulario(w.get())) << row.name;
        EXPECT_EQ(header(w.get(), "sprConTag", 0), QStringLiteral("0010")) << row.name;
        EXPECT_EQ(child<QComboBox>(w.get(), "cboCampo")->currentText(), QStringLiteral("Importe")) << row.name;
    }
}

// Any table view is translated through its model's header data.
TEST_F(TraducirFormulario, TableViewHeadersThroughTheModel)
{
    QWidget w;
    w.setObjectName(QStringLiteral("frmPrueba"));
    auto* vista = new QTableView(&w);
    vista->setObjectName(QStringLiteral("sprImporLog"));
    // The view does not own its model, so the model can live on the stack. It has no rows, and
    // column 2 gets no header item.
    QStandardItemModel modelo(0, 4);
    modelo.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("0640")));
    modelo.setHorizontalHeaderItem(1, new QStandardItem(QStringLiteral("Remesa")));
    // The blanks around the code are ignored: 0590 gives text 10590.
    modelo.setHorizontalHeaderItem(3, new QStandardItem(QStringLiteral(" 0590 ")));
    vista->setModel(&modelo);
    Globals::TraducirFormulario(&w);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Remesa"));
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Remesa"));
    // For a column without an item headerData falls back to the section number, here 3, which
    // could be mistaken for a code. Asking for the item itself shows that no header was written
    // where none was.
    EXPECT_EQ(modelo.horizontalHeaderItem(2), nullptr) << "an empty header stays empty, not a number";
    EXPECT_EQ(modelo.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Importe"));
}
