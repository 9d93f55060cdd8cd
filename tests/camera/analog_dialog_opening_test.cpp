// The camera's analog dialog operation: it starts from the driver's values, keeps what the user
// set after OK, puts everything back otherwise, and opens once per camera at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "camera/tavro_test_peer.h"
#include "device/tavro518qx_sdk.h"
#include "dialogs/analog_dialog_session.h"
#include "platform/settings/settings_store.h"
#include "settings/settings_keys.h"
#include "simulated_camera.h"
#include "tavro/tavro518qx.h"

namespace {

using tavro::test::AnalogDialogSession;
using tavro::test::SimulatedCamera;

// Passed both to the session and to SetAnalogDlg in Open, so the automation and the dialog call
// name the same owner.
constexpr uint32_t kOwner = 9;

// Compares all nine values one by one, so a test can state a whole expected block in one line.
bool SameBlock(const ANALOGBLOCK& a, const ANALOGBLOCK& b) {
  return a.nGlobalGain == b.nGlobalGain && a.nColorG1 == b.nColorG1 && a.nColorR == b.nColorR &&
         a.nColorB == b.nColorB && a.nColorG2 == b.nColorG2 && a.nExposure == b.nExposure &&
         a.nMirrorV == b.nMirrorV && a.nMirrorH == b.nMirrorH && a.nAutoIris == b.nAutoIris;
}

// A camera whose driver runs at gain 300, exposure 100, mirrored vertically, while its analog
// block holds other values and automatic exposure in gain mode.
class AnalogDialogOpening : public testing::Test {
 protected:
  // The driver and the block get different values on purpose: gain 300 against 1, exposure 100
  // against 9, mirrors 1 and 0 against 0 and 1. A test can then tell which of the two the dialog
  // started from.
  void SetUp() override {
    ASSERT_EQ(Driver().SetGlobalGain(300), 1);
    ASSERT_EQ(Driver().SetExposure(100), 1);
    ASSERT_EQ(Camera().SetMirrorV(1), 1);
    ASSERT_EQ(Camera().SetMirrorH(0), 1);
    camera::FramePipelineTestPeer::Analog(Camera()) = {1, 5, 6, 7, 8, 9, 0, 1, 2};
    // Reading the codes empties the list, so codes raised by the setup do not count in a test's
    // own checks.
    Codes();
  }

  CTavro& Camera() { return sim.camera; }
  CTavro518QXRQTSdk& Driver() { return *sim.camera.Driver(); }
  std::vector<int32_t> Codes() { return sim.Codes(); }
  // Returns a copy made under the frame lock, so the caller compares the block without holding the
  // lock.
  ANALOGBLOCK Analog() {
    const tv::CsLock frame(camera::FramePipelineTestPeer::FrameLock(Camera()));
    return camera::FramePipelineTestPeer::Analog(Camera());
  }
  AnalogDialogSession Open() {
    return AnalogDialogSession(kOwner, [this] { return Camera().SetAnalogDlg(nullptr, kOwner); });
  }
  // Changes every value the page can change: gain, exposure, both mirrors, the mode.
  void ChangeEverything(AnalogDialogSession& session) {
    // Trackbar 1013 sets the gain and field 1027 the exposure. The two mirror boxes are toggled,
    // so the result depends on their state at opening: 1 and 0 become 0 and 1. Button 1037 moves
    // the mode from 2 to 1.
    tv::DialogAutomation& automation = session.Automation();
    ASSERT_TRUE(automation.MoveTrackbar(session.Page(), 1013, 700));
    ASSERT_TRUE(automation.Type(session.Page(), 1027, "900"));
    ASSERT_TRUE(automation.Click(session.Page(), 1028));
    ASSERT_TRUE(automation.Click(session.Page(), 1029));
    ASSERT_TRUE(automation.Click(session.Page(), 1037));
  }

