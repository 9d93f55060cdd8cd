// Every acquisition operation in every acquisition mode: result, codes and the mode afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "acquisition_camera.h"

namespace {

using tavro::test::AcquisitionCamera;
using tavro::test::ChartCamera;

// At 24 bits a row takes 32 x 3 = 96 bytes, already a multiple of 4. The frame therefore has no
// padding, and StateCamera can size its buffer as height x width x 3.
constexpr int kWidth = 32;
constexpr int kHeight = 24;

// The order matters: ModeValue casts these to the numbers the camera stores, so the enumerators
// must keep the values of the camera's own mode constants.
enum class Mode { Idle, Preview, Capture, Trigger };

// Supplies the first half of the generated test names, so each mode needs a distinct text made of
// letters.
const char* Name(Mode mode) {
  switch (mode) {
    case Mode::Idle:
      return "Idle";
    case Mode::Preview:
      return "Preview";
    case Mode::Capture:
      return "Capture";
    case Mode::Trigger:
      return "Trigger";
  }
  return "";
}

int32_t ModeValue(Mode mode) { return static_cast<int32_t>(mode); }

// A camera whose simulated trigger fires every few milliseconds, so a trigger worker stops fast.
class StateCamera : public AcquisitionCamera {
 public:
  StateCamera() : AcquisitionCamera(kWidth, kHeight, Triggering()) {}
  // The workers write into buffer until they are stopped.
  ~StateCamera() { camera.Close(); }
  // Static because its result is passed to the base constructor, at a time when no member of this
  // class exists yet.
  static tv::camsim::Config Triggering() {
    tv::camsim::Config config = ChartCamera();
    config.triggerPeriodMs = 5;
    return config;
  }
  // As a member of the derived class the buffer is destroyed before the base destructor runs. The
  // Close there would come too late for a worker still writing, which is why this class closes the
  // camera in its own destructor.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kHeight * kWidth * 3);
  int32_t size() const { return static_cast<int32_t>(buffer.size()); }
};

// One call with fixed arguments. The camera is passed in rather than captured, so the same table
// serves the fresh camera that each test creates.
struct Operation {
  const char* name;
  std::function<int(StateCamera&)> call;
};

// The names are the keys by which the tables below refer to these calls, and they become part of
// the test names, so they must be unique and contain only letters, digits or underscores.
const Operation kOperations[] = {
    {"StartPreview", [](StateCamera& c) { return c.camera.StartPreview(); }},
    {"StopPreview", [](StateCamera& c) { return c.camera.StopPreview(); }},
    {"Preview", [](StateCamera& c) { return c.camera.Preview(); }},
    {"CallBackPreview",
     [](StateCamera& c) {
       return c.camera.CallBackPreview(c.frameWindow.get(), c.buffer.data(), c.size(), 1);
     }},
    {"Capture", [](StateCamera& c) { return c.camera.Capture(); }},
    {"SnapShot", [](StateCamera& c) { return c.camera.SnapShot(c.buffer.data(), c.size(), 1); }},
    {"Trigger",
     [](StateCamera& c) {
       return c.camera.Trigger(c.frameWindow.get(), c.buffer.data(), c.size(), 1);
     }},
    {"Close", [](StateCamera& c) { return c.camera.Close(); }},
    {"GetImage", [](StateCamera& c) { return c.camera.GetImage(c.buffer.data(), c.size(), 1); }},
};

// One row of the expected behaviour: calling the operation in mode from returns result, reports
// codes and leaves the camera in mode to.
struct Transition {
  Mode from;
  const char* operation;
  int result;
  std::vector<int32_t> codes;  // oldest first
  Mode to;
};

// These lists are defined ahead of the table because its rows copy them. Objects of one source
// file are initialised in order of definition, so moving them below would copy lists not yet
// constructed.
const std::vector<int32_t> kNone;
const std::vector<int32_t> kRefused{ErrNotAvailable};
// A preview start that is refused is followed by Close and code 8.
const std::vector<int32_t> kPreviewRefused{ErrNotAvailable, ErrAcquisition};

// Nine operations in four modes make 36 rows. A refused StartPreview, Capture, SnapShot or Trigger
// leaves the running mode alone, whereas a refused Preview or CallBackPreview also closes the
// camera, so those rows end in Idle.
const Transition kTransitions[] = {
    {Mode::Idle, "StartPreview", 1, kNone, Mode::Preview},
    {Mode::Idle, "StopPreview", 1, kNone, Mode::Idle},
    {Mode::Idle, "Preview", 1, kNone, Mode::Preview},
    {Mode::Idle, "CallBackPreview", 1, kNone, Mode::Preview},
    {Mode::Idle, "Capture", 1, kNone, Mode::Capture},
    {Mode::Idle, "SnapShot", 1, kNone, Mode::Idle},
    {Mode::Idle, "Trigger", 1, kNone, Mode::Trigger},
    {Mode::Idle, "Close", 1, kNone, Mode::Idle},
    // Nothing has been prepared: the output image has no pixels yet.
    {Mode::Idle, "GetImage", 0, {ErrResource}, Mode::Idle},

    {Mode::Preview, "StartPreview", 1, kNone, Mode::Preview},
    {Mode::Preview, "StopPreview", 1, kNone, Mode::Idle},
    {Mode::Preview, "Preview", 1, kNone, Mode::Preview},
    {Mode::Preview, "CallBackPreview", 1, kNone, Mode::Preview},
    {Mode::Preview, "Capture", 0, kRefused, Mode::Preview},
    {Mode::Preview, "SnapShot", 0, kRefused, Mode::Preview},
    {Mode::Preview, "Trigger", 0, kRefused, Mode::Preview},
    {Mode::Preview, "Close", 1, kNone, Mode::Idle},
    {Mode::Preview, "GetImage", 1, kNone, Mode::Preview},

    {Mode::Capture, "StartPreview", 0, kRefused, Mode::Capture},
    {Mode::Capture, "StopPreview", 1, kNone, Mode::Idle},
    {Mode::Capture, "Preview", 0, kPreviewRefused, Mode::Idle},
    {Mode::Capture, "CallBackPreview", 0, kPreviewRefused, Mode::Idle},
    {Mode::Capture, "Capture", 1, kNone, Mode::Capture},
    {Mode::Capture, "SnapShot", 1, kNone, Mode::Capture},
    {Mode::Capture, "Trigger", 0, kRefused, Mode::Capture},
    {Mode::Capture, "Close", 1, kNone, Mode::Idle},
    {Mode::Capture, "GetImage", 1, kNone, Mode::Capture},

    {Mode::Trigger, "StartPreview", 0, kRefused, Mode::Trigger},
    {Mode::Trigger, "StopPreview", 1, kNone, Mode::Idle},
    {Mode::Trigger, "Preview", 0, kPreviewRefused, Mode::Idle},
    {Mode::Trigger, "CallBackPreview", 0, kPreviewRefused, Mode::Idle},
    {Mode::Trigger, "Capture", 0, kRefused, Mode::Trigger},
    {Mode::Trigger, "SnapShot", 0, kRefused, Mode::Trigger},
    // Refused rather than starting a second worker beside the running one.
    {Mode::Trigger, "Trigger", 0, kRefused, Mode::Trigger},
    {Mode::Trigger, "Close", 1, kNone, Mode::Idle},
    {Mode::Trigger, "GetImage", 1, kNone, Mode::Trigger},
};

// Compares the text, not the pointers, because equal literals need not share an address. A
// misspelt name in a table throws and so fails its test instead of skipping the operation.
const Operation& Find(const char* name) {
  for (const Operation& operation : kOperations) {
    if (std::string(operation.name) == name) return operation;
  }
  throw std::invalid_argument(name);
}

// Brings a new camera into the wanted mode by the shortest route. It returns void because the
// ASSERT macros require that; a failed one leaves only this function, not the calling test.
void Enter(StateCamera& c, Mode mode) {
  switch (mode) {
    case Mode::Idle:
      return;
    case Mode::Preview:
      ASSERT_EQ(c.camera.StartPreview(), 1);
      break;
    case Mode::Capture:
      ASSERT_EQ(c.camera.Capture(), 1);
      break;
    case Mode::Trigger:
      // No window and no buffer: the worker runs all the same, and no message or copy from this
      // call can mix with those of the operation under test.
      ASSERT_EQ(c.camera.Trigger(nullptr, nullptr, 0, 0), 1);
      break;
  }
  ASSERT_EQ(camera::AcquisitionTestPeer::Mode(c.camera).load(), ModeValue(mode));
}

class AcquisitionState : public testing::TestWithParam<Transition> {};

TEST_P(AcquisitionState, ResultCodesAndNextMode) {
  const Transition& t = GetParam();
  StateCamera c;
  Enter(c, t.from);
  // Checks that entering the mode reported nothing and also empties the list, so the codes
  // compared below come from the operation alone.
  ASSERT_TRUE(c.Codes().empty());

  EXPECT_EQ(Find(t.operation).call(c), t.result);
  EXPECT_EQ(c.Codes(), t.codes);
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(c.camera).load(), ModeValue(t.to));
  // A worker runs exactly in the modes that have one.
  const bool worker = t.to == Mode::Preview || t.to == Mode::Trigger;
  // A refused start must not leave a worker behind, and an operation that ends in Idle must have
  // ended the one that ran. The run flag has to agree with the worker: 1 while there is one,
  // otherwise 0.
  EXPECT_EQ(camera::AcquisitionTestPeer::Worker(c.camera) != nullptr, worker);
  EXPECT_EQ(camera::AcquisitionTestPeer::Run(c.camera).load(), worker ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryOperationInEveryMode, AcquisitionState,
                         testing::ValuesIn(kTransitions), [](const auto& info) {
                           // Gives names such as Capture_SnapShot. They are unique because each
                           // pair of mode and operation has one row.
                           return std::string(Name(info.param.from)) + "_" + info.param.operation;
                         });

// Guards the table itself: an operation added to kOperations without a row for each of the four
// modes fails here and is named in the message.
TEST(AcquisitionStateTable, CoversEveryOperationInEveryMode) {
  for (const Mode mode : {Mode::Idle, Mode::Preview, Mode::Capture, Mode::Trigger}) {
    for (const Operation& operation : kOperations) {
      const bool listed =
          std::any_of(std::begin(kTransitions), std::end(kTransitions), [&](const Transition& t) {
            return t.from == mode && std::string(t.operation) == operation.name;
          });
      EXPECT_TRUE(listed) << Name(mode) << " " << operation.name;
    }
  }
}

TEST(AcquisitionStateRepeat, StartPreviewTwiceStartsOneWorker) {
  StateCamera c;
  ASSERT_EQ(c.camera.StartPreview(), 1);
  // The thread's id is compared because the mode and the run flag would look the same if the
  // second call had replaced the worker with a new one.
  const uint32_t worker = camera::AcquisitionTestPeer::WorkerId(c.camera);
  ASSERT_NE(worker, 0u);
  EXPECT_EQ(c.camera.StartPreview(), 1);
  EXPECT_EQ(camera::AcquisitionTestPeer::WorkerId(c.camera), worker);
  EXPECT_TRUE(c.Codes().empty());
}

// Without a driver every operation reports 1; Preview and CallBackPreview do not look first,
// so their preview start and the Close after it report it too.
struct NoDriverCase {
  const char* operation;
  int result;
  std::vector<int32_t> codes;
};

class AcquisitionWithoutDriver : public testing::TestWithParam<NoDriverCase> {};

TEST_P(AcquisitionWithoutDriver, ReportsOne) {
  StateCamera c;
  // The driver is taken away after Init, while the camera is idle, so no worker can be using it at
  // that moment.
  CTavroTestPeer::SetDriver(c.camera, nullptr);
  EXPECT_EQ(Find(GetParam().operation).call(c), GetParam().result);
  EXPECT_EQ(c.Codes(), GetParam().codes);
  EXPECT_EQ(camera::AcquisitionTestPeer::Mode(c.camera).load(), CTavro::kModeIdle);
  EXPECT_EQ(camera::AcquisitionTestPeer::Worker(c.camera), nullptr);
}

// Close is the one operation here that still returns 1: it reports the missing driver but counts
// as done. StopPreview, which succeeds in idle mode with a driver, returns 0 without one.
INSTANTIATE_TEST_SUITE_P(
    EveryOperation, AcquisitionWithoutDriver,
    testing::Values(NoDriverCase{"StartPreview", 0, kRefused},
                    NoDriverCase{"StopPreview", 0, kRefused},
                    NoDriverCase{"Preview", 0, {ErrNotAvailable, ErrNotAvailable, ErrAcquisition}},
                    NoDriverCase{
                        "CallBackPreview", 0, {ErrNotAvailable, ErrNotAvailable, ErrAcquisition}},
                    NoDriverCase{"Capture", 0, kRefused}, NoDriverCase{"SnapShot", 0, kRefused},
                    NoDriverCase{"Trigger", 0, kRefused}, NoDriverCase{"Close", 1, kRefused},
                    NoDriverCase{"GetImage", 0, kRefused}),
    [](const auto& info) { return std::string(info.param.operation); });

// Tested on its own because SetPreviewWindow is not in kOperations: it is not an acquisition
// operation and has no rows in the mode table.
TEST(AcquisitionWithoutDriverWindow, SetPreviewWindowReportsOne) {
  StateCamera c;
  CTavroTestPeer::SetDriver(c.camera, nullptr);
  EXPECT_EQ(c.camera.SetPreviewWindow(nullptr, 1, 2, 3, 4), 0);
  EXPECT_EQ(c.Codes(), kRefused);
}

}  // namespace
