#include "EntradaFixture.h"

#include "TeclasDiferidas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>

// The cheque-entry window played at once and late (TeclasDiferidas.h).
namespace {

using namespace TeclasDiferidas;

class TeclasDiferidasAlAzar : public Jugada<EntradaFixture> {
protected:
    void SetUp() override
    {
        EntradaFixture::SetUp();
#ifndef ZVI_XCB
        GTEST_SKIP() << "no xcb headers";
#endif
        guardarTablas();
    }
    QWidget* ventana() const override { return w.get(); }
    void abrirVentana() override { abrir(kOEN, 0, principal()); }
    void cerrarVentana() override { w.reset(); }
    QStringList pantalla() const override
    {
        QStringList lineas;
        const QMap<QString, QString> textos = textosDeLasCajas();
        for (auto t = textos.cbegin(); t != textos.cend(); ++t)
            lineas << t.key() + QLatin1Char('=') + t.value();
        lineas << QStringLiteral("focus: ") + (foco() ? foco()->objectName() : QStringLiteral("(none)"));
        return lineas;
    }
    static constexpr const char* kClicables[] = {"txtNumImporte", "txtNumDoc", "txtOficina", "txtNumCuenta",
                                                  "txtChkDocumento", "txtNumFactura"};
    int clicables() const override { return int(std::size(kClicables)); }
    bool vencimientoPorDefecto() const override { return true; }
    void hacerClic(int i) override
    {
        auto* destino = w && i >= 0 && i < clicables() ? w->findChild<QWidget*>(QLatin1String(kClicables[i])) : nullptr;
        if (destino && destino->isVisible() && destino->isEnabled())
            EntradaX::clic(destino);
    }
    Coleccion lectura(int tipo, int numero) override
    {
        const QString num = QStringLiteral("%1").arg(780 + numero, 7, 10, QLatin1Char('0'));
        switch (tipo) {
        case 0:
            return lecturaDeCuenta(num, QStringLiteral("40.000,00"), QStringLiteral("4200"),
                                   QStringLiteral("25/03/2026"));
        case 1:
            return lecturaDeCuenta(num);
        default:
            return lecturaDeCuenta(num, QStringLiteral("321,00"), QStringLiteral("4200"),
                                   QStringLiteral("14/03/2027"),
                                   cuenta(QStringLiteral("20389999"), QStringLiteral("6000123456")));
        }
    }
    QStringList tablas() const override
    {
        return {QStringLiteral("Talones"), QStringLiteral("Multireferencia"), QStringLiteral("Imagenes_Talones"),
                QStringLiteral("Remesas"), QStringLiteral("Clientes"), QStringLiteral("Cuentas_Cliente")};
    }
};

// Random rounds (ZVI_TECLAS_SEMILLA, ZVI_TECLAS_RONDAS).
TEST_F(TeclasDiferidasAlAzar, OneSequencePlayedAtOnceAndLateGivesTheSameOutcome)
{
    rondasAlAzar();
}

// Sequences the random rounds found, shrunk to what tells the runs apart.
TEST_F(TeclasDiferidasAlAzar, FoundSequencesGiveTheSameOutcomeAtOnceAndLate)
{
    const struct {
        const char* que;
        Ronda ronda;
    } casos[] = {
        {"48, Alt+A (the box of an invalid account), a click into the invoice number 30 ms later, 8",
         {{{Accion::Digito, 4, 25}, {Accion::Digito, 8, 75}, {Accion::Aceptar, 0, 150}, {Accion::Clic, 5, 30},
           {Accion::Digito, 8, 250}},
          90}},
        {"5, a reader's box with 1 and 2 typed as it shows, 5 filling the entity, Tab and 2",
         {{{Accion::Digito, 5, 200}, {Accion::ErrorLectora, 2, 200}, {Accion::Digito, 5, 100},
           {Accion::Tab, 0, 1000}, {Accion::Digito, 2, 150}},
          170}},
        {"12, Alt+A (the box of an invalid account), 3 typed once the button's press showed",
         {{{Accion::Digito, 1, 200}, {Accion::Digito, 2, 200}, {Accion::Aceptar, 0, 1000}, {Accion::Digito, 3, 140}},
          160}},
        {"Tab, Tab, 2 in the check digits, a reader's box with 1 and 2 typed as it shows",
         {{{Accion::Tab, 0, 120}, {Accion::Tab, 0, 200}, {Accion::Digito, 2, 900}, {Accion::ErrorLectora, 2, 50}},
          250}},
        {"89, a reader's box with 1, one with 2 and 3 typed as they show, another, and 6 as it shows",
         {{{Accion::Digito, 8, 170}, {Accion::Digito, 9, 600}, {Accion::ErrorLectora, 1, 170},
           {Accion::ErrorLectora, 2, 230}, {Accion::ErrorLectora, 0, 1340}, {Accion::Digito, 6, 965}},
          115}},
        {"a reader's box with 1 typed as it shows, Tab", {{{Accion::ErrorLectora, 1, 250}, {Accion::Tab, 0, 22}}, 211}},
        // A reader's box waiting for his moment shows once the key that ends it came.
        {"two reader's boxes, the second shown by the 2 that ends his moment, 1 typed as it shows, 4",
         {{{Accion::ErrorLectora, 0, 1261}, {Accion::ErrorLectora, 1, 166}, {Accion::Digito, 2, 126},
           {Accion::Digito, 4, 55}},
          189, 0, true}},
        {"two reader's boxes, the second shown by the 8 that ends his moment, 1 and 2 typed as it shows, 7",
         {{{Accion::ErrorLectora, 0, 109}, {Accion::ErrorLectora, 2, 156}, {Accion::Digito, 8, 63},
           {Accion::Digito, 7, 213}},
          163, 9, false, 612179820}},
        {"Return, Alt+A, a reader's box with 1 typed as it shows, 4, 0",
         {{{Accion::Retorno, 0, 194}, {Accion::Aceptar, 0, 104}, {Accion::ErrorLectora, 1, 217},
           {Accion::Digito, 4, 133}, {Accion::Digito, 0, 224}},
          49, 6, false, 2305832192}},
        {"6, Alt+A, a reader's box, 7, the window manager's close",
         {{{Accion::Digito, 6, 229}, {Accion::Aceptar, 0, 118}, {Accion::ErrorLectora, 0, 126},
           {Accion::Digito, 7, 56}, {Accion::Cierre, 0, 48}},
          76, 17, false, 676859358}},
        {"33, the keyboard away and back while their copies are on their way",
         {{{Accion::Digito, 3, 76}, {Accion::Digito, 3, 80}, {Accion::FueraYVuelta, 0, 222}}, 240, 16, false, 20261233}},
        {"a read without a due date for a customer's account, a digit as it fills, another",
         {{{Accion::Lectura, 4, 200}, {Accion::Digito, 5, 300}}, 150}},
        // A busy machine: Qt's timers run ahead of the clock in the late run.
        {"two reads, Esc, Sí: the read that waited is refused once his moment after the box is over, busy",
         {{{Accion::Lectura, 0, 212}, {Accion::Lectura, 2, 21}, {Accion::Esc, 0, 51, 12}}, 250, 0, true}},
        {"12, Alt+A, busy while Aceptar shows its press, 3",
         {{{Accion::Digito, 1, 200}, {Accion::Digito, 2, 150}, {Accion::Aceptar, 0, 200, 30}, {Accion::Digito, 3, 50}},
          30}},
        {"Return, a read 150 ms later, another read",
         {{{Accion::Retorno, 0, 250}, {Accion::Lectura, 0, 150}, {Accion::Lectura, 1, 220}}, 200}},
        {"a read, Alt+A, a read 54 ms later, another read",
         {{{Accion::Lectura, 2, 990}, {Accion::Aceptar, 0, 159}, {Accion::Lectura, 0, 54}, {Accion::Lectura, 2, 179}},
          104, 7, false, 676859459}},
        {"a click into the document number, 0, Tab, a reader's box with 1 typed as it shows",
         {{{Accion::Clic, 1, 212}, {Accion::Digito, 0, 113}, {Accion::Tab, 0, 1010}, {Accion::ErrorLectora, 1, 70}},
          167, 14, false, 612179880}},
        {"Alt+A, 3, 7, 9, Alt+A, Alt+A, 7",
         {{{Accion::Aceptar, 0, 120}, {Accion::Digito, 3, 122}, {Accion::Digito, 7, 833}, {Accion::Digito, 9, 189},
           {Accion::Aceptar, 0, 70}, {Accion::Aceptar, 0, 1015}, {Accion::Digito, 7, 44}},
          264, 11, false, 676859544}},
        {"a read with a digit as it fills, a click into the account number, Esc",
         {{{Accion::Lectura, 4, 651}, {Accion::Clic, 3, 152}, {Accion::Esc, 0, 241}}, 240, 15, false, 2305832325}},
        {"a reader's box with 1 and 2 typed as it shows, Esc, another with 3, 6",
         {{{Accion::ErrorLectora, 2, 99}, {Accion::Esc, 0, 95}, {Accion::ErrorLectora, 1, 248}, {Accion::Digito, 6, 653}},
          67, 16, false, 612180115}},
        {"5, Alt+A, another as its button shows its press, a third as the second one's shows, its copy behind that box",
         {{{Accion::Digito, 5, 175}, {Accion::Aceptar, 0, 35}, {Accion::Aceptar, 0, 65}, {Accion::Aceptar, 0, 690}},
          240}},
        {"Return, Return, 06, Alt+A, a reader's box as Aceptar shows its press with 1 and 2 typed as it shows, Tab, Return",
         {{{Accion::Retorno, 0, 908}, {Accion::Retorno, 0, 1442}, {Accion::Digito, 0, 21}, {Accion::Digito, 6, 181},
           {Accion::Aceptar, 0, 117}, {Accion::ErrorLectora, 2, 65}, {Accion::Tab, 0, 118}, {Accion::Retorno, 0, 54}},
          274, 5, true, 2122}},
        {"9, a click into the invoice number, Alt+A, Alt+A 60 ms later, the window manager's close",
         {{{Accion::Digito, 9, 967}, {Accion::Clic, 5, 209}, {Accion::Aceptar, 0, 1384}, {Accion::Aceptar, 0, 60},
           {Accion::Cierre, 0, 193}},
          93, 7, false, 1131}},
        // A box with no window of its own, raised while the keyboard is
        // between windows: what he types in its moment waits for it.
        {"a read with a digit typed 75 ms after it fills, Esc, No",
         {{{Accion::Lectura, 5, 55, 0, 75}, {Accion::Esc, 0, 814}}, 190, 4, false, 861899005, true}},
        // The refusal of the read it replaces shows as it fills: the digit
        // typed before the box takes the keyboard reaches the window under
        // it, and acts once it is answered.
        {"a read, another replacing it with a digit typed 25 ms after it fills, 7",
         {{{Accion::Lectura, 0, 200}, {Accion::Lectura, 3, 1000, 0, 25}, {Accion::Digito, 7, 1200}}, 150}},
        {"a read, another replacing it with a digit typed 60 ms after it fills, 7, late copies",
         {{{Accion::Lectura, 0, 200}, {Accion::Lectura, 5, 1000, 0, 60}, {Accion::Digito, 7, 1200}}, 280}},
        {"6, Alt+A, Esc 39 ms later, 3, Esc",
         {{{Accion::Digito, 6, 194}, {Accion::Aceptar, 0, 94}, {Accion::Esc, 0, 39}, {Accion::Digito, 3, 108},
           {Accion::Esc, 0, 167}},
          92, 19, false, 3038203880, true}},
        // Typed after his close, as its question shows: answered Sí, named.
        {"a reader's box with 1 and 2 typed as it shows, 6, Tab, the window manager's close, 0, 5, 0",
         {{{Accion::ErrorLectora, 2, 220}, {Accion::Digito, 6, 887}, {Accion::Tab, 0, 107}, {Accion::Cierre, 0, 78},
           {Accion::Digito, 0, 62}, {Accion::Digito, 5, 65}, {Accion::Digito, 0, 26}},
          144, 2, true, 936619910, true}},
        // The keys of a box gone and of the question's moment, in order.
        {"1, a reader's box answered with Return, 1, Esc, 8, No, 5 as he answers",
         {{{Accion::Digito, 1, 172}, {Accion::ErrorConRetorno, 0, 147}, {Accion::Digito, 1, 44},
           {Accion::Esc, 0, 22, 0, 50, true}, {Accion::Digito, 8, 26}, {Accion::Digito, 5, 212}},
          148, 12, false, 5019, true}},
        // Late, the read his Return lets in fills as its copy comes, so his
        // Tab and the digit he types as it fills both come in its moment,
        // the Tab first: the digit acts where the Tab took him, as at once.
        {"a read, another with a digit as it fills, Alt+A, the keyboard away and back, Tab, 5, a read with a digit as "
         "it fills, Return, Tab",
         {{{Accion::Lectura, 0, 176}, {Accion::Lectura, 3, 223}, {Accion::Aceptar, 0, 1485},
           {Accion::FueraYVuelta, 0, 53}, {Accion::Tab, 0, 80}, {Accion::Digito, 5, 161}, {Accion::Lectura, 4, 131},
           {Accion::Retorno, 0, 93}, {Accion::Tab, 0, 220}},
          205, 7, false, 1182}},
        // The 9 he types right after his Return answered the question Sí
        // was typed for his window, gone: it is named, whether X gave it to
        // the question or, once that went, to the window under it.
        {"Return, Esc, 9 typed 24 ms after his Return answers Sí",
         {{{Accion::Retorno, 0, 1199}, {Accion::Esc, 0, 113}, {Accion::Digito, 9, 24}}, 238, 5, true, 861898930, true}},
        // The Tab typed before the question his Esc raised shows, held behind
        // two boxes, reaches no other window once Sí closes his.
        {"a read without a due date with a digit as it fills, Alt+A, Esc 42 ms later, Tab, Sí",
         {{{Accion::Lectura, 4, 325, 0, 123}, {Accion::Aceptar, 0, 77}, {Accion::Esc, 0, 42}, {Accion::Tab, 0, 94}},
          90, 14, true, 7000036, true}},
        // Late, his Alt+A and Esc reach the box naming the digit of the
        // read's moment, answered with Return before its copy came: once it
        // is gone, Aceptar's click and its box come before his Esc's
        // question, as at once.
        {"a read without a due date with a digit as it fills, Alt+A, Esc 23 ms later, Sí",
         {{{Accion::Lectura, 4, 177, 0, 185}, {Accion::Aceptar, 0, 129}, {Accion::Esc, 0, 23}}, 254, 18, true, 8000038, true}},
        // Late, the keyboard leaves and comes back as he answers the box of
        // Aceptar's click, read once his Esc's question is up: his click on
        // Sí closes the window, as at once, whatever Esc's release waits for.
        {"a read without a due date with a digit as it fills, Alt+A, Esc 60 ms later, the keyboard away and back, Sí",
         {{{Accion::Lectura, 4, 449, 0, 145}, {Accion::Aceptar, 0, 53}, {Accion::Esc, 0, 60}, {Accion::FueraYVuelta, 0, 90}},
          257, 8, true, 7000034, true}},
        // A digit typed under the question to leave is named once Sí closes
        // his window, whenever its copy comes.
        {"a read without a due date with a digit as it fills, Esc, 2, Sí",
         {{{Accion::Lectura, 4, 552, 0, 90}, {Accion::Esc, 0, 212}, {Accion::Digito, 2, 150}}, 213, 7, true, 8000028, true}},
        // His second Alt+A reaches the question his Esc raised in its moment:
        // answered No, it presses Aceptar.
        {"3, Alt+A, Esc 65 ms later, Alt+A as the question to leave shows",
         {{{Accion::Digito, 3, 229}, {Accion::Aceptar, 0, 179}, {Accion::Esc, 0, 65}, {Accion::Aceptar, 0, 107}},
          84, 10, false, 339486654, true}},
        // His Return reaches the question his Esc raised in its moment:
        // answered Sí, it reaches no other window.
        {"5, Alt+A, Esc 46 ms later, Return as the question to leave shows, Sí",
         {{{Accion::Digito, 5, 882}, {Accion::Aceptar, 0, 999}, {Accion::Esc, 0, 46}, {Accion::Retorno, 0, 66}},
          17, 18, true, 17227600, true}},
        // His Esc in the entity is let go under the question it raises; the
        // release of his last Esc, pressed in the office, reaches the full
        // entity the box of the invalid account put him back in: it lets go
        // no press of the entity's, which does not move on.
        {"9, Alt+A, Esc, 2, 9, 8, Esc, 5 filling the entity, Alt+A, Esc, No",
         {{{Accion::Digito, 9, 273}, {Accion::Aceptar, 0, 114}, {Accion::Esc, 0, 47}, {Accion::Digito, 2, 72},
           {Accion::Digito, 9, 1681}, {Accion::Digito, 8, 21}, {Accion::Esc, 0, 33, 0, 50, true},
           {Accion::Digito, 5, 22}, {Accion::Aceptar, 0, 208}, {Accion::Esc, 0, 72}},
          80, 20, false, 4054107113, true}},
        // Late, his 6 and 9 are both held under the question to leave, the 9
        // given to the question in its moment while the 6's copy was on its
        // way still: answered No, the 6 lands in the amount and moves him on,
        // and the 9 follows it into the number, as at once.
        {"a click into the amount, 7, the window manager's close, No, 6, 9",
         {{{Accion::Clic, 0, 220}, {Accion::Digito, 7, 60}, {Accion::Cierre, 0, 105}, {Accion::Digito, 6, 93},
           {Accion::Digito, 9, 139}},
          199, 18, false, 1695352702, true}},
        // The 7 that fills the entity takes him on to the office, and the box
        // of the invalid account puts him back in the entity: once he has
        // answered it, the entity is where he types, and the 1 and 2 typed
        // as the reader's box shows both land there, whichever run.
        {"497, Alt+A, 7, a reader's box with 1 and 2 typed as it shows",
         {{{Accion::Digito, 4, 146}, {Accion::Digito, 9, 16}, {Accion::Digito, 7, 32}, {Accion::Aceptar, 0, 87},
           {Accion::Digito, 7, 66}, {Accion::ErrorLectora, 2, 217}},
          103, 12, false, 1695352662, true}},
        // Late, he answers the box of Aceptar's click with Return and X gives
        // his next Return to that box too, before his answer's copy came:
        // the box gone, it waits for his window behind the question his Esc
        // raises. Answered Sí, his window is gone before the main window has
        // the keyboard: the Return reaches no other window, as at once.
        {"2, Alt+A, Esc 21 ms later, Return, Sí, slow listener",
         {{{Accion::Digito, 2, 170}, {Accion::Aceptar, 0, 157}, {Accion::Esc, 0, 21}, {Accion::Retorno, 0, 97}},
          264, 0, true, 1695352716, true}},
        // The 0 typed under the question his Esc raised waits behind that
        // Esc, and at once is handed to the due date as No closes it, before
        // his window has the keyboard back: getting it back is no leaving of
        // the date, and the 1 goes on in the part the 0 began ("01").
        {"a read without a due date with a digit as it fills, Alt+A, Esc 57 ms later, No, 0, 1",
         {{{Accion::Lectura, 4, 181, 0, 50}, {Accion::Aceptar, 0, 1602}, {Accion::Esc, 0, 57}, {Accion::Digito, 0, 199},
           {Accion::Digito, 1, 32}},
          239, 5, false, 1695352755, true}},
        // His 8, typed as the refusal of the read shows over the main window
        // in the moment after Sí closed his, was typed for his window: named,
        // whether the main window has the keyboard still as its copy comes.
        {"a read without a due date with a digit as it fills, Esc, Sí, Return 32 ms later, 8",
         {{{Accion::Lectura, 4, 323, 0, 148}, {Accion::Esc, 0, 731}, {Accion::Retorno, 0, 32}, {Accion::Digito, 8, 108}},
          28, 6, true, 20261266, true}},
        // He answers the question his Esc raised Sí with Return and watches
        // it go: however late its copy closes his window, the key he types
        // once he can have seen his Return act is typed after he saw it go,
        // as at once (he stops).
        {"2, Esc, Return answering Sí, 7 208 ms later",
         {{{Accion::Digito, 2, 1257}, {Accion::Esc, 0, 170}, {Accion::Digito, 7, 208}}, 96, 8, true, 20261224, true}},
        {"8, Esc, Return answering Sí, Tab 240 ms later, 7, slow listener",
         {{{Accion::Digito, 8, 247}, {Accion::Esc, 0, 125}, {Accion::Tab, 0, 240}, {Accion::Digito, 7, 94}},
          263, 20, true, 20261249, true}},
        // Late, his Return answers the box of the missing images before its
        // copy came, and X gives his 6 to that box too: the 6, held behind
        // the question his Esc raised, reaches no other window once Sí
        // closes his, and is named, as at once.
        {"a read without a due date with a digit as it fills, Alt+A, Esc 33 ms later, 6, Sí, slow listener",
         {{{Accion::Lectura, 4, 233, 0, 29}, {Accion::Aceptar, 0, 42}, {Accion::Esc, 0, 33}, {Accion::Digito, 6, 163}},
          192, 0, true, 20261255, true}},
        // The read comes 104 ms after his Esc, under the question it raised
        // (late, once the Esc's copy came): held there, and refused and told
        // once Sí closes his window.
        {"7, Esc, a read with a digit as it fills 104 ms later, Sí",
         {{{Accion::Digito, 7, 1475}, {Accion::Esc, 0, 135}, {Accion::Lectura, 5, 104, 0, 76}},
          266, 6, true, 1695352899, true}},
        // Late, the box of Aceptar's click goes as his Return's copy comes,
        // and the question his held Esc raises shows on the program's next
        // turn: the 3 he types once he can have seen his Return act waits
        // for his answer, as at once, where the question showed with his
        // Return; Sí closes the window before it.
        {"8, Alt+A, Esc 45 ms later, Return on its box, 3, Sí, slow listener",
         {{{Accion::Digito, 8, 64}, {Accion::Aceptar, 0, 96}, {Accion::Esc, 0, 45}, {Accion::Digito, 3, 247}},
          280, 16, true, 6400049, true}},
        // The read due 92 ms after his Esc comes at its time in both runs:
        // late under the box he answered with Return, its copy on its way,
        // at once under the question that Return let his Esc raise; Sí
        // refuses it and tells. The next read, due once he answered Sí, never
        // comes: his window is gone with his Return, however late its copy.
        {"6, Alt+A, Esc 34 ms later, Return on its box, a read with a digit as it fills, Sí, another read",
         {{{Accion::Digito, 6, 661}, {Accion::Aceptar, 0, 813}, {Accion::Esc, 0, 34}, {Accion::Lectura, 5, 92, 0, 16},
           {Accion::Lectura, 4, 32, 0, 47}},
          180, 5, true, 6400026, true}},
        // The 2 and 3 typed as the reader's box shows act under it: the
        // office is full, so they fill the check digits, which move him into
        // the account number, its text selected as ever, though late the box
        // had the keyboard by then: the 5 he types once he answered it
        // replaces the account number in both runs.
        {"a read without a due date with a digit as it fills, a click into the office, a reader's box with 2 and 3 "
         "typed as it shows, 5",
         {{{Accion::Lectura, 4, 372, 0, 110}, {Accion::Clic, 2, 227}, {Accion::ErrorLectora, 2, 112},
           {Accion::Digito, 5, 51}},
          145, 20, false, 6400031, true}},
        // The question his Esc raised shows as the box he answered with
        // Return goes, as late as its copy: he sees it come as his Return
        // acts, so his second Esc, typed once he can have seen it, waits for
        // his answer, and Sí closes the window before it, as at once.
        {"7, Alt+A, Esc 26 ms later, Return on its box, Alt+A, Esc, Sí, 4",
         {{{Accion::Digito, 7, 22}, {Accion::Aceptar, 0, 71}, {Accion::Esc, 0, 26}, {Accion::Aceptar, 0, 135},
           {Accion::Esc, 0, 76}, {Accion::Digito, 4, 40}},
          65, 20, true, 900025, true}},
        // The 6 held under the question his Esc raised as the keyboard was
        // between windows, and the 2 typed right after his Return answers
        // Sí (late, X gives it to the question still): both were typed for
        // his window, gone, and one box names them, whichever run.
        {"0, Alt+A, Esc 23 ms later, 6 under the question, Return answering Sí, 2 132 ms later",
         {{{Accion::Digito, 0, 1147}, {Accion::Aceptar, 0, 35}, {Accion::Esc, 0, 23}, {Accion::Digito, 6, 79},
           {Accion::Digito, 2, 132}},
          156, 1, true, 900066, true}},
        // Late, the box he answers with Return goes as its copy comes: his
        // window gets the keyboard back only once the box's loop ended, after
        // the Tab that waited for Aceptar's click and its box, as at once.
        {"7, Alt+A, Esc, No, 9, 6, 0, 3, Alt+A, Tab as Aceptar shows its press, a reader's box with 1 and 2 typed as it "
         "shows",
         {{{Accion::Digito, 7, 106}, {Accion::Aceptar, 0, 131}, {Accion::Esc, 0, 23}, {Accion::Digito, 6, 74},
           {Accion::Digito, 9, 1772}, {Accion::Digito, 6, 27}, {Accion::Digito, 0, 19}, {Accion::Digito, 3, 3701},
           {Accion::Aceptar, 0, 874}, {Accion::Tab, 0, 68}, {Accion::ErrorLectora, 2, 220}},
          213, 20, false, 7300062, true}},
        // The code the box of Aceptar's click left selected he finds as the
        // window leaves it once that box's loop ended, however late his
        // Return's copy closed the box.
        {"a read without a due date with a digit as it fills, Alt+A, a click into the invoice number, 1, Alt+A, 6",
         {{{Accion::Lectura, 4, 524, 0, 122}, {Accion::Aceptar, 0, 162}, {Accion::Clic, 4, 3727},
           {Accion::Digito, 1, 164}, {Accion::Aceptar, 0, 161}, {Accion::Digito, 6, 140}},
          206, 7, false, 900002, true}},
        // He answers a reader's box with Return and types Esc and 8 while it
        // has the keyboard: late, the Esc closes his window once the box is
        // gone, and the 8 was typed for that window: named, as at once.
        {"a reader's box answered with Return, Esc 31 ms later, 8",
         {{{Accion::ErrorConRetorno, 0, 200}, {Accion::Esc, 0, 31, 0, 50, true}, {Accion::Digito, 8, 38}},
          250, 4, false, 7300089, true}},
        // His Alt+A and the 8 right after it, typed as the question his Esc
        // raised shows: answered No, the 8, typed before Aceptar's press had
        // shown, lands in the entity before its click, whether X gave both to
        // the question or, late, to the reader's box before it.
        {"1, a reader's box answered with Return, Esc 31 ms later, Alt+A, 8 38 ms later, No",
         {{{Accion::Digito, 1, 86}, {Accion::ErrorConRetorno, 0, 200}, {Accion::Esc, 0, 31, 0, 50, true},
           {Accion::Aceptar, 0, 108}, {Accion::Digito, 8, 38}},
          250, 4, false, 7300089, true}},
        // Aceptar's click, held under the question, raises its box just
        // over the reader's: once he answers it with Return, the window
        // manager gives the reader's box the keyboard, and the Alt+A he
        // types blind goes to it in both runs, however late its copy.
        {"8, Alt+A, Alt+A, Esc 24 ms later, Alt+A under the question, No, a reader's box and Aceptar's over it, "
         "Alt+A 141 ms after his Return",
         {{{Accion::Digito, 8, 208}, {Accion::Aceptar, 0, 138}, {Accion::Aceptar, 0, 173}, {Accion::Esc, 0, 24},
           {Accion::Aceptar, 0, 103}, {Accion::ErrorLectora, 2, 108}, {Accion::Aceptar, 0, 141}},
          247, 17, false, 1300043, true}},
        // The 1 and 2 typed as the reader's box shows were typed before the
        // box Aceptar's held click raises just after it: however late their
        // copies, they land after that box, as at once, not under it.
        {"5, Esc, Alt+A, Esc 24 ms later, Esc, No, a reader's box with 1 and 2 typed as it shows and Aceptar's "
         "over it, Alt+A",
         {{{Accion::Digito, 5, 39}, {Accion::Esc, 0, 31, 0, 50, true}, {Accion::Aceptar, 0, 173}, {Accion::Esc, 0, 24},
           {Accion::Esc, 0, 37}, {Accion::ErrorLectora, 2, 108}, {Accion::Aceptar, 0, 141}},
          247, 17, false, 1300043, true}},
        // Alt+A's release moves him from the full office into the check
        // digits; his Esc, typed before Aceptar's box shows, asks to leave
        // once it is gone, and the 1 comes as that question shows. Answered
        // No, the Esc's release reaches the full check digits and moves him
        // on before the 1 acts: the 1 lands in the account number, as in X's
        // order, whether it waited for the question or came late.
        {"a read with a digit as it fills, a click into the office, Alt+A, Esc 61 ms later, 1, No",
         {{{Accion::Lectura, 4, 572, 0, 75}, {Accion::Clic, 2, 694}, {Accion::Aceptar, 0, 755}, {Accion::Esc, 0, 61},
           {Accion::Digito, 1, 132}},
          46, 20, false, 1500077, true}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const std::string d = diferencia(c.ronda);
        EXPECT_TRUE(d.empty()) << d;
    }
}

} // namespace
