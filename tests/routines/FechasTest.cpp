/*
 * Pins down the date rules: which texts count as dates, how a two-digit year gets its century,
 * what format the regional settings yield, which working day follows a date, and whether a due
 * date is still inside the 45-day limit. Most tests walk a table of named cases, and SCOPED_TRACE
 * puts the case name into a failure message. The clock, the default QLocale, the Regional settings
 * and the gstr globals are shared state, so a test has to set them before it makes the call that
 * reads them.
 */
#include "Failure.h"
#include "Fechas.h"
#include "Regional.h"
#include "VariablesGlobales.h"

#include "TestSupport.h"

#include <QLocale>

class Fechas : public ZviTest {};

namespace {

// texto is decoded as UTF-8 before the check; valida is the answer expected for it.
struct CasoFecha {
    const char* nombre;
    const char* texto;
    bool valida;
};

struct CasoDiaHabil {
    const char* nombre;
    QDate fecha;
    QDate siguiente;
};

// enPlazo holds up to 44 days after vencimiento and fails from the 45th on.
struct CasoPlazo {
    const char* nombre;
    QDate proceso;
    QDate vencimiento;
    bool enPlazo;
};

} // namespace

TEST_F(Fechas, FechaValidaLeeDiaMesAnio)
{
    // Day and month need two digits and the year two or four, parted by slashes with nothing after
    // them: 1/12/2001 and 01/02/202 fail, 29/02/24 passes. The order is day first and is not
    // guessed, so 05/13/01 is refused instead of being reread with 13 as the day.
    const CasoFecha casos[] = {
        {"bisiesto por 400", "29/02/2000", true},
        {"no bisiesto por 100", "29/02/1900", false},
        {"bisiesto", "29/02/2004", true},
        {"no bisiesto", "29/02/2001", false},
        {"treinta de febrero", "30/02/2000", false},
        {"treinta y uno de febrero", "31/02/2024", false},
        {"fin de febrero", "28/02/2001", true},
        {"abril tiene 30", "31/04/2009", false},
        {"mayo tiene 31", "31/05/2009", true},
        {"noviembre", "30/11/2009", true},
        {"fin de anio", "31/12/2025", true},
        {"principio de anio", "01/01/2026", true},
        {"dia cero", "00/01/2026", false},
        {"dia 32", "32/01/2026", false},
        {"mes cero", "01/00/2026", false},
        {"mes 13", "01/13/2026", false},
        {"mes primero no se adivina", "05/13/01", false},
        {"anio de dos cifras", "29/02/24", true},
        {"anio de dos cifras no bisiesto", "29/02/25", false},
        {"anio 00 en este siglo", "29/02/00", true},
        {"dia de una cifra", "1/12/2001", false},
        {"vacio", "", false},
        {"letras", "aa/bb/cccc", false},
        {"otro separador", "01-02-2026", false},
        {"anio primero", "2026/02/01", false},
        {"anio de tres cifras", "01/02/202", false},
        {"blanco final", "01/02/2026 ", false},
        {"demasiado largo", "01/02/2026/01/02/2026", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Tools::blnFechaValida(QString::fromUtf8(c.texto)), c.valida);
    }
}

