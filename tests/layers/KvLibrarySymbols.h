#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvia::test {

// The symbols a library defines for others and those it needs of others, as nm lists them: for an archive, what
// one of its members leaves undefined and no member defines; for a shared library, what it exports. Names are
// kept mangled, without the version of a shared library's symbol ("@@Qt_5").
class KvLibrarySymbols
{
public:
    // From the output of "nm -P -g" (the POSIX format: "<name> <type> [<value> <size>]" lines and a
    // "<archive>[<member>]:" line before each member's).
    static KvLibrarySymbols fromNm(const QString &output);
    // How long nm may take on one library by default: thirty times what it takes on the build's largest archive on
    // a machine whose every core is busy twice over (two seconds).
    static constexpr int defaultBoundMilliseconds = 60000;

    // Runs the nm program on a static library's archive or, with dynamic, on a shared library's exports, and stops it
    // when it has not ended within the bound. On failure the symbols are empty and error says why.
    static KvLibrarySymbols ofFile(const QString &nm, const QString &path, bool dynamic, QString *error,
                                   int boundMilliseconds = defaultBoundMilliseconds);

    const QSet<QString> &defined() const { return m_defined; }
    const QSet<QString> &needed() const { return m_needed; }
    // The symbols this library needs that the other defines, demangled and sorted; those named in besides (mangled)
    // left out.
    QStringList neededOf(const KvLibrarySymbols &other, const QSet<QString> &besides = {}) const;

private:
    QSet<QString> m_defined;
    QSet<QString> m_needed;
};

} // namespace orvia::test
