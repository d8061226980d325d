#pragma once

#include "toolkit/expressions/KvExprItem.h"

#include <iosfwd>
#include <memory>

namespace orvia::config_toolkit::expressions {

class IKvExprContext;
class KvExprTypeMgr;

// A node of a parsed expression. Trees never change after the parse, so one tree serves every caller.
class IKvExprAstNode
{
public:
    virtual ~IKvExprAstNode() = default;
    // Never fails silently: a failure the node finds itself is an ERROR item; operators, functions and casts
    // throw KvExprException, which the evaluator turns into an ERROR item.
    virtual KvExprItem evaluate(IKvExprContext &context, const KvExprTypeMgr &types) const = 0;
    // Writes the tree in S-expression form, texts as UTF-8.
    virtual std::ostream &print(std::ostream &out) const = 0;
};

using KvExprAstNodePtr = std::unique_ptr<IKvExprAstNode>;

} // namespace orvia::config_toolkit::expressions
