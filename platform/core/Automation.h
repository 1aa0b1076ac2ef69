// Late-bound automation: objects answer calls by member name, as a method,
// a property read or a property write, with positional Variant arguments.
//
// A Variant of type varDispatch holds a TAutoObject; Variant::OleFunction and
// its siblings call it through Variant::Invoke, which turns any failure into
// EOleException naming the member.  CreateOleObject makes an object from a
// registry of class names (ProgIDs); the office engine registers its classes
// there (platform/office/ExcelAutomation.h) and tests put a recording fake in
// their place for a scope (TOleClassOverride).
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace kiv {

// A failure of the automation system itself (no such class, no object).
class EOleSysError : public Exception {
public:
    EOleSysError(WideString message, Integer errorCode)
        : Exception(std::move(message)), FErrorCode(errorCode) {}
    Integer ErrorCode() const { return FErrorCode; }

private:
    Integer FErrorCode;
};

// A call that the object refused; Source names the member called.
class EOleException : public EOleSysError {
public:
    EOleException(WideString message, WideString source)
        : EOleSysError(std::move(message), kDispException), FSource(std::move(source)) {}
    const WideString& Source() const { return FSource; }
    static constexpr Integer kDispException = static_cast<Integer>(0x80020009u);

private:
    WideString FSource;
};

// The error code of a class name that no registered class answers.
constexpr Integer CO_E_CLASSSTRING = static_cast<Integer>(0x800401F3u);

class TAutoObject {
public:
    virtual ~TAutoObject() = default;
    // Answers one call.  Method and PropertyGet give the result (Empty when
    // there is none); PropertyPut takes the value as the last argument.
    // Failures raise any Exception; Variant::Invoke reports them as
    // EOleException naming the member.  The value called through holds the
    // object for the call's length; an object whose call may drop the last
    // other hold on itself keeps one of its own until it returns.
    virtual Variant Invoke(std::u16string_view member, TInvokeKind kind, std::span<const Variant> args) = 0;
};

using TAutoObjectPtr = std::shared_ptr<TAutoObject>;
using TOleClassFactory = std::function<TAutoObjectPtr()>;

// The registry of automation classes, keyed by class name ignoring case.
// RegisterOleClass replaces an entry and answers the one it replaced (empty
// when there was none); RegisterOleClassIfAbsent keeps an existing entry.
TOleClassFactory RegisterOleClass(const WideString& progId, TOleClassFactory factory);
void RegisterOleClassIfAbsent(const WideString& progId, TOleClassFactory factory);
// A new object of the named class; raises EOleSysError "Invalid class string"
// when no class of that name is registered.
Variant CreateOleObject(const WideString& progId);

// Puts a factory in place of a class for the lifetime of this object and
// restores the previous entry (or none) afterwards.
class TOleClassOverride {
public:
    TOleClassOverride(WideString progId, TOleClassFactory factory);
    ~TOleClassOverride();
    TOleClassOverride(const TOleClassOverride&) = delete;
    TOleClassOverride& operator=(const TOleClassOverride&) = delete;

private:
    WideString FProgId;
    TOleClassFactory FPrevious;
};

}  // namespace kiv
