// File and path helpers, whole-file replacement, the temporary folder and GUIDs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "TempDir.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"

using namespace kiv;
using kiv::test::TempDir;

// ---- Path parts ----

TEST(FilePaths, Parts) {
    struct Case {
        const char16_t* name;
        const char16_t* ext;
        const char16_t* fileName;
        const char16_t* path;
        const char16_t* dir;
    };
    // The extension starts at the last dot of the name part only, so "/a.d/b" has none and
    // ".profile" is all extension. The path keeps the trailing delimiter, the directory drops it
    // except for the root "/", and empty input gives empty parts.
    const Case cases[] = {
        {u"/a/b.txt", u".txt", u"b.txt", u"/a/", u"/a"},
        {u"/a.d/b", u"", u"b", u"/a.d/", u"/a.d"},
        {u"b.tar.gz", u".gz", u"b.tar.gz", u"", u""},
        {u"/b", u"", u"b", u"/", u"/"},
        {u"/a/", u"", u"", u"/a/", u"/a"},
        {u".profile", u".profile", u".profile", u"", u""},
        {u"/表格/数据.kiv", u".kiv", u"数据.kiv", u"/表格/", u"/表格"},
        {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ExtractFileName(c.name), c.fileName);
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    }
}

TEST(FilePaths, ChangeFileExt) {
    struct Case {
        const char16_t* name;
        const char16_t* ext;
        const char16_t* expected;
    };
    // A dot in a folder name is no extension, so one is appended, and an empty extension strips
    // the old one.
    const Case cases[] = {
        {u"/a/b.txt", u".bak", u"/a/b.bak"},
        {u"/a/b", u".bak", u"/a/b.bak"},
        {u"/a.d/b", u".x", u"/a.d/b.x"},
        {u"/a/b.txt", u"", u"/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.expected) << Utf16ToUtf8(c.name);
}

TEST(FilePaths, TrailingDelimiter) {
    // An empty name gains a lone "/". Every trailing delimiter is removed, but a lone "/" stays so
    // the root remains a path.
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a//"), u"/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), u"/");
}

TEST(FilePaths, ExpandFileName) {
    struct Case {
        const char16_t* name;
        const char16_t* expected;
    };
    // ".", repeated delimiters and ".." are collapsed, ".." at the root stays at the root, and a
    // trailing delimiter is kept.
    const Case cases[] = {
        {u"/a/./b//c", u"/a/b/c"},
        {u"/a/b/../c", u"/a/c"},
        {u"/../a", u"/a"},
        {u"/a/b/", u"/a/b/"},
        {u"/", u"/"},
        {u"/a/..", u"/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandFileName(c.name), c.expected) << Utf16ToUtf8(c.name);

    // A relative name is resolved against the current directory.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(ExpandFileName(u"x/../y.txt"), IncludeTrailingPathDelimiter(Utf8ToUtf16(cwd)) + u"y.txt");
}

// ---- The file system ----

TEST(FileSystem, ExistsDeleteRename) {
    TempDir dir;
    // The same file is used as a WideString for the code under test and as a native path for the
    // standard streams.
    WideString file = dir.File("a.txt");
    EXPECT_FALSE(FileExists(file));
    std::ofstream(dir.NativeFile("a.txt")) << "x";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_TRUE(DirectoryExists(Utf8ToUtf16(dir.Path())));
    EXPECT_FALSE(FileExists(Utf8ToUtf16(dir.Path()))) << "a folder is no file";

    WideString moved = dir.File("b.txt");
    // RenameFile and DeleteFile report failure by returning false.
    EXPECT_TRUE(RenameFile(file, moved));
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(FileExists(moved));
    EXPECT_FALSE(RenameFile(file, moved)) << "nothing left to rename";

    EXPECT_TRUE(DeleteFile(moved));
    EXPECT_FALSE(DeleteFile(moved));
    EXPECT_FALSE(FileExists(u""));
}

namespace {

// Reads the whole file as binary bytes.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists the entry names in a folder, to show that no temporary file is left beside the target.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Passes a string_view to WriteFileAtomically as a pointer and a size.
void writeAtomically(const WideString& name, std::string_view bytes) {
    WriteFileAtomically(name, bytes.data(), bytes.size());
}

}  // namespace

TEST(WriteFileAtomically, ReplacesCreatesAndFollowsLinks) {
    TempDir dir;
    const std::string path = dir.NativeFile("f.txt");
    writeAtomically(dir.File("f.txt"), "first");
    EXPECT_EQ(readAll(path), "first");
    ::chmod(path.c_str(), 0640);
    writeAtomically(dir.File("f.txt"), "second, longer");
    EXPECT_EQ(readAll(path), "second, longer");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its permissions";
    writeAtomically(dir.File("f.txt"), "");
    EXPECT_EQ(readAll(path), "");

    // Through a link, the file it names is replaced and the link stays a link.
    ::symlink(path.c_str(), dir.NativeFile("link").c_str());
    writeAtomically(dir.File("link"), "via the link");
    EXPECT_EQ(readAll(path), "via the link");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.NativeFile("link")));
    EXPECT_EQ(namesIn(dir.Path()), (std::set<std::string>{"f.txt", "link"}));
}

TEST(WriteFileAtomically, AFailureLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.NativeFile("f.txt");
    struct Case {
        const char* name;
        std::function<void()> prepare, undo;
        WideString target;
        bool asRoot;  // whether the case also holds for the superuser
    };
    // The file-size limit is saved so that the first case can restore it.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    void (*oldHandler)(int) = SIG_DFL;
    const Case cases[] = {
        {"the write fails half-way, as on a full disk",
         [&] {
             // Going past the file-size limit raises SIGXFSZ, which by default ends the process;
             // ignoring it makes the write fail with an error.
             oldHandler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved;
             // Only 4 bytes may be written, so the new contents fail part-way.
             small.rlim_cur = 4;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, oldHandler);
         },
         dir.File("f.txt"), true},
        {"the file may not be written", [&] { ::chmod(path.c_str(), 0444); },
         [&] { ::chmod(path.c_str(), 0644); }, dir.File("f.txt"), false},
        {"the folder may not be written", [&] { ::chmod(dir.Path().c_str(), 0555); },
         [&] { ::chmod(dir.Path().c_str(), 0755); }, dir.File("f.txt"), false},
        {"the name is a folder", [] {}, [] {}, Utf8ToUtf16(dir.Path()), true},
        {"the folder does not exist", [] {}, [] {}, dir.File("no/such.txt"), true},
        {"no name", [] {}, [] {}, u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.asRoot && ::geteuid() == 0) continue;  // the superuser may write anything
        // Each case starts from the same old file.
        std::ofstream(path, std::ios::binary) << "old contents";
        c.prepare();
        EXPECT_THROW(writeAtomically(c.target, "new contents that do not fit"), EFCreateError);
        // Restores the limit or permissions before the checks, so the next case starts from normal
        // settings.
        c.undo();
        EXPECT_EQ(readAll(path), "old contents");
        EXPECT_EQ(namesIn(dir.Path()), std::set<std::string>{"f.txt"}) << "no temporary file is left";
    }
}

TEST(FileSystem, ForceDirectories) {
    TempDir dir;
    WideString deep = dir.File("a/b/c/");
    // Missing parents are created and an existing folder counts as success; a file in the path
    // fails, and so does an empty name.
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(dir.File("a/b/c")));
    EXPECT_TRUE(ForceDirectories(deep)) << "already there";
    std::ofstream(dir.NativeFile("file")) << "x";
    EXPECT_FALSE(ForceDirectories(dir.File("file/sub"))) << "a file stands in the way";
    EXPECT_FALSE(ForceDirectories(u""));
}

