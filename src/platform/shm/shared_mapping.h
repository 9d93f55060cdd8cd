#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace tv {

// A named shared memory section mapped into this process, visible to every process that opens
// the same name. The host name is TAVRO_SHM_NAME when that is set, else the name given.
class SharedMapping {
 public:
  // The name of the host object behind a section name: "/" + the chosen name with every
  // character outside [A-Za-z0-9_-] written as %XX; empty when there is no name or it is too long.
  static std::string HostName(const char* name);

  // Opens an existing section; null when none exists or it cannot be mapped.
  static std::unique_ptr<SharedMapping> Open(const char* name);
  // Opens the section, creating it zero-filled with the given size when none exists.
  static std::unique_ptr<SharedMapping> OpenOrCreate(const char* name, std::size_t size);
  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  void* View() const { return view_; }
  std::size_t Size() const { return size_; }

 private:
  SharedMapping(void* view, std::size_t size) : view_(view), size_(size) {}
  // Maps the whole object; createSize 0 opens an existing one only.
  static std::unique_ptr<SharedMapping> Map(const char* name, std::size_t createSize);
  void* view_;
  std::size_t size_;
};

}  // namespace tv
