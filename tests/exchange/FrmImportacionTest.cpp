// The import window: a send file imported end to end with its counters,
// incidences and error file, the existing-remittance question, a run that
// fails half-way, the preview and the customers-only import.

#include "Capturas.h"
#include "DigitosControl.h"
#include "FrmDetalleHistorico.h"
#include "FrmHistorico.h"
#include "FrmImportacion.h"
#include "ImportacionFixture.h"
#include "InstalarExchange.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "TreeView.h"
#include "Ventanas.h"
#include "fpSpread.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the import window with simulated keys and clicks, and checks what reaches the database,
// the report text, the counters and the error file. Static helpers build fixed-width records into
// a block, escribir saves the block to disk, ventanaEn opens a window on it, and importarDesde
// fills the form and starts the run. Message boxes and child dialogs are answered from inside that
// run, so a test must queue MsgBox::nextAnswer or Ventanas::alAbrir before the click that leads to
// them. Global file paths and the static preview hook are set anew in SetUp, so that no test
// depends on what an earlier one left.
class FrmImportacionTest : public ImportacionTest {
protected:
    void SetUp() override
    {
        ImportacionTest::SetUp();
        // The hook is static and outlives a window, so it is emptied both before and after each
        // test. Otherwise the test that installs the real preview would leave it in place for the
        // ones that follow.
        FrmHistorico::fijarVistaPrevia({});
        // Just the heading and no substitution lines, so the names in the records are expected
        // back exactly as written.
        gstrFicheroFiltro = carpeta.write(QStringLiteral("filtro.txt"), "FILTRO CARACTERES\r\n");
        gstrFicheroTiposDoc = carpeta.write(QStringLiteral("tipos.ini"), "[TIPOS]\r\n1=90\r\n2=02\r\n");
        gstrFicheroCuentasValidas = carpeta.write(QStringLiteral("cuentas.ini"), "[CUENTAS]\r\n1=123\r\n");
    }
    void TearDown() override
    {
        FrmHistorico::fijarVistaPrevia({});
        ImportacionTest::TearDown();
    }

