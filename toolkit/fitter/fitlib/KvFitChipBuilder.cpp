/*
 * Turns the device's block list and connectivity definitions into trees of location nodes. The
 * constructor collects the woundings, builds the tree of each usable block instance and then
 * resolves the dependencies between blocks, which needs all trees in place. Within a block, ports
 * and wires go into per-block tables first, because muxes, switches, sub-blocks and includes look
 * wires up there by name. Counts, widths and names are texts: the numbers of the enclosing
 * repetitions replace their index placeholders, then the expression evaluator runs, and its
 * results are remembered for one instance at a time. Bad data ends the build with an exception.
 */
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvFitChipMux.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvFitChipWire.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprContextFormatting.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/fitter/fitlib/KvFitBitName.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"

#include <optional>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using expressions::KvExprEval;
using expressions::KvExprItem;
using expressions::KvExprKind;
using korpa_arch::KvHwIpBlocks;
using korpa_arch::KvHwIpParameter;
using namespace korpa_orvia;

namespace {

// The instance's parameters as identifiers. Stands in for the evaluation contexts of the personalities until they
// exist; the pin-package functions are not answered yet.
class IpParameterContext : public expressions::IKvExprContext
{
public:
    explicit IpParameterContext(const KvHwIpParameter &entry)
        : m_entry(entry)
    {
    }

    std::optional<KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types, const QString &name) override
    {
        // A name that is not a parameter gives no value rather than an error, so this context does
        // not decide what an unknown identifier means.
        const auto found = m_entry.parameters.constFind(name);
        if (found == m_entry.parameters.constEnd())
            return std::nullopt;
        return KvExprItem(types.int64Type(), QVariant(qlonglong(*found)));
    }

    std::optional<KvExprItem> callFunction(const expressions::KvExprTypeMgr &, const QString &,
                                           const std::vector<KvExprItem> &) override
    {
        return std::nullopt;
    }

private:
    // Held by reference, so the context must not outlive the entry; build() creates one per
    // instance, inside the loop over the loaded list.
    const KvHwIpParameter &m_entry;
};

const KvHwIpBlocks *emptyIpBlocks()
{
    // One shared object that lives until the program ends, so the pointer handed to the loader in
    // build() cannot dangle.
    static const KvHwIpBlocks empty;
    return &empty;
}

[[noreturn]] void throwMissingKey()
{
    // The exception type matters: build() catches std::out_of_range and puts the block's type and
    // version in front of this text, which alone would not tell where the lookup failed.
    throw std::out_of_range("invalid unordered_map<K, T> key");
}

KvFitChipRoutingResource *wireOrThrow(const KvResourceTable &wires, const QString &name)
{
    KvFitChipRoutingResource *wire = wires.find(name);
    if (!wire)
        throwMissingKey();
    return wire;
}

// A wire range "name[first:second]": a name of ASCII letters, digits and "_", and two runs of ASCII digits.
struct BusRange
{
    // The name is a copy, but the two digit runs below only refer to the parsed text, which must
    // therefore outlive the range.
    QString name;
    QStringRef first;
    QStringRef second;
};

