/*
 * Exercises the bulk capture window against a demo database, from loading a bag and moving between
 * cheque images to every route by which typed rows and reader deliveries end up stored or refused.
 * The simpler tests build the window directly with abrir() and look at it through the fixture's
 * shared pointer w. The others open it from the main window's command, so the test body runs
 * inside a callback registered beforehand with Ventanas::alAbrir, and answers to message boxes are
 * queued before the action that raises them. Tests that let the run end reopen the database before
 * they read what was stored.
 */
#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CUsuariosCtrl.h"
#include "Capturas.h"
#include "DatosDemo.h"
#include "ControlInactividad.h"
#include "InstalarBulk.h"
#include "SalidaPrograma.h"
#include "TablaTextos.h"
#include "Lectora.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "fpSpread.h"
#include "frmZVI.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QStringListModel>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

/// The clerk walks away: the inactivity timer runs out twice and its
/// countdown to the end, which ends the run.
void agotarInactividad(frmZVI& principal)
{
    // Registered before the timer calls below, because the countdown window opens inside them and
    // this callback is what plays it through.
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& cuenta) {
        // The ticks are fired by hand, so nothing waits in real time. The loop stops as soon as
        // the countdown hides itself, and the bound of 30 keeps a countdown that never closes from
        // hanging the test. The slot is called by name, so the concrete dialog type is not needed
        // here.
        for (int i = 0; i < 30 && cuenta.isVisible(); ++i)
            QMetaObject::invokeMethod(&cuenta, "TmrFin_Timer");
        return cuenta.result();
    });
    // By the time the second call returns, the run has ended and the callers look straight away at
    // which windows are hidden.
    principal.inactividad()->TmrInactividad_Timer();
    principal.inactividad()->TmrInactividad_Timer();
}

/// The capture window on the demo company's bag (two cheques with both
/// images stored), with the demo's document types.
class FrmAltasMasivasTest : public AltasMasivasFixture {
protected:
    // Builds the window without showing it, so a test that needs focus or real visibility calls
    // show() itself. Assigning to w builds the new window before it destroys an old one; tests
    // that open twice therefore reset w in between, which also leaves earlier references to the
    // window dangling.
    FrmAltasMasivas& abrir()
    {
        pasadoElMomento();
        w = std::make_unique<FrmAltasMasivas>();
        return *w;
    }
    // Reads the amount from the database, not from the grid, in whole cents: 61,00 on screen is
    // 6100 here. The id comes out of a grid cell as a double and is turned into an integer for the
    // query.
    static qint64 importe(double id)
    {
        Recordset rs = consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {qint64(id)});
        return rs.value(0).toLongLong();
    }
    // Counts the documents of every bag, so tests compare it with a count taken earlier and not
    // with a fixed number.
    static qint64 documentos()
    {
        Recordset rs = consulta(QStringLiteral("SELECT count(*) FROM Talones"));
        return rs.value(0).toLongLong();
    }
};

} // namespace

// Opens the untouched bag and checks each part of the starting state: rows, images, buttons,
// reader and image folder.
TEST_F(FrmAltasMasivasTest, TheBagLoadsWithItsStatesAndTheFirstRowsImages)
{
    FrmAltasMasivas& v = abrir();
    ASSERT_EQ(grid()->MaxRows(), 2);
    // Grid rows count from 1, so the two documents are rows 1 and 2.
    for (int f = 1; f <= 2; ++f) {
        EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, f), QStringLiteral("B")) << f;
        EXPECT_EQ(celda(AltaMasiva::ColImagen, f), QStringLiteral("S")) << f;
        // The picture is asked of the cell that setCol and setRow point at, so both must be set
        // before TypePictPicture is read.
        grid()->setCol(AltaMasiva::ColEstado);
        grid()->setRow(f);
        EXPECT_EQ(grid()->TypePictPicture(), 1);
    }
    EXPECT_TRUE(v.blnExisteDirImg);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Alta Masiva de Documentos"));
    // The first row is shown: front up, back ready, the image buttons on.
    EXPECT_FALSE(v.Painting1->pixmap().isNull());
    EXPECT_FALSE(v.Painting2->pixmap().isNull());
    // isHidden() tells what the window asked of the picture box even though the window itself was
    // not shown; isVisible() would be false for both boxes here.
    EXPECT_FALSE(v.Picture1->isHidden());
    EXPECT_TRUE(v.Picture2->isHidden());
    EXPECT_TRUE(v.cmdVerTalon->isEnabled());
    EXPECT_TRUE(v.cmdAmpliarTalon->isEnabled());
    EXPECT_FALSE(v.cmdImprimirTalon->isEnabled());
    // The label joins the first four characters of the account, a middle dot and column 3: an
    // account starting 2100 and a column 3 of 0000051 would give 2100·0000051.
    EXPECT_EQ(v.lblNumTalonInc->text(), celda(AltaMasiva::ColCuenta, 1).left(4) + QChar(0x00B7) + celda(3, 1));
    // The test reader is ready.
    EXPECT_EQ(v.lblLector->text(), QStringLiteral("Lector de Cheques"));
    EXPECT_TRUE(v.CmdIniciar->isEnabled());
    EXPECT_FALSE(v.picLectorON->isHidden());
    // Nothing was written into the image folder.
    EXPECT_TRUE(QDir(v.mstrDirImg).entryList(QDir::Files).isEmpty());
}

