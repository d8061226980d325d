#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include "shell/KvSettingsStore.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <vector>

namespace orvia::config_toolkit::projmgmt {

namespace {

const char settingsGroup[] = "KvDesignFile/";

// One counted kind: the elements that count, how the message names them, the setting's key and its member.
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
        { { "Block" }, "Block", "maxBlocks", &KvDesignFileLimits::maxBlocks },
        { { "Personality" }, "Personality", "maxPersonalities", &KvDesignFileLimits::maxPersonalities },
        { { "Param" }, "Param", "maxParameters", &KvDesignFileLimits::maxParameters },
        { { "Net" }, "Net", "maxNets", &KvDesignFileLimits::maxNets },
        { { "Port", "Arm" }, "Port and Arm", "maxPorts", &KvDesignFileLimits::maxPorts },
        { { "Mux" }, "Mux", "maxMuxes", &KvDesignFileLimits::maxMuxes },
    };
    return all;
}

// The index of the kind an element counts for, or -1.
int kindOf(const QStringRef &name)
{
    const std::vector<Kind> &all = kinds();
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (const char *element : all[i].elements) {
            if (name == QLatin1String(element))
                return int(i);
        }
    }
    return -1;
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
    std::vector<qint64> counts(kinds().size(), 0);
    QXmlStreamReader reader(&device);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const int index = kindOf(reader.name());
        if (index < 0)
            continue;
        const Kind &kind = kinds()[std::size_t(index)];
        if (++counts[std::size_t(index)] <= this->*kind.limit)
            continue;
        return KvError(-1, QCoreApplication::translate("KvDesignFileLimits",
                                                       "%1: The design file holds more than %2 %3 elements, the "
                                                       "limit set by \"%4\".")
                               .arg(path, QString::number(this->*kind.limit), QLatin1String(kind.label),
                                    settingKey(kind)));
    }
    return KvError::success();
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
