#include "TeclasSostenidas.h"

#include "EntradaX.h"
#include "Pulsaciones.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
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

// Which presses are a held key's repeats, as the window system delivers
// them: X's repeat delay (660 ms here) before the first repeat, then one
// every 40 ms; marked pairs, unmarked pairs (a release and a press of one
// time stamp), presses alone (detectable auto-repeat), and keys pressed one
// after another, by hand or by a keyboard wedge.
TEST_F(TeclasSostenidasTest, ARepeatIsAPressInTheKeyboardsRhythmOfAKeyTheWindowSystemHoldsDown)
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
        // A wedge lets a key go and presses it again within the same
        // millisecond: the pair comes long before any repeat could.
        {"a wedge typing one digit twice",
         {{true, Qt::Key_0, 100, false}, {false, Qt::Key_0, 102, false}, {true, Qt::Key_0, 102, false},
          {false, Qt::Key_0, 104, false}, {true, Qt::Key_0, 104, true}, {false, Qt::Key_0, 106, false}},
         {false, false, false}},
        // Its release never came (lost under a box): a press out of the
        // keyboard's rhythm is a press of its own.
        {"pressed again long after, its release lost",
         {{true, Qt::Key_Return, 100, false}, {true, Qt::Key_Return, 5000, false},
          {false, Qt::Key_Return, 5040, false}},
         {false, false}},
        {"pressed again sooner than the repeat delay, its release lost",
         {{true, Qt::Key_Return, 100, false}, {true, Qt::Key_Return, 250, false},
          {false, Qt::Key_Return, 290, false}},
         {false, false}},
        {"presses alone that stop and come again after a pause",
         {{true, Qt::Key_1, 100, false}, {true, Qt::Key_1, 760, false}, {true, Qt::Key_1, 2000, false},
          {false, Qt::Key_1, 2040, false}},
         {false, true, false}},
        {"a marked repeat of a key never seen going down",
         {{false, Qt::Key_5, 100, true}, {true, Qt::Key_5, 100, true}, {false, Qt::Key_5, 140, false}},
         {true}},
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
    quint64 base = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        vistas.clear();
        // Each case later than the one before, as the server's clock runs.
        base += 100000;
        for (const Tecla& t : c.teclas)
            EntradaX::teclaA(ventana, t.pulsa ? QEvent::KeyPress : QEvent::KeyRelease, t.tecla, Qt::NoModifier,
                             QString(QChar(t.tecla)), t.marcada, ulong(base + t.instante));
        EXPECT_EQ(vistas, c.repeticiones);
    }
}

// Where a repeat's key went down, each place told apart: in a box still
// there, in one gone since, before a box took the keyboard, or where the
// program never saw it.
TEST_F(TeclasSostenidasTest, ARepeatSaysWhereItsKeyWentDown)
{
    using Pulsaciones::Origen;
    enum class Antes { Nada, CajaIda, CajaModal, SinPulsar };
    const struct {
        const char* caso;
        Antes antes;
        Origen origen;
    } casos[] = {
        {"in a box still there", Antes::Nada, Origen::En},
        {"in a box gone since", Antes::CajaIda, Origen::Ido},
        {"before a box took the keyboard", Antes::CajaModal, Origen::AntesDeCaja},
        {"where the program never saw it", Antes::SinPulsar, Origen::Desconocido},
    };
    TeclasSostenidas::seguir();
    struct Espia : QObject {
        QList<Pulsaciones::Pulsada> vistas;
        bool eventFilter(QObject* receptor, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && receptor->isWindowType())
                vistas << Pulsaciones::de(static_cast<QKeyEvent*>(e));
            return false;
        }
    } espia;
    qApp->installEventFilter(&espia);
    ulong& instante = EntradaX::reloj();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QWidget ventana;
        auto* caja = new QLineEdit(&ventana);
        ventana.show();
        ventana.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        caja->setFocus();
        QDialog caja2(&ventana);
        espia.vistas.clear();
        const ulong pulsada = instante += 1000;
        if (c.antes != Antes::SinPulsar)
            EntradaX::teclaA(ventana.windowHandle(), QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"),
                             false, pulsada);
        if (c.antes == Antes::CajaIda)
            delete caja;
        QWindow* destino = ventana.windowHandle();
        if (c.antes == Antes::CajaModal) {
            caja2.setModal(true);
            caja2.show();
            caja2.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&caja2));
            destino = caja2.windowHandle();
        }
        // X's repeat pair, the repeat delay after the press.
        instante = pulsada + EntradaX::kRetardoRepeticionMs;
        EntradaX::teclaA(destino, QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), true, instante);
        EntradaX::teclaA(destino, QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), true, instante);
        EntradaX::teclaA(destino, QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), false,
                         instante += 40);
        ASSERT_FALSE(espia.vistas.isEmpty());
        const Pulsaciones::Pulsada repeticion = espia.vistas.last();
        EXPECT_EQ(repeticion.origen, c.origen);
        EXPECT_EQ(repeticion.en, c.origen == Origen::En ? static_cast<QObject*>(caja) : nullptr);
    }
    qApp->removeEventFilter(&espia);
}

