#include "EntradaFixture.h"

#include "EntradaX.h"

// A keyboard wedge types a whole account into the cheque entry, a key every
// 2 ms: each box fills and the next digit is carried into the next box. X
// stamps a key's release and the next press alike, and Qt marks the pair of
// a digit typed twice as a repeat pair, as it marks a held key's.
namespace {

class TeclasDeCuna : public EntradaFixture {};

TEST_F(TeclasDeCuna, ADigitTypedTwiceAcrossAFullBoxIsCarriedAsTheKeyItIs)
{
    // The office begins with the entity's last digit and the account with
    // the check digits' last one: the second of each pair is carried.
    QString cuenta;
    for (int n = 1; n < 1000 && cuenta.isEmpty(); ++n) {
        const QString c =
            EntradaFixture::cuenta(QStringLiteral("21000418"), QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')));
        if (c.at(9) == c.at(10))
            cuenta = c;
    }
    ASSERT_FALSE(cuenta.isEmpty());
    abrir(kOEN);
    QTest::mouseClick(w->txtEntidad, Qt::LeftButton, {}, QPoint(4, w->txtEntidad->height() / 2));
    entregarPendientes();
    ASSERT_EQ(foco(), w->txtEntidad);
    ulong& instante = EntradaX::reloj();
    for (qsizetype i = 0; i < cuenta.size(); ++i) {
        const QChar letra = cuenta.at(i);
        const int tecla = QTest::asciiToKey(char(letra.unicode()));
        const bool doble = i > 0 && cuenta.at(i - 1) == letra;
        const bool sigueIgual = i + 1 < cuenta.size() && cuenta.at(i + 1) == letra;
        EntradaX::tecla(QEvent::KeyPress, tecla, Qt::NoModifier, letra, doble, instante);
        EntradaX::tecla(QEvent::KeyRelease, tecla, Qt::NoModifier, letra, sigueIgual, instante += 2);
    }
    entregarPendientes();
    EXPECT_EQ((QStringList{w->txtEntidad->text(), w->txtOficina->text(), w->txtDC->text(), w->txtNumCuenta->text()}),
              (QStringList{cuenta.mid(0, 4), cuenta.mid(4, 4), cuenta.mid(8, 2), cuenta.mid(10)}));
}

} // namespace
