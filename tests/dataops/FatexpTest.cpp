// The expression evaluator: tokens, tree shape, operators, errors, the name
// resolution order, user functions, the "%" rewrite and the nesting bounds.
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include "dataops/Fatexp.h"
#include "tests/dataops/FatexpTestUtil.h"

namespace kiv {
namespace {

using testing::ErrorOf;
using testing::EvalText;
using testing::SameValue;
using testing::Utf8;

// ---- Tokens ----

struct TokenCase {
    const char* name;
    std::u16string text;
    std::vector<std::pair<std::u16string, TTokenType>> tokens;
};

// Runs the tokenizer alone over a text and returns each token's text and type in reading order;
// ReadFirstToken starts the scan and ReadNextToken returns null after the last token, which ends
// the loop.
std::vector<std::pair<std::u16string, TTokenType>> Tokenize(std::u16string_view text) {
    TExpParser parser;
    parser.SetExpression(text);
    std::vector<std::pair<std::u16string, TTokenType>> out;
    for (const TExpToken* t = parser.ReadFirstToken(); t; t = parser.ReadNextToken())
        out.emplace_back(t->GetText(), t->GetTokenType());
    return out;
}

TEST(ExpParser, Tokens) {
    // Each case lists the tokens expected in order. For example, "1E+5" becomes the number "1E",
    // the operator "+" and the number "5", because only a "-" right after the E joins the number.
    // A lower-case "e" is no exponent, so "1e5" is the number "1" followed by the name "e5". A
    // bracketed text becomes one variable token without its brackets, and a run of commas is one
    // delimiter token.
    const TokenCase cases[] = {
        {"operators and numbers",
         u" 12.5*(3+x) ",
         {{u"12.5", ttNumeric},
          {u"*", ttOperation},
          {u"(", ttParenthesis},
          {u"3", ttNumeric},
          {u"+", ttOperation},
          {u"x", ttString},
          {u")", ttParenthesis}}},
        {"exponent with minus is one number", u"1.5E-3", {{u"1.5E-3", ttNumeric}}},
        {"exponent plus splits", u"1E+5", {{u"1E", ttNumeric}, {u"+", ttOperation}, {u"5", ttNumeric}}},
        {"lower-case e ends the number", u"1e5", {{u"1", ttNumeric}, {u"e5", ttString}}},
        // Only the "-" right after the E belongs to the number, so a minus after
        // an exponent literal is still an operator.
        {"minus after an exponent literal",
         u"2E3-1",
         {{u"2E3", ttNumeric}, {u"-", ttOperation}, {u"1", ttNumeric}}},
        {"names take digits, dots and $#@",
         u"A1 x_2 tbl.col B$#@",
         {{u"A1", ttString}, {u"x_2", ttString}, {u"tbl.col", ttString}, {u"B$#@", ttString}}},
        {"bracketed text keeps spaces and operators", u"[a b+c]%", {{u"a b+c", ttVariable}}},
        {"unclosed bracket runs to the end", u"[abc", {{u"abc", ttVariable}}},
        {"a second opening bracket starts a new text", u"[a[b]", {{u"a", ttVariable}, {u"b", ttVariable}}},
        {"comma runs",
         u"F(1,,2)",
         {{u"F", ttString},
          {u"(", ttParenthesis},
          {u"1", ttNumeric},
          {u",,", ttParamDelimitor},
          {u"2", ttNumeric},
          {u")", ttParenthesis}}},
        {"UTF-16 inside brackets", u"[\u4E2D\u6587\U0001F600]", {{u"\u4E2D\u6587\U0001F600", ttVariable}}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "%" is not a character the tokenizer knows; the evaluator rewrites it first.
        std::u16string text = c.text;
        // Only the case ending in "%" is affected, and its expected tokens show the bracketed text
        // alone.
        if (!text.empty() && text.back() == u'%') text.pop_back();
        EXPECT_EQ(Tokenize(text), c.tokens);
    }
}

TEST(ExpParser, IllegalCharacterNamesCharacterAndPosition) {
    // Positions count from 1, so the "$" in "1 $" is at position 3. A tab is not skipped the way a
    // space is, and a non-ASCII character outside brackets is refused.
    EXPECT_EQ(ErrorOf(u"1 $"), "Parse error: illegal character \"$\" at position 3.");
    EXPECT_EQ(ErrorOf(u"2\t+1"), "Parse error: illegal character \"\t\" at position 2.");
    EXPECT_EQ(ErrorOf(u"\u540D+1"), "Parse error: illegal character \"\u540D\" at position 1.");
}

// ---- Tree shape ----

TEST(ExpNode, SplitsAtTheRightmostOperatorOfLowestPriority) {
    VIziDiderazizi owner;
    TExpParser parser;
    parser.SetExpression(u"a-b-c*d");
    // The empty loop only drives the tokenizer to the end, so that GetTokens holds the whole list
    // before a node is built from it.
    for (const TExpToken* t = parser.ReadFirstToken(); t; t = parser.ReadNextToken()) {
    }
    // Build splits "a-b-c*d" at a "-", since both minus signs have the lowest priority. It takes
    // the rightmost one, which gives (a-b) on the left and (c*d) on the right, and that is what
    // keeps minus grouped left to right.
    TExpNode root(&owner, nullptr, parser.GetTokens());
    root.Build();
    ASSERT_EQ(root.GetNodeToken()->GetText(), u"-");
    ASSERT_EQ(root.ChildCount(), 2);
    const TExpNode* left = root.GetChildren(0);
    EXPECT_EQ(left->GetNodeToken()->GetText(), u"-");  // (a-b)-(c*d)
    // A child sits one level below its parent, and the root is level 0.
    EXPECT_EQ(left->GetLevel(), 1);
    EXPECT_EQ(left->GetParent(), &root);
    EXPECT_EQ(root.GetChildren(1)->GetNodeToken()->GetText(), u"*");
    EXPECT_EQ(left->GetChildren(0)->GetNodeToken()->GetText(), u"a");
    // Out-of-range indexes raise EListError. The root has two children, so index 2 fails.
    // GetToken(1) fails, so after Build the root keeps at most one token of its own. The parser
    // also refuses a negative index.
    EXPECT_THROW(root.GetChildren(2), EListError);
    EXPECT_THROW(root.GetToken(1), EListError);
    EXPECT_THROW(parser.GetToken(-1), EListError);
}

TEST(ExpNode, UnaryMinusHasAnEmptyLeftChild) {
    VIziDiderazizi owner;
    TExpParser parser;
    parser.SetExpression(u"-5");
    for (const TExpToken* t = parser.ReadFirstToken(); t; t = parser.ReadNextToken()) {
    }
    TExpNode root(&owner, nullptr, parser.GetTokens());
    root.Build();
    ASSERT_EQ(root.ChildCount(), 2);
    // A leading minus has nothing on its left, so "-5" splits into a left child with no tokens and
    // no node token, and a right child "5".
    EXPECT_EQ(root.GetChildren(0)->TokenCount(), 0);
    EXPECT_EQ(root.GetChildren(0)->GetNodeToken(), nullptr);
    EXPECT_EQ(root.GetChildren(1)->GetNodeToken()->GetText(), u"5");
}

// ---- Values ----

struct ValueCase {
    const char* name;
    std::u16string text;
    Variant expected;
};

TEST(VIziDiderazizi, Values) {
    // Each expectation also fixes the kind of result. Literals and arithmetic give floats, LEN
    // gives integers, and failures such as unknown names, text times number or a factorial past
    // the double range give integer 0. Traces: "1E+5" reads the token "1E" as 0, so 0+5 = 5.
    // "2^3^2" is (2^3)^2 = 64. "2.5!" rounds to 3 first, and 3! = 6. "[5%]+1%" becomes
    // "[5%]+1/100", so the text "5%" joined with 0.01 gives "5%0.01".
    const ValueCase cases[] = {
        {"empty text is integer 0", u"", Variant(0)},
        {"integer literal is a float", u"7", Variant(7.0)},
        {"priority", u"2+3*4", Variant(14.0)},
        {"parentheses", u"(2+3)*4", Variant(20.0)},
        {"nested parentheses", u"((2))", Variant(2.0)},
        {"left to right minus", u"10-4-3", Variant(3.0)},
        {"minus then plus", u"10-4+3", Variant(9.0)},
        {"division chain", u"100/10/5", Variant(2.0)},
        {"power is left associative", u"2^3^2", Variant(64.0)},
        {"unary minus", u"-5+2", Variant(-3.0)},
        {"exponent literal", u"1.5E-3*1000", Variant(1.5)},
        {"exponent literal minus", u"2E3-1", Variant(1999.0)},
        {"exponent with plus reads 1E as 0", u"1E+5", Variant(5.0)},
        {"unreadable number is 0", u"1.2.3+1", Variant(1.0)},
        {"factorial", u"3!", Variant(6.0)},
        {"factorial of a half rounds away", u"2.5!", Variant(6.0)},
        {"zero factorial is one", u"0!", Variant(1.0)},
        {"one factorial is one", u"1!", Variant(1.0)},
        // Mended: only 0 maps to 1; a negative operand is its own factorial.
        {"negative factorial is the operand", u"(0-3)!", Variant(-3.0)},
        {"negative half rounds away first", u"(0-2.5)!", Variant(-3.0)},
        {"huge negative factorial is the operand", u"(0-1E300)!", Variant(-1e300)},
        {"factorial past the double range", u"171!", Variant(0)},
        {"factorial of a huge value ends at once", u"1E300!", Variant(0)},
        {"bracketed text", u"[abc]", Variant(u"abc")},
        {"text plus number concatenates", u"[abc]+1", Variant(u"abc1")},
        {"number plus text", u"1.5+[x]", Variant(u"1.5x")},
        {"blank text adds as empty", u"[ ]+[a]", Variant(u"a")},
        {"text times number is 0", u"[abc]*2", Variant(0)},
        {"numeric texts multiply", u"[1,000]*[2]", Variant(2000.0)},
        {"numeric texts subtract", u"[5]-[2]", Variant(3.0)},
        {"dash text subtracts as 0", u"[5]-[-]", Variant(5.0)},
        {"numeric texts divide", u"[9]/[3]", Variant(3.0)},
        {"numeric texts power", u"[2]^[10]", Variant(1024.0)},
        {"text minus non-numeric text", u"[a]-[b]", Variant(0)},
        {"factorial of a text", u"[3]!", Variant(0)},
        {"several bracketed texts", u"[a][b]", Variant(0)},
        {"unknown function", u"FOO(1)", Variant(0)},
        {"bare unknown name", u"x", Variant(0)},
        {"empty argument is 0", u"SUM(1,)", Variant(1.0)},
        {"integers from built-ins add as integers", u"LEN([ab])+LEN([c])", Variant(3)},
        {"UTF-16 texts keep every character", u"[\u4E2D]+[\U0001F600]", Variant(u"\u4E2D\U0001F600")},
        {"percent", u"50%", Variant(0.5)},
        {"two percents", u"50%+25%", Variant(0.75)},
        {"percent inside brackets stays", u"[5%]+1%", Variant(u"5%0.01")},
        {"comma in brackets", u"[1,5]", Variant(u"1,5")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SameValue compares the kind as well as the value, so Variant(7.0) and Variant(7) are
        // different expectations.
        EXPECT_TRUE(SameValue(EvalText(c.text), c.expected));
    }
}

// Regression: operators gave INF (or NaN) where POWER(10,400) gives 0.
TEST(VIziDiderazizi, OperatorResultsADoubleCannotHoldAreZero) {
    // A result a double cannot hold becomes integer 0, while an underflow stays a float 0.0. In
    // "10^400+1" that 0 then takes part in the next step as usual, and 0+1 gives 1.0. "(0-8)^0.5"
    // has no real result and also gives 0.
    const ValueCase cases[] = {
        {"power overflows", u"10^400", Variant(0)},
        {"power as POWER", u"POWER(10,400)", Variant(0)},
        {"power of a negative base to a fraction", u"(0-8)^0.5", Variant(0)},
        {"negative power overflows", u"(0-10)^401", Variant(0)},
        {"product overflows", u"1E300*1E300", Variant(0)},
        {"quotient overflows", u"1E300/1E-300", Variant(0)},
        {"sum overflows", u"1.7E308+1.7E308", Variant(0)},
        {"difference overflows", u"(0-1.7E308)-1.7E308", Variant(0)},
        {"numeric texts overflow", u"[1E300]*[1E300]", Variant(0)},
        {"zero from an overflow goes on", u"10^400+1", Variant(1.0)},
        {"the largest double stays", u"1.7E308*1", Variant(1.7e308)},
        {"underflow is a plain zero", u"1E-300*1E-300", Variant(0.0)},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameValue(EvalText(c.text), c.expected));
    }
    // Division by zero still raises rather than giving 0.
    EXPECT_EQ(ErrorOf(u"1E300/0"), "Floating point division by zero \"1E300 / 0\" \u3002");
}

TEST(VIziDiderazizi, Errors) {
    struct Case {
        const char* name;
        std::u16string text;
        const char* message;
    };
    // Bracket and token-order faults are found while compiling. A missing operand shows only when
    // the tree is calculated. "2*-3" splits at the "-", which has the lowest priority, leaving
    // "2*" with no right operand. A division by zero names both operands, the right one as
    // calculated, so "2.5/(1-1)" reports "2.5 / 0".
    const Case cases[] = {
        {"open bracket left open", u"(1+2", "Compile error: syntax fault."},
        {"closing without opening", u"1+2)", "Compile error: parenthesis mismatch."},
        {"two numbers", u"1 2", "Compile error: syntax fault."},
        {"call without arguments", u"F()", "Compile error: syntax fault."},
        {"empty brackets", u"()", "Compile error: syntax fault."},
        {"bracket closing inside a call", u"F(1)(2)", "Function parse error."},
        {"trailing operator", u"5-", "Calculate error: syntax tree fault."},
        {"leading factorial", u"!5", "Calculate error: syntax tree fault."},
        {"factorial of nothing", u"!!", "Calculate error: syntax tree fault."},
        {"two leading minus signs", u"--5", "Calculate error: syntax tree fault."},
        {"operator inside brackets alone", u"(+)", "Calculate error: syntax tree fault."},
        {"division by zero", u"1/0", "Floating point division by zero \"1 / 0\" \u3002"},
        {"division by zero keeps the left text", u"2.5/(1-1)",
         "Floating point division by zero \"2.5 / 0\" \u3002"},
        {"text division by zero", u"[7]/[0]", "Floating point division by zero \"7 / 0\" \u3002"},
        {"negative operand", u"2*-3", "Calculate error: syntax tree fault."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.text), c.message);
    }
}

TEST(VIziDiderazizi, EvaluatesAgainAfterAnError) {
    VIziDiderazizi e;
    e.SetText(u"1/0");
    // Compile raises for the calculation fault of "1/0" as well as for the bracket fault of "(1",
    // and neither fault keeps the evaluator from handling the next text.
    EXPECT_THROW(e.Compile(), Exception);
    e.SetText(u"(1");
    EXPECT_THROW(e.Compile(), Exception);
    e.SetText(u"2*3");
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(6.0)));
}

