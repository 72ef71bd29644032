// Output files appear whole or not at all.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/atomic_write.h"
#include "tools/read_file.h"
#include "tools/tool_error.h"

namespace umbrix_tool {
namespace {

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/umbrix-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : Entries()) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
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

TEST_F(AtomicWrite, ReplacesTheTargetAndLeavesNothingElse) {
  const std::string path = dir_ + "/out.png";
  EXPECT_NO_THROW(CheckWritable(path));
  WriteFileAtomically(path, {1, 2, 3});
  WriteFileAtomically(path, {4, 5});
  EXPECT_EQ(ReadWholeFile(path), (std::vector<unsigned char>{4, 5}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.png"});
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "created private like a temporary file";
}

TEST_F(AtomicWrite, FailuresNameThePathAndLeaveNoFile) {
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
  EXPECT_TRUE(Entries().empty());
}

// None of these may block or read forever.
TEST_F(AtomicWrite, ReadingAnythingButARegularFileFails) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir_ + "/nothing", dir_, dir_ + "/fifo", std::string("/dev/zero")}) {
    EXPECT_THROW(ReadWholeFile(path), ToolError) << path;
  }
}

}  // namespace
}  // namespace umbrix_tool
