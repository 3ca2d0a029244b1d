/*
 * Exercises the grid helpers that sort by a clicked header, search a column and clear the
 * selection. Two grids with the same three rows are built for each test, and the outcome is read
 * back from their cells, headers and selection. The sort direction lives outside the grids, so it
 * passes from one to the other when both are sorted, and the steps within a test depend on their
 * order. A search without a hit ends in a message box, whose answer the tests queue beforehand.
 */
#include "AyudasSpread.h"
#include "fpSpread.h"

#include "TestSupport.h"

#include <memory>

namespace {

// Two grids as the windows fill them: picture, text, number, hidden state.
class AyudasSpreadTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        // The direction belongs to Globals and not to a grid, so new grids alone would not stop
        // one test's sorts from carrying into the next.
        Globals::ReiniciarOrdenSpread();
        a = crear();
        b = crear();
    }
    static std::unique_ptr<fpSpread> crear()
    {
        auto g = std::make_unique<fpSpread>();
        g->setMaxCols(6);
        g->SetText(2, 0, QStringLiteral("Cliente"));
        g->SetText(4, 0, QStringLiteral("Importe"));
        // Row -1 addresses the whole column, so the cell types set below hold for the rows that
        // setMaxRows adds afterwards.
        g->setRow(-1);
        g->setCol(1);
        g->setCellType(CellType::Picture);
        g->setCol(4);
        g->setCellType(CellType::Float);
        g->setTypeFloatSepChar(QLatin1Char('.'));
        const QStringList nombres{"beta", "ALFA", "gamma"};
        // As text these amounts would sort 1.234,50, 20,00, 3,00; by value the order is exactly
        // the reverse, so the two ways of sorting cannot be confused.
        const QStringList importes{"1.234,50", "20,00", "3,00"};
        const QList<int> estados{9, 7, 8};
        g->setMaxRows(3);
        for (int r = 1; r <= 3; ++r) {
            g->SetText(2, r, nombres[r - 1]);
            g->SetText(4, r, importes[r - 1]);
            // The state is stored twice, as text in column 6 and as the picture in column 1, which
            // lets a sort on column 6 put the pictures in order.
            g->SetText(6, r, QString::number(estados[r - 1]));
            g->setRow(r);
            g->setCol(1);
            g->setTypePictPicture(estados[r - 1]);
        }
        return g;
    }
    static QStringList columna(fpSpread* g, int col)
    {
        QStringList out;
        for (int r = 1; r <= g->MaxRows(); ++r)
            out << g->GetText(col, r);
        return out;
    }
    void ordenar(fpSpread* g, int col, bool reiniciar = false)
    {
        // OrdenarSpread may replace the column with the one it really sorted on, so it gets a
        // variable whose final value is kept for the test to check.
        qint32 c = col;
        Globals::OrdenarSpread(g, c, reiniciar);
        ultimaColumna = c;
    }

    std::unique_ptr<fpSpread> a;
    std::unique_ptr<fpSpread> b;
    qint32 ultimaColumna = 0;
};

TEST_F(AyudasSpreadTest, ClicksOnOneHeaderAlternateAndMarkIt)
{
    // The steps run on one grid and build on each other. The third leaves column 2 ascending, so a
    // fourth click there would give descending; going to column 4 starts ascending instead and
    // removes the mark from "Cliente". Its first row is then gamma, with the smallest amount,
    // 3,00.
    const struct {
        int col;
        const char* cabecera2;
        const char* cabecera4;
        const char* primero;
    } pasos[] = {
        {2, "Cliente - ASC", "Importe", "ALFA"},
        {2, "Cliente - DESC", "Importe", "gamma"},
        {2, "Cliente - ASC", "Importe", "ALFA"},
        {4, "Cliente", "Importe - ASC", "gamma"}, // another header starts again ascending
    };
    for (const auto& p : pasos) {
        ordenar(a.get(), p.col);
        EXPECT_EQ(a->GetText(2, 0), p.cabecera2) << p.col;
        EXPECT_EQ(a->GetText(4, 0), p.cabecera4) << p.col;
        EXPECT_EQ(a->GetText(2, 1), p.primero) << p.col;
    }
    EXPECT_EQ(columna(a.get(), 4), (QStringList{"3,00", "20,00", "1.234,50"})) << "amounts by value";
}

TEST_F(AyudasSpreadTest, MinusOneSortsAgainWithTheLastKeysAndLeavesTheHeaders)
{
    ordenar(a.get(), 2);
    ordenar(a.get(), 2); // descending
    a->setMaxRows(4);
    a->SetText(2, 4, QStringLiteral("zeta"));
    const QString antes = a->GetText(2, 0);
    // The new row lands at the bottom, after gamma, beta and ALFA. Column -1 repeats the
    // descending sort on column 2, which lifts zeta to the top, while the header keeps the mark it
    // had.
    ordenar(a.get(), -1);
    EXPECT_EQ(a->GetText(2, 0), antes);
    EXPECT_EQ(columna(a.get(), 2), (QStringList{"zeta", "gamma", "beta", "ALFA"}));
    EXPECT_EQ(Globals::DireccionOrdenSpread(), 0) << "a re-sort does not flip the direction";
}

TEST_F(AyudasSpreadTest, TheDirectionIsSharedByEveryGrid)
{
    ordenar(a.get(), 2); // a: ascending, next is descending
    ordenar(b.get(), 2); // b has no mark yet: ascending again
    EXPECT_EQ(b->GetText(2, 0), "Cliente - ASC");
    ordenar(a.get(), 2); // a's marked column continues the run-wide alternation
    EXPECT_EQ(a->GetText(2, 0), "Cliente - DESC");
    // The last sort of b was ascending, but a has since turned the shared direction to descending,
    // so this click gives ascending. The next click on b would give descending were it not for the
    // restart argument.
    ordenar(b.get(), 2);
    EXPECT_EQ(b->GetText(2, 0), "Cliente - ASC") << "the shared direction flipped back";
    ordenar(b.get(), 2, true);
    EXPECT_EQ(b->GetText(2, 0), "Cliente - ASC") << "restart is ascending";
}

