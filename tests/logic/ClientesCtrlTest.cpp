/*
 * Exercises CClientesCtrl, which reads, saves and deletes customers, their accounts and the
 * documents (Talones) attached to those accounts. A typical test inserts rows through the helpers
 * of LogicaFixture, calls the controller, and then reads a returned list, the edit boxes of a
 * window, a grid or the row counts of the tables. The customer and holder grids are compared with
 * the lists the controller returns for the same arguments, so the detailed expectations sit in the
 * list tests. The tests that delete documents first set the global gstrIdOrdenante to the company
 * they act for.
 */
#include "CClientesCtrl.h"
#include "LogicaFixture.h"
#include "fpSpread.h"

#include <QLineEdit>

#include <functional>

namespace {

// Both accounts have 20 digits, which the boxes split 4-4-2-10: kA is 2100, 0418, 45 and
// 0200051332.
const QString kA = QStringLiteral("21000418450200051332");
const QString kB = QStringLiteral("91630001230000000001");

/// A customer window with the six customer boxes and the four account boxes.
struct VentanaCliente {
    // Must stay the first member: the initializers below run in declaration order and call agregar
    // on it.
    VentanaPrueba w;
    QLineEdit* clave = w.agregar<QLineEdit>("txtClaveCli");
    QLineEdit* nombre = w.agregar<QLineEdit>("txtNombreCli");
    QLineEdit* referencia = w.agregar<QLineEdit>("txtReferenciaCli");
    QLineEdit* telefono = w.agregar<QLineEdit>("txtTelefonoCli");
    QLineEdit* movil = w.agregar<QLineEdit>("txtMovilCli");
    QLineEdit* email = w.agregar<QLineEdit>("txtEmailCli");
    QLineEdit* entidad = w.agregar<QLineEdit>("txtEntidad");
    QLineEdit* oficina = w.agregar<QLineEdit>("txtOficina");
    QLineEdit* dc = w.agregar<QLineEdit>("txtDC");
    QLineEdit* numero = w.agregar<QLineEdit>("txtNumCuenta");

    // The order is the one the expected lists of the customer box test are written in: key, name,
    // reference, telephone, mobile, email.
    QStringList cajas() const
    {
        return {clave->text(), nombre->text(), referencia->text(), telefono->text(), movil->text(), email->text()};
    }
    // Joined without separators so that the result compares directly with kA or kB. A digit in the
    // wrong box would not show here.
    QString cuenta() const { return entidad->text() + oficina->text() + dc->text() + numero->text(); }
    // Spreads an account over the four boxes as a user would type it. The last box takes
    // everything from position 10 on, so an empty text empties all four.
    void teclear(const QString& c)
    {
        entidad->setText(c.mid(0, 4));
        oficina->setText(c.mid(4, 4));
        dc->setText(c.mid(8, 2));
        numero->setText(c.mid(10));
    }
};

/// Columns 1 to 3 of every row of the grid, as "1|2|3".
QStringList filasDe(const fpSpread& grid)
{
    QStringList r;
    // Rows and columns of the grid count from 1, hence the inclusive upper bound.
    for (int n = 1; n <= grid.MaxRows(); ++n)
        r << grid.GetText(1, n) + QLatin1Char('|') + grid.GetText(2, n) + QLatin1Char('|') + grid.GetText(3, n);
    return r;
}

// Gives the same "code|name|reference" text as the grid version, so a filled grid and the list
// behind it can be compared in one expectation.
QStringList filasDe(const QList<CClientesCtrl::FilaCliente>& filas)
{
    QStringList r;
    for (const auto& f : filas)
        r << f.codigo + QLatin1Char('|') + f.nombre + QLatin1Char('|') + f.referencia;
    return r;
}

/// A grid of four columns holding rows of an earlier fill.
void gridUsado(fpSpread& grid)
{
    // Five old rows are more than any refill here produces, so leftovers show up in MaxRows or in
    // the text. The fourth column lies outside the three that filasDe reads.
    grid.setMaxCols(4);
    grid.setMaxRows(5);
    for (int n = 1; n <= 5; ++n)
        grid.SetText(1, n, QStringLiteral("viejo"));
}

} // namespace

