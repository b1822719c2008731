/*
 * Reads the block shapes from a sprite and carries out a plan built from them. Execute creates the
 * directories, lets ForEachFile name one image after another, hands each to the writer for its
 * element and file type, and commits the shared file writer at the end. A plan holds only block
 * numbers and image indexes, so Execute needs the same sprite, unchanged, whose shapes went into
 * Build.
 */
#include "ExportPlan.h"

#include "CTPGraphUnit.h"
#include "CTPSpriteUnit.h"

#include <filesystem>
#include <system_error>

TExportShapes ExportShapesOf(TCTPSpriteFile &Sprite)
{
    // Starts with zeros throughout, so an absent block keeps NumFrames 0 and Build skips it.
    TExportShapes shapes{};
    for (unsigned a = 0; a < ExportAnimCount; ++a) {
        TCTPAnimBlock *block = Sprite.GetAnim(a);
        if (!block)
            continue;
        shapes[a].NumFrames = block->NumFrames();
        shapes[a].NumHeadings = block->NumHeadings();
        shapes[a].TotNumFrames = block->TotNumFrames();
    }
    return shapes;
}

std::size_t TExportPlan::Execute(TCTPSpriteFile &Sprite) const
{
    for (const std::string &dir : FDirectories) {
        // Selects the overload that reports through an error code instead of throwing.
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
    }
    // No file is flushed on its own: the whole export is made durable once,
    // when every file has been written.
    TExportFileWriter files;
    std::size_t written = 0;
    const bool targa = FFileType == TExportFileType::Targa;
    ForEachFile([&](const TExportFile &file) {
        TCTPAnimBlock *block = Sprite.GetAnim(file.Anim);
        const TCTPGraphic *image = block ? block->GetFrame(static_cast<std::uint16_t>(file.ImageIndex)) : nullptr;
        // Leaves only this visit: the export goes on with the next file, and the slot is not
        // counted.
        if (!image || image->Height() == 0xFFFF)
            return;
        const TExportColors &c = file.Colors;
        switch (file.Element) {
        case TExportElement::Combined:
            // Shadow mode 0: the solid shadow colour.
            targa ? image->SaveCombinedToTGA(file.FileName, c.Back, c.Second, 0, files)
                  : image->SaveCombinedToBMP(file.FileName, c.Back, c.Second, 0, files);
            break;
        case TExportElement::MaskedPixels:
            targa ? image->SaveMaskedPixelsToTGA(file.FileName, c.Back, files)
                  : image->SaveMaskedPixelsToBMP(file.FileName, c.Back, files);
            break;
        case TExportElement::Pixels:
            targa ? image->SavePixelsToTGA(file.FileName, c.Back, files)
                  : image->SavePixelsToBMP(file.FileName, c.Back, files);
            break;
        case TExportElement::Mask:
            targa ? image->SaveMaskToTGA(file.FileName, c.Back, c.Second, files)
                  : image->SaveMaskToBMP(file.FileName, c.Back, c.Second, files);
            break;
        case TExportElement::Shadow:
            targa ? image->SaveShadowToTGA(file.FileName, c.Back, c.Second, files)
                  : image->SaveShadowToBMP(file.FileName, c.Back, c.Second, files);
            break;
        }
        // Reached only when the writer did not throw. An exception passes through ForEachFile and
        // out of Execute, so Commit is not reached either.
        ++written;
    });
    files.Commit();
    return written;
}
