#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace orvia::test {

// The process-wide state of a fuzz program: an offscreen application whose home and settings live in a
// temporary folder, and a folder for the files an input is written to. Created once by the first input.
class KvFuzzProcess
{
public:
    static KvFuzzProcess &instance()
    {
        static KvFuzzProcess process;
        return process;
    }

    // Writes an input to a file of the given name in the process's folder; the reader under test opens it as a
    // user's file. An empty path when the file cannot be written.
    QString writeInput(const QString &name, const std::uint8_t *data, std::size_t size) const
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return QString();
        return path;
    }

    QString folder() const { return m_files.path(); }

private:
    KvFuzzProcess()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        m_application = new QApplication(m_argc, m_argv);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    int m_argc = 1;
    char m_name[8] = "fuzzer";
    char *m_argv[2] = { m_name, nullptr };
    // Lives as long as the process: libFuzzer ends it with exit(), and Qt must not be torn down under a
    // reader that is still running in another input's call.
    QApplication *m_application = nullptr;
};

} // namespace orvia::test
