/*
 * Builds the JavaScript objects that template scripts read for one folder, and keeps them current
 * between pages. BuildFolderObject removes the old global Kesobj and makes one photo object per
 * image, with EXIF properties when the template asks for them. It gathers these into an ImgArray,
 * makes a Vars object from the configuration and the loaded style, then fills and publishes a new
 * Kesobj. The new object is held by a persistent root in current_, which SetText and SetInt write
 * through; they return false until a build has succeeded. The helpers stop at the first failing
 * engine call and return false or null, which each caller passes on.
 */
#include "ScriptObjectModel.h"

#include "ExifTexts.h"
#include "PageNames.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/ValueArray.h>

#include <algorithm>
#include <vector>

namespace kestor {

namespace {

// Properties are enumerable so that for...in lists them in the order set.
bool DefineValue(JSContext* cx, JS::HandleObject object, const char* name, JS::HandleValue value) {
    // Without JSPROP_READONLY or JSPROP_PERMANENT the property stays writable and configurable, so
    // SetText and SetInt can overwrite it later and a second definition of the same name replaces
    // the first.
    return JS_DefineProperty(cx, object, name, value, JSPROP_ENUMERATE);
}

bool DefineText(JSContext* cx, JS::HandleObject object, const char* name, const std::string& text) {
    // A null string means the engine could not make it; the false travels up through every caller.
    JS::RootedString string(cx, NewScriptString(cx, text));
    if (!string) return false;
    JS::RootedValue value(cx, JS::StringValue(string));
    return DefineValue(cx, object, name, value);
}

bool DefineInt(JSContext* cx, JS::HandleObject object, const char* name, int32_t number) {
    JS::RootedValue value(cx, JS::Int32Value(number));
    return DefineValue(cx, object, name, value);
}

bool DefineObject(JSContext* cx, JS::HandleObject object, const char* name,
                  JS::HandleObject child) {
    JS::RootedValue value(cx, JS::ObjectValue(*child));
    return DefineValue(cx, object, name, value);
}

JSObject* MakeTextArray(JSContext* cx, const std::vector<std::string>& texts) {
    // The array gets its final length at once and is then filled by index. A failing element
    // abandons it and returns null, leaving the partly filled array unreferenced.
    JS::RootedObject array(cx, JS::NewArrayObject(cx, texts.size()));
    if (!array) return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) {
        JS::RootedString string(cx, NewScriptString(cx, texts[i]));
        if (!string) return nullptr;
        JS::RootedValue value(cx, JS::StringValue(string));
        if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), value)) return nullptr;
    }
    return array;
}

int32_t CountChar(const std::string& text, char c) {
    // Used on folder paths, where the number of '/' is the folder's depth.
    return static_cast<int32_t>(std::count(text.begin(), text.end(), c));
}

} // namespace

// Holds references only, so the configuration, chosen template and style must outlive the model.
// The context is read once here, so the runtime must already be created and must not be recreated
// while the model is in use.
ScriptObjectModel::ScriptObjectModel(ScriptRuntime& runtime, const CKesConfig& config,
                                     const TemplateInfo& chosen, const StyleRecord& style)
    : runtime_(runtime), cx_(runtime.Context()), config_(config), chosen_(chosen), style_(style) {}

ScriptObjectModel::~ScriptObjectModel() = default;

JSObject* ScriptObjectModel::MakePhotoObject(const AlbumImage& image) {
    JS::RootedObject photo(cx_, JS_NewPlainObject(cx_));
    if (!photo) return nullptr;
    // The chain stops at the first failure, so a photo object is either complete or discarded.
    bool ok = DefineInt(cx_, photo, "MainImgWidth", image.MainImgWidth) &&
              DefineInt(cx_, photo, "MainImgHeight", image.MainImgHeight) &&
              DefineInt(cx_, photo, "ThumbImgWidth", image.ThumbImgWidth) &&
              DefineInt(cx_, photo, "ThumbImgHeight", image.ThumbImgHeight) &&
              DefineText(cx_, photo, "MainImgName", image.MainImgName) &&
              DefineText(cx_, photo, "ThumbImgName", image.ThumbImgName) &&
              DefineText(cx_, photo, "Comment", image.Comment) &&
              DefineText(cx_, photo, "MainHtmlPage", image.MainHtmlPage) &&
              DefineText(cx_, photo, "ImgLabel", image.ImgLabel);
    if (!ok) return nullptr;
    // Templates whose ExifInfo is 0 see only the nine basic properties.
    if (chosen_.ExifInfo != 0 && !AddExifProperties(photo, image.Info)) return nullptr;
    return photo;
}

