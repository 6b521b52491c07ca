#pragma once
// The FTP site profiles of "sites.dat", kept in file order. The Site Manager
// shows them by name in alphabetical rows, each row naming its profile's index.

#include "publish/FtpSite.h"

#include <optional>
#include <string>
#include <vector>

struct FtpSiteRow {
    std::string Name;
    size_t Index = 0; // into FtpSiteList::Sites()
};

class FtpSiteList {
public:
    // "sites.dat" in the configuration folder.
    static std::string DefaultPath();

    // Replaces the list with the profiles of the file. A missing or foreign
    // file leaves the list empty; a damaged record ends reading and keeps the
    // profiles before it. True when the file was read and its header matched.
    bool Load(const std::string& path = DefaultPath());
    // Writes the header and every profile, replacing the file in one step,
    // readable by the owner only (it holds passwords).
    bool Save(const std::string& path = DefaultPath()) const;

    const std::vector<CFtpSite>& Sites() const { return sites_; }

    // Appends a profile; returns its index.
    size_t Add(const CFtpSite& site);
    // False when there is no profile at `index`.
    bool Overwrite(size_t index, const CFtpSite& site);
    // Removes a profile; the profiles after it move up one index.
    bool Remove(size_t index);

    // Whether a profile has this name, ignoring case.
    bool ContainsName(const std::string& name) const;
    // The index of the first profile with this name, ignoring case.
    std::optional<size_t> FindByName(const std::string& name) const;

    // The rows of the Site Manager's list: names sorted alphabetically.
    std::vector<FtpSiteRow> SortedRows() const;

    // The file's header: the stamped header with the site file's identifier.
    static std::string FileHeader();

private:
    std::vector<CFtpSite> sites_;
};
