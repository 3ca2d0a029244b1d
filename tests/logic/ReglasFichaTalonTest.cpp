/*
 * Checks the decisions behind a document form without opening one, and the removal of scan files
 * from a folder. The rule tests pass plain text to the functions of ReglasFichaTalon and compare
 * what comes back, mostly through tables with one row per situation. The scan tests work on real
 * files instead: they fill a temporary folder, call ImagenesDocumento and compare both the
 * returned names and what is left. Check digits and IBANs are computed with the Globals helpers,
 * so the expectations follow those helpers rather than fixed numbers.
 */
#include "DigitosControl.h"
#include "ImagenesDocumento.h"
#include "ReglasFichaTalon.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

using ReglasFichaTalon::Entidad;

class ReglasFichaTalonTest : public ZviTest {};

TEST_F(ReglasFichaTalonTest, EntityRuleByRemittanceType)
{
    struct Caso {
        const char* nombre;
        const char* tipo;
        QString texto;
        bool cargando;
        Entidad regla;
    };
    // The own bank 9163 is refused in OET and OEN, another bank in ZVN and ZVT, and loading turns
    // both refusals into Nada. Text of fewer than four characters gives SinNombre whatever the
    // type: 004 in OET is not yet a bank, so it is neither named nor refused.
    const Caso casos[] = {
        {"own bank in OET refused", "OET", QStringLiteral("9163"), false, Entidad::RechazoOtrasEntidades},
        {"own bank in OEN refused", "OEN", QStringLiteral("9163"), false, Entidad::RechazoOtrasEntidades},
        {"own bank in OET while loading", "OET", QStringLiteral("9163"), true, Entidad::Nada},
        {"other bank in OEN named", "OEN", QStringLiteral("0049"), false, Entidad::NombreBanco},
        {"other bank in ZVN refused", "ZVN", QStringLiteral("0049"), false, Entidad::RechazoZelvarone},
        {"other bank in ZVT while loading", "ZVT", QStringLiteral("0049"), true, Entidad::Nada},
        {"own bank in ZVT locks", "ZVT", QStringLiteral("9163"), false, Entidad::NombreBancoYBloquear},
        {"own bank in the bag", "SR", QStringLiteral("9163"), false, Entidad::NombreBanco},
        {"three characters", "ZVN", QStringLiteral("916"), false, Entidad::SinNombre},
        {"three characters in OET", "OET", QStringLiteral("004"), false, Entidad::SinNombre},
        {"empty", "SR", QString(), false, Entidad::SinNombre},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ReglasFichaTalon::reglaEntidad(QString::fromLatin1(c.tipo), c.texto, c.cargando), c.regla);
    }
    // Each refusal maps to its own number, and a rule that refuses nothing maps to 0.
    EXPECT_EQ(ReglasFichaTalon::textoRechazo(Entidad::RechazoOtrasEntidades), 11339);
    EXPECT_EQ(ReglasFichaTalon::textoRechazo(Entidad::RechazoZelvarone), 11338);
    EXPECT_EQ(ReglasFichaTalon::textoRechazo(Entidad::NombreBanco), 0);
}