class ClientesCtrl : public LogicaFixture {
protected:
    // The name is stored with blanks around it and the reference as Null, to show what the boxes
    // do with each. An invalid QVariant as telephone or mobile is bound as Null.
    static void clienteCompleto(const QString& codigo, const QVariant& telefono, const QVariant& movil)
    {
        sql(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre, Referencia, Telefono, Movil, Email) "
                           "VALUES (?, ' Nombre ', NULL, ?, ?, 'c@d.es')"),
            {codigo, telefono, movil});
    }
    // GoogleTest builds a new fixture object for each test, so no controller state passes from one
    // test to the next.
    CClientesCtrl ctrl;
};

TEST_F(ClientesCtrl, CustomerAndAccountLists)
{
    cliente(QStringLiteral("C2"), QStringLiteral("Zapata"));
    cliente(QStringLiteral("C1"), QStringLiteral("Álvarez"));
    cliente(QStringLiteral("C3"));
    // Asks for name order. The expected order is C3 (Null), C1 (Álvarez), C2 (Zapata), which
    // differs from both the insertion order and the code order. Comparing plain character codes
    // would put Á after Z, so the order has to treat it as a letter near A.
    const auto todos = ctrl.FilasClientes(QStringLiteral("   "), true);
    ASSERT_EQ(todos.size(), 3) << "a blank prefix lists everyone";
    EXPECT_EQ(todos[1].codigo, QStringLiteral("C1"));
    EXPECT_EQ(todos[1].nombre, QStringLiteral("Álvarez"));
    EXPECT_EQ(todos[0].nombre, QString()) << "Null first, then by name";
    EXPECT_EQ(todos[0].referencia, QString());
    // Only a wholly blank prefix counts as no prefix. Otherwise its blanks matter: "Za" finds
    // Zapata, while "Za " finds nobody.
    EXPECT_EQ(ctrl.FilasClientes(QStringLiteral("Za")).size(), 1);
    EXPECT_TRUE(ctrl.FilasClientes(QStringLiteral("Za ")).isEmpty()) << "the prefix as passed";
    EXPECT_EQ(ctrl.NombresClientes(QStringLiteral("Á")), QStringList{QStringLiteral("Álvarez")});

    cuentaCliente(5, kA, QStringLiteral("C1"), QStringLiteral("ES12"));
    // Account 6 holds a single blank and account 7 a Null, two kinds of missing number that are
    // shown differently below.
    cuentaCliente(6, QStringLiteral(" "), QStringLiteral("C1"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (7, NULL, 'C1')"));
    // The optional separates two answers: no value means that no customer was asked for, while an
    // empty list means that the customer has no accounts.
    EXPECT_FALSE(ctrl.FilasCuentasCliente(QString()).has_value()) << "an empty code leaves the grid alone";
    ASSERT_TRUE(ctrl.FilasCuentasCliente(QStringLiteral("C2")).has_value());
    EXPECT_TRUE(ctrl.FilasCuentasCliente(QStringLiteral("C2"))->isEmpty());
    const auto cuentas = *ctrl.FilasCuentasCliente(QStringLiteral("C1"));
    ASSERT_EQ(cuentas.size(), 3);
    // The number is cut into 4, 4, 2 and 10 characters joined by three dots. The single blank of
    // account 6 fills only the first group, which gives " ···", while a Null account stays empty
    // without dots.
    EXPECT_EQ(cuentas[0].cuenta, QStringLiteral("2100·0418·45·0200051332"));
    EXPECT_EQ(cuentas[0].clave.toLongLong(), 5);
    EXPECT_EQ(cuentas[0].iban, QStringLiteral("ES12"));
    EXPECT_EQ(cuentas[1].cuenta, QStringLiteral(" ···"));
    EXPECT_EQ(cuentas[1].iban, QString());
    EXPECT_EQ(cuentas[2].cuenta, QString());

    // The same number under a second customer: an account text is not unique, and the list has one
    // entry per holder.
    cuentaCliente(8, kA, QStringLiteral("C2"));
    const auto titulares = ctrl.FilasClientesCuenta(kA);
    ASSERT_EQ(titulares.size(), 2);
    EXPECT_EQ(titulares[1].codigo, QStringLiteral("C2"));
    EXPECT_EQ(titulares[1].nombre, QStringLiteral("Zapata"));
    EXPECT_TRUE(ctrl.FilasClientesCuenta(kB).isEmpty());
}

TEST_F(ClientesCtrl, CustomerBoxesAlwaysShowTheStoredCustomer)
{
    // Stored in capitals but asked for as "num" below: the lookup ignores case and the key box
    // shows the stored spelling.
    clienteCompleto(QStringLiteral("NUM"), QStringLiteral(" 912345678 "), QStringLiteral("600-11-22"));
    clienteCompleto(QStringLiteral("NADA"), QVariant(), QVariant());
    VentanaCliente v;
    struct Caso {
        const char* nombre;
        QString codigo;
        QStringList esperado;
    };
    // Trimming applies to a text that is a number: " 912345678 " loses its blanks, while
    // "600-11-22" and the name " Nombre " appear as stored.
    const Caso casos[] = {
        {"numbers trimmed, other text as stored", QStringLiteral("num"),
         {QStringLiteral("NUM"), QStringLiteral(" Nombre "), QString(), QStringLiteral("912345678"),
          QStringLiteral("600-11-22"), QStringLiteral("c@d.es")}},
        {"Null numbers empty the boxes", QStringLiteral("NADA"),
         {QStringLiteral("NADA"), QStringLiteral(" Nombre "), QString(), QString(), QString(), QStringLiteral("c@d.es")}},
        {"unknown code kept as typed", QStringLiteral("OTRO"), {QStringLiteral("tecleado"), "", "", "", "", ""}},
        {"empty code clears all", QString(), {"", "", "", "", "", ""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The old text must be gone after the call, even for an unknown customer. Without it, a
        // box the controller never touched would pass as correctly empty.
        for (QLineEdit* caja : {v.nombre, v.referencia, v.telefono, v.movil, v.email})
            caja->setText(QStringLiteral("anterior"));
        // Differs from every code passed in, so the unknown customer case proves that the key box
        // is left alone and not filled with "OTRO".
        v.clave->setText(QStringLiteral("tecleado"));
        ctrl.MuestraDatosCliente(&v.w, c.codigo);
        EXPECT_EQ(v.cajas(), c.esperado);
    }
}

TEST_F(ClientesCtrl, AccountBoxesShowTheFirstAccount)
{
    cliente(QStringLiteral("C1"));
    cliente(QStringLiteral("C2"));
    cliente(QStringLiteral("C3"));
    // Inserted first but with the higher key: the first account is the one with the lowest key, 3,
    // and so kA.
    cuentaCliente(9, kB, QStringLiteral("C1"));
    cuentaCliente(3, kA, QStringLiteral("C1"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (4, NULL, 'C3')"));
    VentanaCliente v;

    v.teclear(QStringLiteral("11112222334444444444"));
    ctrl.MostrarCuentaCliente(&v.w, QString());
    EXPECT_EQ(v.cuenta(), QStringLiteral("11112222334444444444")) << "an empty code changes nothing";
    // C2 has no accounts at this point, so what happens to the typed number depends on whether
    // another customer holds it.
    ctrl.MostrarCuentaCliente(&v.w, QStringLiteral("C2"));
    EXPECT_EQ(v.cuenta(), QStringLiteral("11112222334444444444")) << "a typed account nobody holds stays";
    // kB belongs to C1. Leaving it in the boxes would show another customer's account as if it
    // were that of C2.
    v.teclear(kB);
    ctrl.MostrarCuentaCliente(&v.w, QStringLiteral("C2"));
    EXPECT_EQ(v.cuenta(), QString()) << "a typed account someone holds is emptied";
    ctrl.MostrarCuentaCliente(&v.w, QStringLiteral("C1"));
    // Checked on its own because cuenta() joins the boxes and would hide a wrong split.
    EXPECT_EQ(v.numero->text(), QStringLiteral("0200051332"));
    EXPECT_EQ(v.cuenta(), kA);
    // The boxes still hold kA from the call before, so this shows that a first account with a Null
    // number clears them.
    ctrl.MostrarCuentaCliente(&v.w, QStringLiteral("C3"));
    EXPECT_EQ(v.cuenta(), QString());

    // The type follows the first account. C1 holds kA under key 3 and kB under key 9 and gets
    // "OE", whereas kB alone gives C2 "ZV".
    EXPECT_EQ(ctrl.GetTipoCuentaCliente(QStringLiteral("C1")), QStringLiteral("OE"));
    cuentaCliente(1, kB, QStringLiteral("C2"));
    EXPECT_EQ(ctrl.GetTipoCuentaCliente(QStringLiteral("C2")), QStringLiteral("ZV"));
    // A Null account number, an unknown customer and an empty code give the same empty type.
    EXPECT_EQ(ctrl.GetTipoCuentaCliente(QStringLiteral("C3")), QString());
    EXPECT_EQ(ctrl.GetTipoCuentaCliente(QStringLiteral("NADIE")), QString());
    EXPECT_EQ(ctrl.GetTipoCuentaCliente(QString()), QString());
}

TEST_F(ClientesCtrl, HoldersOfAnAccountAndTheGenericFilter)
{
    cliente(QStringLiteral("A"), QStringLiteral("Ana"));
    cliente(QStringLiteral("B"));
    cliente(QStringLiteral("GENERICO"));
    struct Caso {
        const char* nombre;
        QStringList titulares; // in key order
        QStringList sinGenerico;
    };
    // With the filter on, the generic customer is left out when another holder follows it in key
    // order and stays when it comes last. So GENERICO, A becomes A, but A, GENERICO keeps both.
    const Caso casos[] = {
        {"generic then A", {"GENERICO", "A"}, {"A"}},
        {"A then generic", {"A", "GENERICO"}, {"A", "GENERICO"}},
        {"generic alone", {"GENERICO"}, {"GENERICO"}},
        {"A, generic, B", {"A", "GENERICO", "B"}, {"A", "B"}},
        {"nobody", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Removes the holders of the previous case, whose keys are used again from 1.
        sql(QStringLiteral("DELETE FROM Cuentas_Cliente"));
        // Keys rise with the position in the list, which makes the list order the key order.
        for (int i = 0; i < c.titulares.size(); ++i)
            cuentaCliente(i + 1, kA, c.titulares[i]);
        const auto codigos = [](const QList<CClientesCtrl::TitularCuenta>& lista) {
            QStringList r;
            for (const auto& t : lista)
                r << t.codigo;
            return r;
        };
        EXPECT_EQ(codigos(ctrl.ClientesCuenta(kA)), c.titulares);
        EXPECT_EQ(codigos(ctrl.ClientesCuenta(kA, true)), c.sinGenerico);
        // The generic customer counts as a holder here: GENERICO together with A is already more
        // than one.
        EXPECT_EQ(ctrl.blnVariosClientesCuenta(kA), c.titulares.size() > 1);
    }
    sql(QStringLiteral("DELETE FROM Cuentas_Cliente"));
    cuentaCliente(1, kA, QStringLiteral("A"));
    cuentaCliente(2, kA, QStringLiteral("B"));
    const auto lista = ctrl.ClientesCuenta(kA);
    EXPECT_EQ(lista[0].nombre, QStringLiteral("Ana"));
    EXPECT_EQ(lista[1].nombre, QString());
}

TEST_F(ClientesCtrl, SavesAndLookups)
{
    // The code is given in lower case with an accent. The save turns it into GENERICO and writes
    // that back into the caller's collection, so later calls should use the collection's value.
    Coleccion col{{QStringLiteral("CodCliente"), QStringLiteral("genérico")}, {QStringLiteral("Nombre"), QStringLiteral("X")},
                  {QStringLiteral("Referencia"), QString()},                {QStringLiteral("Telefono"), QString()},
                  {QStringLiteral("Movil"), QString()},                     {QStringLiteral("Email"), QString()}};
    EXPECT_EQ(ctrl.UpdateCliente(col), 0);
    EXPECT_EQ(col.text(QStringLiteral("CodCliente")), QStringLiteral("GENERICO"));
    EXPECT_TRUE(ctrl.ExisteCliente(QStringLiteral("GENERICO")));
    // The name "X" passed to the save does not come back for the generic customer.
    EXPECT_EQ(ctrl.GetNombreCliente(QStringLiteral("GENERICO")), QString());

    cliente(QStringLiteral("C1"), QStringLiteral("Uno"));
    Coleccion cta{{QStringLiteral("CodCliente"), QStringLiteral("C1")}, {QStringLiteral("Cuenta"), kA}};
    // With true the account is added as new and the third argument, otherwise the old number, has
    // no effect.
    ctrl.Updatecuenta(cta, true, QStringLiteral("ignorada"));
    EXPECT_TRUE(ctrl.blnExisteCuenta(kA));
    // Keys travel as double, and 0.0 stands for no account found.
    const double id = ctrl.GetIdCuenta(QStringLiteral("C1"), kA);
    EXPECT_NE(id, 0.0);
    ctrl.UpdateIBAN(QStringLiteral("ES99"), id);
    Coleccion otra{{QStringLiteral("CodCliente"), QStringLiteral("C1")}, {QStringLiteral("Cuenta"), kB}};
    // With false the account with the old number is changed to the one in the collection. The
    // blank after kA does not prevent the match, and the row keeps its key, as the comparison with
    // id further down shows.
    ctrl.Updatecuenta(otra, false, kA + QStringLiteral(" "));
    EXPECT_FALSE(ctrl.blnExisteCuenta(kA));
    EXPECT_EQ(ctrl.GetIdClienteCuenta(kB), QStringLiteral("C1"));
    EXPECT_EQ(ctrl.GetIdCliente(QStringLiteral("Uno")), QStringLiteral("C1"));

    // Goes in as the customer who is asking and comes back as the one who holds the account.
    QString quien = QStringLiteral("C2");
    Coleccion consulta{{QStringLiteral("CodCliente"), QStringLiteral("C2")}, {QStringLiteral("Cuenta"), kB}};
    // C2 asks about kB, which C1 holds, so the result is the key of that account.
    EXPECT_EQ(ctrl.blnExisteCuentaOtroCliente(consulta, quien), id);
    EXPECT_EQ(quien, QStringLiteral("C1"));
    QString auto2 = QStringLiteral("C1");
    QString ccc = kB;
    // C1 asks about its own account: there is no other holder, so the result is 0.0 and the
    // customer argument keeps its value.
    EXPECT_EQ(ctrl.blnExisteCuentaOtroClienteAUTO(ccc, auto2), 0.0);
    EXPECT_EQ(auto2, QStringLiteral("C1"));
}

TEST_F(ClientesCtrl, DeleteCascadesRemoveDocumentsWithEverythingTheyHold)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    // The deletes work for the company named here, so it must match the owner of remittance 1.
    gstrIdOrdenante = QStringLiteral("B1");
    remesa(1, QStringLiteral("B1"));
    cliente(QStringLiteral("C1"));
    cuentaCliente(1, kA, QStringLiteral("C1"));
    cuentaCliente(2, kB, QStringLiteral("C1"));
    cuentaCliente(3, QStringLiteral(""), QStringLiteral("C1"));
    talonCompleto(10, 1, 1);
    talonCompleto(11, 1, 2);
    // A row in Talones alone, so account 2 has one document with dependent rows (11) and one
    // inserted without them (12).
    sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, Estado) VALUES (12, 1, 2, 1)"));

    EXPECT_TRUE(ctrl.TieneTalonesCliente(QStringLiteral("C1")));
    EXPECT_EQ(ctrl.TieneCuentas(QStringLiteral("C1")), 2) << "an empty account text is not counted";
    EXPECT_TRUE(ctrl.TieneTalonesCuenta(2));
    EXPECT_TRUE(ctrl.DeleteTalonesCuenta(2));
    EXPECT_FALSE(ctrl.TieneTalonesCuenta(2));
    // Having nothing to delete counts as success, not as failure.
    EXPECT_TRUE(ctrl.DeleteTalonesCuenta(2)) << "an account without documents";
    EXPECT_EQ(filas(QStringLiteral("Multireferencia"), QStringLiteral("IdTalon = 11")), 0);
    EXPECT_EQ(filas(QStringLiteral("Imagenes_Talones"), QStringLiteral("IdTalon = 11")), 0);
    EXPECT_EQ(filas(QStringLiteral("LogImportaciones"), QStringLiteral("IdTalon = 11")), 0);
    // Document 10 hangs on account 1 and must survive the delete for account 2.
    EXPECT_EQ(filas(QStringLiteral("Talones"), QStringLiteral("IdTalon = 10")), 1);

    EXPECT_TRUE(ctrl.DeleteTalonesCliente(QStringLiteral("C1")));
    EXPECT_EQ(filas(QStringLiteral("Talones")), 0);
    for (const char* tabla : {"Multireferencia", "Imagenes_Talones", "LogImportaciones"})
        EXPECT_EQ(filas(QString::fromLatin1(tabla)), 0) << tabla;
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 3) << "the accounts are the caller's to delete";
    // An empty code is accepted and reported as success.
    EXPECT_TRUE(ctrl.DeleteTalonesCliente(QString()));
    // The remaining levels go from the bottom up: one account by key, then the customer's other
    // accounts, then the customer.
    EXPECT_TRUE(ctrl.DeleteCuenta(3));
    EXPECT_TRUE(ctrl.DeleteCuentas(QStringLiteral("C1")));
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 0);
    EXPECT_TRUE(ctrl.DeleteCliente(QStringLiteral("C1")));
    EXPECT_FALSE(ctrl.ExisteCliente(QStringLiteral("C1")));
}

// Blocks a delete in each of four cascades with a trigger and compares row counts before and
// after. RAISE(ABORT) in SQLite undoes only the statement that failed, so rows deleted by earlier
// statements come back only if the whole cascade runs in one transaction that is rolled back.
TEST_F(ClientesCtrl, AFailingCascadeLeavesNothingHalfDeleted)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    gstrIdOrdenante = QStringLiteral("B1");
    remesa(1, QStringLiteral("B1"));
    cliente(QStringLiteral("C1"));
    cuentaCliente(1, kA, QStringLiteral("C1"));
    talonCompleto(10, 1, 1);
    // One line of counts over the six tables a cascade can touch, so that a single comparison
    // shows a loss in any of them.
    const auto contar = [] {
        QStringList r;
        for (const char* tabla : {"Talones", "Multireferencia", "Imagenes_Talones", "LogImportaciones", "Cuentas_Cliente", "Clientes"})
            r << QString::number(filas(QString::fromLatin1(tabla)));
        return r.join(QLatin1Char(','));
    };
    const QString antes = contar();

    struct Caso {
        const char* nombre;
        const char* trigger;
        std::function<void()> borrar;
    };
    // Each trigger sits on the table that gives the case its name. Dependent rows may already be
    // gone when it fires, and those are the ones the rollback has to restore.
    const Caso casos[] = {
        {"documents of a customer", "BEFORE DELETE ON Talones",
         [&] { ctrl.DeleteTalonesCliente(QStringLiteral("C1")); }},
        {"documents of an account", "BEFORE DELETE ON Talones", [&] { ctrl.DeleteTalonesCuenta(1); }},
        {"the whole customer", "BEFORE DELETE ON Clientes", [&] { ctrl.EliminarCliente(QStringLiteral("C1")); }},
        {"the whole account", "BEFORE DELETE ON Cuentas_Cliente", [&] { ctrl.EliminarCuenta(1); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql(QStringLiteral("CREATE TRIGGER falla ") + QString::fromLatin1(c.trigger)
            + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'bloqueado'); END"));
        fallaCon(c.borrar);
        EXPECT_EQ(contar(), antes);
        // The next case creates a trigger of the same name, and the final delete must run without
        // one.
        sql(QStringLiteral("DROP TRIGGER falla"));
    }

    // The same delete now succeeds, which shows that the trigger was what stopped it and that the
    // failed attempts left the data usable.
    EXPECT_TRUE(ctrl.EliminarCliente(QStringLiteral("C1")));
    EXPECT_EQ(contar(), QStringLiteral("0,0,0,0,0,0"));
}

TEST_F(ClientesCtrl, WholeDeletesKeepWhatAnotherCompanyStillUses)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    empresa(QStringLiteral("B2"), QStringLiteral("Dos"));
    gstrIdOrdenante = QStringLiteral("B1");
    remesa(1, QStringLiteral("B1"));
    // Remittance 2 belongs to the other company. Document 20 below joins it to account 2 of C1, so
    // that account has to outlive a delete made for B1.
    remesa(2, QStringLiteral("B2"));
    cliente(QStringLiteral("C1"));
    cliente(QStringLiteral("GENERICO"));
    cuentaCliente(1, kA, QStringLiteral("C1"));
    cuentaCliente(2, kB, QStringLiteral("C1"));
    cuentaCliente(3, kA, QStringLiteral("GENERICO"));
    talonCompleto(10, 1, 1);
    talonCompleto(20, 2, 2);

    // False means that the customer was kept, not that nothing happened: of the two documents only
    // one is left.
    EXPECT_FALSE(ctrl.EliminarCliente(QStringLiteral("C1")));
    EXPECT_EQ(filas(QStringLiteral("Talones")), 1);
    EXPECT_TRUE(ctrl.ExisteCliente(QStringLiteral("C1")));
    // Account 2 is still needed by the document of B2, so deleting it is refused as well.
    EXPECT_FALSE(ctrl.EliminarCuenta(2));
    // True here although the customer row stays: its accounts are gone, as the last count shows.
    EXPECT_TRUE(ctrl.EliminarCliente(QStringLiteral("GENERICO")));
    EXPECT_TRUE(ctrl.ExisteCliente(QStringLiteral("GENERICO"))) << "the generic customer keeps its row";
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("IdCliente = 'GENERICO'")), 0);
}

TEST_F(ClientesCtrl, CustomerGridIsRefilledUnlocked)
{
    cliente(QStringLiteral("C2"), QStringLiteral("Zapata"));
    cliente(QStringLiteral("C1"), QStringLiteral("Álvarez"));
    cliente(QStringLiteral("C3"));
    sql(QStringLiteral("UPDATE Clientes SET Referencia = 'ref' WHERE IdCliente = 'C2'"));
    struct Caso {
        const char* nombre;
        QString prefijo;
        bool porNombre;
        int filas;
    };
    const Caso casos[] = {
        {"everyone", QString(), false, 3},
        {"everyone by name", QStringLiteral("   "), true, 3},
        {"a prefix", QStringLiteral("Za"), true, 1},
        {"a prefix no name begins with", QStringLiteral("Za "), false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new grid with old rows for each case, so a refill that yields fewer rows, or none, has
        // something to remove.
        fpSpread grid;
        gridUsado(grid);
        ctrl.GetClientes(&grid, true, c.prefijo, c.porNombre);
        EXPECT_EQ(grid.MaxRows(), c.filas);
        // Grid and list must agree in content and order for the same prefix and sort flag.
        EXPECT_EQ(filasDe(grid), filasDe(ctrl.FilasClientes(c.prefijo, c.porNombre)));
        for (int n = 1; n <= grid.MaxRows(); ++n)
            for (int col = 1; col <= 3; ++col) {
                // Lock reports on the cell chosen by column and row, so both are set before each
                // reading.
                grid.setCol(col);
                grid.setRow(n);
                EXPECT_FALSE(grid.Lock());
            }
    }
}

TEST_F(ClientesCtrl, HoldersGridIsRefilled)
{
    cliente(QStringLiteral("C1"), QStringLiteral("Álvarez"));
    cliente(QStringLiteral("C2"));
    cuentaCliente(1, kA, QStringLiteral("C1"));
    cuentaCliente(2, kA, QStringLiteral("C2"));
    fpSpread grid;
    gridUsado(grid);
    ctrl.GetClientesCuenta(&grid, kA);
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(filasDe(grid), (QStringList{QStringLiteral("C1|Álvarez|"), QStringLiteral("C2||")}));
    EXPECT_EQ(filasDe(grid), filasDe(ctrl.FilasClientesCuenta(kA)));
    // An account without holders empties the grid, old rows included.
    ctrl.GetClientesCuenta(&grid, kB);
    EXPECT_EQ(grid.MaxRows(), 0);
}

TEST_F(ClientesCtrl, AccountGridLocksItsRowsAndIgnoresAnEmptyCode)
{
    cliente(QStringLiteral("C1"));
    cliente(QStringLiteral("C2"));
    cuentaCliente(5, kA, QStringLiteral("C1"), QStringLiteral("ES12"));
    sql(QStringLiteral("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (7, NULL, 'C1')"));
    fpSpread grid;
    gridUsado(grid);
    ctrl.MostrarCuentasCliente(&grid, QStringLiteral("C1"));
    // The columns are the grouped number, the key and the IBAN. The Null account of key 7 leaves
    // only its key, "|7|".
    EXPECT_EQ(filasDe(grid), (QStringList{QStringLiteral("2100·0418·45·0200051332|5|ES12"), QStringLiteral("|7|")}));
    for (int n = 1; n <= grid.MaxRows(); ++n)
        for (int col = 1; col <= 4; ++col) {
            grid.setCol(col);
            grid.setRow(n);
            // Columns 1 to 3 are locked and column 4 stays open, which is why the grid has four
            // columns.
            EXPECT_EQ(grid.Lock(), col <= 3) << n << "," << col;
        }
    ctrl.MostrarCuentasCliente(&grid, QString());
    EXPECT_EQ(grid.MaxRows(), 2) << "an empty code leaves the grid as it is";
    EXPECT_EQ(grid.GetText(2, 1), QStringLiteral("5"));
    // Unlike an empty code, a real customer without accounts does clear the grid.
    ctrl.MostrarCuentasCliente(&grid, QStringLiteral("C2"));
    EXPECT_EQ(grid.MaxRows(), 0);
}

TEST_F(ClientesCtrl, NamesAreAppendedToOneCellsComboList)
{
    cliente(QStringLiteral("C2"), QStringLiteral("Zapata"));
    cliente(QStringLiteral("C1"), QStringLiteral("Álvarez"));
    fpSpread grid;
    grid.setMaxCols(10);
    grid.setMaxRows(2);
    grid.setCol(10);
    grid.setRow(2);
    grid.setCellType(CellType::ComboBox);
    grid.setTypeComboBoxList(QStringLiteral("viejo"));
    // Selects the old entry so that the -1 expected later proves the calls dropped the selection.
    grid.setTypeComboBoxIndex(0);

    // The names arrive in the cell's list, while the returned text is empty.
    EXPECT_EQ(ctrl.strGetDescClientes(&grid, 10, 2, QString(), true), QString());
    ctrl.strGetDescClientes(&grid, 10, 2, QStringLiteral("Za"));
    // Chooses the cell again instead of relying on the selection the calls left behind.
    grid.setCol(10);
    grid.setRow(2);
    // The list is text separated by tabs. The second call adds to the first and removes no
    // duplicates: Zapata comes once with everyone and once more for the prefix "Za".
    EXPECT_EQ(grid.TypeComboBoxList().split(QLatin1Char('\t')),
              QStringList{QStringLiteral("viejo")} + ctrl.NombresClientes(QString(), true)
                  + ctrl.NombresClientes(QStringLiteral("Za")));
    EXPECT_EQ(grid.TypeComboBoxIndex(), -1);
    // Column 10 is still chosen, so this looks at the cell directly above the filled one.
    grid.setRow(1);
    EXPECT_EQ(grid.TypeComboBoxCount(), 0) << "only the named cell";
}
