#pragma once

#include "plexa/model/KvProperties.h"

#include <array>

namespace orvia::plexa {

class KvConfiguration;
class KvWidget;

// The base of every Plexa parameter set: a property set that adapts what it shows to the configuration.
class KvBaseProperties : public common::KvProperties
{
public:
    KvBaseProperties(const char *id, const QString &title, QObject *parent);
    KvBaseProperties(const QString &id, const QString &title, QObject *parent);

    // Recomputes which properties are visible and editable and what their labels and read-only texts say;
    // never changes a stored value. tunerMode is false for every call this program makes.
    virtual void updateProperties(KvConfiguration &configuration, bool tunerMode) = 0;

protected:
    // Whether the IDAC values of the widget may be edited by hand: not while its sensing method calibrates them.
    static bool idacEditable(KvConfiguration &configuration, const KvWidget &widget);
    // Labels, shows and unlocks the three IDAC channels: all three under multi-frequency scan, otherwise only the
    // first, under its single-channel label.
    static void arrangeIdacChannels(KvConfiguration &configuration, const std::array<common::KvProperty *, 3> &channels,
                                    const std::array<QString, 3> &names, const QString &singleName, bool visible,
                                    bool editable);
};

} // namespace orvia::plexa