TEST_F(ReglasFichaTalonTest, CompleteAccountAndIbanGroups)
{
    // Bank and branch go in as one block of eight digits and the account as ten, the split the
    // helper takes for its two check digits.
    const QString dc = Globals::strDigitosControl(QStringLiteral("00491500"), QStringLiteral("1234567890"));
    EXPECT_TRUE(ReglasFichaTalon::blnCuentaCompleta(QStringLiteral("0049"), QStringLiteral("1500"), dc,
                                                    QStringLiteral("1234567890")));
    // The wrong pair is picked to differ from the computed one: 01 if that happens to be 00,
    // otherwise 00. A fixed wrong value could turn out to be the right one.
    const QString malo = dc == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00");
    EXPECT_FALSE(ReglasFichaTalon::blnCuentaCompleta(QStringLiteral("0049"), QStringLiteral("1500"), malo,
                                                     QStringLiteral("1234567890")));
    // A branch of three digits makes the account incomplete even though the other three parts are
    // full.
    EXPECT_FALSE(ReglasFichaTalon::blnCuentaCompleta(QStringLiteral("0049"), QStringLiteral("150"), dc,
                                                     QStringLiteral("1234567890")));

    // Letters stand in for digits to show where each part lands. Joined they give
    // EEEEOOOODDN1N2N3N4N5, cut every four characters, so the third group mixes the check digits
    // with the start of the account: DDN1.
    const auto l = ReglasFichaTalon::lineasIBAN(QStringLiteral("EEEE"), QStringLiteral("OOOO"), QStringLiteral("DD"),
                                                QStringLiteral("N1N2N3N4N5"));
    EXPECT_EQ(l.grupo[0], QStringLiteral("EEEE"));
    EXPECT_EQ(l.grupo[1], QStringLiteral("OOOO"));
    EXPECT_EQ(l.grupo[2], QStringLiteral("DDN1"));
    EXPECT_EQ(l.grupo[3], QStringLiteral("N2N3"));
    EXPECT_EQ(l.grupo[4], QStringLiteral("N4N5"));
    // With a complete account the IBAN is calculated as well, over the twenty digits in the order
    // bank, branch, check digits, account.
    const auto c = ReglasFichaTalon::lineasIBAN(QStringLiteral("0049"), QStringLiteral("1500"), dc,
                                                QStringLiteral("1234567890"));
    EXPECT_TRUE(c.ibanCalculado);
    EXPECT_EQ(c.iban, Globals::strDigitosIBAN(QStringLiteral("00491500") + dc + QStringLiteral("1234567890")));
    EXPECT_TRUE(c.iban.startsWith(QLatin1String("ES")));
    // With the bank alone no IBAN is calculated, and a group that has no characters comes back
    // empty.
    const auto corta = ReglasFichaTalon::lineasIBAN(QStringLiteral("0049"), QString(), QString(), QString());
    EXPECT_FALSE(corta.ibanCalculado);
    EXPECT_EQ(corta.grupo[3], QString());
}

TEST_F(ReglasFichaTalonTest, PresetAndKindMatch)
{
    // A box holding only a space counts as blank, so OEN is still at its preset, which is four
    // blank boxes. One filled box, as in the next check, ends that.
    EXPECT_TRUE(ReglasFichaTalon::blnCuentaEnPreset(QStringLiteral("OEN"), QString(), QStringLiteral(" "), QString(),
                                                    QString()));
    EXPECT_FALSE(ReglasFichaTalon::blnCuentaEnPreset(QStringLiteral("OEN"), QStringLiteral("0049"), QString(), QString(),
                                                     QString()));
    // For ZVT the preset is the own bank in the first box and nothing in the others.
    EXPECT_TRUE(ReglasFichaTalon::blnCuentaEnPreset(QStringLiteral("ZVT"), QStringLiteral("9163"), QString(), QString(),
                                                    QString()));
    EXPECT_FALSE(ReglasFichaTalon::blnCuentaEnPreset(QStringLiteral("SR"), QString(), QString(), QString(), QString()))
        << "the bag is never at its preset";
    // In the matching pairs the kind is the first two letters of the type, ZV for ZVN and OE for
    // OET; SR does not belong to OE.
    EXPECT_TRUE(ReglasFichaTalon::blnTipoCoincide(QStringLiteral("ZVN"), QStringLiteral("ZV")));
    EXPECT_TRUE(ReglasFichaTalon::blnTipoCoincide(QStringLiteral("OET"), QStringLiteral("OE")));
    EXPECT_FALSE(ReglasFichaTalon::blnTipoCoincide(QStringLiteral("OET"), QStringLiteral("ZV")));
    EXPECT_FALSE(ReglasFichaTalon::blnTipoCoincide(QStringLiteral("SR"), QStringLiteral("OE")));
}

