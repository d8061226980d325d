#pragma once

#include "tests/common/KvLogCapture.h"

namespace orvia::test {

// Collects the lines of the information log (qInfo) and of the debug log (qDebug) while it lives; other messages go
// on to the previous handler.
class KvInfoLogCapture : public KvLogCapture<QtInfoMsg, QtDebugMsg>
{
public:
    static QStringList &lines() { return KvLogCapture::lines(QtInfoMsg); }
    static QStringList &debugLines() { return KvLogCapture::lines(QtDebugMsg); }
};

} // namespace orvia::test
