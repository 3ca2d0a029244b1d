/*
 * Checks that a set of document families is the same whether read from tilde-separated text or
 * from a list.
 */
#include "TiposDocumento.h"

#include <gtest/gtest.h>

TEST(TiposDocumentoTest, TextAndListGiveTheSameFamilies)
{
    const TiposDocumento texto = TiposDocumento::desdeTexto(QStringLiteral("82~90~09~"));
    // Blanks are trimmed and a single digit gets a leading zero, so "9" matches "09" in the text.
    const TiposDocumento lista = TiposDocumento::desdeLista({QStringLiteral("82"), QStringLiteral(" 90 "), QStringLiteral("9")});
    for (const TiposDocumento* t : {&texto, &lista}) {
        EXPECT_EQ(t->cantidad(), 3);
        EXPECT_TRUE(t->contiene(QStringLiteral("82")));
        EXPECT_TRUE(t->contiene(QStringLiteral("09")));
        // A prefix is compared whole, never found across two codes.
        EXPECT_FALSE(t->contiene(QStringLiteral("2~")));
        EXPECT_FALSE(t->contiene(QStringLiteral("~9")));
        EXPECT_FALSE(t->contiene(QStringLiteral("8")));
    }
    EXPECT_TRUE(TiposDocumento::desdeTexto(QString()).vacio());
    // Separators alone add no empty family.
    EXPECT_TRUE(TiposDocumento::desdeTexto(QStringLiteral("~~")).vacio());
}
