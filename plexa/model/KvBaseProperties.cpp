/*
 * Provides the rules for IDAC properties that parameter sets share: whether a widget's codes may
 * be edited, and how the three channel properties are presented. Both read the current
 * configuration on each call, so they have to be applied again after the scan or calibration
 * settings change.
 */
#include "plexa/model/KvBaseProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

namespace orvia::plexa {

KvBaseProperties::KvBaseProperties(const char *id, const QString &title, QObject *parent)
    : common::KvProperties(QLatin1String(id), title, parent)
{
}

KvBaseProperties::KvBaseProperties(const QString &id, const QString &title, QObject *parent)
    : common::KvProperties(id, title, parent)
{
}

bool KvBaseProperties::idacEditable(KvConfiguration &configuration, const KvWidget &widget)
{
    // Each sensing method has its own calibration switch, and only the one matching the widget
    // counts.
    if (widget.isZedo() && configuration.zedoProperties()->idacAutocalEn()->get())
        return false;
    if (widget.isMibo() && configuration.miboProperties()->idacAutocalEn()->get())
        return false;
    return true;
}

void KvBaseProperties::arrangeIdacChannels(KvConfiguration &configuration,
                                           const std::array<common::KvProperty *, 3> &channels,
                                           const std::array<QString, 3> &names, const QString &singleName, bool visible,
                                           bool editable)
{
    const bool multiFrequency = configuration.generalProperties()->multiFreqScanEn()->get();
    for (int channel = 0; channel < 3; ++channel) {
        if (multiFrequency)
            channels[channel]->setName(names[channel]);
        // With multi-frequency scan off, a visible group shows channel 0 alone; with visible
        // false, all three are hidden.
        channels[channel]->setVisible(visible && (multiFrequency || channel == 0));
        // Editability is set on hidden channels too, so visibility and editability stay
        // independent.
        channels[channel]->setEditable(editable);
    }
    // Channels 1 and 2 are hidden in this case and keep the labels they had.
    if (!multiFrequency)
        channels[0]->setName(singleName);
}

} // namespace orvia::plexa
