#pragma once

#include "plexa/ui/KvTreeNode.h"

#include <QString>

namespace orvia::plexa {

// One row of the widget tree: a widget's name or an electrode's full name; the root has no text.
struct KvWidgetTreeNode : common::KvTreeNode<KvWidgetTreeNode>
{
    QString text;
};

} // namespace orvia::plexa
