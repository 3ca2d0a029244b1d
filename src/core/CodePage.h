#pragma once

#include <QByteArray>
#include <QString>

/// Windows-1252 (ANSI) and code page 850 (OEM) text, as files and peers of the
/// old platform hold it. A character outside the page becomes "?".
namespace CodePage {
QByteArray aWindows1252(const QString& text);
QString deWindows1252(const QByteArray& bytes);
/// True when every character of `text` has a byte in Windows-1252, so that
/// it reads back as written.
bool cabeEnWindows1252(const QString& text);
QByteArray aCp850(const QString& text);
QString deCp850(const QByteArray& bytes);
} // namespace CodePage
