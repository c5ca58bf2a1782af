// Play orders over the link (CMD 7 FNC 0..4), the schedule and the play walk.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "player/Player.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {
// Empty stands alike for a missing file, an empty one and one of `limit` bytes or more, so a
// cut-off text is not passed on. With a limit of 100, a file of 99 bytes is returned and one of
// 100 is refused.
std::string readSmallFile(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string s(limit, '\0');
    in.read(s.data(), static_cast<std::streamsize>(limit));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0 || n >= limit) return {};
    s.resize(n);
    return s;
}
}  // namespace

// Builds the new order in a copy and moves it into playOrder_ only when every line has fitted, so
// an error return leaves the order in memory as it was.
int Player::replacePlayOrder(bool append) {
    // Low byte first: 02h 01h gives 258. Each entry takes 21 bytes, so three entries need at least
    // 2 + 63 = 65 bytes of data.
    const std::size_t count = static_cast<std::size_t>(d(0) | (d(1) << 8));
    // Every entry must have arrived and name a plain file; otherwise the old
    // play order stays.
    if (dataLength() < 2 + 21 * count) return error(0x02);
    std::vector<ProtocolEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        ProtocolEntry e = ProtocolEntry::fromBytes(data() + 2 + 21 * i);
        if (!append) {
            e.name = TrimBlanks(e.name);
            if (!e.name.empty() && e.name.back() == '.') e.name.pop_back();
        }
        if (!safeName(TrimBlanks(e.name))) return error(0x02);
        entries.push_back(e);
    }

    PlayOrderBuffer next = playOrder_;
    std::size_t at = 0;
    if (!append) {
        next.reset();
        renderer_.ClearCustomFonts();
        at = next.firstEntry();
    } else {
        long pos = static_cast<long>(next.firstEntry());
        std::string line;
        at = next.text().size();
        long lineStart = pos;
        bool any = false;
        while (true) {
            const long np = ReadTextLine(next.text(), pos, line, 512);
            if (np < 0) break;
            any = true;
            lineStart = pos;
            if (IsSectionLine(line)) break;
            pos = np;
        }
        if (any) at = static_cast<std::size_t>(lineStart);
    }
    for (const auto& e : entries) {
        const std::string line = BuildPlayOrderLine(e, folderText_) + "\r\n";
        if (!next.insert(at, line)) return error(0x03);
        at += line.size();
        ++next.entryCount;
        // A suffix above 1000 adds a second line after the entry: 1007 gives an overlay_text line
        // for SCROLL/1007.SCR, while 1000 adds none. `at` moves past both lines, so the entries
        // keep the order they arrived in.
        if (!append && e.suffix > 1000) {
            char num[16];
            std::snprintf(num, sizeof num, "%04d.SCR", static_cast<int>(e.suffix));
            const std::string ov =
                "overlay_text, " + folderText_ + "SCROLL/" + num + ", 0, none\r\n";
            if (!next.insert(at, ov)) return error(0x03);
            at += ov.size();
            ++next.entryCount;
        }
    }

    if (!append) {
        stopPlaying();
        ClearScreenBuffers();
    }
    playOrder_ = std::move(next);
    playOrderPath_ = folderText_ + "PLAY/PLAYLIST.INI";
    // Marks the text in memory as newer than the file. The next loadPlayOrder then writes it out
    // instead of reading the old file over it, and this reply does not wait for the disk.
    playOrder_.saved = false;
    lastOrderChange_ = buffer_.now();
    if (!append) variables_.ResetCountersToStart();
    settings_.SetLastLoadTime(nowRecord());
    markUnsaved();
    play_order_loaded_ = true;
    if (auto_play_) {
        play_enabled_ = true;
        playLoopCtr_ = 255;
    }
    // A replaced order makes playStep begin a new pass from the first entry. An append skips this,
    // so the walk goes on from where it is.
    if (!append) {
        entry_.entryCode = entry_.exitCode = 0;
        readPos_ = static_cast<long>(playOrder_.firstEntry());
        restartPending_ = true;
        entryActive_ = false;
        inPass_ = false;
    }
    return 3;
}

