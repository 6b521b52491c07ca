// Uploads to a real FTP server on 127.0.0.1 that send only what changed, go on
// after a broken connection, delete only what they sent, and use TLS.

#include "publish/FtpUploader.h"

#include "tests/support/FileBytes.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

class RecordingObserver : public IFtpTransferObserver {
public:
    std::function<void(const std::string& text)> onProgress;

    void OnStatus(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses.push_back(text);
    }
    void OnProgress(int, const std::string& text) override {
        if (onProgress) onProgress(text);
    }
    void OnFileCount(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        counts.push_back(text);
    }
    void OnRate(const std::string&) override {}
    void OnFinished(const FtpTransferResult& outcome) override { result = outcome; }

    bool SawStatus(const std::string& text) const {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }

    std::vector<std::string> statuses, counts;
    FtpTransferResult result;

private:
    std::mutex mutex_;
};

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

class FtpIncrementalUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        IgnoreProxies();
        work_ = FreshTestFolder("ftp-incremental");
        StartServer();
        WriteAlbum();
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(work_);
    }

    void StartServer(int port = 0, const std::string& certificate = std::string()) {
        server_.reset();
        server_ = std::make_unique<FtpTestServer>(work_ / "server", port, certificate);
        ASSERT_NE(server_->Port(), 0) << "the FTP test server did not start";
    }

    void WriteAlbum() {
        WriteFileBytes(Album() / "index.htm", "<html>index</html>");
        WriteFileBytes(Album() / "main" / "p1.jpg", RandomBytes(40000, 1));
        WriteFileBytes(Album() / "main" / "p2.jpg", RandomBytes(50000, 2));
        WriteFileBytes(Album() / "main" / "p1.htm", "<html>caption one</html>");
        WriteFileBytes(Album() / "thumb" / "p1.jpg", RandomBytes(3000, 3));
        WriteFileBytes(Album() / "thumb" / "p2.jpg", RandomBytes(3000, 4));
    }

    fs::path Album() const { return work_ / "album"; }
    fs::path Remote() const { return server_->Home() / "web"; }

    FtpTransferSettings Settings() const {
        FtpTransferSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = server_->Port();
        settings.UserName = "kes";
        settings.Password = "secret";
        settings.Passive = true;
        settings.RemotePath = "web";
        settings.LocalSource = Album().string() + "/*";
        settings.ConnectTimeoutMs = 5000;
        settings.RecordFolder = (work_ / "config" / "uploads").string();
        return settings;
    }

    FtpTransferResult Upload(const FtpTransferSettings& settings, RecordingObserver& observer) {
        commandsBefore_ = server_->Commands().size();
        FtpUploader uploader;
        EXPECT_TRUE(uploader.Start(settings, observer));
        uploader.Wait();
        return observer.result;
    }
    FtpTransferResult Upload(const FtpTransferSettings& settings) {
        RecordingObserver observer;
        return Upload(settings, observer);
    }

    // The files named by `verb` commands since the last upload started, as
    // absolute paths (a relative name is in the folder of the last "CWD").
    std::set<std::string> Sent(const std::string& verb = "STOR") const {
        std::vector<std::string> commands = server_->Commands();
        std::set<std::string> names;
        std::string folder = "/";
        for (size_t i = commandsBefore_; i < commands.size(); ++i) {
            const std::string& command = commands[i];
            if (command.rfind("CWD ", 0) == 0) folder = command.substr(4);
            if (command.rfind(verb + " ", 0) != 0) continue;
            std::string name = command.substr(verb.size() + 1);
            names.insert(name[0] == '/' ? name : folder + "/" + name);
        }
        return names;
    }

    void ExpectServerHoldsTheAlbum() const {
        for (const auto& item : fs::recursive_directory_iterator(Album())) {
            if (!item.is_regular_file()) continue;
            fs::path relative = fs::relative(item.path(), Album());
            EXPECT_TRUE(ReadFileBytes(item.path()) == ReadFileBytes(Remote() / relative))
                << relative;
        }
    }

    fs::path work_;
    std::unique_ptr<FtpTestServer> server_;
    size_t commandsBefore_ = 0;
};

