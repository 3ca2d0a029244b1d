/*
 * Drives a spreadsheet-like grid with mouse, keys and calls from code, and compares its cells,
 * selection and events with what is expected. The fixture builds a shown grid whose cells spell
 * their own address, and attaches a recorder that logs the grid's signals as text in order and can
 * cancel some of them. Columns and rows count from 1 with 0 for headers, while the Qt model
 * underneath counts from 0. Setters without an address work on the current Col and Row, where row
 * -1 means the whole column. The clock and pointer position are moved by hand in the aiming tests.
 */
#include "EspiaGrid.h"
#include "ImageList.h"
#include "fpSpread.h"
#include "fpSpreadModelo.h"

#include "Reloj.h"
#include "TeclaSostenida.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>

#include <memory>

namespace {

// Names the instances of the parameterised suites. Google Test wants such names unique and made of
// letters, digits and underscores, so each nombre used with it has no spaces.
template <typename T>
std::string nombreDe(const ::testing::TestParamInfo<T>& caso)
{
    return caso.param.nombre;
}

// A shown grid of 5 columns and `filas` rows whose cells read "c,r".
class GridTest : public ZviTest {
public:
    // The recorder is attached last, after the grid has been filled and shown, so that a test
    // starts with an empty event list.
    void SetUp() override
    {
        ZviTest::SetUp();
        grid = std::make_unique<fpSpread>();
        grid->resize(700, 400);
        grid->setMaxCols(5);
        llenar(4);
        grid->show();
        QApplication::processEvents();
        espia = new EspiaGrid(grid.get());
    }
    void TearDown() override
    {
        // The grid goes before the base class tears down its own setup, the reverse of the order
        // in SetUp.
        grid.reset();
        ZviTest::TearDown();
    }

