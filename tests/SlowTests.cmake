# Read by ctest after the test lists. The tests that take seconds (label
# "slow") start first, so that a run on few processors does not end waiting
# for one of them; a name here that is no longer a test stops the run.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(gorvath_slow_tests
  DamagedSavesTest.Profiles
  DamagedSavesTest.Results
  GameSaveTest.ADamagedSaveFailsTheStreamAndNothingWorse
  WayToolTest.RefusesWhatTheGameCannotUseAndKeepsTheOldFiles
  TriangleFuzz.NothingLandsOutsideTheClipRectangle
  BassMusicTest.AMissingLibraryOrEntryEndsTheProgramWithItsBox
  GeneratedDataSet.TwoRunsAreByteIdentical
  GeneratedDataSet.ARunKeepsThePlayersConfigurationAndReplacesTheData
  KeyAudit.PassesOnTheGeneratedSet
  GameArtTest.EveryImageIdLoadsThroughTheManifestWithItsCels
  GameArtTest.StripsDivideIntoEqualCelsAndIdsOfOneFileAgree
  Music.EachTrackDecodesThroughThePlayersDecoderToItsEnd
  CampaignTest.TheScriptedPlayerWinsEverySubLevelForEachSeedAndTheLevelsGetHarder
  CatalogueTest.SceneryFollowsTheWays
  LogFileOfAProgram.TwoStartingTogetherNeitherShareNorLoseALog
  LogFileOfAProgram.TwoShortRunsStartingTogetherKeepEveryLine
  LogFileOfAProgram.FourStartingTogetherEachKeepTheirOwnLog
  SubLevelRecordedTest.PlaysFrameForFrameAndSavesByteForByteAsRecorded
  FieldColoursTest.KeptColoursEqualAFreshScanEveryFrameOfRandomGames
  MusicTest.AMissingFmodLibraryOrEntryEndsTheProgramWithItsBox
  RegistryTest.WhatOneProcessWritesTheNextReads
  SharedRegistryTest.ACopyWritesOnlyWhatItChangedOverWhatAnotherWroteMeanwhile
  DemoReplay.TheOverlayShowsTheTimeLeftOfTheDemo
)
# Whole suites: each of their tests runs the real game (tests/gui/GameHarness),
# tens of seconds under the sanitizers. A suite no test belongs to stops the run.
set(gorvath_slow_suites
  GameApp
  GameClose
  GameFlow
  MainMenuRun
  Soak
  WalkThrough
  WalkThroughDemo
)

get_cmake_property(gorvath_variables VARIABLES)
set(gorvath_tests)
foreach(variable ${gorvath_variables})
  if(variable MATCHES "^test_.*_TESTS$")
    list(APPEND gorvath_tests ${${variable}})
  endif()
endforeach()
foreach(test ${gorvath_slow_tests})
  if(NOT test IN_LIST gorvath_tests)
    message(FATAL_ERROR "tests/SlowTests.cmake: ${test} is not a test")
  endif()
endforeach()
foreach(suite ${gorvath_slow_suites})
  set(members ${gorvath_tests})
  list(FILTER members INCLUDE REGEX "^${suite}\\.")
  if(NOT members)
    message(FATAL_ERROR "tests/SlowTests.cmake: no test of the suite ${suite}")
  endif()
  list(APPEND gorvath_slow_tests ${members})
endforeach()
# "ctest -L slow" runs them alone, "ctest -LE slow" the rest.
set_tests_properties(${gorvath_slow_tests} PROPERTIES COST 1000 LABELS slow)
# The walk-through's starts run the game for minutes under the sanitizers.
set(gorvath_walk_tests ${gorvath_tests})
list(FILTER gorvath_walk_tests INCLUDE REGEX "^WalkThrough\\.")
set_tests_properties(${gorvath_walk_tests} PROPERTIES TIMEOUT 1800)
# The soak takes two minutes alone in a release build and several on a busy
# machine: the limit only catches a hang. How fast it plays is the benches'.
set(gorvath_soak_tests ${gorvath_tests})
list(FILTER gorvath_soak_tests INCLUDE REGEX "^Soak\\.")
set_tests_properties(${gorvath_soak_tests} PROPERTIES TIMEOUT 1800)

cmake_policy(POP)
