#include "toolkit/expressions/KvExprProgram.h"

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprArguments.h"
#include "toolkit/expressions/KvExprAstBinaryOp.h"
#include "toolkit/expressions/KvExprAstFunctionCall.h"
#include "toolkit/expressions/KvExprAstIdentifier.h"
#include "toolkit/expressions/KvExprAstLiteral.h"
#include "toolkit/expressions/KvExprAstTernaryOp.h"
#include "toolkit/expressions/KvExprAstTypeCast.h"
#include "toolkit/expressions/KvExprAstUnaryOp.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprName.h"
#include "toolkit/expressions/KvExprOperators.h"
#include "toolkit/expressions/KvExprType.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/expressions/KvExprValue.h"

#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <functional>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>
#include <new>

namespace orvia::config_toolkit::expressions {

class KvExprProgram::Node
{
public:
    Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    virtual ~Node() = default;
    virtual KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const = 0;
    // The value of a node computed when the form was built; null for every other node.
    virtual const KvExprValue *constant() const { return nullptr; }
    // The name of an identifier node; null for every other node.
    virtual const KvExprName *identifier() const { return nullptr; }
};

namespace {

using Node = KvExprProgram::Node;
using NodePtr = std::unique_ptr<Node>;
using Binary = KvExprAstBinaryOp;
using Unary = KvExprAstUnaryOp;

// Thrown by the context of a trial evaluation when a part turns out to need a real context. Not a standard
// exception, so that nothing on the way mistakes it for a failure of the expression.
struct NeedsContext
{
};

// The context of the trial evaluations that decide whether a part can be computed once.
class RefusingContext : public IKvExprContext
{
public:
    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &, const QString &) override
    {
        throw NeedsContext();
    }
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &,
                                           const std::vector<KvExprItem> &) override
    {
        throw NeedsContext();
    }
};

// The kind in which an operator computes with two numbers: a float makes it float, two uint64 stay uint64,
// everything else (bools included) computes as int64.
KvExprKind numberKind(const KvExprValue &left, const KvExprValue &right)
{
    if (left.form() == KvExprValue::Form::Float || right.form() == KvExprValue::Form::Float)
        return KvExprKind::FLOAT;
    if (left.form() == KvExprValue::Form::Uint64 && right.form() == KvExprValue::Form::Uint64)
        return KvExprKind::UINT64;
    return KvExprKind::INT64;
}

const KvExprTypeMgr &registryOfValue(const KvExprValue &value)
{
    return *value.type()->manager();
}

// What the generic operators compute; the fast paths below give the same for plain numbers.
KvExprValue genericBinary(Binary::Function function, const KvExprValue &left, const KvExprValue &right)
{
    std::optional<KvExprItem> leftScratch;
    std::optional<KvExprItem> rightScratch;
    return KvExprValue::fromItem(function(left.itemIn(leftScratch), right.itemIn(rightScratch)));
}

template<typename FloatOp, typename BitsOp>
KvExprValue numberArithmetic(const KvExprValue &left, const KvExprValue &right, FloatOp floatOp, BitsOp bitsOp)
{
    const KvExprTypeMgr &registry = registryOfValue(left);
    switch (numberKind(left, right)) {
    case KvExprKind::FLOAT:
        return KvExprValue(registry.floatType(), floatOp(left.toDouble(), right.toDouble()));
    case KvExprKind::UINT64:
        return KvExprValue(registry.uint64Type(), bitsOp(left.toUint64(), right.toUint64()));
    default:
        return KvExprValue(registry.int64Type(),
                           static_cast<qlonglong>(bitsOp(static_cast<qulonglong>(left.toInt64()),
                                                         static_cast<qulonglong>(right.toInt64()))));
    }
}

