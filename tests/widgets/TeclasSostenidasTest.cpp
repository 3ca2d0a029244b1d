#include "TeclasSostenidas.h"

#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

class TeclasSostenidasTest : public ZviTest {};

/// One key event as the window system delivers it to a window.
struct Tecla {
    bool pulsa;
    int tecla;
    quint64 instante;
    bool marcada;
};

// Which presses are a held key's repeats, as X delivers them: marked pairs,
// unmarked pairs (a release and a press of one time stamp), presses alone
// (detectable auto-repeat), and keys pressed one after another.
TEST_F(TeclasSostenidasTest, APressOfAKeyStillDownOrWithItsReleasesStampIsARepeat)
{
    const struct {
        const char* caso;
        QList<Tecla> teclas;
        QList<bool> repeticiones; // one per press
    } casos[] = {
        {"marked pairs",
         {{true, Qt::Key_1, 100, false}, {false, Qt::Key_1, 760, true}, {true, Qt::Key_1, 760, true},
          {false, Qt::Key_1, 800, false}},
         {false, true}},
        {"unmarked pairs",
         {{true, Qt::Key_1, 100, false}, {false, Qt::Key_1, 760, false}, {true, Qt::Key_1, 760, false},
          {false, Qt::Key_1, 800, false}, {true, Qt::Key_1, 800, false}, {false, Qt::Key_1, 840, false}},
         {false, true, true}},
        {"presses alone",
         {{true, Qt::Key_1, 100, false}, {true, Qt::Key_1, 760, false}, {true, Qt::Key_1, 800, false},
          {false, Qt::Key_1, 840, false}},
         {false, true, true}},
        {"the same key typed twice",
         {{true, Qt::Key_1, 100, false}, {false, Qt::Key_1, 180, false}, {true, Qt::Key_1, 260, false},
          {false, Qt::Key_1, 300, false}},
         {false, false}},
        {"another key pressed before the first is let go",
         {{true, Qt::Key_1, 100, false}, {true, Qt::Key_2, 150, false}, {false, Qt::Key_1, 180, false},
          {false, Qt::Key_2, 200, false}},
         {false, false}},
    };
    QLineEdit caja;
    caja.show();
    caja.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
    QWindow* ventana = caja.windowHandle();
    ASSERT_NE(ventana, nullptr);
    TeclasSostenidas::seguir();
    QList<bool> vistas;
    struct Espia : QObject {
        QList<bool>* vistas;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                *vistas << TeclasSostenidas::repeticion(static_cast<QKeyEvent*>(e));
            return false;
        }
    } espia;
    espia.vistas = &vistas;
    caja.installEventFilter(&espia);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        vistas.clear();
        for (const Tecla& t : c.teclas) {
            QKeyEvent e(t.pulsa ? QEvent::KeyPress : QEvent::KeyRelease, t.tecla, Qt::NoModifier,
                        QString(QChar(t.tecla)), t.marcada);
            e.setTimestamp(t.instante);
            QApplication::sendEvent(ventana, &e);
        }
        EXPECT_EQ(vistas, c.repeticiones);
    }
}

TEST_F(TeclasSostenidasTest, AModifierOrLockKeyAloneIsNoKeyThatTypes)
{
    for (const int k : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_AltGr),
                        int(Qt::Key_Meta), int(Qt::Key_CapsLock), int(Qt::Key_NumLock)}) {
        const QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        EXPECT_TRUE(TeclasSostenidas::modificador(&e)) << k;
    }
    for (const int k : {int(Qt::Key_A), int(Qt::Key_1), int(Qt::Key_Return), int(Qt::Key_Tab), int(Qt::Key_F4)}) {
        const QKeyEvent e(QEvent::KeyPress, k, Qt::AltModifier);
        EXPECT_FALSE(TeclasSostenidas::modificador(&e)) << k;
    }
}

} // namespace
