/*
 * Packs texts and unpacks them again in both the zstd and the zlib form, then hands UnpackText
 * damaged or foreign bytes that it must refuse with nullopt. The index tests go one level up: they
 * write a file with WriteOlderIndex, open it through SearchIndex, and check both the answers and
 * the version number in the file. Each SearchIndex there goes out of scope before UserVersion
 * looks at the file through a connection of its own.
 */
#include "mainwindow/search/packed_text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zstd.h>

#include "mainwindow/search/index_file_fixture.h"
#include "mainwindow/search/older_index.h"
#include "mainwindow/search/search_index.h"

namespace {

// Adds whole words until the text has at least the asked number of bytes, so it may run a little
// past it.
std::string Prose(size_t bytes) {
  const std::string words[] = {"the ", "quick ", "café ", "fox ", "jumps ", "over ", "lazy ", "dogs. "};
  std::string text;
  for (size_t i = 0; text.size() < bytes; i = (i * 7 + 3) % 8) text += words[i];
  return text;
}

// Includes the zero byte, so a round trip also shows that nothing treats the text as a C string.
// 40 times makes 10,240 bytes.
std::string EveryByte(size_t times) {
  std::string text;
  for (size_t n = 0; n < times; ++n)
    for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  return text;
}

// Keeps a failure's trace short: of a megabyte of text only the size and the first 40 bytes are
// shown.
std::string Printable(std::string_view bytes) {
  return bytes.size() > 40
             ? std::to_string(bytes.size()) + " bytes starting " + std::string(bytes.substr(0, 40))
             : std::string(bytes);
}

// Uses ZSTD_compress2 because it heeds parameters set on the context, while ZSTD_compressCCtx goes
// by its level argument alone. UnpackFrame gets ZSTD_CONTENTSIZE_UNKNOWN for such a frame and
// refuses it before it makes room for any text.
std::string FrameWithoutItsSize(std::string_view text) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
  std::string frame(ZSTD_compressBound(text.size()), '\0');
  frame.resize(ZSTD_compress2(context, frame.data(), frame.size(), text.data(), text.size()));
  ZSTD_freeCCtx(context);
  return frame;
}

class PackedTextTest : public testing::Test {
 protected:
  // One packer serves all the cases of a test, so its buffer is reused between them.
  search::TextPacker packer;
};

TEST_F(PackedTextTest, TextComesBackWholeFromEitherForm) {
  // Largest first: the packer's buffer, kept from page to page, must not leak into a shorter one.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a megabyte of one byte", std::string(1 << 20, 'a')},
      {"every byte value", EveryByte(40)},
      {"a page of prose", Prose(10 * 1024)},
      {"one character", "x"},
      {"nothing", ""},
  };
  for (const auto& [why, text] : cases) {
    SCOPED_TRACE(std::string(why) + ": " + Printable(text));
    // A copy, since the view that Pack returns lasts only until the next Pack.
    const std::string packed(packer.Pack(text));
    // The 64 bytes leave room for the frame's own header, which makes the packed form of an empty
    // or one-character text longer than the text.
    EXPECT_LT(packed.size(), text.size() + 64);
    // For the empty text this asks for an optional that holds an empty string; nullopt would fail.
    EXPECT_EQ(search::UnpackText(packed), text);
    EXPECT_EQ(search::UnpackText(testing_support::PackTextAsZlib(text)), text);
  }
}

