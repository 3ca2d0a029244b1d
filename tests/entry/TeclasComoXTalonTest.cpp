#include "EntradaFixture.h"

#include "EventosCaja.h"
#include "LectoraPrueba.h"
#include "TablaTextos.h"
#include "TecladoX.h"
#include "TeclasTrasLectura.h"
#include "TeclasX.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>

#include <functional>
#include <tuple>

// The cheque-entry window given keys as X gives them: through the window
// system, spontaneous, a held key as its repeats' release and press pairs.
namespace {

class TeclasComoXTalon : public EntradaFixture {
protected:
    TeclasComoXTalon() { m_comoElPrograma = true; }
    static QString nombre(const QWidget* c) { return c ? c->objectName() : QStringLiteral("(none)"); }
    QStringList cajasCuenta() const
    {
        return {w->txtOficina->text(), w->txtDC->text(), w->txtNumCuenta->text(), w->txtNumImporte->text(),
                w->txtNumDoc->text()};
    }
    static Coleccion lectura(const QString& numDoc, const QString& fechaVto)
    {
        return lecturaDeCuenta(numDoc, QStringLiteral("40.000,00"), QStringLiteral("4200"), fechaVto);
    }
};

// A new document, the reader quiet: he clicks into a box and holds a key.
// The key fills his box and stops there; at its release he moves on, and
// no repeat reaches another box, whether the window ran what it queued
// between two events or not.
TEST_F(TeclasComoXTalon, AHeldKeyFillsTheBoxItWasPressedInAndGoesNoFurther)
{
    const struct {
        const char* caja;
        char tecla;
        int repeticiones;
        const char* destino;
        QStringList textos; // office, check digits, account, amount, number
    } casos[] = {
        {"txtOficina", '1', 22, "txtDC", {QStringLiteral("1111"), QString(), QString(), QString(), QString()}},
        {"txtNumCuenta", '7', 40, "txtNumImporte",
         {QString(), QString(), QStringLiteral("7777777777"), QString(), QString()}},
        {"txtNumImporte", '5', 40, "txtNumImporte",
         {QString(), QString(), QString(), QStringLiteral("5555555555"), QString()}},
    };
    using TecladoX::Repeticion;
    const std::pair<Repeticion, bool> formas[] = {
        {Repeticion::Pares, true}, {Repeticion::Pares, false}, {Repeticion::Pulsaciones, true},
        {Repeticion::Pulsaciones, false}};
    for (const auto& [forma, paso] : formas) {
        // A lambda cannot take a structured binding with every compiler.
        const bool aSuPaso = paso;
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caja) + (aSuPaso ? " at X's pace" : " in a burst")
                         + (forma == Repeticion::Pares ? ", repeats in pairs" : ", repeats as presses"));
            abrir(kOEN);
            auto* caja = w->findChild<QLineEdit*>(QLatin1String(c.caja));
            QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, caja->height() / 2));
            entregarPendientes();
            ASSERT_EQ(nombre(foco()), QLatin1String(c.caja));
            TecladoX::mantener(
                c.tecla, c.repeticiones,
                [&](int) {
                    if (aSuPaso)
                        entregarPendientes();
                },
                forma);
            entregarPendientes();
            EXPECT_EQ(cajasCuenta(), c.textos);
            EXPECT_EQ(nombre(foco()), QLatin1String(c.destino));
            // The next key is a key of its own: it goes to the box he is in.
            if (c.destino != std::string_view(c.caja)) {
                TecladoX::escribir(QStringLiteral("2"));
                entregarPendientes();
                EXPECT_EQ(w->findChild<QLineEdit*>(QLatin1String(c.destino))->text(), QStringLiteral("2"));
            }
            cerrarVentana();
        }
    }
}

