#pragma once

#include "tests/common/KvLogCapture.h"

namespace orvia::test {

// Collects the lines of the warning log (qWarning) while it lives; other messages go on to the previous handler.
class KvWarningCapture : public KvLogCapture<QtWarningMsg>
{
public:
    static QStringList &lines() { return KvLogCapture::lines(QtWarningMsg); }
};

} // namespace orvia::test
