/*
 * Decides where the scheduling database lives and takes PostgreSQL connection strings apart. The
 * stored setting is used when it names something other than the program folder, otherwise
 * admin.mdb in that folder is. isPostgres sorts a location into server or file, and parsePostgres,
 * exists and describe all rely on that answer. Both string forms, URI and keyword/value, end up in
 * the same PgConnectionParams through assign, so they share the rules for ports and extra options.
 */
#include "scheduling/database/DatabaseLocation.h"

#include <cctype>

#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace {

// Keywords of a libpq keyword/value connection string that mark one.
constexpr const char* kPgKeywords[] = {"host",    "hostaddr",       "port",    "dbname",
                                       "user",    "password",       "service", "sslmode",
                                       "options", "connect_timeout"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Gives -1 for anything that is not a hex digit, which percentDecode turns into a failure.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clears out first, so one buffer can serve several calls. "a%20b" becomes "a b", while "%4" or
// "%zz" returns false and leaves out partly filled.
bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must lie inside the text. For "%41" at i = 0 the test is 2 >= 3, so it goes
        // on; for "%4" it is 2 >= 2 and fails.
        if (i + 2 >= in.size()) return false;
        int hi = hexValue(in[i + 1]);
        int lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// A repeated key replaces the earlier value, but keys without a field of their own are appended to
// options in the order they come, repeats included.
void assign(PgConnectionParams& p, const std::string& key, const std::string& value) {
    if (key == "host")
        p.host = value;
    else if (key == "dbname")
        p.dbname = value;
    else if (key == "user")
        p.user = value;
    else if (key == "password")
        p.password = value;
    else if (key == "port") {
        try {
            p.port = std::stoi(value);
        } catch (...) {
            // stoi throws for text without a leading number and for one too large for an int. The
            // marker -2 carries that to the parsers, which test for it once all parameters are in.
            p.port = -2;
        }
    } else
        p.options.emplace_back(key, value);
}

// Expects text containing "://", which parsePostgres has checked. The text is cut at its
// separators first and each piece decoded afterwards, so an escaped %2F or %40 inside a password
// is not taken for a separator. On failure the reason goes to error, if given, and no partial
// result is returned.
std::optional<PgConnectionParams> parseUri(std::string_view text, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<PgConnectionParams> {
        if (error) *error = why;
        return std::nullopt;
    };
    PgConnectionParams p;
    size_t schemeEnd = text.find("://");
    std::string_view rest = text.substr(schemeEnd + 3);
    std::string_view query;
    // The query comes off before the path, and the path before the user part. A literal '?' or '/'
    // in a password would therefore end it early and has to be written as an escape.
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    std::string_view path;
    if (size_t s = rest.find('/'); s != std::string_view::npos) {
        path = rest.substr(s + 1);
        rest = rest.substr(0, s);
    }
    std::string decoded;
    // The last '@' ends the user part and the first ':' inside it ends the user name. So
    // "joe:a:b@c@db1" gives user joe, password "a:b@c" and host db1.
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = rest.substr(0, at);
        rest = rest.substr(at + 1);
        std::string_view user = userinfo, pass;
        bool hasPass = false;
        if (size_t c = userinfo.find(':'); c != std::string_view::npos) {
            user = userinfo.substr(0, c);
            pass = userinfo.substr(c + 1);
            hasPass = true;
        }
        if (!percentDecode(user, decoded)) return fail("bad %-escape in the user name");
        p.user = decoded;
        if (hasPass) {
            if (!percentDecode(pass, decoded)) return fail("bad %-escape in the password");
            p.password = decoded;
        }
    }
    // host[:port]; an IPv6 address stands in brackets.
    std::string_view hostPart = rest, portPart;
    // The brackets keep the colons of an IPv6 address apart from the port: "[::1]:5432" gives host
    // "::1" and port 5432. Without this branch the search for the last ':' would split the
    // address.
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string_view::npos) return fail("unclosed '[' in the host");
        hostPart = rest.substr(1, close - 1);
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return fail("unexpected text after the host");
            portPart = after.substr(1);
        }
    } else if (size_t c = rest.rfind(':'); c != std::string_view::npos) {
        hostPart = rest.substr(0, c);
        portPart = rest.substr(c + 1);
    }
    if (!percentDecode(hostPart, decoded)) return fail("bad %-escape in the host");
    p.host = decoded;
    // An empty port, as in "db1:", leaves the default of PgConnectionParams in place.
    if (!portPart.empty()) assign(p, "port", std::string(portPart));
    if (!percentDecode(path, decoded)) return fail("bad %-escape in the database name");
    p.dbname = decoded;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos) return fail("a parameter without '='");
        std::string key, value;
        if (!percentDecode(pair.substr(0, eq), key) || !percentDecode(pair.substr(eq + 1), value))
            return fail("bad %-escape in a parameter");
        assign(p, key, value);
    }
    // Checked last because the port can come from the host part or from the query, and a later
    // port replaces an earlier one.
    if (p.port == -2) return fail("the port is not a number");
    return p;
}

