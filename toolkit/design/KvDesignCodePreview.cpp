/*
 * Finds the first stored personality at the asked location that has a hardware block profile and
 * returns the text the caller's generator makes for it.
 */
#include "toolkit/design/KvDesignCodePreview.h"

#include "toolkit/codegen/KvGeneratedFileUtils.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/personalities/KvPersonality.h"

namespace orvia::config_toolkit::config_hw {

QString KvDesignCodePreview::preview(const devicedb::KvDcDevice &device,
                                     const std::vector<const personalities::KvPersonality *> &storedPersonalities,
                                     const QString &location, const QStringList &aliases, const Generate &generate)
{
    for (const personalities::KvPersonality *personality : storedPersonalities) {
        if (!personality || personality->location().text != location)
            continue;
        // The profile supplies the file name handed to the generator, so an entry without one is
        // passed over without an error.
        const auto profile = devicedb::findHwBlockProfile(device, location);
        if (profile.isFailure())
            continue;
        const KvResultOrError<QString> preview
            = generate(aliases, *personality, codegen::generatedFileName(profile.value()));
        // A generator failure ends the search: its message becomes the preview text itself.
        if (preview.isFailure())
            return tr("Unable to generate code. %1").arg(preview.message());
        return preview.value();
    }
    return QString();
}

} // namespace orvia::config_toolkit::config_hw
