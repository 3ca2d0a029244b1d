/*
 * Runs the distribution window over the demo company's database and checks what the clerk sees
 * against the rows left in Talones and Remesas. Most tests change the bag by SQL, call abrir() so
 * that the window reads it, then send real clicks and keys to its widgets. Both clicks and message
 * boxes finish inside the call that sends the event, so answers, window handlers and the export
 * hook have to be in place before it. The main window stays loaded behind, and some tests read its
 * tree and grid to see that it follows.
 */
#include "../shell/frmZVIFixture.h"

#include "FrmAltasMasivas.h"
#include "FrmMantenimientoTalones.h"
#include "ImagenesDocumento.h"
#include "InstalarBulk.h"
#include "MsgBox.h"
#include "ReintentoClave.h"
#include "Ventanas.h"
#include "frmAutoRemesar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

/// The distribution window on the demo company's bag (two correct cheques
/// of the demo), opened over the loaded main window.
class frmAutoRemesarTest : public frmZVIFixture {
protected:
    // The export hook is static and outlives a test, so it is emptied before the main window
    // loads; a test that needs it sets its own.
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        frmAutoRemesar::fijarAbrirExportacion({});
        cargar();
    }
    // The distribution window goes first, while the main window it was given in abrir() still
    // stands. The hook is emptied too, because the lambdas set by the tests hold references to
    // locals that are gone once the test body ends.
    void TearDown() override
    {
        v.reset();
        frmAutoRemesar::fijarAbrirExportacion({});
        // Installing the window commands also set the enlargement's window.
        FrmAltasMasivas::fijarVentanaAmpliacion({});
        frmZVIFixture::TearDown();
    }

    // The window's contents are checked right after this call, so changes to the bag's rows go
    // before it. A second call builds the new window before the old one is destroyed, and handling
    // the pending events lets the show take effect before anything is read.
    frmAutoRemesar& abrir()
    {
        v = std::make_unique<frmAutoRemesar>(w.get());
        v->show();
        QApplication::processEvents();
        return *v;
    }

    // The bag is the set of documents whose IdRemesa is gstrIdRemesaSR. It is read from the
    // database at each call, so a list taken before an action can be compared with one taken
    // after; the order by IdTalon keeps ids.at(0) the same document throughout a test.
    static QStringList bolsa()
    {
        QStringList ids;
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE IdRemesa = ? ORDER BY IdTalon"),
                                          {gstrIdRemesaSR.toLongLong()});
        for (; !rs.Eof(); rs.MoveNext())
            ids << rs.value(0).toString();
        return ids;
    }
    /// Marks a document of the bag erroneous, with a wrong check digit so the
    /// check has something to say.
    static void erroneo(const QString& id)
    {
        // The digit changes whatever it was: a 7 becomes 1 and a 1 becomes 2. As the demo's
        // cheques start out correct, the result is a wrong digit.
        gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Estado = 3, ChkDoc = CASE ChkDoc WHEN '1' THEN '2' "
                                          "ELSE '1' END WHERE IdTalon = ?"),
                           {id.toLongLong()});
    }
    // Counts the remittances by the start of their description, so a test can tell that none was
    // created (0) or how many the tree should show.
    static qint64 automaticas()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Remesas WHERE Descripcion LIKE 'Remesa autom%'"))
            .value(0)
            .toLongLong();
    }
    // The iterator goes through the whole tree, children included, so a remittance is found at
    // whatever depth it hangs.
    QStringList nodosDelArbol() const
    {
        QStringList r;
        for (QTreeWidgetItemIterator it(arbol()); *it; ++it)
            r << (*it)->text(0);
        return r;
    }
    // Finds the button by its object name, which must exist in v, so abrir() comes first. A
    // disabled button ignores the click, which lets a test press a barred command and check that
    // nothing happened.
    void clic(const char* boton) { QTest::mouseClick(v->findChild<QPushButton*>(QString::fromLatin1(boton)), Qt::LeftButton); }

    // Null until abrir() is called.
    std::unique_ptr<frmAutoRemesar> v;
};

