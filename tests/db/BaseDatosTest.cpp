/*
 * Exercises the encrypted database layer against real files on disk: opening, creating,
 * compacting, querying, binary fields, locking and transactions. The fixture builds a new file
 * from the delivered schema, and the tests open it through BaseDatos::abrir, write with ejecutar
 * and read back through Recordset. Refusals are checked by running the call inside fallaCon and
 * comparing the number of the Failure, because callers branch on those numbers. The waiting time
 * for locks and the kept keys belong to the process and not to a connection, so they outlive a
 * test; the fixture puts the waiting time back.
 */
#include "BDTemporal.h"
#include "BaseDatos.h"
#include "Failure.h"
#include "TransaccionBD.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
// Password of the fixture's file. Tests that need a wrong one use a different text or add one
// blank to this one, so its exact value does not matter, only that it is the same everywhere.
const QString kClave = QStringLiteral("clave de prueba");

// Returns n pseudo-random bytes that depend only on n and semilla. A test can therefore call it
// again with the same arguments to get the expected content instead of keeping the first array, as
// the compaction test does with (40000, 7).
QByteArray bytesDePrueba(qsizetype n, quint32 semilla)
{
    // The array starts with undefined content; the loop below has to write all n positions before
    // it is returned.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(semilla);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

// Counts the rows of a table through the given connection, so inside an open transaction it also
// sees that connection's uncommitted rows. The table name is joined into the text because SQL
// cannot bind an identifier; pass literals only.
qint64 contar(BaseDatos& bd, const QString& tabla)
{
    // An aggregate without GROUP BY yields exactly one row even for an empty table, so the value
    // can be read without asking Eof first.
    Recordset rs = bd.consulta(QStringLiteral("SELECT count(*) AS n FROM ") + tabla);
    return rs.value(QStringLiteral("n")).toLongLong();
}
} // namespace

// Googletest builds a new fixture object for each test, so folder and file are new every time. A
// test may lock, fill up or overwrite its file without any effect on the others.
class BaseDatosTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        ruta = crearBDPrueba(carpeta, QStringLiteral("datos.mcr"), kClave);
    }
    // Restores the waiting time after every test, since the locking test lowers it to 50 through a
    // static call that would otherwise stay in force for whatever runs next in the process.
    void TearDown() override
    {
        BaseDatos::fijarTiempoEspera(5000);
        ZviTest::TearDown();
    }

    // Lives as long as the fixture object, so connections held in local variables of a test body
    // are closed before the folder goes away.
    TempFolder carpeta;
    QString ruta;
};

