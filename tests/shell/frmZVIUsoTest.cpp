/*
 * Drives a live frmZVI with synthetic Qt keys and clicks, then checks the outcome in the grid
 * text, in the database rows and in the boxes that MsgBox recorded. A modal window or question
 * runs inside the call that opens it, so a test registers its handler with Ventanas::alAbrir, or
 * its answer with MsgBox::nextAnswer, before the action that needs it. The helpers of the fixture
 * class read stored values straight from gdbDatos, so that a grid showing the right text over a
 * wrong row is still caught. Settings such as glngMinutosInactividad are globals, set by the tests
 * that depend on them.
 */
#include "frmZVIFixture.h"

#include "ComandosPrincipal.h"
#include "FormatoPantalla.h"
#include "Importe.h"
#include "ControlInactividad.h"
#include "DialogoBusqueda.h"
#include "FrmBackupFecha.h"
#include "Reloj.h"
#include "frmEmpresas.h"
#include "modCapturar.h"
#include "MsgBox.h"
#include "TablaTextos.h"
#include "Ventanas.h"

#include "../entry/TecladoX.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

/// The main window as a clerk meets it: searches, edits in the grids, Esc and
/// the questions that end the run or delete.
class frmZVIUso : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        todosLosComandos();
    }
    // Clicks, focus and visualRect need a window that is laid out and on screen, hence the fixed
    // size, show() and one round of events. Tests that only trigger commands or read icons use
    // cargar() directly.
    frmZVI& mostrar()
    {
        frmZVI& v = cargar();
        v.resize(1100, 800);
        v.show();
        QApplication::processEvents();
        return v;
    }
    /// The open editor (a closed one goes first: it lingers until deleted).
    static int valorEntero(const QString& sql)
    {
        // The current gstrIdOrdenante is the one bound value, so `sql` needs exactly one
        // placeholder, and the result is the first column of the first row.
        Recordset rs = gdbDatos->consulta(sql, {gstrIdOrdenante});
        return rs.value(0).toInt();
    }
    // processEvents() outside a running event loop does not deliver DeferredDelete events, so they
    // are flushed by type here. Without that, findChild could return the editor of the previous
    // edit. The result is null when no editor exists, and the pointer should be fetched again
    // after each new edit.
    static QLineEdit* editor(fpSpread& g)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return g.findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor"));
    }
    // The stored amount is in whole cents: "12,34" typed in the grid reads back as 1234. The key
    // is a double because the callers take it from the text of a grid cell.
    static qint64 importeGuardado(double idTalon)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {idTalon});
        return rs.value(0).toLongLong();
    }
    static QString descripcion(double idRemesa)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"), {idRemesa});
        return rs.value(0).toString();
    }
    /// Two more remittances in the branch up to the threshold.
    void masRemesas(frmZVI& v, const QStringList& descripciones)
    {
        // Ids count up from 9001 in each call, so a second call in the same test would insert the
        // same ids again. The rows go into the table behind the window's back, which is why the
        // key handler and the press on the branch follow: the grid has to be filled again before a
        // test looks for them.
        int id = 9001;
        for (const QString& d : descripciones)
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, IdTipo) "
                                              "VALUES (?, ?, ?, '2026-12-01', 'ZVT')"),
                               {id++, gstrIdOrdenante, d});
        v.tvwDatos_KeyDown(116);
        pulsar(rama(gstrZelvMenor));
    }
    // Rows are numbered from 1, because row 0 of an fpSpread holds the headers. The match ignores
    // case and accepts the text anywhere in the cell, so test descriptions need a fragment that no
    // other row contains.
    static QList<int> filasCon(fpSpread& g, int col, const QString& texto)
    {
        QList<int> filas;
        for (int f = 1; f <= g.MaxRows(); ++f)
            if (g.GetText(col, f).contains(texto, Qt::CaseInsensitive))
                filas << f;
        return filas;
    }
    /// Opens the search from its menu item and looks for `texto` in `campo`.
    static void buscar(frmZVI& v, const QString& campo, const QString& texto)
    {
        // The handler has to be in place before trigger(), which opens the dialog. It captures by
        // value, so it holds its own copies of `campo` and `texto`. An unknown `campo` makes
        // findText return -1, which leaves the combo with no field chosen.
        Ventanas::alAbrir(QStringLiteral("FrmBusquedaRemesas"), [=](QDialog& d) {
            auto& b = static_cast<DialogoBusqueda&>(d);
            b.CboCampos->setCurrentIndex(b.CboCampos->findText(campo));
            b.txtBuscar->setText(texto);
            QTest::mouseClick(b.CmdBuscar, Qt::LeftButton);
            return d.result();
        });
        v.Menu(QStringLiteral("mnuEdicion_Buscar"))->trigger();
    }
};

} // namespace

