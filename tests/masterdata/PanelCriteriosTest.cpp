/*
 * Checks PanelCriterios through its static functions, with no window open. Three small builders
 * make LineaCriterio values the way the panel would fill them, and the tests feed these to
 * strConstruirWhere, which returns both the condition text and a list of CriterioConsulta. The
 * criteria are the form that strDescripcionCriterio later turns into readable Spanish, so the
 * field numbers and codes checked in one test are the input of another. Texts are compared
 * exactly, blanks included. The fixture fills the global type labels first, because both the lists
 * and the descriptions use them.
 */
#include "PanelCriterios.h"
#include "Regional.h"
#include "TestSupport.h"
#include "VariablesGlobales.h"

namespace {

using V = LineaCriterio::Valor;
using C = CriterioConsulta::Conector;

// The base builder, which the other two start from. The index is the line's place in the panel,
// not its place in the list handed over, so a removed line shows as a gap in the indexes. Names go
// through fromUtf8 because some fields, such as "Fecha Envío", carry accents.
LineaCriterio texto(int i, const char* conj, const char* campo, const char* op, const QString& valor)
{
    LineaCriterio l;
    l.indice = i;
    l.conector = QString::fromUtf8(conj);
    l.campo = QString::fromUtf8(campo);
    l.operador = QString::fromUtf8(op);
    l.control = V::Texto;
    l.texto = valor;
    return l;
}

// Starts from a text line with a null text and then switches the control, so the date is the one
// value the line holds. A check that looked at the text whatever the control would take such a
// line for an empty one.
LineaCriterio fecha(int i, const char* conj, const char* campo, const char* op, QDate d)
{
    LineaCriterio l = texto(i, conj, campo, op, QString());
    l.control = V::Fecha;
    l.fecha = d;
    return l;
}

// The operator is fixed at "=". The choice is the label the user sees, not the stored code: "ALTA
// DOCUMENTOS" goes in here and 'SR' is expected in the condition.
LineaCriterio lista(int i, const char* conj, const char* campo, const QString& eleccion)
{
    LineaCriterio l = texto(i, conj, campo, "=", QString());
    l.control = V::Lista;
    l.lista = eleccion;
    return l;
}

class PanelCriteriosTest : public ZviTest {
protected:
    // The base set-up runs first, so these labels replace whatever it leaves in the globals. They
    // must match the choices used in the cases letter for letter: "Zelvarone <= 30.000 €" is
    // expected to give 'ZVT'.
    void SetUp() override
    {
        ZviTest::SetUp();
        gstrZelvMenor = QStringLiteral("Zelvarone <= 30.000 €");
        gstrZelvMayor = QStringLiteral("Zelvarone > 30.000 €");
        gstrOtrasEntMenor = QStringLiteral("Otras Entidades <= 30.000 €");
        gstrOtrasEntMayor = QStringLiteral("Otras Entidades > 30.000 €");
        gstrAltaDocumentos = QStringLiteral("ALTA DOCUMENTOS");
    }
};

// The line texts of the panel, one line each (blanks as the window writes them).
TEST_F(PanelCriteriosTest, LineTextsByFieldAndOperator)
{
    // The rules behind the expected texts: an amount is compared unquoted with its comma turned
    // into a point (1500,5 gives 1500.5), but under "Contenga" it is quoted between asterisks like
    // a text. Dates are written month first, so 3 April 2009 is #04/03/2009#. Bank and office are
    // cut from the account number, characters 1 to 4 and 5 to 8. A line without connector keeps
    // the blank in its place, hence the two blanks after the bracket.
    const struct {
        const char* nombre;
        LineaCriterio linea;
        const char* esperado;
    } casos[] = {
        {"clave", texto(0, "", "Clave Cliente", "=", QStringLiteral("ABC")), "(  Clientes.IdCliente = 'ABC' )"},
        {"importe con coma", texto(1, "Y", "Importe", ">", QStringLiteral("1500,5")),
         "( AND Talones.Importe > 1500.5 )"},
        {"nombre contenga", texto(1, "O", "Nombre Cliente", "Contenga", QStringLiteral("PEREZ")),
         "( OR Clientes.Nombre LIKE '*PEREZ*' )"},
        {"importe contenga", texto(1, "Y", "Importe", "Contenga", QStringLiteral("25")),
         "( AND Talones.Importe LIKE '*25*' )"},
        {"fecha", fecha(0, "", "Fecha Vencimiento", ">=", QDate(2009, 4, 3)), "(  Talones.FecVto >= #04/03/2009# )"},
        {"envío", fecha(0, "", "Fecha Envío", "<>", QDate(2026, 12, 1)),
         "(  Historicos.FechaGeneracion <> #12/01/2026# )"},
        {"banco", texto(1, "Y", "Banco", "=", QStringLiteral("1234")),
         "( AND mid(Cuentas_Cliente.Cuenta,1,4) = '1234' )"},
        {"oficina", texto(0, "", "Oficina", "<", QStringLiteral("0001")),
         "(  mid(Cuentas_Cliente.Cuenta,5,4) < '0001' )"},
        {"cuenta", texto(0, "", "Cuenta Cliente", "<=", QStringLiteral("2100")),
         "(  Cuentas_Cliente.Cuenta <= '2100' )"},
        {"num doc", texto(0, "", "Num. Documento", "<>", QStringLiteral("7")), "(  Talones.NumDoc <> '7' )"},
        {"cod doc", texto(0, "", "Cod. Documento", ">", QStringLiteral("0001")), "(  Talones.CodDoc > '0001' )"},
        {"tipo", lista(1, "Y", "Tipo Remesa", QStringLiteral("Zelvarone <= 30.000 €")),
         "( AND Remesas.IdTipo = 'ZVT' )"},
        {"bolsa", lista(0, "", "Tipo Remesa", QStringLiteral("ALTA DOCUMENTOS")), "(  Remesas.IdTipo = 'SR' )"},
        {"incorrecto", lista(1, "O", "Estado Talón", QStringLiteral("Incorrecto")),
         "( OR (Talones.Estado = 3  or Talones.Estado = 4 ))"},
        {"correcto", lista(0, "", "Estado Talón", QStringLiteral("Correcto")), "(  Talones.Estado = 1 )"},
    };
    for (const auto& c : casos) {
        // The line alone as the last line of the panel.
        const auto r = PanelCriterios::strConstruirWhere({c.linea}, c.linea.indice);
        EXPECT_EQ(r.condicion, QString::fromUtf8(c.esperado)) << c.nombre;
        ASSERT_EQ(r.criterios.size(), c.linea.indice + 1) << c.nombre;
        // A criterion keeps the number of the field, not its name.
        EXPECT_EQ(r.criterios.last().campo, PanelCriterios::indiceCampo(c.linea.campo)) << c.nombre;
        EXPECT_EQ(r.criterios.last().operador, c.linea.operador) << c.nombre;
    }
}

TEST_F(PanelCriteriosTest, TwoLinesMakeOneConditionAndTheirCriteria)
{
    const auto r = PanelCriterios::strConstruirWhere(
        {texto(0, "", "Clave Cliente", "=", QStringLiteral("ABC")), texto(1, "Y", "Importe", ">", QStringLiteral("1500,5"))},
        1);
    // One pair of brackets encloses the whole condition, not each line. The closing blank of the
    // first line and the opening blank of the second meet, which gives two blanks before AND.
    EXPECT_EQ(r.condicion, "(  Clientes.IdCliente = 'ABC'  AND Talones.Importe > 1500.5 )");
    ASSERT_EQ(r.criterios.size(), 2);
    EXPECT_EQ(r.criterios[0].conector, C::Ninguno);
    EXPECT_EQ(r.criterios[0].valor.toString(), "ABC");
    EXPECT_EQ(r.criterios[1].conector, C::Y);
    // The amount goes on as typed; the data layer reads the separator.
    EXPECT_EQ(r.criterios[1].valor.toString(), "1500,5");
}

TEST_F(PanelCriteriosTest, RemovedAndIncompleteLinesLeaveEmptyElements)
{
    // Lines 0 and 2 live, line 1 removed.
    auto r = PanelCriterios::strConstruirWhere(
        {texto(0, "", "Clave Cliente", "=", QStringLiteral("ABC")), texto(2, "O", "Num. Documento", "=", QStringLiteral("1"))},
        2);
    // The highest index is 2, so there are three elements although two lines were given. Positions
    // in the list therefore still match line numbers.
    ASSERT_EQ(r.criterios.size(), 3);
    EXPECT_TRUE(r.criterios[1].vacio());
    EXPECT_EQ(r.criterios[2].conector, C::O);
    EXPECT_EQ(r.condicion, "(  Clientes.IdCliente = 'ABC'  OR Talones.NumDoc = '1' )");

    // A last line without a value adds nothing; an earlier one adds its text.
    r = PanelCriterios::strConstruirWhere(
        {texto(0, "", "Clave Cliente", "=", QString()), texto(1, "Y", "Importe", ">", QString())}, 1);
    EXPECT_TRUE(r.criterios.isEmpty());
    EXPECT_EQ(r.condicion, "(  Clientes.IdCliente = '' )");

    // Fields, types and dates are dates; lists carry their codes.
    r = PanelCriterios::strConstruirWhere({fecha(0, "", "Fecha Vencimiento", "=", QDate(2026, 3, 1)),
                                           lista(1, "Y", "Estado Talón", QStringLiteral("Incorrecto"))},
                                          1);
    EXPECT_EQ(r.criterios[0].valor.toDate(), QDate(2026, 3, 1));
    // "Incorrecto" stands for two states, so its codes travel in one text joined by a bar. The
    // description test reads the same "3|4" back as "Incorrecto".
    EXPECT_EQ(r.criterios[1].valor.toString(), "3|4");
}

TEST_F(PanelCriteriosTest, CompletenessAndTheAddCheck)
{
    // Each failing case lacks a single thing. A value of blanks counts as none, and a first line
    // needs no connector while a second one does, even when everything else in both lines is
    // filled in.
    const struct {
        const char* nombre;
        QList<LineaCriterio> lineas;
        bool completo;
    } casos[] = {
        {"una línea", {texto(0, "", "Importe", "=", QStringLiteral("1"))}, true},
        {"sin valor", {texto(0, "", "Importe", "=", QStringLiteral("  "))}, false},
        {"sin operador", {texto(0, "", "Importe", "", QStringLiteral("1"))}, false},
        {"sin campo", {texto(0, "", "", "=", QStringLiteral("1"))}, false},
        {"segunda sin conector",
         {texto(0, "", "Importe", "=", QStringLiteral("1")), texto(1, "", "Importe", "=", QStringLiteral("2"))},
         false},
        {"lista sin elegir", {lista(0, "", "Tipo Remesa", QString())}, false},
        {"fecha", {fecha(0, "", "Fecha Envío", "=", QDate(2026, 1, 1))}, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PanelCriterios::blnCriterioCompleto(c.lineas), c.completo) << c.nombre;

    // "+" of line 0 ignores the hidden connector; later lines need it.
    EXPECT_TRUE(PanelCriterios::lineaExtensible(texto(0, "", "Importe", "=", QStringLiteral("1"))));
    // The same line as above with index 1 instead of 0; the index alone turns the answer.
    EXPECT_FALSE(PanelCriterios::lineaExtensible(texto(1, "", "Importe", "=", QStringLiteral("1"))));
    EXPECT_FALSE(PanelCriterios::lineaExtensible(lista(0, "", "Estado Talón", QString())));
    // The text of a date line is null, so the answer has to come from its date.
    EXPECT_TRUE(PanelCriterios::lineaExtensible(fecha(0, "", "Fecha Vencimiento", "<", QDate(2026, 1, 1))));
}

TEST_F(PanelCriteriosTest, OperatorsAndListsByField)
{
    // The comparison of the lists below includes their order, which is the order of the choices;
    // for this one the size alone is checked.
    EXPECT_EQ(PanelCriterios::operadores(QStringLiteral("TA")).size(), 7);
    EXPECT_EQ(PanelCriterios::operadores(QStringLiteral("F")),
              QStringList({"=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(PanelCriterios::operadores(QStringLiteral("CN")), QStringList({"="}));
    // The labels are read from the globals at the call, so they are those given in SetUp.
    EXPECT_EQ(PanelCriterios::valoresLista(QStringLiteral("Tipo Remesa")),
              QStringList({gstrOtrasEntMenor, gstrOtrasEntMayor, gstrZelvMenor, gstrZelvMayor, gstrAltaDocumentos}));
    EXPECT_EQ(PanelCriterios::valoresLista(QStringLiteral("Estado Talón")), QStringList({"Correcto", "Incorrecto"}));
    // The field number 11 is also the one the description cases use for the state. An unknown name
    // gives -1, not an error.
    EXPECT_EQ(PanelCriterios::indiceCampo(QStringLiteral("Estado Talón")), 11);
    EXPECT_EQ(PanelCriterios::indiceCampo(QStringLiteral("Otro")), -1);
}

// The description comes from the criteria: values are shown as typed.
TEST_F(PanelCriteriosTest, DescriptionFromTheCriteria)
{
    // Builds a criterion directly, without going through strConstruirWhere. The value keeps its
    // type in the QVariant, so a date arrives as a date and not as text.
    const auto criterio = [](C conj, int campo, const char* op, const QVariant& v) {
        return CriterioConsulta{conj, campo, QString::fromUtf8(op), v};
    };
    // The words are made from the criteria and not by rewriting the condition, so "AND", "<OR>" or
    // "#" inside a value come out untouched. An amount shows a point for its comma, dates are day
    // first (03/04/2009, where the condition has 04/03/2009), and state and type show their label
    // after a colon in place of operator and code. An empty criterion, left by a removed line,
    // adds nothing, not even a blank.
    const struct {
        const char* nombre;
        QList<CriterioConsulta> criterios;
        const char* esperado;
    } casos[] = {
        {"ejemplo",
         {criterio(C::Ninguno, 0, "=", QStringLiteral("ABC")), criterio(C::Y, 5, ">", QStringLiteral("1500,5"))},
         "  Id. de Cliente igual a ABC  y Importe del Talón mayor de 1500.5 "},
        {"valores intactos",
         {criterio(C::Ninguno, 1, "Contenga", QStringLiteral("FLORES AND <OR> = 'X' (*)"))},
         "  Nombre de Cliente contenga FLORES AND <OR> = 'X' (*) "},
        {"fecha día primero", {criterio(C::Ninguno, 6, ">=", QDate(2009, 4, 3))},
         "  Fecha Vto. del Talón mayor o igual a 03/04/2009 "},
        {"almohadilla", {criterio(C::Ninguno, 8, "=", QStringLiteral("#12#"))}, "  Num. doc. del Talón igual a #12# "},
        {"incorrecto", {criterio(C::Ninguno, 11, "=", QStringLiteral("3|4"))}, "  Estado del Talón: Incorrecto "},
        {"correcto o tipo",
         {criterio(C::Ninguno, 11, "=", QStringLiteral("1")), criterio(C::O, 10, "=", QStringLiteral("OEN"))},
         "  Estado del Talón: Correcto  o Tipo de Remesa: Otras Entidades > 30.000 € "},
        {"operadores",
         {criterio(C::Ninguno, 3, "<>", QStringLiteral("2100")), criterio(C::Y, 4, "<=", QStringLiteral("1")),
          criterio(C::O, 7, "<", QDate(2026, 12, 31)), criterio(C::Y, 9, ">", QStringLiteral("5")),
          criterio(C::Y, 2, "=", QStringLiteral("9"))},
         "  Banco de Cliente distinto de 2100  y Oficina de Cliente menor o igual a 1  o Fecha de envío menor de "
         "31/12/2026  y Cod. Doc. del Talón mayor de 5  y Cuenta de Cliente igual a 9 "},
        {"línea quitada",
         {criterio(C::Ninguno, 0, "=", QStringLiteral("A")), CriterioConsulta{}, criterio(C::Y, 0, "=", QStringLiteral("B"))},
         "  Id. de Cliente igual a A  y Id. de Cliente igual a B "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PanelCriterios::strDescripcionCriterio(c.criterios), QString::fromUtf8(c.esperado)) << c.nombre;
}

} // namespace
