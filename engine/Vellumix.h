#pragma once
// Vellumix, the page-generation engine: expands a template's pages by running the
// JavaScript embedded in them against objects that describe the album.
//
// The program creates one engine per generation run through VX_CreateVellumix,
// hands it the album tree, the settings and the progress record (all owned by the
// caller and kept alive for the run), calls Generate and, on failure, reads
// GetErrorText before VX_DeleteVellumix.

#include "AlbumRecords.h"
#include "AlbumTree.h"
#include "GenerationProgress.h"
#include "ImageInfo.h"
#include "KesConfig.h"

#include <cstdint>
#include <vector>

#define VELLUMIX_API extern "C" __attribute__((visibility("default")))

// Page kinds of ProcessPage.
enum VxPageKind : int {
    kVxIndexPage = 0,
    kVxPhotoPage = 1,
    kVxFramePage = 2,
};

// The slot order of these operations is part of the library's interface.
class IVellumix {
public:
    virtual ~IVellumix() = default;
    virtual int Initialize() = 0;
    virtual int Generate() = 0;
    virtual int SetAlbum(const IAlbumTree* album, const CKesConfig* config,
                         GenerationProgress* progress) = 0;
    virtual int SetImageList(const std::vector<AlbumImage>* images, const CKesConfig* config,
                             GenerationProgress* progress) = 0;
    virtual int LoadTemplates(const char* indexPath, const char* mainPath,
                              const char* framePath) = 0;
    virtual int ProcessPage(int kind, const char* outputPath) = 0;
    virtual void Cleanup() = 0;
    virtual const char* GetErrorText() = 0;
};

VELLUMIX_API IVellumix* VX_CreateVellumix();
VELLUMIX_API void VX_DeleteVellumix(IVellumix* engine);
