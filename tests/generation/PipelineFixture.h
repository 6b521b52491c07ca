/*
 * Sets up, in a fresh test folder, a source tree, a program folder and a one-template
 * configuration. The index page prints each image's name and sizes, then the child folder list, so
 * one string shows what a run computed. Tests add photos with AddPhoto and may change config_ or
 * Chosen(). Then they call Generate, which imports the source into album_ and runs the pipeline
 * with its progress prepared first.
 */
#pragma once
// An album of real photos, a small template and an output folder on disk.

#include "album/AlbumProject.h"
#include "engine/KesConfig.h"
#include "generation/GenerationPipeline.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace kestor;

namespace pipelinetest {

namespace fs = std::filesystem;

inline std::string CorpusPhoto(const char* name) {
    return std::string(KESTOR_CORPUS_DIR) + "/photos/" + name;
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("pipeline");
        fs::create_directories(Source());
        fs::create_directories(Program() + "res/folders");
        // The program folder that KESTOR_HOME points to below gets a folder background image, so
        // it exists before any run.
        fs::copy_file(CorpusPhoto("Canon_40D.jpg"), Program() + "res/folders/bg.jpg");
        ::setenv("KESTOR_HOME", Program().c_str(), 1);
        // The record of the images a run wrote goes to the cache folder.
        ::setenv("XDG_CACHE_HOME", (base_ / "cache").c_str(), 1);

        // For each image this prints name:mainWxH:thumbWxH, adding :exif and IsExif only when the
        // image carries that field, then '|' and the child folders.
        WriteFileBytes(
            Template() + "index.htt",
            "<KES_SCRIPT>var a = Kesobj.ImgArray, s = [];"
            "for (var i = 0; i < a.length; ++i) s.push(a[i].MainImgName + ':' + "
            "a[i].MainImgWidth + 'x' + a[i].MainImgHeight + ':' + a[i].ThumbImgWidth + 'x' + "
            "a[i].ThumbImgHeight + ('IsExif' in a[i] ? ':exif' + a[i].IsExif : ''));"
            "printdoc(s.join(','), '|', Kesobj.ChildrenFolderArray.join(','))</KES_SCRIPT>");
        WriteFileBytes(Template() + "main.htt",
                       "<KES_SCRIPT>printdoc(Kesobj.CurrentItem)</KES_SCRIPT>");

        // TemplatePath is the folder holding the template folders, and it ends in '/'. Template()
        // is its sub-folder named after info.Name.
        config_.TemplatePath = (base_ / "templates").string() + "/";
        config_.OutputFolder = Output();
        config_.MainImgWidth = config_.MainImgHeight = 400;
        config_.ThumbImgWidth = config_.ThumbImgHeight = 90;
        config_.ImageQuality = 80;
        TemplateInfo info;
        info.Name = "t";
        info.RowItems = 3;
        info.ColumnItems = 4;
        config_.Templates.push_back(info);
    }
    void TearDown() override { fs::remove_all(base_); }

    // Each path ends in '/', so callers append relative names directly, as AddPhoto and Exists do.
    std::string Source() const { return (base_ / "src").string() + "/"; }
    std::string Output() const { return (base_ / "out").string() + "/"; }
    std::string Program() const { return (base_ / "program").string() + "/"; }
    std::string Template() const { return (base_ / "templates" / "t").string() + "/"; }
    TemplateInfo& Chosen() { return config_.Templates[0]; }

    // Copies a corpus photo into the source tree under a name of our own.
    void AddPhoto(const std::string& relative, const char* corpusName = "Canon_40D.jpg") {
        // Creates any folders the relative name needs before copying the photo in.
        fs::create_directories(fs::path(Source() + relative).parent_path());
        fs::copy_file(CorpusPhoto(corpusName), Source() + relative);
    }
    bool Exists(const std::string& relative) const { return fs::exists(Output() + relative); }

    // Passing importSource as false runs over the album as it already stands, without importing
    // the source folder into album_ again.
    GenerationOutcome Generate(unsigned jobs = 2, bool importSource = true) {
        if (importSource) album_.ImportFolder(Source(), true);
        // GenerationOptions{jobs} sets only the job count here. Each call builds a new pipeline
        // over the same album_, config_ and progress_.
        GenerationPipeline pipeline(album_, config_, progress_, GenerationOptions{jobs});
        pipeline.PrepareProgress();
        return pipeline.Run();
    }

    fs::path base_;
    CKesConfig config_;
    GenerationProgress progress_;
    AlbumProject album_;
};

} // namespace pipelinetest
