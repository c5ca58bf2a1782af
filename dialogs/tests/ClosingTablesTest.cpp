// Every dialog of the product joins a closing table (a test program's
// test::CloseCase rows: Escape, the close box and Cancel leave what Cancel
// leaves) or stands in the list below with the reason it has none. The test
// reads the checkout: each QDialog class of the product's sources must be
// named in a test source that holds a closing table (a source may also name a
// dialog it tests otherwise, so a listed dialog may appear there too).

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Dialogs without a closing case, each with its reason.
const std::map<std::string, std::string>& exceptions() {
    static const std::map<std::string, std::string> list{};
    return list;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool inTestsFolder(const fs::path& p) {
    for (const auto& part : p)
        if (part == "tests") return true;
    return false;
}

struct Sources {
    std::set<std::string> dialogs;        // QDialog classes of the product
    std::vector<std::string> tableTexts;  // test sources with a closing table
};

Sources scan(const fs::path& root) {
    Sources s;
    const std::regex dialogClass(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+QDialog\b)");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string ext = p.extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string text = readFile(p);
        if (inTestsFolder(fs::relative(p, root))) {
            if (text.find("#include \"tests/support/CloseConformance.h\"") != std::string::npos &&
                p.filename() != "CloseConformance.cpp")
                s.tableTexts.push_back(text);
            continue;
        }
        for (std::sregex_iterator m(text.begin(), text.end(), dialogClass), end; m != end; ++m)
            s.dialogs.insert((*m)[1].str());
    }
    return s;
}

bool namedIn(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const auto part = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        };
        const bool startOk = at == 0 || !part(text[at - 1]);
        const bool endOk = at + word.size() >= text.size() || !part(text[at + word.size()]);
        if (startOk && endOk) return true;
    }
    return false;
}

TEST(ClosingTables, EveryDialogIsInATableOrListedWithItsReason) {
    const Sources s = scan(test::sourceDir());
    ASSERT_GT(s.dialogs.size(), 50u)
        << "the product's dialogs were not found under " << test::sourceDir();
    ASSERT_GT(s.tableTexts.size(), 10u);
    std::vector<std::string> neither;
    for (const std::string& d : s.dialogs) {
        bool inTable = false;
        for (const std::string& t : s.tableTexts) inTable = inTable || namedIn(t, d);
        const bool excepted = exceptions().count(d) > 0;
        if (!inTable && !excepted) neither.push_back(d);
    }
    EXPECT_EQ(neither, std::vector<std::string>{}) << "dialogs in no closing table";
    for (const auto& [name, reason] : exceptions())
        EXPECT_TRUE(s.dialogs.count(name)) << name << " is no dialog of the product any more";
}

}  // namespace
}  // namespace lumi
