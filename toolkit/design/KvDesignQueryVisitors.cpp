/*
 * Builds the callbacks that a walk over one device's personalities calls, each writing what it
 * finds into a result owned by the caller. Two of them can end the walk early by returning false;
 * the collecting ones return true throughout, so they see the whole device.
 */
#include "toolkit/design/KvDesignQueryVisitors.h"

#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/personalities/KvPersonality.h"

namespace orvia::config_toolkit::config_hw {

using personalities::KvPersonality;

KvPersonalityVisitor locatedProfileVisitor(const QString &location, const devicedb::KvDcDevice &device,
                                           std::optional<KvLocatedProfile> &found)
{
    return [&location, &device, &found](KvPersonality *personality) {
        if (personality->location().text != location)
            return true;
        const KvResultOrError<devicedb::KvHwBlockProfile> profile = devicedb::findHwBlockProfile(device, location);
        // The walk goes on after a failed lookup, leaving the result empty unless a later
        // personality at the same location yields a profile.
        if (profile.isFailure())
            return true;
        found = KvLocatedProfile(profile.value(), personality);
        return false;
    };
}

KvPersonalityVisitor namedPersonalityVisitor(const KvPersonalityRecordBuilder &recordOf,
                                             KvResultOrError<KvPersonalityRecord> &found, const QString &name)
{
    return [&recordOf, &found, &name](KvPersonality *personality) {
        if (personality->identifierName() == name)
            found = KvResultOrError<KvPersonalityRecord>(recordOf(*personality));
        // Code zero means success, so the walk continues while the result is still an error. The
        // caller must therefore pass in an error; a result that starts as success would end the
        // walk after the first personality.
        return found.code != 0;
    };
}

KvPersonalityVisitor kindPatternVisitor(const KvPersonalityRecordBuilder &recordOf,
                                        std::vector<KvPersonalityRecord> &found, const QRegularExpression &pattern)
{
    return [&recordOf, &found, &pattern](KvPersonality *personality) {
        if (pattern.match(personality->location().typePath()).hasMatch())
            found.push_back(recordOf(*personality));
        return true;
    };
}

KvPersonalityVisitor lowerCaseLocationVisitor(std::unordered_set<QString> &locations)
{
    return [&locations](KvPersonality *personality) {
        locations.insert(personality->location().text.toLower());
        return true;
    };
}

KvPersonalityVisitor locationIdVisitor(std::vector<QString> &ids)
{
    return [&ids](KvPersonality *personality) {
        ids.push_back(personality->locationId());
        return true;
    };
}

} // namespace orvia::config_toolkit::config_hw
