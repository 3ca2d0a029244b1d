/*
 * Tests of CUsuariosDB against real tables: logon and password upgrade, the rights code, links
 * between users and companies, deletion, lookups and the source named by a failure. The tests seed
 * rows through the fixture (usuario, empresa, sql), call the member, then often read the tables
 * directly with valor or filas, so that a member is not the sole witness of its own work. Two
 * pieces of state need care: a logon writes the global glngIdUsuario when it succeeds, and it
 * overwrites the caller's password text, so tests reset both before calling again.
 */
#include "CUsuariosDB.h"
#include "CodificarPassword.h"
#include "Configuracion.h"
#include "PersonasEmpresasFixture.h"
#include "VariablesGlobales.h"

#include <functional>

class UsuariosDB : public PersonasEmpresasFixture {
protected:
    // Null and empty text both come back as an empty string here. A test that has to tell them
    // apart reads the column with valor and checks isValid().
    static QString pasword(qint32 id)
    {
        return valor(QStringLiteral("SELECT Pasword FROM Usuarios WHERE IdUsuario = ?"), {id}).toString();
    }
    static QString permisos(const QString& codigo)
    {
        return valor(QStringLiteral("SELECT Permisos FROM Usuarios WHERE CodUsuario = ?"), {codigo}).toString();
    }
    // Builds the six items of a save from the user window. The id is a variant because new users
    // are passed both as 0 and as empty text; the active state travels as the words True and
    // False, which end up in the table as -1 and 0.
    static Coleccion ventana(const QVariant& id, const QString& codigo, const QString& password, const QString& permisos,
                             const QString& activo = QStringLiteral("True"))
    {
        return Coleccion{{QStringLiteral("IdUsuario"), id},         {QStringLiteral("strCodUsuario"), codigo},
                         {QStringLiteral("strPassword"), password}, {QStringLiteral("strNombre"), QStringLiteral("Nombre de ") + codigo},
                         {QStringLiteral("strPermisos"), permisos}, {QStringLiteral("strActivo"), activo}};
    }
};

// Covers the logon against a hashed, a Null and an empty stored password, and what the call leaves
// in its two outputs: the global user id and the caller's password.
TEST_F(UsuariosDB, LogonComparesThroughTheHash)
{
    const qint32 ana = usuario(QStringLiteral("ana"), hashBarato(QStringLiteral("Clave9ñ")), QStringLiteral("0011"));
    const qint32 sin = usuario(QStringLiteral("sinclave"), QVariant(), QStringLiteral("0010"));
    const qint32 vacia = usuario(QStringLiteral("vacia"), QStringLiteral(""), QStringLiteral("0010"));
    struct Caso {
        const char* nombre;
        QString codigo;
        QString password;
        qint32 esperado; // 0: refused
    };
    // The user code matches in either case, the password only exactly: ANA with the right password
    // logs on, ana with a lower-case first letter in it does not. An empty password is accepted
    // where the stored one is Null or empty, and refused where a hash is stored.
    const Caso casos[] = {
        {"right password", QStringLiteral("ana"), QStringLiteral("Clave9ñ"), ana},
        {"code in other case", QStringLiteral("ANA"), QStringLiteral("Clave9ñ"), ana},
        {"password in other case", QStringLiteral("ana"), QStringLiteral("clave9ñ"), 0},
        {"wrong password", QStringLiteral("ana"), QStringLiteral("Clave9"), 0},
        {"empty password, user with one", QStringLiteral("ana"), QString(), 0},
        {"the stored hash typed", QStringLiteral("ana"), pasword(ana), 0},
        {"empty password, Null stored", QStringLiteral("sinclave"), QString(), sin},
        {"empty password, empty stored", QStringLiteral("vacia"), QString(), vacia},
        {"a password, none stored", QStringLiteral("vacia"), QStringLiteral("x"), 0},
        {"unknown code", QStringLiteral("nadie"), QString(), 0},
        {"quote in the code", QStringLiteral("ana' OR '1'='1"), QStringLiteral("x"), 0},
    };
    CUsuariosDB db;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A value that no user has, so a refused logon that still touched the global would show.
        // Zero would not do, since it could be mistaken for a reset.
        glngIdUsuario = -7;
        // The logon replaces the text it is given with its encoded form, so it gets a copy; the
        // original is still needed below to compute the expected encoding.
        QString password = c.password;
        EXPECT_EQ(db.blnLogonDB(c.codigo, password), c.esperado != 0);
        EXPECT_EQ(glngIdUsuario, c.esperado != 0 ? c.esperado : -7);
        EXPECT_EQ(password, Tools::strCodificarPassword(c.password)) << "the caller's copy comes back encoded";
    }
}

