/*
 * Copies a device folder file by file into a temporary directory and then applies the edits in
 * order, so that a later edit of the same file starts from what an earlier one wrote.
 */
#include "tests/toolkit/schematic/KvEditedLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvia::test {

KvEditedLibrary::KvEditedLibrary(const QString &devices, const std::vector<KvFileEdit> &edits)
{
    QDirIterator it(devices, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = this->devices() + source.mid(devices.size());
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(source, copy);
    }
    for (const KvFileEdit &edit : edits) {
        QFile file(this->devices() + QLatin1Char('/') + QLatin1String(edit.file));
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        const QString from = QString::fromUtf8(edit.from);
        const QString to = QString::fromUtf8(edit.to);
        const QString edited = from.isEmpty() ? to : QString(text).replace(from, to);
        // An edit whose text does not occur leaves the content unchanged, so this catches edits
        // that no longer match the library.
        EXPECT_NE(edited, text) << edit.file;
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(edited.toUtf8());
    }
}

} // namespace orvia::test
