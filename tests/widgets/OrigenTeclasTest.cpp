#include "OrigenTeclas.h"
#include "Reloj.h"
#include "Teclas.h"
#include "TeclasSostenidas.h"

#include "CapaAccesible.h"
#include "EventoX.h"
#include "TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <optional>
#include <string>
#include <utility>


namespace {

/// One key as X sends it: the connection's event first, then Qt's event to
/// the window it went to.
struct TeclaX {
    bool pulsa;
    int tecla;
    quint32 codigo;
    quint32 instante;
    Qt::KeyboardModifiers modificadores = Qt::NoModifier;
};

void enviarX(QWindow* ventana, const TeclaX& t)
{
    EventoX::tecla(t.pulsa, t.codigo, t.instante);
    // Then the platform hands it to Qt's window-system events, as xcb does.
    QString texto;
    if (t.tecla == Qt::Key_Escape)
        texto = QStringLiteral("\x1b");
    else if (t.tecla < Qt::Key_Escape)
        texto = QString(QChar(t.tecla)).toLower();
    QWindowSystemInterface::handleExtendedKeyEvent(
        ventana, t.instante, t.pulsa ? QEvent::KeyPress : QEvent::KeyRelease, t.tecla, t.modificadores, t.codigo, 0,
        0, texto);
    QWindowSystemInterface::flushWindowSystemEvents();
}

/// What a widget saw of each press: the press, and whether it was a repeat
/// and the window system's.
struct Vista {
    int tecla;
    bool repeticion;
    bool delSistema;
    bool operator==(const Vista&) const = default;
};

class Espia : public QObject {
public:
    explicit Espia(QWidget& w) { w.installEventFilter(this); }
    QList<Vista> vistas;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<const QKeyEvent*>(e);
            vistas.append({k->key(), TeclasSostenidas::repeticion(k), Teclas::delSistema(e)});
        }
        return false;
    }
};

void PrintTo(const Vista& v, std::ostream* os)
{
    *os << "{" << v.tecla << (v.repeticion ? " repeat" : " press") << (v.delSistema ? " system" : " program")
        << "}";
}

class OrigenTeclasTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
    }
};

// A key held with the layer on: X's unmarked repeat pairs (a release and a
// press of one time stamp) and its presses alone come as the layer's copies,
// in bursts as the bus answers. They are repeats as the window system's own
// keys are, and keys of the window system; a key the program sends itself
// is neither.
TEST_F(OrigenTeclasTest, TheLayersCopiesOfAHeldKeyAreItsRepeatsAndTheWindowSystems)
{
    QLineEdit caja;
    caja.show();
    caja.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
    QWindow* ventana = caja.windowHandle();
    TeclasSostenidas::seguir();
    const TeclaX teclas[] = {
        {true, Qt::Key_1, 10, 100},  {false, Qt::Key_1, 10, 760}, {true, Qt::Key_1, 10, 760},
        {false, Qt::Key_1, 10, 800}, {true, Qt::Key_1, 10, 800},  {true, Qt::Key_1, 10, 833},
        {false, Qt::Key_1, 10, 840}, {true, Qt::Key_2, 11, 900},  {false, Qt::Key_2, 11, 980},
    };
    quint32 desde = 0;
    for (const bool despues : {false, true}) {
        SCOPED_TRACE(despues ? "the layer after the program's filters" : "the layer before them");
        Espia espia(caja);
        CapaAccesible capa(despues ? ventana : nullptr);
        int n = 0;
        for (TeclaX t : teclas) {
            t.instante += desde;
            enviarX(ventana, t);
            if (++n % 2 == 0)
                capa.responderDeGolpe();
        }
        capa.responderDeGolpe();
        desde += 10000;
        EXPECT_EQ(espia.vistas, (QList<Vista>{{Qt::Key_1, false, true},
                                              {Qt::Key_1, true, true},
                                              {Qt::Key_1, true, true},
                                              {Qt::Key_1, true, true},
                                              {Qt::Key_2, false, true}}));
        espia.vistas.clear();
        QKeyEvent propia(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, 12, 0, 0, QStringLiteral("3"));
        QApplication::sendEvent(ventana, &propia);
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_3, Qt::NoModifier, 12, 0, 0, QStringLiteral("3"));
        QApplication::sendEvent(ventana, &suelta);
        EXPECT_EQ(espia.vistas, (QList<Vista>{{Qt::Key_3, false, false}}));
    }
}

