#pragma once

#include "toolkit/personalities/KvDesignNotice.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::config_hw {

// The notices of the whole design: what validation found, then what routing found on each device.
class KvDesignNotices
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvDesignNotices)

public:
    using Notices = std::vector<personalities::KvDesignNotice>;

    // The validator's notices followed by each device's routing notices, devices in the order given.
    static Notices allNotices(const Notices &validation, const std::vector<Notices> &routing);
    // The notice's message with its owner's display path in brackets.
    static QString noticeText(const personalities::KvDesignNotice &notice);
};

} // namespace orvia::config_toolkit::config_hw