bool ScriptObjectModel::AddExifProperties(JS::HandleObject photo, const ImageInfo& info) {
    // Numbers that need formatting come from FormatExifTexts. Raw fields go through FieldText or
    // are passed as integers, and IsExif is given as 0 or 1 rather than as a boolean.
    ExifTexts texts = FormatExifTexts(info);
    return DefineInt(cx_, photo, "IsExif", info.IsExif ? 1 : 0) &&
           DefineText(cx_, photo, "FileSize", texts.FileSize) &&
           DefineText(cx_, photo, "FileDate", FieldText(info.FileDate)) &&
           DefineInt(cx_, photo, "ExifWidth", info.Width) &&
           DefineInt(cx_, photo, "ExifHeight", info.Height) &&
           DefineText(cx_, photo, "ExifXResolution", texts.XResolution) &&
           DefineText(cx_, photo, "ExifYResolution", texts.YResolution) &&
           DefineInt(cx_, photo, "ExifFlash", info.FlashUsed) &&
           DefineText(cx_, photo, "ExifFocalLength", texts.FocalLength) &&
           DefineText(cx_, photo, "ExifExposureTime", texts.ExposureTime) &&
           DefineText(cx_, photo, "ExifApertureFNumber", texts.ApertureFNumber) &&
           DefineText(cx_, photo, "ExifDistance", texts.Distance) &&
           DefineText(cx_, photo, "ExifMeteringMode", texts.MeteringMode) &&
           DefineText(cx_, photo, "ExifCameraMake", FieldText(info.CameraMake)) &&
           DefineText(cx_, photo, "ExifCameraModel", FieldText(info.CameraModel)) &&
           DefineText(cx_, photo, "ExifFileName", FieldText(info.FileName)) &&
           DefineText(cx_, photo, "ExifDateTime", FieldText(info.DateTime));
}

JSObject* ScriptObjectModel::MakeVars() {
    JS::RootedObject vars(cx_, JS_NewPlainObject(cx_));
    if (!vars) return nullptr;
    // Every configuration property becomes a string on Vars, in the container's iteration order,
    // which is the order for...in shows.
    for (const auto& [key, value] : config_.Properties)
        if (!DefineText(cx_, vars, key.c_str(), value)) return nullptr;
    // Defined after the configuration properties, so a configuration entry also named "Style" is
    // replaced by the style name.
    if (!config_.StyleName.empty() && !DefineText(cx_, vars, "Style", config_.StyleName))
        return nullptr;
    // Border variables appear only when the style description was read whole (LoadResult 0);
    // otherwise Vars holds only configuration text.
    if (!style_.IsLoaded()) return vars;
    const BorderStyle& main = style_.Main;
    const BorderStyle& thumb = style_.Thumb;
    // The path is relative to the res folder. A border named "shadow" gives "border/shadow/", the
    // folder ApplyStyle copies to res/border/shadow/.
    bool ok = DefineText(cx_, vars, "MainImageBorderPath", "border/" + main.Name + "/") &&
              DefineInt(cx_, vars, "MainImageBorderSize", main.Size) &&
              DefineText(cx_, vars, "MainImageBorderColor", main.Color) &&
              DefineText(cx_, vars, "MainImageBorderStyle", main.Style) &&
              DefineText(cx_, vars, "ThumbImageBorderPath", "border/" + thumb.Name + "/") &&
              DefineInt(cx_, vars, "ThumbImageBorderSize", thumb.Size) &&
              DefineText(cx_, vars, "ThumbImageBorderColor", thumb.Color) &&
              DefineText(cx_, vars, "ThumbImageBorderStyle", thumb.Style);
    // The object is rooted only in this frame, so the caller must root the returned pointer at
    // once, as BuildFolderObject does.
    return ok ? vars.get() : nullptr;
}

