/*
 * Decides, one key code at a time, what numeric, amount and combo boxes accept. Setting `key` to 0
 * means it was refused or its effect is already in the text. The amount and combo rules work on
 * plain state structs; their widget overloads copy the box into such a state, apply the rules and
 * write it back only if something changed.
 */
#include "FiltrosTeclado.h"

#include "TextoNumerico.h"

#include <QComboBox>
#include <QLineEdit>

namespace Globals {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kComa = ',';
constexpr int kPunto = '.';

bool esDigito(int key)
{
    return key >= '0' && key <= '9';
}

// Only the first character of the configured separator counts; an empty one falls back to the
// comma.
QChar separador()
{
    const QString s = TextoNumerico::separadorDecimal();
    return s.isEmpty() ? QLatin1Char(',') : s.at(0);
}

} // namespace

void KeyPressNumerico(int& key)
{
    if (!esDigito(key) && key != kEnter && key != kBackspace)
        key = 0;
}

int intKeyPressNumerico(int key)
{
    KeyPressNumerico(key);
    return key;
}

// Point and comma both become the separator before the checks, so either can be typed, but only
// once per text.
void KeyPressDecimal(int& key, const QString& texto)
{
    const QChar sep = separador();
    if (key == kPunto || key == kComa)
        key = sep.unicode();
    if (!esDigito(key) && key != sep.unicode() && key != kEnter && key != kBackspace) {
        key = 0;
        return;
    }
    if (key == sep.unicode() && texto.contains(sep))
        key = 0;
}

// `seleccion` marks a Delete passed in as Backspace. The result is true only in that mode, when
// the text was cut here and the key has nothing left to do.
bool blnKeyPressImporte(EstadoCaja& caja, int& key, int enteros, int decimales, bool seleccion)
{
    const QChar sep = separador();
    bool resultado = false;
    QString& t = caja.texto;
    int& s = caja.inicio;
    int& l = caja.longitud;

    if (l > 0) {
        const QString elegido = t.mid(s, l);
        if (elegido.contains(QLatin1Char(',')) || elegido.contains(sep)) {
            // The decimals behind the selection go too, or they would join the whole digits: in
            // "12,50" with "2," selected, typing 3 leaves "1" here and the box then makes it "13".
            t = t.left(s);
            l = 0;
            resultado = seleccion;
        }
    }
    // `p` counts from 1, with 0 for no separator: in "12,50" it is 3, so p - 1 is the number of
    // whole digits and a cursor at `p` stands just after the separator.
    int p = int(t.indexOf(QLatin1Char(','))) + 1;
    if (p == 0)
        p = int(t.indexOf(sep)) + 1;

    // From here to the end of the checks a comma stands for the separator, whatever the configured
    // one is.
    if (key == kPunto)
        key = kComa;
    if ((key == kComa && decimales == 0) || (!esDigito(key) && key != kBackspace && key != kComa)
        || (key == kComa && s > enteros)) {
        key = 0;
        return resultado;
    }
    if (key == kComa && p > 0) {
        key = 0;
        return resultado;
    }
    if (p > 0) {
        // With 10 whole digits and 2 decimals, the full length is 13, separator included.
        if (key != kBackspace && t.size() >= enteros + decimales + 1) {
            key = 0;
            return resultado;
        }
    } else if (key != kComa && key != kBackspace && t.size() >= enteros) {
        key = 0;
        return resultado;
    }
    if (key == kBackspace) {
        // Removing only the separator would turn "12,50" into "1250", so it takes the decimals
        // along: Backspace at cursor 3, or Delete at cursor 2, leaves "12".
        if (p > 0 && s == p && !seleccion) {
            t = t.left(p - 1);
            s = int(t.size());
            l = 0;
            key = 0;
        } else if (p > 0 && seleccion && s == p - 1) {
            t = t.left(p - 1);
            s = int(t.size());
            l = 0;
            key = 0;
            resultado = true;
        }
        return resultado;
    }
    if (p > 0) {
        // The whole part is full, so no digit goes in before the separator, even with decimals
        // still free.
        if (s <= p - 1 && p - 1 >= enteros) {
            key = 0;
            return resultado;
        }
        if (decimales > 0 && s > p - 1 && t.size() - p >= decimales) {
            key = 0;
            return resultado;
        }
    }
    // The digits right of the new separator become decimals: with 2 allowed, "12345" takes it at
    // cursor 3 ("123,45") but not at cursor 2.
    if (key == kComa && p == 0 && t.size() - (s + l) > decimales) {
        key = 0;
        return resultado;
    }
    // A leading separator gets its zero: "50" with the cursor at 0 becomes "0,50", cursor after
    // the separator.
    if (key == kComa && s == 0) {
        t = (l == 0) ? QStringLiteral("0") + sep + t : QStringLiteral("0") + sep;
        s = 2;
        l = 0;
        key = 0;
        return resultado;
    }
    if (key == kComa)
        key = sep.unicode();
    return resultado;
}

