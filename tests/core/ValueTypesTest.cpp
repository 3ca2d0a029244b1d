/*
 * Checks the small value helpers (failures, keyed collections, nulls, number patterns, amounts in
 * cents, code pages), then the scripted message boxes and the transaction and dialog state around
 * them. The value tests are largely tables of input and expected result run through one loop. The
 * box tests queue their replies first, open boxes that take them in order, and check the record of
 * shown boxes last. That script and the transaction depth are reached through static calls, so a
 * test has to use up what it queues and leave the transactions it enters.
 */
#include "CodePage.h"
#include "Coleccion.h"
#include "Failure.h"
#include "Importe.h"
#include "MsgBox.h"
#include "Ocupacion.h"
#include "Regional.h"
#include "Valor.h"

#include "TestSupport.h"

#include <QDate>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

class ValueTypes : public ZviTest {};

TEST_F(ValueTypes, FailureKeepsNumberAndDescriptionUnderANewSource)
{
    // The inner source "motor" gives way to the name passed to withSource, while number 3022 and
    // the description come through unchanged.
    try {
        withSource("CConexion.Execute", []() -> int {
            throw Failure(3022, QStringLiteral("motor"), QStringLiteral("Clave duplicada"));
        });
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 3022);
        EXPECT_EQ(f.source(), QStringLiteral("CConexion.Execute"));
        EXPECT_EQ(f.description(), QStringLiteral("Clave duplicada"));
    }
    try {
        // A std::runtime_error has no source of its own, so it arrives as a Failure that carries
        // the name passed in and the what() text as its description.
        keepingSource("CTalonesDB.GetTalon", []() -> int { throw std::runtime_error("boom"); });
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        EXPECT_EQ(f.source(), QStringLiteral("CTalonesDB.GetTalon"));
        EXPECT_EQ(f.description(), QStringLiteral("boom"));
    }
    // Without an exception the wrapper hands back the callable's own result.
    EXPECT_EQ(withSource("x", [] { return 7; }), 7);
}

TEST_F(ValueTypes, ColeccionMatchesKeysWithoutCaseAndKeepsOrder)
{
    // Add takes the value first and the key second. Positions count from 1 in the order of adding,
    // so Importe is item 3.
    Coleccion c;
    c.Add(QStringLiteral("0049"), QStringLiteral("Entidad"));
    c.Add(Valor::Nulo(), QStringLiteral("FecVto"));
    c.Add(12.5, QStringLiteral("Importe"));
    EXPECT_EQ(c.Item(QStringLiteral("ENTIDAD")).toString(), QStringLiteral("0049"));
    EXPECT_TRUE(Valor::EsNulo(c.Item(QStringLiteral("fecvto"))));
    // text() turns a stored Null into an empty string, so a caller that must tell the two apart
    // has to use Item and EsNulo.
    EXPECT_EQ(c.text(QStringLiteral("FECVTO")), QString());
    EXPECT_EQ(c.Item(3).toDouble(), 12.5);
    EXPECT_EQ(c.key(1), QStringLiteral("Entidad"));
    EXPECT_EQ(c.Count(), 3);

    // set replaces the value in place: Importe stays at position 3, although its value changes
    // from a double to an int.
    c.set(QStringLiteral("importe"), 7);
    EXPECT_EQ(c.Item(3).toInt(), 7);
    // Removal closes the gap. FecVto moves from position 2 to 1 and Importe from 3 to 2, so
    // positions held from before a Remove no longer fit.
    c.Remove(QStringLiteral("ENTIDAD"));
    EXPECT_EQ(c.key(1), QStringLiteral("FecVto"));
    EXPECT_EQ(c.Item(QStringLiteral("Importe")).toInt(), 7);

    // An unknown key raises, and so does a position outside 1 to Count. Two items are left here,
    // so 0 and 3 lie just outside on either side.
    EXPECT_THROW(c.Item(QStringLiteral("Oficina")), Failure);
    EXPECT_THROW(c.Item(0), Failure);
    EXPECT_THROW(c.Item(3), Failure);
    try {
        // A key that differs from an existing one in case alone is a duplicate, and has its own
        // error number.
        c.Add(1, QStringLiteral("IMPORTE"));
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::DuplicateCollectionKey);
    }
}

