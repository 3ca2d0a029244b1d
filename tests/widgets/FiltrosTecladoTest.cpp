/*
 * Checks the keyboard filters at two levels. The functions in Globals are called directly with a
 * key code they may change and, for amounts and combos, a small state that stands for the box; a
 * code of 0 afterwards means the key was swallowed. The FiltroTeclado functions are then installed
 * on real Qt widgets and driven by simulated typing, which shows that the same rules reach the
 * text on the screen.
 */
#include "FiltroTeclado.h"
#include "FiltrosTeclado.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using Globals::EstadoCaja;

class FiltrosTecladoTest : public ZviTest {};

TEST_F(FiltrosTecladoTest, NumericPassesDigitsEnterAndBackspaceOnly)
{
    // Each row gives the code that arrives and the code that must be left. Carriage return (13)
    // and backspace (8) pass, while Esc (27) is swallowed like a letter.
    const struct {
        int key;
        int queda;
    } casos[] = {{'0', '0'}, {'9', '9'}, {13, 13}, {8, 8}, {'-', 0}, {',', 0}, {'.', 0}, {'a', 0}, {' ', 0}, {27, 0}};
    for (const auto& c : casos) {
        // A copy, because KeyPressNumerico changes its argument in place while intKeyPressNumerico
        // returns the result; both forms must agree on the same row.
        int key = c.key;
        Globals::KeyPressNumerico(key);
        EXPECT_EQ(key, c.queda) << c.key;
        EXPECT_EQ(Globals::intKeyPressNumerico(c.key), c.queda) << c.key;
    }
}

TEST_F(FiltrosTecladoTest, DecimalTurnsPointAndCommaIntoTheSeparatorOnce)
{
    // The text matters for finding a separator already typed: '.' after "12" comes out as ',', but
    // with "12,5" in the box it comes out as 0.
    const struct {
        const char* nombre;
        const char* texto;
        int key;
        int queda;
    } casos[] = {
        {"punto tras 12", "12", '.', ','}, {"coma tras 12", "12", ',', ','}, {"segundo separador", "12,5", '.', 0},
        {"digito", "12,5", '7', '7'},      {"letra", "12", 'a', 0},          {"menos", "12", '-', 0},
        {"intro", "12,5", 13, 13},         {"retroceso", "", 8, 8},
    };
    for (const auto& c : casos) {
        int key = c.key;
        Globals::KeyPressDecimal(key, QString::fromLatin1(c.texto));
        EXPECT_EQ(key, c.queda) << c.nombre;
    }
}

// Every numbered rule of the amount filter, with the limits the callers use.
struct CasoImporte {
    // Also becomes the name of the test case, so it must be unique and hold letters and digits,
    // with no spaces.
    const char* nombre;
    const char* texto;
    // Cursor position counted from 0, with longitud as the number of selected characters: 2 and 3
    // on "123,45" select "3,4", and cutting there leaves "12".
    int inicio;
    int longitud;
    int key;
    int enteros;
    // With 0 decimals the field takes whole numbers, and both ',' and '.' are refused.
    int decimales;
    // Independent of longitud: R9SobreSeleccion has a selected character and passes false. In the
    // R6 rows key 8 stands for Delete when this is true and for Backspace when it is false.
    bool seleccion;
    // expected
    const char* textoFinal;
    int inicioFinal;
    int keyFinal;
    // True in two rows, R1SeleccionConSeparador and R6SuprimirAntesDelSeparador, where seleccion
    // is true and the text was cut. The Backspace row that cuts the same text with seleccion false
    // expects false.
    bool resultado;
};

class ImporteTest : public ZviTest, public ::testing::WithParamInterface<CasoImporte> {};

TEST_P(ImporteTest, FollowsTheRules)
{
    const CasoImporte& c = GetParam();
    // Passed in and out: the filter may rewrite the text and move the cursor here, so the checks
    // below read caja after the call.
    EstadoCaja caja{QString::fromUtf8(c.texto), c.inicio, c.longitud};
    int key = c.key;
    const bool r = Globals::blnKeyPressImporte(caja, key, c.enteros, c.decimales, c.seleccion);
    EXPECT_EQ(caja.texto, QString::fromUtf8(c.textoFinal));
    EXPECT_EQ(caja.inicio, c.inicioFinal);
    EXPECT_EQ(key, c.keyFinal);
    EXPECT_EQ(r, c.resultado);
}

