/*
 * Tests how FtpSiteList saves FTP profiles to a binary file, reads them back, scrambles each
 * password into a fixed 64-byte block, recovers from damaged files, sorts its rows, and merges
 * with saves made by other programs in the meantime. The helpers Bytes, Int32 and Counted build
 * the exact byte sequences a saved file is expected to hold, so the layout test can compare the
 * file piece by piece. Each test works in its own emptied folder, and the same sites.dat path is
 * saved, loaded and saved again so that one test can observe the file across several lists.
 */
#include "publish/FtpSiteList.h"

#include "tests/support/FileBytes.h"
#include "tests/support/StartTogether.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// Each value is cut to one char, so only values 0 to 255 come through unchanged.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// Little-endian, lowest byte first: 2121 is 0x0849 and becomes 49 08 00 00.
std::string Int32(uint32_t v) {
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// A length under 255 takes one byte before the text. A longer one takes the marker 0xFF and then a
// 16-bit little-endian length, so 300 becomes FF 2C 01 and Counted of 300 bytes is 303 bytes long.
std::string Counted(const std::string& text) {
    if (text.size() < 255) return Bytes({int(text.size())}) + text;
    return Bytes({0xFF, int(text.size() & 0xFF), int(text.size() >> 8)}) + text;
}

class FtpSiteListTest : public ::testing::Test {
protected:
    // FreshTestFolder is followed by a remove and a create, so each test starts from an empty
    // folder with no sites.dat and no set-aside copies.
    void SetUp() override {
        folder_ = FreshTestFolder("sites");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path() const { return (folder_ / "sites.dat").string(); }
    // Copies of a damaged file are found by the name prefix sites.dat.damaged- and not by an exact
    // name.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("sites.dat.damaged-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    std::vector<std::string> Names(const FtpSiteList& list) const {
        std::vector<std::string> names;
        for (const CFtpSite& site : list.Sites())
            names.push_back(site.ProfileName);
        return names;
    }

    fs::path folder_;
};

// Only the name and host are set; every other field keeps the CFtpSite default, such as port 21 as
// the password test checks.
CFtpSite Site(const std::string& name, const std::string& host) {
    CFtpSite site;
    site.ProfileName = name;
    site.Host = host;
    return site;
}

} // namespace