    void llenar(int filas)
    {
        // The row count comes first, because text written outside the sheet is ignored.
        grid->setMaxRows(filas);
        for (int r = 1; r <= filas; ++r)
            for (int c = 1; c <= grid->MaxCols(); ++c)
                grid->SetText(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    }
    QPoint centro(int col, int row) const
    {
        // Turns the one-based address into the model's zero-based one. The point is in viewport
        // coordinates, which is what the mouse helpers expect.
        return grid->visualRect(grid->model()->index(row - 1, col - 1)).center();
    }
    void clic(int col, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, centro(col, row));
    }
    /// Enter in the editor; the item view closes it from the event loop.
    void intro()
    {
        QTest::keyClick(editor(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // Matches by type as well as by name: a combo cell's editor has the same object name but is no
    // QLineEdit, so this gives null for it, as it does when no editor is open.
    QLineEdit* editor() const { return grid->findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor")); }
    /// Column 4 made an amount column as the capture grids set theirs:
    /// two decimals, Spanish separators, limits of ±`limite`.
    void columnaImporte(double limite)
    {
        grid->setCol(4);
        // Row -1 makes the setters below apply to the whole column. The current cell stays at
        // column 4, row -1 afterwards, so callers that use setters without an address must set
        // their own.
        grid->setRow(-1);
        grid->setCellType(CellType::Float);
        grid->setTypeFloatDecimalPlaces(2);
        grid->setTypeFloatDecimalChar(QLatin1Char(','));
        grid->setTypeFloatSepChar(QLatin1Char('.'));
        grid->setTypeFloatMin(-limite);
        grid->setTypeFloatMax(limite);
    }
    /// A press on the header of row `fila`, or a double click as a hand
    /// makes it: press, release, double click, release.
    void cabecera(int fila, bool doble = false)
    {
        QHeaderView* h = grid->verticalHeader();
        // The middle of the section, half its height down, to stay clear of the edges where rows
        // are resized.
        const QPoint p(h->width() / 2, h->sectionViewportPosition(fila - 1) + h->sectionSize(fila - 1) / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        if (doble) {
            QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        }
    }
    QStringList columna(int col) const
    {
        QStringList out;
        for (int r = 1; r <= grid->MaxRows(); ++r)
            out << grid->GetText(col, r);
        return out;
    }
    /// Cell-edit mode on the active cell (col, row).
    void editar(int col, int row)
    {
        // Cell editing needs a cell mode, since row selection refuses it, so the mode is changed
        // before the edit is asked for. The request can still be refused by a lock or by a
        // cancelled EditStart; tests of those cases check EditMode() afterwards.
        grid->setOperationMode(fpSpread::OperationMode::Normal);
        grid->SetActiveCell(col, row);
        grid->setEditMode(true);
        QApplication::processEvents();
    }

    std::unique_ptr<fpSpread> grid;
    EspiaGrid* espia = nullptr;
};

TEST_F(GridTest, CellsAreAddressedOneBasedWithHeaderRowAndRowHeaderColumn)
{
    EXPECT_EQ(grid->MaxCols(), 5);
    EXPECT_EQ(grid->MaxRows(), 4);
    EXPECT_EQ(grid->GetText(3, 2), "3,2");
    // Row 0 is the column header and column 0 the row header, so cell (3,0) shows up as horizontal
    // section 2 and cell (0,2) as vertical section 1.
    grid->SetText(3, 0, QStringLiteral("Importe"));
    grid->SetText(0, 2, QStringLiteral("B"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Importe");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Vertical).toString(), "B");
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), "1") << "row numbers when none is set";
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), "3,2");

    // setCol and setRow aim the calls that take no address; Text() and setText() then act on cell
    // (4,3).
    grid->setCol(4);
    grid->setRow(3);
    EXPECT_EQ(grid->Text(), "4,3");
    grid->setText(QStringLiteral("nuevo"));
    EXPECT_EQ(grid->GetText(4, 3), "nuevo");
    EXPECT_EQ(grid->GetText(6, 1), "") << "outside the sheet reads empty";
    EXPECT_EQ(grid->GetText(1, 5), "");
    grid->SetText(9, 9, QStringLiteral("x")); // ignored, no crash
}

TEST_F(GridTest, ClearingEmptiesTheSheetAndNewRowsStartBlank)
{
    grid->setRow(2);
    grid->setSelModeSelected(true);
    // Dropping to no rows and growing again is how a sheet is emptied. Both the texts and the
    // selected row must go, or the new row 2 would come back filled or selected.
    grid->setMaxRows(0);
    EXPECT_EQ(grid->MaxRows(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->SelModeSelCount(), 0);
    grid->setMaxRows(2);
    EXPECT_EQ(grid->GetText(1, 1), "");
    EXPECT_EQ(grid->SelModeSelCount(), 0);
}

TEST_F(GridTest, RowsWrittenWithRedrawOffReachTheViewWhenItComesBackOn)
{
    // Rows are added one at a time while redraw is off, as a loader would do; the sheet answers at
    // once with the new texts, and the model is checked after redraw is back on.
    grid->setReDraw(false);
    grid->setMaxRows(0);
    for (int r = 1; r <= 100; ++r) {
        grid->setMaxRows(r);
        grid->SetText(2, r, QString::number(r));
    }
    EXPECT_EQ(grid->MaxRows(), 100);
    EXPECT_EQ(grid->GetText(2, 100), "100");
    grid->setRow(50);
    grid->setSelModeSelected(true); // needs the view to know the row
    EXPECT_TRUE(grid->SelModeSelected());
    grid->setReDraw(true);
    EXPECT_EQ(grid->model()->rowCount(), 100);
    // Model row 99, column 1 is sheet cell (2,100).
    EXPECT_EQ(grid->model()->index(99, 1).data().toString(), "100");
    EXPECT_EQ(grid->SelectedRows(), QList<int>{50});
    EXPECT_TRUE(espia->eventos.isEmpty()) << espia->eventos.join('|').toStdString();
}

TEST_F(GridTest, SelectedRowsStayApartFromTheActiveRow)
{
    grid->SetActiveCell(1, 1);
    // Selecting rows through setRow and setSelModeSelected does not move the active cell, which
    // stays in row 1 and is not itself counted as selected.
    grid->setRow(3);
    grid->setSelModeSelected(true);
    grid->setRow(4);
    grid->setSelModeSelected(true);
    EXPECT_EQ(grid->ActiveRow(), 1);
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{3, 4}));
    EXPECT_EQ(grid->SelModeSelCount(), 2);
    grid->setRow(3);
    grid->setSelModeSelected(false);
    EXPECT_FALSE(grid->SelModeSelected());
    EXPECT_EQ(grid->SelectedRows(), QList<int>{4});
    // Clears the selected rows in one go, where setSelModeSelected(false) above dropped just the
    // current row.
    grid->ClearSelection();
    EXPECT_EQ(grid->SelModeSelCount(), 0);
}

TEST_F(GridTest, ClicksAndKeysSelectRowsInExtendedMode)
{
    clic(2, 1);
    // Ctrl adds row 3 to row 1 and makes it the row a range starts from. The Shift click on row 4
    // then selects 3 to 4 and keeps row 1, which gives 1, 3, 4.
    clic(2, 3, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(grid->ActiveRow(), 3);
    clic(2, 4, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{1, 3, 4}));
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(grid->ActiveRow(), 3);
    EXPECT_EQ(grid->SelectedRows(), QList<int>{3}) << "an arrow selects the row reached alone";
}

TEST_F(GridTest, CodeWritesFireNoUserEvents)
{
    // Runs through the ways code changes the grid: addressed and unaddressed writes, moving the
    // active cell, growing, sorting and check box values. If any of them were reported, a window's
    // handlers would react to its own code as if to the user.
    grid->SetText(2, 2, QStringLiteral("x"));
    grid->setRow(1);
    grid->setCol(3);
    grid->setText(QStringLiteral("y"));
    grid->SetActiveCell(4, 4);
    grid->setMaxRows(6);
    grid->SortByColumn(2, fpSpread::SortKeyOrder::Descending);
    grid->setCellType(CellType::CheckBox);
    grid->setText(QStringLiteral("1"));
    EXPECT_TRUE(espia->eventos.isEmpty()) << espia->eventos.join('|').toStdString();
}

TEST_F(GridTest, EachMoveFiresOneLeaveCellBeforeTheClick)
{
    grid->SetActiveCell(2, 1);
    clic(3, 2);
    // Moves are logged as from>to, so the handler learns both cells before the click itself is
    // reported.
    EXPECT_EQ(espia->eventos, (QStringList{"LeaveCell 2,1>3,2", "Click 3,2"}));
    espia->eventos.clear();
    clic(3, 2);
    EXPECT_EQ(espia->eventos, QStringList{"Click 3,2"}) << "no leave-cell without a move";
}

TEST_F(GridTest, KeysComeDownPressMoveUpInThatOrder)
{
    grid->SetActiveCell(2, 1);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    // Down makes no character and so has no KeyPress; the move falls between key down and key up.
    // The digit 5 below has all three events and leaves the active row alone.
    EXPECT_EQ(espia->eventos, (QStringList{"KeyDown 40", "LeaveCell 2,1>2,2", "KeyUp 40"}));
    espia->eventos.clear();
    QTest::keyClick(grid.get(), Qt::Key_5);
    EXPECT_EQ(espia->eventos, (QStringList{"KeyDown 53", "KeyPress 53", "KeyUp 53"}));
    EXPECT_EQ(grid->ActiveRow(), 2);
}

TEST_F(GridTest, HandlersCancelKeysAndMoves)
{
    grid->SetActiveCell(2, 1);
    // The handler gets the key code by reference, and setting it to 0 swallows the key before the
    // grid moves.
    espia->alKeyDown = [](int& k) {
        if (k == 40)
            k = 0;
    };
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->ActiveRow(), 1) << "a swallowed key does nothing";
    EXPECT_EQ(espia->de("LeaveCell").size(), 0);

    espia->alKeyDown = nullptr;
    espia->cancelarSalida = true;
    QTest::keyClick(grid.get(), Qt::Key_Down);
    clic(2, 3);
    EXPECT_EQ(grid->ActiveRow(), 1) << "a cancelled leave-cell keeps the cell";
    // The key and the click each asked to leave the cell and were refused. A refused move also
    // cuts off the Click that would have followed it.
    EXPECT_EQ(espia->de("LeaveCell").size(), 2);
    EXPECT_EQ(espia->de("Click").size(), 0);
}

TEST_F(GridTest, HeaderClicksComeAsRowZeroAndColumnZero)
{
    // Section 2 is sheet column 3. Ten pixels in from its left side keeps the press off the border
    // between sections, which is for resizing.
    const QPoint enCabecera(grid->horizontalHeader()->sectionViewportPosition(2) + 10, 5);
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, enCabecera);
    EXPECT_EQ(espia->eventos, QStringList{"Click 3,0"});
    EXPECT_EQ(grid->SelModeSelCount(), 0) << "a header click selects nothing";
}

// Every way out of an edit fires EditEnd once, with the typed text kept or dropped.
struct SalidaEdicion {
    // One way to end an edit. The name becomes part of the test's name.
    const char* nombre;
    // Gets the fixture and the open editor, and performs the action that should close the edit.
    std::function<void(GridTest&, QLineEdit*)> salir;
    // True when the typed text is kept; it also decides whether one Change or none is expected.
    bool guarda;
    const char* queda = nullptr; // text left in the cell when not the usual
};

class EdicionTest : public GridTest, public ::testing::WithParamInterface<SalidaEdicion> {};

// Opens cell (2,2), puts "escrito" in the editor and leaves by the way under test. Whatever the
// way, there must be one EditStart and one EditEnd, even where several triggers arrive together,
// such as a key that closes the editor and the focus change it brings.
TEST_P(EdicionTest, EndsOnceAndKeepsOrDropsTheText)
{
    grid->SetActiveCell(2, 2);
    editar(2, 2);
    ASSERT_TRUE(grid->EditMode());
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    e->setText(QStringLiteral("escrito"));
    GetParam().salir(*this, e);
    QApplication::processEvents();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(espia->de("EditStart"), QStringList{"EditStart 2,2"});
    ASSERT_EQ(espia->de("EditEnd").size(), 1) << espia->eventos.join('|').toStdString();
    // An explicit queda wins; otherwise guarda chooses between the typed text and the cell's first
    // content, "2,2".
    const QString queda = GetParam().queda ? QString::fromUtf8(GetParam().queda)
                          : GetParam().guarda   ? QStringLiteral("escrito")
                                                : QStringLiteral("2,2");
    EXPECT_EQ(grid->GetText(2, 2), queda);
    EXPECT_EQ(espia->de("Change").size(), GetParam().guarda ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Salidas, EdicionTest,
    ::testing::Values(
        SalidaEdicion{"Enter", [](GridTest&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, true},
        SalidaEdicion{"Esc", [](GridTest&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }, false},
        SalidaEdicion{"ClicEnOtraCelda", [](GridTest& g, QLineEdit*) { g.clic(3, 3); }, true},
        SalidaEdicion{"PierdeFoco",
                      [](GridTest& g, QLineEdit* e) {
                          // Focus goes back to the grid itself, out of the editor.
                          QPointer<QLineEdit> editor(e);
                          // Moving the focus may or may not close the editor by itself. The
                          // guarded pointer tells which: if the editor still exists, the loss of
                          // focus is delivered by hand, and the edit must still end just once.
                          g.grid->setFocus();
                          if (editor) {
                              QFocusEvent fuera(QEvent::FocusOut, Qt::OtherFocusReason);
                              QApplication::sendEvent(editor, &fuera);
                          }
                      },
                      true},
        SalidaEdicion{"PorCodigo", [](GridTest& g, QLineEdit*) { g.grid->setEditMode(false); }, true},
        SalidaEdicion{"Vaciado", [](GridTest& g, QLineEdit*) { g.grid->setMaxRows(0); }, true, ""},
        SalidaEdicion{"FlechaAbajo", [](GridTest&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Down); }, true}),
    nombreDe<SalidaEdicion>);

TEST_F(GridTest, EditEndSeesTheNewTextAndMayRefuseIt)
{
    // EditEnd comes with the new text and a yes for "changed", before the cell is written.
    // Refusing it leaves "2,1" in place and so no Change follows.
    espia->cancelarFin = true;
    editar(2, 1);
    editor()->setText(QStringLiteral("otro"));
    intro();
    EXPECT_EQ(espia->de("EditEnd"), QStringList{"EditEnd 2,1 si otro"}) << espia->eventos.join('|').toStdString();
    EXPECT_EQ(grid->GetText(2, 1), "2,1");
    EXPECT_TRUE(espia->de("Change").isEmpty());
}

TEST_F(GridTest, LeavingAnEditedCellEndsTheEditBeforeLeaveCell)
{
    editar(2, 1);
    editor()->setText(QStringLiteral("nuevo"));
    clic(2, 3);
    // The whole order for a click elsewhere: the edit is finished and written to its cell first,
    // then the move is asked for, then the click is told. A handler of LeaveCell can therefore
    // read the new text.
    EXPECT_EQ(espia->eventos, (QStringList{"EditStart 2,1", "EditEnd 2,1 si nuevo", "Change 2,1",
                                           "LeaveCell 2,1>2,3", "Click 2,3"}));
}

TEST_F(GridTest, LockedCellsAndRowModesRefuseEdits)
{
    // In block mode Col, Row and Col2, Row2 are the corners of a rectangle, here the whole sheet,
    // and setLock covers all of it. With block mode off again, Col and Row name the single cell
    // (2,3).
    grid->setBlockMode(true);
    grid->setCol(1);
    grid->setRow(1);
    grid->setCol2(grid->MaxCols());
    grid->setRow2(grid->MaxRows());
    grid->setLock(true);
    grid->setBlockMode(false);
    grid->setCol(2);
    grid->setRow(3);
    EXPECT_TRUE(grid->Lock());
    editar(2, 3);
    EXPECT_FALSE(grid->EditMode());
    // Typing is another way into an edit, so the lock has to stop it as well as the call from
    // code.
    QTest::keyClick(grid.get(), Qt::Key_A);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->GetText(2, 3), "2,3");
    EXPECT_TRUE(espia->de("EditStart").isEmpty());

    // Unlocks cell (2,3) alone, the current cell, and that is enough for it to open.
    grid->setLock(false);
    editar(2, 3);
    EXPECT_TRUE(grid->EditMode()) << "unlocked again";
    grid->setEditMode(false);

    grid->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
    grid->setEditMode(true);
    EXPECT_FALSE(grid->EditMode()) << "row selection never edits";
}

TEST_F(GridTest, EditStartCancelKeepsTheCellClosed)
{
    espia->cancelarInicio = true;
    editar(2, 2);
    EXPECT_FALSE(grid->EditMode());
    // The cancelled start is the one event: an edit that never opened has no EditEnd.
    EXPECT_EQ(espia->eventos, QStringList{"EditStart 2,2"});
}

TEST_F(GridTest, KeyPressFiltersWhatIsTypedIntoTheEditor)
{
    editar(2, 2);
    editor()->clear();
    // Sees each character code before the editor does and may replace it or drop it with 0. From
    // "1a2.5" the "a" is dropped and the point becomes a comma, so "12,5" is left.
    espia->alKeyPress = [](int& k) {
        if (k == '.')
            k = ',';
        else if (k != ',' && (k < '0' || k > '9'))
            k = 0;
    };
    QTest::keyClicks(editor(), QStringLiteral("1a2.5"));
    EXPECT_EQ(editor()->text(), "12,5");
    // The keys go to the editor, a child of the grid. If both editor and grid announced them, ten
    // would be counted here for the five typed.
    EXPECT_EQ(espia->de("KeyDown").size(), 5) << "each key announced once";
    EXPECT_EQ(espia->de("KeyPress").size(), 5);
}

// A text as typed into the amount column and the text the cell holds after Enter.
struct CasoNumero {
    const char* nombre;
    const char* tecleado;
    const char* queda;
};

class CeldaNumeroTest : public GridTest, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(CeldaNumeroTest, TypedNumbersAreStoredWithTheCellsSettings)
{
    columnaImporte(99999999.99);
    // Gives the cell a value from before the edit, so a refused number can be told from an emptied
    // cell: refusal brings back "7,00".
    grid->SetText(4, 1, QStringLiteral("7,00"));
    editar(4, 1);
    editor()->setText(QString::fromUtf8(GetParam().tecleado));
    intro();
    EXPECT_EQ(grid->GetText(4, 1), QString::fromUtf8(GetParam().queda));
}

// 1234 gains two decimals and a thousands separator. 100000000 is above the limit 99999999.99 and
// is refused. An emptied editor is accepted and empties the cell; it is not turned into a zero.
INSTANTIATE_TEST_SUITE_P(Casos, CeldaNumeroTest,
                         ::testing::Values(CasoNumero{"Entero", "1234", "1.234,00"},
                                           CasoNumero{"UnDecimal", "1234,5", "1.234,50"},
                                           CasoNumero{"Negativo", "-5", "-5,00"},
                                           CasoNumero{"FueraDeRango", "100000000", "7,00"},
                                           CasoNumero{"Vacio", "", ""}),
                         nombreDe<CasoNumero>);

// A number cell takes as many integer digits as its limits hold, however
// they come: typed one by one, with separators, or a key held down.
TEST_F(GridTest, ANumberCellTakesNoMoreIntegerDigitsThanItsLimitsHold)
{
    // This limit has ten integer digits. Of 123456789012,34 the first ten are taken, the 11 and
    // 12th digits are dropped, and the comma and decimals still go in, leaving 1234567890,34.
    columnaImporte(9999999999.99);
    const struct {
        const char* nombre;
        std::function<void()> teclear;
        const char* tecleado;
        const char* queda;
    } casos[] = {
        {"twelve digits and decimals", [this] { QTest::keyClicks(editor(), QStringLiteral("123456789012,34")); },
         "1234567890,34", "1.234.567.890,34"},
        {"with separators", [this] { QTest::keyClicks(editor(), QStringLiteral("9.876.543.2109,5")); },
         "9.876.543.210,5", "9.876.543.210,50"},
        {"negative", [this] { QTest::keyClicks(editor(), QStringLiteral("-55555555555")); }, "-5555555555",
         "-5.555.555.555,00"},
        {"a key held down", [] { mantenerTeclaComoX('1', 23); }, "1111111111", "1.111.111.111,00"},
    };
    grid->setFocus();
    int fila = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case uses the next row, 1 to 4, and the fixture's grid has just four rows, so a
        // fifth case would need more.
        editar(4, ++fila);
        ASSERT_NE(editor(), nullptr);
        editor()->clear();
        // The helper for a held key names no target widget, so the editor has to have the focus
        // for the keys to arrive there.
        editor()->setFocus();
        c.teclear();
        // Checked before Enter, because the extra digits must be refused while typing and not cut
        // off when the value is stored.
        EXPECT_EQ(editor()->text(), QString::fromUtf8(c.tecleado));
        intro();
        EXPECT_EQ(grid->GetText(4, fila), QString::fromUtf8(c.queda));
    }
}

