// The configuration file of a program built on App, run from a temporary
// folder: named after the application (or the executable), completed with
// every registered default, and written back whole after damage.

#include <gtest/gtest.h>

#include "support/BuiltProgram.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class AppConfigFile : public ::testing::Test {
protected:
  // The probe copied into a folder below the temporary one (the
  // configuration goes beside the executable, which a link would not move).
  std::string Install(const std::string& folder, const std::string& name = "gorvath_probe") {
    const fs::path target = fs::path(dir.path()) / folder / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(testsupport::built_program(APP_PROBE), target,
                  fs::copy_options::overwrite_existing);
    return target.string();
  }
  testsupport::ChildResult Run(const std::string& program, const std::string& name) {
    return testsupport::run_child(program, {name},
                                  {{"GORVATH_REGISTRY", dir.file("registry")}});
  }

  testsupport::TempDir dir;
};

TEST_F(AppConfigFile, AProgramWritesItsNamedFileWithEveryDefault) {
  const std::string program = Install("game");
  const auto result = Run(program, "Zelvar");
  ASSERT_EQ(0, result.exit_code) << result.output;
  EXPECT_NE(std::string::npos, result.output.find("step 33\n"));
  EXPECT_NE(std::string::npos, result.output.find("answer 42\n"));
  const std::string config = dir.read("game/config/Zelvar.cfg.xml");
  EXPECT_NE(std::string::npos, config.find("dt=\"0.032\"")) << config;
  EXPECT_NE(std::string::npos, config.find("answer=\"42\"")) << config;
}

TEST_F(AppConfigFile, WithoutANameTheExecutablesNameIsUsedAndLogged) {
  const std::string program = Install("game", "zelvar_run.bin");
  ASSERT_EQ(0, Run(program, "-").exit_code);
  EXPECT_TRUE(dir.exists("game/config/zelvar_run.cfg.xml"));
  const std::string log = dir.read("game/zelvar_run.log");
  EXPECT_NE(std::string::npos, log.find("game/config/zelvar_run")) << log;
}

// What was read before the damage stays, what could not be read is kept
// aside byte for byte, and the file is written whole again.
TEST_F(AppConfigFile, ADamagedFileIsReportedAndWrittenBackComplete) {
  const std::string program = Install("game");
  const std::string damaged = "<app dt=\"0.05\"/>\n<probe answer=\"7\n";
  dir.write("game/config/Zelvar.cfg.xml", damaged);
  const auto result = Run(program, "Zelvar");
  ASSERT_EQ(0, result.exit_code) << result.output;
  EXPECT_NE(std::string::npos, result.output.find("step 51\n")) << result.output;
  const std::string log = dir.read("game/gorvath_probe.log");
  EXPECT_NE(std::string::npos, log.find("Cannot load configuration file")) << log;
  EXPECT_NE(std::string::npos,
            log.find("config/Zelvar.cfg.xml is damaged (line 3: Unexpected End of File); it is "
                     "kept as /"))
      << log;
  EXPECT_EQ(damaged, dir.read("game/config/Zelvar.cfg.xml.damaged"));
  const std::string config = dir.read("game/config/Zelvar.cfg.xml");
  EXPECT_NE(std::string::npos, config.find("answer=\"42\"")) << config;
  EXPECT_NE(std::string::npos, config.find("dt=\"0.05\"")) << config;
  // A second start reads it without complaint (and so opens no log).
  fs::remove(dir.file("game/gorvath_probe.log"));
  ASSERT_EQ(0, Run(program, "Zelvar").exit_code);
  EXPECT_EQ(std::string::npos, dir.read("game/gorvath_probe.log").find("Cannot load"));
}

TEST_F(AppConfigFile, ALongFolderIsNotCut) {
  std::string folder;
  for (int i = 0; i < 6; ++i) folder += std::string(50, char('a' + i)) + "/";
  const std::string program = Install(folder);
  ASSERT_GT(program.size(), 300u);
  ASSERT_EQ(0, Run(program, "Zelvar").exit_code);
  EXPECT_TRUE(dir.exists(folder + "config/Zelvar.cfg.xml"));
}

} // namespace