TEST(FileSystem, TempDirFollowsTmpdir) {
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because the pointer getenv returns may not survive later setenv or
    // unsetenv calls.
    std::string restore = saved ? saved : "";
    struct Case {
        const char* name;
        const char* tmpdir;  // nullptr: unset
        const char16_t* expected;
    };
    // A trailing delimiter is added only when missing, and an empty or unset TMPDIR falls back to
    // /tmp/.
    const Case cases[] = {
        {"set", "/var/tmp/x", u"/var/tmp/x/"},
        {"set with the delimiter", "/var/tmp/", u"/var/tmp/"},
        {"empty", "", u"/tmp/"},
        {"unset", nullptr, u"/tmp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tmpdir) {
            ::setenv("TMPDIR", c.tmpdir, 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        EXPECT_EQ(GetTempDir(), c.expected);
    }
    if (saved) {
        ::setenv("TMPDIR", restore.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

// ---- GUIDs ----

TEST(Guid, TextForm) {
    // The text is in braces, with D1 as eight hex digits, D2 and D3 as four each, and D4 split
    // into two bytes and six, all in upper case with leading zeros.
    TGUID g;
    g.D1 = 0x0123ABCD;
    g.D2 = 0x4E5F;
    g.D3 = 0x0A0B;
    const std::uint8_t d4[8] = {0x80, 0x01, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54};
    std::copy(std::begin(d4), std::end(d4), g.D4);
    EXPECT_EQ(GUIDToString(g), u"{0123ABCD-4E5F-0A0B-8001-FEDCBA987654}");
}

TEST(Guid, CreatesDistinctVersion4Guids) {
    std::set<WideString> seen;
    for (int i = 0; i < 200; ++i) {
        TGUID g;
        ASSERT_EQ(CreateGUID(g), 0);
        WideString text = GUIDToString(g);
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        ASSERT_EQ(text.size(), 38u);
        // Index 15 is the first digit of the third group, which holds the version. Index 20 is the
        // first digit of the fourth group, whose top bits give the variant, so it must be 8, 9, A
        // or B.
        EXPECT_EQ(text[15], u'4') << "version 4";
        EXPECT_NE(WideString(u"89AB").find(text[20]), WideString::npos) << "RFC 4122 variant";
        seen.insert(text);
    }
    // All 200 GUIDs must differ.
    EXPECT_EQ(seen.size(), 200u);
}
