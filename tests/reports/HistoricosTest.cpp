/*
 * Checks which sends of a remittance are listed, how the list window filters, sorts and marks
 * them, and how a chosen send reaches the preview window. Rows go into the database first, then a
 * window is built for one remittance id, and simulated clicks and keys drive it while the tests
 * read the grid, labels and enabled states back. Opening a send passes its path to a replaceable
 * preview hook, which fills the detail window and returns whether the file was read. Handlers
 * queued by window name act on the detail window once it opens, so they have to be queued before
 * the click or key. The second fixture fills that detail window directly, without a list.
 */
#include "InformesFixture.h"

#include "AyudasSpread.h"
#include "CHistoricosCtrl.h"
#include "FrmDetalleHistorico.h"
#include "FrmHistorico.h"
#include "MsgBox.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TreeView.h"
#include "VariablesGlobales.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// The send history of a remittance on a database with two companies, its
/// window and the preview window a send file is read into.
class HistoricosTest : public InformesTest {
protected:
    // Remittance 10 travels in sends 1 and 2, 11 in none, and 20, which belongs to company B99, in
    // sends 2 and 3. Send 2 is therefore shared by both companies. The fixed clock makes
    // 12/12/2026 the date that the window's pickers start from.
    void SetUp() override
    {
        InformesTest::SetUp();
        // The hook is static state that outlives a window, so each test starts with none
        // installed.
        FrmHistorico::fijarVistaPrevia({});
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA')"));
        remesa(10, QStringLiteral("ENVIADA DOS VECES"), QStringLiteral("ZVT"));
        remesa(11, QStringLiteral("NUNCA ENVIADA"), QStringLiteral("ZVT"));
        remesa(20, QStringLiteral("DE OTRA EMPRESA"), QStringLiteral("OET"), 0, QStringLiteral("B99"));
        historico(1, QStringLiteral("2026-12-01"), QStringLiteral("/hist/envio1.txt"), {10});
        // The trailing space in this path is deliberate: the expected lists keep it, while the
        // preview hook has to receive the path without it.
        historico(2, QStringLiteral("2026-12-03"), QStringLiteral("/hist/envio2.txt "), {10, 20});
        historico(3, QStringLiteral("2026-12-05"), QStringLiteral("/hist/otra.txt"), {20});
    }
    // The hook installed by vistaQueRellena captures this fixture, so it is dropped before the
    // object goes away.
    void TearDown() override
    {
        FrmHistorico::fijarVistaPrevia({});
        InformesTest::TearDown();
    }

    // Stores one send and links it to each remittance given. SetUp uses ids 1 to 3, so tests that
    // add a send take id 4.
    static void historico(qint64 id, const QString& fecha, const QString& ruta, std::initializer_list<qint64> remesas)
    {
        sql(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (?, ?, ?)"),
            {id, fecha, ruta});
        for (qint64 r : remesas)
            sql(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (?, ?)"), {r, id});
    }
    // Reads one column from top to bottom. Grid rows count from 1 and row 0 holds the header text,
    // so the loop starts at 1; an empty grid gives an empty list.
    static QStringList columna(const fpSpread& g, int col)
    {
        QStringList out;
        for (int r = 1; r <= g.MaxRows(); ++r)
            out << g.GetText(col, r);
        return out;
    }
    // Turns the grid's coordinates, counted from 1, into the model's, counted from 0: column 1,
    // row 2 becomes index(1, 0). The result is relative to the viewport, so mouse events have to
    // be sent there and not to the grid.
    static QPoint centro(fpSpread& g, int col, int row)
    {
        return g.visualRect(g.model()->index(row - 1, col - 1)).center();
    }
    // Finds a child by its object name. EXPECT is used because ASSERT cannot leave a function that
    // returns a value; a missing child is reported by name and comes back as null.
    template <typename T>
    static T* hijo(QWidget& w, const char* nombre)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_TRUE(c) << nombre;
        return c;
    }
    static void clic(QWidget* w)
    {
        // At the left end: a wide option button takes clicks on its circle and text only.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        QApplication::processEvents();
    }
    /// A preview that records the path and adds one node and two rows.
    void vistaQueRellena(bool leida = true)
    {
        // The value of leida becomes the hook's answer: true lets the preview be shown, false
        // keeps it closed even though it has already been filled.
        FrmHistorico::fijarVistaPrevia([this, leida](FrmDetalleHistorico& v, const QString& ruta) {
            rutas << ruta;
            const QString nodo = v.agregarRemesa(QStringLiteral("R1|B01|0049.0001.23.1234567890|01/12/2026"),
                                                 QStringLiteral("RZVT1"));
            // Passing the key returned for the node ties this row to it, so the row stays visible
            // when that node is selected below.
            v.agregarTalon(QStringLiteral("1234567"), QStringLiteral("CLIENTE UNO"),
                           QStringLiteral("2100.0001.45.0000000001"), 1234.5, nodo);
            v.trwRemesas_NodeClick(v.trwRemesas->NodeAt(1));
            return leida;
        });
    }
    // Paths in the order the hook received them; it stays empty while no send has been opened.
    QStringList rutas;
};

