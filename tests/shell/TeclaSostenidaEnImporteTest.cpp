#include "frmZVIFixture.h"

#include "MsgBox.h"

#include "../entry/TecladoX.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The main window's document grid: he opens an amount, types it and drops
// it with Esc held a moment too long, as X sends a held key (its press,
// repeats in pairs, its release). A held key is one key: the press drops
// the edit, and its repeats are no second Esc.
namespace {

class TeclaSostenidaEnImporte : public frmZVIFixture {
protected:
    void SetUp() override
    {
        frmZVIFixture::SetUp();
        todosLosComandos();
    }
    frmZVI& mostrar()
    {
        frmZVI& v = cargar();
        v.resize(1100, 800);
        v.show();
        v.activateWindow();
        QApplication::processEvents();
        return v;
    }
    static QPoint centro(fpSpread& g, int col, int row)
    {
        return g.visualRect(g.model()->index(row - 1, col - 1)).center();
    }
    static qint64 guardado(double idTalon)
    {
        Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = ?"), {idTalon});
        return rs.value(0).toLongLong();
    }
    /// The amount of row 1 in its editor, emptied, typed as X sends keys.
    QLineEdit* editarImporte(frmZVI& v, const QString& teclas)
    {
        pulsar(rama(gstrZelvMenor)->child(0));
        fpSpread& g = *v.sprGrid(1);
        talon = g.GetText(6, 1).toDouble();
        antes = guardado(talon);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, centro(g, 2, 1));
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, centro(g, 4, 1));
        QApplication::processEvents();
        auto* e = g.findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor"));
        if (!e || !e->isVisible()) {
            QTest::keyClick(&g, Qt::Key_F2);
            QApplication::processEvents();
            e = g.findChild<QLineEdit*>(QStringLiteral("fpSpreadEditor"));
        }
        if (!e || !e->isVisible())
            return nullptr;
        e->selectAll();
        TecladoX::pulsarYSoltar(Qt::Key_Backspace);
        TecladoX::escribir(teclas);
        QApplication::processEvents();
        return e;
    }

    double talon = 0;
    qint64 antes = 0;
};

TEST_F(TeclaSostenidaEnImporte, EscHeldToDropTheAmountAsksNothing)
{
    frmZVI& v = mostrar();
    QLineEdit* e = editarImporte(v, QStringLiteral("250"));
    ASSERT_NE(e, nullptr);
    TecladoX::mantener(Qt::Key_Escape, QStringLiteral("\x1b"), 4, [](int) { QApplication::processEvents(); });
    QApplication::processEvents();
    EXPECT_EQ(guardado(talon), antes);
    EXPECT_TRUE(shown().isEmpty()) << "a held Esc is one Esc: no question to end the run";
}

} // namespace
