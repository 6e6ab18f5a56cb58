/*
 * Turns a PngPicture into PNG bytes with libpng, and builds raw PNG pieces by hand for files that
 * no encoder would write. encodePng checks the picture, flattens the samples into row bytes, and
 * sets up row pointers and a libpng palette. It then passes them through an Encoding to
 * encodeRows. encodeRows drives libpng, whose write callback appends to the output vector. A
 * libpng error longjmps back into encodeRows, and its message is rethrown as std::runtime_error.
 * pngSignature, ihdrData and appendChunk skip libpng and compute each chunk's CRC with zlib.
 */
#include "tools/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace tools {
namespace {

// A palette picture has one sample per pixel, its index, so it counts as one channel. The trailing
// 0 covers values outside the enum.
int channelCount(PngColour colour) {
    switch (colour) {
        case PngColour::grey: return 1;
        case PngColour::greyAlpha: return 2;
        case PngColour::rgb: return 3;
        case PngColour::rgba: return 4;
        case PngColour::palette: return 1;
    }
    return 0;
}

int colourType(PngColour colour) {
    switch (colour) {
        case PngColour::grey: return PNG_COLOR_TYPE_GRAY;
        case PngColour::greyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
        case PngColour::rgb: return PNG_COLOR_TYPE_RGB;
        case PngColour::rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
        case PngColour::palette: return PNG_COLOR_TYPE_PALETTE;
    }
    return 0;
}

// Follows the PNG depth rules: for example, greyAlpha at depth 4 or rgb at depth 2 is rejected.
bool depthAllowed(PngColour colour, int depth) {
    switch (colour) {
        case PngColour::palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case PngColour::grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        default: return depth == 8 || depth == 16;
    }
}

void check(bool condition, const char* what) {
    if (!condition) throw std::invalid_argument(std::string("PNG picture: ") + what);
}

void validate(const PngPicture& picture) {
    check(picture.width > 0 && picture.height > 0, "width and height must be positive");
    check(depthAllowed(picture.colour, picture.bitDepth), "bit depth not allowed for this colour type");
    // Computed in size_t so large sizes do not overflow int: a 3 by 2 rgb picture needs 18
    // samples.
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height) *
                              std::size_t(channelCount(picture.colour));
    check(picture.samples.size() == count, "samples must be width * height * channels");
    // At depth 16 the bound is 65536, so every uint16 passes; at depth 1 only 0 and 1 pass.
    for (std::uint16_t sample : picture.samples) check(sample < (1u << picture.bitDepth), "sample above bit depth");
    const bool isPalette = picture.colour == PngColour::palette;
    check(!isPalette || (!picture.palette.empty() && picture.palette.size() <= 256), "palette needs 1 to 256 entries");
    check(isPalette || picture.palette.empty(), "only palette pictures have a palette");
    // Non-palette pictures have an empty palette after the previous check, so this also forces
    // their paletteAlpha to be empty.
    check(picture.paletteAlpha.size() <= picture.palette.size(), "more palette alphas than entries");
    const bool keyed = picture.colour == PngColour::grey || picture.colour == PngColour::rgb;
    // Only grey and rgb take a key, with exactly as many values as channels: 1 or 3.
    check(picture.transparentKey.empty() || (keyed && picture.transparentKey.size() == std::size_t(channelCount(picture.colour))),
          "a transparent key is one grey value or three rgb values");
}

// Rows as libpng takes them: 16-bit samples most significant byte first;
// below 8 bits one sample a byte, which png_set_packing packs.
std::vector<std::uint8_t> rowBytes(const PngPicture& picture) {
    // At depth 16 the sample 0x1234 becomes bytes 0x12, 0x34; at depth 4 the sample 0xA stays one
    // byte, 0x0A.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(picture.samples.size() * (picture.bitDepth == 16 ? 2 : 1));
    for (std::uint16_t sample : picture.samples) {
        if (picture.bitDepth == 16) bytes.push_back(std::uint8_t(sample >> 8));
        bytes.push_back(std::uint8_t(sample & 0xff));
    }
    return bytes;
}

// Everything encodeRows needs, held so that libpng's longjmp on error skips
// no destructor.
struct Encoding {
    // palette and rows point into vectors owned by encodePng, which must outlive encodeRows; error
    // holds onError's message.
    const PngPicture* picture;
    png_colorp palette;
    png_bytepp rows;
    std::vector<std::uint8_t>* out;
    char error[200];
};

// Copies the message, truncated to 199 characters, and jumps back to the setjmp in encodeRows,
// which never returns normally here.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(encoding->error, sizeof encoding->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so only errors stop encoding.
void onWarning(png_structp, png_const_charp) {}

// libpng calls this for each block it emits, so out grows chunk by chunk in file order.
void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    encoding->out->insert(encoding->out->end(), data, data + length);
}

void onFlush(png_structp) {}

