// `kestor-cli sites [--json]`: the FTP site profiles of "sites.dat", in file
// order, without their passwords.

#include "CommandRegistry.h"

#include "publish/FtpSiteList.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace kestor {

namespace {

using Json = nlohmann::ordered_json;

// ordered_json keeps the keys in the order they are set here, and the password is never copied in.
Json SiteJson(const CFtpSite& site) {
    Json record;
    record["ProfileName"] = site.ProfileName;
    record["Host"] = site.Host;
    record["Port"] = site.Port;
    record["Login"] = site.Login;
    record["RemotePath"] = site.RemotePath;
    record["UsePasv"] = site.UsePasv;
    record["Retries"] = site.Retries;
    record["RetryDelay"] = site.RetryDelay;
    record["Description"] = site.Description;
    record["LocalPath"] = site.LocalPath;
    return record;
}

// Prints one tab-separated line per profile. An empty login shows as (anonymous), an empty remote
// path as /, and the passive column appears only when set.
void PrintSiteLine(const CFtpSite& site) {
    std::cout << site.ProfileName << "\t" << site.Host << ":" << site.Port << "\t"
              << (site.Login.empty() ? "(anonymous)" : site.Login) << "\t"
              << (site.RemotePath.empty() ? "/" : site.RemotePath)
              << (site.UsePasv ? "\tpassive" : "") << "\n";
}

int RunSites(bool json) {
    FtpSiteList sites;
    sites.Load();
    // Load's outcome is not checked. Any damage notice goes to stderr, and whatever sites were
    // read are still listed, so the command exits with kExitOk either way.
    if (!sites.DamageNotice().empty()) std::cerr << sites.DamageNotice() << "\n";
    for (const CFtpSite& site : sites.Sites()) {
        if (json)
            // Invalid UTF-8 from an old file is replaced rather than aborting.
            std::cout << SiteJson(site).dump(-1, ' ', false, Json::error_handler_t::replace)
                      << "\n";
        else
            PrintSiteLine(site);
    }
    return kExitOk;
}

CommandRegistration registration{{
    "sites",
    "List the saved FTP site profiles (without passwords)",
    [](CLI::App& sub) {
        // The flag lives in a shared_ptr so that the bool CLI11 writes during parsing is still
        // alive when the returned runner reads it.
        auto json = std::make_shared<bool>(false);
        sub.add_flag("--json", *json, "One JSON object per profile and line");
        return [json] { return RunSites(*json); };
    },
}};

} // namespace

} // namespace kestor
