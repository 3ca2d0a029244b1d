#include "EntradaFixture.h"

#include "TeclasX.h"
#include "CapaAccesible.h"
#include "DialogosQt.h"
#include "LectoraPrueba.h"
#include "Reloj.h"
#include "TablaTextos.h"
#include "TeclasTrasLectura.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <optional>

// The clerk's keys in the moment after a read filled the cheque-entry
// window's document, as a clerk presses them: keys that edit, keys typed
// with AltGr, a held key, and the window closed in that moment.
namespace {

class SondaTeclasTrasLectura : public EntradaFixture {
protected:
    SondaTeclasTrasLectura() { m_comoElPrograma = true; }
    void SetUp() override
    {
        EntradaFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
    }
    QMap<QString, QString> cajas() const { return textosDeLasCajas(); }
    static QString nombre(const QWidget* c) { return c ? c->objectName() : QStringLiteral("(none)"); }
    static Coleccion conVencimiento()
    {
        return lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("40.000,00"), QStringLiteral("4200"),
                               QStringLiteral("25/03/2026"));
    }
    static Coleccion sinCliente()
    {
        return lecturaDeCuenta(QStringLiteral("0000778"), QStringLiteral("321,00"), QStringLiteral("4200"),
                               QStringLiteral("14/03/2027"),
                               cuenta(QStringLiteral("20389999"), QStringLiteral("6000123456")));
    }
    /// A read due the next working day: a document that stores.
    static Coleccion guardable()
    {
        Coleccion d = conVencimiento();
        d.Remove(QStringLiteral("FechaVto"));
        d.Add(QStringLiteral("17/03/2026"), QStringLiteral("FechaVto"));
        return d;
    }
    /// The scans the reader writes with the read of `numDoc` (entity 0049).
    void escaneos(const QString& numDoc) const
    {
        QImage img(80, 40, QImage::Format_RGB32);
        img.fill(Qt::gray);
        for (const char* lado : {"ANV", "REV"})
            ASSERT_TRUE(img.save(QDir(w->mstrDirImg).filePath(QLatin1String(lado) + QStringLiteral("0049") + numDoc
                                                              + QStringLiteral(".TIF")),
                                 "TIFF"));
    }
    /// A new document, its window with the keyboard, filled by `lectura`.
    bool leido(const Coleccion& lectura)
    {
        abrir(kOEN);
        if (!QTest::qWaitForWindowActive(w.get()))
            return false;
        entregarPendientes();
        lectora()->documento(lectura);
        entregarPendientes();
        return w->txtNumDoc->text() == QStringLiteral("0000778");
    }
    /// `ms` pass, on the program's clock and the display server's.
    static void pasan(int ms)
    {
        Reloj::avanzar(ms);
        EntradaX::reloj() += ulong(ms);
    }
    /// One key event as X sends it, marked as an auto-repeat when `repeticion`.
    static void teclaX(bool pulsa, int tecla, const QString& texto, Qt::KeyboardModifiers mods = Qt::NoModifier,
                       bool repeticion = false, ulong instante = 0)
    {
        QWindow* ventana = EntradaX::ventanaConTeclado();
        if (!ventana)
            return;
        if (!instante)
            instante = EntradaX::reloj() += TecladoX::kPasoMs;
        EventoX::tecla(pulsa, TeclasX::codigo(tecla), quint32(instante));
        QWindowSystemInterface::handleExtendedKeyEvent(ventana, instante,
                                                       pulsa ? QEvent::KeyPress : QEvent::KeyRelease, tecla, mods,
                                                       TeclasX::codigo(tecla), 0, 0, texto, repeticion);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    /// The box naming `teclas` as not written, answered; counted in `avisos`.
    void avisoEsperado(const QString& teclas, int& avisos)
    {
        MsgBox::nextAnswer([&avisos, teclas](const MsgBox::Shown& s) {
            ++avisos;
            EXPECT_EQ(s.text, LoadResString(teclas.size() == 1 ? 11525 : 11526).arg(teclas));
            return vb::vbOK;
        });
    }
};

// A key that edits (Backspace, Delete), pressed for the empty document he saw
// but handled just after a read filled it, must not take away what the read
// brought into the box the window put him in.
TEST_F(SondaTeclasTrasLectura, AnEditingKeyInTheMomentLeavesWhatTheReadBrought)
{
    struct Caso {
        const char* que;
        Coleccion lectura;
        int tecla;
    };
    const Caso casos[] = {
        {"Backspace, the keyboard in the read's due date", conVencimiento(), Qt::Key_Backspace},
        {"Delete, the keyboard in the read's due date", conVencimiento(), Qt::Key_Delete},
        {"Backspace, the keyboard in the read's entity", sinCliente(), Qt::Key_Backspace},
        {"Delete, the keyboard in the read's entity", sinCliente(), Qt::Key_Delete},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ASSERT_TRUE(leido(c.lectura));
        const QMap<QString, QString> leidas = cajas();
        const QString en = foco() ? foco()->objectName() : QString();
        pasan(50);
        teclaX(true, c.tecla, {});
        teclaX(false, c.tecla, {});
        entregarPendientes();
        EXPECT_EQ(cambiadas(leidas, cajas()), QString()) << "focus was in " << en.toStdString();
        cerrarVentana();
    }
}

// A Tab and a digit both within the moment: the Tab (a command) moves on from
// where the read put him; his digit must not land unseen in a box he never
// aimed at, nor in one the read filled.
TEST_F(SondaTeclasTrasLectura, TabThenADigitInTheMomentLandsWhereHeWasOrIsTold)
{
    ASSERT_TRUE(leido(conVencimiento()));
    const QMap<QString, QString> leidas = cajas();
    int avisos = 0;
    pasan(30);
    teclaX(true, Qt::Key_Tab, {});
    teclaX(false, Qt::Key_Tab, {});
    pasan(30);
    const QString tras = foco() ? foco()->objectName() : QString();
    avisoEsperado(QStringLiteral("2"), avisos);
    TeclasX::escribir(QStringLiteral("2"));
    entregarPendientes();
    const QString cambio = cambiadas(leidas, cajas());
    if (avisos == 0) {
        // Not told: it must have gone where he was, the entity or the office.
        MsgBox::reset();
        EXPECT_TRUE(cambio == QStringLiteral("txtEntidad=2") || cambio == QStringLiteral("txtOficina=2"))
            << "after Tab in " << tras.toStdString() << ": " << cambio.toStdString();
    } else {
        EXPECT_EQ(cambio, QString());
        EXPECT_EQ(avisos, 1);
    }
    cerrarVentana();
}

// He is in the due date he typed; a read that lacks one fills the boxes
// around it and leaves him there. Tab (out of the date) and a digit, all
// within the moment, the accessibility off or on: the Tab moves on from his
// own box, so his digit, typed after it, acts where the Tab put him; it is
// not pulled back into the due date, and the keyboard stays where he took
// it.
TEST_F(SondaTeclasTrasLectura, TabFromHisOwnBoxThenADigitInTheMomentActsWhereTheTabPutHim)
{
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->dtpFecha->setFocus();
        entregarPendientes();
        TecladoX::escribir(QStringLiteral("2"));
        dejarPasar(Comunica::kMomentoMs);
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha"));
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        lectora()->documento(lecturaDeCuenta(QStringLiteral("0000778")));
        entregarPendientes();
        ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha")) << "the read left him in his box";
        // Through the date's last section and out of it.
        for (int i = 0; i < 3 && nombre(foco()) == QStringLiteral("dtpFecha"); ++i) {
            pasan(30);
            teclaX(true, Qt::Key_Tab, {});
            teclaX(false, Qt::Key_Tab, {});
            if (capa)
                capa->responder();
            entregarPendientes();
        }
        const QString tras = nombre(foco());
        ASSERT_NE(tras, QStringLiteral("dtpFecha"));
        const QMap<QString, QString> antes = cajas();
        pasan(30);
        TeclasX::escribir(QStringLiteral("2"));
        if (capa)
            capa->responder();
        entregarPendientes();
        EXPECT_EQ(nombre(foco()), tras) << "his digit took the keyboard back";
        EXPECT_EQ(cambiadas(antes, cajas()), QString());
        capa.reset();
        cerrarVentana();
    }
}

