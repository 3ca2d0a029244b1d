// The bulk-capture window with the reader: deliveries, the grid's keys,
// the customer picker, the entry window from a row header, the enlarged view.

#include "FrmAltasMasivas.h"

#include "AltasMasivasFixture.h"
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "CUsuariosCtrl.h"
#include "Capturas.h"
#include "Coleccion.h"
#include "Comunica.h"
#include "DatosDemo.h"
#include "FicherosWeb.h"
#include "FrmMantenimientoTalones.h"
#include "ImageList.h"
#include "InstalarBulk.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "VentanaTest.h"
#include "Ventanas.h"
#include "cConexion.h"
#include "fpSpread.h"
#include "frmSelCliente.h"
#include "frmVerTalon.h"
#include "frmZVI.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

/// The capture window on the demo company's bag with the test reader.
class CapturaMasiva : public AltasMasivasFixture {
protected:
    // Builds a fresh window and hands it to w, which owns it, so the returned reference is good
    // only until w is given another window or emptied. The tests that need files on disk or a
    // simulated reader's script can prepare them before or after this call as their case requires.
    FrmAltasMasivas& abrir()
    {
        w = std::make_unique<FrmAltasMasivas>();
        w->show();
        return *w;
    }
    void escribir(const QString& nombre, const QByteArray& datos) const
    {
        // The file object closes when the function returns, so the bytes are on disk before the
        // caller goes on. ASSERT_TRUE can be used here because the helper returns void; a failed
        // open marks the test as failed but returns only from this helper, not from the test that
        // called it.
        QFile f(QDir(rutaImagenes).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    /// A good read of customer CLI004's account (2100 0400 4000000055).
    Coleccion entrega(int numero, bool conEscaneos = true) const
    {
        // The number is padded with zeros to seven digits, so 5 becomes "0000005". The scans and
        // the read share this text, and the tests look for the same text in the grid's document
        // number column.
        const QString num = QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'));
        if (conEscaneos) {
            // The two colours tell the sides apart: the first is the front and the second the
            // back. The test of the enlarged view compares pixels with these exact values, so a
            // change here must be made there too.
            escaneosLectura(rutaImagenes, num, 200, qRgb(240, 240, 200), qRgb(200, 220, 240));
        }
        return lecturaCLI004(num);
    }
    // Names of the plain files left in the picture folder, without subfolders and sorted. An empty
    // list after a delivery means that the window has taken its scans and cleared them away.
    QStringList ficheros() const { return QDir(rutaImagenes).entryList(QDir::Files, QDir::Name); }
    // Counts the stored documents of the current bag in the database, not the rows of the grid.
    // Tests take the count before acting and compare differences, so the demo data may grow
    // without breaking them.
    static qint64 documentos()
    {
        return consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE IdRemesa = ?"), {gstrIdRemesaSR.toLongLong()})
            .value(0)
            .toLongLong();
    }
    /// A double click on the header of row `fila`, ended by its release.
    void dobleClicCabecera(int fila)
    {
        // Grid rows count from 1 and header sections from 0, hence fila - 1: row 1 is section 0.
        // The point is the middle of that section in the coordinates of the header's viewport,
        // which is why the events go to the viewport and not to the header itself.
        QHeaderView* h = grid()->verticalHeader();
        const QPoint p(h->width() / 2, h->sectionViewportPosition(fila - 1) + h->sectionSize(fila - 1) / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
    }
    void tecla(Qt::Key k)
    {
        // The grid takes the focus first, as it would have it when the clerk types. Events are
        // processed after the key so that work it queued has run before the caller checks the
        // result.
        grid()->setFocus();
        QTest::keyClick(grid(), k);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(CapturaMasiva, DeliveriesBecomeStoredRowsInOrderAlsoWhenTheyArriveWhileABoxIsOpen)
{
    abrir();
    ASSERT_NE(lectora(), nullptr);
    const int antes = grid()->MaxRows();
    const qint64 guardados = documentos();
    // A box is open (a message of the window): the deliveries wait their turn.
    MsgBox::nextAnswer([&](const MsgBox::Shown&) {
        // This runs while the box is up. All 200 reads are handed over and the event loop is given
        // a turn, which is the chance a wrongly handled read would need to add a row; the row
        // count must still be the starting one.
        for (int i = 1; i <= 200; ++i)
            lectora()->documento(entrega(i));
        QCoreApplication::processEvents();
        EXPECT_EQ(grid()->MaxRows(), antes) << "nothing is handled under the box";
        return vb::vbOK;
    });
    // The answer above has to be registered before this call, because the box is answered from
    // inside Show.
    MsgBox::Show(QStringLiteral("espera"), vb::vbOKOnly, QString(), w.get());
    // He lets his moment after the box pass.
    dejarPasar(Comunica::kMomentoMs);
    // One call may not empty the queue, so it is repeated until nothing is pending. The limit of
    // 500 rounds makes the test fail on the row count below instead of hanging if the queue does
    // not shrink.
    for (int i = 0; i < 500 && lectora()->pendientes() > 0; ++i)
        entregarPendientes();
    ASSERT_EQ(grid()->MaxRows(), antes + 200);
    EXPECT_EQ(documentos(), guardados + 200);
    // Row antes + i must hold document i, for example "0000037" in the 37th new row, which proves
    // both the order and that no read was lost or doubled. ASSERT stops at the first wrong row, so
    // one shift does not print up to 200 failures.
    for (int i = 1; i <= 200; ++i) {
        const int fila = antes + i;
        ASSERT_EQ(celda(AltaMasiva::ColNumDoc, fila), QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))) << fila;
        ASSERT_FALSE(celda(AltaMasiva::ColIdTalon, fila).isEmpty()) << fila;
        ASSERT_EQ(celda(AltaMasiva::ColImagen, fila), QStringLiteral("S")) << fila;
    }
    EXPECT_EQ(celda(AltaMasiva::ColCliente, antes + 1), QStringLiteral("CLI004"));
    EXPECT_TRUE(ficheros().isEmpty()) << "every scan was stored and removed";
    EXPECT_EQ(grid()->ActiveRow(), antes + 200);
    EXPECT_TRUE(shown().size() == 1) << "only the test's own box";
}

TEST_F(CapturaMasiva, AFailedReadBecomesARowAndTheReaderEventsShowTheirState)
{
    abrir();
    // The scans of this failed read bear no document number; the 4 in both names is the IDERR
    // given below. They must be gone once the read has become a row.
    escribir(QStringLiteral("ERRANV4.TIF"), tiff(100, qRgb(255, 255, 255)));
    escribir(QStringLiteral("ERRREV4.TIF"), tiff(100, qRgb(0, 0, 0)));
    Coleccion d;
    // Add takes the value first and the key second.
    d.Add(4, QStringLiteral("IDERR"));
    d.Add(QStringLiteral("Lectura incorrecta"), QStringLiteral("Descripcion"));
    const int antes = grid()->MaxRows();
    lectora()->documento(d);
    entregarPendientes();
    ASSERT_EQ(grid()->MaxRows(), antes + 1);
    // A failed read is still stored: it goes to the GENERICO customer, its line is marked E, and
    // it receives a document id like any good read.
    EXPECT_EQ(celda(AltaMasiva::ColCliente, antes + 1), QStringLiteral("GENERICO"));
    EXPECT_EQ(celda(AltaMasiva::ColEstadoLinea, antes + 1), QStringLiteral("E"));
    EXPECT_FALSE(celda(AltaMasiva::ColIdTalon, antes + 1).isEmpty());
    EXPECT_TRUE(ficheros().isEmpty());
    EXPECT_TRUE(shown().isEmpty());

    // A reader error lights the error light and says so; the grid stays.
    MsgBox::nextAnswer(vb::vbOK);
    lectora()->error(12, QStringLiteral("Atasco de papel"));
    entregarPendientes();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("Error: 12 Atasco de papel"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Lectora de Cheques"));
    // Both pictures are turned into images because QImage compares by content, which QPixmap does
    // not offer.
    EXPECT_EQ(w->picLed->pixmap().toImage(), ImageList::ilsLector().Picture(3).toImage());
    // The reader goes away while a row is being edited: only the display changes.
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    // The cell is left in edit mode on purpose while the reader's state changes, so that the event
    // reaches the window in the middle of the clerk's typing. Edit mode is closed again before the
    // reader comes back.
    grid()->setEditMode(true);
    lectora()->cambiarActiva(false);
    entregarPendientes();
    EXPECT_FALSE(w->CmdIniciar->isEnabled());
    EXPECT_EQ(w->lblLector->text(), QStringLiteral("Sin Lector"));
    // Still the one row of the failed read: neither the reader's error nor its going away adds or
    // removes a row.
    EXPECT_EQ(grid()->MaxRows(), antes + 1);
    grid()->setEditMode(false);
    lectora()->cambiarActiva(true);
    entregarPendientes();
    EXPECT_TRUE(w->CmdIniciar->isEnabled());
}

TEST_F(CapturaMasiva, InsertAddsAManualRowAndDeleteAsksBeforeDeletingAStoredDocument)
{
    abrir();
    const int antes = grid()->MaxRows();
    // Two rows at least, so that one is left after the single deletion below and the loop at the
    // end has something to remove.
    ASSERT_GE(antes, 2);
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    tecla(Qt::Key_Insert);
    ASSERT_EQ(grid()->MaxRows(), antes + 1);
    EXPECT_EQ(celda(AltaMasiva::ColManual, antes + 1), QStringLiteral("S"));
    // The new row is the active one, which is why the Delete that follows needs no SetActiveCell
    // to act on it.
    EXPECT_EQ(grid()->ActiveRow(), antes + 1);
    // An empty row never stored goes without a question.
    tecla(Qt::Key_Delete);
    EXPECT_EQ(grid()->MaxRows(), antes);
    EXPECT_TRUE(shown().isEmpty());

    const double id = celda(AltaMasiva::ColIdTalon, 1).toDouble();
    ASSERT_GT(id, 0);
    const qint64 guardados = documentos();
    // The picture is found by its name, the document's id with .jpg, so its content need not be a
    // real image. It is written before the question so that deleting the document has a file to
    // take along.
    escribir(Globals::strIdTalon(id) + QStringLiteral(".jpg"), "x");
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    MsgBox::nextAnswer(vb::vbNo);
    tecla(Qt::Key_Delete);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("Se eliminará el Documento seleccionado\r\n¿Desea continuar?"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Mantenimiento de Talones"));
    EXPECT_EQ(grid()->MaxRows(), antes) << "No changes nothing";
    EXPECT_EQ(documentos(), guardados);
    MsgBox::nextAnswer(vb::vbYes);
    // After the No the active cell is still in row 1, so this second Delete asks about the same
    // document, whose picture must then be gone.
    tecla(Qt::Key_Delete);
    EXPECT_EQ(grid()->MaxRows(), antes - 1);
    EXPECT_EQ(documentos(), guardados - 1);
    EXPECT_TRUE(ficheros().isEmpty()) << "its auxiliary picture went with it";
    // Deleting the last rows empties the view.
    while (grid()->MaxRows() > 0) {
        // Row 1 exists as long as the grid has rows, since the ones below move up after each
        // deletion. Every pass registers its own Yes before the key, because each stored document
        // asks again.
        grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
        MsgBox::nextAnswer(vb::vbYes);
        tecla(Qt::Key_Delete);
    }
    EXPECT_TRUE(w->txtIncidencias->toPlainText().isEmpty());
    EXPECT_FALSE(w->cmdVerTalon->isEnabled());
    EXPECT_FALSE(w->cmdAmpliarTalon->isEnabled());
    EXPECT_FALSE(w->Painting1->isVisible());
}

TEST_F(CapturaMasiva, EnterOnTheDeleteQuestionTakesItsDefaultNoAndKeepsTheDocument)
{
    abrir();
    const int antes = grid()->MaxRows();
    const qint64 guardados = documentos();
    grid()->SetActiveCell(AltaMasiva::ColImporte, 1);
    // The answer is whatever button the box itself names as its default, which is what Enter would
    // press. If the default became Yes, the row and document counts below would change as well as
    // the button checked.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) { return s.defaultButton; });
    tecla(Qt::Key_Delete);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().defaultButton, vb::vbNo);
    EXPECT_EQ(grid()->MaxRows(), antes);
    EXPECT_EQ(documentos(), guardados);
}

namespace {

/// The columns of `g` whose header text, or (in `completas`) any cell's
/// text, is cut short.
QStringList cortadas(fpSpread* g, const QList<int>& completas)
{
    // Returns the header texts of the columns that are too narrow, so a failed comparison prints
    // their names. Columns that are hidden or have no header text are passed over; row 0 of the
    // grid holds the headers.
    QStringList r;
    for (int c = 1; c <= g->MaxCols(); ++c) {
        if (g->ColHidden(c) || g->GetText(c, 0).isEmpty())
            continue;
        // The need starts at the width the header asks for, and in the columns of completas it
        // rises to the widest cell text plus 6 pixels of margin. With a header of 60 and a text of
        // 80 the need is 86, so a column of 84 is reported and one of 86 is not.
        int necesario = g->horizontalHeader()->sectionSizeHint(c - 1);
        if (completas.contains(c))
            for (int f = 1; f <= g->MaxRows(); ++f)
                necesario = std::max(necesario, g->fontMetrics().horizontalAdvance(g->GetText(c, f)) + 6);
        if (necesario > g->columnWidth(c - 1))
            r << g->GetText(c, 0);
    }
    return r;
}

} // namespace

TEST_F(CapturaMasiva, TheGridsHeadersAndCustomerNamesAndThePickersColumnsShowWhole)
{
    abrir();
    ASSERT_GE(grid()->MaxRows(), 2);
    EXPECT_EQ(cortadas(grid(), {AltaMasiva::ColNombre, AltaMasiva::ColCliente}), QStringList());
    frmSelCliente picker(grid(), w.get());
    picker.show();
    // Without rows the cell widths would have nothing to measure and the check below would pass
    // for the headers alone.
    ASSERT_GT(picker.sprClientes->MaxRows(), 0);
    EXPECT_EQ(cortadas(picker.sprClientes, {1, 2, 3}), QStringList());
    int total = 0;
    for (int c = 0; c < 3; ++c)
        total += picker.sprClientes->columnWidth(c);
    EXPECT_LE(total, picker.sprClientes->viewport()->width()) << "the picker needs no sideways scroll";
}

TEST_F(CapturaMasiva, ThePickerWritesTheChosenCustomerAndStoresTheRowAtOnce)
{
    abrir();
    lectora()->documento(entrega(77));
    entregarPendientes();
    const int fila = grid()->MaxRows();
    const double id = celda(AltaMasiva::ColIdTalon, fila).toDouble();
    ASSERT_GT(id, 0);
    // The row's name is what the picker searches for, so this one letter decides the list checked
    // below. The lower-case t must find a name that begins with a capital.
    grid()->SetText(AltaMasiva::ColNombre, fila, QStringLiteral("t"));
    QStringList lista;
    // The handler is registered before the key that opens the picker. It copies the list first,
    // since the click on Accept ends the dialog, and it keeps the names in a variable outside so
    // that they can be checked afterwards.
    Ventanas::alAbrir(QStringLiteral("frmSelCliente"), [&](QDialog& d) {
        auto& p = static_cast<frmSelCliente&>(d);
        for (int r = 1; r <= p.sprClientes->MaxRows(); ++r)
            lista << p.sprClientes->GetText(2, r);
        EXPECT_EQ(p.txtBuscar->text(), QStringLiteral("t"));
        EXPECT_TRUE(p.cmdxAceptarCliente->isEnabled());
        QTest::mouseClick(p.cmdxAceptarCliente, Qt::LeftButton);
        return d.result();
    });
    grid()->SetActiveCell(AltaMasiva::ColBoton, fila);
    tecla(Qt::Key_Return);
    EXPECT_EQ(lista, QStringList{QStringLiteral("Talleres Núñez")}) << "names beginning with the row's name";
    EXPECT_EQ(celda(AltaMasiva::ColCliente, fila), QStringLiteral("CLI003"));
    EXPECT_EQ(celda(AltaMasiva::ColNombre, fila), QStringLiteral("Talleres Núñez"));
    EXPECT_EQ(grid()->ActiveCol(), int(AltaMasiva::ColCliente));
    // Read back from the database and not from the grid, which shows that the choice was stored
    // without the clerk leaving the row.
    Recordset rs = CTalonesDB().GetDatosClienteTalon(id);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(QStringLiteral("CodCliente")).toString(), QStringLiteral("CLI003")) << "stored at once";

    // Closed without a choice: the row is only marked changed.
    Ventanas::alAbrir(QStringLiteral("frmSelCliente"), [&](QDialog& d) {
        QTest::mouseClick(static_cast<frmSelCliente&>(d).cmdxCancelarCliente, Qt::LeftButton);
        return d.result();
    });
    grid()->SetActiveCell(AltaMasiva::ColBoton, fila);
    tecla(Qt::Key_Return);
    EXPECT_EQ(celda(AltaMasiva::ColCliente, fila), QStringLiteral("CLI003"));
    EXPECT_TRUE(w->logica().mblnFilaModificada);
}

TEST_F(CapturaMasiva, ANameThatMatchesNobodyIsTakenAsTyped)
{
    abrir();
    frmSelCliente p(grid(), w.get());
    // As an unescaped LIKE pattern, T%_ would match any name that begins with T and has at least
    // one more character, "Talleres Núñez" among them. Zero rows therefore show that both signs
    // are searched for literally.
    p.mstrCliente = QStringLiteral("T%_");
    MsgBox::nextAnswer(vb::vbOK);
    // The search happens as the picker is shown, so the name and the answer to its message must
    // both be in place before that.
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(p.sprClientes->MaxRows(), 0) << "the wildcards are the name's own characters";
    EXPECT_FALSE(p.cmdxAceptarCliente->isEnabled());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, QStringLiteral("No se ha encontrado registro que cumpla la selección"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Selección de Cliente"));
}

TEST_F(CapturaMasiva, TheSearchFindsNamesByTheirBeginningFromAfterTheLastHitWrappingRound)
{
    fpSpread g;
    g.setMaxCols(3);
    g.setMaxRows(4);
    const char* nombres[] = {"ALFA", "BETA", "alfonso", "GAMMA ALFA"};
    for (int r = 1; r <= 4; ++r)
        g.SetText(2, r, QString::fromLatin1(nombres[r - 1]));
    // The search includes its starting row, ignores case and wraps round. "alf" from row 2 passes
    // BETA, hits alfonso in row 3 and leaves 4 as the next start. From row 4 it rejects "GAMMA
    // ALFA", which only contains the text, and wraps to row 1. A hit in the last row gives 1 as
    // the next start. With no hit the starting row comes back unchanged; the blank in " alf"
    // counts as part of the text.
    const struct {
        const char* texto;
        int filaInicio;
        int hallada; // 0: none
        int siguiente;
    } casos[] = {
        {"alf", 1, 1, 2}, {"alf", 2, 3, 4}, {"alf", 4, 1, 2}, {"ALFONSO", 1, 3, 4},
        {"GAMMA", 1, 4, 1}, {"LFA", 3, 0, 3}, {" alf", 1, 0, 1},
    };
    for (const auto& c : casos) {
        // Each case starts from the same active cell, so that a search without a hit can be
        // recognised by row 2 still being active.
        g.SetActiveCell(2, 2);
        int col = 2;
        // Passed by reference: it goes in as the row to start from and comes back as the row where
        // the next search should start.
        int fila = c.filaInicio;
        frmSelCliente::BusquedasSpreadTotal(&g, QString::fromLatin1(c.texto), col, fila, false);
        SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.filaInicio));
        EXPECT_EQ(fila, c.siguiente);
        if (c.hallada > 0) {
            EXPECT_EQ(g.ActiveRow(), c.hallada);
            // SelModeSelected answers for the current row, so setRow has to come before it.
            g.setRow(c.hallada);
            EXPECT_TRUE(g.SelModeSelected());
        } else {
            EXPECT_EQ(g.ActiveRow(), 2) << "the active cell stays";
            for (int r = 1; r <= 4; ++r) {
                g.setRow(r);
                EXPECT_FALSE(g.SelModeSelected()) << r;
            }
        }
    }
}

TEST_F(CapturaMasiva, ARowHeaderDoubleClickOpensTheDocumentWithoutASecondReader)
{
    abrir();
    const double id = celda(AltaMasiva::ColIdTalon, 1).toDouble();
    ASSERT_GT(id, 0);
    // A QPointer becomes null if the reader is destroyed, so the later comparisons also notice a
    // reader that was deleted and replaced.
    QPointer<Comunica> primera = w->objLectora;
    ASSERT_TRUE(primera);
    // A double click on a cell opens nothing.
    const int aperturas = Ventanas::aperturas();
    emit grid()->DblClick(AltaMasiva::ColImporte, 1);
    EXPECT_EQ(Ventanas::aperturas(), aperturas);
    double abierto = -1;
    bool unaLectora = false;
    Ventanas::alAbrir(QStringLiteral("FrmMantenimientoTalones"), [&](QDialog& d) {
        auto& ficha = static_cast<FrmMantenimientoTalones&>(d);
        abierto = ficha.IdTalon;
        unaLectora = primera && !ficha.objLectora && lectora() == primera.data();
        // Stands for a save made in the document window. The dialog is then reported as rejected,
        // yet the row must be read again: the flag decides this, not the dialog's result, and bulk
        // capture clears it afterwards.
        gblnTalonGrabado = true;
        return int(QDialog::Rejected);
    });
    // The amount is changed behind the grid's back, so the cell can show it only if the row is
    // really read again. It is stored in cents: 4321 appears as 43,21.
    gobjConexion->Execute(QStringLiteral("UPDATE Talones SET Importe = 4321 WHERE IdTalon = ?"), {qint64(id)});
    dobleClicCabecera(1);
    EXPECT_EQ(abierto, id);
    EXPECT_TRUE(unaLectora) << "one reader at a time: bulk capture keeps its own";
    EXPECT_EQ(w->objLectora, primera);
    EXPECT_EQ(celda(AltaMasiva::ColImporte, 1), QStringLiteral("43,21")) << "the row is read again after a save";
    EXPECT_FALSE(gblnTalonGrabado);
    // The reader still delivers to the window.
    lectora()->documento(entrega(5));
    entregarPendientes();
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, grid()->MaxRows()), QStringLiteral("0000005"));
}

