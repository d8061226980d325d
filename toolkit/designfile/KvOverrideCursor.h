#pragma once

#include <QApplication>
#include <QCursor>

namespace orvia::config_toolkit {

// Shows an application-wide cursor for as long as it lives, for example the wait cursor of an operation.
class KvOverrideCursor
{
public:
    explicit KvOverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(QCursor(shape)); }
    ~KvOverrideCursor() { QApplication::restoreOverrideCursor(); }
    KvOverrideCursor(const KvOverrideCursor &) = delete;
    KvOverrideCursor &operator=(const KvOverrideCursor &) = delete;
};

} // namespace orvia::config_toolkit
