/*
 * Reads or clears the display's directory, one exchange for each entry. The single-entry getters
 * return their record whatever the reply was, while GetAllSignDirInfo walks the directory and
 * keeps the entry count in step with what it stores.
 */
#include "transmission/control/classrDirCmdTransRoutines.h"

namespace lumi {

classDIR_FIRST classrDirCmdTransRoutines::GetFirstSignDirInfo() {
    classDIR_FIRST rec;
    (void)rec.GetDataFromString(exchange(8, 0, 41).data());
    return rec;
}

classDIR_NEXT classrDirCmdTransRoutines::GetNextSignDirInfo() {
    classDIR_NEXT rec;
    (void)rec.GetDataFromString(exchange(8, 1, 41).data());
    return rec;
}

bool classrDirCmdTransRoutines::ClearSignDirInfo() { return IsReplyOK(exchange(8, 2, 12).reply); }

classDIR_FILE classrDirCmdTransRoutines::GetSignDirInfo(const std::string& sFileName) {
    classDIR_FILE rec;
    (void)rec.GetDataFromString(exchange(8, 3, 41, sFileName).data());
    return rec;
}

classDIR_ALL classrDirCmdTransRoutines::GetAllSignDirInfo() {
    classDIR_ALL all;
    Exchange e = exchange(8, 0, 41);
    all.num_entries(1);
    (void)all.GetDataFromString(1, e.data());
    while (e.ok) {
        const std::int16_t n = all.num_entries();
        if (Message) Message("Receiving Entry " + std::to_string(n) + " of the Directory");
        // Both tests must hold, so a named file of size 0 is kept. With two files, the third reply
        // is the closing entry: it is stored, announced as entry 3, and the count then goes back
        // to 2.
        if (TrimAtNul(all.fname(n)).empty() && all.size(n) == 0) {
            all.num_entries(static_cast<std::int16_t>(n - 1));
            break;
        }
        // The entry count is a 16-bit number; a display that never closes its
        // directory stops here.
        if (n == INT16_MAX) break;
        e = exchange(8, 1, 41);
        // The count is raised before the entry is stored under that number, as was done for entry
        // 1.
        all.num_entries(static_cast<std::int16_t>(n + 1));
        (void)all.GetDataFromString(static_cast<std::int16_t>(n + 1), e.data());
    }
    return all;
}

}  // namespace lumi