// One fully filled profile and one default profile are saved and checked byte for byte. The test
// then checks the file mode and that a load followed by a save gives back identical bytes.
TEST_F(FtpSiteListTest, FileHasTheDocumentedLayoutByteForByte) {
    CFtpSite site;
    site.Host = "ftp.example.com";
    site.Retries = 3;
    site.Description = std::string(300, 'd');
    site.Login = "kes";
    site.ProfileName = "Home";
    site.Password = "pw";
    site.Port = 2121;
    site.RemotePath = "/myphoto";
    site.RetryDelay = 10;
    site.Reserved = 7;
    site.UsePasv = 1;
    FtpSiteList list;
    list.Add(site);
    list.Add(CFtpSite());
    ASSERT_TRUE(list.Save(Path()));

    // A fixed 20-byte start and 120 zero bytes, 140 in all. The damage test shows that the zeros
    // count as part of the header too.
    std::string header = Bytes({0xA6, 0x28, 0x11, 0xC9, 0x07, 0x00, 0x1B, 0x41, 0x8E, 0x0D,
                                0xD8, 0xA5, 0x78, 0x4B, 0xC5, 0x73, 0x00, 0x00, 0x10, 0x00}) +
                         std::string(120, '\0');
    // "pw" then zeros, word i stored as (w ^ 0x5D2E7A19) + i * 0x2C6B1F83.
    std::string pwBlock =
        Bytes({0x69, 0x0D, 0x2E, 0x5D, 0x9C, 0x99, 0x99, 0x89, 0x1F, 0xB9, 0x04, 0xB6});
    std::string emptyBlock = Bytes({0x19, 0x7A, 0x2E, 0x5D, 0x9C, 0x99, 0x99, 0x89});
    std::string bytes = ReadFileBytes(Path());
    // The size is 140 for the header. The first profile adds 16 (host 1+15), 4 (retries), 303
    // (description), 1 (an unset text), 4 (kes), 5 (Home), 64 (password block), 4 (port), 9
    // (/myphoto 1+8) and 12 (three Int32). The second adds the same fields empty or at their
    // defaults.
    ASSERT_EQ(bytes.size(), 140u + (16 + 4 + 303 + 1 + 4 + 5 + 64 + 4 + 9 + 12) +
                                (1 + 4 + 1 + 1 + 1 + 1 + 64 + 4 + 1 + 12));
    EXPECT_EQ(bytes.substr(0, 140), header);
    std::string first = Counted("ftp.example.com") + Int32(3) + Counted(std::string(300, 'd')) +
                        Counted("") + Counted("kes") + Counted("Home");
    EXPECT_EQ(bytes.substr(140, first.size()), first);
    size_t block = 140 + first.size();
    EXPECT_EQ(bytes.substr(block, pwBlock.size()), pwBlock);
    std::string rest = Int32(2121) + Counted("/myphoto") + Int32(10) + Int32(7) + Int32(1);
    // The fields after the password start 64 bytes past its block, so the block always takes 64
    // bytes even though only its first 12 are compared.
    EXPECT_EQ(bytes.substr(block + 64, rest.size()), rest);
    std::string second =
        Counted("") + Int32(1) + Counted("") + Counted("") + Counted("") + Counted("");
    size_t secondStart = block + 64 + rest.size();
    EXPECT_EQ(bytes.substr(secondStart, second.size()), second);
    EXPECT_EQ(bytes.substr(secondStart + second.size(), emptyBlock.size()), emptyBlock);
    // The last 17 bytes are the default profile's tail: port 21, an empty remote path, retry delay
    // 15, then reserved 0 and passive 0.
    EXPECT_EQ(bytes.substr(bytes.size() - 17),
              Int32(21) + Counted("") + Int32(15) + Int32(0) + Int32(0));

    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    // Only the owner may read or write the file, because it holds passwords.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    FtpSiteList loaded;
    ASSERT_TRUE(loaded.Load(Path()));
    ASSERT_EQ(loaded.Sites().size(), 2u);
    const CFtpSite& back = loaded.Sites()[0];
    EXPECT_EQ(back.Host, site.Host);
    EXPECT_EQ(back.Description, site.Description);
    EXPECT_EQ(back.Password, "pw");
    EXPECT_EQ(back.Port, 2121);
    EXPECT_EQ(back.Reserved, 7);
    EXPECT_EQ(back.UsePasv, 1);
    // Saving what was loaded must give the same bytes, so fields the test never reads, such as the
    // unset text, must survive a load and save.
    ASSERT_TRUE(loaded.Save(Path()));
    EXPECT_EQ(ReadFileBytes(Path()), bytes);
}

// Every scrambled block is exactly 64 bytes, and at most 63 password bytes survive it. Example: 62
// 'a' and the two-byte é make 64 bytes, and a cut at 63 would split é, so only the 62 'a' come
// back.
TEST_F(FtpSiteListTest, PasswordsSurviveUpTo63BytesAndLongerOnesAreCut) {
    struct Case {
        std::string password;
        std::string expected;
    } cases[] = {
        {"", ""},
        {std::string(63, 'x'), std::string(63, 'x')},
        {std::string(64, 'y'), std::string(63, 'y')},
        {std::string(90, 'z'), std::string(63, 'z')},
        // A two-byte character across the limit is dropped whole.
        {std::string(62, 'a') + "\xC3\xA9", std::string(62, 'a')},
    };
    for (const Case& c : cases) {
        std::string block = CFtpSite::ScramblePassword(c.password);
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(CFtpSite::UnscramblePassword(block), c.expected) << c.password.size();

        // Without this removal each case would load the earlier cases' profiles as well, and the
        // size check of 1 would fail.
        fs::remove(Path()); // saving adds to what the file holds
        FtpSiteList list;
        CFtpSite site = Site("p", "h");
        site.Password = c.password;
        list.Add(site);
        ASSERT_TRUE(list.Save(Path()));
        FtpSiteList loaded;
        loaded.Load(Path());
        ASSERT_EQ(loaded.Sites().size(), 1u);
        EXPECT_EQ(loaded.Sites()[0].Password, c.expected);
        EXPECT_EQ(loaded.Sites()[0].Port, 21);
    }
}