TEST_F(frmZVIUso, TheSearchHitStaysSelectedAndSearchNextGoesOnAtOnce)
{
    // The commands are installed before the window is loaded, as in the other tests here that
    // trigger menu items.
    frmZVI::reiniciarComandos();
    ComandosPrincipal::instalar();
    frmZVI& v = mostrar();
    masRemesas(v, {QStringLiteral("ZZ1 QQ"), QStringLiteral("ZZ2 QQ")});
    fpSpread& g = *v.sprGrid(0);
    // Both descriptions share "QQ" while the search types "qq", so finding them also shows that
    // the search ignores case.
    const QList<int> hits = filasCon(g, 2, QStringLiteral("QQ"));
    ASSERT_EQ(hits.size(), 2);
    ASSERT_NE(hits.first(), 1) << "the hit is not the row selected anyway";

    buscar(v, LoadResString(10042), QStringLiteral("qq"));
    // Each pass checks the current hit and then searches on. With hits a and b, the first pass
    // checks a and moves to b without a further box; the second checks b and finds nothing more.
    // Only that last search brings up a box, so only then is an OK queued.
    for (const int fila : hits) {
        SCOPED_TRACE(fila);
        EXPECT_EQ(v.busqueda.lngRowSelRem, fila);
        EXPECT_EQ(g.SelectedRows(), QList<int>{fila}) << "the hit is the selected row";
        EXPECT_EQ(v.IdRemesa, g.GetText(4, fila).toDouble()) << "the totals follow it";
        if (fila == hits.last())
            MsgBox::nextAnswer(vb::vbOK);
        v.Menu(QStringLiteral("mnuEdicion_BuscarSig"))->trigger();
        if (fila == hits.first()) {
            EXPECT_EQ(shown().size(), 1) << "search-next needed nothing more";
        }
    }
    // No further hit: the box, and the last hit stays selected.
    EXPECT_EQ(shown().last().text, LoadResString(10836));
    EXPECT_EQ(g.SelectedRows(), QList<int>{hits.last()});
    EXPECT_EQ(v.IdRemesa, g.GetText(4, hits.last()).toDouble());

    // The delete asks about that row, with No as the default.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.defaultButton, vb::vbNo);
        return vb::vbNo;
    });
    QTest::keyClick(&g, Qt::Key_Delete);
    EXPECT_EQ(shown().last().title, LoadResString(10047));
    EXPECT_EQ(g.SelectedRows(), QList<int>{hits.last()});
}

TEST_F(frmZVIUso, EnterTabAndAClickStoreTheTypedAmountAndTheGridShowsOnlyWhatIsStored)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    ASSERT_GE(g.MaxRows(), 2);
    // Column 6 of sprGrid(1) carries the IdTalon and column 4 the amount. In sprGrid(0), column 2
    // is the description and column 4 the IdRemesa.
    const double t = g.GetText(6, 1).toDouble();
    const QString totalAntes = etiqueta("lblImporteTotal");
    // The comma is the decimal separator, and an amount without one counts as whole units: "9" is
    // stored as 900 cents. Each case writes a different value to the same row, so a key that
    // stored nothing would leave the previous amount and fail.
    const struct {
        const char* nombre;
        Qt::Key tecla;
        const char* escrito;
        qint64 guardado;
    } casos[] = {{"Enter", Qt::Key_Return, "12,34", 1234}, {"Tab", Qt::Key_Tab, "56,78", 5678},
                 {"Enter again", Qt::Key_Enter, "9", 900}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        g.SetActiveCell(4, 1);
        // The double click is the way into cell editing, and it is sent only while the grid is not
        // yet in Normal mode. A later pass may find the grid already there.
        if (g.operationMode() != fpSpread::OperationMode::Normal)
            v.sprGrid_DblClick(1, 4, 1);
        g.setEditMode(true);
        ASSERT_TRUE(g.EditMode());
        QLineEdit* e = editor(g);
        // The old amount is cleared and the new one typed key by key, so the text passes through
        // the editor's own input handling, which setEditText would not exercise.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(c.escrito));
        QTest::keyClick(e, c.tecla);
        QApplication::processEvents();
        if (g.EditMode())
            g.cancelarEdicion(); // Tab may go on into the next cell
        EXPECT_EQ(importeGuardado(t), c.guardado);
        EXPECT_EQ(g.GetText(4, 1), FormatoPantalla::importe(Importe::deCentimos(c.guardado)));
    }
    EXPECT_NE(etiqueta("lblImporteTotal"), totalAntes) << "the totals count the stored amount";

    // A refused amount never stays on show, however the edit ends.
    g.SetActiveCell(4, 1);
    if (g.operationMode() != fpSpread::OperationMode::Normal)
        v.sprGrid_DblClick(1, 4, 1);
    g.setEditMode(true);
    g.setEditText(QStringLiteral("0"));
    MsgBox::nextAnswer(vb::vbOK);
    // Model indexes start at 0, so index(1, 1) is row 2, column 2 of the spread: another row than
    // the one being edited, which is why the test asserts at least two rows. The click ends the
    // edit, the 0 is refused with a box, and the 900 from the last case must be back in both the
    // table and the cell.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                      g.visualRect(g.model()->index(1, 1)).center());
    QApplication::processEvents();
    EXPECT_EQ(shown().last().text, LoadResString(10837));
    EXPECT_EQ(importeGuardado(t), 900);
    EXPECT_EQ(g.GetText(4, 1), FormatoPantalla::importe(Importe::deCentimos(900)));
}

