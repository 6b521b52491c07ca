#pragma once
// Datacask: reads and writes the small XML files of Kestor (album projects,
// style descriptions). Each use creates a manager, works and deletes it.
//
// Nodes are small integer handles, 0 meaning none; a released handle is invalid.
// Functions return 0 on success and non-zero on failure unless noted.

#include "TextSink.h"

#include <cstdint>

#define DATACASK_API extern "C" __attribute__((visibility("default")))

using DataNode = uint32_t;

enum DataValueType : int {
    kDataText = 2, // the only value type the callers use
};

class IDataManager {
public:
    virtual ~IDataManager() = default;

    // A new empty document whose root element is rootName.
    virtual int CreateDocument(const char* rootName) = 0;
    // Writes the document as UTF-8 XML with a declaration.
    virtual int SaveFile(const char* path) = 0;
    // 0 when the file was read and parsed.
    virtual int LoadFile(const char* path) = 0;
    // The index-th child element in document order, 0 if none.
    virtual DataNode GetChild(DataNode node, int index) = 0;
    // "a/b/c" starting with the root element's own name; nullptr or "" selects
    // the root element. 0 when absent.
    virtual DataNode SelectNode(const char* path) = 0;
    virtual int ReleaseNode(DataNode node) = 0;
    // Appends a child element after the parent's existing children.
    virtual int AddChild(DataNode parent, const char* name, DataNode* child) = 0;
    // Copies the element name into buffer (*size bytes); 0 on success. When the
    // buffer is too small, *size receives the size needed and the call fails.
    virtual int GetName(DataNode node, char* buffer, uint32_t* size) = 0;
    // Copies an attribute value; non-zero when the attribute is missing or the
    // buffer too small (*size then receives the size needed).
    virtual int GetAttribute(DataNode node, int reserved, const char* name, int type,
                             uint32_t* size, char* buffer) = 0;
    virtual int SetAttribute(DataNode node, int reserved, const char* name, int type,
                             uint32_t length, const char* value) = 0;
    virtual int GetChildCount(DataNode node, int reserved, uint32_t* count, int reserved2) = 0;
    // Hands the whole attribute value to sink; 0 when found.
    virtual int GetAttributeText(DataNode node, int reserved, const char* name,
                                 ITextSink* sink) = 0;
    // Hands why the last LoadFile failed to sink, in words for the user: the
    // line and column where the XML breaks, or why the file could not be read.
    // Non-zero when the last load did not fail.
    virtual int GetLoadError(ITextSink* sink) = 0;
};

// `code` may receive an implementation detail; callers ignore it.
DATACASK_API IDataManager* CreateDataManager(uint32_t* code);
DATACASK_API void DeleteDataManager(IDataManager* manager);
