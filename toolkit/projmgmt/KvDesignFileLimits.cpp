#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include "shell/KvSettingsStore.h"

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

bool counts(const Kind &kind, const QStringRef &name)
{
    if (kind.elements.empty())
        return true;
    for (const char *element : kind.elements) {
        if (name == QLatin1String(element))
            return true;
    }
    return false;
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
    const std::vector<Kind> &all = kinds();
    std::vector<qint64> seen(all.size(), 0);
    QXmlStreamReader reader(&device);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Kind &kind = all[i];
            if (!counts(kind, reader.name()) || ++seen[i] <= this->*kind.limit)
                continue;
            return KvError(-1, QCoreApplication::translate("KvDesignFileLimits",
                                                           "%1: The design file holds more than %2 %3 elements, the "
                                                           "limit set by \"%4\".")
                                   .arg(path, QString::number(this->*kind.limit), QLatin1String(kind.label),
                                        settingKey(kind)));
        }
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
