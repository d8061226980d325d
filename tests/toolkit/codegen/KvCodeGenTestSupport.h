#pragma once

#include "toolkit/expressions/IKvExprContext.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace orvia::test {

// Answers INST_NAME with a fixed instance name; every other name is unknown and so fails to evaluate.
class KvInstanceContext : public orvia::config_toolkit::expressions::IKvExprContext
{
public:
    explicit KvInstanceContext(const QString &name);

    std::optional<orvia::config_toolkit::expressions::KvExprItem>
    lookupIdentifier(const orvia::config_toolkit::expressions::KvExprTypeMgr &types, const QString &name) override;
    std::optional<orvia::config_toolkit::expressions::KvExprItem>
    callFunction(const orvia::config_toolkit::expressions::KvExprTypeMgr &types, const QString &name,
                 const std::vector<orvia::config_toolkit::expressions::KvExprItem> &arguments) override;

private:
    QString m_name;
};

// While it lives, a file written by this process cannot grow beyond the given number of bytes: the write that
// would pass the limit fails as on a full disk ("File too large"), at the chosen byte.
class KvFileSizeLimit
{
public:
    explicit KvFileSizeLimit(unsigned long bytes);
    ~KvFileSizeLimit();
    KvFileSizeLimit(const KvFileSizeLimit &) = delete;
    KvFileSizeLimit &operator=(const KvFileSizeLimit &) = delete;

private:
    unsigned long m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
};

// A small tmpfs mounted over a folder while it lives; mounted() is false where mounting is not possible (no
// privilege, no tmpfs), and the test then skips.
class KvSmallTmpfs
{
public:
    KvSmallTmpfs(const QString &folder, int kilobytes);
    ~KvSmallTmpfs();
    KvSmallTmpfs(const KvSmallTmpfs &) = delete;
    KvSmallTmpfs &operator=(const KvSmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    // Fills the file system up with one file in the folder, so that the next write finds no room.
    void fill(const QString &fillerName);

private:
    QString m_folder;
    bool m_mounted = false;
};

// The text of a generated file after its comment header.
QString generatedBodyOf(const QString &path);

// Expects each text in the body of its generated file, named within the output folder.
void expectGeneratedTexts(const QDir &output, const std::vector<std::pair<QString, QString>> &expected);

// Checks every generated C source with the system C compiler against the output folder and the stand-in driver
// headers; expects each to compile.
void expectSourcesCompile(const std::vector<QFileInfo> &files, const QDir &output, const QStringList &options = {});

} // namespace orvia::test
