// The request codes, pipes and buffers each operation uses, seen by a device object that records
// every request (the simulated camera accepts either code of a pair, so it cannot tell them apart).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver_probe.h"
#include "platform/device/device_namespace.h"

namespace devtest {
namespace {

struct Request {
  uint32_t code;
  uint32_t pipe;  // 0xFFFFFFFF for the parameter request
  uint32_t outSize;
  // The input bytes as sent: the pipe number for a pipe request, the whole record for a parameter
  // request.
  std::vector<uint8_t> in;
};

// Answers every request; moves outSize bytes unless told to move a set count or to fail.
class RecordingDevice : public tv::DeviceObject {
 public:
  // Every handle gets its own session, but all of them record into this one object, so requests
  // made on different handles end up in a single list in the order they arrived.
  std::unique_ptr<tv::DeviceSession> Open() override { return std::make_unique<Session>(this); }

  // Returns a copy made under the lock, because the driver's transfer thread may be adding
  // requests while a test polls the list.
  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Restarts the count that FailRequest refers to, but leaves the chosen index, the fail flag and
  // the move count in force.
  void Clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }
  // This and the two setters below write without the lock, so call them only while no transfer is
  // running.
  void FailAll(bool fail) { fail_ = fail; }
  // Fails only the request with this index (counted from 0 since the last Clear).
  void FailRequest(std::size_t index) { failIndex_ = index; }
  // A negative count goes back to moving the full size asked for.
  void MoveCount(int count) { moveCount_ = count; }

 private:
  class Session : public tv::DeviceSession {
   public:
    explicit Session(RecordingDevice* device) : device_(device) {}
    bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                 uint32_t* returned) override {
      // The output buffer is not passed on, so a read that succeeds leaves the caller's bytes as
      // they were; tests can check codes and counts, not data.
      return device_->Record(code, in, inSize, outSize, returned);
    }

   private:
    RecordingDevice* device_;
  };

  bool Record(uint32_t code, const void* in, uint32_t inSize, uint32_t outSize,
              uint32_t* returned) {
    std::lock_guard lock(mutex_);
    const auto* bytes = static_cast<const uint8_t*>(in);
    Request r{code, 0xFFFFFFFF, outSize, std::vector<uint8_t>(bytes, bytes + inSize)};
    // A pipe request carries its pipe number as a four-byte input. Other requests keep the
    // 0xFFFFFFFF marker.
    if (code != IOCTL_SET_PARAMETER && inSize == 4) std::memcpy(&r.pipe, in, 4);
    requests_.push_back(std::move(r));
    // The request is stored before this decision, so failed ones appear in the list too, and its
    // own index is the size less one. On failure the returned count is not touched.
    if (fail_ || requests_.size() - 1 == failIndex_) return false;
    *returned = moveCount_ >= 0 ? static_cast<uint32_t>(moveCount_) : outSize;
    return true;
  }

  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  bool fail_ = false;
  // No request can have this index, so nothing fails until a test picks one.
  std::size_t failIndex_ = SIZE_MAX;
  int moveCount_ = -1;
};

class RequestCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver member was built before the name was registered, so slot 0 is selected again
    // afterwards to bind it to the recording device.
    tv::DeviceNamespace::Process().Register(kName, device);
    ASSERT_EQ(driver.SetDeviceIndex(0), device::kOk);
    ASSERT_STREQ(driver.m_szPath, kName);
  }
  // The namespace is shared by the whole process, so the entry has to go before the next test
  // registers a device of its own under the same name.
  void TearDown() override { tv::DeviceNamespace::Process().Unregister(kName, device.get()); }

  tv::DeviceHandle OpenProbe() {
    tv::DeviceHandle h = nullptr;
    // An EXPECT, because ASSERT can only be used in functions returning void. The caller closes
    // the handle.
    EXPECT_EQ(CKLVSdkLib::OpenDevice(&h, kName), 1);
    return h;
  }

  // Must equal the path the driver builds from the base name given to it below, with the index 0
  // at the end.
  static constexpr const char* kName = "\\\\.\\RecordingCam-0";
  std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
  LibProbe driver{"RecordingCam"};
};

