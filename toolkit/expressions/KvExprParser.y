/* The grammar of the expression language: an LALR(1) parser with verbose syntax errors that stops at the
   first error. Every error leaves the parser as KvExprParser::syntax_error. */

%require "3.2"
%language "c++"
%skeleton "lalr1.cc"

%define api.namespace {orvia::config_toolkit::expressions::parser}
%define api.parser.class {KvExprParser}
%define api.value.type variant
%define api.value.automove
%define api.token.constructor
%define api.token.prefix {TOK_}
%define api.location.file none
%define parse.error verbose
%locations

%parse-param {orvia::config_toolkit::expressions::KvExprParseState &state}
%lex-param {orvia::config_toolkit::expressions::KvExprParseState &state}

%code requires {
#include "toolkit/expressions/IKvExprAstNode.h"

#include <QString>

#include <vector>

namespace orvia::config_toolkit::expressions {
struct KvExprParseState;
}
}

%code {
#include "toolkit/expressions/KvExprAstBinaryOp.h"
#include "toolkit/expressions/KvExprAstFunctionCall.h"
#include "toolkit/expressions/KvExprAstIdentifier.h"
#include "toolkit/expressions/KvExprAstLiteral.h"
#include "toolkit/expressions/KvExprAstTernaryOp.h"
#include "toolkit/expressions/KvExprAstTypeCast.h"
#include "toolkit/expressions/KvExprAstUnaryOp.h"
#include "toolkit/expressions/KvExprParseState.h"
#include "toolkit/expressions/KvExprScanner.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvia::config_toolkit::expressions::parser {
namespace {

std::string translated(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::expressions::parser::KvExprParser", text)
        .toUtf8()
        .toStdString();
}

[[noreturn]] void failTooDeep(const KvExprParser::location_type &location)
{
    const QString message = QCoreApplication::translate("orvia::config_toolkit::expressions::parser::KvExprParser",
                                                        "Expression nested deeper than %1 levels")
                                .arg(KvExprParseState::maxDepth);
    throw KvExprParser::syntax_error(location, message.toUtf8().toStdString());
}

bool isPrefixOperator(KvExprParser::symbol_kind_type kind)
{
    using Kind = KvExprParser::symbol_kind;
    return kind == Kind::S_NOT || kind == Kind::S_TILDE || kind == Kind::S_MINUS || kind == Kind::S_PLUS
        || kind == Kind::S_INCREMENT || kind == Kind::S_DECREMENT;
}

// What the parser holds pending, open parentheses, open conditionals and a run of prefix operators, is bounded
// as it arrives, so that its stack stays small whatever the text.
KvExprParser::symbol_type yylex(KvExprParseState &state)
{
    KvExprParser::symbol_type token = KvExprScanner::nextToken(state);
    const KvExprParser::symbol_kind_type kind = token.kind();
    if (kind == KvExprParser::symbol_kind::S_LEFT_PAREN)
        ++state.openParentheses;
    else if (kind == KvExprParser::symbol_kind::S_RIGHT_PAREN)
        --state.openParentheses;
    else if (kind == KvExprParser::symbol_kind::S_QUESTION)
        ++state.openConditionals;
    state.prefixRun = isPrefixOperator(kind) ? state.prefixRun + 1 : 0;
    if (std::max({ state.openParentheses, state.openConditionals, state.prefixRun }) > KvExprParseState::maxDepth)
        failTooDeep(token.location);
    return token;
}

int depthOf(const KvExprParseState &state, const KvExprAstNodePtr &node)
{
    const auto found = state.depths.find(node.get());
    return found == state.depths.end() ? 1 : found->second;
}

// A node over the given operands, refused when it would make the tree deeper than the bound.
template<typename Node, typename... Arguments>
KvExprAstNodePtr nested(KvExprParseState &state, const KvExprParser::location_type &location, int operandDepth,
                        Arguments &&...arguments)
{
    const int depth = operandDepth + 1;
    if (depth > KvExprParseState::maxDepth)
        failTooDeep(location);
    KvExprAstNodePtr node = std::make_unique<Node>(std::forward<Arguments>(arguments)...);
    state.depths.emplace(node.get(), depth);
    return node;
}

// A literal converts its lexeme once, when the tree is built; a failed conversion stays in it as an ERROR.
KvExprAstNodePtr convertedLiteral(const KvExprType *type, const KvExprParseState &state, const QString &lexeme)
{
    return std::make_unique<KvExprAstLiteral>(type->convert(KvExprItem(state.types->stringType(), lexeme)));
}

KvExprAstNodePtr integerLiteral(const KvExprParseState &state, const QString &lexeme)
{
    const bool isUnsigned = lexeme.endsWith(QLatin1Char('u')) || lexeme.endsWith(QLatin1Char('U'));
    return convertedLiteral(isUnsigned ? state.types->uint64Type() : state.types->int64Type(), state, lexeme);
}

KvExprAstNodePtr valueLiteral(const KvExprType *type, const QVariant &value)
{
    return std::make_unique<KvExprAstLiteral>(KvExprItem(type, value));
}

KvExprAstNodePtr binary(KvExprParseState &state, const KvExprParser::location_type &location, int op,
                        KvExprAstNodePtr left, KvExprAstNodePtr right)
{
    // A run of operators without "&&" or "||" down the left side is walked in a loop, so it counts as one level.
    const auto *leftBinary = dynamic_cast<const KvExprAstBinaryOp *>(left.get());
    const bool continuesRun = leftBinary && !KvExprAstBinaryOp::shortCircuits(op)
        && !KvExprAstBinaryOp::shortCircuits(leftBinary->op());
    const int operandDepth = continuesRun ? std::max(depthOf(state, left) - 1, depthOf(state, right))
                                          : std::max(depthOf(state, left), depthOf(state, right));
    return nested<KvExprAstBinaryOp>(state, location, operandDepth, op, std::move(left), std::move(right));
}

KvExprAstNodePtr unary(KvExprParseState &state, const KvExprParser::location_type &location, int op,
                       KvExprAstNodePtr operand)
{
    const int operandDepth = depthOf(state, operand);
    return nested<KvExprAstUnaryOp>(state, location, operandDepth, op, std::move(operand));
}

KvExprAstNodePtr ternary(KvExprParseState &state, const KvExprParser::location_type &location,
                         KvExprAstNodePtr condition, KvExprAstNodePtr whenTrue, KvExprAstNodePtr whenFalse)
{
    --state.openConditionals;
    const int operandDepth
        = std::max({ depthOf(state, condition), depthOf(state, whenTrue), depthOf(state, whenFalse) });
    return nested<KvExprAstTernaryOp>(state, location, operandDepth, std::move(condition), std::move(whenTrue),
                                      std::move(whenFalse));
}

KvExprAstNodePtr call(KvExprParseState &state, const KvExprParser::location_type &location, const QString &name,
                      std::vector<KvExprAstNodePtr> arguments)
{
    int operandDepth = 0;
    for (const KvExprAstNodePtr &argument : arguments)
        operandDepth = std::max(operandDepth, depthOf(state, argument));
    return nested<KvExprAstFunctionCall>(state, location, operandDepth, name, std::move(arguments));
}

KvExprAstNodePtr cast(KvExprParseState &state, const KvExprParser::location_type &location, const QString &typeName,
                      KvExprAstNodePtr operand)
{
    const int operandDepth = depthOf(state, operand);
    return nested<KvExprAstTypeCast>(state, location, operandDepth, typeName, std::move(operand));
}

} // namespace
} // namespace orvia::config_toolkit::expressions::parser

