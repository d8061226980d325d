#pragma once

#include <QCoreApplication>
#include <QString>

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
// A row is on a pin while its arm holds it, and also while its arm has not changed since an arm of another of the
// block's muxes took the pin from it (a shield's arm that takes a sensor's pin): the sensor keeps that pin as the
// user knows it, so both rows are on it, whichever of the two arms the design left it on.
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

    // One finding for every row on a pin that an earlier row of the same personality's muxes is on (muxes by key,
    // arms by index), naming the earlier row, this one and the pin: a third row on a pin names the first one again.
    // Where the first is a row whose pin another arm took, the arms that hold the pin are warned of among themselves
    // too, as the design opened again, which holds no take, warns of them (two shields on a sensor row's pin).
    // Rows are named as the design holds them: an arm that took its pin while an arm of another mux at its index is
    // on a pin, or that the netlist knows is not the row stored for its index (see
    // KvDesignNetlist::isStoredRowsArm), is named by its own name ("Shield pin 1").
    // Muxes whose personality is not placed are passed over: without it they are no block's rows.
    static std::vector<Finding> find(const config_hw::KvDesignNetlist &netlist,
                                     personalities::IKvPersonalityEvaluator &evaluator);

private:
    // A row by its mux parameter's id and its arm's index.
    struct Row
    {
        QString muxId;
        int arm = -1;
        // Named by the arm's own name: the name stored for its index is another arm's row.
        bool ownName = false;
    };

    static bool sameRow(const Row &a, const Row &b);
    static QString message(personalities::KvPersonality &personality, const Row &first, const Row &second,
                           const fitter::fitlib::KvFitChipLocation &pin);
};

} // namespace orvia::config_toolkit::validation
