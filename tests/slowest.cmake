# The slowest tests, by the seconds each took alone in the sanitizer build. A
# parallel ctest starts the costliest first, and before it has timed a run of
# its own it knows only these; started last, one of them would run on alone.
# A name that no longer matches a test is ignored.
foreach(entry
    "OnALargeDesktop.ADemoReplaysAlikeHeadlessScaledAndFullScreen 25"
    "PlayGame.ShipTakesTheGunOfEachWeaponPickupItReaches 20"
    "PauseInAWindow.PAndALostFocusStopTheWorldAndPlayResumesExactly 20"
    "DemoInAWindow.EveryEndOfARecordingKeepsADemoThatAgreesWithItself 15"
    "LostDisplayDuringStartUp.EveryRunEndsWithOneLineAndStatusOne 13"
    "DemoInAWindow.LongRecordedFramesAreShownBrieflyAndStopAtOnce 13"
    "GameRun.LeftAloneTheShipFallsAndTheRunEndsByItself 11"
    "DemoInAWindow.RecordedPlayReplaysAlikeInAWindowAndWithout 10"
    "PlayGame.FleeingShipScrollsToTheFarCornerAndFiresABeamEvery200Frames 9"
    "DemoProgram.SoakLeavesTheDemoOfItsLastRunWhichReplaysToItsWorld 8"
    "Assets.GeneratorRedrawsTheSameFiles 7"
    "DemoProgram.BadDemoFilesAreRefusedInOneLineNamingFileAndFault 5")
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 seconds)
  set_tests_properties("${name}" PROPERTIES COST "${seconds}")
endforeach()
