// kestor-cli upload and sites against a real FTP server on 127.0.0.1.

#include "publish/FtpSiteList.h"

#include "tests/support/FileBytes.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// Each test starts an FtpTestServer rooted in its own folder and builds a small album: an index
// page, a 100000-byte image and one photo page. It also writes two password files, one correct and
// one wrong.
class UploadCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("upload-cli");
        server_ = std::make_unique<FtpTestServer>(base_ / "server");
        // A port of 0 or less means the server is not listening, so every test stops here.
        ASSERT_GT(server_->Port(), 0) << "the FTP test server did not start";
        WriteFileBytes(Album() / "index.htm", "<html></html>");
        WriteFileBytes(Album() / "main" / "a.jpg", std::string(100000, 'x'));
        WriteFileBytes(Album() / "main" / "a.htm", "page");
        WriteFileBytes(base_ / "password", "secret\n");
        WriteFileBytes(base_ / "wrong", "guess\n");
    }
    // The server is destroyed before the folder it serves from is removed.
    void TearDown() override {
        server_.reset();
        fs::remove_all(base_);
    }

    fs::path Album() const { return base_ / "album"; }
    fs::path Config() const { return base_ / "config"; }
    // The config folder keeps saved sites inside the test folder. The tests look for the tool's
    // error messages in run.output.
    CommandResult Cli(const std::string& arguments) {
        return RunCommandWithErrors("env KESTOR_CONFIG_DIR=" + ShellQuoted(Config().string()) +
                                    " " KESTOR_CLI " " + arguments);
    }
    // passwordFile is a name under base_, either "password" or "wrong". With remote path myphoto,
    // uploads land under server_->Home() / "myphoto".
    std::string HostOptions(const char* passwordFile) const {
        return "--host 127.0.0.1 --port " + std::to_string(server_->Port()) +
               " --user kes --password-file " + ShellQuoted((base_ / passwordFile).string()) +
               " --remote-path myphoto";
    }

    fs::path base_;
    std::unique_ptr<FtpTestServer> server_;
};

TEST_F(UploadCommandTest, UploadsTheAlbumAndSaysSo) {
    // Covers passive mode and, with "", the default mode. The remote folder is removed after each
    // pass; otherwise the second upload would find the files already there and skip them as
    // unchanged.
    for (const char* mode : {"--passive", ""}) {
        CommandResult run = Cli("upload " + ShellQuoted(Album().string()) + " " +
                                HostOptions("password") + " " + mode);
        EXPECT_EQ(run.status, 0) << mode << run.output;
        EXPECT_NE(run.output.find("Files has been uploaded successfully"), std::string::npos)
            << run.output;
        // The 100000-byte file must arrive whole, byte for byte.
        EXPECT_EQ(ReadFileBytes(server_->Home() / "myphoto" / "main" / "a.jpg"),
                  std::string(100000, 'x'));
        EXPECT_EQ(ReadFileBytes(server_->Home() / "myphoto" / "index.htm"), "<html></html>");
        fs::remove_all(server_->Home() / "myphoto");
    }
}

// A failure reported by the server exits with 1 and prints the engine's message exactly as
// written. Bad input exits with 2: here an album folder that does not exist, and a saved site name
// that is not in the list.
TEST_F(UploadCommandTest, FailuresExitWithTheEngineMessage) {
    CommandResult refused =
        Cli("upload " + ShellQuoted(Album().string()) + " " + HostOptions("wrong"));
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("An error occurred connecting to the server, "
                                  "Error:Invalide user name or password"),
              std::string::npos)
        << refused.output;

    CommandResult missing =
        Cli("upload " + ShellQuoted((base_ / "nothing").string()) + " " + HostOptions("password"));
    EXPECT_EQ(missing.status, 2) << missing.output;

    CommandResult noSite = Cli("upload " + ShellQuoted(Album().string()) + " --site Nowhere");
    EXPECT_EQ(noSite.status, 2) << noSite.output;
}

