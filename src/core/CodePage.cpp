/*
 * Converts text to and from two single-byte pages with tables that iconv fills once per page, at
 * its first use. Decoding indexes an array by the byte; encoding looks the character up in a hash
 * built from the same 256 entries.
 */
#include "CodePage.h"

#include <QHash>

#include <array>
#include <iconv.h>

namespace {

/// One single-byte page: its 256 characters and the way back.
class Page {
public:
    explicit Page(const char* name)
    {
        iconv_t cd = iconv_open("UTF-32LE", name);
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            char32_t out = 0;
            char* inp = &in;
            // UTF-32LE writes no byte order mark, so one character fills out exactly; reading it
            // as a number relies on a little-endian machine.
            char* outp = reinterpret_cast<char*>(&out);
            size_t inLeft = 1;
            size_t outLeft = sizeof(out);
            // Back to the initial state, so that a byte that failed cannot affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Bytes the page leaves undefined map to the control of the same
            // value, as Windows does.
            const bool ok = cd != iconv_t(-1) && iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
            // In Windows-1252 byte 0x80 gives U+20AC, while the undefined 0x81 gives U+0081 and so
            // still encodes back to 0x81.
            m_decode[size_t(b)] = ok ? out : char32_t(b);
            m_encode.insert(m_decode[size_t(b)], char(b));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }

    QByteArray encode(const QString& text) const
    {
        QByteArray out;
        out.reserve(text.size());
        // toUcs4 joins surrogate pairs, so a character beyond U+FFFF becomes one "?" and not two.
        for (const char32_t c : text.toUcs4()) {
            const auto it = m_encode.constFind(c);
            out.append(it == m_encode.constEnd() ? '?' : *it);
        }
        return out;
    }

    bool holds(const QString& text) const
    {
        for (const char32_t c : text.toUcs4())
            if (!m_encode.contains(c))
                return false;
        return true;
    }

    QString decode(const QByteArray& bytes) const
    {
        QString out;
        out.reserve(bytes.size());
        for (const char b : bytes) {
            // char may be signed: without the cast a byte such as 0xE9 would be a negative index.
            const char32_t c = m_decode[size_t(static_cast<unsigned char>(b))];
            out.append(QString::fromUcs4(&c, 1));
        }
        return out;
    }

private:
    std::array<char32_t, 256> m_decode{};
    QHash<char32_t, char> m_encode;
};

const Page& cp1252()
{
    static const Page page("WINDOWS-1252");
    return page;
}

const Page& cp850()
{
    static const Page page("CP850");
    return page;
}

} // namespace

namespace CodePage {
QByteArray aWindows1252(const QString& text) { return cp1252().encode(text); }
QString deWindows1252(const QByteArray& bytes) { return cp1252().decode(bytes); }
bool cabeEnWindows1252(const QString& text) { return cp1252().holds(text); }
QByteArray aCp850(const QString& text) { return cp850().encode(text); }
QString deCp850(const QByteArray& bytes) { return cp850().decode(bytes); }
} // namespace CodePage