TEST_F(FtpIncrementalUploadTest, SecondUploadSendsOnlyWhatChangedHere) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& album, const fs::path& remote, const fs::path& config)>
            change;
        std::set<std::string> sent;
    } cases[] = {
        {"nothing", [](auto&, auto&, auto&) {}, {}},
        {"same size, other bytes",
         [](auto& album, auto&, auto&) {
             WriteFileBytes(album / "main" / "p1.htm", "<html>caption One</html>");
         },
         {"/web/main/p1.htm"}},
        {"new pixels and a longer caption",
         [](auto& album, auto&, auto&) {
             WriteFileBytes(album / "main" / "p2.jpg", RandomBytes(50000, 9));
             WriteFileBytes(album / "main" / "p1.htm", "<html>caption one, longer</html>");
         },
         {"/web/main/p2.jpg", "/web/main/p1.htm"}},
        {"photo added",
         [](auto& album, auto&, auto&) { WriteFileBytes(album / "main" / "p3.jpg", "new"); },
         {"/web/main/p3.jpg"}},
        {"copied again with a new date",
         [](auto& album, auto&, auto&) {
             fs::last_write_time(album / "index.htm", fs::file_time_type::clock::now());
         },
         {}},
        {"cut short on the server",
         [](auto&, auto& remote, auto&) { fs::resize_file(remote / "thumb" / "p1.jpg", 10); },
         {"/web/thumb/p1.jpg"}},
        {"deleted on the server",
         [](auto&, auto& remote, auto&) { fs::remove(remote / "main" / "p1.jpg"); },
         {"/web/main/p1.jpg"}},
        {"folder deleted on the server",
         [](auto&, auto& remote, auto&) { fs::remove_all(remote / "thumb"); },
         {"/web/thumb/p1.jpg", "/web/thumb/p2.jpg"}},
        {"record lost",
         [](auto&, auto&, auto& config) { fs::remove_all(config); },
         {"/web/index.htm", "/web/main/p1.jpg", "/web/main/p2.jpg", "/web/main/p1.htm",
          "/web/thumb/p1.jpg", "/web/thumb/p2.jpg"}},
        {"record damaged",
         [](auto&, auto&, auto& config) {
             for (const auto& item : fs::directory_iterator(config / "uploads"))
                 WriteFileBytes(item.path(), std::string(500, '\xff'));
         },
         {"/web/index.htm", "/web/main/p1.jpg", "/web/main/p2.jpg", "/web/main/p1.htm",
          "/web/thumb/p1.jpg", "/web/thumb/p2.jpg"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(Album());
        fs::remove_all(Remote());
        fs::remove_all(work_ / "config");
        WriteAlbum();
        ASSERT_EQ(Upload(Settings()).Outcome, FtpOutcome::Succeeded) << c.name;
        ASSERT_EQ(Sent().size(), 6u) << c.name;

        c.change(Album(), Remote(), work_ / "config");
        RecordingObserver observer;
        FtpTransferResult result = Upload(Settings(), observer);
        ASSERT_EQ(result.Outcome, FtpOutcome::Succeeded) << c.name << result.Message;
        EXPECT_EQ(Sent(), c.sent) << c.name;
        ExpectServerHoldsTheAlbum();
        // The count covers what is sent (and the folders), not the skipped.
        if (!c.sent.empty()) {
            std::set<std::string> folders;
            for (const std::string& path : c.sent)
                if (path.find('/', 5) != std::string::npos)
                    folders.insert(path.substr(0, path.rfind('/')));
            std::string total = std::to_string(c.sent.size() + folders.size());
            EXPECT_EQ(observer.counts.back(), total + " of " + total) << c.name;
        }
    }
}

TEST_F(FtpIncrementalUploadTest, SendAllSendsEveryFileAndTheRecordStaysUseful) {
    ASSERT_EQ(Upload(Settings()).Outcome, FtpOutcome::Succeeded);
    FtpTransferSettings all = Settings();
    all.SendAll = true;
    ASSERT_EQ(Upload(all).Outcome, FtpOutcome::Succeeded);
    EXPECT_EQ(Sent().size(), 6u);
    ASSERT_EQ(Upload(Settings()).Outcome, FtpOutcome::Succeeded);
    EXPECT_TRUE(Sent().empty());

    // Without a record folder nothing can be known: everything goes.
    FtpTransferSettings unrecorded = Settings();
    unrecorded.RecordFolder.clear();
    ASSERT_EQ(Upload(unrecorded).Outcome, FtpOutcome::Succeeded);
    EXPECT_EQ(Sent().size(), 6u);
}

TEST_F(FtpIncrementalUploadTest, UploadCutOffByTheServerGoesOnWhereItStopped) {
    // Sent in this order: main/ (p1.htm, p1.jpg, p2.jpg, z.jpg), thumb/ ...,
    // then index.htm. The server dies while z.jpg is on its way.
    const std::string big = RandomBytes(4 * 1024 * 1024, 7);
    WriteFileBytes(Album() / "main" / "z.jpg", big);
    const int port = server_->Port();
    RecordingObserver observer;
    bool stopped = false;
    observer.onProgress = [&](const std::string& text) {
        if (stopped || text.find("z.jpg") == std::string::npos) return;
        if (text.rfind("20%", 0) != 0) return;
        stopped = true;
        server_->Stop();
    };
    FtpTransferResult broken = Upload(Settings(), observer);
    ASSERT_TRUE(stopped);
    ASSERT_EQ(broken.Outcome, FtpOutcome::Failed);
    EXPECT_LT(fs::file_size(Remote() / "main" / "z.jpg"), big.size());
    EXPECT_FALSE(fs::exists(Remote() / "index.htm"));

    StartServer(port);
    ASSERT_EQ(Upload(Settings()).Outcome, FtpOutcome::Succeeded);
    EXPECT_EQ(Sent(), (std::set<std::string>{"/web/main/z.jpg", "/web/thumb/p1.jpg",
                                             "/web/thumb/p2.jpg", "/web/index.htm"}));
    ExpectServerHoldsTheAlbum();
}

TEST_F(FtpIncrementalUploadTest, RemovedFilesAreDeletedOnlyWhenAskedAndOnlyIfWeSentThem) {
    WriteFileBytes(Album() / "main" / "p3.jpg", "three");
    ASSERT_EQ(Upload(Settings()).Outcome, FtpOutcome::Succeeded);
    WriteFileBytes(Remote() / "main" / "theirs.jpg", "not ours");
    WriteFileBytes(Remote() / "stats.htm", "not ours either");
    fs::remove(Album() / "main" / "p3.jpg");
    fs::remove_all(Album() / "thumb");

    RecordingObserver kept;
    ASSERT_EQ(Upload(Settings(), kept).Outcome, FtpOutcome::Succeeded);
    EXPECT_TRUE(Sent("DELE").empty());
    EXPECT_TRUE(fs::exists(Remote() / "main" / "p3.jpg"));

    FtpTransferSettings deleting = Settings();
    deleting.DeleteRemoved = true;
    RecordingObserver observer;
    ASSERT_EQ(Upload(deleting, observer).Outcome, FtpOutcome::Succeeded) << observer.result.Message;
    EXPECT_EQ(Sent("DELE"), (std::set<std::string>{"/web/main/p3.jpg", "/web/thumb/p1.jpg",
                                                   "/web/thumb/p2.jpg"}));
    EXPECT_TRUE(observer.SawStatus("deleting /web/main/p3.jpg"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(fs::exists(Remote() / "main" / "p3.jpg"));
    EXPECT_EQ(ReadFileBytes(Remote() / "main" / "theirs.jpg"), "not ours");
    EXPECT_EQ(ReadFileBytes(Remote() / "stats.htm"), "not ours either");
    ExpectServerHoldsTheAlbum();

    // Once deleted they are forgotten: nothing more to delete.
    ASSERT_EQ(Upload(deleting).Outcome, FtpOutcome::Succeeded);
    EXPECT_TRUE(Sent("DELE").empty());

    // A folder someone removed from the server took our files with it: the
    // upload does not fail on them, and forgets them.
    WriteFileBytes(Album() / "extra" / "x.jpg", "x");
    ASSERT_EQ(Upload(Settings()).Outcome, FtpOutcome::Succeeded);
    fs::remove_all(Album() / "extra");
    fs::remove_all(Remote() / "extra");
    RecordingObserver gone;
    ASSERT_EQ(Upload(deleting, gone).Outcome, FtpOutcome::Succeeded) << gone.result.Message;
    ASSERT_EQ(Upload(deleting).Outcome, FtpOutcome::Succeeded);
    EXPECT_TRUE(Sent("DELE").empty());
}

TEST_F(FtpIncrementalUploadTest, TlsNeedsATrustedCertificateAndNeverFallsBackToClearText) {
    ASSERT_TRUE(MakeSelfSignedCertificate(work_ / "tls")) << "openssl failed";
    const std::string ca = (work_ / "tls" / "ca.pem").string();
    const int plainPort = server_->Port();
    FtpTestServer tlsServer(work_ / "tls-server", 0, (work_ / "tls" / "server.pem").string());
    ASSERT_NE(tlsServer.Port(), 0);
    WriteFileBytes(work_ / "tls" / "other.pem", "not a certificate");

    struct Case {
        const char* name;
        std::string host;
        std::string caFile;
        int port;
        const char* message; // empty: succeeds
    } cases[] = {
        {"trusted in the host", "ftps://127.0.0.1?cafile=" + ca, "", tlsServer.Port(), ""},
        {"trusted by the caller", "ftps://127.0.0.1", ca, tlsServer.Port(), ""},
        {"self-signed, not trusted", "ftps://127.0.0.1", "", tlsServer.Port(),
         "An error occurred connecting to the server, Error:12045: the server's certificate is "
         "not trusted"},
        {"unreadable CA file", "ftps://127.0.0.1", (work_ / "none.pem").string(), tlsServer.Port(),
         "An error occurred connecting to the server, Error:12045: the CA file cannot be read"},
        {"server without TLS", "ftps://127.0.0.1?cafile=" + ca, "", plainPort,
         "An error occurred connecting to the server, Error:12157: the server did not secure "
         "the connection with TLS"},
    };
    for (const Case& c : cases) {
        fs::remove_all(tlsServer.Home() / "web");
        FtpTransferSettings settings = Settings();
        settings.Host = c.host;
        settings.CaFile = c.caFile;
        settings.Port = c.port;
        settings.RecordFolder.clear();
        const size_t plainBefore = server_->Commands().size();
        const size_t tlsBefore = tlsServer.Commands().size();
        RecordingObserver observer;
        FtpUploader uploader;
        ASSERT_TRUE(uploader.Start(settings, observer));
        uploader.Wait();

        std::vector<std::string> commands = server_->Commands();
        commands.erase(commands.begin(), commands.begin() + plainBefore);
        std::vector<std::string> tls = tlsServer.Commands();
        commands.insert(commands.end(), tls.begin() + tlsBefore, tls.end());
        const bool loggedIn = std::any_of(commands.begin(), commands.end(), [](auto& command) {
            return command.rfind("PASS", 0) == 0 || command.rfind("USER", 0) == 0;
        });
        if (*c.message == '\0') {
            ASSERT_EQ(observer.result.Outcome, FtpOutcome::Succeeded)
                << c.name << ": " << observer.result.Message;
            EXPECT_EQ(commands.front(), "AUTH TLS") << c.name;
            EXPECT_NE(std::find(commands.begin(), commands.end(), "PROT P"), commands.end());
            EXPECT_EQ(ReadFileBytes(tlsServer.Home() / "web" / "index.htm"), "<html>index</html>");
            continue;
        }
        EXPECT_EQ(observer.result.Outcome, FtpOutcome::Failed) << c.name;
        EXPECT_EQ(observer.result.Message.rfind(c.message, 0), 0u)
            << c.name << ": " << observer.result.Message;
        EXPECT_FALSE(loggedIn) << c.name << ": the login went out";
        EXPECT_FALSE(fs::exists(tlsServer.Home() / "web")) << c.name;
        EXPECT_FALSE(fs::exists(Remote())) << c.name;
    }
}

} // namespace
