// Randomised exchanges of the host's control with the real player: one host
// on TCP and one on the serial line at the same time, each through a relay
// that drops, delays and reorders units at random (for a display that echoes
// the numbers also repeats them and holds some past the host's reply wait, so
// that resends and late answers happen) and renumbers the player's replies in
// each way a display may; each host closes its session and opens another now
// and then, with the same control or a new one, as the engine's workers do,
// and sends long commands (scroll messages, show files) that it gives up and
// the player answers late. Every command the host
// reports done ran once on the player (appends, deletes, files, variables,
// clock settings), every one reported failed says why and ran at most once,
// every stored file is one its host sent (or the old one), and every reply
// read belongs to its request. For a display that writes its own numbers, an
// outcome is not relied on when the answer to a copy of a request the link
// made (nothing tells the host that it is coming), or an answer that one
// may have displaced, reached the host while the outcome's request awaited
// an answer it could take for its own (also when the link dropped it): an
// OK for a command, a data reply of its own function for a read.
//
// In one shard each host serves the player's node; in the other each session
// serves one of several node numbers the player answers (as the master of
// groups), so that two controls serve two displays of the player at once and
// a line carries the sessions of several nodes, as the engine's workers do.
//
// The run is split in the shards, ctest cases of their own that run side by
// side. LUMI_EXCHANGE_SEED (first seed of a shard, else each shard draws its
// own and prints it; one shard: --gtest_filter=*RandomExchange*/OneNode),
// LUMI_EXCHANGE_SEEDS (seeds per shard, 4), LUMI_EXCHANGE_COMMANDS (commands
// per host and seed, 60) and LUMI_EXCHANGE_PARALLEL (seeds of a shard run at
// once, 4) make longer runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "platform/RegAccess.h"
#include "player/Settings.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/FrameRelay.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player::exchange {
namespace {

namespace fs = std::filesystem;
using lumi::test::FrameRelay;
using Dir = FrameRelay::Dir;

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

enum class Numbering { Echo, Zero, Fixed, Counter };
const char* numberingName(Numbering n) {
    switch (n) {
        case Numbering::Echo:
            return "echo";
        case Numbering::Zero:
            return "zero";
        case Numbering::Fixed:
            return "fixed";
        case Numbering::Counter:
            return "counter";
    }
    return "";
}

// What an answer says: its code, function and whether it carries data.
struct Answer {
    std::uint8_t code = 0, fnc = 0;
    bool data = false;
};
// A request by its codes; `closing` for a file transfer's closing block.
struct Codes {
    std::uint8_t cmd = 0, fnc = 0;
    bool closing = false;
};

// The relay's faults. A display that echoes the numbers gets every fault:
// drops, copies, delays that reorder, and units held past the host's reply
// wait. One that does not gets drops, delays, units held past the wait and
// copies of requests (each answered by the player); the copies are counted.
class Faults {
  public:
    // `cuts`: the connection is cut now and then right after a request
    // went on (the host reconnects and sends it again).
    Faults(std::uint32_t seed, Numbering n, bool cuts) : rng_(seed), numbering_(n), cuts_(cuts) {}
    void operator()(Dir d, const std::string& u, FrameRelay::Out& out) {
        std::lock_guard<std::mutex> l(m_);
        std::string unit = u;
        if (d == Dir::ToHost && FrameRelay::isFrame(unit)) {
            switch (numbering_) {
                case Numbering::Echo:
                    break;
                case Numbering::Zero:
                    unit = FrameRelay::renumbered(unit, 0);
                    break;
                case Numbering::Fixed:
                    unit = FrameRelay::renumbered(unit, 4242);
                    break;
                case Numbering::Counter:
                    unit = FrameRelay::renumbered(unit, counter_++);
                    break;
            }
        }
        const int roll = static_cast<int>(rng_() % 1000);
        const auto now = std::chrono::steady_clock::now();
        const bool request = d == Dir::ToDisplay && FrameRelay::isFrame(unit);
        if (request) lastRead_ = now;
        if (roll < 25) {  // dropped
            // The host awaits an answer to it all the same.
            if (numbering_ != Numbering::Echo && request) lost(unit, now);
            return;
        }
        if (cuts_ && request && roll >= 990) {
            out.send(unit);
            out.cut();
            return;
        }
        if (numbering_ != Numbering::Echo) {
            int delay = roll < 60 ? static_cast<int>(rng_() % 150) : 0;
            if (roll >= 60 && roll < 70) delay = 700 + static_cast<int>(rng_() % 800);
            out.send(unit, delay);
            if (reqs_.size() > 4096) {
                reqs_.clear();
                surplus_.clear();
            }
            if (request) {
                const std::string b = FrameRelay::body(u);
                Req& r = reqs_[FrameRelay::number(u)];
                if (b.size() >= 7 && b[2] == 2 && b[6] == 1) deletes_.push_back({b, now, kNotYet});
                ++r.sent;
                seen(FrameRelay::number(u), r, b, now);
            }
            if (d == Dir::ToHost && FrameRelay::isFrame(u)) {
                // By the player's number, which is the request's.
                const auto n = FrameRelay::number(u);
                Req& r = reqs_[n];
                const auto due = now + std::chrono::milliseconds(delay);
                r.answers.push_back({due, answerOf(u), false});
                // A second answer to a request the relay copied, or one to
                // a request whose answer the host may have counted off or
                // taken another one for.
                const bool surplus =
                    r.linkCopies > 0 && static_cast<int>(r.answers.size()) > r.sent - r.linkCopies;
                if (surplus || (r.tainted && due >= r.taintedFrom)) {
                    r.answers.back().uncounted = true;
                    uncounted(n, due, r.answers.back().answer);
                }
                if (static_cast<int>(r.answers.size()) >= r.sent) r.tainted = false;
            }
            // Copies of requests: the player answers each (a second answer).
            if (request && roll >= 70 && roll < 110) {
                out.send(unit, static_cast<int>(rng_() % 400));
                Req& r = reqs_[FrameRelay::number(unit)];
                ++r.sent;
                ++r.linkCopies;
            }
            return;
        }
        int delay = 0;
        if (roll < 60)
            delay = static_cast<int>(rng_() % 400);
        else if (roll < 75)
            delay = 700 + static_cast<int>(rng_() % 800);  // past the reply wait
        out.send(unit, delay);
        // Copies; of requests more, some landing after the next request.
        if ((roll >= 75 && roll < 95) || (request && roll >= 95 && roll < 180))
            out.send(unit, static_cast<int>(rng_() % 400));
    }

