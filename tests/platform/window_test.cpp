/*
 * Checks the window layer through both its tv:: functions and its Tv-prefixed entry points:
 * message queues, window classes, creation, placement, visibility and the pixel surface. Posted
 * messages go into a window's queue, or into the calling thread's queue when no window is given,
 * and readers take them out with or without waiting. Destroying a window wakes its waiting
 * readers, destroys its children and leaves a stale handle that later calls must refuse. Geometry
 * tests follow a size from the outer rectangle through the frame to the client area and its
 * surface.
 */
#include "platform/window/window.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdint>

#include <chrono>
#include <future>
#include <thread>

#include "platform/scoped_env.h"

namespace {

using tavro::test::ScopedEnv;

// A framed style: AdjustWindowRect widens a rectangle with it by 8 at the left, right and bottom
// and by 31 at the top.
constexpr uint32_t kPreviewTopLevelStyle = 0x16CF0000;
// A frameless style: AdjustWindowRect leaves the rectangle as it is, so outer and client size are
// equal.
constexpr uint32_t kPreviewChildStyle = 0x52000000;
// Long enough for any loaded CI machine; only reached when the code under test is broken.
constexpr auto kNoHang = std::chrono::seconds(30);

// Destroys the window when the test ends, whatever happened to it meanwhile.
struct WindowGuard {
  HWND handle;
  ~WindowGuard() { tv::DestroyWindow(handle); }
};

TEST(MessageWindow, ReceivesPostedMessagesInOrder) {
  WindowGuard window{TvCreateMessageWindow()};
  ASSERT_NE(window.handle, nullptr);
  EXPECT_TRUE(tv::IsWindow(window.handle));
  // The higher message number is posted first, so the checks below would notice a queue ordered by
  // number instead of by arrival.
  ASSERT_TRUE(tv::PostMessage(window.handle, 0x8003, 0, 5));
  ASSERT_TRUE(tv::PostMessage(window.handle, 0x8002, 1234, 0));

  TvMessage msg{};
  ASSERT_EQ(TvGetMessage(&msg, window.handle, 0), 1);
  EXPECT_EQ(msg.hwnd, window.handle);
  EXPECT_EQ(msg.message, 0x8003u);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, 5);
  // Peeking takes the message out of the queue, which is why the next peek finds nothing.
  ASSERT_EQ(TvPeekMessage(&msg, window.handle), 1);
  EXPECT_EQ(msg.message, 0x8002u);
  EXPECT_EQ(msg.wParam, 1234u);
  EXPECT_EQ(TvPeekMessage(&msg, window.handle), 0);
}

// A message window has a queue and nothing else, so reading its surface, showing it and moving it
// are refused although the handle is valid.
TEST(MessageWindow, HasNoClientArea) {
  WindowGuard window{TvCreateMessageWindow()};
  tv::SurfaceCopy copy;
  EXPECT_FALSE(tv::ReadWindowSurface(window.handle, &copy));
  EXPECT_FALSE(tv::IsWindowVisible(window.handle));
  EXPECT_FALSE(tv::ShowWindow(window.handle, true));
  EXPECT_FALSE(tv::MoveWindow(window.handle, 0, 0, 10, 10));
}

TEST(MessageQueues, EachWindowHasItsOwnQueue) {
  WindowGuard first{TvCreateMessageWindow()};
  WindowGuard second{TvCreateMessageWindow()};
  ASSERT_TRUE(tv::PostMessage(first.handle, 1, 0, 0));
  TvMessage msg{};
  // The wrong queues are tried first, while the message is still pending. Neither the other window
  // nor the thread's own queue may hand it out.
  EXPECT_FALSE(tv::PeekMessage(&msg, second.handle));
  EXPECT_FALSE(tv::PeekMessage(&msg, nullptr));
  EXPECT_TRUE(tv::PeekMessage(&msg, first.handle));
}