// Each case runs through bash -c so that $'...' turns \r and \n into real line breaks inside the
// argument. Every case must exit with 2 and its message. The empty command log at the end shows
// that no case reached the server.
TEST_F(UploadCommandTest, BadInputIsRefusedWithExitTwoBeforeConnecting) {
    const std::string album = ShellQuoted(Album().string()) + " ";
    const std::string port = " --port " + std::to_string(server_->Port());
    struct Case {
        std::string arguments;
        const char* message;
    } cases[] = {
        {album + "--host ' '" + port, "Invalide host address"},
        {album + "--host 127.0.0.1" + port + " --remote-path $'web\\r\\nDELE index.htm'",
         "kestor-cli upload: the remote path holds a line break"},
        {album + "--host 127.0.0.1" + port + " --user $'kes\\nDELE x'",
         "kestor-cli upload: the login or password holds a line break"},
        {album + "--host 127.0.0.1" + port + " --password-file " +
             ShellQuoted((base_ / "none").string()),
         "kestor-cli upload: cannot read the password file"},
    };
    for (const Case& c : cases) {
        CommandResult run = RunCommandWithErrors(
            "bash -c " + ShellQuoted("env KESTOR_CONFIG_DIR=" + ShellQuoted(Config().string()) +
                                     " " KESTOR_CLI " upload " + c.arguments));
        EXPECT_EQ(run.status, 2) << c.arguments << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_TRUE(server_->Commands().empty());
}

// A site saved through FtpSiteList must be listed by its profile name with no trace of its
// password. The upload then takes host, port, login, password and remote path from that record
// alone.
TEST_F(UploadCommandTest, SavedSiteIsListedWithoutItsPasswordAndUsed) {
    CFtpSite site;
    site.ProfileName = "Home server";
    site.Host = "127.0.0.1";
    site.Port = server_->Port();
    site.Login = "kes";
    site.Password = "secret";
    site.RemotePath = "web/album";
    site.UsePasv = 1;
    FtpSiteList sites;
    sites.Add(site);
    ASSERT_TRUE(sites.Save((Config() / "sites.dat").string()));

    CommandResult listed = Cli("sites --json");
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("\"Home server\""), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("secret"), std::string::npos) << listed.output;

    CommandResult run = Cli("upload " + ShellQuoted(Album().string()) + " --site 'Home server'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(server_->Home() / "web" / "album" / "main" / "a.htm"), "page");
}

// After a full upload, a.htm changes and a.jpg is removed locally. The lambda counts the STOR
// commands the server has seen. A plain upload then sends only a.htm (+1) and reports index.htm as
// unchanged. --delete-removed deletes a.jpg and sends nothing new (still +1). --all resends both
// remaining files (+1 +2 = 3).
TEST_F(UploadCommandTest, SendsOnlyChangesAndDeletesRemovedFilesWhenAsked) {
    const std::string upload =
        "upload " + ShellQuoted(Album().string()) + " " + HostOptions("password") + " --passive";
    ASSERT_EQ(Cli(upload).status, 0);
    WriteFileBytes(Album() / "main" / "a.htm", "PAGE");
    fs::remove(Album() / "main" / "a.jpg");
    auto stored = [this] {
        int count = 0;
        for (const std::string& command : server_->Commands())
            if (command.rfind("STOR ", 0) == 0) ++count;
        return count;
    };
    const int before = stored();

    CommandResult kept = Cli(upload);
    EXPECT_EQ(kept.status, 0) << kept.output;
    EXPECT_NE(kept.output.find("1 unchanged file is already on the server, not sent"),
              std::string::npos)
        << kept.output;
    EXPECT_EQ(stored() - before, 1);
    EXPECT_EQ(ReadFileBytes(server_->Home() / "myphoto" / "main" / "a.htm"), "PAGE");
    // Without --delete-removed, a file removed locally stays on the server.
    EXPECT_TRUE(fs::exists(server_->Home() / "myphoto" / "main" / "a.jpg"));

    CommandResult deleted = Cli(upload + " --delete-removed");
    EXPECT_EQ(deleted.status, 0) << deleted.output;
    EXPECT_NE(deleted.output.find("deleting /myphoto/main/a.jpg"), std::string::npos)
        << deleted.output;
    EXPECT_FALSE(fs::exists(server_->Home() / "myphoto" / "main" / "a.jpg"));
    EXPECT_EQ(stored() - before, 1);

    CommandResult all = Cli(upload + " --all");
    EXPECT_EQ(all.status, 0) << all.output;
    EXPECT_EQ(stored() - before, 3);
}

TEST_F(UploadCommandTest, FtpsHostsNeedATrustedCertificate) {
    ASSERT_TRUE(MakeSelfSignedCertificate(base_ / "tls")) << "openssl failed";
    FtpTestServer tls(base_ / "tls-server", 0, (base_ / "tls" / "server.pem").string());
    ASSERT_GT(tls.Port(), 0);
    const std::string common =
        "upload " + ShellQuoted(Album().string()) + " --port " + std::to_string(tls.Port()) +
        " --user kes --passive --password-file " + ShellQuoted((base_ / "password").string()) + " ";
    const std::string ca = ShellQuoted((base_ / "tls" / "ca.pem").string());
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"--host ftps://127.0.0.1", 1, "Error:12045: the server's certificate is not trusted"},
        {"--host 127.0.0.1 --ca-file " + ca, 2, "--ca-file needs a host written ftps://HOST"},
        {"--host sftp://127.0.0.1", 2, "Invalide host address: sftp://127.0.0.1"},
        {"--host ftps://127.0.0.1 --ca-file " + ca, 0, "Files has been uploaded successfully"},
    };
    for (const Case& c : cases) {
        CommandResult run = Cli(common + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(fs::exists(tls.Home() / "index.htm"), c.status == 0) << c.arguments;
    }
    // After the successful case, the 100000-byte image must have arrived whole over TLS.
    EXPECT_EQ(ReadFileBytes(tls.Home() / "main" / "a.jpg"), std::string(100000, 'x'));
}

} // namespace