TEST_F(GridTest, DateCellsRefuseImpossibleDates)
{
    grid->setCol(5);
    grid->setRow(-1);
    grid->setCellType(CellType::Date);
    grid->setTypeDateFormat(DateFormat::DDMMYY);
    grid->setTypeDateSeparator(QLatin1Char('/'));
    grid->setTypeDateMin(QDate(1990, 1, 1));
    grid->SetText(5, 1, QStringLiteral("01/02/2024"));
    // The three dates run on the same cell, each starting from what the last one left. 31/02 does
    // not exist, so 01/02/2024 stays; 5/3/2024 is accepted and padded to 05/03/2024; 01/01/1989 is
    // before the minimum, so 05/03/2024 stays.
    for (auto [tecleado, queda] : {std::pair{"31/02/2024", "01/02/2024"}, std::pair{"5/3/2024", "05/03/2024"},
                                   std::pair{"01/01/1989", "05/03/2024"}}) {
        editar(5, 1);
        editor()->setText(QString::fromLatin1(tecleado));
        intro();
        EXPECT_EQ(grid->GetText(5, 1), QString::fromLatin1(queda)) << tecleado;
    }
}

// Rows give their cells a few settings of their own in turn, as the
// loaders do; a later change to one cell leaves the others as they were.
TEST_F(GridTest, CellsGivenSettingsInTurnKeepEachTheirOwn)
{
    grid->setMaxRows(6);
    // Every row gives columns 2, 3 and 4 the same kinds of settings, with two float columns that
    // differ just in their decimals, so settings mixed up between cells would show.
    for (int fila = 1; fila <= 6; ++fila) {
        grid->setRow(fila);
        grid->setCol(2);
        grid->setCellType(CellType::Date);
        grid->setTypeDateSeparator(QLatin1Char('-'));
        grid->setCol(3);
        grid->setCellType(CellType::Float);
        grid->setTypeFloatDecimalPlaces(2);
        grid->setCol(4);
        grid->setCellType(CellType::Float);
        grid->setTypeFloatDecimalPlaces(0);
    }
    // Changes the decimals of cell (3,4) and the separator of cell (2,4). Rows that were given
    // equal settings must not change along with them, which is why the loop below expects new
    // values in row 4 alone.
    grid->setCol(3);
    grid->setRow(4);
    grid->setTypeFloatDecimalPlaces(3);
    grid->setCol(2);
    grid->setTypeDateSeparator(QLatin1Char('.'));
    for (int fila = 1; fila <= 6; ++fila) {
        grid->setRow(fila);
        grid->setCol(2);
        EXPECT_EQ(grid->cellType(), CellType::Date) << fila;
        EXPECT_EQ(grid->TypeDateSeparator(), QLatin1Char(fila == 4 ? '.' : '-')) << fila;
        grid->setCol(3);
        EXPECT_EQ(grid->cellType(), CellType::Float) << fila;
        EXPECT_EQ(grid->TypeFloatDecimalPlaces(), fila == 4 ? 3 : 2) << fila;
        grid->setCol(4);
        EXPECT_EQ(grid->TypeFloatDecimalPlaces(), 0) << fila;
    }
    grid->setCol(1);
    grid->setRow(1);
    EXPECT_EQ(grid->cellType(), CellType::Edit) << "a column without settings of its own";
}

