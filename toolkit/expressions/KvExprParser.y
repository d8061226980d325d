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

namespace orvia::config_toolkit::expressions::parser {
namespace {

KvExprParser::symbol_type yylex(KvExprParseState &state)
{
    return KvExprScanner::nextToken(state);
}

std::string translated(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::expressions::parser::KvExprParser", text)
        .toUtf8()
        .toStdString();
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

KvExprAstNodePtr binary(int op, KvExprAstNodePtr left, KvExprAstNodePtr right)
{
    return std::make_unique<KvExprAstBinaryOp>(op, std::move(left), std::move(right));
}

KvExprAstNodePtr unary(int op, KvExprAstNodePtr operand)
{
    return std::make_unique<KvExprAstUnaryOp>(op, std::move(operand));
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
    | IDENT "(" expr_list ")"   { $$ = std::make_unique<KvExprAstFunctionCall>($1, $3); }
    | expr "++"                 { error(@2, translated("auto increment operator '++' is illegal.")); }
    | expr "--"                 { error(@2, translated("auto decrement operator '--' is illegal.")); }
    | "++" expr %prec NUM_INC_PRE { error(@1, translated("auto increment operator '++' is illegal.")); }
    | "--" expr %prec NUM_DEC_PRE { error(@1, translated("auto decrement operator '--' is illegal.")); }
    | expr "?" expr ":" expr    { $$ = std::make_unique<KvExprAstTernaryOp>($1, $3, $5); }
    | expr "&&" expr            { $$ = binary(Binary::LogicalAnd, $1, $3); }
    | expr "||" expr            { $$ = binary(Binary::LogicalOr, $1, $3); }
    | "!" expr %prec UNARY      { $$ = unary(Unary::LogicalNot, $2); }
    | expr "&" expr             { $$ = binary(Binary::BitAnd, $1, $3); }
    | expr "|" expr             { $$ = binary(Binary::BitOr, $1, $3); }
    | expr "^" expr             { $$ = binary(Binary::BitXor, $1, $3); }
    | "~" expr %prec UNARY      { $$ = unary(Unary::BitNot, $2); }
    | expr "+" expr             { $$ = binary(Binary::Add, $1, $3); }
    | expr "-" expr             { $$ = binary(Binary::Subtract, $1, $3); }
    | expr "*" expr             { $$ = binary(Binary::Multiply, $1, $3); }
    | expr "/" expr             { $$ = binary(Binary::Divide, $1, $3); }
    | expr "%" expr             { $$ = binary(Binary::Modulo, $1, $3); }
    | expr "<<" expr            { $$ = binary(Binary::ShiftLeft, $1, $3); }
    | expr ">>" expr            { $$ = binary(Binary::ShiftRight, $1, $3); }
    | expr "==" expr            { $$ = binary(Binary::Equal, $1, $3); }
    | expr "!=" expr            { $$ = binary(Binary::NotEqual, $1, $3); }
    | expr "eq" expr            { $$ = binary(Binary::StrEqual, $1, $3); }
    | expr "ne" expr            { $$ = binary(Binary::StrNotEqual, $1, $3); }
    | expr "<" expr             { $$ = binary(Binary::Less, $1, $3); }
    | expr ">" expr             { $$ = binary(Binary::Greater, $1, $3); }
    | expr "<=" expr            { $$ = binary(Binary::LessEqual, $1, $3); }
    | expr ">=" expr            { $$ = binary(Binary::GreaterEqual, $1, $3); }
    | expr "lt" expr            { $$ = binary(Binary::StrLess, $1, $3); }
    | expr "gt" expr            { $$ = binary(Binary::StrGreater, $1, $3); }
    | expr "le" expr            { $$ = binary(Binary::StrLessEqual, $1, $3); }
    | expr "ge" expr            { $$ = binary(Binary::StrGreaterEqual, $1, $3); }
    | expr "." expr             { $$ = binary(Binary::Concat, $1, $3); }
    | "+" expr %prec UNARY      { $$ = $2; }
    | "-" expr %prec UNARY      { $$ = unary(Unary::Negate, $2); }
    | "cast" "(" IDENT "," expr ")" { $$ = std::make_unique<KvExprAstTypeCast>($3, $5); }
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
