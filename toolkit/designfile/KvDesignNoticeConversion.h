#pragma once

#include "base/KvNotice.h"
#include "base/KvNoticeFixup.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Turning the backend's notice records into the notices the views show, and sorting notices by their owner.
namespace orvia::config_toolkit {

// Location id → the notices of that location, in list order.
using KvNoticesByLocation = QHash<QString, std::vector<KvNotice>>;
// Device id → its notices by location. Empty ids are keys like any other: the empty device and empty location hold
// the design-wide notices, a device with an empty location its device-level notices.
using KvNoticesByOwner = QHash<QString, KvNoticesByLocation>;

// Makes the fix object of one fixup record; the manager makes fixes that apply through itself.
using KvNoticeFixupFactory = std::function<std::shared_ptr<KvNoticeFixup>(const config::ipc::KvFixup &)>;

// Groups by the first two components of each owner's path; notices without an owner or with a shorter path are
// left out.
KvNoticesByOwner groupNoticesByOwner(const std::vector<KvNotice> &notices);

// Two records are the same finding when owner path, severity, message, fixups, root-cause flag and owner display
// are all equal.
bool isSameDesignNotice(const config::ipc::KvNotice &a, const config::ipc::KvNotice &b);

// The entries of generationNotices that are still among the current records, in their order.
std::vector<config::ipc::KvNotice> retainCurrentNotices(const std::vector<config::ipc::KvNotice> &generationNotices,
                                                        const std::vector<config::ipc::KvNotice> &current);

// One notice per record, in the records' order. A root-cause error that was not there at the last code generation
// (not in generationNotices) is a Task; another root cause has the type of its severity; a record that is not a
// root cause is a Side Effect. The owner takes entries 1 to 4 of the owner path and the owner display.
std::vector<KvNotice> convertDesignNotices(const std::vector<config::ipc::KvNotice> &records,
                                           const std::vector<config::ipc::KvNotice> &generationNotices,
                                           const KvNoticeFixupFactory &makeFixup);

} // namespace orvia::config_toolkit