TEST(MessageQueues, NullWindowPostsToTheCallingThread) {
  ASSERT_TRUE(tv::PostMessage(nullptr, 0x8003, 0, 9));
  // Another thread sees nothing of it, and its own posts stay with it.
  auto other = std::async(std::launch::async, [] {
    TvMessage msg{};
    // The main thread's message is still queued at this point, because it is only taken after
    // other.get(). Seeing nothing here therefore means the queues are separate, not that the
    // message was already gone.
    const bool sawMain = tv::PeekMessage(&msg, nullptr);
    tv::PostMessage(nullptr, 0x8003, 0, 4);
    const bool sawOwn = tv::PeekMessage(&msg, nullptr) && msg.lParam == 4;
    return std::make_pair(sawMain, sawOwn);
  });
  const auto [otherSawMain, otherSawOwn] = other.get();
  EXPECT_FALSE(otherSawMain);
  EXPECT_TRUE(otherSawOwn);

  TvMessage msg{};
  ASSERT_EQ(TvGetMessage(&msg, nullptr, 0), 1);
  // A null handle marks a message that was posted to the thread and not to a window.
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, 0x8003u);
  EXPECT_EQ(msg.lParam, 9);
  EXPECT_EQ(TvPeekMessage(&msg, nullptr), 0);
}

TEST(MessageQueues, GetMessageTimesOutOnAnEmptyQueue) {
  WindowGuard window{TvCreateMessageWindow()};
  TvMessage msg{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TvGetMessage(&msg, window.handle, 50), 0);
  // Only the lower bound is checked, since a loaded machine may return much later than the 50 ms
  // asked for.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(TvGetMessage(&msg, nullptr, 20), 0);
}

TEST(MessageQueues, MessagePostedFromAnotherThreadWakesTheReader) {
  WindowGuard window{TvCreateMessageWindow()};
  auto reader = std::async(std::launch::async, [&] {
    TvMessage msg{};
    // A timeout of -1 waits without limit. The result -1 stands for failure and cannot be confused
    // with the expected 77.
    return TvGetMessage(&msg, window.handle, -1) == 1 ? msg.lParam : -1;
  });
  // The post may come before or after the reader starts to wait. In the first case the message is
  // found in the queue, in the second it has to wake the reader.
  std::thread poster([&] { tv::PostMessage(window.handle, 0x8002, 0, 77); });
  poster.join();
  ASSERT_EQ(reader.wait_for(kNoHang), std::future_status::ready);
  EXPECT_EQ(reader.get(), 77);
}

TEST(MessageQueues, DestroyingTheWindowWakesItsReaders) {
  const HWND window = TvCreateMessageWindow();
  std::promise<void> waiting;
  auto reader = std::async(std::launch::async, [&] {
    waiting.set_value();
    TvMessage msg{};
    return TvGetMessage(&msg, window, -1);
  });
  waiting.get_future().wait();
  // The reader may not have started waiting yet; it must return 0 either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(TvDestroyWindow(window), 1);
  ASSERT_EQ(reader.wait_for(kNoHang), std::future_status::ready);
  // 0 is also what a timeout returns, so a reader that waits without limit sees a destroyed window
  // as "no message" and can leave its loop.
  EXPECT_EQ(reader.get(), 0);
}

TEST(MessageQueues, AWindowMayPostIntoAnotherWindowsQueue) {
  const HWND owner = TvCreateWindow(nullptr, 0, 0, 100, 100, "owner");
  tv::WindowParams params;
  params.style = tv::kWsChild;
  params.width = params.height = 10;
  params.parent = owner;
  // The new window gets no queue of its own; its messages go into the owner's queue, where
  // msg.hwnd tells them apart.
  params.queueOf = owner;
  const HWND sharer = tv::CreateWindow(params);
  ASSERT_NE(sharer, nullptr);
  ASSERT_TRUE(tv::PostMessage(sharer, 0x8001, 1, 0));
  ASSERT_TRUE(tv::PostMessage(owner, 0x8001, 2, 0));
  TvMessage msg{};
  // The owner's queue yields both messages in posting order, the sharer's first, though the reader
  // names only the owner.
  ASSERT_TRUE(tv::PeekMessage(&msg, owner));
  EXPECT_EQ(msg.hwnd, sharer);
  ASSERT_TRUE(tv::PeekMessage(&msg, owner));
  EXPECT_EQ(msg.hwnd, owner);

  // The queue stays while a window sharing it goes, and closes with the window that made it.
  params.parent = nullptr;
  // With no child style and no parent the next window is top-level, but queueOf still names the
  // owner: sharing a queue does not depend on parentage.
  params.style = 0;
  const HWND unrelated = tv::CreateWindow(params);  // top-level, yet in owner's queue
  tv::DestroyWindow(sharer);
  EXPECT_TRUE(tv::PostMessage(unrelated, 0x8001, 3, 0));
  ASSERT_TRUE(tv::PeekMessage(&msg, owner));
  EXPECT_EQ(msg.wParam, 3u);
  tv::DestroyWindow(owner);
  // The window sharing the queue was not destroyed, yet posting to it fails because its queue
  // closed with the owner.
  EXPECT_FALSE(tv::PostMessage(unrelated, 0x8001, 4, 0));
  tv::DestroyWindow(unrelated);
}

