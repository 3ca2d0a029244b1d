#include "EntradaFixture.h"

#include "Capturas.h"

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

} // namespace