bool isBusNameCharacter(QChar c)
{
    // Compared by code because QChar's own letter and digit tests also accept characters outside
    // ASCII.
    const ushort code = c.unicode();
    return code == '_' || (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

// The digits from the position on, which moves past them.
QStringRef digitsAt(const QString &text, int &position)
{
    // No digit at the position gives an empty reference and leaves the position alone;
    // busRangeOf() relies on that to reject "a[:3]".
    const int start = position;
    while (position < text.size() && text.at(position) >= QLatin1Char('0') && text.at(position) <= QLatin1Char('9'))
        ++position;
    return text.midRef(start, position - start);
}

// The range the whole text spells, read by hand rather than by a regular expression (whose machine code would be
// compiled for a handful of ranges); the text is trimmed, so no line break can follow the range.
std::optional<BusRange> busRangeOf(const QString &text)
{
    // With "data[7:0]" the position stops at 4 on "[", at 6 on ":" after reading "7", and at 8 on
    // "]" after reading "0". Since 8 + 1 equals the size of 9, nothing follows the bracket and the
    // range is accepted.
    int position = 0;
    while (position < text.size() && isBusNameCharacter(text.at(position)))
        ++position;
    if (position == 0 || position >= text.size() || text.at(position) != QLatin1Char('['))
        return std::nullopt;
    BusRange range;
    range.name = text.left(position);
    range.first = digitsAt(text, ++position);
    if (range.first.isEmpty() || position >= text.size() || text.at(position) != QLatin1Char(':'))
        return std::nullopt;
    range.second = digitsAt(text, ++position);
    if (range.second.isEmpty() || position + 1 != text.size() || text.at(position) != QLatin1Char(']'))
        return std::nullopt;
    return range;
}

KvFitChipBuilder::IndexList prepended(int number, const KvFitChipBuilder::IndexList &list)
{
    // The innermost repetition comes first: 2 in front of { 1 } gives { 2, 1 }, where "$idx" reads
    // 2 and "$inst" reads 1. Every nesting level thus shifts the older numbers one place back.
    KvFitChipBuilder::IndexList result { number };
    result.insert(result.end(), list.begin(), list.end());
    return result;
}

// The value kept for the text, or the evaluation's, kept when it succeeds; without a memo, the evaluation's.
template<typename Value, typename Evaluate>
Value throughMemo(QHash<QString, Value> *memo, const QString &text, const Evaluate &evaluate)
{
    if (!memo)
        return evaluate();
    const auto known = memo->constFind(text);
    if (known != memo->constEnd())
        return *known;
    // An evaluation that throws stores nothing, so a failing text is evaluated anew and fails
    // again on its next use.
    const Value value = evaluate();
    memo->insert(text, value);
    return value;
}

// Returns a copy, so passing a temporary result is fine. A failure becomes a
// KvFitChipBuilderException carrying the result's own error.
template<typename Result> auto valueOrThrow(const Result &result)
{
    if (result.isFailure())
        throw KvFitChipBuilderException(result.error());
    return result.value();
}

} // namespace

KvFitChipBuilder::KvFitChipBuilder(const devicedb::KvDcDevice &device)
    : device(&device)
{
    // The order is fixed: addBlock() asks the woundings while build() runs, and finish() resolves
    // dependencies against the complete set of blocks.
    device.collectWoundings(woundings);
    build();
    finish();
}

void KvFitChipBuilder::build()
{
    const auto ipBlocks = device->loadViaWexelDieView<KvHwIpBlocks>(
        device->wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &view) { return view.ipBlocksFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwIpBlocks, emptyIpBlocks());
    const KvHwIpBlocks *list = valueOrThrow(ipBlocks);
    for (const auto &[type, instances] : list->blocks) {
        for (const auto &[instance, entry] : instances) {
            // Entries without a positive version are passed over and get neither a node nor a
            // registered location.
            if (entry.version <= 0)
                continue;
            // An entry may name a connectivity type of its own; otherwise the type it is listed
            // under selects the definition.
            const QString definitionType = entry.type.isEmpty() ? type : entry.type;
            const KvIpConnectivity *definition = valueOrThrow(device->ipConnectivity(definitionType, entry.version));
            try {
                IpParameterContext parameters(entry);
                expressions::KvExprContextFormatting formatting;
                Chain chain { &parameters, &formatting };
                // The memo is keyed by text alone, yet the same text can give another value under
                // another instance's parameters, so each instance starts with an empty one that is
                // tied to its chain.
                m_memo = EvaluationMemo();
                m_memo.chain = &chain;
                std::unique_ptr<KvLocationNode> node = addBlock(QString(), *definition, chain, { instance });
                // The chain is a local of this iteration and a later one may sit at the same
                // address. Clearing the memo keeps that address from matching results of this
                // instance.
                m_memo = EvaluationMemo();
                // A wounded instance gives no node and is left out of both the locations and the
                // blocks.
                if (!node)
                    continue;
                registerLocations(*node, &entry);
                auto &slot = blocks[node->name][node->index];
                if (!slot)
                    slot = std::move(node);
            } catch (const std::out_of_range &error) {
                // Rethrown as the same type with the definition's type and version in front,
                // because the lookup's own message names neither.
                throw std::out_of_range(
                    tr("Error while loading connectivity information for '%1' version %2. ")
                        .arg(definitionType)
                        .arg(entry.version)
                        .toStdString()
                    + error.what());
            }
        }
    }
}

void KvFitChipBuilder::registerLocations(const KvLocationNode &node, const KvHwIpParameter *entry)
{
    // The first entry registered for a location text stays. What is kept is a pointer into the
    // loaded block list, so that list must live as long as the data is used. Nested nodes share
    // the entry of their top-level instance.
    if (!data.locations.contains(node.location.text))
        data.locations.insert(node.location.text, entry);
    for (const auto &child : node.children)
        registerLocations(*child, entry);
}

void KvFitChipBuilder::finish()
{
    // Nodes are grouped by the dotted names from the top block down, without instance numbers. If
    // two instances of "a" each hold three children "b", the path "a.b" leads to six nodes.
    std::map<QString, std::vector<KvLocationNode *>> byTypePath;
    std::deque<std::pair<QString, KvLocationNode *>> queue;
    for (const auto &[name, instances] : blocks) {
        for (const auto &entry : instances)
            queue.emplace_back(name, entry.second.get());
    }
    while (!queue.empty()) {
        // Copied rather than bound by reference, since pop_front() destroys the element while the
        // path is still needed for the children.
        const auto [path, node] = queue.front();
        queue.pop_front();
        byTypePath[path].push_back(node);
        for (const auto &child : node->children)
            queue.emplace_back(path + QLatin1Char('.') + child->name, child.get());
    }
    for (const auto &[node, types] : dependentTypes) {
        // Creates the entry even when no type below is found, so a node with recorded dependencies
        // has at least an empty list.
        auto &forward = forwardDependencies[node];
        for (const QString &type : types) {
            const auto found = byTypePath.find(type);
            // A type with no node on this device, for instance because its blocks are all wounded,
            // adds no dependency and is no error.
            if (found == byTypePath.end())
                continue;
            // Each match is entered in both directions, so the two maps mirror each other. The
            // paths are matched whole: a nested block is found under "a.b", not under "b".
            for (KvLocationNode *target : found->second) {
                forward.push_back(target);
                reverseDependencies[target].push_back(node);
            }
        }
    }
}

std::unique_ptr<KvLocationNode> KvFitChipBuilder::addBlock(const QString &parentText,
                                                           const KvIpConnectivity &definition, Chain &chain,
                                                           const IndexList &list)
{
    // The first number of the list is the block's own index, so the list must not be empty. A
    // block without a parent text becomes a top-level location.
    const KvFitChipLocation location = parentText.isEmpty()
        ? KvFitChipLocation(definition.type, list.at(0))
        : KvFitChipLocation(definition.type, list.at(0), KvFitChipLocation::fromString(parentText));
    // Checked before anything is evaluated, so errors in the texts of a wounded block do not
    // surface. Callers must expect the null pointer.
    if (woundings.isWounded(location))
        return nullptr;

    BlockTables tables;
    evaluateRegisterControls(definition.registers, list, chain, tables.registerControls);
    // A leaf block gets ports but no wires for them.
    const bool leaf = definition.wires.empty() && definition.muxes.empty() && definition.blocks.empty()
        && definition.includes.empty();
    // Port wires and declared wires must exist before the steps that follow, which find them in
    // the tables by name; a later wire would be reported as missing. Includes come last, so merged
    // definitions can also connect to what this block has declared.
    addSizedPorts(location, definition.ports, list, chain, tables, leaf);
    addWires(location.text, definition.wires, list, chain, tables);
    addMux(location.text, definition.muxes, list, chain, tables);
    addSwitch(location.text, definition.switches, list, chain, tables);
    addSubBlocks(location, definition.blocks, list, chain, tables);
    addConnectivity(location, definition.includes, list, chain, tables);

    // Taken only when no step needs a lookup by name any more. Muxes and switches keep plain
    // pointers to the wires, which stay valid as the ownership passes to the node.
    KvLocationNode::Resources wires = tables.wires.takeAll();
    const QString displayName = evaluateString(chain, definition.displayName, list);
    const QString displayPath = evaluateString(chain, definition.displayPath, list);
    return std::make_unique<KvLocationNode>(location, displayName, displayPath, std::move(tables.ports),
                                            std::move(tables.children), std::move(tables.muxes),
                                            std::move(tables.switches), std::move(wires), std::move(tables.wirePorts),
                                            std::move(tables.registerControls));
}

void KvFitChipBuilder::evaluateRegisterControls(const std::vector<KvIpConnRegister> &registers, const IndexList &list,
                                                Chain &chain, std::vector<KvFitSwitchControl> &out)
{
    for (const KvIpConnRegister &element : registers) {
        const QString name = evaluateString(chain, element.name, list);
        const QString mask = evaluateString(chain, element.mask, list);
        // A control needs both a register name and a mask; an element where either evaluates to
        // nothing is dropped without an error.
        if (!name.isEmpty() && !mask.isEmpty())
            out.push_back({ element.control, name, mask });
    }
}

void KvFitChipBuilder::addSizedPorts(const KvFitChipLocation &blockLocation, const std::vector<KvIpConnPort> &ports,
                                     const IndexList &list, Chain &chain, BlockTables &tables, bool leaf)
{
    for (const KvIpConnPort &port : ports) {
        const int width = evaluateInt(chain, port.width, list);
        // The entry is made even for a width of 0 or less, which leaves it without bits.
        auto &bits = tables.ports[port.name];
        for (int bit = 0; bit < width; ++bit)
            bits.push_back(std::make_unique<KvFitChipPort>(blockLocation, port.name, bit, port.displayName, port.type,
                                                           port.direction, port.routable));
        if (leaf)
            continue;
        // Without a placeholder in the port's name, the wire of a bit is named as the bit's port segment, and its
        // qualified name is the port's location text.
        const bool sharesPortText = !port.name.contains(QLatin1Char('%'))
            && blockLocation.names.empty() == blockLocation.text.isEmpty();
        // A port name listed twice appends to the same bits. With widths 4 and then 2, the vector
        // holds 6 bits and the second round starts at 6 - 2 = 4. A negative width counts as 0, as
        // converting it to an unsigned size would give a huge number.
        const std::size_t firstBit = bits.size() - std::size_t(std::max(width, 0));
        for (int bit = 0; bit < width; ++bit) {
            const QString name = bitName(port.name, bit);
            tables.wires.insert(name,
                                sharesPortText ? std::make_unique<KvFitChipWire>(
                                    name, blockLocation.text, bits[firstBit + std::size_t(bit)]->locationText)
                                               : std::make_unique<KvFitChipWire>(name, blockLocation.text));
        }
    }
}

void KvFitChipBuilder::addWires(const QString &locationText, const std::vector<KvIpConnWire> &wires,
                                const IndexList &list, Chain &chain, BlockTables &tables)
{
    for (const KvIpConnWire &wire : wires) {
        const int width = evaluateInt(chain, wire.width, list);
        for (int bit = 0; bit < width; ++bit) {
            // The bit number is always appended, so a wire "w" of width 1 is found as "w[0]" and
            // not as "w". The name itself is used as written, with no placeholder or expression
            // applied.
            const QString name = bitName(wire.name, bit);
            tables.wires.insert(name, std::make_unique<KvFitChipWire>(name, locationText));
        }
    }
}

void KvFitChipBuilder::addMux(const QString &locationText, const std::vector<KvIpConnMux> &muxes,
                              const IndexList &list, Chain &chain, BlockTables &tables)
{
    // Resolves a text to wires of this block, in the order of the expanded names. The first name
    // without a wire ends the build with that name in the message.
    const auto wiresOf = [&](const QString &text, const IndexList &at) {
        std::vector<KvFitChipRoutingResource *> found;
        for (const QString &name : expandBusName(chain, at, text)) {
            KvFitChipRoutingResource *wire = tables.wires.find(name);
            if (!wire)
                throw KvFitChipBuilderException(KvError(tr("Wire '%1' does not exist.").arg(name)));
            found.push_back(wire);
        }
        return found;
    };
    // Each element once with the list, or once per number of its count with that number in front.
    const auto repeat = [&](const QString &countText, const IndexList &at, const auto &add) {
        const int count = evaluateInt(chain, countText, at);
        // A count of 0 or less still adds the element once, with the list unchanged, so "$idx" is
        // then the mux's number. A count of 1 also adds it once but puts a 0 in front, which makes
        // "$idx" the repetition's number and moves the mux's number to "$inst".
        if (count <= 0) {
            add(at);
            return;
        }
        for (int j = 0; j < count; ++j)
            add(prepended(j, at));
    };

    for (const KvIpConnMux &mux : muxes) {
        const QString name = evaluateString(chain, mux.name, list);
        const int count = evaluateInt(chain, mux.count, list);
        const int capacity = evaluateInt(chain, mux.capacity, list);
        for (int i = 0; i < count; ++i) {
            // For mux 2 of instance 1 the list is { 2, 1 }, so input and output texts can name
            // both the mux and the instance around it.
            const IndexList muxList = prepended(i, list);
            std::vector<KvFitChipRoutingResource *> inputs;
            std::vector<KvFitChipRoutingResource *> outputs;
            KvMuxRegisters registers;
            for (const KvIpConnMuxInput &input : mux.inputs) {
                repeat(input.count, muxList, [&](const IndexList &at) {
                    const auto wires = wiresOf(input.wire, at);
                    inputs.insert(inputs.end(), wires.begin(), wires.end());
                    // An input without a select value still joins the mux; it only has no entry
                    // among the register values.
                    if (input.value.isEmpty())
                        return;
                    const QString value = evaluateString(chain, input.value, at);
                    // All wires that one input text expands to share a single select value.
                    for (const KvFitChipRoutingResource *wire : wires)
                        registers.selectValues[wire] = value;
                });
            }
            for (const KvIpConnMuxOutput &output : mux.outputs) {
                repeat(output.count, muxList, [&](const IndexList &at) {
                    const auto wires = wiresOf(output.wire, at);
                    outputs.insert(outputs.end(), wires.begin(), wires.end());
                    // The first four texts go through the evaluator, while the generated code only
                    // has its index placeholders replaced and is otherwise kept as written.
                    const KvMuxOutputRegister outputRegister {
                        evaluateString(chain, output.register_, at), evaluateString(chain, output.shift, at),
                        evaluateString(chain, output.mask, at), evaluateString(chain, output.define, at),
                        substituteIndexPlaceholder(output.generateCode, at)
                    };
                    const bool complete = !outputRegister.registerName.isEmpty() && !outputRegister.shift.isEmpty()
                        && !outputRegister.mask.isEmpty();
                    // An output is recorded when it has register name, shift and mask together, or
                    // a define alone. With neither it stays an output of the mux but has no
                    // register.
                    if (!complete && outputRegister.define.isEmpty())
                        return;
                    for (const KvFitChipRoutingResource *wire : wires)
                        registers.outputRegisters[wire] = outputRegister;
                });
            }
            // The mux number is always part of the name, so a single mux "m" is called "m[0]".
            tables.muxes.push_back(std::make_unique<KvFitChipMux>(bitName(name, i), locationText, mux.physical,
                                                                  !mux.bidirectional, capacity, inputs, outputs));
            // Register data is kept only if there is something to select and somewhere to write
            // it. The key is the mux's own address, which does not change when the vector grows or
            // moves.
            if (!registers.selectValues.empty() && !registers.outputRegisters.empty())
                data.muxes[tables.muxes.back().get()] = std::move(registers);
        }
    }
}

void KvFitChipBuilder::addSwitch(const QString &locationText, const std::vector<KvIpConnSwitch> &switches,
                                 const IndexList &list, Chain &chain, BlockTables &tables)
{
    for (const KvIpConnSwitch &element : switches) {
        // A switch has no count, so a 0 stands in the place where a mux has its number.
        // Placeholders in the switch's name and wire texts therefore read the same way as those of
        // mux 0.
        const IndexList switchList = prepended(0, list);
        const std::vector<QString> input = expandBusName(chain, switchList, element.inputWire);
        const std::vector<QString> output = expandBusName(chain, switchList, element.outputWire);
        // Each side must expand to exactly one wire. "a[3:3]" passes, since it gives just "a[3]",
        // while "a[1:0]" gives two and is refused.
        if (input.size() != 1 || output.size() != 1)
            throw KvFitChipBuilderException(KvError(tr("A switch has invalid number of wires")));
        const QString name = evaluateString(chain, element.name, switchList);
        KvFitChipRoutingResource *wireA = wireOrThrow(tables.wires, input.front());
        KvFitChipRoutingResource *wireB = wireOrThrow(tables.wires, output.front());
        std::vector<KvFitSwitchControl> controls;
        evaluateRegisterControls(element.registers, list, chain, controls);
        tables.switches.push_back(
            std::make_unique<KvFitChipSwitch>(name, locationText, true, wireA, wireB, std::move(controls)));
    }
}

void KvFitChipBuilder::addSubBlocks(const KvFitChipLocation &blockLocation, const std::vector<KvIpConnBlock> &blocks,
                                    const IndexList &list, Chain &chain, BlockTables &tables)
{
    for (const KvIpConnBlock &block : blocks) {
        const int count = evaluateInt(chain, block.count, list);
        for (int j = 0; j < count; ++j) {
            const IndexList blockList = prepended(j, list);
            const KvFitChipLocation location(block.type, j, blockLocation);
            // The numbers of the remaining blocks do not close up: with a count of 4 and block 2
            // wounded, the children are 0, 1 and 3.
            if (woundings.isWounded(location))
                continue;
            KvLocationNode::OwnedPorts termPorts;
            for (const KvIpConnTerm &term : block.terms) {
                const std::vector<QString> names = expandBusName(chain, blockList, term.wire);
                auto &bits = termPorts[term.name];
                // The width of a terminal is the number of wires its text names. Expansion runs
                // upwards, so with "w[7:4]" bit 0 of the terminal sits on "w[4]" and bit 3 on
                // "w[7]".
                for (std::size_t i = 0; i < names.size(); ++i) {
                    KvFitChipRoutingResource *wire = wireOrThrow(tables.wires, names[i]);
                    bits.push_back(std::make_unique<KvFitChipPort>(location, term.name, int(i), term.displayName,
                                                                   term.type, term.direction, false));
                    // The wire belongs to this block and the port to the child. The plain pointer
                    // recorded here outlives the moves of the port's owner into the child node.
                    tables.wirePorts[wire].push_back(bits.back().get());
                }
            }
            const QString displayName = evaluateString(chain, block.displayName, blockList);
            const QString displayPath = evaluateString(chain, block.displayPath, blockList);
            auto node = std::make_unique<KvLocationNode>(
                location, displayName, displayPath, std::move(termPorts), KvLocationNode::Children(),
                KvLocationNode::Resources(), KvLocationNode::Resources(), KvLocationNode::Resources(),
                KvLocationNode::WirePorts(), std::vector<KvFitSwitchControl>());
            // Must come before the move below, which empties the local pointer. The types are only
            // noted here, because the blocks they name may not be built yet; finish() looks them
            // up.
            dependentTypes.emplace_back(node.get(), block.dependentBlocks);
            tables.children.push_back(std::move(node));
        }
    }
}

const KvIpConnectivity &KvFitChipBuilder::includedDefinition(const KvIpConnInclude &include)
{
    const auto fetched = device->ipConnectivity(include.refName, include.refVer);
    // A failed load and a successful one that yields no definition are reported alike, so callers
    // can use the reference without a check.
    if (fetched.isFailure() || (fetched.hasValue() && !fetched.value()))
        throw KvFitChipBuilderException(
            KvError(tr("Connectivity '%1 %2' does not exist.").arg(include.refName).arg(include.refVer)));
    return *fetched.value();
}

void KvFitChipBuilder::addConnectivity(const KvFitChipLocation &blockLocation,
                                       const std::vector<KvIpConnInclude> &includes, const IndexList &list,
                                       Chain &chain, BlockTables &tables)
{
    for (const KvIpConnInclude &include : includes) {
        const KvIpConnectivity definition = includedDefinition(include);
        const std::pair<QString, int> key { include.refName, include.refVer };
        // The stack holds the includes being worked on, by name and version, so a definition that
        // reaches itself again is stopped instead of recursing without end. The test precedes the
        // count, so it applies even to an include repeated 0 times. Including one definition twice
        // side by side is allowed, as each is popped when done.
        if (std::find(m_includeStack.begin(), m_includeStack.end(), key) != m_includeStack.end())
            throw KvFitChipBuilderException(
                KvError(tr("Connectivity '%1 %2' includes itself.").arg(include.refName).arg(include.refVer)));
        m_includeStack.push_back(key);
        const int count = evaluateInt(chain, include.count, list);
        for (int i = 0; i < count; ++i) {
            const IndexList includeList = prepended(i, list);
            if (include.subBlock) {
                // As a sub-block, the include becomes a child node with tables of its own, and its
                // index is the repetition number at the front of the list.
                std::unique_ptr<KvLocationNode> node = addBlock(blockLocation.text, definition, chain, includeList);
                if (!node)
                    continue;
                // Connected while the node is still held here, since the child's ports must be
                // reachable by name and the move below gives the node away.
                addPortConnections(chain, tables, include, includeList, *node);
                tables.children.push_back(std::move(node));
                continue;
            }
            evaluateRegisterControls(definition.registers, list, chain, tables.registerControls);
            // Without a sub-block, the definition's parts merge into the tables of the current
            // block. Wires again come before the parts that look them up, and those can also reach
            // the wires the block already had.
            addWires(blockLocation.text, definition.wires, includeList, chain, tables);
            addMux(blockLocation.text, definition.muxes, includeList, chain, tables);
            addSwitch(blockLocation.text, definition.switches, includeList, chain, tables);
            addSubBlocks(blockLocation, definition.blocks, includeList, chain, tables);
            addConnectivity(blockLocation, definition.includes, includeList, chain, tables);
        }
        m_includeStack.pop_back();
    }
}

void KvFitChipBuilder::addPortConnections(Chain &chain, BlockTables &tables, const KvIpConnInclude &include,
                                          const IndexList &list, KvLocationNode &nested)
{
    // By wire text, so that the ports of a wire come in the same order on every run.
    QStringList wireTexts = include.connections.keys();
    std::sort(wireTexts.begin(), wireTexts.end());
    for (const QString &wireText : wireTexts) {
        const KvIpConnPortConnection &connection = include.connections.value(wireText);
        const std::vector<QString> names = expandBusName(chain, list, wireText);
        // A connection whose condition is false is skipped, but its wire text has already been
        // expanded, so a range beyond the limit is an error even there.
        if (!evaluateBool(chain, connection.valid, list))
            continue;
        const QString portName = evaluateString(chain, connection.refPort, list);
        const auto port = nested.portsByName.find(portName);
        if (port == nested.portsByName.end())
            throwMissingKey();
        // Too many wires would run past the port's bits. Fewer are accepted: 4 names on a port of
        // 8 bits connect bits 0 to 3 and leave 4 to 7 without a wire.
        if (names.size() > port->second.size())
            throw KvFitChipBuilderException(KvError(tr("Connection '%1' names %2 wires but port '%3' has %4 bits.")
                                                        .arg(wireText)
                                                        .arg(names.size())
                                                        .arg(portName)
                                                        .arg(port->second.size())));
        // All wires are looked up before the first port is attached, so a missing one throws
        // before this connection has changed the table.
        std::vector<KvFitChipRoutingResource *> wires;
        for (const QString &name : names)
            wires.push_back(wireOrThrow(tables.wires, name));
        for (std::size_t j = 0; j < wires.size(); ++j)
            tables.wirePorts[wires[j]].push_back(port->second[j].get());
    }
}

std::vector<QString> KvFitChipBuilder::expandBusName(Chain &chain, const IndexList &list, const QString &text)
{
    std::vector<QString> names;
    // The text is evaluated as a whole before it is split, so an expression may itself yield a
    // list. "a, d[2:0]" gives a, d[0], d[1], d[2]. An empty part between two commas is kept as an
    // empty name, which holds its place in the order.
    for (const QString &part : evaluateString(chain, text, list).split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        // A range always holds ":"; a plain name is taken as it is without running the expression.
        if (!trimmed.contains(QLatin1Char(':'))) {
            names.push_back(trimmed);
            continue;
        }
        const std::optional<BusRange> range = busRangeOf(trimmed);
        // A text with ":" that is not exactly a range is taken as one plain name.
        if (!range) {
            names.push_back(trimmed);
            continue;
        }
        bool firstOk = false;
        bool secondOk = false;
        const qlonglong first = range->first.toLongLong(&firstOk);
        const qlonglong second = range->second.toLongLong(&secondOk);
        const qlonglong low = std::min(first, second);
        const qlonglong high = std::max(first, second);
        // Digits too long for 64 bits fail the conversion and are caught here too. The limit
        // applies to the highest bit number and not to the number of wires, so even a range of one
        // wire fails when its bit reaches the limit.
        if (!firstOk || !secondOk || high >= kMaxRepetition)
            throw KvFitChipBuilderException(KvError(
                tr("The wire range '%1' reaches beyond %2 wires.").arg(trimmed).arg(kMaxRepetition)));
        // Always ascending, whichever end is written first; callers pair these names with port
        // bits by position.
        for (qlonglong i = low; i <= high; ++i)
            names.push_back(bitName(range->name, int(i)));
    }
    return names;
}

QString KvFitChipBuilder::substituteIndexPlaceholder(const QString &text, const IndexList &list)
{
    // Every placeholder starts with "$"; most texts hold none.
    if (!text.contains(QLatin1Char('$')))
        return text;
    QString result = text;
    // A replacement that finds nothing leaves the text as it was, so each one runs only where its placeholder is.
    for (std::size_t k = 0; k < list.size() && result.contains(QLatin1String("$idx{")); ++k)
        result.replace(QLatin1String("$idx{") + QString::number(k) + QLatin1Char('}'), QString::number(list[k]));
    if (result.contains(QLatin1String("$inst")))
        result.replace(QLatin1String("$inst"), QString::number(list.size() >= 2 ? list[1] : -1));
    if (result.contains(QLatin1String("$idx")))
        result.replace(QLatin1String("$idx"), QString::number(list.empty() ? -1 : list[0]));
    return result;
}

int KvFitChipBuilder::evaluateInt(Chain &chain, const QString &text, const IndexList &list)
{
    const QString substituted = substituteIndexPlaceholder(text, list);
    // The key is the text after substitution, so different index lists that lead to the same text
    // share one result. For a chain other than the remembered one the memo is bypassed, because
    // its identifiers may have other values.
    return throughMemo(&chain == m_memo.chain ? &m_memo.ints : nullptr, substituted, [&] {
        const KvExprItem item = KvExprEval::evaluate(chain, substituted, KvExprKind::INT64);
        if (item.kind() == KvExprKind::ERROR)
            throw KvFitChipBuilderException(KvError(item.text()));
        const qlonglong value = item.value().toLongLong();
        // The limit keeps a faulty count from creating an unbounded number of objects. The message
        // quotes the text as written in the definition, with its placeholders.
        if (value > kMaxRepetition)
            throw KvFitChipBuilderException(KvError(
                tr("The count or width '%1' gives %2, more than %3.").arg(text).arg(value).arg(kMaxRepetition)));
        // Negative results are passed on, and the counting loops then run zero times. Clamping
        // keeps the sign: -3000000000 becomes -2147483648, where a bare conversion would wrap to
        // 1294967296.
        return int(std::max<qlonglong>(value, std::numeric_limits<int>::min()));
    });
}

bool KvFitChipBuilder::evaluateBool(Chain &chain, const QString &text, const IndexList &list)
{
    const QString substituted = substituteIndexPlaceholder(text, list);
    // Each result type has its own memo, since the same text may be asked for as a number, a truth
    // value or a string.
    return throughMemo(&chain == m_memo.chain ? &m_memo.bools : nullptr, substituted,
                       [&] { return valueOrThrow(KvExprEval::evaluateBool(chain, substituted)); });
}

QString KvFitChipBuilder::evaluateString(Chain &chain, const QString &text, const IndexList &list)
{
    const QString substituted = substituteIndexPlaceholder(text, list);
    // A text that cannot be evaluated throws from here, so callers only ever see a finished
    // string, which may be empty.
    return throughMemo(&chain == m_memo.chain ? &m_memo.strings : nullptr, substituted,
                       [&] { return valueOrThrow(KvExprEval::evaluateString(chain, substituted)); });
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