using Binary = orvia::config_toolkit::expressions::KvExprAstBinaryOp;
using Unary = orvia::config_toolkit::expressions::KvExprAstUnaryOp;
}

/* Token order matters: it is the order of the expected tokens in syntax-error messages. */
%token END 0 "end of input"
%token PLUS "+" MINUS "-" STAR "*" SLASH "/" PERCENT "%"
%token QUESTION "?" COLON ":"
%token AMPERSAND "&" PIPE "|" CARET "^" TILDE "~"
%token AND "&&" OR "||" NOT "!"
%token LESS "<" GREATER ">" LESS_EQUAL "<=" GREATER_EQUAL ">=" EQUAL "==" NOT_EQUAL "!="
%token STR_LESS "lt" STR_GREATER "gt" STR_LESS_EQUAL "le" STR_GREATER_EQUAL "ge" STR_EQUAL "eq" STR_NOT_EQUAL "ne"
%token INCREMENT "++" DECREMENT "--" SHIFT_LEFT "<<" SHIFT_RIGHT ">>"
%token LEFT_PAREN "(" RIGHT_PAREN ")"
%token COMMA ","
%token CAST "cast" TRUE "true" FALSE "false"
%token <QString> INTEGER FLOAT IDENT EXT_IDENT QSTRING
%token UNEXPECTED "error"
%token DOT "."

%type <orvia::config_toolkit::expressions::KvExprAstNodePtr> expr
%type <std::vector<orvia::config_toolkit::expressions::KvExprAstNodePtr>> expr_list

/* From loosest to tightest binding. */
%right "?" ":"
%left "||"
%left "&&"
%left "|"
%left "^"
%left "&"
%nonassoc "==" "!=" "eq" "ne"
%nonassoc "<" ">" "<=" ">=" "lt" "gt" "le" "ge"
%left "<<" ">>"
%left "+" "-" "."
%left "*" "/" "%"
%precedence UNARY NUM_INC_PRE NUM_DEC_PRE
%precedence "++" "--"

%%

