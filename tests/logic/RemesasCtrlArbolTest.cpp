/*
 * Checks how the current company's remittances reach the screen: as nodes of a tree, as rows of a
 * grid and as totals written into labels. Each test stores rows through the fixture helpers, runs
 * a CRemesasCtrl on them and compares the results, order and number format included. A01 plays the
 * current company and B02 rows are there to show that nothing of another company gets in. Tables
 * are dropped only after a test's ordinary checks, because later reads of them fail.
 */
#include "CRemesasCtrl.h"
#include "RemesasCtrlFixture.h"

namespace {

using Nodo = CRemesasCtrl::NodoArbol;
using Fila = CRemesasCtrl::FilaRemesa;
using TipoNodo = CRemesasCtrl::TipoNodo;

// The stored type codes lead to these branches: OET to gstrOtrasEntMenor, OEN to
// gstrOtrasEntMayor, ZVT to gstrZelvMenor and ZVN to gstrZelvMayor. SR is the bag, listed under
// gstrAltaDocumentos.
class RemesasCtrlArbolTest : public RemesasCtrlFixture {
protected:
    // Uses a new control on each call, so two calls differ only if the data or the labels do. The
    // return code is checked with EXPECT because a gtest ASSERT cannot stand in a function that
    // returns a value.
    static std::vector<Nodo> arbol()
    {
        std::vector<Nodo> nodos;
        EXPECT_EQ(CRemesasCtrl().LoadArbolRemesas(nodos), 0);
        return nodos;
    }
    // Gives a branch key, the label between backslashes. A remittance key is the branch key
    // followed by the id.
    static QString rama(const QString& etiqueta) { return QStringLiteral("\\") + etiqueta + QStringLiteral("\\"); }
};

TEST_F(RemesasCtrlArbolTest, ACompanyWithoutRemittancesGetsTheSkeleton)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(2, QStringLiteral("B02"), QStringLiteral("ZVT"));
    const std::vector<Nodo> esperado{
        {QString(), QStringLiteral("\\ALTA DOCUMENTOS\\"), QStringLiteral("ALTA DOCUMENTOS"), 11},
        {QString(), QStringLiteral("\\HISTORICO\\"), QStringLiteral("HISTORICO"), 11},
        {QStringLiteral("\\HISTORICO\\"), rama(gstrOtrasEntMenor), gstrOtrasEntMenor, 11},
        {QStringLiteral("\\HISTORICO\\"), rama(gstrOtrasEntMayor), gstrOtrasEntMayor, 11},
        {QStringLiteral("\\HISTORICO\\"), rama(gstrZelvMenor), gstrZelvMenor, 11},
        {QStringLiteral("\\HISTORICO\\"), rama(gstrZelvMayor), gstrZelvMayor, 11},
    };
    EXPECT_EQ(arbol(), esperado);
}

