#pragma once

#include <QObject>

class QComboBox;
class QLineEdit;

/// Puts one of the program's key filters on a box: the filter sees each key
/// before the box and may swallow or replace it (the glue over the pure
/// filters of FiltrosTeclado.h). Owned by the box.
class FiltroTeclado : public QObject {
    Q_OBJECT
public:
    /// Digits, Enter and Backspace only.
    static FiltroTeclado* numerico(QLineEdit* caja);
    /// Amounts (enteros 10, decimales 2) and digit fields (decimales 0);
    /// the Delete key is filtered as Backspace with the selection flag.
    static FiltroTeclado* importe(QLineEdit* caja, int enteros, int decimales);
    /// Type-ahead in a combo's list.
    static FiltroTeclado* autocompletar(QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Tipo { Numerico, Importe, Autocompletar };
    FiltroTeclado(QObject* caja, Tipo tipo, int enteros = 0, int decimales = 0);

    Tipo m_tipo;
    int m_enteros;
    int m_decimales;
};