TEST_F(GridTest, ComboCellsKeepTheirOwnListAndIndex)
{
    grid->setCol(3);
    grid->setRow(2);
    grid->setCellType(CellType::ComboBox);
    // A tab separates the entries of a list given in one string.
    grid->setTypeComboBoxList(QStringLiteral("Al portador\tOtros"));
    EXPECT_EQ(grid->TypeComboBoxCount(), 2);
    grid->setCellType(CellType::ComboBox);
    EXPECT_EQ(grid->TypeComboBoxCount(), 0) << "setting the kind again empties the list";
    // With the index at -1 each string set is added at the end, so the two calls build the list
    // ANA, ANTONIO.
    grid->setTypeComboBoxIndex(-1);
    grid->setTypeComboBoxString(QStringLiteral("ANA"));
    grid->setTypeComboBoxString(QStringLiteral("ANTONIO"));
    EXPECT_EQ(grid->TypeComboBoxList(), "ANA\tANTONIO");
    // List indexes count from 0, unlike rows and columns, so 1 is ANTONIO; choosing the index also
    // sets the cell's text.
    grid->setTypeComboBoxIndex(1);
    EXPECT_EQ(grid->Text(), "ANTONIO");
    EXPECT_EQ(grid->TypeComboBoxString(), "ANTONIO");
    grid->setRow(3);
    EXPECT_EQ(grid->cellType(), CellType::Edit) << "other cells keep the column's kind";

    editar(3, 2);
    auto* combo = grid->findChild<QComboBox*>(QStringLiteral("fpSpreadEditor"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    // Setting the index from code does not emit activated, so the test emits it as a pick from the
    // list would. The pick is what ends the edit and writes ANA with a single Change.
    emit combo->activated(0); // the user picks it from the list
    EXPECT_FALSE(grid->EditMode());
    grid->setRow(2);
    EXPECT_EQ(grid->Text(), "ANA");
    EXPECT_EQ(grid->TypeComboBoxIndex(), 0);
    EXPECT_EQ(espia->de("Change"), QStringList{"Change 3,2"});
}

TEST_F(GridTest, CheckBoxAndButtonCellsAnswerClicks)
{
    grid->setOperationMode(fpSpread::OperationMode::Normal);
    grid->setCol(2);
    grid->setRow(1);
    grid->setCellType(CellType::CheckBox);
    grid->setText(QStringLiteral("0"));
    grid->setCol(3);
    grid->setCellType(CellType::Button);
    // A click turns the check box from "0" to "1", a change of value, so it fires Change as well
    // as ButtonClicked. The button in column 3 has no value to change and fires ButtonClicked
    // alone.
    clic(2, 1);
    EXPECT_EQ(grid->GetText(2, 1), "1");
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    clic(3, 1);
    EXPECT_EQ(espia->de("Change"), QStringList{"Change 2,1"});
    EXPECT_EQ(espia->de("ButtonClicked"), (QStringList{"ButtonClicked 2,1", "ButtonClicked 3,1"}));
}

TEST_F(GridTest, WidthsInTwipsAndHiddenColumns)
{
    const int dpi = grid->logicalDpiX();
    // There are 1440 twips to an inch, so this width is as many pixels as the screen has per inch.
    grid->setColWidthTwips(2, 1440);
    EXPECT_EQ(grid->columnWidth(1), dpi);
    EXPECT_EQ(grid->ColWidthTwips(2), 1440);
    // Width 0 hides the column, and ColHidden reports it just like a column hidden by
    // setColHidden.
    grid->setColWidthTwips(3, 0);
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_TRUE(grid->ColHidden(3));
    grid->setColHidden(2, true);
    EXPECT_TRUE(grid->isColumnHidden(1));
    grid->setColHidden(2, false);
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(1), dpi) << "the width comes back with the column";
    grid->setColWidth(4, 10);
    EXPECT_NEAR(grid->ColWidth(4), 10.0, 0.01);
    // Column 0 is the row header, so giving it no width hides the vertical header.
    grid->setColWidthTwips(0, 0);
    EXPECT_TRUE(grid->verticalHeader()->isHidden());
    grid->setRowHeightTwips(0, 280);
    // At 96 dpi, 280 * 96 / 1440 = 18.67, rounded to 19 pixels.
    EXPECT_EQ(grid->horizontalHeader()->height(), qRound(280.0 * grid->logicalDpiY() / 1440));
}

TEST_F(GridTest, RowLooksComeThroughTheModel)
{
    grid->setBlockMode(true);
    // Starting the block at column 0 takes in the row header, so the look covers row 2 from its
    // number to the last column.
    grid->setCol(0);
    grid->setCol2(grid->MaxCols());
    grid->setRow(2);
    grid->setRow2(2);
    grid->setBackColor(QColor(0xE0, 0xE0, 0xE0));
    grid->setFontBold(true);
    grid->setBlockMode(false);
    const QModelIndex i = grid->model()->index(1, 4);
    EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_TRUE(i.data(Qt::FontRole).value<QFont>().bold());
    // The row above keeps its plain font, so the block stopped at the row it named.
    EXPECT_FALSE(grid->model()->index(0, 4).data(Qt::FontRole).value<QFont>().bold());
    grid->setCol(2);
    // Row -1 aligns the whole of column 2; the check reads it in the last row, through the model.
    grid->setRow(-1);
    grid->setTypeHAlign(HAlign::Right);
    EXPECT_EQ(grid->model()->index(3, 1).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST_F(GridTest, PictureCellsShowTheImageListPictureAndKeepTheIndex)
{
    ImageList lista;
    QPixmap rojo(8, 8);
    rojo.fill(Qt::red);
    // An empty picture takes index 1 and the red one index 2, so an index wrong by one would show
    // nothing and not a similar picture.
    lista.Add(QPixmap());
    lista.Add(rojo);
    grid->setImageList(&lista);
    grid->setCol(1);
    grid->setRow(2);
    grid->setCellType(CellType::Picture);
    grid->setTypePictPicture(2);
    EXPECT_EQ(grid->TypePictPicture(), 2);
    EXPECT_EQ(grid->cellType(), CellType::Picture);
    const QVariant dibujo = grid->model()->index(1, 0).data(Qt::DecorationRole);
    EXPECT_EQ(dibujo.value<QPixmap>().toImage().pixelColor(0, 0), QColor(Qt::red));
    // The picture's index is the cell's value but must not be drawn as text beside the picture.
    EXPECT_FALSE(grid->model()->index(1, 0).data(Qt::DisplayRole).isValid());
}

// Sorting: by value for typed columns, stable, whole rows.
class OrdenGridTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // Going through zero rows empties the fixture's texts, so five blank rows are left for the
        // data below.
        grid->setMaxRows(0);
        grid->setMaxRows(5);
        grid->setRow(-1);
        grid->setCol(2);
        grid->setCellType(CellType::Float);
        grid->setTypeFloatDecimalChar(QLatin1Char(','));
        grid->setTypeFloatSepChar(QLatin1Char('.'));
        grid->setCol(3);
        grid->setCellType(CellType::Date);
        // Column 1 is set last and stays current, because setTypePictPicture in the loop writes to
        // the current column and only the row is changed there.
        grid->setCol(1);
        grid->setCellType(CellType::Picture);
        const QStringList importes{"1.234,50", "99,00", "", "-5,00", "99,00"};
        const QStringList fechas{"02/01/2024", "31/12/2023", "15/06/2024", "", "01/01/2024"};
        const QStringList nombres{"Núñez", "nuñez", "Ávila", "zapata", "Martínez"};
        const QList<int> imagenes{9, 7, 12, 8, 7};
        // Row 3 has no amount and row 4 no date, rows 2 and 5 share both amount and picture, and
        // the names mix accents and cases. Column 5 holds the first row number, so it tells which
        // row went where.
        for (int r = 1; r <= 5; ++r) {
            grid->SetText(2, r, importes[r - 1]);
            grid->SetText(3, r, fechas[r - 1]);
            grid->SetText(4, r, nombres[r - 1]);
            grid->SetText(5, r, QString::number(r)); // hidden id travels with its row
            grid->setRow(r);
            grid->setTypePictPicture(imagenes[r - 1]);
        }
        grid->setColHidden(5, true);
    }
};

TEST_F(OrdenGridTest, NumbersDatesTextAndPicturesSortByValue)
{
    grid->SortByColumn(2, fpSpread::SortKeyOrder::Ascending);
    // Sorted as numbers with the empty cell first; as text, "1.234,50" would come before "99,00".
    // The two equal amounts keep their order, row 2 before row 5.
    EXPECT_EQ(columna(2), (QStringList{"", "-5,00", "99,00", "99,00", "1.234,50"}));
    EXPECT_EQ(columna(5), (QStringList{"3", "4", "2", "5", "1"})) << "stable, hidden data kept";

    grid->SortByColumn(3, fpSpread::SortKeyOrder::Descending);
    // As text, 31/12/2023 would come first. Descending puts the empty date last, the mirror of the
    // ascending case above.
    EXPECT_EQ(columna(3), (QStringList{"15/06/2024", "02/01/2024", "01/01/2024", "31/12/2023", ""}));

    grid->SortByColumn(4, fpSpread::SortKeyOrder::Ascending);
    // Ávila sorts as an A and the lowercase "zapata" as a Z. In an order by character codes the
    // accented capital would fall behind the plain letters.
    EXPECT_EQ(columna(4).first(), "Ávila");
    EXPECT_EQ(columna(4).last(), "zapata");
    EXPECT_EQ(columna(4).indexOf("Martínez"), 1);

    // Key 1 is the picture column and key 2 the id, descending, to settle ties. Pictures 7, 7, 8,
    // 9, 12 belong to ids 2, 5, 4, 1, 3, and the tie on 7 is turned round to 5, 2.
    grid->setSortKey(1, 1);
    grid->setSortKeyOrder(1, fpSpread::SortKeyOrder::Ascending);
    grid->setSortKey(2, 5);
    grid->setSortKeyOrder(2, fpSpread::SortKeyOrder::Descending);
    grid->Sort();
    EXPECT_EQ(columna(5), (QStringList{"5", "2", "4", "1", "3"}));
    // The picture index has to travel with its row: id 5, now first, still has picture 7.
    grid->setRow(1);
    grid->setCol(1);
    EXPECT_EQ(grid->TypePictPicture(), 7);
}

TEST_F(OrdenGridTest, SelectionAndActiveCellFollowTheirRows)
{
    grid->SetActiveCell(4, 1); // id 1
    grid->setRow(4);          // id 4
    grid->setSelModeSelected(true);
    grid->SortByColumn(2, fpSpread::SortKeyOrder::Descending);
    // The rows are recognised by the id in hidden column 5, read at the place where the active
    // cell and the selection now stand.
    EXPECT_EQ(grid->GetText(5, grid->ActiveRow()), "1");
    ASSERT_EQ(grid->SelModeSelCount(), 1);
    EXPECT_EQ(grid->GetText(5, grid->SelectedRows().first()), "4");
}

TEST_F(GridTest, InsertAndDeleteRowsMoveLaterRows)
{
    // Takes the first row and then how many: this removes row 2, and the insert below puts two
    // blank rows ahead of row 1.
    grid->DeleteRows(2, 1);
    EXPECT_EQ(grid->MaxRows(), 3);
    EXPECT_EQ(columna(1), (QStringList{"1,1", "1,3", "1,4"}));
    grid->InsertRows(1, 2);
    EXPECT_EQ(columna(1), (QStringList{"", "", "1,1", "1,3", "1,4"}));
}

TEST_F(GridTest, ScrollingShowsCellsAndTellsTheNewTopLeft)
{
    // Far more rows than 400 pixels can show, so row 150 is out of sight until ShowCell scrolls to
    // it. ShowCell promises no more than that the cell is visible, while setTopRow fixes which row
    // comes first.
    llenar(200);
    QApplication::processEvents();
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_TRUE(grid->IsCellVisible(2, 1));
    EXPECT_FALSE(grid->IsCellVisible(2, 150));
    grid->ShowCell(2, 150);
    EXPECT_TRUE(grid->IsCellVisible(2, 150));
    grid->setTopRow(100);
    EXPECT_EQ(grid->TopRow(), 100);
}

TEST_F(GridTest, TopLeftChangeAndLostFocusReachTheWindow)
{
    llenar(200);
    QApplication::processEvents();
    QList<QList<int>> cambios;
    // The arguments are the old left column and top row, then the new ones.
    QObject::connect(grid.get(), &fpSpread::TopLeftChange, grid.get(),
            [&](int ol, int ot, int nl, int nt) { cambios << QList<int>{ol, ot, nl, nt}; });
    grid->setTopRow(50);
    ASSERT_FALSE(cambios.isEmpty());
    // The left column stays 1 while the top row goes from 1 to 50.
    EXPECT_EQ(cambios.last(), (QList<int>{1, 1, 1, 50}));

}

// Needs a window with a second control to take the focus, so it builds its own and does not use
// the fixture.
TEST(GridFocoTest, LosingTheFocusToAnotherControlIsLostFocus)
{
    QWidget ventana;
    auto* capa = new QVBoxLayout(&ventana);
    auto* g = new fpSpread;
    auto* otro = new QLineEdit;
    capa->addWidget(g);
    capa->addWidget(otro);
    g->setMaxCols(2);
    g->setMaxRows(2);
    ventana.show();
    ventana.activateWindow();
    QApplication::processEvents();
    g->setFocus();
    QApplication::processEvents();
    // The loss counted below means nothing unless the grid has the focus first.
    ASSERT_EQ(QApplication::focusWidget(), g);
    int perdidas = 0;
    QObject::connect(g, &fpSpread::LostFocus, g, [&] { ++perdidas; });
    g->setOperationMode(fpSpread::OperationMode::Normal);
    g->SetActiveCell(1, 1);
    // The editor is a child of the grid, and the focus moving into it stays within the control.
    g->setEditMode(true);
    QApplication::processEvents();
    EXPECT_EQ(perdidas, 0) << "the grid's own editor taking the focus is no loss";
    // The focus goes from the editor straight to the other control. The grid must count this as
    // its own loss, once, and end the open edit.
    otro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(perdidas, 1);
    EXPECT_FALSE(g->EditMode());
}

TEST_F(GridTest, DefaultRowHeightInTwips)
{
    // Row -1 stands for the default height of all rows here: 300 twips are 20 pixels at 96 dpi.
    // Row 2 then gets a height of its own.
    grid->setRowHeightTwips(-1, 300);
    EXPECT_EQ(grid->rowHeight(0), qRound(300.0 * grid->logicalDpiY() / 1440));
    grid->setRowHeightTwips(2, 600);
    EXPECT_EQ(grid->RowHeightTwips(2), 600);
}

TEST_F(GridTest, MaskedCellsTakeDigitsBetweenTheFixedCharacters)
{
    grid->setCol(3);
    grid->setRow(-1);
    grid->setCellType(CellType::Pic);
    // Each 9 takes one digit and the dots are fixed. The places number 4 + 4 + 2 + 10 = 20, the
    // same as the digits typed below, and the dots are stepped over without being typed.
    grid->setTypePicMask(QStringLiteral("9999·9999·99·9999999999"));
    grid->SetText(3, 1, QString());
    editar(3, 1);
    ASSERT_NE(editor(), nullptr);
    // Digits go in from the caret onwards, so it is put at the first place.
    editor()->setCursorPosition(0);
    QTest::keyClicks(editor(), QStringLiteral("00491500051234567890"));
    intro();
    EXPECT_EQ(grid->GetText(3, 1), QStringLiteral("0049·1500·05·1234567890"));

    editar(3, 2);
    editor()->clear();
    intro();
    EXPECT_EQ(grid->GetText(3, 2), "") << "a mask left untouched is an empty cell";
}

TEST_F(GridTest, DraggingSelectsRowsWithOneLeaveCellPerCellReached)
{
    grid->SetActiveCell(2, 1);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centro(2, 1));
    for (int r : {2, 3}) {
        // Built by hand so that the move reports the left button as held while no button changes,
        // which is what makes it a drag.
        QMouseEvent mover(QEvent::MouseMove, centro(2, r), grid->viewport()->mapToGlobal(centro(2, r)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &mover);
    }
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centro(2, 3));
    // Dragging from row 1 to row 3 passes row 2, and each cell reached has its own LeaveCell
    // naming the cell just left.
    EXPECT_EQ(espia->de("LeaveCell"), (QStringList{"LeaveCell 2,1>2,2", "LeaveCell 2,2>2,3"}));
    EXPECT_EQ(grid->ActiveRow(), 3);
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{1, 2, 3}));
}