// A layer of Qt's may pass a key on first and hand a copy of it back later:
// a copy with the window system's time stamp is judged as the key it
// copies, whenever it comes; one without is the program's own.
TEST_F(TeclasSostenidasTest, ACopyDeliveredLaterWithItsTimeStampIsTheKeyItCopies)
{
    QLineEdit caja;
    caja.show();
    caja.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
    TeclasSostenidas::seguir();
    ulong& instante = EntradaX::reloj();
    const ulong pulsada = instante += 1000;
    const ulong repetida = instante = pulsada + EntradaX::kRetardoRepeticionMs;
    EntradaX::teclaA(caja.windowHandle(), QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false,
                     pulsada);
    EntradaX::teclaA(caja.windowHandle(), QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false,
                     repetida);
    EntradaX::teclaA(caja.windowHandle(), QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false,
                     repetida);
    EntradaX::teclaA(caja.windowHandle(), QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), false,
                     instante += 40);
    const struct {
        const char* caso;
        ulong instante;
        bool repeticion;
    } copias[] = {
        {"of the press", pulsada, false},
        {"of the repeat", repetida, true},
        {"without a time stamp", 0, false},
    };
    for (const auto& c : copias) {
        SCOPED_TRACE(c.caso);
        QKeyEvent copia(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        copia.setTimestamp(c.instante);
        EXPECT_EQ(TeclasSostenidas::repeticion(&copia), c.repeticion);
    }
}

// Which press each key event belongs to: a release lets go the press of
// its key held then, whether the widget saw that press or not; a key the
// program sends belongs to none known.
TEST_F(TeclasSostenidasTest, AReleaseBelongsToThePressOfItsKeyHeldThen)
{
    const struct {
        const char* caso;
        QList<Tecla> teclas;
        QList<int> de; // per event, the index of the press it belongs to
    } casos[] = {
        {"typed and let go", {{true, Qt::Key_1, 100, false}, {false, Qt::Key_1, 180, false}}, {0, 0}},
        {"typed twice",
         {{true, Qt::Key_1, 100, false}, {false, Qt::Key_1, 180, false}, {true, Qt::Key_1, 260, false},
          {false, Qt::Key_1, 300, false}},
         {0, 0, 2, 2}},
        {"held, its repeats",
         {{true, Qt::Key_1, 100, false}, {false, Qt::Key_1, 760, true}, {true, Qt::Key_1, 760, true},
          {false, Qt::Key_1, 800, false}},
         {0, 0, 0, 0}},
        {"its release lost, pressed again",
         {{true, Qt::Key_Escape, 100, false}, {true, Qt::Key_Escape, 5000, false},
          {false, Qt::Key_Escape, 5040, false}},
         {0, 1, 1}},
    };
    QLineEdit caja;
    caja.show();
    caja.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
    TeclasSostenidas::seguir();
    QList<quint64> vistas;
    struct Espia : QObject {
        QList<quint64>* vistas;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
                *vistas << TeclasSostenidas::pulsacion(static_cast<QKeyEvent*>(e));
            return false;
        }
    } espia;
    espia.vistas = &vistas;
    caja.installEventFilter(&espia);
    quint64 base = 1000000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        vistas.clear();
        base += 100000;
        for (const Tecla& t : c.teclas)
            EntradaX::teclaA(caja.windowHandle(), t.pulsa ? QEvent::KeyPress : QEvent::KeyRelease, t.tecla,
                             Qt::NoModifier, QString(QChar(t.tecla)), t.marcada, ulong(base + t.instante));
        QList<int> de;
        for (const quint64 v : std::as_const(vistas)) {
            EXPECT_NE(v, 0u);
            de << int(vistas.indexOf(v));
        }
        EXPECT_EQ(de, c.de);
    }
    const QKeyEvent enviada(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    EXPECT_EQ(TeclasSostenidas::pulsacion(&enviada), 0u);
}

// A key sent to a widget by the program itself is known only by its mark.
TEST_F(TeclasSostenidasTest, AKeyTheProgramSendsIsARepeatOnlyByItsMark)
{
    QLineEdit caja;
    TeclasSostenidas::seguir();
    for (const bool marcada : {false, true}) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), marcada);
        EXPECT_EQ(TeclasSostenidas::repeticion(&e), marcada);
        EXPECT_EQ(TeclasSostenidas::repeticionAjena(&e, caja), marcada) << "a repeat of unknown origin is no box's";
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
