// Reading a printed PDF back the way a reader sees it: a page rendered to
// pixels by pdftoppm, its words placed by pdftotext.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"

namespace kiv::test {

inline std::string pdfToolOutput(const std::string& Command) {
    std::string out;
    FILE* pipe = popen(Command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// One page of a PDF rendered at Dpi (RGB), or the part of it in Crop (in
// the page's pixels at Dpi) when that is given.
struct TPdfRaster {
    int Width = 0;
    int Height = 0;
    int Left = 0;  // where the pixels start on the page
    int Top = 0;
    std::vector<unsigned char> Rgb;

    TPdfRaster(const std::string& File, double Dpi, int Page = 1, const TRect& Crop = {}) {
        const std::string base = File + ".page";
        std::string part;
        if (!Crop.IsEmpty()) {
            Left = Crop.Left;
            Top = Crop.Top;
            part = " -x " + std::to_string(Crop.Left) + " -y " + std::to_string(Crop.Top) + " -W " +
                   std::to_string(Crop.Right - Crop.Left) + " -H " + std::to_string(Crop.Bottom - Crop.Top);
        }
        pdfToolOutput("pdftoppm -r " + std::to_string(Dpi) + part + " -f " + std::to_string(Page) + " -l " +
                      std::to_string(Page) + " -singlefile '" + File + "' '" + base + "'");
        std::ifstream in(base + ".ppm", std::ios::binary);
        std::string magic;
        int max = 0;
        in >> magic >> Width >> Height >> max;
        in.get();
        if (magic != "P6" || Width <= 0 || Height <= 0) {
            Width = Height = 0;
        } else {
            Rgb.resize(static_cast<size_t>(Width) * Height * 3);
            in.read(reinterpret_cast<char*>(Rgb.data()), static_cast<std::streamsize>(Rgb.size()));
        }
        std::filesystem::remove(base + ".ppm");
    }
    // 0x00BBGGRR at a pixel of the page; white outside the page or the part.
    TColor At(int X, int Y) const {
        X -= Left;
        Y -= Top;
        if (X < 0 || Y < 0 || X >= Width || Y >= Height) return clWhite;
        const unsigned char* p = &Rgb[(static_cast<size_t>(Y) * Width + X) * 3];
        return static_cast<TColor>(p[0] | p[1] << 8 | p[2] << 16);
    }
    // Anything darker than light grey.
    bool Ink(int X, int Y) const {
        const TColor c = At(X, Y);
        return (c & 0xFF) < 160 && ((c >> 8) & 0xFF) < 160 && ((c >> 16) & 0xFF) < 160;
    }
    // The bounding box of ink in R.
    TRect InkBox(const TRect& R) const {
        TRect box{R.Right, R.Bottom, R.Left, R.Top};
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if (Ink(x, y)) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    }
    // The left edges of the runs of ink along row Y that are at most 3
    // pixels wide: the vertical lines crossing that row.
    std::vector<int> VerticalLines(int Y) const {
        std::vector<int> lines;
        for (int x = 0; x < Width;) {
            if (!Ink(x, Y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < Width && Ink(end, Y)) ++end;
            if (end - x <= 3) lines.push_back(x);
            x = end;
        }
        return lines;
    }
};

// A word of a PDF page as pdftotext places it, in pixels at 96 dpi.
struct TPdfWord {
    std::string Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline std::vector<TPdfWord> pdfWords(const std::string& File) {
    std::vector<TPdfWord> words;
    std::istringstream lines(pdfToolOutput("pdftotext -bbox '" + File + "' -"));
    std::string line;
    const auto number = [&line](const char* Name) {
        const size_t at = line.find(std::string(Name) + "=\"");
        return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + std::strlen(Name) + 2) * 96 / 72;
    };
    while (std::getline(lines, line)) {
        const size_t open = line.find("<word ");
        if (open == std::string::npos) continue;
        const size_t from = line.find('>', open) + 1, to = line.find("</word>");
        if (to == std::string::npos || to < from) continue;
        words.push_back(TPdfWord{line.substr(from, to - from), number("xMin"), number("yMin"), number("xMax"),
                                 number("yMax")});
    }
    return words;
}

}  // namespace kiv::test
