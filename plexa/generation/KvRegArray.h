#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

namespace common {
class KvProperty;
}

// A C array of registers of one width, one element per property (entries may be null); its initialiser is
// written on one line.
class KvRegArray : public KvRegGroup
{
public:
    KvRegArray(const KvConfiguration *configuration, std::vector<common::KvProperty *> elementProperties,
               int elementSize, const QString &name);

    // The host access of the array and of every element.
    void setHostAccess(int access);
    void writeInitializer(KvDefineWriter &writer, int indent) const override;

protected:
    void createItems() override;

private:
    std::vector<common::KvProperty *> m_elementProperties;
    int m_elementSize;
};

} // namespace orvia::plexa