// Reads key, '=' and value by moving one index through the text, with blanks allowed around the
// '='. Text with no pairs would give the defaults.
std::optional<PgConnectionParams> parseKeywords(std::string_view text, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<PgConnectionParams> {
        if (error) *error = why;
        return std::nullopt;
    };
    PgConnectionParams p;
    size_t i = 0;
    while (true) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size()) break;
        size_t keyStart = i;
        while (i < text.size() && text[i] != '=' && !isSpace(text[i])) ++i;
        std::string key(text.substr(keyStart, i - keyStart));
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') return fail("a keyword without '='");
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        std::string value;
        // Inside quotes blanks belong to the value, and a backslash takes the next character
        // literally: 'it\'s' gives it's. The closed flag tells a real closing quote from the end
        // of the text.
        if (i < text.size() && text[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char c = text[i++];
                if (c == '\\' && i < text.size()) {
                    value += text[i++];
                } else if (c == '\'') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) return fail("an unclosed quote");
        } else {
            while (i < text.size() && !isSpace(text[i])) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i++];
            }
        }
        assign(p, key, value);
    }
    if (p.port == -2) return fail("the port is not a number");
    return p;
}

}  // namespace

std::string DatabaseLocation::defaultLocation() { return GetAppPath() + "admin.mdb"; }

DatabaseSettings DatabaseSettings::read() {
    DatabaseSettings s;
    // Each current value is passed as the fallback, so the starting values of DatabaseSettings are
    // the only place where the defaults stand.
    s.adminLocation = GetRegValue("LumicueLite", "Database", "AdminLocation", s.adminLocation);
    s.databasePassword =
        GetRegValue("LumicueLite", "Database", "DatabasePassword", s.databasePassword);
    return s;
}

std::string DatabaseLocation::configuredLocation() {
    return DatabaseSettings::read().adminLocation;
}

// A blank setting, or one that names just the program folder, counts as not configured. Trailing
// slashes are dropped on both sides, so "/srv/lumi/" and "/srv/lumi" compare alike, and the size
// check keeps a bare "/" from becoming empty.
bool DatabaseLocation::isConfigured(std::string_view setting) {
    std::string text = trim(setting);
    if (text.empty()) return false;
    std::string app = GetAppPath();
    while (app.size() > 1 && app.back() == '/') app.pop_back();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return toLocalPath(text) != app;
}

std::string DatabaseLocation::effectiveLocation(std::string_view setting) {
    return isConfigured(setting) ? trim(setting) : defaultLocation();
}

std::string DatabaseLocation::effectiveLocation() {
    return effectiveLocation(configuredLocation());
}

std::string DatabaseLocation::passwordSetting() {
    return DatabaseSettings::read().databasePassword;
}

// Looks only at the start of the text and does not check that the rest can be parsed. "host = db1"
// counts as PostgreSQL, while "C:\data\admin.mdb" does not, because the word "C" is followed by
// ':' and not by '='.
bool DatabaseLocation::isPostgres(std::string_view location) {
    std::string text = trim(location);
    if (istartsWith(text, "postgresql://") || istartsWith(text, "postgres://")) return true;
    // keyword/value form: starts with a known keyword followed by '='
    size_t i = 0;
    while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        ++i;
    std::string key = toLower(text.substr(0, i));
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return false;
    for (const char* k : kPgKeywords)
        if (key == k) return true;
    return false;
}

std::optional<PgConnectionParams> DatabaseLocation::parsePostgres(std::string_view location,
                                                                  std::string* error) {
    // Asking isPostgres first guarantees the parsers their input: a URI with "://" or text opening
    // with a known keyword.
    if (!isPostgres(location)) {
        if (error) *error = "not a PostgreSQL connection string";
        return std::nullopt;
    }
    std::string text = trim(location);
    if (istartsWith(text, "postgresql://") || istartsWith(text, "postgres://"))
        return parseUri(text, error);
    return parseKeywords(text, error);
}

bool DatabaseLocation::exists(std::string_view location) {
    // No connection is tried for a server, so true here does not mean that it can be reached. Only
    // file locations are really looked up.
    if (isPostgres(location)) return true;
    if (trim(location).empty()) return false;
    return fileExists(location);
}

// Prefers the path findFile reports and falls back to the plain converted path, so a file that is
// not there still gets a name for messages.
std::string DatabaseLocation::localFile(std::string_view location) {
    if (auto found = findFile(location)) return found->string();
    return toLocalPath(location);
}

// Builds a text for people to read, and leaves the password out of it. With an empty dbname the
// user name is shown, as libpq also takes that for the database name. For example: PostgreSQL
// database "plan" on db1:5432 as joe.
std::string DatabaseLocation::describe(std::string_view location) {
    if (!isPostgres(location)) return localFile(location);
    auto p = parsePostgres(location);
    if (!p) return "PostgreSQL database (unreadable connection string)";
    std::string text = "PostgreSQL database \"" + (p->dbname.empty() ? p->user : p->dbname) + "\"";
    if (!p->host.empty()) text += " on " + p->host;
    if (p->port > 0) text += ":" + std::to_string(p->port);
    if (!p->user.empty()) text += " as " + p->user;
    return text;
}

}  // namespace lumi
