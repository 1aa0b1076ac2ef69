// TJPEGImage over libjpeg-turbo.  libjpeg reports fatal errors through a
// callback that must not return; ours longjmps back into the C-style
// routines below, which hold no C++ objects in the frames the jump crosses,
// and the caller turns the failure into an exception.
#include "platform/graphics/Jpeg.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kiv {

// ---- libjpeg glue (no C++ objects in these frames) ----

namespace {

// Real files have at most a few dozen scans.  Each scan of a progressive
// file walks the coefficients of the whole image, so a small file of
// thousands of (empty) scans would hold the decoder for minutes.
constexpr int kMaxJpegScans = 100;

// Manager must be the first member, so the cinfo->err pointer libjpeg hands back can be cast to
// the whole struct to reach Jump.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    // volatile because it is written after setjmp and read once longjmp has returned there.
    volatile bool TooManyScans;  // set between setjmp and longjmp
};

// libjpeg needs error_exit not to return; this jumps to the setjmp in decodeJpeg or encodeJpeg.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
    std::longjmp(error->Jump, 1);
}

// The decoder's progress monitor: refuses a file past the scan limit.
void jpegCountScans(j_common_ptr cinfo) {
    // Scan 101 is the first refused.
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
    auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
    error->TooManyScans = true;
    std::longjmp(error->Jump, 1);
}

// Warnings (corrupt but decodable data) are not printed.
void jpegOutputMessage(j_common_ptr) {}

// Inputs and results cross the longjmp boundary in this plain struct, which holds no C++ objects.
struct TDecodeJob {
    const unsigned char* Data = nullptr;
    unsigned long Size = 0;
    int Width = 0;
    int Height = 0;
    // LoadFromStream frees this after success, and decodeJpeg frees it on failure.
    unsigned char* Pixels = nullptr;  // malloc'd BGRX rows, Width * 4 bytes each
    bool Cmyk = false;
    // Bytes up to the end of the JPEG data. Anything after them is left in the stream.
    unsigned long Consumed = 0;
    // Stays 0 for failures this code detects itself.
    int Code = 0;
    char Message[JMSG_LENGTH_MAX] = {};
};

