/*
 * Checks the import-log viewer against a small database in which two companies share days and run
 * numbers. SetUp fills the tables, abrir() shows the window, and siguiente() picks a day or a run
 * by keyboard, which in turn refills the run list and the grid. The tests then read the grid, the
 * printed text, the recorded message boxes or the table itself. The rule that runs through them is
 * that a run is identified by day and number but may hold lines of both companies, and only those
 * of the current company may be shown, printed or deleted.
 */
#include "InformesFixture.h"

#include "AyudasSpread.h"
#include "CLogCtrl.h"
#include "FrmConsultaLog.h"
#include "MsgBox.h"
#include "fpSpread.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

namespace {

/// The import log of two companies: runs of one day, the same run number
/// drawn by both companies, a day of the other company alone, a line whose
/// document was deleted.
class ConsultaLogTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        // Fixes the clock because the report prints the current day, expected below as "Fecha:
        // 12/12/2026".
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Globals::ReiniciarOrdenSpread();
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA')"));
        remesa(10, QStringLiteral("IMPORTADA A"), QStringLiteral("ZVT"));
        remesa(11, QStringLiteral("IMPORTADA B"), QStringLiteral("OET"));
        // Remittance 20 belongs to company B99, while 10 and 11 belong to the current one. A log
        // line has no company of its own and gets it through its remittance.
        remesa(20, QStringLiteral("DE OTRA EMPRESA"), QStringLiteral("ZVT"), 0, QStringLiteral("B99"));
        cliente(QStringLiteral("C1"), QStringLiteral("CLIENTE UNO"));
        cuenta(1, QStringLiteral("C1"), QStringLiteral("00491500051234567890"));
        // An account of a single blank, to exercise the path where the text is not 20 digits long
        // and so is not split into groups.
        cuenta(2, QStringLiteral("C1"), QStringLiteral(" "));
        // Amounts are stored in cents: 123456 is shown as 1.234,56 and the 700 of document 102 as
        // 7,00.
        talon(100, 10, 1, 123456, 1, QString(), QStringLiteral("4200"), QStringLiteral("2026-04-01"));
        talon(101, 10, 1, 0);
        // The document is created with 0 and then set to NULL, so that a missing amount is tested
        // and not a zero one.
        sql(QStringLiteral("UPDATE Talones SET Importe = NULL WHERE IdTalon = 101"));
        talon(102, 11, 1, 700, 2, QString(), QStringLiteral("4200"), QStringLiteral("2026-05-02"));
        talon(200, 20, 1, 4242, 1);
        // Positions 0, 1 and 2 of this run are listed as 2, 0, 1: the viewer does not follow
        // Posicion.
        log(QStringLiteral("2026-03-15"), 1, 0, 10, 100, QStringLiteral("Cuenta corregida"));
        log(QStringLiteral("2026-03-15"), 1, 1, 11, 102, QStringLiteral("Fecha vencimiento"));
        log(QStringLiteral("2026-03-15"), 1, 2, 10, 101, QStringLiteral("Sin cuenta"));
        // No document 999 exists, so the run has four stored lines but three visible ones.
        log(QStringLiteral("2026-03-15"), 1, 3, 10, 999, QStringLiteral("Documento borrado"));
        // Run 2 of this day has one line of each company, which makes it the case for filtering
        // and for partial deletion.
        log(QStringLiteral("2026-03-15"), 2, 0, 11, 102, QStringLiteral("Segunda importación"));
        log(QStringLiteral("2026-03-15"), 2, 1, 20, 200, QStringLiteral("De la otra empresa"));
        log(QStringLiteral("2026-03-16"), 1, 0, 20, 200, QStringLiteral("Solo la otra"));
        // The only run of its day carries number 3, so a list that renumbered runs from 1 would be
        // noticed.
        log(QStringLiteral("2026-03-17"), 3, 0, 10, 100, QStringLiteral("Tercera"));
    }

    static void log(const QString& dia, int orden, int posicion, qint64 remesa, qint64 talon, const QString& texto)
    {
        sql(QStringLiteral("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion, IdRemesa, IdTalon, "
                           "Descripcion) VALUES (?, ?, ?, ?, ?, ?)"),
            {dia, orden, posicion, remesa, talon, texto});
    }
    // Reads the table directly and for both companies, so a test can see the lines the window
    // hides.
    static QStringList lineasLog(const QString& dia, int orden)
    {
        QStringList out;
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM LogImportaciones WHERE "
                                                         "FechaImportacion = ? AND Orden = ? ORDER BY Posicion"),
                                          {dia, orden});
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(0).toString();
        return out;
    }
    static QStringList elementos(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static QStringList fila(const fpSpread* g, int r)
    {
        // Grid columns count from 1, and row 0 holds the headers; data rows start at 1.
        QStringList out;
        for (int c = 1; c <= 6; ++c)
            out << g->GetText(c, r);
        return out;
    }
    /// Chooses the next item of a combo with the keyboard, as a user does.
    static void siguiente(QComboBox* c)
    {
        c->setFocus();
        // A key press goes through the combo's user-interaction path, which setting the index from
        // code would not do in full. With nothing selected, the first Down chooses item 0.
        QTest::keyClick(c, Qt::Key_Down);
        QApplication::processEvents();
    }
    FrmConsultaLog& abrir()
    {
        // The new window is built before the old one is released. The returned reference is valid
        // until w is reset or assigned again.
        w = std::make_unique<FrmConsultaLog>();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    void TearDown() override
    {
        // The window is destroyed while the base fixture, with the database it reads, is still in
        // place.
        w.reset();
        InformesTest::TearDown();
    }
    std::unique_ptr<FrmConsultaLog> w;
};

TEST_F(ConsultaLogTest, LasLineasDeUnaEjecucionConLaCuentaConGuiones)
{
    // Asks the query class directly, without a window. The day is passed as dd/mm/yyyy although
    // the table stores it as 2026-03-15.
    const std::vector<CLogCtrl::Linea> l = CLogCtrl().lineas(QStringLiteral("15/03/2026"), 1);
    ASSERT_EQ(l.size(), 3u); // the line of a deleted document is not listed
    // No customer account: empty code, account and date; no amount: 0,00.
    EXPECT_EQ(l[0], (CLogCtrl::Linea{"IMPORTADA A", "", "", "", "0,00", "Sin cuenta"}));
    // Twenty digits are split 4-4-2-10, so 00491500051234567890 becomes 0049-1500-05-1234567890.
    EXPECT_EQ(l[1], (CLogCtrl::Linea{"IMPORTADA A", "C1", "0049-1500-05-1234567890", "01/04/2026", "1.234,56",
                                     "Cuenta corregida"}));
    // An account of another length is shown as stored.
    EXPECT_EQ(l[2], (CLogCtrl::Linea{"IMPORTADA B", "C1", " ", "02/05/2026", "7,00", "Fecha vencimiento"}));
    // Nineteen digits, one short of a full account, so the text comes back unchanged.
    EXPECT_EQ(CLogCtrl::cuentaGuiones(QStringLiteral("2100000145000000000")), QStringLiteral("2100000145000000000"));
}

TEST_F(ConsultaLogTest, ElegirUnDiaMuestraSuPrimeraEjecucionSoloDeLaEmpresa)
{
    FrmConsultaLog& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Consulta Log Importaciones"));
    // The other company's day is not offered; no day is chosen yet.
    EXPECT_EQ(elementos(v.cboFecha), (QStringList{"15/03/2026", "17/03/2026"}));
    EXPECT_EQ(v.cboFecha->currentIndex(), -1);
    EXPECT_EQ(v.cboOrden->count(), 0);
    EXPECT_EQ(v.sprImporLog->MaxRows(), 0);
    EXPECT_FALSE(v.cmdEliminar->isEnabled());
    EXPECT_FALSE(v.cmdImprimir->isEnabled());
    const QStringList cabeceras{"Remesa", "Clave Cliente", "Cuenta Cliente", "Fecha Vto.", "Importe", "Descripción"};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(v.sprImporLog->GetText(c, 0), cabeceras[c - 1]);

    // One key press chooses the day, and the window goes on by itself to list its runs, select the
    // first and fill the grid.
    siguiente(v.cboFecha);
    EXPECT_EQ(v.cboFecha->currentText(), QStringLiteral("15/03/2026"));
    EXPECT_EQ(elementos(v.cboOrden), (QStringList{"1", "2"}));
    EXPECT_EQ(v.cboOrden->currentText(), QStringLiteral("1"));
    ASSERT_EQ(v.sprImporLog->MaxRows(), 3);
    // Row 2, because the line without an account is listed first, as in the direct query above.
    EXPECT_EQ(fila(v.sprImporLog, 2).mid(0, 3), (QStringList{"IMPORTADA A", "C1", "0049-1500-05-1234567890"}));
    EXPECT_EQ(v.sprImporLog->GetText(6, 3), QStringLiteral("Fecha vencimiento"));
    EXPECT_TRUE(v.cmdEliminar->isEnabled());
    EXPECT_TRUE(v.cmdImprimir->isEnabled());

    // Run 2 was drawn by both companies: only this company's line.
    siguiente(v.cboOrden);
    ASSERT_EQ(v.sprImporLog->MaxRows(), 1);
    EXPECT_EQ(v.sprImporLog->GetText(6, 1), QStringLiteral("Segunda importación"));

    // The next day: its only run at once.
    siguiente(v.cboFecha);
    // The run keeps its stored number 3, and the grid is filled without choosing it.
    EXPECT_EQ(elementos(v.cboOrden), QStringList{"3"});
    ASSERT_EQ(v.sprImporLog->MaxRows(), 1);
    EXPECT_EQ(v.sprImporLog->GetText(6, 1), QStringLiteral("Tercera"));
}

TEST_F(ConsultaLogTest, UnaEmpresaSinLogNoOfreceNada)
{
    // The lines of remittance 20 remain, so the log table is not empty; it merely holds nothing
    // for this company.
    sql(QStringLiteral("DELETE FROM LogImportaciones WHERE IdRemesa IN (10, 11)"));
    FrmConsultaLog& v = abrir();
    EXPECT_EQ(v.cboFecha->count(), 0);
    // Both buttons are disabled without a run, so the clicks must have no effect.
    QTest::mouseClick(v.cmdImprimir, Qt::LeftButton);
    QTest::mouseClick(v.cmdEliminar, Qt::LeftButton);
    EXPECT_EQ(v.sprImporLog->MaxRows(), 0);
    EXPECT_FALSE(v.cmdImprimir->isEnabled());
}

TEST_F(ConsultaLogTest, UnaCabeceraOrdenaLasLineas)
{
    FrmConsultaLog& v = abrir();
    siguiente(v.cboFecha);
    QHeaderView* cabecera = v.sprImporLog->horizontalHeader();
    // Header sections count from 0, so section 5 is grid column 6. The 10 pixels keep the click
    // away from the section's edge, where it could start a resize.
    const QPoint descripcion(cabecera->sectionViewportPosition(5) + 10, cabecera->height() / 2);
    // The header is a scroll area, so the click has to be sent to its viewport to reach a section.
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, descripcion);
    EXPECT_EQ(v.sprImporLog->GetText(6, 0), QStringLiteral("Descripción - ASC"));
    EXPECT_EQ(v.sprImporLog->GetText(6, 1), QStringLiteral("Cuenta corregida"));
    EXPECT_EQ(v.sprImporLog->GetText(6, 3), QStringLiteral("Sin cuenta"));
    // A second click on the same header reverses the order, and the suffix in the header text
    // follows.
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, descripcion);
    EXPECT_EQ(v.sprImporLog->GetText(6, 0), QStringLiteral("Descripción - DESC"));
    EXPECT_EQ(v.sprImporLog->GetText(6, 1), QStringLiteral("Sin cuenta"));
}

