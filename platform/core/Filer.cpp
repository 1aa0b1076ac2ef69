// Sections: names and numbers, TWriter, TReader (check the stream's shape,
// hand the values over, end the loading).
#include "platform/core/Filer.h"

#include <cstring>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

namespace kiv {

// ---- Names and numbers ----

namespace {

constexpr char kMagic[4] = {'K', 'F', 'R', 'M'};

[[noreturn]] void invalidStream() { throw EReadError(u"Invalid stream format"); }

// A component or property name as stored: ASCII, at most 255 bytes.
std::string storedName(const WideString& Name) {
    if (Name.size() > 255 || !IsValidIdent(Name))
        throw EFilerError(WideString(u"Invalid property name ").append(Name));
    return Utf16ToUtf8(Name);
}

void writeName(TStream& Stream, const std::string& Name) {
    Stream.WriteValue(static_cast<Byte>(Name.size()));
    Stream.WriteBuffer(Name.data(), static_cast<Int64>(Name.size()));
}

void writeInt32(TStream& Stream, std::int32_t Value) {
    const Byte bytes[4] = {static_cast<Byte>(Value), static_cast<Byte>(Value >> 8),
                           static_cast<Byte>(Value >> 16), static_cast<Byte>(Value >> 24)};
    Stream.WriteBuffer(bytes, 4);
}

// Reads the form stream's bytes in order; every read is checked against
// what is left.
class TFormBytes {
public:
    explicit TFormBytes(std::vector<Byte> Bytes) : FBytes(std::move(Bytes)) {}
    std::size_t Left() const { return FBytes.size() - FAt; }
    std::size_t At() const { return FAt; }
    const Byte* Data(std::size_t At) const { return FBytes.data() + At; }
    void Skip(std::size_t Count) {
        if (Count > Left()) invalidStream();
        FAt += Count;
    }
    std::int32_t Int32() {
        if (Left() < 4) invalidStream();
        const Byte* p = FBytes.data() + FAt;
        FAt += 4;
        return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                         (static_cast<std::uint32_t>(p[3]) << 24));
    }
    std::string Name() {
        if (Left() < 1) invalidStream();
        const std::size_t n = FBytes[FAt++];
        if (n > Left()) invalidStream();
        std::string name(reinterpret_cast<const char*>(FBytes.data() + FAt), n);
        FAt += n;
        return name;
    }

private:
    std::vector<Byte> FBytes;
    std::size_t FAt = 0;
};

// Loaded for a component and everything it owns, the component first.
void endLoading(TComponent* Component) {
    Component->Loaded();
    for (int i = 0; i < Component->GetComponentCount(); ++i) endLoading(Component->GetComponents(i));
}

}  // namespace

// ---- TWriter ----

void TWriter::WriteRootComponent(TComponent* Root) {
    FRoot = Root;
    struct Reset {
        TComponent*& root;
        ~Reset() { root = nullptr; }
    } reset{FRoot};
    std::vector<TComponent*> components{Root};
    for (int i = 0; i < Root->GetComponentCount(); ++i)
        if (!Root->GetComponents(i)->GetName().empty()) components.push_back(Root->GetComponents(i));
    FStream->WriteBuffer(kMagic, 4);
    writeInt32(*FStream, static_cast<std::int32_t>(components.size()));
    for (TComponent* component : components) writeComponent(component);
}

void TWriter::writeComponent(TComponent* Component) {
    // The values are gathered first, so that a writer that raises leaves
    // nothing half-written for this component.
    FProperties.clear();
    Component->DefineProperties(this);
    const std::string name =
        Component == FRoot && Component->GetName().empty() ? std::string() : storedName(Component->GetName());
    writeName(*FStream, name);
    writeInt32(*FStream, static_cast<std::int32_t>(FProperties.size()));
    for (const auto& property : FProperties) {
        writeName(*FStream, property->Name);
        const Int64 size = property->Value.GetSize();
        if (size > INT32_MAX) throw EWriteError(u"Stream write error");
        writeInt32(*FStream, static_cast<std::int32_t>(size));
        FStream->WriteBuffer(property->Value.Memory(), size);
    }
    FProperties.clear();
}

void TWriter::DefineBinaryProperty(const WideString& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
    if (!HasData || !WriteData) return;
    auto property = std::make_unique<Property>();
    property->Name = storedName(Name);
    WriteData(&property->Value);
    FProperties.push_back(std::move(property));
}

// ---- TReader ----

void TReader::ReadRootComponent(TComponent* Root) {
    // The shape of the whole stream first: names, counts and sizes within
    // the bytes present, before any component hears of it.
    const Int64 left = FStream->Remaining();
    if (left < 8) invalidStream();
    std::vector<Byte> bytes(static_cast<std::size_t>(left));
    FStream->ReadBuffer(bytes.data(), left);
    TFormBytes in(std::move(bytes));
    if (std::memcmp(in.Data(0), kMagic, 4) != 0) invalidStream();
    in.Skip(4);
    struct Value {
        std::string Name;
        std::size_t At = 0, Size = 0;
    };
    struct Record {
        std::string Name;
        std::vector<Value> Values;
    };
    const std::int32_t count = in.Int32();
    // Each record takes at least 5 bytes and each property at least 5: a
    // count is checked against that before anything is reserved.
    if (count < 1 || static_cast<std::size_t>(count) > in.Left() / 5) invalidStream();
    std::vector<Record> records(static_cast<std::size_t>(count));
    for (Record& record : records) {
        record.Name = in.Name();
        const std::int32_t properties = in.Int32();
        if (properties < 0 || static_cast<std::size_t>(properties) > in.Left() / 5) invalidStream();
        record.Values.resize(static_cast<std::size_t>(properties));
        for (Value& value : record.Values) {
            value.Name = in.Name();
            const std::int32_t size = in.Int32();
            if (size < 0) invalidStream();
            value.At = in.At();
            value.Size = static_cast<std::size_t>(size);
            in.Skip(value.Size);
        }
    }

    FRoot = Root;
    struct Reset {
        TComponent*& root;
        ~Reset() { root = nullptr; }
    } reset{FRoot};
    Root->BeginLoading();
    try {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& record = records[i];
            TComponent* component = i == 0 ? Root : Root->FindComponent(Utf8ToUtf16(record.Name));
            if (component == nullptr) continue;
            FDefinitions.clear();
            component->DefineProperties(this);
            for (const Value& value : record.Values) {
                for (const Definition& definition : FDefinitions) {
                    if (CompareText(definition.Name, value.Name) != 0) continue;
                    TMemoryStream data;
                    if (value.Size > 0) data.WriteBuffer(in.Data(value.At), static_cast<Int64>(value.Size));
                    data.SetPosition(0);
                    definition.Read(&data);
                    break;
                }
            }
        }
    } catch (...) {
        FDefinitions.clear();
        // The components leave their loading state all the same; a second
        // error while they do must not hide the first.
        try {
            endLoading(Root);
        } catch (...) {
        }
        throw;
    }
    FDefinitions.clear();
    endLoading(Root);
}

void TReader::DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData, const TStreamProc&,
                                   bool) {
    if (!ReadData) return;
    FDefinitions.push_back({storedName(Name), ReadData});
}

}  // namespace kiv
