// The cheque entry's promises to the clerk, tried along the input paths a
// person uses besides typing: the wheel, a list he opened with the mouse,
// a read arriving between the press and the release of his key.

#include "EntradaFixture.h"

#include "Coleccion.h"
#include "LectoraPrueba.h"
#include "TeclaSostenida.h"
#include "TeclasTrasLectura.h"
#include "TecladoX.h"
#include "fpSpread.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class PromesasEntrada : public EntradaFixture {
protected:
    /// A read of the first account, of code `tipo` (none when empty), due
    /// `fechaVto` (none when empty).
    static Coleccion lectura(const QString& numDoc, const QString& tipo = QStringLiteral("4200"),
                             const QString& fechaVto = QString())
    {
        return lecturaDeCuenta(numDoc, QStringLiteral("40.000,00"), tipo, fechaVto);
    }
    static QString aviso(const QString& numDoc)
    {
        return QStringLiteral("El talón número ") + numDoc
               + QStringLiteral(" de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva a pasarlo por la "
                                "lectora.");
    }
    /// A click into `caja`, as he moves to a box of his choice.
    void salirA(QWidget* caja)
    {
        const QPoint punto(5, caja->height() / 2);
        QTest::mouseMove(caja, punto);
        QTest::mouseClick(caja, Qt::LeftButton, {}, punto);
        entregarPendientes();
    }
    /// One notch of the wheel over `caja`, upwards, as the display server
    /// sends it.
    static void rueda(QWidget* caja) { EntradaX::rueda(caja); }
    /// The front and back scans of the read of `numDoc`, as the reader
    /// writes them before it raises the read.
    void escaneos(const QString& numDoc) const
    {
        QImage imagen(48, 24, QImage::Format_RGB32);
        imagen.fill(qRgb(200, 40, 40));
        for (const char* lado : {"ANV", "REV"})
            ASSERT_TRUE(imagen.save(QDir(rutaImagenes).filePath(QLatin1String(lado) + cuentaUno().left(4) + numDoc
                                                                + QStringLiteral(".TIF")),
                                    "TIFF"));
    }
    /// What the window says waits; empty while it says nothing.
    QString enEspera() const
    {
        const auto* etiqueta = w->findChild<QLabel*>(QStringLiteral("lblEspera"));
        return etiqueta && !etiqueta->isHidden() ? etiqueta->text() : QString();
    }
};

} // namespace

// After a read the window puts him in the due date; a notch of the wheel
// there changes the date, and a date he changed is his as a typed one is:
// the next read without a due date keeps it, and one that brings its own
// waits until he has saved or abandoned it.
TEST_F(PromesasEntrada, ADateHeChangedWithTheWheelIsHis)
{
    const QDate nota(2027, 1, 20);
    for (const bool traeFecha : {false, true}) {
        SCOPED_TRACE(traeFecha ? "the next read brings a due date" : "the next read has none");
        abrir(kSR);
        ASSERT_NE(lectora(), nullptr);
        lectora()->documento(lectura(QStringLiteral("0000701"), QStringLiteral("8200"),
                                     nota.toString(QStringLiteral("dd/MM/yyyy"))));
        entregarPendientes();
        ASSERT_EQ(w->dtpFecha->date(), nota);
        ASSERT_TRUE(w->dtpFecha->hasFocus()) << "the read left him in the date";
        w->dtpFecha->setCurrentSection(QDateTimeEdit::DaySection);
        rueda(w->dtpFecha);
        entregarPendientes();
        const QDate suya = w->dtpFecha->date();
        ASSERT_NE(suya, nota) << "the wheel changed the date";
        if (traeFecha) {
            lectora()->documento(lectura(QStringLiteral("0000702"), QStringLiteral("8200"),
                                         QStringLiteral("15/02/2027")));
            entregarPendientes();
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the read waits";
        } else {
            MsgBox::nextAnswer(vb::vbOK); // the note it replaces, never stored
            lectora()->documento(lectura(QStringLiteral("0000702")));
            entregarPendientes();
            EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702")) << "the cheque is applied around his date";
        }
        EXPECT_EQ(w->dtpFecha->date(), suya) << "the date he chose";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        cerrarVentana();
        MsgBox::reset();
    }
}

