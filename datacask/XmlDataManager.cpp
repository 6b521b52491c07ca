// IDataManager over pugixml. Node handles index a table of pugixml nodes. Handles
// are never reused: a released handle stays invalid for the manager's life, which
// is one short operation, so the table stays small.

#include "datacask/DataManager.h"
#include "platform/Failure.h"

#include <pugixml.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestor {

namespace {

// Handles are 1-based positions in nodes_: handle n lives in slot n-1, so handle 0 never names a
// node.
class XmlDataManager final : public IDataManager {
public:
    int CreateDocument(const char* rootName) override {
        if (!rootName || !*rootName) return -1;
        // ResetDocument drops the old tree and every handle into it.
        ResetDocument();
        return doc_.append_child(rootName) ? 0 : -1;
    }

    int SaveFile(const char* path) override {
        if (!path || !RootElement()) return -1;
        // A declaration is added only when the document lacks one; LoadFile keeps a loaded
        // declaration (parse_declaration), so a load followed by a save does not write two.
        EnsureDeclaration();
        bool ok = doc_.save_file(path, "  ", pugi::format_default, pugi::encoding_utf8);
        return ok ? 0 : -1;
    }

    int LoadFile(const char* path) override {
        if (!path) return -1;
        ResetDocument();
        // Cleared first, so GetLoadError reports only this load's failure.
        loadError_.clear();
        Result<std::string> read = ReadDocumentFile(path);
        if (!read) {
            loadError_ = read.Text();
            return -1;
        }
        const std::string& bytes = read.Value();
        pugi::xml_parse_result result = doc_.load_buffer(
            bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
        // A file that parses but holds no element, only a declaration or comments, still fails,
        // with "no root element".
        if (!result || !RootElement()) {
            loadError_ = result ? std::string("no root element")
                                : PositionOf(bytes, result.offset) + ": " + result.description();
            // A failed load leaves an empty document rather than a partial tree.
            ResetDocument();
            return -1;
        }
        return 0;
    }

    int GetLoadError(ITextSink* sink) override {
        // Returns -1 both for a null sink and when the last load did not fail.
        if (!sink || loadError_.empty()) return -1;
        sink->Clear();
        sink->Append(loadError_.data(), loadError_.size());
        return 0;
    }

    DataNode GetChild(DataNode node, int index) override {
        pugi::xml_node parent = Lookup(node);
        if (!parent || index < 0) return 0;
        int i = 0;
        // Only element children are counted: with text, <a>, a comment and <b> as children, index
        // 1 gives <b>.
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            // Each call appends a new handle, even for a node already handed out.
            if (i++ == index) return Handle(child);
        }
        return 0;
    }

    DataNode SelectNode(const char* path) override {
        pugi::xml_node node = RootElement();
        if (!node) return 0;
        if (!path || !*path) return Handle(node);
        std::string rest(path);
        std::string first = NextComponent(rest);
        // The first component must match the root element's own name: with root "album",
        // "album/pages" selects its first "pages" child, while "pages" alone gives 0.
        if (first != node.name()) return 0;
        while (!rest.empty()) {
            // child() takes the first element of that name, so among repeated siblings only the
            // first can be reached this way.
            node = node.child(NextComponent(rest).c_str());
            if (!node) return 0;
        }
        return Handle(node);
    }

    int ReleaseNode(DataNode node) override {
        if (!Lookup(node)) return -1;
        // The slot is emptied, not erased, so later handles keep their positions and Lookup of
        // this one yields a null node.
        nodes_[node - 1] = pugi::xml_node();
        return 0;
    }

    int AddChild(DataNode parent, const char* name, DataNode* child) override {
        pugi::xml_node p = Lookup(parent);
        if (!p || !name || !*name || !child) return -1;
        pugi::xml_node added = p.append_child(name);
        if (!added) return -1;
        *child = Handle(added);
        return 0;
    }

    int GetName(DataNode node, char* buffer, uint32_t* size) override {
        pugi::xml_node n = Lookup(node);
        if (!n || !size) return -1;
        return CopyOut(n.name(), buffer, size);
    }

    int GetAttribute(DataNode node, int, const char* name, int type, uint32_t* size,
                     char* buffer) override {
        pugi::xml_attribute attribute = FindAttribute(node, name);
        // Only kDataText values are served; any other type fails as if the attribute were missing.
        if (!attribute || type != kDataText || !size) return -1;
        return CopyOut(attribute.value(), buffer, size);
    }

