/*
 * Feeds extreme amounts and keys to CTalonesDB, CRemesasDB, Importe and ValoresDatos. A table of
 * members, each wrapped in a function that takes one value, is crossed with a table of amounts, so
 * each suitable pair is run and checked for failure number, source and unchanged rows. Other tests
 * store the largest accepted amount, add up thousands of them and convert keys at the ends of the
 * 64-bit range. Amounts are stored as whole cents, which is why the expected values are a hundred
 * times the euros entered.
 */
#include "CRemesasDB.h"
#include "CTalonesDB.h"
#include "DocumentosRemesasFixture.h"
#include "TransaccionBD.h"
#include "Valor.h"
#include "ValoresDatos.h"

#include <functional>
#include <cmath>
#include <limits>

// Amounts and keys at and beyond the edges: refused with their failure and
// the member's source, never stored changed.
namespace {

// The document builder is public because the functions in miembrosConImporte call it from outside
// the fixture; the helpers that read the database stay protected for the tests.
class LimitesTest : public DocumentosRemesasFixture {
public:
    /// A document of remittance 5 with the given amount.
    static Coleccion documento(const QVariant& importe) { return colTalon(5, QStringLiteral(""), importe); }

protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the rows are inserted through what it prepares.
        // Document 1 hangs on remittance 5, and with the default amounts they start at 1000 and 0
        // cents, the values the refusal test expects to find untouched.
        DocumentosRemesasFixture::SetUp();
        remesa(5);
        talon(1, 5);
    }

    // These helpers read the stored cents with plain SQL, so a member that changed a row before
    // failing cannot hide it behind its own conversion.
    static qint64 importeTalon() { return valor(QStringLiteral("SELECT Importe FROM Talones WHERE IdTalon = 1")).toLongLong(); }
    static qint64 importeRemesa() { return valor(QStringLiteral("SELECT Importe FROM Remesas WHERE IdRemesa = 5")).toLongLong(); }
    static qint64 filas(const QString& tabla) { return valor(QStringLiteral("SELECT count(*) FROM ") + tabla).toLongLong(); }
};

// Every member that takes an amount, fed one value.
enum class Toma { Registro, Texto, Numero };
// Pairs a member with the exact source its failures must carry and with the form in which it takes
// an amount. Toma decides which cases apply: Registro members get the value inside a Coleccion and
// accept both text and numbers, Texto members take a string and Numero members a double.
struct Miembro {
    const char* fuente;
    Toma toma;
    bool leeExponentes; // reads number texts ("1e20"), not only typed amounts
    std::function<void(const QVariant&)> llamar;
};

