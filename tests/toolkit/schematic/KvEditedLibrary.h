#pragma once

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace orvia::test {

// An edit of one file of a copied device library: a text replaced, or the whole file when `from` is empty.
struct KvFileEdit
{
    const char *file;
    const char *from;
    const char *to;
};

// A copy of a device library's folder with some files edited.
class KvEditedLibrary
{
public:
    KvEditedLibrary(const QString &devices, const std::vector<KvFileEdit> &edits);
    QString devices() const { return root.filePath(QStringLiteral("devices")); }

private:
    QTemporaryDir root;
};

} // namespace orvia::test
