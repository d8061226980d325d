#pragma once

#include <QString>
#include <QStringList>

namespace orvia::test {

struct KvCompileResult
{
    bool started = false;
    bool passed = false;
    QString output;
};

// Checks one C file with the system C compiler as C99 with every warning an error (-fsyntax-only), the given
// include folders and extra options; started without a shell and bounded in time.
KvCompileResult compileC(const QString &path, const QStringList &includeDirs, const QStringList &extraOptions = {});

} // namespace orvia::test
