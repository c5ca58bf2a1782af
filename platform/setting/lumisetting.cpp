// Shows or changes one setting of the suite in the user's store:
//   lumisetting APPLICATION SECTION NAME           prints the value
//   lumisetting APPLICATION SECTION NAME VALUE     stores VALUE
// for example: lumisetting LumicueLite Database AdminLocation postgresql://lumi@db/lumicue
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/RegAccess.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
    const char* usage =
        "usage: lumisetting APPLICATION SECTION NAME [VALUE]\n"
        "Prints the setting, or stores VALUE in it (an empty VALUE clears it).\n";
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    if (argc != 4 && argc != 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    // The store keeps Windows-1252 text; the command line is UTF-8.
    const std::string app = lumi::utf8ToCp1252(argv[1]), section = lumi::utf8ToCp1252(argv[2]),
                      name = lumi::utf8ToCp1252(argv[3]);
    if (argc == 5) lumi::SetRegValue(app, section, name, lumi::utf8ToCp1252(argv[4]));
    const std::string value = lumi::GetRegValue(app, section, name, "");
    std::printf("%s\n", lumi::cp1252ToUtf8(value).c_str());
    return 0;
}