    /// A sound record 20 of customer `cliente` for document `numero` of
    /// `centimos` (13 digits), due the day after the process date.
    static QString documento(const QString& cliente, const QString& numero, const QString& centimos,
                             const QString& numCuenta = QStringLiteral("1230000001"))
    {
        // The control digits are computed from the same values that go into the record, so a
        // changed numero or numCuenta still gives a consistent document. Use of a fixed digit here
        // would add incidences that the exact report comparisons do not expect.
        const QString codigo = QStringLiteral("9012");
        const QString cuenta = QStringLiteral("91630001")
                               + Globals::strDigitosControl(QStringLiteral("91630001"), numCuenta) + numCuenta;
        // cuenta is laid out as entity (4), office (4), control digits (2), number (10), but the
        // record wants the control digits last. Hence mid(10) goes to 47 and mid(8, 2) to 57. Each
        // value must fill its field exactly: centimos starts at 64 and its 13 digits end just
        // before the date at 77.
        return registro("20", {{15, cliente}, {27, numero}, {34, Globals::strDigitoControlDocumento(codigo + numero)},
                               {39, cuenta.mid(0, 4)}, {43, cuenta.mid(4, 4)}, {47, cuenta.mid(10)},
                               {57, cuenta.mid(8, 2)}, {59, codigo}, {63, Globals::strDigitoControlEntidad(codigo)},
                               {64, centimos}, {77, QStringLiteral("170326")}, {83, QStringLiteral("N")}});
    }
    static QString cabecera(const char* tipo)
    {
        // Both dates are 16 March 2026, one day before the due date 170326 that documento writes,
        // which is what produces the two date incidences. The account is written as entity,
        // office, number and then control digits: 9163 0001 1230000001 45.
        return registro("10", {{5, QStringLiteral("B01")}, {27, QString::fromLatin1(tipo)}, {30, QStringLiteral("160326")},
                               {36, QStringLiteral("160326")}, {46, QStringLiteral("91630001123000000145")}});
    }
    static QString pie(const char* suma, const char* docs, const char* lineas)
    {
        // The fields touch each other, so the arguments must come padded with zeros: 15 digits for
        // the sum (27 to 41), 10 for the document count (42 to 51) and 10 for the record count.
        return registro("40", {{27, QString::fromLatin1(suma)}, {42, QString::fromLatin1(docs)},
                               {52, QString::fromLatin1(lineas)}});
    }
    /// One ZVT block of two documents of two customers.
    static QStringList bloqueZVT()
    {
        // The closing record has to agree with the lines above it: 50000 + 12345 = 62345 centimos,
        // 2 documents, and 6 records counting the header and the closing record itself. Anyone who
        // adds a line here must update those totals and the tests that expect 62345.
        return {cabecera("ZVT"),
                documento(QStringLiteral("CLI1"), QStringLiteral("0000777"), QStringLiteral("0000000050000")),
                registro("25", {{15, QStringLiteral("CLI1")}, {27, QStringLiteral("Cliente Uno")}}),
                documento(QStringLiteral("CLI2"), QStringLiteral("0000778"), QStringLiteral("0000000012345"),
                          QStringLiteral("1230000002")),
                registro("25", {{15, QStringLiteral("CLI2")}, {27, QStringLiteral("Cliente Dos")}}),
                pie("000000000062345", "0000000002", "0000000006")};
    }
    QString escribir(const QStringList& lineas, const QString& nombre = QStringLiteral("envio.csb"))
    {
        // Records are located by position, so the text is encoded in Windows-1252, one byte per
        // character. In UTF-8 an accented letter would take two bytes and push the later fields
        // along.
        QByteArray bytes;
        for (const QString& l : lineas)
            bytes += CodePage::aWindows1252(l) + "\r\n";
        return carpeta.write(nombre, bytes);
    }

    /// A loaded, shown import window in `tipo` mode.
    std::unique_ptr<FrmImportacion> ventanaEn(quint8 tipo)
    {
        // Mode 0 is the full import into a remittance; mode 1 imports customers only and hides the
        // remittance and product frames. Form_Load is called by hand before the window is shown.
        auto v = std::make_unique<FrmImportacion>(tipo);
        v->Form_Load();
        v->show();
        return v;
    }
    static void clic(QWidget* w)
    {
        // The click lands near the left edge, where a radio button has its indicator. The middle
        // of a wide button can lie beyond its label, and a click there would not select it.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        QApplication::processEvents();
    }
    static QStringList contadores(FrmImportacion& v)
    {
        // The order is fixed, and the expected lists rely on it: imported, repeated and erroneous,
        // first for the ordering company, then for customers, then for documents.
        QStringList out;
        for (QLabel* l : {v.LblOrdenanteImp, v.LblOrdenanteRepetido, v.LblOrdenanteError, v.LblClientesImp,
                          v.LblClientesRepetidos, v.LblClientesErroneos, v.LblTalonesImp, v.LblTalonesRepe,
                          v.LblTalonesErroneas})
            out << l->text();
        return out;
    }
    /// Types the file and the remittance, picks Zelvarone <= and imports.
    void importarDesde(FrmImportacion& v, const QString& ruta, const QString& remesa = QStringLiteral("DESDE VENTANA"))
    {
        // Keys are added to whatever the boxes already hold, so this expects a newly opened
        // window. The click on cmdAceptar returns after the import has ended, with its boxes
        // already answered.
        QTest::keyClicks(v.TxtFichero, ruta);
        clic(v.optZelvMenor);
        QTest::keyClicks(v.txtNombreRemesa, remesa);
        // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
        // and its own checks then fail too.
        ASSERT_TRUE(v.cmdAceptar->isEnabled());
        QTest::mouseClick(v.cmdAceptar, Qt::LeftButton);
    }
    static QString documentos(const char* remesa)
    {
        // Numbers come back in ascending order with one space between them, and an empty string
        // means the remittance is absent or has no documents.
        QString out;
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT T.NumDoc FROM Talones T JOIN Remesas R ON R.IdRemesa = "
                                                         "T.IdRemesa WHERE R.Descripcion = ? ORDER BY T.NumDoc"),
                                          {QString::fromLatin1(remesa)});
        for (; !rs.Eof(); rs.MoveNext())
            out += rs.value(0).toString() + QLatin1Char(' ');
        return out.trimmed();
    }
};