// The reference case: two documents, none erroneous, command enabled. The other tests break one of
// these conditions at a time.
TEST_F(frmAutoRemesarTest, ACleanBagLoadsItsTotalsAndAllowsTheDistribution)
{
    // The figures below hold only for the two demo documents, so the test stops here if the bag
    // holds anything else.
    ASSERT_EQ(bolsa().size(), 2);
    abrir();
    EXPECT_EQ(v->windowTitle(), "Proceso de remesación automático");
    EXPECT_EQ(v->lblTDocumentos->text(), "2");
    EXPECT_EQ(v->lblTDocErroneos->text(), "0");
    EXPECT_EQ(v->lblImpTotal->text(), "5.940,00");
    EXPECT_EQ(v->sprErroneos->MaxRows(), 0);
    EXPECT_EQ(v->sprTalones->MaxRows(), 2);
    // This grid has its two rows loaded but is not shown to the clerk.
    EXPECT_FALSE(v->sprTalones->isVisible());
    EXPECT_TRUE(v->cmdRemesar->isEnabled());
}

// Goes through both answers to the delete question on the same row: No must leave the document and
// the bar in place, Yes must remove both.
TEST_F(frmAutoRemesarTest, AnErroneousDocumentBarsTheDistributionUntilItIsDeleted)
{
    const QStringList ids = bolsa();
    erroneo(ids.at(0));
    abrir();
    EXPECT_EQ(v->lblTDocErroneos->text(), "1");
    ASSERT_EQ(v->sprErroneos->MaxRows(), 1);
    EXPECT_FALSE(v->cmdRemesar->isEnabled());
    EXPECT_EQ(v->sprErroneos->GetText(frmAutoRemesar::ColIdTalon, 1), ids.at(0));
    EXPECT_FALSE(v->txtIncidencias->toPlainText().isEmpty());
    // The grid's cell separates its lines with CR LF while the text box gives back plain LF, so
    // the cell's text is converted before comparing.
    EXPECT_EQ(v->txtIncidencias->toPlainText(),
              v->sprErroneos->GetText(frmAutoRemesar::ColIncidencias, 1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The label joins the first four characters of the account and the document number with a
    // middle dot: account 12345678 and document 900 would read 1234·900.
    EXPECT_EQ(v->lblDoc->text(), v->sprErroneos->GetText(frmAutoRemesar::ColCuenta, 1).left(4) + QString::fromUtf8("·")
                                     + v->sprErroneos->GetText(frmAutoRemesar::ColDocumento, 1));

    // Enter takes the default, No: the document stays, only the incidence
    // view is cleared.
    v->sprErroneos->setFocus();
    // The answer is worked out when the box shows, from its own default button, so a change of
    // default would reach the checks below as a different outcome.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) { return s.defaultButton; });
    QTest::keyClick(v->sprErroneos, Qt::Key_Delete);
    const MsgBox::Shown& m = MsgBox::shown().last();
    EXPECT_EQ(m.text, QStringLiteral("Se eliminará el Documento seleccionado\n¿Desea continuar?"));
    EXPECT_EQ(m.title, "Mantenimiento de Talones");
    EXPECT_EQ(m.defaultButton, vb::vbNo);
    EXPECT_EQ(bolsa(), ids);
    EXPECT_EQ(v->sprErroneos->MaxRows(), 1);
    EXPECT_TRUE(v->txtIncidencias->toPlainText().isEmpty());
    EXPECT_TRUE(v->lblDoc->text().isEmpty());
    EXPECT_FALSE(v->cmdRemesar->isEnabled());

    // Yes: deleted, reloaded, and the distribution is allowed.
    MsgBox::nextAnswer(vb::vbYes);
    // The row is not selected again: after a No, a second Delete still has to act on it.
    QTest::keyClick(v->sprErroneos, Qt::Key_Delete);
    EXPECT_EQ(bolsa(), QStringList{ids.at(1)});
    EXPECT_EQ(v->sprErroneos->MaxRows(), 0);
    EXPECT_EQ(v->lblTDocumentos->text(), "1");
    EXPECT_TRUE(v->cmdRemesar->isEnabled());
}

// A picture belongs to a document by its file name, so the test lays down two names of the deleted
// document and one of its neighbour, and only the neighbour's may survive.
TEST_F(frmAutoRemesarTest, DeleteRemovesTheDocumentsAuxiliaryPicturesAsTheBulkWindowDoes)
{
    const QStringList ids = bolsa();
    erroneo(ids.at(0));
    const QString carpetaImg = w->mstrDirImagenes;
    ASSERT_FALSE(carpetaImg.isEmpty());
    QDir().mkpath(carpetaImg);
    const QString base = ImagenesDocumento(ids.at(0).toDouble()).strNombreBase();
    // With id 12 and base name B these are 12.jpg and ANVB12.JPG. The base name comes from
    // ImagenesDocumento, so the test follows whatever rule that class applies.
    const QString propias[] = {ids.at(0) + QStringLiteral(".jpg"), QStringLiteral("ANV") + base + ids.at(0) + QStringLiteral(".JPG")};
    const QString ajena = ids.at(1) + QStringLiteral(".jpg");
    for (const QString& n : {propias[0], propias[1], ajena}) {
        QFile f(QDir(carpetaImg).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three bytes will do, as the test only asks whether each file exists.
        f.write("jpg");
    }
    abrir();
    v->sprErroneos->setFocus();
    MsgBox::nextAnswer(vb::vbYes);
    QTest::keyClick(v->sprErroneos, Qt::Key_Delete);
    EXPECT_EQ(bolsa(), QStringList{ids.at(1)});
    for (const QString& n : propias)
        EXPECT_FALSE(QFile::exists(QDir(carpetaImg).filePath(n))) << n.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(carpetaImg).filePath(ajena)));
}

// The two documents fail for different reasons, so the list has to gather more than the state set
// by erroneo().
TEST_F(frmAutoRemesarTest, EveryDocumentThatWouldStopTheDistributionIsListedAndBarsIt)
{
    const QStringList ids = bolsa();
    // Switched off and without an account; an amount of 0.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Estado = 2, IdCuentaCliente = NULL WHERE IdTalon = ?"),
                       {ids.at(0).toLongLong()});
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Importe = 0 WHERE IdTalon = ?"), {ids.at(1).toLongLong()});
    abrir();
    EXPECT_EQ(v->lblTDocErroneos->text(), "2");
    ASSERT_EQ(v->sprErroneos->MaxRows(), 2);
    QStringList listados;
    for (int f = 1; f <= 2; ++f) {
        listados << v->sprErroneos->GetText(frmAutoRemesar::ColIdTalon, f);
        EXPECT_FALSE(v->sprErroneos->GetText(frmAutoRemesar::ColIncidencias, f).isEmpty()) << f;
    }
    // The order of the rows is not under test, so the ids are sorted before they are compared with
    // the bag.
    listados.sort();
    EXPECT_EQ(listados, ids);
    EXPECT_FALSE(v->cmdRemesar->isEnabled());
    // The command is disabled here; the click proves that the bag cannot be distributed through
    // it.
    clic("cmdRemesar");
    EXPECT_EQ(bolsa(), ids) << "nothing is distributed";
    EXPECT_EQ(automaticas(), 0);
}