TEST_F(ConsultaLogTest, LaFechaVtoOrdenaComoFecha)
{
    // As text "05/12/2026" would come before "15/02/2026".
    sql(QStringLiteral("UPDATE Talones SET FecVto = '2026-12-05' WHERE IdTalon = 100"));
    // Document 102 gets the earlier date and 100 the later one. Comparing their displayed texts
    // would reverse the two, since "05" sorts before "15".
    sql(QStringLiteral("UPDATE Talones SET FecVto = '2026-02-15' WHERE IdTalon = 102"));
    FrmConsultaLog& v = abrir();
    siguiente(v.cboFecha);
    ASSERT_EQ(v.sprImporLog->MaxRows(), 3);
    QHeaderView* cabecera = v.sprImporLog->horizontalHeader();
    // Section 3 is grid column 4, the due date.
    const QPoint fecha(cabecera->sectionViewportPosition(3) + 10, cabecera->height() / 2);
    const auto fechas = [&] {
        QStringList f;
        for (int r = 1; r <= v.sprImporLog->MaxRows(); ++r)
            f << v.sprImporLog->GetText(4, r);
        return f;
    };
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, fecha);
    EXPECT_EQ(v.sprImporLog->GetText(4, 0), QStringLiteral("Fecha Vto. - ASC"));
    // A line without a due date sorts before all dates when ascending, and after them when
    // descending.
    EXPECT_EQ(fechas(), (QStringList{"", "15/02/2026", "05/12/2026"}));
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, fecha);
    EXPECT_EQ(fechas(), (QStringList{"05/12/2026", "15/02/2026", ""}));
    // The dates still read as the run's format.
    EXPECT_EQ(v.sprImporLog->GetText(6, 1), QStringLiteral("Cuenta corregida"));
}

