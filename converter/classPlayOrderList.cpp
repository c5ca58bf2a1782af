/*
 * Holds the ordered list of files a display is to play and turns it into the play-order text of
 * RZ4 displays. Effects pass through two steps: an editor identifier becomes a display code when
 * an entry is added, and the code becomes a word when the text is made. Entries are numbered from
 * 1, and font files are kept in front because a font's number is its place among them.
 * RZ4CardFiles works out name, folder and line for each entry, and the text functions join those
 * lines.
 */
#include "converter/classPlayOrderList.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "converter/ConverterFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/ShortName.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

// A fixed moment that stands for no known time; AddPlayOrderEntry compares against exactly this
// value. The daylight flag of -1 lets mktime decide, so the result is steady within one time zone.
TimeStamp UnknownTimeStamp() {
    std::tm tm{};
    tm.tm_year = 80;
    tm.tm_mon = 2;
    tm.tm_mday = 18;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

namespace {

// Editor identifier, display appear code, display leave code.
struct EffectCode {
    int16_t id, appear, leave;
};

// These identifiers follow no formula, and appear and leave may differ: 5 appears with -1 but
// leaves with 4, and 15 appears with -13 but leaves with 0. The regular ranges are worked out in
// the functions below.
constexpr EffectCode kEffectCodes[] = {
    {5, -1, 4},      {10, -1, -1},    {15, -13, 0},      {1000, -12, -12}, {2000, -7, -7},
    {5000, -9, -9},  {5001, -8, -8},  {5002, -11, -11},  {5003, -10, -10}, {10000, -6, -6},
    {11006, -5, -5}, {12005, -2, -2}, {20000, 20000, 0}, {20001, 1, 1},
};

// The pointer is into the constant table and stays valid; null means the identifier has no row.
const EffectCode* effectOf(int16_t id) {
    for (const auto& e : kEffectCodes)
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace

// The table is asked first, then two ranges are computed: 114 gives -14 and 129 gives -29, while
// 20002 gives 2 and 20099 gives 99. Anything else gives 0, which has no effect word.
int16_t PrefixCodeForEffect(int16_t id) {
    if (const auto* e = effectOf(id)) return e->appear;
    if (id >= 114 && id <= 129) return static_cast<int16_t>(100 - id);
    if (id >= 20002 && id <= 20099) return static_cast<int16_t>(id - 20000);
    return 0;
}

// Of the codes above, only those for 20000 to 20099 are positive, so this is true for exactly that
// range.
bool ScrollEntryInThePlayOrderAlone(int16_t id) { return PrefixCodeForEffect(id) > 0; }

// Unlike the appear side there is no rule for 20002 to 20099, so these leave with 0; 20001 has its
// own row and leaves with 1.
int16_t SuffixCodeForEffect(int16_t id) {
    if (const auto* e = effectOf(id)) return e->leave;
    if (id >= 114 && id <= 129) return static_cast<int16_t>(100 - id);
    return 0;
}

namespace {

struct EffectWords {
    int16_t code;
    const char* appear;
    const char* leave;
};

// Keyed by display code, not by editor identifier. Codes without a row, such as 0, -3, -4 and the
// positive ones, come out as "none" from the two name functions.
constexpr EffectWords kEffectWords[] = {
    {-1, "curtain_on", "curtain_off"},
    {-2, "twinkle_on", "twinkle_off"},
    {-5, "dim_on", "dim_off"},
    {-6, "line_drop_on", "line_drop_off"},
    {-7, "wipe_lr", "wipe_lr"},
    {-8, "shift_lr", "shift_lr"},
    {-9, "shift_rl", "shift_rl"},
    {-10, "shift_tb", "shift_tb"},
    {-11, "shift_bt", "shift_bt"},
    {-12, "jump_on", "jump_off"},
    {-13, "Overlay_text", "none"},
    {-14, "checkers", "checkers"},
    {-15, "drop_on", "drop_off"},
    {-16, "open", "open"},
    {-17, "jaws", "jaws"},
    {-18, "scan_horz", "scan_horz"},
    {-19, "paint", "paint"},
    {-20, "shoot", "shoot"},
    {-21, "venetian_on", "venetian_off"},
    {-22, "vertical_on", "vertical_off"},
    {-23, "scan_vert", "scan_vert"},
    {-24, "pulse", "pulse"},
    {-25, "marquee", "marquee"},
    {-26, "linewipe", "linewipe"},
    {-27, "border", "border"},
    {-28, "barrelv", "barrelv"},
    {-29, "barrelh", "barrelh"},
};

const EffectWords* wordsOf(int16_t code) {
    for (const auto& w : kEffectWords)
        if (w.code == code) return &w;
    return nullptr;
}

bool isRZ4(int16_t type) { return type >= 160 && type <= 169; }

// A string no longer than n is returned whole; the subtraction would otherwise wrap below zero.
std::string lastChars(const std::string& s, size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

bool hasFolder(const std::string& s) { return s.find_first_of("/\\") != std::string::npos; }

}  // namespace

// Identifier 5 shows both steps: its appear code -1 gives "curtain_on" here, while its leave code
// 4 has no row and gives "none" in SuffixEffectName.
std::string PrefixEffectName(int16_t code) {
    const auto* w = wordsOf(code);
    return w ? w->appear : "none";
}

std::string SuffixEffectName(int16_t code) {
    const auto* w = wordsOf(code);
    return w ? w->leave : "none";
}

// The folder part keeps its case, because on a case-sensitive disk an upper-cased folder would be
// another one: out/pic.bmp becomes out/PIC.BMP. Both kinds of slash end a folder.
std::string UpperFileName(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return toUpper(path);
    return path.substr(0, cut + 1) + toUpper(path.substr(cut + 1));
}

// Entry 1 is the first element of the vector, and 0 or a number past the end throws. The reference
// is good only until the list is next added to, resized or reordered.
classPlayOrderList::Entry& classPlayOrderList::at(int16_t i) {
    if (i < 1 || i > num_entries()) throw VbError(kErrSubscript);
    return entries_[static_cast<size_t>(i - 1)];
}

const classPlayOrderList::Entry& classPlayOrderList::at(int16_t i) const {
    if (i < 1 || i > num_entries()) throw VbError(kErrSubscript);
    return entries_[static_cast<size_t>(i - 1)];
}

// Growing adds default entries at the end and shrinking drops entries from the end.
void classPlayOrderList::num_entries(int16_t n) {
    if (n < 0) throw VbError(kErrSubscript);
    entries_.resize(static_cast<size_t>(n));
}

// Takes editor identifiers, not display codes, and returns the number of the new last entry. That
// number can change later, when a font is moved to the front.
int16_t classPlayOrderList::AddPlayOrderEntry(const std::string& name, int32_t delay,
                                              int16_t editorPrefix, int16_t editorSuffix,
                                              bool uploadOnly, bool addToPlayorderOnly,
                                              bool isGraphicFrame, TimeStamp stamp) {
    // The limit keeps the count within int16_t, the type in which entries are numbered.
    if (entries_.size() >= 32767) throw VbError(kErrOverflow);
    Entry e;
    e.fileName = UpperFileName(name);
    // A file the converter did not write (a font, the big-font file) keeps
    // the name it has on disk, so that the entry names a file that exists.
    std::error_code ec;
    // Where the disk ignores case both names exist, and the upper-case one is kept.
    if (e.fileName != name && fs::exists(toLocalPath(name), ec) &&
        !fs::exists(toLocalPath(e.fileName), ec))
        e.fileName = name;
    e.delay = delay;
    e.prefix = PrefixCodeForEffect(editorPrefix);
    e.suffix = SuffixCodeForEffect(editorSuffix);
    e.uploadOnly = uploadOnly;
    e.isGraphicFrame = isGraphicFrame;
    // An entry without a known time gets the present one, so the marker value is not stored.
    e.originalTimeStamp = stamp == UnknownTimeStamp() ? clock().now() : stamp;
    e.addToPlayorderOnly = addToPlayorderOnly;
    entries_.push_back(std::move(e));
    return num_entries();
}

// Returns the number by which the display knows the font, listing the font first if it is new. The
// number is its place among the counted CFF entries; 0 means the font was found nowhere, and a
// font that is neither listed nor found is not added.
int classPlayOrderList::AddFontFileToPlayOrder(const std::string& path, int16_t displayType) {
    const std::string name = GetFileNameFromString(path);
    int counter = 0;
    for (const auto& e : entries_) {
        const std::string upper = toUpper(e.fileName);
        // The two extended fonts take a number only on RZ4 displays. With EXTND16.CFF, A.CFF and
        // B.CFF listed, B.CFF is number 2 on other displays and 3 on an RZ4. Counting comes before
        // the name test, so a match includes itself.
        if (endsWith(upper, "CFF")) {
            const std::string tail = lastChars(upper, 11);
            const bool extended = tail == "EXTND08.CFF" || tail == "EXTND16.CFF";
            if (!extended || isRZ4(displayType)) ++counter;
        }
        // Only the file name is compared, without regard to case, so fonts of one name in two
        // folders count as the same font.
        if (toUpper(GetFileNameFromString(e.fileName)) == toUpper(name)) {
            // A font found nowhere, listed by its whole name, keeps number 0.
            const bool found = conv::existingFile(e.fileName) ||
                               conv::existingFile(conv::programFolder() + "CustomFonts/" + name);
            return found ? counter : 0;
        }
    }
    std::string file = path;
    // The path as given is tried first and the program's font folder second.
    if (!conv::existingFile(file)) file = conv::programFolder() + "CustomFonts/" + name;
    const auto found = conv::existingFile(file);
    if (!found) return 0;
    // A font in the program's font folder is listed by its name; one found
    // only where the path names it, by that path, so that it is sent from there.
    const auto inFolder = conv::existingFile(conv::programFolder() + "CustomFonts/" + name);
    std::error_code ec;
    // fs::equivalent compares the files themselves, so another spelling of the path to the
    // folder's own copy still lists the plain name. A path without a folder part is not treated as
    // elsewhere.
    const bool elsewhere = hasFolder(path) && (!inFolder || !fs::equivalent(*inFolder, *found, ec));
    AddPlayOrderEntry(elsewhere ? *found : name, 0, 0, 0, !isRZ4(displayType), false, false,
                      conv::fileTimeOrNow(file));
    // The new entry was appended last and now moves ahead of the non-font files. Because the
    // partition is stable, it lands behind the fonts already listed: their numbers hold, and
    // counter + 1 is right for the new one. An unstable partition could renumber fonts that coded
    // text already refers to.
    std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) {
        const std::string upper = toUpper(e.fileName);
        return endsWith(upper, "CFF") || endsWith(upper, "FNT");
    });
    return counter + 1;
}

// Gives one record per entry, in list order. A file whose extension is not handled below still
// gets a record, but no folder and no line, and RZ4PlayorderTextOf leaves it out.
std::vector<classPlayOrderList::CardFile> classPlayOrderList::RZ4CardFiles() const {
    std::vector<CardFile> out;
    for (const auto& e : entries_) {
        CardFile card;
        std::string file = e.fileName;
        const std::string ext = toUpper(lastChars(e.fileName, 3));
        // AddFontFileToPlayOrder lists fonts of the program's folder by bare name, so the folder
        // is put back here to reach the file.
        if (ext == "CFF" && !hasFolder(file) && !conv::existingFile(file))
            file = conv::programFolder() + "CustomFonts/" + e.fileName;
        card.source = file;
        // The display knows a file by its 8.3 name; a missing file keeps its
        // own name, upper case.
        card.name = conv::existingFile(file) ? conv::shortFileName(file)
                                             : toUpper(GetFileNameFromString(file));
        const std::string delay = std::to_string(e.delay);
        const std::string appear = PrefixEffectName(e.prefix);
        const std::string leave = SuffixEffectName(e.suffix);
        // Must run after card.name is set. An entry A.BMP with appear code -1, delay 5 and leave
        // code 0 gives curtain_on,c:\BMP\A.BMP,5,none.
        auto effectLine = [&](const char* folder) {
            card.folder = folder;
            return appear + ",c:\\" + folder + card.name + "," + delay + "," + leave;
        };
        if (ext == "BMP" || ext == "BSP" || ext == "PHT" || ext == "BCP") {
            card.line = effectLine("BMP\\");
        } else if (ext == "FST") {
            card.line = effectLine("FTEXT\\");
        } else if (ext == "TXT") {
            card.line = effectLine("TEXT\\");
        } else if (ext == "CMD") {
            card.line = effectLine("CMD\\");
        } else if (ext == "AVI") {
            // Movies have a delay but no effect words; scroll, sound and font files have the path
            // alone.
            card.folder = "AVI\\";
            card.line = "c:\\AVI\\" + card.name + "," + delay;
        } else if (ext == "SCR") {
            card.folder = "SCROLL\\";
            card.line = "c:\\SCROLL\\" + card.name;
        } else if (ext == "WAV") {
            card.folder = "WAV\\";
            card.line = "c:\\WAV\\" + card.name;
        } else if (ext == "FNT" || ext == "CFF") {
            card.folder = "FONT\\";
            card.line = "c:\\FONT\\" + card.name;
        }
        out.push_back(std::move(card));
    }
    return out;
}

// Working from ready records lets a caller that already has them make the text without looking up
// the files again. Lines end in CR LF, and an empty list still gives both bracket lines.
std::string classPlayOrderList::RZ4PlayorderTextOf(const std::vector<CardFile>& files) {
    std::string text = "[PLAYSEQ1]\r\n";
    for (const CardFile& f : files)
        if (!f.line.empty()) text += f.line + "\r\n";
    text += "[END PLAYSEQ1]\r\n";
    return text;
}

std::string classPlayOrderList::RZ4PlayorderText() const {
    return RZ4PlayorderTextOf(RZ4CardFiles());
}

// The file gets one CR LF more than RZ4PlayorderText returns, so it ends in an empty line. The
// result is that of the save.
bool classPlayOrderList::CreateRZ4PlayorderFile(const std::string& sFileName) const {
    // A whole save: the old file stays whole when the new one cannot be
    // written, and no link another user planted is followed.
    return saveFileAtomically(toLocalPath(sFileName), RZ4PlayorderText() + "\r\n");
}

}  // namespace lumi