  private:
    std::mutex m_;
    std::mt19937 rng_;
    Numbering numbering_;
    bool cuts_;
    std::uint16_t counter_ = 7000;
    // What a frame to the host says.
    static Answer answerOf(const std::string& frame) {
        const std::string b = FrameRelay::body(frame);
        if (b.size() < 7) return {};
        return {static_cast<std::uint8_t>(b[2]), static_cast<std::uint8_t>(b[6]), b.size() > 7};
    }
    // The reads this test makes, answered with their data.
    static bool dataRead(std::uint8_t cmd, std::uint8_t fnc) {
        return (cmd == 0 && (fnc == 1 || fnc == 2 || fnc == 5 || fnc == 21)) ||
               (cmd == 8 && fnc <= 1) || (cmd == 9 && fnc == 0);
    }
    // By request number: its codes, when it first went, the copies the
    // player was sent (and of those the relay's own), and the answers to
    // it with when each reaches the host; whether the host may take
    // another answer for its own from `taintedFrom` on.
    struct Sent {
        std::chrono::steady_clock::time_point due;
        Answer answer;
        bool uncounted;
    };
    struct Req {
        std::uint8_t cmd = 0, fnc = 0;
        std::chrono::steady_clock::time_point first;
        int sent = 0, linkCopies = 0;
        std::vector<Sent> answers;
        bool tainted = false;
        std::chrono::steady_clock::time_point taintedFrom;
        bool known = false;  // its codes and first sight noted
        // A copy the relay dropped is awaited by the host until then.
        std::chrono::steady_clock::time_point lostUntil{};
        // Answers that reached the host by `t`.
        int answeredBy(std::chrono::steady_clock::time_point t) const {
            return static_cast<int>(std::count_if(answers.begin(), answers.end(),
                                                  [t](const Sent& a) { return a.due <= t; }));
        }
        // Whether the host awaits an answer to it at `t`.
        bool awaits(std::chrono::steady_clock::time_point t) const {
            return answeredBy(t) < sent || t <= lostUntil;
        }
        // Whether the host could take `a` for this request's answer: a
        // refusal always, an OK unless the request is a read, else a reply
        // of its own code and function.
        bool takes(const Answer& a) const {
            if (a.code == 0xF1) return true;
            if (a.code == 0xF0) return !dataRead(cmd, fnc);
            return a.code == cmd && a.fnc == fnc;
        }
        bool block() const { return cmd == 2 && fnc == 0; }
        bool closing = false;  // a file transfer's closing block (number 0)
        Codes codes() const { return {cmd, fnc, closing}; }
    };
    std::map<std::uint16_t, Req> reqs_;
    std::chrono::steady_clock::time_point lastRead_{};  // the last request read
    // An answer the host cannot count left nothing awaited: the next file
    // block of a transfer (read without clearing the input) may take it.
    bool nextBlockTakes_ = false;
    bool lastBlock_ = false;
    // Each answer the host cannot count: when it reaches the host, what it
    // says, and the requests then awaiting an answer that could take it.
    struct Surplus {
        std::chrono::steady_clock::time_point due;
        Answer answer;
        std::vector<Codes> takers;
    };
    std::deque<Surplus> surplus_;
    // Request `n` may have had answer `a` (due then) taken for its own, or
    // counted off: its own answers from then on cannot be counted.
    void taint(std::uint16_t n, Req& r, std::chrono::steady_clock::time_point from) {
        if (r.tainted && r.taintedFrom <= from) return;
        r.taintedFrom = from;
        r.tainted = true;
        for (auto& a : r.answers)
            if (!a.uncounted && a.due >= from) {
                a.uncounted = true;
                uncounted(n, a.due, a.answer);
            }
    }
    // An answer to `n` the host cannot count reaches it at `due`: each
    // request then awaiting an answer that could take it is tainted.
    void uncounted(std::uint16_t n, std::chrono::steady_clock::time_point due, const Answer& a) {
        if (surplus_.size() > 1024) surplus_.pop_front();
        surplus_.push_back({due, a, {}});
        const std::size_t at = surplus_.size() - 1;
        for (auto& [m, r] : reqs_) {
            if (m == n || !r.known || r.first > due || !r.awaits(due) || !r.takes(a)) continue;
            surplus_[at].takers.push_back(r.codes());
            taint(m, r, due);
        }
        if (surplus_[at].takers.empty()) nextBlockTakes_ = true;
    }
    // How long the host awaits the answer to one copy of a request here
    // (acknowledgement, reply and one more chance).
    static constexpr auto kCopyAwaited = std::chrono::seconds(3);
    // The relay reads a request a little after the host wrote it.
    static constexpr auto kReadLag = std::chrono::milliseconds(200);
    // Request `n` with body `b` passes the relay at `now`: noted the first time.
    void seen(std::uint16_t n, Req& r, const std::string& b,
              std::chrono::steady_clock::time_point now) {
        if (r.known || b.size() < 7) return;
        r.known = true;
        r.cmd = static_cast<std::uint8_t>(b[2]);
        r.fnc = static_cast<std::uint8_t>(b[6]);
        r.closing = r.block() && b.size() >= 9 && b[7] == 0 && b[8] == 0;
        newRequest(n, r, now);
    }
    // A request the relay dropped: the player never answers it, but the
    // host awaits an answer, and an answer it cannot count may be taken for
    // its own (an upload's closing block or a delete reported done that
    // never reached the player).
    void lost(const std::string& frame, std::chrono::steady_clock::time_point now) {
        const auto n = FrameRelay::number(frame);
        Req& r = reqs_[n];
        seen(n, r, FrameRelay::body(frame), now);
        r.lostUntil = now + kCopyAwaited;
    }
    // A request first goes at `now` (as the relay reads it): answers the
    // host cannot count due later, or just before, may be taken for its own.
    void newRequest(std::uint16_t n, Req& r, std::chrono::steady_clock::time_point now) {
        r.first = now;
        if (nextBlockTakes_ && r.block() && lastBlock_ && !surplus_.empty()) {
            surplus_.back().takers.push_back(r.codes());
            taint(n, r, now);
        }
        nextBlockTakes_ = false;
        lastBlock_ = r.block();
        for (std::size_t k = 0; k < surplus_.size(); ++k)
            if (surplus_[k].due > now - kReadLag && r.takes(surplus_[k].answer)) {
                surplus_[k].takers.push_back(r.codes());
                taint(n, r, surplus_[k].due);
            }
    }