// Pins the exact set of tables, so adding or removing one in schema.sql must be matched here. It
// then looks at the raw file to prove that the content is encrypted and that other accounts cannot
// read it.
TEST_F(BaseDatosTest, SchemaHasTheFifteenTablesInAnEncryptedOwnerOnlyFile)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const QStringList esperadas = {
        QStringLiteral("Bancos"), QStringLiteral("Clientes"), QStringLiteral("Cuentas_Cliente"),
        QStringLiteral("Cuentas_ordenantes_Usuarios"), QStringLiteral("Historicos"),
        QStringLiteral("Imagenes_Talones"), QStringLiteral("LogImportaciones"), QStringLiteral("Multireferencia"),
        QStringLiteral("Ordenantes"), QStringLiteral("Ordenantes_Usuarios"), QStringLiteral("Remesas"),
        QStringLiteral("Remesas_Historico"), QStringLiteral("Talones"), QStringLiteral("Usuarios"),
        QStringLiteral("cuentas_ordenantes")};
    // sqlite_sequence is left out because SQLite creates it by itself for AUTOINCREMENT columns.
    // Binary order puts capitals before small letters, which is why cuentas_ordenantes stands last
    // in the expected list, after Usuarios.
    Recordset rs = bd->consulta(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name COLLATE BINARY"));
    QStringList tablas;
    for (; !rs.Eof(); rs.MoveNext())
        tablas << rs.value(0).toString();
    EXPECT_EQ(tablas, esperadas);

    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this text, so finding it would mean the pages were written
    // without encryption.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
    EXPECT_EQ(QFileInfo(ruta).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// Runs every unsuitable file and password through abrir and checks the number reported. A file
// that cannot be decrypted looks the same as a wrong password, so text, an empty file and a
// foreign key all give ClaveNoValida; only a missing file has its own number.
TEST_F(BaseDatosTest, OpenRefusesAtOnceWhatIsNotThisDatabase)
{
    const QString otra = crearBDPrueba(carpeta, QStringLiteral("otra.mcr"), QStringLiteral("otra clave"));
    const QString texto = carpeta.write(QStringLiteral("texto.mcr"), QByteArray(4096, 'x'));
    const QString vacio = carpeta.write(QStringLiteral("vacio.mcr"), QByteArray());
    const QString falta = carpeta.file(QStringLiteral("falta.mcr"));
    struct Caso {
        const char* nombre;
        QString ruta;
        QString clave;
        long numero;
    };
    const Caso casos[] = {
        {"wrong key", ruta, QStringLiteral("otra clave"), ErrBD::ClaveNoValida},
        {"no key", ruta, QString(), ErrBD::ClaveNoValida},
        {"key of another file", otra, kClave, ErrBD::ClaveNoValida},
        {"not a database", texto, kClave, ErrBD::ClaveNoValida},
        {"empty file", vacio, kClave, ErrBD::ClaveNoValida},
        {"missing file", falta, kClave, ErrBD::ArchivoNoEncontrado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Failure f = fallaCon([&] { BaseDatos::abrir(c.ruta, c.clave); });
        EXPECT_EQ(f.number(), c.numero) << f.what();
        EXPECT_FALSE(f.description().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(falta)) << "opening must never create a file";
    // SQLite takes an empty file for a new database and would fill it on the first write, so the
    // size must still be 0 after the refusal.
    EXPECT_EQ(QFileInfo(vacio).size(), 0);
    // Shows that the file is sound and that only the password made the third case fail.
    EXPECT_NO_THROW(BaseDatos::abrir(otra, QStringLiteral("otra clave")));
}

// The key a password gives is kept for the process once a file opened: the
// same file, and a byte copy of it, open again with that password only.
TEST_F(BaseDatosTest, AKeptKeyOpensOnlyWithItsPasswordAndItsFilesSalt)
{
    // A byte copy carries the same salt as ruta, while otra is created separately with the same
    // password. The kept key must serve the copy, and must not get in the way of opening otra.
    const QString copia = carpeta.file(QStringLiteral("copia.mcr"));
    ASSERT_TRUE(QFile::copy(ruta, copia));
    const QString otra = crearBDPrueba(carpeta, QStringLiteral("otra.mcr"), kClave);
    // Opens a new connection on every call, so each count goes through the key handling again.
    // Reading sqlite_master proves that the pages were really decrypted.
    const auto contar = [](const QString& r, const QString& c) {
        const auto bd = BaseDatos::abrir(r, c);
        return bd->consulta(QStringLiteral("SELECT count(*) FROM sqlite_master")).value(0).toInt();
    };
    const int tablas = contar(ruta, kClave);
    ASSERT_GT(tablas, 0);
    // The second round repeats the same calls when keys are already kept and after wrong passwords
    // were refused. A refusal must neither drop a good key nor let the wrong password in later.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        EXPECT_EQ(contar(ruta, kClave), tablas);
        EXPECT_EQ(contar(copia, kClave), tablas);
        EXPECT_EQ(contar(otra, kClave), tablas);
        EXPECT_EQ(fallaCon([&] { BaseDatos::abrir(copia, QStringLiteral("otra clave")); }).number(), ErrBD::ClaveNoValida);
        // One trailing blank is a different password: the text must be compared exactly, without
        // trimming.
        EXPECT_EQ(fallaCon([&] { BaseDatos::abrir(ruta, kClave + QLatin1Char(' ')); }).number(), ErrBD::ClaveNoValida);
    }
    EXPECT_TRUE(BaseDatos::clavesGuardadas()) << "the keys derived here do not open the library's files";
}

// Creation must not touch a file that is already there, and must clean up after itself when the
// schema fails. The content is read before and compared afterwards byte by byte, since a size
// check would miss a rewritten page.
TEST_F(BaseDatosTest, CreatingOverAnExistingFileIsRefusedAndLeavesIt)
{
    // The lambda is called at once so that its QFile is closed again before crearDesdeEsquema
    // works on the same path.
    const QByteArray antes = [&] {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Failure f = fallaCon([&] { BaseDatos::crearDesdeEsquema(ruta, kClave, esquemaSql()); });
    EXPECT_EQ(f.number(), ErrBD::YaExiste);
    QFile g(ruta);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), antes);

    const QString roto = carpeta.file(QStringLiteral("roto.mcr"));
    EXPECT_EQ(fallaCon([&] { BaseDatos::crearDesdeEsquema(roto, kClave, QStringLiteral("CREATE TABLEX")); }).number(),
              ErrBD::General);
    EXPECT_FALSE(QFileInfo::exists(roto)) << "a failed creation leaves no file behind";
}

// Follows values of several types into the tables and back. Names are asked for in another case
// than in the SELECT, and keys in another case than stored, because callers depend on both being
// ignored.
TEST_F(BaseDatosTest, BoundValuesRoundTripWithNullKeptApart)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    // The two references are the point here: a null QString must be stored as empty text, while an
    // invalid QVariant must be stored as Null. Mapping both to Null would change what IS NULL
    // conditions find.
    bd->ejecutar(QStringLiteral("INSERT INTO Remesas (IdRemesa, IdOrdenante, Descripcion, FAlta, FEmision, IdTipo, "
                                "Referencia12, Referencia16, Importe) VALUES (?,?,?,?,?,?,?,?,?)"),
                 {1, QStringLiteral("B12345678"), QStringLiteral("O'Brien | \"sí\""), QDate(2009, 3, 15),
                  QDate(2026, 3, 16), QStringLiteral("ZVT"), QString(), QVariant(), qint64(123456)});
    bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario, Activo, Nombre) VALUES (?, ?, ?)"),
                 {QStringLiteral("ana"), true, 2.5});

    Recordset rs = bd->consulta(QStringLiteral("SELECT IdRemesa AS dblId, Descripcion AS strDesc, FAlta AS fecha, "
                                               "Referencia12 AS r12, Referencia16 AS r16, Importe AS imp "
                                               "FROM Remesas WHERE IdOrdenante = ?"),
                                {QStringLiteral("b12345678")});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(QStringLiteral("DBLID")).toLongLong(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("strdesc")).toString(), QStringLiteral("O'Brien | \"sí\""));
    // A QDate is stored as ISO text, year first, so comparing or sorting the column as text gives
    // the order of the dates.
    EXPECT_EQ(rs.value(QStringLiteral("fecha")).toString(), QStringLiteral("2009-03-15"));
    EXPECT_TRUE(rs.value(QStringLiteral("r12")).isValid()) << "an empty text is not Null";
    EXPECT_EQ(rs.value(QStringLiteral("r12")).toString(), QString());
    EXPECT_FALSE(rs.value(QStringLiteral("r16")).isValid()) << "Null reads as an empty value";
    // Indexes start at 0, so 5 is the sixth column of the SELECT, imp.
    EXPECT_EQ(rs.value(5).toLongLong(), 123456);

    Recordset u = bd->consulta(QStringLiteral("SELECT Activo, Nombre FROM Usuarios WHERE CodUsuario = ?"),
                               {QStringLiteral("ANA")});
    ASSERT_FALSE(u.Eof());
    EXPECT_EQ(u.value(QStringLiteral("activo")).toLongLong(), -1) << "booleans are stored -1/0";
    EXPECT_DOUBLE_EQ(u.value(QStringLiteral("nombre")).toDouble(), 2.5);
}