TEST_F(frmZVIUso, TheCountdownCancelledOverAnAmountBeingTypedTakesNothingOfIt)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    ASSERT_GE(g.MaxRows(), 1);
    const double t = g.GetText(6, 1).toDouble();
    const qint64 antes = importeGuardado(t);
    g.SetActiveCell(4, 1);
    if (g.operationMode() != fpSpread::OperationMode::Normal)
        v.sprGrid_DblClick(1, 4, 1);
    // Focus matters here, unlike in tests that send keys straight to the editor: the keys typed
    // after the countdown go to whatever widget holds the focus.
    g.setFocus();
    g.setEditMode(true);
    ASSERT_TRUE(g.EditMode());
    QLineEdit* e = editor(g);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QStringLiteral("77"));
    ASSERT_EQ(QApplication::focusWidget(), e);
    // One minute allowed and no activity noted are the conditions under which the timer handler,
    // called directly below, brings up the countdown without any real waiting.
    glngMinutosInactividad = 1;
    gblnActividad = false;
    bool visto = false;
    // These checks run while the countdown is up. The stored amount must still be the old one at
    // this point, since an editor that saved on losing the focus would write the unfinished 77.
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [&](QDialog& cuenta) {
        QApplication::processEvents();
        visto = true;
        EXPECT_TRUE(cuenta.isActiveWindow());
        EXPECT_TRUE(g.EditMode());
        EXPECT_EQ(importeGuardado(t), antes) << "stored while the countdown was up";
        QTest::mouseClick(cuenta.findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
        return cuenta.result();
    });
    v.inactividad()->TmrInactividad_Timer();
    v.activateWindow();
    QApplication::processEvents();
    // Without this flag the test could pass with no countdown at all, as the expectations inside
    // the handler would simply not run.
    ASSERT_TRUE(visto);
    EXPECT_EQ(importeGuardado(t), antes);
    EXPECT_TRUE(g.EditMode()) << "the countdown closed the editor";
    EXPECT_EQ(QApplication::focusWidget(), e);
    // A null widget sends the keys to the focused one, as a keyboard would. The editor still holds
    // "77" with the cursor at its end, so typing "7,00" gives "777,00", stored as 77700. Lost
    // text, a selection left on it or a moved cursor would give another amount.
    for (const QChar c : QStringLiteral("7,00"))
        QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(importeGuardado(t), 77700);
    EXPECT_EQ(g.GetText(4, 1), FormatoPantalla::importe(Importe::deCentimos(77700)));
}

