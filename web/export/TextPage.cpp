/*
 * Decodes the bytes of a text file and wraps text in a small HTML page. DecodeContentText tries
 * strict UTF-8 first and falls back to Windows-1252, which accepts every byte sequence, so
 * decoding never fails.
 */
#include "web/export/TextPage.h"

#include <QStringDecoder>
#include <array>

namespace pixaro::web {

namespace {

// Windows-1252's characters at 0x80 to 0x9F; the rest of the code page is Latin-1. The five
// unassigned codes keep their C1 values, as Windows' own conversion does.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // 0x80 becomes the euro sign U+20AC from the table, while 0xE4 is outside it and keeps its
        // value as U+00E4.
        text += QChar(code >= 0x80 && code < 0xA0 ? HighControls[code - 0x80] : char16_t{code});
    }
    return text;
}

}  // namespace

QString DecodeContentText(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return FromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

QByteArray TextPage(const QString& fileName, const QString& text) {
    // Both places are filled by one arg() call, so a "%2" within the file name stays as it is and
    // is not replaced by the text.
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%1</title>\n<style>body{margin:1em;background:#fff;color:#000}"
            "pre{font:14px/1.4 monospace;white-space:pre-wrap;overflow-wrap:anywhere}</style>\n"
            "</head>\n<body>\n<pre>%2</pre>\n</body>\n</html>\n")
            .arg(fileName.toHtmlEscaped(), text.toHtmlEscaped());
    return page.toUtf8();
}

}  // namespace pixaro::web
