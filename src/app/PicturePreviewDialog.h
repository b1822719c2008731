// The picture chooser: an open-file dialog with a pane beside the file list
// that previews the picture under the cursor. Previews are read by Qt's image
// readers (JPEG through its libjpeg-based plugin, bitmaps, icons); a file no
// reader knows shows "(No preview)".
#pragma once

#include "Prompter.h"

#include <QFileDialog>

class QLabel;

class TPicturePreviewDialog : public QFileDialog {
    Q_OBJECT
public:
    // The size of the preview pane.
    static constexpr int PreviewSize = 160;

    explicit TPicturePreviewDialog(QWidget *parent = nullptr, const QString &caption = QString());

    // Shows Path in the preview pane (scaled down to fit, never up); an
    // empty path or a file without a readable picture clears it.
    void ShowPreview(const QString &Path);
    // What the pane shows: the scaled picture, or a null image.
    QImage PreviewImage() const { return FPreview; }
    // The picture's size as read, or an invalid size.
    QSize PictureSize() const { return FPictureSize; }

private:
    QLabel *FPane = nullptr;
    QLabel *FSizeLabel = nullptr;
    QImage FPreview;
    QSize FPictureSize;
};

// Shows the chooser for Request (title, initial directory, file name, filter
// and filter index) and fills in the choice; false when cancelled.
bool ExecutePicturePreviewDialog(TFileDialogRequest &Request);
