// The expression evaluator: tokenizer, tree building, calculation, user
// functions and the name resolution order.  The built-in functions live in
// FatexpFunctions.cpp.
#include "dataops/Fatexp.h"

#include <cmath>
#include <cstdint>

#include "dataops/FatexpFunctions.h"
#include "platform/core/ScopedValue.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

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
    FSlotCount = 0;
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
    if (FSlots && text[i] == kSlotMark) {
        FPosition = static_cast<int>(i) + 2;
        FTokens.emplace_back(WideString(), ttReference, FSlotCount++);
        return &FTokens.back();
    }
    const TTokenType type = ClassOf(text[i], true);
    WideString tokenText;
    switch (type) {
        case ttNone:
        case ttReference:  // no character reads as a slot without slots on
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
//
// The rule is recursive: a run of tokens splits at its rightmost operator of
// lowest priority outside brackets, else it is a call, a bracketed text or a
// fault.  Done literally that rescans the run for every operator of a chain.
// Here a node is scanned once: all operators of its lowest priority become
// the spine of left children at once (a-b-c-d splits at the last "-", its
// left child at the one before, ...), and the scan steps over bracketed
// parts through a table of closing brackets made once per tree.  Every token
// is then looked at a fixed number of times, and a work list in place of
// recursion keeps long chains off the stack.

namespace {

constexpr size_t kNoMatch = static_cast<size_t>(-1);

}  // namespace

// Which ")" closes a "(" depends only on the tokens after it, so one table
// over all tokens answers for every part of them.
struct TExpNode::Parens {
    const TExpToken* base;
    std::vector<size_t> closeOf;  // by index from base; kNoMatch when none

    explicit Parens(std::span<const TExpToken> tokens)
        : base(tokens.data()), closeOf(tokens.size(), kNoMatch) {
        std::vector<size_t> open;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (IsOpenParen(tokens[i])) {
                open.push_back(i);
            } else if (IsCloseParen(tokens[i]) && !open.empty()) {
                closeOf[open.back()] = i;
                open.pop_back();
            }
        }
    }

    // The index in `run` of the ")" closing the "(" at run[i], or kNoMatch
    // when the run does not hold it.
    size_t Close(std::span<const TExpToken> run, size_t i) const {
        const size_t at = static_cast<size_t>(&run[i] - base);
        const size_t close = closeOf[at];
        if (close == kNoMatch) return kNoMatch;
        const size_t local = close - (at - i);
        return local < run.size() ? local : kNoMatch;
    }
};

TExpNode::TExpNode(VIziDiderazizi* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens)
    : FEvaluator(Owner),
      FFunction(nullptr),
      FParent(Parent),
      FTokens(Tokens),
      FLevel(Parent ? Parent->FLevel + 1 : 0),
      FNesting(Parent ? Parent->FNesting : Owner->FNesting) {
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
    // Children are taken apart through a work list, last to first, so that a
    // spine of any length is freed without recursion: each node is destroyed
    // only once it holds no children.
    std::vector<std::unique_ptr<TExpNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<TExpNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->FChildren) pending.push_back(std::move(child));
        node->FChildren.clear();
    }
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

void TExpNode::EnterNesting() {
    if (FNesting >= VIziDiderazizi::MaxNesting)
        throw Exception("Compile error: expression nested too deeply.");
    ++FNesting;
}

void TExpNode::Build() { BuildTree(Parens(FTokens)); }

void TExpNode::BuildTree(const Parens& parens) {
    std::vector<TExpNode*> pending;
    std::vector<size_t> operators;
    pending.reserve(16);
    operators.reserve(16);
    pending.push_back(this);
    while (!pending.empty()) {
        TExpNode* node = pending.back();
        pending.pop_back();
        node->BuildNode(parens, operators, pending);
    }
}

void TExpNode::BuildNode(const Parens& parens, std::vector<size_t>& operators,
                         std::vector<TExpNode*>& pending) {
    if (FTokens.size() < 2) return;
    const size_t count = FTokens.size();
    StripParentheses(parens);
    if (FTokens.size() != count) EnterNesting();  // any number of redundant pairs is one level
    if (FTokens.size() == 1) {
        FToken = &FTokens[0];
        return;
    }
    if (FTokens.size() >= 2) {
        LowestOperators(parens, operators);
        if (!operators.empty()) {
            SplitChain(operators, pending);
            return;
        }
        if (SplitArguments(parens)) {
            for (size_t i = FChildren.size(); i-- > 0;) pending.push_back(FChildren[i].get());
            return;
        }
    }
    // Nothing left between the brackets "()" is a syntax fault too.
    if (ParseVariable()) return;
    throw Exception("Compile error: syntax fault.");
}