TEST_F(ValueTypes, ColeccionFindsKeysAlikeWhetherSmallOrLarge)
{
    // Small records are walked, large ones indexed; growing past the bound
    // and shrinking under it by removal find the same items.
    for (const int n : {3, 16, 17, 40}) {
        SCOPED_TRACE(n);
        Coleccion c;
        for (int i = 0; i < n; ++i)
            c.Add(i, QStringLiteral("Clave%1").arg(i));
        // This extra item brings the counts to 4, 17, 18 and 41. Its key also checks that case is
        // ignored for a letter outside ASCII, as in AÑO and aÑo below.
        c.Add(QStringLiteral("ñ"), QStringLiteral("Año"));
        EXPECT_EQ(c.Count(), n + 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.Item(QStringLiteral("Clave%1").arg(i)).toInt(), i);
            EXPECT_EQ(c.Item(QStringLiteral("CLAVE%1").arg(i)).toInt(), i);
            EXPECT_EQ(c.Item(QStringLiteral("clave%1").arg(i)).toInt(), i);
        }
        EXPECT_EQ(c.text(QStringLiteral("AÑO")), QStringLiteral("ñ"));
        EXPECT_FALSE(c.contains(QStringLiteral("Clave%1").arg(n)));
        EXPECT_THROW(c.Add(0, QStringLiteral("CLAVE0")), Failure);
        EXPECT_THROW(c.Add(0, QStringLiteral("año")), Failure);
        // Clave0 holds position 1, so clave1 is item 2. Reading the new value by position shows
        // that set changed the item itself and added no second one.
        c.set(QStringLiteral("clave1"), QStringLiteral("uno"));
        EXPECT_EQ(c.Item(2).toString(), QStringLiteral("uno"));
        // Two removals from n + 1 items leave n - 1. Since the first item goes, the positions of
        // those after it shift, and a lookup by key must still reach the right value.
        c.Remove(QStringLiteral("CLAVE0"));
        c.Remove(QStringLiteral("aÑo"));
        EXPECT_EQ(c.Count(), n - 1);
        EXPECT_EQ(c.key(1), QStringLiteral("Clave1"));
        for (int i = 1; i < n; ++i)
            EXPECT_EQ(c.Item(QStringLiteral("CLAVE%1").arg(i)), i == 1 ? QVariant(QStringLiteral("uno")) : QVariant(i));
        EXPECT_FALSE(c.contains(QStringLiteral("clave0")));
        // A removed key may be used again and goes to the end: n - 1 items were left, so the new
        // one is number n.
        c.Add(5, QStringLiteral("Clave0"));
        EXPECT_EQ(c.key(n), QStringLiteral("Clave0"));
        EXPECT_EQ(c.Item(QStringLiteral("CLAVE0")).toInt(), 5);
        // Clearing has to forget the keys together with the items. A key left behind would still
        // be found, or would make the Add below a duplicate.
        c.clear();
        EXPECT_FALSE(c.contains(QStringLiteral("clave1")));
        c.Add(1, QStringLiteral("clave1"));
        EXPECT_EQ(c.Item(QStringLiteral("Clave1")).toInt(), 1);
    }
}

