// A main window for the view, playback and save tests: settings in a
// temporary folder, answers through the scripted prompter, the button-face
// system colour fixed, and small sprite files made by the fixture writer.
#pragma once

#include "CTPGraphUnit.h"
#include "CTPSpriteUnit.h"
#include "DrawSurface.h"
#include "Guarded.h"
#include "MainUnit.h"
#include "ScriptedPrompter.h"
#include "SpriteFixture.h"
#include "SpriteView.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

namespace viewtest {

// The button face as the tests' palette paints it.
constexpr TColor TestButtonFace = 0x00C8D0D4;

// The frame row of the pixel tests, in colour layout 1: a colour pixel
// ($F800: red $F8), a feathered white pixel at alpha $80, two shadow pixels,
// and a last transparent run of 0; the block is 5 pixels wide, so pixel 4 is
// never drawn.
inline std::vector<std::uint16_t> MixedRow() { return {0x0C01, 0xF800, 0x0F80, 0xFFFF, 0x0D02, 0xFA00}; }

// A 1 x 1 frame of one colour word.
inline fixture::Bytes ColourRecord(std::uint16_t Word) { return fixture::Record({std::vector<std::uint16_t>{0xEC01, Word}}); }

// The colour word and the screen colour of image Index of the colour blocks.
// Index in the red and blue bits (distinct for 1024 images), green half up.
inline std::uint16_t ImageWord(int Index)
{
    return static_cast<std::uint16_t>((Index & 31) << 11 | 0x0400 | ((Index >> 5) & 31));
}
inline TColor ImageColour(int Index) { return Color16ToColor(ImageWord(Index), 1); }

// A single-animation file: one uni block of Width x Height with images made
// by Records (NumFrames x 2 of them) and the given step frames.
inline fixture::Bytes SingleSprite(std::uint16_t Width, std::uint16_t Height, std::uint16_t NumFrames,
                                   std::vector<fixture::Bytes> Records, const std::vector<std::uint16_t> &Steps)
{
    fixture::Block block;
    block.dirFlag = 0;
    block.width = Width;
    block.height = Height;
    block.numFrames = NumFrames;
    block.records = std::move(Records);
    for (std::uint16_t frame : Steps)
        block.seq.steps.push_back({frame, 0, 0, 15});
    return fixture::Single7(block);
}

// The 5 x 1 sprite with MixedRow as its one frame.
inline fixture::Bytes MixedSprite()
{
    const fixture::Bytes record = fixture::Record({MixedRow()});
    return SingleSprite(5, 1, 1, {record, record}, {0});
}

// A 1 x 1 uni block whose image i has colour ImageColour(i).
inline fixture::Bytes ColourSprite(std::uint16_t NumFrames, const std::vector<std::uint16_t> &Steps)
{
    std::vector<fixture::Bytes> records;
    for (int i = 0; i < NumFrames * 2; ++i)
        records.push_back(ColourRecord(ImageWord(i)));
    return SingleSprite(1, 1, NumFrames, std::move(records), Steps);
}

// A unit file whose Move block (five headings, 1 x 1) has image i in colour
// ImageColour(i), and the given steps.
inline fixture::Bytes ColourUnit(std::uint16_t NumFrames, const std::vector<std::uint16_t> &Steps)
{
    fixture::Block move;
    move.dirFlag = 1;
    move.width = 1;
    move.height = 1;
    move.numFrames = NumFrames;
    for (int i = 0; i < NumFrames * 10; ++i)
        move.records.push_back(ColourRecord(ImageWord(i)));
    for (std::uint16_t frame : Steps)
        move.seq.steps.push_back({frame, 0, 0, 15});
    fixture::UnitBlocks blocks;
    blocks[0] = move;
    return fixture::Unit13(blocks, fixture::Footer());
}

struct TViewWindow {
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;
    TSystemColorResolver Previous;

    TViewWindow()
    {
        Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), QStringList{QStringLiteral("kavrin")});
        Previous = SetSystemColorResolver([](std::uint8_t Index) { return Index == 15 ? TestButtonFace : TColor(0); });
    }
    ~TViewWindow()
    {
        Form.reset();
        SetSystemColorResolver(std::move(Previous));
    }
    TMainForm *operator->() const { return Form.get(); }

    QString Write(const QString &Name, const fixture::Bytes &Bytes)
    {
        const QString path = Dir.filePath(Name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(Bytes.data()), qint64(Bytes.size()));
        return path;
    }
    // Opens the sprite as the user would; the view then shows its first block.
    void Open(const fixture::Bytes &Bytes, const QString &Name = QStringLiteral("GU001.spr"))
    {
        Form->OpenSpriteFile(Write(Name, Bytes));
    }

    // One tick of the playback timer, as the timer runs it.
    void Tick() { Guarded([&] { Form->PlayTimerTimer(Form->PlayTimer); }); }

    const TQImageSurface &Surface() const { return Form->iSprite->Surface(); }
    // The view's surface row Y as colour values (red in the low byte).
    std::vector<TColor> Row(int Y = 0) const
    {
        std::vector<TColor> row;
        for (int x = 0; x < Surface().Width(); ++x)
            row.push_back(Surface().GetPixel(x, Y));
        return row;
    }
};

} // namespace viewtest
