/*
 * Tests COrdenantesDB, which keeps companies, their bank accounts, the rights of users on those
 * accounts and the bag, a remittance row of type SR that holds a company's loose documents.
 * Companies arrive in two ways, from the company window through Updateordenante and from a send
 * file through UpdateordenanteImport, and the two treat missing values, names and the bag
 * differently. Account writes also record a right for a user, by default the one in glngIdUsuario,
 * so tests set that global before calling. Results are compared as text rows in which leer joins
 * the columns with bars and shows null as <null>.
 */
#include "COrdenantesDB.h"
#include "PersonasEmpresasFixture.h"
#include "VariablesGlobales.h"

#include <functional>

namespace {

// Builds the complete record of the company window. The empty strNumero shows how empty text is
// stored, and the bar in the address comes back as a slash in the rows read later.
Coleccion empresaVentana(const QString& id, const QString& nombre, const QString& plaza = QStringLiteral("Madrid"))
{
    return Coleccion{{QStringLiteral("strIdordenante"), id},         {QStringLiteral("strNombre"), nombre},
                     {QStringLiteral("strPlaza"), plaza},            {QStringLiteral("strLocalidad"), QStringLiteral("Getafe")},
                     {QStringLiteral("strNumero"), QString()},       {QStringLiteral("strRepresentante"), QStringLiteral("Ana")},
                     {QStringLiteral("strDomicilio"), QStringLiteral("C/ Mayor | 1")}};
}

// Alias and IBAN are QVariants so that a test can tell a null from an empty text.
Coleccion cuentaEmpresa(const QString& empresa, const QString& cuenta, const QVariant& alias, const QVariant& iban)
{
    return Coleccion{{QStringLiteral("strIdCuenta"), cuenta},
                     {QStringLiteral("strIdordenante"), empresa},
                     {QStringLiteral("strAliasCuenta"), alias},
                     {QStringLiteral("strDescCuenta"), QStringLiteral("Descripción")},
                     {QStringLiteral("IBAN"), iban}};
}

// Several tests give this same account to two companies, which shows that an account is identified
// by its number together with its company.
const QString kCta = QStringLiteral("21000418450200051332");

} // namespace

class OrdenantesDB : public PersonasEmpresasFixture {
protected:
    // Reads the table directly, including the Importada flag, so the write is checked without
    // going through the class's own queries.
    static QStringList empresaGuardada(const QString& id)
    {
        return leer(gdbDatos->consulta(QStringLiteral("SELECT Idordenante, Nombre, Plaza, Localidad, Numero, NombreRepresentante, "
                                                      "DomicilioRepresentante, Importada FROM Ordenantes WHERE Idordenante = ?"),
                                       {id}));
    }
    static QStringList bolsas()
    {
        return leer(gdbDatos->consulta(QStringLiteral("SELECT IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, "
                                                      "Referencia12, Referencia16, Importe FROM Remesas ORDER BY IdRemesa")));
    }
    // The fixed order lets whole lists be compared. A right is the combination of user, company
    // and account.
    static QStringList derechos()
    {
        return leer(gdbDatos->consulta(QStringLiteral("SELECT IdUsuario, Idordenante, IdCuenta FROM Cuentas_ordenantes_Usuarios "
                                                      "ORDER BY IdUsuario, Idordenante, IdCuenta")));
    }
};

