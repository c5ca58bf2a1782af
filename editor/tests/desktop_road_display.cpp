// Enters the player on loopback as a display in the user's display list, for
// the desktop road: desktop_road_display NAME PORT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: desktop_road_display NAME PORT\n", stderr);
        return 2;
    }
    lumi::DisplayDatabaseClass db;
    (void)db.RetrieveAllDisplayInfoFromDisk();
    const int16_t n = db.AddNewDisplay(argv[1]);
    if (n <= 0) return 1;
    db.CurrentDisplayNumber(n);
    db.DisplayIDs("1");
    db.DisplayType("164");
    db.DisplayWidth(128);
    db.DisplayHeight(32);
    db.ConnectionMethod(2);
    db.IPAddress("127.0.0.1");
    db.CommPort(argv[2]);
    return db.WriteAllDisplaysToDisk() ? 0 : 1;
}
