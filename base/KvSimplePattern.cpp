/*
 * Answers whether a regular expression matches somewhere in a text, with a small automaton for
 * plain patterns on plain ASCII text and QRegularExpression for the rest. Parser turns the pattern
 * into a tree of nodes, Writer flattens the tree into instructions, and matchesPlainText runs
 * these over the text, following all alternatives at once instead of backtracking. Patterns of
 * literal text alone skip the instructions and compare strings. patternMatches must see that the
 * text is plain before it asks the automaton, since outside such text the two could answer
 * differently. Compiled patterns, refusals included, are kept per thread.
 */
#include "base/KvSimplePattern.h"

#include <algorithm>
#include <unordered_map>

namespace orvia::config_toolkit {

namespace {

using Instruction = KvSimplePattern::Instruction;

// Bounds that keep a compiled pattern small; a pattern beyond them is left to the expression engine.
constexpr int kMaxRepeat = 32;
// Groups nested deeper than this are refused, which also bounds the recursion of Parser and
// Writer.
constexpr int kMaxDepth = 32;
constexpr std::size_t kMaxProgram = 4096;

// One piece of the parsed pattern. A Repeat holds the repeated piece as its only part and is the
// one kind that uses min and max; a group has no kind of its own, since only a yes or no is asked
// and nothing is captured.
struct Node
{
    enum Kind { Char, Digit, Any, Start, End, Sequence, Alternatives, Repeat };
    Kind kind = Sequence;
    char16_t character = 0;
    std::vector<Node> parts;
    int min = 0;
    int max = -1; // -1: no upper bound
};

bool isAsciiAlphanumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isPrintableAscii(char16_t c)
{
    return c >= 0x20 && c < 0x7f;
}

bool isQuantifierStart(char16_t c)
{
    return c == u'*' || c == u'+' || c == u'?' || c == u'{';
}

// Recursive descent over the plain subset; every failure means "not plain", never an error of its own.
class Parser
{
public:
    explicit Parser(const QString &pattern)
        : m_text(pattern)
    {
    }

    std::optional<Node> parse()
    {
        auto root = alternatives(0);
        // A sequence stops at ")" without reading it, so a stray one, as in "a)b", shows up here
        // as text left over.
        if (!root || m_position != m_text.size())
            return std::nullopt;
        return root;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    char16_t peek() const { return m_text.at(m_position).unicode(); }

    std::optional<Node> alternatives(int depth)
    {
        if (depth > kMaxDepth)
            return std::nullopt;
        Node result;
        result.kind = Node::Alternatives;
        for (;;) {
            auto branch = sequence(depth);
            if (!branch)
                return std::nullopt;
            result.parts.push_back(std::move(*branch));
            if (atEnd() || peek() != u'|')
                break;
            ++m_position;
        }
        // A single branch is returned without a wrapper, so that literalTextsOf finds the parts of
        // "^abc$" directly in the root.
        if (result.parts.size() == 1)
            return std::move(result.parts.front());
        return result;
    }

    std::optional<Node> sequence(int depth)
    {
        Node result;
        result.kind = Node::Sequence;
        while (!atEnd() && peek() != u'|' && peek() != u')') {
            auto item = atom(depth);
            if (!item)
                return std::nullopt;
            if (!atEnd() && isQuantifierStart(peek())) {
                // A repeated anchor, such as "^*", is left to the expression engine.
                if (item->kind == Node::Start || item->kind == Node::End)
                    return std::nullopt;
                item = quantified(std::move(*item));
                // Lazy, possessive and stacked quantifiers are not plain.
                if (!item || (!atEnd() && isQuantifierStart(peek())))
                    return std::nullopt;
            }
            result.parts.push_back(std::move(*item));
        }
        return result;
    }

    std::optional<Node> atom(int depth)
    {
        const char16_t c = peek();
        ++m_position;
        Node node;
        switch (c) {
        case u'(': {
            // "(?" opens the special groups (non-capturing, named, lookaround, inline options),
            // none of which is plain.
            if (atEnd() || peek() == u'?')
                return std::nullopt;
            auto inner = alternatives(depth + 1);
            // The inner call stops at "|" or ")" or the end, and takes each "|" itself, so
            // anything but ")" here means the group was never closed.
            if (!inner || atEnd() || peek() != u')')
                return std::nullopt;
            ++m_position;
            return inner;
        }
        case u'\\': {
            if (atEnd())
                return std::nullopt;
            const char16_t escaped = peek();
            ++m_position;
            if (escaped == u'd') {
                node.kind = Node::Digit;
                return node;
            }
            // A backslash before a letter or digit has a meaning of its own ("\b", "\w", "\1"),
            // and only "\d" is known here. Before ASCII punctuation or a space it just makes the
            // character literal, so "\." is a full stop.
            if (!isPrintableAscii(escaped) || isAsciiAlphanumeric(escaped))
                return std::nullopt;
            node.kind = Node::Char;
            node.character = escaped;
            return node;
        }
        case u'.':
            node.kind = Node::Any;
            return node;
        case u'^':
            node.kind = Node::Start;
            return node;
        case u'$':
            node.kind = Node::End;
            return node;
        case u'[':
        case u']':
        case u'{':
        case u'}':
        case u'*':
        case u'+':
        case u'?':
            return std::nullopt;
        default:
            if (!isPrintableAscii(c))
                return std::nullopt;
            node.kind = Node::Char;
            node.character = c;
            return node;
        }
    }

    std::optional<int> number()
    {
        const int start = m_position;
        int value = 0;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
            value = value * 10 + (peek() - u'0');
            // Checked at every digit, so a long run of digits is refused long before the int could
            // overflow: "{100}" stops at its third digit, when value reaches 100.
            if (value > kMaxRepeat)
                return std::nullopt;
            ++m_position;
        }
        // No digit at all, as in "{}" or "{,3}", is refused rather than read as zero.
        if (m_position == start)
            return std::nullopt;
        return value;
    }

