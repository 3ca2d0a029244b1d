#include "CLogDb.h"
#include "DatosFixture6.h"

namespace {

class LogDbTest : public DatosFixture6 {
protected:
    static Coleccion linea(qint32 orden, qint64 talon, qint64 remesa, const QString& texto = QStringLiteral("error"))
    {
        return Coleccion{{QStringLiteral("idTalon"), double(talon)},
                         {QStringLiteral("Orden"), orden},
                         {QStringLiteral("idRemesa"), double(remesa)},
                         {QStringLiteral("Descripcion"), texto}};
    }
};

TEST_F(LogDbTest, RunsCountFromOnePerDayAndLinesFromZeroPerRun)
{
    remesa(1);
    remesa(2, QStringLiteral("B02"));
    CLogDb db;
    const QString hoy = QStringLiteral("16/03/2026");
    EXPECT_EQ(db.GetUltimoOrden(hoy), 1);
    EXPECT_EQ(db.GetUltimaPosicion(hoy, 1), 0);
    EXPECT_EQ(db.InsertLog(linea(1, 10, 2)), -1); // another company's import
    EXPECT_EQ(db.InsertLog(linea(1, 11, 2)), -1);
    const qint32 segunda = db.GetUltimoOrden(hoy);
    EXPECT_EQ(segunda, 2);
    EXPECT_EQ(db.InsertLog(linea(segunda, 12, 1, QStringLiteral("a|'b"))), -1);
    EXPECT_EQ(columna(gdbDatos->consulta(QStringLiteral("SELECT Orden || '.' || Posicion AS p FROM LogImportaciones "
                                                        "ORDER BY Orden, Posicion")),
                      QStringLiteral("p")),
              QStringList({"1.0", "1.1", "2.0"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM LogImportaciones WHERE Orden = 2")).toString(), "a/'b");
    EXPECT_EQ(db.GetUltimoOrden(QStringLiteral("17/03/2026")), 1);
}

TEST_F(LogDbTest, ListsAndDeletesAreTheCompanys)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("MIA"));
    remesa(2, QStringLiteral("B02"));
    cuenta(9, QStringLiteral("91630001001234567890"));
    talon(10, 1, 9, 1250);
    talon(11, 1);
    talon(20, 2);
    CLogDb db;
    db.InsertLog(linea(1, 10, 1));
    db.InsertLog(linea(1, 11, 1));
    db.InsertLog(linea(1, 20, 2));
    db.InsertLog(linea(1, 99, 1)); // a document that no longer exists is never listed

    EXPECT_EQ(columna(db.GetDistintImportacionesFecha(), QStringLiteral("strFechaImportacion")),
              QStringList({"2026-03-16"}));
    EXPECT_EQ(columna(db.GetDistintImportacionesOrden(QStringLiteral("16/03/2026")), QStringLiteral("intOrden")),
              QStringList({"1"}));
    Recordset rs = db.GetLog(QStringLiteral("16/03/2026"), 1);
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(rs.value(QStringLiteral("strIdcliente")).isNull()); // without account first
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("strCuenta")).toString(), "91630001001234567890");
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("dblImporte")).toDouble(), 12.5);

    gstrIdOrdenante = QStringLiteral("B02");
    EXPECT_EQ(db.GetLog(QStringLiteral("16/03/2026"), 1).RecordCount(), 1);
    EXPECT_TRUE(db.DeleteLogRemesa(1)); // not B02's
    EXPECT_TRUE(db.DeleteLog(QStringLiteral("16/03/2026"), 1));
    EXPECT_EQ(cuantas(QStringLiteral("LogImportaciones")), 3);
    gstrIdOrdenante = QStringLiteral("A01");
    EXPECT_TRUE(db.DeleteLogRemesa(1));
    EXPECT_EQ(cuantas(QStringLiteral("LogImportaciones")), 0);

    const Failure f = fallaCon([&] { db.GetLog(QStringLiteral("30/02/2026"), 1); });
    EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(f.source(), "CLogDb.GetLog");
}

} // namespace