void TExpNode::RemoveSorroundingParenthesis() { StripParentheses(Parens(FTokens)); }

void TExpNode::StripParentheses(const Parens& parens) {
    const size_t n = FTokens.size();
    if (n < 2 || !IsOpenParen(FTokens.front()) || !IsCloseParen(FTokens.back())) return;
    size_t first = 0;
    size_t last = n - 1;
    while (first < last && IsOpenParen(FTokens[first]) && parens.Close(FTokens, first) == last) {
        ++first;
        --last;
    }
    if (first > 0) FTokens = FTokens.subspan(first, last + 1 - first);
}

int TExpNode::FindLSOTI() const {
    std::vector<size_t> found;
    LowestOperators(Parens(FTokens), found);
    return found.empty() ? -1 : static_cast<int>(found.back());
}

void TExpNode::LowestOperators(const Parens& parens, std::vector<size_t>& found) const {
    found.clear();
    size_t best = kOperators.size();
    for (size_t i = 0; i < FTokens.size(); ++i) {
        const TExpToken& token = FTokens[i];
        if (token.GetTokenType() == ttParenthesis) {
            // Outside brackets a ")" closes nothing.
            if (token.GetText()[0] != u'(') throw Exception("Compile error: parenthesis mismatch.");
            const size_t close = parens.Close(FTokens, i);
            if (close == kNoMatch) break;  // the rest lies inside a bracket left open
            i = close;
        } else if (token.GetTokenType() == ttOperation) {
            const size_t priority = kOperators.find(token.GetText()[0]);
            if (priority < best) {
                best = priority;
                found.clear();
            }
            if (priority == best) found.push_back(i);
        }
    }
}

void TExpNode::SplitChain(std::span<const size_t> operators, std::vector<TExpNode*>& pending) {
    // The node splits at the last operator; its left child, the tokens before
    // that, splits at the one before, and so on.  Such a left child holds an
    // operator outside brackets, so no bracket pair encloses it, and its
    // operators of lowest priority are the earlier ones of this scan: the
    // spine needs no scan of its own.  What is left to build, in the order a
    // recursive descent would meet it: the first operand, then the operands
    // right of each operator from the left.
    TExpNode* node = this;
    for (size_t j = operators.size(); j-- > 0;) {
        if (node->FTokens.size() < 2) break;  // a lone operator token ("!!") is a leaf
        node->SplitToChildren(static_cast<int>(operators[j]));
        if (node->FChildren.size() == 2) pending.push_back(node->FChildren[1].get());
        node = node->FChildren[0].get();
    }
    pending.push_back(node);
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
    const Parens parens(FTokens);
    if (!SplitArguments(parens)) return false;
    for (auto& child : FChildren) child->BuildTree(parens);
    return true;
}

bool TExpNode::SplitArguments(const Parens& parens) {
    if (FTokens.size() < 4 || FTokens[0].GetTokenType() != ttString ||
        FTokens[1].GetTokenType() != ttParenthesis || FTokens.back().GetTokenType() != ttParenthesis)
        return false;
    const std::span<const TExpToken> inner = FTokens.subspan(2, FTokens.size() - 3);
    size_t argStart = 0;
    std::vector<std::span<const TExpToken>> args;
    for (size_t i = 0; i < inner.size(); ++i) {
        const TExpToken& token = inner[i];
        if (token.GetTokenType() == ttParenthesis) {
            if (token.GetText()[0] != u'(') throw Exception("Function parse error.");
            const size_t close = parens.Close(inner, i);
            if (close == kNoMatch) break;  // the last argument runs into a bracket left open
            i = close;
        } else if (token.GetTokenType() == ttParamDelimitor) {
            args.push_back(inner.subspan(argStart, i - argStart));
            argStart = i + 1;
        }
    }
    args.push_back(inner.subspan(argStart));
    FTokens = FTokens.first(1);
    FToken = &FTokens[0];
    for (const auto& arg : args) AddChild(arg);
    // The arguments nest inside the call.
    if (FNesting >= VIziDiderazizi::MaxNesting)
        throw Exception("Compile error: expression nested too deeply.");
    for (auto& child : FChildren) child->FNesting = FNesting + 1;
    return true;
}

