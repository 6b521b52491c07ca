#pragma once
// The objects template scripts see: the global `Kesobj` describing the current
// folder (with `Vars` and one photo object per photo in `ImgArray`), rebuilt for
// every folder, and its navigation properties updated between pages.

#include "AlbumTree.h"
#include "KesConfig.h"
#include "ScriptRuntime.h"
#include "StyleRecord.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestor {

struct FolderContext {
    const IAlbumTree& Tree;
    AlbumTreeItem Item;
    const AlbumFolder& Folder;
    bool IsRoot;
};

class ScriptObjectModel {
public:
    ScriptObjectModel(ScriptRuntime& runtime, const CKesConfig& config, const TemplateInfo& chosen,
                      const StyleRecord& style);
    ScriptObjectModel(const ScriptObjectModel&) = delete;
    ScriptObjectModel& operator=(const ScriptObjectModel&) = delete;
    ~ScriptObjectModel();

    // Replaces the global Kesobj with the object of this folder. Returns the
    // number of the folder's child items, or -1 when the object cannot be made.
    int BuildFolderObject(const FolderContext& folder);

    // Navigation properties of the current Kesobj.
    bool SetText(const char* name, const std::string& value);
    bool SetInt(const char* name, int32_t value);

private:
    JSObject* MakePhotoObject(const AlbumImage& image);
    // The camera and file facts of a template that shows EXIF data. The capture
    // time ("ExifDateTime", as the camera stored it, "YYYY:MM:DD HH:MM:SS", or
    // empty) comes last so that the older properties keep their places.
    bool AddExifProperties(JS::HandleObject photo, const ImageInfo& info);
    JSObject* MakeVars();
    bool FillFolderObject(JS::HandleObject kesobj, JS::HandleObject vars, JS::HandleObject images,
                          const FolderContext& folder, uint32_t& childCount);

    ScriptRuntime& runtime_;
    JSContext* cx_;
    const CKesConfig& config_;
    const TemplateInfo& chosen_;
    const StyleRecord& style_;
    std::unique_ptr<JS::PersistentRootedObject> current_;
};

} // namespace kestor
