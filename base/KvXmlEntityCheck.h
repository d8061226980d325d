#pragma once

class QByteArray;
class QIODevice;
class QString;

namespace orvia::config_toolkit {

// True when an XML document declares entities in its document type declaration. Readers of files from outside
// refuse those: a few declared entities, each referenced many times, expand to gigabytes of text in attribute
// values and element text, and none of this system's file types declares any. A document type declaration
// without entities, and a document without one, are fine. Only the prolog before the root element is read.
bool declaresXmlEntities(const QByteArray &content);
bool declaresXmlEntities(const QString &text);

// Reads the prolog from where the device is and leaves it there again: a device that can seek is put back to
// its position; one that cannot is only peeked at, up to a bound, so a prolog longer than that is judged by
// whether its start names an entity declaration.
bool declaresXmlEntities(QIODevice &device);

// "<path>: The file declares XML entities, which this file type does not use."
QString xmlEntitiesRefusedMessage(const QString &path);

} // namespace orvia::config_toolkit
