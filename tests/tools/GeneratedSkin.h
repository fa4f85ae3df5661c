#pragma once
// A fixture with the skin of the data set the build generated, read by the
// program's skin from its attributes, texts and pictures.
#include <gtest/gtest.h>

#include <string>

#include "tools/GeneratedData.h"
#include "vorsk/app/gui/Skin.h"

namespace testsupport {

class GeneratedSkinTest : public ::testing::Test {
protected:
  using Skin = vorsk::app::Skin;

  void SetUp() override {
    Skin::set_attributes_file(folder_ + "/data/skin.xml");
    Skin::set_text_file(folder_ + "/data/en.xml");
    Skin::set_data_directory(folder_ + "/data/");
    skin_ = Skin::create(nullptr);
  }
  void TearDown() override { Skin::destroy_instance(); }

  const std::string folder_ = game_folder();
  Skin* skin_ = nullptr;
};

} // namespace testsupport
