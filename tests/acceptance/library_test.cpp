// End to end through the public header and the shared library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tavro/tavro518qx.h"

namespace {

// Empties one queue without waiting and returns what was in it, in the order it came out. A null
// window selects the calling thread's own queue. The tests call it both to inspect messages and,
// with the result ignored, to discard leftovers before the part they check.
std::vector<TvMessage> TakeMessages(HWND window) {
  std::vector<TvMessage> messages;
  TvMessage message{};
  while (TvPeekMessage(&message, window)) messages.push_back(message);
  return messages;
}

// Each Tavro_GetLastError call takes one recorded code out of the camera's history and gives 0
// once none is left, so the loop ends with an empty history. A handle that names no camera also
// gives 0 and ends it at once.
void DrainHistory(uint32_t handle) {
  while (Tavro_GetLastError(handle) != 0) {
  }
}

// A camera on a message window of its own, released at the end.
class Library : public testing::Test {
 protected:
  void SetUp() override {
    window = TvCreateMessageWindow();
    ASSERT_NE(window, nullptr);
    handle = Tavro_Initialize(window);
    ASSERT_NE(handle, 0u);
    // Codes and messages left over from initialization are dropped here, from the history, the
    // window's queue and the thread's queue, so that a test can compare exact codes and counts.
    DrainHistory(handle);
    TakeMessages(window);
    TakeMessages(nullptr);
  }
  void TearDown() override {
    // The camera goes before its window, so the window exists for as long as the camera may post
    // to it.
    EXPECT_EQ(Tavro_Release(handle), 1);
    TvDestroyWindow(window);
  }
  HWND window = nullptr;
  uint32_t handle = 0;
};

TEST(LibraryWithoutCamera, DllVersionNeedsNoHandle) { EXPECT_EQ(Tavro_GetDllVersion(), 27657503); }

TEST(LibraryWithoutCamera, ReleaseTwice) {
  const uint32_t handle = Tavro_Initialize(nullptr);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Tavro_Release(handle), 1);
  // After the first release the handle names no camera, so the second call gives the
  // invalid-handle result 0.
  EXPECT_EQ(Tavro_Release(handle), 0);
}

TEST_F(Library, ErrorNotificationCarriesTheCode) {
  ASSERT_EQ(Tavro_SetColorMode(handle, 12), 0);
  TvMessage message{};
  // The wait is bounded, so a notification that is not posted fails the test instead of hanging
  // it; 1 means a message was delivered.
  ASSERT_EQ(TvGetMessage(&message, window, 10000), 1);
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(message.lParam, ErrParameter);
  // The same failure is reported twice, once as a posted message and once in the history, and
  // reading one does not use up the other.
  EXPECT_EQ(Tavro_GetLastError(handle), ErrParameter);
}

TEST_F(Library, ColorModeReportsSignificantBits) {
  // Each reported value is 6 below the mode that was set: 16 gives 10, 48 gives 42 and 64 gives
  // 58.
  struct {
    int32_t bits, reported;
  } const modes[] = {{16, 10}, {48, 42}, {64, 58}};
  for (const auto& mode : modes) {
    ASSERT_EQ(Tavro_SetColorMode(handle, mode.bits), 1);
    EXPECT_EQ(Tavro_GetColorMode(handle), mode.reported);
  }
  EXPECT_EQ(Tavro_SetColorMode(handle, 12), 0);
  // A refused mode leaves the previous one in force: the loop ended with 64, so 58 is still
  // reported after the attempt to set 12.
  EXPECT_EQ(Tavro_GetColorMode(handle), 58);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrParameter);
}

TEST_F(Library, UnsupportedFunctions) {
  EXPECT_EQ(Tavro_GetConfigFilter(handle), -1);
  EXPECT_EQ(Tavro_GetLastError(handle), ErrNotSupported);
  EXPECT_EQ(Tavro_Fps(handle), 0);
  EXPECT_EQ(Tavro_SetSamplingRate(handle, 1), 0);
  // Only the filter call recorded its code, and that was read above. The other two failures are
  // just posted, so the history is empty here while the window's queue holds three messages.
  EXPECT_EQ(Tavro_GetLastError(handle), 0);
  std::vector<intptr_t> codes;
  for (const TvMessage& message : TakeMessages(window)) codes.push_back(message.lParam);
  EXPECT_EQ(codes, (std::vector<intptr_t>{ErrNotSupported, ErrNotSupported, ErrNotSupported}));
}