bool TExpNode::ParseVariable() const { return !FTokens.empty() && FTokens[0].GetTokenType() == ttVariable; }

// ---- Syntax tree: calculating ----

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

// A value a double cannot hold (an overflow, or the NaN of a power such as
// (0-8)^0.5) becomes the integer 0, as the built-in functions give it.
void HoldInDouble(Variant& v) {
    if (v.VarType() == varDouble && !std::isfinite(v.AsDouble())) v = Variant(0);
}

size_t ArityOf(WideChar op) { return op == u'!' ? 1 : 2; }

// One operator on its calculated operands (r is unused for "!").
void ApplyOperation(WideChar op, Variant& l, Variant& r, Variant& Result) {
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
    HoldInDouble(Result);
}

}  // namespace

// The explicit stacks of one calculation: `Frames` holds the nodes whose
// children are being calculated, `Values` the results not yet used.
struct TExpCalcFrame {
    TExpNode* node;
    size_t next;  // the child to calculate next
    size_t base;  // where its operands start in `Values`
};

struct TExpCalcStacks {
    std::vector<TExpCalcFrame> Frames;
    std::vector<Variant> Values;
};

void TExpNode::Calculate(Variant& Result) {
    // A post-order walk with explicit stacks: the operands of the node on top
    // are the values from its frame's base.  The stacks are the evaluator's
    // for this nesting level, emptied again on the way out.
    TExpCalcStacks own;
    TExpCalcStacks* stacks = &own;
    VIziDiderazizi* evaluator = FEvaluator;
    if (evaluator) {
        if (evaluator->FCalcStacks.size() <= evaluator->FCalcDepth)
            evaluator->FCalcStacks.push_back(std::make_unique<TExpCalcStacks>());
        stacks = evaluator->FCalcStacks[evaluator->FCalcDepth].get();
        ++evaluator->FCalcDepth;
    }
    struct Release {
        VIziDiderazizi* evaluator;
        TExpCalcStacks* stacks;
        ~Release() {
            stacks->Frames.clear();
            stacks->Values.clear();
            if (evaluator) --evaluator->FCalcDepth;
        }
    } release{evaluator, stacks};
    using Frame = TExpCalcFrame;
    std::vector<Frame>& frames = stacks->Frames;
    std::vector<Variant>& values = stacks->Values;
    // A slot that is a whole argument of a call gives all its values, any
    // other one its first (0 when it has none, or outside a program's run).
    const TExpSlots* slots = FEvaluator ? FEvaluator->FSlots : nullptr;
    const auto pushSlot = [slots, &values](const TExpNode* node, int slot) {
        if (!slots || slot < 0 || static_cast<size_t>(slot) + 1 >= slots->Offsets.size()) {
            values.emplace_back(0);
            return;
        }
        const int first = slots->Offsets[static_cast<size_t>(slot)];
        const int last = slots->Offsets[static_cast<size_t>(slot) + 1];
        const TExpNode* parent = node->FParent;
        const bool argument = parent && parent->FToken && parent->FToken->GetTokenType() == ttString;
        if (argument) {
            for (int i = first; i < last; ++i) values.push_back(slots->Values[static_cast<size_t>(i)]);
        } else if (first < last) {
            values.push_back(slots->Values[static_cast<size_t>(first)]);
        } else {
            values.emplace_back(0);
        }
    };
    // A leaf that is a slot of this run standing whole as an argument.
    const auto slotArgument = [slots](const TExpNode* node) {
        const TExpToken* token = node->FToken;
        if (!slots || token == nullptr || node->FTokens.size() != 1 || token->GetTokenType() != ttReference)
            return false;
        const int slot = token->GetSlot();
        return slot >= 0 && static_cast<size_t>(slot) + 1 < slots->Offsets.size();
    };
    // A leaf's value goes straight onto `values`; a node with operands to
    // calculate first gets a frame.  A node standing for several tokens, or
    // none, yields 0.
    const auto start = [&frames, &values, &pushSlot, &slotArgument, slots](TExpNode* node) {
        const TExpToken* token = node->FToken;
        if (token == nullptr || node->FTokens.size() != 1) {
            values.emplace_back(0);
            return;
        }
        switch (token->GetTokenType()) {
            case ttNumeric: {
                Extended number = 0;
                values.push_back(ReadNumber(token->GetText(), number) ? Variant(number) : Variant(0));
                return;
            }
            case ttVariable:
                values.emplace_back(token->GetText());
                return;
            case ttReference:
                pushSlot(node, token->GetSlot());
                return;
            case ttString:
                if (node->FChildren.size() == 1 && slotArgument(node->FChildren[0].get())) {
                    // A call of one slot, such as a footer's Sum over its
                    // rows: the slot's values are the arguments as they
                    // stand, passed without a copy onto the stack.
                    const int slot = node->FChildren[0]->FToken->GetSlot();
                    const auto first = static_cast<size_t>(slots->Offsets[static_cast<size_t>(slot)]);
                    const auto last = static_cast<size_t>(slots->Offsets[static_cast<size_t>(slot) + 1]);
                    Variant result(0);
                    node->CallNamed(slots->Values.subspan(first, last - first), result);
                    values.push_back(std::move(result));
                    return;
                }
                break;  // a call: its arguments first (a bare name has none)
            case ttOperation:
                if (node->FChildren.size() != ArityOf(token->GetText()[0]))
                    throw Exception("Calculate error: syntax tree fault.");
                break;
            default:
                values.emplace_back(0);
                return;
        }
        frames.push_back({node, 0, values.size()});
    };

    start(this);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.next < top.node->FChildren.size()) {
            TExpNode* child = top.node->FChildren[top.next++].get();
            start(child);  // may grow `frames`: `top` is not used after this
            continue;
        }
        TExpNode* node = top.node;
        const size_t base = top.base;
        frames.pop_back();
        Variant result(0);
        const WideChar first = node->FToken->GetText()[0];
        if (node->FToken->GetTokenType() == ttString) {
            node->CallNamed(std::span<const Variant>(values).subspan(base), result);
        } else {
            Variant none;
            ApplyOperation(first, values[base], ArityOf(first) == 2 ? values[base + 1] : none, result);
        }
        values.resize(base);
        values.push_back(std::move(result));
    }
    Result = std::move(values.back());
}

