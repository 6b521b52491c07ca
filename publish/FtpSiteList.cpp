#include "publish/FtpSiteList.h"

#include "platform/ArchiveEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "platform/StampedHeader.h"

#include <algorithm>

namespace {

const StampIdentifier kFtpSitesStamp = {0xA6, 0x28, 0x11, 0xC9, 0x07, 0x00, 0x1B, 0x41,
                                        0x8E, 0x0D, 0xD8, 0xA5, 0x78, 0x4B, 0xC5, 0x73};

} // namespace

std::string FtpSiteList::DefaultPath() {
    return ConfigFolder() + "sites.dat";
}

std::string FtpSiteList::FileHeader() {
    return StampedHeader(kFtpSitesStamp);
}

bool FtpSiteList::Load(const std::string& path) {
    sites_.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    ArchiveReader reader(std::move(bytes));
    if (!ReadStampedHeader(reader, kFtpSitesStamp)) return false;
    while (!reader.AtEnd()) {
        CFtpSite site;
        if (!site.Deserialize(reader)) break;
        sites_.push_back(site);
    }
    return true;
}

bool FtpSiteList::Save(const std::string& path) const {
    ArchiveWriter writer;
    WriteStampedHeader(writer, kFtpSitesStamp);
    for (const CFtpSite& site : sites_)
        site.Serialize(writer);
    if (writer.Failed()) return false;
    return WriteFileAtomically(path, writer.Bytes(), kPrivateFileMode);
}

size_t FtpSiteList::Add(const CFtpSite& site) {
    sites_.push_back(site);
    return sites_.size() - 1;
}

bool FtpSiteList::Overwrite(size_t index, const CFtpSite& site) {
    if (index >= sites_.size()) return false;
    sites_[index] = site;
    return true;
}

bool FtpSiteList::Remove(size_t index) {
    if (index >= sites_.size()) return false;
    sites_.erase(sites_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool FtpSiteList::ContainsName(const std::string& name) const {
    return FindByName(name).has_value();
}

std::optional<size_t> FtpSiteList::FindByName(const std::string& name) const {
    std::string wanted = AsciiLower(name);
    for (size_t i = 0; i < sites_.size(); ++i)
        if (AsciiLower(sites_[i].ProfileName) == wanted) return i;
    return std::nullopt;
}

std::vector<FtpSiteRow> FtpSiteList::SortedRows() const {
    std::vector<FtpSiteRow> rows;
    for (size_t i = 0; i < sites_.size(); ++i)
        rows.push_back({sites_[i].ProfileName, i});
    std::stable_sort(rows.begin(), rows.end(), [](const FtpSiteRow& a, const FtpSiteRow& b) {
        return ListingOrderLess(a.Name, b.Name);
    });
    return rows;
}
