#include "PicturePreviewDialog.h"

#include "AppErrors.h"
#include "FileDialogs.h"
#include "FileUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

TPicturePreviewDialog::TPicturePreviewDialog(QWidget *parent, const QString &caption)
    : QFileDialog(parent, caption)
{
    // The pane needs the widget-based dialog; a native one has no room for it.
    PrepareFileDialog(*this);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);

    auto *side = new QWidget(this);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    FPane = new QLabel(side);
    FPane->setObjectName(QStringLiteral("pPreview"));
    FPane->setFixedSize(PreviewSize, PreviewSize);
    FPane->setAlignment(Qt::AlignCenter);
    FPane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FSizeLabel = new QLabel(side);
    FSizeLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(FPane);
    column->addWidget(FSizeLabel);
    column->addStretch(1);

    // The widget-based dialog lays itself out in a grid; the pane becomes a
    // column of its own at the right of the file list.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    else if (layout())
        layout()->addWidget(side);

    connect(this, &QFileDialog::currentChanged, this, GuardedSlot(this, &TPicturePreviewDialog::ShowPreview));
    ShowPreview(QString());
}

void TPicturePreviewDialog::ShowPreview(const QString &Path)
{
    FPreview = QImage();
    FPictureSize = QSize();
    // Only a regular file with contents can hold a picture: the files of
    // /proc and the like show a size of 0 and may block a reader. The bytes
    // are read by the reader that never blocks and takes regular files only,
    // so pointing at a FIFO or a device shows no preview instead of hanging
    // the dialog.
    std::vector<std::uint8_t> data;
    const QFileInfo info(Path);
    try {
        if (!Path.isEmpty() && info.isFile() && info.size() > 0)
            data = ReadWholeFile(QFile::encodeName(Path).toStdString());
    } catch (...) {
        data.clear(); // an unreadable file has no preview; choosing it reports the error
    }
    if (!data.empty()) {
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Large pictures are decoded at a reduced size where the reader can.
        if (size.isValid() && (size.width() > PreviewSize || size.height() > PreviewSize))
            reader.setScaledSize(size.scaled(PreviewSize, PreviewSize, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (!image.isNull()) {
            FPictureSize = size.isValid() ? size : image.size();
            if (image.width() > PreviewSize || image.height() > PreviewSize)
                image = image.scaled(PreviewSize, PreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            FPreview = image;
        }
    }
    if (FPreview.isNull()) {
        FPane->setPixmap(QPixmap());
        FPane->setText(QStringLiteral("(No preview)"));
        FSizeLabel->clear();
    } else {
        FPane->setPixmap(QPixmap::fromImage(FPreview));
        FSizeLabel->setText(QStringLiteral("%1 x %2").arg(FPictureSize.width()).arg(FPictureSize.height()));
    }
}

bool ExecutePicturePreviewDialog(TFileDialogRequest &Request)
{
    TPicturePreviewDialog dialog(QApplication::activeWindow(), Request.Title);
    const QStringList filters = FileDialogNameFilters(Request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and is clamped to the list: with three filters, 0 selects the
        // first and 7 the third.
        dialog.selectNameFilter(filters[qBound(1, Request.FilterIndex, int(filters.size())) - 1]);
    }
    const QFileInfo start(Request.FileName);
    if (!Request.InitialDir.isEmpty())
        dialog.setDirectory(Request.InitialDir);
    else if (!Request.FileName.isEmpty() && start.isAbsolute())
        dialog.setDirectory(start.absolutePath());
    if (!Request.FileName.isEmpty())
        dialog.selectFile(start.isAbsolute() ? Request.FileName : start.fileName());
    // Returning here leaves Request as the caller filled it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Request.FileName = dialog.selectedFiles().constFirst();
    const int chosen = filters.indexOf(dialog.selectedNameFilter());
    // With no filters in the request nothing is found, and the index keeps its old value.
    if (chosen >= 0)
        Request.FilterIndex = chosen + 1;
    return true;
}

bool TPrompter::ExecutePictureDialog(TFileDialogRequest &request)
{
    return ExecutePicturePreviewDialog(request);
}