    std::optional<Node> quantified(Node item)
    {
        Node repeat;
        repeat.kind = Node::Repeat;
        const char16_t c = peek();
        ++m_position;
        if (c == u'*') {
            repeat.min = 0;
        } else if (c == u'+') {
            repeat.min = 1;
        } else if (c == u'?') {
            repeat.min = 0;
            repeat.max = 1;
        } else {
            const auto low = number();
            if (!low || atEnd())
                return std::nullopt;
            repeat.min = *low;
            repeat.max = *low;
            // "{2}" leaves both bounds at 2, "{2,}" removes the upper bound, and "{2,5}" sets it
            // to 5; "{5,2}" is refused.
            if (peek() == u',') {
                ++m_position;
                repeat.max = -1;
                if (!atEnd() && peek() != u'}') {
                    const auto high = number();
                    if (!high || *high < *low)
                        return std::nullopt;
                    repeat.max = *high;
                }
            }
            if (atEnd() || peek() != u'}')
                return std::nullopt;
            ++m_position;
        }
        repeat.parts.push_back(std::move(item));
        return repeat;
    }

    const QString &m_text;
    // Each parsing function leaves this just behind what it has read. Nothing is ever rewound: the
    // first failure gives up the whole pattern.
    int m_position = 0;
};

// Meant for the kinds without data that Writer::write passes on; everything but Digit, Any and
// Start becomes End, so a new kind needs a case here.
Instruction::Kind instructionOf(Node::Kind kind)
{
    switch (kind) {
    case Node::Digit:
        return Instruction::Digit;
    case Node::Any:
        return Instruction::Any;
    case Node::Start:
        return Instruction::Start;
    default:
        return Instruction::End;
    }
}

class Writer
{
public:
    bool write(const Node &node)
    {
        // Nested repeats multiply: "((a{32}){32}){32}" would ask for 32768 copies. Checking before
        // each node stops the writing early; the program may still end slightly above the limit,
        // which is why compile checks the finished size again.
        if (m_program.size() > kMaxProgram)
            return false;
        switch (node.kind) {
        case Node::Char:
            add(Instruction::Char).character = node.character;
            return true;
        case Node::Digit:
        case Node::Any:
        case Node::Start:
        case Node::End:
            add(instructionOf(node.kind));
            return true;
        case Node::Sequence:
            for (const Node &part : node.parts) {
                if (!write(part))
                    return false;
            }
            return true;
        case Node::Alternatives:
            return writeAlternatives(node.parts);
        case Node::Repeat:
            return writeRepeat(node.parts.front(), node.min, node.max);
        }
        return false;
    }

