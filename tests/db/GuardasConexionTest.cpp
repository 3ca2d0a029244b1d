/*
 * Checks three protections of the shared database connection: it cannot be closed or switched
 * under an open TransaccionBD, nested guards count as one write transaction in Ocupacion, and
 * copies of a Recordset move apart but close together. SetUp puts three Bancos rows in a keyed
 * file and opens it through gobjConexion, so the tests work on gdbDatos, and TearDown closes and
 * releases that connection for the next test.
 */
#include "BDTemporal.h"
#include "Ocupacion.h"
#include "Recordset.h"
#include "TransaccionBD.h"
#include "VariablesGlobales.h"
#include "cConexion.h"

#include <optional>

namespace {
const QString kClave = QStringLiteral("clave de las guardas");
}

// What the engine refuses or keeps apart so that a window cannot misuse it.
class GuardasConexionTest : public ZviTest {
protected:
    void SetUp() override
    {
        ZviTest::SetUp();
        // openConnection gets the path alone, so the key has to be in this global before it is
        // called.
        gstrPasswordBD = kClave;
        ruta = crearBDPrueba(carpeta, QStringLiteral("zvi.mcr"), kClave);
        ASSERT_TRUE(gobjConexion->openConnection(ruta));
        for (int i = 1; i <= 3; ++i)
            gdbDatos->ejecutar(QStringLiteral("INSERT INTO Bancos (Codigo, Nombre) VALUES (?, ?)"),
                               {QStringLiteral("000%1").arg(i), QStringLiteral("Banco %1").arg(i)});
    }
    void TearDown() override
    {
        gobjConexion->closeConnection();
        gobjConexion.Liberar();
        ZviTest::TearDown();
    }
    static qint64 bancos()
    {
        return gdbDatos->consulta(QStringLiteral("SELECT COUNT(*) FROM Bancos")).value(0).toLongLong();
    }

    TempFolder carpeta;
    QString ruta;
};

// A change of user or company, or upkeep, while a save is half-way.
TEST_F(GuardasConexionTest, ClosingUnderAnOpenGuardIsRefused)
{
    const struct {
        const char* caso;
        std::function<bool()> cerrar;
        const char* fuente;
    } rows[] = {
        {"closeConnection", [] { return gobjConexion->closeConnection(); }, "CConexion.CloseConnection"},
        {"openConnection of another file", [this] { return gobjConexion->openConnection(ruta); },
         "CConexion.OpenConnection"},
    };
    for (const auto& row : rows) {
        // The optional lets reset() end the guard while the row's checks go on. The DELETE leaves
        // two rows, so a count of 3 after reset() proves that the refused call neither committed
        // nor lost the transaction.
        std::optional<TransaccionBD> guarda(std::in_place);
        gobjConexion->Execute(QStringLiteral("DELETE FROM Bancos WHERE Codigo = '0001'"));
        const Failure f = fallaCon(row.cerrar);
        EXPECT_EQ(f.number(), ErrBD::TransaccionAbierta) << row.caso;
        EXPECT_EQ(f.source(), QString::fromUtf8(row.fuente)) << row.caso;
        EXPECT_EQ(f.description(), QStringLiteral("Operación no admitida en transacciones.")) << row.caso;
        ASSERT_TRUE(gdbDatos) << row.caso;
        guarda.reset(); // rolls back on the database still open
        EXPECT_EQ(bancos(), 3) << row.caso;
    }
    EXPECT_TRUE(gobjConexion->closeConnection()) << "once the guard has ended";
}

TEST_F(GuardasConexionTest, GuardsAreCountedAsOpenWriteTransactions)
{
    EXPECT_EQ(Ocupacion::transacciones(), 0);
    {
        TransaccionBD externa;
        EXPECT_EQ(Ocupacion::transacciones(), 1);
        {
            // Only the outer commit may bring the count back to 0; the inner one just ends its
            // savepoint.
            TransaccionBD interna;
            EXPECT_EQ(Ocupacion::transacciones(), 1) << "a savepoint is the same transaction";
            interna.commit();
        }
        EXPECT_EQ(Ocupacion::transacciones(), 1);
        externa.commit();
        EXPECT_EQ(Ocupacion::transacciones(), 0);
    }
    {
        TransaccionBD deshecha;
        EXPECT_EQ(Ocupacion::transacciones(), 1);
    }
    EXPECT_EQ(Ocupacion::transacciones(), 0) << "a rollback ends it too";
}

TEST_F(GuardasConexionTest, CopiesOfAResultSetKeepTheirOwnCursor)
{
    Recordset rs;
    gobjConexion->openrecordset(rs, QStringLiteral("SELECT Codigo FROM Bancos ORDER BY Codigo"));
    // rs stands on 0002 when it is copied, so the copy starts there and its own MoveNext reaches
    // 0003.
    rs.MoveNext();
    Recordset copia = rs;
    copia.MoveNext();
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("0002")) << "the copy's move is its own";
    EXPECT_EQ(copia.value(0).toString(), QStringLiteral("0003"));

    QStringList vueltas;
    // The second pass starts from Eof, where the first one ended, so it shows that MoveFirst
    // brings a finished set back.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext())
            vueltas << rs.value(0).toString();
    }
    EXPECT_EQ(vueltas, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                                    QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));

    Recordset vacio = gdbDatos->consulta(QStringLiteral("SELECT Codigo FROM Bancos WHERE Codigo = 'x'"));
    vacio.MoveFirst();
    EXPECT_TRUE(vacio.Eof());
    // An empty result accepts MoveFirst and stays at Eof, while a Recordset that was never opened
    // has nothing to move and throws.
    Recordset ninguno;
    EXPECT_EQ(fallaCon([&] { ninguno.MoveFirst(); }).number(), ErrNum::ObjectNotSet);
    rs.Close();
    EXPECT_EQ(fallaCon([&] { copia.MoveFirst(); }).number(), 3420) << "closing one still closes all";
}
