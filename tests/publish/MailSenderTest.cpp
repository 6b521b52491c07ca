/*
 * Checks that mailing an album zips its folder into TMPDIR under the album title and starts
 * xdg-email with the archive attached, and which messages each failure shows. Each test reaches a
 * fake xdg-email placed first on PATH, which records its arguments and exits with a chosen code.
 * The fixture sets PATH, TMPDIR and the fake program's variables through environment_.
 * RecordingSink keeps every message the code under test would show, in order, so a test compares
 * the whole list. RecordedArguments reads back what the fake program received, and ArchiveNames
 * lists what the archive holds.
 */
#include "publish/MailSender.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// One shown message. Expected lists compare equal only when text, title and icon all match.
struct Message {
    std::string text, title;
    MessageIcon icon;
    bool operator==(const Message& o) const {
        return text == o.text && title == o.title && icon == o.icon;
    }
};

// Lets gtest print a Message in a failed expectation. The icon is not printed, so two messages
// that differ only by icon look the same in the output.
void PrintTo(const Message& m, std::ostream* out) {
    *out << "[" << m.title << "] " << m.text;
}

// Keeps each message in call order instead of showing it. A run that succeeds is expected to leave
// it empty.
class RecordingSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
        messages.push_back({text, title, icon});
    }
    std::vector<Message> messages;
};

// Stands in for xdg-email: writes its arguments, each ended by a zero byte,
// to $MAIL_STUB_LOG and exits with $MAIL_STUB_EXIT.
const char* kStubScript = "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$MAIL_STUB_LOG\"\n"
                          "exit ${MAIL_STUB_EXIT:-0}\n";

class MailSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = FreshTestFolder("mail");
        // Removes whatever the folder already holds, so every test starts from the same tree.
        fs::remove_all(work_);
        fs::create_directories(work_ / "tmp");
        fs::create_directories(work_ / "bin");
        // Stays empty. A PATH that names only this folder leaves no xdg-email to find.
        fs::create_directories(work_ / "nobin");
        WriteFileBytes(work_ / "bin" / "xdg-email", kStubScript);
        // owner_all adds the execute bit the script needs. permissions() replaces the mode, so
        // group and others get nothing.
        fs::permissions(work_ / "bin" / "xdg-email", fs::perms::owner_all);
        // getenv returns null when PATH is unset, which becomes an empty string here. The stub
        // folder goes first so it wins over any real xdg-email.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        environment_.Set("PATH", (work_ / "bin").string() + ":" + savedPath_);
        // Sends the archive into work_/tmp, where the tests look for "<title>.zip".
        environment_.Set("TMPDIR", (work_ / "tmp").string());
        environment_.Set("MAIL_STUB_LOG", (work_ / "args").string());
        // Success by default. The failure table sets "1" to stand for a compose window the user
        // closed.
        environment_.Set("MAIL_STUB_EXIT", "0");

        // Only index.htm and main/a.jpg are expected in the archive. THUMBS.DB and the .git folder
        // are expected to be left out.
        WriteFileBytes(Album() / "index.htm", "<html></html>");
        WriteFileBytes(Album() / "main" / "a.jpg", "jpeg");
        WriteFileBytes(Album() / "main" / "THUMBS.DB", "cache");
        WriteFileBytes(Album() / ".git" / "HEAD", "x");
    }
    void TearDown() override { fs::remove_all(work_); }

    fs::path Album() const { return work_ / "album"; }
    fs::path Tmp() const { return work_ / "tmp"; }

    // Splits the log on zero bytes, so an argument holding a newline comes back whole. If the file
    // is missing the stream fails and the result is empty.
    std::vector<std::string> RecordedArguments() const {
        std::ifstream in(work_ / "args", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string a; std::getline(in, a, '\0');)
            arguments.push_back(a);
        return arguments;
    }

    // The member names as unzip lists them; the archive is copied to a plain
    // name first so that no title needs quoting for the shell.
    std::vector<std::string> ArchiveNames(const fs::path& archive) const {
        // On a failed copy, on popen failing, or on unzip failing with its errors dropped, the
        // result is an empty list, which no test expects.
        fs::path plain = work_ / "check.zip";
        std::error_code error;
        fs::copy_file(archive, plain, fs::copy_options::overwrite_existing, error);
        if (error) return {};
        std::string command = "unzip -Z1 " + plain.string() + " 2>/dev/null";
        std::vector<std::string> names;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return names;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string name = line;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            names.push_back(name);
        }
        ::pclose(pipe);
        return names;
    }

    fs::path work_;
    std::string savedPath_;
    ScopedEnvironment environment_;
};

} // namespace

// The title carries quotes and $HOME, and the subject carries a semicolon. Both must come through
// unchanged: the archive is named exactly "<title>.zip", and the subject is passed as one
// argument.
TEST_F(MailSenderTest, AlbumIsZippedUnderItsTitleAndHandedToTheMailClient) {
    RecordingSink sink;
    const std::string title = "Trip 'to' \"Rome\" $HOME";
    ASSERT_TRUE(MailAlbumFolder(Album().string(), title, "Summer; rm -rf x",
                                MailCaller::AlbumResult, sink));
    EXPECT_TRUE(sink.messages.empty());
    fs::path archive = Tmp() / (title + ".zip");
    EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{"index.htm", "main/a.jpg"}));
    EXPECT_EQ(RecordedArguments(),
              (std::vector<std::string>{"--utf8", "--subject", "Summer; rm -rf x", "--attach",
                                        archive.string()}));
}

