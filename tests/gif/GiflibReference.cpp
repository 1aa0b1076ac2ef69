// giflib as an independent reference decoder and encoder for the tests,
// used through its public API only.
#include <gif_lib.h>

#include <cstring>

#include "tests/gif/GIFTestUtil.h"

namespace kiv::giftest {

namespace {

// Keeps the place in a byte vector that giflib reads from through UserData; Pos counts the bytes
// already handed out and never passes Data->size().
struct Reader {
    const Bytes* Data;
    size_t Pos = 0;
};

// Gives giflib at most the bytes that are left, so a cut file gets short reads instead of reads
// past the vector's end: with 10 bytes left and count 255 it copies 10 and returns 10.
int readFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(count), reader->Data->size() - reader->Pos);
    std::memcpy(buffer, reader->Data->data() + reader->Pos, n);
    reader->Pos += n;
    return static_cast<int>(n);
}

// Appends each block giflib writes to the vector in UserData and always reports the whole count as
// written.
int writeToMemory(GifFileType* gif, const GifByteType* buffer, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), buffer, buffer + count);
    return count;
}

// Lists rows in the order the file stores them; interlaced frames use four passes, so height 10
// gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
std::vector<int> rowsInFileOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    }
    return rows;
}

}  // namespace

// Skips extensions, decodes only the first image descriptor and then stops; width and height stay
// untouched when no image is met, and the result is empty if any row fails.
Bytes GiflibDecode(const Bytes& file, int& width, int& height) {
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif) return {};
    Bytes pixels;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            width = gif->Image.Width;
            height = gif->Image.Height;
            pixels.assign(static_cast<size_t>(width) * height, 0);
            bool ok = true;
            // Each decoded row goes to its displayed place, so interlaced and plain files give the
            // same layout.
            for (int y : rowsInFileOrder(height, gif->Image.Interlace)) {
                if (DGifGetLine(gif, pixels.data() + static_cast<size_t>(y) * width, width) != GIF_OK) {
                    ok = false;
                    break;
                }
            }
            if (!ok) pixels.clear();
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
            // Drains the extension's sub-blocks; giflib sets ext to null after the last one.
            while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            }
        }
    }
    // Reached on every path after a successful open, so the handle is closed even when decoding
    // broke off.
    DGifCloseFile(gif, &error);
    return pixels;
}

// Writes a grey map of 2^bpp entries, with bpp raised to at least 1; for bpp 2 the greys are 0,
// 85, 170 and 255.
Bytes GiflibEncode(const TestImage& image, bool interlaced) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToMemory, &error);
    if (!gif) return {};
    int bpp = std::max(image.BitsPerPixel, 1);
    std::vector<GifColorType> colors(static_cast<size_t>(1) << bpp);
    for (size_t i = 0; i < colors.size(); ++i) {
        auto g = static_cast<GifByteType>(i * 255 / (colors.size() - 1));
        colors[i] = GifColorType{g, g, g};
    }
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    // The image descriptor is written only if the screen descriptor succeeded, and ok stops the
    // row loop at the first failure.
    bool ok = EGifPutScreenDesc(gif, image.Width, image.Height, bpp, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.Width, image.Height, interlaced, nullptr) == GIF_OK;
    Bytes row(static_cast<size_t>(image.Width));
    for (int y : rowsInFileOrder(image.Height, interlaced)) {
        if (!ok) break;
        std::memcpy(row.data(), image.Pixels.data() + static_cast<size_t>(y) * image.Width, row.size());
        ok = EGifPutLine(gif, row.data(), image.Width) == GIF_OK;
    }
    EGifCloseFile(gif, &error);
    // The map is freed only after the file is closed; a failure anywhere yields an empty result.
    GifFreeMapObject(map);
    return ok ? out : Bytes{};
}

Bytes GiflibEncodeAnimation(int width, int height, const std::vector<GiflibFrame>& frames, int loops) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToMemory, &error);
    if (!gif) return {};
    // Asks giflib for a GIF89a header, which the extensions below need.
    EGifSetGifVersion(gif, true);
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK;
    if (ok && loops >= 0) {
        // Loop sub-block: id 1, then the count little-endian, so 300 loops gives 1, 44, 1.
        const GifByteType loop[3] = {1, static_cast<GifByteType>(loops),
                                     static_cast<GifByteType>(loops >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const GiflibFrame& f : frames) {
        if (!ok) break;
        // No disposal and no user input; f.Delay is the delay, and a negative Transparent means no
        // transparent colour.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, f.Delay,
                                 f.Transparent < 0 ? NO_TRANSPARENT_COLOR : f.Transparent};
        GifByteType control[4];
        EGifGCBToExtension(&gcb, control);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
             EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, false, nullptr) == GIF_OK;
        Bytes row(static_cast<size_t>(f.Width));
        for (int y = 0; ok && y < f.Height; ++y) {
            std::memcpy(row.data(), f.Pixels.data() + static_cast<size_t>(y) * f.Width, row.size());
            ok = EGifPutLine(gif, row.data(), f.Width) == GIF_OK;
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ok ? out : Bytes{};
}

// Returns -2 when giflib cannot open the file and -1 when none is found; looks only at extensions
// before the first other record and stops at the first loop count.
int GiflibLoopCount(const Bytes& file) {
    Reader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif) return -2;
    int loops = -1;
    GifRecordType type;
    while (loops < 0 && DGifGetRecordType(gif, &type) == GIF_OK && type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
        const bool netscape = code == APPLICATION_EXT_FUNC_CODE && ext && ext[0] == 11 &&
                              std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0;
        while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            // ext[0] is the sub-block length and ext[1] the id 1; the count is ext[2] plus ext[3]
            // times 256.
            if (netscape && ext && ext[0] >= 3 && ext[1] == 1) loops = ext[2] | (ext[3] << 8);
        }
    }
    DGifCloseFile(gif, &error);
    return loops;
}

}  // namespace kiv::giftest
