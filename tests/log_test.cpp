// The log file and the shared format buffer, on a Linux file system.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/sim_fixture.h"

namespace {

// Allocations of the global array operators, recorded only while a test asks.
bool recordArrays = false;
// Sizes in the order they were asked for. The vector's own growth goes through the single-object
// operator new, so recording never calls back into the array form below.
std::vector<size_t> arraysAllocated;
// Addresses in the order they were released. The memory behind them is already freed, so they may
// only be compared, never read.
std::vector<void*> arraysReleased;

}  // namespace

// Replaces the array form for the whole test program, which is why recording is off by default. A
// request for 0 bytes asks malloc for 1, so a null result can only mean failure, and that has to
// throw because this form may not return null.
void* operator new[](std::size_t size) {
    if (recordArrays) arraysAllocated.push_back(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Pairs with the malloc above. Null is left out of the record because deleting it releases nothing
// and would show up as a block too many.
void operator delete[](void* p) noexcept {
    if (recordArrays && p != nullptr) arraysReleased.push_back(p);
    std::free(p);
}
// The compiler may pick the sized form for a delete[]. Forwarding it means a release is recorded
// once, whichever form is called.
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }

namespace {

class Log : public SimTest {};

TEST_F(Log, AnEarlierRunsLogIsEmptiedAtStartUpEvenWithNothingWrittenAfter) {
    // The unnamed stream is destroyed at the end of this statement, so the old text is flushed and
    // the file closed before OpenLog touches it.
    std::ofstream(scratch / "Skyhatch.log") << "control toggle bombing 47\nstart camera\n";
    OpenLog();
    EXPECT_TRUE(logStream.good());
    EXPECT_EQ(ReadLog(), "");
}

TEST_F(Log, EachLineIsOnDiskWithItsLineFeedWhenLogLineReturns) {
    OpenLog();
    std::string expected;
    for (const char* line : {"start camera", "", "a line with  two spaces and a \t tab", "open bay doors"}) {
        // The test neither flushes nor closes the stream between lines, so the text read back next
        // can only be there because LogLine itself pushed it out. The empty string must still add
        // a bare line feed.
        LogLine(line);
        expected += std::string(line) + "\n";
        EXPECT_EQ(ReadLog(), expected) << "after \"" << line << "\"";
    }
    EXPECT_EQ(ReadLog().find('\r'), std::string::npos) << "Linux lines end with a bare line feed";
}

TEST_F(Log, FormattedLinesAreWholeUpTo255CharactersAndEmptyPastThem) {
    OpenLog();
    struct Row {
        const char* shows;
        std::string format;
        int32_t value;
        // The block is 256 bytes with its NUL. 252 x's and the three digits of 123 make 255
        // characters and fit exactly; the four digits of 1234 make 256, which would need 257
        // bytes, so the text becomes empty instead of being cut short.
        std::string line;
    } rows[] = {
        {"a negative value keeps its minus sign", "control toggle bombing %i", -1,
         "control toggle bombing -1"},
        {"the most negative value", "control change camera %i", INT32_MIN,
         "control change camera -2147483648"},
        {"255 characters are written whole", std::string(252, 'x') + "%i", 123,
         std::string(252, 'x') + "123"},
        {"256 characters give an empty line", std::string(252, 'x') + "%i", 1234, ""},
        {"far over the capacity: still an empty line", std::string(300, 'x') + "%i", 1, ""},
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        LogFormatted(row.format.c_str(), row.value);
        EXPECT_EQ(std::string(plugin.formatBuffer), row.line) << row.shows;
        expected.push_back(row.line);
    }
    // The two texts that did not fit still count as lines: five rows give five lines, the last two
    // empty.
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(Log, EveryFormattingReplacesTheOneBlock) {
    recordArrays = true;
    const char* first = FormatToBuffer("control %d is %s", 47, "INPUT_DETONATE");
    // Copied at once, because the next formatting releases the block that the pointer refers to.
    std::string firstText = first;
    const char* second = FormatToBuffer("%s bombs equiped", "Regular");
    // Switched off before the first check, so that array allocations made by the test framework
    // cannot enter the lists.
    recordArrays = false;

    EXPECT_EQ(firstText, "control 47 is INPUT_DETONATE");
    EXPECT_EQ(second, plugin.formatBuffer);
    EXPECT_STREQ(plugin.formatBuffer, "Regular bombs equiped");
    EXPECT_EQ(arraysAllocated, (std::vector<size_t>{256, 256}));
    // The first formatting had nothing to release; the second released the first's block.
    EXPECT_EQ(arraysReleased, (std::vector<void*>{const_cast<char*>(first)}));
}

TEST_F(Log, ASecondStartUpAppendsToTheOpenLog) {
    WriteConfig("47 80 74 79");
    LoadAndStart();
    sim::StopScript();
    // Other numbers than the first time, so the lines of the two start-ups can be told apart in
    // one file.
    WriteConfig("1 2 3 4");
    sim::StartScript();
    EnterBomber();
    // Control 1 is the bombing toggle only under the second configuration, so the doors open only
    // if that one took effect.
    Press(1);

    EXPECT_TRUE(logStream.good());
    std::vector<std::string> lines = LogLines();
    std::vector<std::string> expected = {
        "control toggle bombing 47", "control change camera 80", "control change bomb model 74",
        "control return to game camera 79", "control toggle bombing 1", "control change camera 2",
        "control change bomb model 3", "control return to game camera 4"};
    // Also guards the range of eight lines taken from the front just below.
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected);
    EXPECT_EQ(lines.back(), "open bay doors") << "lines after the second start-up reach the file";
}

// A write that fails for a while, as on a disk that fills and is freed again:
// a file-size limit at the log's present length, with SIGXFSZ ignored so the
// write fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Ignored before the limit is tightened, so that no write can raise the signal while it
        // still ends the process.
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit tight = previous_;
        // Only the soft limit is lowered. The hard limit stays as copied, and a process without
        // privileges may raise its soft limit back up to that.
        tight.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    bool Set() const { return set_; }
    // May be called by hand and again by the destructor: once the limit is lifted, set_ is false
    // and a second call does nothing.
    void Lift() {
        if (!set_) return;
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
        set_ = false;
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool set_ = false;
};

TEST_F(Log, AFailedWriteIsForgottenWhenTheHostStartsTheScriptAgain) {
    WriteConfig("47 80 74 79");
    LoadAndStart();
    const std::vector<std::string> firstStart = LogLines();
    ASSERT_EQ(firstStart.size(), 4u);
    {
        // With the limit at the file's exact length, the first byte appended is already too much.
        // The limit ends with this block, before the script is started again.
        FileSizeLimit full(std::filesystem::file_size(scratch / "Skyhatch.log"));
        ASSERT_TRUE(full.Set());
        LogLine("drop bombs on target");
        EXPECT_TRUE(logStream.bad()) << "the write past the limit must fail";
        LogLine("close bay doors");  // dropped: the stream is bad
    }
    EXPECT_EQ(LogLines(), firstStart) << "nothing reached the file while it was full";

    // The disk has room again and the game reloads its scripts.
    sim::StopScript();
    WriteConfig("1 2 3 4");
    sim::StartScript();

    EXPECT_TRUE(logStream.good());
    std::vector<std::string> expected = firstStart;
    std::vector<std::string> lines = LogLines();
    // The line whose write failed may still sit in the stream's buffer and
    // come out first; the one dropped while the stream was bad never does.
    if (lines.size() > 4 && lines[4] == "drop bombs on target") expected.push_back(lines[4]);
    // Inserted after the possible leftover line, since anything still buffered reaches the file
    // ahead of what the second start-up writes.
    expected.insert(expected.end(), {"control toggle bombing 1", "control change camera 2",
                                     "control change bomb model 3", "control return to game camera 4"});
    EXPECT_EQ(lines, expected);
}

TEST_F(Log, ADirectoryInTheLogsPlaceDropsEveryLineAndThePlugInRunsOn) {
    std::filesystem::create_directory(scratch / "Skyhatch.log");
    WriteConfig(kDefaultControls);
    EXPECT_NO_THROW({
        LoadAndStart();
        EnterBomber();
        Press(kToggleBombing);
        LogLine("one more");
        LogFormatted("control %i", 5);
    });
    // A directory cannot be opened for writing, so the open itself fails, and a stream in that
    // state ignores whatever is sent to it.
    EXPECT_FALSE(logStream.good());
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "Skyhatch.log"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "Skyhatch.log"));
    EXPECT_EQ(plugin.controlToggleBombing, kToggleBombing) << "the configuration is read all the same";
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen) << "bombing mode works without a log";
}

