#include "EntradaFixture.h"

#include "CapaAccesible.h"
#include "EntradaX.h"
#include "EventoX.h"
#include "TeclasX.h"

#include <optional>

// A keyboard wedge types a whole account into the cheque entry, a key every
// 2 ms: each box fills and the next digit is carried into the next box. X
// stamps a key's release and the next press alike, and Qt marks the pair of
// a digit typed twice as a repeat pair, as it marks a held key's.
namespace {

class TeclasDeCuna : public EntradaFixture {
protected:
    TeclasDeCuna() { m_comoElPrograma = true; }
    /// One key as X sends it, with its key code: the connection's event
    /// first, then Qt's, marked as X's repeat pair when `repeticion`.
    static void enX(bool pulsa, int tecla, QChar letra, bool repeticion, ulong instante)
    {
        const quint32 codigo = TeclasX::codigo(tecla);
        EventoX::tecla(pulsa, codigo, quint32(instante));
        QWindowSystemInterface::handleExtendedKeyEvent(
            EntradaX::ventanaConTeclado(), instante, pulsa ? QEvent::KeyPress : QEvent::KeyRelease, tecla,
            Qt::NoModifier, codigo, EntradaX::simboloX(tecla, letra), 0, letra, repeticion);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
};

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

// The same wedge with the desktop's accessibility on: the layer takes each
// key and hands its copy on once the listener answers, at once or in a
// burst after the last key. Each copy is judged as the X key it stands for
// (a digit typed twice is X's repeat pair, long before any repeat could
// come): each box fills and the digits go on into the next.
TEST_F(TeclasDeCuna, AWedgesKeysFillTheBoxesWhenTheLayerHandsThemOnLate)
{
#ifndef ZVI_XCB
    GTEST_SKIP() << "no xcb headers";
#endif
    QString cuenta;
    for (int n = 1; n < 1000 && cuenta.isEmpty(); ++n) {
        const QString c =
            EntradaFixture::cuenta(QStringLiteral("21000418"), QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')));
        if (c.at(9) == c.at(10))
            cuenta = c;
    }
    ASSERT_FALSE(cuenta.isEmpty());
    for (const bool deGolpe : {false, true}) {
        SCOPED_TRACE(deGolpe ? "the copies in one burst" : "the copies one by one after each key");
        abrir(kOEN);
        QTest::mouseClick(w->txtEntidad, Qt::LeftButton, {}, QPoint(4, w->txtEntidad->height() / 2));
        entregarPendientes();
        ASSERT_EQ(foco(), w->txtEntidad);
        CapaAccesible capa;
        ulong& instante = EntradaX::reloj();
        for (qsizetype i = 0; i < cuenta.size(); ++i) {
            const QChar letra = cuenta.at(i);
            const int tecla = QTest::asciiToKey(char(letra.unicode()));
            const bool doble = i > 0 && cuenta.at(i - 1) == letra;
            const bool sigueIgual = i + 1 < cuenta.size() && cuenta.at(i + 1) == letra;
            enX(true, tecla, letra, doble, instante);
            enX(false, tecla, letra, sigueIgual, instante += 5);
            if (!deGolpe)
                capa.responder();
        }
        capa.responderDeGolpe();
        entregarPendientes();
        EXPECT_EQ((QStringList{w->txtEntidad->text(), w->txtOficina->text(), w->txtDC->text(), w->txtNumCuenta->text()}),
                  (QStringList{cuenta.mid(0, 4), cuenta.mid(4, 4), cuenta.mid(8, 2), cuenta.mid(10)}));
        cerrarVentana();
    }
}

} // namespace
