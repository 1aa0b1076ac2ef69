// The expression evaluator: tokenizer, tree building, calculation, user
// functions and the name resolution order.  The built-in functions live in
// FatexpFunctions.cpp.
#include "dataops/Fatexp.h"

#include <cmath>
#include <cstdint>

#include "dataops/FatexpFunctions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// ---- Nesting bounds ----

// Counts one tree level (being built or calculated) on the evaluator for as
// long as it lives; past MaxNesting it raises instead of going deeper.
class NestingGuard {
public:
    explicit NestingGuard(VIziDiderazizi& evaluator) : FEvaluator(evaluator) {
        if (FEvaluator.FNesting >= VIziDiderazizi::MaxNesting)
            throw Exception("Compile error: expression nested too deeply.");
        ++FEvaluator.FNesting;
    }
    ~NestingGuard() { --FEvaluator.FNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    VIziDiderazizi& FEvaluator;
};

namespace {

// ---- Character classes ----

constexpr std::u16string_view kOperators = u"+-*/^!";

bool IsAsciiLetter(WideChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The class of one character; atStart tells whether it opens a token (names
// take "$", "#" and "@" only after their first character).
TTokenType ClassOf(WideChar c, bool atStart) {
    switch (c) {
        case u'(':
        case u')':
            return ttParenthesis;
        case u',':
            return ttParamDelimitor;
        case u'[':
        case u']':
            return ttVariable;
        default:
            break;
    }
    if (kOperators.find(c) != std::u16string_view::npos) return ttOperation;
    if ((c >= u'0' && c <= u'9') || c == u'.') return ttNumeric;
    if (IsAsciiLetter(c) || c == u'_') return ttString;
    if (!atStart && (c == u'$' || c == u'#' || c == u'@')) return ttString;
    return ttNone;
}

bool IsToken(const TExpToken& token, TTokenType type, WideChar c) {
    return token.GetTokenType() == type && token.GetText().size() == 1 && token.GetText()[0] == c;
}

// A numeric token as a float.  Plain decimals of up to 19 digits are read
// directly: the digits and the power of ten are exact in an Extended, so
// their quotient is the same correctly rounded value the text parser gives.
bool ReadNumber(std::u16string_view text, Extended& value) {
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (const WideChar c : text) {
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9' && digits < 19) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - u'0');
            ++digits;
            if (point) ++decimals;
        } else {
            return TryStrToFloat(text, value);  // exponents and long digit runs
        }
    }
    if (digits == 0) return false;
    Extended scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    value = static_cast<Extended>(mantissa) / scale;
    return true;
}

void CheckIndex(int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count)
        throw EListError(Format(u"List index out of bounds (%d)", {index}));
}

bool IsOpenParen(const TExpToken& token) { return IsToken(token, ttParenthesis, u'('); }
bool IsCloseParen(const TExpToken& token) { return IsToken(token, ttParenthesis, u')'); }

}  // namespace

// ---- Tokenizer ----

void TExpParser::SetExpression(std::u16string_view Value) { FExpression = Trim(Value); }

void TExpParser::Clear() { FTokens.clear(); }

const TExpToken* TExpParser::GetToken(int Index) const {
    CheckIndex(Index, FTokens.size());
    return &FTokens[static_cast<size_t>(Index)];
}

const TExpToken* TExpParser::ReadFirstToken() {
    Clear();
    FTokens.reserve(16);
    FPosition = 1;
    return ReadNextToken();
}

const TExpToken* TExpParser::ReadNextToken() {
    const std::u16string_view text = FExpression;
    const size_t length = text.size();
    size_t i = static_cast<size_t>(FPosition - 1);
    while (i < length && text[i] == u' ') ++i;
    if (i >= length) {
        FPosition = static_cast<int>(i) + 1;
        return nullptr;
    }
    const size_t start = i;
    const TTokenType type = ClassOf(text[i], true);
    WideString tokenText;
    switch (type) {
        case ttNone:
            throw Exception(Format(u"Parse error: illegal character \"%s\" at position %d.",
                                   {WideString(1, text[i]), static_cast<int>(i + 1)}));
        case ttParenthesis:
        case ttOperation:
            ++i;
            tokenText.assign(text.substr(start, 1));
            break;
        case ttNumeric: {
            // One upper-case "E" may follow the digits; a "-" right after it
            // belongs to the exponent.  A lower-case "e" ends the number.
            bool exponent = false;
            ++i;
            while (i < length) {
                const WideChar c = text[i];
                if (ClassOf(c, false) == ttNumeric) {
                    ++i;
                } else if (c == u'E' && !exponent) {
                    exponent = true;
                    ++i;
                } else if (c == u'-' && exponent && text[i - 1] == u'E') {
                    ++i;
                } else {
                    break;
                }
            }
            tokenText.assign(text.substr(start, i - start));
            break;
        }
        case ttString:
            ++i;
            while (i < length) {
                const TTokenType next = ClassOf(text[i], false);
                if (next != ttString && next != ttNumeric) break;
                ++i;
            }
            tokenText.assign(text.substr(start, i - start));
            break;
        case ttParamDelimitor:
            ++i;
            while (i < length && text[i] == u',') ++i;
            tokenText.assign(text.substr(start, i - start));
            break;
        case ttVariable: {
            // The text between the brackets; a closing "]" is dropped, an
            // opening "[" starts the next token.
            ++i;
            const size_t end = text.find_first_of(u"[]", i);
            const size_t stop = end == std::u16string_view::npos ? length : end;
            tokenText.assign(text.substr(i, stop - i));
            i = stop;
            if (i < length && text[i] == u']') ++i;
            break;
        }
    }
    FPosition = static_cast<int>(i) + 1;
    FTokens.emplace_back(std::move(tokenText), type);
    return &FTokens.back();
}

// ---- Syntax tree: building ----

TExpNode::TExpNode(VIziDiderazizi* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens)
    : FEvaluator(Owner),
      FFunction(nullptr),
      FParent(Parent),
      FTokens(Tokens),
      FLevel(Parent ? Parent->FLevel + 1 : 0) {
    if (FTokens.size() == 1) FToken = &FTokens[0];
}

TExpNode::TExpNode(TFunction* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens)
    : TExpNode(Owner->GetOwner(), Parent, Tokens) {
    FFunction = Owner;
}

TExpNode::TExpNode(TExpNode* Parent, std::span<const TExpToken> Tokens)
    : TExpNode(Parent->FEvaluator, Parent, Tokens) {
    FFunction = Parent->FFunction;
}

TExpNode::~TExpNode() {
    while (!FChildren.empty()) FChildren.pop_back();  // last to first
}

TExpNode* TExpNode::GetChildren(int Index) const {
    CheckIndex(Index, FChildren.size());
    return FChildren[static_cast<size_t>(Index)].get();
}

const TExpToken* TExpNode::GetToken(int Index) const {
    CheckIndex(Index, FTokens.size());
    return &FTokens[static_cast<size_t>(Index)];
}

TExpNode* TExpNode::AddChild(std::span<const TExpToken> Tokens) {
    FChildren.push_back(std::unique_ptr<TExpNode>(new TExpNode(this, Tokens)));
    return FChildren.back().get();
}

void TExpNode::Build() {
    NestingGuard guard(*FEvaluator);
    if (FTokens.size() < 2) return;
    RemoveSorroundingParenthesis();
    if (FTokens.size() == 1) {
        FToken = &FTokens[0];
        return;
    }
    if (FTokens.size() >= 2) {
        const int index = FindLSOTI();
        if (index >= 0) {
            SplitToChildren(index);
            for (auto& child : FChildren) child->Build();
            return;
        }
        if (ParseFunction()) return;
    }
    // Nothing left between the brackets "()" is a syntax fault too.
    if (ParseVariable()) return;
    throw Exception("Compile error: syntax fault.");
}

void TExpNode::RemoveSorroundingParenthesis() {
    // Match every "(" with its ")" once; stripping outer pairs keeps the
    // inner matches valid, so the whole loop is linear.
    const size_t n = FTokens.size();
    if (n < 2 || !IsOpenParen(FTokens.front()) || !IsCloseParen(FTokens.back())) return;
    std::vector<size_t> closeOf(n, n);
    std::vector<size_t> open;
    for (size_t i = 0; i < n; ++i) {
        if (IsOpenParen(FTokens[i])) {
            open.push_back(i);
        } else if (IsCloseParen(FTokens[i]) && !open.empty()) {
            closeOf[open.back()] = i;
            open.pop_back();
        }
    }
    size_t first = 0;
    size_t last = n - 1;
    while (first < last && IsOpenParen(FTokens[first]) && closeOf[first] == last) {
        ++first;
        --last;
    }
    if (first > 0) FTokens = FTokens.subspan(first, last + 1 - first);
}

int TExpNode::FindLSOTI() const {
    int depth = 0;
    int found = -1;
    size_t best = kOperators.size();
    for (size_t i = 0; i < FTokens.size(); ++i) {
        const TExpToken& token = FTokens[i];
        if (token.GetTokenType() == ttParenthesis) {
            depth += token.GetText()[0] == u'(' ? 1 : -1;
            if (depth < 0) throw Exception("Compile error: parenthesis mismatch.");
        } else if (depth == 0 && token.GetTokenType() == ttOperation) {
            const size_t priority = kOperators.find(token.GetText()[0]);
            if (priority <= best) {  // the rightmost among equals wins
                best = priority;
                found = static_cast<int>(i);
            }
        }
    }
    return found;
}

void TExpNode::SplitToChildren(int Index) {
    const size_t index = static_cast<size_t>(Index);
    const std::span<const TExpToken> before = FTokens.first(index);
    const std::span<const TExpToken> after = FTokens.subspan(index + 1);
    AddChild(before);
    if (!after.empty()) AddChild(after);
    FTokens = FTokens.subspan(index, 1);
    FToken = &FTokens[0];
}

bool TExpNode::ParseFunction() {
    if (FTokens.size() < 4 || FTokens[0].GetTokenType() != ttString ||
        FTokens[1].GetTokenType() != ttParenthesis || FTokens.back().GetTokenType() != ttParenthesis)
        return false;
    const std::span<const TExpToken> inner = FTokens.subspan(2, FTokens.size() - 3);
    int depth = 0;
    size_t argStart = 0;
    std::vector<std::span<const TExpToken>> args;
    for (size_t i = 0; i < inner.size(); ++i) {
        const TExpToken& token = inner[i];
        if (token.GetTokenType() == ttParenthesis) {
            depth += token.GetText()[0] == u'(' ? 1 : -1;
            if (depth < 0) throw Exception("Function parse error.");
        } else if (depth == 0 && token.GetTokenType() == ttParamDelimitor) {
            args.push_back(inner.subspan(argStart, i - argStart));
            argStart = i + 1;
        }
    }
    args.push_back(inner.subspan(argStart));
    FTokens = FTokens.first(1);
    FToken = &FTokens[0];
    for (const auto& arg : args) AddChild(arg);
    for (auto& child : FChildren) child->Build();
    return true;
}

bool TExpNode::ParseVariable() const { return !FTokens.empty() && FTokens[0].GetTokenType() == ttVariable; }

// ---- Syntax tree: calculating ----

void TExpNode::Calculate(Variant& Result) {
    NestingGuard guard(*FEvaluator);
    Result = Variant(0);
    if (FToken == nullptr || FTokens.size() != 1) return;
    switch (FToken->GetTokenType()) {
        case ttNumeric: {
            Extended value = 0;
            if (ReadNumber(FToken->GetText(), value)) Result = Variant(value);
            break;
        }
        case ttString:
            Evaluate(Result);
            break;
        case ttVariable:
            Variable(Result);
            break;
        case ttOperation:
            CalculateOperation(Result);
            break;
        default:
            break;
    }
}

void TExpNode::Evaluate(Variant& Result) {
    std::vector<Variant> args(FChildren.size());
    for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->Calculate(args[i]);
    if (FFunction)
        FFunction->EvalArgs(this, FToken->GetText(), args, static_cast<int>(args.size()), Result);
    else
        FEvaluator->Evaluate(FToken->GetText(), args, Result);
}

void TExpNode::Variable(Variant& Result) const { Result = Variant(FToken->GetText()); }

namespace {

// A string operand of "+" or "-" whose trimmed text is empty or "-" counts as
// `replacement`.
void NormalizeBlankString(Variant& v, std::u16string_view replacement) {
    if (!v.IsString()) return;
    const WideString trimmed = Trim(v.StringValue());
    if (trimmed.empty() || trimmed == u"-") v = Variant(replacement);
}

// Both operands read as numeric texts, or false.
bool NumericTexts(const Variant& l, const Variant& r, Extended& x, Extended& y) {
    return NumericText(l.AsString(), x) && NumericText(r.AsString(), y);
}

[[noreturn]] void DivisionByZero(const WideString& leftText) {
    throw Exception(Format(u"Floating point division by zero \"%s / 0\" \u3002", {leftText}));
}

}  // namespace

void TExpNode::CalculateOperation(Variant& Result) {
    const WideChar op = FToken->GetText()[0];
    const size_t arity = op == u'!' ? 1 : 2;
    if (FChildren.size() != arity) throw Exception("Calculate error: syntax tree fault.");
    Variant l;
    Variant r;
    FChildren[0]->Calculate(l);
    if (arity == 2) FChildren[1]->Calculate(r);
    const bool anyString = l.IsString() || r.IsString();
    Extended x = 0;
    Extended y = 0;
    switch (op) {
        case u'+':
            NormalizeBlankString(l, u"");
            NormalizeBlankString(r, u"");
            if (l.IsString() || r.IsString()) {
                WideString text = l.AsString();
                text += r.AsString();
                Result = Variant(std::move(text));
            } else {
                Result = l + r;
            }
            break;
        case u'-':
            NormalizeBlankString(l, u"0");
            NormalizeBlankString(r, u"0");
            if (!anyString)
                Result = l - r;
            else if (NumericTexts(l, r, x, y))
                Result = Variant(x - y);
            break;
        case u'*':
            if (!anyString)
                Result = l * r;
            else if (NumericTexts(l, r, x, y))
                Result = Variant(x * y);
            break;
        case u'/':
            if (!anyString) {
                if (!l.IsNull() && !r.IsNull() && r.AsExtended() == 0) DivisionByZero(l.AsString());
                Result = l / r;
            } else if (NumericTexts(l, r, x, y)) {
                if (y == 0) DivisionByZero(l.AsString());
                Result = Variant(x / y);
            }
            break;
        case u'^':
            if (!anyString)
                Result = Variant(std::pow(l.AsExtended(), r.AsExtended()));
            else if (NumericTexts(l, r, x, y))
                Result = Variant(std::pow(x, y));
            break;
        case u'!':
            if (!l.IsString()) Result = FloatFactorial(RoundWholeHalfAway(l.AsExtended()));
            break;
        default:
            break;
    }
}

// ---- User functions ----

void TFunction::SetAsString(const WideString& S) {
    FAsString = S;
    FName.clear();
    FBody.clear();
    FParams.clear();
    const size_t eq = S.find(u'=');
    if (eq == WideString::npos) return;
    const WideString header = S.substr(0, eq);
    FBody = S.substr(eq + 1);

    TExpParser parser;
    parser.SetExpression(header);
    if (parser.ReadFirstToken()) {
        while (parser.ReadNextToken()) {
        }
    }
    const int count = parser.TokenCount();
    if (count == 0 || parser.GetToken(0)->GetTokenType() != ttString)
        throw Exception(Format(u"Function \"%s\" is not valid.", {S}));
    const auto headerError = [&header]() {
        return Exception(Format(u"Function header \"%s\" is not valid.", {header}));
    };
    FName = parser.GetToken(0)->GetText();
    if (count == 1) return;
    if (!IsOpenParen(*parser.GetToken(1))) throw headerError();
    int i = 2;
    if (i < count && IsCloseParen(*parser.GetToken(i))) return;  // NAME()
    for (;;) {
        if (i >= count || parser.GetToken(i)->GetTokenType() != ttString) throw headerError();
        FParams.push_back(parser.GetToken(i)->GetText());
        ++i;
        if (i >= count) throw headerError();
        const TExpToken& next = *parser.GetToken(i);
        if (next.GetTokenType() == ttParenthesis) {
            if (next.GetText()[0] == u'(') throw headerError();
            return;  // ")" ends the header
        }
        if (next.GetTokenType() != ttParamDelimitor)
            throw Exception("Function parse error: delimitor \";\" expected between arguments.");
        ++i;
    }
}

const WideString& TFunction::GetParams(int Index) const {
    CheckIndex(Index, FParams.size());
    return FParams[static_cast<size_t>(Index)];
}

Extended TFunction::Call(std::span<const Variant> Args) {
    VIziDiderazizi& owner = *FOwner;
    if (owner.FCallDepth >= VIziDiderazizi::MaxCallDepth)
        throw Exception(Format(u"Calculate error: function \"%s\" nested too deeply.", {FName}));
    if (owner.FCallCount >= VIziDiderazizi::MaxCalls)
        throw Exception(Format(u"Calculate error: too many calls of function \"%s\".", {FName}));
    ++owner.FCallCount;
    ++owner.FCallDepth;
    struct DepthRestore {
        int& depth;
        ~DepthRestore() { --depth; }
    } restore{owner.FCallDepth};

    FArgs.clear();
    FArgs.reserve(Args.size());
    for (const Variant& arg : Args) FArgs.push_back(arg.AsExtended());
    TExpParser parser;
    parser.SetExpression(FBody);
    if (parser.ReadFirstToken()) {
        while (parser.ReadNextToken()) {
        }
    }
    TExpNode root(this, nullptr, parser.GetTokens());
    root.Build();
    Variant result;
    root.Calculate(result);
    return result.AsExtended();
}

void TFunction::EvalArgs(TObject*, const WideString& Name, std::span<const Variant> Args, int,
                         Variant& Result) {
    for (size_t i = 0; i < FParams.size(); ++i) {
        if (SameText(FParams[i], Name)) {
            Result = Variant(i < FArgs.size() ? FArgs[i] : Extended(0));
            return;
        }
    }
    FOwner->Evaluate(Name, Args, Result);
}

// ---- The evaluator ----

VIziDiderazizi::VIziDiderazizi(TComponent* AOwner)
    : TComponent(AOwner),
      FInfo(u"VIziDiderazizi expression evaluator 1.0"),
      FFunctions(std::make_unique<TStringList>()) {}

VIziDiderazizi::~VIziDiderazizi() = default;

void VIziDiderazizi::SetText(const WideString& Value) {
    if (Value == FText) return;
    // Percent signs inside square brackets are text and stay.
    WideString text;
    text.reserve(Value.size());
    bool inBrackets = false;
    for (const WideChar c : Value) {
        if (c == u'[')
            inBrackets = true;
        else if (c == u']')
            inBrackets = false;
        if (c == u'%' && !inBrackets)
            text += u"/100";
        else
            text += c;
    }
    FText = std::move(text);
}

Variant VIziDiderazizi::GetValue() {
    Compile();
    return FValue;
}

void VIziDiderazizi::Compile() {
    if (FNesting == 0 && FCallDepth == 0) FCallCount = 0;
    TExpParser parser;
    parser.SetExpression(FText);
    if (parser.ReadFirstToken()) {
        while (parser.ReadNextToken()) {
        }
    }
    TExpNode root(this, nullptr, parser.GetTokens());
    root.Build();
    Variant value;
    root.Calculate(value);
    FValue = std::move(value);
}

void VIziDiderazizi::Evaluate(const WideString& Name, std::span<const Variant> Args, Variant& Result) {
    const int argCount = static_cast<int>(Args.size());
    if (FEvaluateOrder == eoEventFirst && OnEvaluate) {
        bool done = false;
        OnEvaluate(this, Name, Args, argCount, Result, done);
        if (done) return;
    }
    Result = Variant(0);
    if (EvaluateBuiltin(UpperCase(Name), Args, Result)) return;
    if (std::unique_ptr<TFunction> function = FindFunction(Name)) {
        Result = Variant(function->Call(Args));
        return;
    }
    if (FEvaluateOrder == eoInternalFirst && OnEvaluate) {
        bool done = false;
        OnEvaluate(this, Name, Args, argCount, Result, done);
        return;
    }
    Result = Variant(0);
}

std::unique_ptr<TFunction> VIziDiderazizi::FindFunction(std::u16string_view Name) {
    const WideString wanted = UpperCase(Name);
    for (int i = 0; i < FFunctions->GetCount(); ++i) {
        const WideString line = FFunctions->Get(i);
        if (Trim(line).empty()) continue;
        auto function = std::make_unique<TFunction>(this);
        function->SetAsString(line);
        if (!function->GetName().empty() && UpperCase(function->GetName()) == wanted) return function;
    }
    return nullptr;
}

}  // namespace kiv