    std::vector<Instruction> finish()
    {
        add(Instruction::Match);
        return std::move(m_program);
    }

private:
    // The reference holds only until the next add, which may move the vector's storage. Code that
    // fills in a target later therefore keeps the index and looks the instruction up again.
    Instruction &add(Instruction::Kind kind)
    {
        m_program.push_back(Instruction());
        m_program.back().kind = kind;
        return m_program.back();
    }
    int here() const { return int(m_program.size()); }

    // Every branch but the last is led by a Split and followed by a Jump to the common end. "a|b"
    // becomes 0: Split to 1 or 3, 1: a, 2: Jump to 4, 3: b. The targets ahead are filled in once
    // the code before them is written, since its length is not known earlier.
    bool writeAlternatives(const std::vector<Node> &branches)
    {
        std::vector<int> jumpsToEnd;
        for (std::size_t i = 0; i + 1 < branches.size(); ++i) {
            const int split = here();
            add(Instruction::Split).first = split + 1;
            if (!write(branches[i]))
                return false;
            jumpsToEnd.push_back(here());
            add(Instruction::Jump);
            m_program[std::size_t(split)].second = here();
        }
        if (!write(branches.back()))
            return false;
        for (const int jump : jumpsToEnd)
            m_program[std::size_t(jump)].first = here();
        return true;
    }

    // Writes the item out min times, then the optional rest. Without an upper bound the rest is a
    // loop, so "a+" becomes 0: a, 1: Split to 2 or 4, 2: a, 3: Jump to 1.
    bool writeRepeat(const Node &item, int min, int max)
    {
        for (int i = 0; i < min; ++i) {
            if (!write(item))
                return false;
        }
        if (max < 0) {
            const int loop = here();
            add(Instruction::Split).first = loop + 1;
            if (!write(item))
                return false;
            add(Instruction::Jump).first = loop;
            m_program[std::size_t(loop)].second = here();
            return true;
        }
        // Each optional copy has its own Split, and all of them skip to the same end: "a{2,4}"
        // becomes a, a, 2: Split to 3 or 6, 3: a, 4: Split to 5 or 6, 5: a. "{0}" writes nothing,
        // which matches without reading a character.
        std::vector<int> skips;
        for (int i = min; i < max; ++i) {
            const int split = here();
            skips.push_back(split);
            add(Instruction::Split).first = split + 1;
            if (!write(item))
                return false;
        }
        for (const int skip : skips)
            m_program[std::size_t(skip)].second = here();
        return true;
    }

