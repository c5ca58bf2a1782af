#pragma once

// What the upload window shows, without the window: the step tree (one root
// per display, the step nodes of a run under it, each with its picture), the
// time-stamped log and the three status panels. The runs write here; the
// window copies it to its widgets when told that it changed.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lumi::onboard {

enum class NodePicture { Unknown, Sign, Success, Fail };
const char* pictureKey(NodePicture p);

// Step-node keys: the display name, the node address and the step word kept
// apart by a separator that names and addresses cannot hold, so that display
// "A" at "11" and display "A1" at "1" get keys of their own.
inline constexpr char kKeySeparator = '\x1f';
// The prefix of the steps done per node address ("<d>|<id>|").
std::string addressKey(const std::string& display, const std::string& id);
// A step of the display as a whole ("<d>|OPENCONNECTION").
std::string displayStepKey(const std::string& display,
                           const char* step);  // "UNKNOWN", "SIGN", "SUCCESS", "FAIL"

struct StepNode {
    std::string key;
    std::string parent;  // empty for a display node
    std::string text;
    NodePicture picture = NodePicture::Unknown;
};

class UploadTree {
  public:
    // False when the key is taken or the parent (when given) is missing.
    bool addNode(const std::string& key, const std::string& parent, const std::string& text,
                 NodePicture picture = NodePicture::Unknown);
    // False when there is no such node.
    bool mark(const std::string& key, NodePicture picture);
    void RemoveChildNodes(const std::string& key);
    const StepNode* find(const std::string& key) const;
    // In tree order: each node after its parent and its elder siblings' subtrees.
    std::vector<const StepNode*> ordered() const;
    std::vector<std::string> displayNames() const;
    const std::string& lastMarked() const { return lastMarked_; }

    // The step plans; false (and nothing built) when an address repeats.
    bool BuildDisplayUploadTree(const std::string& display, const std::vector<std::string>& ids);
    bool BuildFlashCardTree(const std::string& display, const std::vector<std::string>& ids);

    // "hh:mm:ss - text".
    void AddToUploadLog(const std::string& text);
    const std::vector<std::string>& log() const { return log_; }
    // Panels 1 to 3.
    void panel(int n, const std::string& text);
    const std::string& panel(int n) const { return panels_[static_cast<size_t>(n - 1)]; }

    // Called after every change (the window repaints and lets events run).
    std::function<void()> changed;

  private:
    void notify() {
        if (changed) changed();
    }
    std::vector<StepNode> nodes_;
    std::vector<std::string> log_;
    std::array<std::string, 3> panels_;
    std::string lastMarked_;
};

// The addresses of a display's list ("1,2"), each as written.
std::vector<std::string> splitIds(const std::string& ids);

}  // namespace lumi::onboard
