#pragma once

#include "Importe.h"

#include <QByteArray>
#include <QDate>
#include <QString>

/// One record of the send file being built: exactly 150 bytes of Windows-1252
/// text, filled field by field from position 1 on.
///
/// Every field is converted to Windows-1252 before it is measured: a
/// character the code page lacks becomes one "?", a control character (CR,
/// LF, TAB, …) a blank, so that no record is split or lengthened. A value
/// longer than its field, and an amount wider than its field, is refused
/// with failure 5 naming the field (`campo`); nothing is cut.
class LineaEnvio {
public:
    static constexpr int kLongitud = 150;

    /// A record beginning with its type and the constant "56".
    explicit LineaEnvio(const char* tipo);

    /// The value left-justified, blanks on the right.
    LineaEnvio& texto(const QString& valor, int ancho, const char* campo);
    /// The value right-justified, blanks on the left.
    LineaEnvio& derecha(const QString& valor, int ancho, const char* campo);
    /// The value right-justified, "0" on the left.
    LineaEnvio& ceros(const QString& valor, int ancho, const char* campo);
    /// Whole cents, zero-filled, no sign; a negative amount is refused.
    LineaEnvio& importe(Importe valor, int ancho, const char* campo);
    /// "ddmmyy"; six blanks for a null date when `vaciaEnBlanco`, else a null
    /// date is refused.
    LineaEnvio& fecha(const QDate& valor, const char* campo, bool vaciaEnBlanco = false);
    /// Blanks.
    LineaEnvio& blancos(int ancho);
    /// Bytes already in the file's code page (hexadecimal digits).
    LineaEnvio& crudo(const QByteArray& bytes);

    qsizetype posicion() const { return m_bytes.size(); }
    /// The record filled with blanks to 150 and closed by CR LF. More than
    /// 150 bytes is a fault of the writer and refused.
    QByteArray cerrar();

    /// The value as the file holds it: Windows-1252 with the control
    /// characters blanked.
    static QByteArray codificar(const QString& valor);
    /// Failure 5 for a field whose value does not fit.
    [[noreturn]] static void rechazar(const char* campo, const QString& valor);

private:
    void colocar(const QByteArray& valor, int ancho, char relleno, bool aLaDerecha, const char* campo,
                 const QString& original);

    QByteArray m_bytes;
};