// Characters typed with AltGr, or from the keypad, in the moment: not written
// into the read's boxes, and one box names each.
TEST_F(SondaTeclasTrasLectura, AltGrAndKeypadCharactersInTheMomentAreToldNotWritten)
{
    struct Caso {
        const char* que;
        int tecla;
        QString texto;
        Qt::KeyboardModifiers mods;
    };
    const Caso casos[] = {
        {"AltGr+2: @ (X reports no modifier)", Qt::Key_At, QStringLiteral("@"), Qt::NoModifier},
        {"AltGr+2: @ (group switch)", Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier},
        {"AltGr+E: euro sign", 0x20ac, QStringLiteral("\u20ac"), Qt::GroupSwitchModifier},
        {"keypad 2", Qt::Key_2, QStringLiteral("2"), Qt::KeypadModifier},
        {"Shift+3 on a Spanish keyboard: middle dot", Qt::Key_periodcentered, QStringLiteral("\u00b7"),
         Qt::ShiftModifier},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ASSERT_TRUE(leido(conVencimiento()));
        const QMap<QString, QString> leidas = cajas();
        int avisos = 0;
        avisoEsperado(c.texto, avisos);
        pasan(50);
        teclaX(true, c.tecla, c.texto, c.mods);
        teclaX(false, c.tecla, c.texto, c.mods);
        entregarPendientes();
        EXPECT_EQ(cambiadas(leidas, cajas()), QString());
        EXPECT_EQ(avisos, 1) << "his key is named";
        if (avisos == 0)
            MsgBox::reset();
        cerrarVentana();
    }
}

