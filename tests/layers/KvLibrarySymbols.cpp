/*
 * Turns nm's listing of a library into two sets of symbols, defined and needed, so that one
 * library's needs can be matched against another's definitions. ofFile runs nm and passes its
 * output to fromNm, which sorts the lines into the sets. neededOf then compares two such results
 * by mangled name and demangles just the matches it returns.
 */
#include "tests/layers/KvLibrarySymbols.h"

#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace orvia::test {

namespace {

// The readable name of a C++ symbol; other names as they are.
QString demangled(const QString &symbol)
{
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it must go back through free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol.toUtf8().constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : symbol;
}

} // namespace

KvLibrarySymbols KvLibrarySymbols::fromNm(const QString &output)
{
    static const QRegularExpression space(QStringLiteral(R"(\s+)"));
    // Undefined, and undefined but weak (a weak reference needs nothing: it may stay null).
    static const QString undefined = QStringLiteral("U");
    static const QStringList weakUndefined { QStringLiteral("w"), QStringLiteral("v") };
    KvLibrarySymbols symbols;
    QSet<QString> undefinedSymbols;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(space, Qt::SkipEmptyParts);
        // A member's heading usually has one field; the colon test also drops one whose path has
        // spaces, such as "my x y.a[b.o]:", where "x" would pass as a type.
        if (fields.size() < 2 || fields.at(1).size() != 1 || line.endsWith(QLatin1Char(':')))
            continue;
        const QString name = fields.at(0).section(QLatin1Char('@'), 0, 0);
        const QString &type = fields.at(1);
        if (type == undefined)
            undefinedSymbols.insert(name);
        else if (!weakUndefined.contains(type))
            symbols.m_defined.insert(name);
    }
    // Subtracted after the last line, since one member may use what a later one defines.
    symbols.m_needed = undefinedSymbols.subtract(symbols.m_defined);
    return symbols;
}

KvLibrarySymbols KvLibrarySymbols::ofFile(const QString &nm, const QString &path, bool dynamic, QString *error,
                                          int boundMilliseconds)
{
    QStringList arguments { QStringLiteral("-P"), QStringLiteral("-g") };
    // With undefined symbols left out of the listing, needed() stays empty for a shared library.
    if (dynamic)
        arguments << QStringLiteral("-D") << QStringLiteral("--defined-only");
    QProcess process;
    process.start(nm, arguments << path);
    const QString command = nm + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    const bool ended = process.waitForFinished(boundMilliseconds);
    // waitForFinished also returns false when nm could not start; that case is left to the next
    // check.
    if (!ended && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("%1 did not end within %2 ms").arg(command).arg(boundMilliseconds);
        return {};
    }
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2%3")
                     .arg(command, process.errorString(), QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return fromNm(QString::fromUtf8(process.readAllStandardOutput()));
}

QStringList KvLibrarySymbols::neededOf(const KvLibrarySymbols &other, const QSet<QString> &besides) const
{
    QStringList names;
    for (const QString &symbol : m_needed) {
        if (other.m_defined.contains(symbol) && !besides.contains(symbol))
            names << demangled(symbol);
    }
    // A QSet has no stable order.
    names.sort();
    return names;
}

} // namespace orvia::test