// A password stored in the encoding of strCodificarPassword is still accepted, and the first
// successful logon replaces it with a hash. A refused attempt must leave the stored value as it
// was.
TEST_F(UsuariosDB, AValueInTheOldCurrentEncodingIsUpgradedToAHash)
{
    const qint32 id = usuario(QStringLiteral("luis"), Tools::strCodificarPassword(QStringLiteral("Luis2024")),
                              QStringLiteral("0010"));
    CUsuariosDB db;
    QString password = QStringLiteral("luis2024");
    EXPECT_FALSE(db.blnLogonDB(QStringLiteral("luis"), password)) << "compared case-sensitively";
    EXPECT_FALSE(PasswordHash::isHash(pasword(id)));

    // Assigned afresh because the previous call left the encoded text in the variable, even though
    // it refused the logon.
    password = QStringLiteral("Luis2024");
    EXPECT_TRUE(db.blnLogonDB(QStringLiteral("LUIS"), password));
    EXPECT_EQ(glngIdUsuario, id);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Luis2024"), pasword(id)));

    // Cleared so that the id checked below must come from this logon and not from the one before
    // it.
    glngIdUsuario = 0;
    password = QStringLiteral("Luis2024");
    EXPECT_TRUE(db.blnLogonDB(QStringLiteral("luis"), password)) << "next time through the hash";
    EXPECT_EQ(glngIdUsuario, id);
}

TEST_F(UsuariosDB, NoBranchAcceptsTheStoredTextItself)
{
    // An administrator whose stored value is his password unencoded.
    const qint32 id = usuario(QStringLiteral("jefe"), QStringLiteral("Abc"), QStringLiteral("1111"));
    CUsuariosDB db;
    QString password = QStringLiteral("Abc");
    EXPECT_FALSE(db.blnLogonDB(QStringLiteral("jefe"), password));
    password = QStringLiteral("Abc");
    EXPECT_FALSE(db.blnLogonOldDB(QStringLiteral("jefe"), password));
    // Neither refused attempt may upgrade the row: the stored text is unchanged.
    EXPECT_EQ(pasword(id), QStringLiteral("Abc"));
}

// The legacy logon looks at the rights code as well as the password. The three codes refused here,
// 0010, 0011 and 1101, are the ones that UpdatePswUsuario is seen to write in
// RightsWrittenByEachPath, so a user with a newly set password cannot fall back to the weaker
// comparison.
TEST_F(UsuariosDB, LegacyLogonIsRefusedForTheRightsWrittenWithANewPassword)
{
    struct Caso {
        const char* permisos;
        bool admitido;
    };
    // It is the whole code that decides, not one character: 1111 and 1011 are admitted although
    // 1101 and 0011 are not.
    const Caso casos[] = {{"0000", true}, {"0001", true}, {"1111", true},  {"0010", false},
                          {"0011", false}, {"1101", false}, {"1011", true}};
    CUsuariosDB db;
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.permisos);
        // A new user for every case, because a successful logon replaces the stored legacy value
        // with a hash and the next case could no longer use it.
        const QString codigo = QStringLiteral("u%1").arg(++n);
        // The legacy encoding drops upper-case letters and the 9.
        const qint32 id = usuario(codigo, Tools::strCodificarPasswordAnt(QStringLiteral("abc"), QString()),
                                  QString::fromLatin1(c.permisos));
        glngIdUsuario = 0;
        // Encodes to the same text as abc, since X and 9 are dropped, and therefore matches the
        // stored value. The upgrade has to hash the five characters typed, not the three that
        // survive the encoding, as the verify below checks.
        QString password = QStringLiteral("abcX9");
        EXPECT_EQ(db.blnLogonOldDB(codigo.toUpper(), password), c.admitido);
        EXPECT_EQ(password, Tools::strCodificarPasswordAnt(QStringLiteral("abc"), QString()))
            << "the caller's copy comes back in the legacy encoding";
        EXPECT_EQ(glngIdUsuario, c.admitido ? id : 0);
        EXPECT_EQ(PasswordHash::verify(QStringLiteral("abcX9"), pasword(id)), c.admitido) << "upgraded on success";
    }
    // A user already on a hash is not checked against the legacy encoding.
    usuario(QStringLiteral("hash"), hashBarato(QStringLiteral("abc")), QStringLiteral("0000"));
    QString password = QStringLiteral("abc");
    // The rights 0000 would let this user through, so it is the stored hash that causes the
    // refusal.
    EXPECT_FALSE(db.blnLogonOldDB(QStringLiteral("hash"), password));
}