// The key is judged before it is inserted, so a digit that passes leaves the text unchanged and
// keeps its code. In R8 a comma at 2 in "12345" would leave "345", three decimals against a limit
// of 2, and is refused; at 3 it leaves "45" and passes. When the filter writes the text itself, as
// in "5" becoming "0,5" with the cursor at 2, the key becomes 0 so that it is not typed again.
INSTANTIATE_TEST_SUITE_P(
    Reglas, ImporteTest,
    ::testing::Values(
        // 1. A selection holding the separator cuts the text at the selection.
        CasoImporte{"R1SeleccionConSeparador", "123,45", 2, 3, '7', 10, 2, true, "12", 2, '7', true},
        CasoImporte{"R1SeleccionSinSeparador", "123,45", 0, 2, '7', 10, 2, true, "123,45", 0, '7', false},
        // 2. and 10. A full stop becomes the comma, then the separator.
        CasoImporte{"R2PuntoEsComa", "12", 2, 0, '.', 10, 2, false, "12", 2, ',', false},
        // 3. Keys that are never typed.
        CasoImporte{"R3ComaSinDecimales", "12", 2, 0, ',', 10, 0, false, "12", 2, 0, false},
        CasoImporte{"R3PuntoSinDecimales", "12", 2, 0, '.', 10, 0, false, "12", 2, 0, false},
        CasoImporte{"R3Letra", "12", 2, 0, 'a', 10, 2, false, "12", 2, 0, false},
        CasoImporte{"R3Menos", "12", 2, 0, '-', 10, 2, false, "12", 2, 0, false},
        CasoImporte{"R3ComaMasAllaDeLosEnteros", "12345", 5, 0, ',', 4, 2, false, "12345", 5, 0, false},
        // 4. One separator only.
        CasoImporte{"R4SegundaComa", "1,5", 3, 0, ',', 10, 2, false, "1,5", 3, 0, false},
        // 5. Length limits.
        CasoImporte{"R5OnceEnteros", "1234567890", 10, 0, '1', 10, 2, false, "1234567890", 10, 0, false},
        CasoImporte{"R5ComaConDiezEnteros", "1234567890", 10, 0, ',', 10, 2, false, "1234567890", 10, ',', false},
        CasoImporte{"R5LlenoConSeparador", "1234567890,12", 5, 0, '1', 10, 2, false, "1234567890,12", 5, 0, false},
        CasoImporte{"R5CampoDeDigitos", "1234", 4, 0, '5', 4, 0, false, "1234", 4, 0, false},
        // 6. Backspace and Delete around the separator.
        CasoImporte{"R6RetrocesoTrasSeparador", "123,45", 4, 0, 8, 10, 2, false, "123", 3, 0, false},
        CasoImporte{"R6SuprimirAntesDelSeparador", "123,45", 3, 0, 8, 10, 2, true, "123", 3, 0, true},
        CasoImporte{"R6OtroRetroceso", "123,45", 2, 0, 8, 10, 2, false, "123,45", 2, 8, false},
        CasoImporte{"R6SuprimirEnOtroSitio", "123,45", 5, 0, 8, 10, 2, true, "123,45", 5, 8, false},
        // 7. Digits in a full part.
        CasoImporte{"R7TercerDecimal", "1,23", 4, 0, '4', 10, 2, false, "1,23", 4, 0, false},
        CasoImporte{"R7EnteraLlena", "1234,5", 2, 0, '9', 4, 2, false, "1234,5", 2, 0, false},
        CasoImporte{"R7DecimalConSitio", "1,2", 3, 0, '4', 10, 2, false, "1,2", 3, '4', false},
        CasoImporte{"R7EnteraConSitio", "12,5", 1, 0, '4', 10, 2, false, "12,5", 1, '4', false},
        // 8. A comma that would leave too many decimals.
        CasoImporte{"R8DemasiadosDecimales", "12345", 2, 0, ',', 10, 2, false, "12345", 2, 0, false},
        CasoImporte{"R8DosDecimales", "12345", 3, 0, ',', 10, 2, false, "12345", 3, ',', false},
        // 9. A comma at the start writes "0,".
        CasoImporte{"R9CajaVacia", "", 0, 0, ',', 10, 2, false, "0,", 2, 0, false},
        CasoImporte{"R9DelanteDeDigitos", "5", 0, 0, '.', 10, 2, false, "0,5", 2, 0, false},
        CasoImporte{"R9SobreSeleccion", "12", 0, 1, ',', 10, 2, false, "0,", 2, 0, false},
        CasoImporte{"DigitoNormal", "12", 2, 0, '3', 10, 2, false, "12", 2, '3', false}),
    [](const ::testing::TestParamInfo<CasoImporte>& caso) { return std::string(caso.param.nombre); });