// Both documents are made erroneous because sorting needs at least two rows to show anything.
TEST_F(frmAutoRemesarTest, AHeaderClickSortsTheErroneousDocumentsAndAClickShowsARowsIncidences)
{
    const QStringList ids = bolsa();
    for (const QString& id : ids)
        erroneo(id);
    abrir();
    ASSERT_EQ(v->sprErroneos->MaxRows(), 2);
    auto documentos = [&] {
        return QStringList{v->sprErroneos->GetText(frmAutoRemesar::ColDocumento, 1),
                           v->sprErroneos->GetText(frmAutoRemesar::ColDocumento, 2)};
    };
    QHeaderView* cabecera = v->sprErroneos->horizontalHeader();
    // The grid's columns count from 1 and the header's sections from 0, hence the 1 taken off.
    // Five pixels past the section's left edge fall inside the title.
    const int x = cabecera->sectionViewportPosition(frmAutoRemesar::ColDocumento - 1) + 5;
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, QPoint(x, cabecera->height() / 2));
    // The first click has to sort upwards and the second downwards; the expected order is built
    // from the values themselves, so it does not depend on the demo's numbers.
    QStringList primero = documentos();
    QStringList ordenados = primero;
    std::sort(ordenados.begin(), ordenados.end());
    EXPECT_EQ(primero, ordenados);
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, QPoint(x, cabecera->height() / 2));
    std::reverse(ordenados.begin(), ordenados.end());
    EXPECT_EQ(documentos(), ordenados);

    // Model row 1 is the grid's second row. With documents 10 and 20 sorted downwards it holds 10,
    // which is also ordenados.at(1) after the reversal, so the label has to end in that number.
    const QRect celda = v->sprErroneos->visualRect(v->sprErroneos->model()->index(1, frmAutoRemesar::ColDocumento - 1));
    QTest::mouseClick(v->sprErroneos->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_TRUE(v->lblDoc->text().endsWith(QString::fromUtf8("·") + ordenados.at(1)));
}