TEST_F(ConsultaLogTest, ImprimirUnaEjecucionListaSusLineasDeLaEmpresa)
{
    FrmConsultaLog& v = abrir();
    siguiente(v.cboFecha);
    const QString t = imprimir([&] { QTest::mouseClick(v.cmdImprimir, Qt::LeftButton); },
                               QStringLiteral("InfLogImportaciones"));
    EXPECT_EQ(titulo, QStringLiteral("Talvenor : Informe de LogImportaciones"));
    // Whole rows are compared on the text from plano(), in which the columns are one space apart.
    const QString p = plano(t);
    for (const char* c : {"Talvenor : Informe de LogImportaciones", "Fecha: 12/12/2026", "Página: 1 de 1",
                          "Fecha Log: 15/03/2026", "Orden: 1",
                          "Remesa Clave Cliente Cuenta Cliente Fecha Vto. Importe Descripción del Error"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(c))) << c << "\n" << p.toStdString();
    // The viewer's order; "-" for a missing account or due date, and for an
    // account of another length.
    const QStringList lineas = p.split(QLatin1Char('\n')).filter(QStringLiteral("IMPORTADA"));
    // The report joins account groups with dots where the grid uses dashes. The first line prints
    // nothing for the missing amount, which the grid shows as 0,00.
    EXPECT_EQ(lineas, (QStringList{"IMPORTADA A - - Sin cuenta",
                                   "IMPORTADA A C1 0049.1500.05.1234567890 01/04/2026 1.234,56 Cuenta corregida",
                                   "IMPORTADA B C1 - 02/05/2026 7,00 Fecha vencimiento"}));
    EXPECT_FALSE(t.contains(QStringLiteral("Documento borrado")));

    // The run both companies drew: the other company's line is not printed.
    siguiente(v.cboOrden);
    const QString dos = imprimir([&] { QTest::mouseClick(v.cmdImprimir, Qt::LeftButton); });
    EXPECT_TRUE(dos.contains(QStringLiteral("Segunda importación")));
    EXPECT_TRUE(plano(dos).contains(QStringLiteral("Orden: 2")));
    EXPECT_FALSE(dos.contains(QStringLiteral("De la otra empresa")));
    EXPECT_FALSE(dos.contains(QStringLiteral("DE OTRA EMPRESA")));
}