TEST_F(RemesasCtrlArbolTest, RemittancesHangFromTheirBranchInDescriptionOrderShownAsStored)
{
    // Ids and descriptions run in different orders, so sorting by id would fail: Ñandú has id 3
    // but must come after both Marzo rows, which tie and come out as 4, then 6.
    remesa(5, QStringLiteral("A01"), QStringLiteral("ZVN"), QStringLiteral("O'Brien"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("OET"), QString::fromUtf8("Ñandú"));
    remesa(4, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Marzo"));
    remesa(6, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Marzo"));
    // A description equal to a branch label is still a remittance.
    remesa(7, QStringLiteral("A01"), QStringLiteral("ZVT"), gstrZelvMayor);
    remesa(8, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(9, QStringLiteral("B02"), QStringLiteral("OET"), QStringLiteral("Ajena"));

    const std::vector<Nodo> nodos = arbol();
    QStringList claves;
    QStringList textos;
    for (const Nodo& n : nodos) {
        claves << n.clave;
        textos << n.texto;
    }
    const QString oet = rama(gstrOtrasEntMenor);
    const QString zvt = rama(gstrZelvMenor);
    const QString zvn = rama(gstrZelvMayor);
    // Positions used further down: 3 to 5 are the OET remittances 4, 6 and 3, position 6 is a
    // branch with nothing under it, and 8 is remittance 7.
    EXPECT_EQ(claves, QStringList({"\\ALTA DOCUMENTOS\\", "\\HISTORICO\\", oet, oet + "4", oet + "6", oet + "3",
                                   rama(gstrOtrasEntMayor), zvt, zvt + "7", zvn, zvn + "5"}));
    EXPECT_EQ(textos[3], "Marzo");
    EXPECT_EQ(textos[5], QString::fromUtf8("Ñandú"));
    EXPECT_EQ(textos.last(), "O'Brien");
    EXPECT_EQ(nodos[8].texto, gstrZelvMayor);
    EXPECT_EQ(nodos[8].imagen, 10);
    EXPECT_EQ(nodos[8].relativo, zvt);
    // The text of this node is the ZVN label, but kind and id are taken from the key, which ends
    // in 7, so it is not mistaken for a branch.
    EXPECT_EQ(CRemesasCtrl::TipoDeNodo(nodos[8].clave), TipoNodo::Remesa);
    EXPECT_EQ(CRemesasCtrl::IdRemesaDeNodo(nodos[8].clave), 7.0);

    // Equal data gives equal keys in the same order.
    EXPECT_EQ(arbol(), nodos);
    // A new threshold renames every branch and every key under it.
    etiquetas(QStringLiteral("6.000"));
    const std::vector<Nodo> otro = arbol();
    EXPECT_EQ(otro[3].clave, QString::fromUtf8("\\OTRAS ENTIDADES <= 6.000 €\\4"));
}

// A key is judged by its form: a known label between backslashes is a root or a branch, and a
// branch key followed by a number is a remittance. The other forms tried here are Ninguno.
// IdRemesaDeNodo gives 0 for whatever is not a remittance.
TEST_F(RemesasCtrlArbolTest, NodeKindsComeFromKeys)
{
    const struct {
        const char* nombre;
        QString clave;
        TipoNodo tipo;
        double id;
    } casos[] = {
        {"bag root", QStringLiteral("\\ALTA DOCUMENTOS\\"), TipoNodo::Raiz, 0},
        {"history root", QStringLiteral("\\HISTORICO\\"), TipoNodo::Raiz, 0},
        {"branch", QStringLiteral("\\") + gstrOtrasEntMayor + QStringLiteral("\\"), TipoNodo::Rama, 0},
        {"remittance", QStringLiteral("\\") + gstrOtrasEntMayor + QStringLiteral("\\17"), TipoNodo::Remesa, 17},
        {"unknown label", QStringLiteral("\\OTRA\\"), TipoNodo::Ninguno, 0},
        {"no number after label", QStringLiteral("\\") + gstrZelvMenor + QStringLiteral("\\x"), TipoNodo::Ninguno, 0},
        {"label as text only", gstrZelvMenor, TipoNodo::Ninguno, 0},
        {"empty", QString(), TipoNodo::Ninguno, 0},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CRemesasCtrl::TipoDeNodo(c.clave), c.tipo) << c.nombre;
        EXPECT_EQ(CRemesasCtrl::IdRemesaDeNodo(c.clave), c.id) << c.nombre;
    }
}

TEST_F(RemesasCtrlArbolTest, AFailureKeepsTheNodesBuiltSoFarAndNamesTheMember)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("OET"));
    sql(QStringLiteral("DROP TABLE Remesas"));
    std::vector<Nodo> nodos;
    const Failure f = fallaCon([&] { CRemesasCtrl().LoadArbolRemesas(nodos); });
    EXPECT_EQ(f.source(), " CRemesasCtrl.LoadArbolRemesas ");
    // Two nodes are in place when the read of Remesas fails, against six in an empty tree. The
    // caller's vector is not cleared, so it can hold a partial tree after a failure.
    EXPECT_EQ(nodos.size(), 2u);
}

TEST_F(RemesasCtrlArbolTest, TheGridMarksSentAndPendingAndFiltersThePending)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("B enviada"), QStringLiteral("2026-03-01"),
           123450);
    remesa(2, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("A pendiente"));
    remesa(3, QStringLiteral("A01"), QStringLiteral("ZVT"), QStringLiteral("C dos veces"));
    remesa(4, QStringLiteral("A01"), QStringLiteral("OET"), QStringLiteral("Otra rama"));
    remesa(5, QStringLiteral("B02"), QStringLiteral("ZVT"), QStringLiteral("Ajena"));
    sql(QStringLiteral("UPDATE Remesas SET Importe = NULL WHERE IdRemesa = 2"));
    talon(10, 1);
    talon(11, 1, QVariant(), 500, 2);
    // Remittance 3 is in two sends but must give one row. Remittance 2 is in none, which makes it
    // pending.
    envio(1, {1, 3});
    envio(2, {3});

    const std::vector<Fila> todas = CRemesasCtrl().LoadSprRemesas(gstrZelvMenor, false);
    // Rows come in description order, with picture 1 for sent and 2 for pending. The amount is the
    // remittance's own, 123450 cents shown as 1.234,50, and a Null one shows as 0,00. Both
    // documents of remittance 1 are counted, although one is in state 2.
    const std::vector<Fila> esperado{
        {2, QStringLiteral("A pendiente"), QStringLiteral("0,00"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2")},
        {1, QStringLiteral("B enviada"), QStringLiteral("1.234,50"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")},
        {1, QStringLiteral("C dos veces"), QStringLiteral("0,00"), QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("1")},
    };
    EXPECT_EQ(todas, esperado);
    // The type code lists the same remittances as its label.
    EXPECT_EQ(CRemesasCtrl().LoadSprRemesas(QStringLiteral("ZVT"), false), esperado);

    const std::vector<Fila> pendientes = CRemesasCtrl().LoadSprRemesas(gstrZelvMenor, true);
    ASSERT_EQ(pendientes.size(), 1u);
    EXPECT_EQ(pendientes[0].imagen, 2);
    EXPECT_EQ(pendientes[0].Enviada, "");

    // The link row is enough to make remittance 2 sent, which leaves the filtered list empty.
    sql(QStringLiteral("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (2, 2)"));
    EXPECT_TRUE(CRemesasCtrl().LoadSprRemesas(gstrZelvMenor, true).empty());
    EXPECT_TRUE(CRemesasCtrl().LoadSprRemesas(gstrOtrasEntMayor, false).empty());
}

TEST_F(RemesasCtrlArbolTest, TheBagListHasNoPicturesAndDescriptionsShowAsTyped)
{
    remesa(1, QStringLiteral("A01"), QStringLiteral("SR"), QStringLiteral("DOCUMENTOS"));
    remesa(2, QStringLiteral("A01"), QStringLiteral("OEN"), QStringLiteral("D'Arcy ''dos''"));
    sql(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, IdTipo) VALUES (3, 'A01', 'OEN')"));
    talon(10, 1);
    envio(1, {1});

    const std::vector<Fila> bolsa = CRemesasCtrl().LoadSprRemesas(gstrAltaDocumentos, false);
    ASSERT_EQ(bolsa.size(), 1u);
    // The bag is in a send as well, yet its row has neither a picture nor a mark in Enviada.
    EXPECT_EQ(bolsa[0].imagen, 0);
    EXPECT_EQ(bolsa[0].Enviada, "");
    EXPECT_EQ(bolsa[0].NumTalones, "1");

    const std::vector<Fila> oen = CRemesasCtrl().LoadSprRemesas(gstrOtrasEntMayor, false);
    ASSERT_EQ(oen.size(), 2u);
    EXPECT_EQ(oen[0].Descripcion, "");
    EXPECT_EQ(oen[1].Descripcion, "D'Arcy ''dos''");

    sql(QStringLiteral("DROP TABLE Talones"));
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().LoadSprRemesas(gstrOtrasEntMayor, false); }).source(),
              "CRemesasCtrl.LoadSprRemesas");
}

