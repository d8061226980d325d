#pragma once

#include "toolkit/personalities/IKvLocalPathUtils.h"

#include <QDir>
#include <QHash>
#include <QString>

#include <unordered_map>

namespace orvia::config_toolkit::content {

// Path utilities over a libraries folder and a tools folder given explicitly, or over an SDK root that holds
// "libraries" and "tools". Library and tool searches are memoised, failures included, and never refreshed.
class KvExplicitLocationPathUtils : public IKvLocalPathUtils
{
public:
    KvExplicitLocationPathUtils(QDir librariesDir, QDir toolsDir, int kind);
    explicit KvExplicitLocationPathUtils(const QDir &root);

    int locationKind() const override;
    QDir librariesDir() const override;
    QDir toolsDir() const override;
    KvResultOrError<QDir> deviceDatabaseDir() override;
    KvResultOrError<QDir> findLibrary(const QString &name) override;
    KvResultOrError<QDir> findTool(const QString &name) override;
    void forEachFile(const QString &folder, const QString &extension,
                     std::function<void(const QFileInfo &)> callback) override;

private:
    using Cache = std::unordered_map<QString, KvResultOrError<QDir>>;
    static KvResultOrError<QDir> findMemoised(Cache &cache, const QDir &dir, const QString &name);

    QDir m_libraries;
    QDir m_tools;
    Cache m_toolCache;
    Cache m_libraryCache;
    int m_kind;
};

} // namespace orvia::config_toolkit::content
