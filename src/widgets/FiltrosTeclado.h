#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

// Key filters of the program's boxes and grids. Each works on a key code
// passed by reference (0 swallows the key) and on the box's text and
// selection; the QLineEdit/QComboBox forms are thin glue over the pure ones.

namespace Globals {

/// Text, selection start (0-based) and selection length of a text box.
struct EstadoCaja {
    QString texto;
    int inicio = 0;
    int longitud = 0;
};

/// Digits, Enter (13) and Backspace (8) pass; any other key becomes 0.
void KeyPressNumerico(int& key);
int intKeyPressNumerico(int key);

/// Decimal filter of a grid cell: "." and "," become the decimal separator;
/// digits, one separator, Enter and Backspace pass.
void KeyPressDecimal(int& key, const QString& texto);

/// Amount and digit-field filter with `enteros` integer and `decimales`
/// decimal digits at most; `seleccion` is the caller's Delete-key flag.
/// May change the box's text and selection; returns what the callers use
/// to swallow the Delete key.
bool blnKeyPressImporte(EstadoCaja& caja, int& key, int enteros, int decimales, bool seleccion);
/// The same on a line edit: its text and cursor are updated when the filter
/// changed them.
bool blnKeyPressImporte(QLineEdit* caja, int& key, int enteros, int decimales, bool seleccion);

/// What type-ahead leaves in a combo: the chosen entry (-1: none) and the
/// text with its selection.
struct EstadoCombo {
    int indice = -1;
    QString texto;
    int inicio = 0;
    int longitud = 0;
};
/// Type-ahead over `lista`: the typed text (the text up to the selection, or
/// all of it, plus the key) chooses the first entry that begins with it,
/// without regard to case; the key is swallowed. Keys outside 32-127 other
/// than ñ and Ñ pass untouched.
void AutoCompletarCombo(const QStringList& lista, EstadoCombo& combo, int& key);
void AutoCompletarCombo(QComboBox* combo, int& key);

} // namespace Globals