    int SetAttribute(DataNode node, int, const char* name, int type, uint32_t length,
                     const char* value) override {
        pugi::xml_node n = Lookup(node);
        if (!n || !name || !*name || type != kDataText) return -1;
        // A null value stores an empty text, whatever length says.
        std::string text = value ? std::string(value, length) : std::string();
        pugi::xml_attribute attribute = n.attribute(name);
        // An existing attribute of that name is reused, so setting it twice replaces the value
        // instead of adding a duplicate.
        if (!attribute) attribute = n.append_attribute(name);
        return attribute.set_value(text.c_str()) ? 0 : -1;
    }

    int GetChildCount(DataNode node, int, uint32_t* count, int) override {
        pugi::xml_node n = Lookup(node);
        if (!n || !count) return -1;
        uint32_t elements = 0;
        for (pugi::xml_node child = n.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) ++elements;
        *count = elements;
        return 0;
    }

    int GetAttributeText(DataNode node, int, const char* name, ITextSink* sink) override {
        pugi::xml_attribute attribute = FindAttribute(node, name);
        if (!attribute || !sink) return -1;
        sink->Clear();
        const char* value = attribute.value();
        sink->Append(value, std::strlen(value));
        return 0;
    }

private:
    // Splits off the text before the first '/' and leaves the remainder in rest: "a/b/c" returns
    // "a" and leaves "b/c"; with no slash, rest becomes empty.
    static std::string NextComponent(std::string& rest) {
        size_t slash = rest.find('/');
        std::string head = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        return head;
    }

    static int CopyOut(const char* text, char* buffer, uint32_t* size) {
        // The count includes the terminator: "album" needs 6 bytes. With *size 4 or a null buffer,
        // *size becomes 6 and the call fails, so a caller can ask for the size first and then call
        // again.
        size_t needed = std::strlen(text) + 1;
        if (!buffer || needed > *size) {
            *size = static_cast<uint32_t>(needed);
            return -1;
        }
        std::memcpy(buffer, text, needed);
        return 0;
    }

    // The whole file, read only when it is a regular file: a named pipe would
    // keep the reader waiting for a writer that may never come.
    static Result<std::string> ReadDocumentFile(const char* path) {
        struct stat facts {};
        // A missing file is NotFound; any other stat error, such as denied permission, is
        // Unreadable, with the system's text.
        if (::stat(path, &facts) != 0)
            return MakeFailure(errno == ENOENT ? FailureCode::NotFound : FailureCode::Unreadable,
                               std::strerror(errno));
        if (!S_ISREG(facts.st_mode)) return MakeFailure(FailureCode::Invalid, "not a regular file");
        std::ifstream in(path, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // bad() catches an error partway through the read; a file that could not be opened leaves
        // bytes empty and is caught by is_open.
        if (in.bad() || !in.is_open())
            return MakeFailure(FailureCode::Unreadable, "cannot be read");
        return bytes;
    }

    // "line 3, column 14" of a byte offset; columns count characters, not
    // the bytes of UTF-8 sequences.
    static std::string PositionOf(const std::string& bytes, ptrdiff_t offset) {
        // The offset is clamped to the text, so a negative or past-the-end offset cannot run off
        // the bytes.
        size_t end = std::min(bytes.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
        size_t line = 1, column = 1;
        for (size_t i = 0; i < end; ++i) {
            unsigned char byte = static_cast<unsigned char>(bytes[i]);
            if (byte == '\n') {
                ++line;
                column = 1;
            } else if ((byte & 0xC0) != 0x80) {
                ++column;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    void ResetDocument() {
        doc_.reset();
        nodes_.clear();
    }

    void EnsureDeclaration() {
        pugi::xml_node first = doc_.first_child();
        if (first && first.type() == pugi::node_declaration) return;
        pugi::xml_node decl = doc_.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
    }

    pugi::xml_node RootElement() const { return doc_.document_element(); }

    pugi::xml_attribute FindAttribute(DataNode node, const char* name) const {
        pugi::xml_node n = Lookup(node);
        if (!n || !name) return pugi::xml_attribute();
        return n.attribute(name);
    }

    pugi::xml_node Lookup(DataNode node) const {
        // Handle 0, numbers past the table and released slots all come back as a null node, which
        // every public method treats as failure.
        if (node == 0 || node > nodes_.size()) return pugi::xml_node();
        return nodes_[node - 1];
    }

    DataNode Handle(pugi::xml_node node) {
        nodes_.push_back(node);
        return static_cast<DataNode>(nodes_.size());
    }

    pugi::xml_document doc_;
    std::vector<pugi::xml_node> nodes_;
    std::string loadError_;
};

} // namespace

DATACASK_API IDataManager* CreateDataManager(uint32_t* code) {
    if (code) *code = 0;
    // The nothrow new gives the caller nullptr instead of an exception when allocation fails.
    return new (std::nothrow) XmlDataManager();
}

DATACASK_API void DeleteDataManager(IDataManager* manager) {
    delete manager;
}

} // namespace kestor