// Returns the table of members under test. Each function builds its own database object and a
// complete record, so the amount is the only unusual value and any failure can be put down to it.
QList<Miembro> miembrosConImporte()
{
    // Id 5 addresses the remittance made in SetUp, while the members that create one get id 0.
    // Apart from the id and the amount the fields are the same for each of them.
    const auto colRemesa = [](const QVariant& id, const QVariant& importe) {
        return Coleccion{{QStringLiteral("IdRemesa"), id},
                         {QStringLiteral("IdOrdenante"), QStringLiteral("A01")},
                         {QStringLiteral("Descripcion"), QStringLiteral("LIMITE")},
                         {QStringLiteral("FAlta"), QStringLiteral("16/03/2026")},
                         {QStringLiteral("FEmision"), QDate(2026, 3, 20)},
                         {QStringLiteral("IdTipo"), QStringLiteral("ZVT")},
                         {QStringLiteral("Referencia12"), QVariant()},
                         {QStringLiteral("Referencia16"), QStringLiteral("R16")},
                         {QStringLiteral("Importe"), importe}};
    };
    const auto referencia = [](const QVariant& importe) {
        return Coleccion{{QStringLiteral("Posicion"), 7}, {QStringLiteral("NumFact"), QStringLiteral("F")},
                         {QStringLiteral("Concepto"), QStringLiteral("C")}, {QStringLiteral("Importe"), importe}};
    };
    return {
        {"CTalonesDB.InsertTalon", Toma::Registro, false,
         [](const QVariant& v) { CTalonesDB().InsertTalon(LimitesTest::documento(v)); }},
        {"CTalonesDB.UpdateTalon", Toma::Registro, false,
         [](const QVariant& v) {
             // The builder gives no document id, so it is added here to make the update address
             // row 1.
             Coleccion c = LimitesTest::documento(v);
             c.set(QStringLiteral("IdTalon"), 1);
             CTalonesDB().UpdateTalon(c);
         }},
        {"CTalonesDB.SaveImporteTalones", Toma::Numero, false,
         [](const QVariant& v) { CTalonesDB().SaveImporteTalones(v.toDouble(), 1); }},
        {"CTalonesDB.UpdateReferenciasTalon", Toma::Registro, true,
         [referencia](const QVariant& v) { CTalonesDB().UpdateReferenciasTalon(1, referencia(v)); }},
        {"CTalonesDB.UpdateReferenciasTalonImport", Toma::Registro, true,
         [referencia](const QVariant& v) { CTalonesDB().UpdateReferenciasTalonImport(1, referencia(v)); }},
        {"CRemesasDB.UpdateRemesa", Toma::Registro, false,
         [colRemesa](const QVariant& v) { CRemesasDB().UpdateRemesa(colRemesa(5, v)); }},
        {"CRemesasDB.UpdateRemesaAUTO", Toma::Registro, false,
         [colRemesa](const QVariant& v) { CRemesasDB().UpdateRemesaAUTO(colRemesa(0, v)); }},
        {"CRemesasDB.InsertRemesaImportacion", Toma::Registro, false,
         [colRemesa](const QVariant& v) { CRemesasDB().InsertRemesaImportacion(colRemesa(0, v)); }},
        {"CRemesasDB.UpdateRemesaImportacion", Toma::Registro, false,
         [colRemesa](const QVariant& v) { CRemesasDB().UpdateRemesaImportacion(colRemesa(5, v)); }},
        {"CRemesasDB.UpdateImporteRemesa", Toma::Texto, false,
         [](const QVariant& v) { CRemesasDB().UpdateImporteRemesa(v.toString(), 5); }},
        {"CRemesasDB.UpdateImporteRemesaImport", Toma::Texto, false,
         [](const QVariant& v) { CRemesasDB().UpdateImporteRemesaImport(v.toString(), 5, 1); }},
        {"CRemesasDB.UpdateImporteRemesaDB", Toma::Texto, true,
         [](const QVariant& v) { CRemesasDB().UpdateImporteRemesaDB(QStringLiteral("5"), v.toString()); }},
    };
}

