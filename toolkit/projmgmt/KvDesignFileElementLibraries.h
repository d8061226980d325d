#pragma once

#include "toolkit/projmgmt/KvDesignFileElementSimpleReference.h"

namespace orvia::config_toolkit::projmgmt {

// The content libraries the design refers to, carried unchanged from reading to writing.
class KvDesignFileElementLibraries : public KvDesignFileElementSimpleReference
{
public:
    QString elementName() const override { return QStringLiteral("Libraries"); }
    QString childElementName() const override { return QStringLiteral("Library"); }
};

} // namespace orvia::config_toolkit::projmgmt
