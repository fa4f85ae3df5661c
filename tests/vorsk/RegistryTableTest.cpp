#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "vorsk/RegistryTable.h"

namespace {

using vorsk::io::stream::RegistryTable;

// Inserts, finds and erases against a standard map, with keys crowded into
// few slots so that runs wrap round the end of the array and erasing moves
// later keys of a run back.
TEST(RegistryTable, AgreesWithAStandardMapThroughInsertsAndErases) {
  for (int key_range : {24, 200, 5000}) {
    std::mt19937 random(static_cast<unsigned>(key_range));
    RegistryTable<std::int32_t, int> table;
    std::unordered_map<std::int32_t, int> model;
    for (int step = 0; step < 20000; ++step) {
      const auto key = static_cast<std::int32_t>(1 + random() % key_range);
      const int op = static_cast<int>(random() % 3);
      if (op == 0) {
        auto put = table.insert(key, step);
        const bool fresh = model.emplace(key, step).second;
        ASSERT_EQ(put.second, fresh) << "key " << key;
        ASSERT_EQ(*put.first, model[key]) << "key " << key;
      } else if (op == 1) {
        table.erase(key);
        model.erase(key);
      } else {
        const int* found = table.find(key);
        const auto it = model.find(key);
        ASSERT_EQ(found != nullptr, it != model.end()) << "key " << key;
        if (found) {
          ASSERT_EQ(*found, it->second);
        }
      }
      ASSERT_EQ(table.size(), model.size());
    }
    std::size_t seen = 0;
    table.for_each([&](std::int32_t key, int value) {
      ++seen;
      EXPECT_EQ(model.at(key), value);
    });
    EXPECT_EQ(seen, model.size());
  }
}

TEST(RegistryTable, ZeroIsNeverAKeyAndClearingKeepsNothing) {
  RegistryTable<const void*, int> table;
  EXPECT_EQ(table.find(nullptr), nullptr); // before any slot exists
  int objects[40];
  for (int& o : objects) table.insert(&o, 1);
  EXPECT_EQ(table.insert(nullptr, 2).first, nullptr);
  EXPECT_EQ(table.find(nullptr), nullptr); // free slots do not answer for it
  EXPECT_EQ(table.size(), 40u);
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  for (int& o : objects) EXPECT_EQ(table.find(&o), nullptr);
  EXPECT_TRUE(table.insert(&objects[3], 4).second);
}

// A table that finishes hands its slots on: the next one must start empty
// whatever the last one held.
TEST(RegistryTable, ANewTableStartsEmptyWhereTheLastLeftOff) {
  std::int32_t values[100];
  {
    RegistryTable<std::int32_t*, std::int32_t> first;
    first.expect(100);
    for (std::int32_t& v : values) first.insert(&v, 1);
  }
  RegistryTable<std::int32_t*, std::int32_t> second;
  second.expect(100);
  EXPECT_TRUE(second.insert(&values[0], 2).second);
  for (std::int32_t& v : values) {
    if (&v != &values[0]) {
      EXPECT_EQ(second.find(&v), nullptr);
    }
  }
  EXPECT_EQ(*second.find(&values[0]), 2);
  EXPECT_EQ(second.size(), 1u);
}

} // namespace