TEST_F(HistoricosTest, ListaLosEnviosDeUnaRemesaConLaVentanaDeFechasInclusiva)
{
    // Both ends of the range count: send 2, dated 3 December, is found by 02/12 to 03/12 and also
    // by 03/12 to 03/12, while 02/12 to 02/12 falls between the two sends and finds none. With
    // only one end given the dates are ignored, so a start of 05/12 still lists both.
    const struct {
        const char* nombre;
        const char* desde;
        const char* hasta;
        QStringList archivos;
    } casos[] = {
        {"sin ventana", "", "", {"/hist/envio1.txt", "/hist/envio2.txt "}},
        {"solo un extremo no filtra", "05/12/2026", "", {"/hist/envio1.txt", "/hist/envio2.txt "}},
        {"el inicio es el dia del envio", "01/12/2026", "02/12/2026", {"/hist/envio1.txt"}},
        {"el fin es el dia del envio", "02/12/2026", "03/12/2026", {"/hist/envio2.txt "}},
        {"inicio y fin el mismo dia", "03/12/2026", "03/12/2026", {"/hist/envio2.txt "}},
        {"ningun envio entre las fechas", "02/12/2026", "02/12/2026", {}},
        {"toda la ventana", "01/12/2026", "31/12/2026", {"/hist/envio1.txt", "/hist/envio2.txt "}},
    };
    fpSpread grid;
    grid.setMaxCols(2);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        grid.setMaxRows(5); // what a previous load left
        // The grid enters each case with five rows, so the comparison below also proves that the
        // load resizes it, down to zero rows when nothing matches.
        EXPECT_EQ(CHistoricosCtrl().LoadSpreadHistorico(&grid, 10, QString::fromLatin1(c.desde),
                                                        QString::fromLatin1(c.hasta)),
                  0);
        EXPECT_EQ(columna(grid, 1), c.archivos);
    }
    // Null strings act as empty ones and leave the list unfiltered. The second column shows the
    // stored 2026-12-01 as 01/12/2026.
    CHistoricosCtrl().LoadSpreadHistorico(&grid, 10, QString(), QString());
    EXPECT_EQ(columna(grid, 2), (QStringList{"01/12/2026", "03/12/2026"}));
    // Another company's remittance, sent twice: nothing of it is listed.
    CHistoricosCtrl().LoadSpreadHistorico(&grid, 20, QString(), QString());
    EXPECT_EQ(grid.MaxRows(), 0);
}

