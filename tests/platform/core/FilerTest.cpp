// The form filer: binary properties written as name, int32 size and bytes,
// read back onto existing components, Loaded once everything is read, and
// damaged form streams refused before any component is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Filer.h"
#include "platform/core/Strings.h"

using namespace kiv;

namespace {

// A component with one binary property, "Blob", and an optional second one,
// "Extra", that it declares only when asked to.
class TBlobHolder : public TComponent {
public:
    using TComponent::TComponent;
    // The bytes written and read back under "Blob".
    std::string Blob;
    // Passed as the last argument of DefineBinaryProperty; when it is false the writer stores no
    // "Blob" entry, so the read callback is never called for it.
    bool HasBlob = true;
    bool DeclareExtra = false;
    // Makes the read callback throw EReadError partway through reading a form.
    bool RaiseOnRead = false;
    // The shared log of reads and Loaded calls; null means nothing is recorded.
    std::vector<std::string>* Log = nullptr;
    std::string SeenAtLoaded;  // what the other holder held when this one's Loaded ran
    TBlobHolder* Other = nullptr;

    // Calls the base first, then registers "Blob" with a read and a write callback. "Extra" is
    // registered only when DeclareExtra is set, so a stream written with it must still load into a
    // holder that lacks it.
    void DefineProperties(TFiler* Filer) override {
        TComponent::DefineProperties(Filer);
        Filer->DefineBinaryProperty(
            u"Blob",
            [this](TStream* S) {
                if (RaiseOnRead) throw EReadError(u"broken value");
                // The callback receives a stream positioned at the start of this property's bytes,
                // with its size equal to the stored size.
                ASSERT_EQ(S->GetPosition(), 0);
                TStringStream copy;
                copy.CopyFrom(*S, S->GetSize());
                Blob = copy.DataString();
                note("read " + Utf16ToUtf8(GetName()));
            },
            [this](TStream* S) { S->WriteBuffer(Blob.data(), static_cast<Int64>(Blob.size())); }, HasBlob);
        if (DeclareExtra)
            Filer->DefineBinaryProperty(
                u"Extra", [this](TStream*) { note("extra " + Utf16ToUtf8(GetName())); },
                [](TStream* S) { S->WriteBuffer("x", 1); }, true);
    }
    // Runs the base Loaded before logging, and records Other's Blob as it stands at that moment.
    void Loaded() override {
        TComponent::Loaded();
        if (Other) SeenAtLoaded = Other->Blob;
        note("loaded " + Utf16ToUtf8(GetName()));
    }

private:
    void note(const std::string& What) {
        if (Log) Log->push_back(What);
    }
};

// A root named Form1 owns GridA and GridB, and all three log to one list, so the order of reads
// and Loaded calls across components can be checked.
struct Form {
    std::vector<std::string> log;
    TBlobHolder root{nullptr};
    TBlobHolder* a;
    TBlobHolder* b;
    Form() {
        root.SetName(u"Form1");
        a = new TBlobHolder(&root);
        a->SetName(u"GridA");
        b = new TBlobHolder(&root);
        b->SetName(u"GridB");
        for (TBlobHolder* h : {&root, a, b}) h->Log = &log;
    }
};

// Writes root and the components it owns into a memory stream and returns the bytes.
std::vector<Byte> written(TComponent& root) {
    TMemoryStream s;
    TWriter(&s).WriteRootComponent(&root);
    return s.Bytes();
}

// Puts the bytes in a memory stream, rewinds it so the reader starts at the header, and reads onto
// the existing root.
void readInto(TComponent& root, const std::vector<Byte>& bytes) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    TReader(&s).ReadRootComponent(&root);
}

}  // namespace

TEST(Filer, BinaryPropertyIsItsNameSizeAndBytes) {
    TBlobHolder root(nullptr);
    root.Blob = std::string("\x01\x00\x02", 3);
    auto* unnamed = new TBlobHolder(&root);  // cannot be found again: not written
    unnamed->Blob = "lost";
    const std::vector<Byte> bytes = written(root);
    // Counts and sizes are little-endian int32. The layout is "KFRM" and the component count, then
    // each component's name as a length byte and characters, its property count, and each
    // property's length-prefixed name, size and raw bytes.
    const Byte expected[] = {'K', 'F', 'R', 'M', 1,   0, 0, 0,               // one component
                             0,                                              // the root, unnamed
                             1,   0,   0,   0,                               // one property
                             4,   'B', 'l', 'o', 'b', 3, 0, 0, 0, 1, 0, 2};  // "Blob", 3 bytes
    EXPECT_EQ(bytes, std::vector<Byte>(std::begin(expected), std::end(expected)));
}

