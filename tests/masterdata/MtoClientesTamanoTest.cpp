// The customer window keeps its size and its buttons where they were,
// whatever the names its list comes to hold.

#include "VentanaMtoFixture.h"

#include "DigitosControl.h"
#include "FrmMtoClientes.h"
#include "MsgBox.h"
#include "fpSpread.h"

#include <QTest>

namespace {

class MtoClientesTamanoTest : public VentanaMtoFixture<FrmMtoClientes> {};

} // namespace

TEST_F(MtoClientesTamanoTest, ALongNameSavedLeavesTheWindowAndAceptarWhereTheyWere)
{
    abrir();
    const QSize tamano = v->size();
    QPushButton* aceptar = boton("cmdAceptar");
    QPushButton* cancelar = boton("cmdCancelar");
    const QPoint dondeAceptar = aceptar->mapTo(v.get(), QPoint(0, 0));
    const QPoint dondeCancelar = cancelar->mapTo(v.get(), QPoint(0, 0));

    // A new customer with the longest name its box takes, saved through the window.
    QTest::mouseClick(boton("cmdAltaCli"), Qt::LeftButton);
    QTest::keyClicks(caja("txtClaveCli"), QStringLiteral("CLI901"));
    QTest::keyClicks(caja("txtNombreCli"), QString(35, QLatin1Char('W')));
    const QString cuenta = QStringLiteral("21000418")
                           + Globals::strDigitosControl(QStringLiteral("21000418"), QStringLiteral("0200051333"))
                           + QStringLiteral("0200051333");
    const QString partes[] = {cuenta.mid(0, 4), cuenta.mid(4, 4), cuenta.mid(8, 2), cuenta.mid(10)};
    const char* cajas[] = {"txtEntidad", "txtOficina", "txtDC", "txtCuenta"};
    for (int i = 0; i < 4; ++i) {
        caja(cajas[i])->clear();
        caja(cajas[i])->insert(partes[i]);
    }
    QTest::mouseClick(aceptar, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(aceptar->isEnabled()) << "saved";

    EXPECT_EQ(v->size(), tamano);
    EXPECT_EQ(aceptar->mapTo(v.get(), QPoint(0, 0)), dondeAceptar);
    EXPECT_EQ(cancelar->mapTo(v.get(), QPoint(0, 0)), dondeCancelar);
}

// The window opens at its own size whatever names its list holds: a name too
// long for the list's width is shown whole by scrolling the list sideways.
TEST_F(MtoClientesTamanoTest, ALongNameInTheListOpensTheWindowAtItsOwnSize)
{
    abrir();
    const QSize tamano = v->size();
    v.reset();
    const QString larga = QStringLiteral("DISTRIBUCIONES FERRETERAS DEL CANTÁBRICO");
    gdbDatos->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ? WHERE IdCliente = 'CLI002'"), {larga});
    abrir();
    EXPECT_EQ(v->size(), tamano);
    auto* lista = v->findChild<fpSpread*>(QStringLiteral("sprClientes"));
    ASSERT_NE(lista, nullptr);
    bool vista = false;
    for (int r = 1; r <= lista->MaxRows(); ++r)
        vista = vista || lista->GetText(2, r) == larga;
    EXPECT_TRUE(vista);
    EXPECT_GE(lista->columnWidth(1), lista->fontMetrics().horizontalAdvance(larga)) << "the name whole";
}
