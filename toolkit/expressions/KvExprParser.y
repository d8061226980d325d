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

namespace orvia::config_toolkit::expressions::parser {

// A node being built, with what the depth bound asks of it: its levels (a leaf has one) and, for a binary
// operator, its operation code (-1 for any other node), so that the node above needs neither a lookup nor a cast.
struct ParsedNode
{
    KvExprAstNodePtr node;
    int depth = 1;
    int binaryOp = -1;
};

// The arguments of a call, with the levels of the deepest one (0 for none).
struct ParsedList
{
    std::vector<KvExprAstNodePtr> nodes;
    int depth = 0;
};

} // namespace orvia::config_toolkit::expressions::parser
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

// A node over operands `operandDepth` levels deep, refused when it would make the tree deeper than the bound.
template<typename Node, typename... Arguments>
ParsedNode nested(const KvExprParser::location_type &location, int operandDepth, Arguments &&...arguments)
{
    const int depth = operandDepth + 1;
    if (depth > KvExprParseState::maxDepth)
        failTooDeep(location);
    return ParsedNode { std::make_unique<Node>(std::forward<Arguments>(arguments)...), depth };
}

ParsedNode leaf(KvExprAstNodePtr node)
{
    return ParsedNode { std::move(node) };
}

// A literal converts its lexeme once, when the tree is built; a failed conversion stays in it as an ERROR.
ParsedNode convertedLiteral(const KvExprType *type, const KvExprParseState &state, const QString &lexeme)
{
    return leaf(std::make_unique<KvExprAstLiteral>(type->convert(KvExprItem(state.types->stringType(), lexeme))));
}

ParsedNode integerLiteral(const KvExprParseState &state, const QString &lexeme)
{
    const bool isUnsigned = lexeme.endsWith(QLatin1Char('u')) || lexeme.endsWith(QLatin1Char('U'));
    return convertedLiteral(isUnsigned ? state.types->uint64Type() : state.types->int64Type(), state, lexeme);
}

ParsedNode valueLiteral(const KvExprType *type, const QVariant &value)
{
    return leaf(std::make_unique<KvExprAstLiteral>(KvExprItem(type, value)));
}

ParsedNode identifier(const QString &name)
{
    return leaf(std::make_unique<KvExprAstIdentifier>(name));
}

ParsedNode binary(const KvExprParser::location_type &location, int op, ParsedNode left, ParsedNode right)
{
    // A run of binary operators down the left side, "&&" and "||" included, is walked in a loop, so it counts as
    // one level.
    const bool continuesRun = left.binaryOp >= 0;
    const int operandDepth
        = continuesRun ? std::max(left.depth - 1, right.depth) : std::max(left.depth, right.depth);
    ParsedNode node = nested<KvExprAstBinaryOp>(location, operandDepth, op, std::move(left.node),
                                                std::move(right.node));
    node.binaryOp = op;
    return node;
}

ParsedNode unary(const KvExprParser::location_type &location, int op, ParsedNode operand)
{
    return nested<KvExprAstUnaryOp>(location, operand.depth, op, std::move(operand.node));
}

ParsedNode ternary(KvExprParseState &state, const KvExprParser::location_type &location, ParsedNode condition,
                   ParsedNode whenTrue, ParsedNode whenFalse)
{
    --state.openConditionals;
    const int operandDepth = std::max({ condition.depth, whenTrue.depth, whenFalse.depth });
    return nested<KvExprAstTernaryOp>(location, operandDepth, std::move(condition.node), std::move(whenTrue.node),
                                      std::move(whenFalse.node));
}

ParsedNode call(const KvExprParser::location_type &location, const QString &name, ParsedList arguments)
{
    return nested<KvExprAstFunctionCall>(location, arguments.depth, name, std::move(arguments.nodes));
}

ParsedNode cast(const KvExprParser::location_type &location, const QString &typeName, ParsedNode operand)
{
    return nested<KvExprAstTypeCast>(location, operand.depth, typeName, std::move(operand.node));
}

