#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// An owned open file, the stand-in for a file handle opened without sharing: while one handle
// holds a regular file, every other open of it (in this or another process) fails; devices stay
// shared. The handle is closed by Close or by destruction; the size the file had when it was
// opened is kept.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens an existing file for writing and truncates it; when there is none, creates a new one.
  // A closed handle (IsOpen false) when neither works or another handle holds the file.
  static FileHandle OpenForWriting(const char* name);
  // Holds an existing file against other handles without changing it; a closed handle when it is
  // missing, cannot be opened or another handle holds it.
  static FileHandle OpenForHolding(const char* name);
  // Opens an existing regular file for reading; a closed handle when it is missing, cannot be
  // opened, another handle holds it, or it is no regular file (a FIFO, a device, a directory:
  // refused at once, without waiting for a writer).
  static FileHandle OpenForReading(const char* name);

  bool IsOpen() const { return fd_ >= 0; }
  // Size in bytes when the file was opened (0 for a file opened for writing).
  uint64_t Size() const { return size_; }

  // Writes all bytes at the current position and moves past them; false when not all were
  // written.
  bool Write(const void* data, std::size_t bytes);
  // Writes `count` runs of runBytes each at the current position, back to back: run i starts at
  // first + i * step in memory (step may be negative, for rows written bottom-up). As few system
  // calls as the system's gather limit allows; false when not all were written.
  bool WriteRuns(const uint8_t* first, std::ptrdiff_t step, std::size_t runBytes, int count);
  // Cuts the file to size bytes and moves the current position there; false when the system
  // refused.
  bool TruncateTo(uint64_t size);
  // Writes all bytes at offset without moving the current position.
  bool WriteAt(uint64_t offset, const void* data, std::size_t bytes);
  // Reads up to bytes from the current position; the count read (short at the end of the file),
  // or -1 on a read error.
  int64_t Read(void* data, std::size_t bytes);
  // Closes the file; false when the system reported an error doing so (data may be lost).
  // Closing a closed handle does nothing and returns true.
  bool Close();

 private:
  FileHandle(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace tv
