// Output files appear whole or not at all.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tools/atomic_write.h"
#include "tools/read_file.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

// Each test gets its own fresh directory from mkdtemp, and TearDown unlinks every entry Entries
// reports and then removes the directory. rmdir fails quietly if a subdirectory is still there,
// which is why the symbolic-link test removes its "real" folder itself.
class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six X's in place, so the pattern has to be a writable array rather than
    // a string literal.
    char pattern[] = "/tmp/umbrix-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : Entries()) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  // Names come back in readdir order, not sorted, so tests compare against an empty list or a
  // single name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      closedir(d);
    }
    return names;
  }
  std::string dir_;
};

// The second write is shorter than the first (two bytes after three), so a stale tail from the old
// file would show up in the read-back. Afterwards out.png must be the only entry in the folder.
TEST_F(AtomicWrite, ReplacesTheTargetAndLeavesNothingElse) {
  const std::string path = dir_ + "/out.png";
  EXPECT_NO_THROW(CheckWritable(path));
  WriteFileAtomically(path, {1, 2, 3});
  WriteFileAtomically(path, {4, 5});
  EXPECT_EQ(ReadWholeFile(path), (std::vector<unsigned char>{4, 5}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.png"});
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A set group-read bit shows the file got ordinary creation permissions, not the owner-only mode
  // a temporary file is made with.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "created private like a temporary file";
}

TEST_F(AtomicWrite, FailuresNameThePathAndLeaveNoFile) {
  // The three paths are a missing parent folder, a name ending in a slash, and the folder itself.
  // Each must be refused both by the check and by the write, with the path quoted in single quotes
  // in the message.
  const std::string cases[] = {dir_ + "/missing/out.png", dir_ + "/", dir_};
  for (const std::string& path : cases) {
    EXPECT_THROW(CheckWritable(path), ToolError) << path;
    try {
      WriteFileAtomically(path, {1});
      ADD_FAILURE() << "wrote " << path;
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
    }
  }
  // Even after every failed attempt, the folder must hold no leftover temporary file.
  EXPECT_TRUE(Entries().empty());
}

// A replaced file keeps its mode (and owner and group, where we may set
// them); a new one takes 0666 less the umask.
TEST_F(AtomicWrite, ReplacingKeepsModeAndOwner) {
  // For a new file the expected mode is 0666 with the umask bits cleared, for example 0666 & ~022
  // = 0644 and 0666 & ~077 = 0600. An existing file keeps its own mode whatever the umask.
  const struct {
    const char* what;
    mode_t mode;  // of the file before; 0: no file before
    mode_t umask;
    mode_t want;
  } cases[] = {
      {"private", 0600, 022, 0600},
      {"read-only for all", 0444, 022, 0444},
      {"group-writable", 0664, 077, 0664},
      {"set-group-id", 02750, 022, 02750},
      {"new, umask 022", 0, 022, 0644},
      {"new, umask 077", 0, 077, 0600},
      {"new, umask 002", 0, 002, 0664},
  };
  // umask returns the previous mask, which is put back once the table has run.
  const mode_t saved = umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/out.png";
    unlink(path.c_str());
    if (c.mode != 0) {
      WriteFileAtomically(path, {1});
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    // The umask is changed only around the replacing write. In "group-writable", 0664 must survive
    // a umask of 077 that would give a new file 0600.
    umask(c.umask);
    WriteFileAtomically(path, {2, 3});
    umask(022);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Masking with 07777 keeps the set-id and sticky bits as well as the permissions, so the
    // set-group-id case checks that 02750 keeps its special bit.
    EXPECT_EQ(st.st_mode & 07777, c.want) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(ReadWholeFile(path), (std::vector<unsigned char>{2, 3}));
  }
  umask(saved);

  // Another owner and group: only a privileged user may give them away.
  if (geteuid() == 0) {
    const std::string path = dir_ + "/owned.png";
    WriteFileAtomically(path, {1});
    // Root's chown takes any numeric ids, and these need not belong to real accounts.
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
    WriteFileAtomically(path, {2});
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
  }
}

// Writing through a link must replace the file the links finally resolve to, while every link
// stays a link.
TEST_F(AtomicWrite, ThroughSymbolicLinksWritesTheTarget) {
  ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0700), 0);
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, contents
    std::string write;   // the path given, below the folder
    std::string target;  // the file that must receive the bytes
  } cases[] = {
      {"relative link", {{"link.png", "real/pic.png"}}, "link.png", "real/pic.png"},
      {"absolute link", {{"link.png", dir_ + "/real/pic.png"}}, "link.png", "real/pic.png"},
      {"link to a link", {{"a.png", "b.png"}, {"b.png", "real/pic.png"}}, "a.png", "real/pic.png"},
      {"link inside the folder it points from", {{"real/l.png", "pic.png"}}, "real/l.png", "real/pic.png"},
      {"dangling link", {{"link.png", "real/new.png"}}, "link.png", "real/new.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir_ + "/" + c.target;
    // Each case starts with real/pic.png at mode 0640, so the check further down can tell the
    // target's mode was kept rather than a new file's mode.
    WriteFileAtomically(dir_ + "/real/pic.png", {1});
    ASSERT_EQ(chmod((dir_ + "/real/pic.png").c_str(), 0640), 0);
    for (const auto& link : c.links) ASSERT_EQ(symlink(link.second.c_str(), (dir_ + "/" + link.first).c_str()), 0);

    EXPECT_NO_THROW(CheckWritable(dir_ + "/" + c.write));
    WriteFileAtomically(dir_ + "/" + c.write, {7, 8});
    EXPECT_EQ(ReadWholeFile(target), (std::vector<unsigned char>{7, 8}));
    for (const auto& link : c.links) {
      struct stat st {};
      ASSERT_EQ(lstat((dir_ + "/" + link.first).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first << " is no longer a link";
    }
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The dangling-link case has no earlier target, so real/new.png gets a new file's mode and is
    // not checked against 0640.
    if (c.target == "real/pic.png") {
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }

    // Per-case cleanup removes the links and both possible targets. Entries then looks only at the
    // top of the folder, where "real" must be the only name left.
    for (const auto& link : c.links) unlink((dir_ + "/" + link.first).c_str());
    unlink((dir_ + "/real/new.png").c_str());
    unlink((dir_ + "/real/pic.png").c_str());
    EXPECT_TRUE(Entries() == std::vector<std::string>{"real"}) << "temporary file left";
  }
  // rmdir succeeds only if every case emptied real.
  rmdir((dir_ + "/real").c_str());

  // A loop of links cannot be written through.
  ASSERT_EQ(symlink("b.png", (dir_ + "/a.png").c_str()), 0);
  // a.png and b.png point at each other, so resolving either never reaches a file.
  ASSERT_EQ(symlink("a.png", (dir_ + "/b.png").c_str()), 0);
  EXPECT_THROW(CheckWritable(dir_ + "/a.png"), ToolError);
  EXPECT_THROW(WriteFileAtomically(dir_ + "/a.png", {1}), ToolError);
}

// Atomic replacement gives the name a new file: another hard link to the
// old one keeps the old contents.
TEST_F(AtomicWrite, HardLinksKeepTheOldContents) {
  const std::string path = dir_ + "/out.png";
  WriteFileAtomically(path, {1});
  // other.png names the same file as out.png, which lets the replacement be told apart from an
  // in-place rewrite.
  ASSERT_EQ(link(path.c_str(), (dir_ + "/other.png").c_str()), 0);
  WriteFileAtomically(path, {2});
  EXPECT_EQ(ReadWholeFile(path), (std::vector<unsigned char>{2}));
  EXPECT_EQ(ReadWholeFile(dir_ + "/other.png"), (std::vector<unsigned char>{1}));
}

// None of these may block or read forever.
TEST_F(AtomicWrite, ReadingAnythingButARegularFileFails) {
  // A FIFO with no writer would block an open for reading, and /dev/zero never ends. Both must be
  // refused, like the missing path and the folder.
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir_ + "/nothing", dir_, dir_ + "/fifo", std::string("/dev/zero")}) {
    EXPECT_THROW(ReadWholeFile(path), ToolError) << path;
  }
}

}  // namespace
}  // namespace umbrix_tool