TEST_F(HistoricosTest, TieneHistoricosSoloLaRemesaEnviada)
{
    EXPECT_TRUE(CHistoricosCtrl().TieneHistoricos(10));
    EXPECT_FALSE(CHistoricosCtrl().TieneHistoricos(11));
    // Id 0 matches no remittance and gives a plain false, not a failure.
    EXPECT_FALSE(CHistoricosCtrl().TieneHistoricos(0));
    EXPECT_FALSE(CHistoricosCtrl().TieneHistoricos(20)); // another company's
}

TEST_F(HistoricosTest, UnaFechaQueNoEsFechaLlegaComoFalloConSuFuente)
{
    fpSpread grid;
    try {
        // February has no day 31, so the start date is invalid while the end date is good. The
        // failure has to carry the class and method where it arose, and FAIL catches the case
        // where the load simply returns.
        CHistoricosCtrl().LoadSpreadHistorico(&grid, 10, QStringLiteral("31/02/2026"), QStringLiteral("01/03/2026"));
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 13);
        EXPECT_EQ(f.source(), QStringLiteral("CHistoricosCtrl.LoadSpreadHistorico"));
    }
}

TEST_F(HistoricosTest, LaVentanaListaYFiltraEntreDosFechasAlActualizar)
{
    FrmHistorico w(10);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Relación de Históricos"));
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    auto* ini = hijo<QDateEdit>(w, "dtpFechaIni");
    auto* fin = hijo<QDateEdit>(w, "dtpFechaFin");
    EXPECT_EQ(columna(*grid, 1), (QStringList{"/hist/envio1.txt", "/hist/envio2.txt "}));
    EXPECT_EQ(grid->GetText(1, 0), QStringLiteral("Archivo"));
    EXPECT_EQ(grid->GetText(2, 0), QStringLiteral("Fecha Generación"));
    // The pickers take their date from the clock set in SetUp, and stay disabled while all sends
    // are listed.
    EXPECT_EQ(ini->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(ini->isEnabled());

    // Choosing the date option only enables the pickers. The grid is not reloaded until
    // cmdActualizar is pressed, which is why both rows are still there.
    clic(hijo<QRadioButton>(w, "OptCriterio(1)"));
    EXPECT_TRUE(ini->isEnabled());
    EXPECT_TRUE(fin->isEnabled());
    EXPECT_EQ(grid->MaxRows(), 2); // the list waits for the refresh
    // From 2 to 3 December leaves out send 1, dated the 1st, and keeps send 2, dated on the last
    // day of the range.
    ini->setDate(QDate(2026, 12, 2));
    fin->setDate(QDate(2026, 12, 3));
    clic(hijo<QPushButton>(w, "cmdActualizar"));
    EXPECT_EQ(columna(*grid, 1), QStringList{"/hist/envio2.txt "});

    // Start after end: the message, and the list stays.
    ini->setDate(QDate(2026, 12, 4));
    // The answer is queued before the click because the message box is raised while the click is
    // being handled. The start is now 4 December and the end still 3 December.
    MsgBox::nextAnswer(vb::vbOK);
    clic(hijo<QPushButton>(w, "cmdActualizar"));
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_EQ(MsgBox::shown()[0].text, QStringLiteral("Rango de fechas no válido."));
    EXPECT_EQ(MsgBox::shown()[0].title, QStringLiteral("Relación de Históricos"));
    EXPECT_EQ(MsgBox::shown()[0].icon, vb::vbExclamation);
    EXPECT_EQ(columna(*grid, 1), QStringList{"/hist/envio2.txt "});

    // Back to all: the pickers show today again, the list changes on refresh.
    clic(hijo<QRadioButton>(w, "OptCriterio(0)"));
    EXPECT_EQ(ini->date(), QDate(2026, 12, 12));
    EXPECT_EQ(fin->date(), QDate(2026, 12, 12));
    EXPECT_FALSE(ini->isEnabled());
    // Resetting the pickers does not reload the list, so the single row of the earlier filter
    // remains until the next refresh.
    EXPECT_EQ(grid->MaxRows(), 1);
    clic(hijo<QPushButton>(w, "cmdActualizar"));
    EXPECT_EQ(grid->MaxRows(), 2);
}

TEST_F(HistoricosTest, SinVistaPreviaInstaladaNingunArchivoSeAbre)
{
    FrmHistorico w(10);
    w.show();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    auto* aceptar = hijo<QPushButton>(w, "cmdAceptar");
    EXPECT_FALSE(aceptar->isEnabled());
    // Tries a click followed by a double click and then Enter on a row that exists, so the lack of
    // a hook is the only thing that keeps the preview closed.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(aceptar->isEnabled());
    // Strict windows: an opened preview would fail the test.
}

TEST_F(HistoricosTest, UnaRemesaNuncaEnviadaODeOtraEmpresaNoListaNada)
{
    // With a hook installed, the Accept button can only be disabled here because the list has no
    // rows.
    vistaQueRellena();
    // Three ways to an empty list: 11 was never sent, 0 does not exist, and 20 has two sends but
    // belongs to the other company.
    for (double remesa : {11.0, 0.0, 20.0}) {
        FrmHistorico w(remesa);
        EXPECT_EQ(hijo<fpSpread>(w, "sprHistorico")->MaxRows(), 0);
        EXPECT_FALSE(hijo<QPushButton>(w, "cmdAceptar")->isEnabled());
    }
}

TEST_F(HistoricosTest, DobleClicIntroYAceptarAbrenLaVistaPreviaDeLaFila)
{
    vistaQueRellena();
    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    auto* aceptar = hijo<QPushButton>(w, "cmdAceptar");
    EXPECT_TRUE(aceptar->isEnabled());

    QStringList archivos;
    // Runs in place of the user when the preview opens and returns the dialog's result. The cast
    // to a reference throws if some other dialog arrives. The hook added one row under the node it
    // selected, so that row has to be present and not hidden.
    auto ver = [&](QDialog& d) {
        auto& v = dynamic_cast<FrmDetalleHistorico&>(d);
        archivos << v.txtArchivo->text();
        EXPECT_EQ(v.sprTalones->MaxRows(), 1);
        EXPECT_FALSE(v.sprTalones->isRowHidden(0));
        return int(QDialog::Accepted);
    };
    // A queued handler serves one opening, so it is queued again before each of the three ways of
    // opening a send.
    Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), ver);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 2));
    QApplication::processEvents();
    Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), ver);
    // The click makes row 1 the current one. Enter opens that row, and the Accept button
    // afterwards opens it again, which gives envio1 twice in the expected lists.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), ver);
    clic(aceptar);
    // The box shows the row as stored; the preview reads the trimmed path.
    EXPECT_EQ(archivos, (QStringList{"/hist/envio2.txt ", "/hist/envio1.txt", "/hist/envio1.txt"}));
    EXPECT_EQ(rutas, (QStringList{"/hist/envio2.txt", "/hist/envio1.txt", "/hist/envio1.txt"}));
}

