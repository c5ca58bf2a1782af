#pragma once

// The link debug log: a plain text file in which the link and the transaction
// engine record the bytes they send and receive, decoded field by field, and
// their notices. Off unless the setting "DebugMode" starts with "ON" (any
// case); a third character selects level 1 or 2 only. The file is "DebugLog"
// (a value starting with a backslash lies under the program folder), by
// default "iocomm.log" in the suite's log folder; it is created readable by
// its owner only. Nothing here reports an error; a line that cannot be
// written is skipped.

#include <string>
#include <string_view>

namespace lumi {

// Appends text, CR, LF when the settings select `level`.
void WriteDebugLog(std::string_view text, int level);

// The labelled dump of a byte string: DLE=[10] STX=[2] DST=[1] ... BCC=[F2],
// data bytes as the character (when above 32) and its decimal code: A(65).
std::string AnnotatePacket(std::string_view text);

// Starts a fresh log with the line "Log flushed at " and the date and time,
// when the log is on.
void FlushDebugLog();

// True when "DebugMode" switches the log on at `level`.
bool debugLogSelects(int level);

// The file the log goes to, as the settings name it now.
std::string debugLogPath();

}  // namespace lumi
