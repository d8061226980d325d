/*
 * Loads a text file into a two-level map and answers lookups from it. readSymbolTableFile() opens
 * the file through the limits object, cleans up one line at a time and passes it to addLine(),
 * which splits it and stores one entry. Parsing errors travel as exceptions up to the reader,
 * which turns them into a KvError and drops the partly filled table.
 */
#include "toolkit/schematic/KvSymbolTable.h"

#include "toolkit/schematic/KvDrawingFileLimits.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace orvia::config_toolkit::schematic {

namespace {

const char *const shortLine = "invalid vector<T> subscript";

std::vector<std::string> spaceSeparatedFields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < line.size()) {
        const size_t end = line.find(' ', start);
        const size_t stop = end == std::string::npos ? line.size() : end;
        // Runs of spaces give no empty fields: "A  1 R" yields "A", "1" and "R". Only the space
        // separates, so a tab stays inside its field.
        if (stop > start)
            fields.push_back(line.substr(start, stop - start));
        start = stop + 1;
    }
    return fields;
}

// std::stoi's rules (leading white space, a sign, digits; the rest ignored) with fixed messages.
int instanceNumber(const std::string &field)
{
    const char *begin = field.c_str();
    char *end = nullptr;
    // strtol() sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this field's.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin)
        throw std::invalid_argument("invalid stoi argument");
    // long can be wider than int, so a value may fit strtol() and still be out of range here.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::out_of_range("stoi argument out of range");
    return int(value);
}

} // namespace

// An empty string means that the type or the number is unknown. find() is used because operator[]
// would insert entries and is not available on a const map.
std::string KvSymbolTable::lookup(const std::string &name, int number) const
{
    const auto type = entries.find(name);
    if (type == entries.end())
        return std::string();
    const auto found = type->second.find(number);
    return found == type->second.end() ? std::string() : found->second;
}

void KvSymbolTable::addLine(const std::string &line)
{
    const std::vector<std::string> fields = spaceSeparatedFields(line);
    if (fields.size() < 2)
        throw std::out_of_range(shortLine);
    // The number is parsed before the third field is checked, so "A x" reports a bad number and "A
    // 1" a short line.
    const int number = instanceNumber(fields[1]);
    if (fields.size() < 3)
        throw std::out_of_range(shortLine);
    // A repeated type and number replaces the earlier resource: the last line wins.
    entries[fields[0]][number] = fields[2];
}

KvResultOrError<KvSymbolTable> readSymbolTableFile(const QString &path)
{
    QFile file(path);
    KvDrawingFileLimits limits(path);
    QString openFailure;
    if (!limits.open(file, &openFailure))
        return KvError(
            -1,
            QCoreApplication::translate("orvia::config_toolkit::schematic::KvSymbolTable", "Cannot open file. ")
                + openFailure);
    KvSymbolTable table;
    try {
        while (!file.atEnd()) {
            limits.countLine();
            QByteArray bytes = file.readLine();
            const int nul = bytes.indexOf('\0');
            // The line ends at its first NUL byte; what follows is dropped before trimming removes
            // the line break.
            if (nul >= 0)
                bytes.truncate(nul);
            table.addLine(QString::fromLatin1(bytes).trimmed().toStdString());
        }
    } catch (const std::exception &exception) {
        return KvError::fromException(exception, -1);
    }
    return table;
}

} // namespace orvia::config_toolkit::schematic