// The logon does not look at the active flag: it succeeds and sets the id, and the caller has to
// read strActivo from getUsuario to learn that the user is inactive.
TEST_F(UsuariosDB, AnInactiveUserLogsOnAndIsReportedInactive)
{
    const qint32 id = usuario(QStringLiteral("baja"), hashBarato(QStringLiteral("k")), QStringLiteral("0000"), 0);
    CUsuariosDB db;
    QString password = QStringLiteral("k");
    // An assertion rather than an expectation, because the next step looks the user up by the id
    // this logon stores in the global.
    ASSERT_TRUE(db.blnLogonDB(QStringLiteral("baja"), password));
    Recordset rs = db.getUsuario(glngIdUsuario);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(QStringLiteral("lngIdUsuario")).toLongLong(), id);
    EXPECT_EQ(rs.value(QStringLiteral("strActivo")).toLongLong(), 0);
    EXPECT_TRUE(db.CambiaEstado(id, true));
    // True is stored as -1, not 1, so callers should not compare the flag with 1.
    EXPECT_EQ(db.getUsuario(id).value(QStringLiteral("strActivo")).toLongLong(), -1);
}

// The rights code has four characters and each way of saving derives it differently: the import
// writes a fixed 0010, the window takes over only the last character, and a password change
// rewrites the code from what is stored.
TEST_F(UsuariosDB, RightsWrittenByEachPath)
{
    CUsuariosDB db;
    // Users-and-companies import: two items.
    ASSERT_TRUE(db.UpdateUsuario(Coleccion{{QStringLiteral("strCodUsuario"), QStringLiteral("imp")},
                                           {QStringLiteral("strNombre"), QStringLiteral("Importado")}}));
    EXPECT_EQ(permisos(QStringLiteral("imp")), QStringLiteral("0010"));
    // Read with valor because the password must be Null here, which pasword() would not
    // distinguish from empty text.
    EXPECT_FALSE(valor(QStringLiteral("SELECT Pasword FROM Usuarios WHERE CodUsuario = 'imp'")).isValid());
    EXPECT_EQ(valor(QStringLiteral("SELECT Activo FROM Usuarios WHERE CodUsuario = 'imp'")).toInt(), -1);

    // User window, new users: "001" and the last character.
    ASSERT_TRUE(db.UpdateUsuario(ventana(0, QStringLiteral("nuevo1"), QString(), QStringLiteral("1111"))));
    ASSERT_TRUE(db.UpdateUsuario(ventana(0, QStringLiteral("nuevo2"), QString(), QStringLiteral("0000"), QStringLiteral("False"))));
    EXPECT_EQ(permisos(QStringLiteral("nuevo1")), QStringLiteral("0011"));
    EXPECT_EQ(permisos(QStringLiteral("nuevo2")), QStringLiteral("0010"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Activo FROM Usuarios WHERE CodUsuario = 'nuevo2'")).toInt(), 0);

    // User window, existing user: first three stored characters kept.
    const qint32 jefe = usuario(QStringLiteral("jefe"), QVariant(), QStringLiteral("1101"));
    // The stored 1101 gives 110 and the window gives 0, hence 1100. The trailing space in the
    // value sent must not be taken for the last character.
    ASSERT_TRUE(db.UpdateUsuario(ventana(jefe, QStringLiteral("jefe"), QString(), QStringLiteral("0000 "))));
    EXPECT_EQ(permisos(QStringLiteral("jefe")), QStringLiteral("1100"));

    // Password change.
    struct Caso {
        const char* guardados;
        const char* esperados;
    };
    // A stored code that begins with 1 becomes 1101 whatever follows, as 1000 shows. One that
    // begins with 0 becomes 001 plus its last character: 0101 gives 0011 and 0000 gives 0010.
    const Caso casos[] = {{"0000", "0010"}, {"0011", "0011"}, {"1111", "1101"}, {"1000", "1101"}, {"0101", "0011"}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.guardados);
        const QString codigo = QStringLiteral("psw%1").arg(++n);
        const qint32 id = usuario(codigo, QStringLiteral("viejo"), QString::fromLatin1(c.guardados));
        // For this member the item IdUsuario carries the user code, not the number, and it is
        // matched without regard to case.
        ASSERT_TRUE(db.UpdatePswUsuario(Coleccion{{QStringLiteral("IdUsuario"), codigo.toUpper()},
                                                  {QStringLiteral("strPassword"), QStringLiteral("Nueva1")}}));
        EXPECT_EQ(permisos(codigo), QString::fromLatin1(c.esperados));
        if (n == 1) {
            EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Nueva1"), pasword(id)));
        }
    }
    // An unknown code is reported by the return value and does not raise a failure.
    EXPECT_FALSE(db.UpdatePswUsuario(Coleccion{{QStringLiteral("IdUsuario"), QStringLiteral("nadie")},
                                               {QStringLiteral("strPassword"), QStringLiteral("x")}}));

    Recordset admins = db.Count_Admin();
    // Of the users saved above, these three have rights beginning with 1: jefe holds 1100, psw3
    // and psw4 hold 1101. The last character does not matter, or jefe would be left out.
    EXPECT_EQ(admins.value(QStringLiteral("cuenta")).toLongLong(), 3) << "jefe, psw3 and psw4";
}

// Follows one user through a series of saves. The steps build on each other: the rights go from
// 0011 to 0010 and back to 0011, and that last value is what the import at the end must leave
// alone.
TEST_F(UsuariosDB, SavesStoreTheHashAndKeepTheIdentity)
{
    CUsuariosDB db;
    // Here the new user is marked by empty text as the id; elsewhere it is 0.
    ASSERT_TRUE(db.UpdateUsuario(ventana(QString(), QStringLiteral("maria"), QStringLiteral("Secreta"), QStringLiteral("0001"))));
    const qint32 id = db.getIdUsuario(QStringLiteral("MARIA"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("Secreta"), pasword(id)));

    // Empty password box: the stored password stays.
    const QString hash = pasword(id);
    ASSERT_TRUE(db.UpdateUsuario(ventana(id, QStringLiteral("maria"), QString(), QStringLiteral("0000"))));
    EXPECT_EQ(pasword(id), hash);
    EXPECT_EQ(permisos(QStringLiteral("maria")), QStringLiteral("0010"));

    // A new code for the same user.
    ASSERT_TRUE(db.UpdateUsuario(ventana(id, QStringLiteral("mgarcia"), QStringLiteral("Otra"), QStringLiteral("0001"))));
    EXPECT_EQ(filas(QStringLiteral("Usuarios")), 1);
    EXPECT_EQ(db.getIdUsuario(QStringLiteral("mgarcia")), id);
    EXPECT_FALSE(db.ExisteUsuario(QStringLiteral("maria")));
    QString password = QStringLiteral("Otra");
    EXPECT_TRUE(db.blnLogonDB(QStringLiteral("mgarcia"), password));

    // Taking another user's code writes nothing and says so.
    const qint32 otro = usuario(QStringLiteral("pedro"), QVariant(), QStringLiteral("0010"));
    // The clash is found although the case differs, MGARCIA against mgarcia. The result is False
    // rather than a failure, so callers must check it.
    EXPECT_FALSE(db.UpdateUsuario(ventana(otro, QStringLiteral("MGARCIA"), QString(), QStringLiteral("0000"))));
    EXPECT_EQ(db.getIdUsuario(QStringLiteral("pedro")), otro);

    // A new user without a password keeps none: the logon will ask for one.
    ASSERT_TRUE(db.UpdateUsuario(ventana(0, QStringLiteral("sinclave"), QString(), QStringLiteral("0000"))));
    EXPECT_FALSE(db.getUsuario(db.getIdUsuario(QStringLiteral("sinclave"))).value(QStringLiteral("strPassword")).isValid());

    // The import changes only the name of an existing user.
    ASSERT_TRUE(db.UpdateUsuario(Coleccion{{QStringLiteral("strCodUsuario"), QStringLiteral("MGARCIA")},
                                           {QStringLiteral("strNombre"), QStringLiteral("María O'Brien | Ruiz")}}));
    Recordset rs = db.getUsuario(id);
    EXPECT_EQ(rs.value(QStringLiteral("strNombre")).toString(), QStringLiteral("María O'Brien / Ruiz"));
    EXPECT_EQ(rs.value(QStringLiteral("strCodUsuario")).toString(), QStringLiteral("mgarcia"));
    EXPECT_EQ(rs.value(QStringLiteral("strPermisos")).toString(), QStringLiteral("0011"));
}

TEST_F(UsuariosDB, CompanyLinksUseTheCompanyIdAndAreNotDoubled)
{
    // Two companies with one name: a link looked up by name instead of id would wrongly hold for
    // B2 as well.
    empresa(QStringLiteral("B1"), QStringLiteral("Mismo nombre"));
    empresa(QStringLiteral("B2"), QStringLiteral("Mismo nombre"));
    const qint32 ana = usuario(QStringLiteral("ana"), QVariant(), QStringLiteral("0010"), -1, QStringLiteral("Zoe"));
    const qint32 bea = usuario(QStringLiteral("bea"), QVariant(), QStringLiteral("0010"), -1, QStringLiteral("Álvaro"));
    CUsuariosDB db;
    const Coleccion asoc{{QStringLiteral("IdUsuario"), ana}, {QStringLiteral("Idordenante"), QStringLiteral("b1")}};
    EXPECT_TRUE(db.AsociarUsuario_Empresa(asoc));
    // Repeating the link succeeds but adds no row; the count below stays at 1. The company id is
    // given in lower case here and still matches B1.
    EXPECT_TRUE(db.AsociarUsuario_Empresa(asoc));
    EXPECT_TRUE(db.AsociarUsuario_Empresa(Coleccion{{QStringLiteral("IdUsuario"), bea}, {QStringLiteral("Idordenante"), QStringLiteral("B1")}}));
    EXPECT_EQ(filas(QStringLiteral("Ordenantes_Usuarios"), QStringLiteral("IdUsuario = ?"), {ana}), 1);

    EXPECT_TRUE(db.blnEmpresaAsociadaAUsuario(QStringLiteral("B1"), ana));
    EXPECT_FALSE(db.blnEmpresaAsociadaAUsuario(QStringLiteral("B2"), ana)) << "same name, other company";
    EXPECT_FALSE(db.blnEmpresaAsociadaAUsuario(QStringLiteral("Mismo nombre"), ana));

    QStringList nombres;
    for (Recordset rs = db.GetUsuariosAsoc(QStringLiteral("B1")); !rs.Eof(); rs.MoveNext())
        nombres << rs.value(QStringLiteral("strNombre")).toString();
    // The list is ordered by name, not by insertion, since Zoe was added first. The accented Á
    // sorts with A; by plain character code it would come after Z.
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("Álvaro"), QStringLiteral("Zoe")}));

    EXPECT_TRUE(db.DesasociarUsuario_Empresa(asoc));
    EXPECT_FALSE(db.blnEmpresaAsociadaAUsuario(QStringLiteral("B1"), ana));
    // The link that remains is bea's: unlinking goes by user and company together.
    EXPECT_EQ(filas(QStringLiteral("Ordenantes_Usuarios")), 1);
}