TEST(MessageQueues, NullMessagePointerTakesNothing) {
  WindowGuard window{TvCreateMessageWindow()};
  tv::PostMessage(window.handle, 1, 0, 0);
  // The refused call must leave the message in the queue, which the peek below confirms.
  EXPECT_EQ(TvGetMessage(nullptr, window.handle, 0), 0);
  TvMessage msg{};
  EXPECT_EQ(TvPeekMessage(&msg, window.handle), 1);
}

TEST(StaleWindow, EveryOperationFailsHarmlessly) {
  const HWND window = TvCreateWindow(nullptr, 0, 0, 64, 48, "gone");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(TvDestroyWindow(window), 1);
  // A made-up value that no creation call returned here. It stands beside a handle that was once
  // valid, as both kinds must be refused in the same way.
  const HWND unknown = reinterpret_cast<HWND>(uintptr_t{0x7});
  for (HWND stale : {window, unknown}) {
    TvMessage msg{};
    tv::Rect rect{1, 2, 3, 4};
    tv::SurfaceCopy copy;
    EXPECT_FALSE(tv::IsWindow(stale));
    EXPECT_EQ(TvDestroyWindow(stale), 0);
    EXPECT_FALSE(tv::PostMessage(stale, 1, 0, 0));
    EXPECT_EQ(TvGetMessage(&msg, stale, 0), 0);
    EXPECT_EQ(TvPeekMessage(&msg, stale), 0);
    EXPECT_FALSE(tv::GetWindowRect(stale, &rect));
    EXPECT_FALSE(tv::GetClientRect(stale, &rect));
    EXPECT_FALSE(tv::MoveWindow(stale, 0, 0, 10, 10));
    EXPECT_FALSE(tv::ShowWindow(stale, true));
    EXPECT_FALSE(tv::IsWindowVisible(stale));
    EXPECT_FALSE(tv::SetFocus(stale));
    EXPECT_FALSE(tv::UpdateWindow(stale));
    EXPECT_FALSE(tv::ReadWindowSurface(stale, &copy));
    // Queries without a success flag answer with a neutral value: 0, an empty title or a null
    // parent.
    EXPECT_EQ(tv::WindowDrawCount(stale), 0u);
    EXPECT_EQ(tv::GetWindowTitle(stale), "");
    EXPECT_EQ(tv::GetWindowStyle(stale), 0u);
    EXPECT_EQ(tv::GetParentWindow(stale), nullptr);
  }
}

TEST(WindowClasses, RegisterAndUnregisterByName) {
  const std::string name = "VideoRenderer_test_class";
  ASSERT_TRUE(tv::RegisterWindowClass(name));
  EXPECT_TRUE(tv::IsWindowClassRegistered(name));
  EXPECT_FALSE(tv::RegisterWindowClass(name));  // already there
  EXPECT_FALSE(tv::RegisterWindowClass(""));

  tv::WindowParams params;
  params.className = name;
  params.style = kPreviewTopLevelStyle;
  params.width = 100;
  params.height = 100;
  const HWND window = tv::CreateWindow(params);
  ASSERT_NE(window, nullptr);
  // A class cannot be removed while a window uses it. Once that window is destroyed the same call
  // succeeds, and after that it fails again because the name is unknown.
  EXPECT_FALSE(tv::UnregisterWindowClass(name));  // still in use
  EXPECT_TRUE(tv::IsWindowClassRegistered(name));
  tv::DestroyWindow(window);
  EXPECT_TRUE(tv::UnregisterWindowClass(name));
  EXPECT_FALSE(tv::IsWindowClassRegistered(name));
  EXPECT_FALSE(tv::UnregisterWindowClass(name));

  EXPECT_EQ(tv::CreateWindow(params), nullptr);  // class gone
}

