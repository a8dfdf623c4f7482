// SVG through librsvg and cairo, drawn at the pitch: the picture's size in pixels is the
// root's width and height, measured in their own units, divided by the pitch, so that the
// drawing keeps its size on the board. Shapes are drawn with edges crisp rather than
// smoothed, so that a pixel is the colour of what covers its centre; the picture is drawn a
// band of rows at a time, so that no surface of the whole picture is needed.
//
// librsvg brings some forty libraries with it (cairo, pango, glib, ICU, fontconfig, X's),
// whose loading would cost every start of the program about 17 ms: it is opened when an SVG
// is read (SystemLibrary), and its functions, cairo's and glib's are looked up in it then.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/byte_buffer.h"
#include "platform/core/messages.h"
#include "platform/decode/decode_failure.h"
#include "platform/decode/format_decoders.h"
#include "platform/decode/grey_levels.h"
#include "platform/decode/system_library.h"

namespace plotwick::platform::decode {

namespace {

constexpr const char* kFormat = "SVG";
constexpr const char* kLibrary = "librsvg-2.so.2";
// The most a band's surface may take; less when the memory allowed is less.
constexpr std::uint64_t kBandBytes = 16u << 20;

// Every shape and text drawn without smoothing, over whatever the document asks.
constexpr char kCrispEdges[] =
    "* { shape-rendering: crispEdges !important; text-rendering: optimizeSpeed !important; }";

// What is used of librsvg, cairo and glib, looked up in librsvg once it is opened.
struct Librsvg {
    SystemLibrary library{kLibrary, kFormat};
    decltype(&rsvg_handle_new_from_data) newFromData = library.find("rsvg_handle_new_from_data");
    decltype(&rsvg_handle_set_stylesheet) setStylesheet =
        library.find("rsvg_handle_set_stylesheet");
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions =
        library.find("rsvg_handle_get_intrinsic_dimensions");
    decltype(&rsvg_handle_render_document) renderDocument =
        library.find("rsvg_handle_render_document");
    decltype(&g_object_unref) objectUnref = library.find("g_object_unref");
    decltype(&g_error_free) errorFree = library.find("g_error_free");
    decltype(&cairo_format_stride_for_width) strideForWidth =
        library.find("cairo_format_stride_for_width");
    decltype(&cairo_image_surface_create_for_data) surfaceForData =
        library.find("cairo_image_surface_create_for_data");
    decltype(&cairo_create) create = library.find("cairo_create");
    decltype(&cairo_set_antialias) setAntialias = library.find("cairo_set_antialias");
    decltype(&cairo_translate) translate = library.find("cairo_translate");
    decltype(&cairo_destroy) destroy = library.find("cairo_destroy");
    decltype(&cairo_surface_flush) surfaceFlush = library.find("cairo_surface_flush");
    decltype(&cairo_surface_destroy) surfaceDestroy = library.find("cairo_surface_destroy");
};

// A length in millimetres, or a reason it is none: in %, or in a unit of the font.
struct Millimetres {
    double value = 0;
    bool percent = false;
    bool fontUnit = false;
};

Millimetres millimetresOf(const RsvgLength& length) {
    switch (length.unit) {
        case RSVG_UNIT_PERCENT:
            return {length.length, true, false};
        case RSVG_UNIT_EM:
        case RSVG_UNIT_EX:
            return {0, false, true};
        case RSVG_UNIT_IN:
            return {length.length * 25.4};
        case RSVG_UNIT_CM:
            return {length.length * 10};
        case RSVG_UNIT_MM:
            return {length.length};
        case RSVG_UNIT_PT:
            return {length.length * 25.4 / 72};
        case RSVG_UNIT_PC:
            return {length.length * 25.4 / 6};
        case RSVG_UNIT_PX:
        default:
            return {length.length * 25.4 / 96};
    }
}

// librsvg's handle, released with whatever holds it.
struct Handle {
    RsvgHandle* handle = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle)
            unref(handle);
    }
};

[[noreturn]] void refuseError(const Librsvg& rsvg, GError* error) {
    const std::string detail = error && error->message ? error->message : "";
    if (error)
        rsvg.errorFree(error);
    refuse(messages::pictureDamaged(kFormat, detail));
}

class SvgRows final : public GreyRows {
  public:
    SvgRows(PictureFile file, double pitch, std::uint64_t memoryLimit) {
        if (!(pitch > 0) || !std::isfinite(pitch))
            refuse(messages::svgPitchUnusable());
        if (file.size() > memoryLimit)
            refuse(messages::fileTooLargeForMemory());
        std::vector<std::uint8_t> bytes(std::size_t(file.size()));
        if (std::string why = file.readExactly(0, bytes); !why.empty())
            refuse(std::move(why));
        GError* error = nullptr;
        svg_.handle = rsvg_.newFromData(bytes.data(), bytes.size(), &error);
        if (!svg_.handle)
            refuseError(rsvg_, error);
        svg_.unref = rsvg_.objectUnref;
        if (!rsvg_.setStylesheet(svg_.handle, reinterpret_cast<const guint8*>(kCrispEdges),
                                 std::strlen(kCrispEdges), &error))
            refuseError(rsvg_, error);
        measure(pitch);
        const std::uint64_t rowBytes = 4 * width_;
        checkSize(kFormat, width_, height_, rowBytes + bytes.size(), memoryLimit);
        const std::uint64_t spare = memoryLimit - (width_ * height_ + 7) / 8 - bytes.size();
        bandRows_ = std::uint32_t(
            std::clamp<std::uint64_t>(std::min(kBandBytes, spare) / rowBytes, 1, height_));
        facts_.width = std::int32_t(width_);
        facts_.height = std::int32_t(height_);
        facts_.format = kFormat;
    }