TEST_F(frmZVIUso, TheEndOfTheRunByInactivityStoresTheAmountStillBeingTyped)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    ASSERT_GE(g.MaxRows(), 1);
    const double t = g.GetText(6, 1).toDouble();
    g.SetActiveCell(4, 1);
    if (g.operationMode() != fpSpread::OperationMode::Normal)
        v.sprGrid_DblClick(1, 4, 1);
    g.setFocus();
    g.setEditMode(true);
    QLineEdit* e = editor(g);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QStringLiteral("777,00"));
    glngMinutosInactividad = 1;
    gblnActividad = false;
    Ventanas::alAbrir(QStringLiteral("FrmCerrarApp"), [](QDialog& cuenta) {
        QApplication::processEvents();
        // The countdown is stepped by hand instead of waited for. The loop stops as soon as the
        // dialog closes, and the bound of 30 keeps the test from hanging if it never does.
        for (int i = 0; i < 30 && cuenta.isVisible(); ++i)
            QMetaObject::invokeMethod(&cuenta, "TmrFin_Timer");
        return cuenta.result();
    });
    v.inactividad()->TmrInactividad_Timer();
    // The run has just been brought to its end, so that request is dropped and the database opened
    // again before the amount is read. The value then comes from the database file and not from
    // anything the window still holds.
    SalidaPrograma::olvidar();
    ASSERT_TRUE(gobjConexion->openConnection(gstrRutaBD));
    EXPECT_EQ(importeGuardado(t), 77700);
}

TEST_F(frmZVIUso, ADescriptionIsTrimmedBeforeTheDuplicateCheckAndStoredWithEnter)
{
    frmZVI& v = mostrar();
    masRemesas(v, {QStringLiteral("AAA EDITAR"), QStringLiteral("ZZZ OTRAS")});
    fpSpread& g = *v.sprGrid(0);
    const QList<int> editar = filasCon(g, 2, QStringLiteral("EDITAR"));
    ASSERT_EQ(editar.size(), 1);
    const int fila = editar.first();
    const double id = g.GetText(4, fila).toDouble();
    const QString antes = descripcion(id);

    // The active cell is set again after the double click, so the edit opens on column 2 of this
    // row whatever that click left active. A failed ASSERT in here leaves only the lambda; the
    // test body carries on.
    const auto escribir = [&](const QString& texto) {
        g.SetActiveCell(2, fila);
        if (g.operationMode() != fpSpread::OperationMode::Normal)
            v.sprGrid_DblClick(0, 2, fila);
        g.SetActiveCell(2, fila);
        g.setEditMode(true);
        ASSERT_TRUE(g.EditMode());
        g.setEditText(texto);
        QTest::keyClick(editor(g), Qt::Key_Return);
        QApplication::processEvents();
    };
    MsgBox::nextAnswer(vb::vbOK);
    // Trimmed, this text equals the description of the other inserted remittance. Compared with
    // its blanks it would look new, and a second "ZZZ OTRAS" would be stored.
    escribir(QStringLiteral("  ZZZ OTRAS  "));
    EXPECT_EQ(shown().last().text, LoadResString(11377)) << "blanks do not slip past the duplicate check";
    EXPECT_EQ(descripcion(id), antes);
    EXPECT_EQ(g.GetText(2, fila), antes) << "the stored text is back";

    escribir(QStringLiteral("  FEBRERO  "));
    EXPECT_EQ(descripcion(id), QStringLiteral("FEBRERO"));
    // The row is looked up again instead of reusing `fila`, because a new description may give the
    // remittance another place in the grid. Exactly one match also rules out a stale copy of the
    // row.
    const QList<int> febrero = filasCon(*v.sprGrid(0), 2, QStringLiteral("FEBRERO"));
    ASSERT_EQ(febrero.size(), 1);
    EXPECT_EQ(v.sprGrid(0)->GetText(2, febrero.first()), QStringLiteral("FEBRERO"));
}

TEST_F(frmZVIUso, EscLeavesAnEditAndOnlyTheNextEscAsksWithNoAsTheDefault)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    const double t = g.GetText(6, 1).toDouble();
    const qint64 antes = importeGuardado(t);
    g.SetActiveCell(4, 1);
    v.sprGrid_DblClick(1, 4, 1);
    g.setEditMode(true);
    ASSERT_TRUE(g.EditMode());
    g.setEditText(QStringLiteral("77"));
    // This Esc goes to the editor, which has to use it up: if it also reached the window, the
    // question about ending the run would appear and shown() would not be empty.
    QTest::keyClick(editor(g), Qt::Key_Escape);
    EXPECT_FALSE(g.EditMode());
    EXPECT_TRUE(shown().isEmpty()) << "no question while an edit was open";
    EXPECT_EQ(importeGuardado(t), antes);
    EXPECT_TRUE(v.isVisible());

    // The next Esc asks; Enter on the question takes its default, No.
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_EQ(s.text, LoadResString(10676));
        EXPECT_EQ(s.defaultButton, vb::vbNo);
        return s.defaultButton;
    });
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(SalidaPrograma::pedida());
}

