// Builds a 5,000 x 20 grid (texts, numbers, some fonts, frames and merges)
// and measures, side by side in one run, the median of three of:
//   SaveToFile against zlib level 9 compressing the same plain stream in
//   memory, and LoadFromFile against LoadFromStream of the plain stream from
//   memory.
// Prints the load speed, then, last, "load ratio: X" and "save ratio: Y".
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

double medianOfThree(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

void fill(TCustomKivGrid& grid) {
    constexpr int kRows = 5000;
    constexpr int kCols = 20;
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    grid.BeginUpdate();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            TCellInfo* cell = grid.Cells(row, col);
            if (col % 2 == 0)
                cell->SetText(u"Text " + IntToStr(row * kCols + col));
            else
                cell->SetText(IntToStr(row * 37 + col) + u".25");
            if ((row + col) % 50 == 0) cell->GetFont()->SetStyle(fsBold);
            if ((row * 7 + col) % 23 == 0) cell->SetLeftFrame(true);
        }
        if (row % 100 == 0 && row + 1 < kRows) grid.Cells(row, 0)->SetCols(3);
    }
    grid.EndUpdate();
}

}  // namespace

int main() {
    TKivGrid grid(nullptr);
    fill(grid);
    const std::string path = std::string(WideToAnsi(GetTempDir())) + "bench_stream.kld";
    const WideString file = AnsiToWide(path);

    TMemoryStream plain;
    grid.SaveToStream(&plain, false, true);
    const double plainMB = static_cast<double>(plain.GetSize()) / (1024.0 * 1024.0);

    const double saveFile = medianOfThree([&] { grid.SaveToFile(file, true); });
    const double zlibOnly = medianOfThree([&] {
        uLongf len = compressBound(static_cast<uLong>(plain.GetSize()));
        std::vector<Byte> out(len);
        compress2(out.data(), &len, plain.Memory(), static_cast<uLong>(plain.GetSize()), 9);
    });

    TKivGrid target(nullptr);
    const double loadFile = medianOfThree([&] { target.LoadFromFile(file); });
    const double loadStream = medianOfThree([&] {
        plain.SetPosition(0);
        target.LoadFromStream(&plain);
    });
    DeleteFile(file);

    std::printf("plain stream: %.2f MB\n", plainMB);
    std::printf("SaveToFile: %.3f s, zlib level 9 in memory: %.3f s\n", saveFile, zlibOnly);
    std::printf("LoadFromFile: %.3f s, LoadFromStream from memory: %.3f s\n", loadFile, loadStream);
    std::printf("load: %.2f MB/s\n", plainMB / loadFile);
    std::printf("load ratio: %.2f\n", loadFile / loadStream);
    std::printf("save ratio: %.2f\n", saveFile / zlibOnly);
    return 0;
}
