/*
 * Checks the table of DirectX result codes and dx_result_name, which looks a code up in it. Every
 * row must be a failure with its own code and its own name, codes callers compare against must
 * keep their usual numbers, and codes not shared with those must lie in the range their name's
 * prefix selects. Codes absent from the table must give a null name.
 */
#include <gtest/gtest.h>

#include "platform/dxresult.h"

#include <cstring>
#include <set>
#include <string>

using namespace platform;

namespace {

TEST(DxResult, EveryRowIsAFailureWithItsOwnCodeAndName) {
  EXPECT_EQ(dx_result_count, 193u);
  std::set<HRESULT> codes;
  std::set<std::string> names;
  for (const DxResult& r : dx_results) {
    // A negative HRESULT has its top bit set, which marks a failure.
    EXPECT_LT(r.code, 0) << r.name;
    EXPECT_TRUE(codes.insert(r.code).second) << r.name;
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
  }
}

TEST(DxResult, CodesCallersKnowKeepTheirNumbersAndNames) {
  const struct {
    HRESULT code;
    std::uint32_t number;
    const char* name;
  } cases[] = {
      {DDERR_SURFACELOST, 0x887601C2u, "DDERR_SURFACELOST"},
      {DDERR_UNSUPPORTED, 0x80004001u, "DDERR_UNSUPPORTED"},
      {E_NOINTERFACE, 0x80004002u, "DSERR_NOINTERFACE"},
      {DDERR_GENERIC, 0x80004005u, "DSERR_GENERIC"},
      {DSERR_NOAGGREGATION, 0x80040110u, "DSERR_NOAGGREGATION"},
      {DDERR_NOTINITIALIZED, 0x800401F0u, "DDERR_NOTINITIALIZED"},
      {DDERR_OUTOFMEMORY, 0x8007000Eu, "E_OUTOFMEMORY"},
      {DSERR_OUTOFMEMORY, 0x8007000Eu, "E_OUTOFMEMORY"},
      {DSERR_INVALIDPARAM, 0x80070057u, "DDERR_INVALIDPARAMS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::uint32_t(c.code), c.number) << c.name;
    ASSERT_NE(dx_result_name(c.code), nullptr) << c.name;
    EXPECT_STREQ(dx_result_name(c.code), c.name);
  }
}

// Codes of our own stay inside their family's range, so a hexadecimal code
// in a message still tells which stand-in returned it.
TEST(DxResult, OwnCodesLieInTheirFamilysRange) {
  const std::set<std::uint32_t> shared = {0x887601C2u, 0x80004001u, 0x80004002u, 0x80004005u,
                                          0x80040110u, 0x800401F0u, 0x8007000Eu, 0x80070057u};
  for (const DxResult& r : dx_results) {
    const std::uint32_t code = std::uint32_t(r.code);
    if (shared.count(code)) continue;
    const std::string name = r.name;
    std::uint32_t range = 0;
    // A name with none of the three prefixes keeps range 0, which a negative code can never match,
    // so every row outside the shared set must carry one of these prefixes.
    if (name.rfind("DDERR_", 0) == 0) range = 0xA0DD0000u;
    if (name.rfind("D3DERR_", 0) == 0) range = 0xA03D0000u;
    if (name.rfind("DSERR_", 0) == 0) range = 0xA05D0000u;
    EXPECT_EQ(code & 0xFFFF0000u, range) << name;
  }
}

TEST(DxResult, CodesOutsideTheTableHaveNoName) {
  // Success codes, a failure number in no row and an unused number inside a family's range all
  // give null.
  for (HRESULT code : {HRESULT(0), HRESULT(1), HRESULT(0x80004003u), HRESULT(0xA0DD0FFFu)})
    EXPECT_EQ(dx_result_name(code), nullptr) << code;
}

} // namespace