// Opens the entry window by both routes, first leaving it without saving and then saving, to tell
// a mere visit from a correction.
TEST_F(frmAutoRemesarTest, EnterOrADoubleClickOpensTheDocumentAndASaveReloads)
{
    const QStringList ids = bolsa();
    erroneo(ids.at(1));
    abrir();
    ASSERT_EQ(v->sprErroneos->MaxRows(), 1);
    bool abierta = false;
    // The handler plays the clerk in the entry window, and what it returns is the window's result.
    // It also checks that the document and the bag were handed over before the window opened.
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        abierta = true;
        auto& t = dynamic_cast<FrmMantenimientoTalones&>(d);
        EXPECT_EQ(t.IdTalon, ids.at(1).toDouble());
        EXPECT_EQ(t.IdRemesa, gstrIdRemesaSR.toDouble());
        return int(QDialog::Rejected);
    });
    MsgBox::nextAnswer(vb::vbOK); // the entry window's notice: no document-type file here
    v->sprErroneos->setFocus();
    // Return acts on the active row, so one is set explicitly.
    v->sprErroneos->SetActiveCell(frmAutoRemesar::ColCuenta, 1);
    QTest::keyClick(v->sprErroneos, Qt::Key_Return);
    EXPECT_TRUE(abierta);
    EXPECT_EQ(v->sprErroneos->MaxRows(), 1);

    // The clerk corrects it there: the window reloads and lets it go.
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog&) {
        // The correction and the flag go together: the row stops being erroneous and
        // gblnTalonGrabado reports the save.
        gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET Estado = 1 WHERE IdTalon = ?"), {ids.at(1).toLongLong()});
        gblnTalonGrabado = true;
        return int(QDialog::Accepted);
    });
    MsgBox::nextAnswer(vb::vbOK);
    const QRect celda = v->sprErroneos->visualRect(v->sprErroneos->model()->index(0, frmAutoRemesar::ColCuenta - 1));
    QTest::mouseDClick(v->sprErroneos->viewport(), Qt::LeftButton, {}, celda.center());
    QTest::mouseRelease(v->sprErroneos->viewport(), Qt::LeftButton, {}, celda.center());
    // The distribution window has to lower the flag once it has acted on it, or a later visit
    // without a save would look like one.
    EXPECT_FALSE(gblnTalonGrabado);
    EXPECT_EQ(v->sprErroneos->MaxRows(), 0);
    EXPECT_TRUE(v->cmdRemesar->isEnabled());
}

// Follows the whole route from the main window's command: distribution window, send window, and
// the new remittances in the tree.
TEST_F(frmAutoRemesarTest, TheMainWindowsCommandDistributesTheBagAndTheTreeShowsTheNewRemittances)
{
    // The window commands are installed before the command is used, and the main window is then
    // loaded again.
    VentanasBulk::instalar();
    cargar();
    // Starts at -1 so that a handler that never ran differs from a bar left short (0) and a full
    // one (1).
    int progreso = -1;
    bool abierta = false;
    Ventanas::alAbrir(QStringLiteral("frmAutoRemesar"), [&](QDialog& d) {
        abierta = true;
        auto& f = dynamic_cast<frmAutoRemesar&>(d);
        QTest::mouseClick(f.cmdRemesar, Qt::LeftButton);
        progreso = f.prbRemesaA->value() == f.prbRemesaA->maximum() ? 1 : 0;
        EXPECT_FALSE(f.isVisible());
        // The result the window set for itself is passed on, so the main window goes on as after a
        // real distribution.
        return f.result();
    });
    // The distribution goes on to the send window of the new remittances.
    gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n164=n\r\n");
    bool envio = false;
    Ventanas::alAbrir(QStringLiteral("FrmExportacion"), [&](QDialog& d) {
        envio = true;
        return d.result();
    });
    w->tbrBarra_ButtonClick(QStringLiteral("AUTOREMESAR"));
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(envio);
    EXPECT_EQ(progreso, 1);
    EXPECT_TRUE(bolsa().isEmpty());
    const qint64 n = automaticas();
    // How many remittances come out depends on how the documents are grouped, so the test asks for
    // at least one and then for the same number in the tree.
    EXPECT_GE(n, 1);
    const QStringList nodos = nodosDelArbol();
    int enArbol = 0;
    for (const QString& t : nodos)
        enArbol += t.startsWith(QStringLiteral("Remesa automática ")) ? 1 : 0;
    EXPECT_EQ(enArbol, n) << nodos.join(QLatin1Char('|')).toStdString();
}