// Walks a result once from front to back and then checks each way of misusing it: reading or
// moving past the end, asking for an unknown field, using a closed set and using one that was
// never assigned.
TEST_F(BaseDatosTest, ForwardOnlySetReadsByAliasAndIndexAndFailsClearly)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    for (int i = 1; i <= 3; ++i)
        bd->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES (?, ?)"),
                     {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Banco %1").arg(i)});
    Recordset rs = bd->consulta(QStringLiteral("SELECT Codigo AS strCodigo, Nombre AS strNombre FROM Bancos ORDER BY Codigo"));
    // Only tells rows from no rows. The set is read forward, so the test does not fix the number
    // it gives while rows remain; do not use it as a total.
    EXPECT_NE(rs.RecordCount(), 0);
    EXPECT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(rs.FieldName(1), QStringLiteral("strNombre"));
    EXPECT_TRUE(rs.tieneCampo(QStringLiteral("STRCODIGO")));
    QStringList leidos;
    for (; !rs.Eof(); rs.MoveNext())
        leidos << rs[QStringLiteral("strnombre")].toString() + QLatin1Char('/') + rs.value(0).toString();
    EXPECT_EQ(leidos, (QStringList{QStringLiteral("Banco 1/0001"), QStringLiteral("Banco 2/0002"),
                                   QStringLiteral("Banco 3/0003")}));
    // After the loop the set stands past its last row. Both reading and moving must fail there, so
    // a loop that forgets to test Eof stops with an error instead of using stale values.
    EXPECT_EQ(fallaCon([&] { rs.value(QStringLiteral("strNombre")); }).number(), ErrBD::SinRegistroActivo);
    EXPECT_EQ(fallaCon([&] { rs.MoveNext(); }).number(), ErrBD::SinRegistroActivo);

    Recordset vacio = bd->consulta(QStringLiteral("SELECT Codigo FROM Bancos WHERE Codigo = ?"), {QStringLiteral("9")});
    EXPECT_TRUE(vacio.Eof());
    EXPECT_EQ(vacio.RecordCount(), 0);

    Recordset otro = bd->consulta(QStringLiteral("SELECT Codigo FROM Bancos"));
    // Nombre is a column of Bancos but was not selected; fields are looked up in the result, not
    // in the table.
    EXPECT_EQ(fallaCon([&] { otro.value(QStringLiteral("Nombre")); }).number(), ErrBD::CampoNoEncontrado);
    Recordset copia = otro;
    otro.Close();
    EXPECT_FALSE(copia.abierto()) << "copies share one set";

    Recordset ninguno;
    EXPECT_TRUE(ninguno.isNull());
    EXPECT_EQ(fallaCon([&] { ninguno.Eof(); }).number(), ErrNum::ObjectNotSet);
}

// Checks the row counts of ejecutar and the translation of engine errors into the numbers used by
// the program. The cases run in order on one database and build on each other: abc from the start
// clashes with ABC, and the first Historicos row clashes with the next case.
TEST_F(BaseDatosTest, StatementsCountRowsAndMapEngineErrors)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const QString alta = QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)");
    EXPECT_EQ(bd->ejecutar(alta, {QStringLiteral("abc"), QStringLiteral("Uno")}), 1);
    EXPECT_EQ(bd->ejecutar(alta, {QStringLiteral("x2"), QStringLiteral("Dos")}), 1);
    EXPECT_EQ(bd->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ?"), {QStringLiteral("N")}), 2);
    EXPECT_EQ(bd->ejecutar(QStringLiteral("UPDATE Clientes SET Nombre = ? WHERE IdCliente = ?"),
                           {QStringLiteral("N"), QStringLiteral("zz")}),
              0);

    struct Caso {
        const char* nombre;
        QString sql;
        QVariantList valores;
        // 0 means that the statement must succeed and change exactly one row; other values are the
        // number of the expected Failure.
        long numero;
    };
    // The second Historicos case binds 1.0 as a double, which an integer key takes as 1, so it
    // must clash. Pepe and PEPE come in a single INSERT to show that the first row is withdrawn
    // when the second is refused.
    const Caso casos[] = {
        {"text key compares without case", alta, {QStringLiteral("ABC"), QStringLiteral("Otro")}, ErrNum::DuplicateKey},
        {"integer key", QStringLiteral("INSERT INTO Historicos (IdHistorico) VALUES (?)"), {1}, 0},
        {"integer key again", QStringLiteral("INSERT INTO Historicos (IdHistorico) VALUES (?)"), {1.0}, ErrNum::DuplicateKey},
        {"unique user code", QStringLiteral("INSERT INTO Usuarios (CodUsuario) VALUES (?), (?)"),
         {QStringLiteral("Pepe"), QStringLiteral("PEPE")}, ErrNum::DuplicateKey},
        {"not null", QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (?, ?, ?)"),
         {1, 1, QVariant()}, ErrBD::CampoNulo},
        {"missing table", QStringLiteral("SELECT * FROM NoExiste"), {}, ErrBD::General},
        {"too few values", QStringLiteral("SELECT ? + ?"), {1}, 3061},
        {"trailing semicolon and comment", QStringLiteral("INSERT INTO Historicos (IdHistorico) VALUES (?); -- fin\n"),
         {2}, 0},
        {"a second statement is never skipped silently",
         QStringLiteral("DELETE FROM Clientes WHERE IdCliente = ?; DELETE FROM Historicos"), {QStringLiteral("abc")},
         ErrBD::TextoTrasSentencia},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.numero == 0)
            EXPECT_EQ(bd->ejecutar(c.sql, c.valores), 1);
        else
            EXPECT_EQ(fallaCon([&] { bd->ejecutar(c.sql, c.valores); }).number(), c.numero);
    }
    EXPECT_EQ(contar(*bd, QStringLiteral("Usuarios")), 0) << "a refused statement leaves none of its rows";
    EXPECT_EQ(contar(*bd, QStringLiteral("Clientes")), 2) << "a refused text runs none of its statements";
    // Two rows, 1 and 2, from the two cases that succeed. The text with a second DELETE would have
    // emptied the table.
    EXPECT_EQ(contar(*bd, QStringLiteral("Historicos")), 2);

    bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario) VALUES (?)"), {QStringLiteral("a")});
    // The id is compared with the previous one and not with a fixed number, so inserts tried
    // earlier do not matter. Without AUTOINCREMENT, SQLite would start again from the highest id
    // left, and the emptied table would give a used id to the next user.
    const qint64 primero = bd->ultimoId();
    bd->ejecutar(QStringLiteral("DELETE FROM Usuarios"));
    bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario) VALUES (?)"), {QStringLiteral("b")});
    EXPECT_EQ(bd->ultimoId(), primero + 1) << "user ids are never reused";
}

