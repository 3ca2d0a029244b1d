/*
 * Checks how the documents waiting in a bag are distributed into remittances by type and due date.
 * The first tests give TipoRemesa, Ordenar and Agrupar plain values; the later ones run the chain
 * Cargar, Ordenar, Agrupar, Remesar on database rows and read the tables back. The order of that
 * chain matters: the groups are formed from the sorted documents, and Remesar numbers the
 * remittances in the order of the groups. The threshold, the current bag and the date format are
 * globals, which the tests set before calling.
 */
#include "RemesadoAutomatico.h"

#include "DocumentosRemesasFixture.h"
#include "MsgBox.h"
#include "ReintentoClave.h"
#include "Reloj.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

namespace {

using namespace RemesadoAutomatico;

// Handed to Agrupar and Remesar as today, so the due dates in the tables can be written as
// distances from it. Cargar takes no date but is expected to give this same day to a document
// without one.
const QDate kHoy(2026, 3, 16);

// The threshold itself still belongs to the lower type: with 9163, exactly 3'000'000 cents is ZVT
// and one cent more is ZVN. Any bank other than 9163 takes OET or OEN by the same limit, and
// without a bank there is no type, whatever the amount.
TEST(RemesadoAutomaticoTipo, TheTypeFollowsTheEntityAndTheConfiguredThreshold)
{
    const qint64 umbral = 3'000'000; // 30.000,00
    struct Caso {
        const char* entidad;
        qint64 centimos;
        const char* tipo;
    } casos[] = {
        {"9163", 0, "ZVT"},          {"9163", umbral - 1, "ZVT"}, {"9163", umbral, "ZVT"},
        {"9163", umbral + 1, "ZVN"}, {"0049", umbral, "OET"},     {"0049", umbral + 1, "OEN"},
        {"2100", 1, "OET"},          {"", umbral + 1, ""},        {"", 1, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TipoRemesa(QString::fromLatin1(c.entidad), c.centimos, umbral), QString::fromLatin1(c.tipo))
            << c.entidad << " " << c.centimos;
}

TEST(RemesadoAutomaticoTipo, TheThresholdIsTheIniAmountInCents)
{
    const qint32 antes = glngImporteTruncable;
    glngImporteTruncable = 50000;
    // The setting is in whole euros, so 50000 becomes 5'000'000 cents.
    EXPECT_EQ(umbralCentimos(), 5'000'000);
    EXPECT_EQ(TipoRemesa(QStringLiteral("9163"), 5'000'000), "ZVT");
    EXPECT_EQ(TipoRemesa(QStringLiteral("9163"), 5'000'001), "ZVN");
    // The two-argument TipoRemesa takes the threshold from the global at each call: the amount
    // that was ZVT above is ZVN once the limit drops to 30000.
    glngImporteTruncable = 30000;
    EXPECT_EQ(TipoRemesa(QStringLiteral("9163"), 5'000'000), "ZVN");
    // This test has no fixture to reset the global, so the old value is put back by hand for
    // whatever runs next in the process.
    glngImporteTruncable = antes;
}

// Builds a document due a number of days from kHoy, negative for overdue; the amount is 100 cents
// unless given.
Documento doc(qint64 id, const char* tipo, int dias, qint64 centimos = 100)
{
    Documento d;
    d.id = id;
    d.tipo = QString::fromLatin1(tipo);
    d.vto = kHoy.addDays(dias);
    d.centimos = centimos;
    return d;
}

struct GrupoEsperado {
    const char* tipo;
    int dias; // the remittance date against today
    std::vector<qint64> ids;
    qint64 centimos;
};

// Whatever is due today or earlier goes into one group per type, dated today; later documents are
// grouped by type and exact date. In the row read as 20, 3, -30 and 3 days, the groups are
// therefore {3}, {2, 4} and {1}, and documents with the same date keep their read order.
TEST(RemesadoAutomaticoGrupos, GroupingTable)
{
    struct Caso {
        const char* nombre;
        std::vector<Documento> bolsa; // in the read order
        std::vector<GrupoEsperado> grupos;
    } casos[] = {
        {"due yesterday and today together, two later ones of one date together",
         {doc(1, "ZVT", -1, 100), doc(2, "ZVT", 0, 250), doc(3, "ZVT", 10, 1), doc(4, "ZVT", 10, 2)},
         {{"ZVT", 0, {1, 2}, 350}, {"ZVT", 10, {3, 4}, 3}}},
        {"two later due dates of one type",
         {doc(1, "OET", 5), doc(2, "OET", 6)},
         {{"OET", 5, {1}, 100}, {"OET", 6, {2}, 100}}},
        {"one later due date, two types",
         {doc(1, "OET", 5), doc(2, "ZVT", 5)},
         {{"ZVT", 5, {2}, 100}, {"OET", 5, {1}, 100}}},
        {"types in the order ZVN, ZVT, OEN, OET, each of its due documents in one",
         {doc(1, "OET", 0), doc(2, "OEN", -3), doc(3, "ZVT", -2), doc(4, "ZVN", -1), doc(5, "ZVT", 0)},
         {{"ZVN", 0, {4}, 100}, {"ZVT", 0, {3, 5}, 200}, {"OEN", 0, {2}, 100}, {"OET", 0, {1}, 100}}},
        {"within a type the oldest due date first, whatever the read order",
         {doc(1, "ZVT", 20), doc(2, "ZVT", 3), doc(3, "ZVT", -30), doc(4, "ZVT", 3)},
         {{"ZVT", 0, {3}, 100}, {"ZVT", 3, {2, 4}, 200}, {"ZVT", 20, {1}, 100}}},
        {"a due document after a later one of another type starts its own",
         {doc(1, "ZVN", 4), doc(2, "ZVT", -1)},
         {{"ZVN", 4, {1}, 100}, {"ZVT", 0, {2}, 100}}},
        {"amounts summed in cents",
         {doc(1, "OEN", 1, 999'999'999'99), doc(2, "OEN", 1, 1), doc(3, "OEN", 1, 5)},
         {{"OEN", 1, {1, 2, 3}, 999'999'999'99 + 6}}},
        {"an empty bag makes no remittance", {}, {}},
    };
    // The row is taken by non-const reference because Ordenar sorts its bag in place.
    for (Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ordenar(c.bolsa);
        const auto grupos = Agrupar(c.bolsa, kHoy);
        // A wrong number of groups must end the test here, since the loop below uses one index for
        // both lists.
        ASSERT_EQ(grupos.size(), c.grupos.size());
        for (size_t i = 0; i < grupos.size(); ++i) {
            EXPECT_EQ(grupos[i].tipo, QString::fromLatin1(c.grupos[i].tipo)) << i;
            EXPECT_EQ(grupos[i].fecha, kHoy.addDays(c.grupos[i].dias)) << i;
            EXPECT_EQ(grupos[i].ids, c.grupos[i].ids) << i;
            EXPECT_EQ(grupos[i].centimos, c.grupos[i].centimos) << i;
        }
    }
}

/// The company's bag (remittance 2) and its accounts: 9163 own bank, 0049
/// another; threshold 30000.
class RemesadoAutomaticoTest : public DocumentosRemesasFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the rows below are added through its helpers.
        DocumentosRemesasFixture::SetUp();
        gstrFormatoFecha = QStringLiteral("dd/mm/yyyy");
        gstrSeparadorFecha = QStringLiteral("/");
        glngImporteTruncable = 30000;
        remesa(2, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
        remesa(3, QStringLiteral("B02"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
        // Makes remittance 2 the current bag. Remittance 3 is the bag of another company, and
        // documents placed there must be neither read nor moved.
        gstrIdRemesaSR = QStringLiteral("2");
        // The bank of a document is the first four digits of its account, so account 1 leads to
        // the ZV types and account 2 to the OE types.
        cuenta(1, QStringLiteral("91630001001234567890"));
        cuenta(2, QStringLiteral("00490002001234567890"));
    }

    // Runs the whole chain on what is in the bag at that moment and returns the ids of the new
    // remittances. A second call therefore sees only the documents added since. The progress
    // values are collected only if a list is passed.
    std::vector<qint64> distribuir(std::vector<qint64>* progreso = nullptr)
    {
        Bolsa b = Cargar();
        Ordenar(b.documentos);
        return Remesar(Agrupar(b.documentos, kHoy), kHoy, [&](qint64 n) {
            if (progreso)
                progreso->push_back(n);
        });
    }

    /// Every row of Remesas and Talones, to compare before and after.
    static QStringList estado()
    {
        QStringList r;
        // The prefixes R and T keep the ids of both tables apart in one sorted list. COALESCE is
        // needed because joining a null amount would turn the whole row into null and hide its
        // other columns.
        Recordset rs = gdbDatos->consulta(QStringLiteral(
            "SELECT 'R' || IdRemesa || '|' || IdOrdenante || '|' || Descripcion || '|' || IdTipo || '|' || "
            "COALESCE(Importe, '') FROM Remesas UNION ALL SELECT 'T' || IdTalon || '|' || IdRemesa FROM Talones "
            "ORDER BY 1"));
        for (; !rs.Eof(); rs.MoveNext())
            r << rs.value(0).toString();
        return r;
    }
};

TEST_F(RemesadoAutomaticoTest, TheDescriptionCarriesTheNumberTodayAndTheRemittanceDate)
{
    EXPECT_EQ(Descripcion(1, kHoy, kHoy.addDays(10)), QStringLiteral("Remesa automática 1 - 16/03/2026 - 26/03/2026"));
    // The format applies to both dates, today and the remittance date. SetUp sets it again before
    // the next test.
    gstrFormatoFecha = QStringLiteral("mm/dd/yyyy");
    EXPECT_EQ(Descripcion(12, kHoy, kHoy), QStringLiteral("Remesa automática 12 - 03/16/2026 - 03/16/2026"));
}

TEST_F(RemesadoAutomaticoTest, TheBagIsReadWithTypesTotalsAndTodayForNoDueDate)
{
    // Document 10 lies exactly on the threshold and is valid, 11 has incidences and no due date,
    // and 12 has no account. That makes two erroneous ones and a total of 3'000'000 + 3'000'001 +
    // 50 cents; the 70 cents of document 13 stay out.
    talon(10, 2, 1, 3'000'000, 1, QStringLiteral("1000001"), QStringLiteral("2026-03-20"));
    talon(11, 2, 2, 3'000'001, 3, QStringLiteral("1000002"), QVariant());
    talon(12, 2, QVariant(), 50, 4, QStringLiteral("1000003"));
    talon(13, 3, 1, 70, 1); // another company's bag
    const Bolsa b = Cargar();
    ASSERT_EQ(b.documentos.size(), 3u);
    EXPECT_EQ(b.totalDoc, 3);
    EXPECT_EQ(b.totalErr, 2);
    EXPECT_EQ(b.importeTotal, 6'000'051);
    // Looking documents up by id keeps the checks independent of the read order.
    std::map<qint64, Documento> porId;
    for (const Documento& d : b.documentos)
        porId[d.id] = d;
    EXPECT_EQ(porId[10].tipo, "ZVT");
    EXPECT_EQ(porId[10].centimos, 3'000'000);
    EXPECT_EQ(porId[10].vto, QDate(2026, 3, 20));
    EXPECT_EQ(porId[11].tipo, "OEN");
    EXPECT_EQ(porId[11].vto, kHoy);
    EXPECT_TRUE(porId[11].erroneo());
    // Without an account there is no bank, and without a bank no type.
    EXPECT_EQ(porId[12].tipo, "");
    EXPECT_EQ(porId[12].entidad(), "");
}

TEST_F(RemesadoAutomaticoTest, TheDistributionMakesTheRemittancesAndEmptiesTheBag)
{
    // Own bank at the threshold (ZVT) due yesterday and today; above it (ZVN)
    // due in ten days twice; another bank (OET) due in five days.
    talon(10, 2, 1, 3'000'000, 1, QStringLiteral("1000001"), QStringLiteral("2026-03-15"));
    talon(11, 2, 1, 125, 1, QStringLiteral("1000002"), QStringLiteral("2026-03-16"));
    talon(12, 2, 1, 3'000'001, 1, QStringLiteral("1000003"), QStringLiteral("2026-03-26"));
    talon(13, 2, 1, 4'000'000, 1, QStringLiteral("1000004"), QStringLiteral("2026-03-26"));
    talon(14, 2, 2, 999, 1, QStringLiteral("1000005"), QStringLiteral("2026-03-21"));
    talon(15, 3, 1, 70, 1); // another company's bag stays
    std::vector<qint64> progreso;
    const std::vector<qint64> ids = distribuir(&progreso);
    ASSERT_EQ(ids.size(), 3u);
    // Progress is reported once per document with a running count across all groups, not once per
    // remittance.
    EXPECT_EQ(progreso, (std::vector<qint64>{1, 2, 3, 4, 5}));

    // The rows stand in group order, which also gives the numbers in the descriptions: ZVN comes
    // first although its documents are due last. Documents 10 and 11 share a remittance dated
    // today, as one is overdue and the other due today, for 3'000'000 + 125 cents.
    struct Esperada {
        const char* descripcion;
        const char* tipo;
        const char* fecha;
        qint64 importe;
        QStringList talones;
    } esperadas[] = {
        {"Remesa automática 1 - 16/03/2026 - 26/03/2026", "ZVN", "2026-03-26", 7'000'001, {"12", "13"}},
        {"Remesa automática 2 - 16/03/2026 - 16/03/2026", "ZVT", "2026-03-16", 3'000'125, {"10", "11"}},
        {"Remesa automática 3 - 16/03/2026 - 21/03/2026", "OET", "2026-03-21", 999, {"14"}},
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        Recordset r = gdbDatos->consulta(
            QStringLiteral("SELECT IdOrdenante, Descripcion, IdTipo, FAlta, FEmision, Importe, Referencia12 "
                           "FROM Remesas WHERE IdRemesa = ?"),
            {ids[i]});
        ASSERT_FALSE(r.Eof());
        EXPECT_EQ(r.value(0).toString(), "A01");
        EXPECT_EQ(r.value(1).toString(), QString::fromUtf8(esperadas[i].descripcion));
        EXPECT_EQ(r.value(2).toString(), QString::fromLatin1(esperadas[i].tipo));
        // Both date columns carry the remittance date; the first ten characters leave out a time
        // part.
        EXPECT_EQ(r.value(3).toString().left(10), QString::fromLatin1(esperadas[i].fecha));
        EXPECT_EQ(r.value(4).toString().left(10), QString::fromLatin1(esperadas[i].fecha));
        EXPECT_EQ(r.value(5).toLongLong(), esperadas[i].importe);
        EXPECT_EQ(columna(gdbDatos->consulta(QStringLiteral("SELECT IdTalon FROM Talones WHERE IdRemesa = ? "
                                                            "ORDER BY IdTalon"),
                                             {ids[i]}),
                          QStringLiteral("IdTalon")),
                  esperadas[i].talones);
    }
    EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = 2")), 0);
    EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = 3")), 1);
    EXPECT_TRUE(MsgBox::shown().isEmpty());
}

TEST_F(RemesadoAutomaticoTest, AFailureHalfWayLeavesTheBagAsItWasAndSaysWhy)
{
    struct Caso {
        const char* nombre;
        // Runs between Agrupar and Remesar, so Remesar works from groups that no longer match the
        // database or cannot get a key.
        std::function<void()> preparar; // after the bag was read
        QString motivo;
        bool avisoChoque;
    } casos[] = {
        {"the last document was moved away by another workstation",
         [] { sql(QStringLiteral("UPDATE Talones SET IdRemesa = 3 WHERE IdTalon = 12")); },
         QStringLiteral("El documento 12 ya no está en la bolsa."), false},
        {"the last document was deleted meanwhile",
         [] { sql(QStringLiteral("DELETE FROM Talones WHERE IdTalon = 12")); },
         QStringLiteral("El documento 12 ya no está en la bolsa."), false},
        {"no remittance key could be had",
         [] { ReintentoClave::forzarChoques(QStringLiteral("CRemesasDB.UpdateRemesaAUTO"), ReintentoClave::MaxIntentos); },
         QStringLiteral("No se ha podido crear una de las remesas."), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts again from the same three documents, whatever the previous one moved or
        // deleted.
        sql(QStringLiteral("DELETE FROM Talones"));
        talon(10, 2, 1, 100, 1, QStringLiteral("1000001"), QStringLiteral("2026-03-15"));
        talon(11, 2, 2, 200, 1, QStringLiteral("1000002"), QStringLiteral("2026-03-20"));
        // Document 12 is due last and of a type that sorts last, so it forms the third group. When
        // it fails, two groups have already been handled and their changes must be undone.
        talon(12, 2, 2, 300, 1, QStringLiteral("1000003"), QStringLiteral("2026-03-25"));
        Bolsa b = Cargar();
        Ordenar(b.documentos);
        const auto grupos = Agrupar(b.documentos, kHoy);
        ASSERT_EQ(grupos.size(), 3u);
        c.preparar();
        // Taken after the outside change, so the comparison covers only what Remesar itself did.
        const QStringList antes = estado();
        // With every attempt at a key used up, a box is raised as well and needs an answer ready.
        if (c.avisoChoque)
            MsgBox::nextAnswer(vb::vbOK);
        try {
            Remesar(grupos, kHoy);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_EQ(f.description(), c.motivo);
        }
        EXPECT_EQ(estado(), antes);
        // No answer may be left over, which shows that the box expected in the key case really
        // came up.
        EXPECT_EQ(MsgBox::pendingAnswers(), 0);
        MsgBox::reset();
    }
}

// Document 10 could be distributed on its own, but one document without an account stops the whole
// run and both stay in the bag.
TEST_F(RemesadoAutomaticoTest, ADocumentWithoutAnAccountStopsTheDistributionBeforeAnyWrite)
{
    talon(10, 2, 1, 100, 1, QStringLiteral("1000001"));
    talon(11, 2, QVariant(), 100, 1, QStringLiteral("1000002"));
    const QStringList antes = estado();
    try {
        distribuir();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.description(), QStringLiteral("Hay documentos sin cuenta en la bolsa."));
    }
    EXPECT_EQ(estado(), antes);
}

// A missing account, an amount of 0, or state 3 or 4 makes a document erroneous. State 2 alone
// does not: document 11 is valid because it has an account and an amount.
TEST_F(RemesadoAutomaticoTest, EveryDocumentThatCannotBeDistributedIsErroneousAndCounted)
{
    const struct {
        qint64 id;
        QVariant cuenta;
        qint64 importe;
        int estado;
        bool erroneo;
        const char* caso;
    } casos[] = {
        {10, 1, 100, 1, false, "valid"},
        {11, 1, 100, 2, false, "switched off, with an account"},
        {12, QVariant(), 100, 2, true, "switched off without an account"},
        {13, 2, 0, 1, true, "amount 0"},
        {14, 2, 0, 2, true, "switched off, amount 0"},
        {15, 2, 100, 3, true, "with incidences"},
        {16, 2, 100, 4, true, "several holders"},
    };
    for (const auto& c : casos)
        talon(c.id, 2, c.cuenta, c.importe, c.estado, QStringLiteral("%1").arg(c.id, 7, 10, QLatin1Char('0')));
    const Bolsa b = Cargar();
    ASSERT_EQ(b.documentos.size(), std::size(casos));
    std::map<qint64, bool> erroneos;
    for (const Documento& d : b.documentos)
        erroneos[d.id] = d.erroneo();
    // The expected total is counted from the table, so a new row needs no second number.
    qint64 cuantos = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(erroneos[c.id], c.erroneo);
        cuantos += c.erroneo;
    }
    EXPECT_EQ(b.totalErr, cuantos);
}

// The first run creates numbers 1 and 2, since neither the 9 of the day before nor the 8 of the
// other company counts. The second finds 2 as the highest of the day for A01 and goes on with 3
// and 4.
TEST_F(RemesadoAutomaticoTest, ASecondRunOfTheDayNumbersOnFromTheDaysHighest)
{
    // Not counted: another day's run and another company's run of today.
    remesa(40, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("Remesa automática 9 - 15/03/2026 - 15/03/2026"));
    remesa(41, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("Remesa automática 8 - 16/03/2026 - 16/03/2026"));
    talon(10, 2, 1, 100, 1, QStringLiteral("1000001"), QStringLiteral("2026-03-16"));
    talon(11, 2, 2, 100, 1, QStringLiteral("1000002"), QStringLiteral("2026-03-16"));
    ASSERT_EQ(distribuir().size(), 2u);
    talon(12, 2, 1, 100, 1, QStringLiteral("1000003"), QStringLiteral("2026-03-16"));
    talon(13, 2, 1, 100, 1, QStringLiteral("1000004"), QStringLiteral("2026-03-20"));
    const std::vector<qint64> segunda = distribuir();
    ASSERT_EQ(segunda.size(), 2u);
    QStringList descripciones;
    for (qint64 id : segunda)
        descripciones << valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = ?"), {id}).toString();
    EXPECT_EQ(descripciones, (QStringList{QStringLiteral("Remesa automática 3 - 16/03/2026 - 16/03/2026"),
                                          QStringLiteral("Remesa automática 4 - 16/03/2026 - 20/03/2026")}));
    // Counts the combinations of customer, type and description that occur more than once; there
    // must be none.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Remesas GROUP BY IdOrdenante, IdTipo, "
                                   "Descripcion HAVING count(*) > 1)"))
                  .toInt(),
              0);
}

TEST_F(RemesadoAutomaticoTest, MoreThan32767DocumentsAreDistributed)
{
    // More than a 16-bit counter can hold, so a count or index of that size would fail here.
    constexpr int n = 33'000;
    // The account alternates with i % 2 and the due date with i % 3, which gives all six pairs.
    // Amounts run from 1 to 33000 cents, far below the threshold, so each bank keeps a single type
    // and exactly six groups result.
    sql(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ?) "
                       "INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, CodDoc, CCDoc, FecVto, IndCobroTimbre, "
                       "Importe, RefTal, NumDoc, ChkDoc, Estado) "
                       "SELECT 100 + i, 2, 1 + i % 2, '4200', '1', date('2026-03-16', '+' || (i % 3) || ' days'), '', "
                       "i, '', printf('%07d', i), '2', 1 FROM s"),
        {n});
    qint64 ultimo = 0;
    std::vector<qint64> progreso;
    const auto ids = distribuir(&progreso);
    // An empty list counts as 0, because calling back() on an empty vector is undefined.
    ultimo = progreso.empty() ? 0 : progreso.back();
    EXPECT_EQ(ultimo, n);
    EXPECT_EQ(ids.size(), 6u); // two entities, three due-date groups each
    EXPECT_EQ(cuantas(QStringLiteral("Talones"), QStringLiteral("IdRemesa = 2")), 0);
    // The amounts are 1 to n, so the new remittances must add up to n(n + 1) / 2 = 544516500
    // cents; the bags, of type SR, are left out.
    EXPECT_EQ(valor(QStringLiteral("SELECT sum(Importe) FROM Remesas WHERE IdTipo <> 'SR'")).toLongLong(),
              qint64(n) * (n + 1) / 2);
}

} // namespace
