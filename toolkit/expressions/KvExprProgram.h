#pragma once

#include "toolkit/expressions/KvExprItem.h"

#include <memory>
#include <optional>

namespace orvia::config_toolkit::expressions {

class IKvExprAstNode;
class IKvExprContext;
class KvExprTypeMgr;

// The evaluation form of a syntax tree, built once per expression text. Its evaluation gives the same item, or
// throws the same exception, as the tree's, and asks the context the same questions in the same order; it is
// only cheaper: plain numbers travel without variants, operators on them compute directly, and every part that
// asks no context and succeeds is computed once, when the form is built. Parts that fail are kept as they are
// and fail again at every evaluation, with the message of that moment.
class KvExprProgram
{
public:
    class Node;

    KvExprProgram(const IKvExprAstNode &tree, const KvExprTypeMgr &types);
    KvExprProgram(const KvExprProgram &) = delete;
    KvExprProgram &operator=(const KvExprProgram &) = delete;
    ~KvExprProgram();

    // Evaluates with the registry the form was built with; throws what the tree would throw.
    KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const;
    // Whether the whole expression was computed when the form was built.
    bool isConstant() const { return m_constant.has_value(); }
    // The value of a constant expression; asks no context and changes nothing, so it needs no lock.
    const KvExprItem &constantValue() const { return *m_constant; }

private:
    std::unique_ptr<Node> m_root;
    std::optional<KvExprItem> m_constant;
};

} // namespace orvia::config_toolkit::expressions