void append(ParsedList &list, ParsedNode argument)
{
    if (list.nodes.empty())
        list.nodes.reserve(4); // most calls take a few arguments
    list.depth = std::max(list.depth, argument.depth);
    list.nodes.push_back(std::move(argument.node));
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

%type <orvia::config_toolkit::expressions::parser::ParsedNode> expr
%type <orvia::config_toolkit::expressions::parser::ParsedList> expr_list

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
    : expr                      { state.root = $1.node; }
    | END                       { error(@1, translated("Empty expression")); }
    ;

expr
    : INTEGER                   { $$ = integerLiteral(state, $1); }
    | FLOAT                     { $$ = convertedLiteral(state.types->floatType(), state, $1); }
    | QSTRING                   { $$ = valueLiteral(state.types->stringType(), $1); }
    | "true"                    { $$ = valueLiteral(state.types->boolType(), true); }
    | "false"                   { $$ = valueLiteral(state.types->boolType(), false); }
    | IDENT                     { $$ = identifier($1); }
    | EXT_IDENT                 { $$ = identifier($1); }
    | IDENT "(" expr_list ")"   { $$ = call(@$, $1, $3); }
    | expr "++"                 { error(@2, translated("auto increment operator '++' is illegal.")); }
    | expr "--"                 { error(@2, translated("auto decrement operator '--' is illegal.")); }
    | "++" expr %prec NUM_INC_PRE { error(@1, translated("auto increment operator '++' is illegal.")); }
    | "--" expr %prec NUM_DEC_PRE { error(@1, translated("auto decrement operator '--' is illegal.")); }
    | expr "?" expr ":" expr    { $$ = ternary(state, @$, $1, $3, $5); }
    | expr "&&" expr            { $$ = binary(@$, Binary::LogicalAnd, $1, $3); }
    | expr "||" expr            { $$ = binary(@$, Binary::LogicalOr, $1, $3); }
    | "!" expr %prec UNARY      { $$ = unary(@$, Unary::LogicalNot, $2); }
    | expr "&" expr             { $$ = binary(@$, Binary::BitAnd, $1, $3); }
    | expr "|" expr             { $$ = binary(@$, Binary::BitOr, $1, $3); }
    | expr "^" expr             { $$ = binary(@$, Binary::BitXor, $1, $3); }
    | "~" expr %prec UNARY      { $$ = unary(@$, Unary::BitNot, $2); }
    | expr "+" expr             { $$ = binary(@$, Binary::Add, $1, $3); }
    | expr "-" expr             { $$ = binary(@$, Binary::Subtract, $1, $3); }
    | expr "*" expr             { $$ = binary(@$, Binary::Multiply, $1, $3); }
    | expr "/" expr             { $$ = binary(@$, Binary::Divide, $1, $3); }
    | expr "%" expr             { $$ = binary(@$, Binary::Modulo, $1, $3); }
    | expr "<<" expr            { $$ = binary(@$, Binary::ShiftLeft, $1, $3); }
    | expr ">>" expr            { $$ = binary(@$, Binary::ShiftRight, $1, $3); }
    | expr "==" expr            { $$ = binary(@$, Binary::Equal, $1, $3); }
    | expr "!=" expr            { $$ = binary(@$, Binary::NotEqual, $1, $3); }
    | expr "eq" expr            { $$ = binary(@$, Binary::StrEqual, $1, $3); }
    | expr "ne" expr            { $$ = binary(@$, Binary::StrNotEqual, $1, $3); }
    | expr "<" expr             { $$ = binary(@$, Binary::Less, $1, $3); }
    | expr ">" expr             { $$ = binary(@$, Binary::Greater, $1, $3); }
    | expr "<=" expr            { $$ = binary(@$, Binary::LessEqual, $1, $3); }
    | expr ">=" expr            { $$ = binary(@$, Binary::GreaterEqual, $1, $3); }
    | expr "lt" expr            { $$ = binary(@$, Binary::StrLess, $1, $3); }
    | expr "gt" expr            { $$ = binary(@$, Binary::StrGreater, $1, $3); }
    | expr "le" expr            { $$ = binary(@$, Binary::StrLessEqual, $1, $3); }
    | expr "ge" expr            { $$ = binary(@$, Binary::StrGreaterEqual, $1, $3); }
    | expr "." expr             { $$ = binary(@$, Binary::Concat, $1, $3); }
    | "+" expr %prec UNARY      { $$ = $2; }
    | "-" expr %prec UNARY      { $$ = unary(@$, Unary::Negate, $2); }
    | "cast" "(" IDENT "," expr ")" { $$ = cast(@$, $3, $5); }
    | "(" expr ")"              { $$ = $2; }
    ;

expr_list
    : expr                      { append($$, $1); }
    | expr_list "," expr        { $$ = $1; append($$, $3); }
    | %empty                    { }
    ;

%%

void orvia::config_toolkit::expressions::parser::KvExprParser::error(
    const location_type &location, const std::string &message)
{
    throw syntax_error(location, message);
}