  SimulatedCamera sim;
};

// The block expected after opening: gain, exposure and mirrors as SetUp gave them to the driver,
// the four colour gains 0, and the last value, mode 2, kept from the old block.
const ANALOGBLOCK kFromDriver = {300, 0, 0, 0, 0, 100, 1, 0, 2};

TEST_F(AnalogDialogOpening, StartsFromTheDriverKeepingTheMode) {
  AnalogDialogSession session = Open();
  EXPECT_TRUE(SameBlock(Analog(), kFromDriver));
  EXPECT_EQ(session.Text(1015), "300");
  EXPECT_EQ(session.Text(1027), "100");
  EXPECT_EQ(session.Text(1019), "0");
  EXPECT_TRUE(session.Control(1028).checked);
  EXPECT_FALSE(session.Control(1029).checked);
  EXPECT_TRUE(session.Control(1036).checked);
}

TEST_F(AnalogDialogOpening, ChangesReachTheDriverAtOnceAndStayAfterOk) {
  AnalogDialogSession session = Open();
  ChangeEverything(session);
  EXPECT_EQ(Driver().GetGlobalGain(), 700);
  EXPECT_EQ(Driver().GetExposure(), 900);
  EXPECT_EQ(Driver().GetMirrorV(), 0);
  EXPECT_EQ(Driver().GetMirrorH(), 1);
  // The gain is split over two registers, the low six bits in 6 and the rest in 7: 700 = 10 * 64 +
  // 60 gives 60 and 10.
  EXPECT_EQ(tv::camsim::CameraAt(0).Register(6), 700u & 0x3F);
  EXPECT_EQ(tv::camsim::CameraAt(0).Register(7), 700u >> 6);

  EXPECT_EQ(session.End(tv::kIdOk), 1);

  EXPECT_TRUE(SameBlock(Analog(), {700, 0, 0, 0, 0, 900, 0, 1, 1}));
  EXPECT_EQ(Driver().GetGlobalGain(), 700);
  EXPECT_EQ(Driver().GetExposure(), 900);
  EXPECT_EQ(Camera().GetMirrorV(), 0);
  EXPECT_EQ(Camera().GetMirrorH(), 1);
  EXPECT_EQ(Camera().GetAutoIris(), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(AnalogDialogOpening, AnythingButOkPutsBackDriverAndBlock) {
  // Both ways of closing run on the same camera, so the second pass also depends on the first
  // having restored everything.
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    AnalogDialogSession session = Open();
    ChangeEverything(session);
    ASSERT_TRUE(session.Automation().Click(session.Host(), 3));  // Default, then Cancel
    EXPECT_EQ(closeBox ? session.CloseBox() : session.End(tv::kIdCancel), 1);

    // What comes back is the block as read from the driver at opening, not the older one that
    // SetUp stored.
    EXPECT_TRUE(SameBlock(Analog(), kFromDriver));
    EXPECT_EQ(Driver().GetGlobalGain(), 300);
    EXPECT_EQ(Driver().GetExposure(), 100);
    EXPECT_EQ(Driver().GetMirrorV(), 1);
    EXPECT_EQ(Driver().GetMirrorH(), 0);
    EXPECT_EQ(tv::camsim::CameraAt(0).Register(6), 300u & 0x3F);
    EXPECT_EQ(tv::camsim::CameraAt(0).Register(7), 300u >> 6);
    // Exposure is split like the gain: 100 = 1 * 64 + 36 leaves 36 in register 158 and 1 in
    // register 159.
    EXPECT_EQ(tv::camsim::CameraAt(0).Register(158), 100u & 0x3F);
    EXPECT_EQ(tv::camsim::CameraAt(0).Register(159), 100u >> 6);
  }
  EXPECT_TRUE(Codes().empty());
}

TEST_F(AnalogDialogOpening, OneAnalogDialogPerCameraAtATime) {
  {
    AnalogDialogSession session = Open();
    // A different owner is refused too, so the limit belongs to the camera and not to the owner.
    EXPECT_EQ(Camera().SetAnalogDlg(nullptr, kOwner + 1), 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{ErrNotAvailable});
    // The first one is still the camera's and still works.
    ASSERT_TRUE(session.Automation().MoveTrackbar(session.Page(), 1013, 444));
    EXPECT_EQ(Driver().GetGlobalGain(), 444);
    EXPECT_EQ(session.End(tv::kIdOk), 1);
  }
  // Closed, it opens again (and, with no automation now, ends at once).
  EXPECT_EQ(Camera().SetAnalogDlg(nullptr, kOwner), 1);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(AnalogDialogOpening, WithoutAutomationOrDisplayItIsCancelledAndWritesNothing) {
  // A cancelled dialog still returns 1; 0 is kept for a dialog that could not be opened.
  EXPECT_EQ(Camera().SetAnalogDlg(nullptr, kOwner), 1);
  // Opening alone already refreshed the block from the driver, and cancelling leaves it that way.
  EXPECT_TRUE(SameBlock(Analog(), kFromDriver));
  EXPECT_EQ(Driver().GetGlobalGain(), 300);
  EXPECT_EQ(Driver().GetExposure(), 100);
  EXPECT_EQ(tv::RegKey::Open(settings::kSettingsKey), nullptr);
  EXPECT_EQ(camera::FramePipelineTestPeer::AnalogDialogOf(Camera()), nullptr);
  EXPECT_TRUE(Codes().empty());
}

TEST(AnalogDialogWithoutDriver, IsRefusedWithCodeOne) {
  SimulatedCamera sim;
  // Without a driver there are no values to start from, so the call fails before a session is
  // needed.
  CTavroTestPeer::SetDriver(sim.camera, nullptr);
  EXPECT_EQ(sim.camera.SetAnalogDlg(nullptr, kOwner), 0);
  EXPECT_EQ(sim.Codes(), std::vector<int32_t>{ErrNotAvailable});
}

}  // namespace