    // The play-order appends written on to the player, and the deletes
    // with when each reached it (a unit the relay still held when its
    // connection ended never did).
    std::vector<std::string> appends_;
    struct Delete {
        std::string body;
        std::chrono::steady_clock::time_point taken, due;  // by the relay, and at the player
    };
    static constexpr auto kNotYet = std::chrono::steady_clock::time_point::max();
    std::vector<Delete> deletes_;

  public:
    // The relay writes unit `u` on.
    void written(Dir d, const std::string& u) {
        if (d != Dir::ToDisplay || !FrameRelay::isFrame(u)) return;
        const std::string b = FrameRelay::body(u);
        if (b.size() < 7) return;
        std::lock_guard<std::mutex> l(m_);
        if (b[2] == 7 && b[6] == 2) appends_.push_back(b);
        if (b[2] != 2 || b[6] != 1) return;
        const auto it = std::find_if(deletes_.begin(), deletes_.end(), [&](const Delete& x) {
            return x.due == kNotYet && x.body == b;
        });
        if (it != deletes_.end()) it->due = std::chrono::steady_clock::now();
    }
    // Whether an append of `name` reached the player.
    bool appendSent(const std::string& name) {
        std::lock_guard<std::mutex> l(m_);
        return std::any_of(appends_.begin(), appends_.end(),
                           [&](const std::string& b) { return b.find(name) != std::string::npos; });
    }
    // Whether the deletes of `name` the host sent from `since` on all
    // reached the player by now (and one did): it ran before any request
    // the host sends later.
    bool deleteArrived(const std::string& name, std::chrono::steady_clock::time_point since) {
        std::lock_guard<std::mutex> l(m_);
        const auto now = std::chrono::steady_clock::now();
        bool any = false;
        for (const Delete& d : deletes_) {
            if (d.taken < since || d.body.find(name) == std::string::npos) continue;
            if (d.due > now) return false;
            any = true;
        }
        return any;
    }
    // Copies of requests the link made, each answered by the player: the
    // host sent one, so nothing tells it that a second answer is on its way,
    // and from a display that writes its own numbers that answer cannot be
    // told from the next request's; counted off another answer owed, it
    // leaves that one uncounted when it comes. Copies the host sent itself,
    // answers held past its wait and long commands answered late are the
    // host's to count, and are not excused.
    // Whether one reached the host from `since` on that a request with
    // codes `c` awaited.
    bool surplusSince(std::chrono::steady_clock::time_point since, const Codes& c) {
        std::lock_guard<std::mutex> l(m_);
        const auto now = std::chrono::steady_clock::now();
        // One that came after the last request the relay read may be the
        // answer taken for a request the host wrote and the relay has not
        // read yet.
        Req unread;
        unread.cmd = c.cmd;
        unread.fnc = c.fnc;
        return std::any_of(surplus_.begin(), surplus_.end(), [&](const Surplus& s) {
            return s.due >= since && s.due <= now &&
                   ((s.due > lastRead_ - kReadLag && unread.takes(s.answer)) ||
                    std::any_of(s.takers.begin(), s.takers.end(), [&](const Codes& t) {
                        return t.cmd == c.cmd && t.fnc == c.fnc && (t.closing || !c.closing);
                    }));
        });
    }
};

// What may be stored under one name: the contents the model allows.
struct Allowed {
    std::set<std::string> contents{"<absent>"};
    void done(const std::string& c) { contents = {c}; }
    void failed(const std::string& c) { contents.insert(c); }
};

using Clock = std::chrono::steady_clock;

// A clock setting of one host: a date of its own (12:00 on it), and when
// the command ran and how it ended.
struct TimeSet {
    char host = 0;
    int id = 0;
    Clock::time_point start, end;
    bool done = false;
    bool running = false;  // under way: `end` and `done` not known yet
};
// Each host's settings carry dates no other setting carries: the host's six
// months, a day and a year from 2040 (the player's own clock reads now).
struct Date {
    int day, month, year;  // year as the record has it, 40 to 99
};
Date dateOf(char host, int id) {
    return {id / 6 % 28 + 1, (host == 'T' ? 1 : 7) + id % 6, 40 + id / 168 % 60};
}
std::optional<std::pair<char, int>> setOf(const Date& d) {
    if (d.day < 1 || d.day > 28 || d.month < 1 || d.month > 12 || d.year < 40 || d.year > 99)
        return std::nullopt;
    const char host = d.month <= 6 ? 'T' : 'S';
    const int m = (d.month - 1) % 6;
    return std::pair{host, ((d.year - 40) * 28 + d.day - 1) * 6 + m};
}
// A request that failed may still reach the player late (held by the relay,
// or waiting behind the other host's work): that long after its end.
constexpr auto kLateRun = std::chrono::seconds(30);

struct Shared {
    std::mutex m;
    // Every name a transfer was begun for, the player's play-order file and
    // the text the long commands show.
    std::set<std::string> names{"PLAYLIST.INI", "LONG.TXT"};
    std::vector<TimeSet> times;
};

class Host {
  public:
    // `surplusSince`: whether an answer the host cannot count reached it
    // since the time given while a request of the codes given awaited one
    // it could take; `deleteArrived`: whether a delete of the name given
    // reached the player since the time given.
    Host(char tag, std::uint32_t seed, Shared& shared, fs::path work, fs::path playerFolder,
         std::function<bool(Clock::time_point, const Codes&)> surplusSince,
         std::function<bool(const std::string&, Clock::time_point)> deleteArrived)
        : surplusSince_(std::move(surplusSince)),
          deleteArrived_(std::move(deleteArrived)),
          tag_(tag),
          rng_(seed),
          shared_(shared),
          work_(std::move(work)),
          playerFolder_(std::move(playerFolder)) {}