TEST_F(CapturaMasiva, TheEnlargedViewShowsTheSideTheWindowShows)
{
    VentanasBulk::instalar();
    abrir();
    lectora()->documento(entrega(9));
    entregarPendientes();
    const int fila = grid()->MaxRows();
    grid()->SetActiveCell(AltaMasiva::ColImporte, fila);
    w->logica().mlngFilaDestino = fila;
    w->ActualizarFila(255);
    QImage vista;
    QString cuenta;
    // One handler serves both openings. It copies the picture and the texts before clicking the
    // button that closes the view, as the widgets belong to the dialog.
    const auto mirar = [&](QDialog& d) {
        auto& v = static_cast<frmVerTalon&>(d);
        vista = v.Painting1->pixmap().toImage();
        cuenta = v.Label2->text() + QLatin1Char('|') + v.Label3->text();
        EXPECT_TRUE(ficheros().isEmpty()) << "shown from memory";
        QTest::mouseClick(v.cmdxAceptarEleccion, Qt::LeftButton);
        return d.result();
    };
    Ventanas::alAbrir(QStringLiteral("frmVerTalon"), mirar);
    QTest::mouseClick(w->cmdAmpliarTalon, Qt::LeftButton);
    ASSERT_FALSE(vista.isNull());
    // The middle pixel is compared with the colour that entrega gave the front.
    EXPECT_EQ(vista.pixelColor(vista.width() / 2, vista.height() / 2), QColor(240, 240, 200)) << "the front";
    EXPECT_EQ(cuenta, celda(AltaMasiva::ColCuenta, fila) + QStringLiteral("|0000009"));
    // This click turns the window to the other side; the enlarged view opened next has to follow
    // it.
    QTest::mouseClick(w->cmdVerTalon, Qt::LeftButton);
    Ventanas::alAbrir(QStringLiteral("frmVerTalon"), mirar);
    QTest::mouseClick(w->cmdAmpliarTalon, Qt::LeftButton);
    ASSERT_FALSE(vista.isNull());
    EXPECT_EQ(vista.pixelColor(vista.width() / 2, vista.height() / 2), QColor(200, 220, 240)) << "the back";
}