TEST_F(OrdenantesDB, ANewCompanyGetsItsBagAtOnce)
{
    // Taking id 4 first shows that the bags get the next free ids, 5 and 6, in the table they
    // share with ordinary remittances.
    remesa(4, QStringLiteral("OTRA"));
    COrdenantesDB db;
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("B12345678"), QStringLiteral("Hijos de O'Brien"))));
    // The id is looked up in lower case and still found, because the column compares without
    // regard to case. The stored spelling stays as it was given.
    EXPECT_EQ(empresaGuardada(QStringLiteral("b12345678")),
              QStringList{QStringLiteral("B12345678|Hijos de O'Brien|Madrid|Getafe|<null>|Ana|C/ Mayor / 1|0")});
    // A record with only id and name is the short form. It leaves the other columns null and sets
    // Importada to 1, whereas the full record above stored 0.
    ASSERT_TRUE(db.Updateordenante(Coleccion{{QStringLiteral("strIdordenante"), QStringLiteral("A1")},
                                             {QStringLiteral("strNombre"), QString()}}));
    EXPECT_EQ(empresaGuardada(QStringLiteral("A1")), QStringList{QStringLiteral("A1|<null>|<null>|<null>|<null>|<null>|<null>|1")});
    EXPECT_EQ(bolsas(), (QStringList{QStringLiteral("4|OTRA|R|<null>|<null>|ZVT|<null>|<null>|0"),
                                     QStringLiteral("5|B12345678|DOCUMENTOS|2026-03-16|2026-03-16|SR|<null>|<null>|0"),
                                     QStringLiteral("6|A1|DOCUMENTOS|2026-03-16|2026-03-16|SR|<null>|<null>|0")}));

    // Saves of an existing company.
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("A1"), QStringLiteral("Nombre"), QString())));
    // A full save of an existing company overwrites its fields, and the empty plaza becomes null.
    // The flag keeps the 1 from the short form, although a new company saved with the same full
    // record would get 0.
    EXPECT_EQ(empresaGuardada(QStringLiteral("A1")),
              QStringList{QStringLiteral("A1|Nombre|<null>|Getafe|<null>|Ana|C/ Mayor / 1|1")}) << "Importada untouched";
    // The short form on an existing company changes the name, here to null because it is empty,
    // and turns Importada from 0 to 1. Plaza, town and representative are left as they were.
    ASSERT_TRUE(db.Updateordenante(Coleccion{{QStringLiteral("strIdordenante"), QStringLiteral("B12345678")},
                                             {QStringLiteral("strNombre"), QString()}}));
    EXPECT_EQ(empresaGuardada(QStringLiteral("B12345678")),
              QStringList{QStringLiteral("B12345678|<null>|Madrid|Getafe|<null>|Ana|C/ Mayor / 1|1")});
    EXPECT_EQ(filas(QStringLiteral("Remesas")), 3) << "no second bag";

    // Three fields are neither the short form nor the full one. The call fails on the missing
    // fields, and neither the company nor a bag for it may remain.
    const Failure f = fallaCon([&] {
        db.Updateordenante(Coleccion{{QStringLiteral("strIdordenante"), QStringLiteral("Z9")},
                                     {QStringLiteral("strNombre"), QStringLiteral("x")},
                                     {QStringLiteral("strPlaza"), QStringLiteral("y")}});
    });
    EXPECT_EQ(f.number(), ErrNum::InvalidCall);
    // The source is spelled with a small o, unlike the class name. The comparison is case
    // sensitive, so this exact text is what callers receive.
    EXPECT_EQ(f.source(), QStringLiteral("CordenantesDB.Updateordenante"));
    EXPECT_FALSE(db.Existeordenante(QStringLiteral("Z9")));
    EXPECT_EQ(filas(QStringLiteral("Remesas")), 3);
}

