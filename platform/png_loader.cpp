#include "platform/png_loader.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libpng reports errors by longjmp. Every libpng call is therefore made from
// a plain function whose frame holds only trivially destructible locals, and
// everything such a call needs lives in one plain struct, Decoding. The C++
// objects (the pixel buffer, the result) are made between those calls.

namespace platform {
namespace {

// Every byte libpng and zlib ask for is counted against the memory limit, so
// whatever sizes a file declares, a refusal comes before the machine runs out.
struct MemoryBudget {
    std::size_t limit = 0;
    std::size_t used = 0;
    bool refused = false;
};

// Each block starts with its size, padded so the caller's part stays aligned.
constexpr std::size_t blockHeader = alignof(std::max_align_t);

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    auto* budget = static_cast<MemoryBudget*>(png_get_mem_ptr(png));
    if (size > budget->limit - budget->used) {
        budget->refused = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(blockHeader + size));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    budget->used += size;
    return block + blockHeader;
}

void release(png_structp png, png_voidp pointer) {
    if (pointer == nullptr) return;
    auto* budget = static_cast<MemoryBudget*>(png_get_mem_ptr(png));
    unsigned char* block = static_cast<unsigned char*>(pointer) - blockHeader;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    budget->used -= size;
    std::free(block);
}

struct Decoding {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;  // next byte libpng reads
    MemoryBudget memory;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;  // an alpha channel or a tRNS chunk
    int passes = 1;  // 7 when interlaced
    bool truncated = false;
    bool readingLastRow = false;
    std::size_t lastRowImageData = 0;  // bytes of IDAT read since the last row began
    char error[160] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* decoding = static_cast<Decoding*>(png_get_error_ptr(png));
    std::snprintf(decoding->error, sizeof decoding->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings concern chunks we skip or repairs libpng makes; the picture
// either decodes or an error says why not.
void onWarning(png_structp, png_const_charp) {}

// Once the last row is in, libpng inflates whatever image data is left, only
// to check that the stream ends there: 16 MB of deflated zeros would keep it
// busy for many seconds. From the start of the last row an honest file needs
// at most one row of compressed data (stored, at worst 8 bytes a pixel), and
// libpng reads it in pieces of up to 8 KiB.
constexpr png_uint_32 idatChunk = 0x49444154;  // "IDAT"

std::size_t maxLastRowImageData(png_uint_32 width) {
    return std::size_t(width) * 8 + 1 + 2 * 8192;
}

void onRead(png_structp png, png_bytep out, png_size_t length) {
    auto* decoding = static_cast<Decoding*>(png_get_io_ptr(png));
    if (length > decoding->size - decoding->position) {
        decoding->truncated = true;
        png_error(png, "truncated");
    }
    if (decoding->readingLastRow && png_get_io_chunk_type(png) == idatChunk &&
        (png_get_io_state(png) & PNG_IO_CHUNK_DATA) != 0) {
        decoding->lastRowImageData += length;
        if (decoding->lastRowImageData > maxLastRowImageData(decoding->width)) {
            png_chunk_error(png, "Too much image data");
        }
    }
    std::memcpy(out, decoding->data + decoding->position, length);
    decoding->position += length;
}

// Reads the header and sets the transformations to 8-bit RGBA. On false,
// decoding.error says why.
bool readHeader(Decoding& decoding, const PngLimits& limits) {
    decoding.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &decoding, onError, onWarning, &decoding.memory,
                                            allocate, release);
    if (decoding.png == nullptr) return false;
    png_structp png = decoding.png;
    if (setjmp(png_jmpbuf(png))) return false;
    decoding.info = png_create_info_struct(png);
    if (decoding.info == nullptr) png_error(png, "out of memory");
    png_infop info = decoding.info;

    png_set_read_fn(png, &decoding, onRead);
    // Before any row is allocated: libpng refuses larger headers itself.
    png_set_user_limits(png, png_uint_32(limits.maxWidth), png_uint_32(limits.maxHeight));
    // No chunk can hold more than the file; a length beyond it fails at once
    // instead of after a huge allocation.
    png_set_chunk_malloc_max(png, decoding.size);
    // Only IHDR, PLTE, tRNS, IDAT and IEND matter for the pixels; skipping the
    // rest (text, profiles, gamma, sPLT) leaves nothing to inflate or store.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Excess image data, a bad tRNS and the like are errors, not warnings.
    png_set_benign_errors(png, 0);

    png_read_info(png, info);
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &decoding.width, &decoding.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    decoding.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    // Pixel values exactly as the file says: expansion and the top byte of
    // 16-bit samples, no gamma or colour management.
    png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!decoding.hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    decoding.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(decoding.width) * 4) png_error(png, "unexpected row layout");
    return true;
}

bool readPixels(Decoding& decoding, png_bytepp rows) {
    png_structp png = decoding.png;
    if (setjmp(png_jmpbuf(png))) return false;
    // As png_read_image does, but knowing when the last row begins.
    for (int pass = 0; pass < decoding.passes; ++pass) {
        for (png_uint_32 y = 0; y < decoding.height; ++y) {
            decoding.readingLastRow = pass == decoding.passes - 1 && y == decoding.height - 1;
            png_read_row(png, rows[y], nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

void finishDecoding(Decoding& decoding) {
    png_destroy_read_struct(&decoding.png, &decoding.info, nullptr);
}

PngResult failure(std::string reason) {
    return PngResult{RgbaImage{}, std::move(reason)};
}

std::string memoryAmount(std::size_t bytes) {
    constexpr std::size_t mebibyte = std::size_t(1) << 20;
    if (bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string tooManyBytes(std::size_t bytes, std::size_t limit) {
    return "too large: " + std::to_string(bytes) + " bytes, the limit is " + std::to_string(limit) + " bytes";
}

std::string libpngReason(const Decoding& decoding, const PngLimits& limits) {
    if (decoding.truncated) return "truncated";
    if (decoding.memory.refused) return "too large: decoding needs more than " + memoryAmount(limits.maxMemoryBytes);
    if (decoding.error[0] == '\0') return "libpng could not start";
    // The chunk limit is the file's size, so a chunk over it runs past the end.
    if (std::strstr(decoding.error, "chunk data is too large") != nullptr) {
        return "truncated: a chunk is longer than the file";
    }
    return std::string("corrupt: ") + decoding.error;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// The checks that need no libpng, so that their reasons can name the numbers.
std::string precheck(const std::uint8_t* data, std::size_t size, const PngLimits& limits) {
    if (size == 0) return "empty file";
    if (size > limits.maxFileBytes) return tooManyBytes(size, limits.maxFileBytes);
    const std::size_t signatureBytes = size < 8 ? size : 8;
    if (png_sig_cmp(data, 0, signatureBytes) != 0) return "not a PNG file";
    if (size < 8) return "truncated";
    // The first chunk must be IHDR; its width and height follow its type.
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        const std::uint32_t width = bigEndian32(data + 16);
        const std::uint32_t height = bigEndian32(data + 20);
        if (width > std::uint32_t(limits.maxWidth) || height > std::uint32_t(limits.maxHeight)) {
            return "too large: " + std::to_string(width) + "x" + std::to_string(height) + " pixels, the limit is " +
                   std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight);
        }
    }
    return {};
}

// Where the file has no alpha, black is the colour that stands for "none".
void makeBlackTransparent(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        if (pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0) pixels[i + 3] = 0;
    }
}

std::string describeErrno(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case EACCES:
        case EPERM: return "permission denied";
        default: return std::strerror(error);
    }
}

std::string notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "not a regular file (a directory)";
    if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
    return "not a regular file";
}

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads the size fstat gave; one byte more means the file grew meanwhile,
// which could otherwise slip past the size limit.
std::string readWhole(int fd, std::size_t expected, std::vector<std::uint8_t>& bytes) {
    bytes.resize(expected + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return describeErrno(errno);
        }
        filled += std::size_t(count);
    }
    if (filled > expected) return "changed while being read";
    bytes.resize(filled);
    return {};
}

}  // namespace

PngResult decodePng(const std::uint8_t* data, std::size_t size, const PngLimits& limits) {
    if (std::string reason = precheck(data, size, limits); !reason.empty()) return failure(reason);

    Decoding decoding;
    decoding.data = data;
    decoding.size = size;
    decoding.memory.limit = limits.maxMemoryBytes;
    if (!readHeader(decoding, limits)) {
        std::string reason = libpngReason(decoding, limits);
        finishDecoding(decoding);
        return failure(reason);
    }

    // Checked before allocating, by division so that no product of a
    // caller's generous limits can overflow. libpng has refused a zero height.
    const std::size_t rowBytes = std::size_t(decoding.width) * 4;
    const std::size_t perRow = rowBytes + sizeof(png_bytep);
    const std::size_t available = decoding.memory.limit - decoding.memory.used;
    if (perRow > available / decoding.height) {
        finishDecoding(decoding);
        return failure("too large: " + std::to_string(decoding.width) + "x" + std::to_string(decoding.height) +
                       " pixels need more than " + memoryAmount(limits.maxMemoryBytes));
    }
    decoding.memory.used += perRow * decoding.height;

    RgbaImage image;
    image.width = int(decoding.width);
    image.height = int(decoding.height);
    image.pixels.resize(rowBytes * decoding.height);
    std::vector<png_bytep> rows(decoding.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = image.pixels.data() + y * rowBytes;

    const bool read = readPixels(decoding, rows.data());
    std::string reason = read ? std::string() : libpngReason(decoding, limits);
    const bool hasAlpha = decoding.hasAlpha;
    finishDecoding(decoding);
    if (!read) return failure(reason);
    if (!hasAlpha) makeBlackTransparent(image.pixels);
    return PngResult{std::move(image), {}};
}

PngResult loadPng(const std::string& path, const PngLimits& limits) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return failure(describeErrno(errno));
    if (!S_ISREG(status.st_mode)) return failure(notRegular(status.st_mode));

    // O_NONBLOCK: should the name become a FIFO after the stat, open still
    // returns at once and the fstat below turns it away.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return failure(describeErrno(errno));
    if (::fstat(file.fd, &status) != 0) return failure(describeErrno(errno));
    if (!S_ISREG(status.st_mode)) return failure(notRegular(status.st_mode));
    const auto fileBytes = std::size_t(status.st_size);
    if (fileBytes > limits.maxFileBytes) return failure(tooManyBytes(fileBytes, limits.maxFileBytes));

    std::vector<std::uint8_t> bytes;
    if (std::string reason = readWhole(file.fd, fileBytes, bytes); !reason.empty()) return failure(reason);
    return decodePng(bytes.data(), bytes.size(), limits);
}

}  // namespace platform