// The side chosen with the button belongs to the row on view: moving to another row must bring
// back the front, even if the back was showing.
TEST_F(FrmAltasMasivasTest, TheToggleSwitchesSidesAndAnotherRowComesBackToTheFront)
{
    FrmAltasMasivas& v = abrir();
    // Row 1's front is kept as an image before anything changes, to tell it from row 2's at the
    // end.
    const QImage primero = v.Painting1->pixmap().toImage();
    QTest::mouseClick(v.cmdVerTalon, Qt::LeftButton);
    EXPECT_FALSE(v.Picture2->isHidden());
    EXPECT_TRUE(v.Picture1->isHidden());
    // The caption names the side the next click would bring, while the Tag holds the side now
    // showing, so after one click they differ: the caption says front and the Tag says REV.
    EXPECT_EQ(v.cmdVerTalon->text(), QStringLiteral("Ver Anverso Talón"));
    EXPECT_EQ(v.cmdVerTalon->property("Tag").toString(), QStringLiteral("REV"));
    // Down to row 2: its own front.
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    // The cursor is put on row 1 first, so that one Down lands on row 2.
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(grid()->ActiveRow(), 2);
    EXPECT_FALSE(v.Picture1->isHidden());
    EXPECT_TRUE(v.Picture2->isHidden());
    EXPECT_EQ(v.cmdVerTalon->property("Tag").toString(), QStringLiteral("ANV"));
    // This holds only while the two demo cheques have different fronts. It catches a window that
    // goes back to the front but keeps the previous row's picture.
    EXPECT_NE(v.Painting1->pixmap().toImage(), primero);
}

