/*
 * Runs CClientesDB against a test database: saving customers, numbering and moving accounts, the
 * import's questions, cascading deletes, list queries and the errors raised. The usual path is to
 * seed rows with fixture helpers, call a member, and read the tables back as text with fields
 * joined by "|" and Null shown as <null>. The company whose documents may be deleted comes from
 * the global gstrIdOrdenante, so a test sets it before a delete. Replies to message boxes have to
 * be queued before the call that opens them.
 */
#include "CClientesDB.h"
#include "PersonasEmpresasFixture.h"
#include "VariablesGlobales.h"

#include <functional>

namespace {

// Movil is always blank here, so the stored row also shows how a blank item is saved.
Coleccion clienteVentana(const QString& codigo, const QString& nombre, const QString& telefono = QStringLiteral("912345678"))
{
    return Coleccion{{QStringLiteral("CodCliente"), codigo},       {QStringLiteral("Nombre"), nombre},
                     {QStringLiteral("Referencia"), QStringLiteral("REF1")}, {QStringLiteral("Telefono"), telefono},
                     {QStringLiteral("Movil"), QString()},         {QStringLiteral("Email"), QStringLiteral("a@b.es")}};
}

// Extends the window's record with an account and an IBAN, which set adds as new items. The phone
// is blank, so an import must not overwrite a stored one with it.
Coleccion clienteEnvio(const QString& codigo, const QString& nombre, const QString& cuenta, const QString& iban)
{
    Coleccion c = clienteVentana(codigo, nombre, QString());
    c.set(QStringLiteral("Cuenta"), cuenta);
    c.set(QStringLiteral("IBAN"), iban);
    return c;
}

const QString kA = QStringLiteral("21000418450200051332");
const QString kB = QStringLiteral("91630001230000000001");

} // namespace

class ClientesDB : public PersonasEmpresasFixture {
protected:
    // One text per row found. The code is matched whatever the case of its letters, so asking for
    // "c1" returns the row stored as C1.
    static QStringList fila(const QString& codigo)
    {
        return leer(gdbDatos->consulta(
            QStringLiteral("SELECT IdCliente, Nombre, Referencia, Telefono, Movil, Email FROM Clientes WHERE IdCliente = ?"),
            {codigo}));
    }
    // Sorted by key so that a test can compare the whole list, including the numbers given to new
    // rows.
    static QStringList cuentas()
    {
        return leer(gdbDatos->consulta(
            QStringLiteral("SELECT IdCuentaCliente, Cuenta, IdCliente, IBAN FROM Cuentas_Cliente ORDER BY IdCuentaCliente")));
    }
};