TEST_F(GridTest, WhatDoesNotChooseACellMovesNothing)
{
    clic(2, 2);
    espia->eventos.clear();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centro(3, 4));
    QTest::keyClick(grid.get(), Qt::Key_4); // no jump to a row starting with "4"
    // Two pixels above the bottom of the viewport; four rows do not fill its height, so this is
    // empty space below the last row.
    const QPoint debajo(centro(2, 4).x(), grid->viewport()->height() - 2);
    // None of the three, the right button, a typed digit or a click on empty space, may move the
    // active cell or drop the selection of row 2.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, debajo);
    EXPECT_EQ(grid->ActiveRow(), 2);
    EXPECT_EQ(grid->SelectedRows(), QList<int>{2});
    EXPECT_TRUE(espia->de("LeaveCell").isEmpty()) << espia->eventos.join('|').toStdString();
    EXPECT_TRUE(espia->de("Click").isEmpty());
}

TEST_F(GridTest, BackToRowSelectionTheEditedCellsRowIsSelectedWhole)
{
    editar(3, 2);
    grid->setEditMode(false);
    // In a cell mode this selects one cell. Changing to row selection must widen that to the whole
    // of row 3, or the row would be active with just one cell marked.
    clic(3, 3);
    grid->setOperationMode(fpSpread::OperationMode::ExtendedSelect);
    EXPECT_EQ(grid->SelectedRows(), QList<int>{3});
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(2, QModelIndex()));
}

