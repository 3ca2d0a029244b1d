/*
 * Exercises the database submenu: compact, repair, the plain backup and the optimized backup that
 * first asks for a date. HerramientasBD receives the purge and the two reloads of the main window
 * as callbacks, and here they note their names in pasos, so the tests see their order as well as
 * whether they ran. An accepted date leads to purge, tree and documents, a cancelled one to the
 * last two alone. Window handlers and message answers are set before the menu method is called,
 * because the windows open inside that call.
 */
#include "BaseDatos.h"
#include "FrmBackupFecha.h"
#include "HerramientasBD.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "cConexion.h"

#include "VentanaTest.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// The database submenu over the test's database; the purge and the main
// window's reloads are recorded.
class HerramientasBDMenu : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        // This is the row datosIntactos looks for later. It can only go in after the base SetUp,
        // which provides the open connection.
        gobjConexion->Execute(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"),
                              {QStringLiteral("CLI1"), QStringLiteral("ANA")});
    }

    HerramientasBD menu()
    {
        // The callbacks capture this, so the object must not outlive the fixture. The purge
        // returns purgaCompleta, where false stands for a purge that stopped. The tree callback
        // notes its step before it throws, so a failed rebuild still appears in pasos.
        return HerramientasBD(&ventana, {[this](const QString& fecha) {
                                             fechas << fecha;
                                             pasos << QStringLiteral("purga");
                                             return purgaCompleta;
                                         },
                                         [this] {
                                             pasos << QStringLiteral("arbol");
                                             if (arbolFalla)
                                                 throw std::runtime_error("tree");
                                         },
                                         [this] { pasos << QStringLiteral("documentos"); }});
    }

    // The file still opens with its key and holds its rows.
    void datosIntactos(const QString& ruta) const
    {
        // Opens the file on a connection of its own, apart from gdbDatos, so it works for the
        // backup copy as well as for the database in use.
        auto bd = BaseDatos::abrir(ruta, clave());
        Recordset rs = bd->consulta(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = 'CLI1'"));
        // ASSERT leaves only this helper, not the test that called it; it is here because the next
        // line needs a row to read.
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(0).toString(), QStringLiteral("ANA"));
    }

    static void aviso(const QString& texto, const QString& titulo, int icono)
    {
        // Captured by copy: the handler runs after this helper has returned, when the strings its
        // parameters refer to may be gone.
        MsgBox::nextAnswer([=](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, texto);
            EXPECT_EQ(s.title, titulo);
            EXPECT_EQ(s.icon, icono);
            return vb::vbOK;
        });
    }

    QWidget ventana;
    QStringList fechas;
    QStringList pasos;
    bool purgaCompleta = true;
    bool arbolFalla = false;
};

} // namespace

TEST_F(HerramientasBDMenu, CompactAndRepairKeepDataAndKeyAndDifferInTheirMessage)
{
    aviso(LoadResString(10682), QStringLiteral("Talvenor"), vb::vbInformation);
    menu().mnuHerram_Compact_Click();
    aviso(LoadResString(10683), QStringLiteral("Talvenor"), vb::vbInformation);
    menu().mnuHerram_Reparar_Click();
    EXPECT_EQ(shown().size(), 2);
    EXPECT_TRUE(pasos.isEmpty()); // nothing of the main window is reloaded
    datosIntactos(rutaBD);
    EXPECT_NE(gdbDatos, nullptr); // open again
}

TEST_F(HerramientasBDMenu, BackupMakesTheCopyAndKeepsTheData)
{
    aviso(LoadResString(10825), LoadResString(10824), vb::vbInformation);
    menu().mnuHerram_CopiaSegur_Click();
    // The plain backup removes no remittances, so neither the purge nor a reload may run.
    EXPECT_TRUE(pasos.isEmpty());
    ASSERT_TRUE(QFile::exists(gstrRutaCopiaBD));
    datosIntactos(gstrRutaCopiaBD);
    datosIntactos(rutaBD);
    EXPECT_NE(gdbDatos, nullptr);
}