TEST(VIziDiderazizi, NumbersReadWithDotWhateverTheLocale) {
    // The string setlocale returns can be overwritten by the next setlocale call, so it is copied
    // into saved before the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // The test needs a locale whose decimal separator is a comma. If neither of these two is
    // installed, the test is skipped and the locale is left unchanged.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const Variant v = EvalText(u"1.5*2");
    const Variant t = EvalText(u"TEXT(0.25)");
    // The locale is restored right after evaluating and before the checks, so the rest of the run
    // keeps the saved locale whatever the checks report.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_TRUE(SameValue(v, Variant(3.0)));
    EXPECT_TRUE(SameValue(t, Variant(u"0.25")));
}

// ---- Properties ----

TEST(VIziDiderazizi, TextRewritesEveryPercentOutsideBrackets) {
    VIziDiderazizi e;
    e.SetText(u"50%+[a%b]+[c]%");
    // GetText returns the rewritten text. Each "%" outside brackets becomes "/100", whether it
    // follows a number or a bracketed text, while the "%" in "[a%b]" is kept.
    EXPECT_EQ(e.GetText(), u"50/100+[a%b]+[c]/100");
    e.SetText(u"x");
    EXPECT_EQ(e.GetText(), u"x");
}

TEST(VIziDiderazizi, InfoIsFixedAndDefaultsAreSet) {
    VIziDiderazizi e;
    const WideString info = e.GetInfo();
    // Info is some fixed non-empty text, and SetInfo leaves it as it was.
    EXPECT_FALSE(info.empty());
    e.SetInfo(u"changed");
    EXPECT_EQ(e.GetInfo(), info);
    EXPECT_EQ(e.GetText(), u"");
    // By default built-ins and user functions are asked before the event.
    EXPECT_EQ(e.GetEvaluateOrder(), eoInternalFirst);
    EXPECT_EQ(e.GetFunctions()->GetCount(), 0);
}