TEST_F(CapturaMasiva, TheSimulatedReadersRunFillsTheBag)
{
    // One record per line, with its fields separated by semicolons: a good read, a failure and a
    // read of an account no customer has. Each click on the start button below uses up one record,
    // so three clicks give three rows in this order.
    usarSimulador("DATOS;Entidad=2100;Oficina=0400;Cuenta=4000000055;Importe=1250,00;NumDoc=1000017;TipoDoc=4200;"
                  "FechaVto=\n"
                  "FALLO;IDERR=1\n"
                  "DATOS;Entidad=9163;Oficina=0001;Cuenta=0123456789;Importe=48300,00;NumDoc=1000031;TipoDoc=8200;"
                  "FechaVto=31/03/2026\n");
    abrir();
    ASSERT_TRUE(w->CmdIniciar->isEnabled());
    const int antes = grid()->MaxRows();
    const qint64 guardados = documentos();
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(w->CmdIniciar, Qt::LeftButton);
        // The simulated read goes on through the event loop after the click. Fifty turns let it
        // finish before the next click starts another.
        for (int j = 0; j < 50; ++j)
            QCoreApplication::processEvents();
    }
    ASSERT_EQ(grid()->MaxRows(), antes + 3);
    EXPECT_EQ(documentos(), guardados + 3);
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, antes + 1), QStringLiteral("1000017"));
    EXPECT_EQ(celda(AltaMasiva::ColCliente, antes + 2), QStringLiteral("GENERICO"));
    EXPECT_EQ(celda(AltaMasiva::ColNumDoc, antes + 3), QStringLiteral("1000031"));
    EXPECT_EQ(celda(AltaMasiva::ColCliente, antes + 3), QStringLiteral("GENERICO")) << "an account nobody holds";
    for (int f = antes + 1; f <= antes + 3; ++f)
        EXPECT_EQ(celda(AltaMasiva::ColImagen, f), QStringLiteral("S")) << f;
    // Only the auxiliary pictures stay, under their documents' names.
    for (const QString& n : ficheros())
        EXPECT_TRUE(n.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) << n.toStdString();
}

