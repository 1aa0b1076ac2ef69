// Automation calls on Variants and the registry of automation classes.
#include "platform/core/Automation.h"

#include <map>
#include <mutex>

#include "platform/core/Strings.h"

namespace kiv {

// ---- Calls through a Variant ----

Variant::Variant(std::shared_ptr<TAutoObject> v) : FType(v ? varDispatch : varEmpty), FInt(0) {
    if (v) new (&FDisp) std::shared_ptr<TAutoObject>(std::move(v));
}

namespace {

// The failures of a call, out of Invoke, which every call passes, so that
// its own path stays a test and a call.
[[noreturn, gnu::noinline, gnu::cold]] void RaiseNoObject(std::u16string_view member) {
    const WideString name(member);
    throw EOleException(WideString(name).append(u": the value holds no automation object"), name);
}

// The exception in flight, raised again as EOleException naming the member.
[[noreturn, gnu::noinline, gnu::cold]] void RaiseFromCall(std::u16string_view member) {
    try {
        throw;
    } catch (const EOleException& e) {
        // An object's own refusal that does not say which member it was.
        if (!e.Source().empty()) throw;
        throw EOleException(WideString(member).append(u": ").append(e.Message()), WideString(member));
    } catch (const Exception& e) {
        throw EOleException(WideString(member).append(u": ").append(e.Message()), WideString(member));
    } catch (const std::bad_alloc&) {
        throw EOleException(WideString(member).append(u": out of memory"), WideString(member));
    }
}

}  // namespace

Variant Variant::Invoke(std::u16string_view member, TInvokeKind kind,
                        std::initializer_list<Variant> args) const {
    if (!IsDispatch()) RaiseNoObject(member);
    // The caller's value holds the object through the call (see TAutoObject).
    try {
        return FDisp->Invoke(member, kind, std::span<const Variant>(args.begin(), args.size()));
    } catch (...) {
        RaiseFromCall(member);
    }
}

// ---- The class registry ----

namespace {

struct Registry {
    std::mutex Lock;
    std::map<WideString, TOleClassFactory> Classes;  // keyed by the upper-case name
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

WideString RegistryKey(const WideString& progId) { return UpperCase(progId); }

}  // namespace

TOleClassFactory RegisterOleClass(const WideString& progId, TOleClassFactory factory) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.Lock);
    const WideString key = RegistryKey(progId);
    TOleClassFactory previous;
    auto it = r.Classes.find(key);
    if (it != r.Classes.end()) {
        previous = std::move(it->second);
        r.Classes.erase(it);
    }
    if (factory) r.Classes.emplace(key, std::move(factory));
    return previous;
}

void RegisterOleClassIfAbsent(const WideString& progId, TOleClassFactory factory) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.Lock);
    if (factory) r.Classes.emplace(RegistryKey(progId), std::move(factory));
}

Variant CreateOleObject(const WideString& progId) {
    TOleClassFactory factory;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.Lock);
        auto it = r.Classes.find(RegistryKey(progId));
        if (it != r.Classes.end()) factory = it->second;
    }
    // The factory runs outside the lock: it may create further objects.
    TAutoObjectPtr object = factory ? factory() : nullptr;
    if (!object) throw EOleSysError(u"Invalid class string", CO_E_CLASSSTRING);
    return Variant(std::move(object));
}

TOleClassOverride::TOleClassOverride(WideString progId, TOleClassFactory factory)
    : FProgId(std::move(progId)), FPrevious(RegisterOleClass(FProgId, std::move(factory))) {}

TOleClassOverride::~TOleClassOverride() { RegisterOleClass(FProgId, std::move(FPrevious)); }

}  // namespace kiv
