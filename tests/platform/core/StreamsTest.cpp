// Streams: the checked buffer calls keep the position on failure, the seek
// rules, CopyFrom, the file open modes and the errors that name the file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "CoreTestUtil.h"
#include "TempDir.h"
#include "platform/core/Classes.h"
#include "platform/core/Streams.h"

using namespace kiv;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

// Every stream kind, made empty, so the rules common to all run on each.
struct StreamKind {
    // Used by the name generator below as the suffix of each test name, so it must stay a valid
    // gtest name part: letters, digits and underscores only.
    const char* name;
    // Takes the fixture's TempDir so the file kind can place its file inside it. Ownership passes
    // to the fixture through the unique_ptr.
    std::function<std::unique_ptr<TStream>(const TempDir&)> make;
};

const StreamKind kStreamKinds[] = {
    {"Memory", [](const TempDir&) { return std::make_unique<TMemoryStream>(); }},
    {"String", [](const TempDir&) { return std::make_unique<TStringStream>(); }},
    {"File", [](const TempDir& dir) { return std::make_unique<TFileStream>(dir.File("s.bin"), fmCreate); }},
};

// Each test starts on a fresh stream holding the six bytes "abcdef" at offsets 0 to 5.
class AnyStream : public ::testing::TestWithParam<StreamKind> {
protected:
    void SetUp() override {
        stream = GetParam().make(dir);
        stream->WriteBuffer("abcdef", 6);
    }
    // Declared before stream, so it is destroyed after it: the file stream closes before its
    // directory goes away.
    TempDir dir;
    std::unique_ptr<TStream> stream;
};