// A picture file in the image folder takes the place of the stored front for its own document
// only, and it is what enables printing.
TEST_F(FrmAltasMasivasTest, AnAuxiliaryPictureStandsForTheFrontAndCanBePrinted)
{
    // The reader's auxiliary picture of the second document.
    Recordset rs = consulta(
        QStringLiteral("SELECT T.IdTalon, I.NombreImg FROM Talones T JOIN Imagenes_Talones I ON I.IdTalon = T.IdTalon "
                       "WHERE T.IdRemesa = ? ORDER BY T.IdTalon"),
        {gstrIdRemesaSR.toLongLong()});
    // The result starts on its first row, and the query orders by id, so one step reaches the
    // second document, the one shown in grid row 2.
    rs.MoveNext();
    const qint64 segundo = rs.value(0).toLongLong();
    const QString nombre = rs.value(1).toString();
    QImage img(300, 120, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    // The file name is ANV, the stored name without its four-character extension, the document's
    // id and .jpg: a stored name 21000000071.TIF with id 12 would give ANV2100000007112.jpg. Any
    // other name would not be matched to the document.
    ASSERT_TRUE(img.save(QDir(rutaImagenes).filePath(QStringLiteral("ANV") + nombre.left(nombre.size() - 4)
                                                      + QString::number(segundo) + QStringLiteral(".jpg"))));
    FrmAltasMasivas& v = abrir();
    // Row 1 has no such file, so the auxiliary picture stays empty until the cursor reaches row 2.
    EXPECT_TRUE(v.Image1->pixmap().isNull());
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_FALSE(v.Image1->pixmap().isNull());
    EXPECT_FALSE(v.Picture3->isHidden());
    EXPECT_TRUE(v.Picture1->isHidden());
    // With only stored images the print button stays disabled, as the loading test checks; the
    // auxiliary picture makes the difference.
    EXPECT_TRUE(v.cmdImprimirTalon->isEnabled());
    // The back is still the stored one.
    QTest::mouseClick(v.cmdVerTalon, Qt::LeftButton);
    // Only the front is replaced: the toggle leaves Picture3 and shows the same Picture2 as for a
    // row without an auxiliary picture.
    EXPECT_FALSE(v.Picture2->isHidden());
    EXPECT_TRUE(v.Picture3->isHidden());
}

// Runs one edit through three ways out, the exit button, Escape and the window's own close, and
// expects the same stored amount from each.
TEST_F(FrmAltasMasivasTest, EveryWayOfClosingSavesThePendingRow)
{
    const std::pair<const char*, std::function<void(FrmAltasMasivas&)>> cierres[] = {
        {"Salir", [](FrmAltasMasivas& v) { QTest::mouseClick(v.CmdxSalir, Qt::LeftButton); }},
        {"Esc", [](FrmAltasMasivas& v) { QTest::keyClick(&v, Qt::Key_Escape); }},
        {"close box", [](FrmAltasMasivas& v) { v.close(); }},
    };
    // The database is kept between rounds, so each one types a different amount (40, 41, then 42
    // euros). With a fixed amount, the second round would pass on what the first had stored.
    qint64 euros = 40;
    for (const auto& [nombre, cerrar] : cierres) {
        SCOPED_TRACE(nombre);
        FrmAltasMasivas& v = abrir();
        v.show();
        // The id is read while the row is still on screen, since the stored amount is looked up by
        // it after the close.
        const double id2 = id(2);
        teclearImporte(2, QStringLiteral("%1,00").arg(euros));
        ASSERT_EQ(celda(AltaMasiva::ColModificada, 2), QStringLiteral("S"));
        // Typing marks the row as modified but stores nothing yet. Without this check, the later
        // one could not show that the close did the saving.
        EXPECT_NE(importe(id2), euros * 100);
        cerrar(v);
        EXPECT_TRUE(v.isHidden());
        // 40 euros are stored as 4000 cents, hence the factor of 100.
        EXPECT_EQ(importe(id2), euros * 100);
        w.reset();
        ++euros;
    }
}

// Here the amount is still in the open editor, so the close has two steps to get through in order:
// take the text into the cell, then save the row.
TEST_F(FrmAltasMasivasTest, ClosingWhileACellIsStillBeingTypedKeepsWhatWasTyped)
{
    FrmAltasMasivas& v = abrir();
    v.show();
    const double id2 = id(2);
    auto* e = empezarATeclear(grid(), AltaMasiva::ColImporte, 2, QStringLiteral("61,00"));
    ASSERT_NE(e, nullptr);
    // Proves that nothing has committed the cell before the close; otherwise this would only
    // repeat the test of a pending row.
    ASSERT_TRUE(grid()->EditMode());
    v.close();
    EXPECT_EQ(importe(id2), 6100);
}

// Covers both sides of the rule on new rows: a due date alone does not make a document, an amount
// of 0,50 does.
TEST_F(FrmAltasMasivasTest, ClosingWithANewRowStoresItUnlessItIsEmpty)
{
    const qint64 antes = documentos();
    FrmAltasMasivas& v = abrir();
    v.show();
    // An empty new row (only a due date) is never stored.
    grid()->setMaxRows(3);
    // The cell is filled through the grid and not typed, and the cursor is left on the new row, so
    // the close meets it as the current row and still must not store it.
    grid()->SetText(AltaMasiva::ColFechaVto, 3, QStringLiteral("01/04/2026"));
    grid()->SetActiveCell(AltaMasiva::ColFechaVto, 3);
    QTest::mouseClick(v.CmdxSalir, Qt::LeftButton);
    EXPECT_EQ(documentos(), antes);
    w.reset();

    // Half a euro is a row: stored, without an account (its warning).
    FrmAltasMasivas& otra = abrir();
    otra.show();
    // The window has been opened afresh and the empty row was never stored, so the bag is back to
    // two rows and the new one is again row 3.
    grid()->setMaxRows(3);
    // A row added by hand is marked manual, as the Insert key marks it.
    grid()->SetText(AltaMasiva::ColManual, 3, QStringLiteral("S"));
    grid()->SetText(AltaMasiva::ColImporte, 3, QStringLiteral("0,50"));
    // The cursor is moved off the new row: the close must store it although it is not the current
    // one.
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    // The row has no account, so its save raises one warning. The answer has to be queued before
    // the click, because the box comes up while the click is being handled.
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(otra.CmdxSalir, Qt::LeftButton);
    EXPECT_EQ(documentos(), antes + 1);
}

// The list of valid codes follows the cursor: it appears on entering the code column and goes on
// leaving it.
TEST_F(FrmAltasMasivasTest, TheCodeColumnShowsTheValidCodes)
{
    FrmAltasMasivas& v = abrir();
    v.show();
    EXPECT_EQ(v.lblTiposValidos->text(), QString::fromUtf8("4200 Cheque\r\n8200 Pagaré"));
    grid()->SetActiveCell(AltaMasiva::ColDCNumDoc, 1);
    grid()->setFocus();
    // The cursor starts one column to the left, so a single Right enters the code column and the
    // next one leaves it.
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(grid()->ActiveCol(), AltaMasiva::ColCodDoc);
    // isVisible() needs the whole window on screen, which is why this test calls show() first.
    EXPECT_TRUE(v.picCodDocValidos->isVisible());
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_FALSE(v.picCodDocValidos->isVisible());
}

// A missing image folder costs the images and their buttons, not the capture: the clerk is told
// and the rows still load.
TEST_F(FrmAltasMasivasTest, WithoutAnImageFolderTheWindowOpensWithoutImages)
{
    // The path names a folder that does not exist inside the test's own one. It must be set before
    // abrir(), as the window checks it while it is being built.
    gstrRutaImagenes = QDir(rutaImagenes).filePath(QStringLiteral("no"));
    // Queued before the window exists, because the warning comes up during its construction.
    MsgBox::nextAnswer(vb::vbOK);
    FrmAltasMasivas& v = abrir();
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(shown().last().text, QStringLiteral("El directorio de volcado de imágenes no existe, por lo que no se\r"
                                                  "podrán visualizar las imágenes contenidas en la Base de Datos."));
    EXPECT_FALSE(v.blnExisteDirImg);
    EXPECT_FALSE(v.cmdVerTalon->isEnabled());
    EXPECT_EQ(grid()->MaxRows(), 2);
}

// Puts two absences together, no documents and no reader, and expects the window to open all the
// same with the matching controls off.
TEST_F(FrmAltasMasivasTest, AnEmptyBagOpensWithoutRowsAndWithoutAReaderInManualMode)
{
    // The images go first, so that none is left referring to a document that has been deleted.
    gobjConexion->Execute(QStringLiteral("DELETE FROM Imagenes_Talones"));
    gobjConexion->Execute(QStringLiteral("DELETE FROM Talones WHERE IdRemesa = ?"), {gstrIdRemesaSR.toLongLong()});
    // The factory throws in place of returning a reader, and the window has to turn that failure
    // into its state without a reader. The return type is written out because a lambda that only
    // throws would be deduced to return void.
    Globals::fijarFabricaLectora([](const QString&, QObject*) -> Comunica* {
        throw Failure(ErrNum::CannotCreateObject, QStringLiteral("prueba"), QStringLiteral("sin lectora"));
    });
    FrmAltasMasivas& v = abrir();
    EXPECT_EQ(grid()->MaxRows(), 0);
    EXPECT_FALSE(v.cmdVerTalon->isEnabled());
    EXPECT_EQ(v.lblLector->text(), QStringLiteral("Sin Lector"));
    EXPECT_FALSE(v.CmdIniciar->isEnabled());
}

// Checks the whole way from the main window's command to a loaded bag, with the window closed by
// its own button.
TEST_F(FrmAltasMasivasTest, TheMainWindowsBulkCaptureCommandOpensIt)
{
    VentanasBulk::instalar();
    frmZVI principal;
    principal.Form_Load();
    QAction* boton = principal.Boton(QStringLiteral("ALTAMASIVA"));
    ASSERT_TRUE(boton->isEnabled());
    // Stays at -1 if the callback never runs, so a command that opens nothing fails the final
    // check.
    int filas = -1;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        // The controls are found by object name, so renaming them in the window breaks this test
        // at run time and not when it is built.
        filas = d.findChild<fpSpread*>(QStringLiteral("sprOrdenes"))->MaxRows();
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CmdxSalir")), Qt::LeftButton);
        return d.result();
    });
    // Returns once the callback has closed the window, so the row count can be checked on the next
    // line.
    boton->trigger();
    EXPECT_EQ(filas, 2);
}

