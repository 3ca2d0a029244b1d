#include "Pulsaciones.h"
#include "TeclasSostenidas.h"

#include "CapaAccesible.h"
#include "EventoX.h"
#include "TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <memory>
#include <optional>
#include <utility>


// The keys as an X server sends them through xcb: X's own event first, then
// Qt's, with the key's code, its key symbol and X's modifier state, a
// repeat pair (a release and a press of one key and one time stamp) marked
// as Qt marks it; with the desktop's accessibility on, Qt's accessibility
// layer takes each one from its window and delivers a copy of it later.
namespace {

/// A key of a US keyboard as X knows it.
struct Tecla {
    int qt;
    quint32 codigo;  // X's key code
    quint32 simbolo; // its key symbol
    QString texto;
};

Tecla digito(char c)
{
    const quint32 codigo = c == '0' ? 19 : quint32(c - '1' + 10);
    return {Qt::Key_0 + (c - '0'), codigo, quint32(c), QString(QLatin1Char(c))};
}
const Tecla kExclamacion{Qt::Key_Exclam, 10, '!', QStringLiteral("!")};
const Tecla kMayusculas{Qt::Key_Shift, 50, 0xffe1, {}};

/// X's own event, seen by whoever filters the connection's events.
void soloX(bool pulsa, quint32 codigo, quint32 instante)
{
    EventoX::tecla(pulsa, codigo, instante);
}

/// One key as X sends it to `ventana`: X's event, then Qt's as the platform
/// hands it over.
void enviarX(QWindow* ventana, bool pulsa, const Tecla& t, quint32 instante, bool marcada = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    soloX(pulsa, t.codigo, instante);
    QWindowSystemInterface::handleExtendedKeyEvent(ventana, instante, pulsa ? QEvent::KeyPress : QEvent::KeyRelease,
                                                   t.qt, mods, t.codigo, t.simbolo,
                                                   mods.testFlag(Qt::ShiftModifier) ? 1 : 0, t.texto, marcada);
    QWindowSystemInterface::flushWindowSystemEvents();
}

/// Whether each press a widget sees is a repeat (a modifier's aside).
class Espia : public QObject {
public:
    explicit Espia(QWidget& w) { w.installEventFilter(this); }
    QList<bool> repeticiones;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (!TeclasSostenidas::modificador(k))
            repeticiones << TeclasSostenidas::repeticion(k);
        return false;
    }
};

class TeclasDeXTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
        caja = std::make_unique<QLineEdit>();
        caja->show();
        caja->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(caja.get()));
        TeclasSostenidas::seguir();
    }
    void TearDown() override
    {
        caja.reset();
        ZviTest::TearDown();
    }

    /// Each case later than the one before, as the server's clock runs.
    static quint32 siguienteCaso()
    {
        static quint32 base = 7000000;
        return base += 100000;
    }

    std::unique_ptr<QLineEdit> caja;
};