// A key pressed in a full box is carried into the next one, and stays
// there with the caret after it; held, its repeats reach no box at all.
TEST_F(TeclasComoXTalon, AKeyCarriedIntoTheNextBoxIsOneKeyHoweverLongItIsHeld)
{
    using TecladoX::Repeticion;
    for (const auto forma : {Repeticion::Pares, Repeticion::Pulsaciones}) {
        SCOPED_TRACE(forma == Repeticion::Pares ? "repeats in pairs" : "repeats as presses");
        abrir(kOEN);
        QTest::mouseClick(w->txtOficina, Qt::LeftButton, {}, QPoint(4, w->txtOficina->height() / 2));
        entregarPendientes();
        TecladoX::escribir(QStringLiteral("1234"), [&] { entregarPendientes(); });
        // Back into the full office, the caret at its end.
        QTest::mouseClick(w->txtOficina, Qt::LeftButton, {}, QPoint(w->txtOficina->width() - 4,
                                                                     w->txtOficina->height() / 2));
        w->txtOficina->end(false);
        entregarPendientes();
        ASSERT_EQ(nombre(foco()), QStringLiteral("txtOficina"));
        TecladoX::mantener('5', 20, [&](int) { entregarPendientes(); }, forma);
        entregarPendientes();
        EXPECT_EQ(cajasCuenta(), QStringList({QStringLiteral("1234"), QStringLiteral("5"), QString(), QString(),
                                              QString()}));
        EXPECT_EQ(nombre(foco()), QStringLiteral("txtDC"));
        EXPECT_FALSE(w->txtDC->hasSelectedText());
        EXPECT_EQ(w->txtDC->cursorPosition(), 1) << "the caret after the carried key";
        TecladoX::escribir(QStringLiteral("6"));
        entregarPendientes();
        EXPECT_EQ(w->txtDC->text(), QStringLiteral("56"));
        cerrarVentana();
    }
}

// A digit typed again and again, key by key, quickly: each press comes
// after its release as X stamps them, later, so each is a key of its own:
// the box fills and the last one is carried into the next box. A keyboard
// wedge types faster still: it lets a key go and presses the next in the
// same millisecond, so a digit typed twice comes as a release and a press
// of one stamp, as a held key's repeat does, but long before any repeat
// could: each is a key of its own too.
TEST_F(TeclasComoXTalon, ADigitTypedAgainAfterItsReleaseIsANewKey)
{
    const struct {
        const char* caso;
        const char* caja;
        QString texto;
        bool cuna; // a keyboard wedge
        QString entidad;
        QStringList textos; // office, check digits, account, amount, number
    } casos[] = {
        {"key by key", "txtOficina", QStringLiteral("11111"), false, QString(),
         {QStringLiteral("1111"), QStringLiteral("1"), QString(), QString(), QString()}},
        {"by a keyboard wedge", "txtEntidad", QStringLiteral("21000418"), true, QStringLiteral("2100"),
         {QStringLiteral("0418"), QString(), QString(), QString(), QString()}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        auto* caja = w->findChild<QLineEdit*>(QLatin1String(c.caja));
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, caja->height() / 2));
        entregarPendientes();
        ASSERT_EQ(nombre(foco()), QLatin1String(c.caja));
        if (c.cuna) {
            ulong& instante = EntradaX::reloj();
            for (const QChar letra : c.texto) {
                const int tecla = QTest::asciiToKey(char(letra.unicode()));
                EntradaX::tecla(QEvent::KeyPress, tecla, Qt::NoModifier, letra, false, instante);
                EntradaX::tecla(QEvent::KeyRelease, tecla, Qt::NoModifier, letra, false, instante += 2);
            }
        } else {
            TecladoX::escribir(c.texto);
        }
        entregarPendientes();
        EXPECT_EQ(w->txtEntidad->text(), c.entidad);
        EXPECT_EQ(cajasCuenta(), c.textos);
        if (!c.cuna) {
            EXPECT_EQ(nombre(foco()), QStringLiteral("txtDC"));
        }
        cerrarVentana();
    }
}