// The report is compared character by character, so the space before the line break matters. The
// number is the position of the document in the file, not its document number.
const QString kDocUno = QStringLiteral("Error en el documento nº 1 - La fecha Vto. es mayor que la fecha de proceso de la "
                                       "remesa \r\n");
const QString kDocDos = QStringLiteral("Error en el documento nº 2 - La fecha Vto. es mayor que la fecha de proceso de la "
                                       "remesa \r\n");

TEST_F(FrmImportacionTest, ASendFileImportsThroughTheWindowWithItsCountersIncidencesAndErrorFile)
{
    const QString ruta = escribir(bloqueZVT());
    auto v = ventanaEn(0);
    EXPECT_FALSE(v->cmdAceptar->isEnabled());
    importarDesde(*v, ruta);

    // The header's account is not one of the bank's own (prefix 123).
    const QString esperado = QStringLiteral("** COMENZANDO LA IMPORTACIÓN **\r\n\r\n"
                                            "Error en el ordenante nº 1 - Cuenta Incorrecta\r\n")
                             + kDocUno + kDocDos
                             + QStringLiteral("\r\n\r\n** IMPORTACIÓN FINALIZADA **\r\n");
    // Here the report keeps its CR LF pairs, whereas the text box returns plain line feeds, so the
    // CRs are taken out of the expected text for the next comparison.
    EXPECT_EQ(v->incidencias(), esperado);
    EXPECT_EQ(v->txtIncidencias->toPlainText(), QString(esperado).remove(QLatin1Char('\r')));
    // An incidence does not stop a document from being stored: both count as imported and as
    // erroneous (2, 0, 2). The ordering company counts only as erroneous (0, 0, 1).
    EXPECT_EQ(contadores(*v), (QStringList{"0", "0", "1", "2", "0", "0", "2", "0", "2"}));
    EXPECT_EQ(documentos("DESDE VENTANA"), QStringLiteral("0000777 0000778"));
    EXPECT_EQ(uno("SELECT Importe FROM Remesas WHERE Descripcion = 'DESDE VENTANA'"), 62345);
    // The error file holds the report in Windows-1252 with one more line break at its end. It
    // takes the name of the imported file with the extension err, in the same folder.
    EXPECT_EQ(leer(carpeta.file(QStringLiteral("envio.err"))), CodePage::aWindows1252(esperado + QStringLiteral("\r\n")));
    EXPECT_TRUE(v->cmdAceptar->isEnabled() && v->cmdPreview->isEnabled() && v->CmdSalir->isEnabled());

    // Editing the path again replaces the report and zeroes every counter.
    QTest::keyClick(v->TxtFichero, Qt::Key_Backspace);
    EXPECT_EQ(v->incidencias(), QStringLiteral("Incidencias"));
    EXPECT_EQ(contadores(*v), QStringList(9, QStringLiteral("0")));
}

