#pragma once
// The FTP site profiles of "sites.dat", kept in file order. The Site Manager
// shows them by name in alphabetical rows, each row naming its profile's index.

#include "publish/FtpSite.h"

#include <optional>
#include <string>
#include <vector>

namespace kestor {

struct FtpSiteRow {
    std::string Name;
    size_t Index = 0; // into FtpSiteList::Sites()
};

class FtpSiteList {
public:
    // "sites.dat" in the configuration folder.
    static std::string DefaultPath();

    // Replaces the list with the profiles of the file. A missing file leaves
    // the list empty. A damaged one (another header, a profile cut short or
    // not plausible) keeps the profiles before the damage, is moved aside
    // beside the file, and DamageNotice() says so. True when the file was
    // read and its header matched.
    bool Load(const std::string& path = DefaultPath());
    // Under the file's lock, reads the file again and applies this list's
    // additions, overwrites and removals since the last load or save to it,
    // so profiles another program saved meanwhile are kept; then replaces
    // the file in one step, readable by the owner only (it holds passwords),
    // and takes the result as the list. Indices may change: find a profile
    // again with IndexOf. False when the file could not be read or written.
    bool Save(const std::string& path = DefaultPath());

    // A message for the user when the last Load, or a Save since, found the
    // file damaged and moved it aside; empty otherwise.
    const std::string& DamageNotice() const { return notice_; }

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
    // The index of the first profile equal to `site` in every field.
    std::optional<size_t> IndexOf(const CFtpSite& site) const;

    // The rows of the Site Manager's list: names sorted alphabetically.
    std::vector<FtpSiteRow> SortedRows() const;

    // The file's header: the stamped header with the site file's identifier.
    static std::string FileHeader();

private:
    // One change made through this list, replayed on the file's profiles.
    struct Change {
        enum class Kind { Add, Overwrite, Remove } What;
        CFtpSite Before; // the profile overwritten or removed
        CFtpSite After;  // the profile added or written
    };

    static void Apply(const Change& change, std::vector<CFtpSite>& sites);

    std::vector<CFtpSite> sites_;
    std::vector<Change> changes_;
    std::string notice_;
};

} // namespace kestor
