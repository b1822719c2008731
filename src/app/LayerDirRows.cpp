/*
 * Holds the directories only as the texts of the edits, so a layer row is read and written against
 * whatever the image directory row says at that moment. Setting the image directory does not
 * rewrite the layer rows. A caller filling the rows therefore sets it, and the box, before the
 * layer directories.
 */
#include "LayerDirRows.h"

#include "LayerDirRule.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QLineEdit>

QString TLayerDirRows::ImageDir() const { return eImageDir->text(); }
void TLayerDirRows::SetImageDir(const QString &Value) { eImageDir->setText(Value); }

QString TLayerDirRows::ReadLayerDir(const QLineEdit *Edit) const
{
    return TLayerDirRule::Read(eImageDir->text(), Edit->text());
}

void TLayerDirRows::WriteLayerDir(QLineEdit *Edit, const QString &Value)
{
    Edit->setText(TLayerDirRule::Show(eImageDir->text(), Value, cbRelativePaths->isChecked()));
}

QString TLayerDirRows::PixImageDir() const { return ReadLayerDir(ePixImageDir); }
void TLayerDirRows::SetPixImageDir(const QString &Value) { WriteLayerDir(ePixImageDir, Value); }
QString TLayerDirRows::MaskImageDir() const { return ReadLayerDir(eMaskImageDir); }
void TLayerDirRows::SetMaskImageDir(const QString &Value) { WriteLayerDir(eMaskImageDir, Value); }
QString TLayerDirRows::ShadowImageDir() const { return ReadLayerDir(eShadowImageDir); }
void TLayerDirRows::SetShadowImageDir(const QString &Value) { WriteLayerDir(eShadowImageDir, Value); }

bool TLayerDirRows::RelativePaths() const { return cbRelativePaths->isChecked(); }

void TLayerDirRows::SetRelativePaths(bool Value)
{
    // The box changes first because WriteLayerDir reads it: once cleared, "pix" under "/a/img"
    // becomes "/a/img/pix".
    cbRelativePaths->setChecked(Value);
    for (QLineEdit *edit : {ePixImageDir, eMaskImageDir, eShadowImageDir})
        WriteLayerDir(edit, edit->text());
}

void TLayerDirRows::BrowseLayerDir(QLineEdit *Edit)
{
    QString directory = ReadLayerDir(Edit);
    // A false answer leaves the row's text as it was.
    if (Prompter().SelectDirectory(QString(), directory))
        WriteLayerDir(Edit, directory);
}
