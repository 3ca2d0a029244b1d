/*
 * Opens three master-data windows on the demo data, some with values typed in first, and hands
 * each to Capturas::guardar under its own picture name.
 */
#include "../shell/frmZVIFixture.h"

#include "CRemesasDB.h"
#include "FrmMantenimientoRemesas.h"
#include "frmMantenimientoOrdenantes.h"

#include <QLineEdit>

// The master-data windows filled with the demo installation's data;
// `./dev capturas` keeps the pictures.
class CapturaMasterdata : public frmZVIFixture {};

TEST_F(CapturaMasterdata, FichaRemesaNueva)
{
    FrmMantenimientoRemesas f;
    ASSERT_TRUE(f.Form_Load());
    f.FijarOpcionTipo(0);
    // Set after Form_Load and before the texts, along with the chosen type.
    f.mblnPVez = false;
    f.findChild<QLineEdit*>(QStringLiteral("TxtDescRemesa"))->setText(QStringLiteral("CHEQUES DE LA SEMANA"));
    f.findChild<QLineEdit*>(QStringLiteral("txtImporte"))->setText(QStringLiteral("12.500,00"));
    Capturas::guardar(&f, QStringLiteral("FrmMantenimientoRemesas"));
}

TEST_F(CapturaMasterdata, FichaRemesaModificar)
{
    FrmMantenimientoRemesas f;
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT min(IdRemesa) FROM Remesas WHERE IdTipo = 'OEN'"));
    // The id has to be there before Form_Load, which the other remittance test calls without one.
    // Taking the lowest id picks the same remittance on the same data.
    f.PIdRemesa = rs.value(0).toDouble();
    ASSERT_TRUE(f.Form_Load());
    Capturas::guardar(&f, QStringLiteral("FrmMantenimientoRemesas_modificar"));
}

TEST_F(CapturaMasterdata, CuentasEmpresa)
{
    frmMantenimientoOrdenantes f;
    Capturas::guardar(&f, QStringLiteral("frmMantenimientoOrdenantes"));
}
