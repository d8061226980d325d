#pragma once

#include "base/KvError.h"

#include <QString>

#include <memory>

class QIODevice;
class QXmlSchema;

namespace orvia::config_toolkit::xml_utils {

// An XML Schema loaded from a file (normally a resource) that validates documents. A resource is compiled once per
// process and shared by every schema object of it, which may validate from any thread; a file on disk is read
// anew for each schema object. A schema that fails to load makes every validation fail with
// "Failed to load XML schema %1".
class KvXmlSchema
{
public:
    explicit KvXmlSchema(const QString &path);
    // Readies the loading of schemas without the system's network plugins. The first schema compiled does it too;
    // a program calls it on its main thread before other threads load Qt plugins, since it briefly hides the plugin
    // folders from every thread.
    static void prepareLoading();
    KvXmlSchema(KvXmlSchema &&other) noexcept;
    KvXmlSchema &operator=(KvXmlSchema &&other) noexcept;
    virtual ~KvXmlSchema();

    // Validates the device's content from its current position; name is the document's URI in the messages.
    KvError validate(QIODevice &device, const QString &name) const;
    KvError validate(const QString &path) const;

    bool isValid() const;
    const QString &path() const;

private:
    struct Record;
    std::unique_ptr<Record> m_record;
};

} // namespace orvia::config_toolkit::xml_utils