// "/" and "%" of numbers; the integer division by zero and the one overflowing quotient go the generic way.
template<typename Part>
KvExprValue numberDivision(Binary::Function function, const KvExprValue &left, const KvExprValue &right,
                           Part part)
{
    const KvExprTypeMgr &registry = registryOfValue(left);
    switch (numberKind(left, right)) {
    case KvExprKind::FLOAT: {
        const KvExprQuotientRemainder result = floatQuotientRemainder(left.toDouble(), right.toDouble());
        return KvExprValue(registry.floatType(), part(result.quotient, result.remainder));
    }
    case KvExprKind::UINT64: {
        const qulonglong a = left.toUint64();
        const qulonglong b = right.toUint64();
        if (b == 0)
            break;
        return KvExprValue(registry.uint64Type(), part(a / b, a % b));
    }
    default: {
        const qlonglong a = left.toInt64();
        const qlonglong b = right.toInt64();
        if (b == 0 || (a == std::numeric_limits<qlonglong>::min() && b == -1))
            break;
        return KvExprValue(registry.int64Type(), part(a / b, a % b));
    }
    }
    return genericBinary(function, left, right);
}

template<typename Compare> KvExprValue numberComparison(const KvExprValue &left, const KvExprValue &right, Compare compare)
{
    const KvExprTypeMgr &registry = registryOfValue(left);
    switch (numberKind(left, right)) {
    case KvExprKind::FLOAT:
        return KvExprValue(registry.boolType(), compare(left.toDouble(), right.toDouble()));
    case KvExprKind::UINT64:
        return KvExprValue(registry.boolType(), compare(left.toUint64(), right.toUint64()));
    default:
        return KvExprValue(registry.boolType(), compare(left.toInt64(), right.toInt64()));
    }
}

template<typename BitsOp>
KvExprValue numberBitwise(Binary::Function function, const KvExprValue &left, const KvExprValue &right,
                          BitsOp bitsOp)
{
    const KvExprTypeMgr &registry = registryOfValue(left);
    switch (numberKind(left, right)) {
    case KvExprKind::FLOAT:
        return genericBinary(function, left, right);
    case KvExprKind::UINT64:
        return KvExprValue(registry.uint64Type(), bitsOp(left.toUint64(), right.toUint64()));
    default:
        return KvExprValue(registry.int64Type(),
                           static_cast<qlonglong>(bitsOp(static_cast<qulonglong>(left.toInt64()),
                                                         static_cast<qulonglong>(right.toInt64()))));
    }
}

// Shifts keep the left operand's own type; a float on either side, a bool on the left and a count outside
// 0..63 go the generic way.
KvExprValue numberShift(Binary::Function function, const KvExprValue &left, const KvExprValue &right,
                        bool toTheLeft)
{
    if (right.form() == KvExprValue::Form::Float)
        return genericBinary(function, left, right);
    const qlonglong count = right.toInt64();
    if (static_cast<qulonglong>(count) > 63)
        return genericBinary(function, left, right);
    const int bits = static_cast<int>(count);
    if (left.form() == KvExprValue::Form::Uint64) {
        const qulonglong value = left.toUint64();
        return KvExprValue(left.type(), toTheLeft ? value << bits : value >> bits);
    }
    if (left.form() == KvExprValue::Form::Int64) {
        const qlonglong value = left.toInt64();
        if (toTheLeft)
            return KvExprValue(left.type(), static_cast<qlonglong>(static_cast<qulonglong>(value) << bits));
        return KvExprValue(left.type(), value < 0 ? ~(~value >> bits) : value >> bits);
    }
    return genericBinary(function, left, right);
}