TEST(CreateWindow, RefusesBadParameters) {
  WindowGuard parent{TvCreateWindow(nullptr, 0, 0, 200, 100, "parent")};
  const HWND destroyed = TvCreateWindow(nullptr, 0, 0, 10, 10, "destroyed");
  tv::DestroyWindow(destroyed);

  // The initialisers fill WindowParams in order: class name, title, style, x, y, width, height,
  // parent, child id and, where given, the window whose queue is shared.
  struct Case {
    const char* what;
    tv::WindowParams params;
  };
  // The limits are tight: INT32_MAX - 9 + 10 puts the right edge one past INT32_MAX, and 16001 x
  // 16000 is 256,016,000 pixels, just above 256 million. 100000 x 100000 would not even fit in 32
  // bits, so the area has to be worked out in a wider type.
  const Case cases[] = {
      {"negative width", {"", "", 0, 0, 0, -1, 10, nullptr, 0}},
      {"negative height", {"", "", 0, 0, 0, 10, -1, nullptr, 0}},
      {"unknown class", {"no_such_class", "", 0, 0, 0, 10, 10, nullptr, 0}},
      {"child without parent", {"", "", tv::kWsChild, 0, 0, 10, 10, nullptr, 0}},
      {"destroyed parent", {"", "", tv::kWsChild, 0, 0, 10, 10, destroyed, 0}},
      {"unknown style bits", {"", "", 0x00000001, 0, 0, 10, 10, nullptr, 0}},
      {"queue of a destroyed window", {"", "", 0, 0, 0, 10, 10, nullptr, 0, destroyed}},
      {"right edge past INT32_MAX", {"", "", 0, INT32_MAX - 9, 0, 10, 10, nullptr, 0}},
      {"bottom edge past INT32_MAX", {"", "", 0, 0, INT32_MAX, 10, 1, nullptr, 0}},
      {"100000 x 100000", {"", "", 0, 0, 0, 100000, 100000, nullptr, 0}},
      {"just over 256 megapixels", {"", "", 0, 0, 0, 16001, 16000, nullptr, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tv::CreateWindow(c.params), nullptr) << c.what;
  }
  // The Tv-prefixed entry point has to refuse bad sizes and destroyed parents as well.
  EXPECT_EQ(TvCreateWindow(nullptr, 0, 0, -5, 10, "x"), nullptr);
  EXPECT_EQ(TvCreateWindow(destroyed, 0, 0, 5, 10, "x"), nullptr);
}

// A window keeps its placement when a move is refused.
TEST(MoveWindow, RefusesWhatCreateWindowRefuses) {
  WindowGuard window{TvCreateWindow(nullptr, 0, 0, 200, 100, "moved")};
  ASSERT_NE(window.handle, nullptr);
  // The right edge lands exactly on INT32_MAX, the last position allowed; the first refused case
  // below starts one further.
  EXPECT_TRUE(tv::MoveWindow(window.handle, INT32_MAX - 10, 0, 10, 10));
  // Rect only serves as a carrier of four numbers here: right and bottom hold a width and a
  // height, not edges.
  for (const tv::Rect& r : {tv::Rect{INT32_MAX - 9, 0, 10, 10}, tv::Rect{0, INT32_MAX, 1, 1},
                            tv::Rect{0, 0, 100000, 100000}, tv::Rect{0, 0, -1, 10}}) {
    EXPECT_FALSE(tv::MoveWindow(window.handle, r.left, r.top, r.right, r.bottom));
  }
  tv::Rect placed{};
  ASSERT_TRUE(tv::GetWindowRect(window.handle, &placed));
  // The placement from the accepted move is still there, so a refused move changes nothing, not
  // even the position.
  EXPECT_EQ(placed.left, INT32_MAX - 10);
  EXPECT_EQ(placed.right, INT32_MAX);
}

TEST(AdjustWindowRect, AddsFixedCaptionAndBorders) {
  tv::Rect rect{0, 0, 640, 480};
  // The frame adds 8 on three sides and 31 at the top, so a 640 x 480 client area needs an outer
  // size of 656 x 519.
  ASSERT_TRUE(tv::AdjustWindowRect(&rect, kPreviewTopLevelStyle));
  EXPECT_EQ(rect.left, -8);
  EXPECT_EQ(rect.top, -31);
  EXPECT_EQ(rect.right, 648);
  EXPECT_EQ(rect.bottom, 488);

  tv::Rect sizingOnly{0, 0, 10, 10};
  ASSERT_TRUE(tv::AdjustWindowRect(&sizingOnly, tv::kWsThickFrame));
  // Without a caption the top grows by the border's 8 only, so the caption accounts for the other
  // 23 of the 31.
  EXPECT_EQ(sizingOnly.top, -8);

  tv::Rect child{5, 6, 7, 8};
  ASSERT_TRUE(tv::AdjustWindowRect(&child, kPreviewChildStyle));
  EXPECT_EQ(child.left, 5);
  EXPECT_EQ(child.top, 6);
  EXPECT_EQ(child.right, 7);
  EXPECT_EQ(child.bottom, 8);

  // An unknown style bit is refused, just as CreateWindow refuses it.
  EXPECT_FALSE(tv::AdjustWindowRect(&rect, 0x00000001));
  EXPECT_FALSE(tv::AdjustWindowRect(nullptr, kPreviewTopLevelStyle));
}

TEST(SystemMetrics, ScreenSizeComesFromTheEnvironment) {
  {
    ScopedEnv unset("TAVRO_SCREEN", std::nullopt);
    EXPECT_EQ(tv::GetSystemMetrics(tv::kSmCxScreen), 1920);
    EXPECT_EQ(tv::GetSystemMetrics(tv::kSmCyScreen), 1080);
  }
  {
    ScopedEnv small("TAVRO_SCREEN", "800x600");
    EXPECT_EQ(tv::GetSystemMetrics(tv::kSmCxScreen), 800);
    EXPECT_EQ(tv::GetSystemMetrics(tv::kSmCyScreen), 600);
  }
  // A value that is not fully well-formed is dropped as a whole: "800" and "800x" do not keep
  // their width, and trailing text such as "px" spoils an otherwise good size.
  for (const char* bad : {"abc", "800", "800x", "0x600", "800x600px", "-1x5"}) {
    ScopedEnv invalid("TAVRO_SCREEN", bad);
    EXPECT_EQ(tv::GetSystemMetrics(tv::kSmCxScreen), 1920) << bad;
    EXPECT_EQ(tv::GetSystemMetrics(tv::kSmCyScreen), 1080) << bad;
  }
  // An unknown metric index yields 0.
  EXPECT_EQ(tv::GetSystemMetrics(42), 0);
}

TEST(TopLevelWindow, ClientAreaHasTheRequestedSize) {
  // TvCreateWindow takes the client size and adds the frame itself, whereas tv::CreateWindow takes
  // the outer size. The position is that of the outer corner in both the call and the outer
  // rectangle.
  WindowGuard window{TvCreateWindow(nullptr, 100, 50, 640, 480, "Viewer")};
  ASSERT_NE(window.handle, nullptr);
  tv::Rect client{}, outer{};
  ASSERT_TRUE(tv::GetClientRect(window.handle, &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.Width(), 640);
  EXPECT_EQ(client.Height(), 480);

  tv::Rect expected{0, 0, 640, 480};
  tv::AdjustWindowRect(&expected, tv::GetWindowStyle(window.handle));
  ASSERT_TRUE(tv::GetWindowRect(window.handle, &outer));
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 50);
  EXPECT_EQ(outer.Width(), expected.Width());
  EXPECT_EQ(outer.Height(), expected.Height());

  EXPECT_EQ(tv::GetWindowTitle(window.handle), "Viewer");
  EXPECT_EQ(tv::GetParentWindow(window.handle), nullptr);
  EXPECT_TRUE(tv::IsWindowVisible(window.handle));
  EXPECT_TRUE(tv::SetFocus(window.handle));
  EXPECT_TRUE(tv::UpdateWindow(window.handle));

  tv::SurfaceCopy surface;
  ASSERT_TRUE(tv::ReadWindowSurface(window.handle, &surface));
  EXPECT_EQ(surface.width, 640);
  EXPECT_EQ(surface.height, 480);
  // 640 pixels of 3 bytes make 1920 bytes per row, already a multiple of 4, so no padding is
  // added.
  EXPECT_EQ(surface.stride, 1920);
  EXPECT_EQ(surface.pixels.size(), 1920u * 480u);
  EXPECT_TRUE(
      std::all_of(surface.pixels.begin(), surface.pixels.end(), [](uint8_t b) { return b == 0; }));
}

TEST(TopLevelWindow, FramedStyleGivesTheClientAreaBack) {
  // The camera layer creates its window from an adjusted rectangle; the client size must come
  // back exactly.
  tv::Rect rect{0, 0, 1600, 1200};
  ASSERT_TRUE(tv::AdjustWindowRect(&rect, kPreviewTopLevelStyle));
  tv::WindowParams params;
  params.title = "Active Window";
  params.style = kPreviewTopLevelStyle;
  // The outer size is 1616 x 1239; taking off the frame of 16 x 39 again must leave exactly 1600 x
  // 1200.
  params.width = rect.Width();
  params.height = rect.Height();
  WindowGuard window{tv::CreateWindow(params)};
  tv::Rect client{};
  ASSERT_TRUE(tv::GetClientRect(window.handle, &client));
  EXPECT_EQ(client.Width(), 1600);
  EXPECT_EQ(client.Height(), 1200);
  EXPECT_EQ(tv::GetWindowStyle(window.handle), kPreviewTopLevelStyle);
}

TEST(ChildWindow, SitsInTheParentsClientCoordinates) {
  WindowGuard parent{TvCreateWindow(nullptr, 0, 0, 800, 600, "app")};
  const HWND child = TvCreateWindow(parent.handle, 10, 20, 320, 240, "child");
  ASSERT_NE(child, nullptr);
  tv::Rect outer{}, client{};
  ASSERT_TRUE(tv::GetWindowRect(child, &outer));
  // Even the window rectangle of a child is relative to the parent's client area, so it runs from
  // 10, 20 to 10 + 320 = 330 and 20 + 240 = 260.
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 20);
  EXPECT_EQ(outer.right, 330);
  EXPECT_EQ(outer.bottom, 260);
  ASSERT_TRUE(tv::GetClientRect(child, &client));
  EXPECT_EQ(client.Width(), 320);
  EXPECT_EQ(client.Height(), 240);
  EXPECT_EQ(tv::GetParentWindow(child), parent.handle);

  tv::WindowParams params;
  params.style = kPreviewChildStyle;
  params.parent = parent.handle;
  params.childId = 0x198C;
  params.x = 1;
  params.y = 2;
  params.width = 30;
  params.height = 40;
  const HWND preview = tv::CreateWindow(params);
  ASSERT_NE(preview, nullptr);
  // The id given at creation is kept with the child and can be read back from its handle.
  EXPECT_EQ(tv::GetWindowChildId(preview), 0x198C);
  ASSERT_TRUE(tv::GetClientRect(preview, &client));
  EXPECT_EQ(client.Width(), 30);
  EXPECT_EQ(client.Height(), 40);
}