// Esc held a moment too long, as X sends a held key (its press, repeats in
// pairs, its release): a held key is one key. The press drops the edit, and
// its repeats are no second Esc.
TEST_F(frmZVIUso, EscHeldToDropTheAmountAsksNothing)
{
    frmZVI& v = mostrar();
    v.activateWindow();
    QApplication::processEvents();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    const double t = g.GetText(6, 1).toDouble();
    const qint64 antes = importeGuardado(t);
    // Turns the spread's numbering from 1 into the model's numbering from 0: centro(4, 1) is the
    // middle of index(0, 3), the amount in the first row.
    const auto centro = [&g](int col, int row) { return g.visualRect(g.model()->index(row - 1, col - 1)).center(); };
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centro(2, 1));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centro(4, 1));
    QApplication::processEvents();
    // F2 is the second way in, used only if the double click left no visible editor. The test is
    // about the held Esc, not about how the edit was opened.
    if (!editor(g) || !editor(g)->isVisible()) {
        QTest::keyClick(&g, Qt::Key_F2);
        QApplication::processEvents();
    }
    QLineEdit* e = editor(g);
    ASSERT_TRUE(e && e->isVisible());
    e->selectAll();
    TecladoX::pulsarYSoltar(Qt::Key_Backspace);
    TecladoX::escribir(QStringLiteral("250"));
    QApplication::processEvents();

    // The callback lets the window work through its events while the key is held. The editor can
    // therefore close and the focus return to the grid before later repeats arrive, which is when
    // a repeat could be taken for a second Esc.
    TecladoX::mantener(Qt::Key_Escape, QStringLiteral("\x1b"), 4, [](int) { QApplication::processEvents(); });
    QApplication::processEvents();
    EXPECT_EQ(importeGuardado(t), antes);
    EXPECT_TRUE(shown().isEmpty()) << "a held Esc is one Esc: no question to end the run";
    EXPECT_TRUE(v.isVisible());
}

TEST_F(frmZVIUso, TheOptimizedBackupAsksBeforeThePurgeNamingThePendingRemittances)
{
    frmZVI::reiniciarComandos();
    ComandosPrincipal::instalar();
    frmZVI& v = cargar();
    const auto remesas = [] {
        return valorEntero(QStringLiteral("SELECT COUNT(*) FROM Remesas WHERE IdOrdenante = ? AND IdTipo <> 'SR'"));
    };
    const int antes = remesas();
    ASSERT_GT(antes, 1);
    // The numbers expected in the question are worked out from the database with today's date,
    // before anything is purged. A remittance counts as pending when GetRemesaHist gives 0 for it.
    QList<double> ids;
    for (Recordset rs = CRemesasDB().GetRemesasMenorFecha(FrmBackupFecha::textoFecha(Reloj::hoy())); !rs.Eof();
         rs.MoveNext())
        ids << rs.value(0).toDouble();
    int sinEnviar = 0;
    for (const double id : ids)
        sinEnviar += CRemesasDB().GetRemesaHist(id) == 0 ? 1 : 0;
    ASSERT_FALSE(ids.isEmpty());
    ASSERT_GT(sinEnviar, 0) << "the demo has pending remittances";
    // Each arg() fills the lowest numbered placeholder left, so the order has to stay: how many
    // remittances go, the cut-off date, how many of them are pending.
    const QString pregunta = LoadResString(11410)
                                 .arg(ids.size())
                                 .arg(FrmBackupFecha::textoFecha(Reloj::hoy()))
                                 .arg(sinEnviar)
                             + QStringLiteral("\r\n") + LoadResString(10051);

    // No comes first because it must leave the count untouched, so `antes` and `ids` still hold
    // for the Yes pass, which really deletes. With 8 remittances of which 3 are listed, the passes
    // would end at 8 and then 5. Removing the old copy each time makes the exists() check speak
    // for the current pass only.
    for (const int respuesta : {vb::vbNo, vb::vbYes}) {
        SCOPED_TRACE(respuesta);
        MsgBox::reset();
        QFile::remove(gstrRutaCopiaBD);
        Ventanas::alAbrir(QStringLiteral("FrmBackupFecha"), [](QDialog& d) {
            QTest::mouseClick(static_cast<FrmBackupFecha&>(d).cmdxAceptar, Qt::LeftButton);
            return d.result();
        });
        // Answers are used in the order they are queued: first this question, then the report. The
        // report is expected after No as well, since the copy is made either way.
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            EXPECT_EQ(s.text, pregunta);
            EXPECT_EQ(s.defaultButton, vb::vbNo);
            EXPECT_TRUE(QFile::exists(gstrRutaCopiaBD)) << "the backup is taken first";
            return respuesta;
        });
        MsgBox::nextAnswer(vb::vbOK); // the backup's own report
        v.Menu(QStringLiteral("mnuHerram_CopiaSegurOpt"))->trigger();
        EXPECT_EQ(remesas(), respuesta == vb::vbNo ? antes : antes - int(ids.size()));
    }
}