TEST(VIziDiderazizi, OwnedByAComponent) {
    TComponent owner(nullptr);
    auto* e = new VIziDiderazizi(&owner);  // the owner frees it
    // Passing an owner registers the evaluator among the owner's components. The owner frees it
    // when the owner goes out of scope, so the test never deletes e.
    EXPECT_EQ(owner.GetComponentCount(), 1);
    e->SetText(u"1+1");
    EXPECT_TRUE(SameValue(e->GetValue(), Variant(2.0)));
}

// ---- Name resolution and OnEvaluate ----

struct EventLog {
    std::vector<std::string> names;
    std::vector<int> argCounts;
};

TEST(VIziDiderazizi, EventIsAskedAfterBuiltinsAndUserFunctionsByDefault) {
    VIziDiderazizi e;
    EventLog log;
    e.GetFunctions()->Add(u"TWICE(X)=X*2");
    e.OnEvaluate = [&](TObject* sender, const WideString& name, std::span<const Variant> args, int argCount,
                       Variant& value, bool& done) {
        EXPECT_EQ(sender, &e);
        EXPECT_EQ(static_cast<int>(args.size()), argCount);
        EXPECT_TRUE(SameValue(value, Variant(0)));  // reset before the event
        log.names.push_back(Utf8(name));
        log.argCounts.push_back(argCount);
        value = Variant(u"app");
        done = false;  // not looked at in this order
    };
    // Trace: SUM(1,2) is 3 and TWICE(3) is 6, both found before the event is asked, so the sum so
    // far is 9.0. Price's "app" then turns it into the text "9app", and ABS adds a second "app".
    e.SetText(u"SUM(1,2)+TWICE(3)+Price(1,[x])+ABS");
    // ABS without arguments is no built-in call and falls through to the event.
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(u"9appapp")));
    // The event is called only for names nothing else resolved, with the argument count as written
    // in the call.
    EXPECT_EQ(log.names, (std::vector<std::string>{"Price", "ABS"}));
    EXPECT_EQ(log.argCounts, (std::vector<int>{2, 0}));
}