// The bag is emptied after the main window has loaded it, so the refusal cannot rest on what was
// loaded then.
TEST_F(frmAutoRemesarTest, AnEmptyBagIsRefusedByTheMainWindow)
{
    VentanasBulk::instalar();
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Talones WHERE IdRemesa = ?"), {gstrIdRemesaSR.toLongLong()});
    MsgBox::nextAnswer(vb::vbOK);
    w->tbrBarra_ButtonClick(QStringLiteral("AUTOREMESAR"));
    EXPECT_EQ(MsgBox::shown().last().text, "No existe ningún documento pendiente de remesar.");
}

// The bag is looked at inside the hook, since a check after the click could not tell whether it
// was emptied before or after the call.
TEST_F(frmAutoRemesarTest, TheExportHookGetsTheWindowAfterADistribution)
{
    QWidget* recibida = nullptr;
    bool bolsaVacia = false;
    frmAutoRemesar::fijarAbrirExportacion([&](QWidget* ventana) {
        recibida = ventana;
        bolsaVacia = bolsa().isEmpty();
    });
    abrir();
    clic("cmdRemesar");
    EXPECT_EQ(recibida, v.get());
    EXPECT_TRUE(bolsaVacia);
    EXPECT_EQ(v->result(), QDialog::Accepted);
    EXPECT_FALSE(v->isVisible());
}

// The grid and the tree are also copied inside the hook, to prove that the main window is up to
// date by then and not only later.
TEST_F(frmAutoRemesarTest, TheMainWindowBehindShowsTheDistributedBagBeforeTheSendWindowOpens)
{
    // The bag's node is selected first, so its grid is the one on show and a stale row would be
    // seen.
    pulsar(rama(gstrAltaDocumentos));
    ASSERT_EQ(w->sprGrid(1)->MaxRows(), 2) << "the bag on show";
    // No real row count is -1, so a hook that is never called fails the check too.
    int filasBolsa = -1;
    QStringList nodos;
    frmAutoRemesar::fijarAbrirExportacion([&](QWidget*) {
        filasBolsa = w->sprGrid(1)->MaxRows();
        nodos = nodosDelArbol();
    });
    abrir();
    clic("cmdRemesar");
    EXPECT_EQ(filasBolsa, 0) << "the bag's grid is read again";
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrAltaDocumentos)) << "on the same node";
    int enArbol = 0;
    for (const QString& t : nodos)
        enArbol += t.startsWith(QStringLiteral("Remesa automática ")) ? 1 : 0;
    EXPECT_EQ(enArbol, automaticas());
}

// The same refresh, caused by a deletion: the row count goes from 2 to 1 only after a Yes, and the
// distribution window stays open.
TEST_F(frmAutoRemesarTest, TheMainWindowBehindLosesADeletedErroneousDocument)
{
    const QStringList ids = bolsa();
    pulsar(rama(gstrAltaDocumentos));
    ASSERT_EQ(w->sprGrid(1)->MaxRows(), 2) << "the bag on show";
    erroneo(ids.at(0));
    abrir();
    ASSERT_EQ(v->sprErroneos->MaxRows(), 1);
    v->sprErroneos->setFocus();
    // No deletes nothing and leaves the main window as it was.
    MsgBox::nextAnswer(vb::vbNo);
    QTest::keyClick(v->sprErroneos, Qt::Key_Delete);
    EXPECT_EQ(w->sprGrid(1)->MaxRows(), 2);
    MsgBox::nextAnswer(vb::vbYes);
    QTest::keyClick(v->sprErroneos, Qt::Key_Delete);
    ASSERT_EQ(bolsa(), QStringList{ids.at(1)});
    EXPECT_EQ(w->sprGrid(1)->MaxRows(), 1) << "the bag's grid is read again";
    EXPECT_EQ(arbol()->SelectedItem(), rama(gstrAltaDocumentos)) << "on the same node";
    EXPECT_TRUE(v->isVisible());
}