TEST_F(ConsultaLogTest, BorrarUnaEjecucionPreguntaYSoloBorraLaDeLaEmpresa)
{
    FrmConsultaLog& v = abrir();
    siguiente(v.cboFecha);
    siguiente(v.cboOrden);
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    MsgBox::nextAnswer(vb::vbNo);
    QTest::mouseClick(v.cmdEliminar, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shown().size(), 1);
    const MsgBox::Shown pregunta = MsgBox::shown()[0];
    EXPECT_EQ(pregunta.text,
              QStringLiteral("¿Estás seguro de querer eliminar el Log con fecha 15/03/2026 y orden de importación 2?"));
    EXPECT_EQ(pregunta.title, QStringLiteral("Consulta Log Importaciones"));
    EXPECT_EQ(pregunta.icon, vb::vbQuestion);
    EXPECT_EQ(pregunta.buttons, (QList<int>{vb::vbYes, vb::vbNo}));
    // "No" is the default button, so confirming by habit deletes nothing.
    EXPECT_EQ(pregunta.defaultButton, vb::vbNo);
    // After "No" both companies' lines are still stored and the grid keeps showing the run.
    EXPECT_EQ(lineasLog(QStringLiteral("2026-03-15"), 2).size(), 2);
    EXPECT_EQ(v.sprImporLog->MaxRows(), 1);

    MsgBox::nextAnswer(vb::vbYes);
    QTest::mouseClick(v.cmdEliminar, Qt::LeftButton);
    // After "Yes" the run survives with the other company's line only. Run 1 keeps all four lines,
    // the one of the deleted document included.
    EXPECT_EQ(lineasLog(QStringLiteral("2026-03-15"), 2), QStringList{"De la otra empresa"});
    EXPECT_EQ(lineasLog(QStringLiteral("2026-03-15"), 1).size(), 4);
    // The day is still offered because run 1 remains, but the window returns to its opening state
    // with nothing chosen.
    EXPECT_EQ(elementos(v.cboFecha), (QStringList{"15/03/2026", "17/03/2026"}));
    EXPECT_EQ(v.cboFecha->currentIndex(), -1);
    EXPECT_EQ(v.cboOrden->count(), 0);
    EXPECT_EQ(v.sprImporLog->MaxRows(), 0);
    EXPECT_FALSE(v.cmdEliminar->isEnabled());
    EXPECT_FALSE(v.cmdImprimir->isEnabled());
    // Documents and remittances stay.
    EXPECT_EQ(gdbDatos->consulta(QStringLiteral("SELECT count(*) FROM Talones WHERE IdTalon = 102")).value(0), 1);

    // A day whose only run goes is no longer offered.
    siguiente(v.cboFecha);
    // The deletion left no day selected, so the first key press chooses 15/03/2026 and this second
    // one 17/03/2026.
    siguiente(v.cboFecha);
    EXPECT_EQ(v.cboFecha->currentText(), QStringLiteral("17/03/2026"));
    MsgBox::nextAnswer(vb::vbYes);
    QTest::mouseClick(v.cmdEliminar, Qt::LeftButton);
    EXPECT_EQ(elementos(v.cboFecha), QStringList{"15/03/2026"});
}

