/*
 * Tests the FTP upload of an album folder against a local FTP test server and a server that never
 * answers, and also tests the parts the upload relies on. Those parts are the ordered local file
 * list, the progress and rate meter, and the texts built from error codes. Each upload goes
 * through Upload, which starts an FtpUploader, waits for it and checks that OnFinished was called
 * exactly once. RecordingObserver keeps every status, progress, count and rate text so the tests
 * can check their order and number afterwards. A parameterized test runs the same album in
 * passive, active and anonymous mode.
 */
#include "publish/FtpUploader.h"
#include "platform/PathText.h"
#include "publish/FtpMessages.h"
#include "publish/FtpProgressMeter.h"
#include "publish/LocalFileList.h"

#include "tests/support/FileBytes.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// Every callback appends under the lock. The onProgress hook runs after the lock is released, so a
// hook that blocks, as in the cancel test, does not keep other callbacks waiting on it.
class RecordingObserver : public IFtpTransferObserver {
public:
    std::function<void(int percent)> onProgress;

    void OnStatus(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses.push_back(text);
    }
    void OnProgress(int percent, const std::string& text) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            progress.push_back(text);
        }
        if (onProgress) onProgress(percent);
    }
    void OnFileCount(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        counts.push_back(text);
    }
    void OnRate(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        rates.push_back(text);
    }
    void OnFinished(const FtpTransferResult& outcome) override {
        std::lock_guard<std::mutex> lock(mutex_);
        result = outcome;
        ++finishedCalls;
    }

    std::vector<std::string> statuses, progress, counts, rates;
    FtpTransferResult result;
    int finishedCalls = 0;

private:
    std::mutex mutex_;
};

// The fixed seed 42 gives the same bytes for the same size on every run, so a file and its copy on
// the server can be compared directly.
std::string RandomBytes(size_t size) {
    std::mt19937 random(42);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

class FtpUploaderTest : public ::testing::Test {
protected:
    // The server's files live under work_/server, and the album starts empty for each test to
    // fill.
    void SetUp() override {
        IgnoreProxies();
        work_ = FreshTestFolder("ftp");
        fs::remove_all(work_);
        fs::create_directories(work_ / "album");
        server_ = std::make_unique<FtpTestServer>(work_ / "server");
        ASSERT_NE(server_->Port(), 0) << "the FTP test server did not start";
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(work_);
    }

    fs::path Album() const { return work_ / "album"; }

    // An empty user also gets an empty password, which is how the anonymous mode is set up.
    FtpTransferSettings Settings(const std::string& user = "kes",
                                 const std::string& remotePath = "myphoto") const {
        FtpTransferSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = server_->Port();
        settings.UserName = user;
        settings.Password = user.empty() ? "" : "secret";
        settings.Passive = true;
        settings.RemotePath = remotePath;
        settings.LocalSource = Album().string() + "/*";
        settings.ConnectTimeoutMs = 5000;
        return settings;
    }

    static FtpTransferResult Upload(const FtpTransferSettings& settings,
                                    RecordingObserver& observer) {
        FtpUploader uploader;
        EXPECT_TRUE(uploader.Start(settings, observer));
        uploader.Wait();
        EXPECT_EQ(observer.finishedCalls, 1);
        return observer.result;
    }

    fs::path work_;
    std::unique_ptr<FtpTestServer> server_;
};

// Matches by prefix, so TYPE A does not count TYPE I, and MKD collects every MKD line with its
// path.
std::vector<std::string> Filtered(const std::vector<std::string>& commands, const char* verb) {
    std::vector<std::string> kept;
    for (const std::string& command : commands)
        if (command.rfind(verb, 0) == 0) kept.push_back(command);
    return kept;
}

} // namespace