TEST_F(frmAutoRemesarTest, TheErroneousDocumentsShowTheirAccountAndCustomerWholeAndTheIncidencesWrap)
{
    const QStringList ids = bolsa();
    erroneo(ids.at(0));
    const QString larga = QStringLiteral("DISTRIBUCIONES FERRETERAS DEL CANTÁBRICO");
    // The name is changed on the customer reached from the document through its account, so the
    // text has to come back by that same path.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ? WHERE IdCliente = (SELECT C.IdCliente FROM "
                                      "Cuentas_Cliente C JOIN Talones T ON T.IdCuentaCliente = C.IdCuentaCliente "
                                      "WHERE T.IdTalon = ?)"),
                       {larga, ids.at(0).toLongLong()});
    abrir();
    // Widths are final only once the window has been laid out on screen, so the measuring waits
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    ASSERT_EQ(v->sprErroneos->MaxRows(), 1);
    ASSERT_EQ(v->sprErroneos->GetText(frmAutoRemesar::ColCliente, 1), larga);
    const QFontMetrics fm(v->sprErroneos->font());
    int ancho = 0;
    // Each column must be at least as wide as its text in the grid's font, and the three together
    // must fit the visible area.
    for (int c : {int(frmAutoRemesar::ColCuenta), int(frmAutoRemesar::ColDocumento), int(frmAutoRemesar::ColCliente)}) {
        const QString texto = v->sprErroneos->GetText(c, 1);
        EXPECT_GE(v->sprErroneos->columnWidth(c - 1), fm.horizontalAdvance(texto)) << texto.toStdString();
        ancho += v->sprErroneos->columnWidth(c - 1);
    }
    EXPECT_GE(v->sprErroneos->viewport()->width(), ancho) << "no sideways scroll";

    // A long incidence line folds at the box's edge instead of running off it.
    v->txtIncidencias->setPlainText(QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("palabra ")));
    // The text is one line of 40 times "palabra ", 320 characters without a break. Once it is laid
    // out, a scroll range of 0 means that it was folded.
    QApplication::processEvents();
    EXPECT_EQ(v->txtIncidencias->horizontalScrollBar()->maximum(), 0);
}

// A remittance that cannot be created must undo the whole distribution: no hook call, no document
// moved, no remittance left, and a window ready for another try.
TEST_F(frmAutoRemesarTest, AFailedDistributionSaysWhyAndLeavesTheBagAndTheWindowAsTheyWere)
{
    bool llamada = false;
    frmAutoRemesar::fijarAbrirExportacion([&](QWidget*) { llamada = true; });
    const QStringList ids = bolsa();
    abrir();
    // As many clashes are forced as there are tries, so no try is left to succeed.
    ReintentoClave::forzarChoques(QStringLiteral("CRemesasDB.UpdateRemesaAUTO"), ReintentoClave::MaxIntentos);
    MsgBox::nextAnswer(vb::vbOK); // the key clash's own notice
    // Answers are used in the order they were given: the first for the clash, this one for the
    // window's own message, which is the one read below.
    MsgBox::nextAnswer(vb::vbOK);
    clic("cmdRemesar");
    const MsgBox::Shown& m = MsgBox::shown().last();
    EXPECT_EQ(m.text, QStringLiteral("No se ha podido crear una de las remesas.\nLa remesación automática se ha deshecho: "
                                     "no se ha movido ningún documento."));
    EXPECT_EQ(m.icon, vb::vbExclamation);
    EXPECT_EQ(m.title, "Proceso de remesación automático");
    EXPECT_FALSE(llamada);
    EXPECT_EQ(bolsa(), ids);
    EXPECT_EQ(automaticas(), 0);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->cmdRemesar->isEnabled());
}

// Each way out gets a window of its own, and neither may create a remittance.
TEST_F(frmAutoRemesarTest, EscAndCancelClose)
{
    abrir();
    QTest::keyClick(v.get(), Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());
    abrir();
    clic("cmdCerrar");
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(automaticas(), 0);
}

// Saves a picture of the window with one erroneous document listed; it checks nothing itself.
TEST_F(frmAutoRemesarTest, CapturaAutoRemesar)
{
    erroneo(bolsa().at(0));
    abrir();
    Capturas::guardar(v.get(), QStringLiteral("frmAutoRemesar"));
}

} // namespace