TEST(VIziDiderazizi, EventFirstCanOverrideBuiltins) {
    VIziDiderazizi e;
    // With eoEventFirst the event is asked before the built-ins. A name it answers with done set
    // keeps the event's value, even when it is a built-in such as SUM.
    e.SetEvaluateOrder(eoEventFirst);
    e.OnEvaluate = [](TObject*, const WideString& name, std::span<const Variant> args, int, Variant& value,
                      bool& done) {
        if (name == u"SUM") {
            value = Variant(100);
            done = true;
        } else if (name == u"KEEP") {
            value = Variant(u"kept");  // not done: the evaluator goes on and resets the value
        }
        (void)args;
    };
    e.SetText(u"SUM(1)");
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(100)));
    e.SetText(u"ABS(0-2)");
    // The event leaves done alone for ABS, so the built-in answers with |0-2| = 2.0.
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(2.0)));
    e.SetText(u"KEEP(1)");
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(0)));
}

TEST(VIziDiderazizi, ArgumentsArriveCalculatedInOrder) {
    VIziDiderazizi e;
    std::vector<Variant> seen;
    e.OnEvaluate = [&](TObject*, const WideString&, std::span<const Variant> args, int, Variant&, bool&) {
        seen.assign(args.begin(), args.end());
    };
    // Arguments are calculated before the call, so the event runs for G(2) first and for F last.
    // Since seen is overwritten on every call, it ends up holding F's three arguments.
    e.SetText(u"F(1+1, [t], G(2))");
    (void)e.GetValue();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(SameValue(seen[0], Variant(2.0)));
    EXPECT_TRUE(SameValue(seen[1], Variant(u"t")));
    EXPECT_TRUE(SameValue(seen[2], Variant(0)));  // G answered by the same event, which left 0
}