// Root writes through file modes, so the file is made immutable instead.
TEST_F(Log, AFileThatCannotBeWrittenIsLeftAsItWas) {
    const std::filesystem::path log = scratch / "Skyhatch.log";
    std::ofstream(log) << "from an earlier run\n";
    // Read-only is enough for changing the flags, and the descriptor is kept because an immutable
    // file can no longer be opened for writing.
    int fd = ::open(log.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (locked) {
        // Added to the flags just read, since setting them replaces the whole set and would
        // otherwise drop the others.
        flags |= FS_IMMUTABLE_FL;
        locked = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // Nothing has been changed at this point, so closing the descriptor is all there is to undo;
    // the guard that does both exists only further down.
    if (!locked) {
        ::close(fd);
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    }
    // Clears the flag however the test body ends. An immutable file cannot be deleted, so the
    // scratch folder could not be removed while the flag was set.
    struct Unlock {
        int fd;
        int flags;
        ~Unlock() {
            int cleared = flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &cleared);
            ::close(fd);
        }
    } unlock{fd, flags};

    WriteConfig(kDefaultControls);
    EXPECT_NO_THROW({
        LoadAndStart();
        EnterBomber();
        Press(kToggleBombing);
    });
    EXPECT_FALSE(logStream.good());
    // The text must be whole: neither emptied by the start-up nor added to by the lines logged
    // after it.
    EXPECT_EQ(ReadLog(), "from an earlier run\n");
    EXPECT_TRUE(sim::world.vehicles[kBomber].doorsOpen);
}

TEST_F(Log, AFullDiskTurnsTheStreamBadAtTheFirstFlushAndThePlugInRunsOn) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // The device behind the link can be opened like a file, but every write to it fails for lack
    // of space, so the error appears only when buffered text is flushed.
    std::filesystem::create_symlink("/dev/full", scratch / "Skyhatch.log");
    OpenLog();
    ASSERT_TRUE(logStream.good()) << "the open itself succeeds";
    EXPECT_NO_THROW(LogLine("start camera"));
    EXPECT_TRUE(logStream.bad());
    ResetPlugin();

    WriteConfig(kDefaultControls);
    EXPECT_NO_THROW({
        LoadAndStart();
        EnterBomber();
        Press(kToggleBombing);
        Press(kToggleBombing);
    });
    EXPECT_TRUE(logStream.bad());
    EXPECT_EQ(plugin.controlToggleBombing, kToggleBombing);
    // The first press opens the doors and the second closes them, so exactly one close call shows
    // that both presses were acted on.
    EXPECT_EQ(CallsNamed("CLOSE_BOMB_BAY_DOORS").size(), 1u) << "bombing mode opened and closed";
}

}  // namespace
