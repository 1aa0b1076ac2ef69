// INI files on real files, and the registry kept in an INI file.  The
// registry file always points into a temporary folder here, never at the
// user's configuration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <csignal>
#include <fstream>
#include <functional>
#include <future>

#include "CoreTestUtil.h"
#include "ScalingTestUtil.h"
#include "TempDir.h"
#include "platform/core/Files.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"

using namespace kiv;
using kiv::test::readFile;
using kiv::test::writeFile;
using kiv::test::items;
using kiv::test::bestSeconds;
using kiv::test::TempDir;

namespace {

// Each test gets a fresh TempDir. file is the path as a WideString for the classes under test, and
// native is the same path as a std::string for the helpers that read and write raw bytes. Members
// initialise in declaration order, so dir must stay declared before the two paths built from it.
class IniFileTest : public ::testing::Test {
protected:
    TempDir dir;
    WideString file = dir.File("settings.ini");
    std::string native = dir.NativeFile("settings.ini");
};

}  // namespace

// ---- Reading ----

TEST_F(IniFileTest, ReadsWhatAHandWrittenFileSays) {
    // The text mixes CR LF and LF endings, blanks around names and values, a quoted value, a
    // comment, a line with no '=', and a section name with inner blanks, so the test shows what
    // reading normalises.
    writeFile(native,
              "; layout of the grid\r\n"
              "[Layout]\r\n"
              "  Col0 = 64 \r\n"
              "Col1=0x20\r\n"
              "Title=\"  padded  \"\r\n"
              "Broken line\r\n"
              "[ 表格 ]\n"
              "名称=数据\n"
              "Ratio=2.5\n"
              "Flag=1\n");
    TIniFile ini(file);
    struct Case {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* expected;
    };
    // Section and key lookups ignore case. Blanks around section names, keys and values are
    // trimmed unless the value is in double quotes, which are then stripped. A line without '=' is
    // skipped rather than read as a key.
    const Case cases[] = {
        {"trimmed", u"Layout", u"Col0", u"64"},
        {"any case", u"LAYOUT", u"col1", u"0x20"},
        {"quotes keep blanks", u"Layout", u"Title", u"  padded  "},
        {"UTF-8 names and values", u"表格", u"名称", u"数据"},
        {"missing key", u"Layout", u"Col9", u"default"},
        {"missing section", u"Nowhere", u"Col0", u"default"},
        {"a line without '=' is no key", u"Layout", u"Broken line", u"default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"default"), c.expected);
    }
    // ReadInteger accepts the 0x form (0x20 gives 32) and returns the default, rather than
    // raising, for text that is not a number. ReadFloat does likewise, and ReadBool reads 1 as
    // true.
    EXPECT_EQ(ini.ReadInteger(u"Layout", u"Col0", -1), 64);
    EXPECT_EQ(ini.ReadInteger(u"Layout", u"Col1", -1), 32);
    EXPECT_EQ(ini.ReadInteger(u"Layout", u"Title", -1), -1) << "not a number";
    EXPECT_DOUBLE_EQ(ini.ReadFloat(u"表格", u"Ratio", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(u"表格", u"名称", 7.0), 7.0);
    EXPECT_TRUE(ini.ReadBool(u"表格", u"Flag", false));
    EXPECT_TRUE(ini.ReadBool(u"表格", u"Missing", true));
}

TEST_F(IniFileTest, ListsSectionsKeysAndValues) {
    writeFile(native, "[A]\nx=1\ny=2\n[B]\n[a]\nz=3\n");
    TIniFile ini(file);
    // The list starts with a stale entry to show that each Read call clears the list before
    // filling it.
    TStringList list;
    list.Add(u"stale");
    // Sections compare case-blind, so [a] is a second copy of [A]. ReadSections lists the name
    // once, and reads through 'a' use the first copy. SectionExists is false for [B], which has no
    // keys, even though ReadSections lists it.
    ini.ReadSections(&list);
    EXPECT_EQ(items(list), (std::vector<WideString>{u"A", u"B"}));
    ini.ReadSection(u"a", &list);
    EXPECT_EQ(items(list), (std::vector<WideString>{u"x", u"y"})) << "the first of equal sections";
    ini.ReadSectionValues(u"A", &list);
    EXPECT_EQ(items(list), (std::vector<WideString>{u"x=1", u"y=2"}));
    EXPECT_TRUE(ini.SectionExists(u"a"));
    EXPECT_FALSE(ini.SectionExists(u"B")) << "a section without keys";
    EXPECT_TRUE(ini.ValueExists(u"A", u"Y"));
    EXPECT_FALSE(ini.ValueExists(u"A", u"z"));
}

// A missing file reads as empty: defaults come back, no sections are listed, and no file is
// created.
TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    TIniFile ini(dir.File("none.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"K", u"d"), u"d");
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(FileExists(dir.File("none.ini"))) << "reading creates nothing";
}

// ---- Writing ----

TEST_F(IniFileTest, WritesKeepCommentsAndOrder) {
    // A write saves the whole file. Comments and blank lines stay in place. An existing key,
    // matched case-blind, keeps its place and spelling (COL0 updates Col0). A new key goes after
    // the section's last key and before a trailing comment, and a new section goes at the end. A
    // value with edge blanks is written quoted, and true is stored as 1.
    writeFile(native, "# top comment\n[Layout]\nCol0=1\n; keep me\n\n[Other]\nk=v\n");
    TIniFile ini(file);
    ini.WriteInteger(u"layout", u"COL0", 80);  // existing key, any case
    ini.WriteInteger(u"Layout", u"Col1", 90);  // new key after the last one
    ini.WriteString(u"New", u"Name", u"  spaced ");
    ini.WriteBool(u"New", u"On", true);
    ini.WriteFloat(u"New", u"Scale", 1.25);
    EXPECT_EQ(readFile(native),
              "# top comment\n[Layout]\nCol0=80\nCol1=90\n; keep me\n\n[Other]\nk=v\n"
              "[New]\nName=\"  spaced \"\nOn=1\nScale=1.25\n");
    TIniFile again(file);
    EXPECT_EQ(again.ReadString(u"New", u"Name", u""), u"  spaced ");
    EXPECT_EQ(again.ReadInteger(u"Layout", u"Col1", 0), 90);
}

// Each value would otherwise be lost to trimming, quote stripping, splitting at '=' or comment
// detection, yet it must come back unchanged through a fresh object. Keys k0 to k7 are built by
// adding the index to '0'.
TEST_F(IniFileTest, ValuesSurviveTheRoundTrip) {
    const WideString values[] = {u"",           u"plain", u" lead",           u"trail ",
                                 u"\"quoted\"", u"a=b",   u"; not a comment", u"表格 数据"};
    TIniFile ini(file);
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteString(u"S", WideString{u'k', char16_t(u'0' + i)}, values[i]);
    TIniFile again(file);
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(again.ReadString(u"S", WideString{u'k', char16_t(u'0' + i)}, u"default"), values[i]);
    }
}

// Deleting also matches names case-blind. Removing a missing section or key is not an error and
// leaves the file byte for byte as it was.
TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    writeFile(native, "[A]\nx=1\ny=2\n[B]\nz=3\n");
    TIniFile ini(file);
    ini.DeleteKey(u"A", u"X");
    ini.EraseSection(u"b");
    EXPECT_EQ(readFile(native), "[A]\ny=2\n");
    ini.EraseSection(u"missing");
    ini.DeleteKey(u"A", u"missing");
    EXPECT_EQ(readFile(native), "[A]\ny=2\n");
}

// Each case names a section, key or value that could not be read back as the same text.
// WriteString must raise EIniFileException before anything reaches the disk; the key " " counts as
// empty once trimmed.
TEST_F(IniFileTest, NamesAndValuesTheFormatCannotHoldRaise) {
    TIniFile ini(file);
    struct Case {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    const Case cases[] = {
        {"empty section", u"", u"k", u"v"},
        {"bracket in section", u"a]b", u"k", u"v"},
        {"empty key", u"S", u" ", u"v"},
        {"'=' in key", u"S", u"a=b", u"v"},
        {"comment key", u"S", u";k", u"v"},
        {"line break in value", u"S", u"k", u"a\nb"},
        {"line break in key", u"S", u"a\rb", u"v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException);
    }
    EXPECT_FALSE(FileExists(file));
}

// Each write works on the file as it stands at that moment. Because of this, second's b survives
// first's later write of c, and a third object lists all three keys in order.
TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
    TIniFile first(file);
    TIniFile second(file);
    first.WriteString(u"S", u"a", u"1");
    EXPECT_EQ(second.ReadString(u"S", u"a", u""), u"1");
    second.WriteString(u"S", u"b", u"2");
    first.WriteString(u"S", u"c", u"3");  // must not lose b
    TIniFile third(file);
    TStringList keys;
    third.ReadSection(u"S", &keys);
    EXPECT_EQ(items(keys), (std::vector<WideString>{u"a", u"b", u"c"}));
}

// A 16-byte RLIMIT_FSIZE makes the save fail partway. Ignoring SIGXFSZ keeps the process alive, so
// the write returns an error instead. The old limit and handler are put back before any later file
// work.
TEST_F(IniFileTest, AFailedSaveLeavesTheOldFile) {
    writeFile(native, "[S]\nk=old\n");
    TIniFile ini(file);
    {
        // A file size limit makes the write fail half-way, as a full disk would.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
        try {
            ini.WriteString(u"S", u"k", u"a value far longer than the limit allows");
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), u"Unable to write to " + file);
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    // After the failure the file keeps its old bytes, the object's value is back to old, and the
    // folder again holds only settings.ini.
    EXPECT_EQ(readFile(native), "[S]\nk=old\n");
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"old") << "memory follows the file again";
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is gone";

    if (::geteuid() != 0) {  // the superuser may write anything
        ::chmod(native.c_str(), 0444);
        // With the file made read-only the write must raise and leave the content alone, even
        // though the folder itself stays writable.
        EXPECT_THROW(ini.WriteString(u"S", u"k", u"new"), EIniFileException);
        EXPECT_EQ(readFile(native), "[S]\nk=old\n");
        ::chmod(native.c_str(), 0644);
    }

    // A folder that does not exist: nothing is created.
    TIniFile lost(dir.File("no/such.ini"));
    // Writing below a folder that does not exist raises, and the missing folder is not created.
    EXPECT_THROW(lost.WriteString(u"S", u"k", u"v"), EIniFileException);
    EXPECT_FALSE(DirectoryExists(dir.File("no")));
}

// Five successive saves leave only the INI file itself in the folder.
TEST_F(IniFileTest, NoTemporaryFilesAreLeftBehind) {
    TIniFile ini(file);
    for (int i = 0; i < 5; ++i) ini.WriteInteger(u"S", u"k", i);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// The same one-character value, stored under a UTF-8 mark, under UTF-16 marks in both byte orders
// (one with CR LF and an odd last byte), and as GBK with no mark, must read as the same text each
// time.
TEST_F(IniFileTest, ReadsOtherEncodings) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=\xE8\xA1\xA8\r\n"},
        {"UTF-16LE mark", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x68\x88", 16)},
        {"UTF-16BE mark", std::string("\xFE\xFF\0[\0S\0]\0\n\0k\0=\x88\x68", 16)},
        {"UTF-16LE mark, CR LF, odd last byte", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x68\x88\n", 19)},
        {"GBK", "[S]\r\nk=\xB1\xED\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(native, c.bytes);
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"表");
    }
}

// Each step edits one long-lived object, then checks the whole file and the answers of both that
// object and a fresh one, so the object's view cannot drift from the file. found and expected pair
// up by index, with '-' meaning the key must be missing. A write changes only the first of
// duplicate keys, while a delete or erase removes every case-blind duplicate.
TEST_F(IniFileTest, EditsKeepSectionsAndKeysFindable) {
    writeFile(native, "[A]\nx=1\nX=2\n; end of A\n[B]\ny=1\n[a]\nz=3\n");
    TIniFile ini(file);
    struct Step {
        const char* name;
        std::function<void()> edit;
        std::string file;
        std::vector<std::pair<const char16_t*, const char16_t*>> found;  // section, key: read "1"...
        std::vector<const char16_t*> expected;
    };
    const Step steps[] = {
        {"the first of equal keys is changed",
         [&] { ini.WriteString(u"a", u"x", u"9"); },
         "[A]\nx=9\nX=2\n; end of A\n[B]\ny=1\n[a]\nz=3\n",
         {{u"A", u"X"}, {u"a", u"z"}},
         {u"9", u"-"}},
        {"a key removed goes with its duplicates",
         [&] { ini.DeleteKey(u"A", u"X"); },
         "[A]\n; end of A\n[B]\ny=1\n[a]\nz=3\n",
         {{u"A", u"x"}, {u"B", u"y"}},
         {u"-", u"1"}},
        {"a new key goes before the closing comment",
         [&] { ini.WriteString(u"A", u"w", u"4"); },
         "[A]\nw=4\n; end of A\n[B]\ny=1\n[a]\nz=3\n",
         {{u"A", u"W"}, {u"B", u"y"}},
         {u"4", u"1"}},
        {"an erased section and its later twin both go",
         [&] { ini.EraseSection(u"A"); },
         "[B]\ny=1\n",
         {{u"A", u"w"}, {u"B", u"Y"}},
         {u"-", u"1"}},
        {"a section added after an erase",
         [&] { ini.WriteString(u"C", u"k", u"5"); },
         "[B]\ny=1\n[C]\nk=5\n",
         {{u"C", u"K"}, {u"b", u"y"}},
         {u"5", u"1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        EXPECT_EQ(readFile(native), step.file);
        TIniFile fresh(file);  // what the file says, read anew, and what the edited object says agree
        for (size_t i = 0; i < step.found.size(); ++i) {
            const auto [section, key] = step.found[i];
            EXPECT_EQ(ini.ReadString(section, key, u"-"), step.expected[i]) << "edited object";
            EXPECT_EQ(fresh.ReadString(section, key, u"-"), step.expected[i]) << "file read anew";
        }
    }
}

// A FIFO, a device and a folder are not regular files, and each must fail with "Unable to read".
// The read runs on another thread with a 10 s limit, so a blocked open shows as a failure. Opening
// the FIFO non-blocking for writing then releases the blocked reader, so get() returns and the
// test can finish.
TEST_F(IniFileTest, OnlyRegularFilesAreReadOrWritten) {
    // A FIFO in the file's place: opening it to read would wait for a writer for ever.
    const std::string fifo = dir.NativeFile("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* name;
        WideString file;
    };
    const Case cases[] = {
        {"a FIFO", dir.File("fifo.ini")},
        {"a device", u"/dev/zero"},
        {"a folder", Utf8ToUtf16(dir.Path())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = std::async(std::launch::async, [&] {
            TIniFile ini(c.file);
            try {
                ini.ReadString(u"S", u"k", u"d");
            } catch (const EIniFileException& e) {
                return e.Message();
            }
            return WideString(u"(nothing raised)");
        });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read blocks";
            int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the blocked read go on
            if (writer >= 0) ::close(writer);
        }
        EXPECT_EQ(read.get(), u"Unable to read " + c.file);
    }
    // Writing to the FIFO's path must raise as well, and must leave the FIFO in place rather than
    // putting a regular file there.
    TIniFile ini(dir.File("fifo.ini"));
    EXPECT_THROW(ini.WriteString(u"S", u"k", u"v"), EIniFileException);
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is not replaced";
}

TEST_F(IniFileTest, ReadingEverySectionIsLinear) {
    // Every lookup once walked the sections before it: 10,000 sections took
    // 1.6 s to read, 40,000 took 21 s.  Four times the sections must cost
    // well under the sixteen times a quadratic read would.
    const auto readAll = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "[Section" + std::to_string(i) + "]\nkey=" + std::to_string(i) + "\n";
        writeFile(native, text);
        // The timed body covers construction, listing, and one value list and one case-blind
        // lookup per section. The sum 0+1+...+(count-1) = count(count-1)/2 shows that each
        // section's own value was found; for 2,500 sections it is 3,123,750.
        return bestSeconds([&] {
            TIniFile ini(file);
            TStringList sections, values;
            ini.ReadSections(&sections);
            ASSERT_EQ(sections.GetCount(), count);
            Int64 sum = 0;
            for (int i = 0; i < sections.GetCount(); ++i) {
                ini.ReadSectionValues(sections.Get(i), &values);
                ASSERT_EQ(values.GetCount(), 1);
                sum += ini.ReadInteger(sections.Get(i), u"KEY", 0);
            }
            EXPECT_EQ(sum, Int64{count} * (count - 1) / 2);
        });
    };
    const double small = readAll(2500);
    const double large = readAll(10000);
    // A linear read costs about 4 times as much for four times the sections, and a quadratic one
    // 16 times. The limit of 8 times plus 50 ms lies between them and leaves room for noise on
    // short runs.
    EXPECT_LT(large, 8 * small + 0.05) << small << " s for 2,500 sections, " << large << " s for 10,000";
}

// ---- The registry ----

namespace {

// SetUp points the registry at a file inside the test's temporary folder, so no test touches the
// user's configuration. TearDown drops the override with an empty name, so the next test starts
// from the default rule.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryFile(dir.File("config/kivlib/registry.ini")); }
    void TearDown() override { SetRegistryFile(u""); }
    TempDir dir;
};

}  // namespace

// An empty name drops the override, so the path is derived from XDG_CONFIG_HOME when that value is
// absolute; otherwise a path ending in /.config/kivlib/registry.ini is used. The variable is
// restored afterwards because every later test shares the process environment.
TEST(RegistryFile, DefaultFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string restore = saved ? saved : "";
    SetRegistryFile(u"");
    ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(GetRegistryFile(), u"/x/conf/kivlib/registry.ini");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_TRUE(GetRegistryFile().ends_with(u"/.config/kivlib/registry.ini"))
        << "a relative value is ignored";
    SetRegistryFile(u"/elsewhere/r.ini");
    EXPECT_EQ(GetRegistryFile(), u"/elsewhere/r.ini");
    SetRegistryFile(u"");
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

// A new TRegistry starts at HKEY_CURRENT_USER. OpenKey with false fails on a missing key, while
// with true it creates the key. Value names match case-blind, and the empty name is the key's
// default value. A missing value gives empty text from ReadString but raises from ReadInteger.
TEST_F(RegistryTest, KeysAndTypedValues) {
    TRegistry reg;
    EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.OpenKey(u"Software\\Kiv", false));
    EXPECT_TRUE(reg.OpenKey(u"Software\\Kiv", true));
    EXPECT_TRUE(DirectoryExists(dir.File("config/kivlib"))) << "the folder is made on the first write";
    reg.WriteString(u"Caption", u"表格");
    reg.WriteInteger(u"Width", -12);
    reg.WriteBool(u"Visible", true);
    reg.WriteString(u"", u"default value");
    EXPECT_EQ(reg.ReadString(u"caption"), u"表格");
    EXPECT_EQ(reg.ReadInteger(u"WIDTH"), -12);
    EXPECT_TRUE(reg.ReadBool(u"Visible"));
    EXPECT_EQ(reg.ReadString(u""), u"default value");
    EXPECT_EQ(reg.GetDataType(u"Width"), rdInteger);
    EXPECT_EQ(reg.GetDataType(u"Caption"), rdString);
    EXPECT_EQ(reg.ReadString(u"Missing"), u"");

    struct Case {
        const char* name;
        const char16_t* value;
        const char16_t* message;
    };
    const Case cases[] = {
        {"missing", u"Missing", u"Failed to get data for 'Missing'"},
        {"text read as integer", u"Caption", u"Invalid data type for 'Caption'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            reg.ReadInteger(c.value);
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Reading an integer as text raises too, so the type check works in both directions.
    EXPECT_THROW(reg.ReadString(u"Width"), ERegistryException);

    // A relative key opens below the current one, a leading '\' from the root.
    EXPECT_TRUE(reg.OpenKey(u"Grid", true));
    EXPECT_EQ(reg.GetCurrentPath(), u"Software\\Kiv\\Grid");
    EXPECT_TRUE(reg.OpenKey(u"\\Software", false));
    EXPECT_EQ(reg.GetCurrentPath(), u"Software");
    TStringList names;
    reg.GetKeyNames(&names);
    EXPECT_EQ(items(names), std::vector<WideString>{u"Kiv"});
    reg.OpenKey(u"Kiv", false);
    reg.GetValueNames(&names);
    // Value names keep the order in which they were written, with the empty default name last.
    EXPECT_EQ(items(names), (std::vector<WideString>{u"Caption", u"Width", u"Visible", u""}));
    EXPECT_TRUE(reg.DeleteValue(u"Visible"));
    EXPECT_FALSE(reg.ValueExists(u"Visible"));

    TRegistry other;  // another object sees the same store
    EXPECT_TRUE(other.KeyExists(u"\\software\\KIV\\grid"));
    other.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(other.KeyExists(u"Software\\Kiv")) << "roots are apart";
    // Only known root constants are accepted, so 42 raises.
    EXPECT_THROW(other.SetRootKey(42), ERegistryException);
}

// DeleteKey removes a key with everything below it but leaves B2, whose name merely starts the
// same. It returns false once the key is gone.
TEST_F(RegistryTest, DeleteKeyTakesItsSubkeys) {
    TRegistry reg;
    reg.OpenKey(u"A\\B\\C", true);
    reg.WriteInteger(u"v", 1);
    reg.CloseKey();
    reg.OpenKey(u"A\\B2", true);
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(u"A\\B"));
    EXPECT_TRUE(reg.DeleteKey(u"A\\B"));
    EXPECT_FALSE(reg.KeyExists(u"A\\B\\C"));
    EXPECT_TRUE(reg.KeyExists(u"A\\B2"));
    EXPECT_FALSE(reg.DeleteKey(u"A\\B"));
}

TEST_F(RegistryTest, ListingManySubkeysIsLinear) {
    // 4,000 subkeys took 2.3 s when each name was looked for among those
    // already listed; four times the subkeys must cost well under sixteen
    // times as much.
    const auto listAll = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            // Each key appears twice, once as K<i> and once lower-cased as the parent of a Child
            // section. The listing must merge the two case-blind, keep the first spelling and keep
            // file order, so exactly count names come back.
            text += "[HKEY_CURRENT_USER\\Software\\Many\\K" + std::to_string(i) + "]\nv=dword:1\n";
            text +=
                "[HKEY_CURRENT_USER\\Software\\Many\\k" + std::to_string(i) + "\\Child]\n";  // the same key
        }
        // The folder must exist before writeFile can create the registry file inside it.
        ForceDirectories(dir.File("config/kivlib"));
        writeFile(dir.NativeFile("config/kivlib/registry.ini"), text);
        return bestSeconds([&] {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(u"Software\\Many", false));
            TStringList names;
            reg.GetKeyNames(&names);
            ASSERT_EQ(names.GetCount(), count) << "each subkey once, whatever its case";
            EXPECT_EQ(names.Get(0), u"K0");
            EXPECT_EQ(names.Get(count - 1), WideString(u"K").append(IntToStr(count - 1))) << "in file order";
        });
    };
    const double small = listAll(1000);
    const double large = listAll(4000);
    EXPECT_LT(large, 8 * small + 0.05) << small << " s for 1,000 subkeys, " << large << " s for 4,000";
}

