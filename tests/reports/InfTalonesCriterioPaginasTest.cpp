// The filtered-documents report never leaves a type's subtotal alone at
// the top of a page: the type's last documents go over with it.

#include "InformesFixture.h"

#include "CInformes.h"
#include "VariablesGlobales.h"

#include <QRegularExpression>

namespace {

class InfTalonesCriterioPaginasTest : public InformesTest {
protected:
    void SetUp() override
    {
        InformesTest::SetUp();
        setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        cliente(QStringLiteral("C1"), QStringLiteral("FERRETERIA SOL"));
        cuenta(1, QStringLiteral("C1"), QStringLiteral("91630001121234567890"));
        remesa(50, QStringLiteral("ALFA"), QStringLiteral("OET"));
        remesa(51, QStringLiteral("BETA"), QStringLiteral("ZVT"));
        talon(510, 51, 1, 700, 1);
    }
};

} // namespace

TEST_F(InfTalonesCriterioPaginasTest, ASubtotalNeverOpensAPageWithoutTheDocumentsItCloses)
{
    CriterioConsulta c;
    c.conector = CriterioConsulta::Conector::Ninguno;
    c.campo = 5; // the amount
    c.operador = QStringLiteral(">");
    c.valor = 0;
    static const QRegularExpression documento(QStringLiteral("\\b\\d{7}\\b"));
    // One more document of the first type at each turn moves its subtotal,
    // and then the last type's, down the first page and over its foot.
    int solos = 0;
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        talon(5000 + n, 50, 1, 100 * n, 1);
        if (n < 10)
            continue;
        gCriteriosConsulta = {c};
        const QString t = imprimir(
            [&] { EXPECT_FALSE(CInformes().InfTalonesCriterio(gCriteriosConsulta, QStringLiteral("Importe > 0"))); },
            QStringLiteral("InfTalonesCriterioPaginas"));
        const QStringList p = paginas(t);
        for (int i = 0; i < p.size(); ++i) {
            const QStringList lineas = plano(p[i]).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (int l = 0; l < lineas.size(); ++l) {
                if (!lineas[l].startsWith(QStringLiteral("Importe Subtotal:")))
                    continue;
                const bool tras = l > 0 && documento.match(lineas[l - 1]).hasMatch();
                EXPECT_TRUE(tras) << "page " << i + 1 << ": " << (l > 0 ? lineas[l - 1].toStdString() : std::string())
                                  << " then " << lineas[l].toStdString();
                if (!tras)
                    ++solos;
            }
        }
        EXPECT_EQ(plano(t).count(QStringLiteral("Importe Subtotal:")), 2);
        EXPECT_TRUE(plano(p.last()).contains(QStringLiteral("Importe Total:")));
    }
    EXPECT_EQ(solos, 0);
}
