// The recording automation stand-in.  Objects refer to the recorder's state
// weakly: the log holds objects (as arguments and answers), so a strong
// reference would keep the state alive for ever.  An object outliving its
// recorder answers Empty and logs nothing.
#include "platform/core/AutomationFake.h"

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// The state shared by a recorder and the fakes it makes; the recorder holds it strongly, its
// objects and factories only weakly.
struct TAutoRecorder::State {
    // One Answer entry. Object is compared with the called object's name exactly, and member and
    // kind must match too, so a method and a property read of one member need separate rules.
    struct Rule {
        WideString Object;
        WideString Member;
        TInvokeKind Kind;
        Variant Value;
    };
    std::vector<TAutoCall> Log;
    std::vector<Rule> Rules;
    std::vector<TScript> Scripts;
    // Log indexes still to fail; each is erased once it fires, so a given index fails one call
    // only.
    std::vector<std::size_t> FailIndexes;
    // Member and kind pairs still to fail, each used up by the first matching call.
    std::vector<std::pair<WideString, TInvokeKind>> FailMembers;
};

namespace {

std::string FormatValue(const Variant& v);

// A fake object is only a name and a weak link to its recorder's state; all of its behaviour comes
// from that state.
class TFakeObject final : public TAutoObject {
public:
    TFakeObject(std::weak_ptr<TAutoRecorder::State> state, WideString name)
        : FState(std::move(state)), FName(std::move(name)) {}

    Variant Invoke(std::u16string_view member, TInvokeKind kind, std::span<const Variant> args) override {
        // Held for the whole call, so the state lives while scripts run even if the recorder is
        // destroyed meanwhile; a dead recorder gives Empty.
        const std::shared_ptr<TAutoRecorder::State> state = FState.lock();
        if (!state) return Variant();
        TAutoRecorder::State& s = *state;
        // The call's zero-based position in the log, matched against FailAt. Creations logged by
        // Factory take positions too, and ClearLog starts the count again from zero.
        const std::size_t index = s.Log.size();
        s.Log.push_back(
            TAutoCall{FName, WideString(member), kind, std::vector<Variant>(args.begin(), args.end())});
        // A copy: a script may call other fake objects, which grows the log.
        const TAutoCall call = s.Log.back();
        // The call is logged before it can fail, so a failed call still shows in Lines.
        for (auto it = s.FailIndexes.begin(); it != s.FailIndexes.end(); ++it) {
            if (*it == index) {
                s.FailIndexes.erase(it);
                throw EOleException(WideString(member).append(u": failed as scripted"), WideString(member));
            }
        }
        // Checked after the FailAt indexes; the member is compared exactly, case included.
        for (auto it = s.FailMembers.begin(); it != s.FailMembers.end(); ++it) {
            if (it->first == member && it->second == kind) {
                s.FailMembers.erase(it);
                throw EOleException(WideString(member).append(u": failed as scripted"), WideString(member));
            }
        }
        // Scripts go before rules, newest first; the first that gives a value ends the search.
        for (auto it = s.Scripts.rbegin(); it != s.Scripts.rend(); ++it) {
            if (std::optional<Variant> answer = (*it)(call)) return *answer;
        }
        for (auto it = s.Rules.rbegin(); it != s.Rules.rend(); ++it) {
            if (it->Member == member && it->Kind == kind && (it->Object.empty() || it->Object == FName))
                return it->Value;
        }
        // A write with no matching script or rule answers Empty.
        if (kind == TInvokeKind::PropertyPut) return Variant();
        // Otherwise a new fake named after the call: Cells with arguments 1 and 2 gives "Cells(1,
        // 2)", and a text argument shows quoted, as in Range("A1"). The name leaves out the object
        // called on.
        WideString child(member);
        if (!args.empty()) {
            child.append(u"(");
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (i) child.append(u", ");
                child.append(Utf8ToUtf16(FormatValue(args[i])));
            }
            child.append(u")");
        }
        return Variant(std::make_shared<TFakeObject>(FState, std::move(child)));
    }

    const WideString& Name() const { return FName; }

private:
    std::weak_ptr<TAutoRecorder::State> FState;
    WideString FName;
};