// The suggestions follow the text in the editor: they match its beginning whatever the case, and
// an emptied editor offers none.
TEST_F(FrmAltasMasivasTest, TypingACustomerNameOffersTheNamesBeginningWithIt)
{
    FrmAltasMasivas& v = abrir();
    v.show();
    auto* e = empezarATeclear(grid(), AltaMasiva::ColNombre, 1, QStringLiteral("fer"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->completer(), nullptr);
    const QStringList nombres = static_cast<QStringListModel*>(e->completer()->model())->stringList();
    // Without this, an empty list would let the loop below pass without checking a single name.
    ASSERT_FALSE(nombres.isEmpty());
    for (const QString& n : nombres)
        EXPECT_TRUE(n.startsWith(QStringLiteral("fer"), Qt::CaseInsensitive)) << n.toStdString();
    EXPECT_TRUE(e->completer()->popup()->isVisible());
    // Nothing typed, nothing offered.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(e, Qt::Key_Backspace);
    // Three Backspaces remove the three letters of "fer". The model itself must be empty, so no
    // old names can come up again.
    EXPECT_TRUE(static_cast<QStringListModel*>(e->completer()->model())->stringList().isEmpty());
}

// The amount is confirmed with Return before the clerk goes away; a later test covers the one left
// in an open editor.
TEST_F(FrmAltasMasivasTest, TheEndOfTheRunByInactivitySavesThePendingRowFirst)
{
    VentanasBulk::instalar();
    // Set before the main window is loaded, as in the other tests that use the inactivity timer.
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    double id2 = 0;
    bool guardado = false;
    // The callback stands in for the clerk: it runs while the window is open, and id2 and guardado
    // carry its findings out, because the window is no longer there to ask afterwards.
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        w.reset(); // the fixture's helpers look at this window
        fpSpread* g = v.sprOrdenes;
        id2 = g->GetText(AltaMasiva::ColIdTalon, 2).toDouble();
        auto* e = empezarATeclear(g, AltaMasiva::ColImporte, 2, QStringLiteral("77,00"));
        QTest::keyClick(e, Qt::Key_Return);
        agotarInactividad(principal);
        // Despite its name this only notes that the window was hidden when the run ended. That the
        // amount was stored is checked in the database at the end.
        guardado = d.isHidden();
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    EXPECT_TRUE(guardado);
    // The database was closed with the run; opened again it holds the amount.
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    // 77,00 is stored as 7700 cents.
    EXPECT_EQ(importe(id2), 7700);
}

// The countdown takes the focus from a half-typed amount and is then cancelled. The editor must
// still be open with its text, so that typing simply goes on.
TEST_F(FrmAltasMasivasTest, TheCountdownCancelledOverAnOpenEditorTakesNothingOfWhatIsTyped)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    bool visto = false;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        w.reset();
        fpSpread* g = v.sprOrdenes;
        QApplication::processEvents();
        const double id2 = g->GetText(AltaMasiva::ColIdTalon, 2).toDouble();
        // The stored amount is kept to show that neither the countdown's appearance nor its
        // cancelling saves the half-typed 77.
        const qint64 antes = importe(id2);
        auto* e = empezarATeclear(g, AltaMasiva::ColImporte, 2, QStringLiteral("77"));
        EXPECT_EQ(QApplication::focusWidget(), e);
        // Registered from inside the first callback, as the countdown opens on top of the capture
        // window while that callback is still running.
        Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [&](QDialog& cuenta) {
            QApplication::processEvents();
            visto = true;
            EXPECT_TRUE(cuenta.isActiveWindow());
            // Nothing of the cell is committed or stored while it is up.
            EXPECT_TRUE(g->EditMode());
            EXPECT_EQ(importe(id2), antes);
            QTest::mouseClick(cuenta.findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
            return cuenta.result();
        });
        principal.inactividad()->TmrInactividad_Timer();
        principal.inactividad()->TmrInactividad_Timer();
        // The focus goes back only to an active window, and the events must be processed before
        // the editor can be expected to hold it again.
        v.activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(visto);
        EXPECT_EQ(importe(id2), antes);
        EXPECT_TRUE(g->EditMode()) << "the countdown closed the editor";
        // It must be the same editor object: a new one opened on the cell could have lost the text
        // or selected it, and the next key would replace it.
        EXPECT_EQ(QApplication::focusWidget(), e);
        // With no widget given, the keys go wherever the keyboard focus is, as the clerk's would;
        // sending them to the editor directly would hide a lost focus. "77" followed by "7,00"
        // makes 777,00.
        for (const QChar c : QStringLiteral("7,00"))
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(g->GetText(AltaMasiva::ColImporte, 2), QStringLiteral("777,00"));
        // Return has both committed and stored the amount, 77700 cents, before the window is
        // closed.
        EXPECT_EQ(importe(id2), 77700);
        QTest::mouseClick(v.CmdxSalir, Qt::LeftButton);
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    // Checked again outside the callbacks, since a window that never opened would skip every check
    // inside them.
    EXPECT_TRUE(visto);
}

