/*
 * Judges from the raw bytes alone, without a parser, whether XML content reads as UTF-8, and
 * answers no to whatever the scan cannot follow.
 */
#include "base/KvXmlEncoding.h"

#include <QByteArray>

#include <cstring>
#include <string_view>

namespace orvia::config_toolkit {

bool decodesAsUtf8(const QByteArray &content)
{
    // Markup in UTF-16 or UTF-32 has zero bytes around its ASCII characters, even without a byte
    // order mark.
    const bool zeroByte = std::memchr(content.constData(), 0, std::size_t(content.size())) != nullptr;
    if (zeroByte || content.startsWith("\xFE\xFF") || content.startsWith("\xFF\xFE"))
        return false;
    const int start = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto found = std::string_view(content.constData(), std::size_t(content.size())).find("<?xml");
    if (found == std::string_view::npos)
        return true;
    const int declaration = int(found);
    if (declaration != start)
        return false;
    const int declarationEnd = content.indexOf("?>", declaration);
    if (declarationEnd < 0)
        return false;
    const QByteArray text = content.mid(declaration, declarationEnd - declaration);
    const int encoding = text.indexOf("encoding");
    if (encoding < 0)
        return true;
    if (text.indexOf("encoding", encoding + 1) >= 0)
        return false;
    // sizeof counts the terminating zero, so 9 - 1 = 8 characters are skipped.
    const QByteArray value = text.mid(encoding + int(sizeof "encoding") - 1).trimmed();
    if (!value.startsWith('='))
        return false;
    const QByteArray quoted = value.mid(1).trimmed();
    if (quoted.isEmpty() || (quoted.at(0) != '"' && quoted.at(0) != '\''))
        return false;
    // The search starts behind the opening quote: for 'utf-8' the closing one is at 6, and mid(1,
    // 5) is the name.
    const int closing = quoted.indexOf(quoted.at(0), 1);
    return closing > 0 && quoted.mid(1, closing - 1).compare("UTF-8", Qt::CaseInsensitive) == 0;
}

} // namespace orvia::config_toolkit
