/*
 * Checks the remittances-to-send report through the text of its printed PDF, both for pending
 * remittances and for those sent on a given day. SetUp creates one remittance per case: mixed
 * document states, no active documents, sent twice, unknown type, and another company's. The
 * pending tests print through pendientes(), and the by-date ones pass the day to InfRemesasEnvio
 * as dd/mm/yyyy text. Failures are caught with fallaCon, and one test saves the PDF from inside
 * the preview to inspect its bytes.
 */
#include "InformesFixture.h"

#include "CInformes.h"
#include "VariablesGlobales.h"

namespace {

/// The remittances-to-send report, read back from its PDF.
class InfRemesasEnvioTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        // The declared amount, 999999 cents, differs from the sum of the documents, so a report
        // that printed it would show 9.999,99.
        remesa(10, QStringLiteral("CHEQUES LUNES"), QStringLiteral("ZVT"), 999999);
        talon(100, 10, 1, 10050);
        talon(101, 10, 1, 123456);
        talon(102, 10, 2, 90000);
        talon(103, 10, 3, 70000);
        talon(104, 10, 4, 60000);
        remesa(11, QStringLiteral("PAGARES SIN ACTIVOS"), QStringLiteral("OET"));
        talon(110, 11, 2, 5000);
        remesa(12, QStringLiteral("ENVIADA DOS VECES"), QStringLiteral("ZVN"));
        talon(120, 12, 1, 500000);
        // Remittance 12 belongs to two sendings on different days: it must be missing from the
        // pending list and appear under both dates.
        envio(1, QStringLiteral("2026-12-01"), {12});
        envio(2, QStringLiteral("2026-12-03"), {12});
        remesa(13, QStringLiteral("TIPO RARO"), QStringLiteral("XXX"));
        talon(1000, 1, 1, 777); // the company's bag of documents (SR)
        // The second company is created first, so that remittance 20 has an owner to refer to.
        sql(QStringLiteral("INSERT INTO Ordenantes (Idordenante, Nombre) VALUES ('B99', 'OTRA')"));
        remesa(20, QStringLiteral("DE OTRA EMPRESA"), QStringLiteral("ZVT"), 0, QStringLiteral("B99"));
        talon(200, 20, 1, 4242);
    }

    // Prints the pending list. The filter text selects the mode, no date is passed, and the call
    // has to return false.
    QString pendientes()
    {
        return imprimir([] { EXPECT_FALSE(CInformes().InfRemesasEnvio(QStringLiteral("Pdte. Envío"))); },
                        QStringLiteral("InfRemesasEnvio"));
    }
};

TEST_F(InfRemesasEnvioTest, PendientesSumanYCuentanSoloLosActivosEnCentimos)
{
    const QString t = pendientes();
    EXPECT_EQ(titulo, QStringLiteral("Talvenor. Informe de Envío."));
    EXPECT_TRUE(t.contains(QStringLiteral("Talvenor. Informe de Envío.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Fecha: 12/12/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Pendiente de envío")));
    // These labels come from char literals with accents, so they are decoded as UTF-8 before the
    // search.
    for (const char* c : {"Tipo", "Remesa", "Importe (Euros)", "Núm. Doc"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(c))) << c;
    // 100,50 + 1.234,56 of state 1; states 2, 3 and 4 count neither way;
    // the declared amount is not printed.
    EXPECT_EQ(linea(t, QStringLiteral("CHEQUES LUNES")), gstrZelvMenor.simplified() + QStringLiteral(" CHEQUES LUNES 1.335,06 2"));
    EXPECT_FALSE(t.contains(QStringLiteral("9.999,99")));
    EXPECT_EQ(linea(t, QStringLiteral("PAGARES SIN ACTIVOS")),
              gstrOtrasEntMenor.simplified() + QStringLiteral(" PAGARES SIN ACTIVOS 0,00 0"));
    // A type none of the four prints an empty label.
    EXPECT_EQ(linea(t, QStringLiteral("TIPO RARO")), QStringLiteral("TIPO RARO 0,00 0"));
    EXPECT_FALSE(t.contains(QStringLiteral("ENVIADA DOS VECES")));
    EXPECT_FALSE(t.contains(QStringLiteral("DOCUMENTOS")));
    EXPECT_FALSE(t.contains(QStringLiteral("DE OTRA EMPRESA")));
    EXPECT_TRUE(plano(t).contains(QStringLiteral("Página 1 de 1")));
}

// Document 120 has 500000 cents, hence 5.000,00 and a count of 1 on either day. The remittance is
// not split between its two sendings or counted double.
TEST_F(InfRemesasEnvioTest, PorFechaListaLasRemesasDeCadaDiaDeEnvio)
{
    for (const QString& dia : {QStringLiteral("01/12/2026"), QStringLiteral("03/12/2026")}) {
        const QString t = imprimir([&] { CInformes().InfRemesasEnvio(QStringLiteral("Por fecha"), dia); });
        EXPECT_TRUE(t.contains(QStringLiteral("Por fecha de Envío")));
        EXPECT_FALSE(t.contains(QStringLiteral("Pendiente de envío")));
        EXPECT_EQ(linea(t, QStringLiteral("ENVIADA DOS VECES")),
                  gstrZelvMayor.simplified() + QStringLiteral(" ENVIADA DOS VECES 5.000,00 1"));
        EXPECT_FALSE(t.contains(QStringLiteral("CHEQUES LUNES")));
    }
    // Nothing was sent on the 2nd, yet the report still prints one numbered page instead of
    // failing or coming out empty.
    const QString nada = imprimir([] { CInformes().InfRemesasEnvio(QStringLiteral("Por fecha"), "02/12/2026"); });
    EXPECT_FALSE(nada.contains(QStringLiteral("ENVIADA")));
    EXPECT_TRUE(plano(nada).contains(QStringLiteral("Página 1 de 1")));
}

