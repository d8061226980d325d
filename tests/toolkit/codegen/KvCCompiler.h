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

// Runs one of the system's compiler drivers ("cc" or "c++") with the given arguments in the given folder, started
// without a shell and bounded in time: a build or a link whose outcome and messages the caller checks.
KvCompileResult runCompiler(const QString &driver, const QStringList &arguments, const QString &workingDirectory);

} // namespace orvia::test