// Visibility combines a window's own state with that of its ancestors. Hiding the top window does
// not alter the leaf's own state, so showing the top again is enough to bring the leaf back.
TEST(ChildWindow, IsHiddenWhileAnyAncestorIsHidden) {
  WindowGuard top{TvCreateWindow(nullptr, 0, 0, 800, 600, "app")};
  const HWND middle = TvCreateWindow(top.handle, 0, 0, 400, 300, "middle");
  const HWND leaf = TvCreateWindow(middle, 0, 0, 100, 100, "leaf");
  ASSERT_TRUE(tv::IsWindowVisible(leaf));

  ASSERT_TRUE(tv::ShowWindow(top.handle, false));
  EXPECT_FALSE(tv::IsWindowVisible(leaf));
  EXPECT_FALSE(tv::IsWindowVisible(top.handle));
  // ShowWindow also updates the style of the window it is called on, so the visible bit goes away
  // with it.
  EXPECT_EQ(tv::GetWindowStyle(top.handle) & tv::kWsVisible, 0u);
  ASSERT_TRUE(tv::ShowWindow(top.handle, true));
  EXPECT_TRUE(tv::IsWindowVisible(leaf));

  ASSERT_TRUE(tv::ShowWindow(leaf, false));
  EXPECT_FALSE(tv::IsWindowVisible(leaf));
  // Hiding works downwards only: the parent of a hidden child stays visible.
  EXPECT_TRUE(tv::IsWindowVisible(middle));
}