// The operator of the code Op on two numbers; the code is fixed when the form is built, so each node computes
// its own operator without a dispatch.
template<int Op>
KvExprValue numberBinary(Binary::Function function, const KvExprValue &left, const KvExprValue &right)
{
    switch (Op) {
    case Binary::Add:
        return numberArithmetic(left, right, std::plus<double>(), std::plus<qulonglong>());
    case Binary::Subtract:
        return numberArithmetic(left, right, std::minus<double>(), std::minus<qulonglong>());
    case Binary::Multiply:
        return numberArithmetic(left, right, std::multiplies<double>(), std::multiplies<qulonglong>());
    case Binary::Divide:
        return numberDivision(function, left, right, [](auto quotient, auto) { return quotient; });
    case Binary::Modulo:
        return numberDivision(function, left, right, [](auto, auto remainder) { return remainder; });
    case Binary::Equal:
        return numberComparison(left, right, [](auto a, auto b) { return a == b; });
    case Binary::NotEqual:
        return numberComparison(left, right, [](auto a, auto b) { return a != b; });
    case Binary::Less:
        return numberComparison(left, right, [](auto a, auto b) { return a < b; });
    case Binary::Greater:
        return numberComparison(left, right, [](auto a, auto b) { return a > b; });
    case Binary::LessEqual:
        return numberComparison(left, right, [](auto a, auto b) { return a <= b; });
    case Binary::GreaterEqual:
        return numberComparison(left, right, [](auto a, auto b) { return a >= b; });
    case Binary::BitAnd:
        return numberBitwise(function, left, right, std::bit_and<qulonglong>());
    case Binary::BitOr:
        return numberBitwise(function, left, right, std::bit_or<qulonglong>());
    case Binary::BitXor:
        return numberBitwise(function, left, right, std::bit_xor<qulonglong>());
    case Binary::LogicalAnd:
        return KvExprValue(registryOfValue(left).boolType(), left.toBool() && right.toBool());
    case Binary::LogicalOr:
        return KvExprValue(registryOfValue(left).boolType(), left.toBool() || right.toBool());
    case Binary::ShiftLeft:
        return numberShift(function, left, right, true);
    case Binary::ShiftRight:
        return numberShift(function, left, right, false);
    default:
        return genericBinary(function, left, right);
    }
}

// The truth that decides the short-circuit: the raw variant's, for which a text is false only when empty, "0"
// or "false".
bool variantTruth(const KvExprValue &value)
{
    switch (value.form()) {
    case KvExprValue::Form::Bool:
    case KvExprValue::Form::Int64:
    case KvExprValue::Form::Uint64:
        return value.toBool();
    default:
        break;
    }
    std::optional<KvExprItem> scratch;
    return value.itemIn(scratch).value().toBool();
}

KvExprValue numberUnary(int op, Unary::Function function, const KvExprValue &operand)
{
    const KvExprTypeMgr &registry = registryOfValue(operand);
    const bool isFloat = operand.form() == KvExprValue::Form::Float;
    const bool isUint64 = operand.form() == KvExprValue::Form::Uint64;
    switch (op) {
    case Unary::Negate:
        if (isFloat)
            return KvExprValue(registry.floatType(), -operand.toDouble());
        if (isUint64)
            return KvExprValue(registry.uint64Type(), 0 - operand.toUint64());
        return KvExprValue(registry.int64Type(),
                           static_cast<qlonglong>(0 - static_cast<qulonglong>(operand.toInt64())));
    case Unary::BitNot:
        if (isFloat)
            break;
        if (isUint64)
            return KvExprValue(registry.uint64Type(), ~operand.toUint64());
        return KvExprValue(registry.int64Type(), ~operand.toInt64());
    case Unary::LogicalNot:
        return KvExprValue(registry.boolType(), !operand.toBool());
    default:
        break;
    }
    std::optional<KvExprItem> scratch;
    return KvExprValue::fromItem(function(operand.itemIn(scratch)));
}

class ConstantStep : public Node
{
public:
    explicit ConstantStep(KvExprValue value)
        : m_value(std::move(value))
    {
    }
    KvExprValue evaluate(IKvExprContext &, const KvExprTypeMgr &) const override { return m_value; }
    const KvExprValue *constant() const override { return &m_value; }

private:
    KvExprValue m_value;
};

// Kept apart from identifierValue, which every operand that is a name runs and which is inlined where it is.
KvExprValue undefinedIdentifierValue(const KvExprTypeMgr &types, const KvExprName &name)
{
    return KvExprValue::fromItem(KvExprAstIdentifier::undefined(types, name.text()));
}

// The context's answer. A chain, the usual context, is asked for its links' answers directly, which saves a call for
// every name; a type_info seen at another address only misses that saving.
inline std::optional<KvExprValue> askForValue(IKvExprContext &context, const KvExprTypeMgr &types,
                                              const KvExprName &name)
{
    if (&typeid(context) == &typeid(KvExprContextChain))
        return static_cast<KvExprContextChain &>(context).lookupValueInLinks(types, name);
    return context.lookupValue(types, name);
}