// Rows are grouped by remittance, not by description. The documents give 100 cents and 200 + 300 =
// 500 cents, so 1,00 with 1 and 5,00 with 2; a merged row would read 6,00 and 3.
TEST_F(InfRemesasEnvioTest, DosRemesasConUnaDescripcionSonDosLineas)
{
    remesa(30, QStringLiteral("REPETIDA"), QStringLiteral("OEN"));
    talon(300, 30, 1, 100);
    remesa(31, QStringLiteral("REPETIDA"), QStringLiteral("OEN"));
    talon(310, 31, 1, 200);
    talon(311, 31, 1, 300);
    const QStringList lineas = pendientes().split(QLatin1Char('\n')).filter(QStringLiteral("REPETIDA"));
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].simplified().endsWith(QStringLiteral("REPETIDA 1,00 1")));
    EXPECT_TRUE(lineas[1].simplified().endsWith(QStringLiteral("REPETIDA 5,00 2")));
}

TEST_F(InfRemesasEnvioTest, MuchasRemesasNumeranLasPaginasNDeM)
{
    // Ids 40 to 99 do not clash with those of SetUp. The number is padded to three digits, so text
    // order equals creation order: LOTE 000 belongs on the first page and LOTE 059 on the last.
    // The remittances have no documents and are still listed.
    for (int i = 0; i < 60; ++i)
        remesa(40 + i, QStringLiteral("LOTE %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("OET"));
    const QStringList p = paginas(pendientes());
    ASSERT_GE(p.size(), 3);
    for (int i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(plano(p[i]).contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(p.size()))) << i;
        EXPECT_TRUE(p[i].contains(QStringLiteral("Talvenor. Informe de Envío."))) << i;
    }
    EXPECT_TRUE(p.first().contains(QStringLiteral("LOTE 000")));
    EXPECT_TRUE(p.last().contains(QStringLiteral("LOTE 059")));
}

// The heading and rows of the first call must not leak into the second, even though the two use
// different modes.
TEST_F(InfRemesasEnvioTest, DosLlamadasSonDosInformesIndependientes)
{
    const QString primero = imprimir([] { CInformes().InfRemesasEnvio(QStringLiteral("Por fecha"), "01/12/2026"); });
    const QString segundo = pendientes();
    EXPECT_TRUE(primero.contains(QStringLiteral("Por fecha de Envío")));
    EXPECT_FALSE(segundo.contains(QStringLiteral("Por fecha de Envío")));
    EXPECT_FALSE(segundo.contains(QStringLiteral("ENVIADA DOS VECES")));
}

// Both failures must carry the report's name as their source, whether they come from reading the
// date or from the query. The date case runs while the tables are intact, so its TypeMismatch can
// only come from the date.
TEST_F(InfRemesasEnvioTest, UnFalloLlegaConSuFuenteYNoAbreVistaPrevia)
{
    // An impossible date is refused, not rolled over.
    const Failure f = fallaCon([] { CInformes().InfRemesasEnvio(QStringLiteral("Por fecha"), "31/02/2026"); });
    EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(f.source(), QStringLiteral(" CInformes.InfRemesasEnvio "));
    EXPECT_EQ(Ventanas::pendientes(), 0);

    sql(QStringLiteral("DROP TABLE Remesas_Historico"));
    const Failure g = fallaCon([] { CInformes().InfRemesasEnvio(QStringLiteral("Pdte. Envío")); });
    EXPECT_EQ(g.source(), QStringLiteral(" CInformes.InfRemesasEnvio "));
}

TEST_F(InfRemesasEnvioTest, ElPdfNoLlevaLaClaveDeLaBaseDeDatos)
{
    QByteArray bytes;
    // The handler runs while the preview is open, the moment when the report can be saved. It
    // fills bytes by reference, and the cast throws if the dialog is of another type.
    Ventanas::alAbrir(QStringLiteral("VistaPreviaInforme"), [&](QDialog& d) {
        const QString ruta = carpeta.file(QStringLiteral("clave.pdf"));
        dynamic_cast<VistaPreviaInforme&>(d).informe().guardarPdf(ruta);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        return int(QDialog::Rejected);
    });
    CInformes().InfRemesasEnvio(QStringLiteral("Pdte. Envío"));
    ASSERT_FALSE(bytes.isEmpty());
    // An empty password is found in any byte array, so the search below means something only with
    // a real one.
    ASSERT_FALSE(gstrPasswordBD.isEmpty());
    EXPECT_FALSE(bytes.contains(gstrPasswordBD.toUtf8()));
}

TEST_F(InfRemesasEnvioTest, CapturaInformeRemesasEnvio)
{
    const QString t = pendientes();
    EXPECT_FALSE(t.isEmpty());
}

} // namespace
