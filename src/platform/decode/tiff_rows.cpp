// TIFF through libtiff. The usual pictures (grey, one-bit, palette and RGB, stored in strips
// with their samples together) are decoded a row at a time by libtiff's scanline reading,
// whatever the compression; every other kind libtiff can turn into colour (tiles, planes
// stored apart, YCbCr, CMYK ...) is read a band of strips or tiles at a time through its
// RGBA interface.

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/file_reader.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"
#include "platform/decode/sample_rows.h"
#include "platform/decode/system_library.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "TIFF";
constexpr const char* kLibrary = "libtiff.so.6";

// What is used of libtiff, looked up in it when a TIFF is read: the library brings its
// codecs' libraries with it (zstd, lzma, LERC, JBIG, libdeflate), whose loading would slow
// every start of the programs.
struct TiffFunctions {
    SystemLibrary library{kLibrary, kFormat};
    decltype(&TIFFClose) close = library.find("TIFFClose");
    decltype(&TIFFOpenOptionsAlloc) openOptionsAlloc = library.find("TIFFOpenOptionsAlloc");
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) openOptionsSetErrorHandlerExtR =
        library.find("TIFFOpenOptionsSetErrorHandlerExtR");
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) openOptionsSetWarningHandlerExtR =
        library.find("TIFFOpenOptionsSetWarningHandlerExtR");
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) openOptionsSetMaxSingleMemAlloc =
        library.find("TIFFOpenOptionsSetMaxSingleMemAlloc");
    decltype(&TIFFClientOpenExt) clientOpenExt = library.find("TIFFClientOpenExt");
    decltype(&TIFFOpenOptionsFree) openOptionsFree = library.find("TIFFOpenOptionsFree");
    decltype(&TIFFGetFieldDefaulted) getFieldDefaulted = library.find("TIFFGetFieldDefaulted");
    decltype(&TIFFGetField) getField = library.find("TIFFGetField");
    decltype(&TIFFIsTiled) isTiled = library.find("TIFFIsTiled");
    decltype(&TIFFRGBAImageOK) rgbaImageOK = library.find("TIFFRGBAImageOK");
    decltype(&TIFFReadScanline) readScanline = library.find("TIFFReadScanline");
    decltype(&TIFFReadTile) readTile = library.find("TIFFReadTile");
    decltype(&TIFFReadRGBAStripExt) readRgbaStripExt = library.find("TIFFReadRGBAStripExt");
    decltype(&TIFFReadRGBATileExt) readRgbaTileExt = library.find("TIFFReadRGBATileExt");
    decltype(&TIFFScanlineSize64) scanlineSize64 = library.find("TIFFScanlineSize64");
    decltype(&TIFFTileSize64) tileSize64 = library.find("TIFFTileSize64");
};

using TiffContext = ReaderWithComplaint;  // what the library's callbacks reach

tmsize_t onRead(thandle_t handle, void* data, tmsize_t size) {
    auto* context = static_cast<TiffContext*>(handle);
    return tmsize_t(context->reader.read({static_cast<std::uint8_t*>(data), std::size_t(size)}));
}

tmsize_t onWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t onSeek(thandle_t handle, toff_t offset, int whence) {
    auto& reader = static_cast<TiffContext*>(handle)->reader;
    std::uint64_t to = offset;
    if (whence == SEEK_CUR)
        to = reader.position() + offset;
    else if (whence == SEEK_END)
        to = reader.size() + offset;
    reader.seek(to);
    return reader.position();
}

int onClose(thandle_t) {
    return 0;
}

toff_t onSize(thandle_t handle) {
    return static_cast<TiffContext*>(handle)->reader.size();
}

int onError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* context = static_cast<TiffContext*>(user);
    char text[240];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::snprintf(context->complaint, sizeof context->complaint, "%s%s%s", module ? module : "",
                  module ? ": " : "", text);
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// How the rows are read: by libtiff's scanlines, from tiles of samples put together a row of
// tiles at a time, or through libtiff's RGBA interface from strips or from tiles.
enum class Road { scanlines, sampleTiles, rgbaStrips, rgbaTiles };

struct Layout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG, sampleFormat = SAMPLEFORMAT_UINT;
    std::vector<std::uint16_t> extras;  // what each sample past the colours is
    std::uint32_t rowsPerStrip = 0, tileWidth = 0, tileHeight = 0;
    bool tiled = false;
};