inline KvExprValue identifierValue(IKvExprContext &context, const KvExprTypeMgr &types, const KvExprName &name)
{
    if (auto answer = askForValue(context, types, name))
        return std::move(*answer);
    return undefinedIdentifierValue(types, name);
}

class IdentifierStep : public Node
{
public:
    explicit IdentifierStep(const QString &name)
        : m_name(name)
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        return identifierValue(context, types, m_name);
    }
    const KvExprName *identifier() const override { return &m_name; }

private:
    KvExprName m_name;
};

// An operand of an operator. Constants and identifiers, the most frequent operands, are read in place rather
// than through a node of their own.
class Operand
{
public:
    explicit Operand(NodePtr node)
        : m_node(std::move(node))
        , m_constant(m_node->constant())
        , m_identifier(m_node->identifier())
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
    {
        if (m_constant)
            return *m_constant;
        if (m_identifier)
            return identifierValue(context, types, *m_identifier);
        return m_node->evaluate(context, types);
    }

private:
    NodePtr m_node;
    const KvExprValue *m_constant;
    const KvExprName *m_identifier;
};

class UnaryStep : public Node
{
public:
    UnaryStep(int op, NodePtr operand)
        : m_op(op)
        , m_function(Unary::function(op))
        , m_operand(std::move(operand))
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        KvExprValue operand = m_operand->evaluate(context, types);
        if (operand.isError())
            return operand;
        if (operand.readsAsNumber())
            return numberUnary(m_op, m_function, operand);
        std::optional<KvExprItem> scratch;
        return KvExprValue::fromItem(m_function(operand.itemIn(scratch)));
    }

private:
    int m_op;
    Unary::Function m_function;
    NodePtr m_operand;
};

// The operator of the code Op on two values that are no errors.
template<int Op>
KvExprValue applyBinary(Binary::Function function, const KvExprValue &left, const KvExprValue &right)
{
    if (left.readsAsNumber() && right.readsAsNumber())
        return numberBinary<Op>(function, left, right);
    return genericBinary(function, left, right);
}

using BinaryApplier = KvExprValue (*)(Binary::Function, const KvExprValue &, const KvExprValue &);

template<std::size_t... Ops> std::array<BinaryApplier, sizeof...(Ops)> binaryAppliers(std::index_sequence<Ops...>)
{
    return { &applyBinary<static_cast<int>(Ops)>... };
}

BinaryApplier binaryApplier(int op)
{
    static const auto appliers = binaryAppliers(std::make_index_sequence<Binary::Concat + 1>());
    return appliers.at(static_cast<std::size_t>(op));
}

template<int Op> class BinaryStep : public Node
{
public:
    BinaryStep(NodePtr left, NodePtr right)
        : m_function(Binary::function(Op))
        , m_left(std::move(left))
        , m_right(std::move(right))
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        KvExprValue left = m_left.evaluate(context, types);
        if (left.isError())
            return left;
        if (Op == Binary::LogicalAnd && !variantTruth(left))
            return apply(left, KvExprValue(types.boolType(), false));
        if (Op == Binary::LogicalOr && variantTruth(left))
            return apply(left, KvExprValue(types.boolType(), true));
        KvExprValue right = m_right.evaluate(context, types);
        if (right.isError())
            return right;
        return apply(left, right);
    }

private:
    KvExprValue apply(const KvExprValue &left, const KvExprValue &right) const
    {
        return applyBinary<Op>(m_function, left, right);
    }

    Binary::Function m_function;
    Operand m_left;
    Operand m_right;
};

