// Form streaming, as far as components need it to keep binary properties:
// TFiler (what a component's DefineProperties talks to), TWriter, which
// stores a root component and the named components it owns, and TReader,
// which reads them back onto existing components and ends their loading with
// Loaded.  Only binary properties exist here; a component declares each with
// DefineBinaryProperty.
//
// Form stream layout (integers little-endian):
//   "KFRM"
//   int32 C: number of component records; the root's comes first, then one
//     for each named component the root owns, in ownership order
//   each component record: uint8 n and n ASCII bytes (its name), int32 P,
//     then P properties: uint8 n and n ASCII bytes (the property's name),
//     int32 size, size bytes (the value)
//
// Reading checks the whole stream's structure before any component is
// touched (EReadError "Invalid stream format"), so a damaged form stream
// changes nothing.  Records of components the root does not own, and
// properties a component does not declare, are skipped.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Streams.h"

namespace kiv {

// Reads or writes a binary property's value.
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
public:
    explicit TFiler(TStream* Stream) : FStream(Stream) {}
    ~TFiler() override = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    TStream* GetStream() const { return FStream; }
    // The root component being read or written; nullptr outside a run.
    TComponent* GetRoot() const { return FRoot; }

    // Declares a property kept as raw bytes.  A reader hands ReadData a
    // stream that holds exactly the stored value, at position 0; a writer
    // stores what WriteData writes, only when HasData is true.  Name is an
    // identifier (ASCII letters, digits, '_') of at most 255 characters.
    virtual void DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData,
                                      const TStreamProc& WriteData, bool HasData) = 0;

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
};

class TWriter : public TFiler {
public:
    using TFiler::TFiler;
    // Writes Root and the named components it owns at the stream's position.
    // Components without a name are left out: a reader could not find them.
    void WriteRootComponent(TComponent* Root);

    void DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData,
                              const TStreamProc& WriteData, bool HasData) override;

private:
    void writeComponent(TComponent* Component);

    struct Property {
        std::string Name;
        TMemoryStream Value;
    };
    std::vector<std::unique_ptr<Property>> FProperties;  // of the component being written
};

class TReader : public TFiler {
public:
    using TFiler::TFiler;
    // Reads a form stream from the stream's position onto Root and the
    // components it owns: every one of them is loading (BeginLoading) while
    // the values are handed over, and each gets Loaded once all are read
    // (the root first, then what it owns, depth first) so that a component
    // may rely on the others being read.  A property reader's error ends the
    // loading the same way and then propagates.
    void ReadRootComponent(TComponent* Root);

    void DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData,
                              const TStreamProc& WriteData, bool HasData) override;

private:
    struct Definition {
        std::string Name;
        TStreamProc Read;
    };
    std::vector<Definition> FDefinitions;  // of the component being read
};

}  // namespace kiv