    // Runs `count` random commands on `ctl`, closing the session and opening
    // another now and then with `reopen`, as often with a new control as
    // with the same (the engine's workers each have their own); failures of
    // the checks go to `errors`.
    void run(std::unique_ptr<nyxDispTrans>& ctl, int count,
             const std::function<bool(nyxDispTrans&)>& reopen) {
        for (int i = 0; i < count; ++i) {
            ++serial_;
            if (rng_() % 8 == 0) {
                ctl->CloseConnectionToDisplay();
                if (rng_() % 2 == 0) {
                    ctl = std::make_unique<nyxDispTrans>();
                    ++newControls;
                }
                bool open = false;
                for (int t = 0; t < 5 && !open; ++t) open = reopen(*ctl);
                check(open, "reconnect: " + ctl->LastErrorMessage());
                ++reconnects;
            }
            const int kind = static_cast<int>(rng_() % 11);
            start_ = Clock::now();
            step(*ctl, kind);
        }
    }
    int newControls = 0;
    int longCommands = 0;
    int reconnects = 0;
    std::vector<std::string> errors;
    std::map<std::string, Allowed> files;  // name -> allowed contents
    // Play-order name -> reported done, and whether relied on when done.
    std::map<std::string, std::pair<bool, bool>> appended;
    int done = 0, failed = 0;
    int unsure = 0;  // outcomes not relied on (see sure())
    int outcomes = 0;

