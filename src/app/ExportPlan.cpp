/*
 * Works out an export in memory, without touching the disk. Build splits the letter lists, walks
 * blocks, headings and elements, expands the mask for each and normalises the result into a stem,
 * and gathers the stems into one group per heading. Frame numbers and extensions are added only by
 * ForEachFile, which both Files and Execute go through. Two sets local to Build catch repeated
 * stems and repeated directories. A refusal is thrown before the plan is returned, so a caller
 * gets a whole plan or none.
 */
#include "ExportPlan.h"

#include "MiscFunc.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace {

// Code 0 is not a blank, because SplitCommaText takes it as the end of the text.
bool IsBlank(char c)
{
    auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

bool NeedsQuotes(const std::string &Item)
{
    // An empty item would be lost at the end of the list ("A," reads back as one item) or on its
    // own, so it is written as two quotes.
    if (Item.empty())
        return true;
    // The cast keeps the bytes of non-ASCII UTF-8 text out of the test for 32 and below; where
    // char is signed they would count as negative and force quotes.
    for (char c : Item)
        if (c == ',' || c == '"' || static_cast<unsigned char>(c) <= 32)
            return true;
    return false;
}

// Number of bytes of the UTF-8 sequence that starts with Lead (1 for a byte
// that starts no valid sequence, so that broken text still advances).
std::size_t Utf8Length(unsigned char Lead)
{
    if (Lead >= 0xF0 && Lead <= 0xF7)
        return 4;
    // Lead bytes 0xF8 to 0xFF fail the test above and end up here too, where they count as one
    // byte.
    if (Lead >= 0xE0)
        return Lead <= 0xEF ? 3 : 1;
    if (Lead >= 0xC0)
        return 2;
    return 1;
}

// The text of code points First to First + Count - 1 of S (fewer when S is
// shorter).
std::string CodePoints(const std::string &S, std::size_t First, std::size_t Count)
{
    std::size_t pos = 0, index = 0;
    while (pos < S.size() && index < First) {
        pos += Utf8Length(static_cast<unsigned char>(S[pos]));
        ++index;
    }
    // A sequence cut off by the end of the text moves pos past it: a lone 0xC3 byte gives pos 2 in
    // a text of size 1. The clamp keeps substr from throwing.
    std::size_t start = std::min(pos, S.size());
    std::size_t taken = 0;
    while (pos < S.size() && taken < Count) {
        pos += Utf8Length(static_cast<unsigned char>(S[pos]));
        ++taken;
    }
    return S.substr(start, std::min(pos, S.size()) - start);
}

// Every element of an export mode in writing order (empty for other modes).
std::vector<TExportElement> ElementsOf(int Mode)
{
    // The order of each list becomes the order of a group's stems, and so the order in which a
    // frame's files are written.
    switch (Mode) {
    case 1: return {TExportElement::Combined};
    case 2: return {TExportElement::MaskedPixels, TExportElement::Shadow};
    case 3: return {TExportElement::Pixels, TExportElement::Mask, TExportElement::Shadow};
    default: return {};
    }
}

// Combined, MaskedPixels and Pixels share the pixel directory; no mode holds two of them. The
// reference returned points into R.
const std::string &LayerDirOf(const TExportRequest &R, TExportElement E)
{
    switch (E) {
    case TExportElement::Mask: return R.MaskImageDir;
    case TExportElement::Shadow: return R.ShadowImageDir;
    default: return R.PixImageDir;
    }
}

// Groups the elements as LayerDirOf does, so that Build's message names the directory setting that
// is empty.
const char *LayerNameOf(TExportElement E)
{
    switch (E) {
    case TExportElement::Mask: return "mask";
    case TExportElement::Shadow: return "shadow";
    default: return "pixel";
    }
}

// DiverseColors affects only mask and shadow files: without it a mask is white on black and a
// shadow takes the general colours. The pixel elements get 0 as second colour, since Execute
// passes only their background on.
TExportColors ColorsOf(const TExportRequest &R, TExportElement E)
{
    switch (E) {
    case TExportElement::Combined: return {R.BGColor, R.SHColor};
    case TExportElement::Mask:
        return R.DiverseColors ? TExportColors{R.MaskImgBGColor, R.MaskImgMskColor} : TExportColors{0x000000, 0xFFFFFF};
    case TExportElement::Shadow:
        return R.DiverseColors ? TExportColors{R.ShImgBGColor, R.ShImgSHColor} : TExportColors{R.BGColor, R.SHColor};
    default: return {R.BGColor, 0};
    }
}

// A short list is an error, not an empty letter: a sixth heading with the letters "1,2,3,4,5"
// throws EListError with index 5. The reference returned lives only as long as List.
const std::string &Letter(const std::vector<std::string> &List, std::size_t Index)
{
    if (Index >= List.size())
        throw EListError(static_cast<std::int64_t>(Index));
    return List[Index];
}

// Whether one of the "/"-separated components of Path is "..".
bool ClimbsOut(const std::string &Path)
{
    // Compares whole components, so "a..b" passes and "a/../b" does not. Build gives it the
    // expanded name alone; a ".." in the layer directory itself is accepted and resolved by
    // NormaliseStem.
    std::size_t start = 0;
    while (start <= Path.size()) {
        std::size_t end = Path.find('/', start);
        if (end == std::string::npos)
            end = Path.size();
        if (Path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// Joins a directory and a relative name with exactly one "/".
std::string JoinPath(const std::string &Dir, const std::string &Name)
{
    if (Dir.empty())
        return Name;
    if (Dir.back() == '/')
        return Dir + Name;
    return Dir + "/" + Name;
}

// The stem with its directory part normalised ("." and empty components
// dropped, "dir/.." resolved, as the file system would not do for a missing
// directory); the last component is kept as it is.
std::string NormaliseStem(const std::string &Stem)
{
    // The last component is split off first because it may be just ".", which normalising would
    // drop. Example: "out/./a//b/GU." has the directory "out/./a//b", which becomes "out/a/b", and
    // the result is "out/a/b/GU.".
    std::size_t slash = Stem.rfind('/');
    if (slash == std::string::npos)
        return Stem;
    std::string dir = slash == 0 ? std::string("/") : Stem.substr(0, slash);
    std::string leaf = Stem.substr(slash + 1);
    std::string normal = std::filesystem::path(dir).lexically_normal().string();
    // lexically_normal can leave a slash at the end ("a/b/.." gives "a/"). Without it a directory
    // has one spelling, which the comparisons of stems and directories in Build rely on; the size
    // test keeps the root "/".
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    if (normal.empty() || normal == ".")
        return leaf;
    return JoinPath(normal, leaf);
}

// The directory part of a normalised stem: everything before its last "/",
// the root for a stem right under it, empty when there is none.
std::string DirectoryOf(const std::string &Stem)
{
    std::size_t slash = Stem.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return Stem.substr(0, slash);
}

} // namespace

std::vector<std::string> SplitCommaText(const std::string &Text)
{
    std::vector<std::string> items;
    const std::size_t n = Text.size();
    std::size_t i = 0;
    // A zero byte ends the text just as its real end does.
    auto atEnd = [&] { return i >= n || Text[i] == '\0'; };
    auto skipBlanks = [&] {
        while (!atEnd() && IsBlank(Text[i]))
            ++i;
    };
    skipBlanks();
    while (!atEnd()) {
        std::string item;
        if (Text[i] == '"') {
            ++i;
            while (!atEnd()) {
                if (Text[i] == '"') {
                    if (i + 1 < n && Text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    // The item ends at the closing quote even when text follows directly: "a"b
                    // gives the two items a and b.
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            // At a comma this item is empty and i stays put, but the comma is consumed below, so
            // the loop still advances. "A,,B" therefore gives three items, the middle one empty.
            std::size_t start = i;
            while (!atEnd() && static_cast<unsigned char>(Text[i]) > 32 && Text[i] != ',')
                ++i;
            item = Text.substr(start, i - start);
        }
        items.push_back(std::move(item));
        skipBlanks();
        // The comma is optional, since blanks alone also separate items: "M A" gives the same two
        // items as "M,A".
        if (!atEnd() && Text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

std::string JoinCommaText(const std::vector<std::string> &Items)
{
    std::string text;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i > 0)
            text += ',';
        const std::string &item = Items[i];
        if (!NeedsQuotes(item)) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

TDerivedSpriteName DeriveSpriteName(const std::string &FileName)
{
    std::string base = FileName;
    // Only the extension is cut, not a directory part, so the character positions below fit a name
    // without directories.
    std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos)
        base.erase(dot);
    // Positions count from zero: "GM1234567.spr" gives M and 123456, and the seventh digit is
    // dropped.
    return {CodePoints(base, 1, 1), CodePoints(base, 2, 6)};
}

// With the default mask, type U, number 001 and the letters M, C and 1 the result is "GU001MC1".
// The order of the steps matters for values that hold markers: a "%a" in the sprite number becomes
// the animation letter, while a "%t" in the heading letter stays as text.
std::string ExpandFileNameMask(const std::string &Mask, const std::string &SpriteType,
                               const std::string &SpriteNumber, const std::string &AnimLetter,
                               const std::string &ElementLetter, const std::string &HeadingLetter)
{
    std::string s = ReplaceString(SpriteType, "%t", Mask);
    s = ReplaceString(SpriteNumber, "%n", s);
    s = ReplaceString(AnimLetter, "%a", s);
    s = ReplaceString(ElementLetter, "%e", s);
    return ReplaceString(HeadingLetter, "%h", s);
}

TExportPlan TExportPlan::Build(const TExportRequest &Request, const TExportShapes &Shapes)
{
    const std::vector<TExportElement> elements = ElementsOf(Request.ExportMode);
    if (elements.empty())
        throw ENothingToExport("No export mode selected");
    if (Request.ImageFileType != 0 && Request.ImageFileType != 1)
        throw ENothingToExport("No image format selected");
    // Looks only at the layers this mode writes, so mode 1 accepts an empty shadow directory.
    for (TExportElement e : elements)
        if (LayerDirOf(Request, e).empty())
            throw EExportRefused(std::string("No image directory set for the ") + LayerNameOf(e) + " images");

    TExportPlan plan;
    plan.FFileType = Request.ImageFileType == 1 ? TExportFileType::Bitmap : TExportFileType::Targa;

    const std::vector<std::string> animLetters = SplitCommaText(Request.AnimTypes);
    const std::vector<std::string> elementLetters = SplitCommaText(Request.ElementTypes);
    const std::vector<std::string> headingLetters = SplitCommaText(Request.Headings);

    // One set for the whole plan, because different layers may be given the same directory.
    std::unordered_set<std::string> stems;
    std::unordered_set<std::string> directories;
    for (unsigned a = 0; a < ExportAnimCount; ++a) {
        const TExportBlockShape &shape = Shapes[a];
        // Skipped before its letter is looked up, so a letter list may be too short for blocks
        // that have no frames.
        if (shape.NumFrames == 0)
            continue;
        for (std::uint32_t h = 0; h < shape.NumHeadings; ++h) {
            TExportGroup group;
            group.Anim = a;
            group.Heading = h;
            group.NumFrames = shape.NumFrames;
            for (TExportElement e : elements) {
                const std::size_t elementIndex = static_cast<std::size_t>(e);
                const std::string &animLetter = Letter(animLetters, a);
                const std::string &elementLetter = Letter(elementLetters, elementIndex);
                const std::string &headingLetter = Letter(headingLetters, h);
                std::string name = ExpandFileNameMask(Request.Mask, Request.SpriteType, Request.SpriteNumber,
                                                      animLetter, elementLetter, headingLetter);
                // Done after the expansion, so that a backslash from the type, the number or a
                // letter counts as well, and before ClimbsOut, which knows only "/".
                for (char &c : name)
                    if (c == '\\')
                        c = '/';
                // Has to come before NormaliseStem, which would resolve the ".." and leave nothing
                // to detect.
                if (ClimbsOut(name))
                    throw EExportRefused("The file name mask leads outside the image directory");
                // The dot is part of the stem: "out" and "GU001MC1" give "out/GU001MC1.", and
                // frame 12 as Targa becomes "out/GU001MC1.12.tga".
                std::string stem = NormaliseStem(JoinPath(LayerDirOf(Request, e), name) + ".");
                // One check per stem covers all frames, because a stem ends in a dot and only
                // digits and the extension follow. A mask without "%h", for instance, is refused
                // once a block with frames has two headings.
                if (!stems.insert(stem).second)
                    throw EExportRefused("The file name mask gives the same name to different images: " + stem +
                                         "0" + plan.Extension());
                if (Request.AutoCreateDirs) {
                    std::string dir = DirectoryOf(stem);
                    // The set drops repeats while the vector keeps the order of first need. Parent
                    // directories are not listed, since Execute creates them along with the
                    // directory.
                    if (!dir.empty() && dir != "/" && directories.insert(dir).second)
                        plan.FDirectories.push_back(dir);
                }
                // stem is moved away here, so whatever needs it has to come before.
                group.Stems.push_back({e, std::move(stem), ColorsOf(Request, e)});
            }
            // Images are counted in 32 bits, so an index past the block's
            // images is refused instead of wrapping onto another heading.
            const std::uint64_t first = 2ull * shape.NumFrames * h;
            // Each heading spans 2 * NumFrames images, of which the first NumFrames are exported:
            // with 8 frames, heading 2 uses images 32 to 39. The error names the first index that
            // does not exist: 36 when the block has 36 images, 32 when it has 30.
            if (first + shape.NumFrames > shape.TotNumFrames)
                throw EListError(static_cast<std::int64_t>(first >= shape.TotNumFrames ? first : shape.TotNumFrames));
            group.FirstImage = static_cast<std::uint32_t>(first);
            // Frame slots without image are counted too, so Execute may return a smaller number.
            plan.FFileCount += static_cast<std::size_t>(group.NumFrames) * group.Stems.size();
            plan.FGroups.push_back(std::move(group));
        }
    }
    return plan;
}

void TExportPlan::ForEachFile(const std::function<void(const TExportFile &)> &Visit) const
{
    // One object is filled again for each visit, so a visitor has to copy what it wants to keep,
    // as Files does.
    TExportFile file;
    for (const TExportGroup &group : FGroups) {
        file.Anim = group.Anim;
        for (std::uint32_t f = 0; f < group.NumFrames; ++f) {
            file.ImageIndex = group.FirstImage + f;
            const std::string number = std::to_string(f);
            for (const TExportStem &stem : group.Stems) {
                file.FileName.assign(stem.Stem).append(number).append(Extension());
                file.Element = stem.Element;
                file.Colors = stem.Colors;
                Visit(file);
            }
        }
    }
}

std::vector<TExportFile> TExportPlan::Files() const
{
    std::vector<TExportFile> files;
    files.reserve(FFileCount);
    ForEachFile([&](const TExportFile &file) { files.push_back(file); });
    return files;
}
