/*
 * Exercises the global connection object against temporary databases: opening, closing,
 * statements, result sets and the Failures they raise. Opening takes the path as an argument but
 * the key from gstrPasswordBD, and the open database then appears in gdbDatos. Because these
 * globals outlive a test, the fixture sets the key and makes a database before each one, then
 * closes the connection and releases the object. A failed open releases the object too, and the
 * next use of gobjConexion makes a new one. The presence lock on the file follows the connection,
 * up to the end of the process.
 */
#include "BDTemporal.h"
#include "BloqueoPresencia.h"
#include "Failure.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <QFileInfo>

#include <cstdlib>

namespace {
const QString kClave = QStringLiteral("clave de la conexión");
}

class ConexionTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        // openConnection() reads its key from this global, so it must equal the one the file is
        // created with.
        gstrPasswordBD = kClave;
        ruta = crearBDPrueba(carpeta, QStringLiteral("zvi.mcr"), kClave);
    }
    // Runs before the fixture's members are destroyed, so the database is closed while its folder
    // still exists. After a failed open the object is already gone; the first line then makes a
    // new one, and closing that with nothing open does no harm.
    void TearDown() override
    {
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ZviTest::TearDown();
    }

    TempFolder carpeta;
    QString ruta;
};

TEST_F(ConexionTest, OpensClosesAndReopensTheOneDatabase)
{
    EXPECT_FALSE(gdbDatos);
    EXPECT_TRUE(gobjConexion->closeConnection()) << "closing with nothing open is fine";
    EXPECT_FALSE(gdbDatos);

    EXPECT_TRUE(gobjConexion->openConnection(ruta));
    ASSERT_TRUE(gdbDatos);
    EXPECT_EQ(gdbDatos->ruta(), ruta);

    const QString otra = crearBDPrueba(carpeta, QStringLiteral("otra.mcr"), kClave);
    EXPECT_TRUE(gobjConexion->openConnection(otra)) << "an open database is closed first";
    ASSERT_TRUE(gdbDatos);
    // gdbDatos is set after either open, so only the path tells which database is the current one.
    EXPECT_EQ(gdbDatos->ruta(), otra);

    EXPECT_TRUE(gobjConexion->closeConnection());
    EXPECT_FALSE(gdbDatos);
    EXPECT_TRUE(gobjConexion->closeConnection());
}

