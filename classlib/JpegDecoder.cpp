#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <utility>

#include <jpeglib.h>

namespace vcl {
namespace {

// A picture this large is no launcher artwork; refusing it keeps a hostile
// header from asking for gigabytes.
constexpr long long kMaxPixels = 1LL << 26;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so libjpeg's pointer to it is ours too
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void FailDecoding(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg only warns about damaged or missing data and goes on with grey
// filler; for us that is a broken file. Trace messages stay silent.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) FailDecoding(cinfo);
}

// Owns the decompressor; libjpeg longjmps back into Run, so everything that
// must survive the jump lives here rather than in Run's frame.
class Decompressor {
public:
    Decompressor() {
        cinfo_.err = jpeg_std_error(&err_.base);
        err_.base.error_exit = FailDecoding;
        err_.base.emit_message = OnMessage;
        err_.message[0] = '\0';
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool Run(const unsigned char* data, unsigned long size, DecodedLayout layout, DecodedImage& image) {
        if (setjmp(err_.jump)) return false;
        jpeg_create_decompress(&cinfo_);
        jpeg_mem_src(&cinfo_, data, size);
        jpeg_read_header(&cinfo_, TRUE);
        if (static_cast<long long>(cinfo_.image_width) * cinfo_.image_height > kMaxPixels) {
            std::snprintf(err_.message, sizeof err_.message, "Picture too large (%ux%u)",
                          unsigned(cinfo_.image_width), unsigned(cinfo_.image_height));
            return false;
        }
        const bool bgrx = layout == DecodedLayout::Bgrx;
        cinfo_.out_color_space = bgrx ? JCS_EXT_BGRX : JCS_RGB;
        jpeg_start_decompress(&cinfo_);
        const int components = bgrx ? 4 : 3;
        if (cinfo_.output_components != components) {
            std::snprintf(err_.message, sizeof err_.message, "Unexpected %d components",
                          cinfo_.output_components);
            return false;
        }
        image.width = int(cinfo_.output_width);
        image.height = int(cinfo_.output_height);
        const std::size_t stride = std::size_t(image.width) * std::size_t(components);
        PixelBuffer& pixels = bgrx ? image.bgrx : image.rgb;
        pixels.resize(stride * std::size_t(image.height));
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW row = pixels.data() + stride * cinfo_.output_scanline;
            jpeg_read_scanlines(&cinfo_, &row, 1);
        }
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

    const char* Message() const { return err_.message; }

private:
    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
};

}  // namespace

bool DecodeJpeg(const unsigned char* data, std::size_t size, DecodedImage& out, std::string& error,
                DecodedLayout layout) {
    if (!data || size == 0) {
        error = "Empty JPEG data";
        return false;
    }
    if (size != static_cast<unsigned long>(size)) {  // libjpeg counts in unsigned long
        error = "JPEG data too large";
        return false;
    }
    DecodedImage image;
    Decompressor decompressor;
    if (!decompressor.Run(data, static_cast<unsigned long>(size), layout, image)) {
        error = decompressor.Message();
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace vcl