bool blnKeyPressImporte(QLineEdit* caja, int& key, int enteros, int decimales, bool seleccion)
{
    EstadoCaja estado;
    estado.texto = caja->text();
    estado.inicio = caja->hasSelectedText() ? int(caja->selectionStart()) : caja->cursorPosition();
    estado.longitud = caja->hasSelectedText() ? int(caja->selectedText().size()) : 0;
    const EstadoCaja antes = estado;
    const bool r = blnKeyPressImporte(estado, key, enteros, decimales, seleccion);
    // setText moves the cursor to the end, so cursor and selection are restored after it, and an
    // untouched box is not rewritten.
    if (estado.texto != antes.texto || estado.inicio != antes.inicio || estado.longitud != antes.longitud) {
        caja->setText(estado.texto);
        caja->setCursorPosition(estado.inicio);
        if (estado.longitud > 0)
            caja->setSelection(estado.inicio, estado.longitud);
    }
    return r;
}

void AutoCompletarCombo(const QStringList& lista, EstadoCombo& combo, int& key)
{
    // Other codes, such as Backspace and Enter, keep their value and reach the box.
    if ((key < 32 || key > 127) && key != 241 && key != 209)
        return;
    const QString tecla = key == 241 ? QStringLiteral("ñ") : key == 209 ? QStringLiteral("Ñ") : QString(QChar(key));
    // The selected tail is the last proposal, not typed text. With "Madrid" in the list, "M" shows
    // it with "adrid" selected; "a" then searches for "Ma" and leaves "drid" selected.
    const QString escrito = (combo.longitud > 0 ? combo.texto.left(combo.inicio) : combo.texto) + tecla;
    for (int i = 0; i < lista.size(); ++i) {
        if (lista.at(i).startsWith(escrito, Qt::CaseInsensitive)) {
            combo.indice = i;
            combo.texto = lista.at(i);
            combo.inicio = int(escrito.size());
            combo.longitud = int(combo.texto.size()) - combo.inicio;
            break;
        }
    }
    // Cleared without a match too, so a letter that fits no entry changes nothing.
    key = 0;
}

void AutoCompletarCombo(QComboBox* combo, int& key)
{
    QStringList lista;
    for (int i = 0; i < combo->count(); ++i)
        lista << combo->itemText(i);
    EstadoCombo estado;
    estado.indice = combo->currentIndex();
    QLineEdit* line = combo->lineEdit();
    estado.texto = line ? line->text() : combo->currentText();
    if (line && line->hasSelectedText()) {
        estado.inicio = int(line->selectionStart());
        estado.longitud = int(line->selectedText().size());
    } else {
        estado.inicio = line ? line->cursorPosition() : int(estado.texto.size());
    }
    const int antes = estado.indice;
    const QString textoAntes = estado.texto;
    AutoCompletarCombo(lista, estado, key);
    if (estado.indice != antes || estado.texto != textoAntes) {
        // The index goes first, because setting it rewrites the line edit's text; the selection
        // goes last, because setText clears it.
        combo->setCurrentIndex(estado.indice);
        if (line) {
            line->setText(estado.texto);
            line->setSelection(estado.inicio, estado.longitud);
        }
    }
}

} // namespace Globals