TEST_F(OrdenantesDB, SendFileImportUpsertsLinksAndAccounts)
{
    const qint32 yo = usuario(QStringLiteral("yo"), QVariant(), QStringLiteral("0010"));
    // The import links the company and the account to the current user, so the global must be set
    // before the call.
    glngIdUsuario = yo;
    COrdenantesDB db;
    Coleccion registro = empresaVentana(QStringLiteral("B1"), QStringLiteral("B1"));
    // The null plaza is stored by the import as empty text, seen as two bars together below, while
    // the empty strNumero becomes null.
    registro.set(QStringLiteral("strPlaza"), QVariant());
    registro.set(QStringLiteral("strIdCuenta"), kCta);
    registro.set(QStringLiteral("IBAN"), QStringLiteral("ES76"));
    registro.set(QStringLiteral("strAliasCuenta"), QStringLiteral("Principal"));
    registro.set(QStringLiteral("strDescCuenta"), QString());
    EXPECT_TRUE(db.UpdateordenanteImport(registro));
    EXPECT_EQ(empresaGuardada(QStringLiteral("B1")), QStringList{QStringLiteral("B1|B1||Getafe|<null>|Ana|C/ Mayor / 1|0")});
    EXPECT_EQ(filas(QStringLiteral("Remesas")), 0) << "the bag comes when first asked for";
    EXPECT_EQ(filas(QStringLiteral("Ordenantes_Usuarios"), QStringLiteral("IdUsuario = ?"), {yo}), 1);
    EXPECT_EQ(derechos(), QStringList{QStringLiteral("%1|B1|").arg(yo) + kCta});

    // The company window renames it; the next import leaves the name alone.
    sql(QStringLiteral("UPDATE Ordenantes SET Nombre = 'Bonita SA', Plaza = 'Soria' WHERE Idordenante = 'B1'"));
    // This second record mixes empty and filled values. The empty town leaves Getafe in place,
    // while the new representative replaces the old one.
    registro.set(QStringLiteral("strLocalidad"), QString());
    registro.set(QStringLiteral("strRepresentante"), QStringLiteral("Luis"));
    registro.set(QStringLiteral("IBAN"), QVariant());
    registro.set(QStringLiteral("strAliasCuenta"), QString());
    // With IBAN, alias and description all empty there is nothing to change in the account. The
    // result is false although the company row was updated, so false must not be read as a failed
    // import.
    EXPECT_FALSE(db.UpdateordenanteImport(registro)) << "nothing to write to the account";
    EXPECT_EQ(empresaGuardada(QStringLiteral("B1")), QStringList{QStringLiteral("B1|Bonita SA|Soria|Getafe|<null>|Luis|C/ Mayor / 1|0")});
    EXPECT_EQ(filas(QStringLiteral("Ordenantes_Usuarios")), 1) << "linked once, by id";
    // The account keeps the alias and IBAN of the first import, since empty values did not
    // overwrite them.
    Recordset cuenta = db.GetCuentaordenante(kCta, QStringLiteral("b1"));
    EXPECT_EQ(leer(cuenta), QStringList{kCta + QStringLiteral("|Principal||ES76")});
}