// Within each folder the subfolders come first in name order regardless of letter case (empty,
// main, thumb, Zeta), each followed at once by its contents, and the files come after them. The
// loop link back to main is not listed, and a *.HTM pattern matches .htm files whatever their
// case.
TEST(LocalFileListTest, FoldersComeBeforeTheirContentsAndFilesAfterSubFolders) {
    fs::path base = FreshTestFolder("list");
    fs::remove_all(base);
    for (const char* file : {"b.htm", "A.htm", ".hidden", "thumb/t1.jpg", "main/sub/x.jpg",
                             "main/m.jpg", "Zeta/z.txt"})
        WriteFileBytes(base / file, "x");
    fs::create_directories(base / "empty");
    // This link would lead from main/sub back into main and make a cycle if it were followed.
    fs::create_symlink(base / "main", base / "main" / "sub" / "loop");

    std::vector<std::string> names;
    for (const LocalFileEntry& entry : BuildLocalFileList(base.string() + "/", "*"))
        names.push_back(entry.Path.substr(base.string().size() + 1) +
                        (entry.IsDirectory ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"empty/", "main/", "main/sub/", "main/sub/x.jpg",
                                               "main/m.jpg", "thumb/", "thumb/t1.jpg", "Zeta/",
                                               "Zeta/z.txt", ".hidden", "A.htm", "b.htm"}));

    std::vector<std::string> htm;
    for (const LocalFileEntry& entry : BuildLocalFileList(base.string() + "/", "*.HTM"))
        if (!entry.IsDirectory) htm.push_back(FileNameOf(entry.Path));
    EXPECT_EQ(htm, (std::vector<std::string>{"A.htm", "b.htm"}));
    fs::remove_all(base);
}

// An album with a link out of it beside one that stays inside, and a pipe
// under a picture's name: what an upload or a zip must and must not take.
//   outside/secret.txt, outside/album/index.htm, album/main/a.jpg
//   album/up -> ..  album/ssl -> ../..  album/pass -> ../secret.txt
//   album/again -> main  album/self -> .  album/fifo.jpg (a pipe)
fs::path MakeAlbumWithLinksOut(const fs::path& base) {
    fs::path album = base / "album";
    WriteFileBytes(base / "secret.txt", "password");
    WriteFileBytes(album / "index.htm", "i");
    WriteFileBytes(album / "main" / "a.jpg", "a");
    fs::create_directory_symlink("..", album / "up");
    // Unlike the other links this one is absolute, pointing at base, so a check that only looks
    // for relative ".." targets would miss it.
    fs::create_directory_symlink(base, album / "ssl");
    fs::create_symlink("../secret.txt", album / "pass");
    fs::create_directory_symlink("main", album / "again");
    fs::create_directory_symlink(".", album / "self");
    EXPECT_EQ(::mkfifo((album / "fifo.jpg").c_str(), 0600), 0);
    return album;
}

TEST(LocalFileListTest, OnlyRegularFilesInsideTheAlbumAreListed) {
    fs::path base = FreshTestFolder("list-out");
    fs::path album = MakeAlbumWithLinksOut(base);
    std::vector<std::string> names;
    for (const LocalFileEntry& entry : BuildLocalFileList(album.string() + "/", "*"))
        names.push_back(entry.Path.substr(album.string().size() + 1) +
                        (entry.IsDirectory ? "/" : ""));
    // "again" stays inside and is followed once; "up", "ssl", "pass" lead out,
    // "self" back to the album, and the pipe is no regular file.
    EXPECT_EQ(names, (std::vector<std::string>{"again/", "again/a.jpg", "main/", "main/a.jpg",
                                               "index.htm"}));
    fs::remove_all(base);
}

