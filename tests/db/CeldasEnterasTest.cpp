/*
 * Binds 64-bit integers as parameters of a SELECT that reads no table, then checks each one both
 * as a number and as the decimal text that the field's size and chunks are measured in.
 */
#include "BDTemporal.h"
#include "BaseDatos.h"

#include <limits>

// Whole numbers of every size come back exactly from a result set, beside
// texts and blobs of the same row.
namespace {

class CeldasEnterasTest : public ZviTest {
protected:
    TempFolder carpeta;
};

TEST_F(CeldasEnterasTest, IntegerCellsReadBackExactlyAtTheEdgesOf64Bits)
{
    const QString ruta = crearBDPrueba(carpeta, QStringLiteral("datos.mcr"), QStringLiteral("clave"));
    auto bd = BaseDatos::abrir(ruta, QStringLiteral("clave"));
    // The last value is 9007199254740993, which a double rounds to 9007199254740992, so any detour
    // through floating point shows.
    const struct {
        const char* nombre;
        qint64 valor;
    } casos[] = {
        {"smallest", std::numeric_limits<qint64>::min()},
        {"smallest plus one", std::numeric_limits<qint64>::min() + 1},
        {"largest", std::numeric_limits<qint64>::max()},
        {"minus one", -1},
        {"zero", 0},
        {"beyond a double's whole numbers", (qint64(1) << 53) + 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Recordset rs = bd->consulta(QStringLiteral("SELECT 'antes' AS t, ? AS n, x'0102' AS b, ? AS m"),
                                    {c.valor, c.valor});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.value(QStringLiteral("t")).toString(), QStringLiteral("antes"));
        EXPECT_EQ(rs.value(QStringLiteral("n")).toLongLong(), c.valor);
        EXPECT_EQ(rs.value(QStringLiteral("b")).toByteArray(), QByteArray("\x01\x02"));
        // The size counts the sign: the smallest value is 20 characters long, well within the 64
        // bytes asked for below.
        EXPECT_EQ(rs.FieldSize(QStringLiteral("n")), QByteArray::number(c.valor).size());
        EXPECT_EQ(rs.GetChunk(QStringLiteral("n"), 0, 64), QByteArray::number(c.valor));
    }
}

} // namespace