TEST_F(ValueTypes, NullIsNeitherEmptyTextNorZero)
{
    EXPECT_TRUE(Valor::EsNulo(Valor::Nulo()));
    // A default QString is null in Qt's sense but still counts as text here. Just the value made
    // by Nulo() is Null.
    EXPECT_FALSE(Valor::EsNulo(QString()));
    EXPECT_FALSE(Valor::EsNulo(QStringLiteral("")));
    EXPECT_FALSE(Valor::EsNulo(0));
    // NuloSiVacio turns empty text into Null and leaves the number 0 alone, so a zero amount is
    // not lost on its way to a nullable column.
    EXPECT_TRUE(Valor::EsNulo(Valor::NuloSiVacio(QStringLiteral(""))));
    EXPECT_FALSE(Valor::EsNulo(Valor::NuloSiVacio(0)));
    EXPECT_EQ(Valor::Texto(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    // Text that is no number gives 0 and does not raise, so the result cannot tell "abc" from "0".
    EXPECT_EQ(Valor::Numero(QStringLiteral("abc")), 0.0);
}

TEST_F(ValueTypes, LegacyNumberPatterns)
{
    const Regional es = Regional::espana();
    Regional us;
    us.separadorDecimal = QLatin1Char('.');
    us.separadorMiles = QLatin1Char(',');
    struct Case { double value; const char* pattern; const Regional* r; const char* expected; };
    // A 0 in the pattern forces a digit, and so does a # between the decimal point and a later 0:
    // "#0.#0" writes 1234.5 as 1234,50. The decimal separator is written even with no digit beside
    // it, hence "," for zero under "#.#". Halves round away from zero on the decimal value: 2.675
    // gives 2,68 although its double lies slightly below, and 0.125 gives 0,13. A value that
    // rounds to zero drops its minus sign, and 99999.995 carries into a new digit.
    const Case cases[] = {
        {1234.5, "#,##0.00", &es, "1.234,50"},
        {1234.5, "#0.#0", &es, "1234,50"},
        {1234.5, "#,##0.#0", &es, "1.234,50"},
        {30000, "##,##0", &es, "30.000"},
        {999, "##,##0", &es, "999"},
        {1234567.891, "#,##0.00", &es, "1.234.567,89"},
        {0, "#0.#0", &es, "0,00"},
        {0, "#.#", &es, ","},
        {0.5, "#,##0.00", &es, "0,50"},
        {-0.5, "#0.#0", &es, "-0,50"},
        {-0.001, "#0.#0", &es, "0,00"},
        {2.675, "#0.#0", &es, "2,68"},
        {0.125, "#0.#0", &es, "0,13"},
        {1234.5, "#,##0.00", &us, "1,234.50"},
        {99999.995, "#,##0.00", &es, "100.000,00"},
        {5, "0", &es, "5"},
        {1.5, "0.#", &es, "1,5"},
        {1, "0.#", &es, "1,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.r->formatear(c.value, QString::fromLatin1(c.pattern)), QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

TEST_F(ValueTypes, ImporteParsesAndFormatsInCents)
{
    struct Case { const char* text; std::optional<qint64> cents; };
    // The comma is the decimal separator and dots group thousands, so "1,234" has three decimals
    // and is refused. Blanks around the text are ignored, and a sign may stand directly before the
    // comma. The limit is 999999999999 cents either way; leading zeros do not count towards it.
    // The last text would exceed a qint64 once multiplied by 100, so the range must be checked
    // before that step.
    const Case cases[] = {
        {"1.234,56", 123456}, {"1234,5", 123450}, {"-0,5", -50}, {"-,5", -50}, {"12", 1200},
        {" 7,01 ", 701}, {"0,1", 10}, {"1,234", std::nullopt}, {"1,2,3", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"12a", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"9.999.999.999,99", 999999999999}, {"-9999999999,99", -999999999999},
        {"00000000001234,5", 123450}, {"10000000000", std::nullopt}, {"92233720368547759", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = Importe::parse(QString::fromUtf8(c.text));
        // Both sides must agree on having a value before either is dereferenced, which is why this
        // check stops the test.
        ASSERT_EQ(parsed.has_value(), c.cents.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->centimos(), *c.cents) << c.text;
        }
    }
    EXPECT_EQ(Importe::deCentimos(123450).formato(), QStringLiteral("1.234,50"));
    // Five cents have no whole euros, so the minus sign cannot come from the integer part, which
    // is 0.
    EXPECT_EQ(Importe::deCentimos(-5).formato(QStringLiteral("#0.#0")), QStringLiteral("-0,05"));
    EXPECT_EQ(Importe::deCentimos(-123450).textoPunto(), QStringLiteral("-1234.50"));
    // 0.1 + 0.2 is slightly more than 0.3 as a double and must still give 30 cents. The next line
    // gives -2.5 cents, which round away from zero to -3.
    EXPECT_EQ(Importe::deEuros(0.1 + 0.2).centimos(), 30);
    EXPECT_EQ(Importe::deEuros(-2.5 / 100).centimos(), -3);
    const struct {
        const char* text;
        long number;
    } refused[] = {
        {"10000000000", ErrNum::Overflow}, {"-92233720368547759", ErrNum::Overflow},
        {"12.345.678.901,00", ErrNum::Overflow}, {"1e20", ErrNum::TypeMismatch}, {"1,234", ErrNum::TypeMismatch},
    };
    // leer raises where parse returns nothing, and its number tells the reason: a well-formed
    // amount beyond the limit is an overflow, while an exponent or a third decimal is a type
    // mismatch. So "1e20" is refused for its form and not for its size.
    for (const auto& c : refused) {
        try {
            Importe::leer(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << " read";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), c.number) << c.text;
        }
    }
    // 1e10 is one cent over the limit. Infinity and NaN have no cents at all and are reported as
    // the same overflow.
    for (const double euros : {1e20, -1e20, 1e10, std::numeric_limits<double>::infinity(), std::nan("")}) {
        try {
            Importe::deEuros(euros);
            ADD_FAILURE() << euros << " converted";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), ErrNum::Overflow) << euros;
        }
    }
    EXPECT_EQ(Importe::deEuros(9999999999.99).centimos(), Importe::kMaximoCentimos);
    // A new Importe starts at zero. Ten times 10 cents is exactly 100, whereas adding 0.1 ten
    // times in doubles ends just below 1.
    Importe sum;
    for (int i = 0; i < 10; ++i)
        sum += *Importe::parse(QStringLiteral("0,10"));
    EXPECT_EQ(sum, Importe::deCentimos(100));
}

TEST_F(ValueTypes, TheScreensAmountPatternWritesCentsAsAnyEquivalentPatternDoes)
{
    // "#,###0.00" reads as the same pattern as "#,##0.00" but is written the
    // general way; other separators and signs must not tell them apart.
    Regional otra;
    otra.separadorDecimal = QLatin1Char('.');
    otra.separadorMiles = QLatin1Char(' ');
    // The values sit where the written form changes: 99 to 100 brings the first whole euro, 99999
    // to 100000 the first thousands separator. The last one is beyond what an Importe may hold,
    // because formatearCentimos takes a plain qint64.
    std::vector<qint64> centimos{0, 1, 5, 9, 10, 99, 100, 101, 999, 1000, 99999, 100000, 100001, 123456789,
                                 99999999999, Importe::kMaximoCentimos, std::numeric_limits<qint64>::max()};
    // Roughly tripling (1, 10, 37, 118, 361) passes through the digit counts with varied digits.
    // The bound keeps c * 3 + 7 far from overflowing.
    for (qint64 c = 1; c < 4000000000000; c = c * 3 + 7)
        centimos.push_back(c);
    for (const Regional& r : {Regional::espana(), otra}) {
        for (const qint64 c : centimos) {
            for (const qint64 v : {c, -c}) {
                SCOPED_TRACE(v);
                EXPECT_EQ(r.formatearCentimos(v, QStringLiteral("#,##0.00")),
                          r.formatearCentimos(v, QStringLiteral("#,###0.00")));
            }
        }
        // The smallest qint64 has no positive counterpart, so it cannot go through the loop that
        // negates its values and is compared here by itself.
        const qint64 menor = std::numeric_limits<qint64>::min();
        EXPECT_EQ(r.formatearCentimos(menor, QStringLiteral("#,##0.00")),
                  r.formatearCentimos(menor, QStringLiteral("#,###0.00")));
    }
    // The comparison above would also hold if both ways were wrong alike, so two results are
    // pinned to fixed text.
    EXPECT_EQ(Regional::espana().formatearCentimos(-123456789, QStringLiteral("#,##0.00")), QStringLiteral("-1.234.567,89"));
    EXPECT_EQ(Regional::espana().formatearCentimos(-1, QStringLiteral("#,##0.00")), QStringLiteral("-0,01"));
}

TEST_F(ValueTypes, CodePagesRoundTripAndMarkForeignCharacters)
{
    const QString text = QStringLiteral("Pagaré €5 ñÑçÇ ü");
    EXPECT_EQ(CodePage::deWindows1252(CodePage::aWindows1252(text)), text);
    EXPECT_EQ(CodePage::aWindows1252(QStringLiteral("€")), QByteArray("\x80"));
    EXPECT_EQ(CodePage::aWindows1252(QStringLiteral("ñ")), QByteArray("\xf1"));
    // A character the code page lacks becomes one question mark. The emoji in the next line is two
    // UTF-16 units in a QString and still gives a single mark.
    EXPECT_EQ(CodePage::aWindows1252(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_EQ(CodePage::aWindows1252(QStringLiteral("\U0001F600")), QByteArray("?"));
    EXPECT_EQ(CodePage::aCp850(QStringLiteral("ñ")), QByteArray("\xa4"));
    EXPECT_EQ(CodePage::deCp850(QByteArray("\xa5")), QStringLiteral("Ñ"));
    EXPECT_EQ(CodePage::aCp850(QStringLiteral("€")), QByteArray("?"));
    QByteArray all;
    // Windows-1252 leaves a few byte values, such as 0x81, without a character. They have to
    // survive the round trip too, so that foreign bytes are not altered by reading and writing
    // them.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(CodePage::aWindows1252(CodePage::deWindows1252(all)), all);
    EXPECT_EQ(CodePage::aCp850(CodePage::deCp850(all)), all);
}

TEST_F(ValueTypes, ScriptedMessageBoxesRecordAndAnswerInOrder)
{
    // The replies are queued in the order in which the six boxes open: three buttons, then three
    // texts. The empty text is a reply as well, and OpenFileName returns it.
    MsgBox::nextAnswer(vb::vbNo);
    MsgBox::nextAnswer(vb::vbOK);
    MsgBox::nextAnswer(vb::vbYes);
    MsgBox::nextText(QStringLiteral("/tmp/x.csb"));
    MsgBox::nextText(QString());
    MsgBox::nextText(QStringLiteral("nombre"));
    EXPECT_EQ(MsgBox::Show(QStringLiteral("¿Desea salir de la Aplicación?"), vb::vbYesNo | vb::vbQuestion), vb::vbNo);
    EXPECT_EQ(MsgBox::Show(QStringLiteral("Hecho"), vb::vbOKOnly, QStringLiteral("Grabar")), vb::vbOK);
    EXPECT_EQ(MsgBox::Show(QStringLiteral("¿Seguro?"), vb::vbYesNo | vb::vbDefaultButton2 | vb::vbExclamation),
              vb::vbYes);
    EXPECT_EQ(MsgBox::SaveFileName(QStringLiteral("Guardar"), QStringLiteral("/tmp"), QStringLiteral("*.csb")),
              QStringLiteral("/tmp/x.csb"));
    EXPECT_EQ(MsgBox::OpenFileName(QStringLiteral("Abrir")), QString());
    // Starts false, so the true checked below must have been set by InputBox.
    bool ok = false;
    EXPECT_EQ(MsgBox::InputBox(QStringLiteral("Nombre:"), QString(), QStringLiteral("previo"), &ok),
              QStringLiteral("nombre"));
    EXPECT_TRUE(ok);

    ASSERT_EQ(shown().size(), 6);
    // No title was passed, so the default one is recorded. The style is kept whole, while icon,
    // buttons and default button are worked out from its flags.
    EXPECT_EQ(shown()[0].title, QStringLiteral("Talvenor"));
    EXPECT_EQ(shown()[0].style, vb::vbYesNo | vb::vbQuestion);
    EXPECT_EQ(shown()[0].icon, vb::vbQuestion);
    EXPECT_EQ(shown()[0].buttons, (QList<int>{vb::vbYes, vb::vbNo}));
    EXPECT_EQ(shown()[0].defaultButton, vb::vbYes);
    EXPECT_EQ(shown()[1].title, QStringLiteral("Grabar"));
    EXPECT_EQ(shown()[1].icon, 0);
    EXPECT_EQ(shown()[2].icon, vb::vbExclamation);
    // vbDefaultButton2 picks the second button of Yes/No, which is No; without such a flag the
    // first one is the default, as for the first box.
    EXPECT_EQ(shown()[2].defaultButton, vb::vbNo);
    EXPECT_EQ(shown()[3].kind, MsgBox::Kind::SaveFile);
    EXPECT_EQ(shown()[3].folder, QStringLiteral("/tmp"));
    EXPECT_EQ(shown()[3].filter, QStringLiteral("*.csb"));
    EXPECT_EQ(shown()[5].kind, MsgBox::Kind::Input);
    EXPECT_EQ(shown()[5].defaultText, QStringLiteral("previo"));
    EXPECT_EQ(MsgBox::pendingAnswers(), 0);
}

TEST_F(ValueTypes, LenientScriptedBoxesTakeTheirDefaults)
{
    // In this mode a box without a usable reply takes its default button, and file and input boxes
    // return empty text. None of this is recorded as an infraction.
    MsgBox::setStrict(false);
    EXPECT_EQ(MsgBox::Show(QStringLiteral("Hecho"), vb::vbOKOnly), vb::vbOK);
    EXPECT_EQ(MsgBox::Show(QStringLiteral("¿Seguro?"), vb::vbYesNo | vb::vbDefaultButton2), vb::vbNo);
    MsgBox::nextAnswer(vb::vbRetry); // not a button of a Yes/No box
    EXPECT_EQ(MsgBox::Show(QStringLiteral("¿Otra?"), vb::vbYesNo), vb::vbYes);
    EXPECT_EQ(MsgBox::OpenFileName(QStringLiteral("Abrir")), QString());
    // Starts true, so the false below shows that an input box without a reply reports that nothing
    // was entered.
    bool ok = true;
    EXPECT_EQ(MsgBox::InputBox(QStringLiteral("Nombre:"), QString(), QString(), &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(shown().size(), 5);
    EXPECT_TRUE(MsgBox::tomarInfracciones().isEmpty());
}

// Each way a scripted box can pass by accident is caught in strict mode.
TEST_F(ValueTypes, StrictModeCatchesBoxesThatWouldPassByAccident)
{
    // An action breaks one rule once. The expected text is the beginning of the message, so what
    // follows it may vary.
    const struct {
        const char* caso;
        std::function<void()> accion;
        const char* infraccion;
    } rows[] = {
        {"unexpected box", [] { MsgBox::Show(QStringLiteral("Inesperado")); }, "no answer queued for \"Inesperado\""},
        {"answer that is no button",
         [] {
             // The button number of vbCancel is the 2 in the message. The box still returns its
             // default, Yes, so the code under test carries on.
             MsgBox::nextAnswer(vb::vbCancel);
             EXPECT_EQ(MsgBox::Show(QStringLiteral("¿Sí o no?"), vb::vbYesNo), vb::vbYes);
         },
         "answer 2 is no button of \"¿Sí o no?\""},
        {"unanswered input box", [] { MsgBox::InputBox(QStringLiteral("Clave:")); }, "no answer queued for \"Clave:\""},
        {"unanswered file dialog", [] { MsgBox::OpenFileName(QStringLiteral("Abrir")); },
         "no answer queued for \"Abrir\""},
        {"box inside a write transaction",
         [] {
             // The reply is queued so that the open transaction is the one thing wrong. Leaving it
             // afterwards keeps the depth from carrying over into later tests.
             MsgBox::nextAnswer(vb::vbOK);
             Ocupacion::entrarTransaccion();
             MsgBox::Show(QStringLiteral("Guardado"));
             Ocupacion::salirTransaccion();
         },
         "box shown inside a write transaction: \"Guardado\""},
    };
    for (const auto& row : rows) {
        row.accion();
        // Taking the list also empties it; otherwise the second row would find two entries instead
        // of one.
        const QStringList infracciones = MsgBox::tomarInfracciones();
        ASSERT_EQ(infracciones.size(), 1) << row.caso;
        EXPECT_TRUE(infracciones.first().startsWith(QString::fromUtf8(row.infraccion)))
            << row.caso << ": " << infracciones.first().toStdString();
    }
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(MsgBox::pendingAnswers(), 1); // the fixture's tear-down would fail on this one
    MsgBox::reset();
}

TEST_F(ValueTypes, AnswerCallbackSeesTheBoxWhileItIsOpen)
{
    // Starts at -1, so a callback that never ran cannot be mistaken for one that saw no open
    // dialog.
    int abiertos = -1;
    // The reply may be a function, which runs while the box counts as open: it sees one dialog,
    // and the count is back to 0 once Show has returned.
    MsgBox::nextAnswer([&](const MsgBox::Shown& b) {
        EXPECT_EQ(b.text, QStringLiteral("¿Borrar?"));
        EXPECT_EQ(b.buttons, (QList<int>{vb::vbYes, vb::vbNo, vb::vbCancel}));
        abiertos = Ocupacion::dialogos();
        return vb::vbCancel;
    });
    MsgBox::nextText([](const MsgBox::Shown& b) { return b.defaultText + QStringLiteral("2"); });
    EXPECT_EQ(MsgBox::Show(QStringLiteral("¿Borrar?"), vb::vbYesNoCancel), vb::vbCancel);
    EXPECT_EQ(abiertos, 1);
    EXPECT_EQ(Ocupacion::dialogos(), 0);
    EXPECT_EQ(MsgBox::InputBox(QStringLiteral("Código:"), QString(), QStringLiteral("A")), QStringLiteral("A2"));
    EXPECT_EQ(shown().first().answer, vb::vbCancel);
}

TEST_F(ValueTypes, WorkAfterATransactionWaitsForTheOutermostToEnd)
{
    QStringList hecho;
    // With no transaction open the work runs at once, inside this call.
    Ocupacion::trasTransaccion([&] { hecho << QStringLiteral("sin transacción"); });
    Ocupacion::entrarTransaccion();
    Ocupacion::entrarTransaccion();
    Ocupacion::trasTransaccion([&] { hecho << QStringLiteral("después"); });
    // This brings the depth from 2 to 1, so the queued work still waits and libre() stays false.
    // The second call ends the outermost transaction and runs it.
    Ocupacion::salirTransaccion();
    EXPECT_EQ(hecho, QStringList{QStringLiteral("sin transacción")});
    EXPECT_FALSE(Ocupacion::libre());
    Ocupacion::salirTransaccion();
    EXPECT_EQ(hecho, (QStringList{QStringLiteral("sin transacción"), QStringLiteral("después")}));
    EXPECT_TRUE(Ocupacion::libre());
}