// After a read the focus sits where the window put it. What is not a key
// of his (a modifier pressed alone, the repeats of a key held since it
// answered a box) makes the box no box of his: the next read is taken at
// once and fills it, and none waits behind it.
TEST_F(TeclasComoXTalon, AModifierAloneOrAnotherBoxsRepeatsMakeNoBoxHis)
{
    const struct {
        const char* caso;
        std::function<void()> teclas;
    } casos[] = {
        {"Alt alone", [] { TecladoX::modificador(Qt::Key_Alt); }},
        {"Shift alone", [] { TecladoX::modificador(Qt::Key_Shift); }},
        {"Control alone", [] { TecladoX::modificador(Qt::Key_Control); }},
        {"Alt then Shift", [] { TecladoX::modificador(Qt::Key_Alt); TecladoX::modificador(Qt::Key_Shift); }},
        {"the repeats of the Return that answered a box",
         [] { TecladoX::mantener(Qt::Key_Return, QStringLiteral("\r"), 6, {}, true); }},
        {"the release of the letter that answered a box", [] { TecladoX::soltar('s'); }},
        {"the repeats, as presses, of the letter that answered a box",
         [] { TecladoX::mantener(Qt::Key_S, QStringLiteral("s"), 6, {}, true, TecladoX::Repeticion::Pulsaciones); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        w->txtNumImporte->setFocus();
        entregarPendientes();
        lectora()->documento(lectura(QStringLiteral("0000777"), QString()));
        entregarPendientes();
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
        // The key that answered a box went down on the box.
        {
            QWidget caja;
            caja.setWindowModality(Qt::ApplicationModal);
            caja.show();
            caja.activateWindow();
            QCoreApplication::processEvents();
            TecladoX::pulsar('s');
            TecladoX::tecla(true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        }
        w->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
        c.teclas();
        entregarPendientes();
        EXPECT_FALSE(EventosCaja::de(w->dtpFecha)->propia()) << "the due date is not his box";
        // The first read is told as the second replaces it.
        MsgBox::nextAnswer([](const MsgBox::Shown& s) {
            EXPECT_TRUE(s.text.contains(QStringLiteral("0000777"))) << s.text.toStdString();
            return vb::vbOK;
        });
        lectora()->documento(lectura(QStringLiteral("0000778"), QStringLiteral("25/03/2026")));
        entregarPendientes();
        EXPECT_EQ(lectora()->pendientes(), 0) << "the read does not wait";
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
        EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 25));
        MsgBox::reset();
        TecladoX::soltar('s');
        TecladoX::tecla(false, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        cerrarVentana();
    }
}

// A box he went into himself is his: a read that fills it waits for him,
// and while it waits the window says so; once he leaves the box it comes.
TEST_F(TeclasComoXTalon, AReadWaitingForTheClerkIsShownAsWaiting)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    const auto* aviso = w->findChild<QLabel*>(QStringLiteral("lblEspera"));
    ASSERT_NE(aviso, nullptr);
    EXPECT_FALSE(aviso->isVisibleTo(w.get()));
    QTest::mouseClick(w->txtNumImporte, Qt::LeftButton, {}, QPoint(6, w->txtNumImporte->height() / 2));
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtNumImporte"));
    lectora()->documento(lectura(QStringLiteral("0000778"), QStringLiteral("25/03/2026")));
    entregarPendientes();
    EXPECT_EQ(lectora()->pendientes(), 1) << "the read waits while he is in the amount";
    EXPECT_TRUE(aviso->isVisibleTo(w.get())) << "the window says a read waits";
    EXPECT_EQ(aviso->text(), LoadResString(11581).arg(1));
    // He leaves for a box the read does not fill: the read comes, and
    // nothing waits any more.
    QTest::mouseClick(w->txtTelefonoCli, Qt::LeftButton, {}, QPoint(6, w->txtTelefonoCli->height() / 2));
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("txtTelefonoCli"));
    EXPECT_EQ(lectora()->pendientes(), 0);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
    EXPECT_FALSE(aviso->isVisibleTo(w.get()));
}

