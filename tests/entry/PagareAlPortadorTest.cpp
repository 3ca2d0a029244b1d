// A stored code-90 note that lacks its fixed bearer indicator opens ready
// to be stored with it: nothing in the window can be changed to set it.

#include "EntradaFixture.h"

#include "DigitosControl.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using PagareAlPortadorTest = EntradaFixture;

} // namespace

TEST_F(PagareAlPortadorTest, AStoredNoteWithoutItsIndicatorOpensAsBearerAndSavesAtOnce)
{
    // The UPDATE below leaves NumDoc alone, so this has to be the number the row already holds, or
    // ChkDoc would not belong to it.
    const QString numero = QStringLiteral("0000123");
    gdbDatos->ejecutar(QStringLiteral("DELETE FROM Multireferencia"));
    // CCDoc is computed over "9000" and ChkDoc over "90000000123", the code followed by the
    // number. Estado starts at 3 so that the 1 expected at the end can only come from the save.
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET CodDoc = '9000', CCDoc = ?, ChkDoc = ?, FecVto = '2026-03-20', "
                                      "IndCobroTimbre = '', Estado = 3 WHERE IdTalon = ?"),
                       {Globals::strDigitoControlEntidad(QStringLiteral("9000")),
                        Globals::strDigitoControlDocumento(QStringLiteral("9000") + numero), kTalonOET});
    FrmMantenimientoTalones& v = abrir(kOET, kTalonOET);
    EXPECT_TRUE(v.optAlPortador->isChecked());
    EXPECT_FALSE(v.optAlPortador->isEnabled());
    // Stops the test here, since a click on a disabled button does nothing and the checks after it
    // would fail for a misleading reason.
    ASSERT_TRUE(v.CmdxAceptar->isEnabled()) << "the fixed indicator is still to be stored";

    QTest::mouseClick(v.CmdxAceptar, Qt::LeftButton);
    entregarPendientes();
    // Any box raised by the save fails the test and reports its own text.
    for (const MsgBox::Shown& s : shown())
        ADD_FAILURE() << s.text.toStdString();
    Recordset rs = gdbDatos->consulta(QStringLiteral("SELECT IndCobroTimbre, Estado FROM Talones WHERE IdTalon = ?"),
                                      {kTalonOET});
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("N"));
    EXPECT_EQ(rs.value(1).toInt(), 1);
}

// The counterpart of the test above: with 'N' already stored, showing the bearer option must not
// count as a change.
TEST_F(PagareAlPortadorTest, AStoredNoteWithItsIndicatorOpensWithNothingToSave)
{
    gdbDatos->ejecutar(QStringLiteral("UPDATE Talones SET CodDoc = '9000', IndCobroTimbre = 'N' WHERE IdTalon = ?"),
                       {kTalonOET});
    FrmMantenimientoTalones& v = abrir(kOET, kTalonOET);
    EXPECT_TRUE(v.optAlPortador->isChecked());
    EXPECT_FALSE(v.CmdxAceptar->isEnabled()) << "no change yet";
}
