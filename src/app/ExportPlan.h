// The export of all frames, worked out whole before anything is written.
//
// TExportPlan::Build takes the export settings and the shape of the sprite's
// seven animation blocks (frames, headings, images) and computes every
// directory and file name, with the writer and colours of each file. It
// checks everything that input can get wrong (no mode or format chosen, an
// empty layer directory, a mask that leads outside the layer directory,
// names that collide, letter lists that are too short, image indexes beyond
// a block's images) and refuses before a single directory or file exists.
// Execute then creates the directories and writes the files with the frame
// image's writers.
//
// Names: layer directory, "/", the expanded mask, ".", the frame number in
// decimal, ".tga" or ".bmp". In the expanded mask both "\" and "/" separate
// directories.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SysUtils.h"

class TCTPSpriteFile;

// Built-in file-name mask and letter lists.
inline constexpr const char *DefaultExportMask = "G%t%n%a%e%h";
inline constexpr const char *DefaultAnimTypes = "M,A,I,V,W,E,F";
inline constexpr const char *DefaultElementTypes = "C,A,P,M,S";
inline constexpr const char *DefaultHeadingLetters = "1,2,3,4,5";

// Number of animation blocks walked (GetAnim 0 to 6) and of headings a block
// can have.
inline constexpr unsigned ExportAnimCount = 7;

// Splits comma text into items: blanks and control characters before an item
// are skipped; an item that starts with a double quote is the quoted text
// (a doubled quote stands for one; an unclosed quote takes the rest of the
// text); any other item runs up to the next blank, control character or
// comma; after an item blanks are skipped, and a comma there together with
// the blanks after it. An empty text gives no items; a comma at the very end
// adds none.
std::vector<std::string> SplitCommaText(const std::string &Text);

// Joins items into comma text that SplitCommaText gives back item for item:
// an item that is empty or holds a comma, a double quote or a character of
// code 32 or below is put in double quotes with its quotes doubled. So
// plain letters give "M,A,I,V,W,E,F".
std::string JoinCommaText(const std::vector<std::string> &Items);

// The sprite type and number that a sprite file name stands for: the base
// name is the name less its extension (cut at the last dot unless a "/"
// follows it); the type is its second character, the number its characters
// three to eight (characters are Unicode code points of the UTF-8 text).
// Either is shorter or empty when the base name is: "GU001.spr" gives U and
// 001, "G.spr" gives two empty texts.
struct TDerivedSpriteName {
    std::string SpriteType;
    std::string SpriteNumber;
};
TDerivedSpriteName DeriveSpriteName(const std::string &FileName);

// The mask with "%t", "%n", "%a", "%e" and "%h" replaced, in this order, by
// the sprite type, the sprite number and the three letters. A value that
// holds a later marker is replaced again by the later step; every step ends,
// also when a value holds its own marker.
std::string ExpandFileNameMask(const std::string &Mask, const std::string &SpriteType,
                               const std::string &SpriteNumber, const std::string &AnimLetter,
                               const std::string &ElementLetter, const std::string &HeadingLetter);

// The layer an exported file holds; the value is its element index (the item
// of the element letter list).
enum class TExportElement : std::uint8_t {
    Combined = 0,      // mode 1, pixel directory
    MaskedPixels = 1,  // mode 2, pixel directory
    Pixels = 2,        // mode 3, pixel directory
    Mask = 3,          // mode 3, mask directory
    Shadow = 4,        // modes 2 and 3, shadow directory
};

enum class TExportFileType : std::uint8_t { Targa = 0, Bitmap = 1 };

