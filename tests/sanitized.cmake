# The window tests that the sanitizer build runs too, labelled window-smoke:
# the kit's drawing in a window, the game's start and every way it ends, a
# pause, input taken and waited for, a replay, the pad, the screen saver's bus
# and the start-up failures. The long scenarios (whole runs played in a window, large
# desktops, XWayland, the full sweeps of lost displays and stop signals) run
# in the plain build alone: under the sanitizers they take minutes and reach no
# code that these do not. ./test.sh runs the sanitizer build with
# -LE '^(window|long)$', then the smoke set with -L window-smoke (ctest adds
# these labels to the window label the tests had, so the first pass leaves
# them out).
# Names are as ctest lists them (parameterised ones with their GetParam
# note); a name that no longer matches a test is ignored.
foreach(name
    KitLifetimeDeathTest.ObjectsMadeBeforeTheScreenDrawAndDieAfterItSafely
    KitWindowTest.TintedSpriteLandsWhereAndInTheColourExpected
    ViewAtTwiceItsSizeDeathTest.OnASoftwareRendererIsDrawnAtTheViewsSizeAndFillsTheWindow
    KitWindowTest.ImageAlphaFromTheGreyFileScalesTheSprite
    KitWindowTest.PushedOffsetMovesDrawingUntilPopped
    KitWindowTest.ShapesLandWhereDrawn
    KitWindowTest.BlitRotatedTurnsClockwiseAsTheAngleGrows
    KitWindowTest.FastBlitsTileAtTheirOpacity
    KitWindowTest.TextSitsOnItsBaselineAndRightAlignsToTheSpanEnd
    KitWindowTest.TextTakesTheFontsColourAndAlpha
    SharedTextureTest.DrawsLikeTheImagesOwnTexturesInOneCall
    SharedTextureTest.AnImageChangedAfterSharingShowsItsNewPixels
    SharedTextureTest.AnOpaqueImageCopiedEqualsItDrawnOnWholePixels
    ShellDraw.BackgroundFollowsTheCameraAndCoversTheWindow
    ShellDraw.CursorGlowsGreenAtThePointerAndSpins
    ShellDraw.ScoreLinesSitOnTheirBaselines
    ShotsDrawTest.EveryKindGlowsInItsColourWhereItIs
    ShotsDrawTest.GlowsAddUpWhereTheyOverlap
    EnemiesDrawTest.EnemyGlowsInItsColourWithItsBarBelow
    EnemiesDrawTest.HitFlashWhitensTheEnemyAndFadesBack
    PlayArsenalTest.EachGunFiresAlongTheAimInItsColour
    PlayArsenalTest.CollectedBombFiresAtTheFirstFiveEnemiesInRange
    PlayArsenalTest.ShipDestroyedInFlightLeavesABurstWhereItWas
    "Sources/ScreenshotTest.SavesTheShownFrame/Front  # GetParam() = 4-byte object <00-00 00-00>"
    "Sources/ScreenshotTest.SavesTheShownFrame/KeptBack  # GetParam() = 4-byte object <01-00 00-00>"
    "Sources/ScreenshotTest.SavesTheShownFrame/Snapshot  # GetParam() = 4-byte object <02-00 00-00>"
    FaultWatch.AFaultWithTheDisplayAliveStillCrashes
    FaultWatch.AFaultWithTheServerGoneIsTheLostDisplay
    FaultWatch.AWriterHoldingThePartialFileRegistryDoesNotKeepTheEndWaiting
    "Switches/GameModes.OpensTheTitledWindowAndQuitsOnEscape/Default  # GetParam() = Default"
    "Switches/GameModes.OpensTheTitledWindowAndQuitsOnEscape/FullScreen  # GetParam() = FullScreen"
    GameRun.CloseButtonEndsARunningGame
    GameRun.HoldingZSavesTheShownScreen
    GameRun.PlayingAWhileThenQuittingIsClean
    GameRun.WithoutADisplayItSaysSoAndFails
    StartFailures.EachIsOneLineInTheProgramsNameWithItsCause
    StartFailures.TheKitsLinesComeOnlyWithV
    IncompleteCopy.RefusesToStartNamingEveryMissingFile
    IncompleteCopy.ADamagedImageIsNamedWithTheDecodersReason
    Runs/LostDisplay.EndsWithOneLineAndStatusOneLeavingNoPartialFile/0
    Runs/LostDisplay.EndsWithOneLineAndStatusOneLeavingNoPartialFile/9
    Runs/LostDisplay.EndsWithOneLineAndStatusOneLeavingNoPartialFile/19
    Runs/StopSignal.EndsTheRunAsEscapeDoesWithStatusZero/0
    Runs/StopSignal.EndsTheRunAsEscapeDoesWithStatusZero/15
    DemoInAWindow.ReplayShowsTheDemosScreenAndStopsOnEscape
    DesktopTest.TapsPauseAndResumeEveryTime
    "Presses/DeliveredPress.TappedAfterABurstOfPointerMotionIsReadByTheNextStep/AKey  # GetParam() = AKey"
    "Presses/DeliveredPress.EndsAPausedRestWhileAllegrosThreadIsHeldOff/AClick  # GetParam() = AClick"
    DesktopTest.ADesktopsIdleInhibitionIsHeldWhilePlaying
    LivePadWindow.TheGamesLiveInputReadsAPadUntilShutdown)
  set_tests_properties("${name}" PROPERTIES LABELS window-smoke)
endforeach()

# Long runs with no window that the plain build alone runs, labelled long
# (demo_soak_without_fma too, in CMakeLists.txt): whole videos (the shorter
# render tests still take the render path through the sanitizers), soaks played
# again (the soak itself stays), and the generator drawn again (it drew this
# build's data/ already).
foreach(name
    Render.TheCommittedDemoBecomesAVideoOfItsPlayedTimeShowingWhatPlayShows
    Render.PausesTakeNoTimeAndScaleAndQualityAreHeld
    Render.ATerminalSeesOneLineOfProgressRedrawnInPlace
    Render.ADumbTerminalSeesPlainLines
    Render.AnMp4NameMakesAnH264VideoOfTheSameFrames
    Render.APartFileOrFolderRemovedMeanwhileIsSaidToHaveKeptNothing
    DemoProgram.SoakLeavesTheDemoOfItsLastRunWhichReplaysToItsWorld
    Assets.GeneratorRedrawsTheSameFiles)
  set_tests_properties("${name}" PROPERTIES LABELS long)
endforeach()