TEST_F(PackedTextTest, WhatNeitherFormMadeIsRefused) {
  const std::string text = Prose(4096);
  const std::string frame(packer.Pack(text));
  const std::string zlib = testing_support::PackTextAsZlib(text);
  std::string longerFrame = frame;
  // The text's length follows the magic and one descriptor byte, lowest byte first.
  ASSERT_GE(longerFrame.size(), 8u);
  // Byte 5 is the length's lowest, so one more in byte 6 adds 256: the frame claims 4352 bytes
  // instead of 4096. That is well within kMaxFrameInflation, so the refusal has to come from
  // decompressing.
  longerFrame[6] = static_cast<char>(longerFrame[6] + 1);
  ASSERT_GT(ZSTD_getFrameContentSize(longerFrame.data(), longerFrame.size()), text.size());
  std::string longerZlib = zlib;
  // 4096 has a lowest byte of 0, so the form now claims 4097 bytes. The stream itself is whole,
  // and only the comparison of the made length with the claimed one refuses it.
  longerZlib[0] = static_cast<char>(longerZlib[0] + 1);
  std::string hugeZlib = zlib;
  // The highest length byte makes the claim 0x7F001000, which is beyond 1032 times the stream's
  // size, so it is refused before a string of that length is allocated.
  hugeZlib[3] = '\x7F';
  // The zlib form cut by 3 bytes loses part of the checksum that ends a zlib stream. The plain
  // text is read as a zlib form too: its first bytes "plai" make a length of about 1.77 billion,
  // while the 28 bytes left could inflate to 28,896 at most.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"empty", ""},
      {"shorter than a length", "\x01\x00\x00"},
      {"the frame's magic alone", "\x28\xB5\x2F\xFD"},
      {"a frame cut short", frame.substr(0, frame.size() - 1)},
      {"a frame that says it holds more", longerFrame},
      {"a frame that does not say its length", FrameWithoutItsSize(text)},
      {"a zlib form cut short", zlib.substr(0, zlib.size() - 3)},
      {"a zlib form that says it holds more", longerZlib},
      {"a zlib form that says it holds 2 GB", hugeZlib},
      {"plain text", "plain text that was never packed"},
  };
  for (const auto& [why, packed] : refused) {
    SCOPED_TRACE(std::string(why) + ": " + Printable(packed));
    EXPECT_EQ(search::UnpackText(packed), std::nullopt);
  }
}

class ZlibTextIndexTest : public testing_support::IndexFileTest {
 protected:
  // Reads the number through plain SQLite, read-only, so that looking cannot change it. -1 when
  // the query gives no row.
  int64_t UserVersion() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr);
    int64_t version = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return version;
  }
};

TEST_F(ZlibTextIndexTest, IsReadAsItIsAndWrittenOnInTheNewFormWithTheSameAnswers) {
  testing_support::WriteOlderIndex(path_, 2, "alpha beta gamma");
  {
    search::SearchIndex reader(path_, search::SearchIndex::Mode::kRead, 1000);
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(Find(reader, "beta"), std::vector<std::string>{"1: alpha [beta] gamma"});
  }
  // Reading alone must leave the file's version as it was.
  EXPECT_EQ(UserVersion(), 2);
  {
    search::SearchIndex writer(path_, search::SearchIndex::Mode::kWrite, 1000);
    ASSERT_TRUE(writer.ok()) << writer.error();
    Put(writer, 2, "beta delta");
    // Best first: the shorter page.
    EXPECT_EQ(Find(writer, "beta"), (std::vector<std::string>{"2: [beta] delta", "1: alpha [beta] gamma"}));
    // Replacing the old page takes its words out by its zlib text.
    Put(writer, 1, "omega");
    // "alpha" stood only in the old page 1. It would still be found if that page's words had not
    // been taken out of the word index.
    EXPECT_EQ(Find(writer, "alpha"), std::vector<std::string>{});
    EXPECT_EQ(Find(writer, "omega"), std::vector<std::string>{"1: [omega]"});
  }
  // An earlier program would take the new form for damage: the index says it is of the new kind.
  EXPECT_EQ(UserVersion(), 3);
  search::SearchIndex reader(path_, search::SearchIndex::Mode::kRead, 1000);
  ASSERT_TRUE(reader.ok()) << reader.error();
  EXPECT_EQ(Find(reader, "beta"), std::vector<std::string>{"2: [beta] delta"});
}

TEST_F(ZlibTextIndexTest, AnIndexOfALaterKindIsNotTakenForOurs) {
  // But for its number the file is built just like one of version 2, so the number alone must make
  // the reader refuse it.
  testing_support::WriteOlderIndex(path_, 4, "alpha");
  search::SearchIndex reader(path_, search::SearchIndex::Mode::kRead, 1000);
  EXPECT_EQ(reader.problem(), search::IndexProblem::kDamaged) << reader.error();
}

}  // namespace