TEST_F(FrmImportacionTest, TheExistingRemittanceQuestionAnsweredBothWays)
{
    for (const int respuesta : {vb::vbNo, vb::vbYes}) {
        SCOPED_TRACE(respuesta == vb::vbYes ? "Yes" : "No");
        // Both answers run against the same database, so the second pass must start without the
        // rows of the first. Customers are not cleared, and CLI1 and CLI2 already exist by then,
        // which is why this test does not look at the counters.
        sql("DELETE FROM Talones");
        sql("DELETE FROM Remesas WHERE IdRemesa <> 1");
        sql("DELETE FROM LogImportaciones");
        remesa(50, QStringLiteral("DESDE VENTANA"), QStringLiteral("ZVT"));
        talon({.id = 900, .remesa = 50, .numDoc = QStringLiteral("0000001"), .centimos = 700});
        // The stored total matches the one existing document, so that No can be checked as an
        // addition: 700 + 62345 = 63045. With Yes the old 700 must vanish along with its document.
        sql("UPDATE Remesas SET Importe = 700 WHERE IdRemesa = 50");
        sql("INSERT INTO LogImportaciones (IdTalon, Orden, IdRemesa, Descripcion, FechaImportacion, Posicion) "
            "VALUES (900, 1, 50, 'anterior', '2026-03-01', 1)");
        const QString ruta = escribir(bloqueZVT());
        auto v = ventanaEn(0);
        MsgBox::nextAnswer(respuesta);
        importarDesde(*v, ruta);
        const MsgBox::Shown& pregunta = MsgBox::shown().last();
        EXPECT_EQ(pregunta.text, QStringLiteral("La remesa elegida ya existe.\r\n¿Desea eliminar sus Documentos actuales?"));
        EXPECT_EQ(pregunta.title, QStringLiteral("Importación"));
        EXPECT_EQ(pregunta.icon, vb::vbQuestion);
        EXPECT_EQ(pregunta.buttons, (QList<int>{vb::vbYes, vb::vbNo}));
        // Either answer reuses remittance 50; no second one with the same description may appear.
        EXPECT_EQ(uno("SELECT COUNT(*) FROM Remesas WHERE Descripcion = 'DESDE VENTANA'"), 1);
        if (respuesta == vb::vbYes) {
            EXPECT_EQ(documentos("DESDE VENTANA"), QStringLiteral("0000777 0000778"));
            EXPECT_EQ(uno("SELECT COUNT(*) FROM LogImportaciones WHERE Descripcion = 'anterior'"), 0);
            EXPECT_EQ(uno("SELECT Importe FROM Remesas WHERE IdRemesa = 50"), 62345);
        } else {
            // No keeps the old document and its log entry and adds the two new ones beside them.
            EXPECT_EQ(documentos("DESDE VENTANA"), QStringLiteral("0000001 0000777 0000778"));
            EXPECT_EQ(uno("SELECT COUNT(*) FROM LogImportaciones WHERE Descripcion = 'anterior'"), 1);
            EXPECT_EQ(uno("SELECT Importe FROM Remesas WHERE IdRemesa = 50"), 700 + 62345);
        }
    }
}