TEST_F(OrdenantesDB, EveryAccountWriteGivesTheUserTheRight)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    empresa(QStringLiteral("B2"), QStringLiteral("Dos"));
    glngIdUsuario = 7;
    // User 9 gets a right before the account itself exists. The count of 0 below shows that only
    // accounts are counted and not rights on them.
    sql(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios VALUES (9, 'B1', ?)"), {kCta});
    COrdenantesDB db;
    EXPECT_EQ(db.Count_Cuentas_ordenante(QStringLiteral("B1")), 0);

    // Without a user argument the right goes to the current user, 7. The second call names user 8,
    // who gets it instead, and gives the same account number to another company.
    EXPECT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), kCta, QVariant(), QStringLiteral("ES76"))));
    EXPECT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B2"), kCta, QStringLiteral("Otra"), QString()),
                                     QStringLiteral("8")));
    EXPECT_EQ(derechos(), (QStringList{QStringLiteral("7|B1|") + kCta, QStringLiteral("8|B2|") + kCta,
                                       QStringLiteral("9|B1|") + kCta}));
    EXPECT_FALSE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), kCta, QVariant(), QString())))
        << "the company has it already";
    // Found is reported as -1 and not found as 0, so the result should be compared with 0 and not
    // with 1.
    EXPECT_EQ(db.Existe_Cuenta_ordenante(kCta, QStringLiteral("b1")), -1);
    EXPECT_EQ(db.Existe_Cuenta_ordenante(kCta, QStringLiteral("B3")), 0);
    EXPECT_EQ(leer(db.GetCuentaordenante(kCta, QStringLiteral("B1"))), QStringList{kCta + QStringLiteral("||Descripción|ES76")});

    // Alias and description keep the IBAN; the full change overwrites it.
    EXPECT_TRUE(db.blnmodif_DescyAlias_Cuenta(cuentaEmpresa(QStringLiteral("B1"), kCta, QStringLiteral("A"), QStringLiteral("ES00")),
                                              QStringLiteral("8")));
    // The record carried ES00, but this member writes only alias and description, so ES76 is still
    // there.
    EXPECT_EQ(leer(db.GetCuentaordenante(kCta, QStringLiteral("B1"))), QStringList{kCta + QStringLiteral("|A|Descripción|ES76")});
    // An empty IBAN counts as a value here and clears the stored one. A caller that only wants to
    // change the alias must therefore use the other member or pass the current IBAN along.
    EXPECT_TRUE(db.blnModificarCuenta(cuentaEmpresa(QStringLiteral("B1"), kCta, QStringLiteral("A"), QString())));
    EXPECT_EQ(leer(db.GetCuentaordenante(kCta, QStringLiteral("B1"))), QStringList{kCta + QStringLiteral("|A|Descripción|")});
    // The three earlier rights plus the new one of user 8 on B1 make four. User 7 also wrote to
    // the account again, but already had the right and gets no duplicate.
    EXPECT_EQ(derechos().size(), 4) << "user 8 got the right on B1";
    EXPECT_FALSE(db.blnModificarCuenta(cuentaEmpresa(QStringLiteral("B1"), QStringLiteral("1"), QStringLiteral("A"), QString())));
    EXPECT_EQ(derechos().size(), 4) << "no right on an account that does not exist";

    // User 7 has this right already, and the id in lower case does not hide it, so nothing is
    // added and the result is false.
    EXPECT_FALSE(db.UpdateAsociacion(7, QStringLiteral("b1"), kCta));
    EXPECT_TRUE(db.ExisteAsociacionUsuarioCuenta(8, QStringLiteral("B1"), kCta));
    EXPECT_EQ(leer(db.GetCuentasordenantes()).size(), 2);
    EXPECT_EQ(leer(db.GetCuentasordenantes(QStringLiteral("B2"))), QStringList{QStringLiteral("B2|") + kCta});
    // The lists with Asoc in their name follow the rights of the current user, so changing the
    // global changes their result. User 8 holds rights on the account of both companies at this
    // point.
    glngIdUsuario = 8;
    EXPECT_EQ(leer(db.GetCuentasordenantesAsoc()).size(), 2);
    EXPECT_EQ(leer(db.GetCuentasordenantesAsoc(QStringLiteral("B2"))).size(), 1);

    // Takes away the user's rights on one company. The account itself stays, as the deletion
    // further down still finds it.
    EXPECT_TRUE(db.DeleteAsociacion(8, QStringLiteral("B1")));
    EXPECT_EQ(leer(db.GetCuentasordenantesAsoc()), QStringList{QStringLiteral("B2|") + kCta});

    // The account of one company goes with its rights; the other's stays.
    EXPECT_TRUE(db.blnDeleteCuenta(kCta, QStringLiteral("B1")));
    // Users 7 and 9 lose their rights together with the account of B1. The right of user 8 has the
    // same account number but belongs to B2, so the deletion has to match the company too.
    EXPECT_EQ(derechos(), QStringList{QStringLiteral("8|B2|") + kCta});
    EXPECT_EQ(db.Count_Cuentas_ordenante(QStringLiteral("B2")), 1);
    EXPECT_EQ(db.Count_Cuentas_ordenante(QStringLiteral("B1")), 0);

    // The user comes as text, and "x" is not a number. The failure carries the member's name like
    // any other.
    EXPECT_EQ(fallaCon([&] {
                  db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), kCta, QVariant(), QString()), QStringLiteral("x"));
              }).source(),
              QStringLiteral("CordenantesDB.blninsertarCuenta"));
}