TEST_F(LimitesTest, AmountsWhoseCentsDoNotFitAreRefusedWithTheMembersSource)
{
    struct Caso {
        const char* nombre;
        QVariant valor;
        bool exponente; // not an amount where only typed amounts are read
    };
    // The first text is 92233720368547759 euros, or 9223372036854775900 cents, just above the
    // 64-bit maximum of 9223372036854775807. Unchecked wrapping would give -9223372036854775716, a
    // believable negative amount. The eleven-digit texts do fit in 64 bits and are refused only
    // for passing the amount limit. In the mixed case 1797e305 still fits a double, but together
    // with 9e305 it passes the maximum of about 1.7977e308.
    const Caso casos[] = {
        {"text wrapping to a negative amount", QStringLiteral("92233720368547759"), false},
        {"negative text coming back positive", QStringLiteral("-92233720368547759"), false},
        {"eleven integer digits", QStringLiteral("12345678901"), false},
        {"eleven digits with thousands separators", QStringLiteral("12.345.678.901,00"), false},
        {"exponent", QStringLiteral("1e20"), true},
        {"far exponent", QStringLiteral("1e300"), true},
        {"parts that overflow together", QStringLiteral("1797e305,9e305"), true},
        {"number of euros", 1e20, false},
        {"negative number of euros", -1e15, false},
        {"just beyond the largest amount", 10000000000.0, false},
        {"whole number", qint64(92233720368547759), false},
        {"infinity", std::numeric_limits<double>::infinity(), false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Miembro& m : miembrosConImporte()) {
        for (const Caso& c : casos) {
            const bool esTexto = c.valor.typeId() == QMetaType::QString;
            if ((esTexto && m.toma == Toma::Numero) || (!esTexto && m.toma == Toma::Texto))
                continue;
            SCOPED_TRACE(std::string(m.fuente) + ": " + c.nombre);
            // The counts are taken again for each pair, so a row inserted by mistake is reported
            // under the pair that caused it and does not upset the following ones.
            const qint64 talonesAntes = filas(QStringLiteral("Talones"));
            const qint64 remesasAntes = filas(QStringLiteral("Remesas"));
            const qint64 referenciasAntes = filas(QStringLiteral("Multireferencia"));
            const Failure f = fallaCon([&] { m.llamar(c.valor); });
            // The expected number depends on both tables. "1e20" is a TypeMismatch for
            // InsertTalon, which does not read exponents, but an Overflow for
            // UpdateImporteRemesaDB, which reads the number and finds it too large. The remaining
            // cases overflow in each member that receives them.
            EXPECT_EQ(f.number(), c.exponente && !m.leeExponentes ? ErrNum::TypeMismatch : ErrNum::Overflow) << f.what();
            EXPECT_EQ(f.source(), QString::fromUtf8(m.fuente));
            EXPECT_EQ(importeTalon(), 1000) << "nothing stored";
            EXPECT_EQ(importeRemesa(), 0);
            EXPECT_EQ(filas(QStringLiteral("Talones")), talonesAntes);
            EXPECT_EQ(filas(QStringLiteral("Remesas")), remesasAntes);
            EXPECT_EQ(filas(QStringLiteral("Multireferencia")), referenciasAntes);
        }
    }
}

TEST_F(LimitesTest, TheLargestEnteredAmountIsStoredExactly)
{
    // The limit works on the value and not on the length of the text: "0009999999999" has thirteen
    // digits, but without its zeros it is 9999999999 euros, or 999999999900 cents. For the double
    // 9999999999.99 neighbouring values lie about 0.000002 apart, close enough for rounding to
    // find the exact cent.
    const struct {
        const char* nombre;
        QVariant valor;
        qint64 centimos;
    } casos[] = {
        {"ten integer digits and two decimals", QStringLiteral("9.999.999.999,99"), Importe::kMaximoCentimos},
        {"negative", QStringLiteral("-9999999999,99"), -Importe::kMaximoCentimos},
        {"leading zeros do not count", QStringLiteral("0009999999999"), 999999999900},
        {"as euros", 9999999999.99, Importe::kMaximoCentimos},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Coleccion t = colTalon(5, QStringLiteral(""), c.valor);
        // All cases update the same row, so each expected value must replace the one left by the
        // case before.
        t.set(QStringLiteral("IdTalon"), 1);
        EXPECT_TRUE(CTalonesDB().UpdateTalon(t));
        EXPECT_EQ(importeTalon(), c.centimos);
    }
}

TEST_F(LimitesTest, SumsOfManyLargestDocumentsStayExact)
{
    // The document from SetUp would take id 1, which the loop needs, and would add 1000 cents to
    // the expected sum.
    sql(QStringLiteral("DELETE FROM Talones"));
    constexpr int kDocumentos = 2000;
    {
        // One transaction covers all the inserts. The inner block ends its life before the sums
        // are read.
        TransaccionBD t(gdbDatos.get());
        for (int i = 1; i <= kDocumentos; ++i)
            talon(i, 5, QVariant(), Importe::kMaximoCentimos);
        t.commit();
    }
    // 2000 times 999999999999 is 1999999999998000 cents. That is below 2^53, so even a double
    // holds the total exactly before it is divided by 100.
    const qint64 esperado = qint64(kDocumentos) * Importe::kMaximoCentimos;
    EXPECT_EQ(valor(QStringLiteral("SELECT sum(Importe) FROM Talones")).toLongLong(), esperado);
    EXPECT_DOUBLE_EQ(CTalonesDB().GetImporteRemesa(5, 0), double(esperado) / 100.0);
    for (int i = 0; i < 3; ++i)
        CRemesasDB().UpdateImporteRemesaDB(QStringLiteral("5"), QStringLiteral("9999999999,99"));
    // UpdateImporteRemesaDB adds to the stored amount: three calls take it from 0 to 2999999999997
    // cents. The limit therefore applies to the amount entered and not to the accumulated total,
    // which is already above it.
    EXPECT_EQ(importeRemesa(), 3 * Importe::kMaximoCentimos);

    Importe suma;
    for (int i = 0; i < kDocumentos; ++i)
        suma += Importe::deCentimos(Importe::kMaximoCentimos);
    EXPECT_EQ(suma.centimos(), esperado);
    // Importe itself works up to the ends of the 64-bit range. From the maximum, one more cent
    // overflows. The negated maximum lies one above the minimum, so it takes two cents to pass the
    // lower end. The minimum has no positive counterpart, so its negation must fail as well.
    const Importe tope = Importe::deCentimos(std::numeric_limits<qint64>::max());
    EXPECT_EQ(fallaCon([&] { (void)(tope + Importe::deCentimos(1)); }).number(), ErrNum::Overflow);
    EXPECT_EQ(fallaCon([&] { (void)(-tope - Importe::deCentimos(2)); }).number(), ErrNum::Overflow);
    EXPECT_EQ(fallaCon([&] { (void)(-Importe::deCentimos(std::numeric_limits<qint64>::min())); }).number(),
              ErrNum::Overflow);
}

TEST_F(LimitesTest, KeysThatAreNoWholeNumberInTheKeyRangeAreRefused)
{
    // 2^63 is the delicate case. The largest qint64 is 2^63 - 1, which becomes 2^63 when converted
    // to double, so a plain "not greater than the maximum" comparison in doubles would let it
    // through. NaN needs its own care because each ordering comparison with it is false.
    const struct {
        const char* nombre;
        double id;
    } casos[] = {
        {"beyond 64 bits", 1e19},
        {"exactly 2^63", 9223372036854775808.0},
        {"below -2^63", -1e19},
        {"fraction", 1.5},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // clave puts the source it is given into the failure, which is how the members below
        // report their own name for a bad key. The double and the QVariant overloads are both
        // tried.
        EXPECT_EQ(fallaCon([&] { ValoresDatos::clave(c.id, "X.Y"); }).source(), QStringLiteral("X.Y"));
        EXPECT_EQ(fallaCon([&] { ValoresDatos::clave(QVariant(c.id), "X.Y"); }).number(), ErrNum::TypeMismatch);
        const Failure remesaDe = fallaCon([&] { CRemesasDB().GetRemesa(c.id); });
        EXPECT_EQ(remesaDe.number(), ErrNum::TypeMismatch);
        EXPECT_EQ(remesaDe.source(), QStringLiteral("CRemesasDB.GetRemesa"));
        EXPECT_EQ(fallaCon([&] { CTalonesDB().InsertTalon(colTalon(c.id)); }).number(), ErrNum::TypeMismatch);
        EXPECT_EQ(fallaCon([&] { CTalonesDB().DeleteTalon(c.id); }).number(), ErrNum::TypeMismatch);
    }
    // Only the document from SetUp remains: no insert got through, and no refused key was rounded
    // to 1 and deleted it.
    EXPECT_EQ(filas(QStringLiteral("Talones")), 1);
    // The lower end is accepted because -2^63 is a valid qint64 and is exact as a double, unlike
    // the upper end.
    EXPECT_EQ(ValoresDatos::clave(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ValoresDatos::clave(9007199254740992.0), qint64(9007199254740992));
    // The largest qint64 has to stay an integer inside the QVariant. A detour through double would
    // round it up to 2^63, one of the values refused above.
    EXPECT_EQ(ValoresDatos::clave(QVariant(std::numeric_limits<qint64>::max()), "X.Y").toLongLong(),
              std::numeric_limits<qint64>::max())
        << "a whole number keeps its exact value";
}

} // namespace
