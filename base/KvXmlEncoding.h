#pragma once

class QByteArray;

namespace orvia::config_toolkit {

// Whether the XML reader decodes the content as UTF-8, so that each markup character it sees is the same byte of the
// content: no byte order mark or zero byte of a UTF-16 or UTF-32 text, and no encoding declared but UTF-8. Anything
// else, a declaration this check does not follow included, answers no. Byte scans that stand in for a parse rely on it.
bool decodesAsUtf8(const QByteArray &content);

} // namespace orvia::config_toolkit
