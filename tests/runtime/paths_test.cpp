// Paths and files without std::filesystem (the browser build has none): every path answer held
// against std::filesystem's own, and the file calls on a folder of their own.
#include "runtime/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "runtime/text_io.h"

namespace {

namespace fs = std::filesystem;

// Content folders as they are named on a command line, and the odd shapes paths take.
const char* const kPaths[] = {"",
                              "/",
                              ".",
                              "..",
                              "content/library",
                              "content/library/",
                              "./library",
                              "library",
                              "/library",
                              "a//b///c",
                              "a/./b/.",
                              "a/b/..",
                              "a/../..",
                              "../a/..",
                              "/..",
                              "/../a",
                              "a/b/../../..",
                              "x.json",
                              ".json",
                              "a/.hidden",
                              "a/b.c.d",
                              "a.b/c",
                              "a/..b",
                              "dir/",
                              "/a/b/c/",
                              "../",
                              "./",
                              "content/library/../library/x.svg"};

// Each sample is tried as a path of its own and as either side of a join, so one new shape in the
// table reaches all six checks.
TEST(Paths, AnswerAsStdFilesystemDoes) {
  for (const char* p : kPaths) {
    fs::path f(p);
    fs::path lib = f.lexically_normal();
    // Normalising keeps a trailing slash: "content/library/" has no file name, so its parent is
    // only "content/library". Taking that step first makes the folder above come out as "content",
    // the same as without the slash.
    if (!lib.has_filename()) lib = lib.parent_path();
    EXPECT_EQ(mg::normalPath(p), f.lexically_normal().string()) << p;
    EXPECT_EQ(mg::parentPath(p), f.parent_path().string()) << p;
    EXPECT_EQ(mg::pathExtension(p), f.extension().string()) << p;
    EXPECT_EQ(mg::folderAbove(p), lib.parent_path().string()) << p;
    EXPECT_EQ(mg::joinPath(p, "art/x.svg"), (f / "art/x.svg").string()) << p;
    // An absolute right side replaces the left one: "plan" joined with "/library" is "/library".
    // An empty right side leaves "plan/".
    EXPECT_EQ(mg::joinPath("plan", p), (fs::path("plan") / f).string()) << p;
  }
}

TEST(Paths, FilesAndFoldersAsTheSystemHasThem) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::string dir =
      (fs::temp_directory_path() / ("mg_paths_" + std::to_string(::getpid()))).string();
  // Process ids come round again, and a run that stopped at an ASSERT never reached its own
  // clean-up.
  fs::remove_all(dir);
  const std::string deep = dir + "/a/b/";
  ASSERT_EQ(mg::createFolders(deep), 0);
  EXPECT_EQ(mg::createFolders(deep), 0);  // there already
  EXPECT_TRUE(mg::isDirectory(dir + "/a/b"));
  const std::string file = dir + "/a/f.json";
  ASSERT_TRUE(mg::writeWholeFile(file, "{}"));
  EXPECT_TRUE(mg::isRegularFile(file));
  EXPECT_FALSE(mg::isRegularFile(dir + "/a"));
  // A file in the way gives ENOTDIR both as the last part of the path and in the middle of it,
  // unlike a folder that exists already, which counts as success.
  EXPECT_EQ(mg::createFolders(file), ENOTDIR);
  EXPECT_EQ(mg::createFolders(file + "/below"), ENOTDIR);

  auto names = mg::folderNames(dir + "/a");
  ASSERT_TRUE(names);
  // The system lists a folder in no fixed order, so the names are sorted before they are compared.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"b", "f.json"}));
  // A missing folder and a plain file both give an empty optional, which differs from an empty
  // list.
  EXPECT_FALSE(mg::folderNames(dir + "/missing"));
  EXPECT_FALSE(mg::folderNames(file));

  EXPECT_EQ(mg::renamePath(file, dir + "/g.json"), 0);
  EXPECT_FALSE(mg::pathExists(file));
  // The file has moved already, so the source of this second rename is gone.
  EXPECT_EQ(mg::renamePath(file, dir + "/h.json"), ENOENT);
  EXPECT_EQ(mg::removePath(dir + "/g.json"), 0);
  EXPECT_EQ(mg::removePath(dir + "/g.json"), 0);  // nothing to remove is no failure
  // The folder still holds "b", and removing does not reach into folders.
  EXPECT_EQ(mg::removePath(dir + "/a"), ENOTEMPTY);
  fs::remove_all(dir);
}

}  // namespace
