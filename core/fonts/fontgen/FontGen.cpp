// Makes a built-in LED font file (96 glyph records for the characters 32 to
// 127, no head) from a BDF bitmap font. Slot 127 holds the broken bar (166),
// which the font engine draws in its place.
//
//   lumi_fontgen OUT.cmd SOURCE.bdf --cell WxH [--skip-top N] [--pad-top N]
//                [--scale N] [--bold] [--proportional SPACE_ADVANCE]
//   lumi_fontgen --join OUT.cmd FONT.cmd WxH [FONT.cmd WxH ...]
//
// --cell       the font's cell in dots (record size 1 + strips x H)
// --skip-top   source rows dropped above the glyphs (before scaling)
// --pad-top    blank rows above the glyphs in the cell
// --scale      whole-number enlargement of the source dots
// --bold       dots are doubled one column to the right where that keeps
//              the gaps between strokes
// --proportional  glyphs start at the cell's first column and advance by
//              their own width plus two blank columns (for fonts taller than 8,
//              whose advance is the width byte + 3); the space advances by
//              SPACE_ADVANCE dots. Without it every glyph advances by the cell
//              width, or by its ink width + 1 when that is wider.
// --join       writes font files of 96 glyphs back to back, each behind the
//              display's font head (12, 96, cell width, height): the display's
//              24-dot font file is the 24 x 24 and the 24 x 32 font so joined.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int advance = 0;
    int bbw = 0, bbh = 0, bbx = 0, bby = 0;
    std::vector<std::string> hexRows;
};

struct Bdf {
    int ascent = 0;
    int descent = 0;
    std::map<int, Glyph> glyphs;
};

bool readBdf(const std::string& file, Bdf& bdf) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    Glyph g;
    int code = -1;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "FONT_ASCENT") {
            s >> bdf.ascent;
        } else if (key == "FONT_DESCENT") {
            s >> bdf.descent;
        } else if (key == "STARTCHAR") {
            g = Glyph{};
            code = -1;
        } else if (key == "ENCODING") {
            s >> code;
        } else if (key == "DWIDTH") {
            s >> g.advance;
        } else if (key == "BBX") {
            s >> g.bbw >> g.bbh >> g.bbx >> g.bby;
        } else if (key == "BITMAP") {
            while (std::getline(in, line) && line.rfind("ENDCHAR", 0) != 0)
                g.hexRows.push_back(line);
            if (code >= 0) bdf.glyphs[code] = g;
        }
    }
    return !bdf.glyphs.empty();
}

using Bitmap = std::vector<std::vector<bool>>;  // [row][column]

// The glyph in source cell coordinates: row 0 is the font's top row.
Bitmap sourceBitmap(const Bdf& bdf, const Glyph& g) {
    const int rows = bdf.ascent + bdf.descent;
    const int cols = std::max(g.advance, g.bbx + g.bbw) + 1;
    Bitmap b(static_cast<size_t>(rows), std::vector<bool>(static_cast<size_t>(cols), false));
    for (size_t r = 0; r < g.hexRows.size(); ++r) {
        const unsigned long bits = std::strtoul(g.hexRows[r].c_str(), nullptr, 16);
        const int nbits = static_cast<int>(g.hexRows[r].size()) * 4;
        const int y = bdf.ascent - 1 - (g.bby + g.bbh - 1 - static_cast<int>(r));
        if (y < 0 || y >= rows) continue;
        for (int c = 0; c < g.bbw; ++c) {
            const int x = g.bbx + c;
            if (x >= 0 && x < cols && ((bits >> (nbits - 1 - c)) & 1u))
                b[static_cast<size_t>(y)][static_cast<size_t>(x)] = true;
        }
    }
    return b;
}

bool rowInk(const std::vector<bool>& row) {
    for (bool v : row)
        if (v) return true;
    return false;
}

struct Options {
    int width = 0, height = 0, skipTop = 0, padTop = 0, scale = 1;
    bool bold = false;
    int spaceAdvance = -1;  // proportional when >= 0
};

// Fits the glyph rows into the cell: rows are placed by skip/pad; a glyph
// that pokes out is moved in when it fits, and a glyph taller than the cell
// loses repeated rows first, then rows at its top.
Bitmap fitRows(Bitmap src, const Options& o) {
    const int h = o.height;
    int first = -1, last = -1;
    for (int r = 0; r < static_cast<int>(src.size()); ++r) {
        if (rowInk(src[static_cast<size_t>(r)])) {
            if (first < 0) first = r;
            last = r;
        }
    }
    const size_t cols = src.empty() ? 0 : src[0].size();
    Bitmap out(static_cast<size_t>(h), std::vector<bool>(cols, false));
    if (first < 0) return out;
    Bitmap ink(src.begin() + first, src.begin() + last + 1);
    int top = (first - o.skipTop) * o.scale + o.padTop;
    auto tall = [&] { return static_cast<int>(ink.size()) * o.scale > h; };
    while (tall()) {
        bool removed = false;
        for (size_t i = ink.size() / 2, n = 0; n + 1 < ink.size() && !removed; ++n) {
            const size_t k = (i + n) % (ink.size() - 1);
            if (ink[k] == ink[k + 1]) {
                ink.erase(ink.begin() + static_cast<long>(k));
                removed = true;
            }
        }
        if (!removed) {
            ink.erase(ink.begin());
            top += o.scale;
        }
    }
    const int span = static_cast<int>(ink.size()) * o.scale;
    if (top < 0) top = 0;
    if (top + span > h) top = h - span;
    for (size_t r = 0; r < ink.size(); ++r) {
        for (int s = 0; s < o.scale; ++s)
            out[static_cast<size_t>(top) + r * static_cast<size_t>(o.scale) +
                static_cast<size_t>(s)] = ink[r];
    }
    return out;
}

