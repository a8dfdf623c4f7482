#pragma once

// The picture a window shows: loaded from a file among the four picture kinds (BMP, told by
// its content; ICO, EMF, WMF, by their extension). One-bit BMP pixels come from our own reader and
// stay packed; every other BMP is decoded for display by Qt's image reader.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/bmp_format.h"
#include "platform/core/mono_bitmap.h"

namespace plotwick::platform {

class TBitmap {
  public:
    // The empty 0 x 0 bitmap.
    TBitmap() = default;

    // The size of the pixels held, the one-bit picture's or Qt's decoding; 0 for the empty
    // bitmap and for a BMP whose pixels could not be decoded (format() still gives its size).
    int Width() const;
    int Height() const;

    // An uncompressed device-independent bitmap of one bit per pixel, whatever its colours.
    bool isMonochromeDib() const { return mono_ != nullptr; }
    // The packed pixels; non-null exactly when isMonochromeDib().
    const MonoBitmap* mono() const { return mono_.get(); }
    // The same pixels, shared: they stay alive for whoever holds them after the picture
    // has changed.
    std::shared_ptr<const MonoBitmap> sharedMono() const { return mono_; }
    // Qt's decoding of any other BMP; a null image when there is none (or when mono() holds
    // the pixels, or when the pixels could not be decoded and nothing can be shown).
    const QImage& image() const { return image_; }
    // What the file's headers said; nullopt for the empty bitmap.
    const std::optional<BmpFormat>& format() const { return format_; }

    // For a picture of another kind made one-bit: the picture it was made from, as its grey
    // levels, and whether the display shows that in place of the one-bit pixels. A null
    // image, and false, for a bitmap read as it is.
    const QImage& original() const { return original_; }
    bool showsOriginal() const { return showsOriginal_ && !original_.isNull(); }

  private:
    friend class TPicture;
    std::optional<BmpFormat> format_;
    std::shared_ptr<const MonoBitmap> mono_;
    QImage image_;
    QImage original_;
    bool showsOriginal_ = false;
};

class TPicture {
  public:
    enum class Kind { Empty, Bitmap, Icon, Metafile };

    // Chooses the reader by the file's first bytes for a BMP, whatever its name; for the
    // other kinds by the file name's extension, compared without regard to case. Throws
    // EInvalidGraphic, with a message that names the file and what is wrong, when the extension is
    // none of the four kinds or the file cannot be read as its kind; the picture is then unchanged.
    // Only a load that succeeds replaces the picture.
    void LoadFromFile(const QString& fileName);

    Kind kind() const { return kind_; }

    // Makes the picture a bitmap and returns it: an icon or a metafile is discarded for the
    // empty bitmap, as asking a picture for its bitmap does on the platform we stand in for.
    TBitmap& discardForBitmap();
    // The bitmap held, without discarding anything; nullptr while an icon or a metafile (or
    // nothing) is held.
    const TBitmap* heldBitmap() const { return kind_ == Kind::Bitmap ? &bitmap_ : nullptr; }
    // The bitmap held, without discarding anything: the empty bitmap while an icon or a
    // metafile is held.
    const TBitmap& Bitmap() const { return bitmap_; }

    // Width and height of what is held, in pixels; 0 when empty.
    int Width() const;
    int Height() const;

    // The file-dialog filter entries for the four kinds: all four together first, then one
    // entry per kind.
    static QStringList fileFilters();

    // Called after every change of the picture, so that a display can repaint.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // A picture of another kind, made one-bit: holds `mono` as a one-bit bitmap that
    // `format` describes (its size, one bit per pixel, and the resolution of the file it came
    // from), with `original`, the picture it was made from, to be shown when asked.
    void AssignReduced(BmpFormat format, std::shared_ptr<const MonoBitmap> mono, QImage original);
    // The one-bit pixels of the picture AssignReduced gave, made again (by another method of
    // reduction): the same size, replaced in place, and the display keeps its zoom and place.
    void ReplaceReduced(std::shared_ptr<const MonoBitmap> mono);
    // Whether the display shows the original of a picture AssignReduced gave in place of its
    // one-bit pixels; the conversion and the readout take the one-bit pixels either way.
    void ShowOriginal(bool show);
    // Called after ReplaceReduced and ShowOriginal, which keep the picture's size.
    void setOnPixelsChange(std::function<void()> onPixelsChange) {
        onPixelsChange_ = std::move(onPixelsChange);
    }

  private:
    void changed();
    void pixelsChanged();

    Kind kind_ = Kind::Empty;
    TBitmap bitmap_;
    QImage icon_;  // an icon's first image while it is held as an icon
    QSize metafileSize_;
    std::function<void()> onChange_;
    std::function<void()> onPixelsChange_;
};

}  // namespace plotwick::platform
