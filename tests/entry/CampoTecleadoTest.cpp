// A read that arrives while the clerk is half way through typing a box it
// does not fill: a due date, an amount or a code it does not bring (a code
// with its list open too), or the customer key, whose customer the read's
// account only finds. The box he is in stays his.

#include "EntradaFixture.h"

#include "Coleccion.h"
#include "Comunica.h"
#include "LectoraPrueba.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {

class CampoTecleado : public EntradaFixture {
protected:
    static Coleccion lecturaSinFecha(const QString& c = cuentaUno())
    {
        return lecturaDeCuenta(QStringLiteral("0000777"), QStringLiteral("40.000,00"), QStringLiteral("4200"),
                               QString(), c);
    }
    /// A read of the first account, of code `tipo`, due `fechaVto`.
    static Coleccion lecturaDe(const QString& numDoc, const QString& tipo, const QString& fechaVto)
    {
        return lecturaDeCuenta(numDoc, QStringLiteral("40.000,00"), tipo, fechaVto);
    }
    void escribir(const QString& texto)
    {
        for (const QChar c : texto) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            QTest::keyClick(f, char(c.unicode()));
            entregarPendientes();
        }
    }
};

} // namespace

// He types part of a box, a read that leaves that box empty arrives, and he
// types the rest: the read is applied around him, his box keeps what he
// typed and takes his next keys.
TEST_F(CampoTecleado, ABoxHalfTypedWhenAReadWithoutItArrivesStaysHis)
{
    using Ventana = FrmMantenimientoTalones;
    struct Caja {
        QWidget* (*widget)(Ventana&);
        QString (*valor)(Ventana&);
    };
    const Caja fecha{[](Ventana& v) -> QWidget* { return v.dtpFecha; },
                     [](Ventana& v) { return v.dtpFecha->date().toString(Qt::ISODate); }};
    const Caja importe{[](Ventana& v) -> QWidget* { return v.txtNumImporte; },
                       [](Ventana& v) { return v.txtNumImporte->text(); }};
    const Caja codigo{[](Ventana& v) -> QWidget* { return v.cboCodDoc; },
                      [](Ventana& v) { return v.cboCodDoc->currentText(); }};
    const struct {
        const char* caso;
        Caja caja;
        QString sinCampo; // the field the read leaves empty besides its due date
        QString tipoDoc;  // the read's type when not a cheque
        QString antes, despues, esperado;
    } casos[] = {
        {"a due date", fecha, QString(), QString(), QStringLiteral("2503"), QStringLiteral("2026"),
         QStringLiteral("2026-03-25")},
        {"a due date's day still open", fecha, QString(), QString(), QStringLiteral("2"), QStringLiteral("5"),
         QStringLiteral("2026-03-25")},
        {"a promissory note's due date", fecha, QString(), QStringLiteral("8200"), QStringLiteral("2503"),
         QStringLiteral("2026"), QStringLiteral("2026-03-25")},
        {"an amount", importe, QStringLiteral("Importe"), QString(), QStringLiteral("25"), QStringLiteral("0"),
         QStringLiteral("250")},
        {"a code", codigo, QStringLiteral("TipoDoc"), QString(), QStringLiteral("42"), QStringLiteral("00"),
         QStringLiteral("4200")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        QWidget* caja = c.caja.widget(*w);
        caja->setFocus();
        entregarPendientes();
        escribir(c.antes);
        const QString suyo = c.caja.valor(*w);
        const QString fechaVista = w->dtpFecha->text();
        Coleccion d = lecturaSinFecha();
        const auto poner = [&d](const QString& campo, const QString& valor) {
            d.Remove(campo);
            d.Add(valor, campo);
        };
        if (!c.sinCampo.isEmpty())
            poner(c.sinCampo, QString());
        if (!c.tipoDoc.isEmpty())
            poner(QStringLiteral("TipoDoc"), c.tipoDoc);
        lectora()->documento(d);
        entregarPendientes();
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
        if (!c.tipoDoc.isEmpty()) {
            EXPECT_EQ(w->cboCodDoc->currentText(), c.tipoDoc) << "the read's type is applied";
        }
        EXPECT_EQ(c.caja.valor(*w), suyo) << "what he typed, which the read does not bring";
        if (caja == w->dtpFecha) {
            EXPECT_EQ(w->dtpFecha->text(), fechaVista) << "the date he is typing, as he sees it";
        }
        ASSERT_TRUE(caja->hasFocus() || caja->isAncestorOf(QApplication::focusWidget())) << "he stays in his box";
        if (!c.tipoDoc.isEmpty()) {
            EXPECT_FALSE(w->picTapaFecha->isVisible()) << "the box he is typing in is not covered";
        }
        escribir(c.despues);
        EXPECT_EQ(c.caja.valor(*w), c.esperado) << "his value, typed across the read";
        cerrarVentana();
    }
}

TEST_F(CampoTecleado, ACodeWithItsListOpenWhenAReadWithoutOneArrivesStaysHis)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->cboCodDoc->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("42"));
    QTest::keyClick(w->cboCodDoc, Qt::Key_F4);
    entregarPendientes();
    QAbstractItemView* lista = w->cboCodDoc->view();
    ASSERT_TRUE(lista->isVisible()) << "his list is open";
    Coleccion d = lecturaSinFecha();
    d.Remove(QStringLiteral("TipoDoc"));
    d.Add(QString(), QStringLiteral("TipoDoc"));
    lectora()->documento(d);
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
    EXPECT_TRUE(lista->isVisible()) << "his list stays open";
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("42")) << "his code, under his list";
    QTest::keyClick(lista, Qt::Key_Escape);
    entregarPendientes();
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(w->cboCodDoc->hasFocus()) << "he is back in his code";
    escribir(QStringLiteral("00"));
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("4200"));
    EXPECT_EQ(w->txtChkDocumento->text(), QString()) << "no key of his went on";
}

