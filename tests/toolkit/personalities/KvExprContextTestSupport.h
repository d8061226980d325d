#pragma once

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/personalities/KvPersonalitiesTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprKind.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <memory>


namespace orvia::test {

using orvia::config_toolkit::expressions::IKvExprContext;
using orvia::config_toolkit::expressions::KvExprEval;
using orvia::config_toolkit::expressions::KvExprItem;
using orvia::config_toolkit::expressions::KvExprKind;
using orvia::config_toolkit::expressions::KvExprTypeMgr;

inline const KvExprTypeMgr &exprTypes()
{
    return KvExprEval::instance().types();
}

// "KIND text", the form in which the tables state results.
inline QString describeItem(const KvExprItem &item)
{
    return orvia::config_toolkit::expressions::kindText(item.kind()) + QLatin1Char(' ') + item.text();
}

// An inner expression text evaluated in the context, described.
inline QString evaluated(IKvExprContext &context, const QString &expression)
{
    return describeItem(KvExprEval::instance().parseAndCacheExpression(context, expression));
}

inline QString evaluated(IKvExprContext &context, const char *expression)
{
    return evaluated(context, QString::fromUtf8(expression));
}

// A part of the example device support library; fails the test when it does not open.
inline std::unique_ptr<orvia::config_toolkit::devicedb::KvDcDevice>
openExampleDevice(const char *part, orvia::config_toolkit::devicedb::KvDeviceDbCache &cache)
{
    auto opened = orvia::config_toolkit::devicedb::KvDcDevice::open(
        QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/")
             + QString::fromUtf8(part)),
        &cache);
    EXPECT_TRUE(opened.hasValue()) << opened.message().toStdString();
    return opened.hasValue() ? std::move(opened.value()) : nullptr;
}

} // namespace orvia::test