// No Return is sent, so the end of the run has to commit the open editor itself before it saves
// the row and closes the database.
TEST_F(FrmAltasMasivasTest, TheEndOfTheRunByInactivityStoresTheAmountStillBeingTyped)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    double id2 = 0;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        w.reset();
        fpSpread* g = v.sprOrdenes;
        QApplication::processEvents();
        id2 = g->GetText(AltaMasiva::ColIdTalon, 2).toDouble();
        // EXPECT is used and not ASSERT because the ASSERT macros return without a value, which a
        // callback that must return a result does not allow.
        EXPECT_NE(empezarATeclear(g, AltaMasiva::ColImporte, 2, QStringLiteral("777,00")), nullptr);
        agotarInactividad(principal);
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    // 777,00 is stored as 77700 cents. A close that dropped the editor's text would leave the old
    // amount here.
    EXPECT_EQ(importe(id2), 77700);
}

// The clerk asked to delete a row and walked away with the question up; a
// cheque read meanwhile waits behind it. The countdown ends the run: the
// read is refused, told, and its scans go; nothing of it is stored.
TEST_F(FrmAltasMasivasTest, AReadWaitingBehindABoxWhenTheRunEndsIsRefusedAndItsScansGo)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    const qint64 antes = documentos();
    bool refusada = false;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        w.reset();
        fpSpread* g = v.sprOrdenes;
        QApplication::processEvents();
        g->SetActiveCell(AltaMasiva::ColImporte, 1);
        g->setFocus();
        // This answer is a function that runs while the question is on screen, so everything up to
        // its return happens under the open box.
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, QStringLiteral("Se eliminará el Documento seleccionado\r\n¿Desea continuar?"));
            // The scans are put in the folder before the read is delivered, in the order a reader
            // would leave them.
            escaneosLectura(rutaImagenes, QStringLiteral("0000047"), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
            lectora()->documento(lecturaCLI004(QStringLiteral("0000047")));
            QApplication::processEvents();
            EXPECT_EQ(lectora()->pendientes(), 1) << "the read waits behind the question";
            // Queued now because the refusal comes up during the end of the run, inside the
            // question's own answer.
            MsgBox::nextAnswer([&](const MsgBox::Shown& r) {
                refusada = true;
                EXPECT_EQ(r.text, QStringLiteral("El talón número 0000047 de 250,00 euros leído por la lectora no se ha "
                                                 "grabado. Vuelva a pasarlo por la lectora."));
                EXPECT_EQ(r.title, QStringLiteral("Alta Masiva de Documentos"));
                EXPECT_EQ(r.icon, vb::vbExclamation);
                return vb::vbOK;
            });
            agotarInactividad(principal);
            EXPECT_TRUE(d.isHidden());
            // The question gets its No after the window has gone. The row must not be deleted, and
            // with the read not stored either, the count ends where it began.
            return vb::vbNo;
        });
        QTest::keyClick(g, Qt::Key_Delete);
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    EXPECT_TRUE(refusada) << "the clerk is told";
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused read's scans go";
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    EXPECT_EQ(documentos(), antes) << "nothing of the read is stored, and the row asked about stays";
}