TEST_F(HerramientasBDMenu, TheBackupDateWindowAsDesigned)
{
    FrmBackupFecha w({}, {});
    EXPECT_EQ(w.objectName(), QStringLiteral("FrmBackupFecha"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Copia de Seguridad Optimizada"));
    EXPECT_EQ(w.lblFecha->text(), QStringLiteral("Eliminando Remesas con Fecha de Emisión igual o inferior a:"));
    // The day the window opens on; the test that accepts without choosing a date expects the same
    // one as 16/03/2026.
    EXPECT_EQ(w.dtpFechaBack->date(), QDate(2026, 3, 16));
    EXPECT_EQ(w.cmdxAceptar->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(w.CmdxSalir->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(FrmBackupFecha::textoFecha(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    // Day 5 and month 3 differ, so a swapped order shows: 05/03/2026 becomes 03/05/2026. The
    // second call gives the new order without a new window, so the format is read at each call.
    gstrFormatoFecha = QStringLiteral("mm/dd/yyyy");
    EXPECT_EQ(FrmBackupFecha::textoFecha(QDate(2026, 3, 5)), QStringLiteral("03/05/2026"));
}

TEST_F(HerramientasBDMenu, TheBackupDateShowsItsYearWhole)
{
    const struct {
        const char* formato;
        const char* texto;
    } casos[] = {{"dd/mm/yyyy", "16/03/2026"}, {"mm/dd/yyyy", "03/16/2026"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formato);
        gstrFormatoFecha = QString::fromLatin1(c.formato);
        FrmBackupFecha w({}, {});
        w.show();
        EXPECT_EQ(w.dtpFechaBack->text(), QString::fromLatin1(c.texto));
        const QLineEdit* caja = w.dtpFechaBack->findChild<QLineEdit*>();
        ASSERT_NE(caja, nullptr);
        // text() returns the whole date even when the box is too narrow to show it, so the width
        // is measured with the box's own font.
        EXPECT_GE(caja->contentsRect().width(), caja->fontMetrics().horizontalAdvance(w.dtpFechaBack->text()))
            << "the date shows whole";
    }
}

TEST_F(HerramientasBDMenu, EnterInTheDateBoxAcceptsAndEscThereCloses)
{
    // The handler acts in the user's place once the window is open, and what it returns is
    // recorded as the window's answer.
    Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
        auto& w = static_cast<FrmBackupFecha&>(d);
        w.dtpFechaBack->setFocus();
        QTest::keyClick(w.dtpFechaBack, Qt::Key_Return);
        return d.result();
    });
    aviso(LoadResString(10825), LoadResString(10824), vb::vbInformation);
    menu().mnuHerram_CopiaSegurOpt_Click();
    EXPECT_EQ(fechas, QStringList{QStringLiteral("16/03/2026")});
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("purga"), QStringLiteral("arbol"), QStringLiteral("documentos")}));
    EXPECT_EQ(shown().last().answer, QDialog::Accepted);

    // Only pasos is emptied. The date of the first round stays in fechas, so a size of 1 at the
    // end means that Esc purged nothing.
    pasos.clear();
    Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
        auto& w = static_cast<FrmBackupFecha&>(d);
        w.dtpFechaBack->setFocus();
        QTest::keyClick(w.dtpFechaBack, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    menu().mnuHerram_CopiaSegurOpt_Click();
    EXPECT_EQ(fechas.size(), 1) << "nothing purged";
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("arbol"), QStringLiteral("documentos")}));
}

