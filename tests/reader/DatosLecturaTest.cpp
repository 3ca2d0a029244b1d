/*
 * Checks how fields of a read are looked up, trimmed or raw, and joined into a scan key.
 */
#include "DatosLectura.h"

#include <gtest/gtest.h>

TEST(DatosLectura, AFieldIsReadTrimmedAndEmptyWhenTheReadLacksIt)
{
    Coleccion d;
    // The value goes first, its key second.
    d.Add(QStringLiteral(" 0049 "), QStringLiteral("Entidad"));
    d.Add(QStringLiteral("0000777\t"), QStringLiteral("NumDoc"));
    d.Add(QStringLiteral("   "), QStringLiteral("Importe"));
    EXPECT_EQ(DatosLectura::strCampo(d, QStringLiteral("Entidad")), QStringLiteral("0049"));
    // An empty QString equals a null one, so either passes.
    EXPECT_EQ(DatosLectura::strCampo(d, QStringLiteral("Importe")), QString());
    EXPECT_EQ(DatosLectura::strCampo(d, QStringLiteral("FechaVto")), QString());
    EXPECT_EQ(DatosLectura::strItem(d, QStringLiteral("Entidad")), QStringLiteral(" 0049 ")) << "as delivered";
    // Trimmed "0049" and "0000777" joined, leading zeros kept.
    EXPECT_EQ(DatosLectura::strClaveEscaneos(d), QStringLiteral("00490000777"));
}