// The run ends while the document window is open over bulk capture: both
// windows close, the read waiting under the document window in bulk
// capture's reader is refused by name, and bulk capture, closed under it,
// lets its reader go: nothing more is read into a window that has gone.
TEST_F(FrmAltasMasivasTest, WhenTheRunEndsUnderTheDocumentWindowNoWindowReadsOn)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    bool abierta = false;
    bool sinLectora = false;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        w.reset();
        QApplication::processEvents();
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& ficha) {
            abierta = true;
            // The read is delivered while the document window is in front, to the reader that
            // belongs to the capture window beneath it.
            escaneosLectura(rutaImagenes, QStringLiteral("0000049"), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
            lectora()->documento(lecturaCLI004(QStringLiteral("0000049")));
            // One answer for one box: the refusal must name the cheque by the number and amount
            // that were read.
            MsgBox::nextAnswer([](const MsgBox::Shown& s) {
                EXPECT_EQ(s.text, QStringLiteral("El talón número 0000049 de 250,00 euros leído por la lectora no se "
                                                 "ha grabado. Vuelva a pasarlo por la lectora."));
                return vb::vbOK;
            });
            agotarInactividad(principal);
            EXPECT_TRUE(ficha.isHidden());
            EXPECT_TRUE(d.isHidden());
            return ficha.result();
        });
        QHeaderView* h = v.sprOrdenes->verticalHeader();
        // The middle of the first row's header, worked out from its current place in the viewport:
        // a section at 0 that is 20 high is clicked at 10.
        const QPoint p(h->width() / 2, h->sectionViewportPosition(0) + h->sectionSize(0) / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        // Read while the window object still exists, and after the document window's callback has
        // ended the run.
        sinLectora = v.objLectora.isNull();
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(sinLectora) << "bulk capture, closed, kept its reader";
    EXPECT_EQ(lectora(), nullptr) << "a reader outlived the windows";
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused read's scans go";
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
}

// The run ends under the box a delivery's own save shows (a read without a
// whole account is stored without one, with a warning): the read ends once,
// stored or refused by name, never both and never neither.
TEST_F(FrmAltasMasivasTest, TheRunEndingUnderTheBoxOfADeliverysSaveEndsTheReadOnce)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    const QString aviso = QStringLiteral(
        "El talón número 0000051 de 250,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
        "lectora.");
    bool avisada = false;
    bool bajoLaCaja = false;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        w.reset();
        QApplication::processEvents();
        Coleccion leida;
        leida.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
        leida.Add(QStringLiteral("0400"), QStringLiteral("Oficina"));
        // The empty account is what makes the save show its warning, the box under which the run
        // will end.
        leida.Add(QString(), QStringLiteral("Cuenta"));
        leida.Add(QStringLiteral("250,00"), QStringLiteral("Importe"));
        leida.Add(QStringLiteral("0000051"), QStringLiteral("NumDoc"));
        leida.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
        leida.Add(QString(), QStringLiteral("FechaVto"));
        escaneosLectura(rutaImagenes, QStringLiteral("0000051"), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.startsWith(QStringLiteral("La Cuenta no es correcta"))) << s.text.toStdString();
            // Every later box is answered; the refusal is noted.
            for (int i = 0; i < 6; ++i)
                MsgBox::nextAnswer([&](const MsgBox::Shown& r) {
                    // Once seen, the refusal stays noted: a later box with another text must not
                    // clear it.
                    avisada = avisada || r.text == aviso;
                    return vb::vbOK;
                });
            agotarInactividad(principal);
            // Noted before the warning is answered, so it proves that the window closed under the
            // box and not after it.
            bajoLaCaja = d.isHidden();
            return vb::vbOK;
        });
        lectora()->documento(leida);
        // The read is handled through the event loop, so events are processed for up to five
        // rounds, stopping early when the window closes.
        for (int i = 0; i < 5 && d.isVisible(); ++i)
            QApplication::processEvents();
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    // Six answers were queued for boxes that may not all come up; those left over must not answer
    // the boxes of another test.
    MsgBox::reset();
    EXPECT_TRUE(bajoLaCaja) << "the run ended under the save's box";
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    Recordset rs = consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = '0000051'"));
    const qint64 guardados = rs.value(0).toLongLong();
    // Either ending is accepted, but just one of them: stored once and not refused gives 1, as
    // does refused and not stored. Stored twice, or stored and refused, gives 2, and a lost read
    // gives 0.
    EXPECT_EQ(guardados + (avisada ? 1 : 0), 1) << "stored " << guardados << " times, refused: " << avisada;
    if (avisada) {
        EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused read's scans go";
    }
}