// He clicks into the code or the due date of a read's document and opens
// its list; a read that brings a value for that box arrives. Nothing is
// written into the box whose list he has open, nor into the box once he
// closed it: the read waits until he leaves the box, then replaces the
// earlier read, refused by name, and he stays where he went.
TEST_F(PromesasEntrada, AReadWaitsWhileTheListOfABoxItFillsIsOpen)
{
    using Ventana = FrmMantenimientoTalones;
    const struct {
        const char* caso;
        QWidget* (*caja)(Ventana&);
        QString (*valor)(Ventana&);
        QString despues; // the box once the read came
    } casos[] = {
        {"the code's list", [](Ventana& v) -> QWidget* { return v.cboCodDoc; },
         [](Ventana& v) { return v.cboCodDoc->currentText(); }, QStringLiteral("8200")},
        {"the due date's calendar", [](Ventana& v) -> QWidget* { return v.dtpFecha; },
         [](Ventana& v) { return v.dtpFecha->date().toString(Qt::ISODate); }, QStringLiteral("2027-01-20")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        lectora()->documento(
            lectura(QStringLiteral("0000701"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
        entregarPendientes();
        ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701"));
        QWidget* caja = c.caja(*w);
        // A click into the box, then its list from the keys (the code) or
        // its arrow (the date).
        QWidget* linea = caja->findChild<QLineEdit*>();
        QTest::mouseMove(linea, QPoint(5, linea->height() / 2));
        QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(5, linea->height() / 2));
        if (caja == w->cboCodDoc) {
            QTest::keyClick(caja, Qt::Key_F4);
        } else {
            const QPoint flecha(caja->width() - 5, caja->height() / 2);
            QTest::mouseMove(caja, flecha);
            QTest::mousePress(caja, Qt::LeftButton, {}, flecha);
        }
        entregarPendientes();
        QWidget* lista = QApplication::activePopupWidget();
        ASSERT_NE(lista, nullptr) << "his list is open";
        const auto deCaja = [caja](const QWidget* l) {
            while (l && l != caja)
                l = l->parentWidget();
            return l == caja;
        };
        ASSERT_TRUE(deCaja(lista)) << "the list of his box";
        const QString suyo = c.valor(*w);
        lectora()->documento(
            lectura(QStringLiteral("0000702"), QStringLiteral("8200"), QStringLiteral("20/01/2027")));
        entregarPendientes();
        EXPECT_EQ(QApplication::activePopupWidget(), lista) << "his list stays open";
        EXPECT_EQ(c.valor(*w), suyo) << "nothing is written under his list";
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the read waits";
        EXPECT_TRUE(shown().isEmpty());
        espera(aviso(QStringLiteral("0000701")), vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
        QTest::keyClick(lista, Qt::Key_Escape);
        entregarPendientes();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(w->isVisible()) << "his Esc was for the list";
        EXPECT_EQ(c.valor(*w), suyo) << "he is still in his box";
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701"));
        salirA(w->txtNumFactura);
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702")) << "once he left the box the read comes";
        EXPECT_EQ(c.valor(*w), c.despues);
        EXPECT_EQ(foco(), w->txtNumFactura) << "he stays where he went";
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        cerrarVentana();
        MsgBox::reset();
    }
}

// A read without a due date after one that had it, the focus left where the
// window put it (in the date): the date is the default of its code, never
// the earlier read's, whichever the codes of the two reads.
TEST_F(PromesasEntrada, AReadWithoutADueDateNeverKeepsTheEarlierReadsDate)
{
    const struct {
        const char* caso;
        QString antes, despues; // the codes of the two reads
    } casos[] = {
        {"a note after a note", QStringLiteral("8200"), QStringLiteral("8200")},
        {"a cheque after a cheque", QStringLiteral("4200"), QStringLiteral("4200")},
        {"a note after a cheque", QStringLiteral("4200"), QStringLiteral("8200")},
        {"a 90 note after a 91 note", QStringLiteral("9100"), QStringLiteral("9000")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kSR);
        ASSERT_NE(lectora(), nullptr);
        const QDate porDefecto = w->dtpFecha->date();
        lectora()->documento(lectura(QStringLiteral("0000701"), c.antes, QStringLiteral("20/01/2027")));
        entregarPendientes();
        ASSERT_EQ(w->dtpFecha->date(), QDate(2027, 1, 20));
        MsgBox::nextAnswer(vb::vbOK); // the earlier read, never stored
        lectora()->documento(lectura(QStringLiteral("0000702"), c.despues));
        entregarPendientes();
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702"));
        EXPECT_EQ(w->cboCodDoc->currentText(), c.despues);
        EXPECT_EQ(w->dtpFecha->date(), porDefecto);
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        cerrarVentana();
        MsgBox::reset();
    }
}

// On a new document he chooses a customer's account with the mouse in the
// customer panel: the account in the boxes is his as a typed one is, and a
// read waits until he saves or abandons his document.
TEST_F(PromesasEntrada, AnAccountHeChoseInTheCustomerPanelIsHis)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    teclear(w->txtClaveCli, QStringLiteral("VARIAS"));
    QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
    entregarPendientes();
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    w->sprCtasCli->setFocus();
    w->sprCtasCli->SetActiveCell(1, 1);
    QTest::keyClick(w->sprCtasCli, Qt::Key_Down);
    QTest::mouseClick(w->cmdxAceptarCliente, Qt::LeftButton);
    entregarPendientes();
    const auto enCajas = [this] {
        return w->txtEntidad->text() + w->txtOficina->text() + w->txtDC->text() + w->txtNumCuenta->text();
    };
    ASSERT_EQ(enCajas(), cuentaVarias2());
    lectora()->documento(lectura(QStringLiteral("0000777"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    EXPECT_EQ(enCajas(), cuentaVarias2()) << "the account he chose";
    EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("VARIAS"));
    EXPECT_EQ(w->txtNumDoc->text(), QString()) << "the read waits";
    EXPECT_TRUE(shown().isEmpty());
    teclear(w->txtNumImporte, QStringLiteral("40000"));
    teclear(w->txtNumDoc, QStringLiteral("0000888"));
    teclear(w->txtChkDocumento, Globals::strDigitoControlDocumento(QStringLiteral("42000000888")));
    teclear(w->cboCodDoc, QStringLiteral("4200"));
    teclear(w->txtChkCodDoc, Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    entregarPendientes();
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT c.Cuenta FROM Talones t JOIN Cuentas_Cliente c ON "
                                                     "c.IdCuentaCliente = t.IdCuentaCliente WHERE t.NumDoc = ?"),
                                      {QStringLiteral("0000888")});
    ASSERT_FALSE(rs.Eof()) << "his document is stored";
    EXPECT_EQ(rs.value(0).toString(), cuentaVarias2());
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "then the read that waited fills the boxes";
    EXPECT_TRUE(shown().isEmpty());
}

// He clicks into a box of a read's document, and the next read, which
// brings a value for that box, arrives between the press and the release of
// his button: nothing is written into the box he went into, nor into the
// next one his Tab takes him to, while he is there; the read comes once he
// leaves them, and he stays where he went.
TEST_F(PromesasEntrada, AReadArrivingAsHeClicksIntoABoxWaitsUntilHeLeavesIt)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    lectora()->documento(lectura(QStringLiteral("0000701"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701"));
    Coleccion d = lectura(QStringLiteral("0000702"), QStringLiteral("4200"), QStringLiteral("20/03/2026"));
    d.Remove(QStringLiteral("Importe"));
    d.Add(QStringLiteral("12,00"), QStringLiteral("Importe"));
    QLineEdit* caja = w->txtNumImporte;
    const QPoint punto(5, caja->height() / 2);
    QTest::mouseMove(caja, punto);
    lectora()->documentoAl(caja, QEvent::MouseButtonRelease, d);
    QTest::mouseClick(caja, Qt::LeftButton, {}, punto);
    entregarPendientes();
    ASSERT_EQ(foco(), caja);
    EXPECT_EQ(caja->text(), QStringLiteral("40000,00")) << "nothing is written into the box he is in";
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the read waits";
    QTest::keyClick(caja, Qt::Key_Tab);
    entregarPendientes();
    ASSERT_EQ(foco(), w->txtNumDoc);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the read waits";
    espera(aviso(QStringLiteral("0000701")), vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    salirA(w->txtNumFactura);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702")) << "once he left them the read comes";
    EXPECT_EQ(caja->text(), QStringLiteral("12,00"));
    EXPECT_EQ(foco(), w->txtNumFactura) << "he stays where he went";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
}

// After a read the window leaves him in the due date; he holds a digit there
// as X sends it (releases and presses marked auto-repeat or not), and a read
// bringing its own due date arrives during the hold: the date he is typing
// stays his, the read waits, and no repeat leaves the date.
TEST_F(PromesasEntrada, AReadDuringAKeyHeldInTheDateTheWindowPutHimInWaits)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    lectora()->documento(lectura(QStringLiteral("0000701"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    ASSERT_EQ(foco(), w->dtpFecha) << "the read left him in the date";
    // He holds the digit once he has seen the read.
    Reloj::avanzar(TeclasTrasLectura::kSinVerMs + 1);
    mantenerTeclaComoX('2', 12, [&](int i) {
        if (i == 2)
            lectora()->documento(
                lectura(QStringLiteral("0000702"), QStringLiteral("8200"), QStringLiteral("15/02/2027")));
        entregarPendientes();
    });
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the read waits";
    EXPECT_NE(w->dtpFecha->date(), QDate(2027, 2, 15));
    EXPECT_EQ(w->dtpFecha->date().day(), 22) << "his digits, in the part he typed";
    EXPECT_EQ(foco(), w->dtpFecha) << "no repeat left the date";
    EXPECT_EQ(lectora()->pendientes(), 1);
    EXPECT_TRUE(shown().isEmpty());
}

// Two reads in a row, neither with an amount, arrive while he types the
// amount of a new document: each is applied around his box in turn, the
// first is refused by name as the second replaces it, and his amount takes
// his next keys.
TEST_F(PromesasEntrada, TwoReadsInARowWithoutAnAmountLeaveTheAmountHeTypes)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    teclear(w->txtNumImporte, QStringLiteral("12"));
    for (const char* numero : {"0000701", "0000702"}) {
        Coleccion d = lectura(QString::fromLatin1(numero));
        d.Remove(QStringLiteral("Importe"));
        d.Add(QString(), QStringLiteral("Importe"));
        lectora()->documento(d);
    }
    MsgBox::nextAnswer([](const MsgBox::Shown& s) {
        EXPECT_TRUE(s.text.startsWith(QStringLiteral("El talón número 0000701 "))) << s.text.toStdString();
        return vb::vbOK;
    });
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702"));
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("12"));
    ASSERT_EQ(foco(), w->txtNumImporte) << "he stays in his box";
    QTest::keyClicks(w->txtNumImporte, QStringLiteral("5"));
    entregarPendientes();
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("125"));
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
}

// A read waits while he is in a box it would fill: the window says so, and
// says nothing more once it came.
TEST_F(PromesasEntrada, AReadThatWaitsIsShownInTheWindow)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    lectora()->documento(lectura(QStringLiteral("0000701"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    auto* aviso701 = w->findChild<QLabel*>(QStringLiteral("lblEspera"));
    EXPECT_TRUE(aviso701 == nullptr || aviso701->isHidden()) << "nothing waits yet";
    salirA(w->txtNumImporte);
    lectora()->documento(lectura(QStringLiteral("0000702"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the read waits";
    auto* etiqueta = w->findChild<QLabel*>(QStringLiteral("lblEspera"));
    ASSERT_NE(etiqueta, nullptr);
    EXPECT_FALSE(etiqueta->isHidden());
    EXPECT_EQ(etiqueta->text(), QStringLiteral("Lecturas en espera: 1"));
    espera(aviso(QStringLiteral("0000701")), vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    salirA(w->txtNumFactura);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702")) << "once he left it the read comes";
    EXPECT_TRUE(etiqueta->isHidden());
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
}

// He types a document by hand while the reader brings two reads: both wait.
// He stores his document and the first read fills the window; the second
// waits, counted, however long he leaves the first there, until he stores
// it too: no read replaces another unseen, and none brings a box.
TEST_F(PromesasEntrada, ReadsThatWaitedComeOneAtATimeEachAfterHeStoresTheOneBefore)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    for (const QString& n : {QStringLiteral("0000701"), QStringLiteral("0000702")})
        escaneos(n);
    teclear(w->txtEntidad, cuentaUno().mid(0, 4));
    for (const QString& n : {QStringLiteral("0000701"), QStringLiteral("0000702")})
        lectora()->documento(lectura(n, QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    teclear(w->txtOficina, cuentaUno().mid(4, 4));
    teclear(w->txtDC, cuentaUno().mid(8, 2));
    teclear(w->txtNumCuenta, cuentaUno().mid(10));
    teclear(w->txtNumImporte, QStringLiteral("40000"));
    teclear(w->txtNumDoc, QStringLiteral("0000888"));
    teclear(w->txtChkDocumento, Globals::strDigitoControlDocumento(QStringLiteral("42000000888")));
    teclear(w->cboCodDoc, QStringLiteral("4200"));
    teclear(w->txtChkCodDoc, Globals::strDigitoControlEntidad(QStringLiteral("4200")));
    EXPECT_EQ(enEspera(), QStringLiteral("Lecturas en espera: 2"));
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    entregarPendientes();
    ASSERT_EQ(guardados(QStringLiteral("0000888")), 1) << "his document is stored";
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the first read that waited fills the window";
    EXPECT_EQ(enEspera(), QStringLiteral("Lecturas en espera: 1"));
    for (int i = 0; i < 3; ++i)
        dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701")) << "the next read waits for him";
    EXPECT_EQ(enEspera(), QStringLiteral("Lecturas en espera: 1"));
    EXPECT_TRUE(shown().isEmpty()) << "no read was refused";
    QTest::mouseClick(w->CmdxAceptar, Qt::LeftButton);
    entregarPendientes();
    EXPECT_EQ(guardados(QStringLiteral("0000701")), 1) << "the read he saw is stored";
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702")) << "then the next read comes";
    EXPECT_EQ(enEspera(), QString());
    EXPECT_TRUE(shown().isEmpty());
}

// A new, empty document: he presses the button over one of its first boxes
// and a read arrives before he lets it go; under X the window may get the
// keyboard only after his click, as the window manager gives it. The press
// made the box his: the read waits, counted, and what he types goes into
// the box he chose.
TEST_F(PromesasEntrada, APressIntoABoxOfAnEmptyDocumentMakesItHisBeforeItsRelease)
{
    const struct {
        const char* caja;
        bool activa; // the window has the keyboard as he presses
    } casos[] = {
        {"txtEntidad", true},
        {"txtEntidad", false},
        {"txtOficina", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.caja) + (c.activa ? ", the window active" : ", the window activated after"));
        MsgBox::reset();
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        auto* caja = w->findChild<QLineEdit*>(QLatin1String(c.caja));
        QWidget otra;
        if (!c.activa) {
            otra.setGeometry(0, 0, 10, 10);
            otra.show();
            otra.activateWindow();
            QCoreApplication::processEvents();
            ASSERT_FALSE(w->isActiveWindow());
        }
        EntradaX::pausa();
        EntradaX::mover(caja, QPoint(4, caja->height() / 2));
        EntradaX::pulsarBoton();
        lectora()->documento(lectura(QStringLiteral("0000701"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
        entregarPendientes();
        EntradaX::soltarBoton();
        entregarPendientes();
        if (!c.activa) {
            otra.hide();
            w->activateWindow();
            QCoreApplication::processEvents();
            entregarPendientes();
        }
        EXPECT_EQ(w->txtNumDoc->text(), QString()) << "the read waits";
        EXPECT_EQ(enEspera(), QStringLiteral("Lecturas en espera: 1"));
        ASSERT_EQ(foco(), caja);
        TecladoX::escribir(QStringLiteral("21"), [this] { entregarPendientes(); });
        entregarPendientes();
        EXPECT_EQ(caja->text(), QStringLiteral("21")) << "his keys go where he pressed";
        EXPECT_EQ(w->txtNumDoc->text(), QString());
        EXPECT_TRUE(shown().isEmpty());
        EntradaX::fuera();
        cerrarVentana();
    }
}

// The reader's error box is up as three reads come: they wait behind it and
// the window says so while the box is up; then they come one at a time.
TEST_F(PromesasEntrada, ReadsWaitingBehindTheReadersErrorBoxAreCounted)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    QString bajoLaCaja;
    MsgBox::nextAnswer([&](const MsgBox::Shown& s) {
        EXPECT_EQ(s.title, QStringLiteral("Lectora de Cheques"));
        for (const char* n : {"0000701", "0000702", "0000703"})
            lectora()->documento(
                lectura(QString::fromLatin1(n), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
        // The box's own event loop runs while he reads it.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        bajoLaCaja = enEspera();
        return vb::vbOK;
    });
    lectora()->error(5, QStringLiteral("Atasco"));
    entregarPendientes();
    EXPECT_EQ(bajoLaCaja, QStringLiteral("Lecturas en espera: 3"));
    dejarPasar(Comunica::kMomentoMs);
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701"));
    EXPECT_EQ(enEspera(), QStringLiteral("Lecturas en espera: 2"));
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
}