void TExpNode::Evaluate(Variant& Result) {
    std::vector<Variant> args(FChildren.size());
    for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->Calculate(args[i]);
    CallNamed(args, Result);
}

void TExpNode::CallNamed(std::span<const Variant> Args, Variant& Result) {
    // A user function's body nests inside this call.
    TScopedValue nesting(FEvaluator->FNesting, FNesting + 1);
    if (FFunction)
        FFunction->EvalArgs(this, FToken->GetText(), Args, static_cast<int>(Args.size()), Result);
    else
        FEvaluator->Evaluate(FToken->GetText(), Args, Result);
}

void TExpNode::Variable(Variant& Result) const { Result = Variant(FToken->GetText()); }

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

// ---- Compiled expressions ----

TExpProgram::~TExpProgram() = default;

void TExpProgram::Compile(VIziDiderazizi* Owner, const WideString& Text) {
    FRoot.reset();
    FError.clear();
    FSlotCount = 0;
    try {
        FParser.SetSlots(true);
        FParser.SetExpression(Text);
        if (FParser.ReadFirstToken()) {
            while (FParser.ReadNextToken()) {
            }
        }
        for (const TExpToken& token : FParser.GetTokens())
            if (token.GetTokenType() == ttReference) ++FSlotCount;
        auto root = std::make_unique<TExpNode>(Owner, nullptr, FParser.GetTokens());
        root->Build();
        FRoot = std::move(root);
    } catch (const Exception& e) {
        FError = e.Message();
        if (FError.empty()) FError = u"Compile error: syntax fault.";
    }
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

Variant VIziDiderazizi::Run(const TExpProgram& Program, const TExpSlots& Slots) {
    if (!Program.FRoot) throw Exception(Program.FError);
    if (FNesting == 0 && FCallDepth == 0) FCallCount = 0;
    TScopedValue slots(FSlots, &Slots);
    Variant value;
    Program.FRoot->Calculate(value);
    return value;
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