// Only memory is emptied here; the file follows when loadPlayOrder next finds the order unsaved.
int Player::emptyPlayOrder() {
    stopPlaying();
    if (!settings_.work.def_enabled) ClearScreenBuffers();
    playOrder_.reset();
    playOrderPath_ = folderText_ + "PLAY/PLAYLIST.INI";
    playOrder_.saved = false;
    lastOrderChange_ = buffer_.now();
    playStarted_ = true;
    readPos_ = static_cast<long>(playOrder_.firstEntry());
    restartPending_ = false;
    inPass_ = false;
    return 3;
}

// Gives one entry per request. The read position belongs to the requesting line and peer, so two
// hosts can read the order at the same time without moving each other's place.
int Player::readPlayOrder(bool first) {
    std::size_t& readBack = walkOfRequest().readBack;
    if (first) readBack = playOrder_.firstEntry();
    std::uint8_t o[23] = {};
    // Two zero bytes tell the host that the list has ended; an entry reply starts with 1 instead.
    if (readBack >= playOrder_.text().size()) {
        reply(o, 2);
        return 1;
    }
    std::string line;
    const long next = ReadTextLine(playOrder_.text(), static_cast<long>(readBack), line, 512);
    readBack = next < 0 ? playOrder_.text().size() : static_cast<std::size_t>(next);
    putU16(o, 1);
    // The next section ends the list. This reply carries an entry of zeros, and the position set
    // to the end makes the following request get the two-byte end reply.
    if (IsSectionLine(line)) {
        readBack = playOrder_.text().size();
    } else {
        const auto b = BuildProtocolEntry(line).toBytes();
        std::memcpy(o + 2, b.data(), 21);
    }
    reply(o, 23);
    return 1;
}

// Loads the stored order into memory without starting play. It is checked in a separate buffer, so
// a missing file or one without a usable section leaves playOrder_ alone.
void Player::showStoredPlayOrder() {
    const auto found = findFile(playOrderPath_);
    const std::string text =
        readSmallFile(found ? found->string() : playOrderPath_, kPlayOrderRoom);
    if (text.empty()) return;
    PlayOrderBuffer stored;
    stored.setText(text);
    const std::size_t first = stored.findSection();
    if (first == 0 || first >= stored.text().size()) return;
    stored.setFirstEntry(first);
    // Memory now equals the file, so loadPlayOrder may read the file again and need not write it.
    stored.saved = true;
    playOrder_ = std::move(stored);
}

int Player::SavePlayOrder() {
    std::error_code ec;
    // An error here is not checked, since the save below then fails and reports it with -1.
    std::filesystem::create_directories(std::filesystem::path(playOrderPath_).parent_path(), ec);
    return saveFileAtomically(playOrderPath_, playOrder_.text()) ? 1 : -1;
}

// ---------------------------------------------------------------- schedule

std::string Player::loadScheduleText() {
    // Received names are stored in upper case; look the file up in any case.
    const auto found = findFile(folderText_ + "PLAY/schedule.dat");
    return found ? readSmallFile(found->string(), kScheduleFileRoom) : std::string();
}

void Player::StartSchedule() {
    schedule_.StartSchedule(clock_.now(), [this] { return loadScheduleText(); });
    // Names from an uploaded schedule must stay inside the PLAY folder.
    auto& t = schedule_.table;
    // The first table entry is exempt from the name check, and the table must hold at least that
    // one for begin() + 1 to be valid.
    t.erase(std::remove_if(t.begin() + 1, t.end(),
                           [](const ScheduleEntry& e) { return !safeName(e.name); }),
            t.end());
}

// ---------------------------------------------------------------- play walk