// libtiff's handle, closed with whatever holds it, even a half-built reader.
struct Libtiff {
    TIFF* tiff = nullptr;
    decltype(&TIFFClose) close = nullptr;
    Libtiff() = default;
    Libtiff(const Libtiff&) = delete;
    Libtiff& operator=(const Libtiff&) = delete;
    ~Libtiff() { reset(); }
    void reset() {
        if (tiff)
            close(tiff);
        tiff = nullptr;
    }
};

class TiffRows final : public GreyRows {
  public:
    TiffRows(PictureFile file, std::uint64_t memoryLimit)
        : context_{FileReader(std::move(file))}, memoryLimit_(memoryLimit) {
        start();
        readLayout();
        road_ = chooseRoad();
        checkSize(kFormat, layout_.width, layout_.height, stateBytes(), memoryLimit_);
        facts_.width = std::int32_t(layout_.width);
        facts_.height = std::int32_t(layout_.height);
        facts_.format = kFormat;
        facts_.oneBit = layout_.bits == 1 && layout_.samples == 1;
        facts_.bitsPerPixel = std::int32_t(layout_.bits) * std::int32_t(layout_.samples);
        facts_.samples = layout_.photometric == PHOTOMETRIC_PALETTE ? PixelSamples::palette
                         : layout_.photometric == PHOTOMETRIC_MINISBLACK ||
                                 layout_.photometric == PHOTOMETRIC_MINISWHITE
                             ? PixelSamples::grey
                             : PixelSamples::colour;
        facts_.alpha = !layout_.extras.empty();
        readResolution();
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (road_ == Road::scanlines || road_ == Road::sampleTiles)
            samplesRow(grey.data());
        else
            rgbaRow(grey.data());
        ++row_;
    }

    void rewind() override {
        row_ = 0;
        bandFirst_ = bandCount_ = 0;
        // Scanlines are decoded in order within a strip: the first is read afresh.
        if (road_ == Road::scanlines) {
            lib_.reset();
            context_.reader.restart();
            start();
        }
    }

  private:
    void start() {
        TIFFOpenOptions* options = libtiff_.openOptionsAlloc();
        libtiff_.openOptionsSetErrorHandlerExtR(options, onError, &context_);
        libtiff_.openOptionsSetWarningHandlerExtR(options, onWarning, &context_);
        // No single allocation past what may be used: a strip or a tag that claims more is
        // refused by libtiff before it takes the memory.
        libtiff_.openOptionsSetMaxSingleMemAlloc(
            options, tmsize_t(std::min<std::uint64_t>(memoryLimit_, 1ull << 62)));
        lib_.close = libtiff_.close;
        lib_.tiff = libtiff_.clientOpenExt("picture", "rm", &context_, onRead, onWrite, onSeek,
                                           onClose, onSize, nullptr, nullptr, options);
        libtiff_.openOptionsFree(options);
        if (!lib_.tiff) {
            if (directoryPastTheEnd())
                refuse(messages::pictureTruncated(kFormat));
            refuseDecoding(context_.reader, kFormat, context_.complaint);
        }
    }

