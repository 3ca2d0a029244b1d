/*
 * Checks the search for a document already entered with the same account and number. The search
 * covers the remittances of all companies, not only the current one, and returns the remittance's
 * description together with the company that owns it. An optional third argument leaves one
 * document out.
 */
#include "CTalonesDB.h"
#include "DocumentosRemesasFixture.h"

class DocumentoExistenteTest : public DocumentosRemesasFixture {};

TEST_F(DocumentoExistenteTest, NamesTheRemittanceAndTheCompanyThatOwnsIt)
{
    const QString cta = QStringLiteral("21000418450200051332");
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("PROPIA"));
    // An empty text, not a null one: the fixture would replace a null with "REMESA 2".
    remesa(2, QStringLiteral("B02"), QStringLiteral("OET"), QString(""));
    cuenta(5, cta);
    talon(10, 2, 5, 1000, 1, QStringLiteral("1111111"));
    talon(11, 1, 5, 1000, 1, QStringLiteral("2222222"));
    talon(12, 1, 5, 1000, 3, QStringLiteral("3333333"));
    CTalonesDB db;

    DocumentoExistente d = db.GetDocumentoExistente(cta, QStringLiteral("1111111"));
    EXPECT_TRUE(d.existe); // also when the remittance has no description
    EXPECT_EQ(d.descripcion, QString(""));
    EXPECT_EQ(d.idOrdenante, QStringLiteral("B02"));
    EXPECT_EQ(d.nombreEmpresa, QStringLiteral("EMPRESA DOS"));

    // An empty id leaves no document out; passing "11" below makes document 11 stop counting as
    // its own duplicate. Document 12 is not found because of its state 3, and "2100%" fails
    // because the account must match exactly.
    d = db.GetDocumentoExistente(cta, QStringLiteral("2222222"), QStringLiteral(""));
    EXPECT_EQ(d.descripcion, QStringLiteral("PROPIA"));
    EXPECT_EQ(d.idOrdenante, QStringLiteral("A01"));
    EXPECT_FALSE(db.GetDocumentoExistente(cta, QStringLiteral("2222222"), QStringLiteral("11")).existe);
    EXPECT_FALSE(db.GetDocumentoExistente(cta, QStringLiteral("3333333")).existe);
    EXPECT_FALSE(db.GetDocumentoExistente(QStringLiteral("2100%"), QStringLiteral("1111111")).existe);
}

// Company Z99 has no row in Ordenantes. The remittance must be found all the same, with its
// company id and an empty name, so the search cannot depend on the company row.
TEST_F(DocumentoExistenteTest, TheDuplicateTextAlsoComesFromARemittanceWhoseCompanyIsGone)
{
    const QString cta = QStringLiteral("21000418450200051332");
    remesa(3, QStringLiteral("Z99"), QStringLiteral("OET"), QStringLiteral("HUERFANA"));
    cuenta(5, cta);
    talon(10, 3, 5, 1000, 1, QStringLiteral("1111111"));
    CTalonesDB db;
    EXPECT_EQ(db.strExisteDocumento(cta, QStringLiteral("1111111")), QStringLiteral("HUERFANA"));
    const DocumentoExistente d = db.GetDocumentoExistente(cta, QStringLiteral("1111111"));
    EXPECT_TRUE(d.existe);
    EXPECT_EQ(d.idOrdenante, QStringLiteral("Z99"));
    EXPECT_EQ(d.nombreEmpresa, QString(""));
}