// Fixes what identifies a row in each table, from both sides: a key too wide would let duplicates
// in, one too narrow would refuse valid rows. Two sends of remittance 2, for instance, give the
// pairs (2,1) and (2,2), which must both fit.
TEST_F(BaseDatosTest, TheKeysOfTheSchemaRefuseOnlyTheRowsTheyIdentify)
{
    // Each case writes `primera` and then `segunda`; the second row is either
    // a duplicate of a key the clash retry and the callers rely on, or a row
    // that the tables must take beside the first.
    struct Caso {
        const char* nombre;
        QString primera;
        QString segunda;
        bool refusada;
    };
    const auto q = [](const char* sql) { return QString::fromUtf8(sql); };
    // All cases write to the same database and nothing is deleted between them, so a new case
    // needs key values that no earlier case uses. Duplicates often differ in another column, such
    // as IdRemesa 1 and 2 for the same IdTalon, to show that this column is not part of the key.
    const Caso casos[] = {
        {"document id", q("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (1, 1, 1)"),
         q("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (1, 2, 1)"), true},
        {"document without account or due date", q("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (2, 1, 1)"),
         q("INSERT INTO Talones (IdTalon, IdRemesa, IdCuentaCliente, FecVto, Estado) VALUES (3, 1, NULL, NULL, 1)"),
         false},
        {"reference line of a document", q("INSERT INTO Multireferencia (IdTalon, Posicion) VALUES (1, 1)"),
         q("INSERT INTO Multireferencia (IdTalon, Posicion) VALUES (1, 1)"), true},
        {"next reference line", q("INSERT INTO Multireferencia (IdTalon, Posicion) VALUES (2, 1)"),
         q("INSERT INTO Multireferencia (IdTalon, Posicion) VALUES (2, 2)"), false},
        {"image row of a document", q("INSERT INTO Imagenes_Talones (IdTalon) VALUES (1)"),
         q("INSERT INTO Imagenes_Talones (IdTalon) VALUES (1)"), true},
        {"remittance id", q("INSERT INTO Remesas (IdRemesa, IdOrdenante) VALUES (1, 'B1')"),
         q("INSERT INTO Remesas (IdRemesa, IdOrdenante) VALUES (1, 'B2')"), true},
        {"send id", q("INSERT INTO Historicos (IdHistorico) VALUES (1)"),
         q("INSERT INTO Historicos (IdHistorico) VALUES (1)"), true},
        {"remittance in one send", q("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (1, 1)"),
         q("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (1, 1)"), true},
        {"remittance sent twice", q("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (2, 1)"),
         q("INSERT INTO Remesas_Historico (IdRemesa, IdHistorico) VALUES (2, 2)"), false},
        {"import log line",
         q("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion) VALUES ('2026-03-16', 1, 0)"),
         q("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion) VALUES ('2026-03-16', 1, 0)"), true},
        {"next import log line",
         q("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion) VALUES ('2026-03-16', 2, 0)"),
         q("INSERT INTO LogImportaciones (FechaImportacion, Orden, Posicion) VALUES ('2026-03-16', 2, 1)"), false},
        {"customer code ignoring case", q("INSERT INTO Clientes (IdCliente) VALUES ('generico')"),
         q("INSERT INTO Clientes (IdCliente) VALUES ('GENERICO')"), true},
        {"customer account id", q("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta) VALUES (1, '1')"),
         q("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta) VALUES (1, '2')"), true},
        {"one account text held by two customers",
         q("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (2, '00491500051234567892', 'A')"),
         q("INSERT INTO Cuentas_Cliente (IdCuentaCliente, Cuenta, IdCliente) VALUES (3, '00491500051234567892', 'B')"),
         false},
        {"company id ignoring case", q("INSERT INTO Ordenantes (Idordenante) VALUES ('b12345678')"),
         q("INSERT INTO Ordenantes (Idordenante) VALUES ('B12345678')"), true},
        {"company account", q("INSERT INTO cuentas_ordenantes (IdOrdenante, IdCuenta) VALUES ('B1', '1')"),
         q("INSERT INTO cuentas_ordenantes (IdOrdenante, IdCuenta) VALUES ('b1', '1')"), true},
        {"one account for two companies", q("INSERT INTO cuentas_ordenantes (IdOrdenante, IdCuenta) VALUES ('B2', '2')"),
         q("INSERT INTO cuentas_ordenantes (IdOrdenante, IdCuenta) VALUES ('B3', '2')"), false},
        {"account right of a user",
         q("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES (1, 'B1', '1')"),
         q("INSERT INTO Cuentas_ordenantes_Usuarios (IdUsuario, Idordenante, IdCuenta) VALUES (1, 'B1', '1')"), true},
        {"company right of a user", q("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B1', 1)"),
         q("INSERT INTO Ordenantes_Usuarios (Idordenante, IdUsuario) VALUES ('B1', 1)"), true},
        {"bank code", q("INSERT INTO Bancos (Codigo) VALUES ('9163')"), q("INSERT INTO Bancos (Codigo) VALUES ('9163')"),
         true},
    };
    auto bd = BaseDatos::abrir(ruta, kClave);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The first row must go in, otherwise a later DuplicateKey could come from a leftover of
        // an earlier case; the test stops here if it does not.
        ASSERT_EQ(bd->ejecutar(c.primera), 1);
        if (c.refusada)
            EXPECT_EQ(fallaCon([&] { bd->ejecutar(c.segunda); }).number(), ErrNum::DuplicateKey);
        else
            EXPECT_EQ(bd->ejecutar(c.segunda), 1);
    }
}