// He presses a digit 50 ms after the read and holds it: the press is not
// written and told; the X auto-repeats that follow (most unmarked, as X
// sends them) are the same key and must not type into the read's due date.
TEST_F(SondaTeclasTrasLectura, TheRepeatsOfAKeyHeldFromTheMomentLeaveTheReadsBoxes)
{
    ASSERT_TRUE(leido(conVencimiento()));
    const QMap<QString, QString> leidas = cajas();
    int avisos = 0;
    avisoEsperado(QStringLiteral("2"), avisos);
    pasan(50);
    teclaX(true, Qt::Key_2, QStringLiteral("2"));
    for (int i = 1; i <= 4; ++i) {
        const int paso = i == 1 ? int(EntradaX::kRetardoRepeticionMs) : int(EntradaX::kIntervaloRepeticionMs);
        Reloj::avanzar(paso);
        const ulong instante = EntradaX::reloj() += ulong(paso);
        const bool marcada = i % 3 == 0;
        teclaX(false, Qt::Key_2, QStringLiteral("2"), Qt::NoModifier, marcada, instante);
        teclaX(true, Qt::Key_2, QStringLiteral("2"), Qt::NoModifier, marcada, instante);
        QCoreApplication::processEvents();
    }
    teclaX(false, Qt::Key_2, QStringLiteral("2"));
    entregarPendientes();
    EXPECT_EQ(cambiadas(leidas, cajas()), QString());
    EXPECT_LE(avisos, 1);
    if (avisos == 0)
        MsgBox::reset();
    cerrarVentana();
}

// He types a digit in the moment and closes the window at once (the window
// manager's close, Yes to leaving unsaved): the box naming his digit is
// shown once, the window goes, the read it held is told once, and no box is
// left hanging or shown twice.
TEST_F(SondaTeclasTrasLectura, TheWindowClosedInTheMomentStillNamesHisKeyOnce)
{
    ASSERT_TRUE(leido(conVencimiento()));
    const qsizetype antes = MsgBox::shown().size();
    MsgBox::setStrict(false);
    pasan(50);
    TeclasX::escribir(QStringLiteral("2"));
    for (int i = 0; i < 6; ++i)
        MsgBox::nextAnswer([](const MsgBox::Shown& s) {
            const QList<int> botones = MsgBox::botones(s.style);
            // Yes: he leaves without saving.
            return botones.contains(vb::vbYes) ? vb::vbYes : botones.value(0, vb::vbOK);
        });
    EntradaX::cerrar(w.get());
    entregarPendientes();
    const bool cerrada = !w->isVisible();
    // The window goes: what it still tells is told now.
    w.reset();
    QStringList textos;
    int nombrada = 0;
    for (qsizetype i = antes; i < MsgBox::shown().size(); ++i) {
        textos << MsgBox::shown().at(i).text;
        if (MsgBox::shown().at(i).text == LoadResString(11525).arg(QStringLiteral("2")))
            ++nombrada;
    }
    const std::string vistas = textos.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(nombrada, 1) << vistas;
    EXPECT_TRUE(cerrada) << vistas;
    EXPECT_EQ(textos.filter(QStringLiteral("Vuelva a pasarlo por la lectora.")).size(), 1) << "the read told once";
    EXPECT_EQ(textos.size(), 3) << "his question, his key and the read, nothing twice: " << vistas;
    MsgBox::reset();
    MsgBox::setStrict(true);
}