TEST_F(GridTest, ReplaceModeTypesOverTheWholeText)
{
    const struct {
        bool reemplazar;
        // The text left after typing 9 into "2,2": with replace on, it overwrites everything; with
        // it off, it is added at the end, giving "2,29".
        const char* queda;
    } casos[] = {{true, "9"}, {false, "2,29"}};
    for (const auto& c : casos) {
        // Puts the starting text back, since the case before has changed the cell.
        grid->SetText(2, 2, QStringLiteral("2,2"));
        grid->setEditModeReplace(c.reemplazar);
        editar(2, 2);
        QTest::keyClick(editor(), Qt::Key_9);
        intro();
        EXPECT_EQ(grid->GetText(2, 2), QString::fromLatin1(c.queda)) << c.reemplazar;
    }
}

} // namespace

TEST_F(GridTest, NumbersStandRightUnlessTheCellSaysWhere)
{
    grid->setCol(4);
    grid->setRow(-1);
    grid->setCellType(CellType::Float);
    const auto alineacion = [this](int col) {
        // Drops the vertical part of the alignment, so the checks compare the horizontal part
        // alone.
        return grid->model()->index(0, col - 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alineacion(4), int(Qt::AlignRight));
    EXPECT_EQ(alineacion(2), int(Qt::AlignLeft));
    // Column 4 with row -1 is still current, so this sets the alignment of the number column, and
    // a setting made on purpose wins over the default for numbers.
    grid->setTypeHAlign(HAlign::Center);
    EXPECT_EQ(alineacion(4), int(Qt::AlignHCenter));
}

// Changing the sheet's shape while a cell is typed in: what was typed reaches
// its cell (or the Change of a row that goes), and the clerk can go on typing
// where the editor still stands.
struct CambioForma {
    // One change of the sheet's shape made while a text is being typed in column 2.
    const char* nombre;
    int fila;                                   // the row typed in, column 2
    std::function<void(fpSpread&)> cambio;
    int filaFinal;                              // where the row typed in ends; 0 when it goes
};

class FormaConEdicionTest : public GridTest, public ::testing::WithParamInterface<CambioForma> {};

// Types "tecle", changes the sheet and then follows what happened. If the editor stayed, "ado" is
// typed to show that it is still joined to the same text; if it closed, the edit must have ended
// with "tecle". Either way there is exactly one Change.
TEST_P(FormaConEdicionTest, TheTypedTextIsNeverDropped)
{
    const CambioForma& c = GetParam();
    grid->setOperationMode(fpSpread::OperationMode::Normal);
    grid->SetActiveCell(2, c.fila);
    grid->setFocus();
    // F2 opens the editor as the user would, with the keyboard focus in place, so the text can be
    // typed key by key.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("tecle"));
    ASSERT_TRUE(grid->EditMode());
    c.cambio(*grid);
    QApplication::processEvents();
    if (grid->EditMode()) {
        // The editor stayed: the next keys go on with the same text.
        ASSERT_NE(editor(), nullptr);
        QTest::keyClicks(editor(), QStringLiteral("ado"));
        intro();
    } else {
        // EditEnd names the row as it was when the text was typed, before any rows moved.
        EXPECT_EQ(espia->de("EditEnd"), QStringList{QStringLiteral("EditEnd 2,%1 si tecle").arg(c.fila)})
            << espia->eventos.join('|').toStdString();
    }
    EXPECT_FALSE(grid->EditMode());
    ASSERT_EQ(espia->de("Change").size(), 1) << espia->eventos.join('|').toStdString();
    // When the row itself is gone there is no cell left to read; its Change, already counted
    // above, is what must not be lost.
    if (c.filaFinal == 0)
        return;
    const QString escrito = grid->GetText(2, c.filaFinal);
    EXPECT_TRUE(escrito == QLatin1String("tecle") || escrito == QLatin1String("tecleado")) << escrito.toStdString();
    EXPECT_EQ(espia->de("Change"), QStringList{QStringLiteral("Change 2,%1").arg(c.filaFinal)});
    // Nothing else took the text.
    int conTexto = 0;
    // Looks through the whole sheet: if the editor stayed at its old place while the rows moved,
    // the text would land in a neighbouring row or in two cells.
    for (int r = 1; r <= grid->MaxRows(); ++r)
        for (int col = 1; col <= grid->MaxCols(); ++col)
            conTexto += grid->GetText(col, r).startsWith(QLatin1String("tecle")) ? 1 : 0;
    EXPECT_EQ(conTexto, 1);
}

// The final row follows from the change: two rows inserted above take row 3 to 5, and one deleted
// above takes it to 2. Deleting two rows from row 2 removes rows 2 and 3, so the row typed in is
// lost and 0 is expected.
INSTANTIATE_TEST_SUITE_P(
    Cambios, FormaConEdicionTest,
    ::testing::Values(
        CambioForma{"FewerRowsKeepingTheRowTypedIn", 2, [](fpSpread& g) { g.setMaxRows(3); }, 2},
        CambioForma{"FewerRowsThanTheRowTypedIn", 4, [](fpSpread& g) { g.setMaxRows(2); }, 0},
        CambioForma{"NoRowsLeft", 3, [](fpSpread& g) { g.setMaxRows(0); }, 0},
        CambioForma{"MoreColumns", 2, [](fpSpread& g) { g.setMaxCols(6); }, 2},
        CambioForma{"FewerColumns", 2, [](fpSpread& g) { g.setMaxCols(3); }, 2},
        CambioForma{"TheSameColumnCount", 2, [](fpSpread& g) { g.setMaxCols(5); }, 2},
        CambioForma{"RowsInsertedAbove", 3, [](fpSpread& g) { g.InsertRows(1, 2); }, 5},
        CambioForma{"RowsInsertedBelow", 2, [](fpSpread& g) { g.InsertRows(4, 1); }, 2},
        CambioForma{"RowsDeletedAbove", 3, [](fpSpread& g) { g.DeleteRows(1, 1); }, 2},
        CambioForma{"RowsDeletedBelow", 2, [](fpSpread& g) { g.DeleteRows(3, 2); }, 2},
        CambioForma{"TheRowTypedInDeleted", 3, [](fpSpread& g) { g.DeleteRows(2, 2); }, 0}),
    nombreDe<CambioForma>);

namespace {

struct ModoCelda {
    const char* nombre;
    fpSpread::OperationMode modo;
};
class MarcaTest : public GridTest, public ::testing::WithParamInterface<ModoCelda> {};

} // namespace

// In the cell modes the one cell drawn as selected is the active cell,
// however it got there.
TEST_P(MarcaTest, TheMarkedCellIsTheActiveCell)
{
    // Lists the selected cells as one-based "column,row", the same form as the expected texts.
    const auto marcadas = [this] {
        QStringList r;
        for (const QModelIndex& i : grid->selectionModel()->selectedIndexes())
            r << QStringLiteral("%1,%2").arg(i.column() + 1).arg(i.row() + 1);
        return r;
    };
    // The steps form a chain: each starts from the cell the one before left active, so they cannot
    // be reordered alone. Up takes 2,4 to 2,3; Tab from the last column, 5,1, wraps to 1,2; a row
    // inserted above carries that cell to 1,3. A press on a row header changes the row and keeps
    // column 4.
    const struct Paso {
        const char* nombre;
        std::function<void()> hacer;
        const char* activa;
    } pasos[] = {
        {"placed by code", [this] { grid->SetActiveCell(3, 2); }, "3,2"},
        {"a click", [this] { clic(2, 4); }, "2,4"},
        {"an arrow", [this] { QTest::keyClick(grid.get(), Qt::Key_Up); }, "2,3"},
        {"placed by code after the arrow", [this] { grid->SetActiveCell(5, 1); }, "5,1"},
        {"Tab", [this] { QTest::keyClick(grid.get(), Qt::Key_Tab); }, "1,2"},
        {"rows inserted above", [this] { grid->InsertRows(1, 1); }, "1,3"},
        {"placed by code on the new row", [this] { grid->SetActiveCell(4, 1); }, "4,1"},
        {"a Ctrl+click on the active cell", [this] { clic(4, 1, Qt::ControlModifier); }, "4,1"},
        {"a press on the active row's header", [this] { cabecera(1); }, "4,1"},
        {"a press on another row's header", [this] { cabecera(3); }, "4,3"},
        {"a double click on a row's header", [this] { cabecera(2, true); }, "4,2"},
        {"a Ctrl+click on another cell", [this] { clic(2, 4, Qt::ControlModifier); }, "2,4"},
    };
    grid->setOperationMode(GetParam().modo);
    grid->setFocus();
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        p.hacer();
        QApplication::processEvents();
        const QString activa = QStringLiteral("%1,%2").arg(grid->ActiveCol()).arg(grid->ActiveRow());
        // Stops at the first wrong cell, since all later steps would start from the wrong place.
        ASSERT_EQ(activa, QString::fromLatin1(p.activa));
        // Comparing with a list of one checks two things: nothing else is marked, and the marked
        // cell is the active one.
        EXPECT_EQ(marcadas(), QStringList{activa});
    }
}

