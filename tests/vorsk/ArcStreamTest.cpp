/*
 * Checks how named data is opened. IArcStream opens a stream file and skips its header unless
 * option_no_header is set. Depending on its mask argument, it either sets bad and fail or throws
 * io::Failure naming the path. ArcFormatsManager opens any existing plain file while nothing is
 * registered. Once entries exist, it opens only registered names, matched without regard to case,
 * separator or "..". Those names resolve to plain files or to members served by a registered
 * ArcFormat. The last test reopens one stream on a second file and reads an object of another
 * class.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "StreamTestTypes.h"
#include "support/TempDir.h"
#include "vorsk/ArcFormatsManager.h"
#include "vorsk/ArcStream.h"
#include "vorsk/FStream.h"
#include "vorsk/Profiler.h"

using namespace vorsk;

namespace {

// A stream file holding the header (written on opening) and one int32.
void write_stream_file(const std::string& path, std::int32_t value) {
  io::OFStream out(path);
  out.write_int32(value);
  out.close();
}

// Streaming a streambuf pointer into an ostream copies everything the buffer has left, so this
// yields the whole member or file.
std::string read_all(std::streambuf* buffer) {
  std::ostringstream s;
  s << buffer;
  return s.str();
}

// An archive whose members are texts in memory.
class MemoryArchive : public ArcFormat {
public:
  // Records the key and both numbers as "key:first:second", so a test can see what the manager
  // passed. The returned text depends only on first.
  std::unique_ptr<std::streambuf> open(const InternedName& key, int first, int second) override {
    opened = key.str() + ":" + std::to_string(first) + ":" + std::to_string(second);
    return std::make_unique<std::stringbuf>("member " + std::to_string(first));
  }
  std::string opened;
};

bool has_root_child(const char* text) {
  // Profiler child names are C strings, so they are compared by content with strcmp, not by
  // pointer.
  for (const auto& [name, child] : profile_root().children)
    if (std::strcmp(name, text) == 0) return true;
  return false;
}

} // namespace

TEST(IArcStream, OpensAPlainFileAfterItsHeader) {
  testsupport::TempDir dir;
  const std::string path = dir.file("player.dat");
  write_stream_file(path, 1234);

  io::IArcStream in(path.c_str());
  EXPECT_TRUE(in.good());
  // header_length() reports how many header bytes opening skipped before the int32 that follows.
  EXPECT_EQ(in.header_length(), 21);
  std::int32_t value = 0;
  io::read_int32(in, value);
  EXPECT_EQ(value, 1234);
  EXPECT_EQ(in.name(), path);

  // Without a header the first bytes are content.
  io::IArcStream raw;
  // The option must be set before open so that the header's bytes are read as content; they start
  // with the 17 characters checked below.
  raw.options(io::Stream::option_no_header);
  raw.open(path.c_str());
  char magic[17];
  raw.read(magic, sizeof magic);
  EXPECT_EQ(std::string(magic, 17), "vorsk::io::Stream");
}

TEST(IArcStream, AMissingFileFailsOrThrowsAsTheMaskSays) {
  testsupport::TempDir dir;
  const std::string path = dir.file("missing.dat");

  io::IArcStream quiet;
  // With a mask of 0 a failed open sets bad and fail instead of throwing. The constructor below
  // opens with its default mask and throws.
  EXPECT_NO_THROW(quiet.open(path.c_str(), 0));
  EXPECT_TRUE(quiet.bad());
  EXPECT_TRUE(quiet.fail());

  try {
    io::IArcStream loud(path.c_str());
    FAIL() << "did not throw";
  } catch (const io::Failure& e) {
    const std::string text = e.what();
    const std::string tail = " ('" + path + "')";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  }

  // Opened again on an existing file, the same stream recovers.
  write_stream_file(dir.file("there.dat"), 5);
  // Reopening clears the failure state left by the missing file.
  quiet.open(dir.file("there.dat").c_str(), 0);
  EXPECT_TRUE(quiet.good());
}

TEST(ArcFormatsManager, WithNothingRegisteredEveryNameIsAPlainFile) {
  testsupport::TempDir dir;
  dir.write("a.bin", "plain bytes");
  ArcFormatsManager manager;
  auto buffer = manager.open(dir.file("a.bin").c_str());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(read_all(buffer.get()), "plain bytes");
  // A name with no file behind it, or a null name, yields nullptr rather than throwing.
  EXPECT_EQ(manager.open(dir.file("b.bin").c_str()), nullptr);
  EXPECT_EQ(manager.open(nullptr), nullptr);
}

TEST(ArcFormatsManager, OnceAnythingIsRegisteredOnlyRegisteredNamesOpen) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.path());
  dir.write("data/member.bin", "from the plain file");
  dir.write("other.bin", "not registered");
  // The profile is reset so that the scope check below sees only the scopes this test's opens
  // entered.
  reset_profile();

  ArcFormatsManager manager;
  auto archive = std::make_unique<MemoryArchive>();
  MemoryArchive* pack = archive.get();
  manager.add_format("pack", std::move(archive));
  // A plain_file entry with an empty key and zero numbers. Its registered spelling differs in case
  // and separator from the file on disk.
  manager.add_entry("Data\\Member.BIN", {ArcFormatsManager::plain_file, InternedName(), 0, 0});
  manager.add_entry("music/Theme.ogg", {ArcFormatsManager::archive_member, "pack", 3, 9});
  manager.add_entry("lost/x", {ArcFormatsManager::archive_member, "nowhere", 0, 0});

  // Case and kind of separator do not matter; ".." is resolved.
  const char* spellings[] = {"data/member.bin", "DATA\\MEMBER.BIN", "data/sub/../Member.bin"};
  for (const char* name : spellings) {
    auto buffer = manager.open(name);
    ASSERT_NE(buffer, nullptr) << name;
    EXPECT_EQ(read_all(buffer.get()), "from the plain file") << name;
  }

  auto member = manager.open("MUSIC/theme.ogg");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(read_all(member.get()), "member 3");
  // The member's numbers 3 and 9 reach the format's open unchanged, under the key "pack".
  EXPECT_EQ(pack->opened, "pack:3:9");

  EXPECT_EQ(manager.open("other.bin"), nullptr); // a plain file, but not registered
  // An entry whose format key was never added fails to open instead of falling back to a plain
  // file.
  EXPECT_EQ(manager.open("lost/x"), nullptr);    // no format of that key

  for (const char* scope : {"ArcFormatsManager::open", "ArcFormatsManager::Impl_::find",
                            "ArcFormatsManager::Impl_::open"})
    EXPECT_TRUE(has_root_child(scope)) << scope;
  reset_profile();
}

// A reopened stream reads the next file's objects with the next file's keys
// and type names, even when the files hold different classes.
TEST(IArcStream, ReopeningForgetsThePreviousFilesObjects) {
  // Registers the factories that read_object needs to build Leaf and Node from their stored type
  // names.
  streamtest::register_test_factories();
  testsupport::TempDir dir;
  {
    io::OFStream out(dir.file("leaf"));
    streamtest::Leaf leaf(11);
    out.write_object(&leaf);
    out.close();
  }
  {
    io::OFStream out(dir.file("node"));
    streamtest::Node node;
    node.name = "second";
    out.write_object(&node);
    out.close();
  }
  io::IArcStream in(dir.file("leaf").c_str());
  std::unique_ptr<io::Object> first(in.read_object());
  ASSERT_NE(dynamic_cast<streamtest::Leaf*>(first.get()), nullptr);
  // Reopening must drop the object keys and type names learned from the first file; otherwise the
  // Node record would be read against Leaf's.
  in.open(dir.file("node").c_str());
  std::unique_ptr<io::Object> second(in.read_object());
  ASSERT_TRUE(in.good());
  auto* node = dynamic_cast<streamtest::Node*>(second.get());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "second");
}
