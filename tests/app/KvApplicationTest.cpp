/*
 * Checks that a file-open event with a relative name is announced as an absolute path under the
 * start directory, even after the working directory has changed.
 */
#include "app/KvApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileOpenEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

TEST(KvApplication, FileOpenRequestsResolveAgainstTheStartDirectory)
{
    auto *application = qobject_cast<KvApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    const QDir start = application->startDirectory();

    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    QSignalSpy spy(application, &KvApplication::openFile);
    QFileOpenEvent relative(QStringLiteral("a.kvplexa"));
    QCoreApplication::sendEvent(application, &relative);
    QFileOpenEvent empty(QString{});
    QCoreApplication::sendEvent(application, &empty);
    // Restored before the assertions, because a failing ASSERT leaves the test at once.
    QDir::setCurrent(previous);

    // Two events, one signal: the empty name announces nothing.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), start.absoluteFilePath(QStringLiteral("a.kvplexa")));
}