// Load returns false for a missing or foreign file and leaves the list empty even if it held
// profiles before. A file cut short still returns true with the profiles read before the cut.
TEST_F(FtpSiteListTest, UnreadableForeignOrDamagedFilesKeepWhatIsSound) {
    FtpSiteList list;
    list.Add(Site("one", "h1"));
    // The profile added just before is gone after the failed load, so Load replaces the list
    // rather than adding to it.
    EXPECT_FALSE(list.Load(Path())); // no file
    EXPECT_TRUE(list.Sites().empty());

    list.Add(Site("one", "h1"));
    list.Add(Site("two", "h2"));
    ASSERT_TRUE(list.Save(Path()));
    std::string good = ReadFileBytes(Path());

    std::string foreign = good;
    // Byte 139 is the header's last zero. Changing it alone is enough for the file to be refused.
    foreign[139] = 1; // the header's zero bytes count too
    WriteFileBytes(Path(), foreign);
    EXPECT_FALSE(list.Load(Path()));
    EXPECT_TRUE(list.Sites().empty());

    // Cutting 3 bytes breaks only the second profile's tail, so the first one, h1, still loads.
    WriteFileBytes(Path(), good.substr(0, good.size() - 3)); // second record cut short
    EXPECT_TRUE(list.Load(Path()));
    ASSERT_EQ(list.Sites().size(), 1u);
    EXPECT_EQ(list.Sites()[0].Host, "h1");

    WriteFileBytes(Path(), good.substr(0, 140)); // header only: no profiles
    EXPECT_TRUE(list.Load(Path()));
    EXPECT_TRUE(list.Sites().empty());
}

// SortedRows lists the profiles by name, while each row's Index points into Sites() in the order
// they were added. In a1=host-a, the profile a sits at index 1. ContainsName finds a regardless of
// letter case.
TEST_F(FtpSiteListTest, RowsAreSortedByNameAndFollowRemovals) {
    FtpSiteList list;
    list.Add(Site("b", "host-b"));
    list.Add(Site("a", "host-a"));
    list.Add(Site("c", "host-c"));
    auto rowText = [&list] {
        std::string text;
        for (const FtpSiteRow& row : list.SortedRows())
            text += row.Name + std::to_string(row.Index) + "=" + list.Sites()[row.Index].Host + " ";
        return text;
    };
    EXPECT_EQ(rowText(), "a1=host-a b0=host-b c2=host-c ");
    EXPECT_TRUE(list.ContainsName("A"));
    EXPECT_FALSE(list.ContainsName("d"));

    // FindByName gives an index, which is dereferenced here, and Remove takes that index.
    ASSERT_TRUE(list.Remove(*list.FindByName("a")));
    ASSERT_TRUE(list.Save(Path()));
    FtpSiteList loaded;
    loaded.Load(Path());
    // After the save and reload the indexes close up: b moves to 0 and c to 1.
    list = loaded;
    EXPECT_EQ(rowText(), "b0=host-b c1=host-c ");

    EXPECT_TRUE(list.Overwrite(1, Site("Apple", "host-apple")));
    EXPECT_EQ(rowText(), "Apple1=host-apple b0=host-b ");
    // With two profiles, index 2 is out of range, so Overwrite and Remove both return false and
    // change nothing.
    EXPECT_FALSE(list.Overwrite(2, Site("x", "y")));
    EXPECT_FALSE(list.Remove(2));
}

// Each block ScramblePassword makes, from empty up to a cut 90 bytes, is accepted. Blocks of the
// wrong length, with a flipped bit after the text's end, or with a last word that no longer ends
// in zero are refused.
TEST_F(FtpSiteListTest, OnlyBlocksAsKestorWritesThemHoldPasswords) {
    for (const std::string& password : {std::string(), std::string("pw"), std::string(63, 'x'),
                                        std::string(90, 'z'), std::string("caf\xC3\xA9")})
        EXPECT_TRUE(CFtpSite::IsPasswordBlock(CFtpSite::ScramblePassword(password))) << password;

    std::string textAfterTheEnd = CFtpSite::ScramblePassword("pw");
    textAfterTheEnd[40] = static_cast<char>(textAfterTheEnd[40] ^ 0x01);
    std::string noEnd(64, '\0');
    // A 63-byte password is the longest that fits, so its text fills the words right up to the
    // final one.
    for (size_t i = 0; i < noEnd.size(); ++i)
        noEnd[i] = static_cast<char>(CFtpSite::ScramblePassword(std::string(63, 'a'))[i]);
    noEnd[63] = static_cast<char>(noEnd[63] ^ 0x5D); // the last word no longer ends in zero
    EXPECT_FALSE(CFtpSite::IsPasswordBlock(std::string(64, '\0')));
    EXPECT_FALSE(CFtpSite::IsPasswordBlock(std::string(64, '\xFF')));
    EXPECT_FALSE(CFtpSite::IsPasswordBlock(textAfterTheEnd));
    EXPECT_FALSE(CFtpSite::IsPasswordBlock(noEnd));
    EXPECT_FALSE(CFtpSite::IsPasswordBlock(std::string(63, '\0')));
}

