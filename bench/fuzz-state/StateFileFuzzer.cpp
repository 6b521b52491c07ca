// libFuzzer target for the readers of the binary state files: any byte string
// must be read without a crash, an out-of-bounds access, undefined behaviour,
// a huge allocation or a hang, and a settings record that reads completely
// must write out and read back to the same settings.

#include "platform/ArchiveEncoding.h"
#include "settings/ConfigStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kestor;

namespace {

CKesConfig ThreeTemplates() {
    CKesConfig config;
    SetConfigDefaults(config);
    for (const char* name : {"A", "B", "C"}) {
        TemplateInfo info;
        info.Name = name;
        config.Templates.push_back(info);
    }
    return config;
}

bool SameSettings(const CKesConfig& a, const CKesConfig& b) {
    const TemplateInfo& ta = a.Templates[a.TemplateIndex];
    const TemplateInfo& tb = b.Templates[b.TemplateIndex];
    return a.TemplateIndex == b.TemplateIndex && a.StyleName == b.StyleName &&
           a.AlbumTitle == b.AlbumTitle && a.ImageQuality == b.ImageQuality &&
           a.ShowWizard == b.ShowWizard && a.ThumbImgWidth == b.ThumbImgWidth &&
           a.ThumbImgHeight == b.ThumbImgHeight && a.MainImgWidth == b.MainImgWidth &&
           a.MainImgHeight == b.MainImgHeight && ta.RowItems == tb.RowItems &&
           ta.ColumnItems == tb.ColumnItems && a.Location == b.Location &&
           a.AddSubFolder == b.AddSubFolder && a.Properties == b.Properties;
}

// The shape of a history record, read until the data ends.
void ReadHistoryRecords(const std::string& bytes) {
    ArchiveReader archive(bytes);
    while (!archive.AtEnd()) {
        std::string title, folder, page;
        int64_t time = 0;
        int32_t count = 0;
        uint64_t hash = 0;
        if (!(archive.ReadString(title) && archive.ReadInt64(time) && archive.ReadString(folder) &&
              archive.ReadString(page) && archive.ReadInt32(count) && archive.ReadUInt64(hash)))
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadHistoryRecords(bytes);

    CKesConfig config = ThreeTemplates();
    ArchiveReader archive(bytes);
    if (!SerializeConfig(config, archive)) return 0;
    ArchiveWriter writer;
    if (!SerializeConfig(config, writer)) std::abort();
    CKesConfig again = ThreeTemplates();
    ArchiveReader rereader(writer.Bytes());
    if (!SerializeConfig(again, rereader) || !rereader.AtEnd()) std::abort();
    if (!SameSettings(config, again)) std::abort();
    return 0;
}
