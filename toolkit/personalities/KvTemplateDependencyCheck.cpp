/*
 * Decides whether a template's dependencies hold at one chip location. The IP block requirements,
 * the dependent resource paths and the location pattern must all be met; the paths are looked up
 * in the location tree by child name.
 */
#include "toolkit/personalities/KvTemplateDependencyCheck.h"

#include "toolkit/devicedb/KvLocationNode.h"
#include "base/KvSimplePattern.h"

#include <cstdint>
#include <stdexcept>

namespace orvia::config_toolkit::personalities {

namespace {

bool resourcePatternMatches(const QRegularExpression &pattern, const fitter::fitlib::KvFitChipLocation &location)
{
    return patternMatches(pattern, location.typePath()) || patternMatches(pattern, location.text);
}

bool hasResourcePathFrom(const devicedb::KvLocationNode &node, const QStringList &parts, int first)
{
    // Siblings may share a name, so a match whose subtree lacks the rest of the path does not end
    // the search. The start node's own name is not compared.
    for (const auto &child : node.children) {
        if (child->name != parts.at(first))
            continue;
        if (first + 1 == parts.size() || hasResourcePathFrom(*child, parts, first + 1))
            return true;
    }
    return false;
}

} // namespace

bool isSatisfiedAt(const KvPersonalityDependencies &dependencies, const devicedb::KvLocationNode &resources,
                   const KvIpBlockInstances &ipBlocks, const fitter::fitlib::KvFitChipLocation &location)
{
    for (const auto &requirement : dependencies.ipBlocks) {
        if (!isSatisfiedAt(requirement, ipBlocks, location))
            return false;
    }
    const bool matches = resourcePatternMatches(dependencies.resourcePattern, location);
    for (const QString &resource : dependencies.dependentResources) {
        // Empty parts are kept, so "a..b" needs a child with an empty name between the two and
        // does not pass as "a.b".
        if (!hasResourcePath(resources, resource.split(QLatin1Char('.'), Qt::KeepEmptyParts)))
            return false;
    }
    return matches;
}

bool isSatisfiedAt(const KvIpBlockRequirement &requirement, const KvIpBlockInstances &ipBlocks,
                   const fitter::fitlib::KvFitChipLocation &location)
{
    if (location.indices.empty())
        throw std::out_of_range("location without segments");
    const int index = location.indices.front();
    // The names are alternatives: the first with an instance at the location's leading index
    // decides, and later names are not tried even if its parameters differ.
    for (const QString &name : requirement.names) {
        const auto block = ipBlocks.find(name);
        if (block == ipBlocks.end())
            continue;
        const auto instance = block->second.find(index);
        if (instance == block->second.end())
            continue;
        for (const auto &[param, required] : requirement.params) {
            const auto found = instance->second.parameters.constFind(param);
            if (found == instance->second.parameters.constEnd()
                || static_cast<std::int16_t>(*found) != static_cast<std::int16_t>(required))
                return false;
        }
        return true;
    }
    return false;
}

bool hasResourcePath(const devicedb::KvLocationNode &node, const QStringList &parts)
{
    return !parts.isEmpty() && hasResourcePathFrom(node, parts, 0);
}

} // namespace orvia::config_toolkit::personalities
