#include "EsperaLogon.h"

#include <gtest/gtest.h>

TEST(EsperaLogon, TheWaitGrowsFromTheThirdRefusalInARowAndStopsAtItsLimit)
{
    struct Caso {
        int fallos;
        int ms;
    };
    const Caso casos[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2000}, {4, 4000}, {5, 8000}, {6, 16000},
                          {7, 32000}, {8, 60000}, {40, 60000}, {2000, 60000}};
    for (const Caso& c : casos)
        EXPECT_EQ(EsperaLogon::espera(c.fallos), c.ms) << c.fallos << " refusals";

    EsperaLogon e;
    EXPECT_EQ(e.fallo(), 0);
    EXPECT_EQ(e.fallo(), 0);
    EXPECT_EQ(e.fallo(), 2000);
    EXPECT_EQ(e.fallo(), 4000);
    e.acierto();
    EXPECT_EQ(e.fallosSeguidos(), 0);
    EXPECT_EQ(e.fallo(), 0) << "an accepted logon starts the count again";
}