// Two reads in a row, each with a digit of his in its moment: he is told of
// each, the second box naming only the second digit, and neither digit is
// written into what the reads brought.
TEST_F(SondaTeclasTrasLectura, TwoReadsInARowEachWithAKeyInItsMomentTellEachKeyOnce)
{
    const Coleccion primera = guardable();
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    entregarPendientes();
    ASSERT_FALSE(w->mstrDirImg.isEmpty());
    escaneos(QStringLiteral("0000778"));
    lectora()->documento(primera);
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
    QMap<QString, QString> leidas = cajas();
    int avisos = 0;
    avisoEsperado(QStringLiteral("2"), avisos);
    pasan(50);
    TeclasX::escribir(QStringLiteral("2"));
    entregarPendientes();
    EXPECT_EQ(cambiadas(leidas, cajas()), QString());
    EXPECT_EQ(avisos, 1);
    // He stores it, seen.
    pasan(1000);
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    entregarPendientes();
    ASSERT_EQ(guardados(QStringLiteral("0000778")), 1);
    Coleccion segunda = primera;
    segunda.Remove(QStringLiteral("NumDoc"));
    segunda.Add(QStringLiteral("0000779"), QStringLiteral("NumDoc"));
    escaneos(QStringLiteral("0000779"));
    lectora()->documento(segunda);
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000779"));
    leidas = cajas();
    avisoEsperado(QStringLiteral("3"), avisos);
    pasan(50);
    TeclasX::escribir(QStringLiteral("3"));
    entregarPendientes();
    EXPECT_EQ(cambiadas(leidas, cajas()), QString());
    EXPECT_EQ(avisos, 2) << "each moment's key named once";
    if (avisos < 2)
        MsgBox::reset();
    cerrarVentana();
}

// Return pressed 50 ms after a read filled a document that would store: a
// command he gave the empty document he saw; it must not store the read's
// document before he could have looked at it.
TEST_F(SondaTeclasTrasLectura, AReturnInTheMomentDoesNotStoreTheReadUnseen)
{
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    entregarPendientes();
    ASSERT_FALSE(w->mstrDirImg.isEmpty());
    escaneos(QStringLiteral("0000778"));
    lectora()->documento(guardable());
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000778"));
    const QMap<QString, QString> leidas = cajas();
    const QString en = foco() ? foco()->objectName() : QString();
    pasan(50);
    teclaX(true, Qt::Key_Return, QStringLiteral("\r"));
    teclaX(false, Qt::Key_Return, QStringLiteral("\r"));
    entregarPendientes();
    EXPECT_EQ(guardados(QStringLiteral("0000778")), 0) << "stored unseen; Return in " << en.toStdString();
    EXPECT_EQ(cambiadas(leidas, cajas()), QString());
    cerrarVentana();
}

