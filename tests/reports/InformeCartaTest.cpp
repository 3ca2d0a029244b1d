/*
 * Checks the cover letter that goes with the remittances: which documents it lists, how its totals
 * and account lines are formed and which wording each type gets. SetUp stores two remittances of
 * the session's company and one of company B99. carta() prints the letter for a list of ids
 * separated by "~", and the tests compare the text of its pages. The account in the heading comes
 * from the arguments of the call, while those on the document lines come from the database.
 */
#include "InformesFixture.h"

#include "CInformes.h"
#include "VariablesGlobales.h"

namespace {

/// The cover letter: one page per remittance.
class InformeCartaTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        cliente(QStringLiteral("C1"), QStringLiteral("FERRETERIA SOL"));
        cuenta(1, QStringLiteral("C1"), QStringLiteral("91630001121234567890"));
        // Account 2 has only 4 digits and cannot be split into entity, office and number, so
        // document 121, which uses it, prints no account.
        cuenta(2, QStringLiteral("C1"), QStringLiteral("1234"));
        remesa(12, QStringLiteral("DOCE"), QStringLiteral("ZVT"));
        // Documents 120 to 122 are in state 1 and 123 is in state 2. The letter counts and adds
        // the first three: 1.234,56 + 10,00 + 5,00 = 1.249,56, without the 999,99 of 123.
        talon(120, 12, 1, 123456, 1, QString(), QStringLiteral("8200"), QStringLiteral("2027-01-15"));
        talon(121, 12, 1, 1000, 2);
        talon(122, 12, 1, 500);
        talon(123, 12, 2, 99999, 1);
        remesa(15, QStringLiteral("QUINCE"), QStringLiteral("ZVT"));
        talon(150, 15, 1, 700, 1);
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA')"));
        remesa(16, QStringLiteral("AJENA"), QStringLiteral("ZVT"), 0, QStringLiteral("B99"));
        talon(160, 16, 1, 800, 1);
    }

    QString carta(const QString& ids, const QString& tipo = QStringLiteral("ZVT"),
                  const QString& empresa = kIdOrdenante)
    {
        return imprimir(
            [&] {
                // The call gives false or zero when it succeeds. The account goes in as four
                // pieces, in the order entity, office, check digits and number, and the process
                // date as text ready to print.
                EXPECT_FALSE(CInformes().InformeCartaRpt(ids, empresa, QStringLiteral("9163"), QStringLiteral("0001"),
                                                         QStringLiteral("12"), QStringLiteral("1234567890"),
                                                         QStringLiteral("14/12/2026"), tipo));
            },
            QStringLiteral("InformeCarta"));
    }
};

TEST_F(InformeCartaTest, UnaCartaPorRemesaConSuCuentaYSumaDeActivos)
{
    const QStringList p = paginas(carta(QStringLiteral("12~15~")));
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(titulo, QStringLiteral("Listado de envío para Ingreso de Cheques y Pagarés"));
    const QString a = plano(p[0]);
    EXPECT_TRUE(a.contains(QStringLiteral("Fecha: 12/12/2026")));
    // The office is the second piece of the account passed to the call.
    EXPECT_TRUE(a.contains(QStringLiteral("Oficina: 0001 Fecha de Proceso: 14/12/2026")));
    EXPECT_TRUE(a.contains(QStringLiteral("Nº Documentos: 3 Cuenta: 9163-0001-12-1234567890")));
    EXPECT_TRUE(a.contains(QStringLiteral("Importe Total: 1.249,56")));
    EXPECT_TRUE(a.contains(QStringLiteral("Fecha de Alta: 01/12/2026")));
    // Entity, 9 blanks, office, 10 blanks, number: the check digits never print.
    EXPECT_EQ(linea(p[0], QStringLiteral("0000120")), QStringLiteral("0000120 9163 0001 1234567890 15/01/2027 N 1.234,56"));
    EXPECT_EQ(linea(p[0], QStringLiteral("0000121")), QStringLiteral("0000121 N 10,00"));
    EXPECT_EQ(linea(p[0], QStringLiteral("0000122")), QStringLiteral("0000122 N 5,00"));
    EXPECT_FALSE(a.contains(QStringLiteral("0000123")));
    EXPECT_TRUE(a.contains(QStringLiteral("Muy Señores Nuestros:")));
    // The body writes the account with slashes between angle brackets, where the heading uses
    // dashes.
    EXPECT_TRUE(a.contains(QStringLiteral("<9163/0001/12/1234567890>")));
    EXPECT_TRUE(a.contains(kNombreOrdenante));
    EXPECT_TRUE(a.contains(QStringLiteral("p.p.")));
    EXPECT_TRUE(plano(p[1]).contains(QStringLiteral("Nº Documentos: 1")));
    EXPECT_TRUE(plano(p[1]).contains(QStringLiteral("0000150")));
}

