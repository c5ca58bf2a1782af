// libFuzzer target: any bytes on the link through the packet receiver and the
// settings text parser. Nothing waits: time-outs are zero.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "player/LinkBuffer.h"
#include "player/Receiver.h"
#include "player/Schedule.h"
#include "player/draw/PlaySequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi::player;
    LinkBuffer buffer;
    Receiver r(
        buffer, [](std::string_view) {}, [](std::string_view) {});
    r.firstByteTimeoutMs = 0;
    r.byteTimeoutMs = 0;
    r.modemAnswers = size > 0 && (data[0] & 1);
    r.execute = [&r] {
        return 1 + r.PrepareReply(r.requestLength() > 7 ? r.requestLength() - 7 : 0);
    };
    buffer.append(data, size);
    for (std::size_t guard = 0; (r.hasPending() || buffer.hasUnread()) && guard <= size; ++guard)
        r.PollLink();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PlayEntry e;
    ParsePlayEntry(text, e, nullptr);
    ScheduleEntry s;
    ParseScheduleLine(s, text);
    Schedule table;
    table.build(text, LocalTime{});
    return 0;
}