// Compares two ways of running the same INSERT: with a list of values passed to ejecutar, and with
// a held statement whose parameters are bound one by one and which is run repeatedly. Stored
// types, values and errors must be identical, so callers can switch to the held form for speed
// alone.
TEST_F(BaseDatosTest, AHeldStatementStoresAndFailsAsTheStatementRunOnce)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const QString alta = QStringLiteral("INSERT INTO Multireferencia (IdTalon, Posicion, NumFact, Concepto, Importe) "
                                        "VALUES (?, ?, ?, ?, ?)");
    const QString largo = QString(200, QLatin1Char('x')) + QStringLiteral("ñ");
    struct Fila {
        qint64 talon;
        QVariant numFact; // Null, or a text
        QString concepto;
        double importe;
    };
    // Chosen for the differences that binding can lose: Null against empty text, letters outside
    // ASCII, a negative and a very large amount. The text largo has 201 characters but 202 bytes
    // in UTF-8, so mixing up the two lengths would cut it.
    const Fila filas[] = {
        {1, QStringLiteral("F-1"), QStringLiteral("Concepto"), 100},
        {2, QVariant(), QString(), -0.5},
        {3, QString(), QStringLiteral("Año | ñandú €"), 1e12},
        {4, QStringLiteral("1234567890ab"), largo, 0},
        {5, QStringLiteral("x"), QString(128, QLatin1Char('y')), 3},
    };
    auto retenida = bd->sentencia(alta);
    TransaccionBD t(bd.get());
    for (const Fila& f : filas) {
        // The same values once through a list (as text kept apart) and once bound in place.
        EXPECT_EQ(bd->ejecutar(alta, {f.talon, 1, f.numFact, f.concepto, f.importe}), 1);
        retenida->enlazar(1, f.talon);
        // The held statement writes position 2 and the list version position 1, so the keys do not
        // clash and the query below can pair both rows of a document.
        retenida->enlazar(2, qint64(2));
        if (f.numFact.isValid())
            retenida->enlazar(3, f.numFact.toString());
        else
            retenida->enlazarNulo(3);
        retenida->enlazar(4, f.concepto);
        retenida->enlazar(5, f.importe);
        EXPECT_EQ(retenida->ejecutar(), 1);
    }
    t.commit();
    // IS counts two Nulls as equal, where = would give Null. typeof is compared as well because
    // values can be equal with different storage, such as 100 as integer and as real.
    Recordset rs = bd->consulta(QStringLiteral(
        "SELECT a.IdTalon AS talon, typeof(a.NumFact) = typeof(b.NumFact) AND a.NumFact IS b.NumFact "
        "AND typeof(a.Concepto) = typeof(b.Concepto) AND a.Concepto IS b.Concepto "
        "AND typeof(a.Importe) = typeof(b.Importe) AND a.Importe IS b.Importe AS iguales "
        "FROM Multireferencia a JOIN Multireferencia b ON b.IdTalon = a.IdTalon AND b.Posicion = 2 "
        "WHERE a.Posicion = 1 ORDER BY a.IdTalon"));
    int vistas = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++vistas)
        EXPECT_EQ(rs.value(QStringLiteral("iguales")).toLongLong(), 1) << rs.value(QStringLiteral("talon")).toLongLong();
    // Guards against an empty join, in which the loop would check nothing and still pass.
    EXPECT_EQ(vistas, 5);

    // A refused row fails as the statement run once fails, and the next run starts clean.
    const Failure unaVez = fallaCon([&] { bd->ejecutar(alta, {1, 2, QStringLiteral("F"), QString(), 0}); });
    retenida->enlazar(1, qint64(1));
    retenida->enlazar(2, qint64(2));
    const Failure retenidaFallo = fallaCon([&] { retenida->ejecutar(); });
    EXPECT_EQ(retenidaFallo.number(), ErrNum::DuplicateKey);
    EXPECT_EQ(retenidaFallo.number(), unaVez.number());
    EXPECT_EQ(retenidaFallo.description(), unaVez.description());
    EXPECT_EQ(retenidaFallo.source(), unaVez.source());
    retenida->enlazar(1, qint64(9));
    retenida->enlazar(2, qint64(1));
    EXPECT_EQ(retenida->ejecutar(), 1);
    // Only parameters 1 and 2 were bound for this row. If bindings survived a run, the last row of
    // the loop would show through here with its text x and its amount 3.
    Recordset limpia = bd->consulta(QStringLiteral("SELECT NumFact, Importe FROM Multireferencia WHERE IdTalon = 9"));
    EXPECT_FALSE(limpia.value(0).isValid()) << "values of a refused run are not kept";
    EXPECT_FALSE(limpia.value(1).isValid());

    // Refused while the statement is being prepared, before any run, so neither DELETE can take
    // effect.
    EXPECT_EQ(fallaCon([&] { bd->sentencia(QStringLiteral("DELETE FROM Bancos; DELETE FROM Clientes")); }).number(),
              ErrBD::TextoTrasSentencia);
    // Closing the connection first finalizes the held statement; it then refuses to run.
    bd.reset();
    EXPECT_EQ(fallaCon([&] { retenida->ejecutar(); }).number(), ErrNum::ObjectNotSet);
}