TEST_F(ReglasFichaTalonTest, AcceptTableOfTheCustomerChoice)
{
    // The chosen account is one text with its parts separated by middle dots, and the four digits
    // before the first dot tell the own bank from another.
    const QString propia = QStringLiteral("9163·0001·00·0000000001");
    const QString ajena = QStringLiteral("0049·1500·00·1234567890");
    // One row describes a choice and both of its outcomes: no is the action if the user declines
    // to take the account, si the action if they accept or are not asked.
    struct Caso {
        const char* nombre;
        bool solo;
        QString elegida;
        const char* tipo;
        QStringList cajas;
        bool preguntar;
        ReglasFichaTalon::AccionCliente no;
        ReglasFichaTalon::AccionCliente si;
    };
    using A = ReglasFichaTalon::AccionCliente;
    const QStringList vacias{QString(), QString(), QString(), QString()};
    const QStringList llenas{QStringLiteral("0049"), QStringLiteral("1500"), QStringLiteral("00"), QStringLiteral("1")};
    const QStringList preset{QStringLiteral("9163"), QString(), QString(), QString()};
    // The question is put only when the boxes hold more than the preset of the type and the choice
    // is not limited to the customer. Take OET with full boxes and an own-bank account: it asks,
    // no leaves rechazo at 0, and yes gives 11358 with every flag off. ZVT holding just 9163 is at
    // its preset, so nothing is asked.
    const Caso casos[] = {
        {"customer only, chosen", true, ajena, "OEN", llenas, false, A{}, A{0, false, false, true}},
        {"customer only, none", true, QString(), "ZVT", llenas, false, A{}, A{0, false, true, false}},
        {"no account, boxes full", false, QString(), "ZVN", llenas, true, A{0, false, true, false},
         A{0, true, true, false}},
        {"no account, boxes blank", false, QString(), "OEN", vacias, false, A{0, false, true, false},
         A{0, true, true, false}},
        {"OET own bank chosen", false, propia, "OET", llenas, true, A{0, false, false, true}, A{11358, false, false, false}},
        {"OET other bank chosen", false, ajena, "OET", llenas, true, A{0, false, false, true}, A{0, true, false, true}},
        {"OEN blank boxes take it", false, ajena, "OEN", vacias, false, A{0, false, false, true}, A{0, true, false, true}},
        {"ZVN other bank chosen", false, ajena, "ZVN", llenas, true, A{0, false, false, true}, A{11359, false, false, false}},
        {"ZVT preset is not asked", false, propia, "ZVT", preset, false, A{0, false, false, true}, A{0, true, false, true}},
        {"SR asks with boxes", false, propia, "SR", llenas, true, A{0, false, false, true}, A{0, true, false, true}},
    };
    // The comparison names each field, so a field added to AccionCliente has to be added here too,
    // or a difference in it would pass unnoticed.
    const auto igual = [](const A& a, const A& b) {
        return a.rechazo == b.rechazo && a.conCuenta == b.conCuenta && a.desbloquearEntidad == b.desbloquearEntidad
               && a.focoImporte == b.focoImporte;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto d = ReglasFichaTalon::aceptarCliente(c.solo, c.elegida, QString::fromLatin1(c.tipo), c.cajas[0],
                                                        c.cajas[1], c.cajas[2], c.cajas[3]);
        EXPECT_EQ(d.preguntar, c.preguntar);
        // The answer no can be given only if the question is put, so siNo is compared for those
        // rows alone; siSi below is compared for each row.
        if (c.preguntar) {
            EXPECT_TRUE(igual(d.siNo, c.no));
        }
        EXPECT_TRUE(igual(d.siSi, c.si));
    }
}

TEST_F(ReglasFichaTalonTest, ReferencesAreSummedInCents)
{
    // The total is checked in whole cents, 10 + 20 = 30, because the same sum in binary floating
    // point does not come out exactly.
    EXPECT_EQ(ReglasFichaTalon::totalReferencias({QStringLiteral("0,10"), QStringLiteral("0,20")}).centimos(), 30)
        << "0,10 + 0,20 is exactly 0,30";
    // The point is read as a thousands separator, and empty or blank lines add nothing, so the
    // total is that of the first line.
    EXPECT_EQ(ReglasFichaTalon::totalReferencias({QStringLiteral("1.234,50"), QString(), QStringLiteral("  ")}).centimos(),
              123450);
    EXPECT_EQ(ReglasFichaTalon::totalReferencias({}).centimos(), 0);
    // 999999999999 cents plus 1 need a 64-bit total; a 32-bit one would overflow.
    EXPECT_EQ(ReglasFichaTalon::totalReferencias({QStringLiteral("9999999999,99"), QStringLiteral("0,01")}).centimos(),
              1000000000000)
        << "ten integer digits on two lines";
}