TEST_F(RequestCodes, PipeTransferChoosesTheCodeOfThePairAndReportsTheCount) {
  tv::DeviceHandle h = OpenProbe();
  uint8_t buffer[100] = {};
  uint32_t returned = 99;
  EXPECT_EQ(CKLVSdkLib::PipeTransfer(h, 2, 100, buffer, &returned, true), 0);
  EXPECT_EQ(returned, 100u);
  EXPECT_EQ(CKLVSdkLib::PipeTransfer(h, 1, 50, buffer, &returned, false), 0);
  EXPECT_EQ(CKLVSdkLib::PipeTransferLarge(h, 2, 100, buffer, &returned, true), 0);
  EXPECT_EQ(CKLVSdkLib::PipeTransferLarge(h, 0, 100, buffer, &returned, false), 0);
  const auto r = device->Requests();
  ASSERT_EQ(r.size(), 4u);
  // The low two bits of a Windows control code give the transfer method, 1 for in-direct and 2 for
  // out-direct. The last argument chooses between them: true gives 0x222051 or, for large
  // requests, 0x2220A9, and false gives 0x22204E or 0x2220A6.
  EXPECT_EQ(r[0].code, 0x222051u);
  EXPECT_EQ(r[0].pipe, 2u);
  EXPECT_EQ(r[0].outSize, 100u);
  EXPECT_EQ(r[1].code, 0x22204Eu);
  EXPECT_EQ(r[1].pipe, 1u);
  EXPECT_EQ(r[1].outSize, 50u);
  EXPECT_EQ(r[2].code, 0x2220A9u);
  EXPECT_EQ(r[3].code, 0x2220A6u);
  CKLVSdkLib::CloseDevice(&h);
}

TEST_F(RequestCodes, PipeTransferResultCodes) {
  tv::DeviceHandle h = OpenProbe();
  uint8_t buffer[8] = {};
  uint32_t returned = 99;
  EXPECT_EQ(CKLVSdkLib::PipeTransfer(h, 0, 8, nullptr, &returned, true), -2);
  EXPECT_EQ(CKLVSdkLib::PipeTransfer(nullptr, 0, 8, buffer, &returned, true), -3);
  // Buffer and handle are both null here and the result is -2, so the buffer is checked first.
  EXPECT_EQ(CKLVSdkLib::PipeTransferLarge(nullptr, 0, 8, nullptr, &returned, true), -2);
  EXPECT_TRUE(device->Requests().empty());
  device->FailAll(true);
  EXPECT_EQ(CKLVSdkLib::PipeTransfer(h, 0, 8, buffer, &returned, true), -1);
  // The device leaves the count alone when it fails, so the 0 comes from PipeTransfer itself.
  EXPECT_EQ(returned, 0u);
  device->FailAll(false);
  device->MoveCount(3);
  EXPECT_EQ(CKLVSdkLib::PipeTransfer(h, 0, 8, buffer, &returned, true), 0);  // the count is ours
  EXPECT_EQ(returned, 3u);
  CKLVSdkLib::CloseDevice(&h);
}

TEST_F(RequestCodes, PipeReadAndWriteWantExactlyTheLength) {
  tv::DeviceHandle h = OpenProbe();
  uint8_t buffer[64] = {};
  EXPECT_EQ(CKLVSdkLib::PipeRead(nullptr, 1, 64, buffer), device::kNoDevice);
  EXPECT_EQ(CKLVSdkLib::PipeWrite(nullptr, 0, 64, buffer), device::kNoDevice);
  EXPECT_EQ(CKLVSdkLib::PipeRead(h, 1, 64, buffer), device::kOk);
  EXPECT_EQ(CKLVSdkLib::PipeWrite(h, 0, 64, buffer), device::kOk);
  EXPECT_EQ(CKLVSdkLib::PipeRead(h, 1, 64, nullptr), device::kTransferFailed);
  // One byte too few and one too many both count as failure, unlike PipeTransfer, which reports
  // success and leaves the comparison to its caller.
  for (int count : {63, 65}) {
    device->MoveCount(count);
    EXPECT_EQ(CKLVSdkLib::PipeRead(h, 1, 64, buffer), device::kTransferFailed) << count;
    EXPECT_EQ(CKLVSdkLib::PipeWrite(h, 0, 64, buffer), device::kTransferFailed) << count;
  }
  device->MoveCount(-1);
  device->FailAll(true);
  EXPECT_EQ(CKLVSdkLib::PipeWrite(h, 0, 64, buffer), device::kTransferFailed);
  const auto r = device->Requests();
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].code, IOCTL_PIPE_OUT_DIRECT);  // read
  EXPECT_EQ(r[1].code, IOCTL_PIPE_IN_DIRECT);   // write
  CKLVSdkLib::CloseDevice(&h);
}

TEST_F(RequestCodes, CommandsGoInDirectOnPipeZeroAndRepliesAreReadTwiceFromPipeOne) {
  uint8_t value = 0;
  ASSERT_EQ(driver.ReadPort(15, &value), 1);
  const auto r = device->Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].code, 0x222051u);
  EXPECT_EQ(r[0].pipe, 0u);
  EXPECT_EQ(r[0].outSize, 64u);
  for (int i : {1, 2}) {
    EXPECT_EQ(r[i].code, 0x22204Eu);
    EXPECT_EQ(r[i].pipe, 1u);
    EXPECT_EQ(r[i].outSize, 64u);
  }
}

