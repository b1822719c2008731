/*
 * Turns a row's text into a directory and back, with Join supplying the base path in both
 * directions.
 */
#include "LayerDirRule.h"

#include "MiscFunc.h"

#include <QDir>

QString TLayerDirRule::Join(const QString &ImageDir, const QString &Text)
{
    if (ImageDir.isEmpty())
        return Text;
    return ImageDir.endsWith(QLatin1Char('/')) ? ImageDir + Text : ImageDir + QLatin1Char('/') + Text;
}

QString TLayerDirRule::Read(const QString &ImageDir, const QString &Text)
{
    return QDir::isAbsolutePath(Text) ? Text : Join(ImageDir, Text);
}

QString TLayerDirRule::Show(const QString &ImageDir, const QString &Value, bool RelativePaths)
{
    if (Join(ImageDir, Value).isEmpty())
        return QString();  // no directory at all: nothing to show
    if (RelativePaths) {
        if (!QDir::isAbsolutePath(Value) || !QDir::isAbsolutePath(ImageDir))
            return Value;
        // Both paths are passed ending in "/"; joining an empty text gives "/a/img" its slash.
        const QString dest = Value.endsWith(QLatin1Char('/')) ? Value : Value + QLatin1Char('/');
        return QString::fromStdString(RelativePath(Join(ImageDir, QString()).toStdString(), dest.toStdString(), 1));
    }
    if (QDir::isAbsolutePath(Value))
        return Value;
    // With "/work" as current directory, "../pix" under "img" joins to "img/../pix" and shows as
    // "/work/pix"; an empty Value shows the image directory itself.
    return QDir::cleanPath(QDir::current().absoluteFilePath(Join(ImageDir, Value)));
}
