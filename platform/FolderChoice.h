#pragma once
// The rules a folder typed into the folder chooser goes through before it is
// taken: which texts are refused, which trailing separator is dropped and
// whether the folder still has to be made. Kept apart from the dialog so the
// rules can be checked without one.

#include <string>

namespace kestor {

enum class FolderChoiceVerdict {
    Invalid,  // doubled separators (network paths included): refused
    Missing,  // nothing at that path yet: the user decides whether to create it
    Existing, // something is there: taken as it is
};

struct FolderChoice {
    FolderChoiceVerdict Verdict = FolderChoiceVerdict::Invalid;
    // Absolute, with one trailing "/" dropped ("/" itself stays "/"); empty
    // when the text was refused.
    std::string Path;
};

// `typed` is the chooser's path text, `shown` the folder it shows. An empty
// text means the folder shown; a relative one lies inside the folder shown.
FolderChoice CheckFolderChoice(const std::string& typed, const std::string& shown);

// Creates `path` together with every missing parent. True when `path` is a
// folder afterwards, whether it was made now or existed already.
bool CreateFolderWithParents(const std::string& path);

} // namespace kestor