// Plain C only between setjmp and its longjmp.
bool encodeRows(Encoding& encoding) {
    const PngPicture& picture = *encoding.picture;
    // Passing the Encoding as the error pointer lets onError find the error buffer.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, onError, onWarning);
    if (png == nullptr) {
        std::snprintf(encoding.error, sizeof encoding.error, "cannot create the libpng writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when onError jumps back; this branch then frees libpng's structures
    // and reports failure, keeping onError's message.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        if (info == nullptr) std::snprintf(encoding.error, sizeof encoding.error, "cannot create the libpng info");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Set before any output, so every byte lands in the vector and not in a FILE.
    png_set_write_fn(png, &encoding, onWrite, onFlush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth,
                 colourType(picture.colour), picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.colour == PngColour::palette) {
        // validate has already kept the size between 1 and 256.
        png_set_PLTE(png, info, encoding.palette, int(picture.palette.size()));
        if (!picture.paletteAlpha.empty()) {
            // Entries past paletteAlpha's length stay opaque.
            png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
        }
    }
    if (!picture.transparentKey.empty()) {
        // Zero-initialised, so the fields this colour type does not use stay 0.
        png_color_16 key{};
        if (picture.colour == PngColour::grey) {
            key.gray = picture.transparentKey[0];
        } else {
            key.red = picture.transparentKey[0];
            key.green = picture.transparentKey[1];
            key.blue = picture.transparentKey[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Each row holds one sample per byte; packing squeezes them into bitDepth bits each.
    if (picture.bitDepth < 8) png_set_packing(png);
    // Lets png_write_image take full rows and emit the seven Adam7 passes itself.
    if (picture.interlaced) png_set_interlace_handling(png);
    png_write_image(png, encoding.rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// crc32(0, nullptr, 0) yields zlib's initial CRC, which is then updated over the bytes.
std::uint32_t crcOf(const std::uint8_t* data, std::size_t size) {
    return std::uint32_t(crc32(crc32(0, nullptr, 0), data, uInt(size)));
}

void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    // 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(value >> shift));
}

}  // namespace

// Bytes widen to uint16 samples without a size check; encodePng's validate compares the count with
// width * height * 4.
PngPicture rgbaPicture(int width, int height, const std::vector<std::uint8_t>& rgba) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colour = PngColour::rgba;
    picture.samples.assign(rgba.begin(), rgba.end());
    return picture;
}

std::vector<std::uint8_t> encodePng(const PngPicture& picture) {
    validate(picture);
    std::vector<std::uint8_t> bytes = rowBytes(picture);
    // Every row has the same length: a 3-wide rgb picture at depth 16 gives 18 bytes per row.
    const std::size_t stride = bytes.size() / std::size_t(picture.height);
    std::vector<png_bytep> rows;
    // The pointers point into bytes, which must not be resized until encoding ends.
    for (int y = 0; y < picture.height; ++y) rows.push_back(bytes.data() + std::size_t(y) * stride);
    std::vector<png_color> palette;
    for (const PaletteEntry& entry : picture.palette) palette.push_back(png_color{entry.r, entry.g, entry.b});

    std::vector<std::uint8_t> out;
    // Encoding holds raw pointers to this function's locals, which stay alive across encodeRows.
    Encoding encoding{&picture, palette.data(), rows.data(), &out, {}};
    if (!encodeRows(encoding)) throw std::runtime_error(std::string("libpng: ") + encoding.error);
    return out;
}

void writePngFile(const std::string& path, const PngPicture& picture) {
    const std::vector<std::uint8_t> bytes = encodePng(picture);
    // trunc discards any earlier content of the file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    // Checked after close, so a failure to open, write or flush is caught.
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> pngSignature() {
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
}

// Writes the 13-byte IHDR body with no validation, so crafted values such as huge sizes or bad
// depths go through as given.
std::vector<std::uint8_t> ihdrData(std::uint32_t width, std::uint32_t height, PngColour colour, int bitDepth,
                                   bool interlaced) {
    std::vector<std::uint8_t> data;
    appendBigEndian(data, width);
    appendBigEndian(data, height);
    data.push_back(std::uint8_t(bitDepth));
    data.push_back(std::uint8_t(colourType(colour)));
    // The only values PNG defines for these two fields.
    data.push_back(0);  // deflate
    data.push_back(0);  // adaptive filtering
    data.push_back(interlaced ? 1 : 0);
    return data;
}

void appendChunk(std::vector<std::uint8_t>& file, const std::string& type, const std::vector<std::uint8_t>& data) {
    if (type.size() != 4) throw std::invalid_argument("a PNG chunk type has four letters: " + type);
    appendBigEndian(file, std::uint32_t(data.size()));
    // The CRC covers the type and data but not the length, so the start is recorded after the
    // length is appended.
    const std::size_t typeStart = file.size();
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data.begin(), data.end());
    appendBigEndian(file, crcOf(file.data() + typeStart, file.size() - typeStart));
}

}  // namespace tools