// A read that comes with the double click on a row header waits under the
// document window, which opens over bulk capture still open, and becomes
// its row once that window closes; the run ends under the box its save
// shows, and the read ends once.
TEST_F(FrmAltasMasivasTest, TheRunEndingUnderTheBoxOfAReadThatWaitedUnderTheDocumentWindowEndsItOnce)
{
    VentanasBulk::instalar();
    glngMinutosInactividad = 1;
    frmZVI principal;
    principal.Form_Load();
    principal.show();
    const QString aviso = QStringLiteral(
        "El talón número 0000052 de 250,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
        "lectora.");
    bool avisada = false;
    bool bajoLaCaja = false;
    bool fichaAbierta = false;
    Ventanas::alAbrir(QStringLiteral("FrmAltasMasivas"), [&](QDialog& d) {
        auto& v = static_cast<FrmAltasMasivas&>(d);
        w.reset();
        QApplication::processEvents();
        Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& ficha) {
            // True only if, at the moment the document window opened, the capture window was still
            // visible and its reader held exactly one waiting read. The reader is tested for null
            // first.
            fichaAbierta = d.isVisible() && lectora() && lectora()->pendientes() == 1;
            return ficha.result();
        });
        Coleccion leida;
        leida.Add(QStringLiteral("2100"), QStringLiteral("Entidad"));
        leida.Add(QStringLiteral("0400"), QStringLiteral("Oficina"));
        leida.Add(QString(), QStringLiteral("Cuenta"));
        leida.Add(QStringLiteral("250,00"), QStringLiteral("Importe"));
        leida.Add(QStringLiteral("0000052"), QStringLiteral("NumDoc"));
        leida.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
        leida.Add(QString(), QStringLiteral("FechaVto"));
        escaneosLectura(rutaImagenes, QStringLiteral("0000052"), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
        // Queued before the double click, because the warning comes up only after the document
        // window has closed and the waiting read gets its row.
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.startsWith(QStringLiteral("La Cuenta no es correcta"))) << s.text.toStdString();
            for (int i = 0; i < 6; ++i)
                MsgBox::nextAnswer([&](const MsgBox::Shown& r) {
                    avisada = avisada || r.text == aviso;
                    return vb::vbOK;
                });
            agotarInactividad(principal);
            bajoLaCaja = d.isHidden();
            return vb::vbOK;
        });
        QHeaderView* h = v.sprOrdenes->verticalHeader();
        // Ties the delivery to the double click on the header, so it must be set up before the
        // mouse events are sent. That makes the read arrive while the click is being handled.
        lectora()->documentoAl(h->viewport(), QEvent::MouseButtonDblClick, leida);
        const QPoint p(h->width() / 2, h->sectionViewportPosition(0) + h->sectionSize(0) / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        for (int i = 0; i < 5 && d.isVisible(); ++i)
            QApplication::processEvents();
        return d.result();
    });
    principal.Boton(QStringLiteral("ALTAMASIVA"))->trigger();
    SalidaPrograma::olvidar();
    MsgBox::reset();
    Ventanas::olvidar();
    EXPECT_TRUE(bajoLaCaja) << "the run ended under the save's box";
    EXPECT_TRUE(fichaAbierta) << "the document window opened over bulk capture open, the read waiting";
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    Recordset rs = consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE NumDoc = '0000052'"));
    const qint64 guardados = rs.value(0).toLongLong();
    // The same sum as in the previous test: stored once or refused, and neither both nor none.
    EXPECT_EQ(guardados + (avisada ? 1 : 0), 1) << "stored " << guardados << " times, refused: " << avisada;
}

// A read whose row cannot be stored (the database refuses it) stays a row
// pending, as any row that failed its save; it ends all the same: stored by
// a later save that works, refused by name as the window closes with it
// still unstored, or gone with its scans when the clerk deletes its row.
TEST_F(FrmAltasMasivasTest, AReadWhoseRowCannotBeStoredEndsStoredLaterOrRefusedByNameWithItsScans)
{
    // The three endings share one set-up, a read whose first save fails, and part ways only in the
    // switch below.
    enum class Fin { Almacen, Cierre, Borrado };
    const struct {
        const char* nombre;
        Fin fin;
    } casos[] = {
        {"the store works again before the window closes", Fin::Almacen},
        {"the window closes with the row never stored", Fin::Cierre},
        {"the clerk deletes the row", Fin::Borrado},
    };
    const QString aviso = QStringLiteral(
        "El talón número 0000048 de 250,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
        "lectora.");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        abrir().show();
        QApplication::processEvents();
        const qint64 antes = documentos();
        // The trigger makes the database refuse just this document number, so other rows could
        // still be saved. Being temporary, it belongs to this connection and leaves the schema
        // alone.
        gobjConexion->Execute(QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones WHEN NEW.NumDoc = "
                                             "'0000048' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        escaneosLectura(rutaImagenes, QStringLiteral("0000048"), 120, qRgb(200, 200, 200), qRgb(90, 90, 90));
        MsgBox::nextAnswer([](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.startsWith(QStringLiteral("GrabarTalonSR() Error "))) << s.text.toStdString();
            return vb::vbOK;
        });
        lectora()->documento(lecturaCLI004(QStringLiteral("0000048")));
        entregarPendientes();
        // A delivered read is added as the last row of the grid.
        const int fila = grid()->MaxRows();
        ASSERT_EQ(celda(AltaMasiva::ColNumDoc, fila), QStringLiteral("0000048"));
        // An id of 0 marks a row that has no document in the database yet.
        ASSERT_EQ(id(fila), 0) << "the row is not stored";
        ASSERT_EQ(QDir(rutaImagenes).entryList(QDir::Files).size(), 2) << "its scans wait for a save that works";
        switch (c.fin) {
        case Fin::Almacen:
            // Dropped before the close, so that the closing save is the one that works.
            gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            EXPECT_EQ(documentos(), antes + 1);
            break;
        case Fin::Cierre:
            MsgBox::nextAnswer(vb::vbOK); // the save's error again
            // The answers are used in order: first the save's error, then the refusal, as the
            // window tries the row once more before giving the read up.
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                EXPECT_EQ(s.text, aviso);
                EXPECT_EQ(s.title, QStringLiteral("Alta Masiva de Documentos"));
                EXPECT_EQ(s.icon, vb::vbExclamation);
                return vb::vbOK;
            });
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            EXPECT_EQ(documentos(), antes);
            // Dropped only after the close, whose save has to fail for the read to be refused.
            gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
            break;
        case Fin::Borrado:
            grid()->SetActiveCell(AltaMasiva::ColNumDoc, fila);
            grid()->setFocus();
            MsgBox::nextAnswer(vb::vbYes);
            QTest::keyClick(grid(), Qt::Key_Delete);
            QApplication::processEvents();
            EXPECT_EQ(grid()->MaxRows(), fila - 1);
            // Dropped before the close on purpose: the database would now accept the document, so
            // an unchanged count shows that the deleted row is not tried again.
            gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
            QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
            EXPECT_EQ(documentos(), antes);
            break;
        }
        EXPECT_FALSE(w->isVisible());
        // Counts over all the boxes of the case, so it shows both that the refusal came once in
        // the close case and that it never came in the other two.
        EXPECT_EQ(std::count_if(MsgBox::shown().cbegin(), MsgBox::shown().cend(),
                                [&](const MsgBox::Shown& s) { return s.text == aviso; }),
                  c.fin == Fin::Cierre ? 1 : 0);
        EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "no scan is left without its document";
        // An answer left over would mean that an expected box never came up.
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        w.reset();
        // Clears the list of boxes shown, which the count above goes through; otherwise the close
        // case's refusal would be counted again in the next case.
        MsgBox::reset();
    }
}