TEST_F(HistoricosTest, UnArchivoQueNoSeLeeNoMuestraLaVistaPrevia)
{
    // The hook runs and records the path but answers false. No handler is queued for the preview,
    // and the list window has to stay open.
    vistaQueRellena(false);
    FrmHistorico w(10);
    w.show();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 1));
    EXPECT_EQ(rutas, QStringList{"/hist/envio1.txt"});
    EXPECT_TRUE(w.isVisible());
}

TEST_F(HistoricosTest, UnaCabeceraOrdenaLaLista)
{
    // The sort state is kept outside the window, so it is reset here to make the first header
    // click ascending whatever ran before.
    Globals::ReiniciarOrdenSpread();
    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    QHeaderView* cabecera = grid->horizontalHeader();
    // Header sections count from 0, so section 1 is the grid's column 2; the 10 pixels move the
    // click inside it. The first click leaves the rows as they were loaded, and only the header
    // text shows that a sort took place. The second click reverses them.
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {},
                      QPoint(cabecera->sectionViewportPosition(1) + 10, cabecera->height() / 2));
    EXPECT_EQ(grid->GetText(2, 0), QStringLiteral("Fecha Generación - ASC"));
    EXPECT_EQ(columna(*grid, 2), (QStringList{"01/12/2026", "03/12/2026"}));
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {},
                      QPoint(cabecera->sectionViewportPosition(1) + 10, cabecera->height() / 2));
    EXPECT_EQ(grid->GetText(2, 0), QStringLiteral("Fecha Generación - DESC"));
    EXPECT_EQ(columna(*grid, 2), (QStringList{"03/12/2026", "01/12/2026"}));
}