// He answers a box with Return and presses Esc at once: the layer took the
// Esc from the box, which its Return's copy closed before the Esc's copy
// came; the box may be hidden still or gone. The Esc reaches the window he is
// back in, as X sends it there.
TEST_F(OrigenTeclasTest, AKeyTheLayerTookFromABoxThatClosedReachesTheWindowWithTheFocus)
{
    for (const bool destruida : {false, true}) {
        SCOPED_TRACE(destruida ? "the box gone" : "the box hidden");
        QLineEdit documento;
        documento.show();
        documento.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
        Espia enDocumento(documento);
        auto* caja = new QLineEdit;
        caja->show();
        caja->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(caja));
        CapaAccesible capa;
        enviarX(caja->windowHandle(), {true, Qt::Key_Escape, 9, 2000});
        caja->hide();
        documento.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
        if (destruida)
            delete caja;
        capa.responderDeGolpe();
        enviarX(documento.windowHandle(), {false, Qt::Key_Escape, 9, 2090});
        capa.responderDeGolpe();
        EXPECT_EQ(enDocumento.vistas, (QList<Vista>{{Qt::Key_Escape, false, true}}));
        if (!destruida)
            delete caja;
    }
}

// He answers a box with Return and types "56" at once, the layer holding
// all three; Return's copy accepts the box, which the program destroys at
// once, showing the next box. Its digits, whose copies the layer no longer
// sends, wait for that box however long he reads it (on the program's
// clock), and once he answers it they land where X sends keys then.
TEST_F(OrigenTeclasTest, KeysOfABoxGoneWaitForTheNextBoxHoweverLongHeReadsIt)
{
    for (const qint64 lee : {qint64(0), qint64(2200), qint64(60000)}) {
        SCOPED_TRACE("he reads the next box " + std::to_string(lee) + " ms");
        QLineEdit documento;
        documento.show();
        documento.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
        QDialog segunda;
        segunda.setWindowModality(Qt::ApplicationModal);
        (new QVBoxLayout(&segunda))->addWidget(new QPushButton(QStringLiteral("Aceptar"), &segunda));
        QPointer<QDialog> primera = new QDialog;
        primera->setWindowModality(Qt::ApplicationModal);
        auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), primera);
        aceptar->setDefault(true);
        (new QVBoxLayout(primera))->addWidget(aceptar);
        QObject::connect(aceptar, &QPushButton::clicked, primera, &QDialog::accept);
        QObject::connect(primera, &QDialog::accepted, &segunda, [&segunda] {
            segunda.show();
            segunda.activateWindow();
        });
        primera->show();
        primera->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(primera));

        CapaAccesible capa;
        QWindow* enPrimera = primera->windowHandle();
        quint32 instante = 70000;
        enviarX(enPrimera, {true, Qt::Key_Return, 36, instante += 100});
        enviarX(enPrimera, {false, Qt::Key_Return, 36, instante += 60});
        for (const auto& [tecla, codigo] : {std::pair{Qt::Key_5, 14u}, std::pair{Qt::Key_6, 15u}}) {
            enviarX(enPrimera, {true, tecla, codigo, instante += 60});
            enviarX(enPrimera, {false, tecla, codigo, instante += 60});
        }
        // Return's press and release: the box accepted, the next one up.
        capa.responderUna();
        capa.responderUna();
        ASSERT_TRUE(segunda.isVisible());
        delete primera;
        capa.responder();
        Reloj::avanzar(lee);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(segunda.isVisible()) << "a digit answered the box that came after it";
        EXPECT_EQ(documento.text(), QString());
        segunda.reject();
        documento.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documento));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(documento.text(), QStringLiteral("56"));
    }
}

// The main window's menus with the layer on, a screen reader answering each
// key late: Alt+E (Alt down, E down, Alt up, E up, as X sends them) opens
// "Edición" and its letter picks an item; Alt alone leaves the menu bar as it
// leaves it without the layer. Qt has judged each key of the window system
// for the menus and shortcuts as it came; the copies come after the menu
// opened, and judged again they closed it or undid Alt alone.
TEST_F(OrigenTeclasTest, TheLayersLateCopiesLeaveTheMenusAsWithoutIt)
{
    QMainWindow principal;
    QMenu* edicion = principal.menuBar()->addMenu(QStringLiteral("&Edición"));
    int nuevos = 0;
    QObject::connect(edicion->addAction(QStringLiteral("&Nuevo")), &QAction::triggered, [&nuevos] { ++nuevos; });
    auto* caja = new QLineEdit;
    principal.setCentralWidget(caja);
    principal.show();
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    caja->setFocus();
    constexpr quint32 kAlt = 64, kE = 26, kN = 57;
    // X gives the keys to the menu while it is open: it has the keyboard.
    const auto conTeclado = [&principal] {
        QWidget* menu = QApplication::activePopupWidget();
        return menu ? menu->windowHandle() : principal.windowHandle();
    };
    quint32 instante = 50000;
    bool modoTecladoSinCapa = false;
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "with the layer" : "without it");
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        const auto responder = [&capa] {
            if (capa)
                capa->responderDeGolpe();
        };
        nuevos = 0;
        // Each key with the modifiers X reports held before it.
        enviarX(conTeclado(), {true, Qt::Key_Alt, kAlt, instante += 100});
        enviarX(conTeclado(), {true, Qt::Key_E, kE, instante += 5, Qt::AltModifier});
        enviarX(conTeclado(), {false, Qt::Key_Alt, kAlt, instante += 5, Qt::AltModifier});
        enviarX(conTeclado(), {false, Qt::Key_E, kE, instante += 5});
        responder();
        EXPECT_TRUE(edicion->isVisible());
        enviarX(conTeclado(), {true, Qt::Key_N, kN, instante += 300});
        enviarX(conTeclado(), {false, Qt::Key_N, kN, instante += 60});
        responder();
        EXPECT_EQ(nuevos, 1);
        EXPECT_FALSE(edicion->isVisible());
        EXPECT_EQ(caja->text(), QString());
        edicion->hide();

        caja->activateWindow();
        caja->setFocus();
        enviarX(conTeclado(), {true, Qt::Key_Alt, kAlt, instante += 300});
        enviarX(conTeclado(), {false, Qt::Key_Alt, kAlt, instante += 80, Qt::AltModifier});
        responder();
        const bool modoTeclado = principal.menuBar()->hasFocus();
        if (conCapa) {
            EXPECT_EQ(modoTeclado, modoTecladoSinCapa);
        } else {
            EXPECT_TRUE(modoTeclado) << "Alt alone gives the menu bar the keys";
            modoTecladoSinCapa = modoTeclado;
        }
        // Out of the menu bar's keyboard mode, for the next pass.
        if (principal.menuBar()->hasFocus()) {
            enviarX(conTeclado(), {true, Qt::Key_Escape, 9, instante += 300});
            enviarX(conTeclado(), {false, Qt::Key_Escape, 9, instante += 60});
            responder();
        }
        caja->setFocus();
    }
}

