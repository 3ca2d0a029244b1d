/*
 * Sends real mouse and key events to a widget and checks the globals that modCapturar changes:
 * with the capture installed, input sets glngContadorInactividad to 0 and gblnActividad to true.
 * The cases share these globals and a single watch, so each writes the values it compares first,
 * and the fixture's TearDown removes the watch before the next case.
 */
#include "VariablesGlobales.h"
#include "modCapturar.h"

#include "TestSupport.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

class ModCapturarTest : public ZviTest {
protected:
    void TearDown() override
    {
        // 1 and not 0, because a removal with 0 is the switched-off case and does nothing. This
        // also covers a case that ends with the watch installed or is cut short by its ASSERT.
        const qint32 uno = 1;
        modCapturar::FinalizarCaptura(nullptr, uno);
        ZviTest::TearDown();
    }
    // A mouse move over a window of the program.
    static void moverRaton(QWidget& w)
    {
        // sendEvent delivers before it returns, so the globals can be checked on the caller's next
        // line without an event loop.
        QMouseEvent mover(QEvent::MouseMove, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &mover);
    }
};

TEST_F(ModCapturarTest, OffInstallsNothing)
{
    const qint32 cero = 0;
    modCapturar::IniciarCaptura(nullptr, cero);
    EXPECT_FALSE(modCapturar::CapturaActiva());
    modCapturar::FinalizarCaptura(nullptr, cero); // does nothing, raises nothing
    QWidget w;
    // Non-zero on purpose: a watch left working would turn the 7 into 0.
    glngContadorInactividad = 7;
    moverRaton(w);
    EXPECT_EQ(glngContadorInactividad, 7);
}

TEST_F(ModCapturarTest, MouseAndKeysOverAnyWindowResetTheIdleCount)
{
    const qint32 minutos = 5;
    modCapturar::IniciarCaptura(nullptr, minutos);
    ASSERT_TRUE(modCapturar::CapturaActiva());
    EXPECT_NE(glngHookRaton, 0);
    QWidget w;
    glngContadorInactividad = 7;
    gblnActividad = false;
    moverRaton(w);
    EXPECT_EQ(glngContadorInactividad, 0);
    EXPECT_TRUE(gblnActividad);
    glngContadorInactividad = 3;
    QTest::keyClick(&w, Qt::Key_A);
    EXPECT_EQ(glngContadorInactividad, 0);

    modCapturar::FinalizarCaptura(nullptr, minutos);
    EXPECT_FALSE(modCapturar::CapturaActiva());
    glngContadorInactividad = 4;
    moverRaton(w);
    EXPECT_EQ(glngContadorInactividad, 4) << "removed: the mouse no longer counts";
}

TEST_F(ModCapturarTest, InstallingAndRemovingTwiceKeepsOneWatch)
{
    const qint32 minutos = 5;
    modCapturar::IniciarCaptura(nullptr, minutos);
    const qint32 handle = glngHookRaton;
    modCapturar::IniciarCaptura(nullptr, minutos);
    EXPECT_EQ(glngHookRaton, handle) << "the one watch stays";
    modCapturar::FinalizarCaptura(nullptr, minutos);
    EXPECT_FALSE(modCapturar::CapturaActiva()) << "one removal removes it";
    modCapturar::FinalizarCaptura(nullptr, minutos);
    EXPECT_FALSE(modCapturar::CapturaActiva());
    modCapturar::IniciarCaptura(nullptr, minutos);
    EXPECT_TRUE(modCapturar::CapturaActiva()) << "installed again after a removal";
}

TEST_F(ModCapturarTest, ANegativeCodeChangesNothing)
{
    glngContadorInactividad = 9;
    gblnActividad = false;
    // Called directly, with no capture installed. The two calls differ only in the code, -1
    // against 0, so the code alone decides whether the globals change.
    EXPECT_EQ(modCapturar::RatonProc(-1, 512, 0), 0);
    EXPECT_EQ(glngContadorInactividad, 9);
    EXPECT_FALSE(gblnActividad);
    EXPECT_EQ(modCapturar::RatonProc(0, 512, 0), 0);
    EXPECT_EQ(glngContadorInactividad, 0);
    EXPECT_TRUE(gblnActividad);
}

} // namespace
