// A variable given a value for the length of a scope: it gets back the value
// it had when the scope ends, by a return or by an exception.  Flags such as
// "loading" or "printing" and pointers swapped for a nested call use it.
#pragma once

#include <type_traits>
#include <utility>

namespace kiv {

template <class T>
class TScopedValue {
public:
    TScopedValue(T& Variable, std::type_identity_t<T> Value) : FVariable(Variable), FSaved(std::move(Variable)) {
        FVariable = std::move(Value);
    }
    ~TScopedValue() { FVariable = std::move(FSaved); }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& FVariable;
    T FSaved;
};

}  // namespace kiv