// What a read's account finds (its one holder, or nobody) waits while the
// clerk types a customer key; once he leaves the box the holder comes.
TEST_F(CampoTecleado, TheCustomerKeyHeIsTypingStaysHisUntilHeLeavesIt)
{
    const struct {
        const char* caso;
        QString cuenta;
        QString clave, nombre; // once he left the box
    } casos[] = {
        {"an account with one holder", cuentaUno(), QStringLiteral("UNO"), QStringLiteral("CLIENTE UNO")},
        {"an account with no holder", cuenta(QStringLiteral("00750001"), QStringLiteral("0123456789")),
         QStringLiteral("CLI003"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kOEN);
        ASSERT_NE(lectora(), nullptr);
        w->txtClaveCli->setFocus();
        entregarPendientes();
        escribir(QStringLiteral("CLI00"));
        lectora()->documento(lecturaSinFecha(c.cuenta));
        entregarPendientes();
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
        EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("CLI00")) << "his key, as he left it";
        EXPECT_EQ(w->txtNombreCli->text(), QString()) << "nothing the account finds is written while he is there";
        ASSERT_EQ(QApplication::focusWidget(), w->txtClaveCli) << "he stays in his box";
        escribir(QStringLiteral("3"));
        EXPECT_EQ(w->txtClaveCli->text(), QStringLiteral("CLI003"));
        w->txtNumFactura->setFocus();
        entregarPendientes();
        EXPECT_EQ(w->txtClaveCli->text(), c.clave);
        EXPECT_EQ(w->txtNombreCli->text(), c.nombre);
        cerrarVentana();
    }
}