bool Player::loadPlayOrder() {
    // Unsaved text is written and then played from memory. If the write fails, `saved` stays false
    // and the next pass tries again.
    if (!playOrder_.saved) {
        playOrder_.saved = SavePlayOrder() == 1;
    } else {
        renderer_.ClearCustomFonts();
        const auto found = findFile(playOrderPath_);
        const std::string text =
            readSmallFile(found ? found->string() : playOrderPath_, kPlayOrderRoom);
        if (text.empty()) {
            playOrder_.reset();
            playOrder_.saved = SavePlayOrder() == 1;
            return false;
        }
        playOrder_.setText(text);
    }
    const std::size_t first = playOrder_.findSection();
    // Zero and a position at the end of the text both mean that there is nothing to play.
    if (first == 0 || first >= playOrder_.text().size()) return false;
    playOrder_.setFirstEntry(first);
    readPos_ = static_cast<long>(first);
    return true;
}

// Closes the pass and chooses what the next one plays: with several schedule entries due, they
// take turns pass by pass. The path set here takes effect when loadPlayOrder next reads a file.
void Player::endPass() {
    ++passesEnded_;
    inPass_ = false;
    entryActive_ = false;
    inDelay_ = false;
    firstPass_ = true;
    const auto now = buffer_.now();
    // A pass that played nothing waits a little before the next one.
    nextPassAt_ = playedInPass_ == 0 ? now + std::chrono::milliseconds(1000) : now;
    // Clears only when a single entry is due; with several, the next one in turn may still have
    // something to show.
    if (schedule_.due.size() == 1 && playedInPass_ == 0) ClearScreenBuffers();
    if (schedule_.due.empty())
        schedule_.CheckSchedule(true, clock_.now(), [this] { return loadScheduleText(); });
    if (!schedule_.due.empty()) {
        // With three entries due, turn 2 goes to (2 + 1) % 3 = 0, the first again.
        schedule_.turn = (schedule_.turn + 1) % schedule_.due.size();
        // A pass that played nothing is no play: an idle player neither
        // counts nor saves.
        if (schedule_.due.size() == 1 && playedInPass_ > 0 && settings_.work.dimlevel != 0 &&
            settings_.work.play_counter < 65000) {
            ++settings_.work.play_counter;
            markUnsaved();
        }
        const std::size_t idx = schedule_.due[schedule_.turn];
        if (idx < schedule_.table.size()) {
            currentSchedule_ = schedule_.table[idx];
            playOrderPath_ = folderText_ + "PLAY/" + currentSchedule_->name;
        }
    }
}