TEST_F(FrmImportacionTest, AFailureHalfWayLeavesTheDatabaseAsItWasAndReportsNoSuccess)
{
    remesa(50, QStringLiteral("DESDE VENTANA"), QStringLiteral("ZVT"));
    talon({.id = 900, .remesa = 50, .numDoc = QStringLiteral("0000001"), .centimos = 700});
    sql("UPDATE Remesas SET Importe = 700 WHERE IdRemesa = 50");
    // The second document cannot be stored.
    sql("CREATE TRIGGER falla BEFORE INSERT ON Talones WHEN NEW.NumDoc = '0000778' "
        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    // Counted before the run, because customers stored ahead of the failure must be rolled back as
    // well.
    const qint64 clientes = uno("SELECT COUNT(*) FROM Clientes");
    const QString ruta = escribir(bloqueZVT());
    auto v = ventanaEn(0);
    // Two boxes appear in this run, and the answers are used in the order queued: first the
    // question about the existing remittance, then the error.
    MsgBox::nextAnswer(vb::vbYes); // empty it first
    MsgBox::nextAnswer(vb::vbOK);
    importarDesde(*v, ruta);

    const MsgBox::Shown& error = MsgBox::shown().last();
    EXPECT_TRUE(error.text.startsWith(QStringLiteral("Error "))) << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("disco lleno"))) << error.text.toStdString();
    EXPECT_EQ(error.buttons, QList<int>{vb::vbOK});
    // The emptying and what was stored before the failure are undone.
    EXPECT_EQ(documentos("DESDE VENTANA"), QStringLiteral("0000001"));
    EXPECT_EQ(uno("SELECT Importe FROM Remesas WHERE IdRemesa = 50"), 700);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Clientes"), clientes);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM LogImportaciones"), 0);
    // Neither the counters nor the text say anything was imported; no error file.
    EXPECT_EQ(contadores(*v), QStringList(9, QStringLiteral("0")));
    EXPECT_TRUE(v->incidencias().endsWith(QStringLiteral("\r\n\r\n") + LoadResString(11495) + QStringLiteral("\r\n")));
    EXPECT_FALSE(v->incidencias().contains(QStringLiteral("FINALIZADA")));
    EXPECT_FALSE(QFile::exists(carpeta.file(QStringLiteral("envio.err"))));
    EXPECT_TRUE(v->cmdAceptar->isEnabled() && v->CmdSalir->isEnabled());
}

TEST_F(FrmImportacionTest, TheWindowsChecksBeforeImporting)
{
    auto v = ventanaEn(0);
    // A name of blanks does not enable the buttons.
    QTest::keyClicks(v->TxtFichero, carpeta.file(QStringLiteral("no-existe.csb")));
    // Later keys are added after these blanks, so the name ends up as three blanks and an X, the
    // value that the last query looks for.
    QTest::keyClicks(v->txtNombreRemesa, QStringLiteral("   "));
    EXPECT_FALSE(v->cmdAceptar->isEnabled());
    QTest::keyClicks(v->txtNombreRemesa, QStringLiteral("X"));
    EXPECT_TRUE(v->cmdAceptar->isEnabled() && v->cmdPreview->isEnabled());
    // A missing file: a box on Import, nothing at all on Preview.
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(MsgBox::shown().last().text,
              QStringLiteral("No se importará porque el fichero no se ha encontrado en la ubicación indicada"));
    EXPECT_EQ(MsgBox::shown().last().title, LoadResString(11069));
    // The box shown by Import is already in the list, so Preview is judged by the counts not
    // growing rather than by their being zero.
    const auto vistos = MsgBox::shown().size();
    const int abiertas = Ventanas::aperturas();
    QTest::mouseClick(v->cmdPreview, Qt::LeftButton);
    EXPECT_EQ(MsgBox::shown().size(), vistos);
    EXPECT_EQ(Ventanas::aperturas(), abiertas);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Remesas WHERE Descripcion = '   X'"), 0);
}

TEST_F(FrmImportacionTest, ChoosingARemittanceInTheListWritesItsDescription)
{
    remesa(50, QStringLiteral("REMESA ELEGIDA"), QStringLiteral("ZVT"));
    remesa(51, QStringLiteral("OTRO TIPO"), QStringLiteral("OET"));
    auto v = ventanaEn(0);
    // The kind has to be chosen before the search, since the list shows only remittances of that
    // kind: ZVT gives one row and the OET remittance stays out.
    clic(v->optZelvMenor);
    QTest::mouseClick(v->cmdBuscarRemesa, Qt::LeftButton);
    EXPECT_TRUE(v->SprRemesas->isVisible());
    EXPECT_FALSE(v->txtIncidencias->isVisible());
    ASSERT_EQ(v->SprRemesas->MaxRows(), 1);
    v->SprRemesas->SetActiveCell(2, 1);
    QTest::mouseClick(v->cmdAddRemesa, Qt::LeftButton);
    EXPECT_EQ(v->txtNombreRemesa->text(), QStringLiteral("REMESA ELEGIDA"));
    EXPECT_FALSE(v->SprRemesas->isVisible());
    EXPECT_TRUE(v->txtIncidencias->isVisible());
}

