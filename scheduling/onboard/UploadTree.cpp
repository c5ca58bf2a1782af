/*
 * Keeps the step tree as a flat list of nodes linked by parent key, so nesting is worked out when
 * it is needed. The two Build functions empty a display's subtree and refill it through addNode; a
 * run then finds its steps again by composing the same keys and changes their pictures with mark.
 * Each change ends in notify, so the window is told in the middle of a build too. The display's
 * root must exist before a plan is built, because addNode refuses a node whose parent is not
 * there.
 */
#include "scheduling/onboard/UploadTree.h"

#include <QTime>
#include <algorithm>
#include <set>
#include <sstream>

#include "platform/qt/QtText.h"

namespace lumi::onboard {

const char* pictureKey(NodePicture p) {
    switch (p) {
        case NodePicture::Sign:
            return "SIGN";
        case NodePicture::Success:
            return "SUCCESS";
        case NodePicture::Fail:
            return "FAIL";
        default:
            return "UNKNOWN";
    }
}

// The separator at the end lets callers append the step word directly: with | for the separator,
// "Lobby" and "1" give "Lobby|1|", and adding "ID" gives "Lobby|1|ID".
std::string addressKey(const std::string& display, const std::string& id) {
    return display + kKeySeparator + id + kKeySeparator;
}

std::string displayStepKey(const std::string& display, const char* step) {
    return display + kKeySeparator + step;
}

bool UploadTree::addNode(const std::string& key, const std::string& parent, const std::string& text,
                         NodePicture picture) {
    // Unique keys matter because find and mark stop at the first match. A parent has to be added
    // before its children, so a link always points to an earlier node in the list.
    if (find(key) || (!parent.empty() && !find(parent))) return false;
    nodes_.push_back({key, parent, text, picture});
    notify();
    return true;
}

bool UploadTree::mark(const std::string& key, NodePicture picture) {
    for (StepNode& n : nodes_) {
        if (n.key != key) continue;
        n.picture = picture;
        // Set before notify, so that the callback already sees this node as the last one marked.
        // Returning right after notify means the loop never steps on through a list the callback
        // may have altered.
        lastMarked_ = key;
        notify();
        return true;
    }
    return false;
}

void UploadTree::RemoveChildNodes(const std::string& key) {
    std::set<std::string> gone;
    bool more = true;
    // Gathers the keys of all descendants, pass by pass, until a pass adds none. Parents stand
    // before their children in the list, so the first pass finds the whole subtree and the second
    // only confirms it. The node named by key itself stays.
    while (more) {
        more = false;
        for (const StepNode& n : nodes_)
            if ((n.parent == key || gone.count(n.parent)) && gone.insert(n.key).second) more = true;
    }
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                                [&](const StepNode& n) { return gone.count(n.key) > 0; }),
                 nodes_.end());
    notify();
}

// The pointer leads into nodes_, so it holds only until the next node is added or removed. The
// same goes for the pointers from ordered.
const StepNode* UploadTree::find(const std::string& key) const {
    for (const StepNode& n : nodes_)
        if (n.key == key) return &n;
    return nullptr;
}

std::vector<const StepNode*> UploadTree::ordered() const {
    std::vector<const StepNode*> out;
    // A std::function because the lambda has to call itself. Each call scans the whole list for
    // one parent, so siblings come out in the order they were added.
    std::function<void(const std::string&)> walk = [&](const std::string& parent) {
        for (const StepNode& n : nodes_) {
            if (n.parent != parent) continue;
            out.push_back(&n);
            walk(n.key);
        }
    };
    walk("");
    return out;
}

std::vector<std::string> UploadTree::displayNames() const {
    std::vector<std::string> names;
    for (const StepNode& n : nodes_)
        if (n.parent.empty()) names.push_back(n.key);
    return names;
}

namespace {

bool repeated(const std::vector<std::string>& ids) {
    std::set<std::string> seen;
    for (const std::string& id : ids)
        if (!seen.insert(id).second) return true;
    return false;
}

}  // namespace