    // Whether the header points at a first directory that the file ends before: libtiff
    // weighs the offset against the file's size and says only that it cannot read there.
    bool directoryPastTheEnd() {
        std::uint8_t header[16] = {};
        FileReader& reader = context_.reader;
        reader.seek(0);
        const std::size_t got = reader.read(header);
        if (got < 8 || (header[0] != 'I' && header[0] != 'M'))
            return false;
        const bool little = header[0] == 'I';
        const bool big = (little ? header[2] : header[3]) == 43;  // BigTIFF
        const std::size_t at = big ? 8 : 4;
        const std::size_t width = big ? 8 : 4;
        if (got < at + width)
            return false;
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < width; ++i)
            offset |= std::uint64_t(header[at + (little ? i : width - 1 - i)]) << (8 * i);
        return offset >= reader.size();
    }

    void readLayout() {
        Layout& l = layout_;
        if (!libtiff_.getField(tiff_, TIFFTAG_IMAGEWIDTH, &l.width) ||
            !libtiff_.getField(tiff_, TIFFTAG_IMAGELENGTH, &l.height))
            refuse(messages::pictureDamaged(kFormat, "no image width or length"));
        libtiff_.getFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &l.bits);
        libtiff_.getFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
        libtiff_.getFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &l.planar);
        libtiff_.getFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
        std::uint16_t extraCount = 0;
        const std::uint16_t* extras = nullptr;
        if (libtiff_.getFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extraCount, &extras) && extras)
            l.extras.assign(extras, extras + extraCount);
        libtiff_.getFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
        // A file without the photometric tag is taken as most readers take it.
        if (!libtiff_.getField(tiff_, TIFFTAG_PHOTOMETRIC, &l.photometric))
            l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
        l.tiled = libtiff_.isTiled(tiff_) != 0;
        if (l.tiled) {
            libtiff_.getField(tiff_, TIFFTAG_TILEWIDTH, &l.tileWidth);
            libtiff_.getField(tiff_, TIFFTAG_TILELENGTH, &l.tileHeight);
        }
        l.rowsPerStrip = std::clamp<std::uint32_t>(l.rowsPerStrip, 1, std::max(1u, l.height));
    }

    // The samples' index of an alpha among the extra samples, or -1.
    int alphaIndex() const {
        const int colours = layout_.photometric == PHOTOMETRIC_RGB ? 3 : 1;
        // An extra sample the pixel does not hold (a damaged directory) is no alpha.
        for (std::size_t i = 0; i < layout_.extras.size() && colours + int(i) < layout_.samples;
             ++i) {
            if (layout_.extras[i] == EXTRASAMPLE_ASSOCALPHA ||
                layout_.extras[i] == EXTRASAMPLE_UNASSALPHA)
                return colours + int(i);
        }
        return -1;
    }

    Road chooseRoad() const {
        const Layout& l = layout_;
        const bool grey =
            l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
        const bool contiguous =
            l.planar == PLANARCONFIG_CONTIG && l.sampleFormat == SAMPLEFORMAT_UINT;
        const bool fewBits = l.bits == 1 || l.bits == 2 || l.bits == 4;
        const bool wholeBytes = l.bits == 8 || l.bits == 16;
        const bool plain =
            contiguous &&
            ((grey && ((fewBits && l.samples == 1) || wholeBytes)) ||
             (l.photometric == PHOTOMETRIC_PALETTE && l.samples == 1 && (fewBits || l.bits == 8)) ||
             (l.photometric == PHOTOMETRIC_RGB && wholeBytes && l.samples >= 3));
        // Tiles of whole-byte pixels put together into rows; a tile's row of fewer bits
        // would start inside a byte of the whole row.
        if (plain && !l.tiled)
            return Road::scanlines;
        if (plain && l.tiled && l.bits >= 8 && l.tileWidth > 0 && l.tileHeight > 0)
            return Road::sampleTiles;
        char why[1024] = {};
        if (!libtiff_.rgbaImageOK(tiff_, why))
            refuse(messages::pictureKindUnsupported(kFormat, why));
        return l.tiled ? Road::rgbaTiles : Road::rgbaStrips;
    }

    std::uint64_t stateBytes() const {
        const std::uint64_t width = layout_.width;
        switch (road_) {
            case Road::scanlines:
                return 2 * width * layout_.samples * ((layout_.bits + 7) / 8) + (1 << 20);
            case Road::sampleTiles:
                return std::uint64_t(layout_.samples) * (layout_.bits / 8) *
                       (width + layout_.tileWidth) * (std::uint64_t(layout_.tileHeight) + 1);
            case Road::rgbaStrips:
                return 4 * width * layout_.rowsPerStrip;
            case Road::rgbaTiles:
                return 4 * (width + layout_.tileWidth) * std::max(1u, layout_.tileHeight);
        }
        return 0;
    }

    void readResolution() {
        float x = 0;
        float y = 0;
        std::uint16_t unit = RESUNIT_INCH;
        if (!libtiff_.getField(tiff_, TIFFTAG_XRESOLUTION, &x) ||
            !libtiff_.getField(tiff_, TIFFTAG_YRESOLUTION, &y) || !(x > 0) || !(y > 0))
            return;
        libtiff_.getFieldDefaulted(tiff_, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double perInch = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0;
        facts_.xDpi = x * perInch;
        facts_.yDpi = y * perInch;
    }

    // The samples of the row, read by scanline or taken from the band of tiles that holds it.
    const std::uint8_t* rowOfSamples() {
        if (road_ == Road::scanlines) {
            if (scanline_.empty()) {
                // libtiff's row is never shorter than the samples read from it.
                const std::uint64_t bits =
                    std::uint64_t(layout_.width) * layout_.samples * layout_.bits;
                const std::uint64_t size = libtiff_.scanlineSize64(tiff_);
                if (size < (bits + 7) / 8)
                    refuse(messages::pictureDamaged(kFormat, "rows shorter than their samples"));
                scanline_.resize(std::size_t(size));
            }
            if (libtiff_.readScanline(tiff_, scanline_.data(), row_, 0) < 0)
                refuseDecoding(context_.reader, kFormat, context_.complaint);
            return scanline_.data();
        }
        const std::size_t pixelBytes = std::size_t(layout_.samples) * (layout_.bits / 8);
        const std::size_t rowBytes = pixelBytes * layout_.width;
        if (row_ < bandFirst_ || row_ >= bandFirst_ + bandCount_)
            readTileBand(pixelBytes, rowBytes);
        return scanline_.data() + std::size_t(row_ - bandFirst_) * rowBytes;
    }

    void readTileBand(std::size_t pixelBytes, std::size_t rowBytes) {
        const std::uint32_t tw = layout_.tileWidth, th = layout_.tileHeight;
        const std::uint32_t first = row_ / th * th;
        const std::uint32_t count = std::min(th, layout_.height - first);
        scanline_.resize(rowBytes * th);
        std::vector<std::uint8_t> tile(std::size_t(libtiff_.tileSize64(tiff_)));
        const std::size_t tileRowBytes = pixelBytes * tw;
        for (std::uint32_t left = 0; left < layout_.width; left += tw) {
            if (tile.size() < tileRowBytes * th ||
                libtiff_.readTile(tiff_, tile.data(), left, first, 0, 0) < 0)
                refuseDecoding(context_.reader, kFormat, context_.complaint);
            const std::size_t used = pixelBytes * std::min(tw, layout_.width - left);
            for (std::uint32_t i = 0; i < count; ++i)
                std::memcpy(scanline_.data() + i * rowBytes + left * pixelBytes,
                            tile.data() + i * tileRowBytes, used);
        }
        bandFirst_ = first;
        bandCount_ = count;
    }

    void samplesRow(std::uint8_t* grey) {
        if (layout_.photometric == PHOTOMETRIC_PALETTE && palette_.empty())
            readPalette();
        const std::uint8_t* samples = rowOfSamples();
        const Layout& l = layout_;
        const std::size_t width = l.width;
        if (l.bits >= 8 && l.photometric != PHOTOMETRIC_PALETTE) {
            SampleLayout layout;
            layout.samplesPerPixel = l.samples;
            layout.colour = l.photometric == PHOTOMETRIC_RGB;
            layout.alpha = alphaIndex();
            layout.premultiplied = layout.alpha >= 0 &&
                                   l.extras[std::size_t(layout.alpha - (layout.colour ? 3 : 1))] ==
                                       EXTRASAMPLE_ASSOCALPHA;
            layout.sixteen = l.bits == 16;
            layout.bigEndian = std::endian::native == std::endian::big;
            greyOfSamples(samples, layout, width, grey);
            if (l.photometric == PHOTOMETRIC_MINISWHITE)
                invertBeforeAlpha(grey, width);
            return;
        }
        // Samples of fewer than eight bits, or indices into the palette.
        const unsigned max = (1u << l.bits) - 1;
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t bit = x * l.bits;
            const unsigned v = unsigned(samples[bit / 8] >> (8 - l.bits - bit % 8)) & max;
            if (l.photometric == PHOTOMETRIC_PALETTE) {
                const auto& c = palette_[v];
                grey[x] =
                    facts_.oneBit ? oneBitLevelOf(c[0], c[1], c[2]) : lumaOf(c[0], c[1], c[2]);
                continue;
            }
            const unsigned level =
                (l.photometric == PHOTOMETRIC_MINISWHITE ? max - v : v) * 255 / max;
            grey[x] = facts_.oneBit ? oneBitLevelOf(level, level, level) : std::uint8_t(level);
        }
    }

    // A picture whose samples measure ink rather than light, read as light: only an opaque
    // one, where the level is the sample itself turned round.
    void invertBeforeAlpha(std::uint8_t* grey, std::size_t width) {
        if (alphaIndex() >= 0)
            refuse(messages::pictureKindUnsupported(kFormat, "white-is-zero with alpha"));
        for (std::size_t x = 0; x < width; ++x)
            grey[x] = std::uint8_t(255 - grey[x]);
    }

    void readPalette() {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!libtiff_.getField(tiff_, TIFFTAG_COLORMAP, &red, &green, &blue))
            refuse(messages::pictureDamaged(kFormat, "a palette picture without a colour map"));
        palette_.resize(std::size_t(1) << layout_.bits);
        for (std::size_t i = 0; i < palette_.size(); ++i)
            palette_[i] = {eightBitOf(red[i]), eightBitOf(green[i]), eightBitOf(blue[i])};
    }

    // A row from the band of RGBA rows that holds it, reading the next band when it is
    // past the one held. libtiff's RGBA rasters have their bottom row first.
    void rgbaRow(std::uint8_t* grey) {
        if (row_ < bandFirst_ || row_ >= bandFirst_ + bandCount_)
            readBand();
        const std::uint32_t* pixel =
            band_.data() + std::size_t(bandCount_ - 1 - (row_ - bandFirst_)) * layout_.width;
        for (std::size_t x = 0; x < layout_.width; ++x) {
            const std::uint32_t p = pixel[x];
            // Premultiplied: the white behind shows through by what the alpha leaves.
            const unsigned a = TIFFGetA(p);
            const auto laid = [a](unsigned c) { return std::min(255u, c + 255 - a); };
            const unsigned r = laid(TIFFGetR(p)), g = laid(TIFFGetG(p)), b = laid(TIFFGetB(p));
            grey[x] = facts_.oneBit ? oneBitLevelOf(r, g, b) : lumaOf(r, g, b);
        }
    }

    void readBand() {
        const std::uint32_t width = layout_.width;
        if (road_ == Road::rgbaStrips) {
            const std::uint32_t first = row_ / layout_.rowsPerStrip * layout_.rowsPerStrip;
            const std::uint32_t count = std::min(layout_.rowsPerStrip, layout_.height - first);
            band_.resize(std::size_t(width) * layout_.rowsPerStrip);
            if (!libtiff_.readRgbaStripExt(tiff_, first, band_.data(), 1))
                refuseDecoding(context_.reader, kFormat, context_.complaint);
            bandFirst_ = first;
            bandCount_ = count;
            return;
        }
        // Tiles: each row of tiles is put together into a band of whole rows, its rows in
        // the raster order, bottom first.
        const std::uint32_t tw = layout_.tileWidth, th = layout_.tileHeight;
        const std::uint32_t first = row_ / th * th;
        const std::uint32_t count = std::min(th, layout_.height - first);
        band_.resize(std::size_t(width) * count);
        tile_.resize(std::size_t(tw) * th);
        for (std::uint32_t left = 0; left < width; left += tw) {
            if (!libtiff_.readRgbaTileExt(tiff_, left, first, tile_.data(), 1))
                refuseDecoding(context_.reader, kFormat, context_.complaint);
            const std::uint32_t columns = std::min(tw, width - left);
            // The tile's image row `first + i` is its raster row th - 1 - i.
            for (std::uint32_t i = 0; i < count; ++i)
                std::memcpy(band_.data() + std::size_t(count - 1 - i) * width + left,
                            tile_.data() + std::size_t(th - 1 - i) * tw,
                            columns * sizeof(std::uint32_t));
        }
        bandFirst_ = first;
        bandCount_ = count;
    }

    const TiffFunctions libtiff_;
    TiffContext context_;
    std::uint64_t memoryLimit_;
    Libtiff lib_;
    TIFF*& tiff_ = lib_.tiff;
    Layout layout_;
    Road road_ = Road::scanlines;
    PictureFacts facts_;
    std::uint32_t row_ = 0;
    std::vector<std::uint8_t> scanline_;
    std::vector<std::array<unsigned, 3>> palette_;
    std::vector<std::uint32_t> band_;
    std::vector<std::uint32_t> tile_;
    std::uint32_t bandFirst_ = 0;
    std::uint32_t bandCount_ = 0;
};

}  // namespace

std::unique_ptr<GreyRows> openTiff(PictureFile file, std::uint64_t memoryLimit) {
    return std::make_unique<TiffRows>(std::move(file), memoryLimit);
}

}  // namespace plotwick::platform::decode