  private:
    // No answer the host cannot count reached it during this command while
    // the request the outcome rests on (`rests`) awaited an answer that
    // could be taken for it: an OK for a command (for a file transfer, for
    // its closing block: the player refuses a block out of sequence), a
    // data reply of its own function for a read. Else an outcome may be
    // reported done for a request that did not run, or an old value read.
    // Only seeds whose display writes its own numbers have them.
    bool sure(const Codes& rests) {
        ++outcomes;
        // The relay's time is when it wrote the answer; the host may read
        // it a little later.
        const bool s = !surplusSince_(start_ - std::chrono::milliseconds(200), rests);
        if (!s) ++unsure;
        return s;
    }
    // A delete of `n` reached the player during this command: the outcome
    // is relied on after all.
    bool arrived(const std::string& n) {
        if (!deleteArrived_(n, start_)) return false;
        --unsure;
        return true;
    }
    // An outcome no answer of another request can change.
    bool relied() {
        ++outcomes;
        return true;
    }
    std::function<bool(Clock::time_point, const Codes&)> surplusSince_;
    std::function<bool(const std::string&, Clock::time_point)> deleteArrived_;
    Clock::time_point start_{};
    void check(bool ok, const std::string& what) {
        if (!ok)
            errors.push_back(std::string(1, tag_) + " #" + std::to_string(serial_) + ": " + what);
    }
    // A failure must say why.
    bool outcome(nyxDispTrans& ctl, bool ok, const char* what) {
        if (ok) {
            ++done;
        } else {
            ++failed;
            check(!ctl.LastErrorMessage().empty(), std::string(what) + " failed without a reason");
        }
        return ok;
    }
    // The date read is one setting's that nothing done wholly after it (and
    // before the read) replaced: a setting run again later shows here.
    void checkTime(const Date& d, int hour, Clock::time_point readStart) {
        const std::string text = std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
                                 std::to_string(d.day) + " " + std::to_string(hour) + "h";
        std::lock_guard<std::mutex> l(shared_.m);
        const auto& all = shared_.times;
        const auto key = setOf(d);
        const auto v = key ? std::find_if(all.begin(), all.end(),
                                          [&](const TimeSet& t) {
                                              return t.host == key->first && t.id == key->second;
                                          })
                           : all.end();
        if (v == all.end()) {
            // The player's own date, before any setting was done.
            check(std::none_of(
                      all.begin(), all.end(),
                      [&](const TimeSet& w) { return !w.running && w.done && w.end < readStart; }),
                  "time read " + text + ", set by no host");
            return;
        }
        check(hour >= 12, "time read " + text);
        if (v->running) return;
        const auto lastRun = v->done ? v->end : v->end + kLateRun;
        const auto w = std::find_if(all.begin(), all.end(), [&](const TimeSet& t) {
            return !t.running && t.done && t.start > lastRun && t.end < readStart;
        });
        if (w != all.end())
            check(false, "time read " + text + ": set by " + std::string(1, v->host) + " #" +
                             std::to_string(v->id) + ", replaced by " + std::string(1, w->host) +
                             " #" + std::to_string(w->id) + " before the read");
    }
    std::string name(int k) const { return std::string(1, tag_) + std::to_string(k) + ".BMP"; }

