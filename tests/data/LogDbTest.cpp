/*
 * Covers the import log kept by CLogDb. A line is identified by its day, its run on that day and
 * its position in the run; the caller asks GetUltimoOrden for the run once and passes it to each
 * InsertLog, which takes the day from the clock and works out the position. Numbering is shared by
 * all companies, while lists and deletes see only the lines of the company in gstrIdOrdenante. The
 * tests write lines through the class and check them through its lists or with plain SQL.
 */
#include "CLogDb.h"
#include "DocumentosRemesasFixture.h"

#include <functional>

namespace {

class LogDbTest : public DocumentosRemesasFixture {
protected:
    // Carries neither day nor position, because InsertLog supplies both. The ids are passed as
    // doubles.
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
    // Despite their names, both members return the next free number: with an empty log that is run
    // 1 and position 0.
    EXPECT_EQ(db.GetUltimoOrden(hoy), 1);
    EXPECT_EQ(db.GetUltimaPosicion(hoy, 1), 0);
    EXPECT_EQ(db.InsertLog(linea(1, 10, 2)), -1); // another company's import
    EXPECT_EQ(db.InsertLog(linea(1, 11, 2)), -1);
    // The two lines above belong to a remittance of B02, yet they use up run 1 for A01 too.
    // Numbering per company would give two imports of the same day the same run.
    const qint32 segunda = db.GetUltimoOrden(hoy);
    EXPECT_EQ(segunda, 2);
    // The bar in the text is stored as a slash, while the apostrophe is kept: "a|'b" is read back
    // as "a/'b".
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
    // Document 10 has account 9 and 1250 cents, listed later as 12.5 euros. Document 11 has no
    // account, so its customer is null and sorts before the other one.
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
    // Four lines were written to this run and two are listed: the one of document 20 is B02's, and
    // 99 has no document to join.
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(rs.value(QStringLiteral("strIdcliente")).isNull()); // without account first
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("strCuenta")).toString(), "91630001001234567890");
    EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("dblImporte")).toDouble(), 12.5);

    // The current company is a global read at each call, so the same db object now works for B02.
    gstrIdOrdenante = QStringLiteral("B02");
    EXPECT_EQ(db.GetLog(QStringLiteral("16/03/2026"), 1).RecordCount(), 1);
    EXPECT_TRUE(db.DeleteLogRemesa(1)); // not B02's
    EXPECT_TRUE(db.DeleteLog(QStringLiteral("16/03/2026"), 1));
    // Both deletes return true, but only the line of document 20 is gone. Success therefore does
    // not mean that a row was removed, and DeleteLog on a shared run leaves the other company's
    // lines in place.
    EXPECT_EQ(cuantas(QStringLiteral("LogImportaciones")), 3);
    gstrIdOrdenante = QStringLiteral("A01");
    // Deleting by remittance also takes the line of the missing document 99, which no list would
    // show.
    EXPECT_TRUE(db.DeleteLogRemesa(1));
    EXPECT_EQ(cuantas(QStringLiteral("LogImportaciones")), 0);

    const Failure f = fallaCon([&] { db.GetLog(QStringLiteral("30/02/2026"), 1); });
    EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(f.source(), "CLogDb.GetLog");
}

