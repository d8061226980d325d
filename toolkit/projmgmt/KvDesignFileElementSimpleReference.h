#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"
#include "toolkit/projmgmt/KvDesignFileReference.h"

#include <optional>
#include <set>

namespace orvia::config_toolkit::projmgmt {

// A list of name-and-version references whose element names come from the subclass. Every edit marks the
// element modified, whether or not the set changed.
class KvDesignFileElementSimpleReference : public IKvDesignFileElement
{
public:
    using References = std::set<KvDesignFileReference>;

    void readXml(QXmlStreamReader &reader, int fileVersion) override;
    void writeXml(QXmlStreamWriter &writer) override;
    virtual QString childElementName() const = 0;

    // False when an equal name-and-version pair was already there.
    bool addReference(const KvDesignFileReference &reference);
    bool removeReference(const KvDesignFileReference &reference);
    void setReferences(References references);
    // The lowest version stored under the name.
    std::optional<KvDesignFileReference> findReference(const QString &name) const;
    const References &references() const { return m_references; }

private:
    References m_references;
};

} // namespace orvia::config_toolkit::projmgmt
