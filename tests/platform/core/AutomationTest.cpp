// Automation: dispatch values in Variants, late-bound calls with their error
// reporting, the class registry, and the recording stand-in that the export
// and import tests drive.
#include <gtest/gtest.h>

#include "platform/core/Automation.h"
#include "platform/core/AutomationFake.h"
#include "platform/core/Strings.h"

namespace kiv {
namespace {

using Lines = std::vector<std::string>;

// An object that counts its calls and refuses the member "Bad".
class TCounter final : public TAutoObject {
public:
    // Bad throws before anything is counted, and Self answers the shared object through the weak
    // pointer, also uncounted; every other member counts, stores its kind and arguments and
    // answers the new count.
    Variant Invoke(std::u16string_view member, TInvokeKind kind, std::span<const Variant> args) override {
        if (member == u"Bad") throw EConvertError("not today");
        if (member == u"Self") return Variant(Self.lock());
        ++Calls;
        LastKind = kind;
        LastArgs.assign(args.begin(), args.end());
        return Variant(Calls);
    }
    int Calls = 0;
    TInvokeKind LastKind = TInvokeKind::Method;
    std::vector<Variant> LastArgs;
    // Weak, so the object does not own itself; until set, lock answers null.
    std::weak_ptr<TCounter> Self;
};

TEST(Automation, DispatchValuesHoldTheirObject) {
    auto counter = std::make_shared<TCounter>();
    const Variant v(counter);
    EXPECT_EQ(v.VarType(), varDispatch);
    EXPECT_TRUE(v.IsDispatch());
    EXPECT_EQ(Utf16ToUtf8(VarTypeAsText(varDispatch)), "Dispatch");
    // The Variant holds the same object and cannot be read as a string or a number.
    EXPECT_EQ(v.Dispatch().get(), counter.get());
    EXPECT_THROW(v.AsString(), EVariantTypeCastError);
    EXPECT_THROW(v.AsInteger(), EVariantTypeCastError);

    counter->Self = counter;
    const Variant same = v.OleFunction(u"Self");
    // Equality compares the objects held: the Variant from Self matches, a different counter and
    // an integer do not.
    EXPECT_TRUE(same == v);
    EXPECT_FALSE(v == Variant(std::make_shared<TCounter>()));
    EXPECT_FALSE(v == Variant(1));
    // A null object is no object.
    EXPECT_TRUE(Variant(std::shared_ptr<TAutoObject>()).IsEmpty());
}

TEST(Automation, CallsPassKindAndPositionalArguments) {
    auto counter = std::make_shared<TCounter>();
    const Variant v(counter);
    struct Case {
        const char* name;
        std::function<void()> call;
        TInvokeKind kind;
        std::vector<Variant> args;
    };
    // A property put passes the value last, after any index arguments.
    const Case cases[] = {
        {"function", [&] { v.OleFunction(u"Cells", 2, 3); }, TInvokeKind::Method, {2, 3}},
        {"procedure", [&] { v.OleProcedure(u"Quit"); }, TInvokeKind::Method, {}},
        {"get", [&] { v.OlePropertyGet(u"Sheets", 1); }, TInvokeKind::PropertyGet, {1}},
        {"put, value last", [&] { v.OlePropertySet(u"Value", u"x"); }, TInvokeKind::PropertyPut, {u"x"}},
        {"put with index", [&] { v.OlePropertySet(u"Item", 4, true); }, TInvokeKind::PropertyPut, {4, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_EQ(counter->LastKind, c.kind);
        ASSERT_EQ(counter->LastArgs.size(), c.args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            EXPECT_EQ(counter->LastArgs[i].VarType(), c.args[i].VarType());
            EXPECT_TRUE(counter->LastArgs[i] == c.args[i]);
        }
    }
    // Five calls in the cases come first, so this sixth call answers 6.
    EXPECT_EQ(v.OleFunction(u"Count").AsInteger(), 6);
}

TEST(Automation, FailuresRaiseOleExceptionNamingTheMember) {
    const Variant v(std::make_shared<TCounter>());
    try {
        v.OleProcedure(u"Bad");
        FAIL() << "no exception";
    } catch (const EOleException& e) {
        // Source names the member, and the message is the member, a colon, then the inner message.
        EXPECT_EQ(Utf16ToUtf8(e.Source()), "Bad");
        EXPECT_EQ(std::string(e.what()), "Bad: not today");
    }
    // Calling into a value without an object.
    for (const Variant& none : {Variant(), Variant(3), Null(), Variant(u"text")}) {
        try {
            none.OlePropertySet(u"Visible", false);
            FAIL() << "no exception";
        } catch (const EOleException& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Source()), "Visible");
        }
    }
}

TEST(Automation, RegistryCreatesByNameIgnoringCaseAndOverridesRestore) {
    try {
        CreateOleObject(u"No.Such.Class");
        FAIL() << "no exception";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid class string");
        EXPECT_EQ(e.ErrorCode(), CO_E_CLASSSTRING);
        // An unknown class raises the system error, not EOleException.
        EXPECT_EQ(dynamic_cast<const EOleException*>(&e), nullptr);
    }
    int made = 0;
    {
        TOleClassOverride use(u"Test.Counter", [&] {
            ++made;
            return std::make_shared<TCounter>();
        });
        // Class names match regardless of case.
        EXPECT_TRUE(CreateOleObject(u"test.COUNTER").IsDispatch());
        {
            // The inner override hides the outer one, so this creation does not count; the outer
            // one is back when the inner goes out of scope.
            TOleClassOverride inner(u"TEST.Counter", [] { return std::make_shared<TCounter>(); });
            CreateOleObject(u"Test.Counter");
        }
        CreateOleObject(u"Test.Counter");
        // Present entries are kept by the if-absent form.
        RegisterOleClassIfAbsent(u"Test.Counter", [] { return TAutoObjectPtr(); });
        CreateOleObject(u"Test.Counter");
    }
    EXPECT_EQ(made, 3);
    // With the override gone, the class is unknown again.
    EXPECT_THROW(CreateOleObject(u"Test.Counter"), EOleSysError);
    // A factory that makes nothing is refused like an unknown class.
    TOleClassOverride empty(u"Test.Empty", [] { return TAutoObjectPtr(); });
    EXPECT_THROW(CreateOleObject(u"Test.Empty"), EOleSysError);
}

TEST(AutomationFake, LogsCallsAsLinesAndHandsOutNamedChildren) {
    TAutoRecorder rec;
    TOleClassOverride use(u"Excel.Application", rec.Factory(u"app"));
    const Variant app = CreateOleObject(u"Excel.Application");
    const Variant books = app.OleFunction(u"WorkBooks");
    books.OleProcedure(u"Open", u"a.xlsx");
    const Variant sheet = app.OleFunction(u"ActiveWorkBook").OlePropertyGet(u"Sheets", 1);
    sheet.OlePropertyGet(u"Cells", 2, 3).OlePropertySet(u"Value", u"x");
    sheet.OlePropertyGet(u"Columns", 1).OlePropertySet(u"ColumnWidth", 2.5);
    sheet.OleFunction(u"Range", u"A1:B2").OleFunction(u"Font").OlePropertySet(u"Bold", true);
    app.OlePropertySet(u"DisplayAlerts", false);
    sheet.OleProcedure(u"Move", books);
    // Calls log as obj.Member(args), reads as obj.Member[args] and puts as obj.Member = value;
    // each returned child is named by its member, with its arguments in parentheses, strings are
    // quoted and objects print by name.
    EXPECT_EQ(rec.Lines(), (Lines{
                               "create app",
                               "app.WorkBooks()",
                               "WorkBooks.Open(\"a.xlsx\")",
                               "app.ActiveWorkBook()",
                               "ActiveWorkBook.Sheets[1]",
                               "Sheets(1).Cells[2, 3]",
                               "Cells(2, 3).Value = \"x\"",
                               "Sheets(1).Columns[1]",
                               "Columns(1).ColumnWidth = 2.5",
                               "Sheets(1).Range(\"A1:B2\")",
                               "Range(\"A1:B2\").Font()",
                               "Font.Bold = true",
                               "app.DisplayAlerts = false",
                               "Sheets(1).Move(WorkBooks)",
                           }));
    EXPECT_EQ(rec.LinesOf(u"Bold"), (Lines{"Font.Bold = true"}));
    // Calls lines up with Lines one to one, the create entry included, so index 6 is the put of
    // Value.
    ASSERT_EQ(rec.Calls().size(), 14u);
    EXPECT_EQ(rec.Calls()[6].Kind, TInvokeKind::PropertyPut);
    rec.ClearLog();
    EXPECT_TRUE(rec.Lines().empty());
}

TEST(AutomationFake, AnswersFromRulesAndScriptsMostRecentFirst) {
    TAutoRecorder rec;
    const Variant app = rec.NewObject(u"app");
    const Variant other = rec.NewObject(u"other");
    rec.Answer(u"Count", TInvokeKind::Method, 2);
    rec.Answer(u"Count", TInvokeKind::Method, 5, u"other");
    rec.Answer(u"Width", TInvokeKind::Method, 48.75);
    EXPECT_EQ(app.OleFunction(u"Count").AsInteger(), 2);
    EXPECT_EQ(other.OleFunction(u"Count").AsInteger(), 5);
    EXPECT_EQ(app.OleFunction(u"Width").AsDouble(), 48.75);
    // The rule is for the method; a read of the same name is not answered by it.
    EXPECT_TRUE(app.OlePropertyGet(u"Count").IsDispatch());
    // The newest rule wins, here over other's own rule of 5.
    rec.Answer(u"Count", TInvokeKind::Method, 7);
    EXPECT_EQ(other.OleFunction(u"Count").AsInteger(), 7);

    rec.Script([](const TAutoCall& call) -> std::optional<Variant> {
        if (call.Member == u"Cells" && call.Args.size() == 2) return Variant(call.Args[0].AsInteger() * 100);
        return std::nullopt;
    });
    // The script answers two-argument Cells with its first argument times 100; returning nullopt
    // leaves other calls to the rules, so Count still answers 7.
    EXPECT_EQ(app.OlePropertyGet(u"Cells", 3, 1).AsInteger(), 300);
    EXPECT_EQ(app.OleFunction(u"Count").AsInteger(), 7);
    // Puts answer Empty.
    EXPECT_TRUE(app.OlePropertyGet(u"Name").IsDispatch());
    rec.Answer(u"Name", TInvokeKind::PropertyGet, Variant());
    // A rule can answer a read with Empty.
    EXPECT_TRUE(app.OlePropertyGet(u"Name").IsEmpty());
}

TEST(AutomationFake, RaisesAtTheChosenCallAndLogsIt) {
    TAutoRecorder rec;
    const Variant app = rec.NewObject(u"app");
    // Calls count from 0, so the third call, C, fails; the failed call is still logged.
    rec.FailAt(2);
    rec.FailOn(u"Save", TInvokeKind::Method);
    app.OleProcedure(u"A");
    app.OleProcedure(u"B");
    try {
        app.OleProcedure(u"C");
        FAIL() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Source()), "C");
    }
    // Each failure fires once, so the repeated C succeeds.
    app.OleProcedure(u"C");          // once only
    // FailOn matches the kind as well, so a put of Save does not fail; the next Save method call
    // does, once.
    app.OlePropertySet(u"Save", 1);  // another kind
    EXPECT_THROW(app.OleProcedure(u"Save"), EOleException);
    app.OleProcedure(u"Save");
    EXPECT_EQ(rec.Lines(), (Lines{"app.A()", "app.B()", "app.C()", "app.C()", "app.Save = 1", "app.Save()",
                                  "app.Save()"}));
}

}  // namespace
}  // namespace kiv
