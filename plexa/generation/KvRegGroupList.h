#pragma once

#include "plexa/generation/KvRegGroup.h"

namespace orvia::plexa {

// A C array of structures; T is a pointer to a concrete group. The elements are members too (the list owns
// them as members); each names its members in the report with "[index].".
template<typename T> class KvRegGroupList : public KvRegGroup
{
public:
    explicit KvRegGroupList(const KvConfiguration *configuration)
        : KvRegGroup(configuration)
    {
        pathSuffix.clear();
    }

    void addElement(T element)
    {
        element->pathSuffix = QStringLiteral("[%1].").arg(m_elements.size());
        m_elements.push_back(element);
        addItem(element);
    }

    int count() const { return static_cast<int>(m_elements.size()); }
    const std::vector<T> &elements() const { return m_elements; }

private:
    std::vector<T> m_elements;
};

} // namespace orvia::plexa
