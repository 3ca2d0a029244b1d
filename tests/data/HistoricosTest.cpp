/*
 * Exercises the recording of sends in CHistoricosDB against a test database. UpdateHistorico
 * writes a row in Historicos and a link in Remesas_Historico for each valid remittance id, and the
 * tests read both tables back with plain SQL instead of relying on its return value alone. A
 * return of -1 means the send was recorded and 0 that nothing was, while bad input and database
 * errors come out as failures caught by fallaCon. Remittances must exist before a send names them,
 * because ids that cannot be matched are left out.
 */
#include "CHistoricosDB.h"
#include "DocumentosRemesasFixture.h"

namespace {

class HistoricosTest : public DocumentosRemesasFixture {
protected:
    // The apostrophe in the default path makes each send that uses it also check that quotes reach
    // the database and come back unchanged.
    static Coleccion colHistorico(const QString& ruta = QStringLiteral("/h/O'Brien.txt"))
    {
        return Coleccion{{QStringLiteral("FechaGeneracion"), QDate(2026, 3, 16)}, {QStringLiteral("Descripcion"), ruta}};
    }
};

TEST_F(HistoricosTest, ASendWritesItsRowAndOneLinkPerRemittance)
{
    for (qint64 id : {1, 2, 3})
        remesa(id);
    CHistoricosDB db;
    // An empty table gives 0.0 as its highest id, and the first send is then read back under id 1.
    EXPECT_EQ(db.GetMaxIdHistorico(), 0.0);
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}), -1);
    EXPECT_EQ(valor(QStringLiteral("SELECT FechaGeneracion FROM Historicos WHERE IdHistorico = 1")).toString(),
              "2026-03-16");
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Historicos WHERE IdHistorico = 1")).toString(),
              "/h/O'Brien.txt");
    EXPECT_EQ(cuantas(QStringLiteral("Remesas_Historico"), QStringLiteral("IdHistorico = 1")), 3);

    // The same id twice is accepted. The list for remittance 2 then holds sends 1 and 2 once each,
    // so the repeated id adds no second entry.
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {QStringLiteral("2"), QStringLiteral("2")}), -1);
    Recordset rs = db.GetHistoricosRemesa(2);
    EXPECT_EQ(columnas(rs), QStringList({"lngIdHistorico", "strFechaGeneracion", "strDescripcion"}));
    EXPECT_EQ(columna(rs, QStringLiteral("lngIdHistorico")), QStringList({"1", "2"}));
    EXPECT_EQ(db.GetHistoricosRemesa(9).RecordCount(), 0);
}

TEST_F(HistoricosTest, NothingIsWrittenWhenTheSendCannotBeRecordedWhole)
{
    remesa(1);
    remesa(2, QStringLiteral("B02"));
    CHistoricosDB db;
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {}), 0);
    QStringList omitidas;
    // Remittance 2 belongs to company B02 and 99 does not exist. With no valid id left the send
    // row is not written either, and both ids come back in the order they were given.
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {QStringLiteral("2"), QStringLiteral("99")}, &omitidas), 0);
    EXPECT_EQ(omitidas, QStringList({"2", "99"}));
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")), 0);
    EXPECT_EQ(fallaCon([&] { db.UpdateHistorico(colHistorico(), {QStringLiteral("1"), QStringLiteral("x")}); }).source(),
              "CHistoricosDB.UpdateHistorico");
    Coleccion malaFecha = colHistorico();
    malaFecha.set(QStringLiteral("FechaGeneracion"), QStringLiteral("31/02/2026"));
    EXPECT_EQ(fallaCon([&] { db.UpdateHistorico(malaFecha, {QStringLiteral("1")}); }).number(), ErrNum::TypeMismatch);

    // Six forced key clashes exhaust the attempts, so the call shows its message and returns 0.
    // Two clashes, forced further down, still leave an attempt that succeeds.
    ReintentoClave::forzarChoques(QStringLiteral("CHistoricosDB.UpdateHistorico"), 6);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {QStringLiteral("1")}), 0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0].text, QString::fromUtf8("El Registro de historicos no se pudo grabar por solapamiento con otro "
                                                 "usuario que está realizando la misma acción "));
    EXPECT_EQ(shown()[0].title, "Grabar Historicos");
    EXPECT_EQ(shown()[0].style, vb::vbOKOnly | vb::vbInformation);
    // The sum also covers the two failed calls above: neither the valid id 1 next to "x" nor the
    // impossible date left a row behind.
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")) + cuantas(QStringLiteral("Remesas_Historico")), 0);

    ReintentoClave::forzarChoques(QStringLiteral("CHistoricosDB.UpdateHistorico"), 2);
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {QStringLiteral("1")}), -1);
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")), 1);
}

TEST_F(HistoricosTest, AStaleIdIsLeftOutAndReportedWhileTheOthersAreRecorded)
{
    remesa(1);
    remesa(2, QStringLiteral("B02"));
    remesa(3);
    CHistoricosDB db;
    // The list starts with an old entry to show that the call replaces its content: only 2 and 99
    // are in it afterwards.
    QStringList omitidas{QStringLiteral("viejo")};
    EXPECT_EQ(db.UpdateHistorico(colHistorico(),
                                 {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("99"), QStringLiteral("3")},
                                 &omitidas),
              -1);
    EXPECT_EQ(omitidas, QStringList({"2", "99"}));
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")), 1);
    EXPECT_EQ(cuantas(QStringLiteral("Remesas_Historico"), QStringLiteral("IdHistorico = 1")), 2);
    EXPECT_EQ(cuantas(QStringLiteral("Remesas_Historico"), QStringLiteral("IdRemesa IN (2, 99)")), 0);

    // Without a list to report into, the valid ones are recorded all the same.
    EXPECT_EQ(db.UpdateHistorico(colHistorico(), {QStringLiteral("99"), QStringLiteral("3")}), -1);
    EXPECT_EQ(cuantas(QStringLiteral("Remesas_Historico"), QStringLiteral("IdHistorico = 2")), 1);
}

TEST_F(HistoricosTest, FailuresCarryTheMembersName)
{
    remesa(1);
    sql(QStringLiteral("DROP TABLE Remesas_Historico"));
    CHistoricosDB db;
    // A link that cannot be written takes the send row back with it.
    EXPECT_EQ(fallaCon([&] { db.UpdateHistorico(colHistorico(), {QStringLiteral("1")}); }).source(),
              "CHistoricosDB.UpdateHistorico");
    EXPECT_EQ(cuantas(QStringLiteral("Historicos")), 0);
    EXPECT_EQ(fallaCon([&] { db.GetHistoricosRemesa(1); }).source(), "CHistoricosDB.GetHistoricosRemesa");
    // Historicos is dropped last because the row count above still needs it.
    sql(QStringLiteral("DROP TABLE Historicos"));
    EXPECT_EQ(fallaCon([&] { db.GetMaxIdHistorico(); }).source(), "CHistoricosDB.GetMaxIdHistorico");
}

} // namespace
