#pragma once

#include <QString>

// Check digits of accounts, IBANs and documents, and the identity checks of
// the customer and company screens. All of them are stateless.
namespace Globals {

/// The two CCC check digits of a Spanish account: the first from entity and
/// office (8 characters), the second from the 10-digit account number. A
/// character that is not a digit counts as 0; missing characters count as 0.
QString strDigitosControl(const QString& strEntidadOficina, const QString& strCuenta);

/// Whether `dc` is what strDigitosControl gives for these parts, without
/// making a text (an import checks one account per document).
bool blnDigitosControlIguales(QStringView dc, QStringView strEntidadOficina, QStringView strCuenta);

/// "ES" followed by the two IBAN check digits of a 20-digit account. A
/// character that is not a digit raises failure 13.
QString strDigitosIBAN(const QString& strCuenta);

/// The mod-7 check digit of a document: the text (code followed by number)
/// read as a number, remainder by 7. A text that is not a number raises
/// failure 13.
QString strDigitoControlDocumento(const QString& strDocumento);

/// Whether `digito` is what strDigitoControlDocumento gives for `codigo`
/// followed by `numero`, the two not joined when both are plain digits
/// (failure 13 as it raises).
bool blnDigitoControlDocumentoIgual(QStringView digito, QStringView codigo, QStringView numero);

/// The mod-7 check digit of a document code: its leading digits, remainder by
/// 7. A leading number beyond 32 bits raises failure 6.
QString strDigitoControlEntidad(const QString& strCodigo);

/// Whether `digito` is what strDigitoControlEntidad gives (failure 6 as it
/// raises).
bool blnDigitoControlEntidadIgual(QStringView digito, QStringView strCodigo);

/// True when the text is a Spanish NIF: a number and its control letter. A
/// text of at most 10 characters is trimmed in the caller's variable.
bool blnValidarNIF(QString& strNIF);
bool blnValidarNIF(const QString& strNIF);

/// True when the text is a Spanish CIF whose control character (digit or
/// letter) matches.
bool blnValidarCIF(const QString& strCIF);

/// True for an empty or blank address or one of plausible shape.
bool blnValidarEmail(const QString& strEmail);

/// The account of a four-part form ("EEEE-OOOO-DD-NNNNNNNNNN" or with middle
/// dots) as 20 digits, stored back in the caller's variable as well: the
/// characters at positions 5, 10 and 13 are dropped, whatever they are. A
/// 20-digit account without separators is left as it is.
QString strCuentaSinGuiones(QString& strCuenta);
QString strCuentaSinGuiones(const QString& strCuenta);

} // namespace Globals