// ---- User functions ----

TEST(UserFunctions, Calls) {
    VIziDiderazizi e;
    TStringList lines;
    // The list mixes forms the parser accepts. A line of spaces is skipped, spaces around "=" and
    // a lower-case name are allowed, and a name with no bracket list takes no arguments. A body
    // may call built-ins and other user functions, and lookup takes the first line whose name
    // matches.
    lines.Add(u"AREA(W,H)=W*H");
    lines.Add(u"   ");
    lines.Add(u"Half(x) = x/2");
    lines.Add(u"ANSWER=42");
    lines.Add(u"CUBE(a)=a*SQR(a)");
    lines.Add(u"QUAD(a)=AREA(a,a)*area(a,a)");
    lines.Add(u"AREA(A,B)=0");  // a later line of the same name is never reached
    lines.Add(u"MISSING(A,B)=A+B");
    e.SetFunctions(&lines);
    // Traces: "QUAD(2)" is AREA(2,2)*area(2,2) = 4*4 = 16. "MISSING(5)" leaves B at 0, so 5+0 = 5.
    // "HALF(4,99)" drops the 99, so 4/2 = 2.
    const ValueCase cases[] = {
        {"two parameters", u"AREA(2,3)", Variant(6.0)},
        {"names are case-insensitive", u"half(5)", Variant(2.5)},
        {"no parameters", u"ANSWER+1", Variant(43.0)},
        {"calls a built-in", u"CUBE(3)", Variant(27.0)},
        {"calls another user function", u"QUAD(2)", Variant(16.0)},
        {"numeric text argument", u"AREA([2],3)", Variant(6.0)},
        {"missing argument is 0", u"MISSING(5)", Variant(5.0)},
        {"extra arguments are ignored", u"HALF(4,99)", Variant(2.0)},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        e.SetText(c.text);
        EXPECT_TRUE(SameValue(e.GetValue(), c.expected));
    }
    e.SetText(u"AREA([x],3)");
    // A non-numeric text passed as an argument here raises a type-cast error, rather than giving 0
    // the way "[abc]*2" does.
    EXPECT_THROW(e.GetValue(), EVariantTypeCastError);
}

