/*
 * Drives one generation run: it picks the template from the settings, applies its style, starts
 * the script runtime and reads the page templates. It then walks the album tree depth first,
 * writing each folder's photo pages and index pages by expanding a template whose script blocks
 * are run by the runtime. Per-page values such as the current item and the current, next and
 * previous index pages are set on the object model before each page is processed. Progress and
 * cancellation go through the caller's progress record, and the error text gathered during the run
 * is copied into the engine at the end of Generate.
 */
#include "VellumixEngine.h"

#include "PageEncoding.h"
#include "PageNames.h"
#include "StyleResources.h"
#include "TemplateExpander.h"

#include "platform/RegularFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace kestor {

namespace {

enum class ReadResult { Ok, CannotOpen, CannotRead };

ReadResult ReadWholeFile(const char* path, std::string& text) {
    text.clear();
    // A pipe under a template's name would block the run for good.
    if (!path || !IsRegularFile(path)) return ReadResult::CannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::CannotOpen;
    std::ostringstream content;
    content << in.rdbuf();
    // Only a stream error counts as a read failure; an empty file reads as an empty template.
    if (in.bad()) return ReadResult::CannotRead;
    text = content.str();
    return ReadResult::Ok;
}

// Something, whatever it is, is at `path` (a dangling link too).
bool StandsThere(const std::string& path) {
    struct stat facts {};
    // lstat does not follow a link, so a link whose target is gone still counts as something
    // standing there.
    return ::lstat(path.c_str(), &facts) == 0;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// True when the file at `path` already holds exactly `page`.
bool HoldsPage(const std::string& path, const std::string& page) {
    if (!IsRegularFile(path)) return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The size is compared before any byte is read, so a file of another length is told apart
    // without reading it.
    if (!in || static_cast<size_t>(in.tellg()) != page.size()) return false;
    in.seekg(0);
    std::string bytes(page.size(), '\0');
    return in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) && bytes == page;
}

// Writes the page whole, or reports failure; a failed write never leaves a
// page that claims success. A page that came out as it already is stays
// untouched, so a run over an album that changed little rewrites (and an
// upload sends again) only the pages that did change.
bool WritePageFile(const std::string& path, const std::string& page) {
    if (HoldsPage(path, page)) return true;
    // Opening a pipe or a device that stands where the page goes would wait
    // for a reader, or write into the device: the page cannot be written.
    if (StandsThere(path) && !IsRegularFile(path)) return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    bool written = std::fwrite(page.data(), 1, page.size(), file.get()) == page.size();
    // fclose is checked too because buffered data is flushed there; release hands the handle over
    // so the deleter does not close it a second time.
    return std::fclose(file.release()) == 0 && written;
}

std::string AfterLastSlash(const std::string& path) {
    // With no slash, rfind yields npos and npos + 1 wraps to 0, giving the whole string;
    // ProcessPage calls this only on paths holding a slash.
    return path.substr(path.rfind('/') + 1);
}

} // namespace

VellumixEngine::~VellumixEngine() {
    Cleanup();
}

int VellumixEngine::Initialize() {
    return 0;
}

int VellumixEngine::SetAlbum(const IAlbumTree* album, const CKesConfig* config,
                             GenerationProgress* progress) {
    album_ = album;
    config_ = config;
    progress_ = progress;
    return 0;
}

int VellumixEngine::SetImageList(const std::vector<AlbumImage>* images, const CKesConfig* config,
                                 GenerationProgress* progress) {
    images_ = images;
    config_ = config;
    progress_ = progress;
    return 0;
}

const char* VellumixEngine::GetErrorText() {
    return errorText_.c_str();
}

void VellumixEngine::Cleanup() {
    // Also run by the destructor, so the template texts, the object model and the runtime are
    // released however the run ended.
    for (int kind = 0; kind < 3; ++kind) {
        templates_[kind].clear();
        templates_[kind].shrink_to_fit();
        templateLoaded_[kind] = false;
    }
    frameMode_ = false;
    objects_.reset(); // its rooted objects go before the context
    runtime_.Destroy();
}

bool VellumixEngine::CancelRequested() const {
    return progress_ && progress_->CancelRequested();
}

void VellumixEngine::SetState(int32_t state) {
    if (progress_) progress_->State = state;
}

