// The chartcopy tool: a chart file copied byte for byte or painted at the
// chart's size; input that is not a chart, or is damaged, ends with status 1,
// one line on standard error and nothing written.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/KivChart.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

#ifdef KIV_CHARTCOPY

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, so a run
// that wrote nothing to standard error reads as "".
std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the input file is complete on disk
// before the tool starts.
void writeAll(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class ChartCopyTest : public WindowsTest {};

TEST_F(ChartCopyTest, CopiesPaintsAndRefuses) {
    TempDir dir;
    // The 240 by 150 size set here is what the painted case looks for in the PNG it gets back.
    TKivChart chart;
    chart.SetWidth(240);
    chart.SetHeight(150);
    chart.AddSeries(stVertBar)->Add(5, u"一");
    chart.AddSeries(stLine)->Add(3, u"二");
    TMemoryStream payload;
    chart.SaveToStream(&payload);
    // The saved payload is both the tool's input and, in the copy case, the exact output expected.
    const std::string good(reinterpret_cast<const char*>(payload.Memory()), payload.Bytes().size());
    // The extension of out picks what the tool is asked to do: .cht copies, .png paints and .bmp
    // must be refused.
    struct Case {
        const char* name;
        std::string input;
        const char* out;
        int status;
    };
    const Case cases[] = {
        {"a chart copied", good, "out.cht", 0},
        {"a chart painted", good, "out.png", 0},
        {"not a chart", "GIF89a", "out.png", 1},
        {"an empty file", "", "out.cht", 1},
        {"a damaged chart", good.substr(0, good.size() - 5), "out.cht", 1},
        {"an unknown output kind", good, "out.bmp", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.NativeFile("in.cht"), out = dir.NativeFile(c.out),
                          err = dir.NativeFile("err.txt");
        // Removing the output first means a file left by an earlier case (out.png from the painted
        // case, say) cannot pass the check that a failing run wrote nothing.
        std::filesystem::remove(out);
        writeAll(in, c.input);
        // Both paths are single-quoted for the shell, and standard error goes to a file so its
        // lines can be counted.
        const std::string command =
            std::string("'") + KIV_CHARTCOPY + "' '" + in + "' '" + out + "' 2>'" + err + "'";
        // On this platform system returns a wait status; WIFEXITED fails the case if the tool died
        // from a signal instead of exiting.
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string messages = readAll(err);
        if (c.status == 0) {
            EXPECT_EQ(messages, "");
            ASSERT_TRUE(std::filesystem::exists(out));
        } else {
            // A failure must leave exactly one newline, and rfind at position 0 checks that the
            // text begins with the tool's prefix.
            EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
            EXPECT_EQ(messages.rfind("chartcopy: ", 0), 0u) << messages;
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        if (std::string(c.out) == "out.cht") {
            EXPECT_EQ(readAll(out), good);
        } else {
            // Loading the output with cairo proves it is a readable PNG and gives its size, which
            // must match the chart's 240 by 150.
            cairo_surface_t* png = cairo_image_surface_create_from_png(out.c_str());
            ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
            EXPECT_EQ(cairo_image_surface_get_width(png), 240);
            EXPECT_EQ(cairo_image_surface_get_height(png), 150);
            cairo_surface_destroy(png);
        }
    }
}

#endif

}  // namespace
}  // namespace kiv::test