// A run of operators down the left side of the tree, as "a + b - c + d" or "a && b || c" parses: evaluated in
// one loop, operand after operand, with what one node per operator would give and in its order; "&&" and "||"
// skip their operand when the value so far decides. Only a run that holds them looks for that, so that runs of
// arithmetic, the frequent ones, pay nothing for it.
template<bool HasConditions> class OperatorRunStep : public Node
{
public:
    OperatorRunStep(NodePtr first, std::vector<std::pair<int, NodePtr>> rest)
        : m_first(std::move(first))
    {
        m_links.reserve(rest.size());
        for (auto &[op, operand] : rest)
            m_links.push_back({ binaryApplier(op), Binary::function(op), deciderOf(op), Operand(std::move(operand)) });
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        KvExprValue value = m_first.evaluate(context, types);
        for (const Link &link : m_links) {
            if (value.isError())
                return value;
            if constexpr (HasConditions) {
                if (link.decider != Decider::None && variantTruth(value) == (link.decider == Decider::True)) {
                    const KvExprValue decided(types.boolType(), link.decider == Decider::True);
                    value = link.apply(link.function, value, decided);
                    continue;
                }
            }
            KvExprValue right = link.operand.evaluate(context, types);
            if (right.isError())
                return right;
            value = link.apply(link.function, value, right);
        }
        return value;
    }

private:
    // The truth of the value so far that decides an operator without its operand: false for "&&", true for "||".
    enum class Decider : unsigned char { None, False, True };

    static Decider deciderOf(int op)
    {
        return op == Binary::LogicalAnd ? Decider::False : op == Binary::LogicalOr ? Decider::True : Decider::None;
    }

    struct Link
    {
        BinaryApplier apply;
        Binary::Function function;
        Decider decider;
        Operand operand;
    };

    Operand m_first;
    std::vector<Link> m_links;
};

using BinaryStepMaker = NodePtr (*)(NodePtr, NodePtr);

template<int Op> NodePtr makeBinaryStepOf(NodePtr left, NodePtr right)
{
    return std::make_unique<BinaryStep<Op>>(std::move(left), std::move(right));
}

template<std::size_t... Ops> std::array<BinaryStepMaker, sizeof...(Ops)> binaryStepMakers(std::index_sequence<Ops...>)
{
    return { &makeBinaryStepOf<static_cast<int>(Ops)>... };
}

NodePtr makeBinaryStep(int op, NodePtr left, NodePtr right)
{
    static const auto makers = binaryStepMakers(std::make_index_sequence<Binary::Concat + 1>());
    return makers.at(static_cast<std::size_t>(op))(std::move(left), std::move(right));
}

// The condition as the bool type converts it; an ERROR (the condition's own or the conversion's) instead.
std::optional<bool> conditionTruth(const KvExprValue &condition, const KvExprTypeMgr &types, KvExprValue &error)
{
    if (condition.isNumber())
        return condition.toBool();
    std::optional<KvExprItem> scratch;
    KvExprItem converted = types.boolType()->convert(condition.itemIn(scratch));
    if (converted.kind() == KvExprKind::ERROR) {
        error = KvExprValue::fromItem(std::move(converted));
        return std::nullopt;
    }
    return converted.value().toBool();
}

class TernaryStep : public Node
{
public:
    TernaryStep(NodePtr condition, NodePtr whenTrue, NodePtr whenFalse)
        : m_condition(std::move(condition))
        , m_whenTrue(std::move(whenTrue))
        , m_whenFalse(std::move(whenFalse))
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        KvExprValue condition = m_condition->evaluate(context, types);
        const std::optional<bool> truth = conditionTruth(condition, types, condition);
        if (!truth)
            return condition;
        return (*truth ? m_whenTrue : m_whenFalse)->evaluate(context, types);
    }

private:
    NodePtr m_condition;
    NodePtr m_whenTrue;
    NodePtr m_whenFalse;
};

class CallStep : public Node
{
public:
    CallStep(const QString &name, std::vector<NodePtr> arguments)
        : m_name(name)
        , m_arguments(std::move(arguments))
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        boost::container::small_vector<KvExprValue, 4> values;
        values.reserve(m_arguments.size());
        for (const NodePtr &argument : m_arguments) {
            values.push_back(argument->evaluate(context, types));
            if (values.back().isError())
                return std::move(values.back());
        }
        if (auto answer = context.callFunctionValue(types, m_name, KvExprArguments(values.data(), values.size())))
            return std::move(*answer);
        return KvExprValue::fromItem(KvExprAstFunctionCall::unsupported(types, m_name.text()));
    }

private:
    KvExprName m_name;
    std::vector<NodePtr> m_arguments;
};