TEST_F(ClientesDB, TheThreeCallersSaveACustomer)
{
    CClientesDB db;
    // Cheque-entry and customer windows: six trimmed boxes.
    Coleccion ventana = clienteVentana(QStringLiteral("C1"), QStringLiteral("O'Brien | Hijos"));
    ASSERT_TRUE(db.UpdateCliente(ventana));
    // The "|" in the name is stored as "/", the apostrophe is kept, and the blank mobile number
    // becomes Null.
    EXPECT_EQ(fila(QStringLiteral("c1")), QStringList{QStringLiteral("C1|O'Brien / Hijos|REF1|912345678|<null>|a@b.es")});
    // Saving the same code again updates its row, and a box that is now blank clears the stored
    // phone to Null.
    ventana.set(QStringLiteral("Telefono"), QString());
    ASSERT_TRUE(db.UpdateCliente(ventana));
    EXPECT_EQ(fila(QStringLiteral("C1")), QStringList{QStringLiteral("C1|O'Brien / Hijos|REF1|<null>|<null>|a@b.es")});

    // Bulk capture: code and name only.
    Coleccion masiva{{QStringLiteral("CodCliente"), QStringLiteral("C2")}, {QStringLiteral("Nombre"), QStringLiteral("C2")},
                     {QStringLiteral("Referencia"), QString()},          {QStringLiteral("Telefono"), QString()},
                     {QStringLiteral("Movil"), QString()},               {QStringLiteral("Email"), QString()}};
    ASSERT_TRUE(db.UpdateCliente(masiva));
    EXPECT_EQ(fila(QStringLiteral("C2")), QStringList{QStringLiteral("C2|C2|<null>|<null>|<null>|<null>")});

    // Customer file: the name only, other columns kept.
    Coleccion fichero{{QStringLiteral("CodCliente"), QStringLiteral("c1")}, {QStringLiteral("Nombre"), QStringLiteral("Nuevo")}};
    ASSERT_TRUE(db.UpdateClienteFromFile(fichero));
    EXPECT_EQ(fila(QStringLiteral("C1")), QStringList{QStringLiteral("C1|Nuevo|REF1|<null>|<null>|a@b.es")});
    // A blank name in the customer file does overwrite the stored one with Null, unlike the import
    // below, which skips blank items.
    fichero.set(QStringLiteral("Nombre"), QString());
    ASSERT_TRUE(db.UpdateClienteFromFile(fichero));
    EXPECT_EQ(fila(QStringLiteral("C1")), QStringList{QStringLiteral("C1|<null>|REF1|<null>|<null>|a@b.es")});
    // An unknown code makes a new row, with Null in the columns the file does not carry.
    Coleccion nuevo{{QStringLiteral("CodCliente"), QStringLiteral("C3")}, {QStringLiteral("Nombre"), QStringLiteral("Tres")}};
    ASSERT_TRUE(db.UpdateClienteFromFile(nuevo));
    EXPECT_EQ(fila(QStringLiteral("C3")), QStringList{QStringLiteral("C3|Tres|<null>|<null>|<null>|<null>")});

    // Send-file import: only the items that are not blank.
    cliente(QStringLiteral("C4"), QStringLiteral("Cuatro"));
    sql(QStringLiteral("UPDATE Clientes SET Telefono = '600000000' WHERE IdCliente = 'C4'"));
    // The name is a single blank and counts as not given, so "Cuatro" stays. Without an account
    // there is no account key to return, hence 0.
    Coleccion envio = clienteEnvio(QStringLiteral("C4"), QStringLiteral(" "), QString(), QString());
    EXPECT_EQ(db.UpdateClienteImport(envio), 0.0) << "no account";
    EXPECT_EQ(fila(QStringLiteral("C4")), QStringList{QStringLiteral("C4|Cuatro|REF1|600000000|<null>|a@b.es")});
    EXPECT_EQ(filas(QStringLiteral("Clientes")), 4);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ClientesDB, TheGenericCustomerKeepsNoPersonalData)
{
    struct Caso {
        const char* nombre;
        QString codigo;
        QString guardado;
    };
    // The generic code is recognised without regard to case, accent or surrounding blanks. The
    // first two are stored as GENERICO, while the third keeps its blanks in the stored code.
    const Caso casos[] = {
        {"lower case", QStringLiteral("generico"), QStringLiteral("GENERICO")},
        {"accented", QStringLiteral("Genérico"), QStringLiteral("GENERICO")},
        {"blanks around", QStringLiteral(" GENERICO "), QStringLiteral(" GENERICO ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql(QStringLiteral("DELETE FROM Clientes"));
        CClientesDB db;
        Coleccion col = clienteVentana(c.codigo, QStringLiteral("Nombre"));
        ASSERT_TRUE(db.UpdateCliente(col));
        // The call rewrites the caller's own collection: the code takes its stored form and the
        // personal items are emptied, so the caller sees what was saved.
        EXPECT_EQ(col.text(QStringLiteral("CodCliente")), c.guardado);
        for (const char* item : {"Nombre", "Referencia", "Telefono", "Movil", "Email"})
            EXPECT_EQ(col.text(QString::fromLatin1(item)), QString()) << item;
        EXPECT_EQ(fila(c.guardado), QStringList{c.guardado + QStringLiteral("|<null>|<null>|<null>|<null>|<null>")});
    }
}

TEST_F(ClientesDB, AccountsGetKeysAndTheirStoredForms)
{
    CClientesDB db;
    // An empty table gives 0, and new keys are the maximum plus one, so the first account gets 1.
    EXPECT_EQ(db.GetMaxIdCuentaCliente(), 0.0);
    Coleccion cta{{QStringLiteral("CodCliente"), QStringLiteral("C1")}, {QStringLiteral("Cuenta"), QString()},
                  {QStringLiteral("IBAN"), QStringLiteral("ES12")}};
    // An empty account text is stored as a single blank, as row 1 shows below, while three blanks
    // are stored as they are.
    EXPECT_EQ(db.InsertCuentaImport(cta), 1.0);
    cta.set(QStringLiteral("Cuenta"), kA);
    // Without an old text Updatecuenta inserts a row. It does not store the IBAN: row 2 has Null
    // although the collection still holds ES12.
    EXPECT_EQ(db.Updatecuenta(cta), 2.0);
    cta.set(QStringLiteral("Cuenta"), QStringLiteral("   "));
    EXPECT_EQ(db.Updatecuenta(cta), 3.0);
    EXPECT_EQ(cuentas(), (QStringList{QStringLiteral("1| |C1|ES12"), QStringLiteral("2|") + kA + QStringLiteral("|C1|<null>"),
                                      QStringLiteral("3|   |C1|<null>")}));
    EXPECT_EQ(db.blnTieneCuentas(QStringLiteral("c1")), 3);

    // A number change names the customer's row by its old text.
    cta.set(QStringLiteral("Cuenta"), kB);
    // The blanks around the old text do not keep it from matching. The result is 4, one above the
    // highest key, whereas the changed row keeps key 2; ask ObtieneIdCuenta for the row's key.
    EXPECT_EQ(db.Updatecuenta(cta, QStringLiteral(" ") + kA + QStringLiteral(" ")), 4.0);
    EXPECT_EQ(db.ObtieneIdCuenta(QStringLiteral("C1"), kB), 2.0);
    EXPECT_TRUE(db.UpdateIBAN(QStringLiteral("ES99"), 2));
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = 2")).toString(), QStringLiteral("ES99"));
    EXPECT_TRUE(shown().isEmpty());

    // An old text the customer does not hold: six attempts, one message, nothing changed.
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(db.Updatecuenta(cta, QStringLiteral("00000000000000000000")), 0.0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text, AvisosChoque::Updatecuenta.textoMensaje());
    EXPECT_EQ(shown().first().title, QStringLiteral("Grabar Cuentas de Clientes"));
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 3);

    // Six clashes of the insert.
    ReintentoClave::forzarChoques(QStringLiteral("CClientesDB.InsertCuentaImport"), 6);
    MsgBox::nextAnswer(vb::vbOK);
    EXPECT_EQ(db.InsertCuentaImport(cta), 0.0);
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(db.InsertCuentaImport(cta), 4.0) << "the next call starts again";
}

TEST_F(ClientesDB, SharedAccountsFirstAndLastRows)
{
    cliente(QStringLiteral("C1"), QStringLiteral("Uno"));
    cliente(QStringLiteral("C2"), QStringLiteral("Dos"));
    cliente(QStringLiteral("C3"), QStringLiteral("Tres"));
    // Account kA is shared by three customers, and kB appears twice for C1, so the tests below can
    // tell counting rows from counting customers.
    cuentaCliente(1, kA, QStringLiteral("C1"));
    cuentaCliente(2, kA, QStringLiteral("C2"));
    cuentaCliente(3, kA, QStringLiteral("C3"));
    cuentaCliente(4, kB, QStringLiteral("C1"));
    cuentaCliente(5, kB, QStringLiteral("C1"));
    CClientesDB db;
    EXPECT_TRUE(db.blnVariosClientesCuenta(kA));
    // Two rows are enough for true, even when they belong to the same customer.
    EXPECT_TRUE(db.blnVariosClientesCuenta(kB)) << "one customer twice";
    EXPECT_TRUE(db.blnExisteCuentaCliente(QStringLiteral("c2"), kA));
    EXPECT_FALSE(db.blnExisteCuentaCliente(QStringLiteral("C2"), kB));
    // When several rows share a text, this lookup and ObtieneIdCuenta take the one with the
    // highest key, 3 and 5, while dblExisteCuentaOtroCliente below takes the lowest.
    EXPECT_EQ(db.ObtieneIdClienteCuenta(kA), QStringLiteral("C3")) << "last row";
    EXPECT_EQ(db.ObtieneIdCuenta(QStringLiteral("C1"), kB), 5.0) << "last row";

    Coleccion cta{{QStringLiteral("CodCliente"), QStringLiteral("C2")}, {QStringLiteral("Cuenta"), kA}};
    // The second argument is an output: it receives the holder's code, C1, when another customer
    // has the account.
    QString otro = QStringLiteral("sin tocar");
    EXPECT_EQ(db.dblExisteCuentaOtroCliente(cta, otro), 1.0) << "first row";
    EXPECT_EQ(otro, QStringLiteral("C1"));
    // kB belongs to C1 alone, and "c1" is the same customer, so the result is 0 and the customer
    // text is left untouched.
    QString cuenta = kB;
    QString cliente1 = QStringLiteral("c1");
    EXPECT_EQ(db.dblExisteCuentaOtroClienteAUTO(cuenta, cliente1), 0.0);
    EXPECT_EQ(cliente1, QStringLiteral("c1"));

    EXPECT_EQ(leer(db.GetClientesCuenta(kA)).size(), 3);
    // An empty code gives a null Recordset and not an empty one, so a caller has to check isNull
    // before reading from it.
    EXPECT_TRUE(db.GetCuentasCliente(QString()).isNull()) << "no set at all";
    EXPECT_EQ(leer(db.GetCuentasCliente(QStringLiteral("C1"))).size(), 3);

    // The customer file takes the generic customer's rows of a text.
    cuentaCliente(6, kA, QStringLiteral("GENERICO"));
    cuentaCliente(7, kA, QStringLiteral("generico"));
    EXPECT_TRUE(db.UpdateCuentaClienteGenerico(kA, QStringLiteral("C9")));
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("IdCliente = 'C9'")), 2);
    EXPECT_EQ(db.ObtieneIdClienteCuenta(kA), QStringLiteral("C9"));
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("IdCliente = 'C2'")), 1);
}