INSTANTIATE_TEST_SUITE_P(ModosDeCelda, MarcaTest,
                         ::testing::Values(ModoCelda{"Normal", fpSpread::OperationMode::Normal},
                                           ModoCelda{"ReadOnly", fpSpread::OperationMode::ReadOnly}),
                         nombreDe<ModoCelda>);

// The width asked for is a minimum in effect: a header set to two characters has to grow when the
// row numbers reach three or four digits, whether the width is set before or after the rows are
// added.
TEST_F(GridTest, TheRowHeaderIsAsWideAsItsNumbers)
{
    const struct Caso {
        const char* nombre;
        std::function<void(fpSpread&)> ancho;
        int filas;
    } casos[] = {
        {"two characters, 99 rows", [](fpSpread& g) { g.setColWidth(0, 2); }, 99},
        {"two characters, 150 rows", [](fpSpread& g) { g.setColWidth(0, 2); }, 150},
        {"two characters, 1200 rows", [](fpSpread& g) { g.setColWidth(0, 2); }, 1200},
        {"in twips, 100 rows", [](fpSpread& g) { g.setColWidthTwips(0, 200); }, 100},
        {"set before the rows grow", [](fpSpread& g) { g.setColWidth(0, 2); g.setMaxRows(2); }, 100},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fpSpread g;
        g.resize(400, 300);
        g.setMaxCols(3);
        c.ancho(g);
        g.setMaxRows(c.filas);
        g.show();
        // Scrolls to the end so that the longest numbers are the ones in view.
        g.setTopRow(c.filas);
        QApplication::processEvents();
        QHeaderView* h = g.verticalHeader();
        const QFontMetrics fm(h->font());
        // The style's header margin is needed on both sides of the number.
        const int margen = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        EXPECT_GE(h->width(), fm.horizontalAdvance(QString::number(c.filas)) + margen)
            << "the last row's number shows whole";
        // If the header grew but the space kept for it did not, it would cover the first column;
        // the viewport's left edge shows that the two agree.
        EXPECT_GE(g.viewport()->mapTo(&g, QPoint(0, 0)).x(), h->width()) << "the cells start after the numbers";
    }
}

