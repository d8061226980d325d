#pragma once

#include "toolkit/projmgmt/IKvDesignFileElement.h"

#include <QHash>
#include <QString>

#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

namespace orvia::config_toolkit::projmgmt {

// Elements registered by their element name, remembered in registration order (the order a save writes them).
struct KvDesignFileElementTable
{
    using Elements = std::unordered_map<QString, std::shared_ptr<IKvDesignFileElement>>;

    // A second registration of a name keeps the first element.
    std::pair<Elements::iterator, bool> registerElement(const QString &name,
                                                        std::shared_ptr<IKvDesignFileElement> element)
    {
        auto inserted = elements.emplace(name, std::move(element));
        if (inserted.second)
            elementOrder.push_back(name);
        return inserted;
    }

    IKvDesignFileElement *find(const QString &name) const
    {
        const auto found = elements.find(name);
        return found == elements.end() ? nullptr : found->second.get();
    }

    Elements elements;
    std::list<QString> elementOrder;
};

} // namespace orvia::config_toolkit::projmgmt
