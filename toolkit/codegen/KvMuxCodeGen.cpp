/*
 * Turns the routes of a device into C register writes and defines for the muxes they pass through.
 * generate looks in each route tree for a wire followed by a mux followed by a wire, decides which
 * wire is the input, and asks muxWriteStatement and muxDefineLine for one line each. The lines
 * collect in two members that includes, headerText and sourceText read, so generate has to run
 * before them. One KvMuxGenContext serves the whole run and answers the conditions attached to the
 * mux outputs.
 */
#include "toolkit/codegen/KvMuxCodeGen.h"

#include "toolkit/codegen/KvMuxGenContext.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/expressions/KvExprEval.h"

#include <algorithm>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

using fitter::fitlib::KvFitChipMux;
using fitter::fitlib::KvFitChipRoutingResource;
using fitter::fitlib::KvFitChipWire;
using fitter::fitlib::KvMuxOutputRegister;
using fitter::fitlib::KvMuxRegisters;

bool contains(const std::vector<KvFitChipRoutingResource *> &resources, const KvFitChipRoutingResource *resource)
{
    return std::find(resources.begin(), resources.end(), resource) != resources.end();
}

// Finds the entry by pointer identity and returns a pointer into the table itself, valid as long
// as the table is not changed; null means that the wire is not a known output.
const KvMuxOutputRegister *outputOf(const KvMuxRegisters &info, const KvFitChipRoutingResource *output)
{
    const auto found = info.outputRegisters.find(output);
    return found == info.outputRegisters.end() ? nullptr : &found->second;
}

const QString *selectValueOf(const KvMuxRegisters &info, const KvFitChipRoutingResource *input)
{
    const auto found = info.selectValues.find(input);
    return found == info.selectValues.end() ? nullptr : &found->second;
}

// Calls the function with each follower of the resource in the tree that is of the given type, in the tree's order.
template<typename Resource, typename Function>
void forEachFollowerOfType(const KvRouteTree &tree, const KvFitChipRoutingResource *resource, Function function)
{
    // A resource without an entry ends its branch of the tree, so it simply has no followers.
    const auto entry = tree.find(resource);
    if (entry == tree.end())
        return;
    for (const KvFitChipRoutingResource *follower : entry->second) {
        // The cast gives null for a follower of another type, and also for a null follower; both
        // are skipped.
        if (const auto *typed = dynamic_cast<const Resource *>(follower))
            function(typed);
    }
}

} // namespace

KvMuxCodeGen::KvMuxCodeGen(const MuxRegisters *muxRegisters)
    : m_muxRegisters(muxRegisters)
{
}

std::vector<QString> KvMuxCodeGen::includes() const
{
    // Only the register writes need the device headers; defines alone do not ask for the include.
    if (m_sourceLines.empty())
        return {};
    return { QStringLiteral("kv_device_headers") };
}

std::vector<QString> KvMuxCodeGen::headerText() const
{
    return m_headerLines;
}

std::vector<QString> KvMuxCodeGen::sourceText() const
{
    return m_sourceLines;
}

void KvMuxCodeGen::generate(const KvDeviceRoutes &routes)
{
    // Cleared before the null check, so a second call does not add to the first one's lines and a
    // missing table leaves both lists empty.
    m_sourceLines.clear();
    m_headerLines.clear();
    if (!m_muxRegisters)
        return;
    // Built from all routes at once, so a condition on one route can ask about a block that only
    // another route uses.
    KvMuxGenContext context(routes);
    for (const auto &route : routes) {
        const KvRouteTree &tree = route.second;
        for (const auto &entry : tree) {
            const auto *wire = dynamic_cast<const KvFitChipWire *>(entry.first);
            if (!wire)
                continue;
            forEachFollowerOfType<KvFitChipMux>(tree, wire, [&](const KvFitChipMux *mux) {
                const auto registers = m_muxRegisters->find(mux);
                if (registers == m_muxRegisters->end())
                    return;
                forEachFollowerOfType<KvFitChipWire>(tree, mux, [&](const KvFitChipWire *next) {
                    // The tree may pass a mux against its signal direction. For wire A, mux, wire
                    // B with B among the inputs and A among the outputs, forward is false and the
                    // pair is swapped to input B, output A. A pair that fits neither way finds no
                    // table entry and yields empty lines.
                    const bool forward = contains(mux->inputs, wire) && !mux->outputs.empty()
                        && contains(mux->outputs, next);
                    const KvFitChipRoutingResource *input = forward ? wire : next;
                    const KvFitChipRoutingResource *output = forward ? next : wire;
                    const QString statement = muxWriteStatement(registers->second, input, output, context);
                    if (!statement.isEmpty())
                        m_sourceLines.push_back(statement);
                    // Made independently of the write: an output whose condition is false, or
                    // which has no register, still gets its define.
                    const QString define = muxDefineLine(registers->second, input, output);
                    if (!define.isEmpty())
                        m_headerLines.push_back(define);
                });
            });
        }
    }
    // Sorting makes the text independent of the order in which routes and trees are iterated, so
    // the same design gives the same lines. It also means that the writes appear in alphabetical
    // order and not in route order.
    std::sort(m_sourceLines.begin(), m_sourceLines.end());
    std::sort(m_headerLines.begin(), m_headerLines.end());
}

QString KvMuxCodeGen::muxWriteStatement(const KvMuxRegisters &info, const KvFitChipRoutingResource *input,
                                        const KvFitChipRoutingResource *output, KvMuxGenContext &context)
{
    const QString *value = selectValueOf(info, input);
    const KvMuxOutputRegister *field = outputOf(info, output);
    if (!value || !field)
        return QString();
    const KvResultOrError<bool> condition = expressions::KvExprEval::evaluateBool(context, field->generateCode);
    // Has to come before the result is examined: a wrong isBlockUsed call also shows up as a
    // failed condition and would otherwise be dropped without a word, like a condition that is
    // false.
    context.rethrowCallFault();
    if (condition.isFailure() || !condition.value() || field->registerName.isEmpty())
        return QString();
    // The mask must already be at the field's position, while the value is shifted here. Mask
    // 0x30, value 2 and shift 4 on register REG give "REG = (REG & ~0x30) | (2 << 4);", which
    // clears bits 4 and 5 and sets bit 5. Bits outside the mask survive only if the value fits the
    // field.
    return QStringLiteral("%1 = (%1 & ~%2) | (%3 << %4);").arg(field->registerName, field->mask, *value, field->shift);
}

QString KvMuxCodeGen::muxDefineLine(const KvMuxRegisters &info, const KvFitChipRoutingResource *input,
                                    const KvFitChipRoutingResource *output)
{
    const QString *value = selectValueOf(info, input);
    const KvMuxOutputRegister *field = outputOf(info, output);
    if (!value || !field || field->define.isEmpty())
        return QString();
    return QStringLiteral("#define %1 %2").arg(field->define, *value);
}

} // namespace orvia::config_toolkit::config_hw::codegen
