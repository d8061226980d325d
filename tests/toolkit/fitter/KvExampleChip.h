#pragma once

#include "KvFitterTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvia::test {

// The example device library, or a temporary copy of it that a test patches one file at a time.
class KvExampleLibrary
{
public:
    static QString examplePath()
    {
        return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices");
    }

    // The example itself, untouched.
    KvExampleLibrary()
        : m_root(examplePath())
    {
    }

    // A copy to patch.
    explicit KvExampleLibrary(QTemporaryDir &dir)
        : m_root(dir.path())
    {
        QDirIterator files(examplePath(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            writeFile(m_root + path.mid(examplePath().size()), readFile(path));
        }
    }

    // Replaces the first occurrence of a text in a file of the family folder; fails the test when it is absent.
    void patch(const QString &relative, const QString &from, const QString &to)
    {
        const QString path = m_root + QStringLiteral("/tvk5/") + relative;
        QString text = QString::fromUtf8(readFile(path));
        ASSERT_TRUE(text.contains(from)) << relative.toStdString() << ": " << from.toStdString();
        text.replace(text.indexOf(from), from.size(), to);
        writeFile(path, text.toUtf8());
    }

    std::unique_ptr<config_toolkit::devicedb::KvDcDevice> open(const QString &part)
    {
        auto result = config_toolkit::devicedb::KvDcDevice::open(QDir(m_root + QStringLiteral("/tvk5/tvk52/") + part),
                                                                 &m_cache);
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        return result.isSuccess() ? std::move(result.value()) : nullptr;
    }

private:
    QString m_root;
    config_toolkit::devicedb::KvDeviceDbCache m_cache;
};

} // namespace orvia::test