// The year chosen lies at most 50 years from today, and exactly 50 ahead still counts. In 2026, 76
// gives 2076, but 77 would be 51 years ahead as 2077 and so becomes 1977.
TEST_F(Fechas, AnioDeDosCifrasQuedaA50AniosDeHoy)
{
    // Only "00" tells the centuries apart: 2000 is a leap year, 1900 and 2100 are not.
    const struct {
        const char* nombre;
        QDate hoy;
        int dosCifras;
        int anio;
        bool febrero29Valido;
    } casos[] = {
        {"hoy", QDate(2026, 3, 16), 0, 2000, true},
        {"mismo siglo hacia delante", QDate(2026, 3, 16), 76, 2076, true},
        {"siglo anterior", QDate(2026, 3, 16), 77, 1977, false},
        {"fin de siglo lee el siguiente", QDate(1999, 6, 1), 0, 2000, true},
        {"fin de siglo", QDate(1999, 6, 1), 96, 1996, true},
        {"dentro de medio siglo", QDate(2075, 6, 1), 0, 2100, false},
        {"dentro de medio siglo, anio reciente", QDate(2075, 6, 1), 24, 2124, true},
        {"comienzo de siglo lee el anterior", QDate(2001, 1, 1), 99, 1999, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The clock has to be set first, because both calls below depend on today's year.
        setNow(QDateTime(c.hoy, QTime(9, 0)));
        EXPECT_EQ(Tools::intAnioCompleto(c.dosCifras), c.anio);
        // Padding keeps the year at two digits, so 0 gives 29/02/00. The validity check must
        // settle on the same century as intAnioCompleto: 29/02/76 is accepted in 2026 because 2076
        // is a leap year.
        const QString texto = QStringLiteral("29/02/") + QString::number(c.dosCifras).rightJustified(2, QLatin1Char('0'));
        EXPECT_EQ(Tools::blnFechaValida(texto), c.febrero29Valido);
    }
}

TEST_F(Fechas, DetectarFormatoFecha)
{
    // Nothing has been set in this test yet, so this checks the settings it starts with: day first
    // and a slash.
    Tools::DetectarFormatoFecha();
    EXPECT_EQ(gstrFormatoFecha, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(gstrSeparadorFecha, QStringLiteral("/"));

    // Order and separator both differ from the Spanish settings, so globals left over from the
    // first detection would fail the checks.
    Regional mesPrimero = Regional::espana();
    mesPrimero.diaPrimero = false;
    mesPrimero.separadorFecha = QStringLiteral("-");
    Regional::fijar(mesPrimero);
    Tools::DetectarFormatoFecha();
    EXPECT_EQ(gstrFormatoFecha, QStringLiteral("mm/dd/yyyy"));
    EXPECT_EQ(gstrSeparadorFecha, QStringLiteral("-"));

    struct Sistema {
        const char* nombre;
        QLocale locale;
        const char* formato;
        const char* separador;
    };
    // Month first is the only order that gives mm/dd/yyyy. Locales that put the year first, such
    // as Sweden and Japan, fall back to dd/mm/yyyy but keep their own separator.
    const Sistema sistemas[] = {
        {"espana", QLocale(QLocale::Spanish, QLocale::Spain), "dd/mm/yyyy", "/"},
        {"estados unidos", QLocale(QLocale::English, QLocale::UnitedStates), "mm/dd/yyyy", "/"},
        {"alemania", QLocale(QLocale::German, QLocale::Germany), "dd/mm/yyyy", "."},
        {"suecia, el año primero", QLocale(QLocale::Swedish, QLocale::Sweden), "dd/mm/yyyy", "-"},
        {"japon, el año primero", QLocale(QLocale::Japanese, QLocale::Japan), "dd/mm/yyyy", "/"},
    };
    for (const auto& s : sistemas) {
        SCOPED_TRACE(s.nombre);
        // The order matters: delSistema builds its settings from the default locale, and detection
        // then reads the settings put in force.
        QLocale::setDefault(s.locale);
        Regional::fijar(Regional::delSistema());
        Tools::DetectarFormatoFecha();
        EXPECT_EQ(gstrFormatoFecha, QString::fromUtf8(s.formato));
        EXPECT_EQ(gstrSeparadorFecha, QString::fromUtf8(s.separador));
    }
}

TEST_F(Fechas, SiguienteDiaHabil)
{
    // Saturdays, Sundays, 25 December and 1 January are skipped, also in a row. From Saturday
    // 30/12/2023 the search passes Sunday and New Year's Monday and stops on Tuesday 2 January.
    const CasoDiaHabil casos[] = {
        {"lunes da martes", QDate(2026, 3, 16), QDate(2026, 3, 17)},
        {"viernes da lunes", QDate(2026, 3, 20), QDate(2026, 3, 23)},
        {"sabado da lunes", QDate(2026, 3, 21), QDate(2026, 3, 23)},
        {"nochebuena en miercoles", QDate(2025, 12, 24), QDate(2025, 12, 26)},
        {"nochevieja en viernes", QDate(2021, 12, 31), QDate(2022, 1, 3)},
        {"sabado 30 de diciembre", QDate(2023, 12, 30), QDate(2024, 1, 2)},
        {"nochevieja en jueves", QDate(2026, 12, 31), QDate(2027, 1, 4)},
        {"fin de febrero bisiesto", QDate(2024, 2, 28), QDate(2024, 2, 29)},
        {"ultimo dia posible", QDate(9999, 12, 30), QDate(9999, 12, 31)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::dtmSiguienteDiaHabil(c.fecha), c.siguiente);
    }

    // With a QDateTime only the date moves; the time of day comes back unchanged.
    const QDateTime conHora(QDate(2026, 3, 20), QTime(17, 45, 10));
    EXPECT_EQ(Globals::dtmSiguienteDiaHabil(conHora), QDateTime(QDate(2026, 3, 23), QTime(17, 45, 10)));

    // 31/12/9999 is the last date allowed, so the day after it raises Overflow. FAIL leaves the
    // test at once if nothing is raised.
    try {
        Globals::dtmSiguienteDiaHabil(QDate(9999, 12, 31));
        FAIL() << "nothing raised";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::Overflow);
    }
    EXPECT_THROW(Globals::dtmSiguienteDiaHabil(QDate()), Failure);
}

TEST_F(Fechas, VencimientoEnPlazoDe45Dias)
{
    const QDate hoy(2026, 3, 16);
    // The limit counts calendar days across month and year ends. From 15/03/2024 back to
    // 31/01/2024 is 15 + 29 = 44 days because of the leap February, so that date is still in time
    // and 30 January is not.
    const CasoPlazo casos[] = {
        {"mismo dia", hoy, hoy, true},
        {"vencimiento posterior", hoy, hoy.addDays(30), true},
        {"44 dias antes", hoy, hoy.addDays(-44), true},
        {"45 dias antes", hoy, hoy.addDays(-45), false},
        {"un anio antes", hoy, hoy.addDays(-365), false},
        {"cruzando fin de anio 44", QDate(2026, 1, 15), QDate(2025, 12, 2), true},
        {"cruzando fin de anio 45", QDate(2026, 1, 15), QDate(2025, 12, 1), false},
        {"febrero bisiesto 44", QDate(2024, 3, 15), QDate(2024, 1, 31), true},
        {"febrero bisiesto 45", QDate(2024, 3, 15), QDate(2024, 1, 30), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Globals::blnFechaVtoEnPlazo(c.proceso, c.vencimiento), c.enPlazo);
    }
    // An invalid process date raises Failure instead of answering false.
    EXPECT_THROW(Globals::blnFechaVtoEnPlazo(QDate(), hoy), Failure);
}