// TRegistryIniFile maps sections to subkeys of the given key and INI keys to values. The object in
// the braces writes and is destroyed, and a second object then reads what was stored. WriteInteger
// onto an existing text value keeps it text, and reads convert between text and integer either
// way.
TEST_F(RegistryTest, RegistryIniFileServesALayout) {
    {
        TRegistryIniFile ini(u"Software\\Kiv\\Layouts");
        ini.EraseSection(u"Grid1");
        for (int c = 0; c < 3; ++c) ini.WriteInteger(u"Grid1", u"Col" + IntToStr(c), 60 + c);
        ini.WriteString(u"Grid1", u"Title", u"42");
        ini.WriteInteger(u"Grid1", u"Title", 43);  // stays text
        ini.WriteString(u"Grid2", u"x", u"y");
    }
    TRegistryIniFile ini(u"Software\\Kiv\\Layouts");
    EXPECT_EQ(ini.ReadInteger(u"Grid1", u"Col2", 0), 62);
    EXPECT_EQ(ini.ReadInteger(u"Grid1", u"Col3", -1), -1);
    EXPECT_EQ(ini.ReadString(u"Grid1", u"Col0", u""), u"60") << "an integer read as text";
    EXPECT_EQ(ini.ReadInteger(u"Grid1", u"Title", 0), 43) << "a text read as integer";
    // Grid1 is a subkey rather than a value of the file's key, so its data type is rdUnknown.
    EXPECT_EQ(ini.GetRegIniFile().GetDataType(u"Grid1"), rdUnknown);
    EXPECT_TRUE(ini.ValueExists(u"grid1", u"COL1"));
    EXPECT_FALSE(ini.ValueExists(u"Grid9", u"Col1"));
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(items(list), (std::vector<WideString>{u"Grid1", u"Grid2"}));
    ini.ReadSection(u"Grid1", &list);
    EXPECT_EQ(items(list), (std::vector<WideString>{u"Col0", u"Col1", u"Col2", u"Title"}));
    ini.ReadSectionValues(u"Grid2", &list);
    EXPECT_EQ(items(list), std::vector<WideString>{u"x=y"});
    ini.DeleteKey(u"Grid1", u"Title");
    ini.EraseSection(u"Grid2");
    ini.ReadSections(&list);
    EXPECT_EQ(items(list), std::vector<WideString>{u"Grid1"});
    EXPECT_EQ(ini.GetRegIniFile().GetCurrentPath(), u"Software\\Kiv\\Layouts") << "back on the file's key";
}