TEST(UserFunctions, FindFunction) {
    VIziDiderazizi e;
    e.GetFunctions()->Add(u"no equals sign here");
    e.GetFunctions()->Add(u"F(A)=A+1");
    // FindFunction matches names without regard to case and passes over a line that has no "="
    // instead of raising. It returns an object the caller owns, or null when no line matches.
    std::unique_ptr<TFunction> f = e.FindFunction(u"f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetName(), u"F");
    EXPECT_EQ(f->GetParamCount(), 1);
    EXPECT_EQ(f->GetParams(0), u"A");
    EXPECT_EQ(f->GetBody(), u"A+1");
    // GetAsString rebuilds the line from the name, the parameters and the body.
    EXPECT_EQ(f->GetAsString(), u"F(A)=A+1");
    EXPECT_EQ(f->GetOwner(), &e);
    EXPECT_EQ(e.FindFunction(u"G"), nullptr);
}

TEST(UserFunctions, MalformedHeadersRaise) {
    struct Case {
        const char* name;
        std::u16string line;
        const char* message;
    };
    // Header faults quote the text before "=". A line whose name is missing or starts with a digit
    // is quoted whole.
    const Case cases[] = {
        {"no name", u"(A)=1", "Function \"(A)=1\" is not valid."},
        {"number as name", u"1F=1", "Function \"1F=1\" is not valid."},
        {"closing bracket after the name", u"F)A(=1", "Function header \"F)A(\" is not valid."},
        {"header without closing bracket", u"F(A=1", "Function header \"F(A\" is not valid."},
        {"bracket inside the list", u"F(A(=1", "Function header \"F(A(\" is not valid."},
        {"missing delimiter", u"F(A B)=1",
         "Function parse error: delimitor \";\" expected between arguments."},
        {"number as parameter", u"F(1)=1", "Function header \"F(1)\" is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new evaluator for each case, so each one holds only its one malformed line.
        VIziDiderazizi e;
        e.GetFunctions()->Add(c.line);
        e.SetText(u"OTHER(1)");  // a malformed line raises even when another name is wanted
        EXPECT_EQ(ErrorOf(e), c.message);
    }
}

TEST(UserFunctions, EndlessRecursionStopsAtAFixedDepth) {
    VIziDiderazizi e;
    e.GetFunctions()->Add(u"LOOP(X)=LOOP(X)+1");
    e.SetText(u"LOOP(1)");
    // LOOP calls itself without end, and the depth limit stops it with an error. The next text
    // still evaluates, so the depth reached does not carry over.
    EXPECT_EQ(ErrorOf(e), "Calculate error: function \"LOOP\" nested too deeply.");
    // The evaluator is usable again afterwards.
    e.SetText(u"2+2");
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(4.0)));

    VIziDiderazizi mutual;
    mutual.GetFunctions()->Add(u"PING(X)=PONG(X)");
    mutual.GetFunctions()->Add(u"PONG(X)=PING(X)");
    mutual.SetText(u"PING(1)");
    // Recursion through two functions hits the same limit. Only part of the message is checked,
    // since the function it names depends on where the limit is reached.
    EXPECT_NE(ErrorOf(mutual).find("nested too deeply"), std::string::npos);
}

