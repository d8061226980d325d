#pragma once

#include <QString>

#include <functional>

namespace orvia::config_toolkit {

// A fix offered with a notice; apply calls whenApplied once the fix has been applied.
class KvNoticeFixup
{
public:
    virtual void apply(std::function<void()> whenApplied) = 0;
    virtual QString description() const = 0;
    virtual ~KvNoticeFixup() = default;
};

} // namespace orvia::config_toolkit
