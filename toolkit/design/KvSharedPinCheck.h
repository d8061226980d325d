#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::config_hw {
class KvDesignNetlist;
}

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipLocation;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
class KvPersonality;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::validation {

// Rows of one block that share a pin. Each arm of a personality's muxes is a row with a pin of its own (a sensor,
// or a shield, of a touch block); two arms on one pin make the block read one electrode as two rows. A design may
// hold that, and it still generates, so it is a warning rather than an error; the way to share a pin on purpose is
// the touch configuration's own (an electrode that names another's pin), not a second row.
class KvSharedPinCheck
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::validation::KvSharedPinCheck)

public:
    struct Finding
    {
        personalities::KvPersonality *personality = nullptr;
        // The personality's location text.
        QString location;
        QString message;
    };

    // One finding for every arm whose pin an earlier arm of the same personality's muxes holds (muxes by key, arms
    // by index), naming the earlier row, this one and the pin: a third row on a pin names the first one again.
    // Muxes whose personality is not placed are passed over: without it they are no block's rows.
    static std::vector<Finding> find(const config_hw::KvDesignNetlist &netlist,
                                     personalities::IKvPersonalityEvaluator &evaluator);

private:
    // An arm by its mux parameter's id and its index.
    struct Arm
    {
        QString muxId;
        int arm = -1;
    };

    // The findings among the muxes of one personality, given by their keys in order.
    static void findAmongMuxes(const config_hw::KvDesignNetlist &netlist, personalities::KvPersonality &personality,
                               const QString &location, const QStringList &muxKeys, std::vector<Finding> &findings);
    static QString message(personalities::KvPersonality &personality, const Arm &first, const Arm &second,
                           const fitter::fitlib::KvFitChipLocation &pin);
};

} // namespace orvia::config_toolkit::validation