// A pointer over the cells aims while it moves or a button is used there; still
// for the moment asked, it rests. The rows scrolled under a resting pointer
// move nothing, and a pointer off the cells never aims.
TEST_F(GridTest, APointerStillOverTheCellsForAMomentNoLongerAims)
{
    llenar(60);
    // Small enough for most of the 60 rows to be out of sight, so that setTopRow really scrolls
    // the cells under the pointer.
    grid->resize(300, 150);
    QApplication::processEvents();
    const QPoint punto = centro(2, 2);
    QTest::mouseMove(grid->viewport(), punto);
    ASSERT_TRUE(grid->PunteroEnCeldas());
    EXPECT_TRUE(grid->PunteroApuntando(1500)) << "it has just moved";
    // The test's clock is moved on, with no real waiting: 1000 ms is less than the 1500 asked
    // about, and 600 more makes 1600, which is past it.
    Reloj::avanzar(1000);
    EXPECT_TRUE(grid->PunteroApuntando(1500)) << "still for less than the moment";
    Reloj::avanzar(600);
    EXPECT_FALSE(grid->PunteroApuntando(1500)) << "still for the moment";
    grid->setTopRow(30);
    QApplication::processEvents();
    EXPECT_FALSE(grid->PunteroApuntando(1500)) << "the rows scrolled under it are no move of his";
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_TRUE(grid->PunteroApuntando(1500)) << "a click aims";
    // Far off the screen, so the pointer is over no cell. The click just made would otherwise
    // still count as aiming, as the clock has not moved since.
    QCursor::setPos(QPoint(-5000, -5000));
    QApplication::processEvents();
    EXPECT_FALSE(grid->PunteroApuntando(1500)) << "off the cells";
}

// The window system reports each move with where the pointer is; it also
// repeats the pointer's place when the rows scroll under it or a window over
// it goes (a move at the same place, an enter). Only a change of that place
// is his move, whatever the pointer query answers meanwhile.
TEST_F(GridTest, OnlyAChangeOfThePlaceTheWindowSystemReportsIsAMoveOfThePointer)
{
    llenar(60);
    grid->resize(300, 150);
    QApplication::processEvents();
    QWindow* ventana = grid->window()->windowHandle();
    ASSERT_NE(ventana, nullptr);
    // The moves below go to the native window and not to the viewport, so points must be given in
    // window coordinates.
    const auto enVentana = [&](QPoint enCeldas) { return grid->viewport()->mapTo(grid->window(), enCeldas); };
    const QPoint punto = enVentana(centro(2, 2));
    // The pointer enters the window at its corner, then moves to the cells.
    QCursor::setPos(QPoint(-5000, -5000));
    QApplication::processEvents();
    // Entering at the corner gives the window a first known place, so the move to the cells that
    // follows is a real change of place.
    QCursor::setPos(ventana->mapToGlobal(QPoint(1, 1)));
    QApplication::processEvents();
    QTest::mouseMove(ventana, punto);
    ASSERT_TRUE(grid->PunteroEnCeldas());
    EXPECT_TRUE(grid->PunteroApuntando(1500)) << "moved over the cells";
    // Past the 1500 ms asked about, so from here on an answer of true can only come from a new
    // move.
    Reloj::avanzar(1600);
    ASSERT_FALSE(grid->PunteroApuntando(1500)) << "still for the moment";
    struct Caso {
        const char* nombre;
        std::function<void()> hacer;
    };
    // Each case makes the window system speak again without changing the pointer's place. They run
    // one after another on the same resting pointer, so a case that wrongly woke it would show in
    // its own check.
    const Caso quietos[] = {
        {"rows scrolled, then the move the window system repeats there", [&] {
             grid->setTopRow(30);
             QTest::mouseMove(ventana, punto);
         }},
        {"rows added under it, then the repeated move", [&] {
             grid->setMaxRows(grid->MaxRows() + 3);
             grid->setTopRow(grid->MaxRows() - 2);
             QTest::mouseMove(ventana, punto);
         }},
        {"the same place entered again", [&] {
             // An enter event with the same position in the window as the last move: entering
             // alone must not count as moving.
             QEnterEvent entra(centro(2, 2), punto, ventana->mapToGlobal(punto));
             QApplication::sendEvent(grid->viewport(), &entra);
         }},
    };
    for (const Caso& c : quietos) {
        c.hacer();
        QApplication::processEvents();
        EXPECT_FALSE(grid->PunteroApuntando(1500)) << c.nombre;
    }
    // Three pixels lower is enough; no distance has to be covered before a change of place counts.
    QTest::mouseMove(ventana, punto + QPoint(0, 3));
    EXPECT_TRUE(grid->PunteroApuntando(1500)) << "a move the window system reports, the query not yet";
}

// A window that opens under his resting hand: the window system tells the
// grid the pointer's place as it enters there, but the hand never moved, so
// the grid is watched, not aimed at. His first move there aims.
TEST_F(GridTest, AGridShownUnderAPointerAtRestIsNotAimedAt)
{
    // Takes the fixture's own grid off the screen, leaving the new one as the window under the
    // pointer.
    grid->hide();
    QCursor::setPos(QPoint(-5000, -5000));
    QApplication::processEvents();
    fpSpread g;
    g.resize(300, 150);
    g.setMaxCols(3);
    g.setMaxRows(4);
    // Where its cells come: shown once, away from the pointer.
    g.show();
    QApplication::processEvents();
    // The centre of sheet cell (2,2), turned into a screen position below so the pointer can wait
    // there while the window is hidden.
    const QPoint enCeldas = g.visualRect(g.model()->index(1, 1)).center();
    const QPoint global = g.viewport()->mapToGlobal(enCeldas);
    g.hide();
    QApplication::processEvents();
    // His hand rests there; then the window opens under it.
    QCursor::setPos(global);
    QApplication::processEvents();
    g.show();
    QApplication::processEvents();
    QWindow* ventana = g.window()->windowHandle();
    ASSERT_NE(ventana, nullptr);
    // Delivers the enter as the platform would, with window and screen positions. Synchronous
    // delivery means it has been handled when the call returns.
    QWindowSystemInterface::handleEnterEvent<QWindowSystemInterface::SynchronousDelivery>(
        ventana, ventana->mapFromGlobal(QPointF(global)), QPointF(global));
    QApplication::processEvents();
    ASSERT_TRUE(g.PunteroEnCeldas()) << "the window system told the grid the pointer is over its cells";
    EXPECT_FALSE(g.PunteroApuntando(1500)) << "a window shown under a pointer at rest is no move of his";
    QTest::mouseMove(ventana, ventana->mapFromGlobal(global) + QPoint(0, 3));
    EXPECT_TRUE(g.PunteroApuntando(1500)) << "his move over the cells aims";
}

// A double click anywhere on a row's header, as a hand makes it, opens that
// row or resizes a row at its edge, never both: every row keeps the height
// it had unless the click was on an edge.
TEST_F(GridTest, ADoubleClickOnARowHeaderOpensItsRowOrResizesNeverBoth)
{
    llenar(10);
    QApplication::processEvents();
    QHeaderView* h = grid->verticalHeader();
    const int alto = h->sectionSize(2);
    // Tries every pixel of the height of row 3's header, section 2, so both edges and the whole
    // middle are covered without having to know how wide the resizing zone is.
    for (int dy = 0; dy < alto; ++dy) {
        SCOPED_TRACE(dy);
        espia->eventos.clear();
        const QPoint p(h->width() / 2, h->sectionViewportPosition(2) + dy);
        // The full sequence of a double click matters, as the first press and release could
        // already open the row or start a resize at the edge.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        bool cambiada = false;
        // All ten rows are compared, because a click near the upper edge would resize the row
        // above and not the one pointed at.
        for (int s = 0; s < 10; ++s)
            cambiada = cambiada || h->sectionSize(s) != alto;
        const bool abierta = espia->eventos.contains(QStringLiteral("DblClick 0,3"));
        EXPECT_FALSE(abierta && cambiada) << "opened and resized";
        // Puts the heights back, so a resize at one pixel does not shift the sections for the
        // next.
        for (int s = 0; s < 10; ++s)
            h->resizeSection(s, alto);
    }
}