// A percent text goes out only when the whole percent changes, so the 1-byte add stays silent. At
// 2001 ms, 3072 bytes make about 1.535 bytes per ms, which is shown as 1.54 KB/Sec. The add at
// 3001 ms gives no second rate.
TEST(FtpProgressMeterTest, PercentOnlyWhenItChangesAndRateAtMostOncePerSecond) {
    RecordingObserver observer;
    FtpProgressMeter meter;
    meter.StartFile(4096, "/a.jpg", 0);
    meter.Add(1024, 10, observer);
    meter.Add(1, 20, observer); // still 25%
    meter.Add(1023, 1000, observer);
    meter.Add(1024, 2001, observer); // 3072 bytes in 2001 ms
    meter.Add(1024, 3001, observer); // not a second later
    EXPECT_EQ(observer.progress,
              (std::vector<std::string>{"25% of /a.jpg Completed", "50% of /a.jpg Completed",
                                        "75% of /a.jpg Completed", "100% of /a.jpg Completed"}));
    EXPECT_EQ(observer.rates, (std::vector<std::string>{"1.54 KB/Sec"}));

    // RateText reads bytes per ms as KB per second. Below 1 it shows bytes (0.5 becomes 512),
    // below 10 it shows two decimals (9.994 becomes 9.99), and from 10 up a whole number (250.4
    // becomes 250).
    struct RateCase {
        double bytesPerMs;
        const char* text;
    } cases[] = {{0.5, "512 Bytes/Sec"},
                 {1.0, "1.00 KB/Sec"},
                 {9.994, "9.99 KB/Sec"},
                 {10.0, "10 KB/Sec"},
                 {250.4, "250 KB/Sec"}};
    for (const RateCase& c : cases)
        EXPECT_EQ(FtpProgressMeter::RateText(c.bytesPerMs), c.text);
}