// An empty title yields MyAlbum.zip. The 100000-byte file already there must be replaced, not
// added to, because only the album's members appear afterwards. An empty subject leaves out
// --subject.
TEST_F(MailSenderTest, ArchiveNameRulesAndReplacingAnEarlierArchive) {
    WriteFileBytes(Tmp() / "MyAlbum.zip", std::string(100000, 'j'));
    RecordingSink sink;
    ASSERT_TRUE(MailAlbumFolder(Album().string(), "", "", MailCaller::AlbumHistory, sink));
    EXPECT_EQ(ArchiveNames(Tmp() / "MyAlbum.zip"),
              (std::vector<std::string>{"index.htm", "main/a.jpg"}));
    EXPECT_EQ(RecordedArguments(),
              (std::vector<std::string>{"--utf8", "--attach", (Tmp() / "MyAlbum.zip").string()}));

    // After index.htm is deleted, the next archive lists only main/a.jpg, so the archive is
    // rebuilt from scratch each time.
    fs::remove(Album() / "index.htm");
    ASSERT_TRUE(MailAlbumFolder(Album().string(), "", "", MailCaller::AlbumHistory, sink));
    EXPECT_EQ(ArchiveNames(Tmp() / "MyAlbum.zip"), (std::vector<std::string>{"main/a.jpg"}));

    // A slash in the title becomes an underscore: "2024/06 Rome" with "/t/" gives "/t/2024_06
    // Rome.zip".
    EXPECT_EQ(MailArchivePath("/t/", "2024/06 Rome"), "/t/2024_06 Rome.zip");
    EXPECT_TRUE(sink.messages.empty());
}

// Every case expects false, and the same case differs by caller. An exit code of 1 shows nothing
// for AlbumResult but the launch message for AlbumHistory. With no mail program, the setup warning
// comes first, and AlbumHistory adds the launch message. A missing album shows the listing error,
// then a zip message whose text depends on the caller.
TEST_F(MailSenderTest, FailuresShowTheCallersMessages) {
    const Message setup{"Please setup your MAPI email client('outlook' or 'outlook express') "
                        "before sending email",
                        "ERROR", MessageIcon::Warning};
    const Message launch{"Fail to launch MAPI email client, please contract your admin for detail",
                         "Brackenly Web Album", MessageIcon::None};
    const Message listing{"findfirstfile fail", "err", MessageIcon::None};
    struct Case {
        const char* name;
        MailCaller caller;
        const char* exitCode;
        bool noMailProgram;
        bool missingAlbum;
        std::vector<Message> expected;
    } cases[] = {
        {"cancelled compose, result", MailCaller::AlbumResult, "1", false, false, {}},
        {"cancelled compose, history", MailCaller::AlbumHistory, "1", false, false, {launch}},
        {"no mail client, result", MailCaller::AlbumResult, "0", true, false, {setup}},
        {"no mail client, history", MailCaller::AlbumHistory, "0", true, false, {setup, launch}},
        {"missing album, result",
         MailCaller::AlbumResult,
         "0",
         false,
         true,
         {listing, {"Fail to create zip file ", "Brackenly Web Album", MessageIcon::None}}},
        {"missing album, history",
         MailCaller::AlbumHistory,
         "0",
         false,
         true,
         {listing, {"Fail to zip folder file ", "Brackenly Web Album", MessageIcon::None}}},
    };
    for (const Case& c : cases) {
        environment_.Set("MAIL_STUB_EXIT", c.exitCode);
        if (c.noMailProgram) environment_.Set("PATH", (work_ / "nobin").string());
        // Clears the previous case's log, so the exists check below sees only this case.
        fs::remove(work_ / "args");
        RecordingSink sink;
        fs::path album = c.missingAlbum ? work_ / "gone" : Album();
        EXPECT_FALSE(MailAlbumFolder(album.string(), "T", "S", c.caller, sink)) << c.name;
        EXPECT_EQ(sink.messages, c.expected) << c.name;
        // The log exists only when the fake mail program actually ran. A missing album fails
        // before it is launched.
        EXPECT_EQ(fs::exists(work_ / "args"), !c.noMailProgram && !c.missingAlbum) << c.name;
        // Restores PATH after every case, because the no-mail-client cases replace it entirely.
        environment_.Set("PATH", (work_ / "bin").string() + ":" + savedPath_);
    }

    // A TMPDIR that does not exist makes finding the temporary folder fail, and only that message
    // is shown.
    environment_.Set("TMPDIR", (work_ / "no-such-tmp").string());
    RecordingSink sink;
    EXPECT_FALSE(MailAlbumFolder(Album().string(), "T", "S", MailCaller::AlbumResult, sink));
    EXPECT_EQ(sink.messages, (std::vector<Message>{{"Fail to get tmp folder path",
                                                    "Brackenly Web Album", MessageIcon::None}}));
}

// A recipient starting with '-' still comes after --to as its value. The body's newline is kept.
// The second argument ("Ann") does not appear among the arguments.
TEST_F(MailSenderTest, SendMailPassesRecipientAndBodyVerbatim) {
    RecordingSink sink;
    ASSERT_TRUE(
        SendMailWithAttachment("-ann@example.com", "Ann", "Hi", "line 1\nline 2", "", sink));
    EXPECT_EQ(RecordedArguments(),
              (std::vector<std::string>{"--utf8", "--subject", "Hi", "--body", "line 1\nline 2",
                                        "--to", "-ann@example.com"}));
    // With everything empty, only --utf8 is passed. An empty attachment adds no --attach.
    ASSERT_TRUE(SendMailWithAttachment("", "", "", "", "", sink));
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--utf8"}));
}