// Names the instances Kinds/AnyStream.Test/Memory, /String and /File instead of numbered ones.
INSTANTIATE_TEST_SUITE_P(Kinds, AnyStream, ::testing::ValuesIn(kStreamKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- Rules every stream keeps ----

TEST_P(AnyStream, ShortReadRaisesAndKeepsPosition) {
    // Offset 4 leaves two bytes. Asking for four must raise EReadError without moving the
    // position, so the two bytes can still be read afterwards.
    stream->SetPosition(4);
    char buf[4] = {};
    EXPECT_THROW(stream->ReadBuffer(buf, 4), EReadError);
    EXPECT_EQ(stream->GetPosition(), 4);
    stream->ReadBuffer(buf, 2);
    EXPECT_EQ(std::memcmp(buf, "ef", 2), 0);
    EXPECT_EQ(stream->GetPosition(), 6);
}

// Read, unlike ReadBuffer, answers how many bytes it got: 3 of the 10 asked from offset 3, then 0
// at the end. It does not raise.
TEST_P(AnyStream, ReadAnswersWhatIsThere) {
    stream->SetPosition(3);
    char buf[10] = {};
    EXPECT_EQ(stream->Read(buf, 10), 3);
    EXPECT_EQ(std::string(buf, 3), "def");
    EXPECT_EQ(stream->Read(buf, 10), 0);
}

TEST_P(AnyStream, SeekRules) {
    struct Case {
        const char* name;
        Int64 offset;
        TSeekOrigin origin;
        // Worked from position 2 with size 6: soCurrent 3 gives 5, soEnd -1 gives 6-1=5, soEnd 4
        // gives 10, and -3 from current gives -1, which raises.
        Int64 expected;  // -1: raises EStreamError and the position stays at 2
    };
    const Case cases[] = {
        {"from the start", 1, soBeginning, 1},
        {"forward from current", 3, soCurrent, 5},
        {"back from current", -2, soCurrent, 0},
        {"back from the end", -1, soEnd, 5},
        {"past the end", 4, soEnd, 10},
        {"before the start", -1, soBeginning, -1},
        {"before the start from current", -3, soCurrent, -1},
        {"before the start from the end", -7, soEnd, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful seek moves the position, so every case starts again from 2.
        stream->SetPosition(2);
        if (c.expected < 0) {
            EXPECT_THROW(stream->Seek(c.offset, c.origin), EStreamError);
            EXPECT_EQ(stream->GetPosition(), 2);
        } else {
            EXPECT_EQ(stream->Seek(c.offset, c.origin), c.expected);
            EXPECT_EQ(stream->GetPosition(), c.expected);
        }
        // Even after seeking to 10, the size must stay 6; only a write or SetSize may grow it.
        EXPECT_EQ(stream->GetSize(), 6) << "seeking never changes the size";
    }
}

// Offsets 6 and 7 lie between the old end and the write at 8, and must read back as zero bytes,
// giving a size of 9.
TEST_P(AnyStream, WritePastTheEndFillsTheGapWithZeros) {
    stream->SetPosition(8);
    stream->WriteBuffer("X", 1);
    EXPECT_EQ(stream->GetSize(), 9);
    stream->SetPosition(0);
    char buf[9];
    stream->ReadBuffer(buf, 9);
    EXPECT_EQ(std::string(buf, 9), std::string("abcdef\0\0X", 9));
}

// Cutting the size to 2 while the position is 6 pulls the position back to 2. A negative size
// raises.
TEST_P(AnyStream, SetSizeTruncatesAndPullsThePositionIn) {
    stream->SetPosition(6);
    stream->SetSize(2);
    EXPECT_EQ(stream->GetSize(), 2);
    EXPECT_EQ(stream->GetPosition(), 2);
    EXPECT_THROW(stream->SetSize(-1), EStreamError);
}

TEST_P(AnyStream, ValuesAreLittleEndian) {
    // Empties the fixture's content and pulls the position to 0, so the values are written from
    // the start.
    stream->SetSize(0);
    stream->WriteValue<Integer>(0x01020304);
    stream->WriteValue<Word>(0xA0B0);
    stream->SetPosition(0);
    Byte raw[6];
    stream->ReadBuffer(raw, 6);
    // 0x01020304 is stored low byte first as 04 03 02 01, and the Word 0xA0B0 as B0 A0.
    const Byte expected[6] = {0x04, 0x03, 0x02, 0x01, 0xB0, 0xA0};
    EXPECT_EQ(std::memcmp(raw, expected, 6), 0);
    stream->SetPosition(0);
    EXPECT_EQ(stream->ReadValue<Integer>(), 0x01020304);
    EXPECT_EQ(stream->ReadValue<Word>(), 0xA0B0);
    // The position is 6, at the end, so reading four more bytes raises and the position stays at
    // 6.
    EXPECT_THROW(stream->ReadValue<Integer>(), EReadError);
    EXPECT_EQ(stream->GetPosition(), 6);
}

// The checked calls raise on a negative count; the plain Read and Write answer 0.
TEST_P(AnyStream, NegativeCountsRaise) {
    char buf[1];
    EXPECT_THROW(stream->ReadBuffer(buf, -1), EReadError);
    EXPECT_THROW(stream->WriteBuffer(buf, -1), EWriteError);
    EXPECT_EQ(stream->Read(buf, -1), 0);
    EXPECT_EQ(stream->Write(buf, -1), 0);
}

// ---- Short writes ----

namespace {

// A memory stream that takes at most `limit` bytes in all, like a full disk.
class TLimitedStream : public TMemoryStream {
public:
    explicit TLimitedStream(Int64 limit) : FLimit(limit) {}
    Int64 Write(const void* buffer, Int64 count) override {
        // Writes only the room left before FLimit. For example, at position 2 with a limit of 5, a
        // write of 4 bytes takes 3.
        Int64 n = std::min(count, FLimit - GetPosition());
        // At or past the limit there is no room: 0 bytes are written and the base Write is not
        // called.
        return n <= 0 ? 0 : TMemoryStream::Write(buffer, n);
    }

private:
    Int64 FLimit;
};

}  // namespace

TEST(StreamWriteBuffer, ShortWriteRaisesAndPutsThePositionBack) {
    TLimitedStream s(5);
    s.WriteBuffer("ab", 2);
    // Only 3 of the 4 bytes fit, so WriteBuffer raises EWriteError and puts the position back to
    // 2. Then "cde" fits exactly up to 5.
    EXPECT_THROW(s.WriteBuffer("cdef", 4), EWriteError);
    EXPECT_EQ(s.GetPosition(), 2);
    s.WriteBuffer("cde", 3);
    EXPECT_EQ(s.GetPosition(), 5);
}

// ---- CopyFrom ----

TEST(StreamCopyFrom, Cases) {
    struct Case {
        const char* name;
        Int64 sourcePosition;
        Int64 count;
        std::string expected;  // the destination afterwards
        bool raises;
    };
    // Count 0 ignores the source position of 3 and copies all ten bytes. From position 8 only two
    // bytes are left, so a count of 3 raises.
    const Case cases[] = {
        {"count 0 copies the whole source from its start", 3, 0, "0123456789", false},
        {"a count copies from the source's position", 2, 3, "234", false},
        {"the rest of the source", 7, 3, "789", false},
        {"more than is left raises", 8, 3, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringStream source("0123456789");
        source.SetPosition(c.sourcePosition);
        TStringStream dest;
        if (c.raises) {
            EXPECT_THROW(dest.CopyFrom(source, c.count), EReadError);
            EXPECT_EQ(source.GetPosition(), c.sourcePosition)
                << "the failed read keeps the source's position";
        } else {
            // CopyFrom answers the number of bytes copied, which must match the length of the
            // destination.
            EXPECT_EQ(dest.CopyFrom(source, c.count), static_cast<Int64>(c.expected.size()));
            EXPECT_EQ(dest.DataString(), c.expected);
        }
    }
}

TEST(StreamCopyFrom, LargeCopySpansManyChunks) {
    TMemoryStream source;
    // The odd seven bytes keep the length off any power-of-two multiple, so the last piece of the
    // copy is a short one.
    std::vector<Byte> data(300 * 1024 + 7);
    // The byte values i*31 vary from one offset to the next, so a chunk copied out of order or
    // twice would show in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<Byte>(i * 31);
    source.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
    TMemoryStream dest;
    // After the write, the source's position is at its end. Count 0 must still copy from offset 0.
    EXPECT_EQ(dest.CopyFrom(source, 0), static_cast<Int64>(data.size()));
    EXPECT_EQ(dest.Bytes(), data);
}

// ---- TMemoryStream and TStringStream ----

TEST(MemoryStream, LoadAndSaveThroughFiles) {
    TempDir dir;
    TMemoryStream s;
    s.WriteBuffer("hello", 5);
    s.SaveToFile(dir.File("m.bin"));
    EXPECT_EQ(readFile(dir.NativeFile("m.bin")), "hello");

    TMemoryStream t;
    t.WriteBuffer("old content", 11);
    // The 11 old bytes are replaced, not overwritten in place: the size becomes 5 and the position
    // returns to 0.
    t.LoadFromFile(dir.File("m.bin"));
    EXPECT_EQ(t.GetSize(), 5);
    EXPECT_EQ(t.GetPosition(), 0);
    EXPECT_EQ(std::memcmp(t.Memory(), "hello", 5), 0);
}

TEST(MemoryStream, FileSavesReplaceWholeFilesOnly) {
    // The memory stream and the string lists write files through the one
    // replace-by-rename routine: a write that fails half-way leaves the old file.
    TempDir dir;
    const std::string path = dir.NativeFile("f.txt");
    TMemoryStream stream;
    // 35 bytes, well over the 16-byte file size limit set below, so the save fails part-way.
    stream.WriteBuffer("new contents, longer than the limit", 35);
    TStringList lines;
    lines.Add(u"new contents, longer than the limit");
    struct Case {
        const char* name;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"TMemoryStream", [&] { stream.SaveToFile(dir.File("f.txt")); }},
        {"TStringList", [&] { lines.SaveToFile(dir.File("f.txt")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, "old contents");
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending
        // the process.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(c.save(), EFCreateError);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(readFile(path), "old contents");
        int files = 0;
        // Counts the entries of the directory. Only f.txt may remain, so the failed save removed
        // its temporary file.
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
        EXPECT_EQ(files, 1) << "no temporary file is left";
        c.save();
        // Only the first 12 bytes are compared, since the two kinds may end the file differently.
        EXPECT_EQ(readFile(path).substr(0, 12), "new contents");
    }
}

TEST(MemoryStream, ClearEmptiesAndRewinds) {
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

// TakeBytes reads all the asked bytes or none. It answers false and leaves the position where it
// was when too few are left.
TEST(MemoryStream, TakeBytesReadsWholeFieldsOnly) {
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    s.SetPosition(2);
    char buf[4] = {};
    EXPECT_TRUE(s.TakeBytes(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "cde");
    EXPECT_FALSE(s.TakeBytes(buf, 2)) << "one byte is left";
    EXPECT_EQ(s.GetPosition(), 5);
    // A position past the size (9 of 6) is allowed; a read from there gets nothing.
    s.SetPosition(9);
    EXPECT_FALSE(s.TakeBytes(buf, 1)) << "past the end";
    EXPECT_EQ(s.GetPosition(), 9);
}

// A shared-bytes stream reads its window of a block in place and leaves the
// block alone: no write, no resize.
TEST(SharedBytesStream, ReadsItsWindowInPlaceAndNeverWrites) {
    auto block = std::make_shared<const std::vector<Byte>>(std::vector<Byte>{'a', 'b', 'c', 'd', 'e', 'f'});
    // A window of the first 4 of the block's 6 bytes.
    TSharedBytesStream s(block, 4);
    EXPECT_EQ(s.GetSize(), 4);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd") << "the bytes past the window are not read";
    s.SetPosition(1);
    // From offset 1 the window holds 3 bytes, so a read of 4 raises and keeps the position.
    EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
    EXPECT_EQ(s.GetPosition(), 1);
    EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(s.SetSize(2), EStreamError);
    EXPECT_EQ(*block, (std::vector<Byte>{'a', 'b', 'c', 'd', 'e', 'f'}));
    // The window is clipped to the block's 6 bytes, and a null block gives an empty stream.
    EXPECT_EQ(TSharedBytesStream(block, 99).GetSize(), 6) << "a window past the block ends with it";
    EXPECT_EQ(TSharedBytesStream(nullptr, 4).GetSize(), 0);
}

// A window reads the bytes after the source's position, up to its size,
// through a small block: reads across blocks, one larger than a block, seeks
// back and forth, the end of the window before the end of the file.
TEST(StreamWindow, ReadsItsBytesThroughABlockWhereverItSeeks) {
    TempDir dir;
    TFileStream file(dir.File("w.bin"), fmCreate);
    // The file holds 20 bytes. The window starts at the file's position 2, so its offset 0 is '0',
    // and its 16 bytes end before "!!".
    file.WriteBuffer("..0123456789abcdef!!", 20);
    file.SetPosition(2);
    // 16 is the window's size and 4 the block size, so the case that reads 3 bytes at offset 3
    // crosses from the first block into the second.
    TStreamWindow w(file, 16, 4);
    EXPECT_EQ(w.GetSize(), 16);
    struct Case {
        const char* name;
        Int64 at;
        Int64 count;
        const char* expected;
    };
    // At 14, only "ef" is left of the 6 bytes asked. At 17, past the end, nothing is read.
    const Case cases[] = {
        {"within the first block", 1, 2, "12"},        {"across two blocks", 3, 3, "345"},
        {"larger than a block", 2, 11, "23456789abc"}, {"back to the start", 0, 1, "0"},
        {"stops at the window's end", 14, 6, "ef"},    {"past the end", 17, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.SetPosition(c.at);
        char buf[32] = {};
        const Int64 got = w.Read(buf, c.count);
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(got)), c.expected);
        // The position advances by the bytes actually read, not by the count asked.
        EXPECT_EQ(w.GetPosition(), c.at + got);
    }
    w.SetPosition(10);
    char buf[8] = {};
    // From 10 the window holds 6 bytes, so a read of 7 raises and keeps the position at 10.
    EXPECT_THROW(w.ReadBuffer(buf, 7), EReadError);
    EXPECT_EQ(w.GetPosition(), 10);
    EXPECT_THROW(w.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(w.SetSize(2), EStreamError);
    EXPECT_THROW(w.Seek(-1, soBeginning), EStreamError);
}

// Room set aside once takes writes up to it without moving the content.
TEST(MemoryStream, CapacityKeepsTheBlockInPlace) {
    TMemoryStream s;
    s.WriteBuffer("ab", 2);
    // 65536 bytes of room exceed the 10002 bytes that end up written, so no write has to move the
    // block.
    s.SetCapacity(1 << 16);
    const Byte* block = s.Memory();
    for (int i = 0; i < 1000; ++i) s.WriteBuffer("0123456789", 10);
    EXPECT_EQ(s.Memory(), block);
    EXPECT_EQ(s.GetSize(), 10002);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 12), "ab0123456789");
    // A capacity below the size (4 against 10002) neither shrinks the content nor raises.
    s.SetCapacity(4);
    EXPECT_EQ(s.GetSize(), 10002) << "never shrinks";
    EXPECT_THROW(s.SetCapacity(-1), EStreamError);
}

TEST(StringStream, ReadStringStopsAtTheEnd) {
    TStringStream s("abcdef");
    s.SetPosition(2);
    // ReadString returns at most the asked count, so at the end it is shorter ("f") or empty.
    EXPECT_EQ(s.ReadString(3), "cde");
    EXPECT_EQ(s.ReadString(10), "f");
    EXPECT_EQ(s.ReadString(10), "");
    s.SetPosition(20);
    EXPECT_EQ(s.ReadString(1), "");
    EXPECT_EQ(s.GetPosition(), 20);
    s.SetPosition(1);
    // Writes over bytes 1 and 2 in place: "abcdef" becomes "aXYdef" and the size stays 6.
    s.WriteString("XY");
    EXPECT_EQ(s.DataString(), "aXYdef");
}

// ---- TFileStream open modes ----

TEST(FileStream, CreateTruncatesAnExistingFile) {
    TempDir dir;
    writeFile(dir.NativeFile("f.txt"), "old content");
    {
        // fmCreate cuts the 11 old bytes, so the new stream starts at size 0.
        TFileStream f(dir.File("f.txt"), fmCreate);
        EXPECT_EQ(f.GetSize(), 0);
        f.WriteBuffer("new", 3);
        f.SetPosition(0);
        char buf[3];
        f.ReadBuffer(buf, 3);  // fmCreate opens for reading as well
    }
    // The inner block closed the stream, so the file holds only "new".
    EXPECT_EQ(readFile(dir.NativeFile("f.txt")), "new");
}

TEST(FileStream, OpenModes) {
    struct Case {
        const char* name;
        Word mode;
        bool canRead;
        bool canWrite;
    };
    const Case cases[] = {
        {"read", fmOpenRead, true, false},
        {"read, deny write", fmOpenRead | fmShareDenyWrite, true, false},
        {"write", fmOpenWrite, false, true},
        {"read and write", fmOpenReadWrite, true, true},
        {"read and write, exclusive", fmOpenReadWrite | fmShareExclusive, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.NativeFile("f.txt"), "abc");
        {
            TFileStream f(dir.File("f.txt"), c.mode);
            EXPECT_EQ(f.GetSize(), 3) << "opening keeps the content";
            char buf[3];
            if (c.canRead) {
                f.ReadBuffer(buf, 3);
                EXPECT_EQ(std::string(buf, 3), "abc");
            } else {
                // A read refused by a write-only mode raises and leaves the position at 0.
                EXPECT_THROW(f.ReadBuffer(buf, 3), EReadError);
                EXPECT_EQ(f.GetPosition(), 0);
            }
            f.SetPosition(1);
            if (c.canWrite) {
                f.WriteBuffer("Z", 1);
            } else {
                EXPECT_THROW(f.WriteBuffer("Z", 1), EWriteError);
                EXPECT_EQ(f.GetPosition(), 1);
            }
        }
        // The write at offset 1 turns "abc" into "aZc". Read-only modes must leave "abc".
        EXPECT_EQ(readFile(dir.NativeFile("f.txt")), c.canWrite ? "aZc" : "abc");
    }
}

TEST(FileStream, ErrorsNameTheFile) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string file;
        Word mode;
        bool createError;  // EFCreateError, else EFOpenError
    };
    // Opening a folder is expected to raise EFOpenError, like a missing file. Only fmCreate raises
    // EFCreateError.
    const Case cases[] = {
        {"open a missing file", dir.NativeFile("missing.txt"), fmOpenRead, false},
        {"open a folder", dir.Path(), fmOpenRead, false},
        {"create in a missing folder", dir.NativeFile("no/such/dir.txt"), fmCreate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is checked against this same UTF-16 name, quoted.
        WideString name = Utf8ToUtf16(c.file);
        try {
            TFileStream f(name, c.mode);
            ADD_FAILURE() << "no exception";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(c.createError);
            EXPECT_NE(e.Message().find(u"Cannot create file \"" + name + u"\""), WideString::npos);
        } catch (const EFOpenError& e) {
            EXPECT_FALSE(c.createError);
            EXPECT_NE(e.Message().find(u"Cannot open file \"" + name + u"\""), WideString::npos);
        }
    }
}

TEST(FileStream, FileNamesOutsideAscii) {
    TempDir dir;
    // A non-ASCII name placed in the temporary directory.
    WideString name = dir.File("") + u"表格.bin";
    {
        TFileStream f(name, fmCreate);
        f.WriteBuffer("x", 1);
        EXPECT_EQ(f.FileName(), name);
    }
    // readFile takes a native path, so the name is converted back to UTF-8.
    EXPECT_EQ(readFile(Utf16ToUtf8(name)), "x");
}
