/*
 * Puts the entry window into one state after another with clicks and typed text, and hands the
 * same widget to `Capturas::guardar` under a different name for each state. Several pictures are
 * guarded by an ASSERT on the panel or button concerned, which ends the test before a picture of
 * the wrong state is taken. Within a test the order of clicks matters: a panel is cancelled before
 * the next one is opened.
 */
#include "EntradaFixture.h"

#include "Capturas.h"

#include <QCoreApplication>
#include <QToolButton>

// The cheque-entry window in each panel, new and edited; `./dev capturas`
// keeps the pictures.
namespace {

class CapturaEntrada : public EntradaFixture {};

TEST_F(CapturaEntrada, TalonNuevo)
{
    abrir(kZVT);
    teclear(w->txtOficina, QStringLiteral("0001"));
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_nuevo"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CapturaEntrada, TalonEditado)
{
    abrir(kOET, kTalonOET);
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_editado"));
    QTest::mouseClick(w->cmdMultiRefer, Qt::LeftButton);
    ASSERT_TRUE(w->fraMultiReferencia->isVisible());
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_referencias"));
    QTest::mouseClick(w->cmdCancelarMultiRefer, Qt::LeftButton);
    QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_clientes"));
}

TEST_F(CapturaEntrada, TalonNuevoClientes)
{
    abrir(kOEN);
    w->txtClaveCli->setText(QStringLiteral("VARIAS"));
    QTest::mouseClick(w->cmdSelCliente, Qt::LeftButton);
    ASSERT_TRUE(w->fraListaCliente->isVisible());
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_nuevo_clientes"));
    QTest::mouseClick(w->cmdxCancelarCliente, Qt::LeftButton);
    QTest::mouseClick(w->cmdMultiRefer, Qt::LeftButton);
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_nuevo_referencias"));
}

TEST_F(CapturaEntrada, TalonLeido)
{
    const QString c = cuentaUno();
    // Characters 8 and 9 of the account, its check digits, are skipped: the simulated read carries
    // only entity, office and number.
    usarSimulador(("DATOS;Entidad=" + c.mid(0, 4) + ";Oficina=" + c.mid(4, 4) + ";Cuenta=" + c.mid(10)
                   + ";Importe=40.000,00;NumDoc=0000777;TipoDoc=4200;FechaVto=20/03/2026\n")
                      .toUtf8());
    abrir(kOEN);
    w->CmdIniciar->click();
    // The read arrives through the event loop, so the loop is turned a fixed 50 times; if that was
    // not enough, the ASSERT below stops the test before any picture.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(w->CmdVerDoc->isEnabled());
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_leido"));
    QTest::mouseClick(w->CmdVerDoc, Qt::LeftButton);
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_leido_anverso"));
    QTest::mouseClick(w->cmdxVerANVREV, Qt::LeftButton);
    Capturas::guardar(w.get(), QStringLiteral("FrmMantenimientoTalones_leido_reverso"));
    EXPECT_EQ(w->lblVerANVREV->text(), QStringLiteral("REV"));
}

} // namespace
