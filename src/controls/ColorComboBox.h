// The colour combo box: a drop-down list of sixteen named colours, a
// "Custom" entry standing for one freely set colour and a "System" entry
// standing for the button-face colour. Each entry is drawn as a swatch of its
// colour with its name in bold in a colour that stands out from it.
//
// Colours are the platform's 32-bit colour values: red in byte 0, green in
// byte 1, blue in byte 2; a value with the top bit set names a system colour
// whose index is the low byte ($8000000F is the button face), drawn as the
// colour it currently stands for.
#pragma once

#include <QComboBox>

#include <cstdint>

class QPainter;

class TColorComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int EntryCount = 18;
    static constexpr int CustomIndex = 16;
    static constexpr int SystemIndex = 17;
    static constexpr int BlueIndex = 12;
    static constexpr std::uint32_t clBtnFace = 0x8000000Fu;
    static constexpr std::uint32_t clBtnText = 0x80000012u;
    static constexpr std::uint32_t DefaultCustomColor = 0x808080u;
    static constexpr int DefaultItemHeight = 16;
    // The item texts, as one comma text.
    static const char ColorNames[];

    // Filled with the eighteen entries, "Blue" selected, CustomColor gray.
    explicit TColorComboBox(QWidget *parent = nullptr);

    // The colour of the selected entry; CustomColor() for "Custom", for no
    // selection and for a position beyond the table.
    std::uint32_t SelColor() const;
    // Selects the entry whose colour equals Color in all 32 bits; any other
    // value is stored in CustomColor and selects "Custom". Fires no
    // Changed(): that is for the user's choice only.
    void SetSelColor(std::uint32_t Color);

    // The colour of "Custom"; writing it does not repaint.
    std::uint32_t CustomColor() const { return FCustomColor; }
    void SetCustomColor(std::uint32_t Color) { FCustomColor = Color; }

    // The height of one entry in the list (16 by default).
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Height);

    // The entry table: colour value and text colour of entry Index, with
    // Custom standing for CustomColor. Index outside the table gives Custom.
    static std::uint32_t EntryColor(int Index, std::uint32_t Custom);
    static std::uint32_t EntryTextColor(int Index, std::uint32_t Custom);
    // The entry of a colour value: 0-15 or SystemIndex, else CustomIndex.
    static int IndexOfColor(std::uint32_t Color);
    // The colour a platform colour value stands for: a plain value gives its
    // red, green and blue; a system colour its palette colour; an unknown
    // system colour black.
    static QColor ResolveColor(std::uint32_t Color, const QPalette &Palette);

    // Draws entry Index into Rect as the list and the closed box show it.
    void PaintEntry(QPainter &Painter, const QRect &Rect, int Index, bool Selected) const;

signals:
    // The user chose an entry (not fired when SelColor is written). A handler
    // that fails goes to the program's error handler (Guarded.h).
    void Changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::uint32_t FCustomColor = DefaultCustomColor;
    int FItemHeight = DefaultItemHeight;
};