TEST_F(HistoricosTest, UnEnvioSinSuArchivoSeMuestraEnRojoConUnAviso)
{
    QTemporaryDir envios;
    const QString presente = envios.filePath(QStringLiteral("envio3.txt"));
    {
        // The inner block closes the file before the window looks for it. It stays empty, since
        // only its presence matters here.
        QFile f(presente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    historico(4, QStringLiteral("2026-12-07"), presente, {10});
    Globals::ReiniciarOrdenSpread();
    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    auto* aviso = hijo<QLabel>(w, "lblSinArchivo");
    // Each row's cells are red exactly when its file is missing.
    const auto rojas = [&] {
        QStringList out;
        for (int r = 1; r <= grid->MaxRows(); ++r) {
            for (int c = 1; c <= 2; ++c) {
                grid->setCol(c);
                grid->setRow(r);
                if (grid->ForeColor() == QColor(Qt::red)) {
                    if (c == 1)
                        out << grid->GetText(1, r);
                } else if (c == 2) {
                    EXPECT_FALSE(out.contains(grid->GetText(1, r))) << "half-marked row " << r;
                }
            }
        }
        // Sorting makes the result independent of the row order, so the same expected list serves
        // before and after a header click.
        out.sort();
        return out;
    };
    EXPECT_EQ(rojas(), (QStringList{"/hist/envio1.txt", "/hist/envio2.txt "}));
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_EQ(aviso->text(), QStringLiteral("En rojo, los envíos cuyo archivo no se encuentra."));

    // The marks move with their rows when the list is sorted.
    QHeaderView* cabecera = grid->horizontalHeader();
    // One pass sorts ascending and the other descending. The second puts the send of 7 December
    // first, so marks tied to row positions would end up on the wrong rows.
    for (int vez = 0; vez < 2; ++vez) {
        QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {},
                          QPoint(cabecera->sectionViewportPosition(1) + 10, cabecera->height() / 2));
        EXPECT_EQ(rojas(), (QStringList{"/hist/envio1.txt", "/hist/envio2.txt "}));
    }

    // Only sends whose files are all there: no red and no notice.
    clic(hijo<QRadioButton>(w, "OptCriterio(1)"));
    // The range from 6 to 8 December leaves only send 4, dated the 7th, whose file exists.
    hijo<QDateEdit>(w, "dtpFechaIni")->setDate(QDate(2026, 12, 6));
    hijo<QDateEdit>(w, "dtpFechaFin")->setDate(QDate(2026, 12, 8));
    clic(hijo<QPushButton>(w, "cmdActualizar"));
    EXPECT_EQ(columna(*grid, 1), QStringList{presente});
    EXPECT_EQ(rojas(), QStringList());
    EXPECT_FALSE(aviso->isVisible());

    // A file removed since is found missing at the next refresh.
    ASSERT_TRUE(QFile::remove(presente));
    clic(hijo<QPushButton>(w, "cmdActualizar"));
    EXPECT_EQ(rojas(), QStringList{presente});
    EXPECT_TRUE(aviso->isVisible());
}

// After a move of the installation the rows still hold the paths of the
// old place: a copy found in the history folder under its name is that
// send's, listed as found and opened from where it is now.
TEST_F(HistoricosTest, TrasMoverLaInstalacionLaCopiaSeBuscaEnLaCarpetaDelHistorico)
{
    QTemporaryDir movida;
    // Both paths end in the same file name, but only the folder under nueva is created, so nothing
    // exists at the stored path.
    const QString antigua = movida.filePath(QStringLiteral("antigua/historico/hist0112261.csb"));
    const QString ahora = movida.filePath(QStringLiteral("nueva/historico/hist0112261.csb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ahora).absolutePath()));
    {
        QFile f(ahora);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The history folder has to be set before the window is built, because the list is loaded and
    // its rows are marked during construction.
    gstrDirHistorico = QFileInfo(ahora).absolutePath();
    // Without their links the sends from SetUp no longer belong to remittance 10, which leaves the
    // moved send as the only row.
    sql(QStringLiteral("DELETE FROM Remesas_Historico"));
    historico(4, QStringLiteral("2026-12-07"), antigua, {10});
    vistaQueRellena();
    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    // The list keeps showing the stored path; only the check for the file and the opening use the
    // place where the copy was found.
    ASSERT_EQ(columna(*grid, 1), QStringList{antigua});
    grid->setCol(1);
    grid->setRow(1);
    EXPECT_NE(grid->ForeColor(), QColor(Qt::red));
    EXPECT_FALSE(hijo<QLabel>(w, "lblSinArchivo")->isVisible());
    Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), [](QDialog&) { return int(QDialog::Accepted); });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 1));
    QApplication::processEvents();
    EXPECT_EQ(rutas, QStringList{ahora});
}