int VellumixEngine::LoadTemplates(const char* indexPath, const char* mainPath,
                                  const char* framePath) {
    for (int kind = 0; kind < 3; ++kind) {
        templates_[kind].clear();
        templateLoaded_[kind] = false;
    }
    frameMode_ = false;
    // The index and photo templates are both required: if either fails to load, the call fails
    // with no template marked loaded.
    if (ReadWholeFile(indexPath, templates_[kVxIndexPage]) != ReadResult::Ok) return -1;
    if (ReadWholeFile(mainPath, templates_[kVxPhotoPage]) != ReadResult::Ok) return -1;
    templateLoaded_[kVxIndexPage] = templateLoaded_[kVxPhotoPage] = true;

    ReadResult frame = ReadWholeFile(framePath, templates_[kVxFramePage]);
    // A frame template that cannot be opened (no path, or no regular file there) is optional, and
    // pages are then written without frames; one that opens but cannot be read fails the call.
    if (frame == ReadResult::CannotOpen) return 0;
    if (frame == ReadResult::CannotRead) return -1;
    templateLoaded_[kVxFramePage] = frameMode_ = true;
    return 0;
}

bool VellumixEngine::RunBlock(const char* script, size_t length, unsigned line,
                              const std::string& fileName, std::string& page) {
    // The output buffer is emptied first so the page receives only this block's output.
    ScriptOutputText().clear();
    if (!runtime_.Evaluate(script, length, fileName, line)) return false;
    page += ScriptOutputText();
    return true;
}

int VellumixEngine::ProcessPage(int kind, const char* outputPath) {
    // A kind whose template was not loaded, such as the frame page when there is no frame
    // template, is refused.
    if (kind < 0 || kind > 2 || !templateLoaded_[kind] || !outputPath) return -1;
    if (!runtime_.IsReady()) return -1;
    std::string path = outputPath;
    // The part after the last slash is passed to the runtime together with each block's first
    // template line.
    if (path.find('/') == std::string::npos) return -1;
    std::string fileName = AfterLastSlash(path);

    const std::string& text = templates_[kind];
    std::string page;
    page.reserve(text.size() + 1024);
    auto run = [&](const char* script, size_t length, unsigned line, std::string& out) {
        return RunBlock(script, length, line, fileName, out);
    };
    if (!ExpandTemplate(text, page, run)) return -1;
    // The page is written only when every block ran; it is encoded in the configured character set
    // first, so HoldsPage compares the encoded bytes.
    return WritePageFile(path, EncodePage(page, PageCharset())) ? 0 : -1;
}

std::string VellumixEngine::PageCharset() const {
    return config_ ? ConfigProperty(*config_, "CharSet") : std::string();
}

void VellumixEngine::PageWritten(const std::string& name) {
    if (!progress_) return;
    progress_->HtmlDone++;
    progress_->SetCurrentFile(name);
}

int VellumixEngine::WritePhotoPage(const AlbumFolder& folder, const std::string& directory,
                                   int index) {
    if (index < 0 || static_cast<size_t>(index) >= folder.Images.size()) return -1;
    const std::string& page = folder.Images[static_cast<size_t>(index)].MainHtmlPage;
    if (!objects_->SetInt("CurrentItem", index)) return -1;
    if (ProcessPage(kVxPhotoPage, (directory + "main/" + page).c_str()) != 0) return -1;
    PageWritten(page);
    return 0;
}

int VellumixEngine::CompleteIndexPage(const std::string& directory, int n, int pageCount,
                                      bool isRoot) {
    // NextIndexPage is empty on the last index page, and PreviousIndexPage is set only from the
    // second page on; CurrentIndexItem is the zero-based page number.
    std::string next = n < pageCount ? IndexPageName(n + 1, frameMode_) : std::string();
    bool ok = objects_->SetText("NextIndexPage", next) &&
              objects_->SetText("CurrentIndexPage", IndexPageName(n, frameMode_)) &&
              objects_->SetInt("CurrentIndexItem", n - 1);
    if (ok && n >= 2) ok = objects_->SetText("PreviousIndexPage", IndexPageName(n - 1, frameMode_));
    if (!ok) return -1;

    // In frame mode the frame page is written as the folder's index.htm just before its first
    // index page.
    if (n == 1 && frameMode_ && ProcessPage(kVxFramePage, (directory + "index.htm").c_str()) != 0)
        return -1;
    std::string name = IndexPageName(n, frameMode_);
    if (ProcessPage(kVxIndexPage, (directory + name).c_str()) != 0) return -1;
    int result = 0;
    // The template resources are copied once, after the root folder's last index page; a failure
    // there is still counted as a written page before it is returned.
    if (isRoot && n == pageCount) result = CopyTemplateResources(*config_, *chosen_);
    PageWritten(name);
    return result;
}