TEST_F(ClientesDB, SendFileImportHandsOverAndAsks)
{
    cliente(QStringLiteral("C1"), QStringLiteral("Uno"));
    cuentaCliente(1, kA, QStringLiteral("C1"), QStringLiteral("ES11"));
    CClientesDB db;

    // A generic record passes to the holder without a question.
    Coleccion generico = clienteEnvio(QStringLiteral("generico"), QStringLiteral("X"), kA, QStringLiteral("ES22"));
    // The account already belongs to C1, so the record's code is rewritten to C1, the result is
    // that row's key, and its IBAN becomes ES22. The generic customer's row is created all the
    // same, without the name from the record.
    EXPECT_EQ(db.UpdateClienteImport(generico), 1.0);
    EXPECT_EQ(generico.text(QStringLiteral("CodCliente")), QStringLiteral("C1"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(fila(QStringLiteral("GENERICO")), QStringList{QStringLiteral("GENERICO|<null>|<null>|<null>|<null>|<null>")});
    EXPECT_EQ(cuentas(), QStringList{QStringLiteral("1|") + kA + QStringLiteral("|C1|ES22")});

    // Another customer: answered No, the holder keeps his row, the document
    // goes on it, and the record's IBAN is stored nowhere.
    Coleccion c2 = clienteEnvio(QStringLiteral("C2"), QStringLiteral("Dos"), kA, QStringLiteral("ES33"));
    MsgBox::nextAnswer(vb::vbNo);
    EXPECT_EQ(db.UpdateClienteImport(c2), 1.0);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first().text,
              QStringLiteral("La cuenta leída está asociada a cliente 'C1' , ¿desea asociarla al cliente 'C2'?"));
    EXPECT_EQ(shown().first().title, QStringLiteral("Asociar Cuenta Cliente"));
    EXPECT_EQ(shown().first().style, vb::vbYesNo | vb::vbQuestion);
    EXPECT_EQ(cuentas(), QStringList{QStringLiteral("1|") + kA + QStringLiteral("|C1|ES22")})
        << "no second row: the account would turn into a shared one";
    // The answer No concerns the account alone; the customer C2 is saved anyway.
    EXPECT_EQ(fila(QStringLiteral("C2")), QStringList{QStringLiteral("C2|Dos|REF1|<null>|<null>|a@b.es")});

    // C3 answers Yes: C1's row moves to C3 and keeps its key.
    Coleccion c3 = clienteEnvio(QStringLiteral("C3"), QStringLiteral("Tres"), kB, QString());
    // The record for C3 has a blank IBAN, so the row should change its owner and keep ES44.
    cuentaCliente(3, kB, QStringLiteral("C1"), QStringLiteral("ES44"));
    MsgBox::nextAnswer(vb::vbYes);
    EXPECT_EQ(db.UpdateClienteImport(c3), 3.0);
    EXPECT_EQ(db.ObtieneIdClienteCuenta(kB), QStringLiteral("C3"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = 3")).toString(), QStringLiteral("ES44"));

    // An existing customer with blank items keeps them; answered No again,
    // the holder's row is the result and nothing is added.
    Coleccion c2otraVez = clienteEnvio(QStringLiteral("c2"), QStringLiteral(""), kA, QString());
    // Blanks count as not given, so REF1 must still be there afterwards.
    c2otraVez.set(QStringLiteral("Referencia"), QStringLiteral("  "));
    MsgBox::nextAnswer(vb::vbNo);
    EXPECT_EQ(db.UpdateClienteImport(c2otraVez), 1.0);
    EXPECT_EQ(fila(QStringLiteral("C2")), QStringList{QStringLiteral("C2|Dos|REF1|<null>|<null>|a@b.es")});
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 2);

    // A customer that holds a row of his own besides the other holder's:
    // his own row is taken without a question, with the IBAN.
    cuentaCliente(4, kA, QStringLiteral("C2"));
    Coleccion c2conFila = clienteEnvio(QStringLiteral("C2"), QString(), kA, QStringLiteral("ES55"));
    // Compared with the count after the call, this shows that no further box was opened; a missing
    // reply would not be needed either.
    const qsizetype preguntas = shown().size();
    EXPECT_EQ(db.UpdateClienteImport(c2conFila), 4.0);
    EXPECT_EQ(shown().size(), preguntas);
    // Row 4 has the highest key for kA, so C2 is now reported as its holder, although row 1 still
    // belongs to C1 and keeps its own IBAN.
    EXPECT_EQ(db.ObtieneIdClienteCuenta(kA), QStringLiteral("C2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IdCliente FROM Cuentas_Cliente WHERE IdCuentaCliente = 1")).toString(),
              QStringLiteral("C1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = 4")).toString(), QStringLiteral("ES55"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IBAN FROM Cuentas_Cliente WHERE IdCuentaCliente = 1")).toString(), QStringLiteral("ES22"));
}

TEST_F(ClientesDB, NameListIsAnEscapedPrefixOfAtMostAHundred)
{
    // Codes and names run in opposite directions: G000 is GARCÍA 119 and G119 is GARCÍA 000. G119
    // coming first below therefore shows sorting by name and not by code.
    for (int i = 0; i < 120; ++i)
        cliente(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("GARCÍA %1").arg(119 - i, 3, 10, QLatin1Char('0')));
    cliente(QStringLiteral("P1"), QStringLiteral("100% Pinturas"));
    cliente(QStringLiteral("P2"), QStringLiteral("1000 Pinturas"));
    cliente(QStringLiteral("P3"), QStringLiteral("O'Brien"));
    cliente(QStringLiteral("P4"));
    CClientesDB db;
    // Without a beginning the list is not cut: 120 generated customers plus four make 124. Text of
    // blanks alone counts as no beginning.
    EXPECT_EQ(leer(db.rsGetClientesLista()).size(), 124);
    EXPECT_EQ(leer(db.rsGetClientesLista(QStringLiteral("   "), true)).size(), 124);
    // The beginning matches whatever its case, and of the 120 matching names 100 come back.
    const QStringList garcia = leer(db.rsGetClientesLista(QStringLiteral("gar"), true));
    ASSERT_EQ(garcia.size(), 100);
    EXPECT_EQ(garcia.first(), QStringLiteral("G119|GARCÍA 000|<null>"));
    // The percent sign stands for itself. As a LIKE wildcard it would also bring "1000 Pinturas",
    // and the underscore below would match any first character.
    EXPECT_EQ(leer(db.rsGetClientesLista(QStringLiteral("100%"))), QStringList{QStringLiteral("P1|100% Pinturas|<null>")});
    EXPECT_EQ(leer(db.rsGetClientesLista(QStringLiteral("O'"))), QStringList{QStringLiteral("P3|O'Brien|<null>")});
    EXPECT_TRUE(leer(db.rsGetClientesLista(QStringLiteral("_"))).isEmpty());

    // P4 was seeded without a name, which is returned as empty text.
    EXPECT_EQ(db.strGetNombreCliente(QStringLiteral("P4")), QString());
    EXPECT_EQ(db.strGetNombreCliente(QStringLiteral("p3")), QStringLiteral("O'Brien"));
    EXPECT_EQ(db.strGetIdCliente(QStringLiteral("O'Brien")), QStringLiteral("P3"));
    // An unknown code gives a real but empty set, so here Eof is the check to make, not isNull.
    Recordset datos = db.GetDatosCliente(QStringLiteral("nadie"));
    EXPECT_FALSE(datos.isNull());
    EXPECT_TRUE(datos.Eof());
    EXPECT_TRUE(db.blnExisteCliente(QStringLiteral("p1")));
    EXPECT_EQ(db.DeleteCliente(QStringLiteral("P1")), 1);
    EXPECT_FALSE(db.blnExisteCliente(QStringLiteral("P1")));
}

TEST_F(ClientesDB, DeletesTakeTheCompanysDocumentsWithEverythingOnThem)
{
    // Deletes work for this company: remittance 1 is B1's and remittance 2 is B2's, so document 12
    // is out of reach until the global changes.
    gstrIdOrdenante = QStringLiteral("B1");
    remesa(1, QStringLiteral("B1"), QStringLiteral("SR"));
    remesa(2, QStringLiteral("B2"), QStringLiteral("SR"));
    cliente(QStringLiteral("C1"), QStringLiteral("Uno"));
    cliente(QStringLiteral("C2"), QStringLiteral("Dos"));
    cliente(QStringLiteral("GENERICO"));
    cuentaCliente(1, kA, QStringLiteral("C1"));
    cuentaCliente(2, kB, QStringLiteral("C1"));
    cuentaCliente(3, kA, QStringLiteral("C2"));
    cuentaCliente(4, kB, QStringLiteral("GENERICO"));
    // The arguments are the document, its remittance and its account. Each document also gets rows
    // in the dependent tables, two of them in Multireferencia.
    talonCompleto(10, 1, 1);
    talonCompleto(11, 1, 2);
    talonCompleto(12, 2, 2); // another company's document on C1's second account
    talonCompleto(13, 1, 3);
    talonCompleto(14, 1, 4);
    CClientesDB db;
    EXPECT_TRUE(db.blnTieneTalonesCliente(QStringLiteral("c1")));

    // False means not everything could go, but what was possible is done and stays done: documents
    // 10 and 11 and account 1 are deleted, while account 2 and the customer remain because of
    // document 12.
    EXPECT_FALSE(db.DeleteClienteCompleto(QStringLiteral("C1"))) << "account 2 is still used by company B2";
    EXPECT_EQ(leer(gdbDatos->consulta(QStringLiteral("SELECT group_concat(IdTalon) FROM Talones"))),
              QStringList{QStringLiteral("12,13,14")});
    for (const char* tabla : {"Imagenes_Talones", "Multireferencia", "LogImportaciones"})
        EXPECT_EQ(filas(QString::fromLatin1(tabla), QStringLiteral("IdTalon IN (10, 11)")), 0) << tabla;
    // Three documents are left, 12, 13 and 14, with two references each.
    EXPECT_EQ(filas(QStringLiteral("Multireferencia")), 6);
    EXPECT_EQ(cuentas().size(), 3) << "account 1 gone, 2 kept";
    EXPECT_TRUE(db.blnExisteCliente(QStringLiteral("C1")));

    // C2 has one account with one document of this company, so nothing holds it back and the
    // customer's row goes too.
    EXPECT_TRUE(db.DeleteClienteCompleto(QStringLiteral("C2")));
    EXPECT_FALSE(db.blnExisteCliente(QStringLiteral("C2")));
    EXPECT_EQ(filas(QStringLiteral("Imagenes_Talones"), QStringLiteral("IdTalon = 13")), 0);

    // The result is true although the customer's row stays. Its account 4 and document 14 are
    // removed.
    EXPECT_TRUE(db.DeleteClienteCompleto(QStringLiteral("Generico")));
    EXPECT_TRUE(db.blnExisteCliente(QStringLiteral("GENERICO"))) << "the generic customer keeps its row";
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente"), QStringLiteral("IdCliente = 'GENERICO'")), 0);

    // One account: company B2 removes its last document, then the row goes.
    gstrIdOrdenante = QStringLiteral("B2");
    EXPECT_TRUE(db.DeleteCuentaCompleta(2));
    EXPECT_EQ(filas(QStringLiteral("Talones")), 0);
    EXPECT_EQ(filas(QStringLiteral("LogImportaciones")), 0);
    EXPECT_EQ(filas(QStringLiteral("Cuentas_Cliente")), 0);
}

TEST_F(ClientesDB, ACascadeThatFailsLeavesEverything)
{
    gstrIdOrdenante = QStringLiteral("B1");
    remesa(1, QStringLiteral("B1"));
    cliente(QStringLiteral("C1"));
    cuentaCliente(1, kA, QStringLiteral("C1"));
    talonCompleto(10, 1, 1);
    // With this table missing, the cascade fails on one of its deletes. The counts of 1 below show
    // that whatever it had removed by then is rolled back.
    sql(QStringLiteral("DROP TABLE LogImportaciones"));
    CClientesDB db;
    EXPECT_EQ(fallaCon([&] { db.DeleteClienteCompleto(QStringLiteral("C1")); }).source(), QStringLiteral("CConexion.Execute"));
    EXPECT_EQ(filas(QStringLiteral("Imagenes_Talones")), 1);
    EXPECT_EQ(filas(QStringLiteral("Talones")), 1);
    EXPECT_EQ(filas(QStringLiteral("Clientes")), 1);
    // An open transaction left behind by the failure would swallow the next caller's writes, so it
    // must be closed as well.
    EXPECT_FALSE(gdbDatos->enTransaccion());
}

TEST_F(ClientesDB, FailuresKeepTheirSourceButOne)
{
    CClientesDB db;
    sql(QStringLiteral("DROP TABLE Cuentas_Cliente"));
    Coleccion cta{{QStringLiteral("CodCliente"), QStringLiteral("C1")}, {QStringLiteral("Cuenta"), kA},
                  {QStringLiteral("IBAN"), QString()}};
    // This member puts its own name in the failure, with the lower-case c in "CclientesDB".
    // InsertCuentaImport asks it for a key first, so the same name comes through there; the other
    // two pass on the name of the failing database call.
    EXPECT_EQ(fallaCon([&] { db.GetMaxIdCuentaCliente(); }).source(), QStringLiteral("CclientesDB.GetMaxIdCuentaCliente"));
    EXPECT_EQ(fallaCon([&] { db.InsertCuentaImport(cta); }).source(), QStringLiteral("CclientesDB.GetMaxIdCuentaCliente"));
    EXPECT_EQ(fallaCon([&] { db.blnExisteCuenta(kA); }).source(), QStringLiteral("CConexion.openrecordset"));
    EXPECT_EQ(fallaCon([&] { db.blnDeleteCuentas(QStringLiteral("C1")); }).source(), QStringLiteral("CConexion.Execute"));
}

TEST_F(ClientesDB, ResultSetsCarryTheAliasesCallersRead)
{
    cliente(QStringLiteral("C1"), QStringLiteral("Uno"));
    cuentaCliente(1, kA, QStringLiteral("C1"), QStringLiteral("ES11"));
    CClientesDB db;
    struct Caso {
        const char* miembro;
        Recordset rs;
        QStringList alias;
    };
    // The names are compared in order and with their exact spelling, because callers read the
    // columns by these aliases: the customer code, for instance, is "codCliente" in the list and
    // "CodCliente" elsewhere.
    const Caso casos[] = {
        {"rsGetClientesLista", db.rsGetClientesLista(),
         {QStringLiteral("codCliente"), QStringLiteral("strNombre"), QStringLiteral("strReferencia")}},
        {"rsGetClientesLista with a beginning", db.rsGetClientesLista(QStringLiteral("U"), true),
         {QStringLiteral("codCliente"), QStringLiteral("strNombre"), QStringLiteral("strReferencia")}},
        {"GetDatosCliente", db.GetDatosCliente(QStringLiteral("C1")),
         {QStringLiteral("CodCliente"), QStringLiteral("strNombre"), QStringLiteral("strReferencia"), QStringLiteral("strTlf"),
          QStringLiteral("strMovil"), QStringLiteral("strEmail")}},
        {"GetClientesCuenta", db.GetClientesCuenta(kA),
         {QStringLiteral("CodCliente"), QStringLiteral("strNombre"), QStringLiteral("strReferencia")}},
        {"GetCuentasCliente", db.GetCuentasCliente(QStringLiteral("C1")),
         {QStringLiteral("CodCuentaCliente"), QStringLiteral("CuentaCliente"), QStringLiteral("IBAN")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        EXPECT_EQ(columnas(c.rs), c.alias);
        // The seeded customer and account match each query, so a set at its end would mean a
        // condition that finds nothing.
        EXPECT_FALSE(c.rs.Eof());
    }
}

TEST_F(ClientesDB, WritesToKeyZeroChangeNothingAndStillSayTrue)
{
    cliente(QStringLiteral("C1"), QStringLiteral("Uno"));
    cuentaCliente(1, kA, QStringLiteral("C1"), QStringLiteral("ES11"));
    CClientesDB db;
    const QStringList antes = cuentas();
    struct Caso {
        const char* miembro;
        std::function<bool()> llamada;
    };
    // New keys start at 1, so no row has key 0. True therefore means that the statement ran, not
    // that a row was changed, and a caller cannot use it to learn whether the row exists.
    const Caso casos[] = {
        {"UpdateIBAN", [&] { return db.UpdateIBAN(QStringLiteral("ES99"), 0); }},
        {"UpdateIdClienteCuenta", [&] { return db.UpdateIdClienteCuenta(QStringLiteral("C9"), 0); }},
        {"blnDeleteCuenta", [&] { return db.blnDeleteCuenta(0); }},
        {"UpdateCuentaClienteGenerico, no generic row", [&] { return db.UpdateCuentaClienteGenerico(kA, QStringLiteral("C9")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        EXPECT_TRUE(c.llamada());
        EXPECT_EQ(cuentas(), antes);
    }
    EXPECT_FALSE(db.blnTieneTalonesCuenta(1));
    EXPECT_EQ(db.blnTieneCuentas(QStringLiteral("nadie")), 0);
}

TEST_F(ClientesDB, FailureSourceOfEveryMember)
{
    // With the three tables gone, a member fails at its first statement that needs one of them.
    // The source it reports thus shows whether it starts by reading, writing or asking for a new
    // key.
    for (const char* tabla : {"Clientes", "Cuentas_Cliente", "Talones"})
        sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
    CClientesDB db;
    Coleccion col = clienteEnvio(QStringLiteral("C1"), QStringLiteral("Uno"), kA, QStringLiteral("ES11"));
    // These two are variables because they are passed to members that may write to them, so a
    // literal would not do.
    QString texto = QStringLiteral("C1");
    QString cuenta = kA;
    const QString select = QStringLiteral("CConexion.openrecordset");
    const QString execute = QStringLiteral("CConexion.Execute");
    const QString maximo = QStringLiteral("CclientesDB.GetMaxIdCuentaCliente");
    struct Caso {
        const char* miembro;
        std::function<void()> llamada;
        QString fuente;
    };
    // The three customer saves look the customer up before writing, so they report the read.
    // Updatecuenta asks for a new key even when it changes a number, which is why both of its rows
    // report the maximum.
    const Caso casos[] = {
        {"UpdateCliente", [&] { db.UpdateCliente(col); }, select},
        {"UpdateClienteFromFile", [&] { db.UpdateClienteFromFile(col); }, select},
        {"UpdateClienteImport", [&] { db.UpdateClienteImport(col); }, select},
        {"InsertCuentaImport", [&] { db.InsertCuentaImport(col); }, maximo},
        {"GetMaxIdCuentaCliente", [&] { db.GetMaxIdCuentaCliente(); }, maximo},
        {"dblExisteCuentaOtroCliente", [&] { db.dblExisteCuentaOtroCliente(col, texto); }, select},
        {"DeleteCliente", [&] { db.DeleteCliente(QStringLiteral("C1")); }, execute},
        {"rsGetClientesLista", [&] { db.rsGetClientesLista(); }, select},
        {"blnExisteCliente", [&] { db.blnExisteCliente(QStringLiteral("C1")); }, select},
        {"blnTieneTalonesCliente", [&] { db.blnTieneTalonesCliente(QStringLiteral("C1")); }, select},
        {"GetCuentasCliente", [&] { db.GetCuentasCliente(QStringLiteral("C1")); }, select},
        {"blnExisteCuenta", [&] { db.blnExisteCuenta(kA); }, select},
        {"blnExisteCuentaCliente", [&] { db.blnExisteCuentaCliente(QStringLiteral("C1"), kA); }, select},
        {"Updatecuenta", [&] { db.Updatecuenta(col); }, maximo},
        {"Updatecuenta, number change", [&] { db.Updatecuenta(col, kB); }, maximo},
        {"UpdateIdClienteCuenta", [&] { db.UpdateIdClienteCuenta(QStringLiteral("C1"), 1); }, execute},
        {"UpdateCuentaClienteGenerico", [&] { db.UpdateCuentaClienteGenerico(kA, QStringLiteral("C1")); }, execute},
        {"UpdateIBAN", [&] { db.UpdateIBAN(QStringLiteral("ES11"), 1); }, execute},
        {"ObtieneIdCuenta", [&] { db.ObtieneIdCuenta(QStringLiteral("C1"), kA); }, select},
        {"ObtieneIdClienteCuenta", [&] { db.ObtieneIdClienteCuenta(kA); }, select},
        {"strGetIdCliente", [&] { db.strGetIdCliente(QStringLiteral("Uno")); }, select},
        {"strGetNombreCliente", [&] { db.strGetNombreCliente(QStringLiteral("C1")); }, select},
        {"blnDeleteCuentas", [&] { db.blnDeleteCuentas(QStringLiteral("C1")); }, execute},
        {"blnTieneCuentas", [&] { db.blnTieneCuentas(QStringLiteral("C1")); }, select},
        {"blnTieneTalonesCuenta", [&] { db.blnTieneTalonesCuenta(1); }, select},
        {"blnDeleteCuenta", [&] { db.blnDeleteCuenta(1); }, execute},
        {"GetDatosCliente", [&] { db.GetDatosCliente(QStringLiteral("C1")); }, select},
        {"GetClientesCuenta", [&] { db.GetClientesCuenta(kA); }, select},
        {"dblExisteCuentaOtroClienteAUTO", [&] { db.dblExisteCuentaOtroClienteAUTO(cuenta, texto); }, select},
        {"blnVariosClientesCuenta", [&] { db.blnVariosClientesCuenta(kA); }, select},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        EXPECT_EQ(fallaCon(c.llamada).source(), c.fuente);
    }
    // A missing table must not be taken for a clash of keys: that would repeat the attempt and end
    // in a message box instead of a failure.
    EXPECT_TRUE(shown().isEmpty()) << "a failure is no clash";
}