// He types "2" into the day and accepts by Aceptar's key, the day still
// open ("2/03/2026", more digits could follow) and the focus still in it:
// the purge goes up to the day he sees, as after a Tab closed the day.
TEST_F(HerramientasBDMenu, TheBackupPurgesUpToTheDayHeSeesWhenHeAcceptsWithTheDayOpen)
{
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "a Tab closed the day first" : "Alt+A at once");
        fechas.clear();
        // Removes the copy made by the first round, so both start from the same state.
        QFile::remove(gstrRutaCopiaBD);
        Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [tab](QDialog& d) {
            auto& w = static_cast<FrmBackupFecha&>(d);
            d.activateWindow();
            // Without an active window QApplication::focusWidget() would return null and the
            // shortcut below would have no target.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // With the Tab reason a date box selects its first section, here the day, so the 2
            // typed next replaces the 16.
            w.dtpFechaBack->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w.dtpFechaBack, Qt::Key_2);
            EXPECT_EQ(w.dtpFechaBack->text(), QStringLiteral("2/03/2026"));
            if (tab)
                QTest::keyClick(w.dtpFechaBack, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            // A button pressed by its shortcut may finish its click only after the event loop has
            // run, so the closing is waited for, up to 5 seconds.
            EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.isVisible(); }, 5000));
            return d.result();
        });
        aviso(LoadResString(10825), LoadResString(10824), vb::vbInformation);
        menu().mnuHerram_CopiaSegurOpt_Click();
        // The open day 2 has to count as 02/03/2026; falling back to the 16 would purge two weeks
        // too many.
        EXPECT_EQ(fechas, QStringList{QStringLiteral("02/03/2026")});
    }
}

TEST_F(HerramientasBDMenu, OptimizedBackupPurgesUpToTheChosenDayThenReloadsTheMainWindow)
{
    Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
        auto& w = static_cast<FrmBackupFecha&>(d);
        w.dtpFechaBack->setDate(QDate(2026, 1, 31));
        QTest::mouseClick(w.cmdxAceptar, Qt::LeftButton);
        return d.result();
    });
    aviso(LoadResString(10825), LoadResString(10824), vb::vbInformation);
    menu().mnuHerram_CopiaSegurOpt_Click();
    EXPECT_EQ(fechas, QStringList{QStringLiteral("31/01/2026")});
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("purga"), QStringLiteral("arbol"), QStringLiteral("documentos")}));
    // The backup's message is entry 0 and the date window entry 1: the backup runs while the
    // window is still accepting, and a window is entered with its answer once it is done.
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown()[1].kind, MsgBox::Kind::Window);
    EXPECT_EQ(shown()[1].answer, QDialog::Accepted);
    datosIntactos(gstrRutaCopiaBD);
}

TEST_F(HerramientasBDMenu, APurgeThatStopsIsReportedNotAsASuccess)
{
    // Makes the purge callback report that it did not finish. The message must then be 10680 with
    // the exclamation icon in place of 10825.
    purgaCompleta = false;
    Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
        QTest::mouseClick(static_cast<FrmBackupFecha&>(d).cmdxAceptar, Qt::LeftButton);
        return d.result();
    });
    aviso(LoadResString(10680), QStringLiteral("Talvenor"), vb::vbExclamation);
    menu().mnuHerram_CopiaSegurOpt_Click();
    for (const MsgBox::Shown& s : shown())
        EXPECT_NE(s.text, LoadResString(10825));
    // A purge that stopped is still followed by both reloads, the tree first, and the database
    // ends open.
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("purga"), QStringLiteral("arbol"), QStringLiteral("documentos")}));
    EXPECT_NE(gdbDatos, nullptr);
}

TEST_F(HerramientasBDMenu, CancellingStillRebuildsTheTreeAndReloadsTheDocuments)
{
    for (const bool arbol : {false, true}) {
        SCOPED_TRACE(arbol);
        // In the second round the tree callback throws after noting its step, and the documents
        // must be reloaded all the same.
        arbolFalla = arbol; // a failure of the rebuild is ignored
        pasos.clear();
        Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
            QTest::mouseClick(static_cast<FrmBackupFecha&>(d).CmdxSalir, Qt::LeftButton);
            return d.result();
        });
        menu().mnuHerram_CopiaSegurOpt_Click();
        EXPECT_TRUE(fechas.isEmpty());
        EXPECT_EQ(pasos, (QStringList{QStringLiteral("arbol"), QStringLiteral("documentos")}));
        // The copy belongs to the accepted path alone; cancelling makes no file.
        EXPECT_FALSE(QFile::exists(gstrRutaCopiaBD));
    }
    // Esc while no control has the focus closes it too, with the same reloads.
    pasos.clear();
    Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
        if (QWidget* f = d.focusWidget())
            f->clearFocus();
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    menu().mnuHerram_CopiaSegurOpt_Click();
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("arbol"), QStringLiteral("documentos")}));
}