TEST_F(frmZVIUso, TheConfigurationFromTheMenuSwitchesInactivityControlBackOnAtOnce)
{
    frmZVI::reiniciarComandos();
    ComandosPrincipal::instalar();
    // Set to 0 before the window is built, so its inactivity timer starts out stopped and can only
    // be running later because of the configuration dialog.
    glngMinutosInactividad = 0;
    frmZVI& v = mostrar();
    ASSERT_FALSE(v.inactividad()->TmrInactividad()->isActive());
    Ventanas::alAbrir(QStringLiteral("FrmConfiguracion"), [](QDialog& d) {
        auto* caja = d.findChild<QLineEdit*>(QStringLiteral("txtInactividad"));
        caja->selectAll();
        QTest::keyClicks(caja, QStringLiteral("4"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        return d.result();
    });
    v.Menu(QStringLiteral("mnuHerram_Config"))->trigger();
    EXPECT_EQ(glngMinutosInactividad, 4);
    EXPECT_TRUE(v.inactividad()->TmrInactividad()->isActive()) << "the main window counts again";
    // The capture is active by now, so it is ended here and does not outlive the test.
    EXPECT_TRUE(modCapturar::CapturaActiva());
    const qint32 uno = 1;
    modCapturar::FinalizarCaptura(nullptr, uno);
}

TEST_F(frmZVIUso, TheHighlightedNodeIsTheNodeOnShowAroundHistorico)
{
    frmZVI& v = mostrar();
    TreeView* t = arbol();
    // Nodes are looked up by their path, with a backslash before and after the name.
    QTreeWidgetItem* historico = t->Node(QLatin1Char('\\') + gstrHistorico + QLatin1Char('\\'));
    ASSERT_NE(historico, nullptr);
    // From the node above it with the Down key, and with a click on it.
    const auto comprobar = [&] {
        // The node on show is read again on every call. The highlight may not rest on `historico`
        // itself: tree selection and lngNodeSeleccionado must name the same node, and it must be
        // the only one selected.
        QApplication::processEvents();
        QTreeWidgetItem* mostrado = t->NodeAt(v.lngNodeSeleccionado);
        ASSERT_NE(mostrado, nullptr);
        EXPECT_NE(mostrado, historico);
        EXPECT_EQ(t->SelectedItem(), mostrado);
        EXPECT_EQ(t->selectedItems(), QList<QTreeWidgetItem*>{mostrado});
    };
    QTreeWidgetItem* encima = t->itemAbove(historico);
    ASSERT_NE(encima, nullptr);
    t->setFocus();
    // `pulsar` puts the node above on show, and setCurrentItem makes it the starting point of the
    // keyboard, so that one Down lands exactly on `historico`.
    pulsar(encima);
    t->setCurrentItem(encima);
    QTest::keyClick(t, Qt::Key_Down);
    comprobar();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(historico).center());
    comprobar();
}

TEST_F(frmZVIUso, TheReadersSetUpStaysOffAfterABrokenInstallation)
{
    frmZVI::reiniciarComandos();
    ComandosPrincipal::instalar();
    frmZVI& v = cargar();
    v.mblnLectoraConfigurada = true;
    QAction* config = v.Menu(QStringLiteral("mnuHerram_ConfigLectora"));
    // Enabled by hand first, so that finding it off afterwards can only be the work of the
    // command.
    config->setEnabled(true);
    MsgBox::nextAnswer(vb::vbOK); // the broken installation
    config->trigger();
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(shown().last().text, LoadResString(11379));
    EXPECT_FALSE(config->isEnabled());
    // The command sets that follow leave it off.
    pulsar(rama(gstrZelvMenor));
    pulsar(rama(gstrZelvMenor)->child(0));
    EXPECT_FALSE(config->isEnabled());
}

TEST_F(frmZVIUso, TabLeavesTheAmountWithoutOpeningALockedCell)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    g.SetActiveCell(4, 1);
    v.sprGrid_DblClick(1, 4, 1);
    g.setEditMode(true);
    ASSERT_TRUE(g.EditMode());
    QTest::keyClick(editor(g), Qt::Key_Tab);
    QApplication::processEvents();
    // The column Tab lands on is read from the grid, not assumed; it only has to be another one.
    // The letter typed next must neither open an editor there nor change the text.
    const int col = g.ActiveCol();
    EXPECT_NE(col, 4);
    EXPECT_FALSE(g.EditMode()) << "only the amount is edited in place";
    const QString antes = g.GetText(col, g.ActiveRow());
    QTest::keyClick(&g, Qt::Key_Z);
    QApplication::processEvents();
    EXPECT_FALSE(g.EditMode());
    EXPECT_EQ(g.GetText(col, g.ActiveRow()), antes);
}

