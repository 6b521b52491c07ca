/*
 * Reads a style description through the data manager and fills the main and thumbnail border
 * settings of a StyleRecord. ReadStyleDescription loads the file and selects the variable zone.
 * ReadZone then sends each "MainImage" or "ThumbImage" child to ReadImageSection, which hands
 * every "Border" child to ReadBorder. Every node obtained is wrapped in a NodeHandle so it is
 * released on each return path. LoadResult is set to -1 before anything is read, so a failed load
 * leaves the record not loaded even when some fields were already filled.
 */
#include "StyleRecord.h"

#include "datacask/DataManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace kestor {

namespace {

// 63 characters fit a 64-byte buffer with its terminator.
constexpr size_t kMaxStyleText = 63;
constexpr uint32_t kNameBuffer = 64;

std::string Capped(const std::string& text) {
    // Counts bytes: a 70-byte name keeps its first 63.
    return text.substr(0, kMaxStyleText);
}

struct ManagerDeleter {
    // The manager made by CreateDataManager is freed through DeleteDataManager, not delete.
    void operator()(IDataManager* manager) const { DeleteDataManager(manager); }
};

// Releases a node handle when it goes out of scope.
class NodeHandle {
public:
    NodeHandle(IDataManager& manager, DataNode node) : manager_(manager), node_(node) {}
    NodeHandle(const NodeHandle&) = delete;
    NodeHandle& operator=(const NodeHandle&) = delete;
    ~NodeHandle() {
        // A zero handle means no node was returned, so there is nothing to release.
        if (node_) manager_.ReleaseNode(node_);
    }
    DataNode get() const { return node_; }
    explicit operator bool() const { return node_ != 0; }

private:
    IDataManager& manager_;
    DataNode node_;
};

bool ReadName(IDataManager& manager, DataNode node, std::string& name) {
    char buffer[kNameBuffer] = {};
    uint32_t size = kNameBuffer;
    // The buffer size goes in as the capacity; any nonzero status counts as a failure.
    if (manager.GetName(node, buffer, &size) != 0) return false;
    name = buffer;
    return true;
}

bool ReadAttribute(IDataManager& manager, DataNode node, const char* attribute,
                   std::string& value) {
    TextBuffer text;
    if (manager.GetAttributeText(node, 0, attribute, &text) != 0) return false;
    value = text.str();
    return true;
}

// A "Size" is read as a leading decimal number: "3px" is 3, "px3" is 0.
int32_t LeadingNumber(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    // Clamped because long can be wider than int32_t: "9999999999" gives INT32_MAX.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// One "Border" element. Returns -1 when the element cannot be read at all;
// `styleMissing` reports a "border_none" border without its "Style".
int ReadBorder(IDataManager& manager, DataNode node, BorderStyle& border, bool& styleMissing) {
    std::string name, size;
    // Name and Size are required; either missing fails the whole load.
    if (!ReadAttribute(manager, node, "Name", name)) return -1;
    if (!ReadAttribute(manager, node, "Size", size)) return -1;
    border.Name = Capped(name);
    border.Size = LeadingNumber(size);
    // Case-insensitive, so "Border_None" also reads Color and Style; other borders keep whatever
    // Color and Style the record already held.
    if (strcasecmp(name.c_str(), "border_none") != 0) return 0;
    std::string color, style;
    // A missing Color keeps the previous value, while a missing Style empties the field and is
    // reported.
    if (ReadAttribute(manager, node, "Color", color)) border.Color = Capped(color);
    if (ReadAttribute(manager, node, "Style", style)) {
        border.Style = Capped(style);
    } else {
        border.Style.clear();
        styleMissing = true;
    }
    return 0;
}

// The children of "MainImage" or "ThumbImage".
int ReadImageSection(IDataManager& manager, DataNode section, BorderStyle& border,
                     bool& styleMissing) {
    uint32_t count = 0;
    if (manager.GetChildCount(section, 0, &count, 0) != 0) return -1;
    for (uint32_t i = 0; i < count; ++i) {
        NodeHandle child(manager, manager.GetChild(section, static_cast<int>(i)));
        std::string name;
        if (!child || !ReadName(manager, child.get(), name)) return -1;
        // Non-Border children are skipped; with several Border children the last one read wins.
        if (name != "Border") continue;
        if (ReadBorder(manager, child.get(), border, styleMissing) != 0) return -1;
    }
    return 0;
}

int ReadZone(IDataManager& manager, DataNode zone, StyleRecord& style) {
    uint32_t count = 0;
    if (manager.GetChildCount(zone, 0, &count, 0) != 0) return -1;
    int result = 0;
    for (uint32_t i = 0; i < count; ++i) {
        NodeHandle child(manager, manager.GetChild(zone, static_cast<int>(i)));
        std::string name;
        if (!child || !ReadName(manager, child.get(), name)) return -1;
        // A later node read whole makes the zone good again: a missing "Style"
        // only fails the load when it is in the last node examined.
        result = 0;
        // Other child names are skipped, and a repeated "MainImage" overwrites the earlier one.
        BorderStyle* border = name == "MainImage"    ? &style.Main
                              : name == "ThumbImage" ? &style.Thumb
                                                     : nullptr;
        if (!border) continue;
        bool styleMissing = false;
        if (ReadImageSection(manager, child.get(), *border, styleMissing) != 0) return -1;
        if (styleMissing) result = -1;
    }
    return result;
}

} // namespace

int ReadStyleDescription(const std::string& path, StyleRecord& style) {
    style.LoadResult = -1;
    std::unique_ptr<IDataManager, ManagerDeleter> manager(CreateDataManager(nullptr));
    if (!manager) return -1;
    if (manager->LoadFile(path.c_str()) != 0) return -1;
    // A file without this path fails the load.
    NodeHandle zone(*manager, manager->SelectNode("StyleConfig/PredefinedVariableZone"));
    if (!zone) return -1;
    style.LoadResult = ReadZone(*manager, zone.get(), style);
    return style.LoadResult;
}

} // namespace kestor