TEST_F(OrdenantesDB, DeleteRemovesTheCompanyAndWhatHangsOnItTogether)
{
    COrdenantesDB db;
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("B1"), QStringLiteral("Uno"))));
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("B2"), QStringLiteral("Dos"))));
    // Both companies get the same account and the same user, so a deletion that forgot to filter
    // by company would also empty the rows of B2.
    for (const char* e : {"B1", "B2"}) {
        const QString id = QString::fromLatin1(e);
        ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(id, kCta, QStringLiteral("a"), QString()), QStringLiteral("3")));
        sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios VALUES (?, 3)"), {id});
    }
    // The company has its bag by now, yet the answer is false: an empty bag alone does not count
    // as an associated remittance.
    EXPECT_FALSE(db.blnExiste_Asoc_ordenante_Remesa(QStringLiteral("B1")));

    EXPECT_TRUE(db.Deleteordenante(QStringLiteral("b1")));
    // Each table that refers to the company is checked, because a row left in one of them would
    // point to a company that is gone. The counts below confirm that B2 lost nothing.
    for (const char* tabla : {"Ordenantes", "Remesas", "cuentas_ordenantes", "Cuentas_ordenantes_Usuarios", "Ordenantes_Usuarios"})
        EXPECT_EQ(filas(QString::fromLatin1(tabla), QStringLiteral("Idordenante = 'B1'")), 0) << tabla;
    EXPECT_EQ(filas(QStringLiteral("Ordenantes")), 1);
    EXPECT_EQ(filas(QStringLiteral("Remesas")), 1);
    EXPECT_EQ(filas(QStringLiteral("Cuentas_ordenantes_Usuarios")), 1);

    // A bag still holding documents is not left without its company.
    const qint64 bolsa = valor(QStringLiteral("SELECT IdRemesa FROM Remesas WHERE Idordenante = 'B2'")).toLongLong();
    // The bag's id is read from the table because the database class chose it. One document in it
    // is enough to block the deletion.
    sql(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (1, ?, 1)"), {bolsa});
    // The refusal is a false result and not a failure, and neither the company nor its bag has
    // been touched.
    EXPECT_FALSE(db.Deleteordenante(QStringLiteral("B2")));
    EXPECT_TRUE(db.Existeordenante(QStringLiteral("B2")));
    EXPECT_EQ(filas(QStringLiteral("Remesas")), 1);
    // An ordinary remittance is added besides the bag, and the company now counts as having one.
    remesa(99, QStringLiteral("B2"));
    EXPECT_TRUE(db.blnExiste_Asoc_ordenante_Remesa(QStringLiteral("B2")));
}