bool UploadTree::BuildDisplayUploadTree(const std::string& d, const std::vector<std::string>& ids) {
    // Runs before the check for repeats, so a refused list leaves the display with its root and no
    // steps, not with the plan of an earlier run.
    RemoveChildNodes(d);
    if (repeated(ids)) return false;
    addNode(displayStepKey(d, "OPENCONNECTION"), d, "Open Connection");
    for (const std::string& id : ids) {
        const std::string n = addressKey(d, id);
        // The ID node goes in first because the steps of this address hang under it. With no
        // addresses the plan is just the open and close steps.
        addNode(n + "ID", displayStepKey(d, "OPENCONNECTION"), "ID: " + id);
        addNode(n + "STOPPLAY", n + "ID", "Stop Play On Display");
        addNode(n + "SETCLOCK", n + "ID", "Set Sign Clock");
        addNode(n + "SETOPTIONS", n + "ID", "Set Sign Options");
        addNode(n + "SETOPTIONS_BRIGHTNESS", n + "SETOPTIONS", "Set Brightness Level");
        addNode(n + "SETOPTIONS_SCROLLSPEED", n + "SETOPTIONS", "Set Scroll Speed");
        addNode(n + "GETSIGNTYPE", n + "ID", "Retrieving Sign Type");
        addNode(n + "CREATEPF", n + "ID", "Create Playfiles");
        addNode(n + "CREATEPO", n + "ID", "Create Playorder Files");
        addNode(n + "CREATESCHED", n + "ID", "Create Schedule Files");
        addNode(n + "PREPAREFILES", n + "ID", "Prepare Files for Transfer");
        addNode(n + "PREPAREFILES_DOWNLOADDIRECTORY", n + "PREPAREFILES",
                "Download Directory Contents");
        addNode(n + "PREPAREFILES_COMPARE", n + "PREPAREFILES", "Compare Files");
        addNode(n + "TRANSFERFILES", n + "ID", "Transfer Files");
        addNode(n + "RESTARTPLAY", n + "ID", "Restart Play");
    }
    addNode(displayStepKey(d, "CLOSECONNECTION"), d, "Close Connection");
    return true;
}

// Uses the same keys as the display plan for the steps they share, such as TRANSFERFILES, though
// the text differs. Both plans can't stand under one display at once; building either removes the
// other.
bool UploadTree::BuildFlashCardTree(const std::string& d, const std::vector<std::string>& ids) {
    RemoveChildNodes(d);
    if (repeated(ids)) return false;
    addNode(displayStepKey(d, "PREPFLASHCARD"), d, "Preparing Flash Card/Media");
    for (const std::string& id : ids) {
        const std::string n = addressKey(d, id);
        addNode(n + "ID", displayStepKey(d, "PREPFLASHCARD"), "ID: " + id);
        addNode(n + "CREATEPF", n + "ID", "Create Playfiles");
        addNode(n + "CREATEPO", n + "ID", "Create Playorder Files");
        addNode(n + "CREATESCHED", n + "ID", "Create Schedule Files");
        addNode(n + "PREPAREFILES", n + "ID", "Prepare Files for Transfer");
        addNode(n + "PREPAREFILES_COMPARE", n + "PREPAREFILES", "Compare Files");
        addNode(n + "TRANSFERFILES", n + "ID", "Copying Files");
    }
    addNode(displayStepKey(d, "DONE"), d, "Done");
    return true;
}

void UploadTree::AddToUploadLog(const std::string& text) {
    log_.push_back(fromQString(QTime::currentTime().toString("HH:mm:ss")) + " - " + text);
    notify();
}

void UploadTree::panel(int n, const std::string& text) {
    if (n < 1 || n > 3) return;
    panels_[static_cast<size_t>(n - 1)] = text;
    notify();
}

std::vector<std::string> splitIds(const std::string& ids) {
    std::vector<std::string> out;
    if (ids.empty()) return out;
    std::stringstream in(ids);
    for (std::string id; std::getline(in, id, ',');) out.push_back(id);
    // getline yields no last piece after a closing comma, so it is added here: "1,2," gives "1",
    // "2" and an empty address, while an empty list gives none.
    if (ids.back() == ',') out.emplace_back();
    return out;
}

}  // namespace lumi::onboard