TEST(Filer, ReadBackOntoNewComponentsThenLoadedForAllOnceEverythingIsRead) {
    Form source;
    source.root.Blob = "root";
    source.a->Blob = std::string(1000, 'a');
    source.b->Blob = "";
    source.b->HasBlob = false;  // nothing stored: the reader leaves it alone
    const std::vector<Byte> bytes = written(source.root);

    Form target;
    target.b->Blob = "kept";
    // Other points at b so that Loaded can look at it.
    target.root.Other = target.b;
    target.a->Other = target.b;
    readInto(target.root, bytes);
    EXPECT_EQ(target.root.Blob, "root");
    EXPECT_EQ(target.a->Blob, std::string(1000, 'a'));
    EXPECT_EQ(target.b->Blob, "kept");
    // Both reads come before any Loaded, and Loaded runs for every component, GridB included, even
    // though nothing was read for it.
    EXPECT_EQ(target.log, (std::vector<std::string>{"read Form1", "read GridA", "loaded Form1",
                                                    "loaded GridA", "loaded GridB"}));
    // csLoading and csReading must be cleared once reading ends.
    for (TComponent* c : {static_cast<TComponent*>(&target.root), static_cast<TComponent*>(target.a),
                          static_cast<TComponent*>(target.b)})
        EXPECT_EQ(c->GetComponentState() & (csLoading | csReading), 0u);
}

TEST(Filer, UnknownComponentsAndUndeclaredPropertiesAreSkipped) {
    Form source;
    source.a->DeclareExtra = true;
    source.a->Blob = "A";
    source.b->Blob = "B";
    const std::vector<Byte> bytes = written(source.root);

    // The target has no GridA and does not declare "Extra".
    TBlobHolder root(nullptr);
    auto* b = new TBlobHolder(&root);
    b->SetName(u"GridB");
    std::vector<std::string> log;
    b->Log = &log;
    readInto(root, bytes);
    EXPECT_EQ(b->Blob, "B");
    // GridA's entry, including its undeclared "Extra", is skipped without any callback, so only
    // GridB is read and loaded.
    EXPECT_EQ(log, (std::vector<std::string>{"read GridB", "loaded GridB"}));
}

TEST(Filer, DamagedStreamIsRefusedBeforeAnyComponentHearsOfIt) {
    Form source;
    source.root.Blob = "root";
    source.a->Blob = "alpha";
    const std::vector<Byte> good = written(source.root);
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
    };
    std::vector<Case> cases;
    // Every prefix of the good stream, from empty up to one byte short, must be refused.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"cut", std::vector<Byte>(good.begin(), good.begin() + static_cast<long>(cut))});
    // Overwrites four bytes at the given offset with an int32 in native byte order.
    auto patched = [&](std::size_t at, std::int32_t value) {
        std::vector<Byte> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // Offset 0 holds the magic.
    cases.push_back({"wrong magic", patched(0, 0x304650)});
    // Offset 4 holds the component count.
    cases.push_back({"huge component count", patched(4, 0x7FFFFFFF)});
    cases.push_back({"no component", patched(4, 0)});
    // The root's property count sits at 9 + 5: four magic bytes, the four-byte count and the
    // name's length byte make 9, followed by the five bytes of "Form1".
    cases.push_back({"negative property count", patched(9 + 5, -1)});
    // The size of the root's first property comes after the four-byte property count and the five
    // bytes of the length-prefixed "Blob", at 9 + 5 + 4 + 5 = 23.
    cases.push_back({"property size past the end", patched(9 + 5 + 4 + 5, 1000)});
    cases.push_back({"negative property size", patched(9 + 5 + 4 + 5, -4)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.bytes.size()));
        Form target;
        // Each case must throw before any read callback or Loaded runs, and must leave the root
        // out of the loading state.
        EXPECT_THROW(readInto(target.root, c.bytes), EReadError);
        EXPECT_TRUE(target.log.empty());
        EXPECT_EQ(target.root.GetComponentState() & csLoading, 0u);
    }
}

// GridA throws during its read after Form1 has been read, and GridB is never read. All three must
// still get Loaded and leave the loading state before the EReadError reaches the caller.
TEST(Filer, ReaderErrorStillEndsEveryComponentsLoadingThenPropagates) {
    Form source;
    source.a->Blob = "alpha";
    source.b->Blob = "beta";
    const std::vector<Byte> bytes = written(source.root);
    Form target;
    target.a->RaiseOnRead = true;
    EXPECT_THROW(readInto(target.root, bytes), EReadError);
    EXPECT_EQ(target.log,
              (std::vector<std::string>{"read Form1", "loaded Form1", "loaded GridA", "loaded GridB"}));
    EXPECT_EQ(target.b->GetComponentState() & csLoading, 0u);
}
