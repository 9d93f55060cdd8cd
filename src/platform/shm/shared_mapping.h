#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace tv {

// A named shared memory section mapped into this process, visible to every process that opens
// the same name. The host name is TAVRO_SHM_NAME when that is set, else the name given.
//
// The section goes when the last mapping of it, in any process, is destroyed: each mapping holds
// a shared lock on the host object for its lifetime, and the one destroyed last gets the object
// to itself and removes the name. A process that dies loses its lock with it. A mapping is made
// only of an object that still has its name, so no process is left alone with a removed one.
class SharedMapping {
 public:
  // The name of the host object behind a section name: "/" + the chosen name with every
  // character outside [A-Za-z0-9_-] written as %XX; empty when there is no name or it is too long.
  static std::string HostName(const char* name);

  // Opens an existing section; null when none exists or it cannot be mapped.
  static std::unique_ptr<SharedMapping> Open(const char* name);
  // Opens the section, creating it zero-filled with the given size when none exists.
  static std::unique_ptr<SharedMapping> OpenOrCreate(const char* name, std::size_t size);
  // Unmaps the view; the last mapping of the section removes it.
  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  void* View() const { return view_; }
  std::size_t Size() const { return size_; }

 private:
  SharedMapping(std::string host, int fd, void* view, std::size_t size)
      : host_(std::move(host)), fd_(fd), view_(view), size_(size) {}
  // Maps the whole object; createSize 0 opens an existing one only.
  static std::unique_ptr<SharedMapping> Map(const char* name, std::size_t createSize);
  std::string host_;
  int fd_;  // open for the mapping's lifetime: it carries the shared lock
  void* view_;
  std::size_t size_;
};

}  // namespace tv