TEST_F(FrmImportacionTest, ThePreviewShowsTheBlocksOfTheChosenKind)
{
    QStringList lineas = bloqueZVT();
    // A second block of another kind, with totals of its own: 100 centimos, 1 document and 5
    // records, the record 30 included.
    lineas << cabecera("OET")
           << documento(QStringLiteral("C-3"), QStringLiteral("0000900"), QStringLiteral("0000000000100"),
                         QStringLiteral("1230000003"))
           << registro("25", {{15, QStringLiteral("C-3")}, {27, QStringLiteral("Con guion")}})
           << registro("30", {{27, QStringLiteral("FACT")}}) << pie("000000000000100", "0000000001", "0000000005");
    const QString ruta = escribir(lineas);
    const struct {
        const char* nombre;
        QString tipo;
        bool clientes;
        QStringList nodos;
        int filas;
    } casos[] = {
        {"history window", QString(), false, {"RZVT1", "ROET2"}, 3},
        {"send-file mode, type OET", QStringLiteral("OET"), false, {"R1"}, 1},
        {"customer mode", QStringLiteral("OET"), true, {"R1", "R2"}, 3},
    };
    // With no type given, both blocks appear and the node names carry their type. With OET only
    // that block is left, numbered from 1. In customer mode the type does not filter, so both
    // blocks and their 3 rows come back.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        FrmDetalleHistorico vista;
        ASSERT_TRUE(CExportImport(static_cast<ControlesImportacion*>(nullptr))
                        .Importacion_global(ruta, QString(), c.tipo, &vista, true, c.clientes));
        QStringList nodos;
        for (int i = 1; i <= vista.trwRemesas->Count(); ++i)
            nodos << vista.trwRemesas->NodeAt(i)->text(0);
        EXPECT_EQ(nodos, c.nodos);
        EXPECT_EQ(vista.sprTalones->MaxRows(), c.filas);
        // The first node is shown: its company data and its rows alone.
        EXPECT_EQ(vista.LblOrdenante->text(), QStringLiteral("B01"));
        // The header holds 91630001123000000145; the control digits 45 come last there but are
        // shown before the account number.
        EXPECT_EQ(vista.LblcccOrdenante->text(), QStringLiteral("9163.0001.45.1230000001"));
        EXPECT_EQ(vista.LblFechaGeneracion->text(), QStringLiteral("16/03/2026"));
    }
    FrmDetalleHistorico vista;
    CExportImport(static_cast<ControlesImportacion*>(nullptr)).Importacion_global(ruta, QString(), QString(), &vista, true);
    const fpSpread& g = *vista.sprTalones;
    EXPECT_EQ(g.GetText(1, 1), QStringLiteral("0000777"));
    EXPECT_EQ(g.GetText(2, 1).trimmed(), QStringLiteral("Cliente Uno"));
    EXPECT_EQ(g.GetText(3, 2), QStringLiteral("9163.0001.")
                                   + Globals::strDigitosControl(QStringLiteral("91630001"), QStringLiteral("1230000002"))
                                   + QStringLiteral(".1230000002"));
    // Column 5 names the node a row belongs to, so row 3 is the one from the OET block.
    EXPECT_EQ(g.GetText(5, 3), QStringLiteral("ROET2"));
    // A customer code with a dash never gets its name.
    EXPECT_EQ(g.GetText(2, 3), QString());
    // isRowHidden counts rows from 0 while GetText counts them from 1: index 0 is row 1 of the
    // selected node, index 2 is row 3 of the other. Hidden rows still count in MaxRows.
    EXPECT_FALSE(g.isRowHidden(0));
    EXPECT_TRUE(g.isRowHidden(2));
    // Nothing stored.
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Talones"), 0);
}