// Deleting a user also clears both link tables. A second user with the same company and account
// shows that rows of others stay.
TEST_F(UsuariosDB, DeleteRemovesRightsLinksAndUserTogether)
{
    const qint32 ana = usuario(QStringLiteral("ana"), QVariant(), QStringLiteral("0010"));
    const qint32 bea = usuario(QStringLiteral("bea"), QVariant(), QStringLiteral("0010"));
    for (qint32 id : {ana, bea}) {
        sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B1', ?)"), {id});
        sql(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES (?, 'B1', 'C')"), {id});
    }
    CUsuariosDB db;
    EXPECT_TRUE(db.DeleteUsuario(ana));
    EXPECT_EQ(filas(QStringLiteral("Usuarios")), 1);
    EXPECT_EQ(filas(QStringLiteral("Ordenantes_Usuarios"), QStringLiteral("IdUsuario = ?"), {ana}), 0);
    EXPECT_EQ(filas(QStringLiteral("Cuentas_ordenantes_Usuarios"), QStringLiteral("IdUsuario = ?"), {ana}), 0);
    EXPECT_EQ(filas(QStringLiteral("Cuentas_ordenantes_Usuarios")), 1);
}

TEST_F(UsuariosDB, LookupsAndTheirFailures)
{
    const qint32 ana = usuario(QStringLiteral("ana"), QVariant(), QStringLiteral("0010"), -1, QStringLiteral("Ana Pérez"));
    // A row with Null rights and no name. It is inserted straight after ana, and the lookup by ana
    // + 1 below relies on it receiving the next id.
    sql(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Permisos, Activo) VALUES ('roto', NULL, -1)"));
    CUsuariosDB db;
    EXPECT_EQ(db.getDescUsuario(QString::number(ana)), QStringLiteral("Ana Pérez"));
    EXPECT_EQ(db.getDescUsuario(QStringLiteral("999")), QString());
    EXPECT_EQ(db.getDescUsuario(QString::number(ana + 1)), QString()) << "Null name";
    // Empty text cannot be converted to a user id, so this is a failure, while a number that no
    // user has just gives empty text.
    const Failure vacio = fallaCon([&] { db.getDescUsuario(QString()); });
    EXPECT_EQ(vacio.number(), ErrNum::TypeMismatch);
    EXPECT_EQ(vacio.source(), QStringLiteral("CUsuariosDB.getDescUsuario"));

    EXPECT_EQ(db.getPermisos(QStringLiteral("ANA")), QStringLiteral("0010"));
    EXPECT_EQ(db.getPermisos(QStringLiteral("nadie")), QString());
    // An unknown code yields empty rights, but a user whose rights are Null raises failure 94, so
    // the two cases cannot be confused.
    EXPECT_EQ(fallaCon([&] { db.getPermisos(QStringLiteral("roto")); }).number(), 94);
    EXPECT_EQ(db.getIdUsuario(QStringLiteral("nadie")), 0);
    EXPECT_TRUE(db.ExisteUsuario(QStringLiteral("Ana")));

    QStringList codigos;
    for (Recordset rs = db.GetUsuarios(); !rs.Eof(); rs.MoveNext())
        codigos << rs.value(QStringLiteral("strCodUsuario")).toString();
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("roto"), QStringLiteral("ana")})) << "Null name first";

    // Makes the delete fail partway. This stays at the end of the test because the table is gone
    // for everything after it.
    sql(QStringLiteral("DROP TABLE Ordenantes_Usuarios"));
    EXPECT_EQ(fallaCon([&] { db.DeleteUsuario(ana); }).source(), QStringLiteral("CConexion.Execute"));
    EXPECT_EQ(db.getIdUsuario(QStringLiteral("ana")), ana) << "rolled back";
    EXPECT_EQ(fallaCon([&] { db.GetUsuariosAsoc(QStringLiteral("B1")); }).source(), QStringLiteral("CUsuariosDB.GetUsuariosAsoc"));
}

