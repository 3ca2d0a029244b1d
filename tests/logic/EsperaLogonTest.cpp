/*
 * Pins down the wait imposed after refused logons and the wording of its notice. The wait depends
 * only on the number of refusals in a row, which an EsperaLogon object raises with fallo and
 * clears with acierto.
 */
#include "EsperaLogon.h"

#include "TablaTextos.h"

#include <gtest/gtest.h>

TEST(EsperaLogon, TheWaitGrowsFromTheThirdRefusalInARowAndStopsAtItsLimit)
{
    struct Caso {
        int fallos;
        int ms;
    };
    // The wait doubles from 2000 at the third refusal to 32000 at the seventh; the eighth would
    // give 64000 and is cut to 60000. The count of 2000 shows that the doubling does not overflow.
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

TEST(EsperaLogon, TheNoticeCountsWholeSecondsAndSaysOneInTheSingular)
{
    // Times round to the nearest second, 1500 to 2 and 1499 to 1, but never below 1.
    const std::pair<int, const char*> casos[] = {
        {60000, "60 segundos"}, {2000, "2 segundos"}, {1500, "2 segundos"},
        {1499, "1 segundo"},    {1000, "1 segundo"},  {1, "1 segundo"},   {0, "1 segundo"},
    };
    for (const auto& [ms, cola] : casos) {
        const QString aviso = EsperaLogon::aviso(ms);
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("Demasiados intentos fallidos. Podrá volver a intentarlo dentro de ")))
            << ms;
        EXPECT_TRUE(aviso.endsWith(QStringLiteral(" ") + QString::fromUtf8(cola) + QStringLiteral("."))) << ms << " ms: "
                                                                                                       << aviso.toStdString();
    }
}