TEST_F(Library, PostedOnlyFailuresWithoutWindowReachTheCallingThread) {
  const uint32_t bare = Tavro_Initialize(nullptr);
  ASSERT_NE(bare, 0u);
  // The fixture's camera has a window of its own, so after this clearing the thread's queue shows
  // only what the windowless camera causes.
  DrainHistory(bare);
  TakeMessages(nullptr);
  EXPECT_EQ(Tavro_SetAutoIris(bare, 3), 0);
  const auto messages = TakeMessages(nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
  EXPECT_EQ(messages[0].lParam, ErrParameter);
  EXPECT_EQ(Tavro_GetLastError(bare), 0);
  EXPECT_EQ(Tavro_Release(bare), 1);
}

// Every defined export with a handle that names no camera: its invalid-handle result, output
// arguments untouched, and no notification anywhere.
struct InvalidHandleCase {
  const char* name;
  // The second argument is the cell the test watches for writes. Entries whose function has no
  // output argument leave it unnamed.
  std::function<int32_t(uint32_t, int32_t*)> call;
  // Either 0 or -1, depending on the function: GetWaitTime, GetColorMode and GetSubSample give -1,
  // while Width, Height and the mirror getters give 0.
  int32_t result;
};

// Some arguments would fail on a live camera too, such as colour mode 12, which posts ErrParameter
// there. With an unknown handle no message may appear, so the handle has to be checked before the
// arguments.
const InvalidHandleCase kInvalidHandleCases[] = {
    {"Release", [](uint32_t h, int32_t*) { return Tavro_Release(h); }, 0},
    {"GetLastError", [](uint32_t h, int32_t*) { return Tavro_GetLastError(h); }, 0},
    {"GetStatus", [](uint32_t h, int32_t* out) { return Tavro_GetStatus(h, out); }, 0},
    {"GetVideoFormat", [](uint32_t h, int32_t* out) { return Tavro_GetVideoFormat(h, out); }, 0},
    {"GetSamplingRate", [](uint32_t h, int32_t* out) { return Tavro_GetSamplingRate(h, out); }, 0},
    {"GetConfigFilter", [](uint32_t h, int32_t*) { return Tavro_GetConfigFilter(h); }, 0},
    {"SetConfigFilter", [](uint32_t h, int32_t*) { return Tavro_SetConfigFilter(h); }, 0},
    {"Fpga_ReadRegister",
     [](uint32_t h, int32_t* out) { return Tavro_Fpga_ReadRegister(h, 1, out); }, 0},
    {"Fpga_WriteRegister", [](uint32_t h, int32_t*) { return Tavro_Fpga_WriteRegister(h, 1, 2); },
     0},
    {"Fps", [](uint32_t h, int32_t*) { return Tavro_Fps(h); }, 0},
    {"GetHalfClock", [](uint32_t h, int32_t* out) { return Tavro_GetHalfClock(h, out); }, 0},
    {"SetHalfClock", [](uint32_t h, int32_t*) { return Tavro_SetHalfClock(h, 1); }, 0},
    {"SetCrossbar", [](uint32_t h, int32_t*) { return Tavro_SetCrossbar(h, 1, 1); }, 0},
    {"SetSamplingRate", [](uint32_t h, int32_t*) { return Tavro_SetSamplingRate(h, 1); }, 0},
    {"SetAutoIris", [](uint32_t h, int32_t*) { return Tavro_SetAutoIris(h, 9); }, 0},
    {"GetAutoIris", [](uint32_t h, int32_t* out) { return Tavro_GetAutoIris(h, out); }, 0},
    {"SetWaitTime", [](uint32_t h, int32_t*) { return Tavro_SetWaitTime(h, 5); }, 0},
    {"GetWaitTime", [](uint32_t h, int32_t*) { return Tavro_GetWaitTime(h); }, -1},
    {"Width", [](uint32_t h, int32_t*) { return Tavro_Width(h); }, 0},
    {"Height", [](uint32_t h, int32_t*) { return Tavro_Height(h); }, 0},
    {"SetColorMode", [](uint32_t h, int32_t*) { return Tavro_SetColorMode(h, 12); }, 0},
    {"GetColorMode", [](uint32_t h, int32_t*) { return Tavro_GetColorMode(h); }, -1},
    {"SetSubSample", [](uint32_t h, int32_t*) { return Tavro_SetSubSample(h, 0); }, 0},
    {"GetSubSample", [](uint32_t h, int32_t*) { return Tavro_GetSubSample(h); }, -1},
    {"SetMirrorH", [](uint32_t h, int32_t*) { return Tavro_SetMirrorH(h, 1); }, 0},
    {"SetMirrorV", [](uint32_t h, int32_t*) { return Tavro_SetMirrorV(h, 1); }, 0},
    {"GetMirrorH", [](uint32_t h, int32_t*) { return Tavro_GetMirrorH(h); }, 0},
    {"GetMirrorV", [](uint32_t h, int32_t*) { return Tavro_GetMirrorV(h); }, 0},
    {"ReadRegister", [](uint32_t h, int32_t* out) { return Tavro_ReadRegister(h, 1, out); }, 0},
    {"ReadRegisterEx", [](uint32_t h, int32_t* out) { return Tavro_ReadRegisterEx(h, 1, out); }, 0},
    {"WriteRegister", [](uint32_t h, int32_t*) { return Tavro_WriteRegister(h, 1, 1); }, 0},
    {"WriteRegisterEx", [](uint32_t h, int32_t*) { return Tavro_WriteRegisterEx(h, 1, 1); }, 0},
    {"ReadSromID", [](uint32_t h, int32_t* out) { return Tavro_ReadSromID(h, 1, out); }, 0},
    {"WriteSromID", [](uint32_t h, int32_t*) { return Tavro_WriteSromID(h, 1, 1); }, 0},
    {"GetIOPort",
     [](uint32_t h, int32_t* out) {
       // This function writes a single byte, so a local marker stands in for the shared cell. A
       // changed byte is at most 255 and so can't equal the 1234 the test expects to find.
       uint8_t value = 0x5A;
       const int32_t result = Tavro_GetIOPort(h, &value, 0, 0);
       if (value != 0x5A) *out = value;  // a written byte shows through the checked output
       return result;
     },
     0},
    {"SetIOPort", [](uint32_t h, int32_t*) { return Tavro_SetIOPort(h, 1); }, 0},
    {"SetCameraDlg", [](uint32_t h, int32_t*) { return Tavro_SetCameraDlg(h, nullptr); }, 0},
    {"SetAnalogDlg", [](uint32_t h, int32_t*) { return Tavro_SetAnalogDlg(h, nullptr); }, 0},
    {"SetImageDlg", [](uint32_t h, int32_t*) { return Tavro_SetImageDlg(h, nullptr); }, 0},
};

class InvalidHandle : public testing::TestWithParam<InvalidHandleCase> {};

// A live camera with a window is kept throughout, so a lookup that wrongly matched it, or a
// notification sent to it, would show.
TEST_P(InvalidHandle, GivesTheInvalidResultAndPostsNothing) {
  HWND window = TvCreateMessageWindow();
  const uint32_t live = Tavro_Initialize(window);
  ASSERT_NE(live, 0u);
  TakeMessages(window);
  TakeMessages(nullptr);

  for (uint32_t handle : {0u, live + 1, live ^ 0x80000000u, 0xFFFFFFFFu}) {
    // Zero was ruled out above, and the neighbour and the flipped top bit always differ from the
    // live handle. Only 0xFFFFFFFF could coincide with it, and is then skipped.
    if (handle == live) continue;
    int32_t out = 1234;
    EXPECT_EQ(GetParam().call(handle, &out), GetParam().result) << handle;
    EXPECT_EQ(out, 1234) << handle;
  }
  // Both queues are checked, because errors without an application window go to the calling
  // thread's queue.
  EXPECT_TRUE(TakeMessages(window).empty());
  EXPECT_TRUE(TakeMessages(nullptr).empty());
  EXPECT_EQ(Tavro_Release(live), 1);
  TvDestroyWindow(window);
}

// The entry names become the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(DefinedExports, InvalidHandle, testing::ValuesIn(kInvalidHandleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The shared device table lives as long as a camera of any process uses it: a camera of a second
// process finds it without clearing it.
TEST(SharedDeviceTable, ASecondProcessKeepsWhatIsThere) {
  // This camera stays alive until the end, so the table is in use while the child comes and goes.
  const uint32_t first = Tavro_Initialize(nullptr);
  ASSERT_NE(first, 0u);
  const std::string name = std::string("/") + std::getenv("TAVRO_SHM_NAME");
  // Without O_CREAT the open succeeds only if the library has already made the table.
  const int fd = shm_open(name.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  auto* view =
      static_cast<uint8_t*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  close(fd);
  ASSERT_NE(view, MAP_FAILED);
  view[1000] = 0xA5;  // inside the part a newly made table gets cleared

  const int child = tavro::test::RunInChild([] {
    const uint32_t second = Tavro_Initialize(nullptr);
    if (second == 0) return 1;
    Tavro_Release(second);
    return 0;
  });
  EXPECT_EQ(child, 0);
  // The mark is read after the child has both initialized and released its camera, so neither step
  // may clear the table.
  EXPECT_EQ(view[1000], 0xA5);
  munmap(view, 4096);
  EXPECT_EQ(Tavro_Release(first), 1);
}

// The table goes with the last camera that used it, so no file is left behind.
TEST(SharedDeviceTable, GoesWithTheLastCameraReleased) {
  const std::string name = std::string("/") + std::getenv("TAVRO_SHM_NAME");
  // Probes by opening without O_CREAT, so asking can't create the table, and closes the descriptor
  // again.
  const auto exists = [&name] {
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
  };
  const uint32_t first = Tavro_Initialize(nullptr);
  const uint32_t second = Tavro_Initialize(nullptr);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(exists());
  EXPECT_EQ(Tavro_Release(first), 1);
  // The second camera still uses the table, so the first release must leave it in place.
  EXPECT_TRUE(exists());
  EXPECT_EQ(Tavro_Release(second), 1);
  EXPECT_FALSE(exists());
}

}  // namespace
