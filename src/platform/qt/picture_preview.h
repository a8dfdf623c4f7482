#pragma once

// The preview pane of the open-picture dialog: the selected picture fitted into a small
// square, and its size in pixels beneath it.

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace plotwick::platform {

class TPicture;

// A picture shrunk (never enlarged) to fit `side` x `side`, keeping its proportions; a null
// image when the picture has nothing to show. One-bit pictures are sampled straight from
// their packed rows, so that a huge one is never widened whole.
QImage previewImage(TPicture& picture, const QString& fileName, int side);

class PicturePreview : public QWidget {
    Q_OBJECT

  public:
    explicit PicturePreview(QWidget* parent = nullptr);

    // What is shown: the size text ("640 x 480"), empty when no picture is selected.
    QString sizeText() const { return size_->text(); }
    // The thumbnail shown; null when there is none.
    QImage thumbnail() const { return thumbnail_; }

  public slots:
    // Shows the picture in `fileName`; clears the pane for a folder, a file of another kind
    // or one that cannot be read. Never raises: a preview is only a courtesy.
    void showFile(const QString& fileName);

  private:
    void clear();

    QLabel* image_;
    QLabel* size_;
    QImage thumbnail_;
};

}  // namespace plotwick::platform