TEST_F(RemesasCtrlArbolTest, TotalsByState)
{
    remesa(1);
    remesa(2);
    remesa(3, QStringLiteral("B02"));
    // In state 1 there are 100000 + 23450 = 123450 cents, and states 2, 3 and 4 add 1 + 2 + 3,
    // which makes 123456. Every document outside state 1 counts as deactivated: 5 - 2 = 3.
    talon(10, 1, QVariant(), 100000, 1);
    talon(11, 1, QVariant(), 23450, 1);
    talon(12, 1, QVariant(), 1, 2);
    talon(13, 1, QVariant(), 2, 3);
    talon(14, 1, QVariant(), 3, 4);
    talon(15, 3, QVariant(), 999, 1);
    auto w = ventanaTotales();
    const struct {
        const char* nombre;
        double remesa;
        QStringList esperado; // Nº, importe, activos, importe activos, desactivados
    } casos[] = {
        {"every state", 1, {"5", "1.234,56", "2", "1.234,50", "3"}},
        {"no documents", 2, {"0", "0,00", "0", "0,00", "0"}},
        {"another company's", 3, {"0", "0,00", "0", "0,00", "0"}},
        {"no such remittance", 99, {"0", "0,00", "0", "0,00", "0"}},
    };
    // Same order as the values in esperado, since the two lists are compared by position.
    const char* const etiquetas[] = {"lblNumTalones", "lblImporteTotal", "lblTotalAct", "lblimporteTotalActivadas",
                                     "lblTotalDesac"};
    const auto leer = [&] {
        QStringList leido;
        for (const char* l : etiquetas)
            leido << texto(w.get(), QString::fromLatin1(l));
        return leido;
    };
    // Marks the labels so that values from an earlier call cannot pass for new ones: a label left
    // unwritten stays at ? and fails the comparison.
    const auto borrar = [&] {
        for (const char* l : etiquetas)
            hijo<QLabel>(w.get(), QString::fromLatin1(l))->setText(QStringLiteral("?"));
    };
    for (const auto& c : casos) {
        CRemesasCtrl ctrl;
        // These two calls cannot be swapped: the deactivated count would then be worked out from
        // whatever lblNumTalones held before.
        ctrl.GetTotalesRemesa(w.get(), c.remesa);
        ctrl.GetActivos(w.get(), c.remesa);
        EXPECT_EQ(leer(), c.esperado) << c.nombre;
        // One read of the documents writes the same band.
        borrar();
        ctrl.GetTotalesYActivos(w.get(), c.remesa);
        EXPECT_EQ(leer(), c.esperado) << c.nombre << " (one read)";
    }
    // GetActivos reads the count left by GetTotalesRemesa.
    hijo<QLabel>(w.get(), QStringLiteral("lblNumTalones"))->setText(QStringLiteral("7"));
    // The 7 on the label less 2 active documents gives 5, although the tables would give 3.
    CRemesasCtrl().GetActivos(w.get(), 1);
    EXPECT_EQ(texto(w.get(), QStringLiteral("lblTotalDesac")), "5");
    // Without a company nothing is the company's.
    gstrIdOrdenante.clear();
    borrar();
    CRemesasCtrl().GetTotalesYActivos(w.get(), 1);
    EXPECT_EQ(leer(), QStringList({"0", "0,00", "0", "0,00", "0"}));

    QWidget vacia;
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().GetTotalesRemesa(&vacia, 1); }).source(), "CRemesasCtrl.GetTotalesRemesa");
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().GetActivos(&vacia, 1); }).source(), "CRemesasCtrl.GetActivos");
    EXPECT_EQ(fallaCon([&] { CRemesasCtrl().GetTotalesYActivos(&vacia, 1); }).source(),
              "CRemesasCtrl.GetTotalesYActivos");
}