bool ScriptObjectModel::FillFolderObject(JS::HandleObject kesobj, JS::HandleObject vars,
                                         JS::HandleObject images, const FolderContext& folder,
                                         uint32_t& childCount) {
    const std::string& path = folder.Folder.FolderPath;
    // "Trip/Day1/" gives 2.
    int32_t parentCount = CountChar(path, '/');

    std::vector<std::string> children;
    // Child names are taken in tree order; their count goes back to the caller through childCount.
    for (AlbumTreeItem child = folder.Tree.FirstChild(folder.Item); child;
         child = folder.Tree.NextSibling(child))
        children.push_back(folder.Tree.Text(child));
    childCount = static_cast<uint32_t>(children.size());

    // The index page names start empty; SetText replaces them for each page.
    bool ok = DefineObject(cx_, kesobj, "Vars", vars) &&
              DefineText(cx_, kesobj, "PreviousIndexPage", "") &&
              DefineText(cx_, kesobj, "NextIndexPage", "") &&
              DefineText(cx_, kesobj, "Title", config_.AlbumTitle);
    // RowCount and ColumnCount exist only when the template sets a row count, so scripts must test
    // for them.
    if (ok && chosen_.RowItems != 0) {
        ok = DefineInt(cx_, kesobj, "RowCount", chosen_.RowItems) &&
             DefineInt(cx_, kesobj, "ColumnCount", chosen_.ColumnItems);
    }
    ok = ok && DefineText(cx_, kesobj, "CurrentIndexPage", "") &&
         DefineText(cx_, kesobj, "IndexResPath", IndexResPath(path)) &&
         DefineInt(cx_, kesobj, "ParentFolderCount", parentCount);
    // For "Trip/Day1/" the array is ["Trip", "Day1"]; a path without any slash gets no array at
    // all.
    if (ok && parentCount != 0) {
        JS::RootedObject parents(cx_, MakeTextArray(cx_, FolderPathComponents(path)));
        ok = parents && DefineObject(cx_, kesobj, "ParentFolderArray", parents);
    }
    // Once an earlier definition has failed, the child array is not built.
    JS::RootedObject childArray(cx_, ok ? MakeTextArray(cx_, children) : nullptr);
    return ok && childArray &&
           DefineText(cx_, kesobj, "ParentIndexPage", folder.IsRoot ? "" : "../index.htm") &&
           DefineText(cx_, kesobj, "PreviousIndexPage", "") &&
           DefineInt(cx_, kesobj, "CurrentItem", 0) &&
           DefineInt(cx_, kesobj, "CurrentIndexItem", 0) &&
           DefineInt(cx_, kesobj, "MaxThumbWidth", config_.ThumbImgWidth) &&
           DefineInt(cx_, kesobj, "UsingSameFolderImg", chosen_.FolderName.empty() ? 1 : 0) &&
           DefineInt(cx_, kesobj, "FolderImgWidth", config_.FolderIconWidth) &&
           DefineInt(cx_, kesobj, "FolderImgHeight", config_.FolderIconHeight) &&
           DefineInt(cx_, kesobj, "UpImgWidth", config_.UpIconWidth) &&
           DefineInt(cx_, kesobj, "UpImgHeight", config_.UpIconHeight) &&
           DefineObject(cx_, kesobj, "ImgArray", images) &&
           DefineObject(cx_, kesobj, "ChildrenFolderArray", childArray);
}

int ScriptObjectModel::BuildFolderObject(const FolderContext& folder) {
    JS::RootedObject global(cx_, runtime_.Global());
    // Dropping the old root first means a failed build leaves SetText and SetInt returning false
    // instead of writing into the previous folder's object.
    current_.reset();
    // A failure after this point leaves scripts with no Kesobj rather than the previous folder's
    // one.
    if (!JS_DeleteProperty(cx_, global, "Kesobj")) return -1;

    // The photos are kept in a rooted vector so they survive collection while later ones are made;
    // the array is then created from it in one step.
    JS::RootedValueVector photos(cx_);
    for (const AlbumImage& image : folder.Folder.Images) {
        JS::RootedObject photo(cx_, MakePhotoObject(image));
        if (!photo || !photos.append(JS::ObjectValue(*photo))) return -1;
    }
    JS::RootedObject images(cx_, JS::NewArrayObject(cx_, photos));
    JS::RootedObject kesobj(cx_, JS_NewPlainObject(cx_));
    JS::RootedObject vars(cx_, MakeVars());
    // A null from any of the three is a failure.
    if (!images || !kesobj || !vars) return -1;

    uint32_t childCount = 0;
    if (!FillFolderObject(kesobj, vars, images, folder, childCount)) return -1;
    if (!DefineObject(cx_, global, "Kesobj", kesobj)) return -1;
    // The persistent root keeps this object reachable for SetText and SetInt even if a script
    // deletes or replaces the global property.
    current_ = std::make_unique<JS::PersistentRootedObject>(cx_, kesobj);
    // A folder with no children returns 0, so only -1 signals failure.
    return static_cast<int>(childCount);
}

bool ScriptObjectModel::SetText(const char* name, const std::string& value) {
    if (!current_) return false;
    JS::RootedString string(cx_, NewScriptString(cx_, value));
    if (!string) return false;
    JS::RootedValue v(cx_, JS::StringValue(string));
    // Ordinary assignment, so a name the build never defined is added rather than refused.
    return JS_SetProperty(cx_, *current_, name, v);
}

bool ScriptObjectModel::SetInt(const char* name, int32_t value) {
    if (!current_) return false;
    JS::RootedValue v(cx_, JS::Int32Value(value));
    return JS_SetProperty(cx_, *current_, name, v);
}

} // namespace kestor
