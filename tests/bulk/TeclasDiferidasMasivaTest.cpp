// Bulk capture played at once and late (TeclasDiferidas.h): the rows stored,
// the boxes and the grid the same.

#include "AltasMasivasFixture.h"

#include "../entry/TeclasDiferidas.h"

namespace {

using namespace TeclasDiferidas;

class TeclasDiferidasMasiva : public Jugada<AltasMasivasFixture> {
protected:
    void SetUp() override
    {
        AltasMasivasFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
        guardarTablas();
    }
    QWidget* ventana() const override { return w.get(); }
    void abrirVentana() override
    {
        abrir(principal());
        w->activateWindow();
    }
    void cerrarVentana() override { w.reset(); }
    QStringList pantalla() const override
    {
        QStringList lineas;
        for (int fila = 1; fila <= grid()->MaxRows(); ++fila) {
            QStringList celdas;
            for (int col = AltaMasiva::ColEstado; col <= AltaMasiva::ColNombre; ++col)
                celdas << grid()->GetText(col, fila);
            lineas << QStringLiteral("row %1: ").arg(fila) + celdas.join(QLatin1Char('|'));
        }
        lineas << QStringLiteral("active: %1,%2").arg(grid()->ActiveCol()).arg(grid()->ActiveRow());
        if (const QLineEdit* e = editor())
            lineas << QStringLiteral("editing: ") + e->text();
        return lineas;
    }
    /// The amount and the account of the first rows.
    int clicables() const override { return 4; }
    /// Rows are stored as he goes: Esc leaves at once.
    bool preguntaAlSalir() const override { return false; }
    void hacerClic(int i) override
    {
        const int col = i % 2 == 0 ? AltaMasiva::ColImporte : AltaMasiva::ColCuenta;
        const int fila = 1 + i / 2;
        if (!w || fila > grid()->MaxRows())
            return;
        QWidget* celdas = grid()->viewport();
        EntradaX::clic(celdas, grid()->visualRect(grid()->model()->index(fila - 1, col - 1)).center());
    }
    Coleccion lectura(int tipo, int numero) override
    {
        const QString num = QStringLiteral("%1").arg(780 + numero, 7, 10, QLatin1Char('0'));
        escaneosLectura(rutaImagenes, num, 120, qRgb(200, 200, 200), qRgb(200, 200, 200));
        return tipo == 1 ? sinCuenta(lecturaCLI004(num)) : lecturaCLI004(num);
    }
    QStringList tablas() const override
    {
        return {QStringLiteral("Talones"), QStringLiteral("Multireferencia"), QStringLiteral("Imagenes_Talones"),
                QStringLiteral("Remesas")};
    }
};

// Random rounds (ZVI_TECLAS_SEMILLA, ZVI_TECLAS_RONDAS).
TEST_F(TeclasDiferidasMasiva, OneSequencePlayedAtOnceAndLateGivesTheSameOutcome)
{
    rondasAlAzar();
}

// Sequences the random rounds found, shrunk to what tells the runs apart.
TEST_F(TeclasDiferidasMasiva, FoundSequencesGiveTheSameOutcomeAtOnceAndLate)
{
    const struct {
        const char* que;
        Ronda ronda;
    } casos[] = {
        {"a read without an account, Tab showing a reader's box with 1 and 2 typed as it shows, Tab",
         {{{Accion::Lectura, 1, 170}, {Accion::ErrorLectora, 2, 140}, {Accion::Tab, 0, 190}, {Accion::Tab, 0, 60}},
          190}},
        {"a read without an account, 7, a click on the first row's account raising a box as it goes down",
         {{{Accion::Lectura, 1, 112}, {Accion::Digito, 7, 196}, {Accion::Clic, 1, 68}}, 130, 14, true, 3137822724}},
        {"a read with a digit as it fills, a click on row 1's amount, a reader's box, the window manager's close",
         {{{Accion::Lectura, 4, 235}, {Accion::Clic, 0, 139}, {Accion::ErrorLectora, 0, 925}, {Accion::Cierre, 0, 122}},
          242, 5, true, 1559204503}},
        {"a read without an account, Tab, Tab, 0, Tab, 7",
         {{{Accion::Lectura, 1, 75}, {Accion::Tab, 0, 921}, {Accion::Tab, 0, 222}, {Accion::Digito, 0, 36},
           {Accion::Tab, 0, 155}, {Accion::Digito, 7, 165}},
          234, 10, true, 1559204417}},
        {"a click on row 2's amount, a reader's box with 1, a read with a digit as it fills, 2, 9",
         {{{Accion::Clic, 2, 55}, {Accion::ErrorLectora, 1, 136}, {Accion::Lectura, 5, 56}, {Accion::Digito, 2, 198},
           {Accion::Digito, 9, 178}},
          232, 5, true, 4128784447}},
        {"a reader's box, a read without an account, Return, 4",
         {{{Accion::ErrorLectora, 0, 249}, {Accion::Lectura, 1, 116}, {Accion::Retorno, 0, 201}, {Accion::Digito, 4, 183}},
          191, 4, false, 4128784481}},
        // The second box shows its moment after his answer to the first, not
        // its step's time after the step.
        {"1, a reader's box, another with 1 and 2 typed as it shows, Return",
         {{{Accion::Digito, 1, 641}, {Accion::ErrorLectora, 0, 83}, {Accion::ErrorLectora, 2, 113},
           {Accion::Retorno, 0, 1105}},
          210, 3, true, 4128784683}},
        // The read behind the box waits for his moment: the 1 that ends it
        // fills it, late as late as its copy, before his Tab in both runs.
        {"a read without an account, another with a digit as it fills, 1, Tab",
         {{{Accion::Lectura, 1, 210}, {Accion::Lectura, 5, 127, 0, 19}, {Accion::Digito, 1, 220},
           {Accion::Tab, 0, 154}},
          264, 1, false, 4186792754, true}},
        // His moment after the box he answered with Return starts as his
        // Return went down, and the reader's box after it takes the same
        // place among his steps however late its copy came.
        {"a read without an account answered with Return, a reader's box with 1 and 2 typed as it shows, a read with a digit as it fills, 4",
         {{{Accion::Lectura, 1, 37}, {Accion::ErrorLectora, 2, 220}, {Accion::Lectura, 4, 101, 0, 98},
           {Accion::Digito, 4, 162}},
          257, 16, true, 3706062562, true}},
        // The digit typed as the read fills goes its time after the fill,
        // under the box the read raises, whatever he answers it with and
        // however late that answer's copy comes: typed before he can have
        // seen the read, it acts where he was once the box is gone, before
        // what he does after it.
        {"a read without an account answered with Return, a digit as it fills, a click on row 2's amount",
         {{{Accion::Lectura, 4, 173, 0, 51}, {Accion::Clic, 2, 204}}, 253, 3, true, 2262316750, true}},
        {"a read without an account answered with Return, a digit as it fills, 4",
         {{{Accion::Lectura, 4, 201, 0, 64}, {Accion::Digito, 4, 124}}, 115, 2, true, 1707663742, true}},
        // His hand goes on after he closes his window until he can have
        // seen it go: at once X gives his 2 to the window under it, late
        // to his window, its copy coming once it is gone. Typed for the
        // window he closed, it is named in both runs.
        {"4, the window manager's close, 2 typed 107 ms later",
         {{{Accion::Digito, 4, 986}, {Accion::Cierre, 0, 49}, {Accion::Digito, 2, 107}}, 239, 5, false, 3706062545,
          true}},
        // The box naming his 9 shows at once as his window goes; his 1,
        // typed before he can have seen either, is X's for that box at
        // once and his window's late: named in both runs, as the 9.
        {"4, the window manager's close, 9 and 1 typed as his window goes",
         {{{Accion::Digito, 4, 986}, {Accion::Cierre, 0, 173}, {Accion::Digito, 9, 22}, {Accion::Digito, 1, 46}},
          110, 15, false, 2886116482, true}},
        // At once each key typed for the window he closed, in the moment
        // after it went, is taken as it comes; late their copies come
        // together once it is gone: one box names them in both runs.
        {"5, 1, the window manager's close, 5 and 1 typed as his window goes",
         {{{Accion::Digito, 5, 1096}, {Accion::Digito, 1, 40}, {Accion::Cierre, 0, 62}, {Accion::Digito, 5, 115},
           {Accion::Digito, 1, 67}},
          265, 10, false, 2886116706, true}},
        // The close waits for his last key's copy, and late his window goes
        // that much later: his moment after it starts at his close all the
        // same. The 3 typed in it is named in both runs; the 1 typed after
        // it is the main window's in both.
        {"8, the window manager's close, 3 typed 138 ms later and 1 84 ms after it",
         {{{Accion::Digito, 8, 240}, {Accion::Cierre, 0, 105}, {Accion::Digito, 3, 138}, {Accion::Digito, 1, 84}},
          171, 1, false, 6400029, true}},
        {"Tab, the window manager's close, 7 typed 132 ms later and 3 134 ms after it",
         {{{Accion::Tab, 0, 99}, {Accion::Cierre, 0, 51}, {Accion::Digito, 7, 132}, {Accion::Digito, 3, 134}},
          100, 20, true, 6400039, true}},
        // His click 112 ms after his close comes before he can have seen
        // his window go: at once on the window under it, late on his window
        // still waiting for the Tab's copy to close. His hand goes on in
        // both runs, and the 8 typed after it is named in both.
        {"Tab, the window manager's close, a click on row 1's amount 112 ms later, 8",
         {{{Accion::Tab, 0, 106}, {Accion::Cierre, 0, 20}, {Accion::Clic, 0, 112}, {Accion::Digito, 8, 20}},
          266, 18, false, 1800094, true}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string d = diferencia(c.ronda);
        EXPECT_TRUE(d.empty()) << d;
    }
}

} // namespace