// Two connections to one file play two workstations. The first half checks the write lock, which
// the other side meets as RecordLocked; the second checks a file held exclusively, which cannot
// even be opened and gives OpenedByOtherUser.
TEST_F(BaseDatosTest, WritesWaitForAnotherWorkstationThenReportTheLock)
{
    // Must come before the connections are opened and keeps the test short, since each refused
    // call below first waits this long for the lock.
    BaseDatos::fijarTiempoEspera(50);
    auto a = BaseDatos::abrir(ruta, kClave);
    auto b = BaseDatos::abrir(ruta, kClave);
    {
        TransaccionBD t(a.get());
        a->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo) VALUES ('0001')"));
        const Failure f = fallaCon([&] { b->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo) VALUES ('0002')")); });
        EXPECT_EQ(f.number(), ErrNum::RecordLocked);
        // The guard alone fails, with nothing written yet: it takes the write lock when it is
        // built. A transaction that starts can therefore not be refused halfway because another
        // workstation began to write.
        EXPECT_EQ(fallaCon([&] { TransaccionBD otra(b.get()); }).number(), ErrNum::RecordLocked);
        t.commit();
    }
    // The same code goes in now that the lock is free, which also shows that the refused attempt
    // left no row behind, as Codigo is a unique key.
    EXPECT_EQ(b->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo) VALUES ('0002')")), 1);
    EXPECT_EQ(contar(*a, QStringLiteral("Bancos")), 2);

    // An ordinary write transaction may still let others read. The exclusive one shuts readers out
    // too, so abrir and compactar fail when they first read the file, and this must not be taken
    // for a wrong password.
    a->ejecutar(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    a->ejecutar(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_EQ(fallaCon([&] { BaseDatos::abrir(ruta, kClave); }).number(), ErrNum::OpenedByOtherUser);
    EXPECT_EQ(fallaCon([&] { BaseDatos::compactar(ruta, carpeta.file(QStringLiteral("c.mcr")), kClave); }).number(),
              ErrNum::OpenedByOtherUser);
    EXPECT_FALSE(QFileInfo::exists(carpeta.file(QStringLiteral("c.mcr"))));
    a->ejecutar(QStringLiteral("ROLLBACK"));
}

// Checks the collation ES, in which ñ is a letter of its own after n, and accents and capitals do
// not move a word away from its letter. Binary order would put Zamora before nube and the accented
// words at the end.
TEST_F(BaseDatosTest, SpanishCollationOrdersNamesAndTextKeysIgnoreCase)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const QStringList nombres = {QStringLiteral("Zamora"), QStringLiteral("ñandú"), QStringLiteral("Oso"),
                                 QStringLiteral("árbol"), QStringLiteral("Abad"), QStringLiteral("nube"),
                                 QStringLiteral("ábaco"), QStringLiteral("Nuñez")};
    int i = 0;
    for (const QString& n : nombres)
        bd->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"), {++i, n});
    Recordset rs = bd->consulta(QStringLiteral("SELECT Nombre FROM Clientes ORDER BY Nombre COLLATE ES"));
    QStringList orden;
    for (; !rs.Eof(); rs.MoveNext())
        orden << rs.value(0).toString();
    // Nuñez stands before ñandú because its first letter is n; nube comes before Nuñez because b
    // precedes ñ in third place. The accent of ábaco does not count, as c before d already decides
    // against Abad.
    EXPECT_EQ(orden, (QStringList{QStringLiteral("ábaco"), QStringLiteral("Abad"), QStringLiteral("árbol"),
                                  QStringLiteral("nube"), QStringLiteral("Nuñez"), QStringLiteral("ñandú"),
                                  QStringLiteral("Oso"), QStringLiteral("Zamora")}));
    // COLLATE binds to the right operand and thereby governs the whole comparison.
    Recordset igual = bd->consulta(QStringLiteral("SELECT ? = ? COLLATE ES AS mayus, ? = ? COLLATE ES AS tilde"),
                                   {QStringLiteral("abad"), QStringLiteral("ABAD"), QStringLiteral("abaco"),
                                    QStringLiteral("ábaco")});
    EXPECT_EQ(igual.value(QStringLiteral("mayus")).toInt(), 1);
    EXPECT_EQ(igual.value(QStringLiteral("tilde")).toInt(), 0) << "accents are a difference, a secondary one";

    // The ids were bound as integers and are found here by text, so the key column must have
    // stored them as text.
    Recordset clave = bd->consulta(QStringLiteral("SELECT Nombre FROM Clientes WHERE IdCliente = ?"), {QStringLiteral("1")});
    EXPECT_FALSE(clave.Eof());
}

// The LIKE built into SQLite ignores case for ASCII letters only, which would miss PÉREZ when
// searching for pérez. These cases hold the replacement to full case folding while accents still
// count, and to the usual rules for wildcards, escape and Null.
TEST_F(BaseDatosTest, LikeIgnoresTheCaseOfEveryLetterAndHonoursItsEscape)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    struct Caso {
        const char* nombre;
        const char* texto;
        const char* patron;
        int esperado; // -1: Null
    };
    // In the SQL text 50\%% means the characters 50% followed by anything, so 50% dto matches and
    // 500 dto does not. In the case for backtracking, ab matches at the start of abcabd but c is
    // not d, so the search has to resume and find abd at position 3.
    const Caso casos[] = {
        {"accented capitals", "PÉREZ GÓMEZ", "pérez%", 1},
        {"ene", "ÑANDÚ SL", "ñan%", 1},
        {"accent is not case", "PEREZ", "pérez%", 0},
        {"ascii", "Garcia", "GAR%", 1},
        {"contains", "Talleres Núñez", "%núñez%", 1},
        {"underscore", "AB", "A_", 1},
        {"underscore needs one", "A", "A_", 0},
        {"escaped percent", "50% dto", "50\\%%", 1},
        {"escaped percent is literal", "500 dto", "50\\%%", 0},
        {"escaped underscore", "A_B", "A\\_B", 1},
        {"escaped underscore is literal", "AxB", "A\\_B", 0},
        {"backtracking", "abcabd", "%abd", 1},
        {"empty pattern", "x", "", 0},
        {"empty text", "", "%", 1},
    };
    for (const Caso& c : casos) {
        Recordset rs = bd->consulta(QStringLiteral("SELECT ? LIKE ? ESCAPE '\\' AS si"),
                                    {QString::fromUtf8(c.texto), QString::fromUtf8(c.patron)});
        EXPECT_EQ(rs.value(QStringLiteral("si")).toInt(), c.esperado) << c.nombre;
    }
    Recordset nulo = bd->consulta(QStringLiteral("SELECT ? LIKE 'a%' AS si"), {QVariant()});
    EXPECT_FALSE(nulo.value(QStringLiteral("si")).isValid());
    EXPECT_THROW(bd->consulta(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'xy' AS si")), Failure);
}

// Writes and reads images with sizes just below, on and just above 16384, plus 49159, three times
// that and 7 more. Errors in splitting show at these edges as a lost, repeated or missing last
// byte.
TEST_F(BaseDatosTest, LongBinaryColumnsSurviveEveryPieceBoundaryByteForByte)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const qsizetype tamanos[] = {0, 1, 16383, 16384, 16385, 3 * 16384 + 7};
    qint64 id = 0;
    for (const qsizetype n : tamanos) {
        SCOPED_TRACE(n);
        ++id;
        // Different seeds give the two sides different content, so a mix-up of the front and back
        // columns cannot pass unnoticed.
        const QByteArray anv = bytesDePrueba(n, quint32(n) + 1);
        const QByteArray rev = bytesDePrueba(n, quint32(n) + 2);

        // Bound as a whole in the INSERT, written again piece by piece.
        bd->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV, SizeImgANV, ImgTalonREV, "
                                    "SizeImgREV, NombreImg) VALUES (?, ?, ?, NULL, ?, ?)"),
                     {id, anv, qint64(n), qint64(n), QStringLiteral("x.TIF")});
        // Works on a row that already exists, here with Null in the field. It does not insert one,
        // as the call with id 1234 below shows.
        bd->escribirBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonREV"), id, rev);

        const QVariant leidoAnv = bd->leerBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), id);
        const QVariant leidoRev = bd->leerBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonREV"), id);
        ASSERT_TRUE(leidoAnv.isValid()) << "an empty image is not Null";
        EXPECT_EQ(leidoAnv.toByteArray(), anv);
        EXPECT_EQ(leidoRev.toByteArray(), rev);

        Recordset rs = bd->consulta(QStringLiteral("SELECT ImgTalonANV AS anv, ImgTalonREV AS rev FROM Imagenes_Talones "
                                                   "WHERE IdTalon = ?"),
                                    {id});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.FieldSize(QStringLiteral("rev")), n);
        QByteArray trozos;
        // An empty piece is the only way out of this loop, so GetChunk must return one, and not
        // fail, when the start lies at or beyond the end. An empty image ends it in the first
        // round.
        for (qint64 desde = 0;; desde += BaseDatos::TamanoTrozo) {
            const QByteArray trozo = rs.GetChunk(QStringLiteral("rev"), desde, BaseDatos::TamanoTrozo);
            EXPECT_LE(trozo.size(), BaseDatos::TamanoTrozo);
            if (trozo.isEmpty())
                break;
            trozos += trozo;
        }
        EXPECT_EQ(trozos, rev);
        EXPECT_EQ(rs.value(QStringLiteral("anv")).toByteArray(), anv);
    }
    bd->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon) VALUES (99)"));
    // The row exists but its field is Null, which must stay distinct from the valid, empty array
    // read for size 0 above.
    EXPECT_FALSE(bd->leerBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 99).isValid());
    EXPECT_EQ(fallaCon([&] {
                  bd->escribirBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 1234, "x");
              }).number(),
              ErrBD::SinRegistroActivo);
    // Table and column names cannot be bound as values, so a name that is not a plain identifier
    // must be refused before it becomes part of any SQL.
    EXPECT_EQ(fallaCon([&] {
                  bd->leerBinario(QStringLiteral("Imagenes_Talones; DROP TABLE Talones"), QStringLiteral("x"), 1);
              }).number(),
              ErrNum::InvalidCall);
}

