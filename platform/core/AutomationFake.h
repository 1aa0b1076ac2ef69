// A recording stand-in for automation servers, for tests.  Every call on one
// of its objects is logged as (object, member, kind, arguments) and answered
// from a script; a chosen call can be made to fail.  Objects that a script
// does not answer for give, for a method or a property read, a new fake
// object named after the call ("WorkBooks", "Cells(1, 2)"), so a caller can
// go on calling into it; property writes answer Empty.
//
//   TAutoRecorder rec;
//   TOleClassOverride use(u"Excel.Application", rec.Factory(u"app"));
//   rec.Answer(u"Count", TInvokeKind::Method, 1);
//   ... code under test ...
//   EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"app.WorkBooks()", ...}));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Automation.h"

namespace kiv {

struct TAutoCall {
    WideString Object;  // the name of the object called
    WideString Member;
    TInvokeKind Kind;
    std::vector<Variant> Args;
};

class TAutoRecorder {
public:
    using TScript = std::function<std::optional<Variant>(const TAutoCall&)>;

    TAutoRecorder();

    // A factory for TOleClassOverride: each object it makes is named `name`
    // and its creation is logged as "create name".
    TOleClassFactory Factory(WideString name);
    // A new fake object of this recorder.
    Variant NewObject(WideString name);

    // Answers: the most recent matching rule wins.  An empty object name
    // matches any object.  Script functions are asked first, most recent
    // first; std::nullopt passes the call on.
    void Answer(WideString member, TInvokeKind kind, Variant value, WideString object = WideString());
    void Script(TScript script);

    // The call with this zero-based index in the log raises EOleException.
    void FailAt(std::size_t index);
    // The first call of this member and kind (after any earlier ones
    // that were failed) raises EOleException.
    void FailOn(WideString member, TInvokeKind kind);

    const std::vector<TAutoCall>& Calls() const;
    // The log as text, one line per call:
    //   method "obj.Member(args)", read "obj.Member[args]",
    //   write "obj.Member = value" or "obj.Member[args] = value",
    //   creation "create name".
    // Texts are quoted, booleans true/false, objects by name.
    std::vector<std::string> Lines() const;
    // The calls of the log whose member is `member`, as lines.
    std::vector<std::string> LinesOf(std::u16string_view member) const;
    void ClearLog();

    static std::string FormatCall(const TAutoCall& call);

    struct State;

private:
    std::shared_ptr<State> FState;
};

}  // namespace kiv