// A key of one read's moment that is no character (Shift alone, Tab) from
// the box he was in, the due date the read then filled; he stores that document with a click, and the next
// read, without a due date, moves the keyboard into the due date's default:
// a digit in that read's moment is not written there. What he did in the
// first read's moment says nothing of where he is in the second's.
TEST_F(SondaTeclasTrasLectura, AKeyOfOneReadsMomentLeavesTheNextReadsDefaultAlone)
{
    const struct {
        const char* que;
        int tecla;
        QString texto;
    } casos[] = {
        {"Tab", Qt::Key_Tab, QStringLiteral("\t")},
        {"Shift alone", Qt::Key_Shift, QString()},
    };
    int numero = 778;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const QString primero = QStringLiteral("%1").arg(numero++, 7, 10, QLatin1Char('0'));
        const QString segundo = QStringLiteral("%1").arg(numero++, 7, 10, QLatin1Char('0'));
        Coleccion primera = guardable();
        primera.Remove(QStringLiteral("NumDoc"));
        primera.Add(primero, QStringLiteral("NumDoc"));
        abrir(kOEN);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        entregarPendientes();
        escaneos(primero);
        w->dtpFecha->setFocus();
        entregarPendientes();
        const QWidget* antes = foco();
        lectora()->documento(primera);
        entregarPendientes();
        ASSERT_EQ(w->txtNumDoc->text(), primero);
        ASSERT_EQ(foco(), antes) << "the read left him in his box";
        pasan(50);
        teclaX(true, c.tecla, c.texto);
        teclaX(false, c.tecla, c.texto);
        entregarPendientes();
        pasan(1000);
        QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
        entregarPendientes();
        ASSERT_EQ(guardados(primero), 1);
        escaneos(segundo);
        lectora()->documento(lecturaDeCuenta(segundo));
        entregarPendientes();
        ASSERT_EQ(w->txtNumDoc->text(), segundo);
        ASSERT_EQ(nombre(foco()), QStringLiteral("dtpFecha")) << "the read moved him into the due date";
        const QString fecha = w->dtpFecha->text();
        int avisos = 0;
        avisoEsperado(QStringLiteral("1"), avisos);
        pasan(100);
        TeclasX::escribir(QStringLiteral("1"));
        entregarPendientes();
        EXPECT_EQ(w->dtpFecha->text(), fecha) << "his digit went into the default he has not seen";
        EXPECT_EQ(avisos, 1);
        MsgBox::reset();
        cerrarVentana();
    }
}