// Covers reading only the first n bytes of a field, delivered through a callback so that a caller
// never holds more than one piece at a time.
TEST_F(BaseDatosTest, APrefixOfALongBinaryColumnIsHandedOverPieceByPiece)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const QByteArray datos = bytesDePrueba(2 * 16384 + 5, 7);
    bd->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV) VALUES (1, ?)"), {datos});
    bd->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon) VALUES (2)"));
    // Three answers to keep apart: the length in bytes, here 32773, 0 for a field that is Null,
    // and -1 for a row that does not exist.
    EXPECT_EQ(bd->longitudBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 1), datos.size());
    EXPECT_EQ(bd->longitudBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 2), 0);
    EXPECT_EQ(bd->longitudBinario(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 3), -1);
    for (const qint64 n : {qint64(0), qint64(1), qint64(16384), qint64(16385), qint64(datos.size())}) {
        SCOPED_TRACE(n);
        QList<qsizetype> piezas;
        QByteArray leido;
        bd->leerBinarioEnTrozos(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 1, n,
                                [&](const QByteArray& t) {
                                    piezas << t.size();
                                    leido += t;
                                });
        EXPECT_EQ(leido, datos.left(n));
        for (const qsizetype p : piezas)
            EXPECT_LE(p, BaseDatos::TamanoTrozo);
    }
    // More than the field holds is refused.
    EXPECT_EQ(fallaCon([&] {
                  bd->leerBinarioEnTrozos(QStringLiteral("Imagenes_Talones"), QStringLiteral("ImgTalonANV"), 1,
                                          datos.size() + 1, [](const QByteArray&) {});
              }).number(),
              ErrBD::SinRegistroActivo);
}

// Compacts into a second file and checks that rows, password, id counter and collations arrive
// there, and that a refused compaction leaves no target file. The inner block closes the
// connection first, so the source is not in use while it is copied.
TEST_F(BaseDatosTest, CompactionKeepsDataAndKeyAndDropsFreePages)
{
    {
        auto bd = BaseDatos::abrir(ruta, kClave);
        bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario) VALUES ('a'), ('b')"));
        bd->ejecutar(QStringLiteral("DELETE FROM Usuarios WHERE CodUsuario = 'b'"));
        // The row of 400000 bytes is deleted again at once. Its pages stay in the source file as
        // free space, which gives the copy something to be smaller by.
        bd->ejecutar(QStringLiteral("INSERT INTO Imagenes_Talones (IdTalon, ImgTalonANV) VALUES (1, ?), (2, ?)"),
                     {bytesDePrueba(40000, 7), bytesDePrueba(400000, 8)});
        bd->ejecutar(QStringLiteral("DELETE FROM Imagenes_Talones WHERE IdTalon = 2"));
    }
    const QString copia = carpeta.file(QStringLiteral("datostemp.mcr"));
    BaseDatos::compactar(ruta, copia, kClave);
    EXPECT_LT(QFileInfo(copia).size(), QFileInfo(ruta).size());
    EXPECT_EQ(fallaCon([&] { BaseDatos::abrir(copia, QStringLiteral("otra")); }).number(), ErrBD::ClaveNoValida);
    EXPECT_EQ(fallaCon([&] { BaseDatos::abrir(copia, QString()); }).number(), ErrBD::ClaveNoValida);

    auto bd = BaseDatos::abrir(copia, kClave);
    EXPECT_EQ(bd->consulta(QStringLiteral("SELECT ImgTalonANV FROM Imagenes_Talones WHERE IdTalon = 1")).value(0).toByteArray(),
              bytesDePrueba(40000, 7));
    EXPECT_EQ(contar(*bd, QStringLiteral("Imagenes_Talones")), 1);
    bd->ejecutar(QStringLiteral("INSERT INTO Usuarios (CodUsuario) VALUES ('c')"));
    // User a took 1 and the deleted b took 2. A copy that rebuilt the counter from the remaining
    // rows would hand out 2 again.
    EXPECT_EQ(bd->ultimoId(), 3) << "the counter of user ids goes on after the copy";
    EXPECT_EQ(fallaCon([&] { bd->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente) VALUES ('k'), ('K')")); }).number(),
              ErrNum::DuplicateKey)
        << "keys and collations are copied too";

    EXPECT_EQ(fallaCon([&] { BaseDatos::compactar(ruta, copia, kClave); }).number(), ErrBD::YaExiste);
    const QString otra = carpeta.file(QStringLiteral("otra.mcr"));
    EXPECT_EQ(fallaCon([&] { BaseDatos::compactar(ruta, otra, QStringLiteral("mala")); }).number(), ErrBD::ClaveNoValida);
    EXPECT_FALSE(QFileInfo::exists(otra));
}

