/*
 * Checks the table of numbered interface texts. A full number such as 10751 is made of the
 * language digit in gintIdioma and a four-digit code; LoadResString takes the full number, while
 * NumeroTexto and LoadResCodigo start from the code. Numbers without a text raise a Failure,
 * whereas ExisteTexto just answers no. The last test compares the source text file with the loaded
 * table.
 */
#include "Failure.h"
#include "TablaTextos.h"
#include "VariablesGlobales.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

class TablaTextos : public ZviTest {
protected:
    void SetUp() override
    {
        // The language is set after the base SetUp, so each test starts with digit 1 whatever ran
        // before.
        ZviTest::SetUp();
        gintIdioma = 1;
    }
};

TEST_F(TablaTextos, KnownTextsKeepSpellingAccentsAndBlanks)
{
    // These are two no-break spaces, U+00A0. Text 10698 starts with two ordinary spaces instead,
    // and the comparison tells them apart.
    const QString nbsp2 = QStringLiteral("\u00a0\u00a0");
    const struct {
        qint32 number;
        QString text;
    } rows[] = {
        {10001, QStringLiteral("&Aceptar")},
        {10509, nbsp2 + QStringLiteral("S&alir")},
        {10538, nbsp2 + QStringLiteral("Consulta &log importaciones")},
        {10500, QStringLiteral("&Archivo")},
        {10676, QStringLiteral("¿Desea salir de la Aplicación?")},
        {10675, QStringLiteral("Talvenor")},
        {11141, QStringLiteral("v.1.1.4")},
        {11202, QStringLiteral("Talvenor")},
        {11356, QStringLiteral("El Número de Documento ")},
        {11357, QStringLiteral(" ya existe para la Cuenta ")},
        {11292, QStringLiteral("Nº  Documento")},
        {11339, QStringLiteral("La Cuenta Bancaria introducida no puede pertenecer a una remesa de tipo 'Otras Entidades'.")},
        {11362, QStringLiteral("Sin Lector")},
        {11380, QStringLiteral("&Importación Secuencial")},
        {10553, nbsp2 + QStringLiteral("A&cerca de...")},
        {10630, QStringLiteral("Debe introducir ")},
        {10698, QStringLiteral("  &Previsualizar")},
        {10642, QStringLiteral("Seleccione el Tipo de Remesa y las remesas cuyos documentos quiere imprimir.  "
                               "También puede elegir si de cada una de ellas desea imprimir documentos activos, "
                               "inactivos o ambos. ")},
        {11087, QStringLiteral("Error al abrir los ficheros")},
        {11266, QStringLiteral("Fichero INI no encontrado en la ruta del registro.")},
        {11267, QStringLiteral("Consulte con el administrador.")},
        {11324, QStringLiteral(" y salvo buen fin a través de eZelvarone empresas para su abono en nuestra cuenta")},
        {11379, QStringLiteral("El fichero de configuración de la Lectora no es válido o no existe. Reinstale el tipo "
                               "de Lectora, seleccione otro modelo de Lectora o póngase en contacto con el "
                               "Administrador de la aplicación. La aplicación seguirá funcionando de manera manual "
                               "sin tener en cuenta ninguna Lectora.")},
        {11384, QStringLiteral("Debe introducir un importe en el fichero INI para determinar si una remesa es "
                               "truncable o no.")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LoadResString(row.number), row.text) << row.number;
}

TEST_F(TablaTextos, UnknownNumberIsTheLoadersFailure)
{
    // Four of these sit next to a run of valid numbers: 10000 is one below 10001, 10084 and 10090
    // bound the gap after 10083, and 11389 follows 11388. 20001 is the valid code 0001 under a
    // language digit without texts.
    for (qint32 n : {0, 10000, 10084, 10090, 20001, 30751, 11389, -1}) {
        try {
            LoadResString(n);
            ADD_FAILURE() << "no failure for " << n;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), ErrNum::ResourceNotFound);
            EXPECT_TRUE(f.description().contains(QString::number(n))) << f.description().toStdString();
        }
        EXPECT_FALSE(ExisteTexto(n));
    }
}

TEST_F(TablaTextos, CodeJoinedBehindTheLanguageDigit)
{
    // With gintIdioma at 1 the code 0751 gives 10000 + 751 = 10751.
    EXPECT_EQ(NumeroTexto(QStringLiteral("0751")), 10751);
    EXPECT_EQ(NumeroTexto(QStringLiteral("1202")), 11202);
    EXPECT_EQ(LoadResCodigo(QStringLiteral("0001")), LoadResString(10001));
    EXPECT_EQ(LoadResCodigo(QStringLiteral("0751")),
              QStringLiteral("No se ha encontrado ningún registro que cumpla la condición."));
    try {
        // A code that is not a number fails in the conversion, with a different error number from
        // a missing text.
        NumeroTexto(QStringLiteral("07x1"));
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ErrNum::TypeMismatch);
    }
}

// Every line of the resource file is a number of the ten runs, or of the run
// of texts the program added for messages the table lacked, a tab and a text.
TEST_F(TablaTextos, ResourceFileNumbersLieInTheTenRuns)
{
    QFile file(sourcePath(QStringLiteral("src/resources/TablaTextos.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both ends of a pair belong to the run, as the comparison below uses >= and <=.
    const std::pair<int, int> runs[] = {{10001, 10083}, {10091, 10093}, {10100, 10142}, {10500, 10518},
                                        {10530, 10545}, {10550, 10553}, {10555, 10837}, {10850, 10851},
                                        {11000, 11144}, {11200, 11388}, {11391, 11394},
                                        {11400, 11409}};
    int count = 0;
    // Dropping empty parts removes the one after a final line feed, which would otherwise fail the
    // pattern.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{5})\\t(.+)$")).match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int n = m.captured(1).toInt();
        EXPECT_TRUE(std::any_of(std::begin(runs), std::end(runs),
                                [n](auto r) { return n >= r.first && n <= r.second; }))
            << n;
        // Links the source file to the table the program loads: a line present here but absent
        // there fails.
        EXPECT_TRUE(ExisteTexto(n));
        ++count;
    }
    // An empty file would pass the loop without a single check, so a minimum count is required.
    EXPECT_GT(count, 300);
}