// A read replaces one he has not stored nor typed in: the refused read's
// box comes just after the fill. A digit he typed just after the fill,
// before he can have seen either, reaches the program before the box, or
// as it comes, or while it is up (X gave it to the window below, or to the
// box once it took the keyboard), its copy late or not (the accessibility
// on or off): it counts as typed before the box, answers nothing there, and
// acts once the box is answered as it would have before it: not written
// into what the read brought, and named; in a box of his the read left
// alone, written there. Never lost.
TEST_F(SondaTeclasTrasLectura, ADigitAsAReadReplacesAnUnsavedOneActsAfterTheRefusal)
{
    enum class Llega { antesDeLaCaja, conLaCaja, bajoLaCaja, aLaCaja };
    struct Caso {
        const char* que;
        /// The box he went into after the first read; none: where the
        /// window put him, in what the read brought.
        const char* en;
        /// What his digit writes besides the second read; none: it is named.
        QString cambio;
    };
    const Caso casos[] = {
        {"he where the window put him", nullptr, QString()},
        {"he in the invoice number, his box the read leaves alone", "txtNumFactura",
         QStringLiteral("txtNumFactura=2")},
    };
    for (const Caso& c : casos)
    for (const Llega llega : {Llega::antesDeLaCaja, Llega::conLaCaja, Llega::bajoLaCaja, Llega::aLaCaja})
    for (const bool conCapa : {false, true}) {
        SCOPED_TRACE(c.que);
        SCOPED_TRACE(llega == Llega::antesDeLaCaja ? "the digit reaches the program before the box"
                     : llega == Llega::conLaCaja   ? "the digit reaches the window as the box comes"
                     : llega == Llega::bajoLaCaja  ? "the digit reaches the window under the box"
                                                   : "the digit reaches the box, which took the keyboard");
        SCOPED_TRACE(conCapa ? "the accessibility on" : "the accessibility off");
        ASSERT_TRUE(leido(guardable()));
        if (c.en) {
            EntradaX::clic(w->findChild<QWidget*>(QLatin1String(c.en)));
            entregarPendientes();
            ASSERT_EQ(foco() ? foco()->objectName() : QString(), QLatin1String(c.en));
        }
        // He has seen the first read and leaves it as it is.
        pasan(1000);
        Coleccion segunda = guardable();
        segunda.Remove(QStringLiteral("NumDoc"));
        segunda.Add(QStringLiteral("0000779"), QStringLiteral("NumDoc"));
        std::optional<CapaAccesible> capa;
        if (conCapa)
            capa.emplace();
        QWindow* ventana = w->windowHandle();
        bool tecleada = false;
        // His digit, 20 ms after the fill, to `a`: handled at once, or
        // only queued behind what Qt is doing.
        const auto teclear = [&](QWindow* a, bool encolada) {
            tecleada = true;
            pasan(20);
            for (const bool pulsa : {true, false})
                if (encolada)
                    TeclasX::encolar(pulsa, Qt::Key_2, QStringLiteral("2"), a);
                else
                    TeclasX::tecla(pulsa, Qt::Key_2, QStringLiteral("2"), a);
        };
        // The second read changes only the number and its check digit.
        const QMap<QString, QString> antes = cajas();
        QStringList esperadas{QStringLiteral("txtChkDocumento=")
                                  + Globals::strDigitoControlDocumento(QStringLiteral("42000000779")),
                              QStringLiteral("txtNumDoc=0000779")};
        if (!c.cambio.isEmpty())
            esperadas << c.cambio;
        esperadas.sort();
        const QMetaObject::Connection alLlenar =
            QObject::connect(w->txtNumDoc, &QLineEdit::textChanged, w.get(), [&](const QString& numero) {
                if (numero == QStringLiteral("0000779") && llega == Llega::antesDeLaCaja)
                    teclear(ventana, true);
            });
        int avisos = 0;
        QStringList vistas;
        MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
            vistas << s.text;
            EXPECT_TRUE(s.text.contains(QStringLiteral("0000778"))) << "the refused read's box first";
            if (llega == Llega::antesDeLaCaja)
                return vb::vbOK;
            if (llega == Llega::conLaCaja) {
                // X gave it to the window as the box came.
                teclear(ventana, false);
                return vb::vbOK;
            }
            // The box for real: his digit comes while it is up, and its
            // copy then.
            QTimer::singleShot(0, qApp, [&] {
                const QPointer<QWidget> cuadro = QApplication::activeModalWidget();
                if (llega == Llega::aLaCaja && cuadro) {
                    // It went down as the box took the keyboard.
                    cuadro->activateWindow();
                    QCoreApplication::processEvents();
                    teclear(cuadro->windowHandle(), false);
                } else {
                    // X queued it for the window before the box showed.
                    teclear(ventana, true);
                    QWindowSystemInterface::flushWindowSystemEvents();
                }
                QCoreApplication::processEvents();
                if (capa)
                    capa->responder();
                EXPECT_TRUE(cuadro && cuadro->isVisible()) << "his digit answered the box";
                if (auto* d = qobject_cast<QDialog*>(cuadro.data()))
                    d->accept();
            });
            DialogosQt().mensaje(s.text, s.style, s.title, w.get());
            return vb::vbOK;
        });
        if (c.cambio.isEmpty())
            MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
                vistas << s.text;
                ++avisos;
                EXPECT_EQ(s.text, LoadResString(11525).arg(QStringLiteral("2")));
                return vb::vbOK;
            });
        lectora()->documento(segunda);
        entregarPendientes();
        if (capa)
            capa->responder();
        entregarPendientes();
        // A box that comes as he answers one waits for his moment after it.
        dejarPasar(int(Comunica::kMomentoMs));
        QObject::disconnect(alLlenar);
        ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000779"));
        EXPECT_TRUE(tecleada);
        EXPECT_EQ(avisos, c.cambio.isEmpty() ? 1 : 0)
            << "his digit named: " << vistas.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(cambiadas(antes, cajas()), esperadas.join(QStringLiteral(", ")));
        if (MsgBox::pendingAnswers() > 0)
            MsgBox::reset();
        cerrarVentana();
    }
}

// He was already typing the document when a read came: the read waits, and
// his next digit, 50 ms later, lands after the first, nothing else changed
// and nothing told.
TEST_F(SondaTeclasTrasLectura, ADigitInADocumentHeIsTypingAsAReadComesLands)
{
    abrir(kOEN);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    entregarPendientes();
    QWidget* caja = foco();
    ASSERT_NE(caja, nullptr);
    const QString nombre = caja->objectName();
    TeclasX::escribir(QStringLiteral("1"));
    entregarPendientes();
    const QMap<QString, QString> antes = cajas();
    lectora()->documento(conVencimiento());
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QString()) << "the read waits";
    pasan(50);
    TeclasX::escribir(QStringLiteral("2"));
    entregarPendientes();
    EXPECT_EQ(cambiadas(antes, cajas()), nombre + QStringLiteral("=12"));
    EXPECT_EQ(lectora()->pendientes(), 1);
    cerrarVentana();
}

} // namespace
