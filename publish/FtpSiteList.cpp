/*
 * Keeps the profiles of one sites file in memory and records every Add, Overwrite and Remove as a
 * Change holding the profiles before and after. Load fills the list and clears the changes; Save
 * takes the file's lock, rereads the file, replays the changes on what it finds, writes the result
 * and adopts it, so profiles another program saved in between survive. A change finds its profile
 * again by equal content, never by index.
 */
#include "publish/FtpSiteList.h"

#include "platform/ArchiveEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryListing.h"
#include "platform/FileLock.h"
#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "platform/StampedFile.h"

#include <algorithm>

namespace kestor {

namespace {

const StampIdentifier kFtpSitesStamp = {0xA6, 0x28, 0x11, 0xC9, 0x07, 0x00, 0x1B, 0x41,
                                        0x8E, 0x0D, 0xD8, 0xA5, 0x78, 0x4B, 0xC5, 0x73};

StampedFile SitesFile(const std::string& path) {
    return StampedFile(path, kFtpSitesStamp, "FTP site list", kPrivateFileMode);
}

// The returned reader holds a reference to sites, which must outlive it; a record that fails
// Deserialize makes it return false and is not kept.
StampedFile::RecordReader KeepPlausible(std::vector<CFtpSite>& sites) {
    return [&sites](ArchiveReader& reader) {
        CFtpSite site;
        if (!site.Deserialize(reader)) return false;
        sites.push_back(std::move(site));
        return true;
    };
}

std::optional<size_t> IndexIn(const std::vector<CFtpSite>& sites, const CFtpSite& site) {
    auto found = std::find(sites.begin(), sites.end(), site);
    if (found == sites.end()) return std::nullopt;
    return static_cast<size_t>(found - sites.begin());
}

} // namespace

std::string FtpSiteList::DefaultPath() {
    return ConfigFolder() + "sites.dat";
}

std::string FtpSiteList::FileHeader() {
    return StampedHeader(kFtpSitesStamp);
}

bool FtpSiteList::Load(const std::string& path) {
    sites_.clear();
    changes_.clear();
    StampedFile file = SitesFile(path);
    StampedFileState state = file.Load(KeepPlausible(sites_), [this] { sites_.clear(); });
    notice_ = file.Notice();
    // A damaged file still counts as read: the profiles before the damage are in the list.
    return state == StampedFileState::Sound || state == StampedFileState::Damaged;
}

bool FtpSiteList::Save(const std::string& path) {
    FileLock lock(FileLock::LockPathFor(path));
    if (!lock.Held()) return false;
    StampedFile file = SitesFile(path);
    std::vector<CFtpSite> sites;
    const bool read = file.ReadLocked(KeepPlausible(sites));
    // Only a new notice replaces the old, so one from Load is not cleared by a sound save.
    if (!file.Notice().empty()) notice_ = file.Notice();
    // On any failure sites_ and changes_ stay as they were, so a later Save replays the same
    // changes.
    if (!read) return false;
    // Replayed in the order made. Example: this list removed B from A, B while another program
    // added C; the file reads A, B, C and the replay leaves A, C.
    for (const Change& change : changes_)
        Apply(change, sites);
    ArchiveWriter writer;
    for (const CFtpSite& site : sites)
        site.Serialize(writer);
    if (writer.Failed() || !file.Write(writer.Bytes())) return false;
    sites_ = std::move(sites);
    changes_.clear();
    return true;
}

// An overwritten profile that another program changed or removed meanwhile
// is added again: the user saved it on purpose. A removed one that is gone
// already stays gone.
void FtpSiteList::Apply(const Change& change, std::vector<CFtpSite>& sites) {
    if (change.What == Change::Kind::Add) {
        sites.push_back(change.After);
        return;
    }
    std::optional<size_t> index = IndexIn(sites, change.Before);
    if (change.What == Change::Kind::Remove) {
        if (index) sites.erase(sites.begin() + static_cast<std::ptrdiff_t>(*index));
        return;
    }
    if (index)
        sites[*index] = change.After;
    else
        sites.push_back(change.After);
}

size_t FtpSiteList::Add(const CFtpSite& site) {
    // Before is an empty profile: Apply never looks it up for an Add.
    changes_.push_back({Change::Kind::Add, CFtpSite(), site});
    sites_.push_back(site);
    return sites_.size() - 1;
}

bool FtpSiteList::Overwrite(size_t index, const CFtpSite& site) {
    if (index >= sites_.size()) return false;
    // The old content, not the index, is kept: by Save the profile may stand elsewhere in the
    // file.
    changes_.push_back({Change::Kind::Overwrite, sites_[index], site});
    sites_[index] = site;
    return true;
}

bool FtpSiteList::Remove(size_t index) {
    if (index >= sites_.size()) return false;
    changes_.push_back({Change::Kind::Remove, sites_[index], CFtpSite()});
    sites_.erase(sites_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::optional<size_t> FtpSiteList::IndexOf(const CFtpSite& site) const {
    return IndexIn(sites_, site);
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
    // Stable, so profiles with equal names keep file order; each row's Index may be wrong after a
    // Remove or a Save.
    std::stable_sort(rows.begin(), rows.end(), [](const FtpSiteRow& a, const FtpSiteRow& b) {
        return ListingOrderLess(a.Name, b.Name);
    });
    return rows;
}

} // namespace kestor