TEST_F(InformeCartaTest, LaListaDeIdsSeLeeComoNumeros)
{
    // Outer blanks are dropped, and the final "~" closes the last id instead of opening an empty
    // one: two numbers come back, not three.
    EXPECT_EQ(CInformes::idsCarta(QStringLiteral(" 12~15~ ")), (QList<qint64>{12, 15}));
    EXPECT_EQ(CInformes::idsCarta(QStringLiteral("12~")), QList<qint64>{12});
    // Without its final "~" the last id is kept.
    EXPECT_EQ(CInformes::idsCarta(QStringLiteral("12~15")), (QList<qint64>{12, 15}));
    EXPECT_EQ(paginas(carta(QStringLiteral("12~15"))).size(), 2);
    // A piece that is not a number fails the whole call; the 12 at its start is not rescued.
    const Failure f = fallaCon([] {
        CInformes().InformeCartaRpt(QStringLiteral("12) OR (1=1~"), kIdOrdenante, {}, {}, {}, {}, {}, {});
    });
    EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    // The blanks around the source name are part of the expected value.
    EXPECT_EQ(f.source(), QStringLiteral(" CInformes.InformeCartaRpt "));
}

TEST_F(InformeCartaTest, SoloRemesasDeLaEmpresaDeLaSesion)
{
    // Id 16 belongs to B99 and is dropped without an error, so the letter for 12 still prints.
    const QString t = carta(QStringLiteral("12~16~"));
    EXPECT_EQ(paginas(t).size(), 1);
    EXPECT_FALSE(t.contains(QStringLiteral("0000160")));
    // Passing B99 as the company does not bring the document in either: the argument cannot widen
    // what the session's company allows.
    EXPECT_FALSE(carta(QStringLiteral("16~"), QStringLiteral("ZVT"), QStringLiteral("B99")).contains(
        QStringLiteral("0000160")));
}

TEST_F(InformeCartaTest, LosTextosSegunElTipo)
{
    const struct {
        const char* tipo;
        QString titulo;
        const char* linea1;
    } casos[] = {
        {"ZVT", QStringLiteral("REMESAS DE CHEQUES INFERIORES A %1 EUROS"), "Para entregar en cualquier oficina Zelvarone"},
        {"OET", QStringLiteral("REMESAS DE CHEQUES INFERIORES A %1 EUROS"), "Para entregar en cualquier oficina Zelvarone"},
        {"ZVN", QStringLiteral("REMESAS DE CHEQUES SUPERIORES A %1 EUROS"),
         "Le recordamos que los documentos de esta remesa deben ser entregados el mismo día del alta y"},
        {"OEN", QStringLiteral("REMESAS DE CHEQUES SUPERIORES A %1 EUROS"),
         "Le recordamos que los documentos de esta remesa deben ser entregados el mismo día del alta y"},
    };
    // Remittance 15 is stored as ZVT in each round, so the type passed to the call is what selects
    // the text. ZVT and OET share one wording, ZVN and OEN the other.
    for (const auto& c : casos) {
        const QString t = plano(carta(QStringLiteral("15~"), QString::fromLatin1(c.tipo)));
        EXPECT_TRUE(t.contains(c.titulo.arg(gstrImporteTruncable))) << c.tipo;
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.linea1))) << c.tipo;
    }
    const QString mayor = plano(carta(QStringLiteral("15~"), QStringLiteral("ZVN")));
    EXPECT_TRUE(mayor.contains(QStringLiteral("antes de las 17:00 en su oficina Zelvarone.")));
    EXPECT_TRUE(mayor.contains(QStringLiteral("Para entregar en oficina <0001>")));
    EXPECT_TRUE(mayor.contains(
        QStringLiteral("La autorización de esta remesa puede ser realizada por cualquier oficina Zelvarone")));
    // A type outside those four still prints a letter, but without either heading.
    const QString otro = plano(carta(QStringLiteral("15~"), QStringLiteral("SR")));
    EXPECT_FALSE(otro.contains(QStringLiteral("REMESAS DE CHEQUES")));
}

TEST_F(InformeCartaTest, CapturaInformeCarta)
{
    // Expects text from a letter of two pages; the tests above check what it says.
    EXPECT_FALSE(carta(QStringLiteral("12~15~")).isEmpty());
}

} // namespace