// What the export is asked to do: the settings as the export command hands
// them over (mask and letters already chosen: the built-in ones or the
// user's).
struct TExportRequest {
    int ExportMode = 0;       // 1 combined, 2 masked pixels + shadow, 3 pixels + mask + shadow
    int ImageFileType = -1;   // 0 Targa, 1 Windows bitmap
    std::string Mask = DefaultExportMask;
    std::string SpriteType;
    std::string SpriteNumber;
    std::string AnimTypes = DefaultAnimTypes;
    std::string ElementTypes = DefaultElementTypes;
    std::string Headings = DefaultHeadingLetters;
    bool AutoCreateDirs = false;
    // Layer directories, in full (the separate ones or the image directory).
    std::string PixImageDir;
    std::string MaskImageDir;
    std::string ShadowImageDir;
    // Platform colour values (red in the low byte).
    std::uint32_t BGColor = 0;
    std::uint32_t SHColor = 0;
    std::uint32_t ShImgBGColor = 0;
    std::uint32_t ShImgSHColor = 0;
    std::uint32_t MaskImgBGColor = 0;
    std::uint32_t MaskImgMskColor = 0xFFFFFF;
    bool DiverseColors = false;
};

// The part of an animation block the plan needs.
struct TExportBlockShape {
    std::uint32_t NumFrames = 0;
    std::uint32_t NumHeadings = 0;
    std::uint32_t TotNumFrames = 0;
};
using TExportShapes = std::array<TExportBlockShape, ExportAnimCount>;

// The shapes of the seven blocks of a sprite file (absent blocks: no frames).
TExportShapes ExportShapesOf(TCTPSpriteFile &Sprite);

// The colours a writer is given: the background; the shadow colour of a
// combined or shadow file, the mask colour of a mask file. A combined file
// always shows its shadow in the solid shadow colour (shadow mode 0).
struct TExportColors {
    std::uint32_t Back = 0;
    std::uint32_t Second = 0;
};

// One element of one heading: its name stem (everything up to and including
// the dot before the frame number) and its colours.
struct TExportStem {
    TExportElement Element;
    std::string Stem;
    TExportColors Colors;
};

// One heading of one block: the files stem + f + extension for f from 0 to
// NumFrames - 1, image FirstImage + f of the block.
struct TExportGroup {
    unsigned Anim = 0;
    unsigned Heading = 0;
    std::uint32_t FirstImage = 0;
    std::uint32_t NumFrames = 0;
    std::vector<TExportStem> Stems;  // the mode's elements in writing order
};

// One file of the plan.
struct TExportFile {
    std::string FileName;
    unsigned Anim = 0;
    std::uint32_t ImageIndex = 0;
    TExportElement Element = TExportElement::Combined;
    TExportColors Colors;
};

// A refusal before anything is written because the export would do nothing
// (shown as information).
class ENothingToExport : public Exception {
    using Exception::Exception;
};
// A refusal before anything is written because the settings would write the
// wrong files (shown as an error).
class EExportRefused : public Exception {
    using Exception::Exception;
};

class TExportPlan {
public:
    // Works out the whole export, or throws: ENothingToExport ("No export
    // mode selected", "No image format selected"), EExportRefused (an empty
    // layer directory, ".." in the expanded mask, colliding names) or
    // EListError ("List index out of bounds (%d)": a missing letter, or an
    // image index beyond a block's images), the first found in walk order.
    static TExportPlan Build(const TExportRequest &Request, const TExportShapes &Shapes);

    TExportFileType FileType() const { return FFileType; }
    const char *Extension() const { return FFileType == TExportFileType::Bitmap ? ".bmp" : ".tga"; }
    // Directories to create, in the order first needed (empty when the
    // request does not ask for directories to be created).
    const std::vector<std::string> &Directories() const { return FDirectories; }
    const std::vector<TExportGroup> &Groups() const { return FGroups; }
    std::size_t FileCount() const { return FFileCount; }

    // Every file in writing order: for each group, each frame, each element.
    void ForEachFile(const std::function<void(const TExportFile &)> &Visit) const;
    std::vector<TExportFile> Files() const;

    // Creates the directories (failures are left to the file writes that
    // follow) and writes every file with the frame image's writer; a frame
    // slot without image writes nothing. No file is flushed on its own: once
    // all are written, the file systems written to are flushed together.
    // Returns the number of files written. A failing write ends the export
    // with the writer's error; the files written before it stay.
    std::size_t Execute(TCTPSpriteFile &Sprite) const;

private:
    TExportFileType FFileType = TExportFileType::Targa;
    std::vector<std::string> FDirectories;
    std::vector<TExportGroup> FGroups;
    std::size_t FFileCount = 0;
};