// A keyboard wedge types an account, 2 ms a key: a digit typed twice comes
// as a release and a press of one stamp, which Qt marks as a repeat pair; a
// key held comes as its pairs in the keyboard's rhythm. With the layer on,
// a screen reader answering late, the copies of the first keys come after
// many more keys of the window system: each is still the key it copies.
TEST_F(TeclasDeXTest, EveryCopyIsJudgedAsTheKeyItCopiesHoweverManyKeysCameSince)
{
    QList<bool> nuevas(20, false);
    QList<bool> sostenida(41, true);
    sostenida[0] = false;
    const struct {
        const char* caso;
        bool cuna;
        bool capa;
        QList<bool> repeticiones;
    } casos[] = {
        {"a wedge, the layer off", true, false, nuevas},
        {"a wedge, the layer answering after the whole account", true, true, nuevas},
        {"a key held, the layer answering after all its repeats", false, true, sostenida},
    };
    const QString cuenta = QStringLiteral("00491500061234567890");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Espia espia(*caja);
        std::optional<CapaAccesible> capa;
        if (c.capa)
            capa.emplace();
        quint32 t = siguienteCaso();
        QWindow* ventana = caja->windowHandle();
        if (c.cuna) {
            for (qsizetype i = 0; i < cuenta.size(); ++i) {
                const char d = char(cuenta.at(i).unicode());
                // X stamps the release and the next press alike; Qt marks
                // the pair of one key.
                const bool doble = i > 0 && cuenta.at(i - 1) == cuenta.at(i);
                enviarX(ventana, true, digito(d), t, doble);
                const bool sigueIgual = i + 1 < cuenta.size() && cuenta.at(i + 1) == cuenta.at(i);
                enviarX(ventana, false, digito(d), t += 2, sigueIgual);
            }
        } else {
            enviarX(ventana, true, digito('7'), t);
            t += 660;
            for (int i = 1; i <= 40; ++i, t += 40) {
                const bool marcada = i % 3 == 0;
                enviarX(ventana, false, digito('7'), t, marcada);
                enviarX(ventana, true, digito('7'), t, marcada);
            }
            enviarX(ventana, false, digito('7'), t + 7);
        }
        if (capa)
            capa->responderDeGolpe();
        EXPECT_EQ(espia.repeticiones, c.repeticiones);
        caja->clear();
    }
}

// Keys are followed as X reports them, by their code: the digit's release
// ends the key its press began, whatever symbol Shift gave either; a
// release X reported that Qt never handed over (its window destroyed) ends
// it too. His next press of it, whenever it comes, is a key of his, not the
// first repeat of a key still held.
TEST_F(TeclasDeXTest, AKeyEndsAtItsReleaseAsXReportsIt)
{
    const struct {
        const char* caso;
        bool conMayusculas;
        bool ventanaIda;
    } casos[] = {
        {"Shift let go before the digit", true, false},
        {"its release to a window destroyed", false, true},
    };
    for (const auto& c : casos) {
        for (const quint32 despues : {680u, 690u, 700u}) {
            SCOPED_TRACE(std::string(c.caso) + ", pressed again " + std::to_string(despues) + " ms later");
            Espia espia(*caja);
            quint32 t = siguienteCaso();
            const quint32 pulsada = t;
            QWindow* ventana = caja->windowHandle();
            if (c.conMayusculas) {
                enviarX(ventana, true, kMayusculas, t - 50, false, Qt::ShiftModifier);
                enviarX(ventana, true, kExclamacion, t, false, Qt::ShiftModifier);
                enviarX(ventana, false, kMayusculas, t += 40, false, Qt::ShiftModifier);
                enviarX(ventana, false, digito('1'), t += 40);
                espia.repeticiones.clear();
                enviarX(ventana, true, kMayusculas, pulsada + despues - 60, false, Qt::ShiftModifier);
                enviarX(ventana, true, kExclamacion, pulsada + despues, false, Qt::ShiftModifier);
                enviarX(ventana, false, kExclamacion, pulsada + despues + 40, false, Qt::ShiftModifier);
                enviarX(ventana, false, kMayusculas, pulsada + despues + 80);
            } else {
                auto otra = std::make_unique<QLineEdit>();
                otra->show();
                otra->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(otra.get()));
                Espia enOtra(*otra);
                enviarX(otra->windowHandle(), true, digito('5'), t);
                EXPECT_EQ(enOtra.repeticiones, QList<bool>{false});
                // The keyboard back to the window he works in, his other
                // one destroyed as the key goes up.
                caja->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(caja.get()));
                otra.reset();
                soloX(false, digito('5').codigo, t += 60);
                enviarX(ventana, true, digito('5'), pulsada + despues);
                enviarX(ventana, false, digito('5'), pulsada + despues + 40);
            }
            EXPECT_EQ(espia.repeticiones, QList<bool>{false}) << "his new press is a key of his";
            caja->clear();
        }
    }
}

} // namespace