    void step(nyxDispTrans& ctl, int kind) {
        switch (kind) {
            case 0:
            case 1: {  // file transfer, one way or the other
                const std::string n = name(static_cast<int>(rng_() % 3));
                const std::size_t size = 1 + rng_() % 40000;
                std::string content(size, '\0');
                for (auto& c : content) c = static_cast<char>(rng_());
                const fs::path src = work_ / n;
                std::ofstream(src, std::ios::binary | std::ios::trunc) << content;
                {
                    std::lock_guard<std::mutex> l(shared_.m);
                    shared_.names.insert(n);
                }
                const bool ok = kind == 0
                                    ? ctl.TransferFileToDisplay(src.string(), {}, (rng_() & 1) != 0)
                                    : ctl.TransferGraphicFileToDisplayByFileName(src.string());
                if (outcome(ctl, ok, "transfer") && sure({2, 0, true}))
                    files[n].done(content);
                else
                    files[n].failed(content);
                break;
            }
            case 2: {  // delete
                const std::string n = name(static_cast<int>(rng_() % 3));
                classGRAPHIC_DEL del;
                del.FileName(n);
                const bool ok = ctl.DeleteFileFromDisplay(del);
                // A refused delete (no such file) is a failure with a reason
                // too. One reported done on an answer that may have been
                // another request's ran if its request reached the player.
                if (outcome(ctl, ok, "delete") && (sure({2, 1}) || arrived(n)))
                    files[n].done("<absent>");
                else
                    files[n].failed("<absent>");
                break;
            }
            case 3: {  // play-order append: a name of its own, counted at the end
                const std::string n = std::string(1, tag_) + "P" + std::to_string(serial_) + ".BMP";
                classPLAY_ORDER_APP app;
                app.num_entries(1);
                app.FileName(1, n);
                app.delay(1, 100);
                app.prefix(1, -1);
                app.suffix(1, -1);
                const bool done = outcome(ctl, ctl.AppendDisplayPlayOrder(app), "append");
                appended[n] = {done, done && sure({7, 2})};
                break;
            }
            case 4: {  // directory: every entry read is a file some host sent
                (void)ctl.GetFirstDisplayDirInfo();
                for (int k = 0; k < 3; ++k) {
                    const std::string n = TrimAtNul(ctl.GetNextDisplayDirInfo().fname());
                    if (!outcome(ctl, ctl.LastErrorMessage().empty(), "directory")) break;
                    std::lock_guard<std::mutex> l(shared_.m);
                    check(n.empty() || shared_.names.count(n) != 0, "directory entry " + n);
                }
                break;
            }
            case 5: {  // type and version
                // Neither another read's data nor another request's OK is
                // taken; a second answer of the same read says the same.
                const auto t = ctl.GetDisplayType();
                if (outcome(ctl, ctl.LastErrorMessage().empty(), "type"))
                    check(t.signtype() == 164, "type " + std::to_string(t.signtype()));
                const auto v = ctl.GetDisplayVersion();
                if (outcome(ctl, ctl.LastErrorMessage().empty(), "version"))
                    check(v.version() == 217, "version " + std::to_string(v.version()));
                break;
            }
            case 6: {  // statistics
                const auto s = ctl.GetDisplayStats();
                if (outcome(ctl, ctl.LastErrorMessage().empty(), "statistics") && relied())
                    check(s.appl_name().rfind("ZQX", 0) == 0, "statistics " + s.appl_name());
                break;
            }
            case 7: {  // time: a date of this host's own, then read back
                // Known before it goes: the other host may read it at once.
                const int id = times_++;
                std::size_t at = 0;
                {
                    std::lock_guard<std::mutex> l(shared_.m);
                    at = shared_.times.size();
                    shared_.times.push_back({tag_, id, Clock::now(), {}, false, true});
                }
                const Date date = dateOf(tag_, id);
                classDIAG_STIME w;
                w.hour(12);
                w.min(0);
                w.sec(0);
                w.mday(static_cast<std::int16_t>(date.day));
                w.mon(static_cast<std::int16_t>(date.month));
                w.year(static_cast<std::int16_t>(date.year));
                w.wday(1);
                const bool done = outcome(ctl, ctl.SetDisplayTime(w), "set time") && sure({0, 0});
                {
                    std::lock_guard<std::mutex> l(shared_.m);
                    TimeSet& set = shared_.times[at];
                    set.done = done;
                    set.end = Clock::now();
                    set.running = false;
                }
                const auto readStart = Clock::now();
                start_ = readStart;
                const auto t = ctl.GetDisplayTime();
                if (outcome(ctl, ctl.LastErrorMessage().empty(), "time") && sure({0, 1}))
                    checkTime({t.mday(), t.mon(), t.year()}, t.hour(), readStart);
                break;
            }
            case 8: {  // a variable of this host's own: read back what was written
                const std::int16_t num = tag_ == 'T' ? 5 : 6;
                const std::string value = std::string(1, tag_) + std::to_string(serial_);
                classVARIABLE_WRITE w;
                w.variable_num(num);
                w.text_variable(value);
                if (outcome(ctl, ctl.SetDisplayVariable(w), "variable write") && sure({9, 1}))
                    variable_.done(value);
                else
                    variable_.failed(value);
                classVARIABLE_READ_Req r;
                r.variable_num(num);
                start_ = Clock::now();
                const auto got = ctl.GetDisplayVariable(r);
                if (outcome(ctl, ctl.LastErrorMessage().empty(), "variable read") && sure({9, 0}) &&
                    variable_.contents.count("<absent>") == 0)
                    check(variable_.contents.count(got.text_variable()) != 0,
                          "variable read " + got.text_variable());
                break;
            }
            case 9: {  // a long command, given up and answered late; then a stop at times
                ++longCommands;
                const std::int32_t retries = ctl.RetryCount();
                ctl.RetryCount(1);
                if (rng_() % 2 == 0) {
                    classTEXT_SCRMSG m;
                    m.row(0);
                    m.col(0);
                    m.Length(0);
                    m.mode(0);
                    m.msg(std::string(1, tag_) + std::string(120, 'L'));
                    (void)outcome(ctl, ctl.SetDisplayScrollMessage(m), "scroll message");
                } else {
                    classGRAPHIC_DSP f;
                    f.FileName("LONG.TXT");
                    (void)outcome(ctl, ctl.ShowGraphicFileOnDisplay(f), "show file");
                }
                ctl.RetryCount(retries);
                if (rng_() % 2 == 0) (void)outcome(ctl, ctl.StopPlayOnDisplay(), "stop");
                break;
            }
            default: {  // text
                classTEXT_MSG m;
                m.msg(std::string(1, tag_) + std::to_string(serial_));
                outcome(ctl, ctl.SetDisplayTextMessage(m), "text");
                break;
            }
        }
    }

