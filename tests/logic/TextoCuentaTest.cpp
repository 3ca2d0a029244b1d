#include "TextoCuenta.h"

#include <gtest/gtest.h>

TEST(TextoCuenta, ShownFormAndBack)
{
    struct Caso {
        const char* nombre;
        QString guardada;
        QString mostrada;
    };
    const Caso casos[] = {
        {"twenty digits", QStringLiteral("21000418450200051332"), QStringLiteral("2100·0418·45·0200051332")},
        {"one blank", QStringLiteral(" "), QStringLiteral(" ···")},
        {"empty", QString(), QStringLiteral("···")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(TextoCuenta::conPuntos(c.guardada), c.mostrada);
    }
    EXPECT_EQ(TextoCuenta::sinSeparadores(QStringLiteral("2100·0418·45·0200051332")), QStringLiteral("21000418450200051332"));
    EXPECT_EQ(TextoCuenta::sinSeparadores(QStringLiteral("2100-0418/45 0200051332")), QStringLiteral("21000418450200051332"))
        << "by position, whatever the separators";
    EXPECT_EQ(TextoCuenta::sinSeparadores(QString()), QString());
}