TEST_F(LogDbTest, LinesOfARunComeByRemittanceCustomerAndDueDateUnderTheirAliases)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("BETA"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("ALFA"));
    cuenta(8, QStringLiteral("00491500051234567892"), QStringLiteral("C02"));
    cuenta(9, QStringLiteral("91630001001234567890"), QStringLiteral("C01"));
    // The data pulls against each sort key. ALFA has the higher remittance id, customer C01 the
    // higher account id, and the April document of C01 was added after the June one. The result
    // T13, T12, T11, T10 is the exact reverse of the order of insertion, so unsorted rows cannot
    // pass by luck.
    talon(10, 1, 8, 100, 1, QStringLiteral("1"), QStringLiteral("2026-05-01"));
    talon(11, 1, 9, 100, 1, QStringLiteral("2"), QStringLiteral("2026-06-01"));
    talon(12, 1, 9, 100, 1, QStringLiteral("3"), QStringLiteral("2026-04-01"));
    talon(13, 2, 8, 100, 1, QStringLiteral("4"), QStringLiteral("2026-04-01"));
    CLogDb db;
    for (qint64 t : {10, 11, 12})
        db.InsertLog(linea(1, t, 1, QStringLiteral("T%1").arg(t)));
    db.InsertLog(linea(1, 13, 2, QStringLiteral("T13")));

    const QString hoy = QStringLiteral("16/03/2026");
    const struct {
        const char* miembro;
        Recordset rs;
        QStringList esperado;
    } casos[] = {
        {"GetDistintImportacionesFecha", db.GetDistintImportacionesFecha(), {"strFechaImportacion"}},
        {"GetDistintImportacionesOrden", db.GetDistintImportacionesOrden(hoy), {"intOrden"}},
        {"GetLog",
         db.GetLog(hoy, 1),
         {"strDescRemesa", "strIdcliente", "strCuenta", "strFechaVto", "dblImporte", "strDescLog"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(columnas(c.rs), c.esperado) << c.miembro;
    EXPECT_EQ(columna(db.GetLog(hoy, 1), QStringLiteral("strDescLog")), QStringList({"T13", "T12", "T11", "T10"}));
}

TEST_F(LogDbTest, AnImportPastMidnightKeepsItsRunAndStartsTheNewDayAtPositionZero)
{
    remesa(1);
    talon(10, 1);
    CLogDb db;
    // The run is asked for once, before midnight, and kept for all three lines as a real import
    // would do.
    const qint32 orden = db.GetUltimoOrden(QStringLiteral("16/03/2026"));
    db.InsertLog(linea(orden, 10, 1));
    db.InsertLog(linea(orden, 10, 1));
    // Only the clock moves. The third line gets the new day with the same run 1, and since that
    // day has no lines yet its position starts again at 0.
    setNow(QDateTime(QDate(2026, 3, 17), QTime(0, 1)));
    db.InsertLog(linea(orden, 10, 1));
    EXPECT_EQ(columna(gdbDatos->consulta(QStringLiteral("SELECT FechaImportacion || ' ' || Orden || '.' || Posicion AS p "
                                                        "FROM LogImportaciones ORDER BY 1")),
                      QStringLiteral("p")),
              QStringList({"2026-03-16 1.0", "2026-03-16 1.1", "2026-03-17 1.0"}));
    EXPECT_EQ(db.GetUltimaPosicion(QStringLiteral("17/03/2026"), orden), 1);
    // The carried-over line occupies run 1 of the new day, so the next import on the 17th gets 2
    // and cannot mix with it.
    EXPECT_EQ(db.GetUltimoOrden(QStringLiteral("17/03/2026")), 2);
}

TEST_F(LogDbTest, FailuresCarryTheMembersName)
{
    // With both tables gone each member has to fail, whichever of them it reads first.
    for (const char* tabla : {"LogImportaciones", "Remesas"})
        sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
    CLogDb db;
    const QString hoy = QStringLiteral("16/03/2026");
    struct Caso {
        const char* miembro;
        // The call is stored and not made here, so that its failure is raised inside fallaCon.
        std::function<void()> llamada;
    };
    const Caso casos[] = {
        {"InsertLog", [&] { db.InsertLog(linea(1, 1, 1)); }},
        {"GetDistintImportacionesFecha", [&] { db.GetDistintImportacionesFecha(); }},
        {"GetDistintImportacionesOrden", [&] { db.GetDistintImportacionesOrden(hoy); }},
        {"GetLog", [&] { db.GetLog(hoy, 1); }},
        {"DeleteLogRemesa", [&] { db.DeleteLogRemesa(1); }},
        {"DeleteLog", [&] { db.DeleteLog(hoy, 1); }},
        {"GetUltimoOrden", [&] { db.GetUltimoOrden(hoy); }},
        {"GetUltimaPosicion", [&] { db.GetUltimaPosicion(hoy, 1); }},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fallaCon(c.llamada).source(), QStringLiteral("CLogDb.") + QLatin1String(c.miembro)) << c.miembro;
}

} // namespace