TEST_F(AyudasSpreadTest, APictureColumnSortsOnTheLastColumn)
{
    a->SetText(6, 0, QStringLiteral("Estado"));
    // Column 1 holds pictures, which have no text to compare, so the sort moves to column 6 and
    // the mark goes there too. States 9, 7, 8 become 7, 8, 9, and ALFA's picture 7 ends in row 1.
    ordenar(a.get(), 1);
    EXPECT_EQ(ultimaColumna, 6);
    EXPECT_EQ(a->GetText(6, 0), "Estado - ASC");
    EXPECT_EQ(a->GetText(1, 0), "");
    EXPECT_EQ(columna(a.get(), 6), (QStringList{"7", "8", "9"}));
    a->setRow(1);
    a->setCol(1);
    EXPECT_EQ(a->TypePictPicture(), 7) << "the picture travels with its row";
}

TEST_F(AyudasSpreadTest, AnEmptyGridIsLeftAlone)
{
    // With no rows there is nothing to sort, and the header must not gain a mark either.
    a->setMaxRows(0);
    ordenar(a.get(), 2);
    EXPECT_EQ(a->GetText(2, 0), "Cliente");
}

TEST_F(AyudasSpreadTest, SearchFindsAmountsByValueAndTextInside)
{
    // A row is selected before the first search. Each hit replaces the selection, and the misses
    // that follow must leave row 1, the last hit, as it was.
    a->setRow(2);
    a->setSelModeSelected(true);
    const struct {
        const char* nombre;
        const char* texto;
        int col;
        int desde;
        // A fila of 0 means no hit. An amount must match whole and by value: "1234,5" equals
        // 1.234,50, but "123" does not find it. Text matches anywhere inside, and the starting row
        // counts: "a" from row 2 stops at ALFA in that same row.
        int fila;
    } casos[] = {
        {"importe con un decimal", "1234,5", 4, 1, 1},
        {"importe con miles", "1.234,50", 4, 1, 1},
        {"importe parcial", "123", 4, 1, 0},
        {"palabras en importe", "abc", 4, 1, 0},
        {"texto dentro sin mayusculas", "am", 2, 1, 3},
        {"texto desde una fila", "a", 2, 2, 2},
    };
    for (const auto& c : casos) {
        MsgBox::reset();
        if (!c.fila)
            MsgBox::nextAnswer(vb::vbOK);
        const QList<int> antes = a->SelectedRows();
        EXPECT_EQ(Globals::lngBuscarEnSpread(a.get(), QString::fromUtf8(c.texto), qint16(c.col), qint16(c.desde)), c.fila)
            << c.nombre;
        if (c.fila) {
            EXPECT_EQ(a->SelectedRows(), QList<int>{c.fila}) << c.nombre;
            EXPECT_EQ(a->ActiveRow(), c.fila) << c.nombre;
            EXPECT_EQ(a->ActiveCol(), 1) << c.nombre;
            EXPECT_TRUE(shown().isEmpty()) << c.nombre;
        } else {
            EXPECT_EQ(a->SelectedRows(), antes) << c.nombre << ": the last hit stays selected";
            ASSERT_EQ(shown().size(), 1) << c.nombre;
            EXPECT_EQ(shown().first().text, QStringLiteral("No se ha encontrado ningún registro que cumpla la condición."))
                << c.nombre;
            EXPECT_EQ(shown().first().title, "Buscador") << c.nombre;
            EXPECT_EQ(shown().first().style, vb::vbInformation) << c.nombre;
        }
    }
    a->SetText(2, 3, QStringLiteral("XABCX"));
    EXPECT_EQ(Globals::lngBuscarEnSpread(a.get(), QStringLiteral("abc"), 2, 1), 3);
}

TEST_F(AyudasSpreadTest, NoMatchSaysWhetherTheSearchStartedAtTheTop)
{
    // The wording depends on the starting row and not on the text: from row 1 nothing was found at
    // all, from a later row there are no more. "beta" from row 2 misses because its one match is
    // in row 1.
    const struct {
        const char* texto;
        qint16 col;
        qint16 desde;
        const char* mensaje;
    } casos[] = {
        {"nada", 2, 1, "No se ha encontrado ningún registro que cumpla la condición."},
        {"beta", 2, 2, "No hay más registros que cumplan la condición."},
        {"   ", 2, 1, "No se ha encontrado ningún registro que cumpla la condición."},
        {"beta", 0, 3, "No hay más registros que cumplan la condición."},
    };
    for (const auto& c : casos) {
        MsgBox::reset();
        MsgBox::nextAnswer(vb::vbOK);
        EXPECT_EQ(Globals::lngBuscarEnSpread(a.get(), QString::fromUtf8(c.texto), c.col, c.desde), 0);
        ASSERT_EQ(shown().size(), 1);
        EXPECT_EQ(shown().first().text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(shown().first().title, "Buscador");
        EXPECT_EQ(shown().first().style, vb::vbInformation);
    }
}

TEST_F(AyudasSpreadTest, DeselectLeavesNoRowSelected)
{
    // Two separate rows are selected, so clearing just the current one would leave a count of 1.
    for (int r : {1, 3}) {
        a->setRow(r);
        a->setSelModeSelected(true);
    }
    Globals::DeseleccionarSpread(a.get());
    EXPECT_EQ(a->SelModeSelCount(), 0);
}

} // namespace