TEST_F(HistoricosTest, LaLeyendaNaranjaNoAfirmaQueElEnvioNoTuvieraFichero)
{
    // A send marked may have had its send file named before it went away:
    // the legend says it may not have had one, never that it had none.
    FrmHistorico w(10);
    const QString leyenda = hijo<QLabel>(w, "lblSinEnvio")->text();
    // Comparing with both the resource and the literal text fixes where the label comes from and
    // how it is worded: a change to either one fails the test.
    EXPECT_EQ(leyenda, LoadResString(11580));
    EXPECT_EQ(leyenda, QStringLiteral("En naranja, los envíos registrados que pueden no haber llegado a tener fichero "
                                      "de envío."));
}

TEST_F(HistoricosTest, EscCierraLaVentanaConElFocoEnCualquierControl)
{
    FrmHistorico w(10);
    // Each pass shows the same window again after Esc hid it, and sends the key to the control
    // itself, so a control that kept Esc for itself would leave the window open.
    for (const char* nombre : {"sprHistorico", "OptCriterio(0)", "cmdCancelar"}) {
        SCOPED_TRACE(nombre);
        w.show();
        w.activateWindow();
        QWidget* control = hijo<QWidget>(w, nombre);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(HistoricosTest, IntroCierraLaVistaPreviaYUnSoloEscCierraLuegoLaLista)
{
    vistaQueRellena();
    for (const char* nombre : {"trwRemesas", "sprTalones", "CmdAceptar"}) {
        SCOPED_TRACE(nombre);
        // A new list window is built for each control, because the Esc at the end of the pass
        // closes it.
        FrmHistorico w(10);
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        auto* grid = hijo<fpSpread>(w, "sprHistorico");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centro(*grid, 1, 1));
        bool cerrada = false;
        // Enter is pressed inside the handler, while the preview is open. Whether it closed is
        // noted there, since the dialog is only at hand during the handler.
        Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), [&](QDialog& d) {
            d.activateWindow();
            QWidget* control = hijo<QWidget>(d, nombre);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
            cerrada = !d.isVisible();
            return d.result();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_TRUE(cerrada) << "Enter closes the preview";
        // No handler left waiting proves that Enter on the list really opened the preview.
        EXPECT_EQ(Ventanas::pendientes(), 0);
        ASSERT_TRUE(w.isVisible());
        // The application may have no focus widget, or one in another window, once the preview has
        // closed. The list's own focus widget is used then, so the Esc still goes to a control of
        // this window.
        QWidget* foco = QApplication::focusWidget() && QApplication::focusWidget()->window() == &w
                            ? QApplication::focusWidget()
                            : w.focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible()) << "the first Esc closes the list";
    }
}