    const PictureFacts& facts() const override { return facts_; }

    void nextRowDown(std::span<std::uint8_t> grey) override {
        if (row_ < bandFirst_ || row_ >= bandFirst_ + bandCount_)
            drawBand();
        const auto* pixel = reinterpret_cast<const std::uint32_t*>(
            band_.data() + std::size_t(row_ - bandFirst_) * stride_);
        for (std::size_t x = 0; x < width_; ++x) {
            // Cairo's pixels: alpha, red, green, blue from the top byte down, premultiplied;
            // the white behind shows through by what the alpha leaves.
            const std::uint32_t p = pixel[x];
            const unsigned a = p >> 24;
            const auto laid = [a](unsigned c) { return std::min(255u, c + 255 - a); };
            grey[x] = lumaOf(laid(p >> 16 & 0xFF), laid(p >> 8 & 0xFF), laid(p & 0xFF));
        }
        ++row_;
    }

    void rewind() override { row_ = 0; }

  private:
    // The size in pixels: the root's width and height in their units; where they are left
    // out, what the viewBox gives (its units are pixels of 96 to the inch), or the one that
    // is given and the viewBox's proportions.
    void measure(double pitch) {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength width{}, height{};
        RsvgRectangle viewBox{};
        rsvg_.intrinsicDimensions(svg_.handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                  &viewBox);
        Millimetres w = millimetresOf(width);
        Millimetres h = millimetresOf(height);
        if (w.fontUnit || h.fontUnit)
            refuse(messages::svgSizeInFontUnits());
        // librsvg gives a width or height that is left out as 100%.
        const bool wGiven = !w.percent, hGiven = !h.percent;
        const bool wLeftOut = w.percent && w.value == 1.0, hLeftOut = h.percent && h.value == 1.0;
        if ((!wGiven && !wLeftOut) || (!hGiven && !hLeftOut))
            refuse(messages::svgSizeInPercent());
        const bool usableBox = hasViewBox && viewBox.width > 0 && viewBox.height > 0;
        if (!wGiven || !hGiven) {
            if (!usableBox)
                refuse(messages::svgHasNoSize());
            if (!wGiven && !hGiven) {
                w.value = viewBox.width * 25.4 / 96;
                h.value = viewBox.height * 25.4 / 96;
            } else if (!wGiven) {
                w.value = h.value * viewBox.width / viewBox.height;
            } else {
                h.value = w.value * viewBox.height / viewBox.width;
            }
        }
        // A drawing smaller than a pixel on a side still has that pixel; one of no size has none.
        const auto pixels = [pitch](double millimetres) -> std::uint64_t {
            if (!(millimetres > 0))
                return 0;
            const double count = std::max(1.0, std::round(millimetres / pitch));
            return count > double(kMaxSide) ? kMaxSide + 1 : std::uint64_t(count);
        };
        width_ = pixels(w.value);
        height_ = pixels(h.value);
        if (width_ == 0 || height_ == 0 || width_ > kMaxSide || height_ > kMaxSide)
            refuse(messages::pictureSizeUnusable(kFormat, width_, height_));
    }

    void drawBand() {
        const std::uint32_t first = row_ / bandRows_ * bandRows_;
        const std::uint32_t count =
            std::min<std::uint32_t>(bandRows_, std::uint32_t(height_) - first);
        const Librsvg& rsvg = rsvg_;
        stride_ = std::size_t(rsvg.strideForWidth(CAIRO_FORMAT_ARGB32, int(width_)));
        band_.assign(stride_ * count, 0);
        cairo_surface_t* surface = rsvg.surfaceForData(band_.data(), CAIRO_FORMAT_ARGB32,
                                                       int(width_), int(count), int(stride_));
        cairo_t* cr = rsvg.create(surface);
        rsvg.setAntialias(cr, CAIRO_ANTIALIAS_NONE);
        rsvg.translate(cr, 0, -double(first));
        const RsvgRectangle viewport{0, 0, double(width_), double(height_)};
        GError* error = nullptr;
        const bool drawn = rsvg.renderDocument(svg_.handle, cr, &viewport, &error);
        rsvg.destroy(cr);
        rsvg.surfaceFlush(surface);
        rsvg.surfaceDestroy(surface);
        if (!drawn)
            refuseError(rsvg, error);
        bandFirst_ = first;
        bandCount_ = count;
    }

    Librsvg rsvg_;
    Handle svg_;
    PictureFacts facts_;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    std::uint32_t bandRows_ = 1;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> band_;
    std::uint32_t row_ = 0;
    std::uint32_t bandFirst_ = 0;
    std::uint32_t bandCount_ = 0;
};

}  // namespace

std::unique_ptr<GreyRows> openSvg(PictureFile file, double pitchMillimetres,
                                  std::uint64_t memoryLimit) {
    return std::make_unique<SvgRows>(std::move(file), pitchMillimetres, memoryLimit);
}

}  // namespace plotwick::platform::decode