    std::vector<Instruction> m_program;
};

// The text of a sequence of characters alone, or nothing.
std::optional<QString> literalText(const Node &node)
{
    if (node.kind == Node::Char)
        return QString(QChar(node.character));
    if (node.kind != Node::Sequence)
        return std::nullopt;
    QString text;
    for (const Node &part : node.parts) {
        if (part.kind != Node::Char)
            return std::nullopt;
        text.append(QChar(part.character));
    }
    return text;
}

// The texts of a pattern of literal text alone: one text that "^text$" must equal (whole), or texts of which
// "one|two" needs one somewhere; nothing for any other pattern.
struct LiteralTexts
{
    bool whole = false;
    std::vector<QString> texts;
};

std::optional<LiteralTexts> literalTextsOf(const Node &root)
{
    const std::vector<Node> &parts = root.parts;
    if (root.kind == Node::Sequence && parts.size() >= 2 && parts.front().kind == Node::Start
        && parts.back().kind == Node::End) {
        // A new Node is a Sequence by default, which literalText needs here. For "^$" the middle
        // has no parts and the text to equal is empty.
        Node middle;
        middle.parts.assign(parts.begin() + 1, parts.end() - 1);
        const auto text = literalText(middle);
        if (!text)
            return std::nullopt;
        return LiteralTexts{ true, { *text } };
    }
    // A root without alternatives counts as its own single branch. An anchor, a group or a repeat
    // in one branch rules out the literal form for the whole pattern, which then runs as
    // instructions.
    const std::vector<Node> branches = root.kind == Node::Alternatives ? parts : std::vector<Node>{ root };
    LiteralTexts found;
    for (const Node &branch : branches) {
        const auto text = literalText(branch);
        if (!text)
            return std::nullopt;
        found.texts.push_back(*text);
    }
    return found;
}

} // namespace

std::optional<KvSimplePattern> KvSimplePattern::compile(const QString &pattern)
{
    const std::optional<Node> root = Parser(pattern).parse();
    if (!root)
        return std::nullopt;
    Writer writer;
    if (!writer.write(*root))
        return std::nullopt;
    KvSimplePattern compiled;
    compiled.m_program = writer.finish();
    if (compiled.m_program.size() > kMaxProgram)
        return std::nullopt;
    if (auto literals = literalTextsOf(*root)) {
        compiled.m_literalForm = literals->whole ? LiteralForm::Whole : LiteralForm::Contained;
        compiled.m_literals = std::move(literals->texts);
    }
    return compiled;
}

// Within such text each UTF-16 unit is one character, so "." may accept any unit, and "$" can mean
// the very end alone, where the expression engine would also match before a final line break.
bool KvSimplePattern::isPlainText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80 || unit == u'\n' || unit == u'\r')
            return false;
    }
    return true;
}

// Expects a text that isPlainText accepts and does not check it. The literal forms answer first;
// otherwise the program is run over the text once, from left to right.
bool KvSimplePattern::matchesPlainText(QStringView text) const
{
    if (m_literalForm == LiteralForm::Whole)
        return text == m_literals.front();
    if (m_literalForm == LiteralForm::Contained) {
        return std::any_of(m_literals.begin(), m_literals.end(),
                           [text](const QString &literal) { return text.contains(literal); });
    }
    const int length = int(text.size());
    const std::size_t size = m_program.size();
    // Tables reused from match to match of the thread, so that a match allocates nothing once they have grown.
    struct Scratch
    {
        // seenAt[pc] == position + 1 once the instruction is among the threads of that position.
        std::vector<int> seenAt;
        // The character-reading instructions of the threads at this position and at the next one (a Pike
        // machine).
        std::vector<int> current;
        std::vector<int> next;
        std::vector<int> pending;
    };
    thread_local Scratch scratch;
    std::vector<int> &seenAt = scratch.seenAt;
    std::vector<int> &current = scratch.current;
    std::vector<int> &next = scratch.next;
    std::vector<int> &pending = scratch.pending;
    // The marks left by the thread's previous match, perhaps of a pattern of another size, must
    // go. Zero means never seen, which is why positions are stored plus one.
    seenAt.assign(size, 0);
    current.clear();
    next.clear();
    pending.clear();
    // A pattern that starts with "^" can start a match at the beginning only.
    const bool anchored = m_program.front().kind == Instruction::Start;

    // Adds the instruction and everything it reaches without reading a character; true on reaching Match.
    const auto addThread = [&](std::vector<int> &list, int start, int position) {
        pending.push_back(start);
        while (!pending.empty()) {
            const int pc = pending.back();
            pending.pop_back();
            // Keeps each instruction to one entry per position. This bounds the work by program
            // size times text length, and it ends loops that read nothing, such as the one in
            // "(a*)*".
            if (seenAt[std::size_t(pc)] == position + 1)
                continue;
            seenAt[std::size_t(pc)] = position + 1;
            const Instruction &instruction = m_program[std::size_t(pc)];
            switch (instruction.kind) {
            case Instruction::Match:
                pending.clear();
                return true;
            case Instruction::Jump:
                pending.push_back(instruction.first);
                break;
            case Instruction::Split:
                // The first target is followed before the second, but the order cannot change the
                // answer, as both are followed in the end unless Match is reached.
                pending.push_back(instruction.second);
                pending.push_back(instruction.first);
                break;
            case Instruction::Start:
                if (position == 0)
                    pending.push_back(pc + 1);
                break;
            case Instruction::End:
                if (position == length)
                    pending.push_back(pc + 1);
                break;
            default:
                list.push_back(pc);
                break;
            }
        }
        return false;
    };

    // For "a+b" on "xab", nothing accepts "x"; "a" then leads to the Split, which leaves the
    // second "a" and the "b" waiting; "b" is accepted and reaches Match. The new start is added
    // before the character is read, so it shares the marks of the threads carried over and none is
    // listed twice.
    for (int position = 0;; ++position) {
        // A match may start at every position.
        if ((position == 0 || !anchored) && addThread(current, 0, position))
            return true;
        // At the end of the text every End has already been tried by addThread, so nothing more
        // can match. An anchored pattern can stop sooner: once its threads are gone, no new one
        // starts.
        if (position == length || (anchored && current.empty()))
            return false;
        const char16_t c = text.at(position).unicode();
        for (const int pc : current) {
            const Instruction &instruction = m_program[std::size_t(pc)];
            const bool accepts = (instruction.kind == Instruction::Char && instruction.character == c)
                || (instruction.kind == Instruction::Digit && c >= u'0' && c <= u'9')
                || instruction.kind == Instruction::Any;
            if (accepts && addThread(next, pc + 1, position + 1))
                return true;
        }
        std::swap(current, next);
        next.clear();
    }
}

