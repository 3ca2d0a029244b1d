/*
 * Translates between Qt key events and the numeric codes the windows' key handlers use. Key-down
 * codes name the physical key and character codes name what it types, so one event can give two
 * different numbers: "a" is 65 in codigoTecla and 97 in codigoCaracter. Zero means no code in
 * both, and teclaQt goes back from a character code to a Qt key.
 */
#include "CodigosTecla.h"

#include "CodePage.h"

#include <QKeyEvent>

namespace CodigosTecla {

int codigoTecla(const QKeyEvent* e)
{
    const int k = e->key();
    // Qt gives keypad and main-row digits the same key value, so the modifier must be tested
    // first: keypad 5 gives 101, main-row 5 gives 53. Keypad keys not listed here, such as Enter,
    // go on to the tables below.
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Slash:
            return 111;
        default:
            break;
        }
    }
    // Qt's values for digits and letters are already the ASCII codes, capitals whatever the Shift
    // state.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    // F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own.
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    case Qt::Key_Minus:
        return 189;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Period:
        return 190;
    default:
        return 0;
    }
}

int codigoCaracter(const QKeyEvent* e)
{
    // These come before the modifier and printable tests, which would reject them: Ctrl+Enter
    // still gives 13.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Escape:
        return vbKeyEscape;
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return 0;
    const QString t = e->text();
    if (t.size() != 1 || !t.at(0).isPrint())
        return 0;
    const QByteArray ansi = CodePage::aWindows1252(t);
    // Going through quint8 keeps codes above 127 positive: "é" is 233, not -23.
    return ansi.size() == 1 ? int(quint8(ansi.at(0))) : 0;
}

int estadoMayusculas(Qt::KeyboardModifiers m)
{
    // The bits add up, so Ctrl+Shift gives 3.
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

Qt::Key teclaQt(int caracter)
{
    switch (caracter) {
    case vbKeyReturn:
        return Qt::Key_Return;
    case vbKeyBack:
        return Qt::Key_Backspace;
    case vbKeyEscape:
        return Qt::Key_Escape;
    default:
        break;
    }
    // Qt names letter keys by their capital, so 97 and 65 both give Key_A and the case is lost.
    const QString t = CodePage::deWindows1252(QByteArray(1, char(caracter)));
    return t.isEmpty() ? Qt::Key_unknown : Qt::Key(t.at(0).toUpper().unicode());
}

} // namespace CodigosTecla