// A digit he types in the date makes it his.
TEST_F(TeclasComoXTalon, ADigitHeTypesInTheDueDateMakesItHis)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->txtNumImporte->setFocus();
    entregarPendientes();
    lectora()->documento(lectura(QStringLiteral("0000777"), QString()));
    entregarPendientes();
    ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
    // He has seen the read.
    dejarPasar(int(TeclasTrasLectura::kSinVerMs) + 1);
    TecladoX::escribir(QStringLiteral("2"));
    entregarPendientes();
    EXPECT_TRUE(EventosCaja::de(w->dtpFecha)->propia());
}

// Return as each of the tests' helpers sends it is the Return X sends: text
// "\r", X's key symbol (and, with X's own event first, its key code). It
// does what it does under X: in the amount it moves on to the number and
// types nothing; in the number it does nothing.
TEST_F(TeclasComoXTalon, ReturnAsEveryHelperSendsItIsXsAndDoesInTheAmountAndTheNumberWhatItDoesUnderX)
{
    const struct {
        const char* que;
        std::function<void()> intro;
        quint32 codigoX; // the key code its event carries: X's, when X's own event goes first
    } ayudantes[] = {
        {"X's own event first", [] { TeclasX::tecla(true, Qt::Key_Return, QStringLiteral("\r"));
                                     TeclasX::tecla(false, Qt::Key_Return, QStringLiteral("\r")); }, 36},
        {"the window system's", [] { TecladoX::pulsarYSoltar(Qt::Key_Return); }, 0},
        {"pressed and let go", [] { EntradaX::pulsar(Qt::Key_Return); }, 0},
    };
    const struct {
        const char* caja;
        const char* antes;
        const char* despues;
        const char* importe;
        const char* numero;
    } casos[] = {
        {"txtNumImporte", "25", "77", "25,00", "77"},
        {"txtNumDoc", "12", "34", "", "1234"},
    };
    // The Return a widget of the window got: its text, key code and key symbol.
    struct Vista : QObject {
        QList<std::tuple<QString, quint32, quint32>> intros;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
                const auto* k = static_cast<QKeyEvent*>(e);
                if (k->key() == Qt::Key_Return && intros.isEmpty())
                    intros.append({k->text(), k->nativeScanCode(), k->nativeVirtualKey()});
            }
            return false;
        }
    };
    for (const auto& a : ayudantes)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(a.que) + ", " + c.caja);
            abrir(kOEN);
            auto* caja = w->findChild<QLineEdit*>(QLatin1String(c.caja));
            ASSERT_NE(caja, nullptr);
            QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, caja->height() / 2));
            entregarPendientes();
            TecladoX::escribir(QLatin1String(c.antes));
            entregarPendientes();
            Vista vista;
            qApp->installEventFilter(&vista);
            a.intro();
            qApp->removeEventFilter(&vista);
            entregarPendientes();
            ASSERT_EQ(vista.intros.size(), 1);
            EXPECT_EQ(std::get<0>(vista.intros.first()), QStringLiteral("\r"));
            EXPECT_EQ(std::get<1>(vista.intros.first()), a.codigoX);
            EXPECT_EQ(std::get<2>(vista.intros.first()), 0xff0dU) << "X's Return";
            TecladoX::escribir(QLatin1String(c.despues));
            entregarPendientes();
            EXPECT_EQ(w->txtNumImporte->text(), QLatin1String(c.importe));
            EXPECT_EQ(w->txtNumDoc->text(), QLatin1String(c.numero));
            EXPECT_EQ(nombre(foco()), QStringLiteral("txtNumDoc"));
            EXPECT_TRUE(MsgBox::shown().isEmpty());
            cerrarVentana();
        }
}

} // namespace