TEST_F(RequestCodes, ReplyIsDecidedByTheSecondRead) {
  // Requests of a port read: 0 the command, 1 and 2 the two reads of the reply.
  uint8_t value = 0x55;
  // A failed first read is ignored as long as the second succeeds.
  device->FailRequest(1);
  EXPECT_EQ(driver.ReadPort(15, &value), 1);
  device->Clear();
  device->FailRequest(2);
  value = 0x55;
  EXPECT_EQ(driver.ReadPort(15, &value), 0);
  // On failure ReadPort sets the value to 0, whereas the serial ROM read further down leaves the
  // caller's value as it was.
  EXPECT_EQ(value, 0);

  // The serial ROM read ignores a failed command write: the reads still decide.
  device->Clear();
  device->FailRequest(0);
  EXPECT_EQ(driver.ReadSromAddress(0x1800, &value), 1);
  device->Clear();
  device->FailRequest(2);
  value = 0x55;
  EXPECT_EQ(driver.ReadSromAddress(0x1800, &value), 0);
  EXPECT_EQ(value, 0x55);
}

TEST_F(RequestCodes, TriggerWaitSendsTheParameterRecord) {
  // Four different bytes, so that a wrong byte order would show. The wait stands at offset 4,
  // lowest byte first, after a 1 at offset 0, and the rest of the 44 bytes is zero.
  driver.SetTriggerWait(0x01020304);
  const auto r = device->Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].code, 0x2220A0u);
  EXPECT_EQ(r[0].outSize, 0u);
  std::vector<uint8_t> record(44, 0);
  record[0] = 1;
  record[4] = 0x04;
  record[5] = 0x03;
  record[6] = 0x02;
  record[7] = 0x01;
  EXPECT_EQ(r[0].in, record);
}

TEST_F(RequestCodes, TransferThreadRequestsOutDirectAndReadsByTheLargeSwitch) {
  ASSERT_EQ(driver.AllocateFrameBuffers(64, 0, 64, 16, 0, 16, 2), device::kOk);  // 1024 samples
  for (int large : {0, 1}) {
    // Set directly, since a frame this small would not select large requests by its size.
    driver.m_bLargeTransfer = large;
    device->Clear();
    ASSERT_EQ(driver.StartTransfer(), device::kOk);
    // Eight requests are the prepare packet, three full pairs of request and read, and the start
    // of a fourth.
    ASSERT_TRUE(WaitUntil([&] { return device->Requests().size() >= 8; }));
    ASSERT_EQ(driver.StopTransfer(), device::kOk);
    const auto r = device->Requests();
    // The prepare packet on a handle of its own, then request and read by turns.
    EXPECT_EQ(r[0].code, IOCTL_PIPE_IN_DIRECT);
    EXPECT_EQ(r[0].pipe, 0u);
    // Goes by pairs from index 1; the bound skips a last frame request whose read was never made
    // because the transfer stopped.
    for (std::size_t i = 1; i + 1 < r.size(); i += 2) {
      EXPECT_EQ(r[i].code, IOCTL_PIPE_OUT_DIRECT) << i;
      EXPECT_EQ(r[i].pipe, 0u);
      EXPECT_EQ(r[i].outSize, 64u);
      EXPECT_EQ(r[i + 1].code, large ? IOCTL_PIPE_LARGE_IN_DIRECT : IOCTL_PIPE_IN_DIRECT) << i;
      EXPECT_EQ(r[i + 1].pipe, 2u);
      EXPECT_EQ(r[i + 1].outSize, 1024u);
    }
  }
}

TEST_F(RequestCodes, SingleShotRequestsInDirectAndReadsByTheLargeSwitch) {
  ASSERT_EQ(driver.AllocateFrameBuffers(64, 0, 64, 16, 0, 16, 2), device::kOk);
  // Set after the buffers are made: the read length follows the flag at the time of the shot, 1024
  // samples x 2 = 2048 bytes.
  driver.m_bSixteenBit = 1;
  for (int large : {0, 1}) {
    driver.m_bLargeTransfer = large;
    device->Clear();
    ASSERT_EQ(driver.ShootFrame(), device::kOk);
    const auto r = device->Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].code, IOCTL_PIPE_IN_DIRECT);  // prepare
    // The single shot sends its frame request in-direct, while the transfer thread sends its own
    // out-direct; both use pipe 0.
    EXPECT_EQ(r[1].code, IOCTL_PIPE_IN_DIRECT);  // frame request on the kept handle
    EXPECT_EQ(r[1].pipe, 0u);
    EXPECT_EQ(r[2].code, large ? IOCTL_PIPE_LARGE_IN_DIRECT : IOCTL_PIPE_IN_DIRECT);
    EXPECT_EQ(r[2].pipe, 2u);
    EXPECT_EQ(r[2].outSize, 2048u);  // two bytes per sample
  }
}

}  // namespace
}  // namespace devtest
