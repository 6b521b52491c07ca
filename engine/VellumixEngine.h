/*
 * Declares the engine behind the exported interface. The public methods fill the interface slots,
 * and the private helpers split a run into choosing the template, creating the runtime, walking
 * folders and writing photo and index pages. The engine keeps pointers to the caller's album,
 * settings and progress record without owning them, along with the loaded template texts, the
 * script runtime and the object model built on it.
 */
#pragma once
// The engine object behind IVellumix: one generation run.

#include "ScriptObjectModel.h"
#include "ScriptRuntime.h"
#include "StyleRecord.h"
#include "Vellumix.h"

#include <memory>
#include <string>

namespace kestor {

class VellumixEngine final : public IVellumix {
public:
    VellumixEngine() = default;
    ~VellumixEngine() override;

    int Initialize() override;
    int Generate() override;
    int SetAlbum(const IAlbumTree* album, const CKesConfig* config,
                 GenerationProgress* progress) override;
    int SetImageList(const std::vector<AlbumImage>* images, const CKesConfig* config,
                     GenerationProgress* progress) override;
    int LoadTemplates(const char* indexPath, const char* mainPath, const char* framePath) override;
    int ProcessPage(int kind, const char* outputPath) override;
    void Cleanup() override;
    const char* GetErrorText() override;

private:
    int RunGeneration();
    bool ChooseTemplate();
    bool CreateRuntime();
    int WalkFolder(AlbumTreeItem item, int pageSize, bool isRoot);
    int WritePhotoPage(const AlbumFolder& folder, const std::string& directory, int index);
    int CompleteIndexPage(const std::string& directory, int n, int pageCount, bool isRoot);
    int VisitChildren(AlbumTreeItem item, int pageSize, int result);
    bool RunBlock(const char* script, size_t length, unsigned line, const std::string& fileName,
                  std::string& page);
    void PageWritten(const std::string& name);
    std::string PageCharset() const;
    bool CancelRequested() const;
    void SetState(int32_t state);

    const IAlbumTree* album_ = nullptr;
    const std::vector<AlbumImage>* images_ = nullptr;
    const CKesConfig* config_ = nullptr;
    GenerationProgress* progress_ = nullptr;
    // Set by ChooseTemplate; the style, the template folder and the page size are taken from it.
    const TemplateInfo* chosen_ = nullptr;

    std::string templates_[3]; // index, main, frame
    // Set only when the matching template text was read whole; ProcessPage refuses a kind whose
    // flag is clear.
    bool templateLoaded_[3] = {false, false, false};
    // True only when a frame template was read; index page names then follow frame mode, and a
    // frame page is written as index.htm.
    bool frameMode_ = false;

    ScriptRuntime runtime_;
    // Created together with the runtime, and reset before the runtime is destroyed.
    std::unique_ptr<ScriptObjectModel> objects_;
    StyleRecord style_;
    // The error text as this engine's run left it: the process-wide text may be
    // rewritten by another run before this engine's owner reads it.
    std::string errorText_;
};

} // namespace kestor