TEST_F(ConsultaLogTest, LosFallosMuestranSuCajaYLaVentanaSigue)
{
    // Renaming the table makes the query for the days fail. The answer is queued before abrir()
    // because the box appears while the window opens.
    sql(QStringLiteral("ALTER TABLE LogImportaciones RENAME TO LogGuardado"));
    MsgBox::nextAnswer(vb::vbOK);
    FrmConsultaLog& v = abrir();
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_TRUE(MsgBox::shown()[0].text.startsWith(QStringLiteral("Error cargando fechas de importaciones.")))
        << MsgBox::shown()[0].text.toStdString();
    EXPECT_EQ(MsgBox::shown()[0].icon, vb::vbExclamation);
    EXPECT_EQ(MsgBox::shown()[0].title, QStringLiteral("Consulta Log Importaciones"));
    EXPECT_EQ(v.cboFecha->count(), 0);

    // The log is back; the report fails on its own.
    sql(QStringLiteral("ALTER TABLE LogGuardado RENAME TO LogImportaciones"));
    // Closes the failed window before the next one is built, so just one reads the restored log.
    w.reset();
    FrmConsultaLog& otra = abrir();
    siguiente(otra.cboFecha);
    // Renamed only after the day was chosen, so the grid is already full and the failure belongs
    // to the report alone.
    sql(QStringLiteral("ALTER TABLE Talones RENAME TO TalonesGuardados"));
    // Forgets the box of the first failure, so the count of 1 below refers to the printing error.
    MsgBox::reset();
    MsgBox::nextAnswer(vb::vbOK);
    QTest::mouseClick(otra.cmdImprimir, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shown().size(), 1);
    EXPECT_TRUE(MsgBox::shown()[0].text.startsWith(QStringLiteral("Error de impresión."))) << MsgBox::shown()[0].text.toStdString();
    EXPECT_TRUE(otra.isVisible());
    // A failed print must leave the three lines already on screen as they were.
    EXPECT_EQ(otra.sprImporLog->MaxRows(), 3);
    // Puts the table back under its own name before the fixture is torn down.
    sql(QStringLiteral("ALTER TABLE TalonesGuardados RENAME TO Talones"));
}

TEST_F(ConsultaLogTest, CapturaConsultaLog)
{
    FrmConsultaLog& v = abrir();
    siguiente(v.cboFecha);
    // The capture is taken after a day is chosen, so that it shows a filled grid with its buttons
    // enabled.
    Capturas::guardar(&v, QStringLiteral("FrmConsultaLog"));
    EXPECT_EQ(v.sprImporLog->MaxRows(), 3);
    const QString t = imprimir([&] { QTest::mouseClick(v.cmdImprimir, Qt::LeftButton); },
                               QStringLiteral("InfLogImportaciones"));
    EXPECT_TRUE(t.contains(QStringLiteral("Cuenta corregida")));
}

} // namespace