TEST_F(OrdenantesDB, LookupsByIdNameAndAccount)
{
    COrdenantesDB db;
    // B2 is saved before A1 under the same name, so the expected list, with A1 first, differs from
    // the order of insertion.
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("B2"), QStringLiteral("Igual"))));
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("A1"), QStringLiteral("Igual"))));
    ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B2"), kCta, QStringLiteral("al"), QStringLiteral("ES76")),
                                     QStringLiteral("5")));
    sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios VALUES ('B2', 5)"));

    EXPECT_EQ(leer(db.Getordenantes()), (QStringList{QStringLiteral("A1|Igual"), QStringLiteral("B2|Igual")}));
    // The search by name ignores case and may match several companies. A caller that reads only
    // the first row gets one of them.
    EXPECT_EQ(leer(db.GetIDordenante(QStringLiteral("igual"))).size(), 2);
    EXPECT_EQ(leer(db.GetDescOrdenante(QStringLiteral("b2"))), QStringList{QStringLiteral("Igual")});
    EXPECT_EQ(leer(db.GetordenanteUsuario(5)), QStringList{QStringLiteral("B2|Igual")});
    EXPECT_EQ(leer(db.GetDatosordenante(QStringLiteral("B2"))),
              QStringList{QStringLiteral("B2|Igual|Madrid|<null>|Ana|C/ Mayor / 1|0|Getafe")});
    // The account may come as a combo shows it, grouped with hyphens or middle dots, or as bare
    // digits. All three forms must lead to the same stored account of twenty digits.
    for (const QString& combo : {QStringLiteral("2100-0418-45-0200051332"), QStringLiteral("2100·0418·45·0200051332"), kCta}) {
        SCOPED_TRACE(combo.toStdString());
        Recordset rs = db.Getordenante(QStringLiteral("B2"), combo);
        // Stops the test when no row was found, since the values below are read from the current
        // row.
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(QStringLiteral("IdCuenta")).toString(), kCta);
        EXPECT_EQ(rs.value(QStringLiteral("alias")).toString(), QStringLiteral("al"));
        EXPECT_EQ(rs.value(QStringLiteral("IBAN")).toString(), QStringLiteral("ES76"));
        EXPECT_EQ(rs.value(QStringLiteral("strLocalidad")).toString(), QStringLiteral("Getafe"));
    }
    // A1 exists but does not have this account, so the result is empty: company and account must
    // both match.
    EXPECT_TRUE(db.Getordenante(QStringLiteral("A1"), kCta).Eof());

    sql(QStringLiteral("DROP TABLE Ordenantes"));
    // Existeordenante lets the failure of the connection through with its original source, while
    // Getordenantes replaces it with its own name. The last test of the file lists which members
    // do which.
    EXPECT_EQ(fallaCon([&] { db.Existeordenante(QStringLiteral("B2")); }).source(), QStringLiteral("CConexion.openrecordset"));
    EXPECT_EQ(fallaCon([&] { db.Getordenantes(); }).source(), QStringLiteral("CordenantesDB.Getordenantes"));
}

TEST_F(OrdenantesDB, ResultSetsCarryTheAliasesCallersRead)
{
    COrdenantesDB db;
    ASSERT_TRUE(db.Updateordenante(empresaVentana(QStringLiteral("B1"), QStringLiteral("Uno"))));
    ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), kCta, QStringLiteral("al"), QStringLiteral("ES76")),
                                     QStringLiteral("5")));
    sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios VALUES ('B1', 5)"));
    // Needed by the GetCuentasordenantesAsoc cases. The account's right was given to user 5, and
    // another current user would get empty results, which the loop rejects.
    glngIdUsuario = 5;
    // The lists are compared in order and with exact spelling, so moving a column in a query or
    // changing the case of an alias fails here. Getordenante returns these same columns followed
    // by those of the account.
    const QStringList datos{QStringLiteral("strIdordenante"),         QStringLiteral("strNombre"),
                            QStringLiteral("strPlaza"),               QStringLiteral("strNumero"),
                            QStringLiteral("strNombreRepresentante"), QStringLiteral("strDomicilioRepresentante"),
                            QStringLiteral("intImportada"),           QStringLiteral("strLocalidad")};
    const QStringList cuentas{QStringLiteral("Idordenante"), QStringLiteral("IdCuenta")};
    struct Caso {
        const char* miembro;
        Recordset rs;
        QStringList alias;
    };
    // The queries run while this array is built, so the data above has to be complete before it.
    const Caso casos[] = {
        {"GetordenanteUsuario", db.GetordenanteUsuario(5), {QStringLiteral("idordenante"), QStringLiteral("Descripcion")}},
        {"GetIDordenante", db.GetIDordenante(QStringLiteral("Uno")), {QStringLiteral("strIdordenante")}},
        {"GetDescOrdenante", db.GetDescOrdenante(QStringLiteral("B1")), {QStringLiteral("strNombre")}},
        {"Getordenantes", db.Getordenantes(), {QStringLiteral("strIdordenante"), QStringLiteral("Descripcion")}},
        {"GetDatosordenante", db.GetDatosordenante(QStringLiteral("B1")), datos},
        {"Getordenante", db.Getordenante(QStringLiteral("B1"), kCta),
         datos + QStringList{QStringLiteral("IBAN"), QStringLiteral("IdCuenta"), QStringLiteral("alias"), QStringLiteral("descripcion")}},
        {"GetCuentaordenante", db.GetCuentaordenante(kCta, QStringLiteral("B1")),
         {QStringLiteral("IdCuenta"), QStringLiteral("alias"), QStringLiteral("descripcion"), QStringLiteral("Iban")}},
        {"GetCuentasordenantes", db.GetCuentasordenantes(), cuentas},
        {"GetCuentasordenantes of a company", db.GetCuentasordenantes(QStringLiteral("B1")), cuentas},
        {"GetCuentasordenantesAsoc", db.GetCuentasordenantesAsoc(), cuentas},
        {"GetCuentasordenantesAsoc of a company", db.GetCuentasordenantesAsoc(QStringLiteral("B1")), cuentas},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        EXPECT_EQ(columnas(c.rs), c.alias);
        // Requires a row as well as the right columns, which shows that the filters of the query
        // match the data.
        EXPECT_FALSE(c.rs.Eof());
    }
}

