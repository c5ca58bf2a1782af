/*
 * Turns play order and playback calls into command 7 requests, sent through the inherited
 * exchange(). Plain commands pass through simple(), which reduces the Exchange to one judged bool,
 * while the reading methods decode the reply data into a fresh record they return. A long play
 * order goes out as a set request followed by appends, so its chunks must stay in order.
 * PlayCountRead also changes the engine's retry count for the length of one exchange.
 */
#include "transmission/control/classrPlayCmdTransRoutines.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"
#include "transmission/control/classPLAY_COUNT_READ.h"

namespace lumi {

namespace {
constexpr std::uint8_t kPlay = 7;

// Entries [from, from + count) of `all` as a record of their own.
template <class Record>
Record slice(const classPLAY_ORDER& all, int from, int count) {
    Record out;
    out.num_entries(static_cast<std::int16_t>(count));
    // Entry numbers start at 1 on both sides: from 41 with count 10 copies entries 41 to 50 into 1
    // to 10. A count of 0 leaves the record without entries.
    for (int k = 1; k <= count; ++k) {
        const auto src = static_cast<std::int16_t>(from + k - 1);
        const auto dst = static_cast<std::int16_t>(k);
        out.FileName(dst, all.FileName(src));
        out.delay(dst, all.delay(src));
        out.prefix(dst, all.prefix(src));
        out.suffix(dst, all.suffix(src));
    }
    return out;
}
}  // namespace

bool classrPlayCmdTransRoutines::simple(std::uint8_t fnc, const std::string& data) {
    return exchange(kPlay, fnc, 12, data).judged();
}

bool classrPlayCmdTransRoutines::TransmitSignPlayOrder(const classPLAY_ORDER& pOrder) {
    const int total = pOrder.num_entries();
    int next = 1;
    bool result = false;
    // The test comes last so that an empty order still sends one FNC 0 request, with zero entries,
    // and returns its result.
    do {
        // For 90 entries, next runs 1, 41, 81 and count 40, 40, 10; next then becomes 91 and the
        // loop ends. If a later chunk fails, the earlier ones have already been sent.
        const int count = std::min(kEntriesPerFrame, total - next + 1);
        const std::uint8_t fnc = next == 1 ? 0 : 2;
        const Exchange e =
            exchange(kPlay, fnc, 12,
                     slice<classPLAY_ORDER>(pOrder, next, std::max(count, 0)).GetStringFromData());
        result = e.judged();
        // The wait also follows the last chunk; a negative delay counts as 0.
        if (e.broadcast)
            clock().sleepFor(std::chrono::milliseconds(std::max<int>(0, BroadcastTRDelay)));
        next += std::max(count, 0);
    } while (result && next <= total);
    return result;
}

bool classrPlayCmdTransRoutines::SetSignPlayOrder(const classPLAY_ORDER& p) {
    return simple(0, p.GetStringFromData());
}
bool classrPlayCmdTransRoutines::AppendSignPlayOrder(const classPLAY_ORDER_APP& p) {
    return simple(2, p.GetStringFromData());
}
bool classrPlayCmdTransRoutines::ClearSignPlayOrder() { return simple(1); }

classPLAY_GET_NEXT classrPlayCmdTransRoutines::GetSignPlayOrder() {
    classPLAY_GET_NEXT rec;
    // The record's last entry is the slot for the coming reply, so it must exist before the
    // decode.
    rec.num_entries(1);
    Exchange e = exchange(kPlay, 3, 35);
    (void)rec.GetDataFromString(1, e.data());
    while (e.ok) {
        const std::int16_t n = rec.num_entries();
        if (Message) Message("Receiving Entry " + std::to_string(n) + " of the PlayOrder");
        if (rec.FileName(n).empty()) {
            // The nameless entry only marks the end of the list, so its slot is dropped: names in
            // 1 to 3 and none in 4 give a count of 3.
            rec.num_entries(static_cast<std::int16_t>(n - 1));
            break;
        }
        // One more entry would not fit the 16-bit count.
        if (n == INT16_MAX) break;
        e = exchange(kPlay, 4, 35);
        rec.num_entries(static_cast<std::int16_t>(n + 1));
        (void)rec.GetDataFromString(static_cast<std::int16_t>(n + 1), e.data());
    }
    return rec;
}

bool classrPlayCmdTransRoutines::RestartPlayOnSign(const classPLAY_RESTART& r) {
    return simple(5, r.GetStringFromData());
}
bool classrPlayCmdTransRoutines::ResumePlayOnSign() { return simple(6); }
bool classrPlayCmdTransRoutines::StopPlayOnSign() { return simple(7); }
bool classrPlayCmdTransRoutines::PausePlayOnSign() { return simple(8); }

classPLAY_POLL classrPlayCmdTransRoutines::PollPlayOnSign() {
    classPLAY_POLL rec;
    (void)rec.GetDataFromString(exchange(kPlay, 10, 16).data());
    return rec;
}

bool classrPlayCmdTransRoutines::StopPlayOnSignImmediately() { return simple(11); }
bool classrPlayCmdTransRoutines::PausePlayOnSignImmediately() { return simple(12); }

bool classrPlayCmdTransRoutines::WritePlayOrderDescriptionOnSign(const classPLAY_DESC_WRITE& d) {
    // Tests the reply itself, since judged() would also accept a broadcast that merely went out.
    return IsReplyOK(exchange(kPlay, 13, 12, d.GetStringFromData()).reply);
}

classPLAY_DESC_READ classrPlayCmdTransRoutines::GetPlayOrderDescriptionOnSign() {
    classPLAY_DESC_READ rec;
    (void)rec.GetDataFromString(exchange(kPlay, 14, 268).data());
    return rec;
}

bool classrPlayCmdTransRoutines::SetSignSubPlayOrder(std::int16_t n) {
    // The first character is the sign place: 5 is sent as " 5" and -5 as "-5".
    const std::string text = n < 0 ? std::to_string(n) : " " + std::to_string(n);
    return simple(15, text);
}

std::int32_t classrPlayCmdTransRoutines::PlayCountRead() {
    auto& eng = engine();
    const std::int32_t saved = eng.lTransmitRetries;
    // The retry count belongs to the engine that other commands use too, so it is put back right
    // after the exchange, ahead of the early returns.
    eng.lTransmitRetries = 1;
    const Exchange e = exchange(kPlay, 17, 14);
    eng.lTransmitRetries = saved;
    // The counter is read from offsets 9 and 10, so the reply needs at least 11 bytes.
    if (!e.ok || e.reply.size() <= 10) return -1;
    classPLAY_COUNT_READ rec;
    if (rec.GetDataFromString(e.reply.substr(9, 2)) != 0) return -1;
    return rec.PlayCounter();
}

bool classrPlayCmdTransRoutines::PlayCountClear() { return simple(18); }
bool classrPlayCmdTransRoutines::SetAutoPlayOnSign(bool Enabled) {
    return simple(Enabled ? 64 : 65);
}

}  // namespace lumi