TEST_F(FrmImportacionTest, TheHistoryWindowPreviewsASentFileThroughTheInstalledHook)
{
    VentanasExchange::instalar();
    ASSERT_TRUE(FrmHistorico::hayVistaPrevia());
    const QString ruta = escribir(bloqueZVT(), QStringLiteral("hist.csb"));
    remesa(10, QStringLiteral("ENVIADA"), QStringLiteral("ZVT"));
    // The history entry stores the full path of the sent file as its description, and that path is
    // what the preview opens.
    sql("INSERT INTO Historicos (IdHistorico, FechaGeneracion, Descripcion) VALUES (1, '2026-03-16', ?)", {ruta});
    sql("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (10, 1)");
    FrmHistorico historico(10);
    QStringList nodos;
    int filas = 0;
    // Nodes and row count are copied out while the dialog is open, because the test holds no
    // reference to it once AbrirArchivo returns.
    Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), [&](QDialog& d) {
        auto& v = static_cast<FrmDetalleHistorico&>(d);
        for (int i = 1; i <= v.trwRemesas->Count(); ++i)
            nodos << v.trwRemesas->NodeAt(i)->text(0);
        filas = v.sprTalones->MaxRows();
        return int(QDialog::Accepted);
    });
    historico.AbrirArchivo(1);
    EXPECT_EQ(nodos, QStringList{QStringLiteral("RZVT1")});
    EXPECT_EQ(filas, 2);
    // A history copy that is gone: the two lines, and no window.
    QFile::remove(ruta);
    MsgBox::nextAnswer(vb::vbOK);
    historico.AbrirArchivo(1);
    EXPECT_EQ(MsgBox::shown().last().text, LoadResString(11261) + QStringLiteral("\r\n") + LoadResString(11262));
}

