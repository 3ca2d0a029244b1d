/*
 * Puts three grids in one window, writes string-table codes into their header cells and runs the
 * translation once over the whole window. The grids differ in object name and in whether they
 * carry a Tag, so each takes a different path through the same call. The language index is set
 * before the call, and the results are read back both through the grid and through its model.
 */
#include "TraducirFormulario.h"
#include "VariablesGlobales.h"
#include "fpSpread.h"

#include "TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

class TraduccionGridTest : public ZviTest {};

// The grid's header codes become string-table texts when its window loads.
TEST_F(TraduccionGridTest, HeaderCodesBecomeTextsThroughTheModel)
{
    gintIdioma = 1; // as the logon window sets it
    QWidget ventana;
    ventana.setObjectName(QStringLiteral("frmZVI"));
    auto* capa = new QVBoxLayout(&ventana);
    auto* documentos = new fpSpread;
    documentos->setObjectName(QStringLiteral("sprGrid_1"));
    auto* clientes = new fpSpread;
    clientes->setObjectName(QStringLiteral("sprClientes"));
    auto* conTag = new fpSpread;
    conTag->setObjectName(QStringLiteral("sprConTag"));
    conTag->setProperty("Tag", QStringLiteral("0010"));
    // The layout hands each grid to ventana, which deletes it at the end of the test. Column
    // counts come before the header texts, since a write outside the sheet is ignored.
    for (fpSpread* g : {documentos, clientes, conTag}) {
        capa->addWidget(g);
        g->setMaxCols(5);
    }
    documentos->SetText(2, 0, QStringLiteral("0038"));
    documentos->SetText(4, 0, QStringLiteral("0590"));
    documentos->SetText(6, 0, QStringLiteral("x")); // outside the sheet: ignored
    documentos->SetText(5, 0, QStringLiteral("codOrden"));
    clientes->SetText(1, 0, QStringLiteral("0010"));
    conTag->SetText(1, 0, QStringLiteral("0010"));
    documentos->setRowHeightTwips(0, 280);
    const int altoDocumentos = documentos->horizontalHeader()->height();

    Globals::TraducirFormulario(&ventana);

    EXPECT_EQ(documentos->GetText(2, 0), "Cliente");
    EXPECT_EQ(documentos->GetText(4, 0), "Importe");
    EXPECT_EQ(documentos->GetText(5, 0), "codOrden");
    EXPECT_EQ(documentos->GetText(1, 0), "");
    EXPECT_EQ(documentos->model()->headerData(3, Qt::Horizontal).toString(), "Importe");
    EXPECT_EQ(clientes->GetText(1, 0), "Clave Cliente");
    EXPECT_EQ(conTag->GetText(1, 0), "0010") << "a grid with a Tag is left alone";
    EXPECT_EQ(documentos->horizontalHeader()->height(), altoDocumentos) << "the main grids keep their header height";
    // 14 points in pixels: at 96 dpi, 14 * 96 / 72 = 18.67, rounded to 19.
    EXPECT_EQ(clientes->horizontalHeader()->height(), qRound(14 * clientes->logicalDpiY() / 72.0));
    EXPECT_EQ(clientes->palette().color(QPalette::Highlight), QApplication::palette().color(QPalette::Highlight));
}

} // namespace
