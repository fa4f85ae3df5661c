/*
 * Checks how the generator fills its state array from a seed. Seed 0 and a fresh generator both
 * match seed 4357, and each state word is the word before it times 69069 modulo 2^32.
 */
#include <gtest/gtest.h>

#include "framework/app/MTRand.h"

#include <algorithm>

namespace {

using Kit::MTRand;

TEST(MTRand, SeedZeroIsTheDefaultSeed) {
  MTRand zero, standard, constructed;
  zero.SRand(0);
  standard.SRand(4357);
  EXPECT_TRUE(std::equal(zero.mMT, zero.mMT + MTRand::kStateSize, standard.mMT));
  EXPECT_TRUE(std::equal(zero.mMT, zero.mMT + MTRand::kStateSize, constructed.mMT));
  EXPECT_EQ(MTRand::kStateSize, zero.mMTI);
}

TEST(MTRand, EachWordIsThePreviousTimes69069) {
  MTRand generator;
  generator.SRand(1);
  EXPECT_EQ(1u, generator.mMT[0]);
  EXPECT_EQ(69069u, generator.mMT[1]);
  EXPECT_EQ(69069u * 69069u, generator.mMT[2]); // wraps modulo 2^32
  for (int i = 1; i < MTRand::kStateSize; ++i)
    EXPECT_EQ(generator.mMT[i - 1] * 69069u, generator.mMT[i]) << i;
}

TEST(MTRand, SRandSeedsTheProcessWideGenerator) {
  Kit::SRand(123456789u);
  // The first state word is the seed itself, so it shows which seed the shared generator last
  // received.
  EXPECT_EQ(123456789u, Kit::TheMTRand().mMT[0]);
  Kit::SRand(0);
  EXPECT_EQ(4357u, Kit::TheMTRand().mMT[0]);
}

} // namespace
