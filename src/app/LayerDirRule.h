// The rule by which the options and the export dialog show and read the
// pixel, mask and shadow directories: a row holds either a full path or one
// relative to the image directory (the text of the image directory's row).
//
//  - Reading a row: an absolute text is the directory itself; any other text
//    is joined to the image directory as it is, not normalised, so that a
//    relative row follows the image directory.
//  - Showing a directory while "Relative Paths" is ticked: the path relative
//    to the image directory when both are absolute and it lies inside the
//    image directory or beside it at most one level up; otherwise the
//    directory as it is. A relative text is therefore left alone: it is a
//    row's text already, and making it relative again would move it (with
//    the image directory "img", the row "pix" would become "../pix").
//  - Showing a directory while the box is clear: an absolute directory as it
//    is; any other text joined to the image directory and made absolute
//    against the current directory, with "." and ".." resolved.
// So showing a row's own text again in the same mode leaves it as it is,
// and switching the mode turns the rows between the two forms. An empty
// image directory and an empty directory show nothing, so that the export
// refuses them instead of writing into the file system's root.
#pragma once

#include <QString>

struct TLayerDirRule {
    // The image directory and a row's text joined with exactly one "/" (a
    // root or a chooser result ending in "/" does not double it); without an
    // image directory the text stays as it is.
    static QString Join(const QString &ImageDir, const QString &Text);
    // The directory a row's text stands for.
    static QString Read(const QString &ImageDir, const QString &Text);
    // The text a row shows for the directory Value.
    static QString Show(const QString &ImageDir, const QString &Value, bool RelativePaths);
};