// Scales columns, thickens, and shifts to the first column when proportional.
Bitmap shapeColumns(const Bitmap& rows, const Options& o, int& inkWidth) {
    const size_t cols = rows.empty() ? 0 : rows[0].size();
    const size_t outCols = cols * static_cast<size_t>(o.scale) + 1;
    Bitmap out(rows.size(), std::vector<bool>(outCols, false));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < cols; ++c) {
            if (!rows[r][c]) continue;
            for (int s = 0; s < o.scale; ++s)
                out[r][c * static_cast<size_t>(o.scale) + static_cast<size_t>(s)] = true;
            // Thicken to the right, but never close a one-dot gap between strokes.
            if (o.bold && (c + 1 >= cols || !rows[r][c + 1]) &&
                (c + 2 >= cols || !rows[r][c + 2])) {
                out[r][(c + 1) * static_cast<size_t>(o.scale)] = true;
            }
        }
    }
    int left = static_cast<int>(outCols), right = -1;
    for (const auto& row : out) {
        for (size_t c = 0; c < outCols; ++c) {
            if (row[c]) {
                left = std::min(left, static_cast<int>(c));
                right = std::max(right, static_cast<int>(c));
            }
        }
    }
    if (right < 0) {
        inkWidth = 0;
        return out;
    }
    if (o.spaceAdvance >= 0 && left > 0) {
        for (auto& row : out) row.erase(row.begin(), row.begin() + left);
        right -= left;
    }
    inkWidth = right + 1;
    return out;
}

int strips(int w) { return (w + (w % 8)) / 8; }

// --join: each font file must hold exactly 96 records of its cell.
int joinFonts(int argc, char** argv) {
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::cerr << "usage: lumi_fontgen --join OUT.cmd FONT.cmd WxH [FONT.cmd WxH ...]\n";
        return 2;
    }
    std::string out;
    for (int i = 3; i + 1 < argc; i += 2) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i + 1], "%dx%d", &w, &h) != 2 || w <= 0 || w > 255 || h <= 0 ||
            h > 255 || strips(w) > 3) {
            std::cerr << "bad cell size " << argv[i + 1] << "\n";
            return 2;
        }
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        const std::string glyphs((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        const std::size_t want = 96 * static_cast<std::size_t>(1 + strips(w) * h);
        if (glyphs.size() != want) {
            std::cerr << argv[i] << ": not 96 glyphs of a " << argv[i + 1] << " cell\n";
            return 1;
        }
        out += static_cast<char>(12);
        out += static_cast<char>(96);
        out += static_cast<char>(w);
        out += static_cast<char>(h);
        out += glyphs;
    }
    std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--join") return joinFonts(argc, argv);
    if (argc < 5) {
        std::cerr << "usage: lumi_fontgen OUT.cmd SOURCE.bdf --cell WxH [--skip-top N] [--pad-top "
                     "N] [--scale N] "
                     "[--bold] [--proportional SPACE_ADVANCE]\n";
        return 2;
    }
    const std::string outFile = argv[1];
    const std::string bdfFile = argv[2];
    Options o;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--cell") {
            const std::string v = next();
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2) return 2;
        } else if (a == "--skip-top") {
            o.skipTop = std::atoi(next().c_str());
        } else if (a == "--pad-top") {
            o.padTop = std::atoi(next().c_str());
        } else if (a == "--scale") {
            o.scale = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--bold") {
            o.bold = true;
        } else if (a == "--proportional") {
            o.spaceAdvance = std::atoi(next().c_str());
        } else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    if (o.width <= 0 || o.height <= 0 || strips(o.width) > 3) {
        std::cerr << "bad cell size\n";
        return 2;
    }
    Bdf bdf;
    if (!readBdf(bdfFile, bdf)) {
        std::cerr << "cannot read " << bdfFile << "\n";
        return 1;
    }
    const int s = strips(o.width);
    const int tall = o.height > 8 ? 3 : 0;
    std::string out;
    for (int code = 32; code <= 127; ++code) {
        const int from = code == 127 ? 166 : code;
        std::string record(static_cast<size_t>(1 + s * o.height), '\0');
        int widthByte = o.width - tall;
        auto it = bdf.glyphs.find(from);
        if (it != bdf.glyphs.end()) {
            int ink = 0;
            Bitmap b = shapeColumns(fitRows(sourceBitmap(bdf, it->second), o), o, ink);
            if (ink > s * 8) {
                std::cerr << "glyph " << code << " is wider than the cell\n";
                return 1;
            }
            if (o.spaceAdvance >= 0) {
                widthByte = ink == 0 ? o.spaceAdvance - tall : ink + 2 - tall;
            } else {
                widthByte = std::max(o.width, ink + 1) - tall;
            }
            for (int strip = 0; strip < s; ++strip) {
                for (int row = 0; row < o.height; ++row) {
                    unsigned v = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const size_t c = static_cast<size_t>(strip * 8 + bit);
                        if (c < b[static_cast<size_t>(row)].size() &&
                            b[static_cast<size_t>(row)][c])
                            v |= 128u >> bit;
                    }
                    record[static_cast<size_t>(1 + strip * o.height + row)] = static_cast<char>(v);
                }
            }
        }
        record[0] = static_cast<char>(std::max(0, widthByte));
        out += record;
    }
    std::ofstream f(outFile, std::ios::binary);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
        std::cerr << "cannot write " << outFile << "\n";
        return 1;
    }
    return 0;
}