// A key typed 120 ms before the layer hands its copy on, and one typed
// with the layer off: each press tells, as it is delivered, when its key
// went down, the copy's before it came.
TEST_F(OrigenTeclasTest, EachPressTellsWhenItsKeyWentDown)
{
    QLineEdit caja;
    caja.show();
    caja.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&caja));
    QWindow* ventana = caja.windowHandle();
    QList<qint64> bajadas;
    struct Filtro : QObject {
        QList<qint64>* bajadas = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                bajadas->append(OrigenTeclas::pulsadaEn(static_cast<const QKeyEvent*>(e)));
            return false;
        }
    } filtro;
    filtro.bajadas = &bajadas;
    caja.installEventFilter(&filtro);
    const qint64 antes = Reloj::msTranscurridos();
    {
        CapaAccesible capa;
        enviarX(ventana, {true, Qt::Key_1, 10, 900000});
        enviarX(ventana, {false, Qt::Key_1, 10, 900040});
        Reloj::avanzar(120);
        capa.responder();
    }
    enviarX(ventana, {true, Qt::Key_2, 11, 900200});
    enviarX(ventana, {false, Qt::Key_2, 11, 900240});
    EXPECT_EQ(caja.text(), QStringLiteral("12"));
    EXPECT_EQ(bajadas, (QList<qint64>{antes, antes + 120}));
}


// Alt with a letter that reaches a box as the layer's copy, late, is
// judged as a shortcut as he typed it: it presses Aceptar once if Aceptar
// was enabled then, nothing if the program enabled it while the copy was on
// its way, and is never typed into the box. Without Alt the copy types the
// letter as ever.
TEST_F(OrigenTeclasTest, AnAltLetterTheLayerHeldIsAShortcutAsTypedAndTypesNothing)
{
    struct Caso {
        const char* nombre;
        Qt::KeyboardModifiers mods;
        bool activo;           // Aceptar as he typed it
        bool activaEntretanto; // enabled while the copy is on its way
        QString queda;
        int pulsaciones;
    };
    for (const Caso& c : {Caso{"Alt, Aceptar disabled", Qt::AltModifier, false, false, QString(), 0},
                          Caso{"Alt, Aceptar enabled meanwhile", Qt::AltModifier, false, true, QString(), 0},
                          Caso{"Alt, Aceptar enabled", Qt::AltModifier, true, true, QString(), 1},
                          Caso{"no Alt", Qt::NoModifier, false, false, QStringLiteral("a"), 0}}) {
        SCOPED_TRACE(c.nombre);
        QWidget ventana;
        auto* caja = new QLineEdit(&ventana);
        auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), &ventana);
        auto* d = new QVBoxLayout(&ventana);
        d->addWidget(caja);
        d->addWidget(aceptar);
        aceptar->setEnabled(c.activo);
        int clics = 0;
        QObject::connect(aceptar, &QPushButton::clicked, [&clics] { ++clics; });
        ventana.show();
        ventana.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        caja->setFocus();
        CapaAccesible capa;
        enviarX(ventana.windowHandle(), {true, Qt::Key_A, 38, 5000, c.mods});
        aceptar->setEnabled(c.activaEntretanto);
        capa.responderUna();
        enviarX(ventana.windowHandle(), {false, Qt::Key_A, 38, 5080, c.mods});
        capa.responder();
        EXPECT_EQ(caja->text(), c.queda);
        // A button's key presses it once its press has been shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clics == c.pulsaciones; }, 2000));
        EXPECT_EQ(clics, c.pulsaciones);
    }
}
} // namespace