TEST_F(frmZVIUso, AnAmountBeyondTheLimitIsRefusedNamingTheLimit)
{
    frmZVI& v = mostrar();
    pulsar(rama(gstrZelvMenor)->child(0));
    fpSpread& g = *v.sprGrid(1);
    const double t = g.GetText(6, 1).toDouble();
    const qint64 antes = importeGuardado(t);
    g.SetActiveCell(4, 1);
    v.sprGrid_DblClick(1, 4, 1);
    g.setEditMode(true);
    ASSERT_TRUE(g.EditMode());
    QLineEdit* e = editor(g);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // Fourteen nines are whole units, so in cents the amount has sixteen digits: above
    // kMaximoCentimos, though still within a 64-bit integer. The refusal must quote the formatted
    // limit and not a general overflow text.
    QTest::keyClicks(e, QStringLiteral("99999999999999"));
    MsgBox::nextAnswer(vb::vbOK);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text,
              LoadResString(11411).arg(FormatoPantalla::importe(Importe::deCentimos(Importe::kMaximoCentimos))));
    EXPECT_FALSE(shown().first().text.contains(QStringLiteral("Desbordamiento")));
    EXPECT_EQ(importeGuardado(t), antes);
    EXPECT_EQ(g.GetText(4, 1), FormatoPantalla::importe(Importe::deCentimos(antes)));
}

TEST_F(frmZVIUso, ToolbarTooltipsShowNoAccessKeysAndTheImageSwitchSaysWhatItShows)
{
    frmZVI& v = mostrar();
    int vistos = 0;
    // Only actions that Boton() knows by their object name belong to the toolbar; the rest are
    // skipped. The count checked after the loop keeps the test from passing because the filter let
    // nothing through.
    for (QAction* a : v.findChildren<QAction*>()) {
        if (!v.Boton(a->objectName()) || a->toolTip().isEmpty())
            continue;
        ++vistos;
        EXPECT_FALSE(a->toolTip().contains(QLatin1Char('&'))) << a->toolTip().toStdString();
    }
    EXPECT_GT(vistos, 10);
    auto* alta = v.Boton(QStringLiteral("NUEVO"));
    ASSERT_NE(alta, nullptr);
    EXPECT_EQ(alta->toolTip(), QStringLiteral("Alta"));

    auto* cambio = v.findChild<QToolButton*>(QStringLiteral("cmdxAnvRev"));
    ASSERT_NE(cambio, nullptr);
    EXPECT_EQ(cambio->text(), QStringLiteral("Ver Reverso"));
    EXPECT_FALSE(cambio->icon().pixmap(16).isNull()) << "a picture, not a blank square";
    // The label offers the side that the next click will show, so one click turns "Ver Reverso"
    // into "Ver Anverso", and the tooltip has to change with it.
    v.cmdxAnvRev_Click();
    EXPECT_EQ(cambio->text(), cambio->toolTip());
    EXPECT_EQ(cambio->text(), QStringLiteral("Ver Anverso"));
}

