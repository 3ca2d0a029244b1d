#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

// Small file-system and web routines: the internet test and URL encoding
// used before the send page is opened, file names and sizes, and the
// auxiliary JPG images that some reader models write beside their TIFFs.
namespace Globals {

/// True unless the system reports no connection; without a way to ask, the
/// machine counts as connected.
bool blnConectadoInternet();

/// Percent-encoding of the text's Windows-1252 bytes; only A-Z, a-z and 0-9
/// are kept as they are.
QString strURLEncode(const QString& text);

/// The text without \ / * ? " < > | and :.
QString strNombreFicheroValido(const QString& text);

/// The file's length in whole kilobytes; 0 on any error.
qint32 lngTamanoFicheroKB(const QString& path);

/// Renames the first file of `folder` whose name ends in entity & number &
/// ".jpg" (any letter case) by putting the document id before its extension.
/// True when a file was renamed.
bool blnRenombrarImagenCodigo(const QString& folder, const QString& entity, const QString& number, double id);

/// Renames id & ".jpg" to "ANV" & entity & number & id & its extension when
/// it exists. False only after a failure.
bool blnRenombrarImagenAnverso(const QString& folder, const QString& entity, const QString& number, double id);

/// Deletes id & ".jpg" from `folder` when it is there.
void BorrarImagenTalon(const QString& folder, double id);

/// The id as its plain number (55 gives "55").
QString strIdTalon(double id);

/// Opens an http or https address in the user's browser; any other address
/// is refused (false).
bool blnAbrirURL(const QString& url);

/// What opens an accepted address; the default is QDesktopServices::openUrl.
/// An empty handler puts the default back.
using AbridorURL = std::function<bool(const QUrl&)>;
void fijarAbridorURL(AbridorURL handler);

} // namespace Globals

namespace Tools {
using Globals::blnConectadoInternet;
using Globals::strURLEncode;
using Globals::strNombreFicheroValido;
using Globals::lngTamanoFicheroKB;
} // namespace Tools