// The type is looked up at every evaluation, before the operand, as enumerations may be added at any time.
class CastStep : public Node
{
public:
    CastStep(const QString &typeName, NodePtr operand)
        : m_typeName(typeName)
        , m_operand(std::move(operand))
    {
    }
    KvExprValue evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const override
    {
        const KvExprType &type = KvExprAstTypeCast::castType(types, m_typeName);
        KvExprValue operand = m_operand->evaluate(context, types);
        if (operand.isError())
            return operand;
        std::optional<KvExprItem> scratch;
        return KvExprValue::fromItem(type.convert(operand.itemIn(scratch)));
    }

private:
    QString m_typeName;
    NodePtr m_operand;
};

bool isConstant(const NodePtr &node)
{
    return node->constant() != nullptr;
}

enum class TreeNode { Literal, Identifier, Unary, Binary, Ternary, Call, Cast };

template<typename Class> bool isOfClass(const IKvExprAstNode &node)
{
    return dynamic_cast<const Class *>(&node) != nullptr;
}

struct TreeNodeClass
{
    const std::type_info &type;
    bool (*isOf)(const IKvExprAstNode &);
    TreeNode kind;
};

// The most frequent classes first.
const TreeNodeClass treeNodeClasses[] = {
    { typeid(KvExprAstIdentifier), &isOfClass<KvExprAstIdentifier>, TreeNode::Identifier },
    { typeid(KvExprAstLiteral), &isOfClass<KvExprAstLiteral>, TreeNode::Literal },
    { typeid(KvExprAstBinaryOp), &isOfClass<KvExprAstBinaryOp>, TreeNode::Binary },
    { typeid(KvExprAstFunctionCall), &isOfClass<KvExprAstFunctionCall>, TreeNode::Call },
    { typeid(KvExprAstUnaryOp), &isOfClass<KvExprAstUnaryOp>, TreeNode::Unary },
    { typeid(KvExprAstTernaryOp), &isOfClass<KvExprAstTernaryOp>, TreeNode::Ternary },
    { typeid(KvExprAstTypeCast), &isOfClass<KvExprAstTypeCast>, TreeNode::Cast },
};

// The class of a tree node. Each class has one type_info in the program, so comparing its address decides without
// the cost of a cast; the casts serve a type_info met at another address, and classes derived from these. Any
// other node is taken for a cast, whose reference cast then fails as before.
TreeNode treeNodeOf(const IKvExprAstNode &node)
{
    const std::type_info *type = &typeid(node);
    for (const TreeNodeClass &candidate : treeNodeClasses) {
        if (&candidate.type == type)
            return candidate.kind;
    }
    for (const TreeNodeClass &candidate : treeNodeClasses) {
        if (candidate.isOf(node))
            return candidate.kind;
    }
    return TreeNode::Cast;
}

const KvExprAstBinaryOp *asBinary(const IKvExprAstNode &node)
{
    return treeNodeOf(node) == TreeNode::Binary ? static_cast<const KvExprAstBinaryOp *>(&node) : nullptr;
}

// Builds the evaluation form of a tree, computing once each part that needs no context and succeeds.
class ProgramBuilder
{
public:
    explicit ProgramBuilder(const KvExprTypeMgr &types)
        : m_types(types)
    {
    }