TEST_F(RemesasCtrlArbolTest, ActiveCountForExportAndDescriptionChangesStayInTheCompany)
{
    remesa(1);
    remesa(2, QStringLiteral("B02"));
    talon(10, 1);
    talon(11, 1, QVariant(), 5, 3);
    talon(12, 2);
    CRemesasCtrl ctrl;
    // Document 11 is in state 3 and is left out, so the answer is 1. Remittance 2 has a document
    // but belongs to B02, which gives 0.
    EXPECT_EQ(ctrl.GetNumActivosExport(1, QStringLiteral("16/03/2026")), 1);
    EXPECT_EQ(ctrl.GetNumActivosExport(2), 0);

    EXPECT_TRUE(ctrl.SaveDescRemesa(QStringLiteral("Pago de O'Brien"), 1));
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 1")).toString(),
              "Pago de O'Brien");
    EXPECT_EQ(ctrl.LoadSprRemesas(gstrZelvMenor, false)[0].Descripcion, "Pago de O'Brien");
    // For another company's remittance the save returns false without raising a failure, and the
    // stored text stays as it was.
    EXPECT_FALSE(ctrl.SaveDescRemesa(QStringLiteral("Robada"), 2));
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM Remesas WHERE IdRemesa = 2")).toString(), "REMESA 2");

    sql(QStringLiteral("DROP TABLE Talones"));
    EXPECT_EQ(fallaCon([&] { ctrl.GetNumActivosExport(1); }).source(), "CRemesasCtrl.GetNumActivosExport");
    sql(QStringLiteral("DROP TABLE Remesas"));
    EXPECT_EQ(fallaCon([&] { ctrl.SaveDescRemesa(QStringLiteral("x"), 1); }).source(), "SaveDescRemesa");
}

} // namespace