TEST(ChildWindow, DestroyedWithItsParent) {
  const HWND parent = TvCreateWindow(nullptr, 0, 0, 800, 600, "app");
  const HWND child = TvCreateWindow(parent, 0, 0, 100, 100, "child");
  const HWND grandchild = TvCreateWindow(child, 0, 0, 10, 10, "grandchild");
  ASSERT_NE(grandchild, nullptr);
  auto reader = std::async(std::launch::async, [&] {
    TvMessage msg{};
    // Waits on the grandchild, two levels below the window being destroyed. It must return whether
    // it was already waiting when the window went or only starts afterwards.
    return TvGetMessage(&msg, grandchild, -1);
  });
  ASSERT_EQ(TvDestroyWindow(parent), 1);
  EXPECT_FALSE(tv::IsWindow(child));
  EXPECT_FALSE(tv::IsWindow(grandchild));
  ASSERT_EQ(reader.wait_for(kNoHang), std::future_status::ready);
  EXPECT_EQ(reader.get(), 0);
}

TEST(MoveWindow, ResizesTheClientAreaAndSurface) {
  WindowGuard window{TvCreateWindow(nullptr, 0, 0, 4, 4, "resize")};
  tv::Rect outer{};
  ASSERT_TRUE(tv::GetWindowRect(window.handle, &outer));
  // Outer size of a 5 x 3 client area with the same frame.
  ASSERT_TRUE(tv::MoveWindow(window.handle, 7, 9, outer.Width() + 1, outer.Height() - 1));
  tv::Rect client{}, moved{};
  ASSERT_TRUE(tv::GetClientRect(window.handle, &client));
  EXPECT_EQ(client.Width(), 5);
  EXPECT_EQ(client.Height(), 3);
  ASSERT_TRUE(tv::GetWindowRect(window.handle, &moved));
  EXPECT_EQ(moved.left, 7);
  EXPECT_EQ(moved.top, 9);

  tv::SurfaceCopy surface;
  ASSERT_TRUE(tv::ReadWindowSurface(window.handle, &surface));
  EXPECT_EQ(surface.width, 5);
  EXPECT_EQ(surface.height, 3);
  EXPECT_EQ(surface.stride, 16);  // 15 bytes padded to 4
  // Three rows of 16 bytes: the padding counts for the last row as well.
  EXPECT_EQ(surface.pixels.size(), 48u);

  EXPECT_FALSE(tv::MoveWindow(window.handle, 0, 0, -1, 10));
  // Shrinking below the frame leaves an empty client area, never a negative one.
  ASSERT_TRUE(tv::MoveWindow(window.handle, 0, 0, 4, 4));
  ASSERT_TRUE(tv::GetClientRect(window.handle, &client));
  EXPECT_EQ(client.Width(), 0);
  EXPECT_EQ(client.Height(), 0);
}

}  // namespace