TEST_F(HistoricosTest, LaRutaDelArchivoSeVeEnteraEnSuColumna)
{
    const QString larga = QStringLiteral("/home/cajero/Talvenor/instalacion/demo/Historico/hist011226_2.csb");
    historico(4, QStringLiteral("2026-12-07"), larga, {10});
    FrmHistorico w(10);
    w.show();
    QApplication::processEvents();
    auto* grid = hijo<fpSpread>(w, "sprHistorico");
    // The two sends from SetUp plus the long one added here.
    ASSERT_EQ(grid->MaxRows(), 3);
    // Measures with the grid's own font, so the text widths can be compared with the column width
    // in pixels. GetText counts columns from 1 and columnWidth from 0, so both refer to the path
    // column.
    const QFontMetrics fm(grid->font());
    for (int r = 1; r <= grid->MaxRows(); ++r)
        EXPECT_GE(grid->columnWidth(0), fm.horizontalAdvance(grid->GetText(1, r))) << grid->GetText(1, r).toStdString();
    // The grid shows its columns without a sideways scroll.
    EXPECT_GE(grid->viewport()->width(), grid->columnWidth(0) + grid->columnWidth(1));
}

/// The preview as a caller fills it: two blocks of a file and a row whose
/// block got no node.
class DetalleHistoricoTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        // Built after the base SetUp and destroyed before the base TearDown, so the window exists
        // only while the base fixture is ready.
        v = std::make_unique<FrmDetalleHistorico>();
        v->txtArchivo->setText(QStringLiteral("/hist/envio1.txt"));
        // The parts of the key between bars supply the labels shown for a node: the second is the
        // company, the third its account and the fourth the date. The second key ends in a bar, so
        // its date is empty.
        const QString r1 = v->agregarRemesa(QStringLiteral("R1|B01|0049.0001.23.1234567890|01/12/2026"),
                                            QStringLiteral("RZVT1"));
        const QString r2 =
            v->agregarRemesa(QStringLiteral("R2|B02|2100.0002.45.0000000001|"), QStringLiteral("ROET2"));
        v->agregarTalon(QStringLiteral("0000001"), QStringLiteral("UNO"), QStringLiteral("2100.0001.45.0000000001"),
                        100.5, r1);
        // Rows 1 and 3 belong to the first node, rows 2 and 5 to the second, and row 4 to none.
        // Mixing them shows that the filter goes by key and not by position.
        v->agregarTalon(QStringLiteral("0000002"), QString(), QStringLiteral("2100.0001.45.0000000002"), 2, r2);
        v->agregarTalon(QStringLiteral("0000003"), QStringLiteral("TRES"), QStringLiteral("2100.0001.45.0000000003"),
                        1234.56, r1);
        v->agregarTalon(QStringLiteral("0000004"), QStringLiteral("SIN NODO"), QString(), 9, QString());
        v->agregarTalon(QStringLiteral("0000005"), QStringLiteral("CINCO"), QString(), 5, r2);
    }
    void TearDown() override
    {
        v.reset();
        InformesTest::TearDown();
    }
    // Gives the first column of the rows that are not hidden, in grid order. GetText counts rows
    // from 1 while isRowHidden counts from 0, hence the r - 1.
    QStringList visibles() const
    {
        QStringList out;
        for (int r = 1; r <= v->sprTalones->MaxRows(); ++r)
            if (!v->sprTalones->isRowHidden(r - 1))
                out << v->sprTalones->GetText(1, r);
        return out;
    }
    std::unique_ptr<FrmDetalleHistorico> v;
};

