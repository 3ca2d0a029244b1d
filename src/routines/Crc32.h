#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/// Unsigned 32-bit operations the checksum is built on. Values run from 0 to
/// 4294967295, bit 31 included.
namespace modBits {
/// Shifted left by `bits`, the bits above bit 31 dropped; `bits` <= 0 leaves
/// the value as it is.
quint32 curDesplazarIzq(quint32 valor, qint16 bits);
/// Shifted right by `bits`; `bits` <= 0 leaves the value as it is.
quint32 curDesplazarDer(quint32 valor, qint16 bits);
quint32 curAnd(quint32 a, quint32 b);
quint32 curOr(quint32 a, quint32 b);
quint32 curXor(quint32 a, quint32 b);
/// Eight upper-case hexadecimal digits of the whole part of `valor`;
/// "#OVERFLOW#" when it lies outside 0 to 4294967295.
QString strHex32(double valor);
} // namespace modBits

/// CRC-32 of IEEE 802.3 (zlib's crc32), used to tell whether the
/// users-and-companies file changed since it was last imported.
namespace modCRC {
/// Builds the table that curCRC32 needs.
void InicializarCRC32();
/// Releases the table; it must be built again before the next checksum.
void LiberarCRC32();
/// The low `bits` bits of `valor` in reverse order.
quint32 Reflejar(quint32 valor, quint8 bits);
/// CRC-32 of a text, one byte per character in Windows-1252 (the text of a
/// file read through that code page gives the checksum of its bytes).
/// Needs the table: without it the call fails with "subscript out of range".
quint32 curCRC32(const QString& texto);
/// CRC-32 of bytes; needs no table of the caller.
quint32 curCRC32Bytes(const QByteArray& bytes);
/// CRC-32 of `crc`'s bytes followed by `n` more (zlib's crc32(crc, ...)):
/// from 0, block after block, it gives curCRC32Bytes of them all.
quint32 curCRC32Continuar(quint32 crc, const char* datos, qsizetype n);
/// CRC-32 of the whole content of a regular file; a missing or unreadable
/// file, a folder, a device or a pipe is a failure naming it.
quint32 curCRC32Fichero(const QString& ruta);
} // namespace modCRC