TEST_F(OrdenantesDB, AccountListsComeInAccountOrder)
{
    empresa(QStringLiteral("B1"), QStringLiteral("Uno"));
    empresa(QStringLiteral("A2"), QStringLiteral("Dos"));
    glngIdUsuario = 3;
    COrdenantesDB db;
    // The accounts go in as 4, 1, 3 and 2 followed by zeros, so neither the order of insertion nor
    // its reverse is the sorted one.
    const QString c1 = QStringLiteral("40000000000000000000");
    const QString c2 = QStringLiteral("10000000000000000000");
    const QString c3 = QStringLiteral("30000000000000000000");
    const QString c4 = QStringLiteral("20000000000000000000");
    ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), c1, QString(), QString())));
    ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("A2"), c2, QString(), QString())));
    ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), c3, QString(), QString())));
    // This account is written for user 4. It must appear in the lists of all accounts but be
    // missing from those of user 3.
    ASSERT_TRUE(db.blninsertarCuenta(cuentaEmpresa(QStringLiteral("B1"), c4, QString(), QString()), QStringLiteral("4")));
    struct Caso {
        const char* nombre;
        Recordset rs;
        QStringList filas;
    };
    // Sorted by account, the full list is c2, c4, c3, c1. The user's own lists keep that order
    // without c4.
    const Caso casos[] = {
        {"every company", db.GetCuentasordenantes(),
         {QStringLiteral("A2|") + c2, QStringLiteral("B1|") + c4, QStringLiteral("B1|") + c3, QStringLiteral("B1|") + c1}},
        {"one company", db.GetCuentasordenantes(QStringLiteral("b1")),
         {QStringLiteral("B1|") + c4, QStringLiteral("B1|") + c3, QStringLiteral("B1|") + c1}},
        {"the user's, every company", db.GetCuentasordenantesAsoc(),
         {QStringLiteral("A2|") + c2, QStringLiteral("B1|") + c3, QStringLiteral("B1|") + c1}},
        {"the user's, one company", db.GetCuentasordenantesAsoc(QStringLiteral("B1")),
         {QStringLiteral("B1|") + c3, QStringLiteral("B1|") + c1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(leer(c.rs), c.filas);
    }
}

TEST_F(OrdenantesDB, FailureSourceOfEveryMember)
{
    // Removing all five tables makes each member fail at its first access to the database, so only
    // the source of the failure is left to compare.
    for (const char* tabla : {"Ordenantes", "Ordenantes_Usuarios", "cuentas_ordenantes", "Cuentas_ordenantes_Usuarios", "Remesas"})
        sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
    COrdenantesDB db;
    Coleccion registro = empresaVentana(QStringLiteral("B1"), QStringLiteral("Uno"));
    // Completes the record with the account fields that the import reads. Without them it could
    // fail on a missing field before it reached the database.
    for (const char* item : {"strIdCuenta", "IBAN", "strAliasCuenta", "strDescCuenta"})
        registro.set(QString::fromLatin1(item), QStringLiteral("x"));
    const Coleccion cuenta = cuentaEmpresa(QStringLiteral("B1"), kCta, QStringLiteral("a"), QStringLiteral("ES76"));
    // Members listed with this source pass the connection's failure on unchanged. Code that looks
    // for the member's name in the source will not find it for them.
    const QString select = QStringLiteral("CConexion.openrecordset");
    struct Caso {
        const char* miembro;
        // Kept as a function so that the failure is raised inside fallaCon and not while the array
        // is built.
        std::function<void()> llamada;
        QString fuente; // empty: "CordenantesDB." and the member
    };
    const Caso casos[] = {
        {"GetordenanteUsuario", [&] { db.GetordenanteUsuario(1); }, select},
        {"GetIDordenante", [&] { db.GetIDordenante(QStringLiteral("Uno")); }, select},
        {"GetDescOrdenante", [&] { db.GetDescOrdenante(QStringLiteral("B1")); }, select},
        {"Getordenantes", [&] { db.Getordenantes(); }, {}},
        {"blnExiste_Asoc_ordenante_Remesa", [&] { db.blnExiste_Asoc_ordenante_Remesa(QStringLiteral("B1")); }, select},
        {"Deleteordenante", [&] { db.Deleteordenante(QStringLiteral("B1")); }, {}},
        {"UpdateordenanteImport", [&] { db.UpdateordenanteImport(registro); }, {}},
        {"Updateordenante", [&] { db.Updateordenante(registro); }, {}},
        {"Existeordenante", [&] { db.Existeordenante(QStringLiteral("B1")); }, select},
        {"GetDatosordenante", [&] { db.GetDatosordenante(QStringLiteral("B1")); }, {}},
        {"Getordenante", [&] { db.Getordenante(QStringLiteral("B1"), kCta); }, {}},
        {"GetCuentaordenante", [&] { db.GetCuentaordenante(kCta, QStringLiteral("B1")); }, {}},
        {"GetCuentasordenantes", [&] { db.GetCuentasordenantes(); }, {}},
        {"GetCuentasordenantesAsoc", [&] { db.GetCuentasordenantesAsoc(); }, {}},
        {"blninsertarCuenta", [&] { db.blninsertarCuenta(cuenta); }, {}},
        {"blnDeleteCuenta", [&] { db.blnDeleteCuenta(kCta, QStringLiteral("B1")); }, {}},
        {"Existe_Cuenta_ordenante", [&] { db.Existe_Cuenta_ordenante(kCta, QStringLiteral("B1")); }, select},
        {"blnModificarCuenta", [&] { db.blnModificarCuenta(cuenta); }, {}},
        {"blnmodif_DescyAlias_Cuenta", [&] { db.blnmodif_DescyAlias_Cuenta(cuenta); }, {}},
        {"Count_Cuentas_ordenante", [&] { db.Count_Cuentas_ordenante(QStringLiteral("B1")); }, select},
        {"ExisteAsociacionUsuarioCuenta", [&] { db.ExisteAsociacionUsuarioCuenta(1, QStringLiteral("B1"), kCta); }, select},
        {"UpdateAsociacion", [&] { db.UpdateAsociacion(1, QStringLiteral("B1"), kCta); }, {}},
        {"DeleteAsociacion", [&] { db.DeleteAsociacion(1, QStringLiteral("B1")); }, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        // An empty entry is turned into the usual form, so Deleteordenante is expected as
        // "CordenantesDB.Deleteordenante". A new member that names itself in its failures needs
        // only {} in the table.
        const QString esperada = c.fuente.isEmpty() ? QStringLiteral("CordenantesDB.") + QLatin1String(c.miembro) : c.fuente;
        EXPECT_EQ(fallaCon(c.llamada).source(), esperada);
    }
}
