// A read that does not bring a due date, an amount or a code, arriving
// while the clerk is half way through typing it himself.

#include "EntradaFixture.h"

#include "Coleccion.h"
#include "LectoraPrueba.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {

// Each test puts the keyboard in one box, types half a value, delivers a read that lacks that
// value, and types the rest. The finished value proves that neither the text nor the typing
// position was disturbed.
class SondaCamposNoLeidos : public EntradaFixture {
protected:
    // Cuts the first account into characters 0 to 3, 4 to 7 and 10 onwards, leaving out the two at
    // 8 and 9. The due date is present but empty, not absent. Tests that need another field
    // changed remove it first and add it again under the same key.
    static Coleccion lecturaSinFecha()
    {
        const QString c = cuentaUno();
        Coleccion d;
        d.Add(c.mid(0, 4), QStringLiteral("Entidad"));
        d.Add(c.mid(4, 4), QStringLiteral("Oficina"));
        d.Add(c.mid(10), QStringLiteral("Cuenta"));
        d.Add(QStringLiteral("40.000,00"), QStringLiteral("Importe"));
        d.Add(QStringLiteral("0000777"), QStringLiteral("NumDoc"));
        d.Add(QStringLiteral("4200"), QStringLiteral("TipoDoc"));
        d.Add(QString(), QStringLiteral("FechaVto"));
        return d;
    }
    // Sends each key to whatever has the keyboard at that moment, not to a fixed box, so digits go
    // astray visibly if the read moved the focus. The cast to char suits the plain digits used
    // here.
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

TEST_F(SondaCamposNoLeidos, ADueDateHalfTypedWhenAReadWithoutOneArrivesTakesHisNextKeys)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->dtpFecha->setFocus();
    entregarPendientes();
    // Day 25 and month 03; the year is left for after the read. If the read sent the box back to
    // its first section, "2026" would land in the day instead.
    escribir(QStringLiteral("2503"));
    lectora()->documento(lecturaSinFecha());
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
    ASSERT_EQ(QApplication::focusWidget(), w->dtpFecha) << "he stays in his box";
    escribir(QStringLiteral("2026"));
    EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 25)) << "his date, typed across the read";
}

TEST_F(SondaCamposNoLeidos, AnAmountHalfTypedWhenAReadWithoutOneArrivesStaysHis)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->txtNumImporte->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("25"));
    // The base read brings 40.000,00, so its amount is swapped for an empty one.
    Coleccion d = lecturaSinFecha();
    d.Remove(QStringLiteral("Importe"));
    d.Add(QString(), QStringLiteral("Importe"));
    lectora()->documento(d);
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("25")) << "his amount, which the read does not bring";
    ASSERT_EQ(QApplication::focusWidget(), w->txtNumImporte) << "he stays in his box";
    escribir(QStringLiteral("0"));
    // "25" and then "0" must give "250". Had the read selected the text, the 0 would have replaced
    // it.
    EXPECT_EQ(w->txtNumImporte->text(), QStringLiteral("250"));
}

TEST_F(SondaCamposNoLeidos, ACodeHalfTypedWhenAReadWithoutOneArrivesStaysHis)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->cboCodDoc->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("42"));
    // Makes sure that the half-typed code was not completed from the list, which would make the
    // later "4200" prove nothing.
    ASSERT_EQ(w->cboCodDoc->currentText(), QStringLiteral("42"));
    Coleccion d = lecturaSinFecha();
    d.Remove(QStringLiteral("TipoDoc"));
    d.Add(QString(), QStringLiteral("TipoDoc"));
    lectora()->documento(d);
    entregarPendientes();
    EXPECT_EQ(w->txtNumDoc->text(), QStringLiteral("0000777")) << "the read is applied";
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("42")) << "his code, which the read does not bring";
    // An editable combo box may leave the focus with its inner line edit, so a focused child
    // counts as well.
    EXPECT_TRUE(w->cboCodDoc->hasFocus() || w->cboCodDoc->isAncestorOf(QApplication::focusWidget()))
        << "he stays in his box";
    escribir(QStringLiteral("00"));
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("4200"));
}

TEST_F(SondaCamposNoLeidos, APromissoryNoteReadWithoutADueDateLeavesTheDateHeIsTypingUncovered)
{
    abrir(kOEN);
    ASSERT_NE(lectora(), nullptr);
    w->dtpFecha->setFocus();
    entregarPendientes();
    escribir(QStringLiteral("2503"));
    Coleccion d = lecturaSinFecha();
    d.Remove(QStringLiteral("TipoDoc"));
    // Here the read does bring a code, 8200 in place of 4200, and still no due date. Applying that
    // code must not put the cover over the date while the keyboard is in it.
    d.Add(QStringLiteral("8200"), QStringLiteral("TipoDoc"));
    lectora()->documento(d);
    entregarPendientes();
    EXPECT_EQ(w->cboCodDoc->currentText(), QStringLiteral("8200")) << "the read is applied";
    ASSERT_EQ(QApplication::focusWidget(), w->dtpFecha) << "he stays in his box";
    EXPECT_FALSE(w->picTapaFecha->isVisible()) << "the box he is typing in is covered";
    escribir(QStringLiteral("2026"));
    EXPECT_EQ(w->dtpFecha->date(), QDate(2026, 3, 25)) << "his date, typed across the read";
}