TEST(UserFunctions, FanOutIsBoundedByACallBudget) {
    // Each level calls the next four times: 4^12 calls if nothing stopped it.
    VIziDiderazizi e;
    const char16_t* names = u"ABCDEFGHIJKL";
    // Builds A to K, each the sum of four calls of the next letter. At i = 10, names[i + 1] is
    // 'L', which is defined on its own as 1.
    for (int i = 0; i < 11; ++i) {
        const WideString n(1, names[i]);
        const WideString m(1, names[i + 1]);
        e.GetFunctions()->Add(n + u"=" + m + u"+" + m + u"+" + m + u"+" + m);
    }
    e.GetFunctions()->Add(u"L=1");
    e.SetText(u"A");
    EXPECT_NE(ErrorOf(e).find("too many calls"), std::string::npos);
    // A moderate fan-out stays within the budget.
    e.SetText(u"H");  // 4^4 calls
    // H = 4*I, I = 4*J, J = 4*K and K = 4*L = 4, so H = 256.
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(256.0)));
}

// ---- Nesting bounds ----

WideString Chain(int terms) {
    // Chain(3) is "1+1+1": a flat sum with no brackets, whose value equals terms.
    WideString s = u"1";
    for (int i = 1; i < terms; ++i) s += u"+1";
    return s;
}

// Regression: a flat chain counted as nesting (1,001 terms were refused) and
// was built and calculated recursively.
TEST(VIziDiderazizi, ChainsOfOperatorsDoNotNest) {
    EXPECT_TRUE(SameValue(EvalText(Chain(990)), Variant(990.0)));
    // Chain(MaxNesting + 1) must give 1001.0, which ties MaxNesting to 1000. A flat chain longer
    // than the bound is accepted, because only brackets and calls count as nesting.
    EXPECT_TRUE(SameValue(EvalText(Chain(VIziDiderazizi::MaxNesting + 1)), Variant(1001.0)));
    EXPECT_TRUE(SameValue(EvalText(Chain(5000)), Variant(5000.0)));
}