// A failed read whose row the database refuses stays a row pending; the
// window closing with it still unstored refuses it by name and its error
// scans go.
TEST_F(FrmAltasMasivasTest, AFailedReadWhoseRowCannotBeStoredIsRefusedAsTheWindowCloses)
{
    abrir().show();
    QApplication::processEvents();
    const qint64 antes = documentos();
    // This trigger has no condition and refuses every new document, because a failed read brings
    // no number to pick it out by.
    gobjConexion->Execute(
        QStringLiteral("CREATE TEMP TRIGGER lleno BEFORE INSERT ON Talones BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    for (const char* lado : {"ERRANV", "ERRREV"}) {
        // The scans of a failed read are named by side and error number, here ERRANV6.TIF and
        // ERRREV6.TIF, to match the IDERR of 6 given to the read below.
        QFile f(QDir(rutaImagenes).filePath(QLatin1String(lado) + QStringLiteral("6.TIF")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tiff(120, qRgb(90, 90, 90)));
    }
    Coleccion fallida;
    fallida.Add(6, QStringLiteral("IDERR"));
    fallida.Add(QStringLiteral("Lectura incorrecta"), QStringLiteral("DESCERR"));
    const auto errorDelAlmacen = [](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("GrabarTalonSR() Error "))) << s.text.toStdString();
        return vb::vbOK;
    };
    // Covers the first attempt, made when the read is delivered; the answers for the close are
    // queued further down.
    MsgBox::nextAnswer(errorDelAlmacen);
    lectora()->documento(fallida);
    entregarPendientes();
    const int fila = grid()->MaxRows();
    ASSERT_EQ(id(fila), 0) << "the row is not stored";
    // The closing save tries the row again (the boxes of a save that fails),
    // then the read is refused.
    int avisos = 0;
    for (int i = 0; i < 3; ++i)
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            // Only the refusal is counted. The other boxes are errors of the repeated save, and
            // three answers leave room for them without fixing how many there are.
            if (s.text == LoadResString(11532)) {
                ++avisos;
                EXPECT_EQ(s.title, QStringLiteral("Alta Masiva de Documentos"));
            }
            return vb::vbOK;
        });
    // The trigger is still in place during this click, so the closing save fails and the read has
    // to be refused.
    QTest::mouseClick(w->CmdxSalir, Qt::LeftButton);
    gobjConexion->Execute(QStringLiteral("DROP TRIGGER lleno"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(avisos, 1) << "the clerk is told once";
    // Removes the answers that the close did not need.
    MsgBox::reset();
    EXPECT_EQ(documentos(), antes);
    EXPECT_TRUE(QDir(rutaImagenes).entryList(QDir::Files).isEmpty()) << "the refused read's scans go";
}

// Saves a picture of the window with a row that has an incidence, and checks nothing else.
TEST_F(FrmAltasMasivasTest, CapturaAltaMasiva)
{
    FrmAltasMasivas& v = abrir();
    // A row with incidences under the cursor, as a clerk meets it.
    grid()->setMaxRows(3);
    // The row is written straight into the grid with made-up values, so neither the reader nor a
    // save takes part.
    grid()->SetText(AltaMasiva::ColCuenta, 3, QString::fromUtf8("9163·0001·00·0000000001"));
    grid()->SetText(AltaMasiva::ColNumDoc, 3, QStringLiteral("0000123"));
    grid()->SetText(AltaMasiva::ColCodDoc, 3, QStringLiteral("4200"));
    grid()->SetText(AltaMasiva::ColImporte, 3, QStringLiteral("150,00"));
    grid()->SetText(AltaMasiva::ColIncidencias, 3, QStringLiteral("- El DC del Documento no es correcto.\r\n"));
    grid()->SetActiveCell(AltaMasiva::ColNumDoc, 3);
    // ActualizarFila is not told which row to work on, so the target row is set to 3 before it is
    // called.
    v.logica().mlngFilaDestino = 3;
    v.ActualizarFila(255);
    Capturas::guardar(&v, QStringLiteral("FrmAltasMasivas"));
    // Takes the made-up row away again before the window is destroyed.
    grid()->setMaxRows(2);
}