    NodePtr build(const IKvExprAstNode &node)
    {
        switch (treeNodeOf(node)) {
        case TreeNode::Literal:
            return std::make_unique<ConstantStep>(
                KvExprValue::fromItem(static_cast<const KvExprAstLiteral &>(node).value()));
        case TreeNode::Identifier:
            return std::make_unique<IdentifierStep>(static_cast<const KvExprAstIdentifier &>(node).name());
        case TreeNode::Unary: {
            const auto &unary = static_cast<const KvExprAstUnaryOp &>(node);
            NodePtr operand = build(unary.operand());
            const bool foldable = isConstant(operand);
            return folded(std::make_unique<UnaryStep>(unary.op(), std::move(operand)), foldable);
        }
        case TreeNode::Binary:
            return buildOperatorRun(static_cast<const KvExprAstBinaryOp &>(node));
        case TreeNode::Ternary:
            return buildTernary(static_cast<const KvExprAstTernaryOp &>(node));
        case TreeNode::Call: {
            const auto &call = static_cast<const KvExprAstFunctionCall &>(node);
            std::vector<NodePtr> arguments;
            arguments.reserve(call.arguments().size());
            for (const KvExprAstNodePtr &argument : call.arguments())
                arguments.push_back(build(*argument));
            return std::make_unique<CallStep>(call.name(), std::move(arguments));
        }
        case TreeNode::Cast:
            break;
        }
        const auto &cast = dynamic_cast<const KvExprAstTypeCast &>(node);
        NodePtr operand = build(cast.operand());
        const bool foldable = isConstant(operand);
        return folded(std::make_unique<CastStep>(cast.typeName(), std::move(operand)), foldable);
    }

private:
    // The operators down the left side from `last`, with the constant operations at its start computed as one
    // node per operator would compute them. A constant left side of "&&" or "||" may decide without the right
    // side, so a constant start is tried with any right side there.
    NodePtr buildOperatorRun(const KvExprAstBinaryOp &last)
    {
        std::vector<const KvExprAstBinaryOp *> run;
        const IKvExprAstNode *leftmost = &last;
        for (auto *binary = &last; binary; binary = asBinary(*leftmost)) {
            run.push_back(binary);
            leftmost = &binary->left();
        }
        NodePtr first = build(*leftmost);
        std::vector<std::pair<int, NodePtr>> rest;
        for (auto operation = run.rbegin(); operation != run.rend(); ++operation) {
            const int op = (*operation)->op();
            NodePtr right = build((*operation)->right());
            if (rest.empty() && isConstant(first) && (Binary::shortCircuits(op) || isConstant(right)))
                first = folded(makeBinaryStep(op, std::move(first), std::move(right)), true);
            else
                rest.emplace_back(op, std::move(right));
        }
        if (rest.empty())
            return first;
        if (rest.size() == 1)
            return makeBinaryStep(rest.front().first, std::move(first), std::move(rest.front().second));
        const bool hasConditions
            = std::any_of(rest.begin(), rest.end(), [](const auto &link) { return Binary::shortCircuits(link.first); });
        if (hasConditions)
            return std::make_unique<OperatorRunStep<true>>(std::move(first), std::move(rest));
        return std::make_unique<OperatorRunStep<false>>(std::move(first), std::move(rest));
    }

    // A constant condition leaves only the branch it picks; the other one would never be evaluated.
    NodePtr buildTernary(const KvExprAstTernaryOp &ternary)
    {
        NodePtr condition = build(ternary.condition());
        NodePtr whenTrue = build(ternary.whenTrue());
        NodePtr whenFalse = build(ternary.whenFalse());
        if (const KvExprValue *value = condition->constant()) {
            KvExprValue error = *value;
            if (const std::optional<bool> truth = conditionTruth(*value, m_types, error))
                return *truth ? std::move(whenTrue) : std::move(whenFalse);
        }
        return std::make_unique<TernaryStep>(std::move(condition), std::move(whenTrue), std::move(whenFalse));
    }

    // The node's value when a trial evaluation needs no context and succeeds; the node itself otherwise, so
    // that a failure is raised, with its message, at every evaluation as before.
    NodePtr folded(NodePtr node, bool foldable)
    {
        if (!foldable)
            return node;
        try {
            RefusingContext refusing;
            KvExprValue value = node->evaluate(refusing, m_types);
            if (!value.isError())
                return std::make_unique<ConstantStep>(std::move(value));
        } catch (const std::bad_alloc &) {
            throw; // memory that ran out ends the run with its own message
        } catch (...) {
            // Needs a context, or fails: evaluated every time.
        }
        return node;
    }

    const KvExprTypeMgr &m_types;
};

} // namespace

KvExprProgram::KvExprProgram(const IKvExprAstNode &tree, const KvExprTypeMgr &types)
    : m_root(ProgramBuilder(types).build(tree))
{
    if (const KvExprValue *value = m_root->constant(); value && !value->isError())
        m_constant = value->toItem();
}

KvExprProgram::~KvExprProgram() = default;

KvExprItem KvExprProgram::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    if (m_constant)
        return *m_constant;
    return m_root->evaluate(context, types).takeItem();
}

} // namespace orvia::config_toolkit::expressions