namespace {

// The automaton of the expression's pattern, compiled once per pattern text and thread; none when the expression
// has options or its pattern is not plain.
const KvSimplePattern *simplePatternOf(const QRegularExpression &expression)
{
    // Options can change what the same text means, and the table below is keyed by the text alone,
    // so this test must come first.
    if (expression.patternOptions() != QRegularExpression::NoPatternOption)
        return nullptr;
    constexpr std::size_t kMaxPatterns = 256;
    thread_local std::unordered_map<QString, std::optional<KvSimplePattern>> compiled;
    // The pattern asked last, held so that its text cannot be freed: the same expression asked again (a loop over
    // texts) shares that text and is answered without hashing it.
    thread_local QString lastPattern;
    thread_local const KvSimplePattern *lastAnswer = nullptr;
    const QString pattern = expression.pattern();
    // An empty pattern takes the longer way, since empty strings may share their data with the
    // initial lastPattern, for which no answer has been worked out yet.
    if (pattern.isSharedWith(lastPattern) && !pattern.isEmpty())
        return lastAnswer;
    auto known = compiled.find(pattern);
    if (known == compiled.end()) {
        // Clearing frees the automaton lastAnswer may point to; it is set anew below before anyone
        // can use it. A returned pointer is therefore good only until the thread asks for another
        // pattern.
        if (compiled.size() >= kMaxPatterns)
            compiled.clear();
        known = compiled.emplace(pattern, KvSimplePattern::compile(pattern)).first;
    }
    lastPattern = pattern;
    lastAnswer = known->second ? &*known->second : nullptr;
    return lastAnswer;
}

} // namespace

// The choice is made per text: the same expression may use the automaton for one text and the
// expression engine for the next, with the same yes or no.
bool patternMatches(const QRegularExpression &expression, const QString &text)
{
    if (KvSimplePattern::isPlainText(text)) {
        if (const KvSimplePattern *simple = simplePatternOf(expression))
            return simple->matchesPlainText(text);
    }
    return expression.match(text).hasMatch();
}

// Speaks of the pattern alone, and compiles it into the thread's table if it is not there yet; a
// text that is not plain still goes to the expression engine.
bool isSimplePattern(const QRegularExpression &expression)
{
    return simplePatternOf(expression) != nullptr;
}

} // namespace orvia::config_toolkit