TEST_F(DetalleHistoricoTest, ElNodoPulsadoFiltraLaGrillaPorLaColumnaCinco)
{
    v->show();
    QApplication::processEvents();
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Visor de Pagos"));
    EXPECT_TRUE(v->sprTalones->ColHidden(5));
    // Calls the click handler directly, which also has to make the node the selected one. The
    // second node below is chosen with a real mouse click, so the connection from the tree to the
    // handler is tested too.
    v->trwRemesas_NodeClick(v->trwRemesas->NodeAt(1));
    EXPECT_EQ(v->trwRemesas->SelectedItem(), v->trwRemesas->NodeAt(1));
    EXPECT_EQ(visibles(), (QStringList{"0000001", "0000003"}));
    EXPECT_EQ(v->LblOrdenante->text(), QStringLiteral("B01"));
    EXPECT_EQ(v->LblcccOrdenante->text(), QStringLiteral("0049.0001.23.1234567890"));
    EXPECT_EQ(v->LblFechaGeneracion->text(), QStringLiteral("01/12/2026"));

    // The user's click on the second node; its key has no date.
    QTreeWidgetItem* segundo = v->trwRemesas->NodeAt(2);
    QTest::mouseClick(v->trwRemesas->viewport(), Qt::LeftButton, {},
                      v->trwRemesas->visualItemRect(segundo).center());
    QApplication::processEvents();
    EXPECT_EQ(visibles(), (QStringList{"0000002", "0000005"}));
    EXPECT_EQ(v->LblOrdenante->text(), QStringLiteral("B02"));
    EXPECT_EQ(v->LblcccOrdenante->text(), QStringLiteral("2100.0002.45.0000000001"));
    // The label held 01/12/2026 from the first node, so an empty text proves that it is cleared
    // when the key has no date.
    EXPECT_EQ(v->LblFechaGeneracion->text(), QString());
    EXPECT_EQ(v->sprTalones->MaxRows(), 5); // rows are hidden, never removed, in their order
    EXPECT_EQ(v->sprTalones->GetText(1, 4), QStringLiteral("0000004"));
}

TEST_F(DetalleHistoricoTest, AceptarYEscCierranLaVentana)
{
    v->show();
    QTest::mouseClick(v->CmdAceptar, Qt::LeftButton);
    EXPECT_FALSE(v->isVisible());
    // The window is only hidden by the button, so the same object can be shown again to try Esc.
    v->show();
    v->setFocus();
    QTest::keyClick(v.get(), Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());
}

TEST_F(DetalleHistoricoTest, EscCierraLaVentanaConElFocoEnCualquierControl)
{
    // The one window is reused for the three controls, and each has to let Esc through to close
    // it.
    for (QWidget* control : std::initializer_list<QWidget*>{v->sprTalones, v->trwRemesas, v->CmdAceptar}) {
        SCOPED_TRACE(control->objectName().toStdString());
        v->show();
        v->activateWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(v->isVisible());
    }
}

TEST_F(DetalleHistoricoTest, CapturaHistoricoYVistaPrevia)
{
    // Selects a node first, so that the image shows the labels filled in and the grid filtered.
    v->trwRemesas_NodeClick(v->trwRemesas->NodeAt(1));
    Capturas::guardar(v.get(), QStringLiteral("FrmDetalleHistorico"));
    // The sends and the remittance are stored before the rows that link them, and all of it before
    // the list window is built, since that loads its rows on construction.
    sql(QStringLiteral("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES "
                       "(1, '2026-12-01', '/home/cajero/Talvenor/Historico/ZV20261201_001.txt'), "
                       "(2, '2026-12-03', '/home/cajero/Talvenor/Historico/ZV20261203_001.txt')"));
    remesa(10, QStringLiteral("ENVIADA"), QStringLiteral("ZVT"));
    sql(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (10, 1), (10, 2)"));
    FrmHistorico h(10);
    Capturas::guardar(&h, QStringLiteral("FrmHistorico"));
    EXPECT_EQ(h.sprHistorico->MaxRows(), 2);
}

} // namespace
