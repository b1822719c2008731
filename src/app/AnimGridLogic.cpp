/*
 * Reads typed numbers, filters keys, holds grid cells in memory and turns a sprite into the texts
 * of the block and footer lists. The key filters judge one character at a time, so a text they let
 * through can still be refused by the number parser. The captions "Victory" and "Death" are both
 * written and compared here, so the two functions must keep the same words. Only TMemoryGrid keeps
 * data between calls.
 */
#include "AnimGridLogic.h"

#include "CTPSpriteUnit.h"

#include <limits>

std::optional<std::int32_t> ParseDecimalInt32(const QString &text)
{
    const int length = static_cast<int>(text.size());
    int pos = 0;
    bool negative = false;
    if (pos < length && text[pos] == QLatin1Char('-')) {
        negative = true;
        ++pos;
    }
    // Catches both an empty text and a lone "-", since the sign has already been skipped.
    if (pos == length)
        return std::nullopt;
    // Accumulate as a negative number so that -2147483648 fits.
    std::int64_t value = 0;
    for (; pos < length; ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Allows a magnitude of 2147483648, one past the positive limit, because "-2147483648"
        // needs it. Stopping here on each digit also keeps the 64-bit value from overflowing on
        // long texts.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Decides the case let through above: "2147483648" fails here, while "-2147483648" has been
    // negated and fits.
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A text such as "12a" gives 0, not 12, and cannot be told from a typed "0".
std::int32_t IntegerOrZero(const QString &text)
{
    return ParseDecimalInt32(text).value_or(0);
}

bool GridKeyPasses(QChar key)
{
    const char16_t c = key.unicode();
    return c == KeyBackspace || c == KeyEnter || c == u'-' || (c >= u'0' && c <= u'9');
}

bool NumberEditKeyPasses(QChar key)
{
    const char16_t c = key.unicode();
    return c == KeyBackspace || (c >= u'0' && c <= u'9');
}

QString TMemoryGrid::Cell(int col, int row) const
{
    // Row -1, which stands for no selection, reads as an empty text.
    if (row < 0 || row >= RowCount() || col < 0 || col >= FCols)
        return QString();
    return FCells[row][col];
}

void TMemoryGrid::SetCell(int col, int row, const QString &text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= FCols)
        return;
    FCells[row][col] = text;
}

TAnimList BuildAnimList(const TCTPSpriteFile &sprite)
{
    // The list shows Work before Victory/Death, unlike the file's order.
    static const int Order[] = {aiMove, aiAttack, aiIdle, aiWork, aiVictoryDeath, aiEffects, aiFlash};
    // Indexed by block number, not by list position; the null at 3 is never read, as that caption
    // depends on the death flag.
    static const char *const Captions[] = {"Move", "Attack", "Idle", nullptr, "Work", "Effects", "Flash"};
    TAnimList list;
    for (int index : Order) {
        const TCTPAnimBlock *block = sprite.GetAnim(static_cast<std::uint32_t>(index));
        if (block == nullptr || block->NumFrames() == 0)
            continue;
        QString caption = index == aiVictoryDeath ? VictoryDeathCaption(sprite.IsDeathAnim != 0)
                                                  : QString::fromLatin1(Captions[index]);
        // Taken before the entry is added, so the size is its position: with only Move, Idle and
        // Victory/Death present it is 2, while AnimIndex is 3.
        if (index == aiVictoryDeath)
            list.VictoryDeathIndex = static_cast<int>(list.Entries.size());
        list.Entries.push_back({caption, index});
    }
    return list;
}

QString VictoryDeathCaption(bool isDeath)
{
    return isDeath ? QStringLiteral("Death") : QStringLiteral("Victory");
}

// The caption shows the present state and the answer is the opposite one; the comparison is exact,
// including case.
std::optional<bool> VictoryDeathToggle(const QString &caption)
{
    if (caption == QLatin1String("Victory"))
        return true;
    if (caption == QLatin1String("Death"))
        return false;
    return std::nullopt;
}

namespace {

QString FlagLine(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

void AddPoints(QStringList &lines, const THeadingPoints &points)
{
    for (int h = 0; h < 5; ++h)
        lines << QStringLiteral("%1,%2").arg(points[h].X).arg(points[h].Y);
}

} // namespace

QStringList FooterListLines(const TCTPSpriteFile &sprite)
{
    QStringList lines;
    if (sprite.Kind() != SpriteFileKind::Unit)
        return lines;
    lines << FlagLine(sprite.HasAttackFirePoints != 0);
    AddPoints(lines, sprite.AttackFirePoints);
    lines << QString();
    lines << FlagLine(sprite.HasWorkFirePoints != 0);
    AddPoints(lines, sprite.WorkFirePoints);
    lines << QString();
    AddPoints(lines, sprite.MoveOffsets);
    lines << QString();
    AddPoints(lines, sprite.IdleShieldPoints);
    lines << QString();
    AddPoints(lines, sprite.AttackShieldPoints);
    lines << QString();
    AddPoints(lines, sprite.MoveShieldPoints);
    lines << QString();
    AddPoints(lines, sprite.WorkShieldPoints);
    lines << QString();
    AddPoints(lines, sprite.VictoryDeathShieldPoints);
    // Follows the last points without a blank line, so the flag is at index 49.
    lines << FlagLine(sprite.IsDeathAnim != 0);
    return lines;
}