// The id picks the leading text, and the code follows it. Known codes get plain words after them,
// while 12014 stands for its own text, and 4242 stays a bare number. The last server reply is used
// by 12003 after a line break and is ignored for 1460.
TEST(FtpMessagesTest, ErrorCodesBecomeTheirTextsAndPlainWords) {
    struct Case {
        int id;
        int code;
        const char* lastResponse;
        const char* message;
    } cases[] = {
        {kIdsConnectFailed, 1460, "ignored",
         "An error occurred connecting to the server, Error:1460: the server did not answer in "
         "time"},
        {kIdsConnectFailed, 12029, "",
         "An error occurred connecting to the server, Error:12029: nothing answers at that host "
         "and port"},
        {kIdsConnectFailed, 12007, "",
         "An error occurred connecting to the server, Error:12007: no computer of that name was "
         "found"},
        {kIdsWriteFailed, 12031, "",
         "An error occurred while uploading the file, Error:12031: the server closed the "
         "connection"},
        // Texts that are words already get none added.
        {kIdsConnectFailed, 12014, "",
         "An error occurred connecting to the server, Error:Invalide user name or password"},
        {kIdsRemoteOpenFailed, 12003, "550 No.",
         "An error occurred while attempting to open the specified remote file, Error:\n550 No."},
        // Local files speak the system's words.
        {kIdsLocalOpenFailed, 13, "",
         "An error occured while opening the file to be uploaded, Error:13: permission denied"},
        {kIdsConnectFailed, 4242, "", "An error occurred connecting to the server, Error:4242"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FtpErrorMessage(c.id, c.code, c.lastResponse), c.message) << c.code;
}

struct ModeCase {
    const char* name;
    const char* user;
    bool passive;
    const char* dataCommand; // how the server was asked for data connections
};

// GoogleTest calls PrintTo to show a case, so failures name the mode instead of printing raw
// fields.
void PrintTo(const ModeCase& mode, std::ostream* out) {
    *out << mode.name;
}

class FtpUploaderModeTest : public FtpUploaderTest,
                            public ::testing::WithParamInterface<ModeCase> {};

// The album mixes an empty file, a hidden file, a name with a space, nested trip/main folders and
// a file of 5 MiB plus 77 bytes. The backslash in /myphoto\2024 is read as a folder separator, so
// the files land in myphoto/2024, under Anon() for the anonymous user.
TEST_P(FtpUploaderModeTest, AlbumTreeArrivesByteIdenticalOverOneConnection) {
    const ModeCase& mode = GetParam();
    const std::string big = RandomBytes(5 * 1024 * 1024 + 77);
    WriteFileBytes(Album() / "index.htm", "<html>index</html>");
    WriteFileBytes(Album() / "empty.txt", "");
    WriteFileBytes(Album() / ".hidden", "h");
    WriteFileBytes(Album() / "main" / "big photo.jpg", big);
    WriteFileBytes(Album() / "main" / "p1.htm", "<html>p1</html>");
    WriteFileBytes(Album() / "thumb" / "folder_1.jpg", RandomBytes(3000));
    WriteFileBytes(Album() / "trip" / "main" / "x.jpg", RandomBytes(1500));

    FtpTransferSettings settings = Settings(mode.user, "/myphoto\\2024");
    settings.Passive = mode.passive;
    RecordingObserver observer;
    FtpTransferResult result = Upload(settings, observer);
    ASSERT_EQ(result.Outcome, FtpOutcome::Succeeded) << result.Message;

    fs::path remote = (*mode.user ? server_->Home() : server_->Anon()) / "myphoto" / "2024";
    for (const auto& item : fs::recursive_directory_iterator(Album())) {
        fs::path relative = fs::relative(item.path(), Album());
        ASSERT_TRUE(fs::exists(remote / relative)) << relative;
        if (item.is_regular_file()) {
            EXPECT_TRUE(ReadFileBytes(item.path()) == ReadFileBytes(remote / relative)) << relative;
        }
    }

    std::vector<std::string> commands = server_->Commands();
    // Each folder is made by its absolute path, parents before children.
    EXPECT_EQ(Filtered(commands, "MKD"),
              (std::vector<std::string>{"MKD /myphoto", "MKD /myphoto/2024",
                                        "MKD /myphoto/2024/main", "MKD /myphoto/2024/thumb",
                                        "MKD /myphoto/2024/trip", "MKD /myphoto/2024/trip/main"}));
    EXPECT_FALSE(Filtered(commands, mode.dataCommand).empty());
    // Each listing is preceded by a switch to ASCII type, so the counts of TYPE A and LIST must
    // match.
    EXPECT_EQ(Filtered(commands, "TYPE A").size(), Filtered(commands, "LIST").size());
    // One session means every folder and file went over a single login.
    EXPECT_EQ(server_->Sessions(), 1);

    // 4 folders and 7 files, folders counted as well.
    EXPECT_EQ(observer.counts.front(), "2 of 11");
    EXPECT_EQ(observer.counts.back(), "11 of 11");
    std::vector<std::string> start(observer.statuses.begin(), observer.statuses.begin() + 7);
    EXPECT_EQ(start, (std::vector<std::string>{"Connecting ...", "Resolving name: 127.0.0.1",
                                               "Resolved name to 127.0.0.1",
                                               "Connecting to 127.0.0.1", "Connected to 127.0.0.1",
                                               "Connected ", "Preparing remote folders"}));
    // The last status is a root-level file, because the files of a folder come after its
    // subfolders.
    EXPECT_EQ(observer.statuses.back(), "uploading " + (Album() / "index.htm").string());
    // Every whole percent of the big file once, the empty file none.
    EXPECT_EQ(std::count_if(
                  observer.progress.begin(), observer.progress.end(),
                  [](const std::string& t) { return t.find("big photo") != std::string::npos; }),
              101);
    EXPECT_EQ(std::count_if(
                  observer.progress.begin(), observer.progress.end(),
                  [](const std::string& t) { return t.find("empty.txt") != std::string::npos; }),
              0);
}

// Each case's name field also becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Modes, FtpUploaderModeTest,
                         ::testing::Values(ModeCase{"Passive", "kes", true, "EPSV"},
                                           ModeCase{"Active", "kes", false, "EPRT"},
                                           ModeCase{"Anonymous", "", true, "EPSV"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The old index.htm of 10000 bytes must end up as exactly new, so the remote file is replaced and
// not written over in place. Because myphoto and thumb already exist, not a single MKD goes out.
TEST_F(FtpUploaderTest, ReplacesExistingFilesAndUsesExistingEmptyFolders) {
    WriteFileBytes(server_->Home() / "myphoto" / "index.htm", std::string(10000, 'o'));
    fs::create_directories(server_->Home() / "myphoto" / "thumb");
    WriteFileBytes(Album() / "index.htm", "new");
    WriteFileBytes(Album() / "thumb" / "t.jpg", "t");

    RecordingObserver observer;
    FtpTransferResult result = Upload(Settings("kes", "myphoto/"), observer);
    ASSERT_EQ(result.Outcome, FtpOutcome::Succeeded) << result.Message;
    EXPECT_EQ(ReadFileBytes(server_->Home() / "myphoto" / "index.htm"), "new");
    EXPECT_EQ(ReadFileBytes(server_->Home() / "myphoto" / "thumb" / "t.jpg"), "t");
    EXPECT_TRUE(Filtered(server_->Commands(), "MKD").empty());
}

// Each case must fail with exactly its text. Wrong passwords and privilege refusals pass the
// server's reply through, and a folder that cannot be made is named by its remote path.
TEST_F(FtpUploaderTest, FailuresEndTheTransferWithTheirMessage) {
    WriteFileBytes(Album() / "index.htm", "i");
    WriteFileBytes(Album() / "main" / "a.jpg", "a");
    struct Case {
        const char* user;
        const char* password;
        const char* remotePath;
        const char* message;
    } cases[] = {
        {"kes", "wrong", "myphoto",
         "An error occurred connecting to the server, Error:Invalide user name or password"},
        {"reader", "secret", "myphoto",
         "An error occurred connecting to the server, Error:\n550 Not enough privileges."},
        {"filer", "secret", "", "failed to create folder : /main"},
        {"reader", "secret", "",
         "An error occurred while attempting to open the specified remote "
         "file, Error:\n550 Not enough privileges."},
    };
    // With main already there, reader needs no MKD and fails only when it opens the file. The
    // filer case removes main just for itself and puts it back afterwards.
    fs::create_directories(server_->Home() / "main"); // lets "reader" reach the file step
    for (const Case& c : cases) {
        if (std::string(c.user) == "filer") fs::remove_all(server_->Home() / "main");
        FtpTransferSettings settings = Settings(c.user, c.remotePath);
        settings.Password = c.password;
        RecordingObserver observer;
        FtpTransferResult result = Upload(settings, observer);
        EXPECT_EQ(result.Outcome, FtpOutcome::Failed) << c.user;
        EXPECT_EQ(result.Message, c.message) << c.user;
        if (std::string(c.user) == "filer") fs::create_directories(server_->Home() / "main");
    }
}

// b.jpg is a link to a missing file. The upload stops with error 2 and the link's path on a new
// line, after a.htm has already arrived and with nothing made remotely under b.jpg. symlink_status
// makes even a dangling remote link count as present.
TEST_F(FtpUploaderTest, UnreadableLocalFileAndMissingAlbumFolderAreReported) {
    WriteFileBytes(Album() / "a.htm", "a");
    fs::create_symlink(Album() / "gone.jpg", Album() / "b.jpg");
    RecordingObserver observer;
    FtpTransferResult result = Upload(Settings(), observer);
    EXPECT_EQ(result.Message,
              "An error occured while opening the file to be uploaded, Error:2: no such file or "
              "directory\n" +
                  (Album() / "b.jpg").string());
    EXPECT_EQ(ReadFileBytes(server_->Home() / "myphoto" / "a.htm"), "a");
    EXPECT_FALSE(fs::exists(fs::symlink_status(server_->Home() / "myphoto" / "b.jpg")));

    FtpTransferSettings missing = Settings();
    missing.LocalSource = (work_ / "no-such-album").string() + "/*";
    RecordingObserver second;
    EXPECT_EQ(Upload(missing, second).Message,
              "An error occured while opening the file to be uploaded, Error:2: no such file or "
              "directory\n" +
                  (work_ / "no-such-album").string() + "/");
}

// Only again/a.jpg, index.htm and main/a.jpg arrive with their folders. The links up, ssl, pass
// and self and the pipe never show up on the server.
TEST_F(FtpUploaderTest, NothingOutsideTheAlbumIsSent) {
    fs::remove_all(Album());
    MakeAlbumWithLinksOut(work_ / "outside");
    FtpTransferSettings settings = Settings();
    settings.LocalSource = (work_ / "outside" / "album").string() + "/*";
    RecordingObserver observer;
    FtpTransferResult result = Upload(settings, observer);
    ASSERT_EQ(result.Outcome, FtpOutcome::Succeeded) << result.Message;

    std::vector<std::string> sent;
    for (const auto& item : fs::recursive_directory_iterator(server_->Home()))
        sent.push_back(fs::relative(item.path(), server_->Home()).string());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"myphoto", "myphoto/again", "myphoto/again/a.jpg",
                                              "myphoto/index.htm", "myphoto/main",
                                              "myphoto/main/a.jpg"}));
}