start
    : expr                      { state.root = $1; }
    | END                       { error(@1, translated("Empty expression")); }
    ;

expr
    : INTEGER                   { $$ = integerLiteral(state, $1); }
    | FLOAT                     { $$ = convertedLiteral(state.types->floatType(), state, $1); }
    | QSTRING                   { $$ = valueLiteral(state.types->stringType(), $1); }
    | "true"                    { $$ = valueLiteral(state.types->boolType(), true); }
    | "false"                   { $$ = valueLiteral(state.types->boolType(), false); }
    | IDENT                     { $$ = std::make_unique<KvExprAstIdentifier>($1); }
    | EXT_IDENT                 { $$ = std::make_unique<KvExprAstIdentifier>($1); }
    | IDENT "(" expr_list ")"   { $$ = call(state, @$, $1, $3); }
    | expr "++"                 { error(@2, translated("auto increment operator '++' is illegal.")); }
    | expr "--"                 { error(@2, translated("auto decrement operator '--' is illegal.")); }
    | "++" expr %prec NUM_INC_PRE { error(@1, translated("auto increment operator '++' is illegal.")); }
    | "--" expr %prec NUM_DEC_PRE { error(@1, translated("auto decrement operator '--' is illegal.")); }
    | expr "?" expr ":" expr    { $$ = ternary(state, @$, $1, $3, $5); }
    | expr "&&" expr            { $$ = binary(state, @$, Binary::LogicalAnd, $1, $3); }
    | expr "||" expr            { $$ = binary(state, @$, Binary::LogicalOr, $1, $3); }
    | "!" expr %prec UNARY      { $$ = unary(state, @$, Unary::LogicalNot, $2); }
    | expr "&" expr             { $$ = binary(state, @$, Binary::BitAnd, $1, $3); }
    | expr "|" expr             { $$ = binary(state, @$, Binary::BitOr, $1, $3); }
    | expr "^" expr             { $$ = binary(state, @$, Binary::BitXor, $1, $3); }
    | "~" expr %prec UNARY      { $$ = unary(state, @$, Unary::BitNot, $2); }
    | expr "+" expr             { $$ = binary(state, @$, Binary::Add, $1, $3); }
    | expr "-" expr             { $$ = binary(state, @$, Binary::Subtract, $1, $3); }
    | expr "*" expr             { $$ = binary(state, @$, Binary::Multiply, $1, $3); }
    | expr "/" expr             { $$ = binary(state, @$, Binary::Divide, $1, $3); }
    | expr "%" expr             { $$ = binary(state, @$, Binary::Modulo, $1, $3); }
    | expr "<<" expr            { $$ = binary(state, @$, Binary::ShiftLeft, $1, $3); }
    | expr ">>" expr            { $$ = binary(state, @$, Binary::ShiftRight, $1, $3); }
    | expr "==" expr            { $$ = binary(state, @$, Binary::Equal, $1, $3); }
    | expr "!=" expr            { $$ = binary(state, @$, Binary::NotEqual, $1, $3); }
    | expr "eq" expr            { $$ = binary(state, @$, Binary::StrEqual, $1, $3); }
    | expr "ne" expr            { $$ = binary(state, @$, Binary::StrNotEqual, $1, $3); }
    | expr "<" expr             { $$ = binary(state, @$, Binary::Less, $1, $3); }
    | expr ">" expr             { $$ = binary(state, @$, Binary::Greater, $1, $3); }
    | expr "<=" expr            { $$ = binary(state, @$, Binary::LessEqual, $1, $3); }
    | expr ">=" expr            { $$ = binary(state, @$, Binary::GreaterEqual, $1, $3); }
    | expr "lt" expr            { $$ = binary(state, @$, Binary::StrLess, $1, $3); }
    | expr "gt" expr            { $$ = binary(state, @$, Binary::StrGreater, $1, $3); }
    | expr "le" expr            { $$ = binary(state, @$, Binary::StrLessEqual, $1, $3); }
    | expr "ge" expr            { $$ = binary(state, @$, Binary::StrGreaterEqual, $1, $3); }
    | expr "." expr             { $$ = binary(state, @$, Binary::Concat, $1, $3); }
    | "+" expr %prec UNARY      { $$ = $2; }
    | "-" expr %prec UNARY      { $$ = unary(state, @$, Unary::Negate, $2); }
    | "cast" "(" IDENT "," expr ")" { $$ = cast(state, @$, $3, $5); }
    | "(" expr ")"              { $$ = $2; }
    ;

expr_list
    : expr                      { $$.push_back($1); }
    | expr_list "," expr        { $$ = $1; $$.push_back($3); }
    | %empty                    { }
    ;

%%

void orvia::config_toolkit::expressions::parser::KvExprParser::error(
    const location_type &location, const std::string &message)
{
    throw syntax_error(location, message);
}
