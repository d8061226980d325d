#pragma once

#include "base/KvNotice.h"

#include <QCollator>
#include <QTreeWidgetItem>

#include <vector>

namespace orvia::config_toolkit {

// One row of the notice table. Every column stores the notice's position in the view's list under the user
// role; rows sort by the sort text of that notice in the sort column, compared in natural (numeric) order, and
// rows whose texts compare equal keep the order of the list.
class KvCustomSortTreeWidgetItem : public QTreeWidgetItem
{
public:
    explicit KvCustomSortTreeWidgetItem(const std::vector<KvNotice> *notices);

    bool operator<(const QTreeWidgetItem &other) const override;

private:
    const std::vector<KvNotice> *notices;
    QCollator collator;
};

} // namespace orvia::config_toolkit
