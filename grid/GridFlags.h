// A scope guard for the grid's Boolean state flags (painting, a focus move,
// a key handler running): raised on entry, lowered on every way out.
#pragma once

namespace kiv {

// Raises a flag for a scope; it falls again on every way out, exceptions included.
class RaisedFlag {
public:
    explicit RaisedFlag(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~RaisedFlag() { FFlag = false; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    bool& FFlag;
};

}  // namespace kiv
