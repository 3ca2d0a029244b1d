// The main window's import entries open the import window in their mode;
// leaving it by Salir or the title bar rebuilds the tree, by Esc it does not.
#include "../shell/frmZVIFixture.h"

#include "FrmImportacion.h"
#include "InstalarExchange.h"
#include "MsgBox.h"
#include "TreeView.h"
#include "Ventanas.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Runs FrmImportacion against a loaded main window, and once on its own, with a filter file
// written again for every test. The two tests that go through the main window first click a tree
// branch, then register a handler with Ventanas::alAbrir, and only then run the command. The
// handler works on the dialog while it is open, closes it and hands back its result. What happened
// is then read from captured locals or from the tree.
class ComandosImportacion : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        todosLosComandos();
        VentanasExchange::instalar();
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n");
    }
    /// A remittance of the run's company added while the window is open.
    static QString nuevaRemesa()
    {
        // The row goes straight into the database, so the tree shows it only once it is rebuilt.
        gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo, "
                                          "Importe) VALUES (9001, ?, 'IMPORTADA AHORA', '2026-03-01', 'ZVT', 0)"),
                           {gstrIdOrdenante});
        // Tree key of the new row: the branch and the id, each after a backslash.
        return QLatin1Char('\\') + gstrZelvMenor + QStringLiteral("\\9001");
    }
    /// The main window keeps both entries hidden (so they cannot be
    /// triggered); shown, they run their command.
    static void invocar(frmZVI& principal, const char* menu)
    {
        QAction* a = principal.Menu(QString::fromLatin1(menu));
        a->setVisible(true);
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
    }
};

TEST_F(ComandosImportacion, EachEntryOpensTheWindowInItsMode)
{
    frmZVI& principal = cargar();
    pulsar(rama(gstrZelvMenor)); // the import entries are offered on a branch
    const struct {
        const char* menu;
        bool global;
    } casos[] = {{"mnuArchivo_Importar_CSB", true}, {"mnuArchivo_Importar_BeneCSB", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.menu);
        // Both start at the opposite of what is expected, so a window that never opens fails the
        // checks after the call: for the first entry global starts false and must end true.
        bool global = !c.global;
        bool remesaVisible = !c.global;
        Ventanas::alAbrir(QStringLiteral("FrmImportacion"), [&](QDialog& d) {
            auto& v = static_cast<FrmImportacion&>(d);
            global = v.optImportacion[0]->isChecked();
            // Read before Salir is clicked, since nothing inside a closed window counts as
            // visible.
            remesaVisible = v.FraRemesa->isVisible() && v.FraProducto->isVisible();
            EXPECT_EQ(v.TipoImportacion, c.global ? 0 : 1);
            EXPECT_FALSE(v.cmdAceptar->isEnabled());
            QTest::mouseClick(v.CmdSalir, Qt::LeftButton);
            return v.result();
        });
        invocar(principal, c.menu);
        EXPECT_EQ(global, c.global);
        EXPECT_EQ(remesaVisible, c.global);
    }
}

TEST_F(ComandosImportacion, SalirAndTheTitleBarRebuildTheTreeEscDoesNot)
{
    frmZVI& principal = cargar();
    pulsar(rama(gstrZelvMenor)); // the import entries are offered on a branch
    // Added after the tree is loaded, so its node is missing at first.
    const QString clave = nuevaRemesa();
    // Esc has to come first: the rebuild after Salir adds the node, and Esc could then no longer
    // be told by its absence.
    const struct {
        const char* nombre;
        std::function<void(FrmImportacion&)> cerrar;
        bool reconstruido;
    } casos[] = {
        {"Esc", [](FrmImportacion& v) { QTest::keyClick(&v, Qt::Key_Escape); }, false},
        {"Salir", [](FrmImportacion& v) { QTest::mouseClick(v.CmdSalir, Qt::LeftButton); }, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ventanas::alAbrir(QStringLiteral("FrmImportacion"), [&](QDialog& d) {
            auto& v = static_cast<FrmImportacion&>(d);
            v.setFocus();
            c.cerrar(v);
            EXPECT_FALSE(v.isVisible());
            return v.result();
        });
        principal.tbrBarra_ButtonClick(QStringLiteral("IMPORTAR"));
        EXPECT_EQ(arbol()->Node(clave) != nullptr, c.reconstruido);
    }
    // The title bar's close.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Remesas SET Descripcion = 'OTRA' WHERE IdRemesa = 9001"));
    FrmImportacion v(0, &principal);
    v.Form_Load();
    v.show();
    v.close();
    // The node is already there since Salir, so only the changed description proves another
    // rebuild.
    EXPECT_EQ(arbol()->Node(clave)->text(0), QStringLiteral("OTRA"));
}

TEST_F(ComandosImportacion, WithoutAFilterFileTwoBoxesAndTheWindowStaysUsable)
{
    // Replaces the path set in SetUp with one where no file was written.
    gstrFicheroFiltro = carpeta.file(QStringLiteral("no-existe.txt"));
    // One answer for each box, queued before Form_Load brings them up.
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbOK);
    FrmImportacion v(1);
    v.Form_Load();
    ASSERT_EQ(MsgBox::shown().size(), 2);
    EXPECT_EQ(MsgBox::shown().last().text,
              QStringLiteral("No se ha encontrado el fichero de filtro de caracteres, no se aplicará dicho filtro"));
    EXPECT_EQ(MsgBox::shown().last().title, v.windowTitle());
    EXPECT_EQ(MsgBox::shown().last().icon, vb::vbInformation);
}

} // namespace