TEST_F(frmZVIUso, TheCompaniesWindowFitsItsHeadersAndNames)
{
    // A long name is added so that a fixed or default column width would cut it and fail the
    // checks below.
    gobjConexion->Execute(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES (?, ?)"),
                          {QStringLiteral("B99999999"),
                           QStringLiteral("CONSTRUCCIONES Y REFORMAS DEL MEDITERRÁNEO OCCIDENTAL, S.L.")});
    frmEmpresas empresas;
    empresas.mlngIdAdministrador = 1;
    empresas.show();
    QApplication::processEvents();
    auto* g = empresas.findChild<fpSpread*>(QStringLiteral("sprEmpresas"));
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->MaxRows(), 0);
    const QFontMetrics cabecera(g->horizontalHeader()->font());
    const QFontMetrics celdas(g->font());
    // GetText counts columns from 1 and columnWidth from 0, hence c - 1; row 0 gives the header
    // text. Headers and cells are measured with their own metrics because their fonts may differ.
    for (int c = 1; c <= g->MaxCols(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(g->columnWidth(c - 1), cabecera.horizontalAdvance(g->GetText(c, 0)));
        for (int f = 1; f <= g->MaxRows(); ++f)
            EXPECT_GE(g->columnWidth(c - 1), celdas.horizontalAdvance(g->GetText(c, f))) << f;
    }
    EXPECT_GE(g->viewport()->width(), g->columnWidth(0) + g->columnWidth(1)) << "the window holds them";
}

TEST_F(frmZVIUso, EachToolbarCommandShowsItsOwnBundledPicture)
{
    frmZVI& v = cargar();
    QList<QImage> vistas;
    for (const char* clave : {"EXPORTAR", "IMPORTAR", "NUEVO", "BORRAR", "EDITAR", "ALTAMASIVA", "AUTOREMESAR",
                              "CLIENTES", "ORDENANTES", "INFORMES", "HISTORICOS", "CONSULTADOC", "BUSCAR", "AYUDA",
                              "USUARIO", "EMPRESA", "SALIR"}) {
        SCOPED_TRACE(clave);
        QAction* a = v.Boton(QString::fromLatin1(clave));
        ASSERT_NE(a, nullptr);
        const QImage img = a->icon().pixmap(24).toImage();
        ASSERT_FALSE(img.isNull()) << "no picture";
        // Loaded only to prove that the resource exists, since a QIcon made from a missing file
        // reports no error. The comparison uses a second icon rendered at the same 24 pixels, so
        // both images went through the same scaling.
        const QImage propia(QStringLiteral(":/imagenes/iconos/%1.png").arg(QString::fromLatin1(clave)));
        ASSERT_FALSE(propia.isNull()) << "bundled";
        const QImage mismo =
            QIcon(QStringLiteral(":/imagenes/iconos/%1.png").arg(QString::fromLatin1(clave))).pixmap(24).toImage();
        EXPECT_EQ(img, mismo) << "the bundled picture of that command";
        // Each image is compared with all those before it, so two commands sharing one picture
        // fail at the second of them.
        EXPECT_FALSE(vistas.contains(img)) << "a picture of its own";
        vistas << img;
    }
    QFile licencia(sourcePath(QStringLiteral("src/resources/imagenes/iconos/LICENCIA.txt")));
    ASSERT_TRUE(licencia.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licencia.readAll().contains("Adwaita"));
}

// A window opened from the main window leaves it active when it closes: the
// clerk's Alt+E opens the Edición menu without a click first.
TEST_F(frmZVIUso, TheMainWindowIsActiveAgainWhenAWindowItOpenedCloses)
{
    ComandosPrincipal::instalar();
    frmZVI& v = mostrar();
    v.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(v.isActiveWindow());
    // The dialog takes the activation itself before closing with Esc. Otherwise the main window
    // might never have lost it, and finding it active afterwards would prove nothing.
    Ventanas::alAbrir(QStringLiteral("frmAbout"), [](QDialog& d) {
        d.activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(d.isActiveWindow());
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    v.Menu(QStringLiteral("mnuAyuda_AcercaDe"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(v.isActiveWindow());
    auto* edicion = v.findChild<QMenu*>(QStringLiteral("mnuEdicion"));
    ASSERT_NE(edicion, nullptr);
    // No target widget is given, so the shortcut goes wherever the keyboard focus is, and the menu
    // opens only if that is the main window.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(v.menuBar()->activeAction(), edicion->menuAction()) << "Alt+E reached the main window";
    EXPECT_TRUE(edicion->isVisible());
    // An open menu is a popup that takes the keyboard, so it is closed before the test ends.
    edicion->close();
}