// Text for the log: fakes by their name, other objects as <object>, texts in double quotes with
// nothing escaped, floating, date and currency values through FloatToStr, and every other type as
// a 64-bit integer.
std::string FormatValue(const Variant& v) {
    if (v.IsDispatch()) {
        auto* fake = dynamic_cast<const TFakeObject*>(v.Dispatch().get());
        return fake ? Utf16ToUtf8(fake->Name()) : std::string("<object>");
    }
    if (v.IsString()) return std::string("\"").append(Utf16ToUtf8(v.StringValue())).append("\"");
    switch (v.VarType()) {
        case varEmpty:
            return "Empty";
        case varNull:
            return "Null";
        case varBoolean:
            return v.AsBoolean() ? "true" : "false";
        case varSingle:
        case varDouble:
        case varDate:
        case varCurrency:
            return Utf16ToUtf8(FloatToStr(v.AsExtended()));
        default:
            return Utf16ToUtf8(IntToStr(v.AsInt64()));
    }
}

}  // namespace

TAutoRecorder::TAutoRecorder() : FState(std::make_shared<State>()) {}

// Captures the state weakly, so a factory left registered after the recorder is gone makes no
// object and answers nullptr.
TOleClassFactory TAutoRecorder::Factory(WideString name) {
    std::weak_ptr<State> weak = FState;
    return [weak, name]() -> TAutoObjectPtr {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return nullptr;
        // Creation is logged with an empty member, which FormatCall prints as "create name", and
        // it takes a log index.
        state->Log.push_back(TAutoCall{name, WideString(), TInvokeKind::Method, {}});
        return std::make_shared<TFakeObject>(state, name);
    };
}

Variant TAutoRecorder::NewObject(WideString name) {
    return Variant(std::make_shared<TFakeObject>(FState, std::move(name)));
}

// Appended; Invoke searches from the end, so a later rule overrides an earlier one for the same
// call.
void TAutoRecorder::Answer(WideString member, TInvokeKind kind, Variant value, WideString object) {
    FState->Rules.push_back(State::Rule{std::move(object), std::move(member), kind, std::move(value)});
}

void TAutoRecorder::Script(TScript script) { FState->Scripts.push_back(std::move(script)); }

void TAutoRecorder::FailAt(std::size_t index) { FState->FailIndexes.push_back(index); }

void TAutoRecorder::FailOn(WideString member, TInvokeKind kind) {
    FState->FailMembers.emplace_back(std::move(member), kind);
}

const std::vector<TAutoCall>& TAutoRecorder::Calls() const { return FState->Log; }

// Rules, scripts and pending failures stay; FailAt indexes then count from the cleared log.
void TAutoRecorder::ClearLog() { FState->Log.clear(); }

std::string TAutoRecorder::FormatCall(const TAutoCall& call) {
    if (call.Member.empty()) return std::string("create ").append(Utf16ToUtf8(call.Object));
    std::string line = Utf16ToUtf8(call.Object);
    line.append(".").append(Utf16ToUtf8(call.Member));
    // A write's last argument is its value, so it is left out of the bracketed list: writing "x"
    // to Cells with 1 and 2 prints obj.Cells[1, 2] = "x".
    std::size_t positional = call.Args.size();
    if (call.Kind == TInvokeKind::PropertyPut && positional > 0) --positional;
    auto list = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            if (i) s.append(", ");
            s.append(FormatValue(call.Args[i]));
        }
        return s;
    };
    switch (call.Kind) {
        case TInvokeKind::Method:
            line.append("(").append(list(positional)).append(")");
            break;
        case TInvokeKind::PropertyGet:
            line.append("[").append(list(positional)).append("]");
            break;
        case TInvokeKind::PropertyPut:
            if (positional > 0) line.append("[").append(list(positional)).append("]");
            // A write logged with no arguments prints = Empty.
            line.append(" = ").append(call.Args.empty() ? std::string("Empty")
                                                        : FormatValue(call.Args.back()));
            break;
    }
    return line;
}

std::vector<std::string> TAutoRecorder::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(FState->Log.size());
    for (const TAutoCall& call : FState->Log) lines.push_back(FormatCall(call));
    return lines;
}

// The member must match exactly, case included; an empty member selects the creation lines.
std::vector<std::string> TAutoRecorder::LinesOf(std::u16string_view member) const {
    std::vector<std::string> lines;
    for (const TAutoCall& call : FState->Log)
        if (call.Member == member) lines.push_back(FormatCall(call));
    return lines;
}

}  // namespace kiv
