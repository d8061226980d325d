#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include "base/KvSettingsStore.h"
#include "base/KvXmlEncoding.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <vector>

namespace orvia::config_toolkit::projmgmt {

namespace {

const char settingsGroup[] = "KvDesignFile/";

// One counted kind: the elements that count (every element when none is named), how the message names them, the
// setting's key and its member.
struct Kind
{
    std::vector<const char *> elements;
    const char *label;
    const char *key;
    qint64 KvDesignFileLimits::*limit;
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all {
        { { "Device" }, "Device", "maxDevices", &KvDesignFileLimits::maxDevices },
        { { "Block" }, "Block", "maxBlocks", &KvDesignFileLimits::maxBlocks },
        { { "Personality" }, "Personality", "maxPersonalities", &KvDesignFileLimits::maxPersonalities },
        { { "Param" }, "Param", "maxParameters", &KvDesignFileLimits::maxParameters },
        { { "Net" }, "Net", "maxNets", &KvDesignFileLimits::maxNets },
        { { "Port", "Arm" }, "Port and Arm", "maxPorts", &KvDesignFileLimits::maxPorts },
        { { "Mux" }, "Mux", "maxMuxes", &KvDesignFileLimits::maxMuxes },
        { {}, "XML", "maxElements", &KvDesignFileLimits::maxElements },
    };
    return all;
}

template<typename Name> bool counts(const Kind &kind, const Name &name)
{
    if (kind.elements.empty())
        return true;
    for (const char *element : kind.elements) {
        if (name == QLatin1String(element))
            return true;
    }
    return false;
}

bool endsTagName(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// Counts from the bytes alone, without parsing, at least as many elements of each kind as the XML reader would find:
// every '<' that opens no end tag, comment, declaration or processing instruction, by the name after it without its
// prefix. Markup in comments and CDATA sections counts too. True when no count passes its limit.
bool surelyWithinLimits(const KvDesignFileLimits &limits, const std::vector<Kind> &all, const QByteArray &content)
{
    if (!decodesAsUtf8(content))
        return false;
    std::vector<qint64> seen(all.size(), 0);
    const char *const end = content.constData() + content.size();
    for (const char *at = content.constData(); at < end; ++at) {
        if (*at != '<')
            continue;
        const char *const nameStart = at + 1;
        if (nameStart < end && (*nameStart == '/' || *nameStart == '!' || *nameStart == '?'))
            continue;
        const char *nameEnd = nameStart;
        const char *localStart = nameStart;
        while (nameEnd < end && !endsTagName(*nameEnd)) {
            if (*nameEnd == ':')
                localStart = nameEnd + 1;
            ++nameEnd;
        }
        const QLatin1String local(localStart, int(nameEnd - localStart));
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (counts(all[i], local) && ++seen[i] > limits.*all[i].limit)
                return false;
        }
    }
    return true;
}

QString settingKey(const Kind &kind)
{
    return QLatin1String(settingsGroup) + QLatin1String(kind.key);
}

KvDesignFileLimits &limitsInForce()
{
    static KvDesignFileLimits limits = KvDesignFileLimits::fromSettings();
    return limits;
}

} // namespace

KvError KvDesignFileLimits::checkCounts(QIODevice &device, const QString &path) const
{
    const std::optional<Excess> excess = firstExcess(device);
    if (!excess)
        return KvError::success();
    return KvError(-1,
                   QCoreApplication::translate("KvDesignFileLimits",
                                               "%1: The design file holds more than %2 %3 elements, the limit set by "
                                               "\"%4\".")
                       .arg(path, QString::number(excess->limit), excess->elements, excess->setting));
}

std::optional<KvDesignFileLimits::Excess> KvDesignFileLimits::firstExcess(QIODevice &device) const
{
    const std::vector<Kind> &all = kinds();
    // A bound taken from the bytes settles the usual file, far within every limit, without a second parse; a file
    // near or past a limit is counted by the reader, which alone gives the failure and its element.
    if (!device.isSequential()) {
        const qint64 position = device.pos();
        const qint64 wanted = qMin(devicedb::KvDeviceDbLimits::current().maxFileSize, device.size() - position);
        const QByteArray content = device.read(qMax(wanted, qint64(0)));
        const bool whole = device.atEnd();
        if (device.seek(position) && whole && surelyWithinLimits(*this, all, content))
            return std::nullopt;
    }
    std::vector<qint64> seen(all.size(), 0);
    QXmlStreamReader reader(&device);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Kind &kind = all[i];
            if (counts(kind, reader.name()) && ++seen[i] > this->*kind.limit)
                return Excess { this->*kind.limit, QLatin1String(kind.label), settingKey(kind) };
        }
    }
    return std::nullopt;
}

KvDesignFileLimits KvDesignFileLimits::fromSettings()
{
    const auto store = openSettingsStore();
    KvDesignFileLimits limits;
    for (const Kind &kind : kinds())
        limits.*kind.limit = positiveSetting(*store, settingKey(kind), limits.*kind.limit);
    return limits;
}

const KvDesignFileLimits &KvDesignFileLimits::current()
{
    return limitsInForce();
}

void KvDesignFileLimits::setCurrent(const KvDesignFileLimits &limits)
{
    limitsInForce() = limits;
}

} // namespace orvia::config_toolkit::projmgmt