// Fixes the column names, in order, that callers use to read the results. The id is lngIdUsuario
// from getUsuario but intIdUsuario from the two lists, so code that reads one cannot simply be
// pointed at the other.
TEST_F(UsuariosDB, ResultSetsCarryTheAliasesCallersRead)
{
    const qint32 ana = usuario(QStringLiteral("ana"), QVariant(), QStringLiteral("0010"));
    // Without this link GetUsuariosAsoc would return no rows and the Eof check below would fail.
    sql(QStringLiteral("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B1', ?)"), {ana});
    CUsuariosDB db;
    const QStringList resto{QStringLiteral("strCodUsuario"), QStringLiteral("strPassword"), QStringLiteral("strNombre"),
                            QStringLiteral("strPermisos"), QStringLiteral("strActivo")};
    struct Caso {
        const char* miembro;
        Recordset rs;
        QStringList alias;
    };
    const Caso casos[] = {
        {"getUsuario", db.getUsuario(ana), QStringList{QStringLiteral("lngIdUsuario")} + resto},
        {"GetUsuarios", db.GetUsuarios(), QStringList{QStringLiteral("intIdUsuario")} + resto},
        {"GetUsuariosAsoc", db.GetUsuariosAsoc(QStringLiteral("B1")), QStringList{QStringLiteral("intIdUsuario")} + resto},
        {"Count_Admin", db.Count_Admin(), QStringList{QStringLiteral("cuenta")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        EXPECT_EQ(columnas(c.rs), c.alias);
        // Count_Admin also has a row here although ana is no administrator: the count comes back
        // as a value, not as an empty result.
        EXPECT_FALSE(c.rs.Eof());
    }
}

// An empty name is stored as Null when the row is inserted but as empty text when an existing row
// is updated. This holds for the import and for the user window.
TEST_F(UsuariosDB, AnEmptyNameIsNullOnlyInANewRow)
{
    CUsuariosDB db;
    const auto nombre = [](const QString& codigo) {
        return valor(QStringLiteral("SELECT Nombre FROM Usuarios WHERE CodUsuario = ?"), {codigo});
    };
    const Coleccion importado{{QStringLiteral("strCodUsuario"), QStringLiteral("imp")}, {QStringLiteral("strNombre"), QString()}};
    ASSERT_TRUE(db.UpdateUsuario(importado));
    EXPECT_FALSE(nombre(QStringLiteral("imp")).isValid()) << "insert: Null";
    // Puts a real name in place, so that the empty text found afterwards must have been written by
    // the second import.
    sql(QStringLiteral("UPDATE Usuarios SET Nombre = 'Antes' WHERE CodUsuario = 'imp'"));
    ASSERT_TRUE(db.UpdateUsuario(importado));
    EXPECT_EQ(nombre(QStringLiteral("imp")), QVariant(QStringLiteral(""))) << "import update: the empty text";

    Coleccion deVentana = ventana(0, QStringLiteral("win"), QString(), QStringLiteral("0000"));
    deVentana.set(QStringLiteral("strNombre"), QString());
    ASSERT_TRUE(db.UpdateUsuario(deVentana));
    EXPECT_FALSE(nombre(QStringLiteral("win")).isValid()) << "insert: Null";
    // The same collection, still with id 0, now updates: the user is found by code, so an id of 0
    // does not by itself force an insert.
    ASSERT_TRUE(db.UpdateUsuario(deVentana));
    EXPECT_EQ(nombre(QStringLiteral("win")), QVariant(QStringLiteral(""))) << "window update: the empty text";
}

// Saving an existing user keeps the first three stored characters of the rights, and a password
// change derives the new code from the stored one. With Null stored there is nothing to build on,
// so both raise failure 94 instead of writing a shorter code.
TEST_F(UsuariosDB, ANullRightsCodeIsRefusedNotShortened)
{
    const qint32 id = usuario(QStringLiteral("roto"), QVariant(), QStringLiteral("0011"));
    sql(QStringLiteral("UPDATE Usuarios SET Permisos = NULL WHERE IdUsuario = ?"), {id});
    CUsuariosDB db;
    const Failure f = fallaCon([&] { db.UpdateUsuario(ventana(id, QStringLiteral("roto"), QString(), QStringLiteral("0001"))); });
    EXPECT_EQ(f.number(), 94);
    EXPECT_EQ(f.source(), QStringLiteral("CUsuariosDB.UpdateUsuario"));
    // The failed save leaves the column Null, with no partial code written.
    EXPECT_FALSE(valor(QStringLiteral("SELECT Permisos FROM Usuarios WHERE IdUsuario = ?"), {id}).isValid());
    EXPECT_EQ(fallaCon([&] {
                  db.UpdatePswUsuario(Coleccion{{QStringLiteral("IdUsuario"), QStringLiteral("roto")},
                                                {QStringLiteral("strPassword"), QStringLiteral("x")}});
              }).number(),
              94);
}

TEST_F(UsuariosDB, AccountsOfAUserComeFromTheRightsTable)
{
    const qint32 ana = usuario(QStringLiteral("ana"), QVariant(), QStringLiteral("0010"));
    const qint32 luis = usuario(QStringLiteral("luis"), QVariant(), QStringLiteral("0010"));
    sql(QStringLiteral("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES "
                       "(?, 'B2', '11110000000000000000'), (?, 'B1', '22220000000000000000'), "
                       "(?, 'B1', '00010000000000000000'), (?, 'B1', '33330000000000000000')"),
        {ana, ana, ana, luis});
    CUsuariosDB db;
    const Recordset rs = db.getCuentas(ana);
    EXPECT_EQ(columnas(rs), (QStringList{QStringLiteral("strIdordenante"), QStringLiteral("strCuentas")}));
    // Ordered by company and then by account: B2 comes last although its account is lower than the
    // second one of B1. The rows were inserted in another order, and the account of luis must not
    // appear.
    EXPECT_EQ(leer(rs), (QStringList{QStringLiteral("B1|00010000000000000000"), QStringLiteral("B1|22220000000000000000"),
                                     QStringLiteral("B2|11110000000000000000")}));
    // An unknown user gives an empty result, not a failure.
    EXPECT_TRUE(leer(db.getCuentas(999)).isEmpty());
}

// Fixes which source name a database failure carries out of each listed member. Some members put
// their own name on it; others let the name set by the connection through, openrecordset for reads
// and Execute for writes.
TEST_F(UsuariosDB, FailureSourceOfEveryMember)
{
    // With the tables gone, the calls below fail in the database whatever their arguments are, so
    // no rows need to be prepared.
    for (const char* tabla : {"Usuarios", "Ordenantes_Usuarios", "Cuentas_ordenantes_Usuarios", "Ordenantes"})
        sql(QStringLiteral("DROP TABLE ") + QLatin1String(tabla));
    CUsuariosDB db;
    const Coleccion importado{{QStringLiteral("strCodUsuario"), QStringLiteral("a")}, {QStringLiteral("strNombre"), QStringLiteral("b")}};
    const Coleccion asoc{{QStringLiteral("IdUsuario"), 1}, {QStringLiteral("Idordenante"), QStringLiteral("B1")}};
    const Coleccion clave{{QStringLiteral("IdUsuario"), QStringLiteral("a")}, {QStringLiteral("strPassword"), QStringLiteral("x")}};
    const QString select = QStringLiteral("CConexion.openrecordset");
    const QString execute = QStringLiteral("CConexion.Execute");
    struct Caso {
        const char* miembro;
        // Held as a function so that the call runs inside fallaCon, which hands back the failure;
        // called directly in the table, it would throw while the table is being built.
        std::function<void()> llamada;
        QString fuente; // empty: "CUsuariosDB." and the member
    };
    const Caso casos[] = {
        {"UpdateUsuario", [&] { db.UpdateUsuario(importado); }, {}},
        {"getUsuario", [&] { db.getUsuario(1); }, {}},
        {"GetUsuarios", [&] { db.GetUsuarios(); }, {}},
        {"GetUsuariosAsoc", [&] { db.GetUsuariosAsoc(QStringLiteral("B1")); }, {}},
        {"DeleteUsuario", [&] { db.DeleteUsuario(1); }, execute},
        {"blnLogonDB", [&] { QString p = QStringLiteral("x"); db.blnLogonDB(QStringLiteral("a"), p); }, {}},
        {"blnLogonOldDB", [&] { QString p = QStringLiteral("x"); db.blnLogonOldDB(QStringLiteral("a"), p); }, {}},
        {"getIdUsuario", [&] { db.getIdUsuario(QStringLiteral("a")); }, select},
        {"CambiaEstado", [&] { db.CambiaEstado(1, true); }, execute},
        {"ExisteUsuario", [&] { db.ExisteUsuario(QStringLiteral("a")); }, {}},
        {"Count_Admin", [&] { db.Count_Admin(); }, {}},
        {"AsociarUsuario_Empresa", [&] { db.AsociarUsuario_Empresa(asoc); }, {}},
        {"DesasociarUsuario_Empresa", [&] { db.DesasociarUsuario_Empresa(asoc); }, {}},
        {"getDescUsuario", [&] { db.getDescUsuario(QStringLiteral("1")); }, select},
        {"blnEmpresaAsociadaAUsuario", [&] { db.blnEmpresaAsociadaAUsuario(QStringLiteral("B1"), 1); }, {}},
        {"UpdatePswUsuario", [&] { db.UpdatePswUsuario(clave); }, {}},
        {"getPermisos", [&] { db.getPermisos(QStringLiteral("a")); }, select},
        {"getCuentas", [&] { db.getCuentas(1); }, select},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        // The member name is also part of the expected text, so it must be spelled exactly as the
        // source reports it: GetUsuarios with no source given expects CUsuariosDB.GetUsuarios.
        const QString esperada = c.fuente.isEmpty() ? QStringLiteral("CUsuariosDB.") + QLatin1String(c.miembro) : c.fuente;
        EXPECT_EQ(fallaCon(c.llamada).source(), esperada);
    }
}
