#include "toolkit/devicedb/KvFitChipLocation.h"

#include "toolkit/devicedb/KvDecimalText.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <mutex>

namespace orvia::config_toolkit::fitter::fitlib {

namespace {

QString trFitChipLocation(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::fitter::fitlib::KvFitChipLocation", text);
}

// Parsed locations by their text. The table is emptied when it is full: the texts a design and its device use are
// parsed again at little cost, while a stream of distinct texts (a design with very many ports, or designs opened
// one after another in one process) never holds more than the capacity.
class LocationMemo
{
public:
    const std::shared_ptr<const KvFitChipLocation> *find(const QString &text) const
    {
        const auto found = m_table.constFind(text);
        return found == m_table.constEnd() ? nullptr : &*found;
    }

    void insert(const QString &text, const std::shared_ptr<const KvFitChipLocation> &location)
    {
        if (m_table.size() >= KvFitChipLocation::memoCapacity)
            m_table.clear();
        m_table.insert(text, location);
    }

    int size() const { return m_table.size(); }

private:
    // Shared, so that the holders of a location keep it when the table starts again empty.
    QHash<QString, std::shared_ptr<const KvFitChipLocation>> m_table;
};

// "parent.name[index]", or "name[index]" without a parent text, written into one allocation of its exact size.
QString joinSegment(const QString *parentText, const QString &name, int index)
{
    char digits[12];
    const int firstDigit = devicedb::decimalDigits(index, digits);
    const int digitCount = int(sizeof digits) - firstDigit;
    const int parentSize = parentText ? parentText->size() + 1 : 0;
    QString text(parentSize + name.size() + digitCount + 2, Qt::Uninitialized);
    QChar *out = text.data();
    if (parentText) {
        out = std::copy(parentText->constBegin(), parentText->constEnd(), out);
        *out++ = QLatin1Char('.');
    }
    out = std::copy(name.constBegin(), name.constEnd(), out);
    *out++ = QLatin1Char('[');
    for (int i = firstDigit; i < int(sizeof digits); ++i)
        *out++ = QLatin1Char(digits[i]);
    *out = QLatin1Char(']');
    return text;
}

LocationMemo &memoTable()
{
    static LocationMemo table;
    return table;
}

// A design's chips may be built on one thread while its file is read on another.
std::mutex &memoMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

KvFitChipLocation::KvFitChipLocation(const QString &name, int index)
    : text(joinSegment(nullptr, name, index))
    , names { name }
    , indices { index }
{
}

KvFitChipLocation::KvFitChipLocation(const QString &name, int index, const KvFitChipLocation &parent)
    : text(joinSegment(parent.names.empty() ? nullptr : &parent.text, name, index))
{
    names.reserve(parent.names.size() + 1);
    names.assign(parent.names.begin(), parent.names.end());
    names.push_back(name);
    indices.reserve(parent.indices.size() + 1);
    indices.assign(parent.indices.begin(), parent.indices.end());
    indices.push_back(index);
}

QString KvFitChipLocation::segmentText(const QString &name, int index)
{
    return joinSegment(nullptr, name, index);
}

KvFitChipLocation::KvFitChipLocation(const QString &text)
{
    auto result = parse(text);
    if (result.isFailure())
        throw KvFitChipLocationParseException(result.message());
    *this = std::move(result.value());
}

KvResultOrError<KvFitChipLocation> KvFitChipLocation::parse(const QString &text)
{
    KvFitChipLocation location;
    const int segments = text.count(QLatin1Char('.')) + 1;
    location.names.reserve(std::size_t(segments));
    location.indices.reserve(std::size_t(segments));
    // Segment by segment without building a list of the parts: each part runs to the next '.' or the end.
    int start = 0;
    for (;;) {
        const int dot = text.indexOf(QLatin1Char('.'), start);
        const QStringRef part = text.midRef(start, dot < 0 ? -1 : dot - start);
        const int bracket = part.lastIndexOf(QLatin1Char('['));
        if (bracket < 0)
            return KvError(trFitChipLocation("Failed to parse location '%1'. symbol '[' is expected but was not found.")
                               .arg(text));
        const QStringRef indexText = part.mid(bracket + 1, part.size() - bracket - 2);
        bool ok = false;
        const int index = indexText.toInt(&ok, 10);
        if (!ok)
            return KvError(trFitChipLocation("Failed to parse location '%1'. Cannot parse '%2' as integer")
                               .arg(text, indexText.toString()));
        location.names.push_back(part.left(bracket).toString());
        location.indices.push_back(index);
        if (dot < 0)
            break;
        start = dot + 1;
    }
    location.text = text;
    return location;
}

KvFitChipLocation KvFitChipLocation::fromString(const QString &text)
{
    return *sharedFromString(text);
}

std::shared_ptr<const KvFitChipLocation> KvFitChipLocation::sharedFromString(const QString &text)
{
    auto &table = memoTable();
    {
        const std::lock_guard<std::mutex> lock(memoMutex());
        if (const auto *found = table.find(text))
            return *found;
    }
    auto location = std::make_shared<const KvFitChipLocation>(text);
    const std::lock_guard<std::mutex> lock(memoMutex());
    table.insert(text, location);
    return location;
}

int KvFitChipLocation::memoEntries()
{
    const std::lock_guard<std::mutex> lock(memoMutex());
    return memoTable().size();
}

KvFitChipLocation KvFitChipLocation::parent() const
{
    KvFitChipLocation result;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        result.text = text.left(dot);
    if (!names.empty()) {
        result.names.assign(names.begin(), names.end() - 1);
        result.indices.assign(indices.begin(), indices.end() - 1);
    }
    return result;
}

QString KvFitChipLocation::typePath() const
{
    // The names joined by "." and written into one string of its exact size.
    if (names.empty())
        return QString();
    int size = int(names.size()) - 1;
    for (const QString &name : names)
        size += name.size();
    if (size == 0)
        return QString();
    QString path(size, Qt::Uninitialized);
    QChar *out = path.data();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            *out++ = QLatin1Char('.');
        out = std::copy(names[i].constBegin(), names[i].constEnd(), out);
    }
    return path;
}

bool KvFitChipLocation::operator<(const KvFitChipLocation &other) const
{
    const std::size_t common = std::min(names.size(), other.names.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (names[i] != other.names[i])
            return names[i] < other.names[i];
        if (indices[i] != other.indices[i])
            return indices[i] < other.indices[i];
    }
    return names.size() < other.names.size();
}

} // namespace orvia::config_toolkit::fitter::fitlib