TEST_F(ReglasFichaTalonTest, FullReferenceAmountBox)
{
    const QString coma = QStringLiteral(",");
    // Without a separator the box is full at ten digits, so nine still leave room.
    EXPECT_TRUE(ReglasFichaTalon::blnImporteReferenciaLleno(QStringLiteral("1234567890"), coma));
    EXPECT_FALSE(ReglasFichaTalon::blnImporteReferenciaLleno(QStringLiteral("123456789"), coma));
    EXPECT_TRUE(ReglasFichaTalon::blnImporteReferenciaLleno(QStringLiteral("123456789,"), coma))
        << "the separator at position 10";
    // Two decimals fill the box however short the whole part is: 12,34 is full with five
    // characters, 12,3 is not.
    EXPECT_TRUE(ReglasFichaTalon::blnImporteReferenciaLleno(QStringLiteral("12,34"), coma));
    EXPECT_FALSE(ReglasFichaTalon::blnImporteReferenciaLleno(QStringLiteral("12,3"), coma));
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder.
class EscaneosTest : public ZviTest {
protected:
    void crear(const QString& nombre) { carpeta.write(nombre, "x"); }
    QStringList quedan() const
    {
        // Sorting by name makes the list comparable, whatever order the file system returns.
        return QDir(carpeta.path()).entryList(QDir::Files, QDir::Name);
    }
    TempFolder carpeta;
};

TEST_F(EscaneosTest, AReadsScansGoWithTheBacksExtensionAndASecondFront)
{
    // The key 00491234567 must take two fronts and the back, whose lower-case name shows that case
    // is ignored. The name with an extra X and the two files of the next number must stay, so the
    // key has to match the whole name after the prefix.
    for (const char* n : {"ANV00491234567.TIF", "rev00491234567.tif", "ANV00491234567.JPG", "ANV00491234568.TIF",
                          "REV00491234568.TIF", "ANV00491234567X.TIF"})
        crear(QString::fromLatin1(n));
    const QStringList borrados =
        ImagenesDocumento::BorrarEscaneosLectura(carpeta.path(), QStringLiteral("00491234567"));
    EXPECT_EQ(borrados.size(), 3);
    EXPECT_EQ(quedan(), (QStringList{QStringLiteral("ANV00491234567X.TIF"), QStringLiteral("ANV00491234568.TIF"),
                                     QStringLiteral("REV00491234568.TIF")}))
        << "only the read's own files";
}

TEST_F(EscaneosTest, NothingGoesWithoutABackScanOrWithAKeyThatIsNoScanKey)
{
    // A front without its back is left alone, even though the key is well formed.
    crear(QStringLiteral("ANV00491234567.TIF"));
    EXPECT_TRUE(ImagenesDocumento::BorrarEscaneosLectura(carpeta.path(), QStringLiteral("00491234567")).isEmpty());
    // This file gives the key * a back that exists by name, so only a check of the key itself
    // keeps the asterisk from acting as a wildcard on the front. The next key tries to leave the
    // folder and must also find nothing.
    crear(QStringLiteral("REV*.TIF"));
    EXPECT_TRUE(ImagenesDocumento::BorrarEscaneosLectura(carpeta.path(), QStringLiteral("*")).isEmpty());
    EXPECT_TRUE(ImagenesDocumento::BorrarEscaneosLectura(carpeta.path(), QStringLiteral("../0049123456")).isEmpty());
    EXPECT_EQ(quedan().size(), 2);
}

TEST_F(EscaneosTest, OnlyTheFailedReadsOwnErrorScans)
{
    // The number is compared whole: 13 and 31 both contain a 3 but belong to other reads.
    for (const char* n : {"ERRANV3.TIF", "ERRREV3.tif", "ERRANV3.JPG", "ERRANV13.TIF", "ERRREV31.TIF"})
        crear(QString::fromLatin1(n));
    EXPECT_EQ(ImagenesDocumento::BorrarEscaneosError(carpeta.path(), 3).size(), 3);
    EXPECT_EQ(quedan(), (QStringList{QStringLiteral("ERRANV13.TIF"), QStringLiteral("ERRREV31.TIF")}));
    // Zero is no read number and removes nothing.
    EXPECT_TRUE(ImagenesDocumento::BorrarEscaneosError(carpeta.path(), 0).isEmpty());
}

} // namespace
