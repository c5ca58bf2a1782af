#pragma once

// Scripted displays at every node of one line (a pseudo-terminal peer's
// handler): each request frame is answered by the display of its node.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi::test {

// Displays at every node of one line: each request frame goes whole to the
// scripted display of its destination, which answers as that node with what
// `decide` gives for the command and function.
class NodeLine {
  public:
    using Decide = std::function<Answer(int dst, int cmd, int fnc)>;
    explicit NodeLine(Decide decide) : decide_(std::move(decide)) {}

    std::string onBytes(std::string_view in) {
        std::lock_guard l(m_);
        std::string out;
        for (char c : in) {
            raw_ += c;
            switch (st_) {
                case 0:  // idle
                    if (c == '\x10')
                        st_ = 1;
                    else
                        raw_.clear();
                    break;
                case 1:  // after DLE
                    if (c == '\x02') {
                        body_.clear();
                        st_ = 2;
                    } else if (c == '\x05') {
                        st_ = 5;
                    } else {
                        out += node(last_).onBytes(raw_);
                        raw_.clear();
                        st_ = 0;
                    }
                    break;
                case 2:  // frame
                    if (c == '\x10')
                        st_ = 3;
                    else
                        body_ += c;
                    break;
                case 3:  // DLE in a frame
                    if (c == '\x10') {
                        body_ += c;
                        st_ = 2;
                    } else {
                        st_ = c == '\x03' ? 4 : 0;
                    }
                    break;
                case 4: {  // check byte: the frame is whole
                    st_ = 0;
                    if (body_.size() >= 7) {
                        const int dst = static_cast<std::uint8_t>(body_[0]);
                        const int cmd = static_cast<std::uint8_t>(body_[2]);
                        const int fnc = static_cast<std::uint8_t>(body_[6]);
                        seen.push_back({dst, cmd, fnc, body_.substr(7)});
                        last_ = dst;
                        node(dst).script({decide_(dst, cmd, fnc)});
                        out += node(dst).onBytes(raw_);
                    }
                    raw_.clear();
                    break;
                }
                case 5:  // inquiry node
                    last_ = static_cast<std::uint8_t>(c);
                    st_ = 6;
                    break;
                case 6:  // inquiry check
                    out += node(last_).onBytes(raw_);
                    raw_.clear();
                    st_ = 0;
                    break;
            }
        }
        return out;
    }

    struct Seen {
        int dst, cmd, fnc;
        std::string data;
    };
    std::vector<Seen> seen;

  private:
    ScriptedDisplay& node(int n) {
        auto& d = nodes_[n];
        if (!d) d = std::make_unique<ScriptedDisplay>(static_cast<std::uint8_t>(n));
        return *d;
    }
    std::mutex m_;
    Decide decide_;
    std::map<int, std::unique_ptr<ScriptedDisplay>> nodes_;
    std::string raw_, body_;
    int st_ = 0;
    int last_ = 1;
};

}  // namespace lumi::test