// Each damaged file is copied aside once with its bytes unchanged, and DamageNotice names the
// copy. sites.dat is rewritten holding only the readable profiles, or removed when none could be
// read. A second load then finds nothing damaged and reports no notice.
TEST_F(FtpSiteListTest, DamagedFileIsSetAsideOnceAndItsReadablePartKept) {
    FtpSiteList list;
    list.Add(Site("one", "h1"));
    list.Add(Site("two", "h2"));
    ASSERT_TRUE(list.Save(Path()));
    const std::string good = ReadFileBytes(Path());
    FtpSiteList first;
    first.Add(Site("one", "h1"));
    ASSERT_TRUE(first.Save((folder_ / "first.dat").string()));
    const std::string firstOnly = ReadFileBytes(folder_ / "first.dat");
    fs::remove(folder_ / "first.dat");

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> names;
    };
    // 2 << 20 is 2 MiB of zeros after a sound header, and the case expects no profile from it.
    // firstOnly is the exact file a save of the profile one alone produces, which is what the
    // rewritten sites.dat must equal.
    const Case cases[] = {
        {"last profile cut", good.substr(0, good.size() - 1), {"one"}},
        {"header then megabytes of zeros", good.substr(0, 140) + std::string(2 << 20, '\0'), {}},
        {"a profile then zeros", firstOnly + std::string(1000, '\0'), {"one"}},
        {"foreign header", std::string(140, '\0') + good.substr(140), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole folder goes, so the set-aside copy of the previous case cannot be counted as
        // this case's one.
        fs::remove_all(folder_);
        WriteFileBytes(Path(), c.bytes);

        FtpSiteList loaded;
        loaded.Load(Path());
        EXPECT_EQ(Names(loaded), c.names);
        std::vector<fs::path> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFileBytes(aside[0]), c.bytes);
        EXPECT_NE(loaded.DamageNotice().find(aside[0].string()), std::string::npos);
        EXPECT_EQ(fs::exists(Path()), !c.names.empty());
        if (!c.names.empty()) {
            EXPECT_EQ(ReadFileBytes(Path()), firstOnly);
        }

        FtpSiteList again;
        again.Load(Path());
        EXPECT_EQ(Names(again), c.names);
        EXPECT_EQ(again.DamageNotice(), "");
    }
}

// mine edits, removes and adds after other has saved theirs. Save must keep theirs and apply
// mine's changes, and afterwards mine's own indexes follow the merged order, so new sits at 3.
TEST_F(FtpSiteListTest, SavingKeepsWhatAnotherProgramSavedMeanwhile) {
    FtpSiteList start;
    start.Add(Site("keep", "h-keep"));
    start.Add(Site("edit", "h-edit"));
    start.Add(Site("drop", "h-drop"));
    ASSERT_TRUE(start.Save(Path()));

    FtpSiteList mine; // a Site Manager left open
    mine.Load(Path());
    FtpSiteList other; // another program's Site Manager
    other.Load(Path());
    other.Add(Site("theirs", "h-theirs"));
    ASSERT_TRUE(other.Save(Path()));

    mine.Add(Site("new", "h-new"));
    ASSERT_TRUE(mine.Overwrite(1, Site("edited", "h-edited")));
    ASSERT_TRUE(mine.Remove(2));
    ASSERT_TRUE(mine.Save(Path()));
    const std::vector<std::string> expected = {"keep", "edited", "theirs", "new"};
    EXPECT_EQ(Names(mine), expected);
    EXPECT_EQ(mine.IndexOf(Site("new", "h-new")), std::optional<size_t>(3));

    FtpSiteList reloaded;
    reloaded.Load(Path());
    EXPECT_EQ(Names(reloaded), expected);
}

// Three processes each load, add one profile and save, ten times over, at the same moment. All 30
// profiles must end up in the file, so no save may overwrite a profile another process added in
// between.
TEST_F(FtpSiteListTest, ProcessesSavingAtOnceLoseNoProfile) {
    const int processes = 3;
    const int profilesEach = 10;
    ASSERT_TRUE(StartTogether(processes, [this](int process) {
        for (int i = 0; i < profilesEach; ++i) {
            FtpSiteList list;
            list.Load(Path());
            list.Add(Site(std::to_string(process) + "-" + std::to_string(i), "h"));
            if (!list.Save(Path())) return false;
        }
        return true;
    }));
    FtpSiteList loaded;
    loaded.Load(Path());
    EXPECT_EQ(loaded.Sites().size(), static_cast<size_t>(processes * profilesEach));
}
