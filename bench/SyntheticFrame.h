// Synthetic frame images shaped like real sprite frames: a rounded body of
// colour runs with a feathered edge pixel on each side, a shadow run to its
// right, transparent margins and a few empty rows at the top.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace bench {

using SyntheticRow = std::optional<std::vector<std::uint16_t>>;

inline void PutRun(std::vector<std::uint16_t> &Words, std::uint8_t Tag, int Length)
{
    while (Length > 0) {
        const int n = std::min(Length, 255);
        Words.push_back(static_cast<std::uint16_t>(Tag << 8 | n));
        Length -= n;
    }
}

// Rows in colour layout 1; Seed varies the colours from frame to frame.
inline std::vector<SyntheticRow> SyntheticRows(int Width, int Height, unsigned Seed = 0)
{
    std::vector<SyntheticRow> rows;
    const int top = Height / 12;
    for (int y = 0; y < Height; ++y) {
        if (y < top) {
            rows.emplace_back(std::nullopt);
            continue;
        }
        // Body half-width follows an ellipse; the shadow trails to the right.
        const double t = (y - top + 0.5) / double(Height - top) * 2.0 - 1.0;
        const int half = std::max(1, int(Width * 0.32 * std::sqrt(std::max(0.0, 1.0 - t * t))));
        const int centre = Width * 2 / 5;
        const int left = std::max(0, centre - half);
        const int body = std::min(2 * half, Width - left - 2);
        const int shadow = std::min(Width / 6, Width - left - body - 2);
        std::vector<std::uint16_t> w;
        PutRun(w, 0x0A, left);
        w.push_back(0x0F60);
        w.push_back(static_cast<std::uint16_t>(0x8410 + Seed + y));
        for (int done = 0; done < body;) {
            const int n = std::min(body - done, 255);
            w.push_back(static_cast<std::uint16_t>(0x0C00 | n));
            for (int k = 0; k < n; ++k)
                w.push_back(static_cast<std::uint16_t>((Seed * 31 + y * 64 + (done + k) * 7) & 0xFFDF));
            done += n;
        }
        w.push_back(0x0FA0);
        w.push_back(static_cast<std::uint16_t>(0x4208 + Seed));
        PutRun(w, 0x0D, std::max(shadow, 0));
        w.push_back(0xFA00 | static_cast<std::uint16_t>(std::clamp(Width - left - body - 2 - std::max(shadow, 0), 0, 255)));
        rows.emplace_back(std::move(w));
    }
    return rows;
}

} // namespace bench
