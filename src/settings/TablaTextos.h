#pragma once

#include <QString>
#include <QtGlobal>

// The numbered table of the program's user texts (TablaTextos), compiled into
// the core library from src/resources/TablaTextos.txt. A text's number is the
// language digit followed by its four-digit code: "1" & "0751" = 10751.

/// Text `number` of the table; a number the table lacks raises a Failure
/// (ErrNum::ResourceNotFound).
QString LoadResString(qint32 number);

/// The text number of a four-digit code for the run's language: the text of
/// `gintIdioma` joined in front of `codigo`, read as a 32-bit integer.
/// A code that does not make a number raises a Failure (ErrNum::TypeMismatch).
qint32 NumeroTexto(const QString& codigo);

/// LoadResString(NumeroTexto(codigo)).
QString LoadResCodigo(const QString& codigo);

/// Whether the table holds text `number`.
bool ExisteTexto(qint32 number);