TEST_F(CapturaMasiva, CapturaAltaMasivaTrasLectura)
{
    abrir();
    for (int i = 1; i <= 3; ++i)
        lectora()->documento(entrega(100 + i));
    entregarPendientes();
    // This test and the two after it save a picture of a window in a known state; they compare
    // nothing themselves.
    Capturas::guardar(w.get(), QStringLiteral("FrmAltasMasivasLectura"));
}

TEST_F(CapturaMasiva, CapturaSelCliente)
{
    abrir();
    frmSelCliente p(grid(), w.get());
    p.mstrCliente = QString();
    p.show();
    QApplication::processEvents();
    Capturas::guardar(&p, QStringLiteral("frmSelCliente"));
}

TEST_F(CapturaMasiva, CapturaVerTalon)
{
    abrir();
    lectora()->documento(entrega(55));
    entregarPendientes();
    const int fila = grid()->MaxRows();
    // The view is built directly with the id, account and number of the row just delivered,
    // without the enlarge button. Shown in this way it does not block, and the picture can be
    // taken while it is open.
    frmVerTalon v(*w, celda(AltaMasiva::ColIdTalon, fila).toDouble(), celda(AltaMasiva::ColCuenta, fila),
                  celda(AltaMasiva::ColNumDoc, fila));
    v.show();
    QApplication::processEvents();
    Capturas::guardar(&v, QStringLiteral("frmVerTalon"));
}