    char tag_;
    std::mt19937 rng_;
    Shared& shared_;
    fs::path work_;
    fs::path playerFolder_;
    int serial_ = 0;
    int times_ = 0;
    Allowed variable_;
};

// The player is node 1; with `groups`, it also answers as the master of
// each group address given, as several displays of one line would.
void writeSettings(const fs::path& folder, const std::vector<std::uint8_t>& groups) {
    EXPECT_TRUE(test::writeSettings(folder, [&](WorkingSettings& w) {
        w.DIP_SW5 = static_cast<std::uint8_t>(w.DIP_SW5 & ~0x10);  // a cable, not a modem
        for (std::size_t k = 0; k < groups.size(); ++k) {
            w.group_addresses[k] = groups[k];
            w.group_masters[static_cast<std::size_t>(groups[k] - 200)] = 1;
        }
    }));
}

// The node numbers of the player's displays in a run.
const std::vector<std::uint8_t> kOneNode{1};
const std::vector<std::uint8_t> kSeveralNodes{1, 201, 202};

classCONNECTION_METHOD tcpMethod(int port, std::uint8_t node = 1) {
    classCONNECTION_METHOD m;
    m.dispID(node);
    m.HowToConnect(NetworkConnect);
    m.IPAddress("127.0.0.1");
    m.CommPort(std::to_string(port));
    return m;
}

classCONNECTION_METHOD serialMethod(const std::string& device, std::uint8_t node = 1) {
    classCONNECTION_METHOD m;
    m.dispID(node);
    m.HowToConnect(DirectConnect);
    m.CommPort(device);
    m.BaudRate("115200");
    return m;
}

std::unique_ptr<nyxDispTrans> connectTcp(int port) {
    auto ctl = std::make_unique<nyxDispTrans>();
    if (!ctl->OpenConnectionToDisplay(tcpMethod(port))) return nullptr;
    return ctl;
}

// `base`: the seed's own folder, removed at the end. Each session of a host
// serves one of `nodes`, drawn at random: with several, the hosts serve
// several displays of the player at once, and a line carries the sessions
// of several nodes one after another.
void runSeed(std::uint32_t seed, int commands, const fs::path& base,
             const std::vector<std::uint8_t>& nodes) {
    const Numbering numbering = static_cast<Numbering>(seed % 4);
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 ", replies numbered: " + numberingName(numbering));
    std::printf("[ seed     ] %u (%s, %zu node(s))\n", seed, numberingName(numbering),
                nodes.size());
    std::fflush(stdout);
    writeSettings(base / "player", {nodes.begin() + 1, nodes.end()});
    // A text that scrolls for seconds, for the long commands.
    fs::create_directories(base / "player" / "TEXT");
    std::ofstream(base / "player" / "TEXT" / "LONG.TXT", std::ios::binary)
        << "\x1B"
           "000000" +
               std::string(120, 'L') + "\x1B";
    // The folder goes once the player has ended (it may be saving its settings).
    struct FolderGone {
        fs::path path;
        ~FolderGone() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folderGone{base};
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, base / "player", {true, {}, {}});
    ASSERT_TRUE(zqx.ready());
    // Made before the relays, whose threads use them until the relays go.
    Faults faults(seed, numbering, true);
    Faults serialFaults(seed ^ 0x5A5A5A5Au, numbering, false);
    FrameRelay relay(zqx.port());
    relay.setFilter([&](Dir d, const std::string& u, FrameRelay::Out& out) { faults(d, u, out); });
    relay.setWritten([&](Dir d, const std::string& u) { faults.written(d, u); });
    FrameRelay serialRelay(zqx.hostDevice());
    ASSERT_FALSE(serialRelay.hostDevice().empty());
    serialRelay.setFilter(
        [&](Dir d, const std::string& u, FrameRelay::Out& out) { serialFaults(d, u, out); });
    serialRelay.setWritten([&](Dir d, const std::string& u) { serialFaults.written(d, u); });
    Shared shared;
    fs::create_directories(base / "T");
    fs::create_directories(base / "S");
    Host tcpHost(
        'T', seed * 2 + 1, shared, base / "T", zqx.folder(),
        [&](Clock::time_point t, const Codes& f) { return faults.surplusSince(t, f); },
        [&](const std::string& n, Clock::time_point t) { return faults.deleteArrived(n, t); });
    Host serialHost(
        'S', seed * 2 + 2, shared, base / "S", zqx.folder(),
        [&](Clock::time_point t, const Codes& f) { return serialFaults.surplusSince(t, f); },
        [&](const std::string& n, Clock::time_point t) {
            return serialFaults.deleteArrived(n, t);
        });
    std::atomic<bool> tcpOpen{false}, serialOpen{false};
    // Opens a session of a node drawn from `nodes`; `sessions` counts them by node.
    const auto reopen = [&nodes](std::function<classCONNECTION_METHOD(std::uint8_t)> method,
                                 std::uint32_t nodeSeed, std::map<int, int>& sessions) {
        return [&nodes, method, rng = std::make_shared<std::mt19937>(nodeSeed),
                &sessions](nyxDispTrans& ctl) {
            const std::uint8_t node = nodes[(*rng)() % nodes.size()];
            if (!ctl.OpenConnectionToDisplay(method(node))) return false;
            ctl.TransmitTimeOut(600);
            ++sessions[node];
            return true;
        };
    };
    std::map<int, int> tcpSessions, serialSessions;
    std::thread tcpThread([&] {
        auto ctl = std::make_unique<nyxDispTrans>();
        const auto open = reopen([&](std::uint8_t n) { return tcpMethod(relay.port(), n); },
                                 seed * 2 + 3, tcpSessions);
        bool opened = false;
        for (int t = 0; t < 5 && !opened; ++t) opened = open(*ctl);
        if (!opened) return;
        tcpOpen = true;
        tcpHost.run(ctl, commands, open);
        ctl->CloseConnectionToDisplay();
    });
    std::thread serialThread([&] {
        auto ctl = std::make_unique<nyxDispTrans>();
        const auto open =
            reopen([&](std::uint8_t n) { return serialMethod(serialRelay.hostDevice(), n); },
                   seed * 2 + 4, serialSessions);
        bool opened = false;
        for (int t = 0; t < 5 && !opened; ++t) opened = open(*ctl);
        if (!opened) return;
        serialOpen = true;
        serialHost.run(ctl, commands, open);
        ctl->CloseConnectionToDisplay();
    });
    tcpThread.join();
    serialThread.join();
    ASSERT_TRUE(tcpOpen);
    ASSERT_TRUE(serialOpen);
    for (const Host* h : {&tcpHost, &serialHost})
        for (const auto& e : h->errors) ADD_FAILURE() << e;

