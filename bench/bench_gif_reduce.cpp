// bench_gif_reduce: turns a 1920 x 1080 true-colour picture (ImageMagick's
// plasma:fractal with a fixed seed, saved as a 24-bit BMP) into a 256-colour
// GIF, with the package (load the BMP, convert it into a frame with
// rmQuantize, 8 bits, dmNearest, save) and with ImageMagick
// (`/usr/bin/convert src.bmp -colors 256 out.gif`, its defaults), alternating,
// five times each.  Both GIFs are read back with the package's reader and
// compared with the source.  The last two lines:
//   reduction psnr delta: D    (ours - ImageMagick's, dB)
//   reduction speed ratio: R   (ImageMagick's median time / ours)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "gif/GIFImage.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"

namespace {

constexpr const char* kConvert = "/usr/bin/convert";
constexpr int kRuns = 5;

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool run(const std::string& command) {
    int status = std::system(command.c_str());
    return status == 0;
}

void ours(const std::string& source, const std::string& target) {
    kiv::TBitmap bitmap;
    bitmap.LoadFromFile(kiv::Utf8ToUtf16(source));
    kiv::TGIFImage picture;
    picture.SetColorReduction(kiv::rmQuantize);
    picture.SetReductionBits(8);
    picture.SetDitherMode(kiv::dmNearest);
    auto frame = std::make_unique<kiv::TGIFSubImage>(&picture);
    frame->Assign(&bitmap);
    picture.Add(std::move(frame));
    picture.SaveToFile(kiv::Utf8ToUtf16(target));
}

// PSNR over the three channels of the GIF's first frame against the source.
double psnr(kiv::TBitmap& source, const std::string& gif) {
    kiv::TGIFImage picture;
    picture.LoadFromFile(kiv::Utf8ToUtf16(gif));
    kiv::TGIFSubImage& frame = *picture.Images().Items(0);
    kiv::TGIFColorMap& map = frame.ActiveColorMap();
    double sum = 0;
    const int w = source.GetWidth(), h = source.GetHeight();
    for (int y = 0; y < h; ++y) {
        const kiv::Byte* src = source.ScanLine(y);
        for (int x = 0; x < w; ++x, src += 3) {
            kiv::TGIFColor c{};
            const int fx = x - frame.Left(), fy = y - frame.Top();
            if (fx >= 0 && fy >= 0 && fx < frame.Width() && fy < frame.Height()) {
                int index = frame.Data()[static_cast<size_t>(fy) * frame.Width() + fx];
                if (index < map.Count()) c = map.Entry(index);
            }
            const double dr = c.Red - src[2], dg = c.Green - src[1], db = c.Blue - src[0];
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * w * h);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_gif_reduce_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string source = (dir / "src.bmp").string(), oursGif = (dir / "ours.gif").string(),
                      theirsGif = (dir / "im.gif").string();
    int status = 0;
    try {
        if (!run(std::string(kConvert) + " -seed 42 -size 1920x1080 plasma:fractal -type TrueColor BMP3:'" +
                 source + "'")) {
            std::fprintf(stderr, "bench_gif_reduce: %s could not make the source picture\n", kConvert);
            std::filesystem::remove_all(dir);
            return 1;
        }
        const std::string imCommand =
            std::string(kConvert) + " '" + source + "' -colors 256 '" + theirsGif + "'";
        std::vector<double> oursTimes, theirTimes;
        for (int i = 0; i < kRuns; ++i) {
            auto start = std::chrono::steady_clock::now();
            ours(source, oursGif);
            oursTimes.push_back(seconds(start));
            start = std::chrono::steady_clock::now();
            if (!run(imCommand)) throw std::runtime_error("ImageMagick failed");
            theirTimes.push_back(seconds(start));
        }
        kiv::TBitmap reference;
        reference.LoadFromFile(kiv::Utf8ToUtf16(source));
        reference.SetPixelFormat(kiv::pf24bit);
        const double oursPsnr = psnr(reference, oursGif), theirPsnr = psnr(reference, theirsGif);
        const double oursMedian = median(oursTimes), theirMedian = median(theirTimes);
        std::printf("picture: 1920 x 1080 plasma:fractal, 256 colours, %d runs each\n", kRuns);
        std::printf("ours: median %.3f s, psnr %.2f dB, %ju bytes\n", oursMedian, oursPsnr,
                    static_cast<uintmax_t>(std::filesystem::file_size(oursGif)));
        std::printf("imagemagick: median %.3f s, psnr %.2f dB, %ju bytes\n", theirMedian, theirPsnr,
                    static_cast<uintmax_t>(std::filesystem::file_size(theirsGif)));
        std::printf("reduction psnr delta: %.2f\n", oursPsnr - theirPsnr);
        std::printf("reduction speed ratio: %.2f\n", theirMedian / oursMedian);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_gif_reduce: %s\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(dir);
    return status;
}