bool decodeJpeg(TDecodeJob* job) {
    jpeg_decompress_struct cinfo;
    TJpegError error;
    error.TooManyScans = false;
    cinfo.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = jpegErrorExit;
    error.Manager.output_message = jpegOutputMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegCountScans;
    // setjmp returns non-zero when an error longjmps back here.
    if (setjmp(error.Jump)) {
        if (error.TooManyScans) {
            job->Code = 0;
            std::snprintf(job->Message, sizeof job->Message, "the image has more than %d scans",
                          kMaxJpegScans);
        } else {
            job->Code = error.Manager.msg_code;
            // format_message builds text from the code and parameters stored in the manager.
            error.Manager.format_message(reinterpret_cast<j_common_ptr>(&cinfo), job->Message);
        }
        jpeg_destroy_decompress(&cinfo);
        std::free(job->Pixels);
        job->Pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, job->Data, job->Size);
    // TRUE makes a stream with no image an error.
    jpeg_read_header(&cinfo, TRUE);
    // The size limit is checked before any pixel buffer is allocated.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > MaxBitmapDimension ||
        cinfo.image_height > MaxBitmapDimension ||
        static_cast<long long>(cinfo.image_width) * cinfo.image_height > MaxBitmapPixels) {
        std::snprintf(job->Message, sizeof job->Message, "Image is too large (%u x %u)", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // CMYK and YCCK come out as CMYK and are converted in LoadFromStream. Everything else is asked
    // for as 4-byte BGRX.
    job->Cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = job->Cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    job->Width = static_cast<int>(cinfo.output_width);
    job->Height = static_cast<int>(cinfo.output_height);
    // Width * Height is below MaxBitmapPixels, so the byte count is bounded.
    job->Pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(job->Width) * job->Height * 4));
    if (!job->Pixels) {
        std::snprintf(job->Message, sizeof job->Message, "Out of memory");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = job->Pixels + static_cast<size_t>(cinfo.output_scanline) * job->Width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    // bytes_in_buffer counts the unread bytes left in the memory source. A 10000-byte input with
    // 200 bytes after the image gives Consumed 9800.
    job->Consumed = job->Size - static_cast<unsigned long>(cinfo.src->bytes_in_buffer);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct TEncodeJob {
    const unsigned char* Pixels = nullptr;  // BGRX rows
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    int Quality = 90;
    unsigned char* Out = nullptr;  // malloc'd by libjpeg
    unsigned long OutSize = 0;
    int Code = 0;
    char Message[JMSG_LENGTH_MAX] = {};
};

bool encodeJpeg(TEncodeJob* job) {
    jpeg_compress_struct cinfo;
    TJpegError error;
    cinfo.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = jpegErrorExit;
    error.Manager.output_message = jpegOutputMessage;
    if (setjmp(error.Jump)) {
        job->Code = error.Manager.msg_code;
        error.Manager.format_message(reinterpret_cast<j_common_ptr>(&cinfo), job->Message);
        jpeg_destroy_compress(&cinfo);
        // Frees any output buffer jpeg_mem_dest had already allocated.
        std::free(job->Out);
        job->Out = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates and grows job->Out; Compress frees it.
    jpeg_mem_dest(&cinfo, &job->Out, &job->OutSize);
    cinfo.image_width = static_cast<JDIMENSION>(job->Width);
    cinfo.image_height = static_cast<JDIMENSION>(job->Height);
    // With BGRX, the fourth byte of each pixel is ignored.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    // jpeg_set_defaults depends on in_color_space, so that field is set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->Quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(job->Pixels + static_cast<size_t>(cinfo.next_scanline) * job->Stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

[[noreturn]] void jpegFailure(int code, const char* message) {
    // Messages read "JPEG error #<code>: <text>".
    throw EInvalidGraphic(("JPEG error #" + std::to_string(code) + ": " + message).c_str());
}

}  // namespace

// ---- TJPEGImage ----

TJPEGImage::TJPEGImage() : FBitmap(std::make_unique<TBitmap>()) { FBitmap->SetPixelFormat(pf24bit); }

TJPEGImage::~TJPEGImage() = default;

// Drawing goes straight to the decoded bitmap.
void TJPEGImage::Draw(TCanvas& ACanvas, const TRect& Rect) { FBitmap->Draw(ACanvas, Rect); }

void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

// 0 becomes 1, and 150 becomes 100.
void TJPEGImage::SetCompressionQuality(int Value) { FQuality = std::clamp(Value, 1, 100); }

void TJPEGImage::Assign(const TPersistent* Source) {
    if (Source == this) return;
    if (!Source) {
        // An empty 24-bit bitmap and no bytes, so GetEmpty holds and saving throws.
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->SetPixelFormat(pf24bit);
        FData.clear();
    } else if (auto* jpeg = dynamic_cast<const TJPEGImage*>(Source)) {
        // Pixels, encoded bytes and quality are all copied, so saving the copy writes the same
        // bytes.
        FBitmap->Assign(jpeg->FBitmap.get());
        FData = jpeg->FData;
        FQuality = jpeg->FQuality;
    } else if (auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
        // The copy becomes 24-bit and opaque, since JPEG has no transparency. FData is cleared so
        // the next save encodes these pixels.
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(bitmap);
        copy->SetPixelFormat(pf24bit);
        copy->SetTransparent(false);
        FBitmap = std::move(copy);
        FData.clear();
    } else {
        TGraphic::Assign(Source);
        return;
    }
    Changed(this);
}

void TJPEGImage::AssignTo(TPersistent* Dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
        // A bitmap destination receives the decoded pixels.
        bitmap->Assign(FBitmap.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
    const Int64 start = Stream.GetPosition();
    const Int64 size = Stream.GetSize() - start;
    // The text matches jpegFailure's format, with code 0.
    if (size <= 0) throw EInvalidGraphic("JPEG error #0: the stream holds no data");
    std::vector<Byte> data(static_cast<size_t>(size));
    // Everything from start to the end of the stream is read, and decodeJpeg finds where the JPEG
    // ends.
    Stream.ReadBuffer(data.data(), size);

    TDecodeJob job;
    job.Data = data.data();
    job.Size = static_cast<unsigned long>(data.size());
    if (!decodeJpeg(&job)) {
        // On failure the stream is put back and the image keeps its old state.
        Stream.SetPosition(start);
        jpegFailure(job.Code, job.Message);
    }
    // The pixel buffer is freed on every exit path, including exceptions from the bitmap calls.
    std::unique_ptr<unsigned char, decltype(&std::free)> pixels(job.Pixels, &std::free);

    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(job.Width, job.Height);
    for (int y = 0; y < job.Height; ++y) {
        // Each source pixel is 4 bytes of BGRX; each destination pixel is 3 bytes.
        const unsigned char* src = pixels.get() + static_cast<size_t>(y) * job.Width * 4;
        Byte* dst = bitmap->ScanLine(y);
        for (int x = 0; x < job.Width; ++x, src += 4, dst += 3) {
            if (job.Cmyk) {
                // Adobe writes CMYK inverted: the samples are already 255 - ink.
                const int k = src[3];
                // With a C sample of 255 (no ink) and K 128, red is 255 * 128 / 255 = 128.
                dst[0] = static_cast<Byte>(src[2] * k / 255);
                dst[1] = static_cast<Byte>(src[1] * k / 255);
                dst[2] = static_cast<Byte>(src[0] * k / 255);
            } else {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
    }
    // FData keeps only the JPEG bytes, and the stream is left just after them.
    data.resize(job.Consumed);
    Stream.SetPosition(start + static_cast<Int64>(job.Consumed));
    FBitmap = std::move(bitmap);
    FData = std::move(data);
    Changed(this);
}

void TJPEGImage::Compress() {
    // Encoded bytes already present are reused, so a loaded image saves its original bytes and
    // ignores the quality setting.
    if (!FData.empty() || FBitmap->GetEmpty()) return;
    cairo_surface_t* surface = FBitmap->Surface();
    cairo_surface_flush(surface);
    TEncodeJob job;
    job.Pixels = cairo_image_surface_get_data(surface);
    job.Width = FBitmap->GetWidth();
    job.Height = FBitmap->GetHeight();
    job.Stride = cairo_image_surface_get_stride(surface);
    job.Quality = FQuality;
    // On failure FData stays empty.
    if (!encodeJpeg(&job)) jpegFailure(job.Code, job.Message);
    std::unique_ptr<unsigned char, decltype(&std::free)> out(job.Out, &std::free);
    FData.assign(out.get(), out.get() + job.OutSize);
}

void TJPEGImage::SaveToStream(TStream& Stream) {
    // An empty image has no JPEG form: writing nothing would pass for a saved file.
    if (GetEmpty()) throw EInvalidGraphicOperation("Cannot save an empty JPEG image");
    // Encodes only when no bytes are held yet.
    Compress();
    Stream.WriteBuffer(FData.data(), static_cast<Int64>(FData.size()));
}

}  // namespace kiv