TEST_F(FtpUploaderTest, CancelMidFileStopsWithoutMessageAndSendsNothingMore) {
    const std::string big = RandomBytes(5 * 1024 * 1024);
    WriteFileBytes(Album() / "a.jpg", big);
    WriteFileBytes(Album() / "b.htm", "b");

    FtpUploader uploader;
    RecordingObserver observer;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, cancelled = false;
    // Cancel once the server has stored part of the file: what the client has
    // sent may still wait in socket buffers while a loaded server catches up.
    const fs::path remote = server_->Home() / "myphoto" / "a.jpg";
    // This polls up to 400 times 25 ms, 10 s in all. Until the file exists, file_size sets error,
    // and the loop keeps waiting.
    auto serverHasSomeOfIt = [&] {
        std::error_code error;
        for (int i = 0; i < 400; ++i) {
            if (fs::file_size(remote, error) > 0 && !error) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    };
    // From 10% on, the upload thread is held inside this hook until the test has called Cancel.
    // The cancel therefore lands in the middle of a file, with part of it already stored on the
    // server.
    observer.onProgress = [&](int percent) {
        if (percent < 10) return;
        if (!reached) serverHasSomeOfIt();
        std::unique_lock<std::mutex> lock(mutex);
        if (!reached) {
            reached = true;
            changed.notify_all();
        }
        changed.wait(lock, [&] { return cancelled; });
    };
    ASSERT_TRUE(uploader.Start(Settings(), observer));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The test gives up after 20 s if the hook never reaches 10%.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return reached; }));
    }
    uploader.Cancel();
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
    }
    changed.notify_all();
    uploader.Wait();

    // A cancel ends with no message and Aborting transfer as the last status. It leaves the
    // partial a.jpg on the server, and b.htm is never sent.
    EXPECT_EQ(observer.result.Outcome, FtpOutcome::Cancelled);
    EXPECT_TRUE(observer.result.Message.empty());
    EXPECT_EQ(observer.statuses.back(), "Aborting transfer");
    auto partial = fs::file_size(remote);
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, big.size());
    EXPECT_FALSE(fs::exists(server_->Home() / "myphoto" / "b.htm"));
}

