# The tests that take longest, each with about its time in seconds under AddressSanitizer (the whole
# programs' typical times are the COST of their qtx_tests line). A parallel run in a fresh build folder
# starts them first, so that none of them begins when the rest is nearly done; later runs go by the times
# CTest kept of the run before. Included by CTest after the test programs have listed their tests; a name no
# longer listed is passed over.
set(_qtx_costs
    "RegistryConcurrencyTest.TwoProcessesWritingOneSectionLoseNothing=180"
    "TdCaptureTest.TimeScaleRestartsTheCaptureAndHostAlertsReachThePane=37"
    "ShellTest.ConnectsAcquiresShowsSavesAndReconnects=25"
    "TdCaptureTest.TheFirstSingleCaptureAfterAnOptionsChangeIsShownAndSaved=23"
    "TracesE2eTest.ATimeDomainRecordIsDrawnOverItsTimeScale=20"
    "TrackingSheetEndToEnd.ConfigurationEnteredInTheSheetReachesTheReceiver=20"
    "TracesE2eTest.ASingleSweepIsDrawnPointForPoint=19"
    "TrackingSheetEndToEnd.VoltageThresholdFiresWhenTheVoltageCrossesIt=19"
    "DocumentTest.CommandWhoseIdEqualsADocumentIdIsAnOrdinaryCommand=19"
    "ShellTest.GraphOptionsAndAlertsOnAFreeRun=19")
foreach(_qtx_cost IN LISTS _qtx_costs)
  string(REPLACE "=" ";" _qtx_cost "${_qtx_cost}")
  list(GET _qtx_cost 0 _qtx_name)
  list(GET _qtx_cost 1 _qtx_seconds)
  set_tests_properties("${_qtx_name}" PROPERTIES COST ${_qtx_seconds})
endforeach()
