/*
 * Carries one finding as a plain value: its type, the object it is about, its text and the fixes
 * offered for it. It is declared to Qt's meta-type system, so a notice can travel inside a
 * QVariant.
 */
#pragma once

#include "base/KvLocation.h"
#include "base/KvNoticeFixup.h"
#include "base/KvNoticeType.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

namespace orvia::config_toolkit {

// One finding shown to the user. Copies share the owner and the fix objects.
struct KvNotice
{
    KvNoticeType type;
    // May be null; check it before asking for a location.
    std::shared_ptr<KvLocation> owner;
    std::vector<std::shared_ptr<KvNoticeFixup>> fixups;
    QString message;

    // Qt's meta-type system needs a default constructor; the type then has level -1.
    KvNotice() = default;
    KvNotice(KvNoticeType type, std::shared_ptr<KvLocation> owner, QString message,
             std::vector<std::shared_ptr<KvNoticeFixup>> fixups = {})
        : type(std::move(type))
        , owner(std::move(owner))
        , fixups(std::move(fixups))
        , message(std::move(message))
    {
    }
};

using KvNotices = std::vector<KvNotice>;

} // namespace orvia::config_toolkit

// Has to stand outside the namespace, because the macro specialises a template of Qt's global
// namespace.
Q_DECLARE_METATYPE(orvia::config_toolkit::KvNotice)