TEST_F(FiltrosTecladoTest, TypeAheadChoosesTheFirstEntryAndSwallowsTheKey)
{
    // The order counts: "Cliente" comes before "Cuenta", so a lone 'c' must choose index 1.
    const QStringList lista{"Importe", "Cliente", "Cuenta", "Ñandú"};
    Globals::EstadoCombo combo;
    // The match ignores case. One letter counts as typed and the other six, "liente", are
    // selected, so the next key replaces them.
    int key = 'c';
    Globals::AutoCompletarCombo(lista, combo, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(combo.indice, 1);
    EXPECT_EQ(combo.texto, "Cliente");
    EXPECT_EQ(combo.inicio, 1);
    EXPECT_EQ(combo.longitud, 6);

    key = 'x';
    Globals::AutoCompletarCombo(lista, combo, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(combo.texto, "Cliente") << "a key that matches nothing adds nothing";
    EXPECT_EQ(combo.indice, 1);

    // Follows on from the state 'c' left: the selected tail gives way to 'u', and "Cu" no longer
    // fits "Cliente" but fits "Cuenta".
    key = 'u';
    Globals::AutoCompletarCombo(lista, combo, key);
    EXPECT_EQ(combo.texto, "Cuenta");

    // A new state, because the first one still holds typed letters that would come before the next
    // key.
    Globals::EstadoCombo vacio;
    key = 241; // ñ
    Globals::AutoCompletarCombo(lista, vacio, key);
    EXPECT_EQ(vacio.indice, 3);

    key = 13; // outside 32-127 passes untouched
    Globals::AutoCompletarCombo(lista, vacio, key);
    EXPECT_EQ(key, 13);
}

TEST_F(FiltrosTecladoTest, GlueFiltersWhatIsTypedIntoBoxes)
{
    QLineEdit importe;
    FiltroTeclado::importe(&importe, 10, 2);
    // Traced key by key: '1' and '2' pass, 'a' is dropped, '.' becomes ',', '3' and '4' fill the
    // two decimals and '5' is refused.
    QTest::keyClicks(&importe, QStringLiteral("12a.345"));
    EXPECT_EQ(importe.text(), "12,34");
    // Position 3 in "12,34" is just after the comma.
    importe.setCursorPosition(3);
    QTest::keyClick(&importe, Qt::Key_Backspace);
    EXPECT_EQ(importe.text(), "12") << "Backspace after the separator takes the decimals";

    QLineEdit digitos;
    FiltroTeclado::importe(&digitos, 4, 0);
    // No decimals, so '.' and ',' are dropped; "1234" then fills the four places and '5' and '6'
    // are refused.
    QTest::keyClicks(&digitos, QStringLiteral("12.,3456"));
    EXPECT_EQ(digitos.text(), "1234");

    QLineEdit numerico;
    FiltroTeclado::numerico(&numerico);
    QTest::keyClicks(&numerico, QStringLiteral("-1,2.3x"));
    EXPECT_EQ(numerico.text(), "123");

    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"Importe", "Cliente"});
    // Adding items to an empty combo selects the first one, so the index and the text are cleared
    // to let the typed letter start from nothing.
    combo.setCurrentIndex(-1);
    combo.lineEdit()->clear();
    FiltroTeclado::autocompletar(&combo);
    QTest::keyClick(combo.lineEdit(), Qt::Key_C);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.lineEdit()->selectedText(), "liente");
}

} // namespace
