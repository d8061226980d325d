/*
 * Joins the design's notices into one list, validation first and then each device's in turn,
 * without sorting or dropping duplicates, and renders a notice as display text.
 */
#include "toolkit/design/KvDesignNotices.h"

namespace orvia::config_toolkit::config_hw {

KvDesignNotices::Notices KvDesignNotices::allNotices(const Notices &validation, const std::vector<Notices> &routing)
{
    Notices notices = validation;
    for (const Notices &device : routing)
        notices.insert(notices.end(), device.begin(), device.end());
    return notices;
}

QString KvDesignNotices::noticeText(const personalities::KvDesignNotice &notice)
{
    return tr("%1 (%2)").arg(notice.message, notice.ownerPathDisplay);
}

} // namespace orvia::config_toolkit::config_hw