TEST_F(FrmImportacionTest, ThePreviewButtonOpensTheFileInThePreviewWindow)
{
    const QString ruta = escribir(bloqueZVT());
    auto v = ventanaEn(0);
    // Preview needs the same fields as Import, so a remittance name is typed although nothing will
    // be stored under it.
    QTest::keyClicks(v->TxtFichero, ruta);
    QTest::keyClicks(v->txtNombreRemesa, QStringLiteral("X"));
    clic(v->optZelvMenor);
    QString archivo;
    int filas = 0;
    Ventanas::alAbrir(QStringLiteral("FrmDetalleHistorico"), [&](QDialog& d) {
        auto& vista = static_cast<FrmDetalleHistorico&>(d);
        archivo = vista.txtArchivo->text();
        filas = vista.sprTalones->MaxRows();
        Capturas::guardar(&vista, QStringLiteral("FrmDetalleHistorico_Importacion"));
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(v->cmdPreview, Qt::LeftButton);
    EXPECT_EQ(archivo, ruta);
    EXPECT_EQ(filas, 2);
    EXPECT_EQ(v->incidencias(), QStringLiteral("Incidencias"));
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Talones"), 0);
}

TEST_F(FrmImportacionTest, TheCustomersOnlyImportChecksTotalsAndKeepsTheLastCustomer)
{
    QStringList lineas = bloqueZVT();
    // Index 5 is the closing record of the first block. It declares 9 records where there are 6,
    // which adds one line to the report but does not stop the import.
    lineas[5] = pie("000000000062345", "0000000002", "0000000009"); // wrong record count
    // The document names CLI1 while the record 25 after it names CLI3. Customers are taken from
    // record 25, so three are counted and CLI1 is not reported as repeated.
    lineas << cabecera("ZVT")
           << documento(QStringLiteral("CLI1"), QStringLiteral("0000779"), QStringLiteral("0000000000100"),
                         QStringLiteral("1230000003"))
           << registro("25", {{15, QStringLiteral("CLI3")}, {27, QStringLiteral("Cliente Tres")}});
    // No record 40 at the end: the last customer is kept all the same.
    const QString ruta = escribir(lineas, QStringLiteral("clientes.csb"));
    auto v = ventanaEn(1);
    EXPECT_TRUE(v->FraRemesa->isHidden());
    EXPECT_TRUE(v->FraProducto->isHidden());
    EXPECT_TRUE(v->LblTalonesImp->isHidden() && v->LblOrdenanteImp->isHidden());
    EXPECT_FALSE(v->LblClientesImp->isHidden());
    QTest::keyClicks(v->TxtFichero, ruta);
    ASSERT_TRUE(v->cmdAceptar->isEnabled());
    QTest::mouseClick(v->cmdAceptar, Qt::LeftButton);

    // Only the total is reported: the account and date incidences that the full import gives for
    // the same block do not appear in this mode.
    const QString esperado = QStringLiteral("** COMENZANDO LA IMPORTACIÓN **\r\n\r\n") + LoadResString(10740)
                             + QStringLiteral("\r\n\r\n\r\n** IMPORTACIÓN FINALIZADA **\r\n");
    EXPECT_EQ(v->incidencias(), esperado);
    EXPECT_EQ(v->LblClientesImp->text(), QStringLiteral("3"));
    EXPECT_EQ(v->LblClientesRepetidos->text(), QStringLiteral("0"));
    EXPECT_EQ(v->LblClientesErroneos->text(), QStringLiteral("0"));
    EXPECT_EQ(texto("SELECT group_concat(IdCliente || ':' || Nombre, ' ') FROM (SELECT * FROM Clientes "
                    "WHERE IdCliente LIKE 'CLI%' ORDER BY IdCliente)"),
              QStringLiteral("CLI1:Cliente Uno CLI2:Cliente Dos CLI3:Cliente Tres"));
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Talones"), 0);
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Remesas WHERE IdRemesa <> 1"), 0);
    EXPECT_EQ(leer(carpeta.file(QStringLiteral("clientes.err"))),
              CodePage::aWindows1252(esperado + QStringLiteral("\r\n")));
}

TEST_F(FrmImportacionTest, AFailedCustomersOnlyImportKeepsNoCustomerAndReportsNoSuccess)
{
    // CLI1 comes first in the file and is stored before CLI2 fails, so finding no CLI customer at
    // all afterwards proves the rollback.
    sql("CREATE TRIGGER falla BEFORE INSERT ON Clientes WHEN NEW.IdCliente = 'CLI2' "
        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    const QString ruta = escribir(bloqueZVT(), QStringLiteral("clientes.csb"));
    auto v = ventanaEn(1);
    QTest::keyClicks(v->TxtFichero, ruta);
    // One answer is enough, as this mode has no remittance and so no question about an existing
    // one.
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(v->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shown().last().text.contains(QStringLiteral("disco lleno")));
    EXPECT_EQ(uno("SELECT COUNT(*) FROM Clientes WHERE IdCliente LIKE 'CLI%'"), 0);
    EXPECT_EQ(contadores(*v), QStringList(9, QStringLiteral("0")));
    EXPECT_TRUE(v->incidencias().endsWith(LoadResString(11495) + QStringLiteral("\r\n")));
    EXPECT_FALSE(QFile::exists(carpeta.file(QStringLiteral("clientes.err"))));
    EXPECT_TRUE(v->cmdAceptar->isEnabled());
}

TEST_F(FrmImportacionTest, CapturaImportacion)
{
    // Captures the full import window after a finished run, with report and counters filled, and
    // the customers-only window as it looks just after loading.
    const QString ruta = escribir(bloqueZVT());
    auto v = ventanaEn(0);
    importarDesde(*v, ruta);
    Capturas::guardar(v.get(), QStringLiteral("FrmImportacion"));
    auto c = ventanaEn(1);
    Capturas::guardar(c.get(), QStringLiteral("FrmImportacion_Clientes"));
}

} // namespace
