/*
 * Builds, evaluates, prints and destroys binary operator nodes. One table ties each operation code
 * to its function and printed name; the constructor resolves the function once, so evaluation
 * needs no lookup. Evaluation and printing collect the nodes down the left side in a vector and
 * then work back from the deepest one, while right operands are handled by ordinary recursion. An
 * ERROR operand ends evaluation before the operator's function sees it.
 */
#include "toolkit/expressions/KvExprAstBinaryOp.h"

#include "toolkit/expressions/KvExprOperators.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <array>
#include <map>
#include <ostream>
#include <vector>

namespace orvia::config_toolkit::expressions {

namespace {

struct BinaryOperator
{
    KvExprAstBinaryOp::Function function;
    const char *printName;
};

// Every code of the Operation enum needs an entry: function() would hand out a null pointer for a
// missing one, and print() would throw.
const std::map<int, BinaryOperator> &binaryOperators()
{
    static const std::map<int, BinaryOperator> table = {
        { KvExprAstBinaryOp::BitAnd, { opBitAnd, "&" } },
        { KvExprAstBinaryOp::BitOr, { opBitOr, "|" } },
        { KvExprAstBinaryOp::BitXor, { opBitXor, "^" } },
        { KvExprAstBinaryOp::Equal, { opEqual, "==" } },
        { KvExprAstBinaryOp::NotEqual, { opNotEqual, "!=" } },
        { KvExprAstBinaryOp::Less, { opLess, "<" } },
        { KvExprAstBinaryOp::Greater, { opGreater, ">" } },
        { KvExprAstBinaryOp::LessEqual, { opLessEqual, "<=" } },
        { KvExprAstBinaryOp::GreaterEqual, { opGreaterEqual, ">=" } },
        { KvExprAstBinaryOp::StrEqual, { opStrEqual, "streq" } },
        { KvExprAstBinaryOp::StrNotEqual, { opStrNotEqual, "strne" } },
        { KvExprAstBinaryOp::StrLess, { opStrLess, "strlt" } },
        { KvExprAstBinaryOp::StrGreater, { opStrGreater, "strgt" } },
        { KvExprAstBinaryOp::StrLessEqual, { opStrLessEqual, "strle" } },
        { KvExprAstBinaryOp::StrGreaterEqual, { opStrGreaterEqual, "strge" } },
        { KvExprAstBinaryOp::LogicalAnd, { opLogicalAnd, "&&" } },
        { KvExprAstBinaryOp::LogicalOr, { opLogicalOr, "||" } },
        { KvExprAstBinaryOp::Add, { opAdd, "+" } },
        { KvExprAstBinaryOp::Subtract, { opSubtract, "-" } },
        { KvExprAstBinaryOp::Multiply, { opMultiply, "*" } },
        { KvExprAstBinaryOp::Divide, { opDivide, "/" } },
        { KvExprAstBinaryOp::Modulo, { opModulo, "%" } },
        { KvExprAstBinaryOp::ShiftLeft, { opShiftLeft, "<<" } },
        { KvExprAstBinaryOp::ShiftRight, { opShiftRight, ">>" } },
        { KvExprAstBinaryOp::Concat, { opConcat, "cat" } },
    };
    return table;
}

} // namespace

KvExprAstBinaryOp::KvExprAstBinaryOp(int op, KvExprAstNodePtr left, KvExprAstNodePtr right)
    : m_op(op)
    , m_function(function(op))
    , m_left(std::move(left))
    , m_right(std::move(right))
{
}

KvExprAstBinaryOp::~KvExprAstBinaryOp()
{
    // Takes the left side apart node by node; each right side is shallow.
    KvExprAstNodePtr next = std::move(m_left);
    // The child is detached before its parent is deleted, so the parent's own destructor finds a
    // null left side and its loop ends at once. The stack depth therefore stays the same however
    // long the run is.
    while (auto *binary = dynamic_cast<KvExprAstBinaryOp *>(next.get())) {
        KvExprAstNodePtr below = std::move(binary->m_left);
        next = std::move(below);
    }
}

KvExprAstBinaryOp::Function KvExprAstBinaryOp::function(int op)
{
    // Asked for every operator node built: the codes, which run from 0 to the last one, index an array.
    static const auto functions = [] {
        // Sized by Concat as the highest code; a table entry with a higher code would make at()
        // throw while the array is first built.
        std::array<Function, Concat + 1> byCode {};
        for (const auto &[code, binaryOperator] : binaryOperators())
            byCode.at(static_cast<std::size_t>(code)) = binaryOperator.function;
        return byCode;
    }();
    if (op >= 0 && op <= Concat)
        return functions[static_cast<std::size_t>(op)];
    // Reached only by a code outside the enum's range, for which at() throws std::out_of_range, so
    // a node with such a code can't be constructed.
    return binaryOperators().at(op).function;
}

bool KvExprAstBinaryOp::shortCircuits(int op)
{
    return op == LogicalAnd || op == LogicalOr;
}

KvExprItem KvExprAstBinaryOp::evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const
{
    // With no operator on the left there is no run to collect, so the vector is spared.
    if (!dynamic_cast<const KvExprAstBinaryOp *>(m_left.get())) {
        const KvExprItem left = m_left->evaluate(context, types);
        return left.kind() == KvExprKind::ERROR ? left : applyTo(left, context, types);
    }
    // The run down the left side, operand after operand, as one node per operator would evaluate it.
    std::vector<const KvExprAstBinaryOp *> run;
    const IKvExprAstNode *leftmost = this;
    for (auto *binary = this; binary; binary = dynamic_cast<const KvExprAstBinaryOp *>(leftmost)) {
        run.push_back(binary);
        leftmost = binary->m_left.get();
    }
    KvExprItem value = leftmost->evaluate(context, types);
    // The run was collected from the top down, so it is applied in reverse. For (7 - 2) - 3 it
    // holds the outer node, then the inner one: 7 is evaluated first, the inner node makes 5 and
    // the outer one 2.
    for (auto operation = run.rbegin(); operation != run.rend(); ++operation) {
        if (value.kind() == KvExprKind::ERROR)
            return value;
        value = (*operation)->applyTo(value, context, types);
    }
    return value;
}

// Expects a left value that is not an ERROR; evaluate() checks this before each call.
KvExprItem KvExprAstBinaryOp::applyTo(const KvExprItem &left, IKvExprContext &context, const KvExprTypeMgr &types) const
{
    // The raw variant decides, not the bool type: a text is false only when empty, "0" or "false".
    if (m_op == LogicalAnd && !left.value().toBool())
        return m_function(left, KvExprItem(types.boolType(), false));
    if (m_op == LogicalOr && left.value().toBool())
        return m_function(left, KvExprItem(types.boolType(), true));
    const KvExprItem right = m_right->evaluate(context, types);
    if (right.kind() == KvExprKind::ERROR)
        return right;
    return m_function(left, right);
}

std::ostream &KvExprAstBinaryOp::print(std::ostream &out) const
{
    std::vector<const KvExprAstBinaryOp *> spine;
    const IKvExprAstNode *leftmost = this;
    for (auto *binary = this; binary; binary = dynamic_cast<const KvExprAstBinaryOp *>(leftmost)) {
        spine.push_back(binary);
        leftmost = binary->m_left.get();
    }
    // All opening parts come first, outermost operator first, and each right side then closes one
    // of them. The tree (a - b) - c gives "(- (- ", then "a", then " b)" and " c)", which reads
    // "(- (- a b) c)".
    for (const KvExprAstBinaryOp *binary : spine)
        out << '(' << binaryOperators().at(binary->m_op).printName << ' ';
    leftmost->print(out);
    for (auto binary = spine.rbegin(); binary != spine.rend(); ++binary)
        (*binary)->m_right->print(out << ' ') << ')';
    return out;
}

} // namespace orvia::config_toolkit::expressions