    // Files: each as its host sent it, or the old one.
    for (const Host* h : {&tcpHost, &serialHost}) {
        for (const auto& [name, allowed] : h->files) {
            const fs::path p = zqx.folder() / "BMP" / name;
            const std::string now = fs::exists(p) ? lumi::test::readBytes(p) : "<absent>";
            EXPECT_EQ(allowed.contents.count(now), 1u)
                << name << ": " << now.size() << " bytes, none of the " << allowed.contents.size()
                << " allowed";
        }
    }
    // Appends: done ones are there once, failed ones at most once.
    // Read without the relay, once the relayed client has gone.
    std::unique_ptr<nyxDispTrans> ctl;
    classPLAY_GET_NEXT order;
    ASSERT_TRUE(lumi::test::eventually([&] {
        if (ctl) ctl->CloseConnectionToDisplay();
        ctl = connectTcp(zqx.port());
        if (!ctl) return false;
        order = ctl->GetDisplayPlayOrder();
        return ctl->LastErrorMessage().empty();
    }));
    std::map<std::string, int> seen;
    for (std::int16_t k = 1; k <= order.num_entries(); ++k) ++seen[TrimAtNul(order.FileName(k))];
    // One reported done on an answer that may have been another request's
    // is there too if its request reached the player.
    for (auto [h, f] : {std::pair{&tcpHost, &faults}, std::pair{&serialHost, &serialFaults}}) {
        for (const auto& [name, outcome] : h->appended) {
            const auto [done, relied] = outcome;
            const bool sent = done && !relied && f->appendSent(name);
            if (sent) --h->unsure;
            if (relied || sent)
                EXPECT_EQ(seen[name], 1) << name << " reported done";
            else
                EXPECT_LE(seen[name], 1) << name << (done ? " reported done" : " reported failed");
        }
    }
    std::printf(
        "[ commands ] tcp %d done %d failed %d sessions (%d new controls) %d long, serial %d "
        "done %d failed %d sessions (%d new controls) %d long (outcomes not relied on: "
        "%d of %d, %d of %d)\n",
        tcpHost.done, tcpHost.failed, tcpHost.reconnects, tcpHost.newControls, tcpHost.longCommands,
        serialHost.done, serialHost.failed, serialHost.reconnects, serialHost.newControls,
        serialHost.longCommands, tcpHost.unsure, tcpHost.outcomes, serialHost.unsure,
        serialHost.outcomes);
    if (nodes.size() > 1) {
        std::string by = "[ nodes    ] sessions by node, tcp";
        for (const auto& [n, k] : tcpSessions)
            by += " " + std::to_string(n) + ":" + std::to_string(k);
        by += ", serial";
        for (const auto& [n, k] : serialSessions)
            by += " " + std::to_string(n) + ":" + std::to_string(k);
        std::printf("%s\n", by.c_str());
    }

    ctl->CloseConnectionToDisplay();
    ctl.reset();
}

// Shards of the run, each with seeds of its own: one serves the player's
// one display, the other several displays (node numbers) of the player.
struct Shard {
    const char* name;
    const std::vector<std::uint8_t>* nodes;
};
const Shard kShards[] = {{"OneNode", &kOneNode}, {"SeveralNodes", &kSeveralNodes}};

class RandomExchange : public ::testing::TestWithParam<int> {};

TEST_P(RandomExchange, TwoHostsThroughAFaultyRelayAgainstThePlayer) {
    for (auto [k, v] : {std::pair{"MessageResponseTime", "600"}, std::pair{"TransmitRetry", "3"},
                        std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
        SetRegValue("Lumicue3", "Settings", k, v);
    const long seeds = envNumber("LUMI_EXCHANGE_SEEDS", 4);
    const long given = envNumber("LUMI_EXCHANGE_SEED", -1);
    const long first = given >= 0 ? given : static_cast<long>(std::random_device{}());
    const long commands = envNumber("LUMI_EXCHANGE_COMMANDS", 60);
    // Seeds run side by side, each with its own player: the exchanges wait
    // on the link far more than they compute.
    const long parallel = std::max(1L, envNumber("LUMI_EXCHANGE_PARALLEL", 4));
    std::printf(
        "[ exchange ] %s: LUMI_EXCHANGE_SEED=%lu, %ld seeds, %ld commands per host, %ld at "
        "once\n",
        kShards[GetParam()].name, static_cast<unsigned long>(first), seeds, commands, parallel);
    for (long s = 0; s < seeds; s += parallel) {
        std::vector<std::thread> runs;
        for (long k = s; k < std::min(seeds, s + parallel); ++k)
            runs.emplace_back([first, k, commands, base = lumi::test::makeTempDir("exchange"),
                               nodes = kShards[GetParam()].nodes] {
                runSeed(static_cast<std::uint32_t>(first + k), static_cast<int>(commands), base,
                        *nodes);
            });
        for (auto& r : runs) r.join();
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomExchange,
                         ::testing::Range(0, static_cast<int>(std::size(kShards))),
                         [](const auto& info) { return std::string(kShards[info.param].name); });

}  // namespace
}  // namespace lumi::player::exchange