int VellumixEngine::WalkFolder(AlbumTreeItem item, int pageSize, bool isRoot) {
    const AlbumFolder* folder = album_->Data(item);
    // A tree item without folder data is skipped without error, and its children are not visited.
    if (!folder) return 0;
    int childCount = objects_->BuildFolderObject({*album_, item, *folder, isRoot});
    if (childCount < 0) {
        // Any pending script exception is cleared before the failure is reported; the folder's
        // children are then not visited.
        JS_ClearPendingException(runtime_.Context());
        SetState(kGenerationFailed);
        return -1;
    }
    const int photoCount = static_cast<int>(folder->ImagePaths.size());
    const int itemCount = childCount + photoCount;
    // Example: page size 6, 2 child folders and 9 photos give 11 items and 2 index pages. Items 1
    // and 2 stand for the folders, items 3 to 11 write photo pages 0 to 8, and the index pages are
    // completed at items 6 and 11.
    const int pageCount = (itemCount + pageSize - 1) / pageSize;
    const std::string directory = FolderOutputDirectory(config_->OutputFolder, folder->FolderPath);

    int result = 0;
    // A folder with no children and no photos has no items, so it writes no index page, and for
    // the root no resources are copied.
    for (int k = 1; k <= itemCount; ++k) {
        // A cancel stops the loop with result 0, so the run ends without failure and without the
        // finished state.
        if (CancelRequested()) break;
        int n = (k + pageSize - 1) / pageSize;
        if (!objects_->SetText("CurrentIndexPage", IndexPageName(n, frameMode_))) {
            result = -1;
            break;
        }
        if (k > childCount) {
            result = WritePhotoPage(*folder, directory, k - childCount - 1);
            if (result != 0) break;
        }
        if (k % pageSize == 0 || k == itemCount) {
            result = CompleteIndexPage(directory, n, pageCount, isRoot);
            if (result != 0) break;
        }
    }
    // A failure in this folder reaches VisitChildren as its result; it then visits no child and
    // marks the run failed.
    return VisitChildren(item, pageSize, result);
}

int VellumixEngine::VisitChildren(AlbumTreeItem item, int pageSize, int result) {
    for (AlbumTreeItem child = album_->FirstChild(item); child && result == 0;
         child = album_->NextSibling(child)) {
        if (CancelRequested()) break;
        result = WalkFolder(child, pageSize, false);
        if (CancelRequested()) break;
    }
    // Any failure, here or in a subtree, sets the failed state again at each level it passes on
    // the way up.
    if (result != 0) {
        SetState(kGenerationFailed);
        return -1;
    }
    return 0;
}

bool VellumixEngine::ChooseTemplate() {
    chosen_ = CurrentTemplate(*config_);
    if (!chosen_) {
        ErrorText() = "No template is chosen: template " + std::to_string(config_->TemplateIndex) +
                      " of " + std::to_string(config_->Templates.size()) + " installed.";
        return false;
    }
    // The page size is rows times columns, so both must be at least 1 for the page arithmetic in
    // WalkFolder.
    if (chosen_->RowItems < 1 || chosen_->ColumnItems < 1) {
        ErrorText() = "The template \"" + chosen_->Name +
                      "\" needs at least one row and one column of thumbnails per index page.";
        return false;
    }
    return true;
}

bool VellumixEngine::CreateRuntime() {
    if (!runtime_.Create()) return false;
    // The object model is built only after ApplyStyle has filled style_, and Cleanup releases it
    // before the runtime.
    objects_ = std::make_unique<ScriptObjectModel>(runtime_, *config_, *chosen_, style_);
    return true;
}

int VellumixEngine::Generate() {
    // Only one run holds the lock at a time. The error and script output texts are cleared around
    // the run, and the error text is copied into errorText_ before the lock is released.
    std::lock_guard<std::mutex> oneRunAtATime(GenerationLock());
    ErrorText().clear();
    ScriptOutputText().clear();
    int result = RunGeneration();
    ScriptOutputText().clear();
    errorText_ = ErrorText();
    return result;
}

int VellumixEngine::RunGeneration() {
    if (!album_ || !config_ || !progress_) {
        ErrorText() = "The engine was given no album to generate.";
        return -1;
    }
    if (!ChooseTemplate()) {
        SetState(kGenerationFailed);
        return -1;
    }
    // ApplyStyle returns 0 when there is no style, so only a border folder that cannot be copied
    // stops the run here, without setting the failed state.
    if (ApplyStyle(*config_, *chosen_, style_) != 0) return -1;
    if (!CreateRuntime()) return -1;

    std::string folder = config_->TemplatePath + chosen_->Name;
    // The three templates are read from the chosen template's own folder: index.htt and main.htt
    // are required and frame.htt is optional.
    if (LoadTemplates((folder + "/index.htt").c_str(), (folder + "/main.htt").c_str(),
                      (folder + "/frame.htt").c_str()) != 0) {
        SetState(kGenerationFailed);
        return -1;
    }

    AlbumTreeItem root = album_->Root();
    int result = root ? WalkFolder(root, chosen_->RowItems * chosen_->ColumnItems, true) : 0;
    if (result == 0 && !CancelRequested()) SetState(kGenerationFinished);
    return result;
}

} // namespace kestor
