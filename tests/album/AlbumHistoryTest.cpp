/*
 * Tests the album history: the PathHash arithmetic, byte-exact saving and loading against bytes
 * built by hand, case-insensitive replacement of albums by folder, the plausibility check on
 * records, and recovery from damaged, foreign or non-regular files. Damaged files are expected to
 * be set aside once beside the history while the readable part stays in place. The last tests have
 * two AlbumHistory objects, or several workers, save the same path in turn, and check that each
 * save merges with what is on disk rather than overwriting it.
 */
#include "album/AlbumHistory.h"

#include "platform/AtomicFile.h"

#include "tests/support/FileBytes.h"
#include "tests/support/StartTogether.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// "whistory.dat" bytes built by hand from the layout.
class HistoryBytes {
public:
    // Writes a 140-byte header: the 16 bytes below, four more, then 120 zero bytes; the damage
    // tests rely on that total when they cut at 140 or flip bytes inside it.
    HistoryBytes& Header() {
        const unsigned char id[16] = {0x6D, 0xDD, 0x17, 0x61, 0x6F, 0x67, 0x75, 0x44,
                                      0x85, 0x01, 0x8C, 0x8B, 0xF8, 0x5B, 0x6E, 0x11};
        bytes_.append(reinterpret_cast<const char*>(id), 16);
        bytes_ += std::string("\x00\x00\x10\x00", 4) + std::string(120, '\0');
        return *this;
    }
    // Appends one record in file order: title, 8-byte time, folder, the start page "index.htm",
    // 4-byte count, 8-byte hash. MakeRecord takes its arguments in another order: title, folder,
    // count, time.
    HistoryBytes& Record(const std::string& title, int64_t time, const std::string& folder,
                         int32_t count, uint64_t hash) {
        Str(title).Number(static_cast<uint64_t>(time), 8).Str(folder).Str("index.htm");
        return Number(static_cast<uint32_t>(count), 4).Number(hash, 8);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    // One length byte, then the text's bytes with no terminator.
    HistoryBytes& Str(const std::string& s) { // texts below 255 bytes
        bytes_ += static_cast<char>(s.size());
        bytes_ += s;
        return *this;
    }
    // Little-endian, lowest byte first: Number(0x0102, 4) appends 02 01 00 00.
    HistoryBytes& Number(uint64_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    std::string bytes_;
};

class AlbumHistoryTest : public ::testing::Test {
protected:
    // Removing the fresh folder leaves the config folder absent, so the first save has to create
    // it.
    void SetUp() override {
        dir_ = FreshTestFolder("history");
        fs::remove_all(dir_);
        path_ = (dir_ / "config" / "whistory.dat").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string ReadFile() const {
        std::string bytes;
        ReadWholeFile(path_, bytes);
        return bytes;
    }
    // The files set aside beside the history, by name.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        // rfind from position 0 can only match at the start, so this keeps names that begin with
        // the prefix.
        for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path()))
            if (entry.path().filename().string().rfind("whistory.dat.damaged-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    std::vector<std::string> Folders(const AlbumHistory& history) const {
        std::vector<std::string> folders;
        for (const CAlbumRecord& r : history.Records())
            folders.push_back(r.OutputFolder);
        return folders;
    }

    fs::path dir_;
    std::string path_;
};

// Two records as the program should write them; the second tests edge values: an empty title, no
// photos and a time before 1970.
HistoryBytes TwoAlbums() {
    HistoryBytes bytes;
    bytes.Header();
    bytes.Record("Trip", 1700000000, "/srv/trip/", 12, PathHash("/srv/trip/", "index.htm"));
    bytes.Record("", -5, "/home/me/My_Album/", 0, PathHash("/home/me/My_Album/", "index.htm"));
    return bytes;
}

} // namespace

TEST(PathHashTest, DoublesAndAddsLowerCasedUnsignedBytes) {
    EXPECT_EQ(PathHash("", ""), 0u);
    // Each byte doubles the sum so far and adds itself: (97 * 2 + 98) * 2 + 47 = 631.
    EXPECT_EQ(PathHash("ab/", ""), (97u * 2 + 98) * 2 + 47);
    // Folder and page are hashed as one run of bytes.
    EXPECT_EQ(PathHash("a", "b"), PathHash("ab", ""));
    // Upper-case ASCII letters count as their lower-case forms.
    EXPECT_EQ(PathHash("/Out/Trip/", "INDEX.htm"), PathHash("/out/trip/", "index.htm"));
    // Bytes above 0x7F count as 0..255 and are not case-folded.
    EXPECT_EQ(PathHash("\xC3\xA9", ""), 0xC3u * 2 + 0xA9);
    EXPECT_NE(PathHash("\xC3\x84", ""), PathHash("\xC3\xA4", ""));
    // 64-bit wrapping: after 64 characters the first has shifted out.
    std::string tail(64, 'x');
    EXPECT_EQ(PathHash("a" + tail, ""), PathHash("b" + tail, ""));
}

TEST_F(AlbumHistoryTest, FileIsWrittenAndReadByteForByte) {
    AlbumHistory history(path_);
    // MakeRecord fills StartPage with "index.htm" and the matching PathHash, as the reload below
    // checks.
    history.AddOrReplace(AlbumHistory::MakeRecord("Trip", "/srv/trip/", 12, 1700000000));
    history.AddOrReplace(AlbumHistory::MakeRecord("", "/home/me/My_Album/", 0, -5));
    ASSERT_TRUE(history.SaveHistory()); // creates the folder
    EXPECT_FALSE(history.IsModified());
    // The written file must equal the hand-built layout byte for byte, header included.
    EXPECT_EQ(ReadFile(), TwoAlbums().Bytes());

    AlbumHistory loaded(path_);
    loaded.LoadHistory();
    ASSERT_EQ(loaded.Records().size(), 2u);
    const CAlbumRecord& first = loaded.Records()[0];
    EXPECT_EQ(first.Title, "Trip");
    EXPECT_EQ(first.GeneratedTime, 1700000000);
    EXPECT_EQ(first.OutputFolder, "/srv/trip/");
    EXPECT_EQ(first.StartPage, "index.htm");
    EXPECT_EQ(first.PictureCount, 12);
    EXPECT_EQ(first.PathHash, PathHash("/srv/trip/", "index.htm"));
    EXPECT_EQ(loaded.Records()[1].GeneratedTime, -5);
    // Loading marks nothing modified, so an untouched history is not rewritten.
    EXPECT_FALSE(loaded.IsModified());
}

TEST_F(AlbumHistoryTest, SameFolderInOtherCaseIsOneAlbumNowNewest) {
    AlbumHistory history(path_);
    history.AddOrReplace(AlbumHistory::MakeRecord("one", "/Out/A/", 1, 1));
    history.AddOrReplace(AlbumHistory::MakeRecord("two", "/out/b/", 2, 2));
    // Matches "/Out/A/" regardless of case: the old record is dropped and the new one, spelled as
    // now written, goes to the end.
    history.AddOrReplace(AlbumHistory::MakeRecord("three", "/out/a/", 3, 3));
    EXPECT_EQ(Folders(history), (std::vector<std::string>{"/out/b/", "/out/a/"}));
    EXPECT_EQ(history.Records().back().Title, "three");
    EXPECT_TRUE(history.IsModified());

    // Different folders whose hashes happen to agree stay two albums.
    ASSERT_EQ(PathHash("/out/Trip 12/", "index.htm"), PathHash("/out/Trip 04/", "index.htm"));
    history.AddOrReplace(AlbumHistory::MakeRecord("12", "/out/Trip 12/", 1, 4));
    // The match therefore compares the folders themselves, not only their hashes.
    history.AddOrReplace(AlbumHistory::MakeRecord("04", "/out/Trip 04/", 1, 5));
    EXPECT_EQ(Folders(history),
              (std::vector<std::string>{"/out/b/", "/out/a/", "/out/Trip 12/", "/out/Trip 04/"}));
}

TEST_F(AlbumHistoryTest, ThousandsOfEntriesLoadCompletely) {
    AlbumHistory history(path_);
    const int count = 5000;
    for (int i = 0; i < count; ++i)
        history.AddOrReplace(AlbumHistory::MakeRecord(
            "Album " + std::to_string(i), "/albums/" + std::to_string(i) + "/", i, 1000 + i));
    ASSERT_TRUE(history.SaveHistory());

    AlbumHistory loaded(path_);
    loaded.LoadHistory();
    // All 5000 come back in the order they were added.
    ASSERT_EQ(loaded.Records().size(), static_cast<size_t>(count));
    EXPECT_EQ(loaded.Records().front().Title, "Album 0");
    EXPECT_EQ(loaded.Records().back().OutputFolder, "/albums/4999/");
    EXPECT_EQ(loaded.Records().back().PictureCount, 4999);
}

TEST_F(AlbumHistoryTest, ForeignOrDamagedFilesKeepWhatCouldBeRead) {
    std::string good = TwoAlbums().Bytes();
    std::string firstRecordOnly =
        HistoryBytes()
            .Header()
            .Record("Trip", 1700000000, "/srv/trip/", 12, PathHash("/srv/trip/", "index.htm"))
            .Bytes();
    struct Case {
        const char* name;
        std::string bytes;
        size_t records;
    };
    // Each case gives the bytes to load and how many records should survive: a cut inside the
    // second record keeps the first, and a header alone or less keeps none.
    std::vector<Case> cases = {
        {"empty file", "", 0},
        {"header only", good.substr(0, 140), 0},
        {"short header", good.substr(0, 100), 0},
        {"second record cut", good.substr(0, good.size() - 3), 1},
        {"length past the end",
         firstRecordOnly + std::string("\xFF\xFF\xFF\x00\x00\x00\x10", 7) + "x", 1},
    };
    // Offsets 0, 16, 18, 19, 20 and 139 fall in the leading 16 bytes, the four after them and the
    // first and last padding byte; flipping bit 0x40 in any of them must make the whole file
    // unreadable.
    for (size_t at : {0u, 16u, 18u, 19u, 20u, 139u}) {
        std::string damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        cases.push_back({"damaged header byte", damaged, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomically(path_, c.bytes));
        AlbumHistory history(path_);
        // A record added before loading must not survive: the expected counts show that
        // LoadHistory replaces what is in memory.
        history.AddOrReplace(AlbumHistory::MakeRecord("stale", "/stale/", 1, 1));
        history.LoadHistory();
        ASSERT_EQ(history.Records().size(), c.records);
        if (c.records) {
            EXPECT_EQ(history.Records()[0].Title, "Trip");
        }
    }
}

TEST_F(AlbumHistoryTest, RemovedEntryStaysRemovedAfterSaveAndReload) {
    ASSERT_TRUE(WriteFileAtomically(path_, TwoAlbums().Bytes()));
    AlbumHistory history(path_);
    history.LoadHistory();
    // Index 2 is past the two records: the call is refused and nothing is marked modified.
    EXPECT_FALSE(history.RemoveAt(2));
    EXPECT_FALSE(history.IsModified());
    ASSERT_TRUE(history.RemoveAt(0));
    ASSERT_TRUE(history.SaveHistory());

    AlbumHistory reloaded(path_);
    reloaded.LoadHistory();
    EXPECT_EQ(Folders(reloaded), (std::vector<std::string>{"/home/me/My_Album/"}));
}

TEST_F(AlbumHistoryTest, UnmodifiedHistoryIsNotWritten) {
    AlbumHistory history(path_);
    history.LoadHistory(); // no file
    EXPECT_TRUE(history.Records().empty());
    // Saving with nothing changed succeeds without creating the file.
    EXPECT_TRUE(history.SaveHistory());
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(AlbumHistoryTest, RecordsKestorWritesArePlausibleAndGarbageIsNot) {
    struct Case {
        const char* name;
        CAlbumRecord record;
        bool plausible;
    };
    // One more than the right hash gives a hash that does not fit the folder.
    CAlbumRecord wrongHash = AlbumHistory::MakeRecord("Trip", "/srv/trip/", 12, 1700000000);
    wrongHash.PathHash += 1;
    CAlbumRecord noFolder = AlbumHistory::MakeRecord("Trip", "", 12, 1700000000);
    CAlbumRecord noPage = AlbumHistory::MakeRecord("Trip", "/srv/trip/", 12, 1700000000);
    noPage.StartPage.clear();
    CAlbumRecord otherFolding = AlbumHistory::MakeRecord("", "/srv/caf\xC3\xA9/", 1, 1);
    otherFolding.PathHash = 12345; // older programs folded such bytes their own way
    // A record is plausible with an empty title, zero photos, a negative time, a 70000-byte title
    // or an upper-case folder; it needs a folder, a start page and a non-negative count, and its
    // hash must fit the folder, though a folder with bytes above 0x7F also passes with the
    // unrelated hash 12345.
    const Case cases[] = {
        {"ordinary", AlbumHistory::MakeRecord("Trip", "/srv/trip/", 12, 1700000000), true},
        {"empty title, no photos, time before 1970",
         AlbumHistory::MakeRecord("", "/home/me/My_Album/", 0, -5), true},
        {"long title", AlbumHistory::MakeRecord(std::string(70000, 't'), "/a/", 1, 0), true},
        {"upper case folder", AlbumHistory::MakeRecord("T", "C:\\Out\\", 1, 0), true},
        {"non-ASCII folder", AlbumHistory::MakeRecord("T", "/srv/caf\xC3\xA9/", 1, 0), true},
        {"non-ASCII folder, other hash", otherFolding, true},
        {"all zero", CAlbumRecord(), false},
        {"no folder", noFolder, false},
        {"no start page", noPage, false},
        {"negative photo count", AlbumHistory::MakeRecord("T", "/a/", -1, 0), false},
        {"hash of another folder", wrongHash, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumHistory::IsPlausible(c.record), c.plausible) << c.name;
}

TEST_F(AlbumHistoryTest, DamagedFileIsSetAsideOnceAndItsReadablePartKept) {
    const std::string good = TwoAlbums().Bytes();
    // The first 140 bytes are the header alone.
    const std::string header = good.substr(0, 140);
    const std::string firstRecordOnly =
        HistoryBytes()
            .Header()
            .Record("Trip", 1700000000, "/srv/trip/", 12, PathHash("/srv/trip/", "index.htm"))
            .Bytes();
    struct Case {
        const char* name;
        std::string bytes;
        size_t records;
    };
    // Each case holds bytes damaged either from the start or after some good records, and how many
    // records the readable part holds.
    const Case cases[] = {
        {"last record cut", good.substr(0, good.size() - 1), 1},
        {"header then megabytes of zeros", header + std::string(3 << 20, '\0'), 0},
        {"a record then zeros", firstRecordOnly + std::string(4096, '\0'), 1},
        {"foreign header", std::string(140, 'x') + good.substr(140), 0},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the config folder, so exactly one aside file can exist
        // afterwards.
        fs::remove_all(fs::path(path_).parent_path());
        WriteFileBytes(path_, c.bytes);

        AlbumHistory history(path_);
        history.LoadHistory();
        ASSERT_EQ(history.Records().size(), c.records);
        if (c.records) {
            EXPECT_EQ(history.Records()[0].Title, "Trip");
        }
        // The notice names the history's path, and the load leaves the object unmodified even
        // though it changed the file on disk.
        EXPECT_NE(history.DamageNotice().find(path_), std::string::npos);
        EXPECT_FALSE(history.IsModified());

        // The damaged bytes are kept whole beside the file; in its place is
        // the part that could be read, which reads without a word.
        std::vector<fs::path> aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFileBytes(aside[0]), c.bytes);
        EXPECT_NE(history.DamageNotice().find(aside[0].string()), std::string::npos);
        // The file remains only if some record was readable; then it holds exactly that part,
        // rewritten in the program's own layout.
        EXPECT_EQ(fs::exists(path_), c.records > 0);
        if (c.records) {
            EXPECT_EQ(ReadFile(), firstRecordOnly);
        }

        // A second load finds the rewritten file sound: no notice and no second aside file.
        AlbumHistory again(path_);
        again.LoadHistory();
        EXPECT_EQ(again.Records().size(), c.records);
        EXPECT_EQ(again.DamageNotice(), "");
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

TEST_F(AlbumHistoryTest, NextRunAddsToWhatWasReadNotToAnEmptyHistory) {
    const std::string good = TwoAlbums().Bytes();
    // Dropping the final byte cuts the second record, so only Trip is readable.
    WriteFileBytes(path_, good.substr(0, good.size() - 1));
    AlbumHistory history(path_);
    history.LoadHistory();
    history.AddOrReplace(AlbumHistory::MakeRecord("New", "/srv/new/", 3, 1800000000));
    ASSERT_TRUE(history.SaveHistory());

    AlbumHistory reloaded(path_);
    reloaded.LoadHistory();
    // The save adds to the readable Trip record; the cut My_Album record does not come back.
    EXPECT_EQ(Folders(reloaded), (std::vector<std::string>{"/srv/trip/", "/srv/new/"}));
}

TEST_F(AlbumHistoryTest, SaveOverAFileDamagedMeanwhileSetsItAsideToo) {
    AlbumHistory history(path_);
    history.LoadHistory(); // no file yet
    const std::string good = TwoAlbums().Bytes();
    // The damaged file appears after this object's load, so only the save meets it.
    WriteFileBytes(path_, good.substr(0, good.size() - 1));
    history.AddOrReplace(AlbumHistory::MakeRecord("New", "/srv/new/", 3, 1800000000));
    ASSERT_TRUE(history.SaveHistory());
    EXPECT_NE(history.DamageNotice().find("damaged"), std::string::npos);
    EXPECT_EQ(AsideFiles().size(), 1u);
    // The save takes in the readable record on disk ahead of its own, and the object's records
    // show the merged list.
    EXPECT_EQ(Folders(history), (std::vector<std::string>{"/srv/trip/", "/srv/new/"}));
}

TEST_F(AlbumHistoryTest, SomethingThatIsNoFileIsNeitherWaitedForNorReplaced) {
    fs::create_directories(fs::path(path_).parent_path());
    // A FIFO at the history's path stands for anything that is not a regular file.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    AlbumHistory history(path_);
    history.LoadHistory(); // would wait forever for a writer if it opened the FIFO
    EXPECT_TRUE(history.Records().empty());
    history.AddOrReplace(AlbumHistory::MakeRecord("New", "/srv/new/", 3, 1));
    // Saving refuses to replace it: it returns false, the changes stay marked modified and the
    // FIFO is still there.
    EXPECT_FALSE(history.SaveHistory());
    EXPECT_TRUE(history.IsModified());
    EXPECT_TRUE(fs::is_fifo(path_));
}

TEST_F(AlbumHistoryTest, SessionSaveKeepsWhatOtherRunsWroteMeanwhile) {
    ASSERT_TRUE(WriteFileAtomically(path_, TwoAlbums().Bytes()));
    AlbumHistory session(path_); // a desktop session, saving at exit
    session.LoadHistory();

    AlbumHistory run(path_); // a command-line run meanwhile
    run.LoadHistory();
    run.AddOrReplace(AlbumHistory::MakeRecord("Run", "/srv/run/", 1, 10));
    run.AddOrReplace(AlbumHistory::MakeRecord("Trip again", "/srv/trip/", 13, 11));
    ASSERT_TRUE(run.SaveHistory());

    session.AddOrReplace(AlbumHistory::MakeRecord("Mine", "/srv/mine/", 2, 12));
    ASSERT_TRUE(session.RemoveAt(1)); // "/home/me/My_Album/"
    ASSERT_TRUE(session.RemoveAt(0)); // the old "/srv/trip/", replaced by the run: no effect
    // The save merges with the run's file: the run's additions stay, the session's removal of
    // My_Album applies, and its removal of the old Trip record leaves the newer one the run wrote.
    ASSERT_TRUE(session.SaveHistory());
    // The run's records come first, with its replaced Trip at the end of its list, then the
    // session's own addition.
    const std::vector<std::string> expected = {"/srv/run/", "/srv/trip/", "/srv/mine/"};
    EXPECT_EQ(Folders(session), expected);
    EXPECT_EQ(session.Records()[1].Title, "Trip again");

    AlbumHistory reloaded(path_);
    reloaded.LoadHistory();
    EXPECT_EQ(Folders(reloaded), expected);
}

TEST_F(AlbumHistoryTest, ProcessesWritingAtOnceLoseNoRecord) {
    const int processes = 4;
    const int albumsEach = 25;
    AlbumHistory session(path_); // loads before the others and saves after them
    session.LoadHistory();
    session.AddOrReplace(AlbumHistory::MakeRecord("Session", "/srv/session/", 1, 1));

    // Four workers each do 25 load, add and save rounds on the same path at once; any failed save
    // fails the test.
    ASSERT_TRUE(StartTogether(processes, [this](int process) {
        for (int i = 0; i < albumsEach; ++i) {
            AlbumHistory run(path_);
            run.LoadHistory();
            std::string folder = "/srv/" + std::to_string(process) + "-" + std::to_string(i) + "/";
            run.AddOrReplace(AlbumHistory::MakeRecord("Run", folder, i, i));
            if (!run.SaveHistory()) return false;
        }
        return true;
    }));
    ASSERT_TRUE(session.SaveHistory());

    AlbumHistory reloaded(path_);
    reloaded.LoadHistory();
    // 4 * 25 = 100 worker records plus the session's one: no save dropped another's record.
    EXPECT_EQ(reloaded.Records().size(), static_cast<size_t>(processes * albumsEach + 1));
    // The session saved last, so its record is the newest.
    EXPECT_EQ(reloaded.Records().back().OutputFolder, "/srv/session/");
    // No save left the file in a state another load would call damaged.
    EXPECT_EQ(reloaded.DamageNotice(), "");
}