// After a read the window puts the clerk in the due date; a date a read
// filled, with the focus where the window put it, is not his: the next read
// that lacks a due date gives it the date a cheque gets, never the earlier
// note's. Once he went into the date himself, or typed in it, it is his.
TEST_F(CampoTecleado, ADateAnEarlierReadFilledIsNotHis)
{
    const QDate nota(2027, 1, 20);
    const struct {
        const char* caso;
        /// Reads of promissory notes with a due date before the cheque.
        int notas;
        /// What the clerk does in the date before the cheque's read.
        std::function<void(FrmMantenimientoTalones&)> hace;
        bool suya;
    } casos[] = {
        {"one note read, he does nothing", 1, [](FrmMantenimientoTalones&) {}, false},
        {"two notes read, he does nothing", 2, [](FrmMantenimientoTalones&) {}, false},
        {"he clicks into the date", 1,
         [](FrmMantenimientoTalones& v) {
             QWidget* caja = v.dtpFecha->findChild<QLineEdit*>();
             QTest::mouseMove(caja, QPoint(5, caja->height() / 2));
             QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(5, caja->height() / 2));
         },
         true},
        {"he moves on a part with the arrow", 1, [](FrmMantenimientoTalones& v) {
             QTest::keyClick(v.dtpFecha, Qt::Key_Right);
         },
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        abrir(kSR);
        ASSERT_NE(lectora(), nullptr);
        const QDate porDefecto = w->dtpFecha->date();
        for (int i = 1; i <= c.notas; ++i) {
            if (i > 1)
                MsgBox::nextAnswer(vb::vbOK); // the note it replaces was never stored
            lectora()->documento(lecturaDe(QStringLiteral("000070%1").arg(i), QStringLiteral("8200"),
                                           nota.toString(QStringLiteral("dd/MM/yyyy"))));
            entregarPendientes();
        }
        ASSERT_EQ(w->dtpFecha->date(), nota);
        ASSERT_EQ(QApplication::focusWidget(), w->dtpFecha) << "the read left him in the date";
        c.hace(*w);
        entregarPendientes();
        ASSERT_TRUE(w->dtpFecha->hasFocus());
        ASSERT_EQ(w->dtpFecha->date(), nota);
        MsgBox::nextAnswer(vb::vbOK); // the last note, never stored
        lectora()->documento(lecturaDe(QStringLiteral("0000709"), QStringLiteral("4200"), QString()));
        // Doing nothing, after the box of a note replaced too.
        dejarPasar(Comunica::kMomentoMs);
        EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000709")) << "the cheque is applied";
        EXPECT_EQ(w->dtpFecha->date(), c.suya ? nota : porDefecto);
        EXPECT_FALSE(w->picTapaFecha->isVisible());
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        cerrarVentana();
        MsgBox::reset();
    }
}

// A second read replaces the first while the clerk has the code's list
// open: the box that names the first read waits until he closes his list,
// and his Esc, meant for the list, closes the list only.
TEST_F(CampoTecleado, TheBoxOfAReadWaitsUntilHeClosesTheListHeOpened)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    lectora()->documento(lecturaDe(QStringLiteral("0000701"), QStringLiteral("4200"), QStringLiteral("20/03/2026")));
    entregarPendientes();
    ASSERT_EQ(w->txtNumDoc->text(), QStringLiteral("0000701"));
    QWidget* linea = w->cboCodDoc->lineEdit();
    QTest::mouseMove(linea, QPoint(5, linea->height() / 2));
    QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(5, linea->height() / 2));
    QTest::keyClick(w->cboCodDoc, Qt::Key_F4);
    entregarPendientes();
    QAbstractItemView* lista = w->cboCodDoc->view();
    ASSERT_TRUE(lista->isVisible()) << "his list is open";
    Coleccion d = lecturaDe(QStringLiteral("0000702"), QString(), QStringLiteral("20/03/2026"));
    lectora()->documento(d);
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000702")) << "the read is applied";
    EXPECT_TRUE(shown().isEmpty()) << "no box while his list is open";
    EXPECT_TRUE(lista->isVisible());
    espera(QStringLiteral("El talón número 0000701 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva a "
                          "pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    QTest::keyClick(lista, Qt::Key_Escape);
    entregarPendientes();
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(w->isVisible()) << "his Esc was for the list";
    EXPECT_EQ(shown().size(), 1) << "the box came once the list closed";
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
    EXPECT_TRUE(w->cboCodDoc->hasFocus());
    espera(QStringLiteral("Los datos han cambiado. ¿Desea salir sin grabar?"), vb::vbYes);
    espera(QStringLiteral("El talón número 0000702 de 40.000,00 euros leído por la lectora no se ha grabado. Vuelva a "
                          "pasarlo por la lectora."),
           vb::vbOK, QStringLiteral("Mantenimiento de Talones"));
    w->close();
}