TEST(VIziDiderazizi, HundredThousandTermsEvaluate) {
    struct Case {
        const char* name;
        const char16_t* first;
        const char16_t* next;  // repeated 99,999 times
        Variant expected;
    };
    // Traces: "+2-1" adds 1 per repeat, so 0 grows to 99999. Repeating "-1" from 100000 leaves 1,
    // but only if the minus signs group from the left.
    const Case cases[] = {
        {"sum", u"1", u"+1", Variant(100000.0)},
        {"difference, left to right", u"100000", u"-1", Variant(1.0)},
        {"alternating signs", u"0", u"+2-1", Variant(99999.0)},
        // 3! = 6, 6! = 720, 720! is past the double range (0), then 0! = 1.
        {"factorials", u"3", u"!", Variant(1.0)},
        {"sum of calls", u"ABS(1)", u"+ABS(1)", Variant(100000.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.first;
        const std::u16string next = c.next;
        // Reserving once means building the 100,000-term text does not reallocate on each append.
        text.reserve(text.size() + next.size() * 99999);
        for (int i = 0; i < 99999; ++i) text += next;
        EXPECT_TRUE(SameValue(EvalText(text), c.expected));
    }
}

TEST(VIziDiderazizi, ErrorsInLongChainsAreFoundInOrder) {
    // The first fault from the left is the one reported, as before.
    WideString text = Chain(20000) + u"+3/0+2/0";
    // The chain ahead of the faults is calculated first, and of the two divisions by zero "3/0" is
    // met first, so its message is the one raised.
    EXPECT_EQ(ErrorOf(text), "Floating point division by zero \"3 / 0\" \u3002");
    text = u"1/0+" + Chain(20000) + u"+1)";
    // Compile faults are found before any calculation, so the unmatched ")" at the end wins over
    // the "1/0" at the front.
    EXPECT_EQ(ErrorOf(text), "Compile error: parenthesis mismatch.");
    text = Chain(20000) + u"+(1 2)";
    // Two numbers side by side inside brackets are a compile syntax fault, even after 20000 good
    // terms.
    EXPECT_EQ(ErrorOf(text), "Compile error: syntax fault.");
    text = Chain(20000) + u"+5-";
    // After 20000 terms, a trailing "-" with nothing on its right is still the tree fault, just as
    // "5-" is.
    EXPECT_EQ(ErrorOf(text), "Calculate error: syntax tree fault.");
}

TEST(VIziDiderazizi, LongChainTreeHasTheSameShape) {
    // a-b-...: a spine of left children, each one level deeper.
    VIziDiderazizi owner;
    TExpParser parser;
    WideString text = u"x";
    // The text is x followed by 50000 "-x" and then "*y". The root splits at the last "-", whose
    // right side is "x*y". Each left child is the next "-" down, at levels 0 to 49999, and the
    // spine ends at the first "x".
    for (int i = 0; i < 50000; ++i) text += u"-x";
    text += u"*y";
    parser.SetExpression(text);
    for (const TExpToken* t = parser.ReadFirstToken(); t; t = parser.ReadNextToken()) {
    }
    TExpNode root(&owner, nullptr, parser.GetTokens());
    root.Build();
    const TExpNode* node = &root;
    int depth = 0;
    while (node->ChildCount() == 2) {
        ASSERT_EQ(node->GetNodeToken()->GetText(), u"-");
        ASSERT_EQ(node->GetLevel(), depth);
        node = node->GetChildren(0);
        ++depth;
    }
    EXPECT_EQ(depth, 50000);
    EXPECT_EQ(node->GetNodeToken()->GetText(), u"x");
    // The root's right side is "x*y", split at the "*".
    EXPECT_EQ(root.GetChildren(1)->GetNodeToken()->GetText(), u"*");
}

TEST(VIziDiderazizi, DeepBracketsAndCallsAreBounded) {
    WideString parens = WideString(20000, u'(') + u"7" + WideString(20000, u')');
    EXPECT_TRUE(SameValue(EvalText(parens), Variant(7.0)));  // stripped in one step, no depth

    WideString calls;
    for (int i = 0; i < 1500; ++i) calls += u"ABS(";
    calls += u"1" + WideString(1500, u')');
    // 1500 nested ABS calls go past the bound of 1000 levels.
    EXPECT_EQ(ErrorOf(calls), "Compile error: expression nested too deeply.");

    WideString nested;
    for (int i = 0; i < 1500; ++i) nested += u"1-(";
    nested += u"1" + WideString(1500, u')');
    // Unlike the pairs around 7, each bracket here holds more than another bracket, so every level
    // counts.
    EXPECT_EQ(ErrorOf(nested), "Compile error: expression nested too deeply.");
}

TEST(VIziDiderazizi, NestingBoundCountsBracketsAndCalls) {
    struct Case {
        const char* name;
        const char16_t* open;
        const char16_t* close;
        int levels;
        bool refused;
    };
    const int max = VIziDiderazizi::MaxNesting;
    // Traces: "ABS((" opens a call and a bracket on each level, two counts per level, so max/2 + 1
    // levels count max + 2 and are refused. "1+((" puts a redundant pair on each level, which
    // counts once, so max levels stay at the bound.
    const Case cases[] = {
        {"brackets at the bound", u"1+(", u")", max, false},
        {"brackets past the bound", u"1+(", u")", max + 1, true},
        {"calls at the bound", u"ABS(", u")", max, false},
        {"calls past the bound", u"ABS(", u")", max + 1, true},
        {"call and bracket each count", u"ABS((", u"))", max / 2 + 1, true},
        {"redundant pairs count once", u"1+((", u"))", max, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        for (int i = 0; i < c.levels; ++i) text += c.open;
        text += u"1";
        for (int i = 0; i < c.levels; ++i) text += c.close;
        // ErrorOf gives "" when nothing is raised, so at the bound the text must evaluate.
        const std::string error = ErrorOf(text);
        if (c.refused)
            EXPECT_EQ(error, "Compile error: expression nested too deeply.");
        else
            EXPECT_EQ(error, "");
    }
}

TEST(UserFunctions, NestingInsideABodyCountsFromItsCallSite) {
    VIziDiderazizi e;
    WideString body;
    // The body is 600 "(", then X, then 600 ")+1", so each bracket adds 1 and F(1) = 1 + 600 =
    // 601.
    for (int i = 0; i < 600; ++i) body += u"(";
    body += u"X";
    for (int i = 0; i < 600; ++i) body += u")+1";
    e.GetFunctions()->Add(u"F(X)=" + body);
    WideString call;
    for (int i = 0; i < 300; ++i) call += u"ABS(";
    call += u"F(1)" + WideString(300, u')');
    e.SetText(call);
    // The body's 600 levels count from the call site. With 300 ABS levels around F the total stays
    // under the bound of 1000; with 500 levels it goes past.
    EXPECT_TRUE(SameValue(e.GetValue(), Variant(601.0)));
    call = u"";
    for (int i = 0; i < 500; ++i) call += u"ABS(";
    call += u"F(1)" + WideString(500, u')');
    e.SetText(call);
    EXPECT_EQ(ErrorOf(e), "Compile error: expression nested too deeply.");
}

}  // namespace
}  // namespace kiv