TEST_F(ConexionTest, AFailedOpenRaisesAsOpenConnectionAndReleasesTheObject)
{
    const QString texto = carpeta.write(QStringLiteral("texto.mcr"), QByteArray("no soy una base de datos"));
    struct Caso {
        const char* nombre;
        QString ruta;
        QString clave;
        long numero;
    };
    // A plain text file gives the same number as a wrong key, so callers cannot tell the two apart
    // by it.
    const Caso casos[] = {
        {"wrong key", ruta, QStringLiteral("otra"), ErrBD::ClaveNoValida},
        {"missing file", carpeta.file(QStringLiteral("no.mcr")), kClave, ErrBD::ArchivoNoEncontrado},
        {"not a database", texto, kClave, ErrBD::ClaveNoValida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each row starts from a good open, so that the failing one has a database to close. It
        // also replaces the object that the row before released.
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
        const cConexion* antes = &*gobjConexion;
        gstrPasswordBD = c.clave;
        const Failure f = fallaCon([&] { gobjConexion->openConnection(c.ruta); });
        gstrPasswordBD = kClave;
        EXPECT_EQ(f.number(), c.numero);
        EXPECT_EQ(f.source(), QStringLiteral("CConexion.OpenConnection"));
        EXPECT_FALSE(f.description().isEmpty());
        EXPECT_FALSE(gdbDatos) << "the database open before is closed too";
        // Has to be asked before the dereference below, which creates the object.
        EXPECT_FALSE(gobjConexion.creada());

        cConexion& nueva = *gobjConexion;
        EXPECT_TRUE(gobjConexion.creada());
        EXPECT_NE(&nueva, antes) << "the next use makes a fresh object";
        // The new object has no database, so the statement fails instead of reaching the one that
        // was open before.
        EXPECT_EQ(fallaCon([&] { nueva.Execute(QStringLiteral("DELETE FROM Bancos")); }).number(), ErrNum::ObjectNotSet);
    }
    // SQLite creates a file that does not exist unless it is told otherwise; opening a wrong path
    // must leave nothing behind.
    EXPECT_FALSE(QFileInfo::exists(carpeta.file(QStringLiteral("no.mcr"))));
}

// With the flag, a statement that changes no row or clashes with an existing key returns false,
// and the clash raises nothing. Without it the result is true in both cases, so it says nothing
// about what was written.
TEST_F(ConexionTest, ExecuteTellsWhetherRowsWereWrittenOnlyWhenAsked)
{
    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    ASSERT_TRUE(gobjConexion->Execute(QStringLiteral("INSERT INTO Historicos (IdHistorico, Descripcion) VALUES (1, 'a')")));
    struct Caso {
        const char* nombre;
        QString sql;
        QVariantList valores;
        bool conFlag;
    };
    const QString alta = QStringLiteral("INSERT INTO Historicos (IdHistorico, Descripcion) VALUES (?, ?)");
    const QString cambio = QStringLiteral("UPDATE Historicos SET Descripcion = ? WHERE IdHistorico = ?");
    // The rows run in order on the same tables. Key 1 was stored just above, so adding it again
    // clashes; the update then turns its text from a to d, the value read back at the end. In the
    // last row ab and AB count as one Codigo, so the statement clashes with itself.
    const Caso casos[] = {
        {"new key", alta, {2, QStringLiteral("b")}, true},
        {"clashing key", alta, {1, QStringLiteral("c")}, false},
        {"update of a row", cambio, {QStringLiteral("d"), 1}, true},
        {"update matching nothing", cambio, {QStringLiteral("d"), 99}, false},
        {"clashing text key ignoring case", QStringLiteral("INSERT INTO Bancos (Codigo) VALUES (?), (?)"),
         {QStringLiteral("ab"), QStringLiteral("AB")}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The flagged call must come first. For the new key it inserts row 2, and the two calls
        // after it clash with that row yet still return true.
        EXPECT_EQ(gobjConexion->Execute(c.sql, c.valores, true), c.conFlag);
        EXPECT_TRUE(gobjConexion->Execute(c.sql, c.valores)) << "without the flag the result is always true";
        EXPECT_TRUE(gobjConexion->Execute(c.sql, c.valores, false));
    }
    EXPECT_FALSE(gobjConexion->Execute(QStringLiteral("DELETE FROM Talones"), true));
    // Row 2 is there because the new key case inserted it. The delete above it found Talones empty
    // and so returned false.
    EXPECT_TRUE(gobjConexion->Execute(QStringLiteral("DELETE FROM Historicos WHERE IdHistorico = 2"), true));

    Recordset rs;
    gobjConexion->openrecordset(rs, QStringLiteral("SELECT Descripcion AS d FROM Historicos WHERE IdHistorico = ?"), {1});
    EXPECT_EQ(rs.value(QStringLiteral("d")).toString(), QStringLiteral("d"));
    gobjConexion->openrecordset(rs, QStringLiteral("SELECT count(*) AS n FROM Bancos"));
    EXPECT_EQ(rs.value(QStringLiteral("n")).toInt(), 0) << "a refused statement writes none of its rows";
}

TEST_F(ConexionTest, EveryOtherEngineErrorIsRaisedWithTheMembersSource)
{
    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    struct Caso {
        const char* nombre;
        std::function<void()> llamada;
        long numero;
        const char* fuente;
    };
    // Lives outside the table because two of the calls capture it by reference and it is checked
    // after the loop.
    Recordset rs;
    // The first case passes the flag on purpose: it turns a clashing key into false, but a NULL in
    // a column that forbids it is still raised. In the last case the query has one placeholder and
    // the list holds no value.
    const Caso casos[] = {
        {"not null",
         [] { gobjConexion->Execute(QStringLiteral("INSERT INTO Talones (IdTalon, IdRemesa, Estado) VALUES (1, 1, NULL)"), true); },
         ErrBD::CampoNulo, "CConexion.Execute"},
        {"syntax", [] { gobjConexion->Execute(QStringLiteral("UPDATE Talones SETT x = 1")); }, ErrBD::General,
         "CConexion.Execute"},
        {"missing table in a query",
         [&] { gobjConexion->openrecordset(rs, QStringLiteral("SELECT * FROM NoExiste")); }, ErrBD::General,
         "CConexion.openrecordset"},
        {"values that do not match",
         [&] { gobjConexion->openrecordset(rs, QStringLiteral("SELECT ?"), QVariantList{}, false); }, 3061,
         "CConexion.openrecordset"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The source names the method that was called, so the same kind of engine error can be
        // traced to a statement or to a query.
        const Failure f = fallaCon(c.llamada);
        EXPECT_EQ(f.number(), c.numero);
        EXPECT_EQ(f.source(), QString::fromUtf8(c.fuente));
    }
    EXPECT_TRUE(rs.isNull()) << "a failed query leaves the set as it was";
}

TEST_F(ConexionTest, WithNoDatabaseQueriesOpenNothingAndStatementsFail)
{
    Recordset rs;
    // The result is true although nothing was opened, so a caller has to look at isNull() to know
    // whether there is a set to read.
    EXPECT_TRUE(gobjConexion->openrecordset(rs, QStringLiteral("SELECT 1")));
    EXPECT_TRUE(rs.isNull());

    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    // Both queries name their column siete, so the value read later tells which one filled the
    // set: 7 means the second left it alone. It also shows that the row can still be read after
    // the connection has closed.
    ASSERT_TRUE(gobjConexion->openrecordset(rs, QStringLiteral("SELECT 7 AS siete"), true));
    gobjConexion->closeConnection();
    EXPECT_TRUE(gobjConexion->openrecordset(rs, QStringLiteral("SELECT 1 AS siete"), {}, true));
    EXPECT_EQ(rs.value(QStringLiteral("siete")).toInt(), 7) << "the set passed in is left as it was";

    // Statements are stricter than queries here: without a database they raise, with or without
    // rows to write.
    const Failure f = fallaCon([] { gobjConexion->Execute(QStringLiteral("DELETE FROM Bancos"), true); });
    EXPECT_EQ(f.number(), ErrNum::ObjectNotSet);
    EXPECT_EQ(f.source(), QStringLiteral("CConexion.Execute"));
}

TEST_F(ConexionTest, CloseRecordsetAlwaysEmptiesTheReference)
{
    Recordset ninguno;
    EXPECT_TRUE(gobjConexion->closerecordset(ninguno));
    EXPECT_TRUE(ninguno.isNull());

    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    Recordset rs;
    gobjConexion->openrecordset(rs, QStringLiteral("SELECT 1 AS uno"));
    Recordset copia = rs;
    EXPECT_TRUE(gobjConexion->closerecordset(rs));
    EXPECT_TRUE(rs.isNull());
    // The copy shares the set that was closed through rs, so it is closed as well, but its own
    // reference stays until it is passed in too.
    EXPECT_FALSE(copia.abierto());
    EXPECT_TRUE(gobjConexion->closerecordset(copia)) << "an already closed set";
    EXPECT_TRUE(copia.isNull());
}

TEST_F(ConexionTest, StatementsBindEveryValueAndNeverPasteIt)
{
    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    // Pasted into the SQL, the quote in this text would end the literal and the rest would run as
    // statements. Bound as a value it is just an odd key.
    const QString malicioso = QStringLiteral("x'); DROP TABLE Clientes; --");
    ASSERT_TRUE(gobjConexion->Execute(QStringLiteral("INSERT INTO Clientes (IdCliente, Nombre) VALUES (?, ?)"),
                                      {malicioso, QStringLiteral("O'Brien")}, true));
    Recordset rs;
    // The key is looked up in upper case and still matches, as IdCliente compares without regard
    // to case. The column name below is found the same way.
    gobjConexion->openrecordset(rs, QStringLiteral("SELECT Nombre AS strNombre FROM Clientes WHERE IdCliente = ?"),
                                {malicioso.toUpper()});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(QStringLiteral("STRNOMBRE")).toString(), QStringLiteral("O'Brien"));
}

TEST_F(ConexionTest, AnOpenConnectionKeepsUpkeepOutUntilItCloses)
{
    ASSERT_TRUE(gobjConexion->openConnection(ruta));
    BloqueoPresencia upkeep;
    try {
        upkeep.exclusivo(ruta);
        FAIL() << "the open connection did not hold the presence lock";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::OpenedByOtherUser);
    }

    ASSERT_TRUE(gobjConexion->closeConnection());
    // Closing the database is enough to free the lock; the connection object itself has not been
    // released. The same upkeep object was refused above and now succeeds.
    EXPECT_NO_THROW(upkeep.exclusivo(ruta));
    upkeep.liberar();

    const QString texto = carpeta.write(QStringLiteral("mala.mcr"), QByteArray("no soy una base de datos"));
    EXPECT_THROW(gobjConexion->openConnection(texto), Failure);
    BloqueoPresencia otro;
    EXPECT_NO_THROW(otro.exclusivo(texto)) << "a failed open leaves no lock behind";
}

// A process that ends with its database still open (a close refused because a
// transaction was open, a tool, a child export) gives up its presence lock at
// exit and ends cleanly.
TEST(ConexionSalida, AProcessEndingWithItsDatabaseOpenEndsCleanly)
{
    TempFolder carpeta;
    const QString ruta = crearBDPrueba(carpeta, QStringLiteral("zvi.mcr"), kClave);
    // A fresh process, whose statics are made in the order a program makes them.
    const std::string estilo = GTEST_FLAG_GET(death_test_style);
    // The style is global to the test program, so the old value is put back afterwards. In this
    // style the child runs the test binary again and repeats the lines above, which give it a
    // folder and a database of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of static objects, so the global connection is torn down with
    // its database still open. Code 0 is reached only if that finishes normally; code 2 means that
    // the open returned false.
    EXPECT_EXIT(
        {
            gstrPasswordBD = kClave;
            if (!gobjConexion->openConnection(ruta))
                std::exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, estilo);
}
