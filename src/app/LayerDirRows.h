// The image directory row, the "Relative Paths" box and the pixel, mask and
// shadow directory rows that the options and the export dialog share, with
// the properties through which the main window fills and reads them. Each
// dialog builds the controls (as directory rows, DirectoryRow.h) and sets
// the pointers; the rows follow TLayerDirRule.
#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;

class TLayerDirRows {
public:
    QString ImageDir() const;
    void SetImageDir(const QString &Value);
    // The layer directories: read in full (a relative row joined to the
    // image directory, not normalised), written in the form the
    // relative-paths box asks for.
    QString PixImageDir() const;
    void SetPixImageDir(const QString &Value);
    QString MaskImageDir() const;
    void SetMaskImageDir(const QString &Value);
    QString ShadowImageDir() const;
    void SetShadowImageDir(const QString &Value);
    bool RelativePaths() const;
    // Sets the box and re-forms the three layer rows from their own texts.
    void SetRelativePaths(bool Value);

    QLineEdit *eImageDir = nullptr;
    QCheckBox *cbRelativePaths = nullptr;
    QLineEdit *ePixImageDir = nullptr, *eMaskImageDir = nullptr, *eShadowImageDir = nullptr;

protected:
    ~TLayerDirRows() = default;

    QString ReadLayerDir(const QLineEdit *Edit) const;
    void WriteLayerDir(QLineEdit *Edit, const QString &Value);
    // A layer row's chooser starts at the directory the row stands for and
    // takes the choice through the row's rule, so that it shows relative
    // while the relative-paths box is ticked.
    void BrowseLayerDir(QLineEdit *Edit);
};