// SilentServer never answers, so a 300 ms connect timeout gives code 1460. With 60 s the first
// transfer stays connecting, and a second Start with other settings is refused without ever
// calling OnFinished. Once the first transfer is cancelled, a new upload succeeds again.
TEST_F(FtpUploaderTest, SilentServerTimesOutOrIsCancelledAndBlocksASecondTransfer) {
    SilentServer silent;
    FtpTransferSettings settings = Settings();
    settings.Port = silent.Port();
    settings.ConnectTimeoutMs = 300;
    RecordingObserver timedOut;
    FtpTransferResult result = Upload(settings, timedOut);
    EXPECT_EQ(result.Outcome, FtpOutcome::Failed);
    EXPECT_EQ(result.Code, 1460);
    EXPECT_EQ(result.Message,
              "An error occurred connecting to the server, Error:1460: the server did not answer "
              "in time");

    settings.ConnectTimeoutMs = 60000;
    FtpUploader first, second;
    RecordingObserver waiting, refused;
    ASSERT_TRUE(first.Start(settings, waiting));
    EXPECT_FALSE(second.Start(Settings(), refused));
    first.Cancel();
    ASSERT_TRUE(first.WaitFor(std::chrono::seconds(10)));
    EXPECT_EQ(waiting.result.Outcome, FtpOutcome::Cancelled);
    EXPECT_EQ(refused.finishedCalls, 0);

    RecordingObserver after;
    EXPECT_EQ(Upload(Settings(), after).Outcome, FtpOutcome::Succeeded);
}