// Checks that a guard undoes its work when it leaves scope without commit, and that guards can be
// nested: an inner one decides on its own changes only, and the outermost decides whether anything
// reaches the file.
TEST_F(BaseDatosTest, TransactionGuardCommitsRollsBackAndNests)
{
    auto bd = BaseDatos::abrir(ruta, kClave);
    const QString alta = QStringLiteral("INSERT INTO Bancos (Codigo) VALUES (?)");
    {
        TransaccionBD t(bd.get());
        EXPECT_TRUE(bd->enTransaccion());
        bd->ejecutar(alta, {QStringLiteral("0001")});
    }
    EXPECT_FALSE(bd->enTransaccion());
    EXPECT_EQ(contar(*bd, QStringLiteral("Bancos")), 0) << "no commit, nothing kept";
    {
        TransaccionBD externa(bd.get());
        bd->ejecutar(alta, {QStringLiteral("0001")});
        {
            // Ends without commit, so 0002 is undone while 0001 of the outer guard stays. The next
            // inner guard commits 0003, which gives the list 0001,0003 below.
            TransaccionBD interna(bd.get());
            bd->ejecutar(alta, {QStringLiteral("0002")});
        }
        {
            TransaccionBD interna(bd.get());
            bd->ejecutar(alta, {QStringLiteral("0003")});
            interna.commit();
        }
        EXPECT_TRUE(bd->enTransaccion());
        externa.commit();
    }
    Recordset rs = bd->consulta(QStringLiteral("SELECT group_concat(Codigo) AS c FROM (SELECT Codigo FROM Bancos ORDER BY Codigo)"));
    EXPECT_EQ(rs.value(QStringLiteral("c")).toString(), QStringLiteral("0001,0003"));
    {
        TransaccionBD externa(bd.get());
        TransaccionBD interna(bd.get());
        bd->ejecutar(alta, {QStringLiteral("0004")});
        // The inner guard is destroyed first, then the outer one without commit, which takes 0004
        // back although it was committed inside.
        interna.commit();
    }
    EXPECT_EQ(contar(*bd, QStringLiteral("Bancos")), 2) << "an outer rollback undoes what inner guards committed";
    {
        TransaccionBD t(bd.get());
        bd->ejecutar(alta, {QStringLiteral("0005")});
        t.rollback();
        // Still inside the block: rollback ends the transaction at once and not when the guard
        // goes out of scope.
        EXPECT_FALSE(bd->enTransaccion());
    }
    EXPECT_EQ(contar(*bd, QStringLiteral("Bancos")), 2);

    // A guard without a database does nothing, so code can use one without first checking whether
    // a database is open.
    TransaccionBD sinBase(nullptr);
    EXPECT_FALSE(sinBase.activa());
    EXPECT_NO_THROW(sinBase.commit());
}

// Provokes two real engine errors and checks both the number and the exact Spanish text, since the
// user sees that text. The order matters: the second part destroys the file.
TEST_F(BaseDatosTest, TheEngineFailuresAUserMeetsSpeakSpanishAndKeepTheirNumbers)
{
    {
        // Filled to its page limit: the engine's "database or disk is full".
        auto bd = BaseDatos::abrir(ruta, kClave);
        const qint64 paginas = bd->consulta(QStringLiteral("PRAGMA page_count")).value(0).toLongLong();
        // Sets the limit to the present size, so the file cannot grow. SQLite keeps this limit per
        // connection and not in the file, so the connection of the next block can write normally.
        bd->consulta(QStringLiteral("PRAGMA max_page_count = %1").arg(paginas));
        // 200 rows of 500 characters need about 100 KB, more than the free room in existing pages,
        // so one of the inserts fails and its Failure leaves the loop.
        const Failure f = fallaCon([&] {
            for (int i = 0; i < 200; ++i)
                bd->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"),
                             {QString::number(i), QString(500, QLatin1Char('x'))});
        });
        EXPECT_EQ(f.number(), ErrBD::General);
        EXPECT_EQ(f.description(), QStringLiteral("La base de datos o el disco están llenos."));
    }
    {
        // Pages past the first overwritten: the engine's "database disk image is malformed".
        auto bd = BaseDatos::abrir(ruta, kClave);
        for (int i = 0; i < 100; ++i)
            bd->ejecutar(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"),
                         {QStringLiteral("d%1").arg(i), QString(500, QLatin1Char('x'))});
    }
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadWrite));
    ASSERT_GT(archivo.size(), 8192);
    archivo.seek(1024);
    // The start of the file is kept, so the password can still be recognised and the fault is
    // reported as damage and not as ClaveNoValida. The connection was closed before, so nothing of
    // it rewrites the file afterwards.
    archivo.write(QByteArray(archivo.size() - 1024, '\x5a'));
    archivo.close();
    // Opening and reading are both inside the lambda because the damage may be noticed at either
    // step; the result must be the same.
    const Failure f = fallaCon([&] {
        auto bd = BaseDatos::abrir(ruta, kClave);
        bd->consulta(QStringLiteral("SELECT count(*) FROM Clientes"));
    });
    EXPECT_EQ(f.number(), ErrBD::General) << f.what();
    EXPECT_EQ(f.description(), QStringLiteral("El archivo de la base de datos está dañado.")) << f.what();
}