// Called again and again, it plays at most one entry per call. A call waits out the pause between
// passes, loads the order when a pass begins, then walks the lines from readPos_ to the next
// playable one.
void Player::playStep() {
    if (!play_enabled_) {
        inPass_ = false;
        entryActive_ = false;
        return;
    }
    const auto now = buffer_.now();
    if (!inPass_) {
        if (now < nextPassAt_) return;
        playedInPass_ = 0;
        if (!loadPlayOrder()) {
            // The run ends; the next one starts afresh.
            RunStart(false);
            nextPassAt_ = now + std::chrono::milliseconds(1000);
            return;
        }
        BlankScreen(0);  // each pass on the sign types that blank
        if (schedule_.due.size() > 1 && settings_.work.play_counter != 0) {
            settings_.work.play_counter = 0;
            markUnsaved();
        }
        inPass_ = true;
        restartPending_ = false;
    }
    if (entryActive_ && now < entryEnds_ && !restartPending_) return;
    if (restartPending_) {
        restartPending_ = false;
        readPos_ = static_cast<long>(playOrder_.firstEntry());
    }
    entryActive_ = false;
    inDelay_ = false;
    // At most a bounded number of lines per step, so the link is served.
    for (int lines = 0; lines < 64; ++lines) {
        std::string line;
        const long next = ReadTextLine(playOrder_.text(), readPos_, line, 512);
        bool due = true;
        // Checked before every line, so a schedule entry whose time runs out ends the pass between
        // two entries and not only at its last line.
        if (currentSchedule_ && currentSchedule_->repeatCheck == 2)
            due = Schedule::IsEntryDue(*currentSchedule_, clock_.now());
        if (next < 0 || IsSectionLine(line) || !due) {
            endPass();
            return;
        }
        // Moved on before parsing, so a line that does not parse is skipped and not tried again.
        readPos_ = next;
        // Parsing works on a copy, so a failed line leaves entry_ at the entry last played.
        PlayEntry e = entry_;
        if (!ParsePlayEntry(TrimBlanks(line), e, &current_)) continue;
        // Look ahead: a picture followed by an overlay text is composed first.
        // Entries passed over at once are looked past: they show nothing.
        if (!renderer_.PassesOver(e.file)) {
            std::string ahead;
            PlayEntry la = e;
            long at = readPos_;
            // Only `at` advances here. readPos_ stays behind the picture, so the overlay text
            // still gets its own turn in a later step.
            while ((at = ReadTextLine(playOrder_.text(), at, ahead, 1024)) >= 0 &&
                   !IsSectionLine(ahead)) {
                if (!ParsePlayEntry(TrimBlanks(ahead), la, nullptr)) break;
                if (renderer_.PassesOver(la.file)) continue;
                if (la.entryCode == 19)
                    renderer_.JoinToOverlayText(e.file, e.entryCode, e.delay, e.exitCode);
                break;
            }
        }
        entry_ = e;
        if (!firstPass_) ++playOrder_.entryCount;
        ++playedInPass_;
        ++entriesPlayed_;
        currentDelay_ = e.delay;
        inDelay_ = e.delay > 0;
        entryActive_ = true;
        std::string name = e.file;
        syncRenderer();
        // A negative delay would turn into a huge unsigned one, -1 into 4294967295, so it counts
        // as 0.
        const int rc = renderer_.PlayEntry(name, static_cast<std::uint32_t>(std::max(e.delay, 0)),
                                           e.entryCode, e.exitCode);
        logUnplayable(name, rc);
        inDelay_ = false;
        entryActive_ = false;
        entryEnds_ = buffer_.now();
        return;
    }
}

// An entry that showed nothing because its file cannot be played (a kind
// the player does not play, a missing or unreadable file) is logged; each
// such entry is logged once until the play order changes or it plays.
void Player::logUnplayable(const std::string& path, int rc) {
    const int kind = PlayKindOfName(path);
    const bool playable = kind == 0 || kind == 1 || kind == 2 || (kind >= 4 && kind <= 9);
    std::string upper = path, blank = folderText_ + "BMP/BLANK";
    for (auto* s : {&upper, &blank})
        for (auto& c : *s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Kept per play order file, so schedules taking turns do not clear each other's lists and log
    // the same entries again.
    auto& logged = unplayable_[playOrderPath_];
    const std::size_t text = std::hash<std::string>{}(playOrder_.text());
    // A changed hash means a changed text, and its bad entries are reported afresh.
    if (logged.text != text) {
        logged.text = text;
        logged.entries.clear();
    }
    // For a playable kind, 0 and -970 count as no failure; for other kinds only BMP/BLANK passes
    // quietly, in any case of letters. Taking the path off the list lets a later failure be logged
    // again.
    if (playable ? rc == 0 || rc == -970 : upper == blank) {
        logged.entries.erase(path);
        return;
    }
    // insert reports false for a path already in the set, which keeps a looping order from
    // repeating the message each pass.
    if (!logged.entries.insert(path).second) return;
    if (playable)
        log_.logf("Unable to play %s ( result=%d )", path.c_str(), rc);
    else
        log_.logf("Unable to play %s ( unknown kind )", path.c_str());
}

}  // namespace lumi::player
